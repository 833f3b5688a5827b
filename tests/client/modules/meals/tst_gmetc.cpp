// The monthly meal table driven offscreen against a real tenant server over a copy of the demo
// member: the checks of the selection, the aggregation from the month's timesheets (lunch only
// without options, the day flags and amounts, February's empty day labels, a second run
// replacing the first, all in one request), the day toggles with the subtotal VAT kept at 0 once
// set so, the whole table deleted only after the question, and the month lock.
#include "ExcelExport.h"
#include "MealWindows.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "ReportEngine.h"
#include "SiteSelector.h"
#include "TfrmGmEtc.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QDir>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmEtc;
using qx::test::ModuleShell;

namespace {

// The fixture's site code; kSiteSql is the same code already quoted, so it can be spliced straight
// into SQL text.
const QString kSite = QStringLiteral("S25095");
const std::string kSiteSql = "'S25095'";
const QString kCrew = QStringLiteral("T901");
const QString kRest = QStringLiteral("R005");

// Builds the 31-character day string used by the edwdate columns: all '0', with '1' at index d-1
// for each worked day. days({1, 2, 15}) sets indexes 0, 1 and 14, and days({}) is 31 zeros.
std::string days(std::initializer_list<int> worked)
{
    std::string s(31, '0');
    for (int d : worked)
        s[d - 1] = '1';
    return s;
}

} // namespace

// Each test slot opens the meal window through the shared ModuleShell, drives it like a user, then
// checks the database with scalar queries. The shell and the two worker numbers are set once, in
// initTestCase.
class TestGmEtc : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test: it creates the shell, registers the windows and picks the two
    // fixture workers.
    void initTestCase();
    // Runs after every test, including failed ones.
    void cleanup();

    // First: the fixtures of the others change workers' options of the demo.
    void demoTableAggregatesToItsOwnAmounts();
    // Each row leaves one selection empty and names the message that search must show.
    void selectionChecks_data();
    void selectionChecks();
    void aggregationFromTheTimesheets();
    void aggregationRefusedChangesNothing();
    void dayTogglesAndTheSubtotalVat();
    void deleteAllOnlyAfterTheQuestion();
    void closedMonthIsReadOnly();
    void spreadsheetWithItsSummaryRows();
    void statementPrintOfFebruary();

private:
    // Logs the user in and opens the window by its menu name; qobject_cast yields null if the
    // opened window is not a TfrmGmEtc, so callers QVERIFY the result.
    TfrmGmEtc *open(const QString &user = QStringLiteral("PARKJS"))
    {
        m_shell->login(user);
        return qobject_cast<TfrmGmEtc *>(m_shell->openFromMenu(QStringLiteral("TfrmGmEtc")));
    }
    // Opens the window and selects the fixture's site, crew, restaurant and the given month, ready
    // for search; returns null when open fails.
    TfrmGmEtc *openTable(int year, int month)
    {
        TfrmGmEtc *w = open();
        if (!w)
            return nullptr;
        w->site->setSite(kSite, QStringLiteral("현장"));
        w->setCrew(kCrew, QStringLiteral("팀"));
        w->setRestaurant(kRest, QStringLiteral("식당"));
        w->period->setPeriod(year, month);
        return w;
    }
    // Queues the two prompts in the order aggregation asks them: the question, answered Yes, then
    // the done message. b, l and d are the breakfast, lunch and dinner ticks.
    bool aggregate(TfrmGmEtc *w, bool b, bool l, bool d)
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmEtc::kAggregateQuestion, Prompter::Yes);
        prompts.expectMessage(TfrmGmEtc::kAggregated);
        return w->aggregate(b, l, d);
    }
    // Two workers of crew T901 at S25095 in February 2028: A without an option row worked on
    // days 1, 2 and 15; B, with breakfast, lunch and dinner, on day 3.
    void timesheets();
    // Returns the query's single value as text, so amounts are cast and formatted in SQL before
    // they are compared.
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
    // Lowest and highest worker numbers of company '00', used as workers A and B of the fixture.
    std::string m_a, m_b;
};

void TestGmEtc::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmetc");
    // Without this registration, openFromMenu cannot find TfrmGmEtc by name.
    modules::registerMealWindows(qx::WindowRegistry::instance());
    m_a = scalar("select min(ljuno) from labor where lcomcode = '00'");
    m_b = scalar("select max(ljuno) from labor where lcomcode = '00'");
}

