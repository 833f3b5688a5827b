/*
 * A two-step login dialog. The member ID and password are first checked on the base server, which
 * gives back the member's own server. The dialog then connects to that server and logs in with the
 * user or administrator ID, then fills Session::current() from the reply. The main window then
 * completes the login and applies its menu rights, and the dialog records the login in the session
 * ini before it accepts. Failed steps clear the fields concerned and count towards a limit that
 * closes the dialog.
 */
#include "TfrmMemlogin.h"

#include "AppErrors.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "Remote.h"
#include "Session.h"
#include "ShellSettings.h"
#include "TfrmAbout.h"
#include "TfrmMain.h"
#include "WorkFolders.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QValidator>

#include <chrono>

namespace qx::app {

using qx::data::Connection;
using qx::data::LocateOutcome;
using qx::data::LocateResult;
using qx::data::LoginOutcome;
using qx::data::LoginResult;

namespace {

// Member and user IDs are upper case however they are typed.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // The text is replaced in place, so every typed or pasted character is shown in capitals
        // and nothing is ever rejected.
        input = input.toUpper();
        return Acceptable;
    }
};

QLineEdit *passwordEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    // The mask character of the program is '*', whatever the style would draw.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return edit;
}

// "host:port" (an IPv6 host in brackets) with a port that can be one: what a base server
// setting must be before it is tried at all.
bool isServerAddress(const QString &text)
{
    // Examples: "erp.example:8080" passes; "[::1]:443" splits at the last colon, so the host is
    // "::1" once the brackets go; ":80" (colon at 0), "host", "host:0" and "host:70000" fail.
    const QString address = text.trimmed();
    const qsizetype colon = address.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    bool isNumber = false;
    const int port = address.mid(colon + 1).toInt(&isNumber);
    if (!isNumber || port <= 0 || port > 65535)
        return false;
    QString host = address.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // Whitespace, slashes, backslashes, '@', '?' and '#' cannot be part of a bare host, so a host
    // containing any of them is refused.
    static const QRegularExpression unfit(QStringLiteral("[\\s/\\\\@?#]"));
    return !host.isEmpty() && !host.contains(unfit);
}

