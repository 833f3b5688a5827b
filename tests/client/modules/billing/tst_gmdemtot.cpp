// 현장별 투입 총괄표 driven offscreen against a real tenant server over a copy of the demo
// member: per site the billing and the input by class up to the month, the team subtotals and
// the grand total, only the all-sub-sites input lines counted, negatives in red, the two views,
// and the same figures as 현장별 기성 청구현황 and 현장 투입관리 show for the site and month.
#include "BillingWindows.h"
#include "ExcelExport.h"
#include "PromptScript.h"
#include "XlsxSheet.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "ReportEngine.h"
#include "ReportRegistry.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "TfrmGmDem.h"
#include "TfrmGmDemTot.h"
#include "TfrmGmInput.h"
#include "WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGmDem;
using qx::modules::TfrmGmDemTot;
using qx::modules::TfrmGmInput;
using qx::test::ModuleShell;

namespace {
// The texts of a report's elements of one name, page after page.
QStringList printed(const QString &code, const reports::ReportArguments &arguments,
                    const QString &title, const QString &element)
{
    // Builds the layout registered under the report code from the window's arguments, then lays it
    // out with the given title and a fixed print date, so the pages do not depend on the day the
    // test runs.
    const reports::ReportLayout layout = reports::ReportRegistry::instance().create(code, arguments);
    const reports::PageModel model =
        reports::layoutReport(layout, {title, {}, {}, QStringLiteral("20261115")});
    // Gathers the texts of every item of that name in page order, so the list's size can be set
    // against the grid's record count and its last entry against the grand total row.
    QStringList texts;
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(element))
            texts << item->text();
    return texts;
}
} // namespace

// Each test opens the window through open() for one month, and cleanup() puts gminpd back
// afterwards, so a test may rewrite input lines without changing what the next test reads.
class TestGmDemTot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void siteRowsAgainstTheLedgers();
    void subSiteLinesAreNotCounted();
    void teamSubtotalsAndGrandTotal();
    void totalsAgreeAcrossWindows();
    void sumViewAndNegatives();

    void printsTheGridWithItsTotals();
    void workbookOfTheGrid();
private:
    TfrmGmDemTot *open(int year, int month);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    static QString text(const std::string &s) { return QString::fromStdString(s); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmDemTot::initTestCase()
{
    // registerBillingWindows is needed before any openFromMenu call, because the menu opens these
    // windows by their registered names.
    m_shell = std::make_unique<ModuleShell>("gmdemtot");
    modules::registerBillingWindows(qx::WindowRegistry::instance());
    // Snapshot of gminpd taken once; cleanup() copies it back after every test, since
    // subSiteLinesAreNotCounted and sumViewAndNegatives write to gminpd.
    m_shell->exec("create table keep_gminpd as select * from gminpd");
}

void TestGmDemTot::cleanup()
{
    // Logs out before restoring the table, so the next open() starts from a fresh login.
    m_shell->logout();
    m_shell->exec("delete from gminpd; insert into gminpd select * from keep_gminpd");
}

// Logs in, opens the window from the menu, sets the period and runs the query; returns null when
// the menu yields another window type, which each caller catches with QVERIFY.
TfrmGmDemTot *TestGmDemTot::open(int year, int month)
{
    m_shell->login(QStringLiteral("PARKJS"));
    auto *w = qobject_cast<TfrmGmDemTot *>(m_shell->openFromMenu("TfrmGmDemTot"));
    if (!w)
        return nullptr;
    w->period->setPeriod(year, month);
    w->btnExe->click();
    return w;
}

void TestGmDemTot::siteRowsAgainstTheLedgers()
{
    TfrmGmDemTot *w = open(2026, 10);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmGmDemTot::kCaption);
    RecordSet *rs = w->cdsGmDemTot;
    // locate moves the current record, so every fieldByName below reads the S25102 row.
    QVERIFY(rs->locate("scode", "S25102"));
    // The three billing amounts are summed with nulls counted as 0; the open ddate clause is
    // completed below, with "=" for the month's figure and "<=" for the cumulative one.
    const std::string bill = "select sum(coalesce(ijkumk, 0) + coalesce(inkumk, 0) + "
                             "coalesce(igkumk, 0)) from gmdem where scode = 'S25102' and ddate ";
    QCOMPARE(rs->fieldByName("demnowkumk").asDecimal().toPlainString(),
             text(scalar(bill + "= '202610'")));
    QCOMPARE(rs->fieldByName("calcdemsum").asDecimal().toPlainString(),
             text(scalar(bill + "<= '202610'")));
    // Joins each input line to its item and the item to its class so the class code can be
    // filtered; only lines with this idsucode are counted, and the open tail adds the date and
    // class conditions.
    const std::string input = "select sum(d.idkumkr) from gminpd d join gmitems s on s.ismid = "
                              "d.idmid and s.iscode = d.idiscode join gmitemb b on b.ibmid = "
                              "s.ismid and b.ibcode = s.ircode where d.idscode = 'S25102' and "
                              "d.idsucode = '##########' and ";
    QCOMPARE(rs->fieldByName("mkumk02").asDecimal().toPlainString(),
             text(scalar(input + "d.iddate = '20261001' and b.ibrcode = '02'")));
    QCOMPARE(rs->fieldByName("calcsumtot").asDecimal().toPlainString(),
             text(scalar(input + "d.iddate <= '20261001'")));
    // calcp is cumulative billing minus cumulative input, and calctperstr is the input as a
    // percent of the billing, formatted by PercentText.
    QCOMPARE(rs->fieldByName("calcp").asDecimal(),
             rs->fieldByName("calcdemsum").asDecimal() - rs->fieldByName("calcsumtot").asDecimal());
    QCOMPARE(rs->fieldByName("calctperstr").asString(),
             PercentText(rs->fieldByName("calcsumtot").asDecimal(),
                         rs->fieldByName("calcdemsum").asDecimal()));
}

