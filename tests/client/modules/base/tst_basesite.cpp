// The site window offscreen against a real tenant server over a fresh copy of the demo member:
// the list and its filters, the additional data and their saving, the month closing and
// reopening as the month-closing lock then reports it, and what the menu right and the site
// binding allow. Every message is answered by a script.
#include "BaseWindows.h"
#include "CommonProcs.h"
#include "FindCode.h"
#include "HangulFonts.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "Session.h"
#include "TfrmBaseSite.h"
#include "TfrmHlpOne.h"
#include "TfrmMain.h"
#include "WindowRegistry.h"

#include "PgConn.h"
#include "PgTestDb.h"
#include "ServerProcess.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using qx::PromptScript;
using qx::app::Session;
using qx::app::TfrmMain;
using qx::modules::TfrmBaseSite;
using qx::test::ServerProcess;
using qx::test::TestDatabase;

namespace {

// Drives the site window of a real client against one tenant server and one copied database that
// every test shares, so rows one test writes are still there for the next unless the test puts
// them back. initTestCase makes the temporary home, the settings file, the database copy and the
// server, registers the base windows and seeds two sites. Each test calls loggedIn for a shown
// main window bound to that server, opens the window through openWindow or the menu, works its
// widgets and then reads the database through scalar. Each PromptScript scope lists the messages
// and dialogs its block expects; a scope with no expectations stands where no prompt is wanted.
// cleanup clears the global Session after every test.
const QString kMember = QStringLiteral("QVDEMO");
const QString kMemberPw = QStringLiteral("demo1234");
const QString kUserPw = QStringLiteral("pass1234");
// Caption of the result messages (saved, failed, closed, reopened, refusals); the ask-to-save
// prompt carries its own caption where a test checks it.
const QString kTitle = qx::app::kApplicationTitle;

// Asked before every save that passes the input checks; Yes goes on to write, No returns without
// writing anything.
const QString kAsk = QStringLiteral("저장하시겠습니까?");
// Shown after a save that wrote both the site and its note row.
const QString kSaved = QStringLiteral("현장정보가 저장되었습니다.");
// Shown when any part of the save fails; the tests then check that no column of the site changed.
const QString kSaveFailed = QStringLiteral("현장정보 저장 중 오류가 발생했습니다.");
// Shown after the month-closing button has marked every ledger of the chosen site and month.
const QString kClosed = QStringLiteral("현장 작업 마감되었습니다");
const QString kReopened = QStringLiteral("현장 작업 마감이 해제되었습니다");

// Reads scode from each record of the grid's dataset in record order, so a comparison checks both
// which sites are listed and their order.
QStringList siteCodesOnScreen(TfrmBaseSite &w)
{
    QStringList codes;
    for (int r = 0; r < w.cdstGmSite->recordCount(); ++r)
        codes << w.cdstGmSite->record(r).value("scode").toString();
    return codes;
}

// Moves the dataset cursor and then confirms the window followed it. The && stops at a failed
// locate, so a site hidden by the current filter gives false.
bool selectSite(TfrmBaseSite &w, const QString &code)
{
    return w.cdstGmSite->locate(QStringLiteral("scode"), code) && w.currentSite() == code;
}

} // namespace

// QtTest runs these private slots in declaration order, which matters because they all share one
// database and one server.
class TestBaseSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs after every test function and every data row, so no test inherits the Session filled by
    // the previous loggedIn.
    void cleanup();

    void menuItemOpensTheWindow();
    void listFilters_data();
    void listFilters();
    void searchMovesToTheNearestRow_data();
    void searchMovesToTheNearestRow();
    void addingAndDeletingSitesIsRefused();
    void siteWithoutNoteGetsOne();
    void savingStoresTheValuesAsTyped();
    void savingIsAllOrNothing();
    void savingWritesAMissingNoteRow();
    void textsAndAmountsShowFromTheirBeginning();
    void floorsOfMoreThanThreeCharactersAreRefused_data();
    void floorsOfMoreThanThreeCharactersAreRefused();
    void leavingThePanelSaves();
    void closingFromTheFrameAsksOnceAndCloses();
    void lookupsFillCodeAndName();
    void closingMarksEveryLedgerAndReopeningClearsThem();
    void siteUserClosesButCannotReopen();
    void serversRefusalOfAReopenIsShown();
    void readOnlyRightDisablesSaving_data();
    void readOnlyRightDisablesSaving();

private:
    // A main window whose member's server is logged in as `userId`; the session says the same
    // unless a test wants the window to believe otherwise.
    std::unique_ptr<TfrmMain> loggedIn(const QString &userId);
    // Opens the window by class name through the main window; qobject_cast gives null if no window
    // or one of another type comes back.
    TfrmBaseSite *openWindow(TfrmMain &main);
    // Parameters are bound as $1, $2 in order; the result is the first value as text.
    std::string scalar(const std::string &sql, const std::vector<std::string> &params = {});
    void exec(const std::string &sql);

    // Holds the home folder and settings.ini for the whole run.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    // Shared by every test; released after the server in cleanupTestCase.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ServerProcess> m_server;
};

