/*
 * Edits the full execution lines of one site in gmdemexe, each matched to the site's breakdown of
 * level-1, level-2 and level-3 work types. listCommand unions the lines with subtotal rows, and
 * the order radio buttons choose between grouping by level-1 type or by team, which changes
 * grouping, team columns and sort. A key-row pass keeps one line per breakdown key. Edits go
 * through onFieldEdited, which keeps amounts equal to quantity times unit price, and beforePost,
 * which fills nulls and copies the amounts that showTotals sums. Subtotals are refreshed per group
 * through groupSubtotalCommand. A team summary grid, a pull of direct/partial figures from
 * gmbucon, printing and Excel export sit beside the list.
 */
#include "TfrmGmDemExe.h"

#include "AggregationPanel.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "KeyRowCompleter.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetSnapshot.h"
#include "Remote.h"
#include "ReportRows.h"
#include "SiteSelector.h"
#include "SubtotalRows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

const QString kFindProvider = QStringLiteral("dstpGmdemexeFind1");
const QString kAmountFormat = QStringLiteral("###,###,###,###");
const QString kQtyFormat = QStringLiteral("###,###,###,###.##");
const QString kQtyEditFormat = QStringLiteral("############.##");
const QString kAmountEditFormat = QStringLiteral("############");
const QString kRateEditFormat = QStringLiteral("######.##");
// The key of gmdemexe in the column order both pass queries select.
const QStringList kKeys = {QStringLiteral("member_mid"), QStringLiteral("descode"),
                           QStringLiteral("decode"),     QStringLiteral("desucode1"),
                           QStringLiteral("desucode2"),  QStringLiteral("desucode3")};
// The six figures that are zero-filled before a post, summed into subtotals and recomputed by
// onFieldEdited.
const QStringList kFigures = {QStringLiteral("deqty"),  QStringLiteral("deupr"),
                              QStringLiteral("dekumk"), QStringLiteral("debqty"),
                              QStringLiteral("debupr"), QStringLiteral("debkumk")};

// The site's whole breakdown: every level-1 type with each of its level-2 types (or "#") and
// each level-3 type under those (or "#"), with the level-2 type's team, names and orders.
const char *const kBreakdown =
    R"(select m.member_mid, m.gsuscode, coalesce(s.gslsucodeup, '') gslsucodeup,
 s.gssunameup, m.gsusucode gsusucode1, m.gsusuname suname1, m.gsuorder seq1,
 (case when trim(s.gssucode) <> '' then s.gssucode else '#' end) gsusucode2,
 s.gssuname suname2, s.gsqty seq2, s.gsunit,
 (case when trim(m3.gsusucode) <> '' then m3.gsusucode else '#' end) gsusucode3,
 m3.gsusuname suname3, m3.gsuorder seq3
 from gmsubconstup m
 left outer join gmsubconst s on m.member_mid = s.member_mid and m.gsuscode = s.gsscode
  and m.gsusucode = s.gslsucode
 left outer join gmsubconstup m3 on s.member_mid = m3.member_mid and s.gsscode = m3.gsuscode
  and s.gssucode = m3.gsusucodeup and m3.gsugubn = '3'
 where m.member_mid = :mid and m.gsuscode = :site and m.gsugubn = '1')";

// %1 takes the breakdown. The left join keeps lines with no matching breakdown, with null names
// and default orders. Every filter appended after this text starts with " and", so it extends the
// member/site condition.
const char *const kJoin = R"( d left outer join (%1) n on d.member_mid = n.member_mid
 and d.descode = n.gsuscode and d.desucode1 = n.gsusucode1 and d.desucode2 = n.gsusucode2
 and d.desucode3 = n.gsusucode3
 where d.member_mid = :mid and d.descode = :site)";

// Sums of a group with the unit prices as the truncated quotient of amount by quantity.
const char *const kSums = R"(sum(d.deqty) deqty,
 (case when sum(d.deqty) > 0 then trunc(sum(d.dekumk) / sum(d.deqty)) else 0 end) deupr,
 sum(d.dekumk) dekumk, sum(d.debqty) debqty,
 (case when sum(d.debqty) > 0 then trunc(sum(d.debkumk) / sum(d.debqty)) else 0 end) debupr,
 sum(d.debkumk) debkumk)";

// kBreakdown inserted into kJoin, as used by every line and subtotal query.
QString join()
{
    return QString::fromUtf8(kJoin).arg(QString::fromUtf8(kBreakdown));
}

