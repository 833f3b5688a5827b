/*
 * Builds the contract/execution window over gmconexed for one site. The constructor wires the
 * ledger list to listCommand, adds the calculated ratio column, and sets a key-row pass that keeps
 * one line per catalogue item. It also sets the refresh of each representative item's subtotal,
 * the two totals and the aggregation panel whose boxes each supply an update statement.
 * listCommand unions the item lines with one 'ZZZ' subtotal line per representative item. Posting
 * an item line copies its amounts into cdconkumko/cdexekumko, which showTotals sums; subtotal
 * lines carry 0 there and are skipped by beforePost, so they add nothing to the totals.
 */
#include "TfrmGmAgr.h"

#include "AggregationPanel.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "Decimal.h"
#include "KeyRowCompleter.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "SubtotalRows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Provider of the key-row pass; kExeProvider is the one the aggregation panel runs its updates
// through.
const QString kFindProvider = QStringLiteral("dstpGmAgrFind1");
const QString kExeProvider = QStringLiteral("dstpGmBuExeFind1");
const QString kAmountFormat = QStringLiteral("###,###,###,###");
const QString kSubAll = QStringLiteral("##########");
// The key of gmconexed, in the same column order that both pass queries select, so wanted and
// existing rows are matched column by column.
const QStringList kKeys = {QStringLiteral("cdmid"), QStringLiteral("cdscode"),
                           QStringLiteral("cdsucode"), QStringLiteral("cdno"),
                           QStringLiteral("cdiscode")};

// Every detail item of the member's catalogue with its representative item.
const char *const kCatalogue =
    R"(select s.ismid, s.iscode, s.isname, s.ircode, b.ibname
 from gmitems s left outer join gmitemb b on s.ismid = b.ibmid and s.ircode = b.ibcode
 where s.ismid = :mid)";

// The items of the member whose account link is :link.
const char *const kLinkedItems =
    R"(gmd.cdiscode in (select s.iscode from gmitems s join gmitemb b
 on s.ismid = b.ibmid and s.ircode = b.ibcode where s.ismid = :mid and s.ispcode = :link))";

} // namespace

