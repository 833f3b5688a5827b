/*
 * Keeps the monthly labour claim sheet of one site, whose lines live in gmnoimdem under member,
 * site, month, account and sub-code. Each site and month change runs a search. The list reads the
 * site class "0", and afterRead reads the head-office class "1" into cdsGmNoimDem2 and the
 * deduction class "2" into cdsGmNoimDem3, then the memo row and the site's data. Each class is
 * read through sectionSelect, which folds execution amounts, earlier claims and this month's claim
 * into one row per line. Missing lines are created by key passes, and the aggregation panel
 * overwrites this month's amounts from payroll, subcontract, meal, VAT, fund and tax sheets. Print
 * and Excel share printCommand, which adds subtotal and total rows.
 */
#include "TfrmGmNoimDem.h"

#include "AggregationPanel.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "GridKeys.h"
#include "KeyRowCompleter.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "ReportRows.h"
#include "SiteSelector.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <optional>
#include <tuple>
#include <utility>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Display mask for every amount: the grids' amount fields, the footer cells and the Excel rows.
const QString kAmountFormat = QStringLiteral("###,###,###,###");
// Provider used for the one-off reads (billing items, site data) and for the key passes that
// create missing lines.
const QString kFindProvider = QStringLiteral("dstpGmNoimDemF1");
// Provider that runs the aggregation commands.
const QString kExeProvider = QStringLiteral("dstpGmNoimDemF2");
// Key of a gmnoimdem line. The site list, both tab writers and the line passes all use it.
const QStringList kKeys = {QStringLiteral("member_mid"), QStringLiteral("ndscode"),
                           QStringLiteral("nddate"), QStringLiteral("ndbcode"),
                           QStringLiteral("ndccode")};
// Columns produced by the joins and sums of sectionSelect. prepareSection marks them as not in
// update, so the writers send only the stored columns.
const QStringList kNotWritten = {QStringLiteral("incbgubn1"), QStringLiteral("name1"),
                                 QStringLiteral("name2"),     QStringLiteral("neekumk"),
                                 QStringLiteral("neakumk"),   QStringLiteral("prekumk"),
                                 QStringLiteral("calcsum")};
// Amount columns that receive kAmountFormat in the grids and in the Excel rows.
const QStringList kAmounts = {QStringLiteral("ndkumk"), QStringLiteral("neekumk"),
                              QStringLiteral("neakumk"), QStringLiteral("prekumk"),
                              QStringLiteral("calcsum")};

// Every line of the site relabelled to the chosen month: the execution basis (which has no
// month), the claims of earlier months as prekumk and this month's claims.
const char *const kUnion =
    R"(select member_mid, nescode ndscode, :month::varchar(8) nddate, nebcode ndbcode,
 neccode ndccode, 0::numeric ndkumk, null::varchar(255) ndbigo, null::varchar(255) ndbigo1,
 coalesce(neekumk, 0)::numeric neekumk, coalesce(neakumk, 0)::numeric neakumk, 0::numeric prekumk
 from gmnoimexe where member_mid = :mid and nescode = :site
 union all
 select member_mid, ndscode, :month::varchar(8), ndbcode, ndccode, 0, null, null, 0, 0,
 coalesce(ndkumk, 0) from gmnoimdem
 where member_mid = :mid and ndscode = :site and nddate < :month
 union all
 select member_mid, ndscode, nddate, ndbcode, ndccode, coalesce(ndkumk, 0), ndbigo, ndbigo1, 0, 0, 0
 from gmnoimdem where member_mid = :mid and ndscode = :site and nddate = :month)";

// The lines of one class ("0" site, "1" head office, "2" deductions) with their names, grouped
// by line; `withClass` adds the class for the print query.
QString sectionSelect(const QString &k, bool withClass)
{
    // name1, name2 and kind differ by class. Only class "1" needs the extra join and the extra
    // group-by columns.
    QString name1, name2, kind, joins, groups;
    if (k == u"0") {
        name1 = QStringLiteral("b.incbname");
        // A partial-responsibility line shows its subcontractor, any other sub-code its customer.
        name2 = QStringLiteral(
            "coalesce((select max(s.gssunameup) from gmsubconst s where s.member_mid = "
            "d.member_mid and s.gsscode = d.ndscode and s.gslsucodeup = d.ndccode and "
            "b.incbgubn1 = '00'), (select max(c.cname) from customer c where c.member_mid = "
            "d.member_mid and c.ccode = d.ndccode))");
        // Site lines show the account's own kind. beforePostSite reads this as incbgubn1 to find
        // core and rental equipment.
        kind = QStringLiteral("b.incbgubn1");
    } else if (k == u"1") {
        // Head-office lines are matched to the site's gmitemncv row whose incvbcode equals the
        // line's sub-code.
        joins = QStringLiteral(" left outer join gmitemncv v on v.member_mid = d.member_mid and "
                               "v.incvscode = d.ndscode and v.incvbcode = d.ndccode");
        // A head-office line with a real sub-code but a blank incvbigo1 shows no account name.
        // Lines with sub-code '#', or with a remark, show the account's name.
        name1 = QStringLiteral("(case when d.ndccode <> '#' and coalesce(trim(v.incvbigo1), '') "
                               "= '' then '' else b.incbname end)");
        name2 = QStringLiteral("v.incvbname");
        // For class "1" the incbgubn1 column carries v.incvgubn rather than the account kind, and
        // beforePostSite compares it with "2" and "3".
        kind = QStringLiteral("v.incvgubn");
        // Needed because the head-office name, kind and remark columns are selected without an
        // aggregate.
        groups = QStringLiteral(", v.incvbname, v.incvgubn, v.incvbigo1");
    } else {
        // Any class other than "0" and "1" (only "2" is passed) uses the plain account name and
        // kind.
        name1 = QStringLiteral("b.incbname");
        name2 = QStringLiteral("''");
        kind = QStringLiteral("b.incbgubn1");
    }
    // Grouping by line merges the three parts of kUnion. For example, execution 1,000, earlier
    // claims of 300 and 200, and 100 this month give neekumk 1000, prekumk 500, ndkumk 100 and
    // calcsum 600. Because a.incagubn is tested in the where clause, lines without an account or a
    // class are dropped despite the outer joins.
    return QStringLiteral("select d.member_mid, d.ndscode, d.nddate, ") +
           (withClass ? QStringLiteral("'") + k + QStringLiteral("'::varchar(1) incagubn, ")
                      : QString()) +
           QStringLiteral("d.ndbcode, d.ndccode, sum(d.ndkumk)::numeric(22, 0) ndkumk, "
                          "max(d.ndbigo)::varchar(255) ndbigo, "
                          "max(d.ndbigo1)::varchar(255) ndbigo1, ") +
           kind + QStringLiteral("::varchar(2) incbgubn1, ") + name1 +
           QStringLiteral("::varchar(40) name1, ") + name2 +
           QStringLiteral("::varchar(40) name2, sum(d.neekumk)::numeric neekumk, "
                          "sum(d.neakumk)::numeric neakumk, sum(d.prekumk)::numeric prekumk, "
                          "(sum(d.prekumk) + sum(d.ndkumk))::numeric calcsum from (") +
           QString::fromUtf8(kUnion) +
           QStringLiteral(") d left outer join gmitemncb b on b.member_mid = d.member_mid and "
                          "b.incbcode = d.ndbcode left outer join gmitemnca a on "
                          "a.member_mid = b.member_mid and a.incacode = b.incacode") +
           joins + QStringLiteral(" where a.incagubn = '") + k +
           QStringLiteral("' group by d.member_mid, d.ndscode, d.nddate, d.ndbcode, d.ndccode, "
                          "b.incbname, b.incbgubn1") +
           groups;
}