void TestBaseSite::initTestCase()
{
    // A failure here stops the whole run, since every later step writes into this directory.
    QVERIFY(m_dir.isValid());
    qx::app::LoadHangulFonts();
    // The same home folder that loggedIn later passes to the main window as its work folder.
    qputenv("QORVANEX_HOME", m_dir.filePath("home").toUtf8());
    m_settings = std::make_unique<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    m_db = std::make_unique<TestDatabase>("qx_tmpl_demo_qvdemo", "basesite");
    auto options = ServerProcess::tenant({{kMember.toStdString(), m_db->name()}});
    // Every test and every data row logs in again, so the server's login burst setting is raised
    // well above what this run needs.
    options.settings["login_burst"] = "1000";
    m_server = std::make_unique<ServerProcess>(options);
    // Lets OpenChildForm and the menu create TfrmBaseSite by its class name.
    qx::modules::base::registerBaseWindows(qx::WindowRegistry::instance());

    // A site that has closed down, and one made elsewhere that never got its additional data.
    exec("update site set seuse = '1' where member_mid = 'QVDEMO' and scode = 'S25095'");
    // Added straight into site with no sitenote row. Its code sorts after every other site code
    // and its name comes first in the name order the filter and search data expect.
    exec("insert into site (member_mid, scode, sname, smanager, sframe, sup, sdn, seuse) values "
         "('QVDEMO', 'S27001', '대전 둔산 오피스 신축공사', '홍길동', '철골조', 9, 1, '0')");
}

void TestBaseSite::cleanupTestCase()
{
    // The server stops before the database it serves is dropped.
    m_server.reset();
    m_db.reset();
}

void TestBaseSite::cleanup()
{
    Session::current().clear();
}

std::string TestBaseSite::scalar(const std::string &sql, const std::vector<std::string> &params)
{
    // Each call opens its own connection outside the client, so what it reads is what the server
    // committed.
    return qx::db::PgConn(m_db->dsn()).scalar(sql, params);
}

void TestBaseSite::exec(const std::string &sql)
{
    // Runs outside the client; changes stay in the shared database for every later test.
    qx::db::PgConn(m_db->dsn()).exec(sql);
}

std::unique_ptr<TfrmMain> TestBaseSite::loggedIn(const QString &userId)
{
    TfrmMain::Environment env;
    env.settings = m_settings.get();
    env.folders = qx::app::WorkFolders{m_dir.filePath("home")};
    // Stubs that report success without doing anything.
    env.startProgram = [](const QString &) { return true; };
    env.openUrl = [](const QUrl &) { return true; };
    auto main = std::make_unique<TfrmMain>(env);
    // Points the main window's connection at this run's server before logging in.
    main->sckiTotal.setAddress(QString::fromStdString(m_server->address()));
    const qx::data::LoginResult r = main->sckiTotal.login(kMember, kMemberPw, userId, kUserPw);
    if (!r.ok())
        qFatal("login of %s failed", qPrintable(userId));
    Session &s = Session::current();
    // Cleared first so no field of an earlier login survives; siteCode stays empty unless the
    // server binds the user to a site.
    s.clear();
    s.memberId = kMember;
    s.memberName = r.session.memberName;
    s.userId = userId;
    s.userName = r.session.userName;
    s.siteCode = r.session.siteCode;
    s.siteName = r.session.siteName;
    // Taken from the server, not the local clock; menuItemOpensTheWindow expects the window's
    // month to be its first six characters, the yyyymm part.
    s.today = qx::data::ServerToday(main->sckiTotal);
    // Lookup dialogs query through this main window's connection.
    qx::SetLookupEnvironment({&main->sckiTotal, false});
    // Menu rights are checked after the login completes and before any test looks up a menu item.
    main->loginCompleted();
    main->pMenuChk();
    // Shown so the focus tests can make the main window active.
    main->show();
    return main;
}

TfrmBaseSite *TestBaseSite::openWindow(TfrmMain &main)
{
    QWidget *w = main.OpenChildForm(QStringLiteral("TfrmBaseSite"), QStringLiteral("frmBaseSite"),
                                    QString());
    return qobject_cast<TfrmBaseSite *>(w);
}

// ---- opening and the list ----------------------------------------------------------------

void TestBaseSite::menuItemOpensTheWindow()
{
    auto main = loggedIn(QStringLiteral("PARKJS"));
    QAction *item = main->menuAction(QStringLiteral("mitmBaseSite"));
    QVERIFY(item);
    // The menu item must exist, carry this text and be enabled by the user's right before it is
    // triggered.
    QCOMPARE(item->text(), QStringLiteral("현장추가정보"));
    QVERIFY(item->isEnabled());
    item->trigger();
    auto *w = qobject_cast<TfrmBaseSite *>(main->childForm(QStringLiteral("frmBaseSite")));
    QVERIFY(w);
    // The title ends with a space and is compared exactly.
    QCOMPARE(w->windowTitle(), QStringLiteral("현장추가정보 "));
    // The spinners start at the server's month.
    const QString today = qx::data::ServerToday(main->sckiTotal);
    QCOMPARE(w->workMonth(), today.left(6));
    // Visible to a head-office login; siteUserClosesButCannotReopen checks it is hidden for a
    // site-bound login.
    QVERIFY(w->btnClear->isVisibleTo(w));
}

