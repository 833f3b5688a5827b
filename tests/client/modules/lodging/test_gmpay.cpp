// The monthly bank-transfer list driven offscreen against a real tenant server over a copy of the
// demo member: the aggregation from payroll, lodging costs, meal tables and labour claims, the
// kinds of the manual lines, the month lock, the print and the payment-monitoring workbook.
#include "AggregationPanel.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "ExcelExport.h"
#include "FindCode.h"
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
#include "TfrmGmPay.h"
#include "TfrmMain.h"
#include "WindowRegistry.h"
#include "WorkFolders.h"
#include "XlsxSheet.h"
#include "lodging/GMQ43010.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qx;
using namespace qx::app;
using namespace qx::test;
using qx::modules::TfrmGmPay;
using data::RecordSet;

namespace {
// Drives the monthly bank-transfer window offscreen against a tenant server started over a per-run
// copy of the demo database, then checks the window's output against SQL run directly on that
// database. Each test opens a fresh main window and logs in through `open`, which fills the shared
// `Session` singleton before opening the child window; `cleanup` destroys the window and clears
// the session so no test inherits another's login. Tests after the aggregation one re-run the
// aggregation only when the worker grid is empty, so they also pass when run alone. All database
// checks are limited to one site and one payment month through `kWhere`.
const QString kMember = QStringLiteral("QVDEMO");
// The leading and trailing spaces let the clause be pasted straight after a select list and before
// further `and` conditions, as in `"select count(*)" + kWhere + "and gpgubn = '0'"`.
const std::string kWhere = " from gmpayment where gpscode = 'S25101' and gpdate = '20261001' ";
} // namespace

class TestGmPay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void birthDatesAndPhones_data();
    void birthDatesAndPhones();
    void aggregationBuildsEveryKindInOneRun();
    void rerunOfOneBoxReplacesOnlyItsKinds();
    void manualLinesTakeTheirKindOrAreRefused_data();
    void manualLinesTakeTheirKindOrAreRefused();
    void closedMonthLeavesNothingToChange();
    void transferListWithItsSubtotals();
    void printAndMonitoringWorkbook();

private:
    TfrmGmPay *open(const QString &user, int year, int month);
    void aggregate(TfrmGmPay *w);
    // Opens a new connection for every call, so each statement sees whatever the server has
    // committed up to that moment.
    std::string scalar(const std::string &sql) { return db::PgConn(m_db->dsn()).scalar(sql); }
    void exec(const std::string &sql) { db::PgConn(m_db->dsn()).exec(sql); }

    // Holds the home folder, the settings file and the written workbooks, and removes them all
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<TfrmMain> m_main;
};

void TestGmPay::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The client reads its home folder from this variable, so every file the window writes stays
    // inside the temporary directory.
    qputenv("QORVANEX_HOME", m_dir.filePath("home").toUtf8());
    // Each run works on its own copy of the demo template, so updates and deletes here never reach
    // the template itself.
    m_db = std::make_unique<TestDatabase>("qx_tmpl_demo_qvdemo", "gmpay");
    auto tenant = ServerProcess::tenant({{kMember.toStdString(), m_db->name()}});
    // Every test row logs in again through `open`, so the allowed login burst is raised well above
    // the number of logins in one run.
    tenant.settings["login_burst"] = "1000";
    m_server = std::make_unique<ServerProcess>(tenant);
    m_settings = std::make_unique<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    // Registers the lodging windows so that `OpenChildForm` can build the window from its class
    // name.
    modules::registerLodgingWindows(qx::WindowRegistry::instance());
}

void TestGmPay::cleanup()
{
    // Destroying the main window first also destroys its child window before the session it relies
    // on is cleared.
    m_main.reset();
    Session::current().clear();
}