// The subtotal rows: "A" false for the level-1 codes not beginning with "A" (one per level-1
// type or per team), true for the one subtotal of all "A" types.
QString subtotalSelect(TfrmGmDemExe::Order order, bool aCodes, const QString &extra = {})
{
    // Three cases. With aCodes, one row covers all "A" level-1 types. With byTeam, one row per
    // team code, where no team counts as ''. Otherwise one row per level-1 code carrying its name
    // and order. A subtotal's desucode1 is 'ZZZZZZ' in the first two cases and the real code in
    // the third.
    const bool byTeam = order == TfrmGmDemExe::ByTeam;
    QString code1, name1, seq1, team, teamName, groupBy;
    if (aCodes) {
        code1 = QStringLiteral("'ZZZZZZ'");
        name1 = QStringLiteral("''");
        seq1 = QStringLiteral("9999");
        // Under team order the "A" subtotal gets team '9999999999', the same code linesSelect
        // gives "A" lines, so it sorts with them after the teams.
        team = byTeam ? QStringLiteral("'9999999999'") : QStringLiteral("''");
        teamName = QStringLiteral("''");
        groupBy = QStringLiteral("d.member_mid, d.descode");
    } else if (byTeam) {
        code1 = QStringLiteral("'ZZZZZZ'");
        name1 = QStringLiteral("max(n.gssunameup)");
        seq1 = QStringLiteral("9999");
        team = QStringLiteral("coalesce(n.gslsucodeup, '')");
        teamName = QStringLiteral("max(n.gssunameup)");
        groupBy = QStringLiteral("d.member_mid, d.descode, coalesce(n.gslsucodeup, '')");
    } else {
        code1 = QStringLiteral("d.desucode1");
        name1 = QStringLiteral("max(n.suname1)");
        seq1 = QStringLiteral("coalesce(max(n.seq1), 1)");
        team = QStringLiteral("''");
        teamName = QStringLiteral("''");
        groupBy = QStringLiteral("d.member_mid, d.descode, d.desucode1");
    }
    // desucode2/3 of 'ZZZZZZ' and seq2/3 of 9999 put the subtotal after its group's lines under
    // either order, for codes that sort below 'ZZZZZZ'. dekumksum and debkumksum are 0 so the
    // totals skip subtotals. extra is appended after the "A" filter and before group by.
    return QStringLiteral("select d.member_mid, d.descode, ''::varchar(10) decode, ") + code1 +
           QStringLiteral("::varchar(10) desucode1, 'ZZZZZZ'::varchar(10) desucode2, "
                          "'ZZZZZZ'::varchar(10) desucode3, ") +
           QString::fromUtf8(kSums) +
           QStringLiteral(", null::numeric deper, ''::varchar(100) debigo, ") + name1 +
           QStringLiteral("::varchar(40) suname1, ") + seq1 +
           QStringLiteral("::numeric seq1, '소계'::varchar(40) suname2, ''::varchar(10) gsunit, "
                          "9999::numeric seq2, ''::varchar(40) suname3, 9999::numeric seq3, "
                          "0::numeric dekumksum, 0::numeric debkumksum, ") +
           team + QStringLiteral("::varchar(10) gslsucodeup, ") + teamName +
           QStringLiteral("::varchar(40) gssunameup from gmdemexe") + join() +
           (aCodes ? QStringLiteral(" and substr(d.desucode1, 1, 1) = 'A'")
                   : QStringLiteral(" and substr(d.desucode1, 1, 1) <> 'A'")) +
           extra + QStringLiteral(" group by ") + groupBy;
}

