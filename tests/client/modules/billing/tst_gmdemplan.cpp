// 현장별 매출현황 집계표 driven offscreen against a real tenant server over a copy of the demo
// member: the first query of a year makes the plan rows, the two hand-kept lines and the year's
// first other-works line once; a site's sales by period from its billing; the three groupings
// with their subtotals and the grand total; which cells may be typed and the refusals; a typed
// amount with its group's subtotal following; titles from the year.
#include "BillingWindows.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "ReportEngine.h"
#include "ReportRegistry.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "TfrmGmDemPlan.h"
#include "WindowRegistry.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGmDemPlan;
using qx::test::ModuleShell;

namespace {
// The texts of a report's elements of one name, page after page.
QStringList printed(const QString &code, const reports::ReportArguments &arguments,
                    const QString &title, const QString &element)
{
    // The layout is built from the window's current reportArguments(), so the printed groups
    // follow the grouping set before the call.
    const reports::ReportLayout layout = reports::ReportRegistry::instance().create(code, arguments);
    const reports::PageModel model =
        reports::layoutReport(layout, {title, {}, {}, QStringLiteral("20261115")});
    QStringList texts;
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(element))
            texts << item->text();
    return texts;
}
} // namespace

// Each slot opens its own window, and cleanup() restores gmdemplan and gmdemetc after every test
// function. gmdem is only read here, so it is not restored.
class TestGmDemPlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void firstQueryOfAYearMakesItsRowsOnce();
    void siteSalesFromItsBilling();
    void groupings_data();
    void groupings();
    void cellsThatMayBeTyped_data();
    void cellsThatMayBeTyped();
    void typedAmountAndItsSubtotal();

    void printsTheGroupedGrid();
private:
    TfrmGmDemPlan *open(int year);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    static QString text(const std::string &s) { return QString::fromStdString(s); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmDemPlan::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmdemplan");
    modules::registerBillingWindows(qx::WindowRegistry::instance());
    // gmdemetc is copied too, because the first query of a new year adds an other-works line to
    // it.
    for (const char *t : {"gmdemplan", "gmdemetc"})
        m_shell->exec(std::string("create table keep_") + t + " as select * from " + t);
}

void TestGmDemPlan::cleanup()
{
    m_shell->logout();
    for (const char *t : {"gmdemplan", "gmdemetc"})
        m_shell->exec(std::string("delete from ") + t + "; insert into " + t +
                      " select * from keep_" + t);
}

// The month is always 1. The checks below key the plan rows by the year alone, for example gdpdate
// '20260000'.
TfrmGmDemPlan *TestGmDemPlan::open(int year)
{
    m_shell->login(QStringLiteral("PARKJS"));
    auto *w = qobject_cast<TfrmGmDemPlan *>(m_shell->openFromMenu("TfrmGmDemPlan"));
    if (!w)
        return nullptr;
    w->period->setPeriod(year, 1);
    w->btnExe->click();
    return w;
}

void TestGmDemPlan::firstQueryOfAYearMakesItsRowsOnce()
{
    // This test opens the window by hand so it can read the starting year before any query runs.
    m_shell->login(QStringLiteral("PARKJS"));
    auto *w = qobject_cast<TfrmGmDemPlan *>(m_shell->openFromMenu("TfrmGmDemPlan"));
    QVERIFY(w);
    // The year starts at the session's.
    QCOMPARE(w->period->year(), 2026);
    // 2028 has no plan rows before this run. The click below is what makes them.
    w->period->setPeriod(2028, 1);
    w->btnExe->click();
    const std::string plan = "select count(*) from gmdemplan where gdpdate = '20280000'";
    const std::string sites = scalar("select count(*) from site");
    // The run makes one row per site plus two more, the hand-kept lines.
    QCOMPARE(std::stoi(scalar(plan)), std::stoi(sites) + 2);
    // Exactly one other-works line is made for the new year, numbered 1.
    QCOMPARE(scalar("select string_agg(gdeseq || ':' || gdename, ',') from gmdemetc where "
                    "gdeyear = '2028'"),
             std::string("1:기타공사"));
    // A second run must leave both counts unchanged.
    w->btnExe->click();
    QCOMPARE(std::stoi(scalar(plan)), std::stoi(sites) + 2);
    QCOMPARE(scalar("select count(*) from gmdemetc where gdeyear = '2028'"), std::string("1"));
    // Titles from the year.
    QStringList titles;
    for (const GridColumn &c : w->dgrdGmDemPlan->columns())
        titles << c.title;
    // The titles are built from the chosen year: November of that year and the following year.
    QVERIFY(titles.contains(QStringLiteral("2028년11월 매출액")));
    QVERIFY(titles.contains(QStringLiteral("2029년 예상매출액")));
    QCOMPARE(w->reportTitle(), QStringLiteral("2028년 현장별 매출현황집계표(건설사별)"));
}

