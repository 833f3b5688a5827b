/*
 * Builds a month-by-month table for one site over a chosen range of months, and can save it as a
 * workbook. Search turns the two period selectors into a list of "yyyymm" months. listCommand then
 * builds one SQL statement with a pair of columns per month. OpenRemote fills cdsGmBuMon from it,
 * and buildColumns rebuilds the grid so it matches that month list. The per-month field names made
 * by a() and g() are the shared key between the SQL, the display formats and the grid columns, so
 * all three must be built from the same list.
 */
#include "TfrmGmBuMonth.h"

#include "CommonProcs.h"
#include "ExcelExport.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SiteSelector.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Thousands-grouped display format for the amount fields, applied by search after each successful
// read.
const QString kAmount = QStringLiteral("###,###,###,###");
const QColor kCream(0xFF, 0xFC, 0xF4); // $F4FCFF
const QColor kLightGrey(0xF5, 0xF5, 0xF5);
// Silver marks the rows whose subcode is "ZZZ", which are the team totals and the site total.
const QColor kSilver(0xC0, 0xC0, 0xC0);

// Month fields are named by the six digits of the month, which come from the spinners.
QString a(const QString &m) { return QStringLiteral("a") + m; }
// On subcontract amount rows the g fields hold that month's work count (bewor). Everywhere else
// they are zero, and they are never shown as grid columns.
QString g(const QString &m) { return QStringLiteral("g") + m; }

// Applies piece to each month in order and joins the results. For ["202401","202402"] with a() and
// " + " this gives "a202401 + a202402".
QString join(const QStringList &months, const std::function<QString(const QString &)> &piece,
             const QString &separator = QStringLiteral(", "))
{
    QStringList parts;
    for (const QString &m : months)
        parts << piece(m);
    return parts.join(separator);
}

} // namespace