// Under team order an "A" line gets team '9999999999' whatever its breakdown says; without a
// breakdown match seq1 and seq2 default to 1, and seq3 is 1 when there is no level-3 name.
QString linesSelect(TfrmGmDemExe::Order order)
{
    const bool byTeam = order == TfrmGmDemExe::ByTeam;
    const QString team =
        byTeam ? QStringLiteral("(case when substr(d.desucode1, 1, 1) = 'A' then '9999999999' "
                                "else coalesce(n.gslsucodeup, '') end)::varchar(10) gslsucodeup, "
                                "n.gssunameup::varchar(40) gssunameup")
               : QStringLiteral("''::varchar(10) gslsucodeup, ''::varchar(40) gssunameup");
    return QStringLiteral(
               "select d.member_mid, d.descode, d.decode::varchar(10) decode, d.desucode1, "
               "d.desucode2, d.desucode3, d.deqty, d.deupr, d.dekumk, d.debqty, d.debupr, "
               "d.debkumk, d.deper, d.debigo, n.suname1::varchar(40) suname1, "
               "coalesce(n.seq1, 1)::numeric seq1, n.suname2::varchar(40) suname2, "
               "n.gsunit::varchar(10) gsunit, coalesce(n.seq2, 1)::numeric seq2, "
               "n.suname3::varchar(40) suname3, "
               "(case when n.suname3 is null then 1 else n.seq3 end)::numeric seq3, "
               "coalesce(d.dekumk, 0)::numeric dekumksum, "
               "coalesce(d.debkumk, 0)::numeric debkumksum, ") +
           team + QStringLiteral(" from gmdemexe") + join();
}

// The display formats of the figures.
const QHash<QString, QString> &amountFormats()
{
    // Built once on first use; readTeamSummary applies the same formats to the summary grid's
    // fields.
    static const QHash<QString, QString> formats{
        {QStringLiteral("deqty"), kQtyFormat},
        {QStringLiteral("debqty"), kQtyFormat},
        {QStringLiteral("deupr"), kAmountFormat},
        {QStringLiteral("dekumk"), kAmountFormat},
        {QStringLiteral("debupr"), kAmountFormat},
        {QStringLiteral("debkumk"), kAmountFormat},
        {QStringLiteral("deper"), QStringLiteral("###,###.##")}};
    return formats;
}

} // namespace