// A total row of the print query over the lines of the given classes (a class with a minus
// counts negative).
QString totalSelect(const QString &incagubn, const QString &code, const QString &sub,
                    const QString &name1, const QString &name2,
                    const QList<QPair<QString, int>> &classes)
{
    // One branch per class, each reading sectionSelect of that class and optionally negated. The
    // outer select then sums the union.
    QStringList parts;
    for (const auto &c : classes) {
        // Negation is applied to each amount column of the branch, so one minus sign flips all
        // four sums of that class.
        const QString sign = c.second < 0 ? QStringLiteral("-") : QString();
        parts << QStringLiteral("select ") + sign + QStringLiteral("l.ndkumk ndkumk, ") + sign +
                     QStringLiteral("l.neekumk neekumk, ") + sign +
                     QStringLiteral("l.neakumk neakumk, ") + sign +
                     QStringLiteral("l.prekumk prekumk from (") + sectionSelect(c.first, false) +
                     QStringLiteral(") l");
    }
    // The literal key columns place the row in printCommand's sort. coalesce gives 0 when no class
    // has lines. For example, site 100, head office 40 and deductions 30 this month give an ndkumk
    // of 110 for {"0",+},{"1",+},{"2",-}.
    return QStringLiteral("select :mid::varchar(10) member_mid, :site::varchar(10) ndscode, "
                          ":month::varchar(8) nddate, '") +
           incagubn + QStringLiteral("'::varchar(1) incagubn, '") + code +
           QStringLiteral("'::varchar(6) ndbcode, '") + sub +
           QStringLiteral("'::varchar(4) ndccode, '") + name1 +
           QStringLiteral("'::varchar(40) name1, '") + name2 +
           QStringLiteral("'::varchar(40) name2, coalesce(sum(t.ndkumk), 0)::numeric ndkumk, "
                          "coalesce(sum(t.neekumk), 0)::numeric neekumk, "
                          "coalesce(sum(t.neakumk), 0)::numeric neakumk, "
                          "coalesce(sum(t.prekumk), 0)::numeric prekumk, "
                          "(coalesce(sum(t.prekumk), 0) + coalesce(sum(t.ndkumk), 0))::numeric "
                          "calcsum, ''::varchar(255) ndbigo from (") +
           parts.join(QStringLiteral(" union all ")) + QStringLiteral(") t");
}

// Line rows of one class for printing, with the class added. The column list and order must match
// totalSelect exactly, or the union all in printCommand fails or shifts columns.
QString printLines(const QString &k)
{
    return QStringLiteral("select l.member_mid, l.ndscode, l.nddate, l.incagubn, l.ndbcode, "
                          "l.ndccode, l.name1, l.name2, l.ndkumk, l.neekumk, l.neakumk, "
                          "l.prekumk, l.calcsum, l.ndbigo from (") +
           sectionSelect(k, true) + QStringLiteral(") l");
}

// The lines of the sheet that an update fills: the member, site and month, and an account of
// the kind.
const char *const kLinesOfKind =
    " where d.member_mid = :mid and d.ndscode = :site and d.nddate = :month"
    " and d.ndbcode in (select incbcode from gmitemncb where member_mid = :mid"
    " and incbgubn1 = :kind)";

// Sets ndkumk of every line of this month whose account has incbgubn1 = kind to the one value kumk
// of source. Source must yield a single row. extraWhere narrows the lines further, as vatCommands
// does by sub-code. Only :kind is bound here; callers add grp and apply bound().
Sql setToSum(const QString &source, const QString &kind, const QString &extraWhere = {})
{
    Sql sql(QStringLiteral("update gmnoimdem d set ndkumk = a.kumk from (") + source +
            QStringLiteral(") a") + QString::fromUtf8(kLinesOfKind) + extraWhere);
    sql.bind(QStringLiteral("kind"), kind);
    return sql;
}

// Builds a null-tolerant sum of columns sharing a prefix. plus("w.wm", {"kum", "sd1"}) gives
// "coalesce(w.wmkum, 0) + coalesce(w.wmsd1, 0)", so one empty cell does not null the whole row.
QString plus(const QString &prefix, const QStringList &suffixes)
{
    QStringList terms;
    for (const QString &s : suffixes)
        terms << QStringLiteral("coalesce(") + prefix + s + QStringLiteral(", 0)");
    return terms.join(QStringLiteral(" + "));
}

// Column suffixes of the twelve meal amount cells of gmetcmast. They are used for emkumk and,
// after an empty suffix, for emvat.
const QStringList kMealCells = {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                                QStringLiteral("14"), QStringLiteral("21"), QStringLiteral("22"),
                                QStringLiteral("23"), QStringLiteral("24"), QStringLiteral("31"),
                                QStringLiteral("32"), QStringLiteral("33"), QStringLiteral("34")};
// Suffixes of the five amount cells of gmetcdetail.
const QStringList kDetailCells = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                  QStringLiteral("4"), QStringLiteral("5")};

} // namespace

// Pairs of (gmocctype.ooption1, account kind) for monthlyPayCommands. Each pair becomes one
// update, seven in all.
const QList<QPair<QString, QString>> &TfrmGmNoimDem::payGroups()
{
    static const QList<QPair<QString, QString>> groups{
        {QStringLiteral("1"), QStringLiteral("01")}, {QStringLiteral("3"), QStringLiteral("02")},
        {QStringLiteral("5"), QStringLiteral("09")}, {QStringLiteral("7"), QStringLiteral("10")},
        {QStringLiteral("9"), QStringLiteral("13")}, {QStringLiteral("8"), QStringLiteral("15")},
        {QStringLiteral("10"), QStringLiteral("17")}};
    return groups;
}

