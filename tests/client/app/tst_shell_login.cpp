// The shell against real servers: a base server and a tenant server over fresh copies of the demo
// databases, the login dialog and the main window offscreen, every message answered by a script.
#include "AppErrors.h"
#include "CommonProcs.h"
#include "CredentialStore.h"
#include "DataErrors.h"
#include "HangulFonts.h"
#include "MenuRights.h"
#include "MenuTree.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetModel.h"
#include "Remote.h"
#include "Session.h"
#include "ShellSettings.h"
#include "TfrmAbout.h"
#include "TfrmMain.h"
#include "TfrmMemlogin.h"
#include "TfrmNotice.h"
#include "UpgradeSettings.h"
#include "WindowRegistry.h"
#include "WorkFolders.h"

#include "LoadMsg.h"
#include "PgConn.h"
#include "PgTestDb.h"
#include "ServerProcess.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <thread>

using namespace qx::app;
using qx::PromptScript;
using qx::WindowRegistry;
using qx::WorkContext;
using qx::test::ServerProcess;
using qx::test::TestDatabase;

namespace {

// The demo member id and its password, as seeded in the demo database copied for these tests.
const QString kDemo = QStringLiteral("QVDEMO");
const QString kDemoPw = QStringLiteral("demo1234");
// The password shared by the demo users that the tests log in as.
const QString kUserPw = QStringLiteral("pass1234");
// The administrator's password of the demo member; the login rows below show it is compared
// without regard to case.
const QString kAdminPw = QStringLiteral("admin1234");

// A loopback port nobody listens on.
quint16 closedPort()
{
    // Listens on a port chosen by the system and closes it again, so connections to that port are
    // refused at once instead of timing out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A work window for the menu: counts how often one was made and what the progress window said
// meanwhile.
struct WindowLog
{
    // Counts how many windows every registered factory has made; the factories share one log
    // through a shared pointer, so a factory registered later by a test feeds the same count.
    int created = 0;
    // The progress window's text at the moment a factory ran; stays empty when no progress window
    // was open.
    QString progressText;
};

} // namespace

class TestShellLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loginOutcomes_data();
    void loginOutcomes();
    void fourthMemberFailureEndsTheProgram();
    void memberIdTypedLowerCaseIsSentUpperCase();
    void backupBaseServerWhenTheFirstIsDown();
    void malformedBaseServerAddress_data();
    void malformedBaseServerAddress();
    void userRowWinsOverAdministratorOfTheSameId();
    void dialogControlsAndFocus();
    void enterMovesToTheNextControl();
    void rememberMeWritesAndClears();
    void silentCredentialStoreDoesNotHoldUpTheLogin();
    void menuRightsOfTheDemoUsers_data();
    void menuRightsOfTheDemoUsers();
    void administratorSeesNoticesAndOnlyUsersAndExit();
    void itemsWithoutAWindowAreDisabled();
    void statusBarAndCaptionAfterLogin();
    void datesShowInTheProgramsFormat();
    void monthClosingLock_data();
    void monthClosingLock();
    void oneWindowPerKind();
    void windowClosingItselfTakesItsFrame_data();
    void windowClosingItselfTakesItsFrame();
    void exitAsksFirst();
    void aboutAndHomePage();
    void aboutShowsTheProgramsVersionWhenNoneIsInstalled();
    void programIconOnItsWindows();
    void sessionEndClearsTheServersMarkers_data();
    void sessionEndClearsTheServersMarkers();
    void twoLoginsOnOnePcLeaveTwoKeys();
    void connectionLostMessages();
    void busyServerAndEndedSessionAreNotALostConnection_data();
    void busyServerAndEndedSessionAreNotALostConnection();
    void otherErrorsReachTheUser();
    void hangulFontsAreMapped();
    void screenshots();

private:
    // The three objects a start of the program makes. Members are destroyed in reverse order, so
    // the dialog goes first while the login memory and main window it was given are still alive.
    struct Shell
    {
        std::unique_ptr<TfrmMain> main;
        std::unique_ptr<LoginMemory> memory;
        std::unique_ptr<TfrmMemlogin> dialog;
    };

    // Builds a shell on the test's settings and in-memory credential store, with program starts
    // and opened links recorded rather than carried out.
    Shell makeShell();
    // Fills the four fields and presses "접속"; true when the dialog closed with OK.
    bool login(Shell &shell, const QString &mid, const QString &mpw, const QString &uid,
               const QString &upw);
    // A user login that must succeed, with the administrator's messages answered when it is one.
    Shell loggedIn(const QString &uid, const QString &upw = kUserPw);
    // Reads one value straight from the demo database on a fresh connection, to see what the
    // servers wrote there.
    std::string demoScalar(const std::string &sql, const std::vector<std::string> &params = {});
    void registerAllWindows();

    // Holds the redirected settings and the home folder, and is removed with everything in it
    // after the run.
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_baseDb, m_demoDb, m_secondDb;
    std::unique_ptr<ServerProcess> m_base, m_tenant;
    std::unique_ptr<QSettings> m_settings;
    MemoryCredentialStore m_store;
    QString m_home;
    // An upgrade address on a closed port, so every version check fails quickly and work goes on.
    QString m_closedServerDir;
    QList<QUrl> m_openedUrls;
    QStringList m_started;
    std::shared_ptr<WindowLog> m_windowLog;
};

// The tenant server is started before the base server because the base server must be told the
// tenant's port. The user-scope settings and the home folder both point into the temporary folder,
// so nothing of the machine's own configuration is read or written.
void TestShellLogin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    LoadHangulFonts();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
    m_home = m_dir.filePath("home");
    qputenv("QORVANEX_HOME", m_home.toUtf8());

    m_baseDb = std::make_unique<TestDatabase>("qx_tmpl_demo_base", "shell_base");
    m_demoDb = std::make_unique<TestDatabase>("qx_tmpl_demo_qvdemo", "shell_demo");
    m_secondDb = std::make_unique<TestDatabase>("qx_tmpl_demo_qvsecond", "shell_second");
    // The tests try wrong passwords on purpose; the servers' throttle is not under test here.
    auto tenant =
        ServerProcess::tenant({{"QVDEMO", m_demoDb->name()}, {"QVSECOND", m_secondDb->name()}});
    // A large burst lets the many deliberate failures below through the servers' login limit.
    tenant.settings["login_burst"] = "1000";
    m_tenant = std::make_unique<ServerProcess>(tenant);
    auto base = ServerProcess::base(m_baseDb->name());
    base.tenantPort = std::to_string(m_tenant->port());
    base.settings["login_burst"] = "1000";
    m_base = std::make_unique<ServerProcess>(base);
    m_closedServerDir = QStringLiteral("http://127.0.0.1:%1/upgrade/").arg(closedPort());
}

void TestShellLogin::cleanupTestCase()
{
    // The servers stop before the databases they use are released.
    m_base.reset();
    m_tenant.reset();
    m_secondDb.reset();
    m_demoDb.reset();
    m_baseDb.reset();
}

// Every test starts with no session, an empty credential store, no recorded links or programs, and
// a settings file written anew: both base addresses pointing to the running base server, a short
// connect timeout, the closed upgrade address and version "3".
void TestShellLogin::init()
{
    Session::current().clear();
    m_store = MemoryCredentialStore();
    m_openedUrls.clear();
    m_started.clear();
    // The file is deleted before it is opened again, so no value written by an earlier test
    // survives.
    QFile::remove(qx::upgrade::openQorvanexSettings()->fileName());
    m_settings = qx::upgrade::openQorvanexSettings();
    m_settings->setValue("BaseServer", QString::fromStdString(m_base->address()));
    m_settings->setValue("BaseServerBackup", QString::fromStdString(m_base->address()));
    m_settings->setValue("ConnectTimeout", 2);
    m_settings->setValue("ServerDir", m_closedServerDir);
    m_settings->setValue("HomePage", "https://home.example/qorvanex");
    m_settings->setValue("Ver", "3");
    m_settings->sync();
    registerAllWindows();
}

// Unregisters every window class, so a factory that a test registered for itself cannot leak into
// the next test, and closes any progress window left open, looping until none remains.
void TestShellLogin::cleanup()
{
    for (const QString &name : WindowRegistry::instance().windowClasses())
        WindowRegistry::instance().remove(name);
    m_settings.reset();
    while (qx::LoadMsgWindow())
        qx::CloseLoadMsg();
}

void TestShellLogin::registerAllWindows()
{
    // A new log for each test, so counts start from zero.
    m_windowLog = std::make_shared<WindowLog>();
    for (const MenuEntry &e : mainMenuEntries()) {
        if (e.windowClass.isEmpty())
            continue;
        // Every window class of the menu gets a factory that makes a bare widget and records the
        // progress window's text while it runs.
        WindowRegistry::instance().add(e.windowClass,
                                       [log = m_windowLog](WorkContext &, QWidget *parent) {
                                           ++log->created;
                                           if (qx::LoadMsgWindow())
                                               log->progressText = qx::LoadMsgWindow()->text();
                                           return new QWidget(parent);
                                       });
    }
}