TfrmGmDemExe::TfrmGmDemExe(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmDemExe"), Scope::Site, parent)
{
    setWindowTitle(QStringLiteral("전체실행"));

    // "조  회" has never searched anything here; the box stays as the users know it.
    addFilterLabel(QStringLiteral("조  회"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    addFilter(Edit1);
    rbsucode = new QRadioButton(QStringLiteral("공종순"));
    rbsucode->setObjectName(QStringLiteral("rbsucode"));
    // The work-type order is the starting order, so the first read is by level-1 codes.
    rbsucode->setChecked(true);
    rbBubun = new QRadioButton(QStringLiteral("부분책임순"));
    rbBubun->setObjectName(QStringLiteral("rbBubun"));
    addFilter(rbsucode);
    addFilter(rbBubun);

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmDemExe");
    lines.provider = QStringLiteral("dstpGmDemExe");
    lines.grid = QStringLiteral("dgrdGmDemExe");
    lines.table = QStringLiteral("gmdemexe");
    lines.keys = kKeys;
    lines.columns = {LedgerColumn("suname1", "공종명", 91, true),
                     LedgerColumn("suname2", "세부공종", 100, true),
                     LedgerColumn("suname3", "상세공종", 100, true),
                     LedgerColumn("gsunit", "단위", 32, true),
                     LedgerColumn("deqty", "실행 수량", 54),
                     LedgerColumn("deupr", "실행 단가", 78),
                     LedgerColumn("dekumk", "실행 금액", 93),
                     LedgerColumn("debqty", "직영 / 부분수량", 49),
                     LedgerColumn("debupr", "직영/ 부분단가", 80),
                     LedgerColumn("debkumk", "    직영/ 부분금액", 93),
                     LedgerColumn("debigo", "비고", 100)};
    // "직영 / 부분수량" and its neighbours wrap onto a second title line.
    lines.titleHeight = 30;
    lines.formats = amountFormats();
    lines.editFormats = {{QStringLiteral("deqty"), kQtyEditFormat},
                         {QStringLiteral("debqty"), kQtyEditFormat},
                         {QStringLiteral("deupr"), kAmountEditFormat},
                         {QStringLiteral("dekumk"), kAmountEditFormat},
                         {QStringLiteral("debupr"), kAmountEditFormat},
                         {QStringLiteral("debkumk"), kAmountEditFormat},
                         {QStringLiteral("deper"), kRateEditFormat}};
    // order() is read at each call, so a read after switching the radio buttons uses the new
    // grouping.
    lines.command = [this] { return listCommand(order()); };
    dgrdGmDemExe = setList(lines);
    cdsGmDemExe = list;
    setRowsMadeByWindow();
    list->setBeforePost([this](RecordSet &rs) { beforePost(rs); });
    // rowChanged is the path by which quantity and unit-price edits reach the amount calculation.
    connect(list, &RecordSet::rowChanged, this, &TfrmGmDemExe::onFieldEdited);
    // Every edit starts from the row as stored: what an earlier edit (posted or given up with
    // Esc) had seen says nothing about this one.
    connect(list, &RecordSet::stateChanged, this, [this] {
        m_seenExecution = {};
        m_seenDirect = {};
    });

    KeyRowCompleter::Pass pass;
    pass.table = QStringLiteral("gmdemexe");
    pass.keyColumns = kKeys;
    // The breakdown's team code fills decode, and existing lines compare coalesce(decode, '')
    // because the breakdown gives '' for no team. A null decode would otherwise never match and
    // its line would be taken as an orphan.
    pass.wanted = QStringLiteral("select b.member_mid, b.gsuscode, b.gslsucodeup, b.gsusucode1, "
                                 "b.gsusucode2, b.gsusucode3 from (") +
                  QString::fromUtf8(kBreakdown) + QStringLiteral(") b");
    pass.existing = QStringLiteral(
        "select member_mid, descode, coalesce(decode, '')::varchar(10), desucode1, desucode2, "
        "desucode3 from gmdemexe where member_mid = :mid and descode = :site");
    pass.removeOrphans = true;
    setKeyRows(kFindProvider, {pass});

    // The listed columns place a fresh subtotal row in the list, and kFigures are the values
    // copied from it. The lambda re-reads the subtotal of the current row's group under the
    // current order.
    setSubtotals(QStringLiteral("desucode2"), kSubtotalCode, kSubtotalRefused,
                 {QStringLiteral("desucode1"), QStringLiteral("desucode2"),
                  QStringLiteral("desucode3"), QStringLiteral("seq1"), QStringLiteral("seq2"),
                  QStringLiteral("seq3"), QStringLiteral("gslsucodeup")},
                 kFigures, [this](RecordSet &fresh) {
                     fresh.setConnection(&connection());
                     fresh.setProviderName(QStringLiteral("dstpGmDemExeSum1"));
                     fresh.setCommandText(groupSubtotalCommand(order()));
                     fresh.open();
                     // False when the query fails or the group has no lines.
                     return fresh.isActive() && !fresh.isEmpty();
                 });
    // While the subtotal is copied in, its post is neither sent nor recomputed.
    subtotals->setSuspend([this](bool on) {
        m_suspended = on;
        writer->setSendAfterPost(!on);
    });

    addTotalLabel(QStringLiteral("lblTotal"), {})->setText(QStringLiteral("현장계"));
    // The two totals sum dekumksum and debkumksum, not the amounts directly; see beforePost and
    // showTotals.
    aggexesum = addTotal(QStringLiteral("aggexesum"), {});
    aggsum = addTotal(QStringLiteral("aggsum"), {});

    // The teams' summary, shown on request under the list.
    cdsGmDemExeSum = new RecordSet(QStringLiteral("cdsGmDemExeSum"), this);
    cdsGmDemExeSum->setProviderName(QStringLiteral("dstpGmDemExeSum"));
    dgrdGmDemSum = new RecordSetGrid(this);
    dgrdGmDemSum->setObjectName(QStringLiteral("dgrdGmDemSum"));
    dgrdGmDemSum->setColumns({LedgerColumn("gssunameup", "공종명", 281, true),
                              LedgerColumn("deqty", "실행 수량", 54, true),
                              LedgerColumn("deupr", "실행 단가", 78, true),
                              LedgerColumn("dekumk", "실행 금액", 93, true),
                              LedgerColumn("debqty", "직영 / 부분수량", 49, true),
                              LedgerColumn("debupr", "직영/ 부분단가", 80, true),
                              LedgerColumn("debkumk", "    직영/ 부분금액", 93, true),
                              LedgerColumn("bigo", "비고", 155, true)});
    dgrdGmDemSum->setTitleHeight(30);
    dgrdGmDemSum->setRecordSet(cdsGmDemExeSum);
    dgrdGmDemSum->setReadOnly(true);
    dgrdGmDemSum->hide();
    addBelowGrid(dgrdGmDemSum, 1);

    AggregationPanel *pull = aggregationPanel();
    // No boxes are added here; the panel is driven only by btnExeClick with the contract pull.
    pull->setProvider(kFindProvider);
    pull->setNoDataText(kNoList);
    pull->setDoneText(kDone);

    // The report arguments are built from reportContext each time printing is asked for, so they
    // follow the current site and list.
    setPrint(
        QStringLiteral("11010"), reports::TfrmGMQ11010::title, reports::TfrmGMQ11010::code,
        [] { return reports::TfrmGMQ11010::title; },
        [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });

    btnExe = addButton(
        QStringLiteral("btnExe"), QStringLiteral("   부분책임    계약집계"),
        [this] { btnExeClick(); }, true);
    // The button's text doubles as its state: kSumShow while the summary is hidden.
    btnSum = addButton(QStringLiteral("btnSum"), kSumShow, [this] { btnSumClick(); });
    btnExcel =
        addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] { excelList(); });
    btnPrt = addButton(QStringLiteral("btnPrt"), QStringLiteral("출력"), [this] { printList(); });
    setCloseButton(QStringLiteral("bbtnClose"), QStringLiteral("작업종료"));
    bbtnClose = btnClose;

    for (QRadioButton *rb : {rbsucode, rbBubun})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                guarded([this] { search(); });
        });
    start();
}

