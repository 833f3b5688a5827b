/*
 * Shows a month's claims as a cross table. There is one row per site, kind and supplier plus a
 * grand total, a column of direct payments for each site of the month, and a column for each
 * payment slot in use. Each search first runs prepareSearch, which reads the slot titles into
 * m_payments and declares the site and trailing columns. listCommand and printCommand then both
 * build on rowSelect and bind one :siteN parameter per site column. Printing repeats the row query
 * once per page group into a separate record set, and reportContext hands those rows, the site
 * titles and the payment columns to the layout.
 */
#include "TfrmGmJangDem2.h"

#include "CommonProcs.h"
#include "Equipment.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "ReportRows.h"

#include <QComboBox>

namespace qx::modules {

using data::RecordSet;
using data::Sql;
using namespace equipment;

namespace {

GridColumn column(const QString &field, const QString &title, int width)
{
    return GridColumn::of(field, title, width, true);
}

// Entry i matches the i-th order given to setOrders; each must start with " order by gubn, " for
// printCommand's rewrite to apply.
const QStringList kPrintOrders = {QStringLiteral(" order by gubn, jdgubn, jdccode, cname "),
                                  QStringLiteral(" order by gubn, jdccode, cname "),
                                  QStringLiteral(" order by gubn, cname, jdccode ")};

} // namespace

TfrmGmJangDem2::TfrmGmJangDem2(WorkContext &context, QWidget *parent)
    : CrossTabWindow(context, QStringLiteral("TfrmGmJangDem2"), parent)
{
    setWindowTitle(kCaption);
    followClaimRight(*this);
    setOrders({{QStringLiteral("업체구분순"), QStringLiteral("jdgubn;jdccode;cname"), QString()},
               {QStringLiteral("코드순"), QStringLiteral("jdccode;cname"), QString()},
               {QStringLiteral("명칭순"), QStringLiteral("cname;jdccode"), QString()}});
    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdsGmJangDem2");
    rows.provider = QStringLiteral("dstpGmJangDem2");
    rows.grid = QStringLiteral("dgrdGmJangDem2");
    rows.formats = {{QStringLiteral("sumsum"), kAmount}, {QStringLiteral("jan"), kAmount}};
    // All eleven slots jdkumk0 to jdkumk10 get the amount format, whether or not they are shown as
    // columns.
    for (int i = 0; i <= 10; ++i)
        rows.formats.insert(QStringLiteral("jdkumk%1").arg(i), kAmount);
    setList(rows, [this] { return listCommand(); });
    cdsGmJangDem2 = list;
    // This record set is used only by reportContext for the print query, so the grid's list is
    // left as it is.
    cdsGmJangDem2P = new RecordSet(QStringLiteral("cdsGmJangDem2P"), this);
    cdsGmJangDem2P->setProviderName(QStringLiteral("dstpGmJangDem2F1"));
    // The grand total in silver.
    grid->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        paintStatementRow(row, style);
    });
    setPrint(
        QStringLiteral("56010"), QStringLiteral("장비 외주공사비 청구 금액"),
        reports::TfrmGMQ56010::code, [this] { return reportTitle(); },
        [this] { return reportContext().arguments(); });
    print->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    setExcel([this] { return excelBaseName(); });
    excel->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    resize(1200, 600);
    start();
}

// An 8-character date in yyyyMMdd becomes yyyy-MM-dd, kind "0" appends " 현금" and kind "1" appends
// " 어음". Any other length leaves the date out, and any other kind adds nothing. When both are left
// out the title is empty and the slot gets no column. With only kind "0" the title is " 현금", with
// a leading space.
QString TfrmGmJangDem2::paymentTitle(const QString &date, const QString &kind)
{
    QString title;
    if (date.trimmed().size() == 8)
        title = date.left(4) + u'-' + date.mid(4, 2) + u'-' + date.mid(6, 2);
    if (kind == u"0")
        title += QStringLiteral(" 현금");
    else if (kind == u"1")
        title += QStringLiteral(" 어음");
    return title;
}

