#pragma once

// How a failure reaches the user, in one place for the shell and the work windows: a server that
// cannot be reached gets the two connection messages, a busy server says to try again, a session
// the server has ended says to log in again, and anything else is shown with its text (a
// server's refusal with its detail line). The program goes on in every case.
//
//     Guarded([&] { readLines(); });          // a button's action; false when it failed
//     catch (const data::RemoteError &e) { MsgBox(e.text(), caption, mbOk | mbIconError); }

#include <QString>

#include <exception>
#include <functional>

namespace qx {

inline const QString kConnectionErrorCaption = QStringLiteral("서버 연결 오류");
inline const QString kConnectionErrorText1 =
    QStringLiteral("현재 서버로의 연결이 불가능하여 이 기능은 사용할 수 없습니다.");
inline const QString kConnectionErrorText2 =
    QStringLiteral("인터넷 연결 상태를 확인한 후 프로그램을 재실행 하십시오.");
// A session the server no longer knows: the connection is fine, only a new login helps.
inline const QString kSessionExpiredCaption = QStringLiteral("로그인 만료");
inline const QString kSessionExpiredText = QStringLiteral(
    "서버와의 로그인이 끝났습니다(오래 사용하지 않았거나 서버가 다시 시작되었습니다)."
    "\r다시 로그인하십시오.");
inline const QString kSessionEndedText = kSessionExpiredText;
// A server that turned a request away for the moment: the user tries again, nothing is lost.
inline const QString kServerBusyCaption = QStringLiteral("서버 혼잡");
inline const QString kUnknownErrorText = QStringLiteral("알 수 없는 오류가 발생했습니다.");

// The text the user is shown for an error: a server's message with its detail, else what() .
QString ErrorText(const std::exception &error);

// Shows the error as said above (a progress window still up is closed first).
void ShowError(const std::exception &error);
void ShowUnknownError();

using ErrorReporter = std::function<void(const std::exception *error)>; // nullptr: unknown

// Runs an action of a window (a button, a menu item) and hands any error to `report` (ShowError
// when empty). False when the action failed. Qt cannot carry an exception through its event
// loop, so every handler that can fail runs through here.
bool Guarded(const std::function<void()> &action, const ErrorReporter &report = {});

} // namespace qx
