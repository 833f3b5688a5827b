/*
 * Builds the per-supplier claim list window. The constructor registers the sort orders, grid
 * columns, amount formats, footer totals, the print job and a hidden grid for the spreadsheet,
 * then calls start(). listCommand groups the claim lines per member, date and supplier, and an
 * outer select derives the balance and the actual payment. Printing hands the list's rows to the
 * report. The spreadsheet button is rewired to saveExcel, which runs the stale check, refuses an
 * inactive or empty list, rebuilds the hidden record set with a total row through fillExcelRows,
 * and then runs the export.
 */
#include "TfrmGmJJInDemInq.h"

#include "CommonProcs.h"
#include "ExcelExport.h"
#include "MaterialSql.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"
#include "material/MaterialReports.h"

#include <QComboBox>
#include <QPushButton>

namespace qx::modules {

using data::FieldType;
using data::Sql;

namespace {

// Display mask shared by the grid's amount columns and by every amount field of the spreadsheet
// rows.
const QString kAmount = QStringLiteral("###,###,###,###");

} // namespace

// Nineteen amount fields: the eight amounts shown in the grid, plus cjdkumk0 through cjdkumk10
// from listCommand's payments loop. The grid shows only eight of them, but all nineteen get the
// format and go into the spreadsheet rows.
const QStringList TfrmGmJJInDemInq::kAmountFields = {
    QStringLiteral("cjkumk"),     QStringLiteral("cjkumk1"),     QStringLiteral("cjsum"),
    QStringLiteral("cjdprekumk"), QStringLiteral("cjdgongkumk"), QStringLiteral("cjdyoukumk"),
    QStringLiteral("calcjan"),    QStringLiteral("calcsil"),     QStringLiteral("cjdkumk0"),
    QStringLiteral("cjdkumk1"),   QStringLiteral("cjdkumk2"),    QStringLiteral("cjdkumk3"),
    QStringLiteral("cjdkumk4"),   QStringLiteral("cjdkumk5"),    QStringLiteral("cjdkumk6"),
    QStringLiteral("cjdkumk7"),   QStringLiteral("cjdkumk8"),    QStringLiteral("cjdkumk9"),
    QStringLiteral("cjdkumk10")};

TfrmGmJJInDemInq::TfrmGmJJInDemInq(WorkContext &context, QWidget *parent)
    : ReportListWindow(context, QStringLiteral("TfrmGmJJInDemInq"), parent)
{
    setWindowTitle(kCaption);
    // Each order gives a caption, the index field list and an ORDER BY clause. The query's own
    // final order by matches the first entry, 분류순.
    setOrders({{QStringLiteral("분류순"), QStringLiteral("cjtype;cjdccode;cname"),
                QStringLiteral(" order by cjtype, cjdccode, cname")},
               {QStringLiteral("코드순"), QStringLiteral("cjdccode;cname"),
                QStringLiteral(" order by cjdccode, cname")},
               {QStringLiteral("명칭순"), QStringLiteral("cname;cjdccode"),
                QStringLiteral(" order by cname, cjdccode")}});
    setSearchBox();

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdsGmJJInDemInq");
    rows.provider = QStringLiteral("dstpGmJJInDemInp");
    rows.grid = QStringLiteral("dgrdGmJJInDemInq");
    rows.columns = {
        GridColumn::of(QStringLiteral("cjtype"), QStringLiteral("분류"), 35, true),
        GridColumn::of(QStringLiteral("cjdccode"), QStringLiteral("코드"), 50, true),
        GridColumn::of(QStringLiteral("cname"), QStringLiteral("업체명"), 120, true),
        GridColumn::of(QStringLiteral("cjkumk"), QStringLiteral("전월미지급"), 95, true),
        GridColumn::of(QStringLiteral("cjkumk1"), QStringLiteral("금회금액"), 95, true),
        GridColumn::of(QStringLiteral("cjsum"), QStringLiteral("합계"), 95, true),
        GridColumn::of(QStringLiteral("cjdprekumk"), QStringLiteral("기지급액"), 95, true),
        GridColumn::of(QStringLiteral("cjdgongkumk"), QStringLiteral("공제금액"), 85, true),
        GridColumn::of(QStringLiteral("cjdyoukumk"), QStringLiteral("유보금액"), 85, true),
        GridColumn::of(QStringLiteral("calcjan"), QStringLiteral("잔액"), 95, true),
        GridColumn::of(QStringLiteral("calcsil"), QStringLiteral("실지급액"), 95, true),
        GridColumn::of(QStringLiteral("cjdbigo"), QStringLiteral("비고"), 100, true)};
    // Formats are set for all nineteen fields, including the payment columns that have no grid
    // column.
    for (const QString &f : kAmountFields)
        rows.formats.insert(f, kAmount);
    rows.textColumns = {QStringLiteral("cjdccode")};
    setList(rows, [this] { return listCommand(); });
    cdsGmJJInDemInq = list;

    addTotalCaption(QStringLiteral("합계"));
    // Footer totals cover only the eight amounts shown in the grid; each edit is named edtSum_
    // followed by its field name.
    for (const char *f : {"cjkumk", "cjkumk1", "cjsum", "cjdprekumk", "cjdgongkumk", "cjdyoukumk",
                          "calcjan", "calcsil"})
        addTotal(QStringLiteral("edtSum_") + QString::fromLatin1(f), QString::fromLatin1(f));

    setPrint(
        QStringLiteral("52010"), QStringLiteral("자재비 청구"), reports::TfrmGMQ52010::code,
        [this] { return reportTitle(); },
        [this] {
            reports::ReportArguments a;
            a.data = ReportRowsOf(*cdsGmJJInDemInq);
            return a;
        });
    // Printing runs the same stale-filter check that saveExcel runs before exporting.
    print->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);

