/*
 * Lists, for one work month, each site's partial-responsibility teams with their budgets and paid
 * amounts, plus one total row per site. listCommand unions four grouped subqueries, team-level and
 * site-level budget and paid figures, then sums them per site and team code. It joins the team
 * names and the site table. The constructor wires that query to the grid, sort orders, number
 * formats, total-row colouring, printing and spreadsheet export, then calls start().
 */
#include "TfrmGmBuSite.h"

#include "CommonProcs.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"
#include "subcontract/GMQ13010.h"

#include <QApplication>
#include <QPalette>

namespace qx::modules {

using data::Sql;

namespace {

// Display format shared by the six amount columns; the rate column gets its own.
const QString kAmount = QStringLiteral("###,###,###,###");

// The breakdown of the member: each level-1 type with its level-2 types and their teams.
const char *const kBreakdown =
    "select m.member_mid, m.gsuscode, m.gsusucode, "
    "(case when trim(s.gssucode) <> '' then s.gssucode else '#' end)::varchar(10) gssucode, "
    "coalesce(s.gslsucodeup, '')::varchar(10) gslsucodeup from gmsubconstup m "
    "left outer join gmsubconst s on m.member_mid = s.member_mid and m.gsuscode = s.gsscode "
    "and m.gsusucode = s.gslsucode where m.member_mid = :mid and m.gsugubn = '1'";

// Budget rows from gmdemexe, summed per site and team code, or per site alone with ccode 'ZZZ'
// when siteTotal. Rows whose desucode1 starts with 'A' are dropped, as are those whose breakdown
// team code is blank; coalesce turns an unmatched join into '', so those go too. The paid columns
// are zero so the rows can be unioned with paid().
QString budget(bool siteTotal)
{
    return QStringLiteral("select d.member_mid mid, d.descode::varchar(10) scode, ") +
           (siteTotal ? QStringLiteral("'ZZZ'::varchar(10)")
                      : QStringLiteral("trim(n.gslsucodeup)::varchar(10)")) +
           QStringLiteral(" ccode, sum(coalesce(d.dekumk, 0))::numeric dekumk, "
                          "sum(coalesce(d.debkumk, 0))::numeric debkumk, 0::numeric beupr, "
                          "0::numeric beupr1, 0::numeric beupr2, 0::numeric beupr3 from gmdemexe d "
                          "left outer join (") +
           QString::fromUtf8(kBreakdown) +
           QStringLiteral(") n on d.member_mid = n.member_mid and d.descode = n.gsuscode and "
                          "d.desucode1 = n.gsusucode and d.desucode2 = n.gssucode where "
                          "d.member_mid = :mid and substr(d.desucode1, 1, 1) <> 'A' and "
                          "trim(coalesce(n.gslsucodeup, '')) <> '' group by d.member_mid, "
                          "d.descode") +
           (siteTotal ? QString() : QStringLiteral(", trim(n.gslsucodeup)"));
}

// Paid rows from gmbuexe up to :month, excluding items whose ibugubn is '01'. beupr sums
// everything up to :month, beupr1 only :month, beupr2 only :p1, and beupr3 everything up to :p2.
// With siteTotal, ccode is 'ZZZ' and the grouping drops m.beccode. The budget columns are zero.
QString paid(bool siteTotal)
{
    return QStringLiteral("select m.member_mid mid, m.bescode::varchar(10) scode, ") +
           (siteTotal ? QStringLiteral("'ZZZ'::varchar(10)") : QStringLiteral("m.beccode::varchar(10)")) +
           QStringLiteral(" ccode, 0::numeric dekumk, 0::numeric debkumk, "
                          "sum(coalesce(m.beupr, 0))::numeric beupr, "
                          "sum(case when m.bedate = :month then coalesce(m.beupr, 0) else 0 end)::numeric beupr1, "
                          "sum(case when m.bedate = :p1 then coalesce(m.beupr, 0) else 0 end)::numeric beupr2, "
                          "sum(case when m.bedate <= :p2 then coalesce(m.beupr, 0) else 0 end)::numeric beupr3 "
                          "from gmbuexe m join gmitembu i on m.member_mid = i.member_mid and "
                          "m.bescode = i.ibuscode and m.bebcode = i.ibubcode where "
                          "m.member_mid = :mid and m.bedate <= :month and i.ibugubn <> '01' "
                          "group by m.member_mid, m.bescode") +
           (siteTotal ? QString() : QStringLiteral(", m.beccode"));
}

// Builds a grid column; right-aligned when `right` is set, as for the amount and rate columns.
GridColumn column(const char *field, const QString &title, int width, bool right = false)
{
    GridColumn c = GridColumn::of(QString::fromLatin1(field), title, width, true);
    if (right)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

} // namespace

TfrmGmBuSite::TfrmGmBuSite(WorkContext &context, QWidget *parent)
    : ReportListWindow(context, QStringLiteral("TfrmGmBuSite"), parent)
{
    setWindowTitle(QStringLiteral("현장별 부분책임 집계표"));
    setPmTeamFilter();
    // Both orders end with ccode, so a site's rows stay together and are ordered by team code
    // within it.
    setOrders({{QStringLiteral("현장코드순"), QStringLiteral("scode;sname"),
                QStringLiteral(" order by scode, sname, ccode ")},
               {QStringLiteral("현장명칭순"), QStringLiteral("sname;scode"),
                QStringLiteral(" order by sname, scode, ccode ")}});

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdstGmBuSite");
    rows.provider = QStringLiteral("dstpGmBuSiteF1");
    rows.grid = QStringLiteral("MultiLineGrid1");
    rows.columns = {column("scode", QStringLiteral("현장코드"), 80),
                    column("sname", QStringLiteral("현장명"), 150),
                    column("cname", QStringLiteral("부분책임"), 190),
                    column("kumk1", QStringLiteral("외주실행금액"), 90, true),
                    column("kumk2", QStringLiteral("외주집행금액"), 90, true),
                    column("kumk6", QStringLiteral("전전월누계"), 90, true),
                    column("kumk5", QStringLiteral("전월금액"), 90, true),
                    column("kumk4", QStringLiteral("금월금액"), 90, true),
                    column("kumk3", QStringLiteral("투입누계"), 90, true),
                    column("rate", QStringLiteral("요율"), 50, true)};
    for (const char *f : {"kumk1", "kumk2", "kumk3", "kumk4", "kumk5", "kumk6"})
        rows.formats.insert(QString::fromLatin1(f), kAmount);
    rows.formats.insert(QStringLiteral("rate"), QStringLiteral("###,###,##0.#%"));
    rows.textColumns = {QStringLiteral("scode")};
    // The list is refreshed from listCommand(), so it reads the period selector as it stands at
    // each search.
    setList(rows, [this] { return listCommand(); });

    // A site's total row in the button face colour.
    const QColor face = QApplication::palette().color(QPalette::Button);
    // Paints only the rows whose ccode is 'ZZZ', which listCommand gives to each site's total row.
    // The colour is taken from the palette once, when the window is built.
    grid->setRowPainter([face](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        if (row.fieldByName(QStringLiteral("ccode")).asString() == QStringLiteral("ZZZ")) {
            style.background = face;
            style.text = Qt::black;
        }
    });

    setPrint(
        QStringLiteral("13010"), reports::TfrmGMQ13010::title, reports::TfrmGMQ13010::code,
        [] { return reports::TfrmGMQ13010::title; },
        [this] {
            // The report receives the year and month of the last search together with the rows
            // currently in the list.
            reports::GMQ13010Context c;
            c.year = searchedYear();
            c.month = searchedMonth();
            c.rows = ReportRowsOf(*list);
            return c.arguments();
        });
    setExcel([this] { return excelBaseName(); });
    start();
}

// The four unions give each team a budget row and a paid row, and each site the same pair under
// 'ZZZ'. The outer group adds them into one row per site and code. That row survives only if its
// execution budget, its direct/partial budget or its cumulative paid amount is non-zero. rate is
// the cumulative paid amount over the direct/partial budget, as a percentage truncated to one
// decimal place. For example, 1234 over 5000 gives trunc(246.8) / 10 = 24.6; a zero budget gives
// 0.
Sql TfrmGmBuSite::listCommand() const
{
    const QString ym = period->yyyymm();
    // p1 is the month before the selected one, and p2 the month before that.
    const QString p1 = PrevYearMonth(ym);
    const QString p2 = PrevYearMonth(p1);
    Sql sql(QStringLiteral(
                "select d.mid, d.scode, s.sname::varchar(60) sname, d.ccode, d.cname, d.kumk1, "
                "d.kumk2, d.kumk6, d.kumk5, d.kumk4, d.kumk3, d.rate from (select a.mid, a.scode, "
                "a.ccode, (case when a.ccode = 'ZZZ' then '합계' else max(c.suname) end)"
                "::varchar(40) cname, sum(a.dekumk)::numeric kumk1, sum(a.debkumk)::numeric kumk2, "
                "sum(a.beupr)::numeric kumk3, sum(a.beupr1)::numeric kumk4, "
                "sum(a.beupr2)::numeric kumk5, sum(a.beupr3)::numeric kumk6, "
                "(case when sum(a.debkumk) <> 0 then trunc(sum(a.beupr) / sum(a.debkumk) * 1000) / 10 "
                "else 0 end)::numeric rate from (") +
            budget(false) + QStringLiteral(" union all ") + paid(false) +
            QStringLiteral(" union all ") + budget(true) + QStringLiteral(" union all ") +
            paid(true) +
            QStringLiteral(") a left outer join (select member_mid, gsscode, trim(gslsucodeup) "
                           "gslsucodeup, max(gssunameup)::varchar(40) suname from gmsubconst "
                           "where member_mid = :mid group by member_mid, gsscode, "
                           "trim(gslsucodeup)) c on c.member_mid = a.mid and c.gsscode = a.scode "
                           "and c.gslsucodeup = a.ccode and c.gslsucodeup <> '' where "
                           "a.ccode <> '' group by a.mid, a.scode, a.ccode having "
                           "sum(a.dekumk) <> 0 or sum(a.debkumk) <> 0 or sum(a.beupr) <> 0) d, "
                           "site s") +
            siteConditions(QStringLiteral("d.mid"), QStringLiteral("d.scode")));
    // Only :p1 and :p2 are bound here, each with "01" appended; the query's :mid and :month are
    // not bound in this method.
    sql.bind(QStringLiteral("p1"), p1 + QStringLiteral("01"));
    sql.bind(QStringLiteral("p2"), p2 + QStringLiteral("01"));
    return bound(sql);
}

QString TfrmGmBuSite::excelBaseName() const
{
    // The month is zero-padded to two digits, so month 3 gives "03".
    return QStringLiteral("%1년 %2월까지_부분책임집계표")
        .arg(period->year())
        .arg(period->month(), 2, 10, QChar(u'0'));
}

} // namespace qx::modules