// Builds the main window first, then the login memory over the current settings and store, then
// the dialog with the main window as its parent.
TestShellLogin::Shell TestShellLogin::makeShell()
{
    Shell shell;
    TfrmMain::Environment env;
    env.settings = m_settings.get();
    env.folders = WorkFolders{m_home};
    env.defaultServerDir = m_closedServerDir;
    // Program starts report success without running anything; exitAsksFirst checks that none was
    // asked for.
    env.startProgram = [this](const QString &program) {
        m_started << program;
        return true;
    };
    // Opened links are only recorded, so aboutAndHomePage can compare them.
    env.openUrl = [this](const QUrl &url) {
        m_openedUrls << url;
        return true;
    };
    shell.main = std::make_unique<TfrmMain>(env);
    shell.memory = std::make_unique<LoginMemory>(*m_settings, &m_store);
    shell.dialog = std::make_unique<TfrmMemlogin>(shell.main.get(), shell.memory.get());
    return shell;
}

bool TestShellLogin::login(Shell &shell, const QString &mid, const QString &mpw, const QString &uid,
                           const QString &upw)
{
    // Fills the four fields directly rather than typing, then clicks the connect button and reads
    // the dialog's result at once.
    TfrmMemlogin &d = *shell.dialog;
    d.edtMid->setText(mid);
    d.edtMpw->setText(mpw);
    d.edtPuid->setText(uid);
    d.edtPupw->setText(upw);
    d.btnConnect->click();
    return d.result() == QDialog::Accepted;
}

// Returns the shell even after a failed login, with only a warning: QVERIFY can only return from
// functions that return nothing, so callers check the session themselves.
TestShellLogin::Shell TestShellLogin::loggedIn(const QString &uid, const QString &upw)
{
    Shell shell = makeShell();
    if (!login(shell, kDemo, kDemoPw, uid, upw))
        qWarning("login of %s failed", qPrintable(uid));
    return shell;
}

std::string TestShellLogin::demoScalar(const std::string &sql,
                                       const std::vector<std::string> &params)
{
    // A fresh connection for each call; the result comes back as the text of the first value.
    qx::db::PgConn pg(m_demoDb->dsn());
    return pg.scalar(sql, params);
}

// ---- login ------------------------------------------------------------------------------

void TestShellLogin::loginOutcomes_data()
{
    QTest::addColumn<QString>("mid");
    QTest::addColumn<QString>("mpw");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("upw");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("userName");
    // A comma-separated list of line-edit object names, looked up with findChild after the
    // failure.
    QTest::addColumn<QString>("emptied"); // the fields the failure empties, by object name
    QTest::addColumn<QString>("focus");

    const QString app = kApplicationTitle;
    const QString loginError = QStringLiteral("로그인 오류");
    // A successful login expects no message, so both message and caption are left empty.
    QTest::addRow("user") << kDemo << kDemoPw << "PARKJS" << kUserPw << ""
                          << "" << true << "박준서"
                          << ""
                          << "";
    QTest::addRow("second member's user") << "QVSECOND"
                                          << "demo5678"
                                          << "KIMYJ"
                                          << "pass5678"
                                          << ""
                                          << "" << true << "김예준"
                                          << ""
                                          << "";
    // Failures of the member id or member password carry the application title as caption;
    // failures of the user carry the login-error caption instead.
    QTest::addRow("no such member") << "NOSUCH" << kDemoPw << "PARKJS" << kUserPw
                                    << "등록된 아이디가 없습니다." << app << false << ""
                                    << "edtMid,edtMpw"
                                    << "edtMid";
    QTest::addRow("wrong member password")
        << kDemo << "DEMO1234"
        << "PARKJS" << kUserPw << "패스워드가 틀립니다.\r\r대/소문자 구별을 하여주십시요" << app
        << false << ""
        << "edtMpw"
        << "edtMpw";
    // The user password differs from the right one only in case, and is refused.
    QTest::addRow("wrong user password, case counts")
        << kDemo << kDemoPw << "PARKJS"
        << "PASS1234"
        << "사용자 비밀번호가 틀립니다." << loginError << false << ""
        << "edtPupw"
        << "edtPupw";
    QTest::addRow("no such user") << kDemo << kDemoPw << "NOBODY" << kUserPw
                                  << "사용자 아이디 또는 비밀번호가 틀립니다." << loginError
                                  << false << ""
                                  << "edtPuid,edtPupw"
                                  << "edtPuid";
    // The user id is looked up with its trailing blanks, so it matches no user, while the
    // administrator id below is accepted with them.
    QTest::addRow("user id with trailing blanks is looked up as typed")
        << kDemo << kDemoPw << "PARKJS  " << kUserPw << "사용자 아이디 또는 비밀번호가 틀립니다."
        << loginError << false << ""
        << "edtPuid,edtPupw"
        << "edtPuid";
    QTest::addRow("administrator") << kDemo << kDemoPw << "ADMIN" << kAdminPw
                                   << "관리자로 들어오셨습니다." << app << true << "관리자"
                                   << ""
                                   << "";
    QTest::addRow("administrator password any case, id with blanks")
        << kDemo << kDemoPw << "ADMIN  "
        << "Admin1234"
        << "관리자로 들어오셨습니다." << app << true << "관리자"
        << ""
        << "";
    // The administrator password of another member is refused with the same message as an unknown
    // user, and the user fields are emptied.
    QTest::addRow("another member's administrator password")
        << kDemo << kDemoPw << "ADMIN"
        << "admin5678"
        << "사용자 아이디 또는 비밀번호가 틀립니다." << loginError << false << ""
        << "edtPuid,edtPupw"
        << "edtPuid";
}

// Runs one login per data row and checks either the session it made or how the dialog was left
// after the failure.
void TestShellLogin::loginOutcomes()
{
    QFETCH(QString, mid);
    QFETCH(QString, mpw);
    QFETCH(QString, uid);
    QFETCH(QString, upw);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(bool, accepted);
    QFETCH(QString, userName);
    QFETCH(QString, emptied);
    QFETCH(QString, focus);

    Shell shell = makeShell();
    shell.dialog->show();
    {
        // The script lives only in this block, so its answered and unanswered messages are checked
        // before the session is looked at.
        PromptScript prompts;
        if (!message.isEmpty())
            prompts.expectMessage(message, qx::Prompter::Ok, caption);
        QCOMPARE(login(shell, mid, mpw, uid, upw), accepted);
        QVERIFY(prompts.failures().isEmpty());
    }
    const Session &s = Session::current();
    if (accepted) {
        QCOMPARE(s.userName, userName);
        // The session keeps the user id without the trailing blanks that were typed.
        QCOMPARE(s.userId, uid.trimmed());
        QCOMPARE(s.memberId, mid);
        // Whether the session is the administrator's is tied here to the name the server returned.
        QCOMPARE(s.isAdmin, userName == QStringLiteral("관리자"));
        QCOMPARE(shell.dialog->failureCount(), 0);
        // Nothing of the password comes back to the client.
        QVERIFY(s.adminId == QStringLiteral("ADMIN"));
        return;
    }
    // After a failure there is no session, the dialog stays open, its count of failures is one,
    // the listed fields are empty and the focus sits on the named field.
    QVERIFY(!s.isLoggedIn());
    QCOMPARE(shell.dialog->failureCount(), 1);
    QVERIFY(shell.dialog->isVisible());
    for (const QString &name : emptied.split(',')) {
        auto *edit = shell.dialog->findChild<QLineEdit *>(name);
        QVERIFY2(edit && edit->text().isEmpty(), qPrintable(name));
    }
    QCOMPARE(shell.dialog->focusWidget()->objectName(), focus);
}

// Unknown member ids and wrong member passwords count together; the first three failures leave the
// dialog open, and the fourth brings the closing message and rejects the dialog.
void TestShellLogin::fourthMemberFailureEndsTheProgram()
{
    Shell shell = makeShell();
    shell.dialog->show();
    PromptScript prompts;
    // The script expects the four messages in this order, one per failed login below.
    prompts.expectMessage("등록된 아이디가 없습니다.")
        .expectMessage("패스워드가 틀립니다.\r\r대/소문자 구별을 하여주십시요")
        .expectMessage("등록된 아이디가 없습니다.")
        .expectMessage("업체에 문의 바랍니다.", qx::Prompter::Ok, kApplicationTitle);
    QVERIFY(!login(shell, "NOSUCH", kDemoPw, "PARKJS", kUserPw));
    QVERIFY(!login(shell, kDemo, "wrong", "PARKJS", kUserPw));
    QVERIFY(!login(shell, "NOSUCH2", kDemoPw, "PARKJS", kUserPw));
    QCOMPARE(shell.dialog->failureCount(), 3);
    QVERIFY(shell.dialog->isVisible());
    QVERIFY(!login(shell, "NOSUCH", kDemoPw, "PARKJS", kUserPw));
    QCOMPARE(shell.dialog->result(), int(QDialog::Rejected));
    QVERIFY(!shell.dialog->isVisible());
}

