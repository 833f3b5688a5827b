/*
 * Builds the year's sales plan by site. Each row holds the site's contract, its billing before the
 * year, its billing from January to November and in December, a stored figure and the next year's
 * expected sales, and the grid adds two hand-kept lines, a subtotal row per group and a total row,
 * all read by one query. Key-row passes give every site, both hand-kept codes and the year's first
 * other-works line a row. Grouping, site state and search text choose the rows, and the order
 * combo re-sorts them in place. refusalFor decides which cells can be typed; the row painter and
 * the key filter both ask it, and a changed amount rereads its group's subtotal row.
 */
#include "TfrmGmDemPlan.h"

#include "BillingPrint.h"
#include "CommonProcs.h"
#include "OutputActions.h"
#include "KeyRowCompleter.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SubtotalRows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace qx::modules {

using data::FieldKind;
using data::FieldType;
using data::RecordSet;
using data::Sql;

namespace {

const QString kAmount = QStringLiteral("###,###,###,###");
const QString kAmountEdit = QStringLiteral("############");
// These must match the gdpscode values rowsCommand gives subtotal and total rows; refusalFor, the
// painter, eventFilter and the report recognise those rows by them.
const QString kSubtotal = QStringLiteral("ZZZZ");
const QString kTotal = QStringLiteral("ZZZZZZZZ");
const int kAmountWidth = 104;

Decimal dec(const RecordSet &rs, const char *name)
{
    return rs.fieldByName(QString::fromLatin1(name)).asDecimal();
}

// Turns an eight-character YYYYMMDD text column into YYYY.MM.DD inside the SQL; shorter text still
// gets both dots.
QString dateText(const QString &column)
{
    return QStringLiteral("(substr(%1, 1, 4) || '.' || substr(%1, 5, 2) || '.' || substr(%1, 7, 2))")
        .arg(column);
}

// The group of a site row by the grouping chosen: its code and its name.
std::pair<QString, QString> groupOf(int grouping)
{
    // Grouping 0, and any other id but 1 or 2 (such as -1 when no button is checked), groups by
    // the site's contractor code with the customer name. 1 and 2 group by the site note's type
    // fields and map their codes to names; an unknown code gets the name ''.
    switch (grouping) {
    case 1:
        return {QStringLiteral("coalesce(sn.ntype1, '')"),
                QStringLiteral("(case sn.ntype1 when '01' then '민영아파트' when '02' then "
                               "'LH아파트' when '03' then '일반건물' when '04' then '금융권' "
                               "else '' end)")};
    case 2:
        return {QStringLiteral("coalesce(sn.ntype2, '')"),
                QStringLiteral("(case sn.ntype2 when '1' then '진행' when '2' then '신규' "
                               "when '3' then '준공' when '4' then '금융권' when '5' then '기타' "
                               "else '' end)")};
    default:
        return {QStringLiteral("coalesce(s.sccode, '')"), QStringLiteral("coalesce(c.cname, '')")};
    }
}

} // namespace

