/*
 * Routes errors that escape the shell's actions or Qt's event delivery to one handler. Before
 * InstallApplicationErrorHandler has run, they are only logged with qWarning; after it, they are
 * shown through the common ShowError or ShowUnknownError. One file-level flag holds that state,
 * and nothing here clears it once set. QxApplication::notify and Guarded both end in
 * HandleApplicationError.
 */
#include "AppErrors.h"

#include "LoadMsg.h"

#include <QtGlobal>

namespace qx::app {

namespace {

bool g_installed = false;

} // namespace

void HandleApplicationError(const std::exception *error)
{
    if (!g_installed) {
        // A progress window left up by the failed action goes all the same.
        while (qx::LoadMsgWindow())
            qx::CloseLoadMsg();
        qWarning("qorvanex: unhandled error: %s", error ? error->what() : "unknown");
        return;
    }
    // A null error stands for something that was not a std::exception, as notify passes from its
    // catch (...).
    if (error)
        ShowApplicationError(*error);
    else
        ShowUnknownApplicationError();
}

void ShowApplicationError(const std::exception &error)
{
    qx::ShowError(error);
}

void ShowUnknownApplicationError()
{
    qx::ShowUnknownError();
}

void InstallApplicationErrorHandler()
{
    g_installed = true;
}

bool IsApplicationErrorHandlerInstalled()
{
    return g_installed;
}

bool Guarded(const std::function<void()> &action)
{
    return qx::Guarded(action, HandleApplicationError);
}

QxApplication::QxApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool QxApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleApplicationError(&e);
    } catch (...) {
        HandleApplicationError(nullptr);
    }
    // Returning false after a caught error tells Qt that the event went unhandled.
    return false;
}

} // namespace qx::app
