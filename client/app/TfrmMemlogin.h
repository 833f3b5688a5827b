#pragma once

#include "Connection.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qx::app {

class LoginMemory;
class TfrmMain;

// The login: the member step asks the base server where the member's own server is (it also
// checks the member password), the user step logs in there as a user or as the member's
// administrator. Passwords are checked by the servers; none comes back.
//
// Four failed member steps in a row end the program; the user step has no limit of its own
// (the server slows down repeated attempts).
class TfrmMemlogin : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("회원로그인(QORVANEX)");

    // Messages, as the user sees them.
    static inline const QString kNoMember = QStringLiteral("등록된 아이디가 없습니다.");
    static inline const QString kWrongMemberPassword =
        QStringLiteral("패스워드가 틀립니다.\r\r대/소문자 구별을 하여주십시요");
    static inline const QString kAskTheVendor = QStringLiteral("업체에 문의 바랍니다.");
    static inline const QString kLoginErrorCaption = QStringLiteral("로그인 오류");
    static inline const QString kWrongUserPassword = QStringLiteral("사용자 비밀번호가 틀립니다.");
    static inline const QString kNoUserOrAdmin =
        QStringLiteral("사용자 아이디 또는 비밀번호가 틀립니다.");
    static inline const QString kAdminWelcome = QStringLiteral("관리자로 들어오셨습니다.");
    // Neither base server address of the settings can be used: %1 names them.
    static inline const QString kBadServerAddress =
        QStringLiteral("서버 주소 설정이 올바르지 않습니다.\r%1\r"
                       "\"호스트:포트\" 형식으로 고쳐 주십시오.");

    TfrmMemlogin(TfrmMain *main, LoginMemory *memory, QWidget *parent = nullptr);

    QLabel *imgBanner;
    QLabel *lblHomePage;
    QLineEdit *edtMid;
    QLineEdit *edtMpw;
    QCheckBox *ckRemember;
    QLineEdit *edtPuid;
    QLineEdit *edtPupw;
    QCheckBox *ckUserRemember;
    QPushButton *btnConnect;
    QPushButton *btnCancel;

    int failureCount() const { return m_failures; }

    // "접속": the member step, then the user step.
    void btnConnectClick();
    // Writes or clears the remembered login as ckRemember says.
    void rememberMe();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The first of the four fields still empty, or "접속" when all are filled.
    void focusFirstEmpty();
    void memberStep();
    void userStep();
    void memberStepFailed(const QString &message, bool clearMemberId);
    void connectBase();
    void connectTenant(const qx::data::LocateResult &located);
    void openHomePage();

    TfrmMain *m_main;
    LoginMemory *m_memory;
    int m_failures = 0;
};

} // namespace qx::app