TfrmGmDemPlan::TfrmGmDemPlan(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmDemPlan"), Scope::Month, parent)
{
    setWindowTitle(kCaption);
    // A year only: the month spinner stays at January, out of sight.
    period->setPeriod(period->year(), 1);
    period->speMonth->hide();
    period->lblMonth->hide();
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조 회"));
    addFilterLabel(QStringLiteral("구  분"));
    // The buttons get ids 0 to 2 in the order listed; grouping(), state(), groupOf and rowsCommand
    // test these ids.
    m_grouping = new QButtonGroup(this);
    int id = 0;
    for (const QString &caption : {QStringLiteral("건설사별"), QStringLiteral("공사유형별"),
                                   QStringLiteral("공사진행별")}) {
        auto *rb = new QRadioButton(caption);
        rb->setObjectName(QStringLiteral("rgKind%1").arg(id));
        m_grouping->addButton(rb, id++);
        addFilter(rb);
    }
    m_grouping->button(0)->setChecked(true);
    addFilterLabel(QStringLiteral("현장진행여부"));
    m_state = new QButtonGroup(this);
    id = 0;
    for (const QString &caption :
         {QStringLiteral("진행"), QStringLiteral("마감"), QStringLiteral("전체")}) {
        auto *rb = new QRadioButton(caption);
        rb->setObjectName(QStringLiteral("rgState%1").arg(id));
        m_state->addButton(rb, id++);
        addFilter(rb);
    }
    m_state->button(0)->setChecked(true);
    addFilterLabel(QStringLiteral("순 서"));
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems({QStringLiteral("구분순"), QStringLiteral("코드순"), QStringLiteral("명칭순")});
    addFilter(cbOrder);
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    addFilter(edtSearch);

    LedgerList rows;
    rows.recordSet = QStringLiteral("cdstGmDemPlan");
    rows.provider = QStringLiteral("dstpGmDemPlan");
    rows.grid = QStringLiteral("dgrdGmDemPlan");
    rows.table = QStringLiteral("gmdemplan");
    rows.keys = {QStringLiteral("member_mid"), QStringLiteral("gdpscode"),
                 QStringLiteral("gdpdate")};
    rows.columns = {LedgerColumn("tno", "구분", 100, true),
                    LedgerColumn("calscode", "현장코드", 70, true),
                    LedgerColumn("sname", "현장명", 180, true),
                    LedgerColumn("smanager", "현장소장", 70, true),
                    LedgerColumn("cname", "거래처", 110, true),
                    LedgerColumn("calgigan", "공사기간", 150, true),
                    LedgerColumn("conkumk", "계약금액", kAmountWidth, true),
                    LedgerColumn("nowijkumk", "년11월 매출액", kAmountWidth, true),
                    LedgerColumn("gdpkumk1", "년12월 매출액", kAmountWidth),
                    LedgerColumn("yhap1", "년     매출액", kAmountWidth, true),
                    LedgerColumn("nhap1", "이월공사금액", kAmountWidth, true),
                    LedgerColumn("gdpkumk2", "년 예상매출액", kAmountWidth)};
    rows.titleHeight = 30;
    for (const char *f : {"conkumk", "preijkumk", "nowijkumk", "gdpkumk1", "gdpbkumk1", "yhap1",
                          "nhap1", "gdpkumk2"}) {
        rows.formats.insert(QString::fromLatin1(f), kAmount);
        rows.editFormats.insert(QString::fromLatin1(f), kAmountEdit);
    }
    // Only the two typed amounts are the plan's.
    rows.notWritten = {QStringLiteral("ntype"),     QStringLiteral("tno"),
                       QStringLiteral("calscode"),  QStringLiteral("sname"),
                       QStringLiteral("smanager"),  QStringLiteral("cname"),
                       QStringLiteral("calgigan"),  QStringLiteral("conkumk"),
                       QStringLiteral("preijkumk"), QStringLiteral("nowijkumk"),
                       QStringLiteral("gdpbkumk1"), QStringLiteral("kind")};
    rows.command = [this] { return rowsCommand(); };
    dgrdGmDemPlan = setList(rows);
    cdstGmDemPlan = list;
    setRowsMadeByWindow();
    for (const char *f : {"yhap1", "nhap1"})
        list->addField(QString::fromLatin1(f), FieldType::Numeric, FieldKind::Calculated);
    // yhap1 is the year's sales, January to November plus December. nhap1 is the contract less
    // everything billed and gdpbkumk1. E.g. contract 1000, before the year 300, January to
    // November 200, December 50, gdpbkumk1 0: yhap1 250, nhap1 450. Subtotal and total rows get
    // the same formulas applied to their summed fields.
    list->setOnCalcFields([](RecordSet &r) {
        r.fieldByName(QStringLiteral("yhap1"))
            .setAsDecimal(dec(r, "nowijkumk") + dec(r, "gdpkumk1"));
        r.fieldByName(QStringLiteral("nhap1"))
            .setAsDecimal(dec(r, "conkumk") - (dec(r, "preijkumk") + dec(r, "nowijkumk") +
                                               dec(r, "gdpkumk1") + dec(r, "gdpbkumk1")));
    });

    // Every site has its plan row for the year, and so do the two hand-kept lines; the year's
    // other works have their first line. One transaction.
    KeyRowCompleter::Pass plan;
    // Wanted keys are every site of the member plus the codes ZZZ1 and ZZZ2, each with gdpdate as
    // the year followed by 0000, the same value rowsCommand binds as :yk. They are checked against
    // the keys the existing query lists.
    plan.table = QStringLiteral("gmdemplan");
    plan.keyColumns = rows.keys;
    plan.wanted = QStringLiteral(
        "select member_mid, scode, (substr(:yyyymm, 1, 4) || '0000')::varchar(8) from site "
        "where member_mid = :mid union select cast(:mid as varchar(10)), 'ZZZ1', "
        "(substr(:yyyymm, 1, 4) || '0000')::varchar(8) union select cast(:mid as varchar(10)), "
        "'ZZZ2', (substr(:yyyymm, 1, 4) || '0000')::varchar(8)");
    plan.existing = QStringLiteral("select member_mid, gdpscode, gdpdate from gmdemplan where "
                                   "member_mid = :mid and gdpdate = substr(:yyyymm, 1, 4) || '0000'");
    KeyRowCompleter::Pass etc;
    // Only one first line is wanted, number 1 named 기타공사, and only while the year has no gmdemetc
    // line at all; once any line exists the wanted query returns nothing.
    etc.table = QStringLiteral("gmdemetc");
    etc.keyColumns = {QStringLiteral("member_mid"), QStringLiteral("gdeyear"),
                      QStringLiteral("gdeseq"), QStringLiteral("gdename")};
    etc.wanted = QStringLiteral(
        "select cast(:mid as varchar(10)), substr(:yyyymm, 1, 4)::varchar(4), 1, "
        "'기타공사'::varchar(40) where not exists (select 1 from gmdemetc "
        "where member_mid = :mid and gdeyear = substr(:yyyymm, 1, 4))");
    etc.existing = QStringLiteral("select member_mid, gdeyear, gdeseq, gdename from gmdemetc "
                                  "where member_mid = :mid and gdeyear = substr(:yyyymm, 1, 4)");
    setKeyRows(QStringLiteral("dstpGmDemPlanF1"), {plan, etc});

    // After a typed amount the group's subtotal is read again.
    setSubtotals(QStringLiteral("gdpscode"), kSubtotal, kSubtotalRefused,
                 {QStringLiteral("ntype")},
                 {QStringLiteral("gdpkumk1"), QStringLiteral("gdpbkumk1"),
                  QStringLiteral("gdpkumk2"), QStringLiteral("nowijkumk"),
                  QStringLiteral("preijkumk"), QStringLiteral("conkumk")},
                 [this](RecordSet &fresh) {
                     // Reads the current row's group subtotal on its own: with restrict set,
                     // rowsCommand keeps only the 'ZZZZ' row of that ntype and uses the grid's
                     // present grouping and state. The result is true only when that row came
                     // back.
                     fresh.setConnection(&connection());
                     fresh.setProviderName(QStringLiteral("dstpGmDemPlanSum1"));
                     fresh.setCommandText(rowsCommand(
                         list->fieldByName(QStringLiteral("ntype")).asString(), true));
                     fresh.open();
                     return fresh.isActive() && !fresh.isEmpty();
                 });
    const QColor buttonFace = subtotals->color();
    // Subtotal rows take the subtotal colour and the total row kGrandTotal, both with black text.
    // A cell refusalFor refuses is read-only, so a site's December cell and the typed cells of
    // subtotal and total rows cannot be edited.
    dgrdGmDemPlan->setRowPainter([this, buttonFace](const data::Record &row,
                                                    const GridColumn &column,
                                                    GridCellStyle &style) {
        const QString code = row.fieldByName(QStringLiteral("gdpscode")).asString();
        if (code == kSubtotal || code == kTotal) {
            style.background = code == kTotal ? kGrandTotal : buttonFace;
            style.text = Qt::black;
        }
        if (!refusalFor(row, column.fieldName).isEmpty())
            style.readOnly = true;
    });
    // Key presses on the grid reach eventFilter before the grid handles them.
    dgrdGmDemPlan->installEventFilter(this);

    setExcel([this] { return excelBaseName(); });
    excel->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    btnExcel =
        addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] { excelList(); });
    setPrint(
        QStringLiteral("64010"), QStringLiteral("현장별 매출현황 집계표"), QStringLiteral("GMQ64010"),
        [this] { return reportTitle(); },
        [this] { return reportArguments(); });
    btnPrint =
        addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] { printList(); });

    // Grouping and state change the query itself, so either one searches again at once;
    // setGrouping and setState reach the same search by clicking.
    connect(m_grouping, &QButtonGroup::idClicked, this, [this] { guarded([this] { search(); }); });
    connect(m_state, &QButtonGroup::idClicked, this, [this] { guarded([this] { search(); }); });
    // The order needs no search: setOrder only re-sorts the rows already read.
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
    resize(1320, 640);
    start();
}

