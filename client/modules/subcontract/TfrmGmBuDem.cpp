/*
 * Keeps the monthly progress billing of one team's partial-responsibility work at one site, for
 * one month. Each search first makes the month's missing key rows in gmbudem and gmbuexe through
 * canSearch's passes. afterRead then fills the billing lines, the execution lines and the head
 * with the person in charge and a memo. The billing query sums the contract, earlier months and
 * this month for each work-type line. The aggregation panel's commands overwrite this month's
 * execution amounts from payroll, meals, lodging and allowance tables. totals() feeds the total
 * boxes, the Excel statement and the printed report, and skips grey lines.
 */
#include "TfrmGmBuDem.h"

#include "AggregationPanel.h"
#include "BuDemStatement.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "ExcelExport.h"
#include "GridKeys.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportRows.h"
#include "Remote.h"
#include "SiteSelector.h"
#include "SubtotalRows.h"
#include "TeamSelector.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;
using namespace subcontract;

namespace {

const QString kCaption = QStringLiteral("부분책임공사 - 기성청구");
const QString kFindProvider = QStringLiteral("dstpGmBuDemFind1");
const QString kExeProvider = QStringLiteral("dstpGmBuExeFind1");
const QString kQtyFormat = QStringLiteral("###,###,###,###.##");
const QString kPerFormat = QStringLiteral("###,###.#");
// Key of a gmbudem row: the list writes billing lines by these columns, and canSearch's billing
// pass matches existing rows by the same seven.
const QStringList kBillingKeys = {QStringLiteral("member_mid"), QStringLiteral("bdscode"),
                                  QStringLiteral("bddate"),     QStringLiteral("bdccode"),
                                  QStringLiteral("bdsucode1"),  QStringLiteral("bdsucode2"),
                                  QStringLiteral("bdsucode3")};
// Key of a gmbuexe row, shared by the execution writer and canSearch's execution pass.
const QStringList kExeKeys = {QStringLiteral("member_mid"), QStringLiteral("bescode"),
                              QStringLiteral("bedate"), QStringLiteral("beccode"),
                              QStringLiteral("bebcode")};
// Key of the gmbumast head row: one head per site, month and team.
const QStringList kHeadKeys = {QStringLiteral("member_mid"), QStringLiteral("bmscode"),
                               QStringLiteral("bmdate"), QStringLiteral("bmccode")};
// Management occupations, left out of the direct crew's ("####") payroll and meals.
const char *const kManagementOptions = "('1', '3', '5', '7', '8', '9', '10')";

// Builds the clause that, with the grey switch on, limits a query to the work-type triples the
// selected team holds now. Those are the triples teamBreakdown() yields. With the switch off it
// returns an empty string, so every line is read. For example, ("bcsucode1", "bcsucode2",
// "bcsucode3") becomes " and (bcsucode1,bcsucode2,bcsucode3) in (select b.gsusucode, b.gssucode,
// b.gsusucode3 from (…) b)".
QString restricted(bool hideGrey, const QString &c1, const QString &c2, const QString &c3)
{
    if (!hideGrey)
        return {};
    return QStringLiteral(" and (") + c1 + u',' + c2 + u',' + c3 +
           QStringLiteral(") in (select b.gsusucode, b.gssucode, b.gsusucode3 from (") +
           teamBreakdown() + QStringLiteral(") b)");
}

// Adds a display-only amount box to a row of totals, with a caption label before it when one is
// given. The totals rows under the grids pass an empty caption and get bare boxes.
QLineEdit *amountBox(QWidget *parent, QHBoxLayout *layout, const QString &name,
                     const QString &caption, int width)
{
    if (!caption.isEmpty())
        layout->addWidget(new QLabel(caption, parent));
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // No focus, so tabbing through the window never stops on a computed total.
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(width);
    layout->addWidget(box);
    return box;
}

// Runs an action when the watched control loses the focus.
class FocusOutAction : public QObject
{
public:
    // The filter is a child of the object it is given, so it is deleted with that object.
    FocusOutAction(QObject *parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Fires on any FocusOut event, whatever the reason the control lost the focus.
        if (event->type() == QEvent::FocusOut)
            m_action();
        // Returns the base result, so the focus event still reaches the memo itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

// Builds three record sets: billing lines, execution lines and the head. It also builds the
// aggregation panel, print, Excel and close steps, and wires every change of site, team or month
// to a new search.
TfrmGmBuDem::TfrmGmBuDem(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmBuDem"), Scope::SiteMonth, parent)
{
    setWindowTitle(kCaption);
    setLock(QStringLiteral("GMBUDEM"));
    period->setSpinnerNames(QStringLiteral("spedYYf"), QStringLiteral("spedMMf"));
    // The selector asks for the site code through this lambda each time, so it follows later site
    // changes.
    team = new TeamSelector(this, [this] { return site->siteCode(); });
    addFilter(team);

    // The head amounts, the person in charge and the grey switch on a row of their own.
    auto *pnlAmounts = new QFrame(this);
    pnlAmounts->setObjectName(QStringLiteral("pnlAmounts"));
    auto *amounts = new QHBoxLayout(pnlAmounts);
    amounts->setContentsMargins(0, 0, 0, 0);
    // Wide enough for a sixteen-character negative amount with separators, plus a margin.
    const int wide = fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999")) + 16;
    edtAggconsum = amountBox(pnlAmounts, amounts, QStringLiteral("edtAggconsum"),
                             QStringLiteral("부분책임총금액"), wide);
    edtAggprekumk = amountBox(pnlAmounts, amounts, QStringLiteral("edtAggprekumk"),
                              QStringLiteral("전회기성금액"), wide);
    edtAggkumk = amountBox(pnlAmounts, amounts, QStringLiteral("edtAggkumk"),
                           QStringLiteral("금회기성금액"), wide);
    edtCalcaggsumupr = amountBox(pnlAmounts, amounts, QStringLiteral("edtCalcaggsumupr"),
                                 QStringLiteral("누계기성금액"), wide);
    edtCalcminus = amountBox(pnlAmounts, amounts, QStringLiteral("edtCalcminus"),
                             QStringLiteral("  실공사대비     실지급차액"), wide);
    amounts->addWidget(new QLabel(QStringLiteral("책임자"), pnlAmounts));
    // The person in charge of the head row, at most 20 characters, saved by saveHead.
    DBEdit7 = new QLineEdit(pnlAmounts);
    DBEdit7->setObjectName(QStringLiteral("DBEdit7"));
    DBEdit7->setMaxLength(20);
    DBEdit7->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("가나다라마바사아")) + 16);
    setTextInput(DBEdit7);
    amounts->addWidget(DBEdit7);
    CheckBox1 = new QCheckBox(QStringLiteral("회색 안보이게"), pnlAmounts);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    amounts->addWidget(CheckBox1);
    amounts->addStretch();
    // The amounts row goes directly under pnlTop, and only when the window's layout is a vertical
    // box.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->insertWidget(column->indexOf(pnlTop) + 1, pnlAmounts);

    // The billing lines.
    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmBuDem");
    lines.provider = QStringLiteral("dstpGmBuDem");
    lines.grid = QStringLiteral("dgrdGmBuCon");
    lines.table = QStringLiteral("gmbudem");
    lines.keys = kBillingKeys;
    // Returns a right-aligned copy of a column. It is used for the three percent columns, whose
    // fields are text filled by BillPercentText.
    auto right = [](GridColumn c) {
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        return c;
    };
    // The names are wider than the old window's 72, 67 and 70 pixels, which cut most of them.
    lines.columns = {LedgerColumn("suname1", "         공종명", 110, true),
                     LedgerColumn("suname2", "       세부공종", 110, true),
                     LedgerColumn("suname3", "       상세공종", 90, true),
                     LedgerColumn("gsunit", "    단위", 36, true),
                     LedgerColumn("bcqty", "     계약 수량", 38, true),
                     LedgerColumn("bcupr", "               계약  단가", 80, true),
                     LedgerColumn("bckumk", "                계약  금액", 80, true),
                     LedgerColumn("preqty", "전회 기성 수량", 42, true),
                     LedgerColumn("prekumk", "      전회기성 금액", 80, true),
                     right(LedgerColumn("calcpreperdp", "전회 기성  %", 42, true)),
                     LedgerColumn("bdqty", "금회 기성 수량", 40),
                     LedgerColumn("bdkumk", "      금회기성 금액", 80),
                     right(LedgerColumn("calcperdp", "금회  기성  %", 42, true)),
                     LedgerColumn("calcsumqty", "누계 기성 수량", 43, true),
                     LedgerColumn("calcsumkumk", "      누계기성 금액", 80, true),
                     right(LedgerColumn("calcsumperdp", "누계  기성  %", 42, true)),
                     LedgerColumn("bdbigo1", "                       비고", 117)};
    // Three title lines: "전회 기성  %" and its neighbours wrap twice in their narrow columns.
    lines.titleHeight = 50;
    // Display formats, with thousands separators, for the quantity and amount fields the billing
    // query returns.
    lines.formats = {{QStringLiteral("bcqty"), kQtyFormat},    {QStringLiteral("preqty"), kQtyFormat},
                     {QStringLiteral("sumqty"), kQtyFormat},   {QStringLiteral("bdqty"), kQtyFormat},
                     {QStringLiteral("bcupr"), kAmountFormat}, {QStringLiteral("bckumk"), kAmountFormat},
                     {QStringLiteral("preupr"), kAmountFormat}, {QStringLiteral("sumupr"), kAmountFormat},
                     {QStringLiteral("bdupr"), kAmountFormat}, {QStringLiteral("bdkumk"), kAmountFormat},
                     {QStringLiteral("prekumk"), kAmountFormat},
                     {QStringLiteral("sumkumk"), kAmountFormat}};
    // Edit formats for the fields the user may type: this month's quantity, unit price and amount.
    lines.editFormats = {{QStringLiteral("bdqty"), QStringLiteral("############.##")},
                         {QStringLiteral("bdupr"), kAmountEditFormat},
                         {QStringLiteral("bdkumk"), kAmountEditFormat}};
    // These come from the joins and sums of billingCommand: names, ordering, the contract and
    // earlier months. They are left out when billing lines are written to gmbudem. bdupr is left
    // out too.
    lines.notWritten = {QStringLiteral("suname1"), QStringLiteral("suname2"),
                        QStringLiteral("suname3"), QStringLiteral("seq1"),
                        QStringLiteral("seq2"),    QStringLiteral("seq3"),
                        QStringLiteral("gsunit"),  QStringLiteral("bcqty"),
                        QStringLiteral("bcupr"),   QStringLiteral("bckumk"),
                        QStringLiteral("preqty"),  QStringLiteral("preupr"),
                        QStringLiteral("prekumk"), QStringLiteral("sumqty"),
                        QStringLiteral("sumupr"),  QStringLiteral("sumkumk"),
                        QStringLiteral("gslsucodeup"), QStringLiteral("bdupr")};
    // Reads the grey switch each time the list is read, so toggling it and re-reading changes
    // which lines the query returns.
    lines.command = [this] { return billingCommand(CheckBox1->isChecked()); };
    dgrdGmBuCon = setList(lines);
    cdsGmBuDem = list;
    setRowsMadeByWindow();
    // Cumulative quantity and amount, filled by calcBilling for each row.
    cdsGmBuDem->addField(QStringLiteral("calcsumqty"), data::FieldType::Numeric,
                         data::FieldKind::Calculated);
    cdsGmBuDem->addField(QStringLiteral("calcsumkumk"), data::FieldType::Numeric,
                         data::FieldKind::Calculated);
    // The percent fields are text, holding whatever BillPercentText returns for a part and the
    // contract amount.
    for (const QString &f : {QStringLiteral("calcpreperdp"), QStringLiteral("calcperdp"),
                             QStringLiteral("calcsumperdp")})
        cdsGmBuDem->addField(f, data::FieldType::Text, data::FieldKind::Calculated);
    // calcBilling runs whenever the record set computes its calculated fields, so the cumulative
    // values follow each edit.
    cdsGmBuDem->setOnCalcFields([this](RecordSet &rs) { calcBilling(rs); });
    // A posted billing line never holds null in this month's quantity, unit price or amount; empty
    // cells become zero.
    cdsGmBuDem->setBeforePost([](RecordSet &rs) {
        for (const QString &f : {QStringLiteral("bdqty"), QStringLiteral("bdupr"),
                                 QStringLiteral("bdkumk")})
            if (rs.fieldByName(f).isNull())
                rs.fieldByName(f).setAsDecimal(Decimal());
    });
    // Only a change on the row being edited is passed to m_amount, so the other rows are left
    // alone.
    connect(cdsGmBuDem, &RecordSet::rowChanged, this, [this](int row) {
        if (row == cdsGmBuDem->currentRow())
            m_amount.follow(*cdsGmBuDem);
    });
    // Any change of the record set's state drops what m_amount is following.
    connect(cdsGmBuDem, &RecordSet::stateChanged, this, [this] { m_amount.reset(); });

    // Marks the lines whose work type another team holds now, with the kTeamDiffers label.
    greyRows = new SubtotalRows(dgrdGmBuCon, QStringLiteral("bdccode"), QString(), kTeamDiffers);
    greyRows->setTest([](const data::Record &row) { return isGrey(row); });
    // The same grey colour the row painter uses below, so both show grey lines alike.
    greyRows->setColor(kGrey);
    // Grey rows as the subtotal rows paint them; a line billed past its contract in the warning
    // colour.
    dgrdGmBuCon->setRowPainter([](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        // Grey lines are painted grey on black text and refuse typing, whatever the column.
        if (isGrey(row)) {
            style.background = kGrey;
            style.text = Qt::black;
            style.readOnly = true;
            return;
        }
        // Flags a line billed past its contract. For example, prekumk 600 and bdkumk 500 against
        // bckumk 1000 give 1100 > 1000, so the text takes kOverContract. A total equal to the
        // contract is not flagged.
        const Decimal cumulative = row.fieldByName(QStringLiteral("prekumk")).asDecimal() +
                                   row.fieldByName(QStringLiteral("bdkumk")).asDecimal();
        if (cumulative > row.fieldByName(QStringLiteral("bckumk")).asDecimal())
            style.text = kOverContract;
    });

    // The key rows of the month: made when missing, and the orphans of the current or a later
    // month removed (set per search in canSearch).
    setKeyRows(kFindProvider, {});

    // Under the billing lines: the note and the totals.
    auto *pnlBillTotal = new QFrame(this);
    // Under the billing grid: the grey-line note on the left, the site totals on the right.
    auto *billTotal = new QHBoxLayout(pnlBillTotal);
    billTotal->setContentsMargins(0, 0, 0, 0);
    auto *note = new QLabel(kNote, pnlBillTotal);
    note->setObjectName(QStringLiteral("lblNote"));
    billTotal->addWidget(note);
    billTotal->addStretch();
    billTotal->addWidget(new QLabel(QStringLiteral("현장계"), pnlBillTotal));
    aggconsum = amountBox(pnlBillTotal, billTotal, QStringLiteral("aggconsum"), {}, wide);
    aggsumpre = amountBox(pnlBillTotal, billTotal, QStringLiteral("aggsumpre"), {}, wide);
    // Percent boxes are narrower than amount boxes; they hold text such as BillPercentText's
    // result.
    aggpreper = amountBox(pnlBillTotal, billTotal, QStringLiteral("aggpreper"), {}, 60);
    aggsum = amountBox(pnlBillTotal, billTotal, QStringLiteral("aggsum"), {}, wide);
    aggper = amountBox(pnlBillTotal, billTotal, QStringLiteral("aggper"), {}, 60);
    aggsumt = amountBox(pnlBillTotal, billTotal, QStringLiteral("aggsumt"), {}, wide);
    aggtper = amountBox(pnlBillTotal, billTotal, QStringLiteral("aggtper"), {}, 60);
    // Placed below the billing grid, before the execution grid added next.
    addBelowGrid(pnlBillTotal);

    // The execution lines.
    cdsGmBuExe = new RecordSet(QStringLiteral("cdsGmBuExe"), this);
    // Execution lines use their own provider and the window's connection; they are read by
    // readExecution, not by the list.
    cdsGmBuExe->setProviderName(QStringLiteral("dstpGmBuExe"));
    cdsGmBuExe->setConnection(&connection());
    cdsGmBuExe->addField(QStringLiteral("calcsumupr"), data::FieldType::Numeric,
                         data::FieldKind::Calculated);
    // Cumulative execution amount: earlier months' beupr sum plus this month's. For example,
    // preupr 4000 and beupr 500 give 4500.
    cdsGmBuExe->setOnCalcFields([](RecordSet &rs) {
        rs.fieldByName(QStringLiteral("calcsumupr"))
            .setAsDecimal(rs.fieldByName(QStringLiteral("preupr")).asDecimal() +
                          rs.fieldByName(QStringLiteral("beupr")).asDecimal());
    });
    // Execution rows can be neither added nor deleted by hand. They come only from canSearch's
    // execution pass, one for each gmitembu item of the site.
    cdsGmBuExe->setOnNewRecord([](RecordSet &) { throw data::Abort(); });
    cdsGmBuExe->setBeforeDelete([](RecordSet &) { throw data::Abort(); });
    // Nulls in this month's count and amount are posted as zero.
    cdsGmBuExe->setBeforePost([](RecordSet &rs) {
        for (const QString &f : {QStringLiteral("bewor"), QStringLiteral("beupr")})
            if (rs.fieldByName(f).isNull())
                rs.fieldByName(f).setAsDecimal(Decimal());
    });
    dgrdGmBuExe = new RecordSetGrid(this);
    dgrdGmBuExe->setObjectName(QStringLiteral("dgrdGmBuExe"));
    dgrdGmBuExe->setColumns({LedgerColumn("ibubname", "구분", 248, true),
                             LedgerColumn("preupr", "집행금액 전회금액", 120, true),
                             LedgerColumn("beupr", "집행금액 금회금액", 120),
                             LedgerColumn("calcsumupr", "집행금액 누계금액", 120, true),
                             LedgerColumn("bebigo", "내용", 337),
                             LedgerColumn("bebigo1", "비고", 116)});
    // Thirty pixels fit the two-line titles such as "집행금액 전회금액".
    dgrdGmBuExe->setTitleHeight(30);
    dgrdGmBuExe->setRecordSet(cdsGmBuExe);
    dgrdGmBuExe->setEditAfterEnter(true);
    dgrdGmBuExe->setMessageCaption(kCaption);
    dgrdGmBuExe->setRowsHint(6);
    // The execution grid is editable only when the window is.
    bindEditable(dgrdGmBuExe);
    new GridKeys(dgrdGmBuExe);
    // Sends the execution lines' changes to gmbuexe by kExeKeys. After sending, the whole window
    // is searched again.
    m_exeWriter = new ChangeSetWriter(this, cdsGmBuExe, QStringLiteral("gmbuexe"), kExeKeys,
                                      dgrdGmBuExe);
    m_exeWriter->setCaption(kCaption);
    m_exeWriter->setReread([this] { search(); });
    // Each posted execution line refreshes every total, including the difference in edtCalcminus.
    connect(cdsGmBuExe, &RecordSet::afterPost, this, [this] { guarded([this] { showTotals(); }); });
    addBelowGrid(dgrdGmBuExe, 0);

    auto *pnlExeTotal = new QFrame(this);
    auto *exeTotal = new QHBoxLayout(pnlExeTotal);
    exeTotal->setContentsMargins(0, 0, 0, 0);
    exeTotal->addStretch();
    exeTotal->addWidget(new QLabel(QStringLiteral("현장계"), pnlExeTotal));
    aggprekumk = amountBox(pnlExeTotal, exeTotal, QStringLiteral("aggprekumk"), {}, wide);
    aggkumk = amountBox(pnlExeTotal, exeTotal, QStringLiteral("aggkumk"), {}, wide);
    calcaggsumupr = amountBox(pnlExeTotal, exeTotal, QStringLiteral("calcaggsumupr"), {}, wide);
    addBelowGrid(pnlExeTotal);

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    // About four text lines high.
    DBMemo1->setMaximumHeight(fontMetrics().height() * 4 + 12);
    setTextInput(DBMemo1);
    keepEnter(DBMemo1);
    addBelowGrid(DBMemo1);

    // The head.
    cdsGmBuMast = new RecordSet(QStringLiteral("cdsGmBuMast"), this);
    cdsGmBuMast->setProviderName(QStringLiteral("dstpGmBuMast"));
    cdsGmBuMast->setConnection(&connection());
    // The head cannot be inserted or deleted through the record set. Its row is made only by
    // readHead's insert.
    cdsGmBuMast->setOnNewRecord([](RecordSet &) { throw data::Abort(); });
    cdsGmBuMast->setBeforeDelete([](RecordSet &) { throw data::Abort(); });
    // Writes the head to gmbumast by kHeadKeys. It has no grid, so saveHead drives it by itself.
    m_headWriter = new ChangeSetWriter(this, cdsGmBuMast, QStringLiteral("gmbumast"), kHeadKeys);
    m_headWriter->setCaption(kCaption);
    // Finishing an edit of the person in charge saves the head at once.
    connect(DBEdit7, &QLineEdit::editingFinished, this, [this] { guarded([this] { saveHead(); }); });
    // The person in charge and the memo become read-only together whenever the window is not
    // editable.
    bindEditable([this](bool editable) {
        DBEdit7->setReadOnly(!editable);
        DBMemo1->setReadOnly(!editable);
    });
    // Leaving the memo saves the head.
    DBMemo1->installEventFilter(new FocusOutAction(DBMemo1, [this] { guarded([this] { saveHead(); }); }));

    // The aggregation.
    AggregationPanel *agg = aggregationPanel();
    // The aggregation works only when the execution lines are read; otherwise the panel shows
    // kChooseFirst.
    agg->setProvider(kExeProvider);
    agg->setNoDataText(kChooseFirst);
    agg->setHasData([this] { return cdsGmBuExe->isActive(); });
    agg->setHeading(QStringLiteral("집계작업"), AggregationPanel::kQuestion);
    agg->setDoneText(kDone);
    // The aggregation commands update gmbuexe only, so only the execution lines are read again
    // before the totals are refreshed.
    agg->setAfterRun([this] { readExecution(); showTotals(); });
    // Puts this month's beupr of every execution line back to zero after its own question. bewor
    // keeps its value.
    cbkuminit = agg->addBox(QStringLiteral("모든 금액 초기화"), [this] { return resetCommands(); });
    cbkuminit->setObjectName(QStringLiteral("cbkuminit"));
    agg->setBoxQuestion(cbkuminit, kResetQuestion, kResetCaption);
    // Each box maps to one group of items in gmitembu through setPaid: labour "01", meals "02",
    // lodging "11", allowances "03" to "05".
    cb1 = agg->addBox(QStringLiteral("노무비(금액)"), [this] { return labourCommands(); });
    cb1->setObjectName(QStringLiteral("cb1"));
    cb2 = agg->addBox(QStringLiteral("식대(회식+간식+식대 포함,부가세 제외)"),
                      [this] { return mealCommands(); });
    cb2->setObjectName(QStringLiteral("cb2"));
    cb5 = agg->addBox(QStringLiteral("숙박(부가세 제외, 사용자=팀)"),
                      [this] { return lodgingCommands(); });
    cb5->setObjectName(QStringLiteral("cb5"));
    cb4 = agg->addBox(QStringLiteral("성과급(수당1),경비(수당2),기타(수당3)"),
                      [this] { return allowanceCommands(); });
    cb4->setObjectName(QStringLiteral("cb4"));

    // Holds the site row the printed report needs; it is filled by reportContext.
    cdstSqlExe = new RecordSet(QStringLiteral("cdstSqlExe"), this);
    cdstSqlExe->setProviderName(kExeProvider);
    cdstSqlExe->setConnection(&connection());
    // Report 12010, with a file name built as year, the month padded to two digits (3 becomes
    // "03"), then the team name.
    setPrint(
        QStringLiteral("12010"), reports::TfrmGMQ12010::title, reports::TfrmGMQ12010::code,
        [this] {
            return QStringLiteral("%1년 %2월 부분책임공사기성청구서-")
                       .arg(period->year())
                       .arg(period->month(), 2, 10, QChar(u'0')) +
                   team->teamName();
        },
        [this] { return reportContext().arguments(); });

    btnAgg = addButton(QStringLiteral("btnAgg"), QStringLiteral("집계작업"),
                       [this] { btnAggClick(); }, true);
    btnPrt = addButton(QStringLiteral("btnPrt"), QStringLiteral("출력"), [this] { btnPrtClick(); });
    btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"),
                         [this] { btnExcelClick(); });
    setCloseButton(QStringLiteral("bbtnClose"), QStringLiteral("작업종료"));
    bbtnClose = btnClose;
    // Closing saves the head first and then posts and sends the execution lines. If the head
    // fails, nothing is sent and the step returns false.
    addCloseStep([this] { return saveHead() && m_exeWriter->postAndSend(); });