// The member id field turns what is typed into capitals and takes at most ten characters; the user
// id field capitalises too, and the login then goes through with the member id in capitals.
void TestShellLogin::memberIdTypedLowerCaseIsSentUpperCase()
{
    Shell shell = makeShell();
    shell.dialog->show();
    shell.dialog->edtMid->clear();
    shell.dialog->edtMid->setFocus();
    QTest::keyClicks(shell.dialog->edtMid, "qvdemo12345");
    // Eleven characters are typed and the eleventh is dropped: "qvdemo12345" becomes "QVDEMO1234".
    QCOMPARE(shell.dialog->edtMid->text(), QStringLiteral("QVDEMO1234")); // at most 10
    shell.dialog->edtMid->clear();
    QTest::keyClicks(shell.dialog->edtMid, "qvdemo");
    QTest::keyClicks(shell.dialog->edtPuid, "parkjs");
    QCOMPARE(shell.dialog->edtPuid->text(), QStringLiteral("PARKJS"));
    shell.dialog->edtMpw->setText(kDemoPw);
    shell.dialog->edtPupw->setText(kUserPw);
    shell.dialog->btnConnect->click();
    QCOMPARE(shell.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(Session::current().memberId, kDemo);
}

// The first base address points at a closed port and the backup at the running server: the login
// must succeed on the backup, and an empty script fails if any message appears.
void TestShellLogin::backupBaseServerWhenTheFirstIsDown()
{
    m_settings->setValue("BaseServer", QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    m_settings->setValue("ConnectTimeout", 1);
    Shell shell = makeShell();
    PromptScript prompts; // not a word about the first server
    QVERIFY(login(shell, kDemo, kDemoPw, "CHOIMJ", kUserPw));
    QCOMPARE(Session::current().userName, QStringLiteral("최민지"));
    // The rights a work window asks for its own item.
    QCOMPARE(MenuTag("mitmGmJunInOut"), int(ReadOnly));
    QCOMPARE(MenuTag("mitmGmJunSum"), int(FullAccess));
    // Ending the session clears the server's markers before the next test.
    shell.main->endSession();
}

void TestShellLogin::malformedBaseServerAddress_data()
{
    // The first base address to try; the next column chooses the backup.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("backup");  // "real": the running base server
    QTest::addColumn<QString>("message"); // empty: the login goes through on the backup

    QTest::addRow("no port") << "127.0.0.1"
                             << "real"
                             << "";
    QTest::addRow("a web address") << "http://base.example/"
                                   << "real"
                                   << "";
    QTest::addRow("letters for the port") << "127.0.0.1:port"
                                          << "real"
                                          << "";
    QTest::addRow("a port too large") << "127.0.0.1:70000"
                                      << "real"
                                      << "";
    // When both addresses are unusable, the message lists both settings, separated by a carriage
    // return.
    QTest::addRow("both unusable")
        << "base server"
        << "127.0.0.1:"
        << TfrmMemlogin::kBadServerAddress.arg(
               "BaseServer = base server\rBaseServerBackup = 127.0.0.1:");
    // With no backup setting, the message shows the first address for the backup as well, so a
    // missing backup falls back to the first address.
    QTest::addRow("backup unusable, none set besides")
        << "127.0.0.1 50211"
        << ""
        << TfrmMemlogin::kBadServerAddress.arg(
               "BaseServer = 127.0.0.1 50211\rBaseServerBackup = 127.0.0.1 50211");
}

// A base server address that cannot be one is passed over for the backup, as an unreachable
// one is; when none can be used the user is told so in Korean, and the dialog stays.
void TestShellLogin::malformedBaseServerAddress()
{
    QFETCH(QString, first);
    QFETCH(QString, backup);
    QFETCH(QString, message);
    m_settings->setValue("BaseServer", first);
    // "real" means the running base server; an empty value removes the setting altogether.
    if (backup == "real")
        m_settings->setValue("BaseServerBackup", QString::fromStdString(m_base->address()));
    else if (backup.isEmpty())
        m_settings->remove("BaseServerBackup");
    else
        m_settings->setValue("BaseServerBackup", backup);
    Shell shell = makeShell();
    shell.dialog->show();
    {
        PromptScript prompts;
        if (!message.isEmpty())
            prompts.expectMessage(message, qx::Prompter::Ok, kApplicationTitle);
        // The login succeeds exactly when no message is expected.
        QCOMPARE(login(shell, kDemo, kDemoPw, "PARKJS", kUserPw), message.isEmpty());
    }
    if (message.isEmpty()) {
        QCOMPARE(Session::current().userName, QStringLiteral("박준서"));
        shell.main->endSession();
        return;
    }
    QVERIFY(shell.dialog->isVisible());
    // An address that cannot be used is not counted as a failed login.
    QCOMPARE(shell.dialog->failureCount(), 0);
}

// A user row with the administrator's id, given the demo user password by copying another user's
// hash: logging in with the user password makes an ordinary user, and the administrator password
// is then refused with the user-password message, so a matching user row is checked before the
// administrator.
void TestShellLogin::userRowWinsOverAdministratorOfTheSameId()
{
    qx::db::PgConn pg(m_demoDb->dsn());
    pg.exec("insert into puser (member_mid, puid, puname, pcomcode, puscode, ppuse) "
            "values ('QVDEMO', 'ADMIN', '동명이인', '00', '', '0')");
    pg.exec("insert into puser_secret (member_mid, puid, pupw_hash) "
            "select member_mid, 'ADMIN', pupw_hash from puser_secret where puid = 'PARKJS'");
    // The scope guard removes both rows even when a QVERIFY returns early, so later tests see the
    // demo data unchanged.
    auto restore = qScopeGuard([&] {
        pg.exec("delete from puser_secret where puid = 'ADMIN'");
        pg.exec("delete from puser where puid = 'ADMIN'");
    });
    {
        Shell shell = makeShell();
        QVERIFY(login(shell, kDemo, kDemoPw, "ADMIN", kUserPw));
        QVERIFY(!Session::current().isAdmin);
        QCOMPARE(Session::current().userName, QStringLiteral("동명이인"));
        shell.main->endSession();
    }
    // Cleared so that the second login starts with no session.
    Session::current().clear();
    Shell shell = makeShell();
    PromptScript prompts;
    prompts.expectMessage("사용자 비밀번호가 틀립니다.", qx::Prompter::Ok, "로그인 오류");
    QVERIFY(!login(shell, kDemo, kDemoPw, "ADMIN", kAdminPw));
}

// Checks the dialog's fixed layout: field lengths, password echo, both remember boxes checked by
// default and not tab stops, captions, labels, and a fixed size.
void TestShellLogin::dialogControlsAndFocus()
{
    Shell shell = makeShell();
    TfrmMemlogin &d = *shell.dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("회원로그인(QORVANEX)"));
    QCOMPARE(d.edtMid->maxLength(), 10);
    QCOMPARE(d.edtMpw->maxLength(), 10);
    QCOMPARE(d.edtMpw->echoMode(), QLineEdit::Password);
    QCOMPARE(d.edtPupw->echoMode(), QLineEdit::Password);
    QVERIFY(d.ckRemember->isChecked());
    QVERIFY(d.ckUserRemember->isChecked());
    QCOMPARE(d.ckRemember->text(), QStringLiteral("아이디 / 비밀번호 저장"));
    QCOMPARE(d.ckUserRemember->text(), QStringLiteral("아이디 저장"));
    QCOMPARE(d.btnConnect->text(), QStringLiteral("접속"));
    QCOMPARE(d.btnCancel->text(), QStringLiteral("취소"));
    QVERIFY(!(d.ckRemember->focusPolicy() & Qt::TabFocus));
    QVERIFY(!(d.ckUserRemember->focusPolicy() & Qt::TabFocus));
    const QStringList labels = [&] {
        QStringList out;
        for (QLabel *l : d.findChildren<QLabel *>())
            out << l->text();
        return out;
    }();
    for (const char *text : {"회원 ID", "PASSWORD", "사용자 ID"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    QVERIFY(d.minimumSize() == d.maximumSize()); // fixed size

    // The focus goes to the first empty field, or to "접속" when all four are filled.
    d.edtMid->setText(kDemo);
    // A password of one blank counts as empty: with the user fields also empty, the focus goes to
    // the member password rather than further on.
    d.edtMpw->setText(" ");
    d.show();
    QCOMPARE(d.focusWidget(), d.edtMpw);
    d.hide();
    d.edtMpw->setText(kDemoPw);
    d.edtPuid->setText("PARKJS");
    d.edtPupw->setText(kUserPw);
    d.show();
    // With all four fields filled, the focus goes to the connect button.
    QCOMPARE(d.focusWidget(), d.btnConnect);

    // Cancel closes with cancel.
    d.btnCancel->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

// Return and Enter both move the focus on, field by field, and the last field hands it to the
// connect button.
void TestShellLogin::enterMovesToTheNextControl()
{
    Shell shell = makeShell();
    TfrmMemlogin &d = *shell.dialog;
    d.show();
    // The dialog must be the active window, or the key clicks would not reach it as typed keys.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.edtMid->setFocus();
    QTest::keyClick(d.edtMid, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.edtMpw);
    // The check boxes are no tab stops: Enter passes them by.
    QTest::keyClick(d.edtMpw, Qt::Key_Enter);
    QCOMPARE(d.focusWidget(), d.edtPuid);
    QTest::keyClick(d.edtPuid, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.edtPupw);
    QTest::keyClick(d.edtPupw, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.btnConnect);
}

// A login with the remember box checked writes the member id and user id into the settings file,
// keeps the member password only in the credential store, and removes a password left in clear by
// an earlier installation; no password appears anywhere in the file's raw bytes.
void TestShellLogin::rememberMeWritesAndClears()
{
    // An old installation left the password in clear in the settings: it must go.
    m_settings->setValue("PWD", "old-secret");
    m_settings->sync();
    {
        Shell shell = makeShell();
        QVERIFY(login(shell, kDemo, kDemoPw, "PARKJS", kUserPw));
        shell.main->endSession();
    }
    QSettings file(m_settings->fileName(), QSettings::IniFormat);
    QCOMPARE(file.value("ID").toString(), kDemo);
    QCOMPARE(file.value("UID").toString(), QStringLiteral("PARKJS"));
    QVERIFY(!file.contains("PWD"));
    // The member password is kept under the key "PWD" in the credential store.
    QCOMPARE(m_store.read("PWD").value_or(QString()), kDemoPw);
    QFile raw(m_settings->fileName());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray content = raw.readAll();
    QVERIFY2(!content.contains(kDemoPw.toUtf8()) && !content.contains("old-secret"),
             content.constData());
    QVERIFY(!content.contains(kUserPw.toUtf8()));

    // The next start fills the member and user in; the focus waits at the user password.
    Session::current().clear();
    Shell again = makeShell();
    // The remembered member password is filled in from the store together with the ids.
    QCOMPARE(again.dialog->edtMid->text(), kDemo);
    QCOMPARE(again.dialog->edtMpw->text(), kDemoPw);
    QCOMPARE(again.dialog->edtPuid->text(), QStringLiteral("PARKJS"));
    QVERIFY(again.dialog->edtPupw->text().isEmpty());
    again.dialog->show();
    QCOMPARE(again.dialog->focusWidget(), again.dialog->edtPupw);

    // Unchecked and "접속": all three are cleared, whatever the login's outcome.
    again.dialog->ckRemember->click();
    QVERIFY(!again.dialog->ckRemember->isChecked());
    {
        PromptScript prompts;
        prompts.expectMessage("사용자 비밀번호가 틀립니다.");
        QVERIFY(!login(again, kDemo, kDemoPw, "PARKJS", "wrong"));
    }
    m_settings->sync();
    QSettings after(m_settings->fileName(), QSettings::IniFormat);
    // After the box was unchecked, both ids are emptied in the file and the password is gone from
    // the store, although the login failed.
    QCOMPARE(after.value("ID").toString(), QString());
    QCOMPARE(after.value("UID").toString(), QString());
    QVERIFY(!m_store.read("PWD").has_value());

    Session::current().clear();
    Shell third = makeShell();
    // A new start after that fills in nothing.
    QVERIFY(third.dialog->edtMid->text().isEmpty());
    QVERIFY(third.dialog->edtMpw->text().isEmpty());
}

namespace {

// A credential store that takes what it is given and answers only when the test says so, or
// never: as a Secret Service that hangs, or one waiting for its user's leave.
class SilentStore final : public CredentialStore
{
public:
    // Every call, in the order it came, as "read", "write" or "remove" followed by the key.
    QStringList asked;
    // Reads kept for later; the QPointer lets an answer for a context that was destroyed meanwhile
    // be dropped.
    QList<QPair<QPointer<QObject>, Answer>> pending;
    // Never answers at once: the answer waits in pending until answerAll.
    void read(const QString &key, QObject *context, Answer answer) override
    {
        asked << QStringLiteral("read ") + key;
        pending.append({context, std::move(answer)});
    }
    void write(const QString &key, const QString &) override { asked << "write " + key; }
    void remove(const QString &key) override { asked << "remove " + key; }
    // The store answers at last.
    void answerAll(const QString &secret)
    {
        // Answers every waiting read whose context still exists, then forgets them all.
        for (auto &[context, answer] : pending)
            if (context)
                answer(secret);
        pending.clear();
    }
};

} // namespace

// The dialog does not wait for the credential store: it takes keys while the store keeps
// silent, a late answer does not overwrite what the user typed, and "접속" goes through.
void TestShellLogin::silentCredentialStoreDoesNotHoldUpTheLogin()
{
    // The settings hold both ids, so the member password is the only field the dialog needs from
    // the store.
    m_settings->setValue("ID", kDemo);
    m_settings->setValue("UID", "PARKJS");
    SilentStore silent;
    // Built by hand because makeShell always uses the in-memory store.
    Shell shell;
    {
        TfrmMain::Environment env;
        env.settings = m_settings.get();
        env.folders = WorkFolders{m_home};
        env.defaultServerDir = m_closedServerDir;
        shell.main = std::make_unique<TfrmMain>(env);
        shell.memory = std::make_unique<LoginMemory>(*m_settings, &silent);
        shell.dialog = std::make_unique<TfrmMemlogin>(shell.main.get(), shell.memory.get());
    }
    TfrmMemlogin &d = *shell.dialog;
    // Making the dialog asks the store for the password once and nothing else.
    QCOMPARE(silent.asked, QStringList{"read PWD"});
    QCOMPARE(d.edtMid->text(), kDemo);
    QVERIFY(d.edtMpw->text().isEmpty());
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The focus waits at the member password, the first empty field.
    QCOMPARE(QApplication::focusWidget(), d.edtMpw);

    // Typed where the keyboard is, while the store says nothing.
    QTest::keyClicks(QApplication::focusWidget(), kDemoPw);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.edtPuid);
    // The store's late answer arrives after the user typed; the field keeps what was typed.
    silent.answerAll("an old password");
    QCOMPARE(d.edtMpw->text(), kDemoPw);
    // The user id was filled in from the settings, so Return passes over it to the user password.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), kUserPw);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.btnConnect);
    // Return on the focused button presses it and runs the login.
    QTest::keyClick(d.btnConnect, Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(Session::current().userName, QStringLiteral("박준서"));
    // The remember box is still checked, so the typed password is written back to the store.
    QVERIFY(silent.asked.contains("write PWD"));
    shell.main->endSession();

    // A store that answers before the user has typed fills the password in and moves on.
    Session::current().clear();
    // A second dialog with a new store whose answer comes before anything is typed: the password
    // is filled in and the focus moves past the filled user id to the user password.
    SilentStore later;
    LoginMemory memory(*m_settings, &later);
    TfrmMemlogin again(shell.main.get(), &memory);
    again.show();
    QVERIFY(QTest::qWaitForWindowActive(&again));
    QCOMPARE(QApplication::focusWidget(), again.edtMpw);
    later.answerAll(kDemoPw);
    QCOMPARE(again.edtMpw->text(), kDemoPw);
    QCOMPARE(QApplication::focusWidget(), again.edtPupw);
}

// ---- menu rights ------------------------------------------------------------------------

void TestShellLogin::menuRightsOfTheDemoUsers_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("item");
    // 0 is full access, 1 read-only and 2 no access, as menuTag and the action's "tag" property
    // report them.
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");

    // The head-office demo user has full access to each of these items, including the head-office
    // menus.
    for (const char *item : {"N37", "N38", "mitmGmJunInOut", "mitmBaseNmChTy", "mitmGmBeList",
                             "mitmGmInputTotal", "mitmBaseSite"})
        QTest::addRow("head office %s", item) << "PARKJS" << item << 0 << true << true;
    // Qt reports a hidden action as disabled too: neither can be clicked.
    for (const char *item : {"N37", "N38", "mitmBaseNmChTy", "mitmBaseNmChIt", "mitmBaseJunTy",
                             "mitmBaseJunIte", "mitmGmBeList"})
        QTest::addRow("site user %s hidden", item) << "LEESH" << item << 0 << false << false;
    QTest::addRow("site user keeps the cash book") << "LEESH"
                                                   << "mitmGmJunInOut" << 0 << true << true;
    QTest::addRow("another site user") << "HANJH"
                                       << "N38" << 0 << false << false;
    // Items this user's rows make read-only stay enabled and visible with tag 1.
    for (const char *item :
         {"mitmGmJunInOut", "mitmGmEtc", "mitmGmBuDem", "mitmGmPay", "mitmGMJajaeInp"})
        QTest::addRow("CHOIMJ read only %s", item) << "CHOIMJ" << item << 1 << true << true;
    // No-access items are disabled but stay visible, unlike the hidden head-office menus of a site
    // user.
    for (const char *item : {"mitmBaseSite", "mitmGmNoimDem", "mitmGMJangAgr", "mitmGMJangDem"})
        QTest::addRow("CHOIMJ no access %s", item) << "CHOIMJ" << item << 2 << false << true;
    QTest::addRow("CHOIMJ full elsewhere") << "CHOIMJ"
                                           << "mitmGmJunSum" << 0 << true << true;
    QTest::addRow("CHOIMJ head office sees N37") << "CHOIMJ"
                                                 << "N37" << 0 << true << true;
    // The users and the audit trail are the administrator's, whatever a user's rows say.
    for (const char *user : {"PARKJS", "LEESH"}) {
        for (const char *item : {"mitmBaseUser", "mitmBaseAudit"})
            QTest::addRow("%s cannot open %s", user, item) << user << item << 2 << false << true;
    }
}

// Logs in as the row's user, then checks the item's right through menuTag and through the action's
// property, and its enabled and visible state.
void TestShellLogin::menuRightsOfTheDemoUsers()
{
    QFETCH(QString, user);
    QFETCH(QString, item);
    QFETCH(int, tag);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);

    Shell shell = loggedIn(user);
    QVERIFY(Session::current().isLoggedIn());
    QAction *action = shell.main->menuAction(item);
    QVERIFY(action);
    QCOMPARE(shell.main->menuTag(item), tag);
    QCOMPARE(action->property("tag").toInt(), tag);
    QCOMPARE(action->isEnabled(), enabled);
    QCOMPARE(action->isVisible(), visible);

    // The click obeys the right: a read-only item opens its window, a no-access one does not.
    const MenuEntry *entry = findMenuEntry(item);
    // Only entries that open a window are triggered; a window must then exist exactly when the
    // item is enabled.
    if (entry && entry->kind == MenuEntry::Kind::Item && !entry->windowClass.isEmpty()) {
        action->trigger();
        QCOMPARE(shell.main->FindFormIndex(entry->componentName) >= 0, enabled);
    }
    shell.main->endSession();
}

// The administrator's login brings one message; after it the session has no site or business unit,
// every top menu is usable, and under the base menu only users, audit trail and exit are enabled.
void TestShellLogin::administratorSeesNoticesAndOnlyUsersAndExit()
{
    Shell shell = makeShell();
    {
        PromptScript prompts;
        prompts.expectMessage("관리자로 들어오셨습니다.", qx::Prompter::Ok, kApplicationTitle);
        QVERIFY(login(shell, kDemo, kDemoPw, "ADMIN", kAdminPw));
    }
    TfrmMain &main = *shell.main;
    QVERIFY(Session::current().isAdmin);
    QCOMPARE(Session::current().userName, QStringLiteral("관리자"));
    QVERIFY(Session::current().siteCode.isEmpty());
    QVERIFY(Session::current().businessUnitCode.isEmpty());
    QVERIFY(!main.Timer1->isActive()); // refreshed once, no timer for the administrator

    // Entries come in menu order: each top entry starts a new menu, and inBase is true only while
    // walking the items under the base menu.
    bool inBase = false;
    for (const MenuEntry &e : mainMenuEntries()) {
        if (e.kind == MenuEntry::Kind::Top) {
            inBase = e.name == QStringLiteral("mitmGmBase");
            QVERIFY2(main.menuAction(e.name)->isEnabled() && main.menuAction(e.name)->isVisible(),
                     qPrintable(e.name));
            continue;
        }
        if (e.kind != MenuEntry::Kind::Item || !inBase)
            continue;
        const bool allowed = e.name == QStringLiteral("mitmBaseUser") ||
                             e.name == QStringLiteral("mitmBaseAudit") ||
                             e.name == QStringLiteral("mitmExit");
        QCOMPARE(main.menuAction(e.name)->isEnabled(), allowed);
        // Allowed items carry tag 0 and every other item under the base menu tag 2.
        QCOMPARE(main.menuTag(e.name), allowed ? 0 : 2);
    }
    // Items marked "not for the administrator" outside 환경설정 are enabled but do nothing.
    QAction *itemR = main.menuAction("mitmBaseItemR");
    QVERIFY(itemR->isEnabled());
    itemR->trigger();
    QCOMPARE(main.FindFormIndex("frmBaseItemR"), -1);
    main.menuAction("mitmBaseUser")->trigger();
    // The users item opens its window for the administrator.
    QVERIFY(main.FindFormIndex("frmNMITuser") >= 0);

    // The notices still running on the server's today, oldest first, in yellow on black.
    qx::db::PgConn pg(m_demoDb->dsn());
    // The notices expected are read with the same filter the shell must use: end date on or after
    // the session's today, the listed programs, by date and then by number from the highest.
    const auto rows = pg.query("select ntdate, ntdesc from notice where ntedate >= $1 "
                               "and program_prgcode in ('01', '20', '30', '40') "
                               "order by ntdate, ntno desc",
                               {Session::current().today.toStdString()});
    QList<NoticeRow> expected;
    for (int i = 0; i < PQntuples(rows.get()); ++i)
        expected.append({QString::fromUtf8(PQgetvalue(rows.get(), i, 0)),
                         QString::fromUtf8(PQgetvalue(rows.get(), i, 1))});
    QVERIFY(!expected.isEmpty());
    auto *notice = qobject_cast<TfrmNotice *>(main.childForm("frmNotice"));
    QVERIFY(notice);
    QCOMPARE(notice->windowTitle(), QStringLiteral("공지사항"));
    QCOMPARE(notice->btnClose->text(), QStringLiteral("확인(Esc)"));
    QVERIFY(notice->memNotice->isReadOnly());
    // The notice's frame is placed at a fixed point in the work area.
    QCOMPARE(notice->parentWidget()->pos(), QPoint(230, 150));
    QStringList lines = NoticeText(expected).split('\n');
    QCOMPARE(notice->lines(), lines);
    // The first line starts with the marker and the year and month cut from a yyyyMMdd date:
    // "20260105" gives "▶ 2026년 01월 ".
    QVERIFY(lines.first().startsWith(QStringLiteral("▶ ") + expected.first().date.left(4) + "년 " +
                                     expected.first().date.mid(4, 2) + "월 "));
    QPointer<TfrmNotice> alive(notice);
    notice->btnClose->click();
    // QTRY because the window is deleted after the click returns, once events are processed.
    QTRY_VERIFY(alive.isNull());
    shell.main->endSession();
}

void TestShellLogin::itemsWithoutAWindowAreDisabled()
{
    // Removing the class leaves the item with no window to open: it is disabled and its tooltip
    // says so, while other items stay usable.
    WindowRegistry::instance().remove("TfrmGmPay");
    Shell shell = loggedIn("PARKJS");
    QAction *pay = shell.main->menuAction("mitmGmPay");
    QVERIFY(!pay->isEnabled());
    QCOMPARE(pay->toolTip(), TfrmMain::kNotAvailableYet);
    QVERIFY(shell.main->menuAction("mitmGmJunInOut")->isEnabled());
    QVERIFY(shell.main->menuAction("mitmExit")->isEnabled());
    // The exit shortcut and the padded caption come from the menu tree.
    QCOMPARE(shell.main->menuAction("mitmExit")->shortcut(), QKeySequence("Alt+X"));
    QCOMPARE(shell.main->menuAction("mitmGMJajae")->text(), QStringLiteral("   자재   "));
    shell.main->endSession();
}

// A site user's login sets the caption, the status panels with the member, business unit, user,
// site and date, and a running timer, which the administrator does not get.
void TestShellLogin::statusBarAndCaptionAfterLogin()
{
    Shell shell = loggedIn("LEESH");
    TfrmMain &main = *shell.main;
    QCOMPARE(main.windowTitle(),
             QStringLiteral("건설 통합 ERP 프로그램(QORVANEX) 한울종합건설(주)"));
    QVERIFY(main.Timer1->isActive());
    QCOMPARE(main.Timer1->interval(), 280000);
    // The upgrade address is on a closed port, so the version check fails and reports false.
    QVERIFY(!main.CheckVersion()); // the download server is not there: work goes on
    // Today comes from the demo database's current date, not the client's clock, and the session's
    // date must match it.
    const QString today =
        QString::fromStdString(demoScalar("select to_char(current_date, 'YYYYMMDD')"));
    QCOMPARE(Session::current().today, today);
    QCOMPARE(qx::SessionToday(), qx::YmdToDate(today));
    QCOMPARE(main.statusPanelText(0), QStringLiteral(" 회원 : QVDEMO  [ 한울종합건설(주) ]"));
    QCOMPARE(main.statusPanelText(1), QStringLiteral(" 사업부 : [00] 건축사업본부"));
    QCOMPARE(main.statusPanelText(2), QStringLiteral(" 사용자 : [LEESH] 이승현"));
    QCOMPARE(main.statusPanelText(3),
             QStringLiteral(" 현장 : [S25101] 서울 마곡 물류센터 신축공사"));
    // The date panel is padded with trailing blanks and right-aligned.
    QCOMPARE(main.statusPanelText(4), QStringLiteral(" %1 년 %2 월 %3 일                 ")
                                          .arg(today.left(4), today.mid(4, 2), today.mid(6, 2)));
    // Each panel's width is pinned by object name.
    const QList<int> widths = {250, 150, 170, 300, 200};
    for (int i = 0; i < widths.size(); ++i) {
        auto *panel = main.stsbWork->findChild<QLabel *>(QStringLiteral("stsbWorkPanel%1").arg(i));
        QCOMPARE(panel->width(), widths[i]);
    }
    QVERIFY(main.stsbWork->findChild<QLabel *>("stsbWorkPanel4")->alignment() & Qt::AlignRight);
    QCOMPARE(main.Memo1->height(), 107);
    QVERIFY(main.Memo1->isHidden());
    // A read that cannot be opened leaves its command in the memo, and the user is told the
    // server's reason rather than shown an empty list.
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("서버에서 작업이 거부되었습니다.\r"
                                             "relation \"no_such_table\" does not exist"),
                              qx::Prompter::Ok, kApplicationTitle);
        qx::data::RecordSet set;
        const QString command = QStringLiteral("select * from no_such_table");
        // The failed read returns false, leaves its command in the hidden memo, and shows the
        // server's reason under the application title.
        QVERIFY(!qx::data::OpenRemote(main.sckiTotal, set, "dstpFind1", command));
        QCOMPARE(main.Memo1->toPlainText(), command);
    }
    shell.main->endSession();

    // A head-office user has no site: panel 3 holds a blank.
    Session::current().clear();
    Shell head = loggedIn("PARKJS");
    QVERIFY(!head.main->CheckVersion());
    // Panel 3 holds a single blank for a head-office user.
    QCOMPARE(head.main->statusPanelText(3), QStringLiteral(" "));
    head.main->endSession();
}