// The calculated field and the record-set hooks are attached to list only after setList has made
// it, and start() runs last, once the list, pass, subtotals, totals, panel and buttons are all
// configured.
TfrmGmAgr::TfrmGmAgr(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmAgr"), Scope::Site, parent)
{
    setWindowTitle(QStringLiteral("투입갑지 계약/실행"));

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdstGmAgr");
    lines.provider = QStringLiteral("dstpGmAgr");
    lines.grid = QStringLiteral("dgrdGmAgr");
    lines.table = QStringLiteral("gmconexed");
    lines.keys = kKeys;
    // Only the two amounts are editable: the names come from the catalogue join and the ratio is
    // calculated.
    lines.columns = {LedgerColumn("ibname", "대표항목", 120, true),
                     LedgerColumn("isname", "상세항목", 140, true),
                     LedgerColumn("cdconkumk", "계약금액", 120),
                     LedgerColumn("cdexekumk", "실행금액", 120),
                     LedgerColumn("calcperstr", "계약대비요율", 90, true)};
    lines.formats = {{QStringLiteral("cdconkumk"), kAmountFormat},
                     {QStringLiteral("cdexekumk"), kAmountFormat}};
    // These columns come from the catalogue join or are computed by the query, so they are kept
    // out of what is written back to gmconexed.
    lines.notWritten = {QStringLiteral("ircode"), QStringLiteral("ibname"),
                        QStringLiteral("isname"), QStringLiteral("cdconkumko"),
                        QStringLiteral("cdexekumko")};
    // A lambda, so the command is rebuilt with the current member and site on every read.
    lines.command = [this] { return listCommand(); };
    dgrdGmAgr = setList(lines);
    cdstGmAgr = list;
    setRowsMadeByWindow();
    // calcperstr is not in the query; it exists only as a calculated field filled by the hook
    // below.
    list->addField(QStringLiteral("calcperstr"), data::FieldType::Text,
                   data::FieldKind::Calculated);
    // Runs on each calculation of a row, so the ratio follows the amounts as they are typed.
    list->setOnCalcFields([](RecordSet &rs) {
        rs.fieldByName(QStringLiteral("calcperstr"))
            .setAsString(ratioText(rs.fieldByName(QStringLiteral("cdconkumk")).asDecimal(),
                                   rs.fieldByName(QStringLiteral("cdexekumk")).asDecimal()));
    });
    list->setBeforePost([this](RecordSet &rs) { beforePost(rs); });

    // One line per catalogue item; the lines of items gone from the catalogue go with them.
    KeyRowCompleter::Pass pass;
    pass.table = QStringLiteral("gmconexed");
    pass.keyColumns = kKeys;
    // One wanted key per catalogue item: member, chosen site, cdsucode '##########', cdno '0' and
    // the item code; the site is cast to varchar(10) so its type matches the column it is compared
    // with.
    pass.wanted = QStringLiteral("select c.ismid, cast(:site as varchar(10)), '##########'::varchar(10), "
                                 "'0'::varchar(2), c.iscode from (") +
                  QString::fromUtf8(kCatalogue) + QStringLiteral(") c");
    pass.existing = QStringLiteral("select cdmid, cdscode, cdsucode, cdno, cdiscode from gmconexed "
                                   "where cdmid = :mid and cdscode = :site");
    // Existing lines of the site whose key is not among the wanted ones are deleted, so an item
    // dropped from gmitems loses its line.
    pass.removeOrphans = true;
    setKeyRows(kFindProvider, {pass});

    // Subtotal lines are found by cdiscode equal to kSubtotalCode and cannot be edited
    // (kSubtotalRefused is shown). ircode and cdiscode identify the group and the two amounts are
    // the summed figures. The lambda re-reads the group's subtotal for the current line's
    // representative item.
    setSubtotals(QStringLiteral("cdiscode"), kSubtotalCode, kSubtotalRefused,
                 {QStringLiteral("ircode"), QStringLiteral("cdiscode")},
                 {QStringLiteral("cdconkumk"), QStringLiteral("cdexekumk")},
                 [this](RecordSet &fresh) {
                     fresh.setConnection(&connection());
                     fresh.setProviderName(QStringLiteral("dstpGmAgrSum1"));
                     fresh.setCommandText(groupSubtotalCommand());
                     fresh.open();
                     // False when the query fails to open or the group has no lines left, so the
                     // caller gets no fresh subtotal row.
                     return fresh.isActive() && !fresh.isEmpty();
                 });

    addTotalLabel(QStringLiteral("lblTotal"), {})->setText(QStringLiteral("합계"));
    // Both totals show sums of the "o" copies, not of the amounts themselves; see showTotals.
    aggcdconkumko = addTotal(QStringLiteral("aggcdconkumko"), {});
    aggcdexekumko = addTotal(QStringLiteral("aggcdexekumko"), {});

    AggregationPanel *agg = aggregationPanel();
    // Every box's statements run through kExeProvider, with kNoList shown when there is nothing to
    // run and kDone after a run.
    agg->setProvider(kExeProvider);
    agg->setNoDataText(kNoList);
    agg->setDoneText(kDone);
    agg->setHeading(AggregationPanel::kCaption, AggregationPanel::kQuestion);
    // Each box returns the statements to run when it is ticked; labour sets both amounts,
    // equipment and outsourcing only the contract amount.
    cbLabour = agg->addBox(QStringLiteral("노무비(계약/실행)"),
                           [this] { return QList<Sql>{labourCommand()}; });
    // No supplier is given for the material box, and it is disabled so it cannot be ticked.
    cbMaterial = agg->addBox(QStringLiteral("자재비(계약/실행) "), {});
    cbMaterial->setEnabled(false);
    cbMaterial->setToolTip(QStringLiteral("자재비는 계약/실행 금액을 직접 입력합니다."));
    cbEquipment = agg->addBox(QStringLiteral("장비비(계약)"),
                              [this] { return QList<Sql>{equipmentCommand()}; });
    cbOutsourcing = agg->addBox(QStringLiteral("외주공사비(계약)"),
                                [this] { return QList<Sql>{outsourcingCommand()}; });
    // Four boxes are added above; any box other than the first three gets the name cbOutsourcing.
    for (QCheckBox *box : agg->boxes())
        box->setObjectName(box == cbLabour      ? QStringLiteral("cbLabour")
                           : box == cbMaterial  ? QStringLiteral("cbMaterial")
                           : box == cbEquipment ? QStringLiteral("cbEquipment")
                                                : QStringLiteral("cbOutsourcing"));

    btnAgr = addButton(
        QStringLiteral("btnAgr"), QStringLiteral("집계작업"),
        [this] {
            // A pending edit is posted first; if that post does not succeed, the panel is not
            // opened.
            if (postPending())
                aggregation->open();
        },
        true);
    setCloseButton(QStringLiteral("bbtnClose"), QStringLiteral("작업종료"));
    bbtnClose = btnClose;
    resize(700, 560);
    start();
}

// An empty result for a zero contract also keeps a division by zero out of the calculation.
QString TfrmGmAgr::ratioText(const Decimal &contract, const Decimal &execution)
{
    if (contract.isZero())
        return QString();
    // trunc(execution / contract × 1000) / 10: one decimal, cut toward zero.
    const Decimal permille = (execution * Decimal(1000)).divided(contract, 6).truncated(0);
    return permille.divided(Decimal(10), 1).toPlainString() + u'%';
}

// The first branch gives the item lines, with the "o" copies as amounts or 0. The second gives one
// 'ZZZ' line named 소계 per key and representative item, with summed amounts and 0 copies. Ordering
// by column 6 (ircode) before column 5 (cdiscode) keeps each representative item's lines together,
// with 'ZZZ' after item codes that sort below it.
Sql TfrmGmAgr::listCommand() const
{
    Sql sql(QStringLiteral(
                "select d.cdmid, d.cdscode, d.cdsucode, d.cdno, d.cdiscode, c.ircode::varchar(3) "
                "ircode, c.ibname::varchar(20) ibname, c.isname::varchar(20) isname, "
                "d.cdconkumk, d.cdexekumk, coalesce(d.cdconkumk, 0)::numeric cdconkumko, "
                "coalesce(d.cdexekumk, 0)::numeric cdexekumko "
                "from gmconexed d join (") +
            QString::fromUtf8(kCatalogue) +
            QStringLiteral(
                ") c on d.cdmid = c.ismid and d.cdiscode = c.iscode "
                "where d.cdmid = :mid and d.cdscode = :site "
                "union all "
                "select d.cdmid, d.cdscode, d.cdsucode, d.cdno, 'ZZZ'::varchar(3), "
                "c.ircode::varchar(3), max(c.ibname)::varchar(20), '소계'::varchar(20), "
                "coalesce(sum(d.cdconkumk), 0)::numeric(15, 0), "
                "coalesce(sum(d.cdexekumk), 0)::numeric(15, 0), 0::numeric, 0::numeric "
                "from gmconexed d join (") +
            QString::fromUtf8(kCatalogue) +
            QStringLiteral(") c on d.cdmid = c.ismid and d.cdiscode = c.iscode "
                           "where d.cdmid = :mid and d.cdscode = :site "
                           "group by d.cdmid, d.cdscode, d.cdsucode, d.cdno, c.ircode "
                           "order by 1, 2, 3, 4, 6, 5"));
    return bound(sql);
}

// The same subtotal line as listCommand's second branch, limited to the ircode of the list's
// current row. It must therefore be built while the list stands on the line whose group changed.
// It binds member and site itself, with the site taken from the site selector.
Sql TfrmGmAgr::groupSubtotalCommand() const
{
    Sql sql(QStringLiteral("select c.ircode::varchar(3) ircode, 'ZZZ'::varchar(3) cdiscode, "
                           "max(c.ibname)::varchar(20) ibname, '소계'::varchar(20) isname, "
                           "coalesce(sum(d.cdconkumk), 0)::numeric(15, 0) cdconkumk, "
                           "coalesce(sum(d.cdexekumk), 0)::numeric(15, 0) cdexekumk "
                           "from gmconexed d join (") +
            QString::fromUtf8(kCatalogue) +
            QStringLiteral(") c on d.cdmid = c.ismid and d.cdiscode = c.iscode "
                           "where d.cdmid = :mid and d.cdscode = :site and c.ircode = :ircode "
                           "group by c.ircode"));
    sql.bind(QStringLiteral("mid"), session().memberId);
    sql.bind(QStringLiteral("site"), site->siteCode());
    sql.bind(QStringLiteral("ircode"), list->fieldByName(QStringLiteral("ircode")).asString());
    return sql;
}

// The contract amount is the greatest sakumk in sitenote for the site, or 0 when there is none.
// The execution amount is the sum of neekumk in gmnoimexe. Both go only to item lines whose
// catalogue item has account link :link.
Sql TfrmGmAgr::labourCommand() const
{
    // The labour contract of the site and the execution of its labour basis; a site without a
    // basis keeps its labour lines as they are.
    Sql sql(QStringLiteral("update gmconexed gmd set cdconkumk = a.sakumk, cdexekumk = a.neekumk "
                           "from (select e.member_mid, e.nescode, "
                           "coalesce((select max(n.sakumk) from sitenote n where n.member_mid = "
                           "e.member_mid and n.scode = e.nescode), 0) sakumk, "
                           "coalesce(sum(e.neekumk), 0) neekumk from gmnoimexe e "
                           "where e.member_mid = :mid and e.nescode = :site "
                           "group by e.member_mid, e.nescode) a "
                           "where gmd.cdmid = a.member_mid and gmd.cdscode = a.nescode "
                           "and gmd.cdmid = :mid and gmd.cdscode = :site and ") +
            QString::fromUtf8(kLinkedItems));
    // Only the member's catalogue items with ispcode '01' receive the labour figures.
    sql.bind(QStringLiteral("link"), QStringLiteral("01"));
    return bound(sql);
}

// Sums jakumk of gmjangagr for the site and the given jagubn and writes it as the contract amount
// of the items with ispcode :link; execution amounts are left as they are. A site with no
// gmjangagr rows of that kind has no row in the inner select, so nothing is updated.
Sql TfrmGmAgr::contractFromEquipment(const QString &kind, const QString &link) const
{
    Sql sql(QStringLiteral("update gmconexed gmd set cdconkumk = a.jakumk "
                           "from (select j.jamid, j.jascode, coalesce(sum(j.jakumk), 0) jakumk "
                           "from gmjangagr j where j.jamid = :mid and j.jascode = :site "
                           "and j.jagubn = :kind group by j.jamid, j.jascode) a "
                           "where gmd.cdmid = a.jamid and gmd.cdscode = a.jascode "
                           "and gmd.cdmid = :mid and gmd.cdscode = :site and ") +
            QString::fromUtf8(kLinkedItems));
    sql.bind(QStringLiteral("kind"), kind);
    sql.bind(QStringLiteral("link"), link);
    return bound(sql);
}

Sql TfrmGmAgr::equipmentCommand() const
{
    return contractFromEquipment(QStringLiteral("1"), QStringLiteral("04"));
}

Sql TfrmGmAgr::outsourcingCommand() const
{
    return contractFromEquipment(QStringLiteral("0"), QStringLiteral("05"));
}

// Called before each post; the copies made here are what showTotals sums.
void TfrmGmAgr::beforePost(RecordSet &rs)
{
    if (rs.fieldByName(QStringLiteral("cdiscode")).asString() == kSubtotalCode)
        return; // the subtotal copy, shown only
    // The item amounts are what the totals count.
    rs.fieldByName(QStringLiteral("cdconkumko"))
        .setAsDecimal(rs.fieldByName(QStringLiteral("cdconkumk")).asDecimal());
    rs.fieldByName(QStringLiteral("cdexekumko"))
        .setAsDecimal(rs.fieldByName(QStringLiteral("cdexekumk")).asDecimal());
}

void TfrmGmAgr::showTotals()
{
    // The list may be closed, or open without the copy field, so both are checked before summing;
    // otherwise the totals are blanked.
    const bool open = list->isActive() && list->findField(QStringLiteral("cdconkumko")).isValid();
    // list->sum runs over every line, and subtotal lines add 0 because their copies are 0 in the
    // query and are never refreshed by beforePost.
    aggcdconkumko->setText(
        open ? FormatMask(list->sum(QStringLiteral("cdconkumko")), kAmountFormat) : QString());
    aggcdexekumko->setText(
        open ? FormatMask(list->sum(QStringLiteral("cdexekumko")), kAmountFormat) : QString());
}

} // namespace qx::modules