    // Any change of site, team or month searches again through canSearch.
    connect(site, &SiteSelector::siteChanged, this, [this] { guarded([this] { search(); }); });
    connect(team, &TeamSelector::teamChanged, this, [this] { guarded([this] { search(); }); });
    connect(period, &PeriodSelector::periodChanged, this, [this] { guarded([this] { search(); }); });
    // Toggling the grey switch re-reads only the billing lines, and only after pending edits post.
    // If postPending fails, the lines on screen stay as they were.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] {
        guarded([this] {
            if (!cdsGmBuDem->isActive() || !postPending())
                return;
            readBilling();
            showTotals();
        });
    });
    start();
}

// A line is grey when the team code it was billed under differs from gslsucodeup, the team the
// breakdown gives that work type now. Both are trimmed, so "A1 " matches "A1". A line with no
// breakdown row gets an empty gslsucodeup and is grey unless its own team code is empty too.
bool TfrmGmBuDem::isGrey(const data::Record &row)
{
    return row.fieldByName(QStringLiteral("bdccode")).asString().trimmed() !=
           row.fieldByName(QStringLiteral("gslsucodeup")).asString().trimmed();
}

// Takes the month before the filter's yyyymm and appends "01". readHead binds the result as :prev
// to find the previous month's head.
QString TfrmGmBuDem::previousMonth() const
{
    const QString ym = filterValues().value(QStringLiteral("yyyymm")).toString();
    return PrevYearMonth(ym) + QStringLiteral("01");
}