// Builds the amount row, the three section tabs, the footer, the memo and work record sets, the
// line passes, the aggregation boxes, print, Excel and the buttons. start() comes last, after
// every hook is wired.
TfrmGmNoimDem::TfrmGmNoimDem(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmNoimDem"), Scope::SiteMonth, parent)
{
    setWindowTitle(QStringLiteral("노임서류 갑지"));
    setLock(QStringLiteral("GMNOIMDEM"));

    // The site's figures on a row of their own under the filter, so that the site's name and
    // every amount are shown whole.
    auto *pnlAmounts = new QFrame(this);
    pnlAmounts->setObjectName(QStringLiteral("pnlAmounts"));
    auto *amounts = new QHBoxLayout(pnlAmounts);
    amounts->setContentsMargins(0, 0, 0, 0);
    // Width of the widest amount text plus padding. The read-only amount boxes and the footer's
    // amount columns share it.
    const int wide = fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999")) + 16;
    // Adds a caption and a read-only, right-aligned box to the amount row, and returns the box so
    // it can be stored in its member.
    auto amountBox = [&](const QString &name, const QString &caption) {
        amounts->addWidget(new QLabel(caption, pnlAmounts));
        auto *box = new QLineEdit(pnlAmounts);
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(wide);
        amounts->addWidget(box);
        return box;
    };
    edtSakumk = amountBox(QStringLiteral("edtSakumk"), QStringLiteral("계약금액"));
    edtAggee = amountBox(QStringLiteral("edtAggee"), QStringLiteral("실행금액"));
    edtAggsum = amountBox(QStringLiteral("edtAggsum"), QStringLiteral("투입금액"));
    edtExeJan = amountBox(QStringLiteral("edtExeJan"), QStringLiteral("집행잔액"));
    // The rate box is the only editable field of the row. Its read-only state follows the window's
    // editability through bindEditable below.
    amounts->addWidget(new QLabel(QStringLiteral("실공정율"), pnlAmounts));
    edtRate = new QLineEdit(pnlAmounts);
    edtRate->setObjectName(QStringLiteral("edtRate"));
    edtRate->setAlignment(Qt::AlignRight);
    edtRate->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-9,999.999")) + 16);
    amounts->addWidget(edtRate);
    amounts->addStretch();
    // The amount row is placed under pnlTop only when the window's layout is a vertical box.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->insertWidget(column->indexOf(pnlTop) + 1, pnlAmounts);
    bindEditable([this](bool editable) { edtRate->setReadOnly(!editable); });
    // Leaving the box writes the rate into the memo row. guarded runs postRate under the window's
    // error handling.
    connect(edtRate, &QLineEdit::editingFinished, this, [this] { guarded([this] { postRate(); }); });

    // The site section is the frame's list; the head-office and deduction sections sit beside it
    // in the tabs.
    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmNoimDem1");
    lines.provider = QStringLiteral("dstpGmNoimDem1");
    lines.grid = QStringLiteral("dgrdGmNoimDem1");
    lines.table = QStringLiteral("gmnoimdem");
    lines.keys = kKeys;
    lines.notWritten = kNotWritten;
    // Key columns and the kind column are kept in the record set but not shown. beforePostSite
    // needs incbgubn1.
    lines.hidden = {QStringLiteral("member_mid"), QStringLiteral("ndscode"),
                    QStringLiteral("nddate"), QStringLiteral("ndbcode"), QStringLiteral("ndccode"),
                    QStringLiteral("incbgubn1")};
    for (const QString &f : kAmounts)
        lines.formats.insert(f, kAmountFormat);
    // All three sections share these columns and differ only in the second title. 금회기성 gets a blue
    // title, and only it and the two remarks leave off the trailing true.
    auto columns = [](const QString &title2) {
        GridColumn now = LedgerColumn("ndkumk", "금회기성", 100);
        now.titleFontColor = Qt::blue;
        return QList<GridColumn>{LedgerColumn("name1", "계정명", 140, true),
                                 LedgerColumn("name2", title2, 150, true),
                                 LedgerColumn("neekumk", "실행금액", 100, true),
                                 LedgerColumn("neakumk", "집행금액", 100, true),
                                 LedgerColumn("prekumk", "전회기성누계", 100, true),
                                 now,
                                 LedgerColumn("calcsum", "기성누계", 100, true),
                                 LedgerColumn("ndbigo", "비고", 160),
                                 LedgerColumn("ndbigo1", "비고1", 120)};
    };
    lines.columns = columns(QStringLiteral("부분책임"));
    // The frame's own search reads class "0" into this list. The other classes are read in
    // afterRead.
    lines.command = [this] { return sectionCommand(QStringLiteral("0")); };
    dgrdGmNoimDem1 = setList(lines);
    cdsGmNoimDem1 = list;
    setRowsMadeByWindow();
    // Before a site line is posted, calcsum is refreshed and a VAT share may be pushed to the
    // head-office tab.
    cdsGmNoimDem1->setBeforePost([this](RecordSet &rs) { beforePostSite(rs); });

    tabSections = new QTabWidget(this);
    tabSections->setObjectName(QStringLiteral("tabSections"));
    tabSections->addTab(dgrdGmNoimDem1, QStringLiteral("현장(실행)")); // out of the frame's row
    // Builds one tab: a record set and grid named with n (cdsGmNoimDem2, dstpGmNoimDem2, and so
    // on), then a writer that sends its edits to gmnoimdem by kKeys and rereads the sheet.
    auto section = [&](const QString &n, const QString &tab, ChangeSetWriter *&writer) {
        auto *rs = new RecordSet(QStringLiteral("cdsGmNoimDem") + n, this);
        rs->setProviderName(QStringLiteral("dstpGmNoimDem") + n);
        rs->setConnection(&connection());
        auto *g = new RecordSetGrid(this);
        g->setObjectName(QStringLiteral("dgrdGmNoimDem") + n);
        g->setColumns(columns(QStringLiteral("구분")));
        g->setRecordSet(rs);
        g->setEditAfterEnter(true);
        g->setMessageCaption(QStringLiteral("노임서류 갑지"));
        bindEditable(g);
        new GridKeys(g);
        // Rows can be neither inserted nor deleted in these tabs: both hooks abort. Lines come
        // only from the key passes.
        rs->setOnNewRecord([](RecordSet &) { throw data::Abort(); });
        rs->setBeforeDelete([](RecordSet &) { throw data::Abort(); });
        // calcsum is not written (it is in kNotWritten) but is shown, so it is recomputed from
        // prekumk and ndkumk before each post.
        rs->setBeforePost([](RecordSet &r) {
            r.fieldByName(QStringLiteral("calcsum"))
                .setAsDecimal(r.fieldByName(QStringLiteral("prekumk")).asDecimal() +
                              r.fieldByName(QStringLiteral("ndkumk")).asDecimal());
        });
        writer = new ChangeSetWriter(this, rs, QStringLiteral("gmnoimdem"), kKeys, g);
        writer->setCaption(QStringLiteral("노임서류 갑지"));
        writer->setReread([this] { search(); });
        // Every posted edit in a tab refreshes the footer totals.
        connect(rs, &RecordSet::afterPost, this, [this] { guarded([this] { showTotals(); }); });
        tabSections->addTab(g, tab);
        return std::pair{rs, g};
    };
    // Tab "2" (본사) holds class "1" and tab "3" (공제) holds class "2", as afterRead reads them. The
    // suffixes do not equal the class codes.
    std::tie(cdsGmNoimDem2, dgrdGmNoimDem2) =
        section(QStringLiteral("2"), QStringLiteral("본사"), m_writer2);
    std::tie(cdsGmNoimDem3, dgrdGmNoimDem3) =
        section(QStringLiteral("3"), QStringLiteral("공제"), m_writer3);
    addBesideGrid(tabSections);

    // The totals of the sections, then of the sheet.
    dgrdFoot = new QTableWidget(5, 6, this);
    dgrdFoot->setObjectName(QStringLiteral("dgrdFoot"));
    dgrdFoot->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgrdFoot->setFocusPolicy(Qt::NoFocus);
    dgrdFoot->verticalHeader()->hide();
    dgrdFoot->setHorizontalHeaderLabels({QString(), QStringLiteral("실행금액"),
                                         QStringLiteral("집행금액"), QStringLiteral("전회기성누계"),
                                         QStringLiteral("금회기성"), QStringLiteral("기성누계")});
    const QStringList captions = {QStringLiteral("실행 계"), QStringLiteral("본사 계"),
                                  QStringLiteral("공제 계"), QStringLiteral("총합계금액"),
                                  QStringLiteral("실집행금액")};
    for (int r = 0; r < captions.size(); ++r) {
        dgrdFoot->setItem(r, 0, new QTableWidgetItem(captions.at(r)));
        for (int c = 1; c < 6; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dgrdFoot->setItem(r, c, item);
        }
    }
    // The first column is sized to the longest caption, 총합계금액, at index 3.
    dgrdFoot->setColumnWidth(0, fontMetrics().horizontalAdvance(captions.at(3)) + 24);
    for (int c = 1; c < 6; ++c)
        dgrdFoot->setColumnWidth(c, wide);
    const int rowHeight = fontMetrics().height() + 6;
    dgrdFoot->verticalHeader()->setDefaultSectionSize(rowHeight);
    dgrdFoot->verticalHeader()->setMinimumSectionSize(rowHeight);
    // A fixed height that fits the header, all five rows and both frame edges without a scroll
    // bar.
    dgrdFoot->setFixedHeight(dgrdFoot->horizontalHeader()->sizeHint().height() + 5 * rowHeight +
                             2 * dgrdFoot->frameWidth() + 2);
    addBelowGrid(dgrdFoot);

    // The month's memo row in gmnoimmeno, keyed by member, site and month. Its nmrate backs the
    // rate box.
    cdsGmNoimMemo = new RecordSet(QStringLiteral("cdsGmNoimMemo"), this);
    cdsGmNoimMemo->setProviderName(QStringLiteral("dstpGmNoimMemo1"));
    cdsGmNoimMemo->setConnection(&connection());
    m_memoWriter = new ChangeSetWriter(
        this, cdsGmNoimMemo, QStringLiteral("gmnoimmeno"),
        {QStringLiteral("member_mid"), QStringLiteral("nmscode"), QStringLiteral("nmdate")});
    m_memoWriter->setCaption(QStringLiteral("노임서류 갑지"));

    // cdstWork receives the rows of printCommand for both the report and Excel. The hidden
    // dgrdExcel gives Excel its columns.
    cdstWork = new RecordSet(QStringLiteral("cdstWork"), this);
    cdstWork->setProviderName(QStringLiteral("dstpGmNoimDemF3"));
    cdstWork->setConnection(&connection());
    dgrdExcel = new RecordSetGrid(this);
    dgrdExcel->setObjectName(QStringLiteral("dgrdExcel"));
    dgrdExcel->setColumns({LedgerColumn("name1", "공종명", 110, true),
                           LedgerColumn("name2", "세부공종", 160, true),
                           LedgerColumn("neekumk", "실행금액", 90, true),
                           LedgerColumn("neakumk", "집행금액", 90, true),
                           LedgerColumn("prekumk", "전회기성", 90, true),
                           LedgerColumn("ndkumk", "금회기성", 90, true),
                           LedgerColumn("calcsum", "기성누계", 90, true),
                           LedgerColumn("ndbigo", "비고", 150, true)});
    dgrdExcel->setRecordSet(cdstWork);
    dgrdExcel->hide();

    // The lines of the month, made when missing: ordinary accounts, each partial-responsibility
    // account with each subcontractor of the site, each head-office VAT account with each
    // head-office account of the site; and the month's memo row.
    const QString lineKeys =
        QStringLiteral("select member_mid, ndscode, nddate, ndbcode, ndccode from gmnoimdem "
                       "where member_mid = :mid and ndscode = :site and nddate = :month");
    // Ordinary accounts (any incbgubn1 other than '00' or '11', including null) get one line each
    // with sub-code '#'. Only '#' lines count as existing for this pass.
    KeyRowCompleter::Pass ordinary;
    ordinary.table = QStringLiteral("gmnoimdem");
    ordinary.keyColumns = kKeys;
    ordinary.wanted = QStringLiteral(
        "select member_mid, :site::varchar(10), :month::varchar(8), incbcode, '#'::varchar(4) "
        "from gmitemncb where member_mid = :mid and coalesce(incbgubn1, '') not in ('00', '11')");
    ordinary.existing = lineKeys + QStringLiteral(" and ndccode = '#'");
    // Copies table and keys from the ordinary pass. Each '00' account is crossed with every
    // non-blank subcontractor code of the site, and distinct removes repeats.
    KeyRowCompleter::Pass partial = ordinary;
    partial.wanted = QStringLiteral(
        "select distinct b.member_mid, :site::varchar(10), :month::varchar(8), b.incbcode, "
        "s.gslsucodeup::varchar(4) from gmitemncb b join gmsubconst s on s.member_mid = "
        "b.member_mid and s.gsscode = :site where b.member_mid = :mid and b.incbgubn1 = '00' "
        "and coalesce(trim(s.gslsucodeup), '') <> ''");
    // Lines with a real sub-code are the existing set for the partial pass, and also for the
    // head-office pass copied from it.
    partial.existing = lineKeys + QStringLiteral(" and ndccode <> '#'");
    // Each '11' account is crossed with each gmitemncv row of the site, with incvbcode as the
    // sub-code.
    KeyRowCompleter::Pass headOffice = partial;
    headOffice.wanted = QStringLiteral(
        "select b.member_mid, :site::varchar(10), :month::varchar(8), b.incbcode, v.incvbcode "
        "from gmitemncv v join gmitemncb b on b.member_mid = v.member_mid and "
        "b.incbgubn1 = '11' where v.member_mid = :mid and v.incvscode = :site");
    // Ensures the single memo row of the month exists, so postRate has a row to edit.
    KeyRowCompleter::Pass memo;
    memo.table = QStringLiteral("gmnoimmeno");
    memo.keyColumns = {QStringLiteral("member_mid"), QStringLiteral("nmscode"),
                       QStringLiteral("nmdate")};
    memo.wanted = QStringLiteral(
        "select :mid::varchar(10), :site::varchar(10), :month::varchar(8)");
    memo.existing = QStringLiteral("select member_mid, nmscode, nmdate from gmnoimmeno where "
                                   "member_mid = :mid and nmscode = :site and nmdate = :month");
    // The four passes are handed over in this order and read through kFindProvider.
    setKeyRows(kFindProvider, {ordinary, partial, headOffice, memo});

    // The aggregation: the reset and eight boxes, in this order, in one transaction.
    AggregationPanel *agg = aggregationPanel();
    agg->setProvider(kExeProvider);
    agg->setNoDataText(kNoSheet);
    agg->setHeading(QStringLiteral("집계작업"));
    // The reset box zeroes this month's amounts, and a question is attached to it before it runs.
    QCheckBox *reset = agg->addBox(kResetCaption, [this] { return QList<Sql>{resetCommand()}; });
    reset->setObjectName(QStringLiteral("cbReset"));
    agg->setBoxQuestion(reset, kResetQuestion, kResetTitle);
    // Each box yields its commands when run. The fund boxes differ only in item group ("0", "1" or
    // none) and target kind ("08", "12", "23").
    const QList<std::pair<QString, AggregationPanel::Commands>> boxes{
        {kMonthlyPay, [this] { return monthlyPayCommands(); }},
        {kSubcontract, [this] { return subcontractCommands(); }},
        {kMeals, [this] { return mealCommands(); }},
        {kVat, [this] { return vatCommands(); }},
        {kFundSite, [this] { return QList<Sql>{fundCommand(QStringLiteral("0"), QStringLiteral("08"))}; }},
        {kFundHead, [this] { return QList<Sql>{fundCommand(QStringLiteral("1"), QStringLiteral("12"))}; }},
        {kFundTotal, [this] { return QList<Sql>{fundCommand(QString(), QStringLiteral("23"))}; }},
        {kTax, [this] { return QList<Sql>{taxCommand()}; }}};
    // The boxes are named cbAgg1 to cbAgg8 in list order, after cbReset.
    int n = 1;
    for (const auto &box : boxes)
        agg->addBox(box.first, box.second)->setObjectName(QStringLiteral("cbAgg%1").arg(n++));

    // The report title pads the month to two digits, so month 3 appears as 03 after the year.
    setPrint(
        QStringLiteral("21010"), QStringLiteral("노임청구"), reports::TfrmGMQ21010::code,
        [this] {
            return QStringLiteral("%1년 %2월 노임청구")
                .arg(period->year())
                .arg(period->month(), 2, 10, QChar(u'0'));
        },
        [this] { return reportContext().arguments(); });
    // The Excel file name is built from the site name read by readSiteInfo.
    setExcel([this] { return excelBaseName(); });
    excel->setGrid(dgrdExcel);

    btnExe = addButton(QStringLiteral("btnExe"), QStringLiteral("집계작업"),
                       [this] { btnAggClick(); }, true);
    btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"),
                         [this] { btnExcelClick(); });
    // Printing happens only when the rate, the memo and both tabs have been sent. A failed send
    // stops it.
    btnPrt = addButton(QStringLiteral("btnPrt"), QStringLiteral("출력"), [this] {
        if (postMemo())
            printList();
    });
    setCloseButton(QStringLiteral("bbtnClose"), QStringLiteral("작업종료"));
    bbtnClose = btnClose;

    // The sheet is read whenever site, year or month change.
    connect(site, &SiteSelector::siteChanged, this, [this] { guarded([this] { search(); }); });
    connect(period, &PeriodSelector::periodChanged, this,
            [this] { guarded([this] { search(); }); });
    start();
}