TfrmGmPay *TestGmPay::open(const QString &user, int year, int month)
{
    // Drops any previous main window, and its child windows, before a new login replaces the
    // session.
    m_main.reset();
    TfrmMain::Environment env;
    env.settings = m_settings.get();
    env.folders = WorkFolders{m_dir.filePath("home")};
    m_main = std::make_unique<TfrmMain>(env);
    m_main->sckiTotal.setAddress(QString::fromStdString(m_server->address()));
    const data::LoginResult r = m_main->sckiTotal.login(kMember, QStringLiteral("demo1234"), user,
                                                        QStringLiteral("pass1234"));
    // Returns null on a failed login, so each caller's `QVERIFY(w)` fails the test instead of
    // using a half-built window.
    if (!r.ok())
        return nullptr;
    Session &s = Session::current();
    // The session is filled by hand from the login result, because the window reads the member,
    // user, site and masking flag from `Session::current()`.
    s.clear();
    s.memberId = kMember;
    s.userId = user;
    s.userName = r.session.userName;
    s.siteCode = r.session.siteCode;
    s.siteName = r.session.siteName;
    s.businessUnitCode = r.session.businessUnitCode;
    s.showFullResidentNo = r.session.showFullResidentNo;
    // Pins the client's current date, so date defaults and the print date do not depend on when
    // the test runs.
    s.today = QStringLiteral("20261115");
    SetLookupEnvironment({&m_main->sckiTotal, s.showFullResidentNo});
    // Builds the menu rights for this user; without it the child window cannot be opened.
    m_main->pMenuChk();
    auto *w = qobject_cast<TfrmGmPay *>(m_main->OpenChildForm(
        QStringLiteral("TfrmGmPay"), QStringLiteral("frmGmPay"), TfrmGmPay::kCaption));
    if (!w)
        return nullptr;
    w->period->setPeriod(year, month);
    // A user tied to one site already has a fixed site; only other users get the test site set
    // explicitly.
    if (!w->site->isFixed())
        w->site->setSite(QStringLiteral("S25101"), QStringLiteral("마곡 현장"));
    w->search();
    return w;
}

void TestGmPay::aggregate(TfrmGmPay *w)
{
    // The button only opens the aggregation panel. `execute` then runs it, with the script
    // answering the confirmation with Yes and expecting the completion message.
    w->btnAggregate->click();
    PromptScript prompts;
    prompts.expectMessage(TfrmGmPay::kAggregateQuestion, Prompter::Yes, QStringLiteral("집계작업"));
    prompts.expectMessage(TfrmGmPay::kAggregateDone);
    QVERIFY(w->aggregation->execute());
}

// ---- pure rules ----------------------------------------------------------------------------

void TestGmPay::birthDatesAndPhones_data()
{
    QTest::addColumn<QString>("juno");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("written");
    // The seventh digit of the resident number picks the century: 1 gives the 1900s, 3 the 2000s
    // and 9 the 1800s. Phone numbers written with a parenthesis come out with a dash, and in the
    // third row the dashes are dropped entirely.
    QTest::addRow("1900s, 11 digits") << "850412-1234567" << "1985/04/12" << "010-1234-5678"
                                      << "010-1234-5678";
    QTest::addRow("2000s, parenthesis") << "0304153234567" << "2003/04/15" << "031)123-4567"
                                        << "031-123-4567";
    QTest::addRow("1800s, nine digits") << "990101-9234567" << "1899/01/01" << "02-123-456"
                                        << "02123456";
    // A seventh digit that is not a known century digit, or a number without one, gives an empty
    // birth date. These rows leave the phone empty and expect an empty result.
    QTest::addRow("seventh digit unknown") << "850412-X234567" << "" << "" << "";
    QTest::addRow("too short") << "850412" << "" << "" << "";
}

void TestGmPay::birthDatesAndPhones()
{
    QFETCH(QString, juno);
    QFETCH(QString, birth);
    QFETCH(QString, phone);
    QFETCH(QString, written);
    QCOMPARE(TfrmGmPay::birthDate(juno), birth);
    QCOMPARE(TfrmGmPay::phoneText(phone), written);
}

// ---- aggregation ---------------------------------------------------------------------------

