// The monthly lodging costs driven offscreen as a user would, against a real tenant server over a
// copy of the demo member; every table is checked in the database afterwards.
#include "CommonProcs.h"
#include "FindCode.h"
#include "ReportRows.h"
#include "LodgingWindows.h"
#include "PageModel.h"
#include "PeriodSelector.h"
#include "PgConn.h"
#include "PgTestDb.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "ReportPainter.h"
#include "ServerProcess.h"
#include "Session.h"
#include "SiteSelector.h"
#include "TfrmGmWorkRoom.h"
#include "TfrmMain.h"
#include "WindowRegistry.h"
#include "WorkFolders.h"
#include "XlsxSheet.h"
#include "lodging/GMQ42010.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qx;
using namespace qx::app;
using namespace qx::test;
using qx::modules::TfrmGmWorkRoom;
using data::RecordSet;

namespace {

const QString kMember = QStringLiteral("QVDEMO");
const QString kHeadOffice = QStringLiteral("PARKJS");
const QString kSiteUser = QStringLiteral("LEESH"); // bound to S25101
const QString kSite = QStringLiteral("S25101");    // R001 through the advance fund, R002 not

} // namespace

// Each slot logs in afresh through open(), drives one TfrmGmWorkRoom through its buttons and then
// reads the tables back with scalar(). QtTest runs initTestCase once, then the slots in
// declaration order, with cleanup() after each one.
class TestGmWorkRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void copyFromTheMasterThenFromThePreviousMonth();
    void generationWritesAndReplacesOnlyItsOwnPayments();
    // Each _data slot feeds its same-named test one row per case, and QFETCH reads those rows by
    // column name.
    void commissionByReceiptKind_data();
    void commissionByReceiptKind();
    void closedCashBookMonthRefusesTheGeneration();
    void deletingARowAsksAboutItsPayments_data();
    void deletingARowAsksAboutItsPayments();
    void closedMonthAndReadOnlyRightLeaveNothingToChange();
    void printAndSpreadsheetOfADemoMonth();

private:
    TfrmGmWorkRoom *open(const QString &user);
    void search(TfrmGmWorkRoom *w, int year, int month);
    void prepareJanuary();
    void generate(TfrmGmWorkRoom *w, const QString &date, bool taxInvoice = false);
    // Each call opens its own connection from the test database's dsn, so nothing typed here waits
    // on the form's own connection.
    std::string scalar(const std::string &sql) { return db::PgConn(m_db->dsn()).scalar(sql); }
    void exec(const std::string &sql) { db::PgConn(m_db->dsn()).exec(sql); }

    // Holds both the home folder and settings.ini, so a run leaves nothing behind once the
    // directory goes away.
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<QSettings> m_settings;
    // open() replaces this window each time, and cleanup() resets it before the session is
    // cleared.
    std::unique_ptr<TfrmMain> m_main;
};

void TestGmWorkRoom::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before any window or settings object exists, so the whole run resolves its home inside
    // the temporary directory.
    qputenv("QORVANEX_HOME", m_dir.filePath("home").toUtf8());
    m_db = std::make_unique<TestDatabase>("qx_tmpl_demo_qvdemo", "workroom");
    auto tenant = ServerProcess::tenant({{kMember.toStdString(), m_db->name()}});
    // Every test logs in at least once and the read-only test logs in twice, so the tenant's
    // login_burst is raised well above what the run needs.
    tenant.settings["login_burst"] = "1000";
    m_server = std::make_unique<ServerProcess>(tenant);
    m_settings = std::make_unique<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    // The window classes must be registered before open() asks OpenChildForm for "TfrmGmWorkRoom"
    // by name.
    modules::registerLodgingWindows(qx::WindowRegistry::instance());
    // The advance-fund accounts of the lodging items.
    exec("delete from roomitem where member_mid = 'QVDEMO'");
    // The expected cash-book lines carry these codes: 503 on '보증금', 501 on '월세', 502 on '관리비', 103
    // on both '전기료' and '가스/수도', 504 on '중개수수료', and 505 on the VAT lines. Replacing the row first
    // keeps a single row per member.
    exec("insert into roomitem (member_mid, rpay1acode, rpay2acode, rpay3acode, rpay4acode, "
         "rpay5acode, rpaysacode, rpaytacode) values ('QVDEMO', '503', '501', '502', '103', "
         "'103', '504', '505')");
}

