// 현장 투입관리 driven offscreen against a real tenant server over a copy of the demo member:
// the item rows and the month's header row made once, the rows of items gone from the
// catalogue removed in every month, the comparison against the ledgers it reads (totals, header
// figures), an amount typed and the three total rows following it, the total rows refusing
// edits, the progress rates (numbers only), the remark, the six-box aggregation net of VAT, the
// read-only right, and GMQ61010 with its remark.
#include "AggregationPanel.h"
#include "BillingWindows.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "ReportPainter.h"
#include "ReportRegistry.h"
#include "SiteSelector.h"
#include "TfrmGmInput.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::AggregationPanel;
using qx::modules::TfrmGmInput;
using qx::test::ModuleShell;

namespace {
// The same site twice: as a value for the site selector and quoted for pasting into SQL text.
const QString kSite = QStringLiteral("S25102");
const std::string kSiteSql = "'S25102'";
} // namespace

// Each test opens 현장 투입관리 for one site and month through open(), and cleanup() restores the six
// tables the window or the test writes to.
class TestGmInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void firstQueryMakesTheMonthOnce();
    void itemGoneFromTheCatalogueGoesInEveryMonth();
    void comparisonAgreesWithTheLedgers();
    void typedAmountKeepsTheTotalsCurrent();
    void totalRowsRefuseEditing();
    void progressRatesAreNumbers();
    void remarkIsKeptPerMonth();
    void aggregationNetOfVat_data();
    void aggregationNetOfVat();
    void aggregationWithNothingTickedOnlyReads();
    void readOnlyRight();
    void printsTheComparisonWithItsRemark();
    void rates_data();
    void rates();

private:
    TfrmGmInput *open(int year, int month, const QString &user = QStringLiteral("PARKJS"));
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    // Strips grouping commas, so "1,234,567" becomes "1234567" and can be compared with
    // toPlainString or a scalar result.
    static QString plain(const QString &shown) { return QString(shown).remove(u','); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmInput::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gminput");
    modules::registerBillingWindows(qx::WindowRegistry::instance());
    // Snapshots of every table a test may change, taken once and copied back by cleanup() after
    // each test.
    for (const char *t : {"gminpd", "gminpm", "gminpmemo", "gmitems", "gmjjinput", "menulimit"})
        m_shell->exec(std::string("create table keep_") + t + " as select * from " + t);
}

void TestGmInput::cleanup()
{
    m_shell->logout();
    for (const char *t : {"gminpd", "gminpm", "gminpmemo", "gmitems", "gmjjinput", "menulimit"})
        m_shell->exec(std::string("delete from ") + t + "; insert into " + t +
                      " select * from keep_" + t);
}

// Logs in as the given user; when that user's site is fixed the selector is left as it is,
// otherwise kSite is chosen, then the period is set and the query run.
TfrmGmInput *TestGmInput::open(int year, int month, const QString &user)
{
    m_shell->login(user);
    auto *w = qobject_cast<TfrmGmInput *>(m_shell->openFromMenu("TfrmGmInput"));
    if (!w)
        return nullptr;
    if (!w->site->isFixed())
        w->site->setSite(kSite, QStringLiteral("현장"));
    w->period->setPeriod(year, month);
    w->btnExe->click();
    return w;
}

