/*
 * Lists a month's equipment and outsourcing claims grouped by site, kind and supplier, with one
 * grand-total row, and lets two figures of each single-line row be typed. The constructor wires
 * the parts together: listCommand feeds the list, and calculated fields derive the amounts to pay.
 * The row painter locks rows that merge several work names, and writeLine stores an edit on its
 * claim line and then reads the list again. Print and Excel both use the rows already in the list,
 * and both check the filters against the last search.
 */
#include "TfrmGmJangDem1.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "Equipment.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"
#include "StatementList.h"
#include "equipment/EquipmentReports.h"

namespace qx::modules {

using data::RecordSet;
using data::Sql;
using namespace equipment;

namespace {

GridColumn column(const char *field, const char *title, int width)
{
    return GridColumn::of(QString::fromLatin1(field), QString::fromUtf8(title), width, true);
}

} // namespace

TfrmGmJangDem1::TfrmGmJangDem1(WorkContext &context, QWidget *parent)
    : ReportListWindow(context, QStringLiteral("TfrmGmJangDem1"), parent)
{
    setWindowTitle(kCaption);
    followClaimRight(*this);
    setOrders({{QStringLiteral("업체구분순"), QStringLiteral("jdgubn;jdccode;cname;jdscode;sname"),
                QString()},
               {QStringLiteral("코드순"), QStringLiteral("jdccode;cname;jdscode;sname"), QString()},
               {QStringLiteral("명칭순"), QStringLiteral("cname;jdccode;sname;jdscode"),
                QString()}});

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdsGmJangDem1");
    rows.provider = QStringLiteral("dstpGmJangDem1");
    rows.grid = QStringLiteral("dgrdGmJangDem1");
    rows.columns = {column("calccname", "업체명", 130),  column("calcsname", "현장명", 170),
                    column("calcpremi", "전회 미지급액", 100),
                    column("jddemkumk", "금회 청구금액", 100),
                    column("calcsum", "금액", 100),      column("jdprekumk", "기지급", 100),
                    column("jdgongkumk", "공제금액", 100), column("jdyoukumk", "유보금액", 100),
                    column("calcsumtt", "합계금액", 100), column("jdbigo", "비고", 160)};
    // Every column except the remark and the text columns ending in "name" (calccname, calcsname)
    // gets the amount format, so calcpremi, calcsum and the other figures show as money.
    for (const GridColumn &c : rows.columns)
        if (c.fieldName != u"jdbigo" && !c.fieldName.endsWith(u"name"))
            rows.formats.insert(c.fieldName, kAmount);
    // silkumk is read by the query but has no grid column; it still gets the amount format.
    rows.formats.insert(QStringLiteral("silkumk"), kAmount);
    setList(rows, [this] { return listCommand(); });
    // cdsGmJangDem1 is a second name for the list record set; both point to the same object.
    cdsGmJangDem1 = list;
    deriveStatementFigures(*list);
    // The two totals must exist as calculated fields before the calculation handler below writes
    // to them.
    for (const char *name : {"calcsum", "calcsumtt"})
        list->addField(QString::fromLatin1(name), data::FieldType::Numeric,
                       data::FieldKind::Calculated);
    list->setOnCalcFields([calc = list](RecordSet &rs) {
        Q_UNUSED(calc);
        // The statement's texts and figures, then what this list adds: the amount to pay
        // before and after the deductions.
        computeClaimFigures(rs);
        // Worked example: calcpremi 100 and jddemkumk 500 give calcsum 600; with jdprekumk 50,
        // jdgongkumk 20 and jdyoukumk 30, calcsumtt is 600 − 100 = 500.
        const Decimal sum = rs.fieldByName(QStringLiteral("calcpremi")).asDecimal() +
                            rs.fieldByName(QStringLiteral("jddemkumk")).asDecimal();
        rs.fieldByName(QStringLiteral("calcsum")).setAsDecimal(sum);
        rs.fieldByName(QStringLiteral("calcsumtt"))
            .setAsDecimal(sum - (rs.fieldByName(QStringLiteral("jdprekumk")).asDecimal() +
                                 rs.fieldByName(QStringLiteral("jdgongkumk")).asDecimal() +
                                 rs.fieldByName(QStringLiteral("jdyoukumk")).asDecimal()));
        // Any row that is not a claim line (the grand total) shows "합계" as its site, with a blank
        // supplier and kind.
        const bool total = rowKindOf(rs) != RowKind::Line;
        rs.fieldByName(QStringLiteral("calcsname"))
            .setAsString(total ? QStringLiteral("합계") : rs.fieldByName(QStringLiteral("sname")).asString());
        rs.fieldByName(QStringLiteral("calccname"))
            .setAsString(total ? QString() : rs.fieldByName(QStringLiteral("cname")).asString());
        rs.fieldByName(QStringLiteral("calcname"))
            .setAsString(total ? QString() : kindName(rs.fieldByName(QStringLiteral("jdgubn")).asString()));
    });
    // A row adding several work names together belongs to several claim lines: not typed.
    grid->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        paintStatementRow(row, style);
        // nlines is the count of claim lines merged into the row, so a value above 1 means there
        // is no single line to write to.
        if (row.fieldByName(QStringLiteral("nlines")).asInteger() > 1)
            style.readOnly = true;
    });
    // Only these two columns accept typing; each finished edit goes through writeLine with the
    // record set positioned on the edited row.
    setEditableColumns({QStringLiteral("jdgongkumk"), QStringLiteral("jdbigo")},
                       [this](RecordSet &rs) { writeLine(rs); });

    setPrint(
        QStringLiteral("55010"), QStringLiteral("장비 외주공사비 청구 금액"),
        reports::TfrmGMQ55010::code, [this] { return reportTitle(); },
        [this] {
            // The report gets the rows as they stand in the list, calculated fields included,
            // rather than from a fresh read.
            reports::ReportArguments a;
            a.data = ReportRowsOf(*list);
            return a;
        });
    print->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    setExcel([this] { return excelBaseName(); });
    excel->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    resize(1150, 600);
    start();
}