void TestBaseSite::listFilters_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("state");         // 0 전체, 1 진행, 2 마감
    QTest::addColumn<QStringList>("sites"); // in the order of the names

    // All seven sites in name order, including the closed S25095 and the seeded S27001.
    const QStringList all = {"S27001", "S26002", "S25101", "S25095", "S26003", "S26001", "S25102"};
    QStringList open = all;
    // S25095 was marked closed in initTestCase, so only it is missing from the in-progress list.
    open.removeAll("S25095");
    QTest::addRow("head office, all") << "PARKJS" << 0 << all;
    QTest::addRow("head office, in progress") << "PARKJS" << 1 << open;
    QTest::addRow("head office, closed") << "PARKJS" << 2 << QStringList{"S25095"};
    // A site-bound login sees only its own site, which is not closed, so its closed list is empty.
    QTest::addRow("site user, all") << "LEESH" << 0 << QStringList{"S25101"};
    QTest::addRow("site user, closed") << "LEESH" << 2 << QStringList{};
}

void TestBaseSite::listFilters()
{
    QFETCH(QString, user);
    QFETCH(int, state);
    QFETCH(QStringList, sites);

    auto main = loggedIn(user);
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    w->cbSearch->setCurrentIndex(0);
    QRadioButton *choice =
        QList<QRadioButton *>{w->rbStateAll, w->rbStateIng, w->rbStateEnd}.at(state);
    // Presses near the left edge, where the radio indicator is.
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(5, choice->height() / 2));
    QVERIFY(choice->isChecked());
    // A new list is ordered by name again.
    QCOMPARE(w->cbSearch->currentText(), QStringLiteral("명칭"));
    QCOMPARE(siteCodesOnScreen(*w), sites);
    // value(0) gives an empty string for an empty list, so the empty case expects no current site.
    QCOMPARE(w->currentSite(), sites.value(0));
}

void TestBaseSite::searchMovesToTheNearestRow_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("site");

    // Each row types a key under one order and expects the row the cursor lands on.
    QTest::addRow("code, exact") << "코드"
                                 << "S26002"
                                 << "S26002";
    // A prefix lands on the first code that starts with it: "S26" gives S26001.
    QTest::addRow("code, prefix") << "코드"
                                  << "S26"
                                  << "S26001";
    // A key between two codes lands on the next higher one: "S25200" passes S25102 and stops at
    // S26001.
    QTest::addRow("code, between") << "코드"
                                   << "S25200"
                                   << "S26001";
    // A key past every code stays on the last row, S27001.
    QTest::addRow("code, past the last") << "코드"
                                         << "Z"
                                         << "S27001";
    QTest::addRow("name, prefix") << "명칭"
                                  << "수원"
                                  << "S26003";
    // A key before every name lands on the first row in name order.
    QTest::addRow("name, before the first") << "명칭"
                                            << "가"
                                            << "S27001";
}

void TestBaseSite::searchMovesToTheNearestRow()
{
    QFETCH(QString, order);
    QFETCH(QString, typed);
    QFETCH(QString, site);

    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    // Picks the order by its visible text.
    w->cbSearch->setCurrentText(order);
    // Typed one character at a time, as the user does (keyClicks knows no Hangul).
    for (int i = 1; i <= typed.size(); ++i)
        w->edtSearch->setText(typed.left(i));
    QCOMPARE(w->currentSite(), site);
    // The panel follows the row.
    const QString manager = QString::fromStdString(
        scalar("select smanager from site where member_mid = 'QVDEMO' and scode = $1",
               {site.toStdString()}));
    // edtpuname shows the site's smanager column, so the manager proves the panel reloaded for the
    // new row.
    QCOMPARE(w->edtpuname->text(), manager);
}