void TestGmInput::firstQueryMakesTheMonthOnce()
{
    // A month no ledger has reached yet.
    TfrmGmInput *w = open(2027, 3);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmGmInput::kCaption);
    // The catalogue count of member QVDEMO is what the first query must have turned into input
    // lines for this site and month, with exactly one header row.
    const std::string items = scalar("select count(*) from gmitems where ismid = 'QVDEMO'");
    const std::string rows = "select count(*) from gminpd where idscode = " + kSiteSql +
                             " and iddate = '20270301' and idsucode = '##########'";
    const std::string header =
        "select count(*) from gminpm where imscode = " + kSiteSql + " and imdate = '20270301'";
    // Both counts are checked again after a second query to show the month is made only once.
    QCOMPARE(scalar(rows), items);
    QCOMPARE(scalar(header), std::string("1"));
    w->btnExe->click(); // a second query makes nothing more
    QCOMPARE(scalar(rows), items);
    QCOMPARE(scalar(header), std::string("1"));
    // Every item a row, then the class subtotals, the detail total, the change contracts with
    // their total, and the grand total last.
    RecordSet *rs = w->cdsGmInptD;
    int itemRows = 0;
    // Adds 1 for each row whose idiscode is not "ZZZ", the value this count treats as marking the
    // subtotal and total rows.
    for (int r = 0; r < rs->recordCount(); ++r)
        itemRows += rs->record(r).value("idiscode").toString() != u"ZZZ";
    QCOMPARE(itemRows, std::stoi(items));
    // The grand total row comes last.
    QCOMPARE(rs->record(rs->recordCount() - 1).value("isname").toString(),
             QStringLiteral("총합계"));
}

void TestGmInput::itemGoneFromTheCatalogueGoesInEveryMonth()
{
    // Item 402 is dropped from the catalogue; the check below has no date condition, so the read
    // must remove the site's 402 lines in every month, not only October.
    m_shell->exec("delete from gmitems where iscode = '402'");
    TfrmGmInput *w = open(2026, 10);
    QVERIFY(w);
    QCOMPARE(scalar("select count(*) from gminpd where idscode = " + kSiteSql +
                    " and idiscode = '402'"),
             std::string("0"));
    // Other sites keep theirs until they are read.
    QVERIFY(std::stoi(scalar("select count(*) from gminpd where idiscode = '402'")) > 0);
}