void TestGmWorkRoom::cleanup()
{
    // Removes the cash-book close inserted by closedCashBookMonthRefusesTheGeneration and the
    // read-only right given to CHOIMJ, so neither one carries into the next test.
    exec("delete from sitemagam where scode = 'S25101' and yyyymm like '2027%'");
    exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmWorkRoom'");
    m_main.reset();
    Session::current().clear();
}

// Returns nullptr when the login fails. It also returns nullptr when the opened child is not a
// TfrmGmWorkRoom, because qobject_cast yields null in that case. Callers check the result with
// QVERIFY.
TfrmGmWorkRoom *TestGmWorkRoom::open(const QString &user)
{
    m_main.reset();
    TfrmMain::Environment env;
    env.settings = m_settings.get();
    env.folders = WorkFolders{m_dir.filePath("home")};
    m_main = std::make_unique<TfrmMain>(env);
    m_main->sckiTotal.setAddress(QString::fromStdString(m_server->address()));
    const data::LoginResult r = m_main->sckiTotal.login(kMember, QStringLiteral("demo1234"), user,
                                                        QStringLiteral("pass1234"));
    if (!r.ok())
        return nullptr;
    Session &s = Session::current();
    s.clear();
    s.memberId = kMember;
    s.userId = user;
    s.userName = r.session.userName;
    s.siteCode = r.session.siteCode;
    s.siteName = r.session.siteName;
    s.businessUnitCode = r.session.businessUnitCode;
    // Fixes the session's today to 20270120, which is the same date the generation tests pass to
    // generate().
    s.today = QStringLiteral("20270120");
    SetLookupEnvironment({&m_main->sckiTotal, false});
    // The menu check runs before the child form is opened, in the same order the main window uses.
    m_main->pMenuChk();
    return qobject_cast<TfrmGmWorkRoom *>(m_main->OpenChildForm(
        QStringLiteral("TfrmGmWorkRoom"), QStringLiteral("frmGmWorkRoom"), TfrmGmWorkRoom::kCaption));
}

// A user bound to a site gets a fixed selector that cannot be changed, so the site is set only
// when the selector is free. The site name is read from the database to match what the selector
// shows.
void TestGmWorkRoom::search(TfrmGmWorkRoom *w, int year, int month)
{
    w->period->setPeriod(year, month);
    if (!w->site->isFixed())
        w->site->setSite(kSite, QString::fromStdString(scalar(
                                    "select sname from site where member_mid = 'QVDEMO' and "
                                    "scode = 'S25101'")));
    w->search();
}

// January 2027 of S25101: both lodgings copied from the master, the billing of R001 starting
// that month, and one payment typed by hand in the cash book.
void TestGmWorkRoom::prepareJanuary()
{
    // Clears the cash-book lines, then the links, then the rows for all of 2027, so the method can
    // run before any test regardless of what earlier tests left behind.
    exec("delete from gmdkumk where dkscode = 'S25101' and dkdate like '2027%'");
    exec("delete from gmworkroomdkumk where dkscode = 'S25101' and rdate like '2027%'");
    exec("delete from gmworkroom where rscode = 'S25101' and rdate like '2027%'");
    // R001's rcdate1 becomes 20270101, which is the month prepared here. The generation test
    // expects the deposit and the commission only for that month.
    exec("update roomadmin set rcdate1 = '20270101', rgubnsum = '1' "
         "where rscode = 'S25101' and rrcode = 'R001'");
    // Writes one January row per master lodging of the site. rpay2 and rpay3 are copied from the
    // master; rpay4 is set to 110000, rpay5 to 40000 and rvat3 to 25000. These amounts come back
    // as the '전기료', '가스/수도' and '관리비 부가세' lines.
    exec("insert into gmworkroom (member_mid, rdate, rscode, rrcode, rsucode, rccode, rpay2, "
         "rpay3, rpay4, rpay5, rvat2, rvat3, rvat4, rvat5, rvat) "
         "select member_mid, '20270101', rscode, rrcode, '##########', '####', rpay2, rpay3, "
         "110000, 40000, 0, 25000, 0, 0, rvat from roomadmin where rscode = 'S25101'");
    // The line typed by hand, with dkseq 1 on 20270105. Later tests check that it survives every
    // generation and every deletion.
    exec("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, dkjukyo, "
         "dkoutpt, dkgubun) values ('QVDEMO', 'S25101', '##########', '20270105', 1, '501', "
         "'월세', 1800000, '0')");
}