void TestBaseSite::addingAndDeletingSitesIsRefused()
{
    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    const int count = w->cdstGmSite->recordCount();
    {
        PromptScript prompts;
        // The expected texts end in a carriage return and are matched as written.
        prompts.expectMessage(QStringLiteral("현장은 추가할 수 없습니다.\r"), qx::Prompter::Ok,
                              QStringLiteral("추가오류"));
        prompts.expectMessage(QStringLiteral("현장은 삭제할 수 없습니다.\r"), qx::Prompter::Ok,
                              QStringLiteral("삭제오류"));
        // Insert asks for a new row and Ctrl+Delete for a deletion; each must be refused with its
        // own message.
        QTest::keyClick(w->dgrdSite, Qt::Key_Insert);
        QTest::keyClick(w->dgrdSite, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(w->cdstGmSite->recordCount(), count);
    // Nothing is left pending in the dataset after either refusal.
    QCOMPARE(w->cdstGmSite->changeCount(), 0);
}

// ---- additional data ---------------------------------------------------------------------

void TestBaseSite::siteWithoutNoteGetsOne()
{
    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    // A site that has a note row shows its own type and team name.
    QVERIFY(selectSite(*w, "S25102"));
    QCOMPARE(w->cbNtype2->currentText(), QStringLiteral("진행"));
    QVERIFY(w->lblTname->text() != QString());

    QVERIFY(selectSite(*w, "S27001"));
    // Selecting a site without a note row writes one to the database at once.
    QCOMPARE(scalar("select count(*) from sitenote where member_mid = 'QVDEMO' "
                    "and scode = 'S27001'"),
             "1");
    // Its own columns, nothing left over from the site shown before.
    QCOMPARE(w->edtpuname->text(), QStringLiteral("홍길동"));
    QCOMPARE(w->edtsframe->text(), QStringLiteral("철골조"));
    QCOMPARE(w->edtsup->text(), QStringLiteral("9"));
    QCOMPARE(w->edtsccode->text(), QString());
    QCOMPARE(w->lblSccode->text(), QString());
    QCOMPARE(w->edtteam->text(), QString());
    QCOMPARE(w->lblTname->text(), QString());
    QCOMPARE(w->edtnote4->toPlainText(), QString());
    QCOMPARE(w->cbNtype2->currentText(), QStringLiteral("신규"));
    QVERIFY(w->rbRgubnC0->isChecked());
    QVERIFY(w->rbIng->isChecked());
    for (QLineEdit *amount : {w->edtSskumk, w->edtSvat, w->edtSbkumk, w->edtsakumk})
        QCOMPARE(amount->text(), QString(14, u' ') + u'0');
}

void TestBaseSite::savingStoresTheValuesAsTyped()
{
    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    QVERIFY(selectSite(*w, "S26002"));
    // Shown as the panel formats it.
    QCOMPARE(w->edtSskumk->text(), QStringLiteral(" 88,900,000,000"));
    QCOMPARE(w->edtrdate1->text(), QStringLiteral("2026.01.12"));

    // Quotes, a semicolon and comment dashes must reach the column exactly as typed.
    const QString manager = QStringLiteral("O'Neil 소장 \"대리\" '); drop table site; --");
    // The surrounding spaces are dropped, so the stored value is the text without them.
    w->edtpuname->setText(QStringLiteral("  ") + manager + QStringLiteral("  "));
    w->edtsframe->setText(QStringLiteral("철근콘크리트 벽식구조'"));
    w->edtsup->setText(QStringLiteral("27"));
    w->edtsdn->setText(QStringLiteral("3"));
    // Commas are dropped and two decimals kept: "96,340.5" is stored as 96340.50.
    w->edtsysize->setText(QStringLiteral("96,340.5"));
    // An empty size is stored as 0.00 and an empty VAT as 0.
    w->edtssize->setText(QString());
    w->edtnote4->setPlainText(QStringLiteral("타워크레인 '2'대\n호이스트 1대"));
    w->edtnote5->setPlainText(QStringLiteral("레미콘"));
    w->edtSskumk->setText(QStringLiteral("  1,234,567"));
    w->edtSvat->setText(QString());
    // Typed without dots; the dotted display form of the other date is stored without dots too.
    w->edtrdate2->setText(QStringLiteral("20281231"));
    // The stored code is the index plus one: index 2 is written as "3".
    w->cbNtype2->setCurrentIndex(2); // 준공
    w->rbRgubnC1->setChecked(true);
    // The finished choice writes '1' into seuse, the same value initTestCase used to close S25095.
    w->rbEnd->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage(kAsk, qx::Prompter::Yes, QStringLiteral("저장"));
        prompts.expectMessage(kSaved, qx::Prompter::Ok, kTitle);
        QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    }
    const auto site = [this](const char *column) {
        return scalar(std::string("select ") + column +
                      "::text from site where member_mid = 'QVDEMO' and scode = 'S26002'");
    };
    const auto note = [this](const char *column) {
        return scalar(std::string("select ") + column +
                      "::text from sitenote where member_mid = 'QVDEMO' and scode = 'S26002'");
    };
    QCOMPARE(QString::fromStdString(site("smanager")), manager);
    QCOMPARE(QString::fromStdString(site("sframe")), QStringLiteral("철근콘크리트 벽식구조'"));
    QCOMPARE(site("sup"), "27");
    QCOMPARE(site("sdn"), "3");
    QCOMPARE(site("sysize"), "96340.50");
    QCOMPARE(site("ssize"), "0.00");
    QCOMPARE(site("seuse"), "1");
    QCOMPARE(QString::fromStdString(note("note4")),
             QStringLiteral("타워크레인 '2'대\n호이스트 1대"));
    QCOMPARE(note("sskumk"), "1234567");
    QCOMPARE(note("svat"), "0");
    QCOMPARE(note("ndate1"), "20260112");
    QCOMPARE(note("ndate2"), "20281231");
    QCOMPARE(note("ntype2"), "3");
    QCOMPARE(note("nhgubn"), "1");
    // Saving updates existing rows; no site row is added.
    QCOMPARE(scalar("select count(*) from site where member_mid = 'QVDEMO'"), "7");

    // Read back as saved.
    w->readList();
    // Reloading the list resets the state filter to all.
    QVERIFY(w->rbStateAll->isChecked());
    QVERIFY(selectSite(*w, "S26002"));
    QCOMPARE(w->edtpuname->text(), manager);
    QCOMPARE(w->cbNtype2->currentText(), QStringLiteral("준공"));
    QVERIFY(w->rbRgubnC1->isChecked());
    QVERIFY(w->rbEnd->isChecked());
    QCOMPARE(w->edtSskumk->text(), QStringLiteral("      1,234,567"));
    // Puts the site back in progress so later tests still find it in the open list.
    exec("update site set seuse = '0' where member_mid = 'QVDEMO' and scode = 'S26002'");
}

void TestBaseSite::savingIsAllOrNothing()
{
    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    QVERIFY(selectSite(*w, "S26003"));
    const std::string before =
        scalar("select smanager from site where member_mid = 'QVDEMO' and scode = 'S26003'");
    w->edtpuname->setText(QStringLiteral("바뀐 소장"));
    w->edtsup->setText(QStringLiteral("11"));
    // Sixteen digits do not fit the amount column: the note's update fails.
    w->edtsakumk->setText(QStringLiteral("9999999999999999"));
    {
        PromptScript prompts;
        prompts.expectMessage(kAsk, qx::Prompter::Yes);
        prompts.expectMessage(kSaveFailed, qx::Prompter::Ok, kTitle);
        QVERIFY(!w->SaveBtnClick());
    }
    QCOMPARE(scalar("select smanager from site where member_mid = 'QVDEMO' and scode = 'S26003'"),
             before);
    // Seven is the site's stored floor count before the failed save.
    QCOMPARE(scalar("select sup::text from site where member_mid = 'QVDEMO' and scode = 'S26003'"),
             "7");

    // Answering No writes nothing either.
    w->edtsakumk->setText(QStringLiteral("100"));
    {
        PromptScript prompts;
        prompts.expectMessage(kAsk, qx::Prompter::No);
        // SaveBtnClick returns false when the user declines, as it does on failure.
        QVERIFY(!w->SaveBtnClick());
    }
    QCOMPARE(scalar("select smanager from site where member_mid = 'QVDEMO' and scode = 'S26003'"),
             before);
}

void TestBaseSite::savingWritesAMissingNoteRow()
{
    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    QVERIFY(selectSite(*w, "S26003"));
    // The note row goes while the site is on screen: the save makes it again and writes it.
    exec("delete from sitenote where member_mid = 'QVDEMO' and scode = 'S26003'");
    w->edtnote5->setPlainText(QStringLiteral("철근 지급"));
    {
        PromptScript prompts;
        prompts.expectMessage(kAsk, qx::Prompter::Yes);
        prompts.expectMessage(kSaved, qx::Prompter::Ok, kTitle);
        QVERIFY(w->SaveBtnClick());
    }
    QCOMPARE(QString::fromStdString(scalar(
                 "select note5 from sitenote where member_mid = 'QVDEMO' and scode = 'S26003'")),
             QStringLiteral("철근 지급"));

    // A note row that cannot be made is an error, and nothing of the site is written either.
    exec("delete from sitenote where member_mid = 'QVDEMO' and scode = 'S26003'");
    // A trigger that raises on every insert makes recreating the note row fail.
    exec("create function qx_test_no_note() returns trigger language plpgsql as $$ begin "
         "raise exception 'no note'; end $$");
    exec("create trigger qx_test_no_note before insert on sitenote for each row "
         "execute function qx_test_no_note()");
    const std::string manager =
        scalar("select smanager from site where member_mid = 'QVDEMO' and scode = 'S26003'");
    w->edtpuname->setText(QStringLiteral("다른 소장"));
    {
        PromptScript prompts;
        prompts.expectMessage(kAsk, qx::Prompter::Yes);
        prompts.expectMessage(kSaveFailed, qx::Prompter::Ok, kTitle);
        QVERIFY(!w->SaveBtnClick());
    }
    // Dropped before the checks, since a failing QCOMPARE returns from the test and would leave
    // the trigger for later ones.
    exec("drop trigger qx_test_no_note on sitenote; drop function qx_test_no_note()");
    QCOMPARE(scalar("select smanager from site where member_mid = 'QVDEMO' and scode = 'S26003'"),
             manager);
    // The failed insert left no note row behind.
    QCOMPARE(scalar("select count(*) from sitenote where member_mid = 'QVDEMO' "
                    "and scode = 'S26003'"),
             "0");
}

void TestBaseSite::textsAndAmountsShowFromTheirBeginning()
{
    const QString structure = QStringLiteral("철골철근콘크리트조 지하 연결통로 포함 일부 철골조 (별동)");
    exec("update site set sframe = '" + structure.toStdString() +
         "' where member_mid = 'QVDEMO' and scode = 'S26002'");
    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    QVERIFY(selectSite(*w, "S26002"));
    QCOMPARE(w->edtsframe->text(), structure);
    // Its beginning is what the box shows.
    QCOMPARE(w->edtsframe->cursorPosition(), 0);
    // The amounts show whole, first digit included.
    for (QLineEdit *amount : {w->edtSskumk, w->edtSvat, w->edtSbkumk, w->edtsakumk}) {
        const QString figure = amount->text().trimmed();
        // Four pixels are kept for the frame and margins; the trimmed figure must fit the rest.
        QVERIFY2(amount->contentsRect().width() - 4 >=
                     amount->fontMetrics().horizontalAdvance(figure),
                 qPrintable(amount->objectName() + ": " + figure));
    }
}

void TestBaseSite::floorsOfMoreThanThreeCharactersAreRefused_data()
{
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    QTest::addColumn<bool>("refused");

    // Each floor box takes at most three characters; either box over the limit refuses the save
    // before anything is asked.
    QTest::addRow("above, four") << "1234"
                                 << "1" << true;
    QTest::addRow("below, four") << "12"
                                 << "1234" << true;
    QTest::addRow("three each") << "123"
                                << "123" << false;
}

void TestBaseSite::floorsOfMoreThanThreeCharactersAreRefused()
{
    QFETCH(QString, up);
    QFETCH(QString, down);
    QFETCH(bool, refused);

    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    QVERIFY(selectSite(*w, "S25102"));
    w->edtsup->setText(up);
    w->edtsdn->setText(down);
    PromptScript prompts;
    if (refused)
        prompts.expectMessage(QStringLiteral(" \"3\" 자리까지만 입력가능 합니다."),
                              qx::Prompter::Ok, kTitle);
    else
        prompts.expectMessage(kAsk, qx::Prompter::No);
    QVERIFY(!w->SaveBtnClick());
}

void TestBaseSite::leavingThePanelSaves()
{
    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    // Focus changes only send focus events in an active window, and the panel saves on leaving.
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QVERIFY(selectSite(*w, "S25102"));
    w->edtsframe->setFocus();
    QVERIFY(w->edtsframe->hasFocus());
    w->edtsframe->setText(QStringLiteral("철골조 (변경)"));
    {
        // Towards the close button nothing is asked.
        PromptScript prompts;
        // Moving to the close button must not ask.
        w->btnClose->setFocus();
    }
    w->edtsframe->setFocus();
    {
        PromptScript prompts;
        prompts.expectMessage(kAsk, qx::Prompter::Yes);
        prompts.expectMessage(kSaved);
        // Moving to the grid leaves the panel: asked once, then saved.
        w->dgrdSite->setFocus();
    }
    QCOMPARE(scalar("select sframe from site where member_mid = 'QVDEMO' and scode = 'S25102'"),
             "철골조 (변경)");
}

void TestBaseSite::closingFromTheFrameAsksOnceAndCloses()
{
    auto main = loggedIn(QStringLiteral("PARKJS"));
    // QPointer becomes null once the window is deleted, which is how the close is observed.
    QPointer<TfrmBaseSite> w = openWindow(*main);
    QVERIFY(w);
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QVERIFY(selectSite(*w, "S25102"));
    const std::string before =
        scalar("select sframe from site where member_mid = 'QVDEMO' and scode = 'S25102'");
    w->edtsframe->setFocus();
    QVERIFY(w->edtsframe->hasFocus());
    w->edtsframe->setText(QStringLiteral("닫기 전 입력"));
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(sub);
    {
        // The window's frame takes the focus (a press on its title bar or its ×): nothing is
        // asked yet.
        PromptScript prompts;
        // Focus moving to the sub-window's frame must not ask yet.
        sub->setFocus(Qt::MouseFocusReason);
    }
    {
        // The × itself: asked once, and "No" closes without saving.
        PromptScript prompts;
        prompts.expectMessage(kAsk, qx::Prompter::No, QStringLiteral("저장"));
        sub->close();
    }
    // Deletion can be deferred to the event loop, so the check waits for it.
    QTRY_VERIFY(w.isNull());
    QCOMPARE(scalar("select sframe from site where member_mid = 'QVDEMO' and scode = 'S25102'"),
             before);
}

void TestBaseSite::lookupsFillCodeAndName()
{
    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    // The closed site is still selectable, since the list opens showing all sites.
    QVERIFY(selectSite(*w, "S25095"));

    struct Case
    {
        QToolButton *button;
        QString field, code;
        QLineEdit *box;
        QLabel *label;
        std::string nameSql;
    };
    const QList<Case> cases = {
        {w->sbCustomer, "ccode", "C002", w->edtsccode, w->lblSccode,
         "select cname from customer where member_mid = 'QVDEMO' and ccode = 'C002'"},
        {w->sbSitetype, "stycode", "03", w->edtntype1, w->lblNtype1,
         "select styname from sitetype where member_mid = 'QVDEMO' and stycode = '03'"},
        {w->sbSite, "puid", "CHOIMJ", w->edtspm, w->lblSname,
         "select puname from puser where member_mid = 'QVDEMO' and puid = 'CHOIMJ'"},
        {w->sbTeam, "puid", "LEESH", w->edtteam, w->lblTname,
         "select puname from puser where member_mid = 'QVDEMO' and puid = 'LEESH'"},
    };
    for (const Case &c : cases) {
        PromptScript prompts;
        // The lookup dialog is answered by locating the wanted row and accepting it, or rejecting
        // it if no row matches.
        prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
            auto &lookup = static_cast<qx::TfrmHlpOne &>(dialog);
            return lookup.cdstOne->locate(c.field, c.code) ? int(QDialog::Accepted)
                                                           : int(QDialog::Rejected);
        });
        QTest::mouseClick(c.button, Qt::LeftButton);
        // The box takes the code and the label takes the name read from the database.
        QCOMPARE(c.box->text(), c.code);
        QCOMPARE(c.label->text(), QString::fromStdString(scalar(c.nameSql)));
    }
    {
        PromptScript prompts;
        prompts.expectMessage(kAsk, qx::Prompter::Yes);
        prompts.expectMessage(kSaved);
        QVERIFY(w->SaveBtnClick());
    }
    // The customer and site-person codes are written to site, the site type and team codes to
    // sitenote.
    QCOMPARE(scalar("select sccode || ',' || spm from site where member_mid = 'QVDEMO' "
                    "and scode = 'S25095'"),
             "C002,CHOIMJ");
    QCOMPARE(scalar("select ntype1 || ',' || nteam from sitenote where member_mid = 'QVDEMO' "
                    "and scode = 'S25095'"),
             "03,LEESH");
}