QVariantHash TfrmGmBuDem::extraFilterValues() const
{
    // Adds the team to the filter values used to bind queries, next to the site and month from the
    // base window.
    return {{QStringLiteral("team"), team->teamCode()}};
}

QString TfrmGmBuDem::filterText() const
{
    // The team code is part of the filter text, so changing only the team counts as a new
    // selection.
    return LedgerWindow::filterText() + u'|' + team->teamCode();
}

bool TfrmGmBuDem::canSearch()
{
    // No search runs until a site, a team and a positive year and month are chosen.
    if (!site->hasSite() || !team->hasTeam() || period->year() <= 0 || period->month() <= 0)
        return false;
    // A new selection starts with every line shown.
    {
        // Blocks the toggled signal, so unchecking here does not start a second read of the
        // billing lines.
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(false);
    }
    // Lines of work types or classes that are gone are removed only for the current or a later
    // month, and only in that month: earlier months keep what was billed and paid.
    const bool cleanup = session().today.left(6) <= period->yyyymm();
    KeyRowCompleter::Pass billing;
    billing.table = QStringLiteral("gmbudem");
    billing.keyColumns = kBillingKeys;
    // One wanted key per breakdown row the selected team holds, stamped with the month and team.
    billing.wanted = QStringLiteral("select b.member_mid, b.gsuscode, :month::varchar(8), "
                                    ":team::varchar(4), b.gsusucode, b.gssucode, b.gsusucode3 "
                                    "from (") +
                     teamBreakdown() + QStringLiteral(") b");
    // The month's existing billing keys, compared against the wanted ones to find which rows to
    // make and, with cleanup, which orphans to remove.
    billing.existing = QStringLiteral(
        "select member_mid, bdscode, bddate, bdccode, bdsucode1, bdsucode2, bdsucode3 from "
        "gmbudem where member_mid = :mid and bdscode = :site and bdccode = :team and "
        "bddate = :month");
    // New billing rows start at zero quantity, unit price and amount.
    billing.zeroColumns = {QStringLiteral("bdqty"), QStringLiteral("bdupr"),
                           QStringLiteral("bdkumk")};
    billing.removeOrphans = cleanup;
    KeyRowCompleter::Pass execution;
    execution.table = QStringLiteral("gmbuexe");
    execution.keyColumns = kExeKeys;
    // One wanted execution row for each gmitembu item of the site, whatever the team.
    execution.wanted = QStringLiteral(
        "select member_mid, ibuscode, :month::varchar(8), :team::varchar(4), ibubcode from "
        "gmitembu where member_mid = :mid and ibuscode = :site");
    execution.existing = QStringLiteral(
        "select member_mid, bescode, bedate, beccode, bebcode from gmbuexe where member_mid = "
        ":mid and bescode = :site and beccode = :team and bedate = :month");
    execution.zeroColumns = {QStringLiteral("beupr"), QStringLiteral("bewor")};
    execution.removeOrphans = cleanup;
    // Both passes run on each search, the billing pass first.
    setKeyRows(kFindProvider, {billing, execution});
    return true;
}