// Opens the panel, sets the date and the receipt kind, and expects exactly the kGenerated message.
// The panel must be hidden again afterwards. The item, deposit and commission boxes are left as
// the caller set them.
void TestGmWorkRoom::generate(TfrmGmWorkRoom *w, const QString &date, bool taxInvoice)
{
    w->btnGenerate->click();
    QVERIFY(!w->pnlGenerate->isHidden());
    w->dtpDate->setDate(QDate::fromString(date, QStringLiteral("yyyyMMdd")));
    (taxInvoice ? w->rbTaxInvoice : w->rbCashReceipt)->setChecked(true);
    PromptScript prompts;
    prompts.expectMessage(TfrmGmWorkRoom::kGenerated);
    w->btnGenerateRun->click();
    QVERIFY(w->pnlGenerate->isHidden());
}

// ---- copy ------------------------------------------------------------------------------------

void TestGmWorkRoom::copyFromTheMasterThenFromThePreviousMonth()
{
    // Only the rows are cleared here, so any links or cash-book lines from other tests stay
    // untouched.
    exec("delete from gmworkroom where rscode = 'S25101' and rdate like '2027%'");
    TfrmGmWorkRoom *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, 2027, 1);
    QCOMPARE(w->cdsGmWorkRoom->recordCount(), 0);
    // The item columns are titled by the site's item names.
    QCOMPARE(w->itemNames().value(0), QStringLiteral("월세"));
    QStringList titles;
    for (const GridColumn &c : w->dgrdGmWorkRoom->columns())
        titles << c.title;
    // Columns 5 to 8 take the site's item names; the spreadsheet check further down expects '월세'
    // in column F, the sixth column.
    QCOMPARE(titles.mid(5, 4), QStringList({"월세", "월세 vat", "관리비", "관리비 vat"}));

    w->btnCopy->click();
    QVERIFY(!w->pnlCopy->isHidden());
    w->rbCopyRoom->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmWorkRoom::kCopyQuestion, Prompter::Yes);
        prompts.expectMessage(TfrmGmWorkRoom::kCopyDone);
        w->btnCopyRun->click();
    }
    QCOMPARE(w->cdsGmWorkRoom->recordCount(), 2);
    // The copy carries rrcode and rpay2 straight across and fills ruserccode from the master's
    // rusergroup; the two aggregated strings must match exactly.
    QCOMPARE(scalar("select string_agg(rrcode || ':' || rpay2 || ':' || coalesce(ruserccode, ''), "
                    "',' order by rrcode) from gmworkroom where rscode = 'S25101' and rdate = "
                    "'20270101'"),
             scalar("select string_agg(rrcode || ':' || rpay2 || ':' || coalesce(rusergroup, ''), "
                    "',' order by rrcode) from roomadmin where rscode = 'S25101'"));
    // The total of the earlier months, without the month's own amounts.
    QVERIFY(w->cdsGmWorkRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001")));
    // presum sums all eight amount columns of R001 over every month before January. calctotal must
    // equal presum plus that month's calcsumpay.
    const qint64 before = std::stoll(scalar(
        "select sum(coalesce(rpay2,0)+coalesce(rpay3,0)+coalesce(rpay4,0)+coalesce(rpay5,0)+"
        "coalesce(rvat2,0)+coalesce(rvat3,0)+coalesce(rvat4,0)+coalesce(rvat5,0)) from gmworkroom "
        "where rscode = 'S25101' and rrcode = 'R001' and rdate < '20270101'"));
    QCOMPARE(w->cdsGmWorkRoom->fieldByName("presum").asInteger(), before);
    const qint64 month = w->cdsGmWorkRoom->fieldByName("calcsumpay").asInteger();
    QCOMPARE(w->cdsGmWorkRoom->fieldByName("calctotal").asInteger(), before + month);

    // A VAT typed in January goes along into February.
    exec("update gmworkroom set rvat3 = 25000 where rscode = 'S25101' and rdate = '20270101'");
    search(w, 2027, 2);
    QCOMPARE(w->cdsGmWorkRoom->recordCount(), 0);
    w->btnCopy->click();
    w->rbCopyPrev->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmWorkRoom::kCopyQuestion, Prompter::Yes);
        prompts.expectMessage(TfrmGmWorkRoom::kCopyDone);
        w->btnCopyRun->click();
    }
    // Copying from the previous month keeps the January VAT on both lodgings, not only on R001.
    QCOMPARE(scalar("select string_agg(rrcode || ':' || rvat3, ',' order by rrcode) from "
                    "gmworkroom where rscode = 'S25101' and rdate = '20270201'"),
             std::string("R001:25000,R002:25000"));
    QVERIFY(w->cdsGmWorkRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001")));
    QCOMPARE(w->cdsGmWorkRoom->fieldByName("presum").asInteger(), before + month + 25000);

    // Copying over rows says they go first; No leaves them.
    w->btnCopy->click();
    {
        PromptScript prompts;
        // With rows already present, the question is kCopyReplace followed by kCopyQuestion as one
        // text. Answering No must leave the two February rows in place.
        prompts.expectMessage(TfrmGmWorkRoom::kCopyReplace + TfrmGmWorkRoom::kCopyQuestion,
                              Prompter::No);
        w->btnCopyRun->click();
    }
    QCOMPARE(scalar("select count(*) from gmworkroom where rscode = 'S25101' and rdate = "
                    "'20270201'"),
             std::string("2"));
    w->btnCopyClose->click();
    QVERIFY(w->pnlCopy->isHidden());
    // Closing the copy panel in an open month must leave the grid editable.
    QVERIFY(w->isEditable());
}

