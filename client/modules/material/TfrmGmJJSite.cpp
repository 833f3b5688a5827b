/*
 * Shows the month's material cost as a cross-tab of suppliers by site, with three extra rows per
 * site: 전회, 금회 and 합계. prepareSearch reads the closing mark in gmmagam into m_closed before the
 * base search runs. siteCommand and listCommand both branch on m_closed: when closed they use
 * entered costs from gmjjinput, and when open they use the month's purchase orders from ordmast.
 * Site sums are bound to the cross columns' codes through :siteN placeholders. The row painter
 * colours the three extra rows by their supplier codes.
 */
#include "TfrmGmJJSite.h"

#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "ReportRows.h"

#include <QApplication>
#include <QPalette>

namespace qx::modules {

using data::Sql;

namespace {

// Mask for the site columns and the row total.
const QString kAmount = QStringLiteral("###,###,###,###");

} // namespace

TfrmGmJJSite::TfrmGmJJSite(WorkContext &context, QWidget *parent)
    : CrossTabWindow(context, QStringLiteral("TfrmGmJJSite"), parent)
{
    setWindowTitle(kCaption);
    // 분류순 sorts on dumy3, which listCommand sets to 'ZZ' for the 전회, 금회 and 합계 rows, so those rows
    // sort together.
    setOrders({{QStringLiteral("분류순"), QStringLiteral("dumy3;cjccode;cname"), QString()},
               {QStringLiteral("코드순"), QStringLiteral("cjccode;cname"), QString()},
               {QStringLiteral("명칭순"), QStringLiteral("cname;cjccode"), QString()}});
    setSearchBox();
    const QList<GridColumn> leading{
        GridColumn::of(QStringLiteral("cjtype"), QStringLiteral("분류"), 40, true),
        GridColumn::of(QStringLiteral("cname"), QStringLiteral("업체명"), 120, true)};
    // Cross columns come from siteCommand, keyed by cjscode and titled by sname, with kumksum as
    // the one column after them.
    setCrossColumns([this] { return siteCommand(); }, QStringLiteral("cjscode"),
                    QStringLiteral("sname"), leading,
                    {GridColumn::of(QStringLiteral("kumksum"), QStringLiteral("합계"), 90, true)},
                    74, QStringLiteral("kum"), kAmount);

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdsGmJJSite");
    rows.provider = QStringLiteral("dstpGmJJSite");
    rows.grid = QStringLiteral("dgrdGmJJSite");
    rows.columns = leading;
    rows.formats = {{QStringLiteral("kumksum"), kAmount}};
    setList(rows, [this] { return listCommand(); });
    cdsGmJJSite = list;
    // 전회 and 합계 silver, 금회 in the button face's colour, all in black.
    grid->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        // ZZZ1, ZZZ2 and ZZZ3 are the supplier codes listCommand gives the 전회, 금회 and 합계 rows. The
        // 금회 colour is read from the application palette each time a row is painted.
        const QString code = row.value(QStringLiteral("cjccode")).toString();
        if (code == u"ZZZ1" || code == u"ZZZ3") {
            style.background = QColor(0xC0, 0xC0, 0xC0);
            style.text = Qt::black;
        } else if (code == u"ZZZ2") {
            style.background = QApplication::palette().color(QPalette::Button);
            style.text = Qt::black;
        }
    });

    setPrint(
        QStringLiteral("51010"), QStringLiteral("현장별 자재비집계"), reports::TfrmGMQ51010::code,
        [this] { return reportTitle(); }, [this] { return reportContext().arguments(); });
    // Printing and Excel share the same stale check.
    print->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    setExcel([this] { return excelBaseName(); });
    excel->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    resize(980, 560);
    start();
}

bool TfrmGmJJSite::prepareSearch()
{
    // The month counts as closed when gmmagam has a gmgubn '1' row for menu GmJJCust with the
    // fixed gmscode and gmno shown. An inactive or empty result leaves m_closed false. m_closed
    // keeps its value until the next search and starts as false.
    data::RecordSet mark(QStringLiteral("cdstSql"));
    data::OpenRemote(connection(), mark, QStringLiteral("dstpGmJJSiteFind"),
                     bound(Sql("select gmgubn from gmmagam "
                               " where member_mid = :mid and gmmenu = 'GmJJCust' "
                               "   and gmscode = '##########' and gmno = '00' "
                               "   and gmnal = :month and gmgubn = '1'")));
    m_closed = mark.isActive() && !mark.isEmpty();
    return CrossTabWindow::prepareSearch();
}

Sql TfrmGmJJSite::siteCommand() const
{
    // When closed, the sites are those with entered costs in gmjjinput for :month. When open, they
    // are the sites of the month's purchase orders, matched on the first six characters of omdate
    // against :yyyymm. Both branches skip empty site codes and sort by s.sccode and then site
    // code, which sets the column order.
    if (m_closed)
        return bound(Sql("select j.cjmid, j.cjdate, s.sccode, j.cjscode, s.sname "
                         "  from gmjjinput j left outer join site s "
                         "    on s.member_mid = j.cjmid and s.scode = j.cjscode "
                         " where j.cjmid = :mid and j.cjdate = :month "
                         "   and coalesce(j.cjscode, '') <> '' "
                         " group by j.cjmid, j.cjdate, s.sccode, j.cjscode, s.sname "
                         " order by s.sccode, j.cjscode"));
    return bound(Sql("select o.site_member_mid, s.sccode, o.site_scode as cjscode, s.sname "
                     "  from ordmast o left outer join site s "
                     "    on s.member_mid = o.site_member_mid and s.scode = o.site_scode "
                     " where o.site_member_mid = :mid and substr(o.omdate, 1, 6) = :yyyymm "
                     "   and coalesce(o.site_scode, '') <> '' "
                     " group by o.site_member_mid, s.sccode, o.site_scode, s.sname "
                     " order by s.sccode, o.site_scode"));
}

