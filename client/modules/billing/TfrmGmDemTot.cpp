/*
 * Builds a read-only monthly summary of billing and input per site, with a subtotal per team and a
 * grand total. One SQL text is assembled from kRows, a state condition and kTotals. It returns the
 * billing and the input of the three item classes per site, and the SQL itself adds the subtotal
 * and grand-total rows. The record set's calc callback then derives the contract sum, cumulative
 * figures, remainders and rates. The grid paints those rows by their scode markers and colours
 * each row's text red or black by billing less input. afterRead re-applies the chosen order and
 * view to each fresh read.
 */
#include "TfrmGmDemTot.h"

#include "BillingPrint.h"
#include "CommonProcs.h"
#include "OutputActions.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

namespace qx::modules {

using data::FieldKind;
using data::FieldType;
using data::RecordSet;
using data::Sql;

namespace {

// Display mask for amount columns. The constructor gives it to every column whose width equals
// kAmountWidth, so a non-amount column must not use that width.
const QString kAmount = QStringLiteral("###,###,###,###");
const int kAmountWidth = 96;

// The columns "합계" hides.
const QStringList kDetailColumns = {QStringLiteral("sskumk"),     QStringLiteral("sbkumk"),
                                    QStringLiteral("svat"),       QStringLiteral("demprekumk"),
                                    QStringLiteral("prekumk01"),  QStringLiteral("prekumk02"),
                                    QStringLiteral("prekumk03")};

// Reads a field of the record set's current record as a Decimal, looked up by its Latin-1 name.
Decimal dec(const RecordSet &rs, const char *name)
{
    return rs.fieldByName(QString::fromLatin1(name)).asDecimal();
}

// Every amount column goes through here. Its width of kAmountWidth is what later marks it for the
// kAmount format.
GridColumn amount(const char *field, const char *title)
{
    return LedgerColumn(QString::fromLatin1(field), QString::fromUtf8(title), kAmountWidth, true);
}

// The billing and the input of every site up to the month, by item class.
const char *const kRows =
    "with base as ("
    " select m.mid, m.scode, "
    "  sum(case when m.ddate < :yyyymm then coalesce(m.ijkumk, 0) + coalesce(m.inkumk, 0) "
    "      + coalesce(m.igkumk, 0) else 0 end) demprekumk, "
    "  sum(case when m.ddate = :yyyymm then coalesce(m.ijkumk, 0) + coalesce(m.inkumk, 0) "
    "      + coalesce(m.igkumk, 0) else 0 end) demnowkumk, "
    "  0 prekumk01, 0 prekumk02, 0 prekumk03, 0 mkumk01, 0 mkumk02, 0 mkumk03 "
    "  from gmdem m where m.mid = :mid and m.ddate <= :yyyymm group by m.mid, m.scode "
    " union all "
    " select d.idmid, d.idscode, 0, 0, "
    "  sum(case when substr(d.iddate, 1, 6) < :yyyymm and b.ibrcode = '01' "
    "      then coalesce(d.idkumkr, 0) else 0 end), "
    "  sum(case when substr(d.iddate, 1, 6) < :yyyymm and b.ibrcode = '02' "
    "      then coalesce(d.idkumkr, 0) else 0 end), "
    "  sum(case when substr(d.iddate, 1, 6) < :yyyymm and b.ibrcode = '03' "
    "      then coalesce(d.idkumkr, 0) else 0 end), "
    "  sum(case when substr(d.iddate, 1, 6) = :yyyymm and b.ibrcode = '01' "
    "      then coalesce(d.idkumkr, 0) else 0 end), "
    "  sum(case when substr(d.iddate, 1, 6) = :yyyymm and b.ibrcode = '02' "
    "      then coalesce(d.idkumkr, 0) else 0 end), "
    "  sum(case when substr(d.iddate, 1, 6) = :yyyymm and b.ibrcode = '03' "
    "      then coalesce(d.idkumkr, 0) else 0 end) "
    "  from gminpd d join gmitems s on s.ismid = d.idmid and s.iscode = d.idiscode "
    "  join gmitemb b on b.ibmid = s.ismid and b.ibcode = s.ircode "
    "  where d.idmid = :mid and d.idsucode = '##########' and substr(d.iddate, 1, 6) <= :yyyymm "
    "  group by d.idmid, d.idscode), "
    "rows as ("
    " select b.mid, b.scode::varchar(10) scode, max(s.sname)::varchar(50) sname, "
    "  coalesce(nullif(max(sn.nteam), ''), 'ZZZZ')::varchar(10) nteam, "
    "  max(p.puname)::varchar(40) puname, 0 grp, "
    "  coalesce(max(sn.sskumk), 0)::numeric sskumk, coalesce(max(sn.sbkumk), 0)::numeric sbkumk, "
    "  coalesce(max(sn.svat), 0)::numeric svat, "
    "  sum(b.demprekumk)::numeric demprekumk, sum(b.demnowkumk)::numeric demnowkumk, "
    "  sum(b.prekumk01)::numeric prekumk01, sum(b.prekumk02)::numeric prekumk02, "
    "  sum(b.prekumk03)::numeric prekumk03, sum(b.mkumk01)::numeric mkumk01, "
    "  sum(b.mkumk02)::numeric mkumk02, sum(b.mkumk03)::numeric mkumk03 "
    " from base b join site s on s.member_mid = b.mid and s.scode = b.scode "
    " left outer join sitenote sn on sn.member_mid = b.mid and sn.scode = b.scode "
    " left outer join puser p on p.member_mid = b.mid and p.puid = sn.nteam "
    " where true ";

// Closes the rows CTE that kRows leaves open after "where true", so listCommand can splice in an "
// and ..." state condition between the two texts. It then appends one subtotal row per team (scode
// 'ZZZZZZZX', grp 1) and one grand total per member (scode 'ZZZZZZZZ', nteam 'ZZZZ', grp 2). The
// order by nteam, grp, scode, sname puts each team's subtotal after its sites. Sites with no team
// get nteam 'ZZZZ', so they, their subtotal and then the grand total come last.
const char *const kTotals =
    " group by b.mid, b.scode) "
    "select * from rows "
    "union all "
    "select mid, 'ZZZZZZZX', '소계', nteam, max(puname), 1, sum(sskumk), sum(sbkumk), sum(svat), "
    " sum(demprekumk), sum(demnowkumk), sum(prekumk01), sum(prekumk02), sum(prekumk03), "
    " sum(mkumk01), sum(mkumk02), sum(mkumk03) from rows group by mid, nteam "
    "union all "
    "select mid, 'ZZZZZZZZ', '합계', 'ZZZZ', '합계', 2, sum(sskumk), sum(sbkumk), sum(svat), "
    " sum(demprekumk), sum(demnowkumk), sum(prekumk01), sum(prekumk02), sum(prekumk03), "
    " sum(mkumk01), sum(mkumk02), sum(mkumk03) from rows group by mid "
    "order by 4, 6, 2, 3";

} // namespace

// setList fills list, and cdsGmDemTot is taken from it right after. The calculated fields and the
// calc callback are added to that same record set. start() runs last, after every widget and
// connection exists.
TfrmGmDemTot::TfrmGmDemTot(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmDemTot"), Scope::Month, parent)
{
    setWindowTitle(kCaption);
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조회"));
    addFilterLabel(QStringLiteral("순서"));
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems({QStringLiteral("코드순"), QStringLiteral("명칭순")});
    addFilter(cbOrder);
    addFilterLabel(QStringLiteral("보기"));
    rbSum = new QRadioButton(QStringLiteral("합계"));
    rbSum->setObjectName(QStringLiteral("rbSum"));
    rbDetail = new QRadioButton(QStringLiteral("상세"));
    rbDetail->setObjectName(QStringLiteral("rbDetail"));
    auto *view = new QButtonGroup(this);
    view->addButton(rbSum);
    view->addButton(rbDetail);
    // Detail is the initial view. setSumView first runs in afterRead, so no column is hidden
    // before the first read.
    rbDetail->setChecked(true);
    addFilter(rbSum);
    addFilter(rbDetail);
    addFilterLabel(QStringLiteral("현장진행여부"));
    m_state = new QButtonGroup(this);
    int id = 0;
    // The ids 0, 1, 2 given here are the values state() returns and listCommand tests.
    for (const QString &caption :
         {QStringLiteral("진행"), QStringLiteral("마감"), QStringLiteral("전체")}) {
        auto *rb = new QRadioButton(caption);
        rb->setObjectName(QStringLiteral("rgState%1").arg(id));
        m_state->addButton(rb, id++);
        addFilter(rb);
    }
    // State 0 is the default, so the first read lists only sites whose seuse is not '1'.
    m_state->button(0)->setChecked(true);

    LedgerList rows;
    rows.recordSet = QStringLiteral("cdsGmDemTot");
    rows.provider = QStringLiteral("dstpGmDemTot");
    rows.grid = QStringLiteral("dgrdGmDemTot");
    rows.columns = {LedgerColumn("puname", "팀명", 70, true),
                    LedgerColumn("sname", "현장명", 160, true),
                    amount("sskumk", "계약  공급가액"),
                    amount("sbkumk", "계약    매입세"),
                    amount("svat", "계약 부가세"),
                    amount("calcagrsum", " 계약       금액"),
                    amount("demprekumk", "  전월    기성"),
                    amount("demnowkumk", "금월      기성"),
                    amount("calcdemsum", "누계       기성"),
                    amount("calcjan", "잔여       기성"),
                    LedgerColumn("calcdperstr", "기성 율", 56, true),
                    amount("prekumk01", "투입      전월     자재+외주"),
                    amount("prekumk02", "투입      전월       노무비"),
                    amount("prekumk03", "투입        전월      경비"),
                    amount("calcpresum", "투입        전월       금액"),
                    amount("mkumk01", "투입     금월     자재+외주"),
                    amount("mkumk02", "투입     금월    노무비"),
                    amount("mkumk03", "투입       금월      경비"),
                    amount("calcnowsum", "투입       금월      금액"),
                    amount("calcsum01", "투입      누계     자재+외주"),
                    amount("calcsum02", "투입     누계    노무비"),
                    amount("calcsum03", "투입       누계      경비"),
                    amount("calcsumtot", "투입       누계      금액"),
                    LedgerColumn("calctperstr", "투입 율", 56, true),
                    amount("calcp", "기성대비        금액  "),
                    amount("calcm", "기성대비      적자      (-)")};
    rows.titleHeight = 44;
    // Only the amount columns get the mask. The team and site name columns (70 and 160 wide) and
    // the two rate columns (56) keep none.
    for (const GridColumn &c : std::as_const(rows.columns))
        if (c.width == kAmountWidth)
            rows.formats.insert(c.fieldName, kAmount);
    rows.command = [this] { return listCommand(); };
    dgrdGmDemTot = setList(rows);
    cdsGmDemTot = list;
    setRowsMadeByWindow();
    // These fields do not come from the SQL. They exist only on the client and are filled by the
    // calc callback below.
    for (const char *f : {"calcagrsum", "calcdemsum", "calcjan", "calcpresum", "calcnowsum",
                          "calcsum01", "calcsum02", "calcsum03", "calcsumtot", "calcp", "calcm"})
        list->addField(QString::fromLatin1(f), FieldType::Numeric, FieldKind::Calculated);
    for (const char *f : {"calcdperstr", "calctperstr"})
        list->addField(QString::fromLatin1(f), FieldType::Text, FieldKind::Calculated);
    // Example: sskumk 1,000, sbkumk 0 and svat 100 give calcagrsum 1,100. Billing of 300 before
    // and 200 in the month gives calcdemsum 500 and calcjan 600. Input of 200 before and 150 in
    // the month gives calcsumtot 350 and calcp 500 - 200 - 150 = 150.
    list->setOnCalcFields([](RecordSet &r) {
        const auto set = [&r](const char *name, const Decimal &value) {
            r.fieldByName(QString::fromLatin1(name)).setAsDecimal(value);
        };
        const Decimal agr = dec(r, "sskumk") + dec(r, "sbkumk") + dec(r, "svat");
        const Decimal dem = dec(r, "demprekumk") + dec(r, "demnowkumk");
        const Decimal pre = dec(r, "prekumk01") + dec(r, "prekumk02") + dec(r, "prekumk03");
        const Decimal now = dec(r, "mkumk01") + dec(r, "mkumk02") + dec(r, "mkumk03");
        set("calcagrsum", agr);
        set("calcdemsum", dem);
        set("calcjan", agr - dem);
        set("calcpresum", pre);
        set("calcnowsum", now);
        set("calcsum01", dec(r, "prekumk01") + dec(r, "mkumk01"));
        set("calcsum02", dec(r, "prekumk02") + dec(r, "mkumk02"));
        set("calcsum03", dec(r, "prekumk03") + dec(r, "mkumk03"));
        set("calcsumtot", pre + now);
        set("calcp", dem - pre - now);
        // The billing rate is taken against the supply amount sskumk alone, not against
        // calcagrsum. The input rate on the next line is taken against the cumulative billing.
        r.fieldByName(QStringLiteral("calcdperstr"))
            .setAsString(PercentText(dem, dec(r, "sskumk")));
        r.fieldByName(QStringLiteral("calctperstr")).setAsString(PercentText(pre + now, dem));
    });
    // The palette's button colour is read once here, so the painter keeps it for the window's
    // lifetime.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    dgrdGmDemTot->setRowPainter([buttonFace](const data::Record &row, const GridColumn &,
                                             GridCellStyle &style) {
        const QString code = row.fieldByName(QStringLiteral("scode")).asString();
        // Subtotal and total rows are recognised only by the scode markers that kTotals writes.
        if (code == kTotal)
            style.background = QColor(192, 192, 192);
        else if (code == kSubtotal)
            style.background = buttonFace;
        // The text colour is set on every row, totals included: red whenever billing less input is
        // below zero, otherwise black.
        style.text = row.fieldByName(QStringLiteral("calcp")).asDecimal() < Decimal()
                         ? QColor(Qt::red)
                         : QColor(Qt::black);
    });