int TfrmGmDemPlan::grouping() const
{
    return m_grouping->checkedId();
}

void TfrmGmDemPlan::setGrouping(int grouping)
{
    // An id with no button, e.g. 5, leaves the choice unchanged and does not search.
    if (QAbstractButton *b = m_grouping->button(grouping))
        b->click();
}

int TfrmGmDemPlan::state() const
{
    return m_state->checkedId();
}

void TfrmGmDemPlan::setState(int state)
{
    if (QAbstractButton *b = m_state->button(state))
        b->click();
}

// Only gdpkumk1 (December) and gdpkumk2 (next year) can be typed. Subtotal and total rows refuse
// both with kSubtotalRefused, and ZZZ1 and ZZZ2 accept both. A site accepts gdpkumk2 but refuses
// gdpkumk1 with kSiteRefused, because rowsCommand reads a site's December from gmdem billing.
QString TfrmGmDemPlan::refusalFor(const data::Record &row, const QString &field) const
{
    if (field != u"gdpkumk1" && field != u"gdpkumk2")
        return QString(); // read-only columns say nothing
    const QString code = row.fieldByName(QStringLiteral("gdpscode")).asString();
    if (code == kSubtotal || code == kTotal)
        return kSubtotalRefused;
    if (code == u"ZZZ1" || code == u"ZZZ2")
        return QString();
    return field == u"gdpkumk2" ? QString() : kSiteRefused;
}