// ---- advance-fund generation ---------------------------------------------------------------

void TestGmWorkRoom::generationWritesAndReplacesOnlyItsOwnPayments()
{
    prepareJanuary();
    TfrmGmWorkRoom *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, 2027, 1);
    QCOMPARE(w->cdsGmWorkRoom->recordCount(), 2);
    // The box caption joins the four item names with '+'.
    QCOMPARE(w->cbItems->text(), QStringLiteral("월세+관리비+전기료+가스/수도"));

    // Joining through gmworkroomdkumk on the January rows picks up only generated lines. The typed
    // line has no link, so it never appears in this list.
    const std::string generated =
        "select string_agg(k.dkjukyo || ' ' || k.dkiacode || ' ' || k.dkoutpt || ' ' || k.dkdate, "
        "',' order by k.dkjukyo, k.dkiacode) from gmdkumk k join gmworkroomdkumk l "
        "  on l.dkmid = k.dkmid and l.dkscode = k.dkscode and l.dkdate = k.dkdate "
        " and l.dkseq = k.dkseq where k.dkscode = 'S25101' and l.rdate = '20270101'";
    generate(w, QStringLiteral("20270120"));
    // Only R001 (charged through the advance fund); the deposit and the commission because its
    // billing starts this month; a VAT of an item on the VAT account.
    QCOMPARE(scalar(generated),
             std::string("가스/수도 103 40000 20270120,관리비 502 250000 20270120,"
                         "관리비 부가세 505 25000 20270120,보증금 503 20000000 20270120,"
                         "월세 501 1800000 20270120,전기료 103 110000 20270120,"
                         "중개수수료 504 900000 20270120"));
    // All seven generated lines carry the same dksang text.
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25101' and dkdate like "
                    "'202701%' and dksang = '마곡 근로자 숙소 A/김영숙'"),
             std::string("7"));
    // Numbered after the line typed by hand.
    QCOMPARE(scalar("select min(dkseq) from gmdkumk where dkscode = 'S25101' and dkdate = "
                    "'20270120'"),
             std::string("2"));

    // Again, on another day: the same payments, moved, not doubled; the typed line stays.
    generate(w, QStringLiteral("20270125"));
    // Still 8 lines in total, the 7 generated ones moved to 20270125 plus the typed one, and still
    // 7 links. A second run replaces its own lines instead of adding more.
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25101' and dkdate like "
                    "'202701%'"),
             std::string("8"));
    QCOMPARE(scalar("select count(*) from gmworkroomdkumk where dkscode = 'S25101' and rdate = "
                    "'20270101'"),
             std::string("7"));
    QCOMPARE(scalar("select dkjukyo || ' ' || dkoutpt from gmdkumk where dkscode = 'S25101' and "
                    "dkdate = '20270105'"),
             std::string("월세 1800000"));

    // In February the billing did not start: the items only, the deposit stays where it was.
    w->cbDeposit->setChecked(true);
    generate(w, QStringLiteral("20270210"));
    QCOMPARE(scalar("select string_agg(k.dkjukyo || ' ' || k.dkdate, ',' order by k.dkjukyo) "
                    "from gmdkumk k join gmworkroomdkumk l on l.dkmid = k.dkmid and l.dkscode = "
                    "k.dkscode and l.dkdate = k.dkdate and l.dkseq = k.dkseq where k.dkscode = "
                    "'S25101' and l.rdate = '20270101' and k.dkjukyo in ('보증금', '월세')"),
             std::string("보증금 20270125,월세 20270210"));

    // Without items ticked nothing but what is ticked is written.
    exec("delete from gmdkumk where dkscode = 'S25101' and dkdate like '2027%' and dkseq > 1");
    exec("delete from gmworkroomdkumk where dkscode = 'S25101'");
    w->cbItems->setChecked(false);
    w->cbCommission->setChecked(false);
    generate(w, QStringLiteral("20270120"));
    // cbDeposit is still ticked from the February run, so the deposit is the only line written.
    QCOMPARE(scalar(generated), std::string("보증금 503 20000000 20270120"));
}

