/*
 * Lists, per site, a month's advance-fund payments split into the corporate-card part, receipts
 * and remainder, with column totals, a print draft and a spreadsheet. listCommand builds the query
 * from kList and the screen's site filter. afterRead runs after each read and once in the
 * constructor, retitling the payments column with the month currently in the period selector.
 * reportContext also takes year and month from the selector, and the rows from the list as read.
 */
#include "TfrmGmJunGian.h"

#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"

#include <QLineEdit>

namespace qx::modules {

using data::Sql;

namespace {

const QString kAmount = QStringLiteral("###,###,###,###");

// Per site: every payment of the month, its corporate-card part and the month's receipts; what
// is left to settle is the payments less both.
const char *const kList =
    " select s.scode, s.sname, smanager, s.spm, "
    "        coalesce(kumk1,0)::numeric kumk1, coalesce(kumk2,0)::numeric kumk2, "
    "        coalesce(kumk3,0)::numeric kumk3, "
    "        (coalesce(kumk1,0) - coalesce(kumk2,0) - coalesce(kumk3,0) )::numeric kumk4 "
    "   from ( select dkmid, dkscode, sum(coalesce(dkoutpt,0))::numeric kumk1, "
    "                 sum(case coalesce(dkgubun,'0') when '2' then coalesce(dkoutpt,0) "
    "                     else 0 end)::numeric kumk2, "
    "                 sum(coalesce(dkinput,0))::numeric kumk3 "
    "            from gmdkumk "
    "           where dkmid = :mid "
    "             and substr(dkdate,1,6) = :yyyymm "
    "           group by dkmid, dkscode ) d, site s ";

GridColumn column(const char *field, const QString &title, int width)
{
    return GridColumn::of(QString::fromLatin1(field), title, width, true);
}

} // namespace

TfrmGmJunGian::TfrmGmJunGian(WorkContext &context, QWidget *parent)
    : ReportListWindow(context, QStringLiteral("TfrmGmJunGian"), parent)
{
    setWindowTitle(kCaption);
    setPmTeamFilter();
    setOrders({{QStringLiteral("PM순"), QStringLiteral("spm"), QStringLiteral(" order by spm ")},
               {QStringLiteral("현장코드순"), QStringLiteral("scode;sname"),
                QStringLiteral(" order by scode, sname ")},
               {QStringLiteral("현장명칭순"), QStringLiteral("sname;scode"),
                QStringLiteral(" order by sname, scode ")}});

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdstJunGian");
    rows.provider = QStringLiteral("dstpFind6");
    rows.grid = QStringLiteral("dgrdJunGian");
    rows.columns = {column("scode", QStringLiteral("현장코드"), 70),
                    column("sname", QStringLiteral("현장명"), 232),
                    column("smanager", QStringLiteral("소장"), 100),
                    column("kumk1", QStringLiteral("월 전도금"), 120),
                    column("kumk2", QStringLiteral("법인카드"), 120),
                    column("kumk3", QStringLiteral("선지급금"), 120),
                    column("kumk4", QStringLiteral("전도금정산"), 120)};
    for (const char *field : {"kumk1", "kumk2", "kumk3", "kumk4"})
        rows.formats.insert(QString::fromLatin1(field), kAmount);
    // The site code stays a text in the sheet: "00012" is a code, not twelve.
    rows.textColumns = {QStringLiteral("scode")};
    setList(rows, [this] { return listCommand(); });

    addTotalCaption(QStringLiteral("합계"));
    // kumk4's total is the sum of each site's remainder, which equals the payments total less the
    // card and receipt totals.
    subkumk1 = addTotal(QStringLiteral("subkumk1"), QStringLiteral("kumk1"));
    subkumk2 = addTotal(QStringLiteral("subkumk2"), QStringLiteral("kumk2"));
    subkumk3 = addTotal(QStringLiteral("subkumk3"), QStringLiteral("kumk3"));
    subkumk4 = addTotal(QStringLiteral("subkumk4"), QStringLiteral("kumk4"));

    setPrint(
        QStringLiteral("46010"), QStringLiteral("전도금 기안지"), reports::TfrmGMQ46010::code,
        [this] { return reportTitle(); }, [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });
    start();
    afterRead(); // the month's title before the first search
}

// Sums are grouped per dkmid and dkscode, and the site filter text follows kList's "d, site s". A
// row counts for the month when the first six characters of dkdate equal :yyyymm; a payment with
// dkgubun "2" also goes into the card column, and a missing dkgubun counts as "0". Example:
// payments 5,000,000, of which 1,200,000 by card, and receipts 300,000 leave 3,500,000 to settle.
Sql TfrmGmJunGian::listCommand() const
{
    return bound(Sql(QString::fromUtf8(kList) +
                     siteConditions(QStringLiteral("d.dkmid"), QStringLiteral("d.dkscode"))));
}

// Index 3 is kumk1 in the column order set in the constructor, so reordering the columns there
// changes which one is retitled. From "202603", mid(4, 2) gives "03".
void TfrmGmJunGian::afterRead()
{
    // The fourth column is titled by the month searched: "03월 전도금".
    GridColumn fund = grid->columns().value(3);
    fund.title = period->yyyymm().mid(4, 2) + QStringLiteral("월 전도금");
    QList<GridColumn> columns = grid->columns();
    columns[3] = fund;
    grid->setColumns(columns);
}

QString TfrmGmJunGian::reportTitle() const
{
    return periodText() + QStringLiteral("월 전도금 기안지") + pmSuffix();
}

QString TfrmGmJunGian::excelBaseName() const
{
    return periodText() + QStringLiteral("월_전도금기안지") + pmSuffix();
}

reports::GMQ46010Context TfrmGmJunGian::reportContext() const
{
    reports::GMQ46010Context c;
    c.drafter = session().userName;
    // Year and month come from the period selector as it is now, not from the last search.
    c.year = period->year();
    c.month = period->month();
    c.rows = ReportRowsOf(*list);
    return c;
}

} // namespace qx::modules