// ---- commands
// ------------------------------------------------------------------------------------------

Sql TfrmGmBuDem::billingCommand(bool hideGrey) const
{
    // Restriction on the contract part of the union, by its own column names.
    const QString c = restricted(hideGrey, QStringLiteral("bcsucode1"), QStringLiteral("bcsucode2"),
                                 QStringLiteral("bcsucode3"));
    // The same restriction on both gmbudem parts.
    const QString b = restricted(hideGrey, QStringLiteral("bdsucode1"), QStringLiteral("bdsucode2"),
                                 QStringLiteral("bdsucode3"));
    // Unions three sources per work-type line, all stamped with the month read. The contract from
    // gmbucon gives bc values. Earlier months' billing gives pre values. This month's billing
    // gives bd values and the remark. Grouping sums them into one line. For example, contract 10,
    // earlier bdqty 4 and 3, and this month 2 give bcqty 10, preqty 7, bdqty 2, sumqty 9. Names,
    // order and gslsucodeup come from the site breakdown by a left join. Lines missing there keep
    // null names and sort last by code.
    return bound(Sql(
        QStringLiteral(
            "select d.member_mid, d.bdscode, d.bddate, d.bdccode, d.bdsucode1, d.bdsucode2, "
            "d.bdsucode3, n.suname1::varchar(40) suname1, n.suname2::varchar(40) suname2, "
            "n.suname3::varchar(40) suname3, n.seq1, n.seq2, n.seq3, n.gsunit::varchar(10) gsunit, "
            "max(d.bdbigo1)::varchar(255) bdbigo1, "
            "sum(coalesce(d.bcqty, 0))::numeric bcqty, sum(coalesce(d.bcupr, 0))::numeric bcupr, "
            "sum(coalesce(d.bckumk, 0))::numeric bckumk, "
            "sum(coalesce(d.preqty, 0))::numeric preqty, sum(coalesce(d.preupr, 0))::numeric preupr, "
            "sum(coalesce(d.prekumk, 0))::numeric prekumk, "
            "sum(coalesce(d.bdqty, 0))::numeric bdqty, sum(coalesce(d.bdupr, 0))::numeric bdupr, "
            "sum(coalesce(d.bdkumk, 0))::numeric bdkumk, "
            "(sum(coalesce(d.preqty, 0)) + sum(coalesce(d.bdqty, 0)))::numeric sumqty, "
            "(sum(coalesce(d.preupr, 0)) + sum(coalesce(d.bdupr, 0)))::numeric sumupr, "
            "(sum(coalesce(d.prekumk, 0)) + sum(coalesce(d.bdkumk, 0)))::numeric sumkumk, "
            "max(n.gslsucodeup)::varchar(10) gslsucodeup from ("
            "select member_mid, bcscode bdscode, :month::varchar(8) bddate, bccode bdccode, "
            "bcsucode1 bdsucode1, bcsucode2 bdsucode2, bcsucode3 bdsucode3, bcqty, bcupr, bckumk, "
            "0 preqty, 0 preupr, 0 prekumk, 0 bdqty, 0 bdupr, 0 bdkumk, null::varchar(255) bdbigo1 "
            "from gmbucon where member_mid = :mid and bcscode = :site and bccode = :team") +
        c +
        QStringLiteral(" union all select member_mid, bdscode, :month::varchar(8), bdccode, "
                       "bdsucode1, bdsucode2, bdsucode3, 0, 0, 0, bdqty, bdupr, bdkumk, 0, 0, 0, "
                       "null from gmbudem where member_mid = :mid and bdscode = :site and "
                       "bdccode = :team and bddate < :month") +
        b +
        QStringLiteral(" union all select member_mid, bdscode, bddate, bdccode, bdsucode1, "
                       "bdsucode2, bdsucode3, 0, 0, 0, 0, 0, 0, bdqty, bdupr, bdkumk, bdbigo1 "
                       "from gmbudem where member_mid = :mid and bdscode = :site and "
                       "bdccode = :team and bddate = :month") +
        b +
        QStringLiteral(") d left outer join (") + siteBreakdown() +
        QStringLiteral(") n on d.member_mid = n.member_mid and d.bdscode = n.gsuscode and "
                       "d.bdsucode1 = n.gsusucode1 and d.bdsucode2 = n.gsusucode2 and "
                       "d.bdsucode3 = n.gsusucode3 group by d.member_mid, d.bdscode, d.bddate, "
                       "d.bdccode, d.bdsucode1, d.bdsucode2, d.bdsucode3, n.suname1, n.suname2, "
                       "n.suname3, n.seq1, n.seq2, n.seq3, n.gsunit order by n.seq1::numeric, "
                       "n.seq2::numeric, n.seq3::numeric, d.bdsucode1, d.bdsucode2, "
                       "d.bdsucode3")));
}

