/*
 * Keeps a site's labour basis rows in gmnoimexe: the execution and spent amounts per account, on a
 * "#" row for ordinary accounts and one row per team for partial-responsibility accounts. The
 * key-row passes make missing rows when a site is chosen, and listCommand reads them back with
 * account and team names. Rows whose team is no longer on the site are painted grey. The
 * aggregation panel's three boxes overwrite amounts from gmdemexe, and the clean-up sends three
 * statements in one request that zero grey rows, delete empty orphan rows and delete their empty
 * cover-sheet lines.
 */
#include "TfrmGmNoimExe.h"

#include "AggregationPanel.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "KeyRowCompleter.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SiteSelector.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Shared by the key-row passes, the aggregation panel and the clean-up request, so all of the
// window's server work goes through this one provider.
const QString kProvider = QStringLiteral("dstpGmNoimExeF1");
const QString kAmountFormat = QStringLiteral("###,###,###,###");
// The trailing 0 forces a digit, so a zero total shows as 0 rather than an empty box as the grid
// amounts would.
const QString kTotalFormat = QStringLiteral("###,###,###,##0");

// The (kind "00" account, team) pairs of the site's work types.
const char *const kPairs =
    R"(select g.member_mid, cast(:site as varchar(10)) nescode, d.incbcode, g.gslsucodeup
 from gmsubconst g left outer join gmitemncb d on g.member_mid = d.member_mid
 where g.member_mid = :mid and coalesce(g.gslsucodeup, '') <> '' and d.incbgubn1 = '00'
   and g.gsscode = :site
 group by g.member_mid, d.incbcode, g.gslsucodeup)";

// The teams of the site's work types.
const char *const kTeams =
    R"(select g.gslsucodeup from gmsubconst g
 where g.member_mid = :mid and g.gsscode = :site and coalesce(g.gslsucodeup, '') <> '')";

// Also the wanted query of the team pass, so the rows made and the pairs the clean-up keeps come
// from the same query.
QString pairs()
{
    return QString::fromUtf8(kPairs);
}

// Keeps only the two key columns so the clean-up can compare (nebcode, neccode) with it in "not
// in" and "except".
QString pairKeys()
{
    return QStringLiteral("select p.incbcode, p.gslsucodeup from (") + pairs() +
           QStringLiteral(") p");
}

} // namespace