// ---- month closing -----------------------------------------------------------------------

void TestBaseSite::closingMarksEveryLedgerAndReopeningClearsThem()
{
    // One ledger of the month already has a reopened mark; the others have none.
    exec("insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values "
         "('QVDEMO', 'S26003', 'GMETC', '203011', '0')");

    auto main = loggedIn(QStringLiteral("PARKJS"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    QVERIFY(selectSite(*w, "S26003"));
    // Year 2030 and month 11 become yyyymm "203011".
    w->period->setPeriod(2030, 11);
    QVERIFY(w->btnMagam->isEnabled());
    QVERIFY(!w->btnClear->isEnabled());
    for (const QString &code : TfrmBaseSite::ledgerMenuCodes())
        QVERIFY(!qx::app::fbMagamChk("S26003", code, "203011"));

    {
        PromptScript prompts;
        prompts.expectMessage(kClosed, qx::Prompter::Ok, kTitle);
        QTest::mouseClick(w->btnMagam, Qt::LeftButton);
    }
    // Exactly one row per ledger: the existing GMETC row was updated, not duplicated, and each
    // records the closing user in euserid.
    QCOMPARE(scalar("select string_agg(menucode || '=' || flag || ':' || euserid, ',' "
                    "order by menucode) from sitemagam "
                    "where member_mid = 'QVDEMO' and scode = 'S26003' and yyyymm = '203011'"),
             "GMBUDEM=1:PARKJS,GMETC=1:PARKJS,GMJUNINOUT=1:PARKJS,GMNOIMDEM=1:PARKJS,"
             "GMPAY=1:PARKJS,GMWORKROOM=1:PARKJS");
    for (const QString &code : TfrmBaseSite::ledgerMenuCodes())
        QVERIFY2(qx::app::fbMagamChk("S26003", code, "203011"), qPrintable(code));
    // Only that site and month.
    QVERIFY(!qx::app::fbMagamChk("S26003", "GMJUNINOUT", "203012"));
    QVERIFY(!qx::app::fbMagamChk("S26002", "GMJUNINOUT", "203011"));
    QVERIFY(!w->btnMagam->isEnabled());
    QVERIFY(w->btnClear->isEnabled());

    // The buttons follow the spinners.
    w->period->setPeriod(2030, 12);
    QVERIFY(w->btnMagam->isEnabled());
    QVERIFY(!w->btnClear->isEnabled());
    w->period->setPeriod(2030, 11);

    {
        PromptScript prompts;
        prompts.expectMessage(kReopened, qx::Prompter::Ok, kTitle);
        QTest::mouseClick(w->btnClear, Qt::LeftButton);
    }
    // Reopening sets flag 0 and records the reopening user in cuserid.
    QCOMPARE(scalar("select string_agg(flag || ':' || cuserid, ',') from sitemagam "
                    "where member_mid = 'QVDEMO' and scode = 'S26003' and yyyymm = '203011'"),
             "0:PARKJS,0:PARKJS,0:PARKJS,0:PARKJS,0:PARKJS,0:PARKJS");
    for (const QString &code : TfrmBaseSite::ledgerMenuCodes())
        QVERIFY(!qx::app::fbMagamChk("S26003", code, "203011"));
    QVERIFY(w->btnMagam->isEnabled());
    QVERIFY(!w->btnClear->isEnabled());

    // Closing a reopened month again closes every ledger again.
    {
        PromptScript prompts;
        prompts.expectMessage(kClosed);
        // Calling the handler directly needs the same single message as clicking.
        w->btnMagamClick();
    }
    QCOMPARE(scalar("select count(*) from sitemagam where member_mid = 'QVDEMO' "
                    "and scode = 'S26003' and yyyymm = '203011' and flag = '1'"),
             "6");
}

void TestBaseSite::siteUserClosesButCannotReopen()
{
    auto main = loggedIn(QStringLiteral("LEESH"));
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    QCOMPARE(w->currentSite(), QStringLiteral("S25101"));
    QVERIFY(!w->btnClear->isVisibleTo(w));

    // A closed month of the demo stays closed.
    w->period->setPeriod(2026, 1);
    // The demo month is already closed, so closing is disabled.
    QVERIFY(!w->btnMagam->isEnabled());
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("작업 마감 해제는 본사 사용자만 할 수 있습니다."));
        // The handler refuses a site-bound user itself; all six ledger marks stay set.
        w->btnClearClick();
    }
    QCOMPARE(scalar("select count(*) from sitemagam where member_mid = 'QVDEMO' "
                    "and scode = 'S25101' and yyyymm = '202601' and flag = '1'"),
             "6");

    // The own site's open month can be closed.
    w->period->setPeriod(2030, 10);
    QVERIFY(w->btnMagam->isEnabled());
    {
        PromptScript prompts;
        prompts.expectMessage(kClosed);
        QTest::mouseClick(w->btnMagam, Qt::LeftButton);
    }
    for (const QString &code : TfrmBaseSite::ledgerMenuCodes())
        QVERIFY(qx::app::fbMagamChk("S25101", code, "203010"));
}

