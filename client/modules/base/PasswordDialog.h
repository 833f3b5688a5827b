#pragma once

// "비밀번호 변경": the new password of a program user, typed twice and never shown. The users
// window sends it to the server, which keeps only its hash and puts the mask in puser.pupw; the
// dialog hands it over once and forgets it.
//
//     PasswordDialog dialog(userId, userName, this);
//     if (Prompter::instance().runDialog(dialog) == QDialog::Accepted &&
//     dialog.problem().isEmpty())
//         send(dialog.takePassword());

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qx::modules {

class PasswordDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("비밀번호 변경");
    static inline const QString kMissing = QStringLiteral("비밀번호를 입력해 주세요");
    static inline const QString kDifferent =
        QStringLiteral("비밀번호와 비밀번호 확인이 서로 다릅니다.");
    // As long as the password column of the users has always been.
    static constexpr int kMaxLength = 10;

    PasswordDialog(const QString &userId, const QString &userName, QWidget *parent = nullptr);
    ~PasswordDialog() override;

    // Why the typed passwords cannot be taken ("" when they can).
    QString problem() const;
    // The new password; the boxes are emptied.
    QString takePassword();

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_user;
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace qx::modules