    setExcel([this] { return excelBaseName(); });
    btnExcel =
        addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] { excelList(); });
    // Registers the detail layout 65010 as the print report. The print button replaces it on each
    // click according to the view.
    setPrint(
        QStringLiteral("65010"), QStringLiteral("현장별 투입 총괄표"), QStringLiteral("GMQ65010"),
        [this] { return reportTitle(); },
        [this] { return reportArguments(); });
    // At each click the report is chosen from rbSum: the sum view prints 65020/GMQ65020 and the
    // detail view prints 65010/GMQ65010.
    btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] {
        const bool sum = rbSum->isChecked();
        print->setReport(sum ? QStringLiteral("65020") : QStringLiteral("65010"),
                         QStringLiteral("현장별 투입 총괄표"),
                         sum ? QStringLiteral("GMQ65020") : QStringLiteral("GMQ65010"));
        printList();
    });
    // Only a state change re-queries, because the state is part of the SQL. The view and the order
    // act on rows already read.
    connect(m_state, &QButtonGroup::idClicked, this, [this] { guarded([this] { search(); }); });
    // toggled fires both ways: when detail is chosen, rbSum sends false and the detail columns are
    // shown again.
    connect(rbSum, &QRadioButton::toggled, this, [this](bool on) { setSumView(on); });
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
    resize(1240, 640);
    start();
}