void TestGmWorkRoom::commissionByReceiptKind_data()
{
    QTest::addColumn<bool>("taxInvoice");
    QTest::addColumn<QString>("expected");
    // A cash receipt: the commission as paid; a tax invoice: net of VAT and the VAT apart.
    QTest::addRow("현금영수증") << false << "중개수수료 504 900000";
    // 818181 plus 81819 gives the 900000 a cash receipt writes whole. The VAT part goes to account
    // 505.
    QTest::addRow("세금계산서") << true << "중개수수료 504 818181,중개수수료부가세 505 81819";
}

void TestGmWorkRoom::commissionByReceiptKind()
{
    QFETCH(bool, taxInvoice);
    QFETCH(QString, expected);
    prepareJanuary();
    TfrmGmWorkRoom *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, 2027, 1);
    w->btnGenerate->click();
    // The boxes are changed and the panel is then closed without running. generate() reopens the
    // panel, and the changed boxes must still hold, leaving only the commission lines for
    // 20270120.
    w->cbItems->setChecked(false);
    w->cbDeposit->setChecked(false);
    w->btnGenerateClose->click();
    generate(w, QStringLiteral("20270120"), taxInvoice);
    QCOMPARE(QString::fromStdString(scalar(
                 "select string_agg(dkjukyo || ' ' || dkiacode || ' ' || dkoutpt, ',' order by "
                 "dkjukyo) from gmdkumk where dkscode = 'S25101' and dkdate = '20270120'")),
             expected);
}