// The program shows dates as "yyyy.MM.dd" wherever a field names no format of its own: set
// once when the main window is made.
void TestShellLogin::datesShowInTheProgramsFormat()
{
    Shell shell = loggedIn("PARKJS");
    qx::data::RecordSet set(QStringLiteral("cdsDates"));
    // Two date columns from the tenant server: one shown in the program's default format and one
    // given its own format.
    QVERIFY(qx::data::OpenRemote(shell.main->sckiTotal, set, "dstpFind1",
                                 QStringLiteral("select date '2026-01-05' as plain, "
                                                "date '2026-11-30' as own")));
    set.fieldByName("own").setDisplayFormat(QStringLiteral("yy/MM/dd"));
    QCOMPARE(set.fieldByName("plain").displayText(), QStringLiteral("2026.01.05"));
    QCOMPARE(set.fieldByName("own").displayText(), QStringLiteral("26/11/30"));
    // The value itself is untouched: commands and comparisons keep reading it as a date.
    QCOMPARE(set.fieldByName("plain").asDate(), QDate(2026, 1, 5));
    qx::data::RecordSetModel model(&set);
    // The model behind grids shows the same formatted text as the field.
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("2026.01.05"));
    shell.main->endSession();
}

// ---- month-closing lock -----------------------------------------------------------------

