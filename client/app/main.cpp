// qorvanex: the desktop client. The main window is made first, the login dialog runs modally,
// and only a completed login shows the main window.
#include "AppErrors.h"
#include "CredentialStore.h"
#include "HangulFonts.h"
#include "ModuleWindows.h"
#include "QtTranslations.h"
#include "ReportLayouts.h"
#include "Session.h"
#include "ShellSettings.h"
#include "TfrmMain.h"
#include "TfrmMemlogin.h"
#include "UpgradeSettings.h"
#include "WindowRegistry.h"

#include <QNetworkAccessManager>
#include <QSettings>

#ifndef QX_UPDATE_SERVER_DIR
#define QX_UPDATE_SERVER_DIR "http://127.0.0.1:50280/upgrade/"
#endif
#ifndef QX_UPDATE_PUBLIC_KEY
#define QX_UPDATE_PUBLIC_KEY ""
#endif
#ifndef QX_PRODUCT_VERSION
#define QX_PRODUCT_VERSION "1.0.0.0"
#endif

int main(int argc, char **argv)
{
    // The embedded browser of the postal-code search shares the program's GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qx::app::QxApplication app(argc, argv);
    QApplication::setApplicationName(qx::app::kApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(QX_PRODUCT_VERSION));
    qx::app::LoadHangulFonts();
    qx::upgrade::installQtTranslations(app);
    qx::app::RegisterModuleWindows(qx::WindowRegistry::instance());
    // Printing finds its layout by report code: every layout is known before the first print.
    qx::reports::registerReportLayouts();

    const std::unique_ptr<QSettings> settings = qx::upgrade::openQorvanexSettings();
    qx::app::KeychainCredentialStore credentials;
    qx::app::LoginMemory memory(*settings, &credentials);
    QNetworkAccessManager network;

    qx::app::TfrmMain::Environment environment;
    environment.settings = settings.get();
    environment.network = &network;
    environment.defaultServerDir = QStringLiteral(QX_UPDATE_SERVER_DIR);
    environment.builtinPublicKey = QStringLiteral(QX_UPDATE_PUBLIC_KEY);
    environment.productVersion = QStringLiteral(QX_PRODUCT_VERSION);
    auto *frmMain = new qx::app::TfrmMain(environment);

    // The dialog's messages must not count as the program's last window closing.
    app.setQuitOnLastWindowClosed(false);
    int result = QDialog::Rejected;
    {
        qx::app::TfrmMemlogin frmMemlogin(frmMain, &memory);
        result = frmMemlogin.exec();
    }
    if (result != QDialog::Accepted) {
        frmMain->ShutdownApp();
        delete frmMain;
        return 0;
    }
    app.setQuitOnLastWindowClosed(true);
    frmMain->setAttribute(Qt::WA_DeleteOnClose);
    frmMain->showMaximized();
    return app.exec();
}