// QButtonGroup gives -1 when no button is checked. listCommand then adds no condition, the same as
// state 2.
int TfrmGmDemTot::state() const
{
    return m_state->checkedId();
}

// Clicking, rather than setChecked, emits idClicked, so setting the state also re-runs the search.
// An id outside 0–2 finds no button and does nothing.
void TfrmGmDemTot::setState(int state)
{
    if (QAbstractButton *b = m_state->button(state))
        b->click();
}

// State 0 keeps sites whose seuse is not '1', and a null seuse counts as not '1' through coalesce.
// State 1 keeps seuse '1'. Any other value leaves the state string empty, so every site is read.
Sql TfrmGmDemTot::listCommand() const
{
    QString state;
    if (this->state() == 0)
        state = QStringLiteral(" and coalesce(s.seuse, '') <> '1' ");
    else if (this->state() == 1)
        state = QStringLiteral(" and coalesce(s.seuse, '') = '1' ");
    return bound(Sql(QString::fromUtf8(kRows) + state + QString::fromUtf8(kTotals)));
}

// Adds the state to the base filter text, so two reads that differ only in state give different
// texts, for example ".../0" against ".../1".
QString TfrmGmDemTot::filterText() const
{
    return LedgerWindow::filterText() + u'/' + QString::number(state());
}

