#include "AdminUnlock.h"

#include "CommonProcs.h"
#include "Connection.h"
#include "WorkWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace qx::modules {

namespace {

// The plain message box of the program: its caption is the application's name.
void plainMessage(const QString &text)
{
    MsgBox(text, QApplication::applicationDisplayName(), mbOk);
}

} // namespace

AdminUnlock::AdminUnlock(WorkWindow *window, QWidget *parent) : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("pnlAdmin"));
    lblSID = new QLabel(QStringLiteral("관리자ID"), this);
    lblSPW = new QLabel(QStringLiteral("관리자 PASSWORD"), this);
    edtSID = new QLineEdit(this);
    edtSID->setObjectName(QStringLiteral("edtSID"));
    edtSID->setMaxLength(10);
    WorkWindow::setCodeInput(edtSID);
    edtSPW = new QLineEdit(this);
    edtSPW->setObjectName(QStringLiteral("edtSPW"));
    edtSPW->setMaxLength(10);
    edtSPW->setEchoMode(QLineEdit::Password);
    edtSPW->setInputMethodHints(edtSPW->inputMethodHints() | Qt::ImhHiddenText |
                                Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblSID, 0, 0);
    layout->addWidget(edtSID, 0, 1);
    layout->addWidget(lblSPW, 0, 2);
    layout->addWidget(edtSPW, 0, 3);
    layout->setColumnStretch(4, 1);

    connect(edtSID, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = edtSID->cursorPosition();
            edtSID->setText(upper);
            edtSID->setCursorPosition(at);
        }
    });
    edtSID->installEventFilter(this);
    edtSPW->installEventFilter(this);
    if (window)
        window->setNeedsUnlock(true);
}

void AdminUnlock::refocus(QLineEdit *box)
{
    box->setFocus(Qt::OtherFocusReason);
    // The check runs while the focus is leaving the box, and its message box has just taken the
    // window's activation; the window need not get it back (and the move to the next control is
    // still under way). Once all that is over, the box gets the window and the keyboard back, as
    // a click into it would: otherwise the right password typed next goes nowhere.
    QMetaObject::invokeMethod(
        box,
        [box] {
            if (!box->isVisible() || !box->isEnabled())
                return;
            box->activateWindow();
            box->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

bool AdminUnlock::leaveId()
{
    if (m_unlocked)
        return true;
    const QString id = edtSID->text();
    if (IsBlank(id)) {
        if (!m_checkIdOnLeave)
            return true;
        plainMessage(kIdMissing);
        refocus(edtSID);
        return false;
    }
    if (!m_window || id != m_window->session().adminId) {
        MsgBox(kIdWrong, kCaption, mbOk);
        edtSID->clear();
        refocus(edtSID);
        return false;
    }
    return true;
}

bool AdminUnlock::leavePassword()
{
    if (m_unlocked)
        return true;
    if (IsBlank(edtSPW->text())) {
        plainMessage(kPasswordMissing);
        refocus(edtSPW);
        return false;
    }
    if (IsBlank(edtSID->text())) {
        MsgBox(kIdMissingAtPassword, kCaption, mbOk);
        refocus(edtSID);
        return false;
    }
    bool accepted = false;
    if (!m_window || !m_window->guarded([&] {
            accepted = m_window->connection().checkAdmin(edtSID->text(), edtSPW->text());
        }))
        return false;
    if (!accepted) {
        MsgBox(kPasswordWrong, kCaption, mbOk);
        edtSPW->clear();
        refocus(edtSPW);
        return false;
    }
    m_unlocked = true;
    edtSPW->clear(); // the password has done its work; it does not stay in the window
    edtSID->setEnabled(false);
    edtSPW->setEnabled(false);
    if (m_window)
        m_window->setUnlocked(true);
    emit unlocked();
    return true;
}

bool AdminUnlock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_checking && !m_unlocked &&
        (watched == edtSID || watched == edtSPW)) {
        QWidget *to = QApplication::focusWidget();
        // Leaving towards "작업종료", or to another window, is not checked.
        const bool toClose = m_closeButton && to == m_closeButton;
        const bool insideWindow = to && m_window && m_window->isAncestorOf(to);
        if (!toClose && insideWindow) {
            m_checking = true;
            if (watched == edtSID)
                leaveId();
            else
                leavePassword();
            m_checking = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qx::modules
