/*
 * Lists every claim line of a month with its work name, adding a subtotal per site and kind, a
 * total per site and a grand total, and lets three stored values of a line be typed. listCommand
 * builds the rows. Each edit goes through writeLine, which writes to that single line and then
 * reads the list again. Print and Excel use the rows already in the list.
 */
#include "TfrmGmJangDemSel.h"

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

TfrmGmJangDemSel::TfrmGmJangDemSel(WorkContext &context, QWidget *parent)
    : ReportListWindow(context, QStringLiteral("TfrmGmJangDemSel"), parent)
{
    setWindowTitle(kCaption);
    followClaimRight(*this);
    setOrders({{QStringLiteral("업체구분순"),
                QStringLiteral("jdscode;jdgubn;jdccode;sname;cname"), QString()},
               {QStringLiteral("코드순"), QStringLiteral("jdscode;sname;jdgubn;jdccode;cname"),
                QString()},
               {QStringLiteral("명칭순"), QStringLiteral("sname;jdscode;jdgubn;cname;jdccode"),
                QString()}});

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdsGmJangDemSel");
    rows.provider = QStringLiteral("dstpGmJangDemSel");
    rows.grid = QStringLiteral("dgrdGmJangDemSel");
    rows.columns = {column("calcsname", "현장명", 150),     column("calcname", "업체구분", 70),
                    column("calccname", "업체명", 120),     column("jdgong", "공종명", 140),
                    column("jakumk", "계약금액", 95),       column("prejddemkumk", "전회기성", 95),
                    column("jddemkumk", "금회기성", 95),    column("calcdem", "기성누계", 95),
                    column("calcdemjan", "기성잔액", 95),   column("calcjdtax", "계산서 누계", 95),
                    column("prekumk", "전회 지급누계", 95), column("calcpremi", "전회 미지급액", 95),
                    column("silkumk", "실제예정 지급금액", 95), column("jdbigo", "비고", 140),
                    column("jdyoukumk", "유보금액", 95)};
    rows.titleHeight = 30;
    // Every column gets the amount format except the remark, the work name and the text columns
    // whose names end in "name".
    for (const GridColumn &c : rows.columns)
        if (c.fieldName != u"jdbigo" && c.fieldName != u"jdgong" && !c.fieldName.endsWith(u"name"))
            rows.formats.insert(c.fieldName, kAmount);
    setList(rows, [this] { return listCommand(); });
    cdsGmJangDemSel = list;
    deriveStatementFigures(*list);
    grid->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        paintStatementRow(row, style);
    });
    // Only the stored amounts and the remark are editable; derived columns such as calcdem or
    // silkumk are not.
    setEditableColumns({QStringLiteral("jddemkumk"), QStringLiteral("jdbigo"),
                        QStringLiteral("jdyoukumk")},
                       [this](RecordSet &rs) { writeLine(rs); });

    setPrint(
        QStringLiteral("54010"), QStringLiteral("장비 외주공사비 현장별 기성청구서 및 대금 지급 현황"),
        reports::TfrmGMQ54010::code, [this] { return reportTitle(); },
        [this] {
            reports::ReportArguments a;
            a.data = ReportRowsOf(*list);
            return a;
        });
    print->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    setExcel([this] { return excelBaseName(); });
    excel->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    resize(1300, 600);
    start();
}

Sql TfrmGmJangDemSel::listCommand() const
{
    // total builds one union branch of totals. Site and kind are either kept columns or fixed
    // markers, the supplier is 'ZZZZ', and the work name and remark are empty. The amounts are
    // summed over the columns in group, and the branch's columns must line up with those of l.
    auto total = [&](const QString &site, const QString &kind, const QString &group) {
        return QStringLiteral(" union all select jdmid, jdddate, ") + site +
               QStringLiteral("::varchar(10), ") + kind +
               QStringLiteral("::varchar(1), 'ZZZZ'::varchar(4), ''::varchar(100), "
                              "''::varchar(255), ") +
               statementSums(QStringLiteral("l")) + QStringLiteral(" from l group by ") + group;
    };
    // paid adds the eleven slots jdkumk0 to jdkumk10, then jdprekumk and jdgongkumk; silkumk sums
    // it per row.
    QString paid = QStringLiteral("u.jdkumk0");
    for (int i = 1; i <= 10; ++i)
        paid += QStringLiteral(" + u.jdkumk%1").arg(i);
    paid += QStringLiteral(" + u.jdprekumk + u.jdgongkumk");
    // The three totals are per site and kind (kind kept), per site (kind 'Z') and over the month
    // (site 'ZZZZZZZZZZ', kind 'Z'). The outer grouping keeps the work name, so each claim line
    // stays its own row.
    return bound(Sql(
        QStringLiteral("with l as (") + claimLinesOfMonth(false) +
        QStringLiteral(") select u.jdmid, u.jdddate, u.jdscode, u.jdgubn, u.jdccode, c.cname, "
                       "s.sname, u.jdgong, ") +
        statementSums(QStringLiteral("u")) +
        QStringLiteral(", max(u.jdbigo)::varchar(255) jdbigo, sum(") + paid +
        QStringLiteral(")::numeric silkumk from (select * from l") +
        total(QStringLiteral("jdscode"), QStringLiteral("jdgubn"),
              QStringLiteral("jdmid, jdddate, jdscode, jdgubn")) +
        total(QStringLiteral("jdscode"), QStringLiteral("'Z'"),
              QStringLiteral("jdmid, jdddate, jdscode")) +
        total(QStringLiteral("'ZZZZZZZZZZ'"), QStringLiteral("'Z'"),
              QStringLiteral("jdmid, jdddate")) +
        QStringLiteral(") u left outer join customer c on c.member_mid = u.jdmid "
                       "                              and c.ccode = u.jdccode "
                       "  left outer join site s on s.member_mid = u.jdmid "
                       "                        and s.scode = u.jdscode "
                       " group by u.jdmid, u.jdddate, u.jdscode, u.jdgubn, u.jdccode, c.cname, "
                       "          s.sname, u.jdgong "
                       " order by u.jdscode, u.jdgubn, u.jdccode")));
}

QString TfrmGmJangDemSel::reportTitle() const
{
    return periodText() + QStringLiteral("월 장비 외주공사비 현장별 기성청구서 및 대금 지급 현황");
}

QString TfrmGmJangDemSel::excelBaseName() const
{
    return periodText() + QStringLiteral("월_장비외주공사비 기성청구대금지급");
}

void TfrmGmJangDemSel::writeLine(RecordSet &rs)
{
    // Subtotal and total rows are refused by throwing data::Abort, so no write happens.
    if (rowKindOf(rs) != RowKind::Line)
        throw data::Abort();
    // Lines here are never merged, so the row's key names exactly one claim line; a refused write
    // drops the edit the same way.
    if (!writeClaimLine(*this, rs,
                        {QStringLiteral("jddemkumk"), QStringLiteral("jdbigo"),
                         QStringLiteral("jdyoukumk")},
                        kCaption))
        throw data::Abort();
    // A successful write is followed by a fresh read, so the subtotals and totals take the new
    // value.
    rereadKeepingRow(*this, rs);
}

} // namespace qx::modules