// Every part (list, painter, key rows, totals, panel, buttons) is set up before start(), which is
// called last.
TfrmGmNoimExe::TfrmGmNoimExe(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmNoimExe"), Scope::Site, parent)
{
    setWindowTitle(QStringLiteral("노임서류 갑지 실행분 기초"));

    // "조  회" has never searched anything here; the box stays as the users know it.
    addFilterLabel(QStringLiteral("조  회"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    addFilter(Edit1);

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmNoimExe");
    lines.provider = QStringLiteral("dstpGmNoimExe");
    lines.grid = QStringLiteral("dgrdGmNoimExe");
    lines.table = QStringLiteral("gmnoimexe");
    lines.keys = {QStringLiteral("member_mid"), QStringLiteral("nescode"),
                  QStringLiteral("nebcode"), QStringLiteral("neccode")};
    lines.columns = {LedgerColumn("incbname", "계정명", 137, true),
                     LedgerColumn("name1", "부분책임명", 155, true),
                     LedgerColumn("neekumk", "실행금액", 118),
                     LedgerColumn("neakumk", "집행금액", 124),
                     LedgerColumn("nebigo", "비고", 144)};
    lines.formats = {{QStringLiteral("neekumk"), kAmountFormat},
                     {QStringLiteral("neakumk"), kAmountFormat}};
    // These come from the joins in listCommand and are not columns of gmnoimexe, so they are never
    // written back.
    lines.notWritten = {QStringLiteral("incbname"), QStringLiteral("name1"),
                        QStringLiteral("namechk")};
    lines.command = [this] { return listCommand(); };
    dgrdGmNoimExe = setList(lines);
    cdsGmNoimExe = list;
    setRowsMadeByWindow();

    const QColor face = QApplication::palette().color(QPalette::Button);
    // A grey row gets the palette's button colour with black text; other rows keep the grid's own
    // style.
    dgrdGmNoimExe->setRowPainter(
        [face](const data::Record &row, const GridColumn &, GridCellStyle &style) {
            if (!isGrey(row))
                return;
            style.background = face;
            style.text = Qt::black;
        });

    // A "#" row for every site-class account but the partial-responsibility ones, and a row for
    // every pair of a partial-responsibility account and a team of the site. Nothing is removed
    // here: a team that left keeps its row (grey) until the clean-up.
    KeyRowCompleter::Pass accounts;
    // Wanted: each account of a class with incagubn '0' whose kind is not "00", once per site,
    // with "#" as its team code.
    accounts.table = QStringLiteral("gmnoimexe");
    accounts.keyColumns = lines.keys;
    accounts.wanted = QStringLiteral(
        "select b.member_mid, cast(:site as varchar(10)), b.incbcode, '#'::varchar(4) "
        "from gmitemncb b left outer join gmitemnca a on b.member_mid = a.member_mid "
        "and b.incacode = a.incacode where b.member_mid = :mid and a.incagubn = '0' "
        "and coalesce(b.incbgubn1, '') <> '00'");
    accounts.existing = QStringLiteral(
        "select member_mid, nescode, nebcode, neccode from gmnoimexe "
        "where member_mid = :mid and nescode = :site and coalesce(neccode, '') = '#'");
    // Copies table and key columns; only the wanted and existing queries differ. Example: a kind
    // "00" account B1 and teams T1 and T2 give rows (B1, T1) and (B1, T2).
    KeyRowCompleter::Pass teams = accounts;
    teams.wanted = pairs();
    teams.existing = QStringLiteral(
        "select member_mid, nescode, nebcode, neccode from gmnoimexe "
        "where member_mid = :mid and nescode = :site and coalesce(neccode, '') <> '#'");
    // The two passes compare against disjoint existing sets ("#" rows and non-"#" rows), so
    // neither pass counts the other's rows as already present.
    setKeyRows(kProvider, {accounts, teams});

    addTotalLabel(QStringLiteral("lblTotal"), {})->setText(QStringLiteral("현장계"));
    aggsumee = addTotal(QStringLiteral("aggsumee"), {});
    aggsumea = addTotal(QStringLiteral("aggsumea"), {});

    AggregationPanel *agg = aggregationPanel();
    agg->setProvider(kProvider);
    agg->setNoDataText(kNoList);
    agg->setDoneText(kDone);
    agg->setHeading(QStringLiteral("기성현황보고 집계작업"), AggregationPanel::kQuestion);
    // The panel asks the question itself; its OK button runs the ticked boxes.
    agg->setAskBeforeRun(false);
    // With nothing ticked the OK button still runs, sending an empty set of commands.
    agg->setRunWithNothingTicked(true);
    agg->setKeepOpen(true);
    cbPartial = agg->addBox(QStringLiteral("부분책임 집계"),
                            [this] { return QList<Sql>{partialCommand()}; });
    cbPartial->setObjectName(QStringLiteral("cbPartial"));
    cbClaim = agg->addBox(QStringLiteral("노임청구 집계(간접공사비)"),
                          [this] { return QList<Sql>{claimCommand()}; });
    cbClaim->setObjectName(QStringLiteral("cbClaim"));
    cbAdvance = agg->addBox(QStringLiteral("전도금 집계(간접공사비)"),
                            [this] { return QList<Sql>{advanceCommand()}; });
    cbAdvance->setObjectName(QStringLiteral("cbAdvance"));

    btnClean = addButton(
        QStringLiteral("btnClean"), QStringLiteral("금액정리(회색)"), [this] { cleanUp(); }, true);
    btnAgr = addButton(
        QStringLiteral("btnAgr"), QStringLiteral("실행/집행 집계"),
        [this] {
            // Unsaved edits are posted first; if posting fails the panel is not opened, so typed
            // amounts are never overwritten by an aggregation.
            if (postPending())
                aggregation->open();
        },
        true);
    setCloseButton(QStringLiteral("bbtnClose"), QStringLiteral("작업종료"));
    bbtnClose = btnClose;
    resize(760, 560);
    start();
}

// namechk is only filled when neccode matches a current team of the site (the g1 join in
// listCommand). Example: a row for team T3 that left gets no g1 match, so namechk is empty and the
// row is grey.
bool TfrmGmNoimExe::isGrey(const data::Record &row)
{
    return row.fieldByName(QStringLiteral("neccode")).asString() != QStringLiteral("#") &&
           row.fieldByName(QStringLiteral("namechk")).asString().isEmpty();
}

// min(gssunameup) gives one name per team, so a team named differently on two work types still
// joins one row per basis row. name1 falls back to the customer name of neccode.
Sql TfrmGmNoimExe::listCommand() const
{
    Sql sql(QStringLiteral(
        "select d.member_mid, d.nescode, d.nebcode, d.neccode, d.neekumk, d.neakumk, d.nebigo, "
        "d.nebigo1, b.incbname, "
        "(case when d.neccode = g1.gslsucodeup then g1.gssunameup else c.cname end)::varchar(40) "
        "name1, "
        "(case when d.neccode = g1.gslsucodeup then g1.gssunameup else '' end)::varchar(40) "
        "namechk "
        "from gmnoimexe d "
        "left outer join gmitemncb b on d.member_mid = b.member_mid and d.nebcode = b.incbcode "
        "left outer join (select g.member_mid, g.gsscode, g.gslsucodeup, "
        "min(g.gssunameup) gssunameup from gmsubconst g where g.member_mid = :mid "
        "and g.gsscode = :site and coalesce(g.gslsucodeup, '') <> '' "
        "group by g.member_mid, g.gsscode, g.gslsucodeup) g1 on d.member_mid = g1.member_mid "
        "and d.nescode = g1.gsscode and d.neccode = g1.gslsucodeup "
        "left outer join customer c on d.member_mid = c.member_mid and d.neccode = c.ccode "
        "where d.member_mid = :mid and d.nescode = :site order by nebcode, neccode"));
    return bound(sql);
}

// Maps each partial-responsibility subcontract item (gsugubn '1') to its team through gmsubconst;
// a blank gssucode becomes "#". Every kind "00" account's row for that team receives the team's
// sum. Example: T1 items billed 100 and 50 make neekumk 150. Rows with no billed item keep their
// old amounts.
Sql TfrmGmNoimExe::partialCommand() const
{
    // One sum per team: a team named differently on two work types is still one team (grouping
    // by the name too would leave the update two candidate rows for the same basis row).
    Sql sql(QStringLiteral(
        "update gmnoimexe e set neekumk = a.dekumk, neakumk = a.debkumk "
        "from (select d.member_mid, d.descode, n.gslsucodeup, "
        "coalesce(sum(d.dekumk), 0) dekumk, coalesce(sum(d.debkumk), 0) debkumk "
        "from gmdemexe d join (select m.member_mid, m.gsuscode, m.gsusucode, "
        "(case when trim(coalesce(s.gssucode, '')) <> '' then s.gssucode else '#' end) gssucode, "
        "coalesce(s.gslsucodeup, '') gslsucodeup "
        "from gmsubconstup m left outer join gmsubconst s on m.member_mid = s.member_mid "
        "and m.gsuscode = s.gsscode and m.gsusucode = s.gslsucode "
        "where m.member_mid = :mid and m.gsuscode = :site and m.gsugubn = '1') n "
        "on d.member_mid = n.member_mid and d.descode = n.gsuscode "
        "and d.desucode1 = n.gsusucode and d.desucode2 = n.gssucode "
        "where d.member_mid = :mid and d.descode = :site and n.gslsucodeup <> '' "
        "group by d.member_mid, d.descode, n.gslsucodeup) a "
        "where e.member_mid = a.member_mid and e.nescode = a.descode "
        "and e.nebcode in (select incbcode from gmitemncb where member_mid = :mid "
        "and incbgubn1 = '00') and e.neccode = a.gslsucodeup "
        "and e.member_mid = :mid and e.nescode = :site"));
    return bound(sql);
}

// Groups the items by their gsucbcode account and writes each account's sum into its "#" row.
// Example: two items on account B2 with 30 and 70 give 100; accounts without items are left
// untouched.
Sql TfrmGmNoimExe::claimCommand() const
{
    // The account's own row only: the team rows of a partial-responsibility account hold each
    // team's share (the box above), and writing the account's total into every one of them
    // would count it once per team.
    Sql sql(QStringLiteral(
        "update gmnoimexe e set neekumk = a.kumk, neakumk = a.kumkexe "
        "from (select d.member_mid, d.descode, n.gsucbcode, coalesce(sum(d.dekumk), 0) kumk, "
        "coalesce(sum(d.debkumk), 0) kumkexe from gmdemexe d "
        "join (select member_mid, gsuscode, gsusucode, gsucbcode from gmsubconstup "
        "where member_mid = :mid and gsuscode = :site and gsugubn = '1' "
        "and coalesce(gsucbcode, '') <> '') n on d.member_mid = n.member_mid "
        "and d.descode = n.gsuscode and d.desucode1 = n.gsusucode "
        "where d.member_mid = :mid and d.descode = :site "
        "group by d.member_mid, d.descode, n.gsucbcode) a "
        "where e.member_mid = a.member_mid and e.nescode = a.descode "
        "and e.nebcode = a.gsucbcode and e.neccode = '#' "
        "and e.member_mid = :mid and e.nescode = :site"));
    return bound(sql);
}

// Only items with a non-blank gsupcode count, summed over the whole site without grouping by
// account.
Sql TfrmGmNoimExe::advanceCommand() const
{
    // One total of the site, written into every row of every advance-fund account.
    Sql sql(QStringLiteral(
        "update gmnoimexe e set neekumk = a.kumk, neakumk = a.kumkexe "
        "from (select d.member_mid, d.descode, coalesce(sum(d.dekumk), 0) kumk, "
        "coalesce(sum(d.debkumk), 0) kumkexe from gmdemexe d "
        "join (select member_mid, gsuscode, gsusucode from gmsubconstup "
        "where member_mid = :mid and gsuscode = :site and gsugubn = '1' "
        "and coalesce(gsupcode, '') <> '') n on d.member_mid = n.member_mid "
        "and d.descode = n.gsuscode and d.desucode1 = n.gsusucode "
        "where d.member_mid = :mid and d.descode = :site "
        "group by d.member_mid, d.descode) a "
        "where e.member_mid = a.member_mid and e.nescode = a.descode "
        "and e.nebcode in (select incbcode from gmitemncb where member_mid = :mid "
        "and incbgubn1 = '08') and e.member_mid = :mid and e.nescode = :site"));
    return bound(sql);
}

// Step 1 runs before step 2 so the rows it zeroes already hold nothing when step 2 checks, and go
// in the same request.
QList<Sql> TfrmGmNoimExe::cleanUpCommands() const
{
    const QString teams = QString::fromUtf8(kTeams);
    // 1. The grey rows lose their amounts.
    Sql zero(QStringLiteral("update gmnoimexe set neekumk = 0, neakumk = 0 "
                            "where member_mid = :mid and nescode = :site and neccode <> '#' "
                            "and neccode not in (") +
             teams + QStringLiteral(")"));
    // 2. The team rows that are no longer a current pair go, once they hold nothing.
    Sql basis(QStringLiteral("delete from gmnoimexe where member_mid = :mid and nescode = :site "
                             "and neccode <> '#' and (nebcode, neccode) not in (") +
              pairKeys() +
              QStringLiteral(") and coalesce(neekumk, 0) = 0 and coalesce(neakumk, 0) = 0"));
    // 3. Their cover-sheet lines of every month go where every line of the pair is zero (a
    // plus and a minus that cancel out are still amounts someone typed).
    Sql sheet(QStringLiteral(
                  "delete from gmnoimdem where member_mid = :mid and ndscode = :site "
                  "and (ndbcode, ndccode) in (select x.bcode, x.ccode from ("
                  "select nebcode bcode, neccode ccode, neekumk, neakumk, "
                  "0::numeric prekumk, 0::numeric ndkumk from gmnoimexe "
                  "where member_mid = :mid and nescode = :site "
                  "union all select ndbcode, ndccode, 0, 0, ndkumk, 0 from gmnoimdem "
                  "where member_mid = :mid and ndscode = :site and nddate < (select max(nddate) "
                  "from gmnoimdem where member_mid = :mid and ndscode = :site) "
                  "union all select ndbcode, ndccode, 0, 0, 0, ndkumk from gmnoimdem "
                  "where member_mid = :mid and ndscode = :site and nddate = (select max(nddate) "
                  "from gmnoimdem where member_mid = :mid and ndscode = :site)) x "
                  "join gmitemncb b on b.member_mid = :mid and b.incbcode = x.bcode "
                  "join gmitemnca a on a.member_mid = b.member_mid and a.incacode = b.incacode "
                  "where a.incagubn = '0' and x.ccode <> '#' group by x.bcode, x.ccode "
                  "having sum(abs(coalesce(x.ndkumk, 0))) = 0 "
                  "and sum(abs(coalesce(x.neekumk, 0))) = 0 "
                  "and sum(abs(coalesce(x.neakumk, 0))) = 0 "
                  "and sum(abs(coalesce(x.prekumk, 0))) = 0 except ") +
              pairKeys() + QStringLiteral(")"));
    return {bound(zero), bound(basis), bound(sheet)};
}

// Returns true only after the request succeeded and the list was re-read; a missing list or site,
// a failed post, a "no" answer or a refused request each stop it with false.
bool TfrmGmNoimExe::cleanUp()
{
    if (!list->isActive() || !site->hasSite()) {
        MsgBox(kNoList, QString(), mbOk);
        return false;
    }
    if (!postPending())
        return false;
    if (MsgBox(kCleanQuestion, kCleanCaption, mbYesNo | mbIconQuestion) != idYes)
        return false;
    try {
        // One request, one transaction: a refused statement (a closed month of the cover
        // sheet, a site or a right the user lacks) leaves the basis and the sheet as they were.
        data::ExecRemote(connection(), cleanUpCommands(), kProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCleanCaption, mbOk | mbIconError);
        return false;
    }
    MsgBox(kDone, QString(), mbOk);
    // The rows that went are taken off the screen too.
    readList();
    showTotals();
    return true;
}

// Before the first read, or while the list lacks neekumk, both boxes are blank; otherwise they
// show the sums of every row of the list.
void TfrmGmNoimExe::showTotals()
{
    const bool open = list->isActive() && list->findField(QStringLiteral("neekumk")).isValid();
    aggsumee->setText(open ? FormatMask(list->sum(QStringLiteral("neekumk")), kTotalFormat)
                           : QString());
    aggsumea->setText(open ? FormatMask(list->sum(QStringLiteral("neakumk")), kTotalFormat)
                           : QString());
}

} // namespace qx::modules