void TestGmEtc::cleanup()
{
    // Logging out lets the next test log in as its own user. The trigger drop undoes
    // aggregationRefusedChangesNothing even when that test fails before its end, and "if exists"
    // makes it harmless when there is no trigger.
    m_shell->logout();
    m_shell->exec("drop trigger if exists refuse_meals on gmetcdetail");
}

void TestGmEtc::timesheets()
{
    // Clears earlier runs' February 2028 timesheets at the site, so rows are not doubled.
    m_shell->exec("delete from workmon where wmscode = " + kSiteSql + " and wmnal = '20280201'");
    // A is left with no option row; B gets one fresh row whose lp4 flags give his meals.
    m_shell->exec("delete from laboroption where ljuno = '" + m_a + "'");
    m_shell->exec("delete from laboroption where ljuno = '" + m_b + "'");
    m_shell->exec("insert into laboroption (member_mid, lcomcode, ljuno, lp4) values "
                  "('QVDEMO', '00', '" +
                  m_b + "', '11100')");
    // One workmon row per worker, with a wmworN column set to 1 for each worked day; for A this
    // adds ", wmwor1, wmwor2, wmwor15" and ", 1, 1, 1".
    for (const auto &[juno, worked] :
         {std::pair{m_a, std::vector<int>{1, 2, 15}}, std::pair{m_b, std::vector<int>{3}}}) {
        std::string cols, vals;
        for (int d : worked) {
            cols += ", wmwor" + std::to_string(d);
            vals += ", 1";
        }
        // The crew written here, T901, is kCrew, so the window's crew selection finds these rows.
        m_shell->exec("insert into workmon (member_mid, wmnal, wmscode, wmcomcode, wmjuno, "
                      "wmsucode, wmccode, wmocode" +
                      cols + ") values ('QVDEMO', '20280201', " + kSiteSql + ", '00', '" + juno +
                      "', 'A001', 'T901', '001'" + vals + ")");
    }
}

void TestGmEtc::selectionChecks_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("management");
    QTest::addColumn<QString>("crew");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("message");
    QTest::addRow("no site") << QString() << false << kCrew << kRest << TfrmGmEtc::kChooseSite;
    QTest::addRow("no crew") << kSite << false << QString() << kRest << TfrmGmEtc::kChooseCrew;
    // The crew is empty here too, yet the expected message is the restaurant one.
    QTest::addRow("no restaurant, management")
        << kSite << true << QString() << QString() << TfrmGmEtc::kChooseRestaurant;
}

void TestGmEtc::selectionChecks()
{
    QFETCH(QString, site);
    QFETCH(bool, management);
    QFETCH(QString, crew);
    QFETCH(QString, rest);
    QFETCH(QString, message);
    TfrmGmEtc *w = open();
    QVERIFY(w);
    // In the "no site" row the site is never set, rather than being set to an empty code.
    if (!site.isEmpty())
        w->site->setSite(site, QStringLiteral("현장"));
    w->setMode(management ? TfrmGmEtc::Mode::Management : TfrmGmEtc::Mode::Crew);
    w->setCrew(crew, QString());
    w->setRestaurant(rest, QString());
    // The PromptScript lives until the end of the test, so the one expected message must come from
    // search.
    PromptScript prompts;
    prompts.expectMessage(message);
    QVERIFY(!w->search());
}