bool TfrmGmDemPlan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dgrdGmDemPlan && event->type() == QEvent::KeyPress &&
        !dgrdGmDemPlan->isReadOnly() && list->isActive() && !list->isEmpty()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key starts an edit when it types a printable character or is F2; other keys, such as
        // the arrows, pass through.
        const bool startsEdit = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (startsEdit || key->key() == Qt::Key_F2) {
            const QModelIndex index = dgrdGmDemPlan->currentIndex();
            const QString field = dgrdGmDemPlan->columnAt(index.column()).fieldName;
            const QString code = list->fieldByName(QStringLiteral("gdpscode")).asString();
            // The subtotal rows tell it themselves.
            if (code != kSubtotal) {
                // The total row does get here and shows kSubtotalRefused; returning true swallows
                // the key, so the editor never opens.
                const QString why = refusalFor(list->record(list->currentRow()), field);
                if (!why.isEmpty()) {
                    MsgBox(why, windowTitle(), mbOk);
                    return true;
                }
            }
        }
    }
    return LedgerWindow::eventFilter(watched, event);
}

Sql TfrmGmDemPlan::rowsCommand(const QString &onlyGroup, bool restrict) const
{
    // Grouping and state are read when the command is built, so a subtotal refresh uses the grid's
    // present choices.
    const auto [groupCode, groupName] = groupOf(grouping());
    QString state;
    // State 0 keeps sites whose seuse is not '1', state 1 keeps only those with '1', and any other
    // id applies no filter. Only the sites part is filtered; the two kept lines always come.
    if (this->state() == 0)
        state = QStringLiteral(" and coalesce(s.seuse, '') <> '1' ");
    else if (this->state() == 1)
        state = QStringLiteral(" and coalesce(s.seuse, '') = '1' ");
    // The amount of one gmdem row: ijkumk, inkumk and igkumk, each counted as 0 when null.
    const QString parts = QStringLiteral(
        "coalesce(m.ijkumk, 0) + coalesce(m.inkumk, 0) + coalesce(m.igkumk, 0)");
    // Other works' months 1 to 11, amount plus VAT each; December is not part of this sum.
    QString etcMonths;
    for (int m = 1; m <= 11; ++m)
        etcMonths += QStringLiteral("%1coalesce(gdekumk%2, 0) + coalesce(gdevat%2, 0)")
                         .arg(m == 1 ? QString() : QStringLiteral(" + "))
                         .arg(m);
    // bill sums each site's gmdem amounts by month text YYYYMM: months before the year's January
    // go to preijkumk, January to November to nowijkumk, and December to deckumk, which becomes
    // the site's gdpkumk1. On ZZZ1, conkumk and preijkumk both take the other works' sum. kind 0
    // marks sites, 1 kept lines, 2 the per-ntype subtotals over both, and 3 the total. Ordering by
    // ntype then kind puts each subtotal after its group's rows, and the total's 'ZZZZ' ntype
    // sorts after the kept lines' 'ZZZ'.
    const QString text =
        QStringLiteral(
            "with bill as (select m.mid, m.scode, "
            " sum(case when m.ddate < :y || '01' then ") + parts +
        QStringLiteral(" else 0 end) preijkumk, "
                       " sum(case when m.ddate between :y || '01' and :y || '11' then ") + parts +
        QStringLiteral(" else 0 end) nowijkumk, "
                       " sum(case when m.ddate = :y || '12' then ") + parts +
        QStringLiteral(
            " else 0 end) deckumk "
            " from gmdem m where m.mid = :mid and m.ddate <= :y || '12' group by m.mid, m.scode), "
            "sites as (select p.member_mid, p.gdpscode, p.gdpdate, (") + groupCode +
        QStringLiteral(")::varchar(10) ntype, (") + groupName +
        QStringLiteral(
            ")::varchar(40) tno, s.scode::varchar(10) calscode, s.sname::varchar(50) sname, "
            " s.smanager::varchar(20) smanager, c.cname::varchar(40) cname, "
            " (case when coalesce(sn.ndate1, '') <> '' and coalesce(sn.ndate2, '') <> '' then ") +
        dateText(QStringLiteral("sn.ndate1")) + QStringLiteral(" || '~' || ") +
        dateText(QStringLiteral("sn.ndate2")) +
        QStringLiteral(" when coalesce(sn.ndate1, '') <> '' then ") +
        dateText(QStringLiteral("sn.ndate1")) +
        QStringLiteral(" || '~' when coalesce(sn.ndate2, '') <> '' then '~' || ") +
        dateText(QStringLiteral("sn.ndate2")) +
        QStringLiteral(
            " else '' end)::varchar(30) calgigan, "
            " (coalesce(sn.sskumk, 0) + coalesce(sn.sbkumk, 0))::numeric conkumk, "
            " coalesce(b.preijkumk, 0)::numeric preijkumk, "
            " coalesce(b.nowijkumk, 0)::numeric nowijkumk, "
            " coalesce(b.deckumk, 0)::numeric gdpkumk1, "
            " p.gdpbkumk1, p.gdpkumk2, 0 kind "
            " from gmdemplan p join site s on s.member_mid = p.member_mid and s.scode = p.gdpscode "
            " left outer join sitenote sn on sn.member_mid = s.member_mid and sn.scode = s.scode "
            " left outer join customer c on c.member_mid = s.member_mid and c.ccode = s.sccode "
            " left outer join bill b on b.mid = p.member_mid and b.scode = p.gdpscode "
            " where p.member_mid = :mid and p.gdpdate = :yk ") + state +
        QStringLiteral(
            "), "
            "kept as (select p.member_mid, p.gdpscode, p.gdpdate, 'ZZZ'::varchar(10) ntype, "
            " ''::varchar(40) tno, ''::varchar(10) calscode, "
            " (case p.gdpscode when 'ZZZ1' then '기타공사' else '신규현장' end)::varchar(50) sname, "
            " ''::varchar(20) smanager, ''::varchar(40) cname, ''::varchar(30) calgigan, "
            " (case when p.gdpscode = 'ZZZ1' then coalesce((select sum(") + etcMonths +
        QStringLiteral(") from gmdemetc where member_mid = :mid and gdeyear = :y), 0) else 0 end)"
                       "::numeric conkumk, "
                       " (case when p.gdpscode = 'ZZZ1' then coalesce((select sum(") + etcMonths +
        QStringLiteral(
            ") from gmdemetc where member_mid = :mid and gdeyear = :y), 0) else 0 end)"
            "::numeric preijkumk, "
            " 0::numeric nowijkumk, p.gdpkumk1, p.gdpbkumk1, p.gdpkumk2, 1 kind "
            " from gmdemplan p where p.member_mid = :mid and p.gdpdate = :yk "
            " and p.gdpscode in ('ZZZ1', 'ZZZ2')), "
            "lines as (select * from sites union all select * from kept), "
            "allrows as (select * from lines "
            " union all select cast(:mid as varchar(10)), 'ZZZZ', cast(:yk as varchar(8)), ntype, "
            "  max(tno), '', '소계', '', '', '', sum(conkumk), sum(preijkumk), sum(nowijkumk), "
            "  sum(coalesce(gdpkumk1, 0)), sum(coalesce(gdpbkumk1, 0)), sum(coalesce(gdpkumk2, 0)), "
            "  2 from lines group by ntype "
            " union all select cast(:mid as varchar(10)), 'ZZZZZZZZ', cast(:yk as varchar(8)), "
            "  'ZZZZ', '합계', '', '', '', '', '', coalesce(sum(conkumk), 0), "
            "  coalesce(sum(preijkumk), 0), coalesce(sum(nowijkumk), 0), "
            "  coalesce(sum(coalesce(gdpkumk1, 0)), 0), coalesce(sum(coalesce(gdpbkumk1, 0)), 0), "
            "  coalesce(sum(coalesce(gdpkumk2, 0)), 0), 3 from lines) "
            "select * from allrows ") +
        (restrict ? QStringLiteral("where gdpscode = 'ZZZZ' and ntype = cast(:grp as varchar(10)) ")
                  : QString()) +
        QStringLiteral("order by ntype, kind, gdpscode");
    Sql sql(text);
    sql = bound(sql);
    // :y is the year text and :yk the year followed by 0000, the plan rows' gdpdate; :grp appears
    // only in the restricted text.
    const QString year = QString::number(period->year());
    sql.bind(QStringLiteral("y"), year);
    sql.bind(QStringLiteral("yk"), year + QStringLiteral("0000"));
    if (restrict)
        sql.bind(QStringLiteral("grp"), onlyGroup);
    return sql;
}