void TestGmPay::aggregationBuildsEveryKindInOneRun()
{
    // Clears the month's transfer lines so that the window opens empty and the aggregation builds
    // every line from scratch.
    exec("delete" + kWhere);
    // One worker with wage, bonus, expenses and other pay, and deductions.
    const std::string juno = scalar("select min(wmjuno) from workmon where wmscode = 'S25101' "
                                    "and wmnal = '20261001'");
    // Sets one worker to a wage of 3000000, a bonus of 500000, expenses of 100000 and other pay of
    // 50000, with deductions of 60000 and 40000 and every other deduction column zeroed.
    exec("update workmon set wmkum = 3000000, wmsd1 = 500000, wmsd2 = 100000, wmsd3 = 50000, "
         "wmgab = 60000, wmju = 40000, wmgj1 = 0, wmgj2 = 0, wmgj3 = 0, wmbkum = 0, wmykum = 0, "
         "wmgkum = 0 where wmscode = 'S25101' and wmnal = '20261001' and wmjuno = '" + juno + "'");
    TfrmGmPay *w = open(QStringLiteral("PARKJS"), 2026, 10);
    QVERIFY(w);
    QCOMPARE(w->cdstGmPay1->recordCount(), 0);
    aggregate(w);

    QCOMPARE(scalar("select string_agg(gptotal || '/' || gpgong || '/' || gpkumk || '/' || "
                    "coalesce(gpbigo, ''), ',' order by gpseq)" + kWhere +
                    "and gpgubn = '0' and gpcode = '" + juno + "'"),
             std::string("3000000/100000/2900000/,500000/100000/400000/성과급,"
                         "100000/0/100000/경비,50000/0/50000/기타"));
    // Counts one transfer line for every non-zero wage, bonus, expense or other-pay amount, across
    // workers that also have a labour record.
    const int workers = std::stoi(scalar(
        "select sum((coalesce(wmkum,0)<>0)::int + (coalesce(wmsd1,0)<>0)::int + "
        "(coalesce(wmsd2,0)<>0)::int + (coalesce(wmsd3,0)<>0)::int) from workmon w join labor l "
        "on l.member_mid = w.member_mid and l.lcomcode = w.wmcomcode and l.ljuno = w.wmjuno "
        "where w.wmscode = 'S25101' and w.wmnal = '20261001'"));
    QCOMPARE(w->cdstGmPay1->recordCount(), workers);
    // Lodgings: R001 through the advance fund (8/9), R002 through labour (2/3).
    QCOMPARE(scalar("select string_agg(gpgubn || gpcode || ':' || gpkumk, ',' order by gpgubn, "
                    "gpcode)" + kWhere + "and gpgubn in ('2','3','8','9')"),
             scalar("select string_agg(k || rrcode || ':' || a, ',' order by k, rrcode) from ("
                    " select case when r.rgubnsum = '1' then '8' else '2' end k, w.rrcode, "
                    "        w.rpay2 a from gmworkroom w join roomadmin r using (member_mid, "
                    "        rscode, rrcode) where w.rscode = 'S25101' and w.rdate = '20261001' "
                    " union all select case when r.rgubnsum = '1' then '9' else '3' end, "
                    "        w.rrcode, w.rpay3 + w.rpay4 + w.rpay5 from gmworkroom w join "
                    "        roomadmin r using (member_mid, rscode, rrcode) where w.rscode = "
                    "        'S25101' and w.rdate = '20261001') x"));
    // Exactly two lines of kinds 6 and 7 are expected for the demo data, and at least one meal
    // line of kind 4.
    QCOMPARE(scalar("select count(*)" + kWhere + "and gpgubn in ('6', '7')"), std::string("2"));
    QVERIFY(std::stoi(scalar("select count(*)" + kWhere + "and gpgubn = '4'")) > 0);
    // Every other line shows its kind by name, and an unchanged line posts again as it is.
    QStringList names;
    for (int i = 0; i < w->cdstGmPay2->recordCount(); ++i)
        names << w->cdstGmPay2->record(i).value(QStringLiteral("gpgubnname")).toString();
    QVERIFY(names.contains(QStringLiteral("식당")));
    QVERIFY(names.contains(QStringLiteral("코아")));
    QVERIFY(names.contains(QStringLiteral("숙소임차료")));
    // The second grid holds every line that is not a worker line, so its row count must match the
    // database count.
    QCOMPARE(w->cdstGmPay2->recordCount(),
             std::stoi(scalar("select count(*)" + kWhere + "and gpgubn <> '0'")));
    // The advance-fund group: the R001 lines.
    QCOMPARE(w->edtFundKumk->text().trimmed(),
             FormatMask(Decimal(std::stoll(scalar("select sum(gpkumk)" + kWhere +
                                                  "and gpgubn in ('8', '9')"))),
                        u"###,###,###,###"));
}