TfrmGmDemExe::Order TfrmGmDemExe::order() const
{
    return rbBubun->isChecked() ? ByTeam : ByWorkType;
}

// Checking an already checked button emits no toggled signal, so setting the current order does
// not search again.
void TfrmGmDemExe::setOrder(Order order)
{
    (order == ByTeam ? rbBubun : rbsucode)->setChecked(true);
}

// Work-type order sorts by codes, so each level-1 subtotal (real desucode1, 'ZZZZZZ' below)
// follows its lines and the 'ZZZZZZ' "A" subtotal comes last. Team order sorts by team first, then
// each level's order and code, and subtotals with seq1 9999 end their team.
Sql TfrmGmDemExe::listCommand(Order order) const
{
    const QString orderBy =
        order == ByWorkType
            ? QStringLiteral(" order by desucode1, desucode2, desucode3")
            : QStringLiteral(" order by gslsucodeup, seq1, desucode1, seq2, desucode2, seq3, "
                             "desucode3");
    Sql sql(QStringLiteral("select * from (") + linesSelect(order) +
            QStringLiteral("\nunion all\n") + subtotalSelect(order, false) +
            QStringLiteral("\nunion all\n") + subtotalSelect(order, true) + QStringLiteral(") a") +
            orderBy);
    return bound(sql);
}

// Depends on the list's current row. Example: desucode1 "B10" under work-type order adds " and
// d.desucode1 = :code1" bound to "B10". Under team order it matches the row's gslsucodeup. Any "A"
// code gets the single all-"A" subtotal with no extra filter.
Sql TfrmGmDemExe::groupSubtotalCommand(Order order) const
{
    const QString code1 = list->fieldByName(QStringLiteral("desucode1")).asString();
    const bool aCode = code1.startsWith(u'A');
    QString extra;
    if (!aCode)
        extra = order == ByWorkType ? QStringLiteral(" and d.desucode1 = :code1")
                                    : QStringLiteral(" and coalesce(n.gslsucodeup, '') = :team");
    Sql sql(subtotalSelect(order, aCode, extra));
    sql.bind(QStringLiteral("mid"), session().memberId);
    sql.bind(QStringLiteral("site"), site->siteCode());
    if (!aCode) {
        if (order == ByWorkType)
            sql.bind(QStringLiteral("code1"), code1);
        else
            sql.bind(QStringLiteral("team"),
                     list->fieldByName(QStringLiteral("gslsucodeup")).asString());
    }
    return sql;
}

// Groups the site's lines by team over level-1 and level-2 matches only, so level-3 types do not
// split a team. Lines without a team name are shown as 간접비, and kSums gives each team's truncated
// average unit prices.
Sql TfrmGmDemExe::teamSummaryCommand() const
{
    Sql sql(QStringLiteral("select d.member_mid, d.descode, ") + QString::fromUtf8(kSums) +
            QStringLiteral(", n.gslsucodeup, (case when coalesce(n.gssunameup, '') <> '' then "
                           "n.gssunameup else '간접비' end)::varchar(40) gssunameup, "
                           "''::varchar(10) bigo from gmdemexe d left outer join "
                           "(select m.member_mid, m.gsuscode, m.gsusucode gsusucode1, "
                           "s.gssucode gsusucode2, s.gslsucodeup, s.gssunameup "
                           "from gmsubconstup m join gmsubconst s on m.member_mid = s.member_mid "
                           "and m.gsuscode = s.gsscode and m.gsusucode = s.gslsucode "
                           "where m.member_mid = :mid and m.gsuscode = :site and "
                           "m.gsugubn = '1') n on d.member_mid = n.member_mid and "
                           "d.descode = n.gsuscode and d.desucode1 = n.gsusucode1 and "
                           "d.desucode2 = n.gsusucode2 "
                           "where d.member_mid = :mid and d.descode = :site "
                           "group by d.member_mid, d.descode, n.gslsucodeup, n.gssunameup "
                           "order by n.gslsucodeup"));
    return bound(sql);
}

