/*
 * Builds the monthly per-site execution comparison. One query sums each site's execution basis and
 * its claims up to the chosen month, and the grid shows the amounts with totals. A box beside the
 * totals shows the share of all execution claimed. The frame runs listCommand on search, then
 * afterRead fills edtRatio from the list's sums. reportContext copies that box, so a print carries
 * the ratio as last computed.
 */
#include "TfrmGmExeInput.h"

#include "CommonProcs.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"

#include <QLayout>
#include <QLineEdit>

#include <algorithm>

namespace qx::modules {

using data::Sql;

namespace {

// Thousands separators and no decimals, used both for the grid's amount columns and for the sums
// handed to the ratio text.
const QString kAmount = QStringLiteral("###,###,###,###");

// Per site, over the accounts of the site class ("0") only: the execution basis and every claim
// up to the month chosen. The ratio is cut (not rounded) to one decimal; a site without a budget
// shows "0.0 %".
const char *const kList =
    " select s.scode, s.sname, smanager, s.spm, "
    "        coalesce(sakumk,0)::numeric gkumk, coalesce(ekumk,0)::numeric ekumk, "
    "        coalesce(ndkumk,0)::numeric ndkumk, "
    "        (coalesce(ekumk,0) - coalesce(ndkumk,0))::numeric jkumk, "
    "        (((case coalesce(ekumk,0) when 0 then 0 "
    "           else trunc(coalesce(ndkumk,0) * 1000 / coalesce(ekumk,0)) / 10 end "
    "          )::numeric(10,1))::varchar(10)||' %')::varchar(12) endper "
    "   from ( select x.member_mid, x.scode, sum(x.ekumk)::numeric ekumk, "
    "                 sum(x.ndkumk)::numeric ndkumk "
    "            from ( select e.member_mid, e.nescode scode, e.nebcode bcode, "
    "                          coalesce(e.neekumk,0) ekumk, 0 ndkumk "
    "                     from gmnoimexe e "
    "                    where e.member_mid = :mid "
    "                   union all "
    "                   select n.member_mid, n.ndscode, n.ndbcode, 0, coalesce(n.ndkumk,0) "
    "                     from gmnoimdem n "
    "                    where n.member_mid = :mid "
    "                      and n.nddate <= :month ) x, gmitemncb b, gmitemnca a "
    "           where b.member_mid = x.member_mid "
    "             and b.incbcode = x.bcode "
    "             and a.member_mid = b.member_mid "
    "             and a.incacode = b.incacode "
    "             and a.incagubn = '0' "
    "           group by x.member_mid, x.scode ) d, site s ";

GridColumn column(const char *field, const QString &title, int width)
{
    return GridColumn::of(QString::fromLatin1(field), title, width, true);
}

} // namespace

// Ordering, columns, totals, print and spreadsheet hooks are all registered before start(), which
// is called last.
TfrmGmExeInput::TfrmGmExeInput(WorkContext &context, QWidget *parent)
    : ReportListWindow(context, QStringLiteral("TfrmGmExeInput"), parent)
{
    setWindowTitle(kCaption);
    setPmTeamFilter();
    setOrders({{QStringLiteral("PM순"), QStringLiteral("spm"), QStringLiteral(" order by spm ")},
               {QStringLiteral("현장코드순"), QStringLiteral("scode;sname"),
                QStringLiteral(" order by scode, sname ")},
               {QStringLiteral("현장명칭순"), QStringLiteral("sname;scode"),
                QStringLiteral(" order by sname, scode ")}});

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdstGmExeInput");
    rows.provider = QStringLiteral("dstpFind5");
    rows.grid = QStringLiteral("dgrdGmExeInput");
    // endper comes back from the query as text such as "12.3 %", so it gets no amount mask and is
    // right-aligned here explicitly.
    GridColumn ratio = column("endper", QStringLiteral("투입/실행금액"), 85);
    ratio.alignment = Qt::AlignRight | Qt::AlignVCenter;
    rows.columns = {column("scode", QStringLiteral("현장코드"), 70),
                    column("sname", QStringLiteral("현장명"), 219),
                    column("smanager", QStringLiteral("소장"), 70),
                    column("gkumk", QStringLiteral("계약금액"), 110),
                    column("ekumk", QStringLiteral("실행금액"), 110),
                    column("ndkumk", QStringLiteral("투입금액"), 110),
                    column("jkumk", QStringLiteral("잔여금액"), 110),
                    ratio};
    // Only the four amount columns take the mask; codes, names and the ratio text stay as
    // returned.
    for (const char *field : {"gkumk", "ekumk", "ndkumk", "jkumk"})
        rows.formats.insert(QString::fromLatin1(field), kAmount);
    // Written to the spreadsheet as text so a code's leading zeros are kept.
    rows.textColumns = {QStringLiteral("scode")};
    setList(rows, [this] { return listCommand(); });

    addTotalCaption(QStringLiteral("합계"));
    // Each box sums its named column; the ratio column gets no box, and edtRatio is added after
    // these four.
    subgkumk = addTotal(QStringLiteral("subgkumk"), QStringLiteral("gkumk"));
    subekumk = addTotal(QStringLiteral("subekumk"), QStringLiteral("ekumk"));
    subndkumk = addTotal(QStringLiteral("subndkumk"), QStringLiteral("ndkumk"));
    subjkumk = addTotal(QStringLiteral("subjkumk"), QStringLiteral("jkumk"));
    // Beside the totals, the share of them claimed (not a sum of the rows' shares).
    edtRatio = new QLineEdit(pnlTotal);
    edtRatio->setObjectName(QStringLiteral("edtRatio"));
    edtRatio->setReadOnly(true);
    edtRatio->setAlignment(Qt::AlignRight);
    // At least 85, the ratio column's width, and wider when the font needs room for a value as
    // long as "9999.9 %".
    edtRatio->setFixedWidth(
        std::max(85, edtRatio->fontMetrics().horizontalAdvance(QStringLiteral("9999.9 %")) + 12));
    pnlTotal->layout()->addWidget(edtRatio);

    setPrint(
        QStringLiteral("44010"), QStringLiteral("현장실행대비표"), reports::TfrmGMQ44010::code,
        [this] { return reportTitle(); }, [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });
    start();
}

// kList ends at "d, site s", and the text from siteConditions follows it, given d.member_mid and
// d.scode to filter on. In the query, execution rows carry their amount with a zero claim and
// claim rows the reverse, so one sum per site yields both; only claims are limited by :month,
// execution counts in full. Example: execution 10,000 and claims 1,234 give 잔여금액 8,766 and a ratio
// of trunc(1,234 × 1000 / 10,000) / 10 = 12.3 %.
Sql TfrmGmExeInput::listCommand() const
{
    return bound(Sql(QString::fromUtf8(kList) +
                     siteConditions(QStringLiteral("d.member_mid"), QStringLiteral("d.scode"))));
}

// When the list is not open, both sums are passed as empty text instead of formatted numbers.
void TfrmGmExeInput::afterRead()
{
    // From the sums as their boxes show them (the frame fills the boxes after this).
    const bool read = list->isActive();
    edtRatio->setText(reports::claimRatioText(
        read ? FormatMask(list->sum(QStringLiteral("ndkumk")), kAmount) : QString(),
        read ? FormatMask(list->sum(QStringLiteral("ekumk")), kAmount) : QString()));
}

QString TfrmGmExeInput::reportTitle() const
{
    return periodText() + QStringLiteral("월 현장실행대비표") + pmSuffix();
}

QString TfrmGmExeInput::excelBaseName() const
{
    return periodText() + QStringLiteral("월_현장실행대비표") + pmSuffix();
}

reports::GMQ44010Context TfrmGmExeInput::reportContext() const
{
    reports::GMQ44010Context c;
    c.drafter = session().userName;
    c.year = searchedYear();
    c.month = searchedMonth();
    // Copies the box as it stands, so it reflects the rows only once afterRead has run for them.
    c.ratio = edtRatio->text();
    c.rows = ReportRowsOf(*list);
    return c;
}

} // namespace qx::modules