void TestGmInput::comparisonAgreesWithTheLedgers()
{
    TfrmGmInput *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmInptD;
    // Shared tail for the month and before-the-month input sums; contract takes cdno '0' only, and
    // changes falls back to 0 for a site with no change contracts.
    const std::string input = " from gminpd where idscode = " + kSiteSql +
                              " and idsucode = '##########' ";
    const std::string month = scalar("select sum(idkumkr)" + input + "and iddate = '20261001'");
    const std::string before = scalar("select sum(idkumkr)" + input + "and iddate < '20261001'");
    const std::string contract =
        scalar("select sum(cdconkumk) from gmconexed where cdscode = " + kSiteSql +
               " and cdno = '0'");
    const std::string changes = scalar(
        "select coalesce(sum(chtkumk), 0) from gmconh where chscode = " + kSiteSql);
    // The month must hold input, otherwise comparing empty sums would prove nothing.
    QVERIFY(std::stoll(month) > 0);
    // The grand total row and the site totals of the header.
    QVERIFY(rs->locate("ibcode;iscode", QVariantList{"ZZZ", "ZZZ"}));
    QCOMPARE(rs->fieldByName("idkumkr").asDecimal().toPlainString(), QString::fromStdString(month));
    QCOMPARE(rs->fieldByName("prekumk").asDecimal().toPlainString(),
             QString::fromStdString(before));
    // The grand total's contract amount is the original contract plus all change contracts.
    QCOMPARE(rs->fieldByName("cdconkumk").asDecimal().toPlainString(),
             QString::number(std::stoll(contract) + std::stoll(changes)));
    QCOMPARE(plain(w->figure("tidkumkr")->text()), QString::fromStdString(month));
    QCOMPARE(plain(w->figure("tprekumk")->text()), QString::fromStdString(before));
    // calcsumsum is the month plus everything before it.
    QCOMPARE(plain(w->figure("calcsumsum")->text()),
             QString::number(std::stoll(month) + std::stoll(before)));
    // The billing of the month and before, from the billing status.
    const std::string billed = scalar("select sum(ijkumk) from gmdem where scode = " + kSiteSql +
                                      " and ddate = '202610'");
    const std::string billedBefore = scalar(
        "select sum(ijkumk) from gmdem where scode = " + kSiteSql + " and ddate < '202610'");
    QCOMPARE(plain(w->figure("hijkumk")->text()), QString::fromStdString(billed));
    QCOMPARE(plain(w->figure("hprekumk")->text()), QString::fromStdString(billedBefore));
    // Billed to date less input to date: billed 500 and 300 against input 400 and 200 gives 200.
    QCOMPARE(plain(w->figure("demexinkumk")->text()),
             QString::number(std::stoll(billed) + std::stoll(billedBefore) - std::stoll(month) -
                             std::stoll(before)));
    // One item: its cumulative input, remainders and rates.
    QVERIFY(rs->locate("idiscode", "101"));
    const Decimal con = rs->fieldByName("cdconkumk").asDecimal();
    const Decimal exe = rs->fieldByName("cdexekumk").asDecimal();
    // For item 101, totkumk is the input before plus the month; the two remainders subtract that
    // total from the execution and contract amounts.
    const Decimal total = rs->fieldByName("prekumk").asDecimal() + rs->fieldByName("idkumkr").asDecimal();
    QCOMPARE(rs->fieldByName("totkumk").asDecimal().toPlainString(), total.toPlainString());
    QCOMPARE(rs->fieldByName("ejankumk").asDecimal().toPlainString(), (exe - total).toPlainString());
    QCOMPARE(rs->fieldByName("cjankumk").asDecimal().toPlainString(), (con - total).toPlainString());
    QCOMPARE(rs->fieldByName("tperstr").asString(), TfrmGmInput::rateText(total, con));
    QVERIFY(!rs->fieldByName("tperstr").asString().isEmpty());
    // The grand total is green, the detail total silver.
    QVERIFY(rs->locate("ibcode;iscode", QVariantList{"ZZZ", "ZZZ"}));
    // The grand total is painted with kGrandTotal and the detail total in grey.
    QCOMPARE(w->dgrdGmInptD->cellStyle(rs->currentRow(), 0).background, TfrmGmInput::kGrandTotal);
    QVERIFY(rs->locate("isname", QStringLiteral("상세 합계")));
    QCOMPARE(w->dgrdGmInptD->cellStyle(rs->currentRow(), 0).background, QColor(192, 192, 192));
}

void TestGmInput::typedAmountKeepsTheTotalsCurrent()
{
    TfrmGmInput *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmInptD;
    QVERIFY(rs->locate("idiscode", "102"));
    const Decimal old = rs->fieldByName("idkumkr").asDecimal();
    RecordSetGrid *grid = w->dgrdGmInptD;
    // Focus and the current cell are set on idkumkr so postPending posts the edit through the grid
    // as typed input would; afterwards no changes may remain in the record set.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf("idkumkr")));
    rs->edit();
    rs->fieldByName("idkumkr").setAsString("123456789");
    QVERIFY(grid->postPending());
    QVERIFY(!rs->hasChanges());
    QCOMPARE(scalar("select idkumkr from gminpd where idscode = " + kSiteSql +
                    " and iddate = '20261001' and idiscode = '102' and idsucode = '##########'"),
             std::string("123456789"));
    // The cursor stays on item 102 after the post and the recalculation.
    QCOMPARE(rs->fieldByName("idiscode").asString(), QStringLiteral("102"));
    // Expected month and class 01 sums are read back from the server after the write.
    const std::string month = scalar("select sum(idkumkr) from gminpd where idscode = " +
                                     kSiteSql + " and iddate = '20261001'");
    const std::string classMonth = scalar(
        "select sum(d.idkumkr) from gminpd d join gmitems s on s.ismid = d.idmid and s.iscode = "
        "d.idiscode join gmitemb b on b.ibmid = s.ismid and b.ibcode = s.ircode where "
        "d.idscode = " + kSiteSql + " and d.iddate = '20261001' and b.ibrcode = '01'");
    // The class subtotal, the detail total and the grand total follow, shown and not sent.
    QVERIFY(rs->locate("ibrcode;iscode", QVariantList{"01", "ZZY"}));
    QCOMPARE(rs->fieldByName("idkumkr").asDecimal().toPlainString(),
             QString::fromStdString(classMonth));
    QVERIFY(rs->locate("isname", QStringLiteral("상세 합계")));
    QCOMPARE(rs->fieldByName("idkumkr").asDecimal().toPlainString(), QString::fromStdString(month));
    QVERIFY(rs->locate("ibcode;iscode", QVariantList{"ZZZ", "ZZZ"}));
    QCOMPARE(rs->fieldByName("idkumkr").asDecimal().toPlainString(), QString::fromStdString(month));
    // Recomputing the total rows must leave no pending change, since those rows are never sent.
    QVERIFY(!rs->hasChanges());
    // And the header's site totals.
    QCOMPARE(plain(w->figure("tidkumkr")->text()), QString::fromStdString(month));
    // The typed amount differs from the stored one, so the checks above cannot pass without a
    // write.
    QVERIFY(old != Decimal(123456789));
}