void TestGmEtc::aggregationFromTheTimesheets()
{
    timesheets();
    TfrmGmEtc *w = openTable(2028, 2);
    QVERIFY(w);
    {
        // Nothing searched, nothing ticked.
        PromptScript prompts;
        // Aggregating before any search is refused, even with all three meals ticked.
        prompts.expectMessage(TfrmGmEtc::kSearchFirst);
        QVERIFY(!w->aggregate(true, true, true));
    }
    QVERIFY(w->search());
    {
        PromptScript prompts;
        // After a search, aggregating with no meal ticked is refused.
        prompts.expectMessage(TfrmGmEtc::kTickAMeal);
        QVERIFY(!w->aggregate(false, false, false));
    }
    QVERIFY(aggregate(w, true, true, true));
    // Ends in "edjuno = " so that each check appends one worker's quoted number.
    const std::string where = " from gmetcdetail where edscode = " + kSiteSql +
                              " and eddate = '20280201' and edccode = 'T901' and edjuno = ";
    // A has no option row: lunch only, on the days he worked.
    QCOMPARE(scalar("select edwdate1 || '|' || edwdate2 || '|' || edwdate3 || '|' || "
                    "edkumk1::numeric(15,0) || '|' || edkumk2::numeric(15,0) || '|' || "
                    "edkumk3::numeric(15,0)" +
                    where + "'" + m_a + "'"),
             days({}) + "|" + days({1, 2, 15}) + "|" + days({}) + "|0|24000|0");
    // B takes all three meals of day 3.
    QCOMPARE(scalar("select edwdate1 || '|' || edwdate2 || '|' || edwdate3 || '|' || "
                    "(edkumk1 + edkumk2 + edkumk3)::numeric(15,0)" +
                    where + "'" + m_b + "'"),
             days({3}) + "|" + days({3}) + "|" + days({3}) + "|22000");
    // 24000 for A's three lunches (8000 each) plus 22000 for B's day-3 meals makes 46000; the VAT
    // is 10% of it, 4600.0.
    QCOMPARE(scalar("select emkumk::numeric(15,0) || '|' || emvat from gmetcmast where emscode = " +
                    kSiteSql + " and emdate = '20280201' and emccode = 'T901'"),
             std::string("46000|4600.0"));

    // On screen: two workers, A's lunch cells, February's labels.
    QCOMPARE(w->workerCount(), 2);
    // The window shows the amount with a thousands separator.
    QCOMPARE(w->edtEmKumk->text(), QStringLiteral("46,000"));
    // There are always 31 labels. February 2028 has 29 days, so labels 30 and 31 (indexes 29 and
    // 30) are empty.
    const QStringList labels = w->dayLabels();
    QCOMPARE(labels.size(), 31);
    QCOMPARE(labels.value(0), QStringLiteral("1 火"));
    QCOMPARE(labels.value(28), QStringLiteral("29 火"));
    QCOMPARE(labels.value(29), QString());
    QCOMPARE(labels.value(30), QString());

    // A second run with lunch only replaces the first: B keeps only his lunch.
    QVERIFY(aggregate(w, false, true, false));
    // There are still two detail rows, so the second run replaced the rows instead of adding to
    // them.
    QCOMPARE(scalar("select count(*) from gmetcdetail where edscode = " + kSiteSql +
                    " and eddate = '20280201' and edccode = 'T901'"),
             std::string("2"));
    // B's breakfast days and price are cleared, leaving his 8000 lunch; the master drops to 24000
    // + 8000 = 32000.
    QCOMPARE(scalar("select edwdate1 || '|' || edupr1::numeric(15,0) || '|' || "
                    "(edkumk1 + edkumk2 + edkumk3)::numeric(15,0)" +
                    where + "'" + m_b + "'"),
             days({}) + "|0|8000");
    QCOMPARE(w->edtEmKumk->text(), QStringLiteral("32,000"));
}

void TestGmEtc::aggregationRefusedChangesNothing()
{
    timesheets();
    TfrmGmEtc *w = openTable(2028, 2);
    QVERIFY(w);
    QVERIFY(w->search());
    QVERIFY(aggregate(w, true, true, true));
    // Hashes the text of every row of both tables, sorted, so any insert, delete or change in
    // either table alters the value.
    const std::string fingerprint =
        "select md5(concat((select string_agg(t::text, ';' order by t::text) from gmetcdetail t), "
        "(select string_agg(t::text, ';' order by t::text) from gmetcmast t)))";
    const std::string before = scalar(fingerprint);
    // The trigger fails every insert into gmetcdetail, so the second aggregation fails after its
    // question.
    m_shell->exec("create or replace function refuse_meals() returns trigger language plpgsql as "
                  "$$ begin raise exception '식대 거부'; end $$");
    m_shell->exec("create trigger refuse_meals before insert on gmetcdetail for each row execute "
                  "function refuse_meals()");
    PromptScript prompts;
    prompts.expectMessage(TfrmGmEtc::kAggregateQuestion, Prompter::Yes);
    prompts.expectMessage(QString());
    QVERIFY(!w->aggregate(true, true, true));
    // The second message shown must carry the trigger's exception text.
    QVERIFY(prompts.messageTexts().value(1).contains(u"식대 거부"));
    // An equal fingerprint means the failed run left the first run's rows in place and added
    // nothing.
    QCOMPARE(scalar(fingerprint), before);
}