// The union adds one row per member and month with site 'ZZZZZZZZZZ', kind 'Z', supplier 'ZZZZ'
// and an empty work name and remark, summing every line. Because the first branch is select * from
// l, claimLinesOfMonth must return its columns in exactly this order. The outer grouping leaves
// out the work name, so the lines of one supplier at one site and kind merge into one row.
// count(*) becomes nlines, and max(jdbigo) keeps one of their remarks.
Sql TfrmGmJangDem1::listCommand() const
{
    // paid adds jdprekumk, jdgongkumk and the eleven slots jdkumk0 to jdkumk10; silkumk is its sum
    // over the lines merged into each row.
    QString paid = QStringLiteral("u.jdprekumk + u.jdgongkumk + u.jdkumk0");
    for (int i = 1; i <= 10; ++i)
        paid += QStringLiteral(" + u.jdkumk%1").arg(i);
    // The lines without their work names, and the grand total.
    return bound(Sql(
        QStringLiteral("with l as (") + claimLinesOfMonth(false) +
        QStringLiteral(") select u.jdmid, u.jdddate, u.jdscode, u.jdgubn, u.jdccode, c.cname, "
                       "s.sname, ") +
        statementSums(QStringLiteral("u")) +
        QStringLiteral(", max(u.jdbigo)::varchar(255) jdbigo, sum(") + paid +
        QStringLiteral(")::numeric silkumk, count(*)::numeric nlines, "
                       "max(u.jdgong)::varchar(100) jdgong "
                       "  from (select * from l union all "
                       "        select jdmid, jdddate, 'ZZZZZZZZZZ'::varchar(10), 'Z'::varchar(1), "
                       "               'ZZZZ'::varchar(4), ''::varchar(100), ''::varchar(255), ") +
        statementSums(QStringLiteral("l")) +
        QStringLiteral(" from l group by jdmid, jdddate) u "
                       "  left outer join customer c on c.member_mid = u.jdmid "
                       "                            and c.ccode = u.jdccode "
                       "  left outer join site s on s.member_mid = u.jdmid "
                       "                        and s.scode = u.jdscode "
                       " group by u.jdmid, u.jdddate, u.jdscode, u.jdgubn, u.jdccode, c.cname, "
                       "          s.sname "
                       " order by u.jdscode, u.jdgubn, u.jdccode")));
}

QString TfrmGmJangDem1::reportTitle() const
{
    return periodText() + QStringLiteral("월 장비 외주공사비 청구 금액");
}

QString TfrmGmJangDem1::excelBaseName() const
{
    return periodText() + QStringLiteral("월_장비외주공사비 청구금액1");
}

void TfrmGmJangDem1::writeLine(RecordSet &rs)
{
    // Total rows are refused by throwing data::Abort, so nothing is written.
    if (rowKindOf(rs) != RowKind::Line)
        throw data::Abort();
    // A merged row's figures cannot be split back over its lines, so the user is shown
    // kSeveralWorks and the edit is dropped.
    if (rs.fieldByName(QStringLiteral("nlines")).asInteger() > 1) {
        MsgBox(kSeveralWorks, kCaption, mbOk);
        throw data::Abort();
    }
    // writeClaimLine returns false when the write is refused; the edit is then dropped the same
    // way.
    if (!writeClaimLine(*this, rs, {QStringLiteral("jdgongkumk"), QStringLiteral("jdbigo")},
                        kCaption))
        throw data::Abort();
    // After a successful write the list is read again, so the calculated fields and the grand
    // total reflect the stored line.
    rereadKeepingRow(*this, rs);
}

} // namespace qx::modules