void TestGmInput::totalRowsRefuseEditing()
{
    TfrmGmInput *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmInptD;
    RecordSetGrid *grid = w->dgrdGmInptD;
    // On each total row a typed digit brings the kTotalRefused message, no cell editor opens, and
    // the record set stays in Browse.
    for (const QString &name : {QStringLiteral("소계"), QStringLiteral("상세 합계"),
                                QStringLiteral("총합계")}) {
        QVERIFY(rs->locate("isname", name));
        grid->setCurrentIndex(
            grid->model()->index(rs->currentRow(), grid->modelColumnOf("idkumkr")));
        grid->setFocus();
        {
            PromptScript prompts;
            prompts.expectMessage(TfrmGmInput::kTotalRefused);
            QTest::keyClick(grid, Qt::Key_5);
        }
        QVERIFY(!grid->isEditingCell());
        QCOMPARE(rs->state(), RecordSet::State::Browse);
    }
    // Rows are neither added nor deleted.
    const int rows = rs->recordCount();
    QVERIFY(rs->locate("idiscode", "101"));
    {
        PromptScript prompts;
        // Insert and Ctrl+Delete run with no prompt scripted, and the row count must not change.
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(rs->recordCount(), rows);
}

void TestGmInput::progressRatesAreNumbers()
{
    TfrmGmInput *w = open(2026, 10);
    QVERIFY(w);
    // Both rates joined by '/', with nulls shown as empty text.
    const std::string stored = "select coalesce(imsn1, '') || '/' || coalesce(imsn2, '') from "
                               "gminpm where imscode = " + kSiteSql + " and imdate = '20261001'";
    w->imsn1->setText(QStringLiteral("45.5"));
    w->imsn2->setText(QStringLiteral("50"));
    QVERIFY(w->saveRates());
    QCOMPARE(scalar(stored), std::string("45.5/50"));
    // calcsum is the mean of the two rates: (45.5 + 50) / 2 = 47.75.
    QCOMPARE(w->figure("calcsum")->text(), QStringLiteral("47.75"));
    // Not a number: refused, nothing stored.
    w->imsn1->setText(QStringLiteral("4x"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmInput::kRateNotNumber);
        QVERIFY(!w->saveRates());
    }
    QCOMPARE(scalar(stored), std::string("45.5/50"));
    // A text stored by another program reads as 0 and does not stop the read.
    m_shell->exec("update gminpm set imsn1 = 'abc', imsn2 = '' where imscode = " + kSiteSql +
                  " and imdate = '20261001'");
    w->imsn1->setText(QStringLiteral("45.5"));
    w->btnExe->click();
    QVERIFY(w->cdsGmInptD->recordCount() > 0);
    // The text stored as 'abc' reads as 0 in the header record set.
    QCOMPARE(w->cdsGmInptM->fieldByName("imsn1").asDecimal(), Decimal());
}

void TestGmInput::remarkIsKeptPerMonth()
{
    // Removes every remark of the site, so November starts empty and October has none to show.
    m_shell->exec("delete from gminpmemo where gimscode = " + kSiteSql);
    TfrmGmInput *w = open(2026, 11);
    QVERIFY(w);
    QCOMPARE(w->gimmemo1->toPlainText(), QString());
    // The remark holds single quotes, which must reach gminpmemo unchanged.
    w->gimmemo1->setPlainText(QStringLiteral("자재비 단가 'A' 확인"));
    w->period->setPeriod(2026, 10);
    w->btnExe->click(); // the remark of November is kept before October is read
    QCOMPARE(scalar("select gimmemo1 from gminpmemo where gimscode = " + kSiteSql +
                    " and gimdate = '20261101'"),
             std::string("자재비 단가 'A' 확인"));
    // October has no remark after the delete, so the box is empty.
    QCOMPARE(w->gimmemo1->toPlainText(), QString());
}

void TestGmInput::aggregationNetOfVat_data()
{
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("net");
    // 1100000 / 1.1 = 1000000 exactly; 1000001 / 1.1 = 909091.8…, cut toward zero to 909091.
    QTest::addRow("even") << "1100000" << "1000000";
    QTest::addRow("cut toward zero") << "1000001" << "909091";
}

void TestGmInput::aggregationNetOfVat()
{
    QFETCH(QString, gross);
    QFETCH(QString, net);
    // A single M001 input of the gross amount for the month, and every input line set to 7, so
    // items the aggregation does not touch still read 7.
    m_shell->exec("delete from gmjjinput where cjscode = " + kSiteSql + " and cjdate = '20261001'");
    m_shell->exec("insert into gmjjinput (cjmid, cjdate, cjscode, cjccode, cjkumk) values "
                  "('QVDEMO', '20261001', " + kSiteSql + ", 'M001', " + gross.toStdString() + ")");
    m_shell->exec("update gminpd set idkumkr = 7 where idscode = " + kSiteSql +
                  " and iddate = '20261001'");
    TfrmGmInput *w = open(2026, 10);
    QVERIFY(w);
    w->btnAgg->click();
    QVERIFY(w->aggregation->isVisible());
    QCOMPARE(w->aggregation->lblTitle->text(), TfrmGmInput::kAggregationTitle);
    w->aggBoxes.at(2)->setChecked(true); // 자재비
    w->aggBoxes.at(5)->setChecked(true); // 경비(경리부)
    w->aggregation->btnRun->click();
    QVERIFY(w->aggregation->isVisible()); // open until cancelled
    const auto line = [this](const char *item) {
        return scalar("select idkumkr from gminpd where idscode = " + kSiteSql +
                      " and iddate = '20261001' and idiscode = '" + item + "'");
    };
    // Each material item gets the sum net of VAT (the demo links all three to '03').
    for (const char *item : {"101", "102", "103"})
        QCOMPARE(QString::fromStdString(line(item)), net);
    // Item 501 takes the month's wmykum sum from workmon and item 504 its wmgkum sum.
    QCOMPARE(line("501"), scalar("select sum(wmykum) from workmon where wmscode = " + kSiteSql +
                                 " and wmnal = '20261001'"));
    QCOMPARE(line("504"), scalar("select sum(wmgkum) from workmon where wmscode = " + kSiteSql +
                                 " and wmnal = '20261001'"));
    // Unticked boxes leave their items.
    QCOMPARE(line("201"), std::string("7"));
    // The list shows what was stored.
    QVERIFY(w->cdsGmInptD->locate("idiscode", "101"));
    // The grid rereads after the run and shows the stored net amount.
    QCOMPARE(w->cdsGmInptD->fieldByName("idkumkr").asDecimal().toPlainString(), net);
    w->aggregation->btnCancel->click();
    QVERIFY(!w->aggregation->isVisible());
    // After cancelling, the panel closes and the window is editable again.
    QVERIFY(w->isEditable());
}

void TestGmInput::aggregationWithNothingTickedOnlyReads()
{
    // md5 over all gminpd rows sorted as text, a fingerprint that changes if any row does;
    // string_agg and md5 are PostgreSQL functions.
    const std::string before = scalar("select md5(string_agg(t::text, ';' order by t::text)) "
                                      "from gminpd t");
    TfrmGmInput *w = open(2026, 10);
    QVERIFY(w);
    w->btnAgg->click();
    {
        PromptScript prompts; // no question, no message
        w->aggregation->btnRun->click();
    }
    QCOMPARE(scalar("select md5(string_agg(t::text, ';' order by t::text)) from gminpd t"),
             before);
    QVERIFY(w->cdsGmInptD->recordCount() > 0);
}

void TestGmInput::readOnlyRight()
{
    // Any earlier menulimit row for CHOIMJ is deleted first, so the window sees only the inserted
    // limit '1'.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmInput'");
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmInput', '1')");
    TfrmGmInput *w = open(2026, 10, QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    // With that limit the query still loads rows, but the grid, rates and remark are read-only and
    // aggregation is disabled.
    QVERIFY(w->hasReadOnlyRight());
    QVERIFY(w->cdsGmInptD->recordCount() > 0);
    QVERIFY(w->dgrdGmInptD->isReadOnly());
    QVERIFY(!w->btnAgg->isEnabled());
    QVERIFY(w->imsn1->isReadOnly());
    QVERIFY(w->gimmemo1->isReadOnly());
}

void TestGmInput::printsTheComparisonWithItsRemark()
{
    TfrmGmInput *w = open(2026, 9);
    QVERIFY(w);
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 09월 현장별 투입금액 대비표"));
    const reports::ReportLayout layout =
        reports::ReportRegistry::instance().create("GMQ61010", w->reportContext().arguments());
    const reports::PageModel model =
        reports::layoutReport(layout, {w->reportTitle(), {}, {}, QStringLiteral("20261115")});
    QStringList names;
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(QStringLiteral("isname")))
            names << item->text();
    // One isname per grid row, the grand total last.
    QCOMPARE(names.size(), w->cdsGmInptD->recordCount());
    QCOMPARE(names.last(), QStringLiteral("총합계"));
    // The remark prints on the last page and must match the window's text.
    const reports::PageItem *memo = model.pages.last().find(QStringLiteral("gimmemo1"));
    QVERIFY(memo);
    QCOMPARE(memo->text(), w->gimmemo1->toPlainText());
    QVERIFY(!memo->text().isEmpty()); // the demo remarks every third month
    // The page-one figure must show the same formatted text as the window.
    QCOMPARE(model.pages.first().find(QStringLiteral("qrl_tidkumkr"))->text(),
             w->figure("tidkumkr")->text());
    // On paper.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GMQ61010.pdf"));
    QString error;
    QVERIFY2(reports::ReportPainter::writePdf(model, path, &error), qPrintable(error));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF-"));
}

void TestGmInput::rates_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("text");
    // 2 / 3 is 66.66…%, cut to one decimal as 66.6%; a zero base or a zero value gives empty text;
    // 15 / 10 gives 150% with no decimal.
    QTest::addRow("cut toward zero") << "2" << "3" << "66.6%";
    QTest::addRow("no base") << "5" << "0" << "";
    QTest::addRow("zero") << "0" << "10" << "";
    QTest::addRow("over") << "15" << "10" << "150%";
}

void TestGmInput::rates()
{
    QFETCH(QString, value);
    QFETCH(QString, base);
    QFETCH(QString, text);
    // Every data row holds a valid number, so both fromString results are dereferenced directly.
    QCOMPARE(TfrmGmInput::rateText(*Decimal::fromString(value), *Decimal::fromString(base)), text);
}

QTEST_MAIN(TestGmInput)
#include "tst_gminput.moc"