Sql TfrmGmBuDem::executionCommand() const
{
    // Sums earlier months' bewor and beupr as prework and preupr, and this month's as bewor and
    // beupr. There is one row per item code, named from gmitembu and ordered by code.
    return bound(Sql(QStringLiteral(
        "select m.member_mid, m.bescode, m.bedate, m.beccode, m.bebcode, "
        "i.ibubname::varchar(40) ibubname, sum(coalesce(m.prewor, 0))::numeric prework, "
        "sum(coalesce(m.preupr, 0))::numeric preupr, sum(coalesce(m.bewor, 0))::numeric bewor, "
        "sum(coalesce(m.beupr, 0))::numeric beupr, max(m.bebigo)::varchar(255) bebigo, "
        "max(m.bebigo1)::varchar(255) bebigo1 from ("
        "select member_mid, bescode, :month::varchar(8) bedate, beccode, bebcode, bewor prewor, "
        "beupr preupr, 0 bewor, 0 beupr, null::varchar(255) bebigo, null::varchar(255) bebigo1 "
        "from gmbuexe where member_mid = :mid and bescode = :site and beccode = :team and "
        "bedate < :month union all select member_mid, bescode, bedate, beccode, bebcode, 0, 0, "
        "bewor, beupr, bebigo, bebigo1 from gmbuexe where member_mid = :mid and bescode = :site "
        "and beccode = :team and bedate = :month) m left outer join gmitembu i on "
        "m.member_mid = i.member_mid and m.bescode = i.ibuscode and m.bebcode = i.ibubcode "
        "group by m.member_mid, m.bescode, m.bedate, m.beccode, m.bebcode, i.ibubname "
        "order by m.bebcode")));
}

QString TfrmGmBuDem::occupationFilter(const QString &column) const
{
    // Only the direct crew, team "####", drops management occupations; any other team gets no
    // occupation clause.
    if (team->teamCode() != QStringLiteral("####"))
        return {};
    // A null occupation is compared as an empty string, so rows without one stay counted unless an
    // occupation code is itself empty.
    return QStringLiteral(" and coalesce(") + column +
           QStringLiteral(", '') not in (select o.ocode from occtype o join gmocctype g on "
                          "g.member_mid = o.member_mid and g.ocode = o.ocode where "
                          "o.member_mid = :mid and g.ooption1 in ") +
           QString::fromUtf8(kManagementOptions) + u')';
}

QList<Sql> TfrmGmBuDem::setPaid(const QString &source, const QString &group,
                                const QString &extraSet) const
{
    // One update sets beupr to the source's kumk for this month's execution lines whose item
    // belongs to the given group. The source sums with no group by, so it always gives exactly one
    // row. extraSet may add more assignments that read a, such as labour's worker count.
    Sql sql(QStringLiteral("update gmbuexe b set beupr = a.kumk") + extraSet +
            QStringLiteral(" from (") + source +
            QStringLiteral(") a where b.member_mid = :mid and b.bedate = :month and "
                           "b.bescode = :site and b.beccode = :team and b.bebcode in (select "
                           "ibubcode from gmitembu where member_mid = :mid and ibuscode = :site "
                           "and ibugubn = :grp)"));
    // The group is bound by name, so each call of setPaid carries its own value.
    sql.bind(QStringLiteral("grp"), group);
    return {bound(sql)};
}

QList<Sql> TfrmGmBuDem::resetCommands() const
{
    // Zeroes this month's paid amount for every execution line of the site and team. Counts are
    // kept.
    return {bound(Sql(QStringLiteral("update gmbuexe set beupr = 0 where member_mid = :mid and "
                                     "bedate = :month and bescode = :site and beccode = :team")))};
}