void TestGmWorkRoom::closedCashBookMonthRefusesTheGeneration()
{
    prepareJanuary();
    // A flag '1' row for menucode GMJUNINOUT in 202701 closes that cash-book month. cleanup()
    // deletes it afterwards.
    exec("insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values ('QVDEMO', "
         "'S25101', 'GMJUNINOUT', '202701', '1')");
    TfrmGmWorkRoom *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, 2027, 1);
    w->btnGenerate->click();
    w->dtpDate->setDate(QDate(2027, 1, 20));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmWorkRoom::kCashBookClosed);
        w->btnGenerateRun->click();
    }
    // Only the typed line is left and no link exists, so the refusal happens before anything is
    // written.
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25101' and dkdate like "
                    "'202701%'"),
             std::string("1"));
    QCOMPARE(scalar("select count(*) from gmworkroomdkumk where dkscode = 'S25101' and rdate = "
                    "'20270101'"),
             std::string("0"));
}

void TestGmWorkRoom::deletingARowAsksAboutItsPayments_data()
{
    QTest::addColumn<bool>("withPayments");
    // Kept as std::string so it compares directly with the text that scalar() returns.
    QTest::addColumn<std::string>("paymentsLeft"); // in the cash book, typed line included
    // Yes leaves only the typed line; No keeps the 7 generated lines beside it, giving 8.
    QTest::addRow("Yes takes the payments along") << true << std::string("1");
    QTest::addRow("No deletes the row only") << false << std::string("8");
}

void TestGmWorkRoom::deletingARowAsksAboutItsPayments()
{
    QFETCH(bool, withPayments);
    QFETCH(std::string, paymentsLeft);
    prepareJanuary();
    TfrmGmWorkRoom *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, 2027, 1);
    generate(w, QStringLiteral("20270120"));
    QVERIFY(w->cdsGmWorkRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001")));
    {
        PromptScript prompts;
        // Two questions come in this order: the plain delete confirmation, then kDeleteLinked
        // about the row's cash-book lines.
        prompts.expectMessage(QStringLiteral("삭제하시겠습니까?"), Prompter::Yes);
        prompts.expectMessage(TfrmGmWorkRoom::kDeleteLinked,
                              withPayments ? Prompter::Yes : Prompter::No);
        w->deleteLine();
    }
    QCOMPARE(w->cdsGmWorkRoom->recordCount(), 1);
    QCOMPARE(scalar("select string_agg(rrcode, ',') from gmworkroom where rscode = 'S25101' and "
                    "rdate = '20270101'"),
             std::string("R002"));
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25101' and dkdate like "
                    "'202701%'"),
             paymentsLeft);
    // The typed line is never linked, so it survives both answers.
    QCOMPARE(scalar("select dkjukyo from gmdkumk where dkscode = 'S25101' and dkdate = "
                    "'20270105'"),
             std::string("월세"));
}

// ---- lock and rights -------------------------------------------------------------------------