void TestGmDemTot::subSiteLinesAreNotCounted()
{
    // A line with another idsucode and an amount so large that mkumk01 would visibly change if the
    // window counted it.
    m_shell->exec("insert into gminpd values ('QVDEMO', 'S25102', 'SUB0000001', '20261001', "
                  "'101', 999999999)");
    TfrmGmDemTot *w = open(2026, 10);
    QVERIFY(w);
    QVERIFY(w->cdsGmDemTot->locate("scode", "S25102"));
    // The expected sum keeps only the counted idsucode, so the two agree only when the window
    // leaves the inserted line out.
    QCOMPARE(w->cdsGmDemTot->fieldByName("mkumk01").asDecimal().toPlainString(),
             text(scalar("select sum(idkumkr) from gminpd d join gmitems s on s.iscode = "
                         "d.idiscode join gmitemb b on b.ibcode = s.ircode where d.idscode = "
                         "'S25102' and d.iddate = '20261001' and d.idsucode = '##########' and "
                         "b.ibrcode = '01'")));
}

void TestGmDemTot::teamSubtotalsAndGrandTotal()
{
    TfrmGmDemTot *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDemTot;
    // Site rows and subtotal rows are summed apart, skipping the grand total; each site falls
    // under one team subtotal, so both sums equal the grand total.
    Decimal sites, subtotals;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record row = rs->record(r);
        const QString code = row.value("scode").toString();
        if (code == TfrmGmDemTot::kSubtotal)
            subtotals += row.fieldByName("calcsumtot").asDecimal();
        else if (code != TfrmGmDemTot::kTotal)
            sites += row.fieldByName("calcsumtot").asDecimal();
    }
    // The grand total is the last row and is painted grey in its first column.
    rs->last();
    QCOMPARE(rs->fieldByName("scode").asString(), TfrmGmDemTot::kTotal);
    QCOMPARE(rs->fieldByName("puname").asString(), QStringLiteral("합계"));
    QCOMPARE(rs->fieldByName("calcsumtot").asDecimal(), sites);
    QCOMPARE(subtotals, sites);
    QCOMPARE(w->dgrdGmDemTot->cellStyle(rs->currentRow(), 0).background, QColor(192, 192, 192));
    // A team's subtotal follows its sites.
    QVERIFY(rs->locate("scode", TfrmGmDemTot::kSubtotal));
    const QString team = rs->fieldByName("nteam").asString();
    const int row = rs->currentRow();
    QVERIFY(row > 0);
    QCOMPARE(rs->record(row - 1).value("nteam").toString(), team);
}