void TestShellLogin::monthClosingLock_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("month");
    // Only a row whose flag is "1" for the same site, menu and month closes the month: no row,
    // "0", an empty flag, a null flag, another menu or an odd month value all leave it open.
    QTest::addColumn<bool>("closed");
    QTest::addRow("no row") << "GMJUNINOUT"
                            << "209901" << false;
    QTest::addRow("flag 0, reopened") << "GMJUNINOUT"
                                      << "209902" << false;
    QTest::addRow("flag 1, closed") << "GMJUNINOUT"
                                    << "209903" << true;
    QTest::addRow("empty flag") << "GMJUNINOUT"
                                << "209904" << false;
    QTest::addRow("null flag") << "GMJUNINOUT"
                               << "209905" << false;
    QTest::addRow("another menu's closing") << "GMETC"
                                            << "209903" << false;
    QTest::addRow("a value with a quote is just a value") << "GMJUNINOUT"
                                                          << "2099'03" << false;
}

void TestShellLogin::monthClosingLock()
{
    QFETCH(QString, menu);
    QFETCH(QString, month);
    QFETCH(bool, closed);
    // The rows go in once per run; later data rows reuse them, since the demo database keeps them
    // between rows.
    static bool seeded = false;
    if (!seeded) {
        qx::db::PgConn pg(m_demoDb->dsn());
        pg.exec("insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values "
                "('QVDEMO', 'S25101', 'GMJUNINOUT', '209902', '0'), "
                "('QVDEMO', 'S25101', 'GMJUNINOUT', '209903', '1'), "
                "('QVDEMO', 'S25101', 'GMJUNINOUT', '209904', ''), "
                "('QVDEMO', 'S25101', 'GMJUNINOUT', '209905', null)");
        seeded = true;
    }
    Shell shell = loggedIn("LEESH");
    // Called as a free function: it asks the server through the session that the site user's login
    // just made.
    QCOMPARE(fbMagamChk("S25101", menu, month), closed);
    shell.main->endSession();
}