bool TfrmGmJangDem2::prepareSearch()
{
    // The payment columns: the slots of the month's first line with a date or a kind.
    RecordSet first(QStringLiteral("cdsFirst"));
    // Only the first line in site, kind, supplier and work-name order decides the slots, so a slot
    // filled only on other lines gets no column.
    data::OpenRemote(connection(), first, QStringLiteral("dstpGmJangDem2F1"),
                     bound(Sql("select * from gmjangdem where jdmid = :mid and jdddate = :month "
                               " order by jdscode, jdgubn, jdccode, jdgong limit 1")));
    // m_payments is rebuilt on every search; if the read fails or the month has no lines it stays
    // empty, and only 잔액 and 비고 trail.
    m_payments.clear();
    for (int i = 1; i <= 10 && first.isActive() && !first.isEmpty(); ++i) {
        const QString title =
            paymentTitle(first.fieldByName(QStringLiteral("jddate%1").arg(i)).asString(),
                         first.fieldByName(QStringLiteral("jdgubn%1").arg(i)).asString().trimmed());
        if (!title.isEmpty())
            m_payments.append({QStringLiteral("jdkumk%1").arg(i), title});
    }
    QList<GridColumn> trailing;
    for (const auto &[field, title] : std::as_const(m_payments))
        trailing << column(field, title, 70);
    trailing << column(QStringLiteral("jan"), QStringLiteral("잔액"), 70)
             << column(QStringLiteral("jdbigo"), QStringLiteral("비고"), 100);
    // The sites are those of the month with a non-empty site code, ordered by code; each becomes a
    // 70-wide amount column. This order is also the order of :site1, :site2 and so on in rowSelect
    // and bindSites.
    setCrossColumns(
        [this] {
            return bound(Sql("select j.jdmid, j.jdddate, j.jdscode, s.sname from gmjangdem j "
                             "  left outer join site s on s.member_mid = j.jdmid "
                             "                        and s.scode = j.jdscode "
                             " where j.jdmid = :mid and j.jdddate = :month "
                             "   and coalesce(j.jdscode, '') <> '' "
                             " group by j.jdmid, j.jdddate, j.jdscode, s.sname order by j.jdscode"));
        },
        QStringLiteral("jdscode"), QStringLiteral("sname"),
        {column(QStringLiteral("cname"), QStringLiteral("업체명"), 100),
         column(QStringLiteral("sname"), QStringLiteral("현장명"), 100),
         column(QStringLiteral("sumsum"), QStringLiteral("합계"), 80)},
        trailing, 70, QStringLiteral("kum"), kAmount);
    // The base search runs only after the columns are set, since rowSelect reads crossColumns.
    return CrossTabWindow::prepareSearch();
}

QString TfrmGmJangDem2::rowSelect() const
{
    // Each line once under its site, kind and supplier and once more in the total; its direct
    // payment counts in the column of the site it belongs to.
    QString sites;
    QStringList kums;
    // Site column i uses parameter :site(i+1), matching bindSites; the same sum is kept in kums so
    // that jan can subtract it.
    for (int i = 0; i < crossColumns().size(); ++i) {
        sites += QStringLiteral(", sum(case when u.realsite = :site%1 then u.jdkumk0 else 0 end)"
                                "::numeric %2")
                     .arg(i + 1)
                     .arg(crossField(i));
        kums << QStringLiteral("sum(case when u.realsite = :site%1 then u.jdkumk0 else 0 end)")
                    .arg(i + 1);
    }
    QString payments;
    for (int i = 0; i <= 10; ++i)
        payments += QStringLiteral(", sum(u.jdkumk%1)::numeric jdkumk%1").arg(i);
    // sumsum is the claim less what was paid otherwise, deducted and retained: jddemkumk 1000 with
    // jdprekumk 200, jdgongkumk 50 and jdyoukumk 50 gives 700.
    const QString sumsum =
        QStringLiteral("(sum(u.jddemkumk) - (sum(u.jdprekumk) + sum(u.jdgongkumk) + "
                       "sum(u.jdyoukumk)))");
    // The second union branch copies every line as a grand-total row (site 'ZZZZZZZZZZ', kind 'Z',
    // supplier 'ZZZZ') but keeps its real site in realsite, so the total row's site columns still
    // split by site. Its select list must match l's columns plus realsite one for one, which
    // statementAmounts must keep. jan subtracts all site sums: 700 with direct payments of 300 and
    // 100 leaves 300, and with no site columns it subtracts 0.
    return QStringLiteral("with l as (") + claimLinesOfMonth(true) +
           QStringLiteral(") select u.jdmid, u.jdddate, u.jdscode, u.jdgubn, u.jdccode, "
                          "(case when u.jdscode = 'ZZZZZZZZZZ' then '합계' else c.cname end)"
                          "::varchar(40) cname, s.sname, max(u.jdbigo)::varchar(255) jdbigo") +
           sites + payments + QStringLiteral(", ") + sumsum + QStringLiteral("::numeric sumsum, (") +
           sumsum + QStringLiteral(" - (") +
           (kums.isEmpty() ? QStringLiteral("0") : kums.join(QStringLiteral(" + "))) +
           QStringLiteral("))::numeric jan "
                          "  from (select l.*, l.jdscode realsite from l union all "
                          "        select l.jdmid, l.jdddate, 'ZZZZZZZZZZ'::varchar(10), "
                          "               'Z'::varchar(1), 'ZZZZ'::varchar(4), l.jdgong, "
                          "               ''::varchar(255)") +
           [] {
               // The amount columns of l in order, each taken from the copied line.
               QString rest;
               for (const QString &f : statementAmounts())
                   rest += QStringLiteral(", l.") + f;
               return rest;
           }() +
           QStringLiteral(", l.jdscode from l) u "
                          "  left outer join customer c on c.member_mid = u.jdmid "
                          "                            and c.ccode = u.jdccode "
                          "  left outer join site s on s.member_mid = u.jdmid "
                          "                        and s.scode = u.jdscode "
                          " group by u.jdmid, u.jdddate, u.jdscode, u.jdgubn, u.jdccode, c.cname, "
                          "          s.sname ");
}

