/*
 * Builds a modal dialog in which a new password is typed twice into masked boxes and handed over
 * once. The event filter sends Enter in the first box on to the confirmation box. accept() keeps
 * the dialog open while problem() names something wrong, shows that message and focuses the box to
 * correct. takePassword() reads the first box and then overwrites both boxes; the destructor
 * overwrites them again, so the boxes are emptied however the dialog ends.
 */
#include "PasswordDialog.h"

#include "CommonProcs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::modules {

namespace {

// Each box hides what is typed, stops at kMaxLength characters, and asks input methods for no
// prediction, no automatic capitals and Latin input.
QLineEdit *passwordBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(PasswordDialog::kMaxLength);
    box->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                             Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
    SetHangulInput(0, box);
    return box;
}

// Overwrites the text before the box lets it go, so that it does not linger in freed memory.
void wipe(QLineEdit *box)
{
    // The copy keeps the text's length, so "abc" becomes three NUL characters; these are put into
    // the box before it is cleared.
    QString text = box->text();
    text.fill(QChar(u'\0'));
    box->setText(text);
    box->clear();
}

} // namespace

PasswordDialog::PasswordDialog(const QString &userId, const QString &userName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(kCaption);
    setModal(true);

    // The label reads "[id] name", for example "[u01] A" for the ID "u01" and the name "A".
    m_user = new QLabel(QStringLiteral("[") + userId + QStringLiteral("] ") + userName, this);
    m_user->setObjectName(QStringLiteral("lblUser"));
    m_password = passwordBox(this, QStringLiteral("edtNewPw"));
    m_confirmation = passwordBox(this, QStringLiteral("edtConfirmPw"));
    m_ok = new QPushButton(QStringLiteral("확인"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    // As the default button, 확인 answers Enter from the confirmation box; Enter in the first box
    // never reaches it, because the filter installed below takes that key.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("취소"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // Only the first box is watched; eventFilter compares against m_password and nothing else.
    m_password->installEventFilter(this);
    connect(m_ok, &QPushButton::clicked, this, &PasswordDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &PasswordDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("사용자"), m_user);
    form->addRow(QStringLiteral("새 비밀번호"), m_password);
    form->addRow(QStringLiteral("비밀번호 확인"), m_confirmation);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(300);
}

// A rejected dialog, or one whose password was never taken, still has both boxes overwritten here.
PasswordDialog::~PasswordDialog()
{
    wipe(m_password);
    wipe(m_confirmation);
}

// The empty check comes first, so two empty boxes give kMissing, while a filled first box with an
// empty confirmation gives kDifferent.
QString PasswordDialog::problem() const
{
    if (m_password->text().isEmpty())
        return kMissing;
    if (m_password->text() != m_confirmation->text())
        return kDifferent;
    return {};
}

// The text is copied before the boxes are wiped; afterwards problem() reports kMissing and a
// second call returns "".
QString PasswordDialog::takePassword()
{
    const QString password = m_password->text();
    wipe(m_password);
    wipe(m_confirmation);
    return password;
}

bool PasswordDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the first box goes on to the confirmation rather than to "확인".
    if (watched == m_password && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_confirmation->setFocus(Qt::TabFocusReason);
            // Returning true swallows the key, so the default button does not accept the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PasswordDialog::accept()
{
    // accept() compares against kMissing to choose the box that gets the focus: the first box for
    // kMissing, the confirmation box otherwise.
    const QString why = problem();
    if (!why.isEmpty()) {
        MsgBox(why, kCaption);
        (why == kMissing ? m_password : m_confirmation)->setFocus(Qt::OtherFocusReason);
        // The dialog stays open; only a password with no problem reaches QDialog::accept.
        return;
    }
    QDialog::accept();
}

} // namespace qx::modules