void TestBaseSite::serversRefusalOfAReopenIsShown()
{
    // The window takes the user for head office, the server knows better.
    auto main = loggedIn(QStringLiteral("LEESH"));
    // With no site code the window treats the user as head office and shows the reopen button.
    Session::current().siteCode.clear();
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    QVERIFY(w->btnClear->isVisibleTo(w));
    QVERIFY(selectSite(*w, "S25101"));
    w->period->setPeriod(2026, 2);
    QVERIFY(w->btnClear->isEnabled());
    {
        PromptScript prompts;
        // The expected text is left empty and the actual text is checked through records().
        prompts.expectMessage(QString(), qx::Prompter::Ok, kTitle);
        QTest::mouseClick(w->btnClear, Qt::LeftButton);
        QVERIFY(!prompts.records().isEmpty());
        QVERIFY2(prompts.records().first().text.contains(
                     QStringLiteral("작업 마감 해제는 본사 사용자만 할 수 있습니다")),
                 qPrintable(prompts.records().first().text));
        QVERIFY(!prompts.messageTexts().contains(kReopened));
    }
    QCOMPARE(scalar("select count(*) from sitemagam where member_mid = 'QVDEMO' "
                    "and scode = 'S25101' and yyyymm = '202602' and flag = '1'"),
             "6");
    // Nothing changed, so the month still reads closed and reopening stays enabled.
    QVERIFY(w->btnClear->isEnabled());
}