void TestGmEtc::dayTogglesAndTheSubtotalVat()
{
    timesheets();
    TfrmGmEtc *w = openTable(2028, 2);
    QVERIFY(w);
    QVERIFY(w->search());
    QVERIFY(aggregate(w, true, true, true));
    // A (first by name or number) is the row whose lunch has day 15.
    int a = w->dayCell(0, 2, 15) == u"1" ? 0 : 1;
    QCOMPARE(w->dayCell(a, 2, 15), QStringLiteral("1"));
    QVERIFY(w->dayHasAttendance(a, 15) == false); // no attendance records in the fixture

    // Day 16 on: 4 lunches, the VAT follows while it is above 0.
    QVERIFY(w->toggleDay(a, 2, 16));
    QCOMPARE(w->dayCell(a, 2, 16), QStringLiteral("1"));
    const std::string master = "select emkumk::numeric(15,0) || '|' || emvat from gmetcmast "
                               "where emscode = " +
                               kSiteSql +
                               " and emdate = '20280201' and "
                               "emccode = 'T901'";
    QCOMPARE(scalar(master), std::string("54000|5400.0"));

    // The VAT set to 0 stays 0 through later edits; the day cleared from the keyboard (Space
    // on the cell: worker a's lunch line, the day's column after name and meal).
    QVERIFY(w->setExtra(QStringLiteral("emvat"), QStringLiteral("0")));
    w->dgrdEtc->setFocus();
    // Three grid lines per worker (breakfast, lunch, dinner), so a*3+1 is A's lunch line. Day
    // columns start after the name and meal columns, so day 16 is column 2 + 16 - 1 = 17.
    w->dgrdEtc->setCurrentCell(a * 3 + 1, 2 + 16 - 1);
    QTest::keyClick(w->dgrdEtc, Qt::Key_Space);
    QCOMPARE(w->dayCell(a, 2, 16), QString());
    // Space clears the cell without moving the current row.
    QCOMPARE(w->dgrdEtc->currentRow(), a * 3 + 1);
    QCOMPARE(scalar(master), std::string("46000|0.0"));

    // Extra costs add to the total.
    QVERIFY(w->setExtra(QStringLiteral("emkumk12"), QStringLiteral("100,000")));
    QVERIFY(w->setExtra(QStringLiteral("emvat11"), QStringLiteral("500")));
    // 46000 + 100000 = 146,000; the subtotal VAT stays 0, so the total VAT is just the 500.
    QCOMPARE(w->edtTotal->text(), QStringLiteral("146,000"));
    QCOMPARE(w->edtTotalVat->text(), QStringLiteral("500"));
    // Names the window does not know are not written.
    QVERIFY(!w->setExtra(QStringLiteral("emkumk = 1, emscode"), QStringLiteral("1")));

    // Deleting a worker row (Ctrl+Delete on one of the worker's lines) takes its amount off.
    w->dgrdEtc->setCurrentCell(a * 3 + 2, 0);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmEtc::kDeleteWorkerQuestion, Prompter::No);
        QTest::keyClick(w->dgrdEtc, Qt::Key_Delete, Qt::ControlModifier);
    }
    // Answering No leaves both workers.
    QCOMPARE(w->workerCount(), 2);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmEtc::kDeleteWorkerQuestion, Prompter::Yes);
        QTest::keyClick(w->dgrdEtc, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(w->workerCount(), 1);
    // A's 24000 of lunches is taken off 46000, leaving B's 22000; the VAT stays 0.0.
    QCOMPARE(scalar(master), std::string("22000|0.0"));
}

