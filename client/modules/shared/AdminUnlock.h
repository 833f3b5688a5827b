#pragma once

// The administrator unlock of the base-data windows: "관리자ID" `edtSID` (upper case, at most
// 10 characters) and "관리자 PASSWORD" `edtSPW` (at most 10, shown as "*"). The ID is compared
// with the member's administrator ID of the session; the password is checked by the server
// (Connection::checkAdmin) and never comes to the client.
//
//     unlock = new AdminUnlock(this, pnlTop);                 // on a WorkWindow
//     unlock->setCloseButton(btnClose);                       // leaving towards it is not checked
//     connect(unlock, &AdminUnlock::unlocked, this, [this] { readGrid(); });
//
// The window is not editable until the unlock succeeds (WorkWindow::setNeedsUnlock); it stays
// unlocked until it is closed.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace qx::modules {

class WorkWindow;

class AdminUnlock : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kIdMissing = QStringLiteral("관리자 ID를 넣어주세요.");
    static inline const QString kIdWrong = QStringLiteral("관리자 ID가 틀립니다.");
    static inline const QString kPasswordMissing = QStringLiteral("암호를 입력하세요.");
    static inline const QString kIdMissingAtPassword = QStringLiteral("관리자ID를 입력해 주세요");
    static inline const QString kPasswordWrong = QStringLiteral("패스워드가 틀립니다.");
    static inline const QString kCaption = QStringLiteral("입력 값 확인");

    AdminUnlock(WorkWindow *window, QWidget *parent = nullptr);

    // Leaving a box towards this control is not checked (the user is closing the window).
    void setCloseButton(QWidget *button) { m_closeButton = button; }
    // Whether leaving an empty ID box is checked (the users window checks it only at the
    // password).
    void setCheckIdOnLeave(bool on) { m_checkIdOnLeave = on; }

    bool isUnlocked() const { return m_unlocked; }

    // The checks of leaving each box, as the focus change runs them. True when the box may be
    // left.
    bool leaveId();
    bool leavePassword();

    QLabel *lblSID;
    QLabel *lblSPW;
    QLineEdit *edtSID;
    QLineEdit *edtSPW;

signals:
    void unlocked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refocus(QLineEdit *box);

    WorkWindow *m_window;
    QPointer<QWidget> m_closeButton;
    bool m_unlocked = false;
    bool m_checkIdOnLeave = true;
    bool m_checking = false;
};

} // namespace qx::modules