QList<Sql> TfrmGmBuDem::labourCommands() const
{
    // Labour: wmkum summed into beupr, and the three worker counts summed into bewor through the
    // extra assignment, for group "01". For "####" the management occupations are left out.
    return setPaid(QStringLiteral("select coalesce(sum(coalesce(m.wmkum, 0)), 0)::numeric kumk, "
                                  "coalesce(sum(coalesce(m.wmtwor1, 0) + coalesce(m.wmtwor2, 0) + "
                                  "coalesce(m.wmtwor3, 0)), 0)::numeric cnt from workmon m where "
                                  "m.member_mid = :mid and m.wmnal = :month and m.wmscode = :site "
                                  "and m.wmccode = :team") +
                       occupationFilter(QStringLiteral("m.wmocode")),
                   QStringLiteral("01"), QStringLiteral(", bewor = a.cnt"));
}

QList<Sql> TfrmGmBuDem::allowanceCommands() const
{
    QList<Sql> commands;
    // Each allowance column maps to its own group: wmsd1 to "03", wmsd2 to "04", wmsd3 to "05".
    const QList<QPair<QString, QString>> parts{{QStringLiteral("wmsd1"), QStringLiteral("03")},
                                               {QStringLiteral("wmsd2"), QStringLiteral("04")},
                                               {QStringLiteral("wmsd3"), QStringLiteral("05")}};
    // Three separate updates, each with its own sum, run in the order above.
    for (const auto &[column, group] : parts)
        commands << setPaid(QStringLiteral("select coalesce(sum(coalesce(m.") + column +
                                QStringLiteral(", 0)), 0)::numeric kumk from workmon m where "
                                               "m.member_mid = :mid and m.wmnal = :month and "
                                               "m.wmscode = :site and m.wmccode = :team") +
                                occupationFilter(QStringLiteral("m.wmocode")),
                            group);
    return commands;
}

QList<Sql> TfrmGmBuDem::mealCommands() const
{
    QStringList master, detail;
    // The twelve meal amount columns of the meal master.
    for (const char *c : {"11", "12", "13", "14", "21", "22", "23", "24", "31", "32", "33", "34"})
        master << QStringLiteral("coalesce(m.emkumk") + QLatin1String(c) + QStringLiteral(", 0)");
    // The five amount columns of the meal details, edkumk1 to edkumk5.
    for (int i = 1; i <= 5; ++i)
        detail << QStringLiteral("coalesce(d.edkumk%1, 0)").arg(i);
    // Meals for group "02": each master row's twelve amounts plus its details summed per rest,
    // joined on the same month, site, team and rest. The occupation filter applies only to the
    // details; master amounts are always counted.
    return setPaid(
        QStringLiteral("select coalesce(sum(") + master.join(QStringLiteral(" + ")) +
            QStringLiteral(" + coalesce(x.kumk, 0)), 0)::numeric kumk from gmetcmast m left "
                           "outer join (select d.member_mid, d.eddate, d.edscode, d.edccode, "
                           "d.edrest, sum(") +
            detail.join(QStringLiteral(" + ")) +
            QStringLiteral(") kumk from gmetcdetail d where d.member_mid = :mid and d.eddate = "
                           ":month and d.edscode = :site and d.edccode = :team") +
            occupationFilter(QStringLiteral("d.edjocode")) +
            QStringLiteral(" group by d.member_mid, d.eddate, d.edscode, d.edccode, d.edrest) x "
                           "on x.member_mid = m.member_mid and x.eddate = m.emdate and "
                           "x.edscode = m.emscode and x.edccode = m.emccode and x.edrest = "
                           "m.emrest where m.member_mid = :mid and m.emdate = :month and "
                           "m.emscode = :site and m.emccode = :team"),
        QStringLiteral("02"));
}

QList<Sql> TfrmGmBuDem::lodgingCommands() const
{
    // Lodging for group "11": the pay columns rpay2 to rpay5 of rooms held under team "####",
    // site-wide code "##########", and used by the selected team. btnAggClick disables this box
    // when the selected team is "####" itself.
    return setPaid(QStringLiteral(
                       "select coalesce(sum(coalesce(d.rpay2, 0) + coalesce(d.rpay3, 0) + "
                       "coalesce(d.rpay4, 0) + coalesce(d.rpay5, 0)), 0)::numeric kumk from "
                       "gmworkroom d where d.member_mid = :mid and d.rdate = :month and "
                       "d.rscode = :site and d.rccode = '####' and d.ruserccode = :team and "
                       "d.rsucode = '##########'"),
                   QStringLiteral("11"));
}

// ---- reading
// -------------------------------------------------------------------------------------------

void TfrmGmBuDem::afterRead()
{
    // Runs after the list is read: formats the billing lines, then reads the execution lines and
    // the head.
    prepareBilling();
    readExecution();
    readHead();
}

void TfrmGmBuDem::prepareBilling()
{
    // Does nothing when the billing read left the record set closed.
    if (!cdsGmBuDem->isActive())
        return;
    // Keys, sort numbers and gslsucodeup stay in the record for writing, greyness and order, but
    // are hidden from the grid.
    for (const QString &f : {QStringLiteral("member_mid"), QStringLiteral("bdscode"),
                             QStringLiteral("bddate"), QStringLiteral("bdccode"),
                             QStringLiteral("bdsucode1"), QStringLiteral("bdsucode2"),
                             QStringLiteral("bdsucode3"), QStringLiteral("seq1"),
                             QStringLiteral("seq2"), QStringLiteral("seq3"),
                             QStringLiteral("gslsucodeup")})
        cdsGmBuDem->fieldByName(f).setVisible(false);
    // The calculated fields have no format from the list setup, so they get theirs here after each
    // read.
    cdsGmBuDem->fieldByName(QStringLiteral("calcsumqty")).setDisplayFormat(kQtyFormat);
    cdsGmBuDem->fieldByName(QStringLiteral("calcsumkumk")).setDisplayFormat(kAmountFormat);
}

void TfrmGmBuDem::readBilling()
{
    // Reads the billing lines alone, with the grey switch's current restriction.
    readList();
    prepareBilling();
}

void TfrmGmBuDem::readExecution()
{
    // Replaces the execution lines with a new read of executionCommand.
    data::OpenRemote(connection(), *cdsGmBuExe, cdsGmBuExe->providerName(), executionCommand());
    prepareExecution();
}

void TfrmGmBuDem::prepareExecution()
{
    if (!cdsGmBuExe->isActive())
        return;
    // Amount formats for display and typing on every count and amount field.
    for (const QString &f : {QStringLiteral("prework"), QStringLiteral("preupr"),
                             QStringLiteral("bewor"), QStringLiteral("beupr"),
                             QStringLiteral("calcsumupr")}) {
        cdsGmBuExe->fieldByName(f).setDisplayFormat(kAmountFormat);
        cdsGmBuExe->fieldByName(f).setEditFormat(kAmountEditFormat);
    }
    // The item name and earlier months' sums are not written back to gmbuexe.
    for (const QString &f : {QStringLiteral("ibubname"), QStringLiteral("prework"),
                             QStringLiteral("preupr")})
        cdsGmBuExe->fieldByName(f).setInUpdate(false);
}