// The period defaults and applySession run only after every widget exists and the signals are
// connected.
TfrmGmBuMonth::TfrmGmBuMonth(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmGmBuMonth"), parent)
{
    setWindowTitle(QStringLiteral("월별 부분책임집계표"));
    auto *column = new QVBoxLayout(this);
    auto *pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    site = new SiteSelector(this, pnlTop);
    top->addWidget(site);
    top->addWidget(new QLabel(QStringLiteral("작업년월"), pnlTop));
    periodFrom = new PeriodSelector(pnlTop);
    periodFrom->setSpinnerNames(QStringLiteral("spedYYf"), QStringLiteral("spedMMf"));
    top->addWidget(periodFrom);
    top->addWidget(new QLabel(QStringLiteral("~"), pnlTop));
    periodTo = new PeriodSelector(pnlTop);
    periodTo->setSpinnerNames(QStringLiteral("spedYYt"), QStringLiteral("spedMMt"));
    top->addWidget(periodTo);
    btnSearch = new QPushButton(QStringLiteral("조회"), pnlTop);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    top->addWidget(btnSearch);
    top->addStretch();
    column->addWidget(pnlTop);

    cdsGmBuMon = new RecordSet(QStringLiteral("cdsGmBuMon"), this);
    cdsGmBuMon->setProviderName(QStringLiteral("dstpGmBuMonF2"));
    cdsGmBuMon->setConnection(&connection());
    dgrdGmBuMon = new RecordSetGrid(this);
    dgrdGmBuMon->setObjectName(QStringLiteral("dgrdGmBuMon"));
    dgrdGmBuMon->setTitleHeight(20);
    dgrdGmBuMon->setReadOnly(true);
    dgrdGmBuMon->setRecordSet(cdsGmBuMon);
    const QColor face = QApplication::palette().color(QPalette::Button);
    // Only "ZZZ" rows (silver) and "ZZZZ" rows (button face) are restyled. Every other row returns
    // early and keeps the grid's default look.
    dgrdGmBuMon->setRowPainter(
        [face](const data::Record &row, const GridColumn &, GridCellStyle &style) {
            const QString sub = row.fieldByName(QStringLiteral("subcode")).asString();
            if (sub == QStringLiteral("ZZZ"))
                style.background = kSilver;
            else if (sub == QStringLiteral("ZZZZ"))
                style.background = face;
            else
                return;
            // Black text is forced only on the two restyled backgrounds.
            style.text = Qt::black;
        });
    column->addWidget(dgrdGmBuMon, 1);

    auto *pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    btnExcel = new QPushButton(QStringLiteral("엑셀저장"), pnlButtons);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    bbtnClose = new QPushButton(QStringLiteral("작업종료"), pnlButtons);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    buttons->addWidget(btnExcel);
    buttons->addWidget(bbtnClose);
    column->addWidget(pnlButtons);

    // From January of the server's year to the server's month.
    const QString today = session().today;
    const int year = today.left(4).toInt();
    const int month = today.mid(4, 2).toInt();
    periodFrom->setPeriod(year, 1);
    // toInt gives 0 when the month part of today cannot be read, so the end falls back to January
    // rather than an invalid month.
    periodTo->setPeriod(year, month > 0 ? month : 1);

    // Both actions run inside guarded(...), while closing the window needs no guard.
    connect(btnSearch, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { guarded([this] { btnExcelClick(); }); });
    connect(bbtnClose, &QPushButton::clicked, this, &QWidget::close);
    site->applySession();
}

// The <= comparison works on the six-digit strings, which sort in the same order as the months.
// When the start lies after the end the loop never runs and the list is empty.
QStringList TfrmGmBuMonth::months() const
{
    QStringList out;
    const QString to = periodTo->yyyymm();
    for (QString m = periodFrom->yyyymm(); m <= to; m = NextYearMonth(m))
        out << m;
    return out;
}

// ms must not be empty, because first() and last() are read at once. Search checks this before
// calling.
Sql TfrmGmBuMonth::listCommand(const QStringList &ms) const
{
    const QString first = ms.first();
    const QString last = ms.last();
    // Zero-valued month columns, so the gmnoimexe contract rows line up with the claim rows in the
    // labour union.
    const QString zero = join(ms, [](const QString &m) {
        return QStringLiteral("0::numeric ") + a(m) + QStringLiteral(", 0::numeric ") + g(m);
    });
    // One subcontract select: amounts (or work counts) per month, what came before the range.
    auto paid = [&](const QString &team, const QString &cls, const QString &groupBy, bool counts) {
        // With counts set, the a fields carry work counts instead of amounts and the g fields are
        // zero. Otherwise a is the month's beupr and g is the month's bewor, which avgupr later
        // divides by.
        const QString value = counts ? QStringLiteral("bewor") : QStringLiteral("beupr");
        // preupr sums every row before the first month, which is the carry-over column. Each month
        // column matches bedate exactly against "yyyymm01", and nothing after the last month is
        // read.
        return QStringLiteral("select member_mid, bescode, ") + team + QStringLiteral(", ") + cls +
               QStringLiteral(", sum(case when substr(bedate, 1, 6) < :from then coalesce(") +
               value + QStringLiteral(", 0) else 0 end)::numeric preupr, ") +
               join(ms,
                    [&](const QString &m) {
                        return QStringLiteral("sum(case when bedate = '") + m +
                               QStringLiteral("01' then coalesce(") + value +
                               QStringLiteral(", 0) else 0 end)::numeric ") + a(m) +
                               QStringLiteral(", ") +
                               (counts ? QStringLiteral("0::numeric ")
                                       : QStringLiteral("sum(case when bedate = '") + m +
                                             QStringLiteral("01' then coalesce(bewor, 0) else 0 "
                                                            "end)::numeric ")) +
                               g(m);
                    }) +
               QStringLiteral(" from gmbuexe where member_mid = :mid and bescode = :site and "
                              "substr(bedate, 1, 6) <= :to group by member_mid, bescode") +
               groupBy;
    };
    // Four unions over gmbuexe, each keeping the same column count and types through the casts.
    // The first gives each team and class. The second gives each team's total with class "ZZZ".
    // The third gives the site total as team "ZZZZZZ" with class "ZZZ". The fourth gives each
    // team's work counts as class "ZZZZ".
    const QString m =
        paid(QStringLiteral("beccode::varchar(6) beccode"), QStringLiteral("bebcode::varchar(6) bebcode"),
             QStringLiteral(", beccode, bebcode"), false) +
        QStringLiteral(" union all ") +
        paid(QStringLiteral("beccode::varchar(6)"), QStringLiteral("'ZZZ'::varchar(6)"),
             QStringLiteral(", beccode"), false) +
        QStringLiteral(" union all ") +
        paid(QStringLiteral("'ZZZZZZ'::varchar(6)"), QStringLiteral("'ZZZ'::varchar(6)"), QString(),
             false) +
        QStringLiteral(" union all ") +
        paid(QStringLiteral("beccode::varchar(6)"), QStringLiteral("'ZZZZ'::varchar(6)"),
             QStringLiteral(", beccode"), true);
    // sa and sg add up all month columns of one subcontract row. This gives the range total of
    // amounts and of work counts.
    const QString sa = join(ms, [](const QString &x) { return QStringLiteral("coalesce(m.") + a(x) + QStringLiteral(", 0)"); },
                            QStringLiteral(" + "));
    const QString sg = join(ms, [](const QString &x) { return QStringLiteral("coalesce(m.") + g(x) + QStringLiteral(", 0)"); },
                            QStringLiteral(" + "));
    // Per-month sums for the subcontract select, keeping the names a<month> and g<month>.
    const QString subsum = join(ms, [](const QString &x) {
        return QStringLiteral("sum(coalesce(m.") + a(x) + QStringLiteral(", 0))::numeric ") + a(x) +
               QStringLiteral(", sum(coalesce(m.") + g(x) + QStringLiteral(", 0))::numeric ") + g(x);
    });
    // The lowest class code of the site. The team's contract (dekumk) and execution (debkumk) are
    // shown only on that class's row, so each team's figures appear once rather than on every
    // class.
    const QString first_class = QStringLiteral(
        "(select min(ibubcode) from gmitembu where member_mid = :mid and ibuscode = :site)");
    // The rate is the range total as a percentage of the team contract, truncated to one decimal.
    // For example, 1,234,567 against 10,000,000 gives trunc(123.4567) / 10 = 12.3. It is zero on
    // count rows or when the contract is zero. avgupr is amount divided by work count, on the
    // first-class row only. The contract join ignores gmdemexe lines whose desucode1 starts with
    // "A".
    const QString subcontract =
        QStringLiteral(
            "select m.member_mid mid, m.bescode scode, m.beccode bcode, "
            "max(cs.gssunameup)::varchar(40) name1, (case when m.beccode = 'ZZZZZZ' then 2 "
            "else 1 end) seq, (case when m.bebcode = ") +
        first_class +
        QStringLiteral(" then coalesce(t.dekumk, 0) else 0 end)::numeric eekumk, "
                       "(case when m.bebcode = ") +
        first_class +
        QStringLiteral(" then coalesce(t.debkumk, 0) else 0 end)::numeric eakumk, "
                       "m.bebcode subcode, (case when m.beccode <> 'ZZZZZZ' and m.bebcode = 'ZZZ' "
                       "then '합계' when m.bebcode = 'ZZZZ' then '공수' else max(i.ibubname) "
                       "end)::varchar(20) subname, sum(m.preupr)::numeric preupr, sum(") +
        sa +
        QStringLiteral(")::numeric totalsum, (case when m.bebcode = 'ZZZZ' or coalesce(t.dekumk, 0) "
                       "= 0 then 0 else trunc(sum(") +
        sa +
        QStringLiteral(") / t.dekumk * 1000) / 10 end)::numeric rate, (case when m.bebcode = ") +
        first_class + QStringLiteral(" and sum(") + sg + QStringLiteral(") <> 0 then sum(") + sa +
        QStringLiteral(") / sum(") + sg +
        QStringLiteral(") else 0 end)::numeric avgupr, ") + subsum +
        QStringLiteral(" from (") + m +
        QStringLiteral(") m left outer join (select d.member_mid, d.descode, trim(s.gslsucodeup) "
                       "team, sum(coalesce(d.dekumk, 0)) dekumk, sum(coalesce(d.debkumk, 0)) "
                       "debkumk from gmdemexe d left outer join gmsubconst s on d.member_mid = "
                       "s.member_mid and d.descode = s.gsscode and d.desucode1 = s.gslsucode and "
                       "d.desucode2 = s.gssucode where d.member_mid = :mid and d.descode = :site "
                       "and substr(d.desucode1, 1, 1) <> 'A' group by d.member_mid, d.descode, "
                       "trim(s.gslsucodeup)) t on m.member_mid = t.member_mid and m.bescode = "
                       "t.descode and trim(m.beccode) = t.team left outer join gmitembu i on "
                       "m.member_mid = i.member_mid and m.bescode = i.ibuscode and m.bebcode = "
                       "i.ibubcode left outer join (select member_mid, gsscode, trim(gslsucodeup) "
                       "team, max(gssunameup) gssunameup from gmsubconst where member_mid = :mid "
                       "and gsscode = :site group by member_mid, gsscode, trim(gslsucodeup)) cs on "
                       "m.member_mid = cs.member_mid and m.bescode = cs.gsscode and "
                       "trim(m.beccode) = cs.team group by m.member_mid, m.bescode, m.beccode, "
                       "m.bebcode, t.dekumk, t.debkumk");

    // The labour lines: the basis and the claims of the site, per account and as site total.
    auto claims = [&](bool total) {
        // Claims from gmnoimdem, either per account and class or, with total set, as one site row
        // coded "ZZZZZZ"/"ZZZZ". They use the same carry-over and month rules as the subcontract
        // selects.
        return QStringLiteral("select member_mid, ndscode, ") +
               (total ? QStringLiteral("'ZZZZZZ'::varchar(6) ndbcode, 'ZZZZ'::varchar(6) ndccode")
                      : QStringLiteral("ndbcode::varchar(6), ndccode::varchar(6)")) +
               QStringLiteral(", 0::numeric neekumk, 0::numeric neakumk, sum(case when "
                              "substr(nddate, 1, 6) < :from then coalesce(ndkumk, 0) else 0 "
                              "end)::numeric preupr, ") +
               join(ms,
                    [](const QString &x) {
                        return QStringLiteral("sum(case when nddate = '") + x +
                               QStringLiteral("01' then coalesce(ndkumk, 0) else 0 end)::numeric ") +
                               a(x) + QStringLiteral(", 0::numeric ") + g(x);
                    }) +
               QStringLiteral(" from gmnoimdem where member_mid = :mid and ndscode = :site and "
                              "substr(nddate, 1, 6) <= :to group by member_mid, ndscode") +
               (total ? QString() : QStringLiteral(", ndbcode, ndccode"));
    };
    // Contract and execution amounts from gmnoimexe, per line and as a site total. These carry
    // zeros in every month column, so they add to eekumk/eakumk only.
    const QString d =
        QStringLiteral("select member_mid, nescode ndscode, nebcode::varchar(6) ndbcode, "
                       "neccode::varchar(6) ndccode, coalesce(neekumk, 0)::numeric neekumk, "
                       "coalesce(neakumk, 0)::numeric neakumk, 0::numeric preupr, ") +
        zero +
        QStringLiteral(" from gmnoimexe where member_mid = :mid and nescode = :site union all "
                       "select member_mid, nescode, 'ZZZZZZ', 'ZZZZ', sum(coalesce(neekumk, 0)), "
                       "sum(coalesce(neakumk, 0)), 0, ") +
        zero +
        QStringLiteral(" from gmnoimexe where member_mid = :mid and nescode = :site group by "
                       "member_mid, nescode union all ") +
        claims(false) + QStringLiteral(" union all ") + claims(true);
    const QString dsa = join(ms, [](const QString &x) { return QStringLiteral("coalesce(d.") + a(x) + QStringLiteral(", 0)"); },
                             QStringLiteral(" + "));
    // Labour rows get seq 2 and only amounts. The site total gets subcode "ZZZ", so the outer
    // grouping merges it with the subcontract site total. Accounts are kept only when incbgubn1 <>
    // '00' and incagubn = '0', or when the code starts with "Z".
    const QString labour =
        QStringLiteral("select d.member_mid mid, d.ndscode scode, d.ndbcode bcode, "
                       "max(b.incbname)::varchar(40) name1, 2 seq, sum(d.neekumk)::numeric eekumk, "
                       "sum(d.neakumk)::numeric eakumk, (case when d.ndbcode = 'ZZZZZZ' then 'ZZZ' "
                       "else '' end)::varchar(6) subcode, ''::varchar(20) subname, "
                       "sum(d.preupr)::numeric preupr, sum(") +
        dsa +
        QStringLiteral(")::numeric totalsum, 0::numeric rate, 0::numeric avgupr, ") +
        join(ms, [](const QString &x) {
            return QStringLiteral("sum(coalesce(d.") + a(x) + QStringLiteral(", 0))::numeric ") +
                   a(x) + QStringLiteral(", 0::numeric ") + g(x);
        }) +
        QStringLiteral(" from (") + d +
        QStringLiteral(") d left outer join (select b.member_mid, b.incbcode, b.incbname, "
                       "a.incagubn, b.incbgubn1 from gmitemncb b left outer join gmitemnca a on "
                       "b.member_mid = a.member_mid and b.incacode = a.incacode where "
                       "b.member_mid = :mid) b on d.member_mid = b.member_mid and d.ndbcode = "
                       "b.incbcode where ((b.incbgubn1 <> '00' and b.incagubn = '0') or "
                       "substr(d.ndbcode, 1, 1) = 'Z') group by d.member_mid, d.ndscode, "
                       "d.ndbcode");
    // After merging, rows with seq 2 have their g columns cleared.
    const QString outer = join(ms, [](const QString &x) {
        return QStringLiteral("sum(coalesce(x.") + a(x) + QStringLiteral(", 0))::numeric ") + a(x) +
               QStringLiteral(", (case when max(x.seq) = 2 then 0 else sum(coalesce(x.") + g(x) +
               QStringLiteral(", 0)) end)::numeric ") + g(x);
    });
    // Rows are grouped by site, code and subcode, which merges the two site-total rows into one
    // named "합계". Rows with no name are dropped unless their code starts with "Z". Rows with seq 2
    // show no rate and no average. Ordering by seq puts the subcontract teams before the labour
    // lines.
    Sql sql(QStringLiteral("select x.mid, x.scode, x.bcode, (case when x.bcode = 'ZZZZZZ' then "
                           "'합계' else max(coalesce(x.name1, '')) end)::varchar(40) name1, "
                           "max(x.seq)::numeric seq, sum(coalesce(x.eekumk, 0))::numeric eekumk, "
                           "sum(coalesce(x.eakumk, 0))::numeric eakumk, x.subcode, "
                           "max(coalesce(x.subname, ''))::varchar(20) subname, "
                           "sum(coalesce(x.preupr, 0))::numeric preupr, ") +
            outer +
            QStringLiteral(", sum(coalesce(x.totalsum, 0))::numeric totalsum, (case when "
                           "max(x.seq) = 2 then '' else trunc(sum(x.rate), 1)::varchar(10) || '%' "
                           "end)::varchar(10) rate, (case when max(x.seq) = 2 then 0 else "
                           "sum(x.avgupr) end)::numeric avgupr from (") +
            subcontract + QStringLiteral(" union all ") + labour +
            QStringLiteral(") x where substr(x.bcode, 1, 1) = 'Z' or coalesce(x.name1, '') <> '' "
                           "group by x.mid, x.scode, x.bcode, x.subcode order by max(x.seq), "
                           "x.bcode, x.subcode"));
    // :from and :to are the first and last "yyyymm" of the range. They are compared against
    // substr(date, 1, 6) and also appear as "yyyymm01" literals.
    sql.bind(QStringLiteral("mid"), session().memberId);
    sql.bind(QStringLiteral("site"), site->siteCode());
    sql.bind(QStringLiteral("from"), first);
    sql.bind(QStringLiteral("to"), last);
    return sql;
}

// Returns false only when the range is empty. After a read it always rebuilds the columns, whether
// or not the record set opened.
bool TfrmGmBuMonth::search()
{
    const QStringList ms = months();
    if (ms.isEmpty()) {
        MsgBox(kStartAfterEnd, windowTitle(), mbOk);
        return false;
    }
    // The statement is sent under the record set's own provider name.
    data::OpenRemote(connection(), *cdsGmBuMon, cdsGmBuMon->providerName(), listCommand(ms));
    // Display formats are set only when the read left the set active, since the month fields exist
    // only then.
    if (cdsGmBuMon->isActive()) {
        QStringList amounts = {QStringLiteral("eekumk"), QStringLiteral("eakumk"),
                               QStringLiteral("preupr"), QStringLiteral("totalsum"),
                               QStringLiteral("avgupr")};
        // Only the a fields become amount columns. The g fields stay unformatted because they are
        // never displayed.
        for (const QString &m : ms)
            amounts << a(m);
        for (const QString &f : amounts)
            cdsGmBuMon->fieldByName(f).setDisplayFormat(kAmount);
    }
    // Columns are rebuilt on every search because their number depends on how many months are in
    // the range.
    buildColumns(ms);
    return true;
}

// Leading columns are name, contract, execution, class and carry-over. Then comes one column per
// month titled with its "yyyymm". Total, rate and average come last.
void TfrmGmBuMonth::buildColumns(const QStringList &ms)
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    auto col = [&](const QString &field, const QString &title, int width, const QColor &colour) {
        GridColumn c = GridColumn::of(field, title, width, true);
        c.color = colour;
        c.titleColor = face;
        c.titleFontColor = Qt::black;
        c.titleAlignment = Qt::AlignCenter;
        return c;
    };
    QList<GridColumn> columns{
        col(QStringLiteral("name1"), QStringLiteral("공정"), 120,
            QApplication::palette().color(QPalette::ToolTipBase)),
        col(QStringLiteral("eekumk"), QStringLiteral("계약금액"), 84, kCream),
        col(QStringLiteral("eakumk"), QStringLiteral("집행금액"), 84, kCream),
        col(QStringLiteral("subname"), QStringLiteral("품목"), 70, kCream),
        col(QStringLiteral("preupr"), QStringLiteral("전월이월"), 84, kCream)};
    // QColor() leaves the month columns without a set cell colour.
    for (const QString &m : ms)
        columns << col(a(m), m, 84, QColor());
    // The rate arrives as text such as "12.3%", so it is right-aligned explicitly.
    GridColumn rate = col(QStringLiteral("rate"), QStringLiteral("요율"), 50, kLightGrey);
    rate.alignment = Qt::AlignRight | Qt::AlignVCenter;
    columns << col(QStringLiteral("totalsum"), QStringLiteral("합계"), 90, kLightGrey) << rate
            << col(QStringLiteral("avgupr"), QStringLiteral("평균단가"), 60, kLightGrey);
    dgrdGmBuMon->setColumns(columns);
}

// The saved name is built from the site name, the starting year and a fixed title. The end year is
// not included.
void TfrmGmBuMonth::btnExcelClick()
{
    SaveGridToExcel(dgrdGmBuMon, site->siteName() + u'_' + QString::number(periodFrom->year()) +
                                     QStringLiteral("년_부분책임 월별집계표"));
}

} // namespace qx::modules