void TestGmPay::rerunOfOneBoxReplacesOnlyItsKinds()
{
    TfrmGmPay *w = open(QStringLiteral("PARKJS"), 2026, 10);
    QVERIFY(w);
    // Aggregates only when no earlier test has already done so, so this test also runs on its own.
    if (w->cdstGmPay1->isEmpty())
        aggregate(w);
    // A hand-written line of kind X and a note on the worker lines act as markers. A rerun limited
    // to meals must leave both alone.
    exec("insert into gmpayment (member_mid, gpdate, gpscode, gpgubn, gpcode, gpname, gpkumk) "
         "values ('QVDEMO', '20261001', 'S25101', 'X', 'M1', '수기 지급', 77000)");
    exec("update gmpayment set gpbigo = 'kept' where gpscode = 'S25101' and gpdate = '20261001' "
         "and gpgubn = '0'");
    const std::string workers = scalar("select count(*)" + kWhere + "and gpgubn = '0'");
    w->search();
    w->btnAggregate->click();
    // Unticks the worker, lodging and claim boxes, which leaves only the meals box ticked.
    for (QCheckBox *b : {w->cbWorkers, w->cbRooms, w->cbClaims})
        b->setChecked(false);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmPay::kAggregateQuestion, Prompter::Yes,
                              QStringLiteral("집계작업"));
        prompts.expectMessage(TfrmGmPay::kAggregateDone);
        QVERIFY(w->aggregation->execute());
    }
    // The manual line survives, and every worker line still carries the note, so only the meal
    // kinds were rebuilt.
    QCOMPARE(scalar("select count(*)" + kWhere + "and gpgubn = 'X'"), std::string("1"));
    QCOMPARE(scalar("select count(*)" + kWhere + "and gpgubn = '0' and gpbigo = 'kept'"), workers);
    // Nothing ticked: said, nothing run.
    w->btnAggregate->click();
    // With the last box also unticked, the panel only shows its notice and `execute` returns
    // false.
    w->cbMeals->setChecked(false);
    {
        PromptScript prompts;
        prompts.expectMessage(modules::AggregationPanel::kNothingTicked);
        QVERIFY(!w->aggregation->execute());
    }
}

void TestGmPay::manualLinesTakeTheirKindOrAreRefused_data()
{
    QTest::addColumn<QString>("kindName");
    // The expected stored kind code; an empty code means the kind name is refused.
    QTest::addColumn<QString>("code"); // empty: refused
    QTest::addRow("식당") << "식당" << "4";
    QTest::addRow("전도금") << "전도금" << "Z";
    QTest::addRow("기타") << "기타" << "X";
    QTest::addRow("unknown text is refused") << "숙소 월세" << "";
}

void TestGmPay::manualLinesTakeTheirKindOrAreRefused()
{
    QFETCH(QString, kindName);
    QFETCH(QString, code);
    // Removes the line left behind by the previous data row, so each row starts without it.
    exec("delete" + kWhere + "and gpcode = 'MAN1'");
    TfrmGmPay *w = open(QStringLiteral("PARKJS"), 2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdstGmPay2;
    w->dgrdPay2->setFocus();
    rs->append();
    // A newly appended line already has its relation filled in before anything is typed.
    QCOMPARE(rs->fieldByName("gprelation").asString(), QStringLiteral("본인"));
    rs->fieldByName("member_mid").setAsString(kMember);
    rs->fieldByName("gpdate").setAsString(QStringLiteral("20261001"));
    rs->fieldByName("gpscode").setAsString(QStringLiteral("S25101"));
    // The kind code typed here is 6, but the kind name set below decides the stored code, as the
    // `code` column shows (4, Z or X).
    rs->fieldByName("gpgubn").setAsString(QStringLiteral("6"));
    rs->fieldByName("gpcode").setAsString(QStringLiteral("MAN1"));
    rs->fieldByName("gpname").setAsString(QStringLiteral("수기"));
    rs->fieldByName("gpkumk").setAsString(QStringLiteral("12000"));
    rs->fieldByName("gpgubnname").setAsString(kindName);
    if (code.isEmpty()) {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmPay::kUnknownKind, Prompter::Ok, TfrmGmPay::kInputError);
        // An unknown kind name makes the post fail after an error message, and nothing reaches the
        // database.
        QVERIFY(!w->dgrdPay2->postPending());
        QCOMPARE(scalar("select count(*)" + kWhere + "and gpcode = 'MAN1'"), std::string("0"));
        return;
    }
    // Posts the row and sends the change set to the server, after which the stored kind and
    // relation are read back.
    QVERIFY(w->writer2->postAndSend());
    QCOMPARE(scalar("select gpgubn || gprelation" + kWhere + "and gpcode = 'MAN1'"),
             code.toStdString() + "본인");
}

