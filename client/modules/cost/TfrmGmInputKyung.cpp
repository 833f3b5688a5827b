/*
 * Shows the month's site-expense inputs as a read-only cross table. CrossTabWindow gets one column
 * per item from the member's class "03" items. listCommand pivots gminpd into one sum per item
 * column plus "hap", and binds each item's code. A second copy of every line, grouped under scode
 * 'ZZZZ', becomes the "합계" row; the row painter shades that row. The print and the spreadsheet
 * take their rows from the list as it is shown.
 */
#include "TfrmGmInputKyung.h"

#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"

#include <QApplication>
#include <QPalette>

namespace qx::modules {

using data::Sql;

namespace {

const QString kAmount = QStringLiteral("###,###,###,###");

GridColumn column(const char *field, const QString &title, int width)
{
    return GridColumn::of(QString::fromLatin1(field), title, width, true);
}

} // namespace

TfrmGmInputKyung::TfrmGmInputKyung(WorkContext &context, QWidget *parent)
    : CrossTabWindow(context, QStringLiteral("TfrmGmInputKyung"), parent)
{
    setWindowTitle(kCaption);
    // The total row stays last whichever way the sites are ordered.
    setOrders({{QStringLiteral("코드순"), QStringLiteral("gubun;idscode;sname"), QString()},
               {QStringLiteral("명칭순"), QStringLiteral("gubun;sname;idscode"), QString()}});
    const QList<GridColumn> leading{column("idscode", QStringLiteral("현장코드"), 70),
                                    column("sname", QStringLiteral("현장명"), 120),
                                    column("smanager", QStringLiteral("소장"), 80)};
    // The cross columns come from the item query: the item code and title are its fields, each
    // column is 105 wide and formatted as an amount, the field names are built on the prefix
    // "kum", and the "hap" column follows them.
    setCrossColumns(
        [this] {
            return bound(Sql("select gms.iscode, gms.isname from gmitemb gmb, gmitems gms "
                             " where gmb.ibmid = :mid and gms.ismid = gmb.ibmid "
                             "   and gmb.ibcode = gms.ircode and gmb.ibrcode = '03' "
                             " order by iscode"));
        },
        QStringLiteral("iscode"), QStringLiteral("isname"), leading,
        {column("hap", QStringLiteral("합계"), 120)}, 105, QStringLiteral("kum"), kAmount);

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdstGmInputKyung");
    rows.provider = QStringLiteral("dstpGmInputKyung");
    rows.grid = QStringLiteral("dgrdInputKyung");
    rows.columns = leading;
    rows.formats = {{QStringLiteral("hap"), kAmount}};
    rows.textColumns = {QStringLiteral("idscode")};
    // setList opens the window's list, which is also kept under the record-set name
    // cdstGmInputKyung.
    setList(rows, [this] { return listCommand(); });
    cdstGmInputKyung = list;
    // The total row in silver, its text black.
    grid->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        if (row.value(QStringLiteral("gubun")).toString() == u"ZZZ") {
            style.background = QColor(0xC0, 0xC0, 0xC0);
            style.text = Qt::black;
        }
    });

    setPrint(
        QStringLiteral("61020"), QStringLiteral("현장별 현장경비 투입현황"),
        reports::TfrmGMQ61020::code, [this] { return reportTitle(); },
        [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });
    resize(900, 520);
    start();
}

// With two items, the select gets "sum(case when a.idiscode = :item1 …) <crossField(0)>" and the
// same for :item2, and "hap" sums every line whose idiscode is in (:item1, :item2). The :itemN
// placeholders are bound once the full text is built.
Sql TfrmGmInputKyung::listCommand() const
{
    // One sum per item, the item's code bound; "합계" over every item listed.
    QString sums;
    QStringList all;
    for (int i = 0; i < crossColumns().size(); ++i) {
        sums += QStringLiteral(", sum(case when a.idiscode = :item%1 then coalesce(a.idkumkr, 0) "
                               "else 0 end)::numeric %2")
                    .arg(i + 1)
                    .arg(crossField(i));
        all << QStringLiteral(":item%1").arg(i + 1);
    }
    // Each line is read twice: once under its own site with gubun '', and once under 'ZZZZ' with
    // gubun 'ZZZ'. Grouping on scode then gives one row per site plus one row over every site. For
    // 'ZZZZ' the code shows as '' and the name as '합계'. The left join finds no site for 'ZZZZ', so
    // the total row's manager is null.
    Sql sql(QStringLiteral(
                "select a.mid, (case when a.scode = 'ZZZZ' then '' else a.scode end)::varchar(10) "
                "       idscode, s.smanager, "
                "       (case when a.scode = 'ZZZZ' then '합계' else s.sname end)::varchar(50) "
                "       sname, a.iddate, a.gubun") +
            sums + QStringLiteral(", sum(case when a.idiscode in (") +
            all.join(QStringLiteral(", ")) +
            QStringLiteral(") then coalesce(a.idkumkr, 0) else 0 end)::numeric hap "
                           "  from (select idmid mid, idscode scode, iddate, idiscode, idkumkr, "
                           "               ''::varchar(3) gubun "
                           "          from gminpd where idmid = :mid "
                           "           and idsucode = '##########' and iddate = :month "
                           "        union all "
                           "        select idmid, 'ZZZZ', iddate, idiscode, idkumkr, 'ZZZ' "
                           "          from gminpd where idmid = :mid "
                           "           and idsucode = '##########' and iddate = :month) a "
                           "  left outer join site s on s.member_mid = a.mid "
                           "                        and s.scode = a.scode "
                           " group by a.mid, a.scode, s.sname, a.iddate, s.smanager, a.gubun "
                           " order by a.mid, s.sname, a.iddate, s.smanager, a.gubun"));
    // The item codes are bound in the order the placeholders were numbered, so :itemN and
    // crossField(N-1) always name the same item.
    for (int i = 0; i < crossColumns().size(); ++i)
        sql.bind(QStringLiteral("item%1").arg(i + 1), crossColumns().at(i).code);
    return bound(sql);
}

QString TfrmGmInputKyung::reportTitle() const
{
    return reports::TfrmGMQ61020::title(period->year(), period->month());
}

QString TfrmGmInputKyung::excelBaseName() const
{
    // mid(4, 2) takes the two month characters of the yyyymm text, so the month keeps its leading
    // zero ("03월"), while the year is printed from the number.
    return QString::number(period->year()) + QStringLiteral("년 ") + period->yyyymm().mid(4, 2) +
           QStringLiteral("월_현장별 현장경비투입현황");
}

reports::GMQ61020Context TfrmGmInputKyung::reportContext() const
{
    reports::GMQ61020Context c;
    // The item titles are listed in column order, which is the order of the kum fields in the
    // rows.
    for (const CrossColumn &item : crossColumns())
        c.itemTitles << item.title;
    c.rows = ReportRowsOf(*list);
    return c;
}

} // namespace qx::modules