void TfrmGmBuDem::readHead()
{
    // A month without a head gets one carrying the previous month's person in charge. Whoever
    // may not write here reads what there is.
    if (!hasReadOnlyRight() && !isMonthClosed()) {
        // Inserts the head only if none exists, carrying the previous month's person in charge.
        // The scalar max gives null when the previous month has no head.
        Sql make(QStringLiteral(
            "insert into gmbumast (member_mid, bmscode, bmdate, bmccode, bmmaster) "
            "select :mid::varchar(10), :site::varchar(10), :month::varchar(8), :team::varchar(4), "
            "(select max(p.bmmaster) from gmbumast p where p.member_mid = :mid::varchar(10) and "
            "p.bmscode = :site::varchar(10) and p.bmdate = :prev::varchar(8) and p.bmccode = "
            ":team::varchar(4)) where not exists (select 1 from gmbumast h where h.member_mid = "
            ":mid::varchar(10) and h.bmscode = :site::varchar(10) and h.bmdate = :month::varchar(8) "
            "and h.bmccode = :team::varchar(4))"));
        make.bind(QStringLiteral("prev"), previousMonth());
        // The insert runs only when the probe opened and found no head. If the probe fails, no
        // insert is tried.
        RecordSet probe;
        data::OpenRemote(connection(), probe, kFindProvider,
                         bound(Sql(QStringLiteral(
                             "select 1 from gmbumast where member_mid = :mid and bmscode = :site "
                             "and bmdate = :month and bmccode = :team"))));
        if (probe.isActive() && probe.isEmpty())
            data::ExecRemote(connection(), bound(make), kFindProvider);
    }
    // Always re-reads the head, whether or not a row was just made.
    data::OpenRemote(connection(), *cdsGmBuMast, cdsGmBuMast->providerName(),
                     bound(Sql(QStringLiteral(
                         "select member_mid, bmscode, bmdate, bmccode, bmmaster, bmbigo from "
                         "gmbumast where member_mid = :mid and bmscode = :site and bmdate = "
                         ":month and bmccode = :team"))));
    // Without a head row both boxes are cleared, so no values from the previous selection remain.
    const bool found = cdsGmBuMast->isActive() && !cdsGmBuMast->isEmpty();
    DBEdit7->setText(found ? cdsGmBuMast->fieldByName(QStringLiteral("bmmaster")).asString()
                           : QString());
    DBMemo1->setPlainText(found ? cdsGmBuMast->fieldByName(QStringLiteral("bmbigo")).asString()
                                : QString());
}

bool TfrmGmBuDem::saveHead()
{
    // With no head to save, or a window that is not editable, this counts as success, so callers
    // such as the close step go on.
    if (!cdsGmBuMast->isActive() || cdsGmBuMast->isEmpty() || !isEditable())
        return true;
    const QString master = DBEdit7->text();
    const QString memo = DBMemo1->toPlainText();
    // Unchanged text sends nothing and returns true.
    if (cdsGmBuMast->fieldByName(QStringLiteral("bmmaster")).asString() == master &&
        cdsGmBuMast->fieldByName(QStringLiteral("bmbigo")).asString() == memo)
        return true;
    cdsGmBuMast->edit();
    cdsGmBuMast->fieldByName(QStringLiteral("bmmaster")).setAsString(master);
    cdsGmBuMast->fieldByName(QStringLiteral("bmbigo")).setAsString(memo);
    cdsGmBuMast->post();
    // The result of sending decides the close step and the return value.
    return m_headWriter->send();
}

void TfrmGmBuDem::calcBilling(RecordSet &rs)
{
    // The same test as isGrey, read from the record set being calculated.
    const bool grey = rs.fieldByName(QStringLiteral("bdccode")).asString().trimmed() !=
                      rs.fieldByName(QStringLiteral("gslsucodeup")).asString().trimmed();
    const Decimal con = rs.fieldByName(QStringLiteral("bckumk")).asDecimal();
    const Decimal pre = rs.fieldByName(QStringLiteral("prekumk")).asDecimal();
    const Decimal now = rs.fieldByName(QStringLiteral("bdkumk")).asDecimal();
    // A grey line gets no cumulative values or percentages; its calculated fields are cleared.
    if (grey) {
        for (const QString &f : {QStringLiteral("calcsumqty"), QStringLiteral("calcsumkumk"),
                                 QStringLiteral("calcpreperdp"), QStringLiteral("calcperdp"),
                                 QStringLiteral("calcsumperdp")})
            rs.fieldByName(f).clear();
        return;
    }
    rs.fieldByName(QStringLiteral("calcsumqty"))
        .setAsDecimal(rs.fieldByName(QStringLiteral("preqty")).asDecimal() +
                      rs.fieldByName(QStringLiteral("bdqty")).asDecimal());
    rs.fieldByName(QStringLiteral("calcsumkumk")).setAsDecimal(pre + now);
    // Each percent compares a part with the contract amount. For example, con 1000, pre 300 and
    // now 200 give calcsumkumk 500 and percents of 300, 200 and 500 against 1000.
    rs.fieldByName(QStringLiteral("calcpreperdp")).setAsString(BillPercentText(pre, con));
    rs.fieldByName(QStringLiteral("calcperdp")).setAsString(BillPercentText(now, con));
    rs.fieldByName(QStringLiteral("calcsumperdp")).setAsString(BillPercentText(pre + now, con));
}

TfrmGmBuDem::Totals TfrmGmBuDem::totals() const
{
    // Every total starts at zero, so closed record sets leave their totals at zero.
    Totals t;
    if (cdsGmBuDem->isActive()) {
        for (int r = 0; r < cdsGmBuDem->recordCount(); ++r) {
            const data::Record row = cdsGmBuDem->record(r);
            // Grey lines count in no billing total.
            if (isGrey(row))
                continue;
            t.aggconsum += row.fieldByName(QStringLiteral("bckumk")).asDecimal();
            t.aggsumpre += row.fieldByName(QStringLiteral("prekumk")).asDecimal();
            t.aggsum += row.fieldByName(QStringLiteral("bdkumk")).asDecimal();
        }
    }
    // Cumulative billing; for example, previous 3000 plus this month 2000 gives 5000.
    t.aggsumt = t.aggsumpre + t.aggsum;
    t.preper = BillPercentText(t.aggsumpre, t.aggconsum);
    t.per = BillPercentText(t.aggsum, t.aggconsum);
    t.tper = BillPercentText(t.aggsumt, t.aggconsum);
    // All execution lines count; there is no grey test for them.
    if (cdsGmBuExe->isActive()) {
        for (int r = 0; r < cdsGmBuExe->recordCount(); ++r) {
            const data::Record row = cdsGmBuExe->record(r);
            t.aggprekumk += row.fieldByName(QStringLiteral("preupr")).asDecimal();
            t.aggkumk += row.fieldByName(QStringLiteral("beupr")).asDecimal();
        }
    }
    t.calcaggsumupr = t.aggprekumk + t.aggkumk;
    // Billed minus paid, both cumulative. For example, 5000 billed against 4200 paid gives 800.
    t.calcminus = t.aggsumt - t.calcaggsumupr;
    return t;
}

void TfrmGmBuDem::showTotals()
{
    const bool billing = cdsGmBuDem->isActive();
    const bool exe = cdsGmBuExe->isActive();
    const Totals t = totals();
    // A box whose record set is not active is blanked instead of showing zero.
    auto amount = [](QLineEdit *box, bool shown, const Decimal &value) {
        box->setText(shown ? FormatMask(value, kAmountFormat) : QString());
    };
    amount(aggconsum, billing, t.aggconsum);
    amount(aggsumpre, billing, t.aggsumpre);
    amount(aggsum, billing, t.aggsum);
    amount(aggsumt, billing, t.aggsumt);
    aggpreper->setText(billing ? t.preper : QString());
    aggper->setText(billing ? t.per : QString());
    aggtper->setText(billing ? t.tper : QString());
    amount(aggprekumk, exe, t.aggprekumk);
    amount(aggkumk, exe, t.aggkumk);
    amount(calcaggsumupr, exe, t.calcaggsumupr);
    amount(edtAggconsum, billing, t.aggconsum);
    amount(edtAggprekumk, exe, t.aggprekumk);
    amount(edtAggkumk, exe, t.aggkumk);
    amount(edtCalcaggsumupr, exe, t.calcaggsumupr);
    // The difference needs both record sets, since it mixes their totals.
    amount(edtCalcminus, billing && exe, t.calcminus);
}