void TestGmPay::closedMonthLeavesNothingToChange()
{
    // This user is tied to one site, so the site selector is fixed. The month shown is already
    // closed.
    TfrmGmPay *w = open(QStringLiteral("LEESH"), 2026, 9); // GMPAY closed up to 2026-09
    QVERIFY(w);
    QVERIFY(w->site->isFixed());
    QVERIFY(w->isMonthClosed());
    // In a closed month aggregation is disabled and both grids are read-only; moving to an open
    // month enables aggregation again.
    QVERIFY(!w->btnAggregate->isEnabled());
    QVERIFY(w->dgrdPay1->isReadOnly());
    QVERIFY(w->dgrdPay2->isReadOnly());
    w->period->setPeriod(2026, 10);
    QVERIFY(!w->isMonthClosed());
    QVERIFY(w->btnAggregate->isEnabled());
    // A site user without the right to see them gets resident numbers masked by the server.
    if (!w->cdstGmPay1->isEmpty() && !Session::current().showFullResidentNo)
        QVERIFY(w->cdstGmPay1->fieldByName("gpcode").asString().contains(u'*'));
}

void TestGmPay::transferListWithItsSubtotals()
{
    TfrmGmPay *w = open(QStringLiteral("PARKJS"), 2026, 10);
    QVERIFY(w);
    if (w->cdstGmPay1->isEmpty())
        aggregate(w);
    const QString title = w->transferListTitle();
    // The file name is built from the title, so the title's ending with the month and the list
    // name is checked first.
    QVERIFY(title.endsWith(QStringLiteral("_2026년 10월_통장결제번호")));
    const QString file = ReportFolderPath() + u'/' + title + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        // The confirmation text includes the native full path of the file, so the path is built
        // the same way here.
        prompts.expectMessage(title + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) + QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes);
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        QVERIFY(w->writeTransferList());
    }
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.text("A1"), QStringLiteral("번호"));
    QCOMPARE(sheet.text("A2"), QStringLiteral("1"));
    const int workers = w->cdstGmPay1->recordCount();
    const int others = w->cdstGmPay2->recordCount();
    // The layout is a header row, the worker lines, a subtotal row, the other lines, their
    // subtotal row and then the total row. With 5 workers and 3 other lines, the subtotals sit in
    // rows 7 and 11 and the total in row 12.
    QCOMPARE(sheet.text("A" + QString::number(workers + 2)), QStringLiteral("소계"));
    // Column G of the worker subtotal holds amount plus VAT, with a missing VAT counted as zero.
    QCOMPARE(qint64(sheet.number("G" + QString::number(workers + 2))),
             std::stoll(scalar("select sum(gpkumk + coalesce(gpvat, 0))" + kWhere + "and gpgubn = '0'")));
    QCOMPARE(sheet.text("A" + QString::number(workers + others + 3)), QStringLiteral("소계"));
    QCOMPARE(sheet.text("A" + QString::number(workers + others + 4)), QStringLiteral("합계"));
    // 합계: every line but the lodgings charged through the advance fund and kind Z.
    const qint64 all = std::stoll(scalar(
        "select sum(case when r.rgubnsum = '1' then 0 else g.gpkumk + coalesce(g.gpvat, 0) end) "
        "from gmpayment g left join roomadmin r on r.member_mid = g.member_mid and r.rscode = "
        "g.gpscode and r.rrcode = g.gpcode and g.gpgubn in ('2', '3', '8', '9') where g.gpscode = "
        "'S25101' and g.gpdate = '20261001' and g.gpgubn <> 'Z'"));
    QCOMPARE(qint64(sheet.number("G" + QString::number(workers + others + 4))), all);
}