QLabel *label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TfrmMemlogin::TfrmMemlogin(TfrmMain *main, LoginMemory *memory, QWidget *parent)
    : QDialog(parent), m_main(main), m_memory(memory)
{
    Q_ASSERT(m_main);
    setObjectName(QStringLiteral("frmMemlogin"));
    setWindowTitle(kCaption);
    setModal(true);

    imgBanner = new QLabel(this);
    imgBanner->setObjectName(QStringLiteral("imgBanner"));
    imgBanner->setPixmap(ProgramBanner(QSize(360, 80)));
    imgBanner->setCursor(Qt::PointingHandCursor);
    imgBanner->installEventFilter(this);

    edtMid = new QLineEdit(this);
    edtMid->setObjectName(QStringLiteral("edtMid"));
    edtMid->setMaxLength(10);
    edtMid->setValidator(new UpperCaseValidator(edtMid));
    edtMpw = passwordEdit(this, QStringLiteral("edtMpw"));
    edtMpw->setMaxLength(10);
    ckRemember = new QCheckBox(QStringLiteral("아이디 / 비밀번호 저장"), this);
    ckRemember->setObjectName(QStringLiteral("ckRemember"));
    ckRemember->setChecked(true);
    ckRemember->setFocusPolicy(Qt::ClickFocus);
    edtPuid = new QLineEdit(this);
    edtPuid->setObjectName(QStringLiteral("edtPuid"));
    edtPuid->setValidator(new UpperCaseValidator(edtPuid));
    edtPupw = passwordEdit(this, QStringLiteral("edtPupw"));
    ckUserRemember = new QCheckBox(QStringLiteral("아이디 저장"), this);
    ckUserRemember->setObjectName(QStringLiteral("ckUserRemember"));
    ckUserRemember->setChecked(true);
    ckUserRemember->setFocusPolicy(Qt::ClickFocus);
    btnConnect = new QPushButton(QStringLiteral("접속"), this);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // The href is HTML-escaped so that a settings value cannot break the markup of the label.
    const QString homePage = ShellSettings::read(*m_main->environment().settings).homePage;
    lblHomePage = new QLabel(this);
    lblHomePage->setObjectName(QStringLiteral("lblHomePage"));
    lblHomePage->setTextFormat(Qt::RichText);
    lblHomePage->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(homePage.toHtmlEscaped(), QStringLiteral("홈페이지 바로가기")));
    // The link goes through openHomePage and so through the environment's openUrl, which tests can
    // replace, rather than straight to the desktop.
    lblHomePage->setOpenExternalLinks(false);
    connect(lblHomePage, &QLabel::linkActivated, this, [this] { openHomePage(); });

    auto *grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("회원 ID"), edtMid, this), 0, 0);
    grid->addWidget(edtMid, 0, 1);
    grid->addWidget(label(QStringLiteral("PASSWORD"), edtMpw, this), 1, 0);
    grid->addWidget(edtMpw, 1, 1);
    grid->addWidget(ckRemember, 1, 2);
    grid->addWidget(label(QStringLiteral("사용자 ID"), edtPuid, this), 2, 0);
    grid->addWidget(edtPuid, 2, 1);
    grid->addWidget(label(QStringLiteral("PASSWORD"), edtPupw, this), 3, 0);
    grid->addWidget(edtPupw, 3, 1);
    grid->addWidget(ckUserRemember, 3, 2);
    grid->setRowMinimumHeight(2, 28);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblHomePage);
    buttons->addStretch();
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(imgBanner);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    setTabOrder(edtMid, edtMpw);
    setTabOrder(edtMpw, ckRemember);
    setTabOrder(ckRemember, edtPuid);
    setTabOrder(edtPuid, edtPupw);
    setTabOrder(edtPupw, ckUserRemember);
    setTabOrder(ckUserRemember, btnConnect);
    setTabOrder(btnConnect, btnCancel);

    connect(btnConnect, &QPushButton::clicked, this, &TfrmMemlogin::btnConnectClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both boxes run rememberMe, which looks only at ckRemember: it stores or forgets the member
    // ID, member password and user ID together.
    connect(ckRemember, &QCheckBox::clicked, this, [this] { Guarded([this] { rememberMe(); }); });
    connect(ckUserRemember, &QCheckBox::clicked, this,
            [this] { Guarded([this] { rememberMe(); }); });

    qx::ClearImeNames(this);
    // Counts failed attempts for memberStepFailed; userStep sets it back to zero once the member's
    // server is reached.
    m_failures = 0;
    if (m_memory) {
        // The member ID is filled in even where no credential store kept the password.
        const RememberedLogin remembered = m_memory->load();
        if (!remembered.memberId.isEmpty()) {
            edtMid->setText(remembered.memberId.toUpper());
            edtPuid->setText(remembered.userId.toUpper());
            // The store may be slow, or never answer: the dialog takes keys meanwhile, and the
            // password goes in when it comes, unless the user has started on another login.
            const QString memberId = edtMid->text();
            // The check runs when the password arrives, not when it is asked for. If by then the
            // member ID was changed or a password typed, the recalled one is dropped.
            m_memory->recallPassword(this, [this, memberId](const QString &password) {
                if (edtMid->text() != memberId || !edtMpw->text().isEmpty())
                    return;
                // Only when the user was already sitting in the empty password field does focus
                // move on, to the next empty field or the connect button.
                const bool waitingForIt = isVisible() && edtMpw->hasFocus();
                edtMpw->setText(password);
                if (waitingForIt)
                    focusFirstEmpty();
            });
        }
    }
    // Fixed at the layout's preferred size once all widgets are in, so the dialog cannot be
    // resized.
    setFixedSize(sizeHint());
}

void TfrmMemlogin::focusFirstEmpty()
{
    for (QLineEdit *edit : {edtMid, edtMpw, edtPuid, edtPupw}) {
        // Fields holding only spaces count as empty.
        if (edit->text().trimmed().isEmpty()) {
            edit->setFocus();
            return;
        }
    }
    btnConnect->setFocus();
}

void TfrmMemlogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    focusFirstEmpty();
}