void TestGmEtc::deleteAllOnlyAfterTheQuestion()
{
    timesheets();
    TfrmGmEtc *w = openTable(2028, 2);
    QVERIFY(w);
    QVERIFY(w->search());
    QVERIFY(aggregate(w, true, true, true));
    // Counts detail rows plus master rows: two workers plus one master row make 3.
    const std::string count =
        "select (select count(*) from gmetcdetail where edscode = " + kSiteSql +
        " and eddate = '20280201' and edccode = 'T901') + "
        "(select count(*) from gmetcmast where emscode = " +
        kSiteSql + " and emdate = '20280201' and emccode = 'T901')";
    QCOMPARE(scalar(count), std::string("3"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmEtc::kDeleteAllQuestion, Prompter::No);
        // Answering No returns false and deletes nothing.
        QVERIFY(!w->deleteAll());
    }
    QCOMPARE(scalar(count), std::string("3"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmEtc::kDeleteAllQuestion, Prompter::Yes);
        QVERIFY(w->deleteAll());
    }
    QCOMPARE(scalar(count), std::string("0"));
    QCOMPARE(w->workerCount(), 0);
}

void TestGmEtc::closedMonthIsReadOnly()
{
    // LEESH's site is closed for January to September 2026.
    TfrmGmEtc *w = open(QStringLiteral("LEESH"));
    QVERIFY(w);
    // The login alone sets LEESH's site; the test never selects it.
    QCOMPARE(w->site->siteCode(), QStringLiteral("S25101"));
    w->setCrew(QStringLiteral("T001"), QString());
    w->setRestaurant(QStringLiteral("R001"), QString());
    w->period->setPeriod(2026, 3);
    QVERIFY(w->search());
    // In a closed month the table still loads, but the lock label shows, aggregation is disabled
    // and the VAT field is read-only.
    QVERIFY(w->lblMonthClosed->isVisible());
    QVERIFY(w->workerCount() > 0);
    QVERIFY(!w->btnAgg->isEnabled());
    QVERIFY(w->edtEmVat->isReadOnly());
    // Snapshot of every worker's lunch string, so a refused toggle can be shown to write nothing.
    const std::string before = scalar("select string_agg(edwdate2, ',' order by edjuno) from "
                                      "gmetcdetail where edscode = 'S25101' and eddate = "
                                      "'20260301' and edccode = 'T001'");
    QVERIFY(!w->toggleDay(0, 2, 1));
    QCOMPARE(scalar("select string_agg(edwdate2, ',' order by edjuno) from gmetcdetail where "
                    "edscode = 'S25101' and eddate = '20260301' and edccode = 'T001'"),
             before);

    // An open month of the same table is editable, through the change set that matches the
    // resident number LEESH sees masked.
    w->period->setPeriod(2026, 11);
    QVERIFY(w->search());
    QVERIFY(!w->lblMonthClosed->isVisible());
    QVERIFY(w->btnAgg->isEnabled());
    // Compares against the earlier value, so the check holds whether the cell was set or clear.
    const QString was = w->dayCell(0, 2, 1);
    QVERIFY(w->toggleDay(0, 2, 1));
    QVERIFY(w->dayCell(0, 2, 1) != was);
}

void TestGmEtc::demoTableAggregatesToItsOwnAmounts()
{
    // The demo's tables were made by the same rule from the same timesheets.
    TfrmGmEtc *w = open();
    QVERIFY(w);
    w->site->setSite(QStringLiteral("S25101"), QStringLiteral("현장"));
    w->setCrew(QStringLiteral("T001"), QString());
    w->setRestaurant(QStringLiteral("R001"), QString());
    w->period->setPeriod(2026, 11);
    QVERIFY(w->search());
    // The total is kept as shown text, so the comparison also covers its formatting.
    const QString before = w->edtEmKumk->text();
    const int workers = w->workerCount();
    QVERIFY(workers > 0);
    QVERIFY(aggregate(w, true, true, true));
    QCOMPARE(w->edtEmKumk->text(), before);
    QCOMPARE(w->workerCount(), workers);
}