    // The spreadsheet's rows: those on screen and their total row, made here.
    cdsGmJJInDemInqExcell = new data::RecordSet(QStringLiteral("cdsGmJJInDemInqExcell"), this);
    // The hidden grid is what the export reads, so the spreadsheet holds the rows built by
    // fillExcelRows and not the visible grid.
    dgrdExcell = new RecordSetGrid(this);
    dgrdExcell->setObjectName(QStringLiteral("dgrdExcell"));
    dgrdExcell->hide();
    setExcel([this] { return excelBaseName(); });
    excel->setGrid(dgrdExcell);
    // Dropping the button's connections to this window means a click runs only saveExcel, which
    // builds the total row before exporting.
    btnExcel->disconnect(this);
    connect(btnExcel, &QPushButton::clicked, this, [this] { guarded([this] { saveExcel(); }); });
    resize(1150, 560);
    start();
}

Sql TfrmGmJJInDemInq::listCommand() const
{
    // Per slot 1 to 10, the date and kind are taken with max over the supplier's lines, so each
    // group gets one value. For example, i = 3 yields "max(l.cjddate3)::varchar(8) cjddate3,
    // max(l.cjdgubn3)::varchar(1) cjdgubn3, ".
    QString slotSums;
    for (int i = 1; i <= 10; ++i)
        slotSums += QStringLiteral("max(l.cjddate%1)::varchar(8) cjddate%1, "
                                   "max(l.cjdgubn%1)::varchar(1) cjdgubn%1, ")
                        .arg(i);
    QString payments;
    // Slots 0 to 10 are summed, with a null amount counted as 0.
    for (int i = 0; i <= 10; ++i)
        payments += QStringLiteral("sum(coalesce(l.cjdkumk%1, 0))::numeric cjdkumk%1, ").arg(i);
    // calcjan is cjsum less prior payments, deductions and retention. For example, 1,000,000 −
    // 200,000 − 50,000 − 50,000 gives 700,000. calcsil further subtracts cjdkumk0 and the
    // expression built by material::paymentsSum. The left outer joins keep lines whose supplier
    // has no customer or option row.
    return bound(
        Sql(QStringLiteral(
                "select s.*, "
                "       (s.cjsum - s.cjdprekumk - s.cjdgongkumk - s.cjdyoukumk)::numeric "
                "       calcjan, "
                "       (s.cjsum - s.cjdprekumk - s.cjdgongkumk - s.cjdyoukumk - s.cjdkumk0 - ") +
            material::paymentsSum(QStringLiteral("s.")) +
            QStringLiteral(
                ")::numeric calcsil "
                "  from (select l.cjmid, l.cjddate, l.cjdccode, ''::varchar(10) cjdscode, ") +
            slotSums +
            QStringLiteral("               c.cname::varchar(100) cname, "
                           "               coalesce(p.dumy3, '')::varchar(2) cjtype, "
                           "               max(l.cjdbigo)::varchar(255) cjdbigo, "
                           "               sum(coalesce(l.cjdprekumk, 0))::numeric cjdprekumk, "
                           "               sum(coalesce(l.cjdgongkumk, 0))::numeric cjdgongkumk, "
                           "               sum(coalesce(l.cjdyoukumk, 0))::numeric cjdyoukumk, ") +
            payments +
            QStringLiteral(
                "               sum(coalesce(l.cjkumk, 0))::numeric cjkumk, "
                "               sum(coalesce(l.cjkumk1, 0))::numeric cjkumk1, "
                "               sum(coalesce(l.cjkumk, 0) + coalesce(l.cjkumk1, 0))::numeric "
                "               cjsum "
                "          from ") +
            material::claimLines() +
            QStringLiteral(" l "
                           "          left outer join customer c "
                           "            on c.member_mid = l.cjmid and c.ccode = l.cjdccode "
                           "          left outer join customeroption p "
                           "            on p.member_mid = l.cjmid and p.ccode = l.cjdccode "
                           "         group by l.cjmid, l.cjddate, l.cjdccode, c.cname, p.dumy3) s "
                           " order by cjtype, cjdccode, cname")));
}