void TestGmWorkRoom::closedMonthAndReadOnlyRightLeaveNothingToChange()
{
    // The site's own user in a month closed for the lodging costs (the demo closes up to 2026-09).
    TfrmGmWorkRoom *w = open(kSiteUser);
    QVERIFY(w);
    // LEESH is bound to S25101, so the selector is fixed and search() leaves it alone.
    QVERIFY(w->site->isFixed());
    search(w, 2026, 9);
    QVERIFY(w->cdsGmWorkRoom->recordCount() > 0);
    QVERIFY(w->isMonthClosed());
    QVERIFY(w->dgrdGmWorkRoom->isReadOnly());
    QVERIFY(!w->btnCopy->isEnabled());
    QVERIFY(!w->btnGenerate->isEnabled());
    // Printing stays available in a closed month, while copy and generate are disabled.
    QVERIFY(w->btnPrint->isEnabled());
    search(w, 2026, 10);
    QVERIFY(!w->isMonthClosed());
    QVERIFY(w->btnGenerate->isEnabled());

    // A user whose right is read-only.
    exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, mncode, "
         "mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmWorkRoom', '1')");
    w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    search(w, 2026, 10);
    QVERIFY(w->cdsGmWorkRoom->recordCount() > 0);
    QVERIFY(w->dgrdGmWorkRoom->isReadOnly());
    QVERIFY(!w->btnCopy->isEnabled());
    QVERIFY(!w->btnGenerate->isEnabled());
    // No expectations are set, so any message raised by appendLine or deleteLine would fail the
    // test. Browse afterwards shows no insert or delete was started.
    PromptScript prompts; // nothing may be asked
    w->appendLine();
    w->deleteLine();
    QCOMPARE(w->cdsGmWorkRoom->state(), RecordSet::State::Browse);
}

// ---- output ----------------------------------------------------------------------------------

void TestGmWorkRoom::printAndSpreadsheetOfADemoMonth()
{
    TfrmGmWorkRoom *w = open(kSiteUser);
    QVERIFY(w);
    search(w, 2026, 10);
    // At least two rows are needed for the row count, the summary band and the spreadsheet rows to
    // mean anything.
    const int rows = w->cdsGmWorkRoom->recordCount();
    QVERIFY(rows >= 2);
    reports::GMQ42010Context c;
    c.siteCode = kSite;
    c.siteName = w->site->siteName();
    c.itemTitles = w->itemNames();
    c.rows = modules::ReportRowsOf(*w->cdsGmWorkRoom);
    const reports::PageModel model = reports::layoutReport(
        reports::TfrmGMQ42010::create(c.arguments()),
        {reports::TfrmGMQ42010::title(2026, 10), {}, {}, QStringLiteral("20261115")});
    // A picture of the first page for whoever wants to look at it.
    if (const QString look = qEnvironmentVariable("QX_REPORT_LOOK"); !look.isEmpty())
        reports::ReportPainter::renderPage(model, 0, 100).save(look + QStringLiteral("/GMQ42010.png"));
    QCOMPARE(reports::TfrmGMQ42010::title(2026, 10), QStringLiteral("2026년 10월 현장숙소현황"));
    QStringList totals, titles;
    int printed = 0;
    // Counts one qrlItem2 per printed record across all pages. It keeps the first page's item
    // title and the summary texts of the last page that has a summary band.
    for (const reports::Page &page : model.pages) {
        printed += page.findAll(QStringLiteral("qrlItem2")).size();
        if (titles.isEmpty() && page.find(QStringLiteral("qrlTitle2")))
            titles << page.find(QStringLiteral("qrlTitle2"))->text();
        if (!page.textsOf(QStringLiteral("SummaryBand1")).isEmpty())
            totals = page.textsOf(QStringLiteral("SummaryBand1"));
    }
    QCOMPARE(printed, rows);
    QVERIFY(titles.value(0).startsWith(QStringLiteral("월세")));
    // The report total must appear among the summary texts exactly as the form shows it in
    // calcaggtotal.
    QVERIFY(totals.contains(w->calcaggtotal->text()));

    const QString base = w->site->siteName() + QStringLiteral("_2026년 10월_현장숙소현황");
    QCOMPARE(w->excelBaseName(), base);
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        // The prompt text must match character for character, including the two carriage returns
        // and the native separators in the path.
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) + QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes);
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.text("A1"), QStringLiteral("코드"));
    QCOMPARE(sheet.text("F1"), QStringLiteral("월세"));
    // Row 1 holds the titles, so the last record lands on row rows + 1.
    QVERIFY(sheet.cells.contains("A" + QString::number(rows + 1)));
}

// QTEST_MAIN builds a QApplication, so the real widgets in these tests can be created offscreen.
QTEST_MAIN(TestGmWorkRoom)
#include "test_gmworkroom.moc"
