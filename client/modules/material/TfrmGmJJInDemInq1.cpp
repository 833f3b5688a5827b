/*
 * Shows the month's material claims from gmjjindem as a cross-tab, with one row per supplier plus
 * a total row, and one column per site that has claim lines. The constructor sets up the sort
 * orders, the site query behind the cross columns, the list query, the row painter, printing and
 * Excel, and calls start() last. listCommand builds its SQL from the current cross columns and
 * binds each site code as :siteN. afterRead fills m_paymentFields and m_paymentTitles from the
 * first row before the base afterRead runs, and trailingColumns reads those lists. reportContext
 * passes the same site and payment lists, with the rows, to the report.
 */
#include "TfrmGmJJInDemInq1.h"

#include "MaterialSql.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"

namespace qx::modules {

using data::Sql;

namespace {

// Thousands-separated mask shared by the total, balance, payment-slot and site amount columns.
const QString kAmount = QStringLiteral("###,###,###,###");

} // namespace

TfrmGmJJInDemInq1::TfrmGmJJInDemInq1(WorkContext &context, QWidget *parent)
    : CrossTabWindow(context, QStringLiteral("TfrmGmJJInDemInq1"), parent)
{
    setWindowTitle(kCaption);
    // Each entry is a caption, the semicolon-separated fields to sort by and an empty third value.
    setOrders({{QStringLiteral("분류순"), QStringLiteral("cjtype;cjdccode;cname"), QString()},
               {QStringLiteral("코드순"), QStringLiteral("cjdccode;cname"), QString()},
               {QStringLiteral("명칭순"), QStringLiteral("cname;cjdccode"), QString()}});
    setSearchBox();
    const QList<GridColumn> leading{
        GridColumn::of(QStringLiteral("cjtypedp"), QStringLiteral("분류"), 25, true),
        GridColumn::of(QStringLiteral("cname"), QStringLiteral("업체명"), 100, true),
        GridColumn::of(QStringLiteral("exkumk"), QStringLiteral("합계(잔액)"), 80, true)};
    setCrossColumns(
        [this] {
            // One cross column for each distinct non-empty cjdscode among the month's gmjjindem
            // rows, ordered by code. The site name comes from site and stays null when no site row
            // matches.
            return bound(Sql("select j.cjmid, j.cjddate, j.cjdscode, s.sname "
                             "  from gmjjindem j left outer join site s "
                             "    on s.member_mid = j.cjmid and s.scode = j.cjdscode "
                             " where j.cjmid = :mid and j.cjddate = :month "
                             "   and coalesce(j.cjdscode, '') <> '' "
                             " group by j.cjmid, j.cjddate, j.cjdscode, s.sname "
                             " order by cjdscode"));
        },
        QStringLiteral("cjdscode"), QStringLiteral("sname"), leading, {}, 70, QStringLiteral("kum"),
        kAmount);

    // The list shows the same three leading columns as the cross-tab. All ten cjdkumkN fields get
    // the amount mask whether or not their slot gets a column.
    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdsGmJJInDemInq1");
    rows.provider = QStringLiteral("dstpGmJJInDemInp1");
    rows.grid = QStringLiteral("dgrdGmJJInDemInq1");
    rows.columns = leading;
    rows.formats = {{QStringLiteral("exkumk"), kAmount}, {QStringLiteral("jijan"), kAmount}};
    for (int i = 1; i <= 10; ++i)
        rows.formats.insert(QStringLiteral("cjdkumk%1").arg(i), kAmount);
    setList(rows, [this] { return listCommand(); });
    cdsGmJJInDemInq1 = list;
    // The total row silver with black text.
    grid->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        // listCommand gives the union-all total row the cjtype 'ZZ'.
        if (row.value(QStringLiteral("cjtype")).toString() == u"ZZ") {
            style.background = QColor(0xC0, 0xC0, 0xC0);
            style.text = Qt::black;
        }
    });

    setPrint(
        QStringLiteral("53010"), QStringLiteral("자재비 청구"), reports::TfrmGMQ53010::code,
        [this] { return reportTitle(); }, [this] { return reportContext().arguments(); });
    // Printing and Excel share the same stale check with the same mode.
    print->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    setExcel([this] { return excelBaseName(); });
    excel->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    resize(1000, 560);
    // start() runs only after the orders, cross columns, list, printing and Excel are all set.
    start();
}