// Search needs a site and a positive year and month. Otherwise no sheet is read.
bool TfrmGmNoimDem::canSearch()
{
    return site->hasSite() && period->year() > 0 && period->month() > 0;
}

// ---- commands
// -----------------------------------------------------------------------------------------

Sql TfrmGmNoimDem::sectionCommand(const QString &classification) const
{
    // Lines of one class, ordered by their full key so rows keep a stable order between reads.
    return bound(Sql(sectionSelect(classification, false) +
                     QStringLiteral(" order by d.member_mid, d.ndscode, d.nddate, d.ndbcode, "
                                    "d.ndccode")));
}

// Union of the print rows, in this order: site lines and total (1), head-office lines, subtotal
// (2) and total (1+2), deduction lines and subtotal (3), then the net (1+2-3). The net carries
// incagubn "3", so it sorts after every class "2" row.
Sql TfrmGmNoimDem::printCommand() const
{
    const QStringList parts = {
        printLines(QStringLiteral("0")),
        totalSelect(QStringLiteral("0"), QStringLiteral("ZZZZ"), QStringLiteral("ZZZZ"),
                    QStringLiteral("(1)"), QStringLiteral("실행 합계"), {{QStringLiteral("0"), 1}}),
        printLines(QStringLiteral("1")),
        totalSelect(QStringLiteral("1"), QStringLiteral("ZZZZ"), QString(), QStringLiteral("(2)"),
                    QStringLiteral("본사 합계"), {{QStringLiteral("1"), 1}}),
        totalSelect(QStringLiteral("1"), QStringLiteral("ZZZZ"), QStringLiteral("ZZZZ"),
                    QStringLiteral("(1+2)"), QStringLiteral("총합계금액"),
                    {{QStringLiteral("0"), 1}, {QStringLiteral("1"), 1}}),
        printLines(QStringLiteral("2")),
        totalSelect(QStringLiteral("2"), QStringLiteral("ZZZZ"), QString(), QStringLiteral("(3)"),
                    QStringLiteral("공제 합계"), {{QStringLiteral("2"), 1}}),
        totalSelect(QStringLiteral("3"), QStringLiteral("ZZZZ"), QString(),
                    QStringLiteral("(1+2-3)"), QStringLiteral("실집행금액"),
                    {{QStringLiteral("0"), 1}, {QStringLiteral("1"), 1}, {QStringLiteral("2"), -1}})};
    // The empty sub-code of a subtotal sorts before "ZZZZ" of the total after it, whatever the
    // database's collation does with texts.
    return bound(Sql(QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) +
                     QStringLiteral(") aa order by member_mid, ndscode, nddate, incagubn, "
                                    "ndbcode, (ndccode = 'ZZZZ'), ndccode")));
}

