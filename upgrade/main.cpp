// qorvanexup: replaces the installed main program by the release the download server announces.
#include "PackageOpener.h"
#include "QtTranslations.h"
#include "TfrmClientMain.h"
#include "UpgradeJob.h"
#include "UpgradePrompt.h"
#include "UpgradeTexts.h"

#include <QApplication>
#include <QNetworkAccessManager>

#ifndef QX_UPDATE_SERVER_DIR
#define QX_UPDATE_SERVER_DIR "http://127.0.0.1:50280/upgrade/"
#endif
#ifndef QX_UPDATE_PUBLIC_KEY
#define QX_UPDATE_PUBLIC_KEY ""
#endif

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorvanexup"));
    qx::upgrade::installQtTranslations(app);

    QNetworkAccessManager network;
    qx::upgrade::MessageBoxPrompt prompt;
    qx::upgrade::ShellPackageOpener opener;

    qx::upgrade::UpgradeContext context;
    context.paths = qx::upgrade::UpgradePaths::fromEnvironment();
    context.defaultServerDir = QStringLiteral(QX_UPDATE_SERVER_DIR);
    context.builtinPublicKey = QStringLiteral(QX_UPDATE_PUBLIC_KEY);
    context.prompt = &prompt;
    context.opener = &opener;
    context.network = &network;
    qx::upgrade::UpgradeJob job(context);

    // The start window works while it is created and may show messages then; their closing must
    // not count as the program's last window closing.
    app.setQuitOnLastWindowClosed(false);
    qx::upgrade::TfrmClientMain frmClientMain(&job);
    app.setQuitOnLastWindowClosed(true);
    frmClientMain.show();
    return app.exec();
}