// The first four, next two and next two characters of the date are joined by dashes, so "yyyymmdd"
// becomes "yyyy-mm-dd"; the length is not checked. A trimmed kind of "0" adds 현금 and "1" adds 어음,
// with a space only when there is a date. An empty date with kind "1" gives "어음". An empty date
// with any other kind gives an empty label, which afterRead treats as an unused slot.
QString TfrmGmJJInDemInq1::slotLabel(const QString &date, const QString &kind)
{
    const QString d = date.trimmed();
    QString label;
    if (!d.isEmpty())
        label = d.left(4) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2);
    const QString k = kind.trimmed();
    if (k == u"0" || k == u"1")
        label += (label.isEmpty() ? QString() : QStringLiteral(" ")) +
                 (k == u"0" ? QStringLiteral("현금") : QStringLiteral("어음"));
    return label;
}

Sql TfrmGmJJInDemInq1::listCommand() const
{
    // For each of the ten payment slots this takes the latest date and kind and the summed amount,
    // cast so the supplier rows and the total row have the same column types.
    QString slotSums;
    for (int i = 1; i <= 10; ++i)
        slotSums += QStringLiteral(", max(l.cjddate%1)::varchar(8) cjddate%1, "
                                   "max(l.cjdgubn%1)::varchar(1) cjdgubn%1, "
                                   "sum(coalesce(l.cjdkumk%1, 0))::numeric cjdkumk%1")
                        .arg(i);
    // siteSum starts as "0" and gains " + d.<field>" for each cross column. Two columns give "0 +
    // d.<first> + d.<second>", and no columns leaves "0", so the jijan expression still parses.
    QString sites, siteSum = QStringLiteral("0");
    for (int i = 0; i < crossColumns().size(); ++i) {
        // A site column sums only cjdkumk0 of the lines whose cjdscode equals :siteN, where N is
        // the column index plus one.
        sites += QStringLiteral(", sum(case when l.cjdscode = :site%1 "
                                "then coalesce(l.cjdkumk0, 0) else 0 end)::numeric %2")
                     .arg(i + 1)
                     .arg(crossField(i));
        siteSum += QStringLiteral(" + d.") + crossField(i);
    }
    // exkumk is cjkumk plus cjkumk1, less cjdprekumk, cjdgongkumk and cjdyoukumk. The same sums
    // text feeds both halves of the union, so the total row carries every supplier column.
    const QString sums =
        slotSums + sites +
        QStringLiteral(", max(l.cjdbigo)::varchar(255) cjdbigo, "
                       "sum(coalesce(l.cjkumk, 0) + coalesce(l.cjkumk1, 0))::numeric cjsum, "
                       "sum(coalesce(l.cjkumk, 0) + coalesce(l.cjkumk1, 0) "
                       "    - coalesce(l.cjdprekumk, 0) - coalesce(l.cjdgongkumk, 0) "
                       "    - coalesce(l.cjdyoukumk, 0))::numeric exkumk ");
    const QString lines = material::claimLines();
    // The derived table d holds one row per supplier plus a total row ('ZZZZ', 합계, 'ZZ') summing
    // every line; having count(*) > 0 drops that row when there are no lines. Outside d, cjtypedp
    // blanks the 'ZZ' type for display, and jijan is exkumk less paymentsSum and every site
    // column. Example: exkumk 500, payments 100 and two sites of 150 and 50 give a jijan of 200.
    Sql sql(
        QStringLiteral("select d.*, "
                       "       (case when d.cjtype = 'ZZ' then '' else d.cjtype end)::varchar(2) "
                       "       cjtypedp, "
                       "       (d.exkumk - ") +
        material::paymentsSum(QStringLiteral("d.")) + QStringLiteral(" - (") + siteSum +
        QStringLiteral(
            "))::numeric jijan "
            "  from (select l.cjdccode::varchar(4) cjdccode, c.cname::varchar(100) cname, "
            "               coalesce(p.dumy3, '')::varchar(2) cjtype") +
        sums + QStringLiteral("          from ") + lines +
        QStringLiteral(" l "
                       "          left outer join customer c "
                       "            on c.member_mid = l.cjmid and c.ccode = l.cjdccode "
                       "          left outer join customeroption p "
                       "            on p.member_mid = l.cjmid and p.ccode = l.cjdccode "
                       "         group by l.cjdccode, c.cname, p.dumy3 "
                       "        union all "
                       "        select 'ZZZZ', '합계', 'ZZ'") +
        sums + QStringLiteral("          from ") + lines +
        QStringLiteral(" l "
                       "        having count(*) > 0) d "
                       " order by cjtype, cjdccode, cname"));
    // Placeholders are bound after the text is built, using the same index-plus-one numbering as
    // the site sums.
    for (int i = 0; i < crossColumns().size(); ++i)
        sql.bind(QStringLiteral("site%1").arg(i + 1), crossColumns().at(i).code);
    return bound(sql);
}