Sql TfrmGmJJSite::listCommand() const
{
    // The month's amounts: the entered costs once closed, the orders before.
    const QString month =
        m_closed ? QStringLiteral("select cjccode, cjscode, coalesce(cjkumk, 0) "
                                  "  from gmjjinput where cjmid = :mid and cjdate = :month")
                 : QStringLiteral("select omccode, site_scode, coalesce(omtkumk, 0) "
                                  "  from ordmast where site_member_mid = :mid "
                                  "   and substr(omdate, 1, 6) = :yyyymm");
    // Earlier months come from gmjjinput (cjdate < :month) whether or not this month is closed.
    const QString earlier =
        QStringLiteral("select cjccode, cjscode, coalesce(cjkumk, 0) "
                       "  from gmjjinput where cjmid = :mid and cjdate < :month");
    // sums gets one column per site. all collects the same placeholders for the IN filter, so both
    // follow cross-column order.
    QString sums;
    QStringList all;
    for (int i = 0; i < crossColumns().size(); ++i) {
        sums +=
            QStringLiteral(", sum(case when a.scode = :site%1 then a.kumk else 0 end)::numeric %2")
                .arg(i + 1)
                .arg(crossField(i));
        all << QStringLiteral(":site%1").arg(i + 1);
    }
    const QString sites = all.join(QStringLiteral(", "));
    // Every source is renamed to (ccode, scode, kumk) and stacked in a. The month's rows appear
    // under their own supplier and again as ZZZ2; earlier rows appear as ZZZ1; earlier and month
    // rows both appear as ZZZ3. Per site, 합계 is therefore 전회 plus 금회: 400 before and 100 this
    // month give ZZZ1 400, ZZZ2 100 and ZZZ3 500. The IN filter drops sites that are not cross
    // columns, so kumksum covers the listed sites only.
    Sql sql(
        QStringLiteral(
            "select a.ccode::varchar(4) cjccode, "
            "       (case a.ccode when 'ZZZ1' then '전회' when 'ZZZ2' then '금회' "
            "                     when 'ZZZ3' then '합계' else c.cname end)::varchar(100) cname, "
            "       (case when a.ccode like 'ZZZ_' then '' "
            "             else coalesce(p.dumy3, '') end)::varchar(2) cjtype, "
            "       (case when a.ccode like 'ZZZ_' then 'ZZ' "
            "             else coalesce(p.dumy3, '') end)::varchar(2) dumy3") +
        sums +
        QStringLiteral(", sum(a.kumk)::numeric kumksum "
                       "  from (select m.ccode, m.scode, m.kumk from (") +
        month +
        QStringLiteral(") m(ccode, scode, kumk) "
                       "        union all select 'ZZZ2', m.scode, m.kumk from (") +
        month +
        QStringLiteral(") m(ccode, scode, kumk) "
                       "        union all select 'ZZZ1', e.cjscode, e.kumk from (") +
        earlier +
        QStringLiteral(") e(cjccode, cjscode, kumk) "
                       "        union all select 'ZZZ3', e.cjscode, e.kumk from (") +
        earlier +
        QStringLiteral(") e(cjccode, cjscode, kumk) "
                       "        union all select 'ZZZ3', m.scode, m.kumk from (") +
        month +
        QStringLiteral(") m(ccode, scode, kumk)) a "
                       "  left outer join customer c "
                       "    on c.member_mid = :mid and c.ccode = a.ccode "
                       "  left outer join customeroption p "
                       "    on p.member_mid = :mid and p.ccode = a.ccode "
                       " where a.scode in (") +
        sites +
        QStringLiteral(") "
                       " group by a.ccode, c.cname, p.dumy3 "
                       " order by dumy3, cjccode"));
    // The :siteN placeholders in the sums and in the IN list share the same binding.
    for (int i = 0; i < crossColumns().size(); ++i)
        sql.bind(QStringLiteral("site%1").arg(i + 1), crossColumns().at(i).code);
    return bound(sql);
}

QString TfrmGmJJSite::reportTitle() const
{
    return reports::TfrmGMQ51010::title(period->year(), period->month());
}

QString TfrmGmJJSite::excelBaseName() const
{
    return periodText() + QStringLiteral("월_현장별 자재비 집계");
}

reports::MaterialCrossContext TfrmGmJJSite::reportContext() const
{
    // The site lists follow cross-column order. This report context carries no payment lists.
    reports::MaterialCrossContext c;
    for (int i = 0; i < crossColumns().size(); ++i) {
        c.siteTitles << crossColumns().at(i).title;
        c.siteFields << crossField(i);
    }
    c.rows = ReportRowsOf(*list);
    return c;
}

} // namespace qx::modules