QString TfrmGmDemPlan::filterText() const
{
    // Grouping and state are appended, e.g. "/0/2", so the filter text differs whenever either one
    // differs.
    return LedgerWindow::filterText() + u'/' + QString::number(grouping()) + u'/' +
           QString::number(state());
}

void TfrmGmDemPlan::afterRead()
{
    // The month columns are titled with the year read.
    const QString y = QString::number(period->year());
    // Titles are rewritten on the grid's current columns, so everything else about them stays.
    // nowijkumk, gdpkumk1 and yhap1 get the year read, and gdpkumk2 gets the next year.
    QList<GridColumn> columns = dgrdGmDemPlan->columns();
    for (GridColumn &c : columns) {
        if (c.fieldName == u"nowijkumk")
            c.title = y + QStringLiteral("년11월 매출액");
        else if (c.fieldName == u"gdpkumk1")
            c.title = y + QStringLiteral("년12월 매출액");
        else if (c.fieldName == u"yhap1")
            c.title = y + QStringLiteral("년     매출액");
        else if (c.fieldName == u"gdpkumk2")
            c.title = QString::number(period->year() + 1) + QStringLiteral("년 예상매출액");
    }
    dgrdGmDemPlan->setColumns(columns);
    // setOrder does nothing while the list is closed, so the order chosen before the read is
    // applied here.
    setOrder(cbOrder->currentIndex());
}