// ---- child windows ----------------------------------------------------------------------

void TestShellLogin::oneWindowPerKind()
{
    // Each menu item opens one window: the progress window shows while it is made and is gone
    // afterwards, windows are numbered in opening order, and a second click brings the same window
    // back.
    Shell shell = loggedIn("PARKJS");
    TfrmMain &main = *shell.main;
    QAction *cashBook = main.menuAction("mitmGmJunInOut");
    cashBook->trigger();
    QCOMPARE(m_windowLog->created, 1);
    QCOMPARE(m_windowLog->progressText, QStringLiteral("전도금 입력.. 실행중..."));
    QVERIFY(!qx::LoadMsgWindow());
    QWidget *window = main.childForm("frmGmJunInOut");
    QVERIFY(window);
    // FindFormIndex and FindChildByName match names without regard to case.
    QCOMPARE(FindFormIndex("FRMGMJUNINOUT"), 0);
    QCOMPARE(FindChildByName(&main, "FrmGmJunInOut"), window);

    main.menuAction("mitmGmPay")->trigger();
    QCOMPARE(m_windowLog->created, 2);
    QCOMPARE(FindFormIndex("frmGmPay"), 1);

    // The same item again: no second window; a minimised one comes back.
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    sub->showMinimized();
    QVERIFY(sub->isMinimized());
    cashBook->trigger();
    QCOMPARE(m_windowLog->created, 2);
    QVERIFY(!sub->isMinimized());
    QCOMPARE(main.mdiArea->subWindowList().size(), 2);
    // Opening the same class and name again returns the window already there.
    QCOMPARE(OpenChildForm("TfrmGmJunInOut", "frmGmJunInOut", "전도금 입력"), window);

    // Closed is freed; the next click makes a new one.
    QPointer<QWidget> alive(window);
    // Closing the frame deletes the window, so the next click makes a third.
    sub->close();
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(FindFormIndex("frmGmJunInOut"), -1);
    cashBook->trigger();
    QCOMPARE(m_windowLog->created, 3);
    shell.main->endSession();
}

void TestShellLogin::windowClosingItselfTakesItsFrame_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("작업종료 of a work window") << "button";
    QTest::addRow("Esc on 공지사항") << "notice Esc";
    QTest::addRow("확인(Esc) on 공지사항") << "notice button";
}

// A window that closes itself, as "작업종료" and the notice's Esc do, goes with its frame: no
// empty frame stays behind, and the menu then opens one window, not a second beside a frame.
void TestShellLogin::windowClosingItselfTakesItsFrame()
{
    QFETCH(QString, how);
    const bool notice = how.startsWith("notice");
    // A work window with its own "작업종료", as the modules make them.
    WindowRegistry::instance().add(
        "TfrmGmPay", [log = m_windowLog](WorkContext &, QWidget *parent) {
            ++log->created;
            auto *window = new QWidget(parent);
            auto *close = new QPushButton(QStringLiteral("작업종료"), window);
            close->setObjectName("btnClose");
            QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
            return window;
        });
    Shell shell = makeShell();
    // The administrator's login opens the notice window by itself; the work window is opened from
    // the menu.
    if (notice) {
        PromptScript prompts;
        prompts.expectMessage("관리자로 들어오셨습니다.");
        QVERIFY(login(shell, kDemo, kDemoPw, "ADMIN", kAdminPw));
    } else {
        QVERIFY(login(shell, kDemo, kDemoPw, "PARKJS", kUserPw));
    }
    TfrmMain &main = *shell.main;
    // The main window must be active so that the key clicks below reach their widgets.
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    const QString name = notice ? "frmNotice" : "frmGmPay";
    if (!notice)
        main.menuAction("mitmGmPay")->trigger();
    QPointer<QWidget> window = main.childForm(name);
    QVERIFY(window);
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QVERIFY(frame);
    QCOMPARE(main.mdiArea->subWindowList().size(), 1);

    if (how == "notice Esc") {
        auto *memo = window->findChild<QPlainTextEdit *>("memNotice");
        memo->setFocus();
        QVERIFY(memo->hasFocus());
        QTest::keyClick(memo, Qt::Key_Escape);
    } else {
        auto *button = window->findChild<QPushButton *>("btnClose");
        button->setFocus();
        // Space presses the focused button, as a user would.
        QTest::keyClick(button, Qt::Key_Space);
    }
    // Both the window and its frame must be deleted, leaving no empty frame in the work area.
    QTRY_VERIFY(window.isNull());
    QTRY_VERIFY(frame.isNull());
    QVERIFY(main.mdiArea->subWindowList().isEmpty());
    QCOMPARE(FindFormIndex(name), -1);

    if (!notice) {
        main.menuAction("mitmGmPay")->trigger();
        // The first open counted as one in this test's log, so the second open brings the count to
        // two.
        QCOMPARE(m_windowLog->created, 2);
        QCOMPARE(main.mdiArea->subWindowList().size(), 1);
        QVERIFY(main.childForm("frmGmPay"));
    }
    shell.main->endSession();
}