void TestGmEtc::spreadsheetWithItsSummaryRows()
{
    timesheets();
    TfrmGmEtc *w = openTable(2028, 2);
    QVERIFY(w);
    {
        PromptScript prompts;
        // Saving before any table has been searched is refused.
        prompts.expectMessage(TfrmGmEtc::kChooseTable);
        QVERIFY(!w->saveExcel());
    }
    QVERIFY(w->search());
    QVERIFY(aggregate(w, true, true, true));
    // This extra cost is the snack line; it shows in F11 and raises the total from 46000 to 76000.
    QVERIFY(w->setExtra(QStringLiteral("emkumk23"), QStringLiteral("30000")));
    // The file name is made of the site name, the month, and the crew and restaurant labels.
    const QString base = w->site->siteName() + QStringLiteral("_2028년 02월_식대관리(팀) - 식당");
    QCOMPARE(w->excelBaseName(), base);
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        // The question names the full path with native separators; "\r\r" breaks the line in the
        // message.
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) +
                                  QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes);
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        QVERIFY(w->saveExcel());
    }
    // Columns A and B hold the name and meal, so day N is column N+2: day 1 in C, day 29 in AE,
    // and the empty day 30 in AF.
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.text("A1"), QStringLiteral("이름"));
    QCOMPARE(sheet.text("C1"), QStringLiteral("1 火"));
    QCOMPARE(sheet.text("AE1"), QStringLiteral("29 火"));
    QCOMPARE(sheet.text("AF1").trimmed(), QString());
    // Three lines per worker, then 소계, the header of the extra costs, 회식, 간식, 식대, 합계.
    QCOMPARE(sheet.text("B2"), QStringLiteral("조식"));
    QCOMPARE(sheet.text("B3"), QStringLiteral("중식"));
    QCOMPARE(sheet.text("A8"), QStringLiteral("소계"));
    QCOMPARE(sheet.text("C8"), QStringLiteral("인원"));
    QCOMPARE(sheet.text("D8"), QStringLiteral("2"));
    QCOMPARE(sheet.text("F8"), QStringLiteral("46,000"));
    QCOMPARE(sheet.text("C9"), QStringLiteral("식당"));
    QCOMPARE(sheet.text("A11"), QStringLiteral("간식"));
    QCOMPARE(sheet.text("F11"), QStringLiteral("30,000"));
    QCOMPARE(sheet.text("A13"), QStringLiteral("합계"));
    QCOMPARE(sheet.text("C13"), QStringLiteral("76,000"));
    // Day cells without attendance are tinted, the names are not.
    QVERIFY(!sheet.at("C2").value("fill").toString().isEmpty());
    QVERIFY(sheet.at("A2").value("fill").toString().isEmpty());
}

void TestGmEtc::statementPrintOfFebruary()
{
    timesheets();
    TfrmGmEtc *w = openTable(2028, 2);
    QVERIFY(w);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmEtc::kChooseTable);
        // Printing before any table has been searched is refused, like saving.
        QVERIFY(!w->printTable());
    }
    QVERIFY(w->search());
    // Lunch only gives 32,000; with the 100,000 extra cost the total is 132,000.
    QVERIFY(aggregate(w, false, true, false));
    QVERIFY(w->setExtra(QStringLiteral("emkumk12"), QStringLiteral("100000")));
    QCOMPARE(w->reportTitle(), QStringLiteral("2028년 02월 식대명세"));
    // The report is built from the window's arguments and laid out into pages without printing, so
    // the first page can be read item by item.
    const reports::PageModel model =
        reports::layoutReport(reports::TfrmGMQ41011::create(w->reportContext().arguments()),
                              {w->reportTitle(), {}, {}, QStringLiteral("20280301")});
    QVERIFY(!model.pages.isEmpty());
    const reports::Page &page = model.pages.first();
    // February 2028 has 29 days; the 6th is a Sunday, in red.
    QCOMPARE(page.find(QStringLiteral("qrlbl129"))->text(), QStringLiteral("29"));
    QCOMPARE(page.find(QStringLiteral("qrlbl130"))->text(), QString());
    QCOMPARE(page.find(QStringLiteral("qrlbl26"))->text(), QStringLiteral("日"));
    QStringList lunch15, totals;
    // One lunch cell for day 15 per worker line; only A worked that day, so exactly one reads "1".
    for (const reports::PageItem *item : page.findAll(QStringLiteral("calc2_15")))
        lunch15 << item->text();
    QCOMPARE(lunch15.count(QStringLiteral("1")), 1);
    QCOMPARE(page.find(QStringLiteral("emkumk"))->text(), QStringLiteral("32,000"));
    QCOMPARE(page.find(QStringLiteral("qrlTotal"))->text(), QStringLiteral("132,000"));
    QCOMPARE(page.find(QStringLiteral("qrlSite"))->text(),
             QStringLiteral("현  장 : [S25095] ") + w->site->siteName());
}

// Q_OBJECT sits in this .cpp, so the moc output must be included here for the slots to link.
QTEST_MAIN(TestGmEtc)
#include "tst_gmetc.moc"
