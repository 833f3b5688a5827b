#include "ErrorReport.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "LoadMsg.h"
#include "UserSession.h"

namespace qx {

QString ErrorText(const std::exception &error)
{
    if (const auto *remote = dynamic_cast<const data::RemoteError *>(&error))
        return remote->text();
    return QString::fromUtf8(error.what());
}

void ShowError(const std::exception &error)
{
    // A progress window left up by the failed action would cover the message.
    while (LoadMsgWindow())
        CloseLoadMsg();
    // Both below are told apart from a lost connection: its messages send the user to check the
    // network and restart the program, which neither of them needs.
    if (const auto *busy = dynamic_cast<const data::ServerBusyError *>(&error)) {
        const QString text = busy->message().trimmed();
        MsgBox(text.isEmpty() ? data::kServerBusyText : text, kServerBusyCaption,
               mbOk | mbIconWarning);
        return;
    }
    if (dynamic_cast<const data::SessionExpiredError *>(&error)) {
        MsgBox(kSessionExpiredText, kSessionExpiredCaption, mbOk | mbIconWarning);
        return;
    }
    if (data::isConnectionLost(error)) {
        MsgBox(kConnectionErrorText1, kConnectionErrorCaption, mbOk | mbIconError);
        MsgBox(kConnectionErrorText2, kConnectionErrorCaption, mbOk | mbIconError);
        return;
    }
    MsgBox(ErrorText(error), kApplicationTitle, mbOk | mbIconError);
}

void ShowUnknownError()
{
    while (LoadMsgWindow())
        CloseLoadMsg();
    MsgBox(kUnknownErrorText, kApplicationTitle, mbOk | mbIconError);
}

bool Guarded(const std::function<void()> &action, const ErrorReporter &report)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        if (report)
            report(&e);
        else
            ShowError(e);
    } catch (...) {
        if (report)
            report(nullptr);
        else
            ShowUnknownError();
    }
    return false;
}

} // namespace qx