void TfrmGmJangDem2::bindSites(Sql &sql) const
{
    // Binds :site1 to :siteN to the site codes in column order; every query built by rowSelect
    // needs this before it runs.
    for (int i = 0; i < crossColumns().size(); ++i)
        sql.bind(QStringLiteral("site%1").arg(i + 1), crossColumns().at(i).code);
}

Sql TfrmGmJangDem2::listCommand() const
{
    // Binding in the same site order as the column headers keeps each value under its own site.
    Sql sql(rowSelect() + QStringLiteral(" order by u.jdscode, u.jdgubn, u.jdccode"));
    bindSites(sql);
    return bound(sql);
}

int TfrmGmJangDem2::printPages() const
{
    // The number of page groups depends on how many site columns and payment columns there are.
    return reports::TfrmGMQ56010::pageGroups(int(crossColumns().size()), int(m_payments.size()));
}

Sql TfrmGmJangDem2::printCommand() const
{
    QStringList pages;
    // Each copy is the full row set tagged with its group number in gubn, so g groups give g
    // copies of every row, grand total included.
    for (int g = 1; g <= printPages(); ++g)
        pages << QStringLiteral(" select ") + QString::number(g) +
                     QStringLiteral("::varchar(10) gubn, p.* from (") + rowSelect() +
                     QStringLiteral(") p ");
    // Without the order box, or with no entry chosen, the first order is used. The rewrite sorts
    // gubn as a number, so group 10 follows group 2. Sorting on the total test puts false before
    // true, so the grand total ends each group.
    const int order = cbOrder ? std::max(0, cbOrder->currentIndex()) : 0;
    // The grand total closes every page group.
    Sql sql(QStringLiteral("select * from (") + pages.join(QStringLiteral(" union all ")) +
            QStringLiteral(") x ") +
            kPrintOrders.value(order).replace(QStringLiteral(" order by gubn, "),
                                              QStringLiteral(" order by gubn::int, (jdscode = "
                                                             "'ZZZZZZZZZZ'), ")));
    // One binding serves every copy, since each copy uses the same :siteN names.
    bindSites(sql);
    return bound(sql);
}

QString TfrmGmJangDem2::reportTitle() const
{
    return periodText() + QStringLiteral("월 장비 외주공사비 청구 금액");
}

QString TfrmGmJangDem2::excelBaseName() const
{
    return periodText() + QStringLiteral("월_장비외주공사비 청구금액2");
}

reports::GMQ56010Context TfrmGmJangDem2::reportContext()
{
    reports::GMQ56010Context c;
    // The print query runs at the moment of printing, with the site and payment columns of the
    // last search.
    data::OpenRemote(connection(), *cdsGmJangDem2P, cdsGmJangDem2P->providerName(),
                     printCommand());
    // If the read fails the rows stay empty and the layout gets only the site names and payment
    // titles.
    if (cdsGmJangDem2P->isActive())
        c.rows = ReportRowsOf(*cdsGmJangDem2P);
    for (const CrossColumn &site : crossColumns())
        c.siteNames << site.title;
    c.payments = m_payments;
    return c;
}

} // namespace qx::modules