void TestBaseSite::readOnlyRightDisablesSaving_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("sites");

    // Head office lists all seven sites, a site-bound user only its own.
    QTest::addRow("head office") << "CHOIMJ" << 7;
    QTest::addRow("site user") << "HANJH" << 1;
}

void TestBaseSite::readOnlyRightDisablesSaving()
{
    QFETCH(QString, user);
    QFETCH(int, sites);

    // Sets the user's right on this menu to read-only; it is not reverted, as this is the last
    // test.
    exec("update menulimit set mnlimit = '1' where puser_member_mid = 'QVDEMO' "
         "and puser_puid = '" +
         user.toStdString() + "' and mncode = 'BaseSite'");
    auto main = loggedIn(user);
    TfrmBaseSite *w = openWindow(*main);
    QVERIFY(w);
    QCOMPARE(w->right(), int(qx::modules::WorkWindow::ReadOnly));
    QVERIFY(!w->SaveBtn->isEnabled());
    QVERIFY(!w->pnlRight->isEnabled());
    QVERIFY(!w->pnlMagam->isEnabled());
    QVERIFY(!w->btnMagam->isEnabled());
    QVERIFY(!w->btnClear->isEnabled());
    // The list can still be browsed, and the panel shows each site.
    QCOMPARE(w->cdstGmSite->recordCount(), sites);
    QVERIFY(w->rgState->isEnabled());
    QVERIFY(w->edtSearch->isEnabled());
    // Browsing still reloads the panel; the last row is compared with its stored manager.
    w->cdstGmSite->last();
    const QString site = w->currentSite();
    QCOMPARE(w->edtpuname->text(),
             QString::fromStdString(
                 scalar("select smanager from site where member_mid = 'QVDEMO' and scode = $1",
                        {site.toStdString()})));
    // Nothing is asked and nothing is written.
    const std::string before = scalar("select count(*) from sitemagam");
    {
        PromptScript prompts;
        // Each handler must do nothing here, neither asking nor writing.
        QVERIFY(!w->SaveBtnClick());
        w->btnMagamClick();
        w->btnClearClick();
    }
    QCOMPARE(scalar("select count(*) from sitemagam"), before);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestBaseSite)
#include "tst_basesite.moc"