// Exit asks first: answering No leaves the window shown and the user's state in the database at
// "0"; answering Yes hides it and sets the state to "1"; no program is started either way.
void TestShellLogin::exitAsksFirst()
{
    Shell shell = loggedIn("PARKJS");
    TfrmMain &main = *shell.main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_VERIFY(!main.statusPanelText(0).isEmpty()); // the first show ran the version check
    {
        PromptScript prompts;
        prompts.expectMessage("프로그램을 종료하시겠습니까?", qx::Prompter::No, "프로그램종료!");
        main.menuAction("mitmExit")->trigger();
    }
    QVERIFY(main.isVisible());
    QCOMPARE(demoScalar("select pustate from puser where puid = 'PARKJS'"), std::string("0"));
    {
        PromptScript prompts;
        prompts.expectMessage("프로그램을 종료하시겠습니까?", qx::Prompter::Yes, "프로그램종료!");
        main.menuAction("mitmExit")->trigger();
    }
    QVERIFY(!main.isVisible());
    QCOMPARE(demoScalar("select pustate from puser where puid = 'PARKJS'"), std::string("1"));
    QVERIFY(m_started.isEmpty());
}

void TestShellLogin::aboutAndHomePage()
{
    Shell shell = loggedIn("PARKJS");
    {
        PromptScript prompts;
        QString version, title;
        // The script answers the About dialog and reads its title and version label while it is
        // open.
        prompts.expectDialog("frmAbout", [&](QDialog &dialog) {
            title = dialog.windowTitle();
            version = dialog.findChild<QLabel *>("lblVersion")->text();
            return int(QDialog::Accepted);
        });
        shell.main->menuAction("About1")->trigger();
        QCOMPARE(title, QStringLiteral("About QORVANEX"));
        // The version shown is the "Ver" setting that init wrote.
        QCOMPARE(version, QStringLiteral("Version 3"));
    }
    shell.main->menuAction("N7")->trigger();
    QCOMPARE(m_openedUrls, QList<QUrl>{QUrl("https://home.example/qorvanex")});
    // The login's link goes to the same address.
    emit shell.dialog->lblHomePage->linkActivated("https://home.example/qorvanex");
    QCOMPARE(m_openedUrls.size(), 2);
    QCOMPARE(m_openedUrls.last(), QUrl("https://home.example/qorvanex"));
    shell.main->endSession();
}

// A fresh installation has no Ver yet (the default product version is never written): About
// still says which version runs.
void TestShellLogin::aboutShowsTheProgramsVersionWhenNoneIsInstalled()
{
    // Without "Ver", About shows the product version given in the environment, whatever its
    // format.
    m_settings->remove("Ver");
    for (const QString &product : {QStringLiteral("1.0.0.0"), QStringLiteral("4.25")}) {
        TfrmMain::Environment env;
        env.settings = m_settings.get();
        env.folders = WorkFolders{m_home};
        env.productVersion = product;
        TfrmMain main(env);
        PromptScript prompts;
        QString version;
        prompts.expectDialog("frmAbout", [&](QDialog &dialog) {
            version = dialog.findChild<QLabel *>("lblVersion")->text();
            return int(QDialog::Accepted);
        });
        main.menuAction("About1")->trigger();
        QCOMPARE(version, QStringLiteral("Version ") + product);
    }
}

// The program's own picture on its windows: the main window, the login, and what they open.
void TestShellLogin::programIconOnItsWindows()
{
    Shell shell = makeShell();
    // The program icon at 32 pixels must appear on the main window, the dialog, the application
    // and a new dialog parented to the main window.
    const QImage own = ProgramIcon().pixmap(32, 32).toImage();
    QVERIFY(!own.isNull());
    QCOMPARE(shell.main->windowIcon().pixmap(32, 32).toImage(), own);
    QCOMPARE(shell.dialog->windowIcon().pixmap(32, 32).toImage(), own);
    QCOMPARE(QApplication::windowIcon().pixmap(32, 32).toImage(), own);
    QDialog opened(shell.main.get());
    QCOMPARE(opened.windowIcon().pixmap(32, 32).toImage(), own);
}

// ---- session end ------------------------------------------------------------------------

void TestShellLogin::sessionEndClearsTheServersMarkers_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("section");
    QTest::addRow("user") << "HANJH" << kUserPw << "USER";
    QTest::addRow("administrator") << "ADMIN" << kAdminPw << "ADMIN";
}

// While logged in, the user row holds a non-empty key and state "0", or the member row holds a
// non-empty key for the administrator, and the session file lists the login under its section;
// closing the main window clears the key, sets a user's state to "1", removes the entry and
// empties the token.
void TestShellLogin::sessionEndClearsTheServersMarkers()
{
    QFETCH(QString, uid);
    QFETCH(QString, password);
    QFETCH(QString, section);
    const bool admin = section == QStringLiteral("ADMIN");
    const std::string marker =
        admin ? "select coalesce(mauthkey, '') || '|' from member where mid = 'QVDEMO'"
              : "select coalesce(puauthkey, '') || '|' || coalesce(pustate, '') from puser "
                "where puid = '" +
                    uid.toStdString() + "'";
    Shell shell = makeShell();
    {
        PromptScript prompts;
        if (admin)
            prompts.expectMessage("관리자로 들어오셨습니다.");
        QVERIFY(login(shell, kDemo, kDemoPw, uid, password));
    }
    const std::string during = demoScalar(marker);
    // More than two characters, not starting with the separator, means the key part is not empty.
    QVERIFY2(during.size() > 2 && during.substr(0, 1) != "|", during.c_str());
    if (!admin)
        QVERIFY(during.back() == '0');
    SessionIni ini(WorkFolders{m_home}.sessionIni());
    QVERIFY(ini.contains(section, uid));
    QVERIFY(QFileInfo(m_home + "/REPORT").isDir());

    // Closing the main window ends the session as endSession does in other tests.
    shell.main->close();
    QCOMPARE(demoScalar(marker), admin ? std::string("|") : std::string("|1"));
    QVERIFY(!ini.contains(section, uid));
    QVERIFY(shell.main->sckiTotal.token().isEmpty());
}

// Two logins on one computer leave two entries in the session file; ending one removes only its
// own.
void TestShellLogin::twoLoginsOnOnePcLeaveTwoKeys()
{
    Shell first = loggedIn("PARKJS");
    // Cleared so the second login starts with no session, while the first shell stays alive.
    Session::current().clear();
    Shell second = loggedIn("CHOIMJ");
    SessionIni ini(WorkFolders{m_home}.sessionIni());
    QVERIFY(ini.contains("USER", "PARKJS"));
    QVERIFY(ini.contains("USER", "CHOIMJ"));
    QSettings raw(ini.path(), QSettings::IniFormat);
    // The entry's value is empty: only the key's presence marks the login.
    QCOMPARE(raw.value("USER/PARKJS").toString(), QString());
    second.main->endSession();
    QVERIFY(ini.contains("USER", "PARKJS"));
    QVERIFY(!ini.contains("USER", "CHOIMJ"));
}

// ---- errors -----------------------------------------------------------------------------

void TestShellLogin::connectionLostMessages()
{
    // A member server of its own, to be stopped under a logged-in user.
    TestDatabase db("qx_tmpl_demo_qvdemo", "shell_lost");
    // A tenant server of its own, so that stopping it leaves the shared servers running.
    auto options = ServerProcess::tenant({{"QVDEMO", db.name()}});
    ServerProcess tenant(options);

    Shell shell = makeShell();
    TfrmMain &main = *shell.main;
    // The shell's connection is pointed at this tenant and logged in directly, without the base
    // server, and then the steps after a login are run by hand.
    main.sckiTotal.setAddress(QString::fromStdString(tenant.address()));
    QVERIFY(main.sckiTotal.login(kDemo, kDemoPw, "PARKJS", kUserPw).ok());
    Session::current().memberId = kDemo;
    Session::current().userId = "PARKJS";
    main.loginCompleted();
    main.pMenuChk();

    // A work window that reads the lock while it opens.
    WindowRegistry::instance().add("TfrmGmEtc", [](WorkContext &context, QWidget *parent) {
        context.isMonthClosed("S25101", "GMETC", "202601");
        return new QWidget(parent);
    });
    tenant.stop();
    {
        PromptScript prompts;
        // A lost connection brings two messages in a row, both with the connection-error caption.
        prompts.expectMessage(kConnectionErrorText1, qx::Prompter::Ok, "서버 연결 오류")
            .expectMessage(kConnectionErrorText2, qx::Prompter::Ok, "서버 연결 오류");
        main.menuAction("mitmGmEtc")->trigger();
    }
    // No window and no progress window are left behind.
    QCOMPARE(main.FindFormIndex("frmGmEtc"), -1);
    QVERIFY(!qx::LoadMsgWindow());

    // The keep-alive tick says nothing: the next request of the user does.
    {
        PromptScript prompts;
        // The empty script fails on any message, so the keep-alive must stay silent.
        main.refreshMember();
    }
    main.endSession(); // the server is gone: the program leaves all the same

    // No base server at either address: the login says the same and stays open.
    Session::current().clear();
    // Both base addresses point at a closed port with a short timeout, so the dialog fails
    // quickly.
    const QString nowhere = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    m_settings->setValue("BaseServer", nowhere);
    m_settings->setValue("BaseServerBackup", nowhere);
    m_settings->setValue("ConnectTimeout", 1);
    Shell offline = makeShell();
    offline.dialog->show();
    {
        PromptScript prompts;
        prompts.expectMessage(kConnectionErrorText1, qx::Prompter::Ok, "서버 연결 오류")
            .expectMessage(kConnectionErrorText2, qx::Prompter::Ok, "서버 연결 오류");
        QVERIFY(!login(offline, kDemo, kDemoPw, "PARKJS", kUserPw));
    }
    QVERIFY(offline.dialog->isVisible());
    // A lost connection is not counted as a failed login.
    QCOMPARE(offline.dialog->failureCount(), 0);
}