// Zeroes ndkumk of every line of the month in all three classes, including typed amounts. prekumk
// of later months changes only through these values.
Sql TfrmGmNoimDem::resetCommand() const
{
    return bound(Sql(QStringLiteral("update gmnoimdem set ndkumk = 0 where member_mid = :mid and "
                                    "ndscode = :site and nddate = :month")));
}

// One update per pay group. For group "1" and kind "01", payroll rows of the month whose
// occupation has ooption1 '1' add their wmkum and wmsd1 to wmsd3 cells into each '01' line.
// Payroll rows without a matching gmocctype row are not counted.
QList<Sql> TfrmGmNoimDem::monthlyPayCommands() const
{
    QList<Sql> commands;
    for (const auto &[group, kind] : payGroups()) {
        Sql sql = setToSum(
            QStringLiteral("select coalesce(sum(") +
                plus(QStringLiteral("w.wm"), {QStringLiteral("kum"), QStringLiteral("sd1"),
                                              QStringLiteral("sd2"), QStringLiteral("sd3")}) +
                QStringLiteral("), 0) kumk from workmon w join gmocctype o on o.member_mid = "
                               "w.member_mid and o.ocode = w.wmocode where w.member_mid = :mid "
                               "and w.wmscode = :site and w.wmnal = :month and o.ooption1 = :grp"),
            kind);
        sql.bind(QStringLiteral("grp"), group);
        commands << bound(sql);
    }
    return commands;
}

