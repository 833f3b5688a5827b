#include "AppErrors.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "LoadMsg.h"
#include "Session.h"

#include <QtGlobal>

namespace qx::app {

namespace {

bool g_installed = false;

QString describe(const std::exception &error)
{
    if (const auto *remote = dynamic_cast<const qx::data::RemoteError *>(&error)) {
        QString text = remote->message();
        if (!remote->detail().isEmpty())
            text += QStringLiteral("\r") + remote->detail();
        return text;
    }
    return QString::fromUtf8(error.what());
}

void handle(const std::exception *error)
{
    // A progress window left up by the failed action would cover the message.
    while (qx::LoadMsgWindow())
        qx::CloseLoadMsg();
    if (!g_installed) {
        qWarning("qorvanex: unhandled error: %s", error ? error->what() : "unknown");
        return;
    }
    if (error)
        ShowApplicationError(*error);
    else
        ShowUnknownApplicationError();
}

} // namespace

void ShowApplicationError(const std::exception &error)
{
    // Both below are told apart from a lost connection: its messages send the user to check the
    // network and restart the program, which neither of them needs.
    if (const auto *busy = dynamic_cast<const qx::data::ServerBusyError *>(&error)) {
        const QString text = busy->message().trimmed();
        qx::MsgBox(text.isEmpty() ? qx::data::kServerBusyText : text, kServerBusyCaption,
                   qx::mbOk | qx::mbIconWarning);
        return;
    }
    if (dynamic_cast<const qx::data::SessionExpiredError *>(&error)) {
        qx::MsgBox(kSessionExpiredText, kSessionExpiredCaption, qx::mbOk | qx::mbIconWarning);
        return;
    }
    if (qx::data::isConnectionLost(error)) {
        qx::MsgBox(kConnectionErrorText1, kConnectionErrorCaption, qx::mbOk | qx::mbIconError);
        qx::MsgBox(kConnectionErrorText2, kConnectionErrorCaption, qx::mbOk | qx::mbIconError);
        return;
    }
    qx::MsgBox(describe(error), kApplicationTitle, qx::mbOk | qx::mbIconError);
}

void ShowUnknownApplicationError()
{
    qx::MsgBox(QStringLiteral("알 수 없는 오류가 발생했습니다."), kApplicationTitle,
               qx::mbOk | qx::mbIconError);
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
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        handle(&e);
    } catch (...) {
        handle(nullptr);
    }
    return false;
}

QxApplication::QxApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool QxApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        handle(&e);
    } catch (...) {
        handle(nullptr);
    }
    return false;
}

} // namespace qx::app
