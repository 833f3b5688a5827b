#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace qx::app {

inline const QString kConnectionErrorCaption = QStringLiteral("서버 연결 오류");
inline const QString kConnectionErrorText1 =
    QStringLiteral("현재 서버로의 연결이 불가능하여 이 기능은 사용할 수 없습니다.");
inline const QString kConnectionErrorText2 =
    QStringLiteral("인터넷 연결 상태를 확인한 후 프로그램을 재실행 하십시오.");

// A server that turned a request away for the moment: the user tries again, nothing is lost.
inline const QString kServerBusyCaption = QStringLiteral("서버 혼잡");
// A session the server no longer knows: the connection is fine, only a new login helps.
inline const QString kSessionExpiredCaption = QStringLiteral("로그인 만료");
inline const QString kSessionExpiredText = QStringLiteral(
    "서버와의 로그인이 끝났습니다(오래 사용하지 않았거나 서버가 다시 시작되었습니다)."
    "\r다시 로그인하십시오.");

// The application's handler of errors no window catches. A server that cannot be reached gets
// the two connection messages; a busy server says to try again, an ended session to log in
// again; any other error is shown with its text, so nothing the user asked for fails without
// a word. The program goes on in every case.
void ShowApplicationError(const std::exception &error);
void ShowUnknownApplicationError();

// Whether errors reaching the event loop go to the handler above (the main window installs it
// when it is created). Before that they are only logged.
void InstallApplicationErrorHandler();
bool IsApplicationErrorHandlerInstalled();

// Runs an action of a window (a button, a menu item) and hands any error to the application's
// handler. Returns false when the action failed. Qt cannot carry an exception through its
// event loop, so every handler that can fail runs through here.
bool Guarded(const std::function<void()> &action);

// Catches what escapes a handler anyway while Qt delivers an event.
class QxApplication : public QApplication
{
    Q_OBJECT
public:
    QxApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace qx::app