void TfrmGmJJInDemInq1::afterRead()
{
    // The payment slots with a date or kind on the first row get a column, titled by it.
    m_paymentFields.clear();
    m_paymentTitles.clear();
    // Both lists are cleared first, so an inactive or empty list leaves no payment columns. Only
    // the first row in the list's order decides which slots appear; a slot with a blank date and
    // kind on that row is skipped.
    if (list->isActive() && !list->isEmpty()) {
        const data::Record first = list->record(0);
        for (int i = 1; i <= 10; ++i) {
            const QString title =
                slotLabel(first.value(QStringLiteral("cjddate%1").arg(i)).toString(),
                          first.value(QStringLiteral("cjdgubn%1").arg(i)).toString());
            if (title.isEmpty())
                continue;
            m_paymentFields << QStringLiteral("cjdkumk%1").arg(i);
            m_paymentTitles << title;
        }
    }
    // The payment lists are filled before the base afterRead runs. Afterwards, exkumk and jijan
    // get the amount mask only when the active list has those fields.
    CrossTabWindow::afterRead();
    if (list->isActive())
        for (const QString &f : {QStringLiteral("exkumk"), QStringLiteral("jijan")})
            if (list->findField(f).isValid())
                list->fieldByName(f).setDisplayFormat(kAmount);
}

QList<GridColumn> TfrmGmJJInDemInq1::trailingColumns() const
{
    // Payment columns come in slot order: with slots 2 and 5 used, cjdkumk2 comes before cjdkumk5.
    // The balance and the remark follow them.
    QList<GridColumn> columns;
    for (int i = 0; i < m_paymentFields.size(); ++i)
        columns << GridColumn::of(m_paymentFields.at(i), m_paymentTitles.at(i), 70, true);
    columns << GridColumn::of(QStringLiteral("jijan"), QStringLiteral("잔액"), 70, true)
            << GridColumn::of(QStringLiteral("cjdbigo"), QStringLiteral("비고"), 60, true);
    return columns;
}

QString TfrmGmJJInDemInq1::reportTitle() const
{
    return reports::TfrmGMQ53010::title(period->year(), period->month());
}

QString TfrmGmJJInDemInq1::excelBaseName() const
{
    return periodText() + QStringLiteral("월_거래처현장별 자재비 청구");
}

reports::MaterialCrossContext TfrmGmJJInDemInq1::reportContext() const
{
    // Site titles and fields follow cross-column order, which is also the order of listCommand's
    // site sums. The payment lists are those of the last afterRead.
    reports::MaterialCrossContext c;
    for (int i = 0; i < crossColumns().size(); ++i) {
        c.siteTitles << crossColumns().at(i).title;
        c.siteFields << crossField(i);
    }
    c.paymentTitles = m_paymentTitles;
    c.paymentFields = m_paymentFields;
    c.rows = ReportRowsOf(*list);
    return c;
}

} // namespace qx::modules