void TestShellLogin::busyServerAndEndedSessionAreNotALostConnection_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addRow("session ended on the server")
        << "ended" << kSessionExpiredText << kSessionExpiredCaption;
    QTest::addRow("the member's requests at their limit")
        << "requests" << qx::data::kServerBusyText << kServerBusyCaption;
    QTest::addRow("every database connection of the server in use")
        << "pool" << qx::data::kServerBusyText << kServerBusyCaption;
}

// Neither a busy server nor a session it has ended is a lost connection: the user is told to try
// again, or to log in again, not to check the network and restart the program.
void TestShellLogin::busyServerAndEndedSessionAreNotALostConnection()
{
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    QFETCH(QString, caption);

    TestDatabase db("qx_tmpl_demo_qvdemo", "shell_busy");
    auto options = ServerProcess::tenant({{"QVDEMO", db.name()}});
    // One request at a time for the member, so the waiting request below takes the only slot.
    if (scenario == "requests")
        options.settings["requests_per_member"] = "1";
    if (scenario == "pool") {
        // The server waits a while for a free connection before it refuses; the held one must
        // outlast that wait.
        options.settings["pool_size"] = "1";
        options.settings["statement_timeout"] = "5min";
    }
    ServerProcess tenant(options);
    const QString address = QString::fromStdString(tenant.address());

    Shell shell = makeShell();
    TfrmMain &main = *shell.main;
    main.sckiTotal.setAddress(address);
    QVERIFY(main.sckiTotal.login(kDemo, kDemoPw, "PARKJS", kUserPw).ok());
    Session::current().memberId = kDemo;
    Session::current().userId = "PARKJS";
    main.loginCompleted();
    main.pMenuChk();
    WindowRegistry::instance().add("TfrmGmEtc", [](WorkContext &, QWidget *parent) {
        fbMagamChk("S25101", "GMETC", "202601");
        return new QWidget(parent);
    });

    // Another request of the member, kept waiting inside the server on a row held outside it:
    // it holds the member's one request, or the server's one database connection.
    qx::db::PgConn holder(db.dsn());
    qx::data::Connection other(QStringLiteral("sckiTotal"));
    std::thread waiting;
    // The token is kept, the session is ended on the server, and the token is put back, so the
    // next request carries one the server no longer knows.
    if (scenario == "ended") {
        const QString token = main.sckiTotal.token();
        main.sckiTotal.logout();
        main.sckiTotal.setToken(token);
    } else {
        // Another user of the same member logs in on a second connection; the holder inserts a row
        // and then keeps it locked in an open transaction, and the thread's update of the same row
        // waits on that lock inside the server.
        other.setAddress(address);
        QVERIFY(other.login(kDemo, kDemoPw, "CHOIMJ", kUserPw).ok());
        holder.exec("insert into prtopt (member_mid, pogubn, popcode) "
                    "values ('QVDEMO', '61', 'BSY')");
        holder.exec("begin; update prtopt set potitle = 'held' where popcode = 'BSY'");
        waiting = std::thread([&other] {
            try {
                qx::data::ExecRemote(other, qx::data::Sql("update prtopt set potitle = 'mine' "
                                                          "where popcode = 'BSY'"));
            } catch (const std::exception &e) {
                qWarning("the waiting request failed: %s", e.what());
            }
        });
        qx::db::PgConn watcher(db.dsn());
        // Waits until exactly one backend of the database waits on a lock, meaning the thread's
        // request is inside the server, for up to 60 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(watcher.scalar("select count(*) from pg_stat_activity where "
                                                 "datname = current_database() and "
                                                 "wait_event_type = 'Lock'"),
                                  std::string("1"), 60000);
    }
    {
        PromptScript prompts;
        // The click's request finds no room, or no session, and must bring the given message and
        // caption instead of the connection-lost ones.
        prompts.expectMessage(message, qx::Prompter::Ok, caption);
        main.menuAction("mitmGmEtc")->trigger();
    }
    // The rollback frees the row, so the thread's update finishes and join returns; without it
    // join would wait for the statement timeout.
    if (waiting.joinable()) {
        holder.exec("rollback");
        waiting.join();
    }
    QCOMPARE(main.FindFormIndex("frmGmEtc"), -1);
    QVERIFY(!qx::LoadMsgWindow());
    if (scenario != "ended") {
        // Nothing was lost: the same item opens its window once the server has room again.
        main.menuAction("mitmGmEtc")->trigger();
        QVERIFY(main.FindFormIndex("frmGmEtc") >= 0);
    }
    main.endSession();
}

namespace {

// Runs thrower when it receives a User event, so a test can throw from inside Qt's event delivery.
class Throwing : public QObject
{
public:
    std::function<void()> thrower;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            thrower();
        return QObject::event(e);
    }
};

} // namespace

void TestShellLogin::otherErrorsReachTheUser()
{
    Shell shell = loggedIn("PARKJS");
    // The factory throws a server error carrying a permission-denied SQLSTATE; the user sees it in
    // Korean with the server's text after it.
    WindowRegistry::instance().add("TfrmGmPay", [](WorkContext &, QWidget *) -> QWidget * {
        throw qx::data::RemoteError("permission denied for table gmpay", "", "42501");
    });
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("이 작업을 할 권한이 없습니다.\r"
                                             "permission denied for table gmpay"),
                              qx::Prompter::Ok, kApplicationTitle);
        shell.main->menuAction("mitmGmPay")->trigger();
    }
    QVERIFY(!qx::LoadMsgWindow()); // the progress window does not outlive the failure

    // What escapes a handler while Qt delivers an event is caught by the application.
    Throwing object;
    // A lost connection escaping an event handler brings the same two connection messages.
    object.thrower = [] { throw qx::data::ConnectionLostError("gone"); };
    {
        PromptScript prompts;
        prompts.expectMessage(kConnectionErrorText1).expectMessage(kConnectionErrorText2);
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&object, &event);
    }
    // Any other exception's text is shown as it is under the application title.
    object.thrower = [] { throw std::runtime_error("Cannot create /nowhere/REPORT"); };
    {
        PromptScript prompts;
        prompts.expectMessage("Cannot create /nowhere/REPORT", qx::Prompter::Ok, kApplicationTitle);
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&object, &event);
    }
    // A month lock that cannot be read raises to the caller.
    TfrmMain::Environment env;
    env.settings = m_settings.get();
    // A main window that never logged in cannot read the lock, and throws DataError instead of
    // answering open or closed.
    TfrmMain offline(env);
    QVERIFY_THROWS_EXCEPTION(qx::data::DataError,
                             offline.fbMagamChk("S25101", "GMJUNINOUT", "202601"));
    shell.main->endSession();
}

void TestShellLogin::hangulFontsAreMapped()
{
    Shell shell = makeShell();
    QVERIFY2(QFontInfo(shell.main->font()).family().contains("Nanum"),
             qPrintable(QFontInfo(shell.main->font()).family()));
    QCOMPARE(shell.main->font().pointSize(), 9);
    // A font asked for by a Korean family name also resolves to a Nanum font, which shows the
    // names are mapped.
    QVERIFY(QFontInfo(QFont("굴림")).family().contains("Nanum"));
}

void TestShellLogin::screenshots()
{
    // Runs only when the variable names a folder; otherwise the test is skipped.
    const QString dir = qEnvironmentVariable("QX_SHELL_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("set QX_SHELL_SCREENSHOTS to a folder to write the screenshots there");
    QDir().mkpath(dir);
    Shell shell = makeShell();
    shell.dialog->edtMid->setText(kDemo);
    shell.dialog->edtMpw->setText(kDemoPw);
    shell.dialog->edtPuid->setText("CHOIMJ");
    shell.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(shell.dialog.get()));
    QVERIFY(shell.dialog->grab().save(dir + "/login.png"));

    QVERIFY(login(shell, kDemo, kDemoPw, "CHOIMJ", kUserPw));
    shell.main->resize(1280, 800);
    shell.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(shell.main.get()));
    QTRY_VERIFY(!shell.main->statusPanelText(0).isEmpty());
    shell.main->menuAction("mitmGmJunInOut")->trigger();
    QVERIFY(shell.main->grab().save(dir + "/main.png"));
    // The menu "전도금 관리" opened, to see the captions and the disabled items.
    QMenu *menu = shell.main->findChild<QMenu *>("N34Menu");
    menu->popup(shell.main->mapToGlobal(QPoint(300, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(menu->grab().save(dir + "/menu.png"));
    menu->close();
    QMenu *labour = shell.main->findChild<QMenu *>("N35Menu");
    labour->popup(shell.main->mapToGlobal(QPoint(300, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(labour));
    QVERIFY(labour->grab().save(dir + "/menu-labour.png"));
    labour->close();
    shell.main->endSession();
}

int main(int argc, char **argv)
{
    QxApplication app(argc, argv);
    // Tests hide and close windows, and the application must not quit between them when the last
    // one goes.
    app.setQuitOnLastWindowClosed(false);
    TestShellLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell_login.moc"