// Not const: the site's billing items are read now, when the box runs, and their codes and names
// become the parameters codeN and nameN.
QList<Sql> TfrmGmNoimDem::subcontractCommands()
{
    // The site's billing items (but the labour item) each give a part of the remark: the item's
    // name and what the subcontractor was paid for it this month.
    RecordSet items;
    data::OpenRemote(connection(), items, kFindProvider,
                     bound(Sql(QStringLiteral("select ibubcode, ibubname from gmitembu where "
                                              "member_mid = :mid and ibuscode = :site and "
                                              "ibugubn <> '01' order by ibubcode"))));
    QStringList columns, maxes;
    QList<QPair<QString, QVariant>> values;
    // Item i+1 gives a column tN that holds "name:amount " on a payroll row of that item and '' on
    // other rows. to_char pads, so trim removes the leading spaces.
    for (int i = 0; i < items.recordCount(); ++i) {
        const QString n = QString::number(i + 1);
        columns << QStringLiteral("(case when bebcode = :code") + n + QStringLiteral("::text") +
                       QStringLiteral(" then :name") + n +
                       QStringLiteral("::text || ':' || trim(to_char(beupr, '999,999,999,999,999')) || "
                                      "' ' else '' end)::varchar(30) t") +
                       n;
        maxes << QStringLiteral("coalesce(max(t") + n + QStringLiteral("), '')");
        // The code and name of each item are bound by the same number used in the column text.
        values << qMakePair(QStringLiteral("code") + n,
                            items.record(i).value(QStringLiteral("ibubcode")))
               << qMakePair(QStringLiteral("name") + n,
                            items.record(i).value(QStringLiteral("ibubname")));
    }
    // Per subcontractor, the per-item maxima are joined in item order. Items A and B paid 1,200
    // and 300 give "A:1,200 B:300 ". With no items the remark is empty.
    const QString bigo = maxes.isEmpty() ? QStringLiteral("''")
                                         : maxes.join(QStringLiteral(" || "));
    // Each line of the month whose sub-code equals a subcontractor code gets that subcontractor's
    // total and remark, whatever the account's kind. Rows with beupr 0 are skipped.
    Sql sql(QStringLiteral("update gmnoimdem d set ndkumk = a.kumk, ndbigo = a.bigo from ("
                           "select beccode, sum(beupr) kumk, (") +
            bigo +
            QStringLiteral(")::varchar(200) bigo from (select beccode, beupr") +
            (columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(u", ")) +
            QStringLiteral(" from gmbuexe where member_mid = :mid and bescode = :site and "
                           "bedate = :month and beupr <> 0) b group by beccode) a "
                           "where d.member_mid = :mid and d.ndscode = :site and "
                           "d.nddate = :month and d.ndccode = a.beccode"));
    // Binds the item values after the statement text is complete, then bound() adds the common
    // parameters.
    for (const auto &v : std::as_const(values))
        sql.bind(v.first, v.second);
    return {bound(sql)};
}

QList<Sql> TfrmGmNoimDem::mealCommands() const
{
    // Null-tolerant sum of the five detail cells, shared by every meal command.
    const QString detailSum = plus(QStringLiteral("e.edkumk"), kDetailCells);
    // Sum of the month's detail lines of the site that match a crew condition.
    auto details = [&](const QString &where) {
        return QStringLiteral("select coalesce(sum(") + detailSum +
               QStringLiteral("), 0) kumk from gmetcdetail e where e.member_mid = :mid and "
                              "e.eddate = :month and e.edscode = :site and ") +
               where;
    };
    // The first command fills kind "03" from the Z001 tables. Its inner subquery counts only the
    // detail lines of each master's own date, site, code and edrest.
    QList<Sql> commands;
    // The management crew's tables: the dinners, snacks and meals of the master and the meals
    // of its detail lines. A table without detail lines still counts its own amounts.
    commands << setToSum(QStringLiteral("select coalesce(sum(") +
                             plus(QStringLiteral("m.emkumk"), kMealCells) +
                             QStringLiteral(" + coalesce((select sum(") + detailSum +
                             QStringLiteral(") from gmetcdetail e where e.member_mid = "
                                            "m.member_mid and e.eddate = m.emdate and e.edscode = "
                                            "m.emscode and e.edccode = m.emccode and e.edrest = "
                                            "m.emrest), 0)), 0) kumk from gmetcmast m where "
                                            "m.member_mid = :mid and m.emdate = :month and "
                                            "m.emscode = :site and m.emccode = 'Z001'"),
                         QStringLiteral("03"));
    // Pairs of (detail line condition, target kind). The '####' crews are further split by the
    // ooption1 of the line's occupation.
    const QList<std::pair<QString, QString>> crews{
        {QStringLiteral("e.edccode in ('Z002', 'Z003')"), QStringLiteral("04")},
        {QStringLiteral("e.edccode in ('Z004', 'Z005')"), QStringLiteral("05")},
        {QStringLiteral("e.edccode = 'Z009'"), QStringLiteral("14")},
        {QStringLiteral("e.edccode = 'Z008'"), QStringLiteral("16")},
        {QStringLiteral("e.edccode = '####' and e.edjocode in (select ocode from gmocctype where "
                        "member_mid = :mid and ooption1 = '10')"),
         QStringLiteral("18")},
        {QStringLiteral("e.edccode = '####' and e.edjocode in (select ocode from gmocctype where "
                        "member_mid = :mid and ooption1 = '7')"),
         QStringLiteral("19")}};
    // One update per crew, in list order.
    for (const auto &[where, kind] : crews)
        commands << setToSum(details(where), kind);
    // Meals paid with the company card.
    commands << setToSum(QStringLiteral("select coalesce(sum(") +
                             plus(QStringLiteral("m.emkumk"),
                                  {QStringLiteral("12"), QStringLiteral("22"), QStringLiteral("32")}) +
                             QStringLiteral("), 0) kumk from gmetcmast m where m.member_mid = :mid "
                                            "and m.emdate = :month and m.emscode = :site"),
                         QStringLiteral("22"));
    // bound() is applied once at the end, so the shared parameters reach every meal command.
    for (Sql &c : commands)
        c = bound(c);
    return commands;
}

// Both updates target kind "11" lines, but each is narrowed to the head-office sub-codes of one
// incvgubn. '1' takes meal VAT and '4' takes lodging VAT.
QList<Sql> TfrmGmNoimDem::vatCommands() const
{
    auto headOffice = [](const QString &vatKind) {
        return QStringLiteral(" and d.ndccode in (select incvbcode from gmitemncv where "
                              "member_mid = :mid and incvscode = :site and incvgubn = '") +
               vatKind + QStringLiteral("')");
    };
    // The leading empty suffix puts the master's plain emvat column ahead of the twelve cell
    // columns.
    QStringList mealVat{QStringLiteral("")};
    mealVat << kMealCells;
    return {bound(setToSum(QStringLiteral("select coalesce(sum(") +
                               plus(QStringLiteral("m.emvat"), mealVat) +
                               QStringLiteral("), 0) kumk from gmetcmast m where m.member_mid = "
                                              ":mid and m.emdate = :month and m.emscode = :site"),
                           QStringLiteral("11"), headOffice(QStringLiteral("1")))),
            bound(setToSum(QStringLiteral("select coalesce(sum(") +
                               plus(QStringLiteral("r.rvat"),
                                    {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                     QStringLiteral("5")}) +
                               QStringLiteral("), 0) kumk from gmworkroom r where r.member_mid = "
                                              ":mid and r.rdate = :month and r.rscode = :site"),
                           QStringLiteral("11"), headOffice(QStringLiteral("4"))))};
}