// Sums gmbucon per site, team and three type codes, and writes quantity, unit price and amount
// into the direct/partial figures of the gmdemexe line whose decode equals the team code. Lines
// with no matching gmbucon group keep their figures.
Sql TfrmGmDemExe::contractPullCommand() const
{
    Sql sql(QStringLiteral(
        "update gmdemexe b set debqty = a.bcqty, debupr = a.bcupr, debkumk = a.bckumk "
        "from (select d.member_mid, d.bcscode, d.bccode, d.bcsucode1, d.bcsucode2, d.bcsucode3, "
        "sum(d.bcqty) bcqty, sum(d.bcupr) bcupr, sum(d.bckumk) bckumk from gmbucon d "
        "left outer join (select m.member_mid, m.gsuscode, s.gslsucodeup, "
        "m.gsusucode gsusucode1, s.gssucode gsusucode2, "
        "(case when trim(m3.gsusucode) <> '' then m3.gsusucode else '#' end) gsusucode3 "
        "from gmsubconstup m join gmsubconst s on m.member_mid = s.member_mid "
        "and m.gsuscode = s.gsscode and m.gsusucode = s.gslsucode "
        "left outer join gmsubconstup m3 on s.member_mid = m3.member_mid "
        "and s.gsscode = m3.gsuscode and s.gssucode = m3.gsusucodeup and m3.gsugubn = '3' "
        "where m.member_mid = :mid and m.gsuscode = :site and m.gsugubn = '1' "
        "and coalesce(s.gslsucodeup, '') <> '') n on d.member_mid = n.member_mid "
        "and d.bcscode = n.gsuscode and d.bccode = n.gslsucodeup "
        "and d.bcsucode1 = n.gsusucode1 and d.bcsucode2 = n.gsusucode2 "
        "and d.bcsucode3 = n.gsusucode3 "
        "where d.member_mid = :mid and d.bcscode = :site "
        "group by d.member_mid, d.bcscode, d.bccode, d.bcsucode1, d.bcsucode2, d.bcsucode3) a "
        "where b.member_mid = a.member_mid and b.descode = a.bcscode and b.decode = a.bccode "
        "and b.desucode1 = a.bcsucode1 and b.desucode2 = a.bcsucode2 "
        "and b.desucode3 = a.bcsucode3 and b.member_mid = :mid and b.descode = :site"));
    return bound(sql);
}

// The summary is refreshed after a list read only while its grid is shown; a hidden summary is
// read when btnSum shows it.
void TfrmGmDemExe::afterRead()
{
    if (dgrdGmDemSum->isVisible())
        readTeamSummary();
}

void TfrmGmDemExe::readTeamSummary()
{
    // If the summary fails to open, no formats are applied; each format is set only on a field the
    // result actually has.
    data::OpenRemote(connection(), *cdsGmDemExeSum, cdsGmDemExeSum->providerName(),
                     teamSummaryCommand());
    if (!cdsGmDemExeSum->isActive())
        return;
    for (auto it = amountFormats().cbegin(); it != amountFormats().cend(); ++it)
        if (cdsGmDemExeSum->findField(it.key()).isValid())
            cdsGmDemExeSum->fieldByName(it.key()).setDisplayFormat(it.value());
}

void TfrmGmDemExe::showTotals()
{
    // The list may be closed or lack the sum field, in which case both totals are blanked.
    const bool open = list->isActive() && list->findField(QStringLiteral("dekumksum")).isValid();
    aggexesum->setText(open ? FormatMask(list->sum(QStringLiteral("dekumksum")), kAmountFormat)
                            : QString());
    aggsum->setText(open ? FormatMask(list->sum(QStringLiteral("debkumksum")), kAmountFormat)
                         : QString());
}