void TfrmGmDemPlan::setOrder(int index)
{
    // Setting the combo emits currentIndexChanged, which calls setOrder again with the same index;
    // that inner call sorts, and this one then sorts once more.
    if (cbOrder->currentIndex() != index)
        cbOrder->setCurrentIndex(index);
    if (!list->isActive())
        return;
    // The group rows stay together: the order is taken within a group.
    if (index == 0)
        list->setIndexFieldNames(QStringLiteral("ntype;kind;gdpscode"));
    else if (index == 1)
        list->setIndexFieldNames(QStringLiteral("ntype;kind;calscode"));
    else
        list->setIndexFieldNames(QStringLiteral("ntype;kind;sname"));
}

QString TfrmGmDemPlan::reportTitle() const
{
    static const QStringList kinds = {QStringLiteral("년 현장별 매출현황집계표(건설사별)"),
                                      QStringLiteral("년 현장별 매출현황집계표(공사유형별)"),
                                      QStringLiteral("년 현장별 매출현황집계표(공사진행별)")};
    // QStringList::value gives an empty text for -1, when no grouping button is checked, which
    // leaves only the year.
    return QString::number(period->year()) + kinds.value(grouping());
}

QString TfrmGmDemPlan::excelBaseName() const
{
    return QString::number(period->year()) + QStringLiteral("년 월_현장별 매출현황 집계표");
}

reports::ReportArguments TfrmGmDemPlan::reportArguments() const
{
    auto c = GridReport(*dgrdGmDemPlan, {cdstGmDemPlan},
                        {QStringLiteral("tno"), QStringLiteral("calscode"),
                         QStringLiteral("sname"), QStringLiteral("smanager"),
                         QStringLiteral("cname"), QStringLiteral("calgigan")});
    // The per-group subtotal rows are the ones whose gdpscode is 'ZZZZ'; the total row's code
    // differs.
    c.totalField = QStringLiteral("gdpscode");
    c.totalValue = QStringLiteral("ZZZZ");
    return c.arguments();
}

} // namespace qx::modules