// Sums the site's dkoutpt for the month, matched on the first six characters of dkdate. With an
// item group, only items whose parent gmitemp has ipccode equal to it are counted. An empty group
// takes all items and binds no grp.
Sql TfrmGmNoimDem::fundCommand(const QString &itemGroup, const QString &kind) const
{
    QString source = QStringLiteral(
        "select coalesce(sum(k.dkoutpt), 0) kumk from gmdkumk k where k.dkmid = :mid and "
        "k.dkscode = :site and substr(k.dkdate, 1, 6) = :yyyymm");
    if (!itemGroup.isEmpty())
        source += QStringLiteral(" and k.dkiacode in (select a.iacode from gmitema a join gmitemp "
                                 "p on p.ipmid = a.iamid and p.ipcode = a.iapcode where "
                                 "a.iamid = :mid and p.ipccode = :grp)");
    Sql sql = setToSum(source, kind);
    if (!itemGroup.isEmpty())
        sql.bind(QStringLiteral("grp"), itemGroup);
    return bound(sql);
}

// Fills kind "21" lines with the month's total of eight payroll columns of the site.
Sql TfrmGmNoimDem::taxCommand() const
{
    return bound(setToSum(QStringLiteral("select coalesce(sum(") +
                              plus(QStringLiteral("w.wm"),
                                   {QStringLiteral("gab"), QStringLiteral("ju"),
                                    QStringLiteral("bkum"), QStringLiteral("ykum"),
                                    QStringLiteral("gkum"), QStringLiteral("gj1"),
                                    QStringLiteral("gj2"), QStringLiteral("gj3")}) +
                              QStringLiteral("), 0) kumk from workmon w where w.member_mid = :mid "
                                             "and w.wmscode = :site and w.wmnal = :month"),
                          QStringLiteral("21")));
}

// ---- reading
// ------------------------------------------------------------------------------------------

void TfrmGmNoimDem::prepareSection(RecordSet &rs)
{
    // Sections without a column are skipped, so the same routine serves every class.
    for (const QString &f : kAmounts)
        if (rs.findField(f).isValid())
            rs.fieldByName(f).setDisplayFormat(kAmountFormat);
    // Computed columns stay in the grid but out of the writers' statements.
    for (const QString &f : kNotWritten)
        if (rs.findField(f).isValid())
            rs.fieldByName(f).setInUpdate(false);
}

// Opens the section through its own provider. Fields are prepared only if it opened.
void TfrmGmNoimDem::readSection(RecordSet &rs, const QString &classification)
{
    data::OpenRemote(connection(), rs, rs.providerName(), sectionCommand(classification));
    if (rs.isActive())
        prepareSection(rs);
}

// The site list was already read by the frame, so only its fields are prepared here. readSiteInfo
// runs last because the Excel name and the report depend on its values.
void TfrmGmNoimDem::afterRead()
{
    if (cdsGmNoimDem1->isActive())
        prepareSection(*cdsGmNoimDem1);
    readSection(*cdsGmNoimDem3, QStringLiteral("2"));
    readSection(*cdsGmNoimDem2, QStringLiteral("1"));
    data::OpenRemote(connection(), *cdsGmNoimMemo, cdsGmNoimMemo->providerName(),
                     bound(Sql(QStringLiteral("select * from gmnoimmeno where member_mid = :mid "
                                              "and nmdate = :month and nmscode = :site"))));
    // With no memo row the rate box is cleared rather than left showing the previous site's rate.
    const bool memo = cdsGmNoimMemo->isActive() && !cdsGmNoimMemo->isEmpty();
    edtRate->setText(memo ? cdsGmNoimMemo->fieldByName(QStringLiteral("nmrate")).displayText()
                          : QString());
    readSiteInfo();
}

// The left join keeps a site without a sitenote row, so contract and dates are null. A site
// without a row falls back to the selector's name and empty values.
void TfrmGmNoimDem::readSiteInfo()
{
    RecordSet info;
    data::OpenRemote(connection(), info, kFindProvider,
                     bound(Sql(QStringLiteral(
                         "select si.sname, si.smanager, sn.sakumk, sn.ndate1, sn.ndate2 from site "
                         "si left outer join sitenote sn on sn.member_mid = si.member_mid and "
                         "sn.scode = si.scode where si.member_mid = :mid and si.scode = :site"))));
    const bool found = info.isActive() && !info.isEmpty();
    m_siteName = found ? info.fieldByName(QStringLiteral("sname")).asString() : site->siteName();
    m_manager = found ? info.fieldByName(QStringLiteral("smanager")).asString() : QString();
    m_contract = found ? info.fieldByName(QStringLiteral("sakumk")).asDecimal() : Decimal();
    m_start = found ? info.fieldByName(QStringLiteral("ndate1")).asString() : QString();
    m_end = found ? info.fieldByName(QStringLiteral("ndate2")).asString() : QString();
    edtSakumk->setText(FormatAmount(m_contract.toPlainString(), 14).trimmed());
}

// All-zero sums when the set is closed or has no ndkumk. The cumulative is pre plus now, not a sum
// of calcsum.
TfrmGmNoimDem::Sums TfrmGmNoimDem::sumsOf(const RecordSet &rs)
{
    Sums s;
    if (!rs.isActive() || rs.fieldIndex(QStringLiteral("ndkumk")) < 0)
        return s;
    s.ee = rs.sum(QStringLiteral("neekumk"));
    s.ea = rs.sum(QStringLiteral("neakumk"));
    s.pre = rs.sum(QStringLiteral("prekumk"));
    s.now = rs.sum(QStringLiteral("ndkumk"));
    s.sum = s.pre + s.now;
    return s;
}

// Total is site plus head office, and net is total minus deductions. Site 100, head office 40 and
// deductions 30 this month give total 140 and net 110.
void TfrmGmNoimDem::showTotals()
{
    const Sums site1 = sumsOf(*cdsGmNoimDem1), head = sumsOf(*cdsGmNoimDem2),
               ded = sumsOf(*cdsGmNoimDem3);
    const Sums total{site1.ee + head.ee, site1.ea + head.ea, site1.pre + head.pre,
                     site1.now + head.now, site1.sum + head.sum};
    const Sums net{total.ee - ded.ee, total.ea - ded.ea, total.pre - ded.pre, total.now - ded.now,
                   total.sum - ded.sum};
    const QList<Sums> rows{site1, head, ded, total, net};
    // With no site list loaded, every cell and box is blank instead of showing zeros.
    const bool loaded = cdsGmNoimDem1->isActive();
    for (int r = 0; r < rows.size(); ++r) {
        const Sums &s = rows.at(r);
        const Decimal values[] = {s.ee, s.ea, s.pre, s.now, s.sum};
        for (int c = 0; c < 5; ++c)
            dgrdFoot->item(r, c + 1)->setText(loaded ? FormatMask(values[c], kAmountFormat)
                                                     : QString());
    }
    // Execution left on the site: execution 1,000 less cumulative 600 gives 400. A negative value
    // paints the site row's cumulative cell red.
    const Decimal jan = site1.ee - site1.sum;
    dgrdFoot->item(0, 5)->setForeground(jan < Decimal() ? Qt::red : Qt::black);
    edtAggee->setText(loaded ? FormatMask(site1.ee, kAmountFormat) : QString());
    edtAggsum->setText(loaded ? FormatMask(site1.sum, kAmountFormat) : QString());
    edtExeJan->setText(loaded ? FormatMask(jan, kAmountFormat) : QString());
}