void TfrmGmDemExe::onFieldEdited(int row)
{
    // The guard stops re-entry when setting the amount fires rowChanged again. It also skips
    // suspended subtotal copies, rows other than the current one, and rows not being edited.
    if (m_calculating || m_suspended || row != list->currentRow() ||
        list->state() == RecordSet::State::Browse)
        return;
    m_calculating = true;
    // m_calculating is cleared on every exit, including an early return from a lambda.
    auto reset = qScopeGuard([this] { m_calculating = false; });
    // The amount follows quantity × unit price, cut toward zero to a whole won, whenever one of
    // the two changes in this edit; an amount typed by hand (a lump sum) stays until then, and
    // an edit of the remark alone leaves it alone.
    auto follow = [this](const QString &qty, const QString &upr, const QString &amount,
                         SeenFigures &seen) {
        const data::Field q = list->fieldByName(qty);
        const data::Field u = list->fieldByName(upr);
        // The first call of an edit takes the stored values as its baseline. Example: stored 10 ×
        // 5,000; typing amount 48,000 leaves it, then changing quantity to 12 sets 60,000.
        if (!seen.set)
            seen = {true, q.oldValue(), u.oldValue()};
        const auto same = [](const QVariant &a, const QVariant &b) {
            // Two nulls count as equal and a null never equals a value, so clearing a field counts
            // as a change.
            if (a.isNull() || b.isNull())
                return a.isNull() == b.isNull();
            return a == b;
        };
        if (same(q.value(), seen.qty) && same(u.value(), seen.price))
            return;
        seen.qty = q.value();
        seen.price = u.value();
        // Example: 2.5 × 1,333 = 3,332.5, stored as 3,332.
        list->fieldByName(amount).setAsDecimal(TruncNumber(q.asDecimal() * u.asDecimal()));
    };
    follow(QStringLiteral("deqty"), QStringLiteral("deupr"), QStringLiteral("dekumk"),
           m_seenExecution);
    follow(QStringLiteral("debqty"), QStringLiteral("debupr"), QStringLiteral("debkumk"),
           m_seenDirect);
}

void TfrmGmDemExe::beforePost(RecordSet &rs)
{
    if (rs.fieldByName(QStringLiteral("desucode2")).asString() == kSubtotalCode)
        return; // the subtotal copy, shown only
    // Null figures become 0 so subtotals and totals sum numbers. The amounts are then copied into
    // the sum fields that showTotals adds up.
    for (const QString &f : kFigures)
        if (rs.fieldByName(f).isNull())
            rs.fieldByName(f).setAsDecimal(Decimal());
    rs.fieldByName(QStringLiteral("dekumksum"))
        .setValue(rs.fieldByName(QStringLiteral("dekumk")).value());
    rs.fieldByName(QStringLiteral("debkumksum"))
        .setValue(rs.fieldByName(QStringLiteral("debkumk")).value());
}

// The pull needs an open list, the work-type order and a successful post of any pending edit. Each
// failing check returns before aggregation->run.
void TfrmGmDemExe::btnExeClick()
{
    if (!list->isActive()) {
        MsgBox(kNoList, QString(), mbOk);
        return;
    }
    if (order() == ByTeam) {
        MsgBox(kOnlyByWorkType, QString(), mbOk);
        return;
    }
    if (!postPending())
        return;
    aggregation->run(kPullQuestion, kPullCaption, {contractPullCommand()});
}

void TfrmGmDemExe::btnSumClick()
{
    // Text containing 닫기 means the summary is shown, so this click hides it and restores kSumShow.
    if (btnSum->text().contains(QStringLiteral("닫기"))) {
        dgrdGmDemSum->hide();
        btnSum->setText(kSumShow);
        return;
    }
    btnSum->setText(kSumClose);
    dgrdGmDemSum->show();
    // Without a chosen site the grid opens empty and is filled by the next read through afterRead.
    if (site->hasSite())
        readTeamSummary();
}

// The site name is the start of the Excel file name.
QString TfrmGmDemExe::excelBaseName() const
{
    return site->siteName() + QStringLiteral("_기성현황보고");
}

// Built when printing is asked for, from the selected site and the list's rows at that moment.
reports::GMQ11010Context TfrmGmDemExe::reportContext() const
{
    reports::GMQ11010Context c;
    c.siteCode = site->siteCode();
    c.siteName = site->siteName();
    c.lines = ReportRowsOf(*list);
    return c;
}

} // namespace qx::modules