void TestGmPay::printAndMonitoringWorkbook()
{
    TfrmGmPay *w = open(QStringLiteral("PARKJS"), 2026, 10);
    QVERIFY(w);
    if (w->cdstGmPay1->isEmpty())
        aggregate(w);
    // Lays the report out with its title for month 10, no extra lines and a fixed print date, so
    // page contents can be compared as text.
    const reports::PageModel model = reports::layoutReport(
        reports::TfrmGMQ43010::create(w->printArguments()),
        {reports::TfrmGMQ43010::title(10), {}, {}, QStringLiteral("20261115")});
    // A picture of the first page for whoever wants to look at it.
    if (const QString look = qEnvironmentVariable("QX_REPORT_LOOK"); !look.isEmpty())
        reports::ReportPainter::renderPage(model, 0, 100).save(look + QStringLiteral("/GMQ43010.png"));
    QCOMPARE(reports::TfrmGMQ43010::title(10), QStringLiteral("통장계좌번호(10월)"));
    QStringList groupTotals, total;
    int lines = 0;
    for (const reports::Page &page : model.pages) {
        // Counts the amount items on every page; there must be one for each line of the month.
        lines += page.findAll(QStringLiteral("qrlAmount")).size();
        for (const reports::PageItem *item : page.findAll(QStringLiteral("qrsGroup")))
            groupTotals << item->text();
        if (page.find(QStringLiteral("qrsTotal")))
            total << page.find(QStringLiteral("qrsTotal"))->text();
    }
    QCOMPARE(lines, std::stoi(scalar("select count(*)" + kWhere)));
    // Expects two group subtotals, the worker group first.
    QCOMPARE(groupTotals.size(), 2);
    const qint64 workerSum = std::stoll(scalar("select sum(gpkumk + gpvat)" + kWhere + "and gpgubn = '0'"));
    QCOMPARE(groupTotals.first(), FormatMask(Decimal(workerSum), u"###,###,###,##0"));
    // Lodgings through the advance fund are not part of the total.
    const qint64 all = std::stoll(scalar(
        "select sum(case when r.rgubnsum = '1' and g.gpgubn <> '0' then 0 else g.gpkumk + "
        "coalesce(g.gpvat, 0) end) from gmpayment g left join roomadmin r on r.member_mid = "
        "g.member_mid and r.rscode = g.gpscode and r.rrcode = g.gpcode and g.gpgubn in ('2', "
        "'3', '8', '9') where g.gpscode = "
        "'S25101' and g.gpdate = '20261001'"));
    QCOMPARE(total.value(0), FormatMask(Decimal(all), u"###,###,###,##0"));

    // One worker with a number the service cannot read is left out and named.
    exec("update gmpayment set gpcode = '850412' where gpscode = 'S25101' and gpdate = "
         "'20261001' and gpgubn = '0' and gpseq = (select min(gpseq)" + kWhere +
         "and gpgubn = '0')");
    w->search();
    // The test reads record 0 as that shortened worker, whose name the skip message must contain.
    const QString skippedName = w->cdstGmPay1->record(0).value(QStringLiteral("gpname")).toString();
    const QString title = w->monitoringTitle();
    const QString file = ReportFolderPath() + u'/' + title + QStringLiteral(".xlsx");
    QString written;
    {
        PromptScript prompts;
        prompts.expectMessage(title + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) + QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(TfrmGmPay::kWorkbookSkipped + skippedName +
                              QStringLiteral(" : 주민등록번호 확인 \r\r"));
        // Returns the path of the written file, checked against the expected path below.
        written = w->writeMonitoringWorkbook();
    }
    QCOMPARE(written, file);
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    // The workbook has no header row, so with the first worker skipped, row 1 holds the second
    // worker.
    const data::Record second = w->cdstGmPay1->record(1);
    QCOMPARE(sheet.text("A1"), second.value(QStringLiteral("gpname")).toString());
    // Column B holds the birth date worked out from the resident number, and column D the amount.
    QCOMPARE(sheet.text("B1"), TfrmGmPay::birthDate(second.value(QStringLiteral("gpcode")).toString()));
    QCOMPARE(qint64(sheet.number("D1")), second.fieldByName(QStringLiteral("gpkumk")).asInteger());
    // With one worker skipped, the last filled row is the record count minus one, and the next row
    // is empty.
    QVERIFY(sheet.cells.contains("A" + QString::number(w->cdstGmPay1->recordCount() - 1)));
    QVERIFY(!sheet.cells.contains("A" + QString::number(w->cdstGmPay1->recordCount())));
}

// The class is declared in this source file, so its meta-object code comes from the `.moc` file
// included below.
QTEST_MAIN(TestGmPay)
#include "test_gmpay.moc"