// ---- editing
// ------------------------------------------------------------------------------------------

void TfrmGmNoimDem::beforePostSite(RecordSet &rs)
{
    // calcsum must be updated before the VAT step, which reads the same ndkumk.
    const Decimal now = rs.fieldByName(QStringLiteral("ndkumk")).asDecimal();
    rs.fieldByName(QStringLiteral("calcsum"))
        .setAsDecimal(rs.fieldByName(QStringLiteral("prekumk")).asDecimal() + now);
    // Core and rental equipment carry their VAT on the head-office line of that kind.
    const QString kind = rs.fieldByName(QStringLiteral("incbgubn1")).asString();
    QString vatKind;
    // Kinds "06" and "07" map to the head-office kinds "2" and "3". Other kinds post without
    // touching the head-office tab.
    if (kind == u"06")
        vatKind = QStringLiteral("2");
    else if (kind == u"07")
        vatKind = QStringLiteral("3");
    if (vatKind.isEmpty() || !cdsGmNoimDem2->isActive())
        return;
    // Only the first head-office row of the mapped kind is set. Its ndkumk becomes this amount
    // times Decimal::fromMantissa(1, 1), cut by TruncNumber.
    for (int r = 0; r < cdsGmNoimDem2->recordCount(); ++r) {
        if (cdsGmNoimDem2->record(r).fieldByName(QStringLiteral("incbgubn1")).asString() != vatKind)
            continue;
        // setRecNo counts from 1, hence r + 1.
        cdsGmNoimDem2->setRecNo(r + 1);
        cdsGmNoimDem2->edit();
        cdsGmNoimDem2->fieldByName(QStringLiteral("ndkumk"))
            .setAsDecimal(TruncNumber(now * Decimal::fromMantissa(1, 1)));
        cdsGmNoimDem2->post(); // sent at once by its writer
        return;
    }
}

// Writes the rate box into nmrate. It needs an open memo row and an editable window.
void TfrmGmNoimDem::postRate()
{
    if (!cdsGmNoimMemo->isActive() || cdsGmNoimMemo->isEmpty() || !isEditable())
        return;
    // Thousands separators are removed, so "1,234.5" is read as 1234.5.
    const QString text = edtRate->text().trimmed().remove(u',');
    const data::Field rate = cdsGmNoimMemo->fieldByName(QStringLiteral("nmrate"));
    const std::optional<Decimal> value =
        text.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::fromString(text);
    // Text that does not parse is thrown away, and the stored value is shown again.
    if (!value) {
        edtRate->setText(rate.displayText());
        return;
    }
    // An unchanged value posts nothing. An empty box always proceeds so that nmrate is cleared.
    if (!rate.isNull() && rate.asDecimal() == *value && !text.isEmpty())
        return;
    cdsGmNoimMemo->edit();
    if (text.isEmpty())
        cdsGmNoimMemo->fieldByName(QStringLiteral("nmrate")).clear();
    else
        cdsGmNoimMemo->fieldByName(QStringLiteral("nmrate")).setAsDecimal(*value);
    cdsGmNoimMemo->post();
}

bool TfrmGmNoimDem::postMemo()
{
    // Sends memo, head office, then deductions. The first failing send stops the rest and returns
    // false.
    postRate();
    return m_memoWriter->postAndSend() && m_writer2->postAndSend() && m_writer3->postAndSend();
}

// ---- output
// -------------------------------------------------------------------------------------------

void TfrmGmNoimDem::btnAggClick()
{
    // Without a sheet there is nothing to aggregate. Pending edits are sent before the panel
    // opens, so they are not lost when the commands overwrite ndkumk.
    if (!cdsGmNoimDem1->isActive()) {
        MsgBox(kNoSheet, QString(), mbOk);
        return;
    }
    if (!postMemo() || !postPending())
        return;
    if (!aggregation->open())
        return;
    aggregation->adjustSize();
    // The panel sits 20 pixels in from the right edge, just above the button row.
    aggregation->move(width() - aggregation->width() - 20,
                      pnlButtons->y() - aggregation->height());
    aggregation->raise();
}

// Site name, then the year and the two-digit month, as in the report title.
QString TfrmGmNoimDem::excelBaseName() const
{
    return m_siteName + QStringLiteral("_%1년 %2월_노임청구")
                            .arg(period->year())
                            .arg(period->month(), 2, 10, QChar(u'0'));
}

void TfrmGmNoimDem::btnExcelClick()
{
    // Excel needs a non-empty site list and an open head-office tab.
    if (!cdsGmNoimDem1->isActive() || cdsGmNoimDem1->isEmpty() || !cdsGmNoimDem2->isActive()) {
        MsgBox(kNoExcelData, QString(), mbOk);
        return;
    }
    if (!postMemo() || !postPending())
        return;
    // A changed filter that has not been searched again can stop the export.
    if (stale && !stale->ensureFresh(StaleFilterCheck::kExcelText))
        return;
    // The print query fills cdstWork. Its amounts are masked, it is handed to Excel through
    // dgrdExcel, and it is closed afterwards.
    data::OpenRemote(connection(), *cdstWork, cdstWork->providerName(), printCommand());
    if (!cdstWork->isActive())
        return;
    for (const QString &f : kAmounts)
        cdstWork->fieldByName(f).setDisplayFormat(kAmountFormat);
    excel->run();
    cdstWork->close();
}

// Reads the print rows into cdstWork, which is left open here, and fills the header from the site
// data and the site section's sums. The three amounts use a mask that shows 0 rather than a blank.
reports::GMQ21010Context TfrmGmNoimDem::reportContext()
{
    data::OpenRemote(connection(), *cdstWork, cdstWork->providerName(), printCommand());
    const Sums s = sumsOf(*cdsGmNoimDem1);
    reports::GMQ21010Context c;
    c.siteCode = site->siteCode();
    c.siteName = m_siteName;
    c.startDate = m_start;
    c.endDate = m_end;
    c.manager = m_manager;
    c.rate = edtRate->text().trimmed();
    c.contract = edtSakumk->text();
    c.aggee = FormatMask(s.ee, u"###,###,###,##0");
    c.aggsum = FormatMask(s.sum, u"###,###,###,##0");
    c.exeJan = FormatMask(s.ee - s.sum, u"###,###,###,##0");
    // The progress rate is skipped when execution is zero or less. Cumulative 333 on execution
    // 1,000 gives 333 per mille, shown as 33.3%, because the figure is truncated before dividing
    // by 10.
    if (s.ee > Decimal()) {
        const Decimal permille = (s.sum * Decimal(1000)).divided(s.ee, 6).truncated(0);
        c.ratePer = FormatMask(permille.divided(Decimal(10), 1), u"###,###,##0.0") + u'%';
    }
    // The report rows are taken from cdstWork, in printCommand's order.
    c.rows = ReportRowsOf(*cdstWork);
    return c;
}

} // namespace qx::modules