void TestGmDemPlan::siteSalesFromItsBilling()
{
    TfrmGmDemPlan *w = open(2026);
    QVERIFY(w);
    RecordSet *rs = w->cdstGmDemPlan;
    QVERIFY(rs->locate("gdpscode", "S25101"));
    // The outer coalesce gives "0" for a site with no billing in the period.
    const std::string bill = "select coalesce(sum(coalesce(ijkumk, 0) + coalesce(inkumk, 0) + "
                             "coalesce(igkumk, 0)), 0) from gmdem where scode = 'S25101' and ";
    // nowijkumk covers January through November.
    QCOMPARE(rs->fieldByName("nowijkumk").asDecimal().toPlainString(),
             text(scalar(bill + "ddate between '202601' and '202611'")));
    // gdpkumk1 is December alone.
    QCOMPARE(rs->fieldByName("gdpkumk1").asDecimal().toPlainString(),
             text(scalar(bill + "ddate = '202612'")));
    // yhap1 covers the whole year, matched by the ddate prefix.
    QCOMPARE(rs->fieldByName("yhap1").asDecimal().toPlainString(),
             text(scalar(bill + "ddate like '2026%'")));
    // Unlike agrsum in the 현장별 window, this contract amount does not add svat.
    QCOMPARE(rs->fieldByName("conkumk").asDecimal().toPlainString(),
             text(scalar("select sskumk + coalesce(sbkumk, 0) from sitenote where scode = "
                         "'S25101'")));
    // The other works: months 1 to 11 and their VAT.
    QVERIFY(rs->locate("gdpscode", "ZZZ1"));
    // The expression builds the sum of each month's amount and VAT for months 1 through 11.
    std::string months = "0";
    for (int m = 1; m <= 11; ++m)
        months += " + coalesce(gdekumk" + std::to_string(m) + ", 0) + coalesce(gdevat" +
                  std::to_string(m) + ", 0)";
    QCOMPARE(rs->fieldByName("preijkumk").asDecimal().toPlainString(),
             text(scalar("select sum(" + months + ") from gmdemetc where gdeyear = '2026'")));
}

void TestGmDemPlan::groupings_data()
{
    QTest::addColumn<int>("grouping");
    QTest::addRow("by client") << 0;
    QTest::addRow("by type") << 1;
    QTest::addRow("by progress") << 2;
}

void TestGmDemPlan::groupings()
{
    QFETCH(int, grouping);
    TfrmGmDemPlan *w = open(2026);
    QVERIFY(w);
    // Regrouping happens on the rows already loaded, without another click.
    w->setGrouping(grouping);
    RecordSet *rs = w->cdstGmDemPlan;
    // Every group ends in its subtotal, which adds up the group's lines; the grand total last.
    Decimal lines, subtotals;
    QHash<QString, Decimal> groupSums;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record row = rs->record(r);
        const QString code = row.value("gdpscode").toString();
        const Decimal v = row.fieldByName("gdpkumk2").asDecimal();
        if (code == u"ZZZZ") {
            // Each subtotal row carries its group's ntype and must equal the amounts of its lines
            // seen before it.
            QCOMPARE(v, groupSums.value(row.value("ntype").toString()));
            subtotals += v;
        } else if (code != u"ZZZZZZZZ") {
            groupSums[row.value("ntype").toString()] += v;
            lines += v;
        }
    }
    // The subtotals add up to the same amount as all the lines.
    QCOMPARE(subtotals, lines);
    rs->last();
    QCOMPARE(rs->fieldByName("tno").asString(), QStringLiteral("합계"));
    QCOMPARE(rs->fieldByName("gdpkumk2").asDecimal(), lines);
    // The grand-total row is marked by its background colour.
    QCOMPARE(w->dgrdGmDemPlan->cellStyle(rs->currentRow(), 0).background,
             TfrmGmDemPlan::kGrandTotal);
}