// A fresh read replaces the rows. The index order and the hidden columns are applied again to
// match the current controls.
void TfrmGmDemTot::afterRead()
{
    setOrder(cbOrder->currentIndex());
    setSumView(rbSum->isChecked());
}

// Hides or shows the seven detail columns. A field the grid has no column for gives -1 and is
// skipped.
void TfrmGmDemTot::setSumView(bool sum)
{
    for (const QString &field : kDetailColumns) {
        const int column = dgrdGmDemTot->modelColumnOf(field);
        if (column >= 0)
            dgrdGmDemTot->setColumnHidden(column, sum);
    }
}

// Syncing the combo emits currentIndexChanged, which calls back here with the same index. By then
// the index already matches, so there is no further loop.
void TfrmGmDemTot::setOrder(int index)
{
    if (cbOrder->currentIndex() != index)
        cbOrder->setCurrentIndex(index);
    // Within its team, and the team's subtotal after its sites.
    if (list->isActive())
        list->setIndexFieldNames(index == 1 ? QStringLiteral("nteam;grp;sname")
                                            : QStringLiteral("nteam;grp;scode"));
}

// mid(4, 2) takes the two-digit month out of yyyymm, so the title keeps a leading zero for months
// below ten.
QString TfrmGmDemTot::reportTitle() const
{
    return QString::number(period->year()) + QStringLiteral("년 ") + period->yyyymm().mid(4, 2) +
           QStringLiteral("월 현장별 투입 총괄표");
}

QString TfrmGmDemTot::excelBaseName() const
{
    return QString::number(period->year()) + QStringLiteral("년 ") + period->yyyymm().mid(4, 2) +
           QStringLiteral("월 현장투입총괄표");
}

// The four text columns are named here. scode marks total rows and calcp drives the red text, as
// in the grid painter.
reports::ReportArguments TfrmGmDemTot::reportArguments() const
{
    auto c = GridReport(*dgrdGmDemTot, {cdsGmDemTot},
                        {QStringLiteral("puname"), QStringLiteral("sname"),
                         QStringLiteral("calcdperstr"), QStringLiteral("calctperstr")});
    c.totalField = QStringLiteral("scode");
    c.redField = QStringLiteral("calcp");
    return c.arguments();
}

} // namespace qx::modules