QString TfrmGmJJInDemInq::reportTitle() const
{
    // The report title comes from the period's year and month only.
    return reports::TfrmGMQ52010::title(period->year(), period->month());
}

QString TfrmGmJJInDemInq::excelBaseName() const
{
    return periodText() + QStringLiteral("월_거래처별 자재비 청구");
}

void TfrmGmJJInDemInq::fillExcelRows()
{
    static const QStringList texts = {QStringLiteral("cjtype"), QStringLiteral("cjdccode"),
                                      QStringLiteral("cname"), QStringLiteral("cjdbigo")};
    // Closing and redefining the fields on every save means each export starts from an empty set
    // with the current list's rows.
    data::RecordSet &out = *cdsGmJJInDemInqExcell;
    out.close();
    for (const QString &f : texts)
        out.addField(f, FieldType::Text);
    for (const QString &f : kAmountFields)
        out.addField(f, FieldType::Numeric);
    out.createDataSet();
    for (const QString &f : kAmountFields)
        out.fieldByName(f).setDisplayFormat(kAmount);
    // Running sums per amount field, taken from the same row values written to the spreadsheet, so
    // the total row matches the rows above it.
    QHash<QString, Decimal> totals;
    for (int r = 0; r < list->recordCount(); ++r) {
        const data::Record row = list->record(r);
        out.append();
        for (const QString &f : texts)
            out.fieldByName(f).setAsString(row.fieldByName(f).asString());
        for (const QString &f : kAmountFields) {
            const Decimal v = row.fieldByName(f).asDecimal();
            out.fieldByName(f).setAsDecimal(v);
            totals[f] += v;
        }
        out.post();
    }
    out.append();
    out.fieldByName(QStringLiteral("cjtype")).setAsString(QStringLiteral("ZZ"));
    out.fieldByName(QStringLiteral("cjdccode")).setAsString(QStringLiteral("ZZZZ"));
    out.fieldByName(QStringLiteral("cname")).setAsString(QStringLiteral("합계"));
    for (const QString &f : kAmountFields)
        out.fieldByName(f).setAsDecimal(totals.value(f));
    out.post();
    // The order chosen; the total row sorts last under the first order.
    out.setIndexFieldNames(list->indexFieldNames().isEmpty()
                               ? QStringLiteral("cjtype;cjdccode;cname")
                               : list->indexFieldNames());
    // The on-screen columns are copied, so the spreadsheet has the same columns, captions and
    // widths as the visible grid.
    dgrdExcell->setColumns(grid->columns());
    dgrdExcell->setRecordSet(&out);
}

bool TfrmGmJJInDemInq::saveExcel()
{
    // A failed freshness check stops the export before any rows are built.
    if (!stale->ensureFresh(StaleFilterCheck::kPrintTextSpaced))
        return false;
    // An inactive or empty list exports nothing; the user gets kNothing and the method returns
    // false.
    if (!list->isActive() || list->isEmpty()) {
        MsgBox(kNothing, windowTitle(), mbOk);
        return false;
    }
    fillExcelRows();
    // The result is whatever the export reports, after the hidden grid has been refilled.
    return excel->run();
}

} // namespace qx::modules