void TfrmMemlogin::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next control, as on a paper form; a focused button takes Enter
    // itself and is pressed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Without this, Enter would reach QDialog's default-button handling instead of moving
        // between fields.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
        } else {
            focusNextChild();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmMemlogin::eventFilter(QObject *watched, QEvent *event)
{
    // The banner is a link too: a released click opens the home page and is consumed.
    if (watched == imgBanner && event->type() == QEvent::MouseButtonRelease) {
        openHomePage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMemlogin::openHomePage()
{
    // The settings are read again on every click, so the address is the current one, not the one
    // the label shows.
    const QString homePage = ShellSettings::read(*m_main->environment().settings).homePage;
    m_main->environment().openUrl(QUrl(homePage));
}

void TfrmMemlogin::rememberMe()
{
    if (!m_memory)
        return;
    if (ckRemember->isChecked())
        m_memory->remember({edtMid->text(), edtMpw->text(), edtPuid->text()});
    else
        m_memory->forget();
}

void TfrmMemlogin::btnConnectClick()
{
    Guarded([this] { memberStep(); });
}

void TfrmMemlogin::connectBase()
{
    Connection &base = m_main->sckiBase;
    // A connection kept open after a NoSuchMember attempt is reused as it is; new timeout, CA file
    // and address apply only to a fresh connection.
    if (base.isConnected())
        return;
    const ShellSettings shell = ShellSettings::read(*m_main->environment().settings);
    base.setConnectTimeout(std::chrono::seconds(shell.connectTimeoutSeconds));
    base.setCaFile(shell.caFile);
    // A malformed address is a server that cannot be reached like any other: the backup is
    // tried. Only when that one cannot be used either does the user hear of the settings, in
    // words to pass on to whoever keeps them.
    if (isServerAddress(shell.baseServer)) {
        base.setAddress(shell.baseServer);
        try {
            base.connect();
            return;
        } catch (const qx::data::ConnectionLostError &) {
            // Only a lost connection falls back to the backup; any other error from connect()
            // reaches the caller unchanged.
            if (base.isConnected())
                return;
        }
    }
    if (!isServerAddress(shell.baseServerBackup)) {
        // The primary address is named only when it is malformed; an unreachable but well-formed
        // primary is left out of the message. A failing backup connect simply raises.
        QStringList wrong;
        if (!isServerAddress(shell.baseServer))
            wrong << QStringLiteral("BaseServer = ") + shell.baseServer;
        wrong << QStringLiteral("BaseServerBackup = ") + shell.baseServerBackup;
        throw qx::data::DataError(kBadServerAddress.arg(wrong.join(u'\r')));
    }
    base.setAddress(shell.baseServerBackup);
    base.connect();
}

void TfrmMemlogin::connectTenant(const LocateResult &located)
{
    Connection &tenant = m_main->sckiTotal;
    const ShellSettings shell = ShellSettings::read(*m_main->environment().settings);
    tenant.setConnectTimeout(std::chrono::seconds(shell.connectTimeoutSeconds));
    tenant.setCaFile(shell.caFile);
    // The same member's server is kept from an earlier attempt; another member's is not.
    tenant.setAddress(located.tenantAddress);
    if (!tenant.isConnected())
        tenant.connect();
}

void TfrmMemlogin::memberStepFailed(const QString &message, bool clearMemberId)
{
    // The check comes before the count goes up. With failures at 0, 1 and 2 the message is shown;
    // the next member failure, at 3, shows kAskTheVendor and closes the dialog.
    if (m_failures == 3) {
        qx::MsgBox(kAskTheVendor, kApplicationTitle, qx::mbOk);
        reject();
        return;
    }
    qx::MsgBox(message, kApplicationTitle, qx::mbOk);
    // An unknown member clears both member fields; a wrong password keeps the ID and clears only
    // the password.
    if (clearMemberId) {
        edtMid->clear();
        edtMpw->clear();
        edtMid->setFocus();
    } else {
        edtMpw->clear();
        edtMpw->setFocus();
    }
    ++m_failures;
}

void TfrmMemlogin::memberStep()
{
    // Runs before the server is asked, so a ticked box saves the typed ID and password even when
    // this attempt then fails.
    rememberMe();
    connectBase();
    const QString memberId = edtMid->text().toUpper();
    const LocateResult located = m_main->sckiBase.locateMember(memberId, edtMpw->text());
    switch (located.outcome) {
    case LocateOutcome::NoSuchMember:
        // The base connection stays open for the next attempt.
        memberStepFailed(kNoMember, true);
        return;
    case LocateOutcome::WrongPassword:
        // Disconnected so that the next attempt, via connectBase, reconnects with the settings
        // read again.
        m_main->sckiBase.disconnect();
        memberStepFailed(kWrongMemberPassword, false);
        return;
    case LocateOutcome::Ok:
        break;
    }
    Session::current().tenantHost = located.tenantHost;
    // The base server serves only the locate step; the login itself goes to the member's own
    // server.
    m_main->sckiBase.disconnect();
    connectTenant(located);
    Session::current().memberId = memberId;
    userStep();
}

void TfrmMemlogin::userStep()
{
    rememberMe();
    PrepareWorkFolders(m_main->environment().folders);
    // From here on the member failure limit starts again for failures the member's server reports.
    m_failures = 0;

    Connection &tenant = m_main->sckiTotal;
    const QString memberId = Session::current().memberId;
    // The user ID goes as typed: the server looks a user up exactly and the administrator up
    // trimmed; the Session keeps it trimmed.
    const LoginResult result =
        tenant.login(memberId, edtMpw->text(), edtPuid->text(), edtPupw->text());
    switch (result.outcome) {
    case LoginOutcome::NoSuchMember:
        memberStepFailed(kNoMember, true);
        return;
    case LoginOutcome::WrongMemberPassword:
        memberStepFailed(kWrongMemberPassword, false);
        return;
    case LoginOutcome::WrongUserPassword:
        qx::MsgBox(kWrongUserPassword, kLoginErrorCaption, qx::mbOk);
        edtPupw->clear();
        edtPupw->setFocus();
        // User-level failures increase the count but are not checked against the limit here; they
        // clear only the user fields.
        ++m_failures;
        return;
    case LoginOutcome::NoSuchUserOrAdmin:
        qx::MsgBox(kNoUserOrAdmin, kLoginErrorCaption, qx::mbOk);
        edtPuid->clear();
        edtPupw->clear();
        edtPuid->setFocus();
        ++m_failures;
        return;
    case LoginOutcome::OkUser:
    case LoginOutcome::OkAdmin:
        break;
    }

    const qx::data::SessionInfo &info = result.session;
    const bool admin = result.outcome == LoginOutcome::OkAdmin;
    Session &s = Session::current();
    // clear() resets the whole session, so the tenant host saved in memberStep is kept across it
    // and put back.
    const QString tenantHost = s.tenantHost;
    s.clear();
    s.tenantHost = tenantHost;
    s.memberId = memberId;
    s.memberName = info.memberName;
    s.hasBusinessUnits = info.hasBusinessUnits;
    s.isAdmin = admin;
    s.adminId = info.adminId;
    s.userId = edtPuid->text().trimmed();
    if (admin) {
        // An administrator gets no site, business unit or resident-number setting; those stay as
        // clear() left them.
        s.userName = QStringLiteral("관리자");
    } else {
        s.userName = info.userName;
        s.siteCode = info.siteCode;
        s.siteName = info.siteName;
        s.businessUnitCode = info.businessUnitCode;
        if (info.hasBusinessUnits)
            s.businessUnitName = info.businessUnitName;
        s.showFullResidentNo = info.showFullResidentNo;
    }
    try {
        // The server's current date is preferred; when that read raises, the date carried in the
        // login reply is used.
        s.today = qx::data::ServerToday(tenant);
    } catch (const std::exception &) {
        s.today = info.serverToday;
    }

    try {
        m_main->loginCompleted();
        m_main->pMenuChk();
    } catch (...) {
        // Without its rights the login is not complete: leave nothing half open.
        try {
            // Logout errors are swallowed so that the first error, from loginCompleted or
            // pMenuChk, is the one rethrown to Guarded.
            tenant.logout();
        } catch (...) {
        }
        s.clear();
        throw;
    }
    // Written only after the rights are applied, so a login that raised above leaves no entry;
    // endSession removes it at the end.
    SessionIni(m_main->environment().folders.sessionIni())
        .add(admin ? SessionIni::adminSection : SessionIni::userSection, s.userId);
    // The dialog closes before the refresh, welcome message and notices, so they appear over the
    // main window rather than over the login.
    accept();

    if (!admin) {
        // An ordinary user gets the periodic refresh only; an administrator gets one immediate
        // refresh, the welcome message and the notices, and no timer from here.
        m_main->startMemberRefresh();
        return;
    }
    m_main->refreshMember();
    qx::MsgBox(kAdminWelcome, kApplicationTitle, qx::mbOk);
    m_main->showNotices();
}

} // namespace qx::app