void TestGmDemPlan::cellsThatMayBeTyped_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("refusal");
    // An empty refusal means the key press must open an editor.
    QTest::addRow("site, expected") << "S25101" << "gdpkumk2" << "";
    // A site's December cell is refused, while the other-works December cell is allowed.
    QTest::addRow("site, december") << "S25101" << "gdpkumk1" << TfrmGmDemPlan::kSiteRefused;
    QTest::addRow("other works, december") << "ZZZ1" << "gdpkumk1" << "";
    QTest::addRow("new sites, expected") << "ZZZ2" << "gdpkumk2" << "";
    QTest::addRow("subtotal") << "ZZZZ" << "gdpkumk2" << TfrmGmDemPlan::kSubtotalRefused;
    // The grand total is refused with the same message as a subtotal.
    QTest::addRow("grand total") << "ZZZZZZZZ" << "gdpkumk1" << TfrmGmDemPlan::kSubtotalRefused;
}

void TestGmDemPlan::cellsThatMayBeTyped()
{
    QFETCH(QString, code);
    QFETCH(QString, field);
    QFETCH(QString, refusal);
    TfrmGmDemPlan *w = open(2026);
    QVERIFY(w);
    RecordSet *rs = w->cdstGmDemPlan;
    QVERIFY(rs->locate("gdpscode", code));
    RecordSetGrid *grid = w->dgrdGmDemPlan;
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf(field)));
    grid->setFocus();
    {
        PromptScript prompts;
        if (!refusal.isEmpty())
            prompts.expectMessage(refusal);
        // A digit key press is what starts editing or raises the refusal.
        QTest::keyClick(grid, Qt::Key_7);
    }
    // An editor opens exactly when no refusal is expected.
    QCOMPARE(grid->isEditingCell(), refusal.isEmpty());
}

void TestGmDemPlan::typedAmountAndItsSubtotal()
{
    TfrmGmDemPlan *w = open(2026);
    QVERIFY(w);
    RecordSet *rs = w->cdstGmDemPlan;
    // ZZZ2 is one of the two hand-kept lines.
    QVERIFY(rs->locate("gdpscode", "ZZZ2"));
    rs->edit();
    rs->fieldByName("gdpkumk1").setAsString("5000000");
    QVERIFY(w->dgrdGmDemPlan->postPending());
    QVERIFY(!rs->hasChanges());
    // The amount is saved under the year's key.
    QCOMPARE(scalar("select gdpkumk1 from gmdemplan where gdpscode = 'ZZZ2' and gdpdate = "
                    "'20260000'"),
             std::string("5000000"));
    // The hand-kept lines' subtotal follows.
    QVERIFY(rs->locate("ntype;gdpscode", QVariantList{"ZZZ", "ZZZZ"}));
    // The subtotal equals the sum of the two hand-kept lines, with empty amounts counted as zero.
    QCOMPARE(rs->fieldByName("gdpkumk1").asDecimal().toPlainString(),
             text(scalar("select sum(coalesce(gdpkumk1, 0)) from gmdemplan where gdpscode in "
                         "('ZZZ1', 'ZZZ2') and gdpdate = '20260000'")));
}

void TestGmDemPlan::printsTheGroupedGrid()
{
    TfrmGmDemPlan *w = open(2026);
    QVERIFY(w);
    // Grouping 1 gives the 공사유형별 title.
    w->setGrouping(1);
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 현장별 매출현황집계표(공사유형별)"));
    const QStringList groups = printed("GMQ64010", w->reportArguments(), w->reportTitle(), "qrlD0");
    // One detail element is printed per row, including subtotals, with the grand total last.
    QCOMPARE(groups.size(), w->cdstGmDemPlan->recordCount());
    QCOMPARE(groups.last(), QStringLiteral("합계"));
    // The printed header has no space before 매출액, unlike the grid column title.
    QCOMPARE(printed("GMQ64010", w->reportArguments(), w->reportTitle(), "qrlH7").first(),
             QStringLiteral("2026년11월매출액"));
}

QTEST_MAIN(TestGmDemPlan)
#include "tst_gmdemplan.moc"