void TestGmDemTot::totalsAgreeAcrossWindows()
{
    TfrmGmDemTot *w = open(2026, 10);
    QVERIFY(w);
    QVERIFY(w->cdsGmDemTot->locate("scode", "S25101"));
    // Cumulative billing and input of S25101 as this window shows them, compared below with the
    // other two windows for the same site and month.
    const Decimal billed = w->cdsGmDemTot->fieldByName("calcdemsum").asDecimal();
    const Decimal input = w->cdsGmDemTot->fieldByName("calcsumtot").asDecimal();

    auto *dem = qobject_cast<TfrmGmDem *>(m_shell->openFromMenu("TfrmGmDem"));
    QVERIFY(dem);
    dem->period->setPeriod(2026, 10);
    dem->btnExe->click();
    QVERIFY(dem->cdsGmDem->locate("scode", "S25101"));
    QCOMPARE(dem->cdsGmDem->fieldByName("calctotsum").asDecimal(), billed);

    auto *inp = qobject_cast<TfrmGmInput *>(m_shell->openFromMenu("TfrmGmInput"));
    QVERIFY(inp);
    // 현장 투입관리 needs both a site and a period before its query; its calcsumsum figure is shown with
    // grouping, so the expected value goes through the same mask.
    inp->site->setSite(QStringLiteral("S25101"), QStringLiteral("현장"));
    inp->period->setPeriod(2026, 10);
    inp->btnExe->click();
    QCOMPARE(inp->figure("calcsumsum")->text(), FormatMask(input, u"###,###,###,###"));
}

void TestGmDemTot::sumViewAndNegatives()
{
    // One site billed less than it took in.
    m_shell->exec("update gminpd set idkumkr = 99999999999 where idscode = 'S26003' and "
                  "iddate = '20261001' and idiscode = '101' and idsucode = '##########'");
    // After the update the site's input exceeds its billing, so calcp is below zero and column 1
    // is drawn in red.
    TfrmGmDemTot *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDemTot;
    QVERIFY(rs->locate("scode", "S26003"));
    QVERIFY(rs->fieldByName("calcp").asDecimal() < Decimal());
    QCOMPARE(w->dgrdGmDemTot->cellStyle(rs->currentRow(), 1).text, QColor(Qt::red));
    RecordSetGrid *grid = w->dgrdGmDemTot;
    // The sum view hides the detail columns named here but keeps calcpresum; QVERIFY2 reports the
    // field name of any column left visible.
    w->rbSum->click();
    for (const char *f : {"sskumk", "sbkumk", "svat", "demprekumk", "prekumk01"})
        QVERIFY2(grid->isColumnHidden(grid->modelColumnOf(f)), f);
    QVERIFY(!grid->isColumnHidden(grid->modelColumnOf("calcpresum")));
    w->rbDetail->click();
    QVERIFY(!grid->isColumnHidden(grid->modelColumnOf("sskumk")));
}

void TestGmDemTot::printsTheGridWithItsTotals()
{
    TfrmGmDemTot *w = open(2026, 10);
    QVERIFY(w);
    // The title is built from the chosen year and month.
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 10월 현장별 투입 총괄표"));
    // GMQ65010 prints one qrlD1 per grid row, subtotals and grand total included, so the last
    // printed name is 합계; the sum view prints GMQ65020 with the same number of rows.
    const QStringList names = printed("GMQ65010", w->reportArguments(), w->reportTitle(), "qrlD1");
    QCOMPARE(names.size(), w->cdsGmDemTot->recordCount());
    QCOMPARE(names.last(), QStringLiteral("합계"));
    w->rbSum->click();
    QCOMPARE(printed("GMQ65020", w->reportArguments(), w->reportTitle(), "qrlD1").size(),
             names.size());
}

void TestGmDemTot::workbookOfTheGrid()
{
    TfrmGmDemTot *w = open(2026, 10);
    QVERIFY(w);
    const QString base = QStringLiteral("2026년 10월 현장투입총괄표");
    QCOMPARE(w->excelBaseName(), base);
    // The workbook is written under ReportFolderPath with the base name plus .xlsx.
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        // Prompts are scripted in the order the export asks: a question titled EXCEL 저장 answered
        // Yes, then the completion message.
        PromptScript prompts;
        prompts.expectMessage({}, Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.text("B1").remove(u' '), QStringLiteral("현장명"));
    // Row 1 holds the headers, so the last record lands one row lower; with 40 records the grand
    // total is in B41.
    const int last = w->cdsGmDemTot->recordCount() + 1;
    QCOMPARE(sheet.text(QStringLiteral("B%1").arg(last)), QStringLiteral("합계"));
}

QTEST_MAIN(TestGmDemTot)
#include "tst_gmdemtot.moc"