// ---- actions
// -------------------------------------------------------------------------------------------

void TfrmGmBuDem::btnAggClick()
{
    // Aggregation needs the execution lines read; otherwise the user is told to choose first.
    if (!cdsGmBuExe->isActive()) {
        MsgBox(kChooseFirst, QString(), mbOk);
        return;
    }
    saveHead();
    // Pending edits and the execution lines must post and send first. The commands overwrite
    // gmbuexe, and afterwards the lines are read again.
    if (!postPending() || !m_exeWriter->postAndSend())
        return;
    // Lodging is unchecked on each opening, and it stays unavailable for team "####".
    cb5->setChecked(false);
    cb5->setEnabled(team->teamCode() != QStringLiteral("####"));
    if (!aggregation->open())
        return;
    aggregation->adjustSize();
    // Puts the panel at the right edge, just above the button row, 20 pixels from the window's
    // edge.
    aggregation->move(width() - aggregation->width() - 20, pnlButtons->y() - aggregation->height());
    aggregation->raise();
}

QString TfrmGmBuDem::statementBaseName() const
{
    // The Excel file name is the site name, then "_", the year and the two-digit month, then the
    // title and the team name.
    return site->siteName() + QStringLiteral("_%1년 %2월_부분책임공사기성청구서_")
                                  .arg(period->year())
                                  .arg(period->month(), 2, 10, QChar(u'0')) +
           team->teamName();
}

BuDemStatement TfrmGmBuDem::statement() const
{
    // Collects the head, the totals and every row of both grids into the statement written to
    // Excel.
    BuDemStatement s;
    s.siteName = site->siteName();
    s.teamName = team->teamName();
    s.master = DBEdit7->text();
    s.memo = DBMemo1->toPlainText();
    const Totals t = totals();
    s.aggconsum = t.aggconsum;
    s.aggprekumk = t.aggprekumk;
    s.aggkumk = t.aggkumk;
    s.calcaggsumupr = t.calcaggsumupr;
    s.calcminus = t.calcminus;
    // The statement carries only the cumulative percent of the totals.
    s.calcaggtperdp = t.tper;
    // Grey lines are included too, with empty percent texts from calcBilling. Their cumulative
    // quantity and amount are summed here directly, so they still show.
    for (int r = 0; r < cdsGmBuDem->recordCount(); ++r) {
        const data::Record row = cdsGmBuDem->record(r);
        auto d = [&](const char *f) { return row.fieldByName(QLatin1String(f)).asDecimal(); };
        auto x = [&](const char *f) { return row.fieldByName(QLatin1String(f)).asString(); };
        BuDemStatement::Billing b;
        b.suname2 = x("suname2");
        b.suname3 = x("suname3");
        b.gsunit = x("gsunit");
        b.bcqty = d("bcqty");
        b.bcupr = d("bcupr");
        b.bckumk = d("bckumk");
        b.preqty = d("preqty");
        b.prekumk = d("prekumk");
        b.preper = x("calcpreperdp");
        b.bdqty = d("bdqty");
        b.bdkumk = d("bdkumk");
        b.per = x("calcperdp");
        b.sumqty = b.preqty + b.bdqty;
        b.sumkumk = b.prekumk + b.bdkumk;
        b.sumper = x("calcsumperdp");
        b.bigo = x("bdbigo1");
        s.billing << b;
    }
    for (int r = 0; r < cdsGmBuExe->recordCount(); ++r) {
        const data::Record row = cdsGmBuExe->record(r);
        BuDemStatement::Execution e;
        e.ibubname = row.fieldByName(QStringLiteral("ibubname")).asString();
        e.preupr = row.fieldByName(QStringLiteral("preupr")).asDecimal();
        e.beupr = row.fieldByName(QStringLiteral("beupr")).asDecimal();
        // Cumulative execution amount, the same sum calcsumupr holds.
        e.sumupr = e.preupr + e.beupr;
        e.bebigo = row.fieldByName(QStringLiteral("bebigo")).asString();
        e.bebigo1 = row.fieldByName(QStringLiteral("bebigo1")).asString();
        s.execution << e;
    }
    return s;
}

void TfrmGmBuDem::btnExcelClick()
{
    // Excel needs at least one billing line and read execution lines.
    if (!cdsGmBuDem->isActive() || cdsGmBuDem->isEmpty() || !cdsGmBuExe->isActive()) {
        MsgBox(kNothing, QString(), mbOk);
        return;
    }
    saveHead();
    // The head is saved and pending edits posted before writing, so the file matches what is
    // stored.
    if (!postPending() || !m_exeWriter->postAndSend())
        return;
    const QString base = statementBaseName();
    const QString folder = ReportFolderPath();
    const QString question = base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                             QDir::toNativeSeparators(folder + u'/' + base) +
                             QStringLiteral(".xlsx 로 저장됩니다.\r\r 엑셀을 종료하세요!!!");
    if (MsgBox(question, kExcelCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        MsgBox(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folder), kExcelCaption,
               mbOk | mbIconError);
        return;
    }
    QString error;
    // The statement is written under the folder with the base name and ".xlsx"; a write error
    // message is shown before the failure text.
    if (!statement().write(folder + u'/' + base + QStringLiteral(".xlsx"), &error)) {
        MsgBox(error + QStringLiteral("\r\r엑셀 작업이 정상적으로 수행되지 않았습니다!\n\r확인 바랍니다!"),
               kExcelCaption, mbOk | mbIconError);
        return;
    }
    MsgBox(kExcelDone, QString(), mbOk);
}

reports::GMQ12010Context TfrmGmBuDem::reportContext()
{
    // Without billing lines there is nothing to print: no site row either, and the print panel
    // says so.
    const bool lines = cdsGmBuDem->isActive() && !cdsGmBuDem->isEmpty();
    // Reads the site row, or nothing when there are no billing lines. The appended " and false"
    // empties the result, so the print panel has no site row.
    data::OpenRemote(connection(), *cdstSqlExe, cdstSqlExe->providerName(),
                     bound(Sql(QStringLiteral("select scode, sname from site where member_mid = "
                                              ":mid and scode = :site") +
                               (lines ? QString() : QStringLiteral(" and false")))));
    const Totals t = totals();
    reports::GMQ12010Context c;
    c.siteName = site->siteName();
    c.master = DBEdit7->text();
    c.teamName = team->teamName();
    c.memo = DBMemo1->toPlainText();
    // Report amounts use "##0", so a zero total prints as "0".
    c.aggconsum = FormatMask(t.aggconsum, u"###,###,###,##0");
    c.aggprekumk = FormatMask(t.aggprekumk, u"###,###,###,##0");
    c.aggkumk = FormatMask(t.aggkumk, u"###,###,###,##0");
    c.calcaggsumupr = FormatMask(t.calcaggsumupr, u"###,###,###,##0");
    c.calcminus = FormatMask(t.calcminus, u"###,###,###,##0");
    c.calcaggtperdp = t.tper;
    // The report takes the rows of all three record sets as they are, grey billing lines included.
    c.site = ReportRowsOf(*cdstSqlExe);
    c.billing = ReportRowsOf(*cdsGmBuDem);
    c.execution = ReportRowsOf(*cdsGmBuExe);
    return c;
}

void TfrmGmBuDem::btnPrtClick()
{
    // Printing needs the execution lines read.
    if (!cdsGmBuExe->isActive()) {
        MsgBox(kChooseFirst, QString(), mbOk);
        return;
    }
    // The head is saved so the printed person in charge and memo match the stored head.
    saveHead();
    printList();
}

} // namespace qx::modules
