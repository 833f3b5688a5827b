/*
 * Monthly per-site billing ledger. For the chosen month, each site row shows contract amounts,
 * earlier billings, the month's three editable amounts, and derived cumulative, remaining and year
 * figures. One extra "기타공사" row comes from gmdemetc. The SQL text built for the list is reused
 * inside the total query, so the total line under the grid follows the same month and state
 * filter. Both record sets get the same calculated fields, which derive the remaining columns on
 * the client. The state buttons start a new search, the view buttons hide or show the per-part
 * columns, and the order combo sorts the list and drives the search box.
 */
#include "TfrmGmDem.h"

#include "BillingPrint.h"
#include "CommonProcs.h"
#include "OutputActions.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SubtotalRows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qx::modules {

using data::FieldKind;
using data::FieldType;
using data::RecordSet;
using data::Sql;

namespace {

// The display format groups thousands; the edit format has no separators, so typing an amount
// never meets commas.
const QString kAmount = QStringLiteral("###,###,###,###,###");
const QString kAmountEdit = QStringLiteral("###############");
// The constructor gives amount formats to every column of exactly this width, so the width also
// serves as the mark of an amount column.
const int kAmountWidth = 96;
const int kRateWidth = 56;

// The per-part columns "합계" hides; the group totals and rates stay.
const QStringList kPartColumns = {
    QStringLiteral("sskumk"),    QStringLiteral("sbkumk"),    QStringLiteral("svat"),
    QStringLiteral("preijkumk"), QStringLiteral("preinkumk"), QStringLiteral("preigkumk"),
    QStringLiteral("ijkumk"),    QStringLiteral("inkumk"),    QStringLiteral("igkumk"),
    QStringLiteral("calctotij"), QStringLiteral("calctotin"), QStringLiteral("calctotig"),
    QStringLiteral("calcjanij"), QStringLiteral("calcjanin"), QStringLiteral("calcjanig"),
    QStringLiteral("calcyij"),   QStringLiteral("calcyin"),   QStringLiteral("calcyig")};

// The year columns' titles follow the year read.
const QList<std::pair<QString, QString>> kYearTitles = {
    {QStringLiteral("calcyij"), QStringLiteral("년      기성    공급가액")},
    {QStringLiteral("calcyin"), QStringLiteral("년      기성      매입세")},
    {QStringLiteral("calcyig"), QStringLiteral("년 기성 부가세")},
    {QStringLiteral("calcyisum"), QStringLiteral("년       기성           계")}};

Decimal dec(const RecordSet &rs, const char *name)
{
    return rs.fieldByName(QString::fromLatin1(name)).asDecimal();
}

// The amounts of the other works' months before `month` (1 to 12) added up: "0" in January.
QString monthsBefore(const QString &prefix, int month)
{
    QStringList parts;
    // Example: prefix "gdekumk" and month 3 give "coalesce(gdekumk1, 0) + coalesce(gdekumk2, 0)".
    // For month 1 the loop adds nothing, and "0" keeps the surrounding sum() valid SQL.
    for (int m = 1; m < month; ++m)
        parts << QStringLiteral("coalesce(%1%2, 0)").arg(prefix).arg(m);
    return parts.isEmpty() ? QStringLiteral("0") : parts.join(QStringLiteral(" + "));
}

// Adds 13 numeric and 3 text calculated fields and the handler that fills them. The list and the
// total set both use it, so the two grids can share one column layout.
void addCalculated(RecordSet *rs)
{
    for (const char *f : {"calcsumkumk", "calctotij", "calctotin", "calctotig", "calctotsum",
                          "calcjanij", "calcjanin", "calcjanig", "calcjan", "calcyij", "calcyin",
                          "calcyig", "calcyisum"})
        rs->addField(QString::fromLatin1(f), FieldType::Numeric, FieldKind::Calculated);
    for (const char *f : {"calcpperstr", "calcnperstr", "calcsperstr"})
        rs->addField(QString::fromLatin1(f), FieldType::Text, FieldKind::Calculated);
    rs->setOnCalcFields([](RecordSet &r) {
        const auto set = [&r](const char *name, const Decimal &value) {
            r.fieldByName(QString::fromLatin1(name)).setAsDecimal(value);
        };
        // Example: ij 100, in 0, ig 10 and preijkumk 500 give month 110 and totij 600. With sskumk
        // 1000, calcjanij is 1000 − 600 = 400.
        const Decimal ij = dec(r, "ijkumk"), in = dec(r, "inkumk"), ig = dec(r, "igkumk");
        const Decimal agr = dec(r, "agrsum");
        const Decimal month = ij + in + ig;
        const Decimal totij = dec(r, "preijkumk") + ij, totin = dec(r, "preinkumk") + in,
                      totig = dec(r, "preigkumk") + ig;
        const Decimal total = totij + totin + totig;
        // The y* fields from the query cover only the year's months before this one, so adding
        // this month's amount gives the year to date.
        const Decimal yij = dec(r, "yijkumk") + ij, yin = dec(r, "yinkumk") + in,
                      yig = dec(r, "yigkumk") + ig;
        set("calcsumkumk", month);
        set("calctotij", totij);
        set("calctotin", totin);
        set("calctotig", totig);
        set("calctotsum", total);
        set("calcjanij", dec(r, "sskumk") - totij);
        set("calcjanin", dec(r, "sbkumk") - totin);
        set("calcjanig", dec(r, "svat") - totig);
        set("calcjan", agr - total);
        set("calcyij", yij);
        set("calcyin", yin);
        set("calcyig", yig);
        set("calcyisum", yij + yin + yig);
        // All three rates are text, computed by PercentText against the contract total agrsum:
        // earlier billings, this month, and the cumulative total.
        r.fieldByName(QStringLiteral("calcpperstr"))
            .setAsString(TfrmGmDem::rateText(dec(r, "presumkumk"), agr));
        r.fieldByName(QStringLiteral("calcnperstr")).setAsString(TfrmGmDem::rateText(month, agr));
        r.fieldByName(QStringLiteral("calcsperstr")).setAsString(TfrmGmDem::rateText(total, agr));
    });
}

// The last argument is the negation of `editable`. Only the three month columns pass true, so they
// are the only cells that can be typed into.
GridColumn amount(const char *field, const char *title, bool editable = false)
{
    return LedgerColumn(QString::fromLatin1(field), QString::fromUtf8(title), kAmountWidth,
                        !editable);
}

GridColumn rate(const char *field, const char *title)
{
    return LedgerColumn(QString::fromLatin1(field), QString::fromUtf8(title), kRateWidth, true);
}

// Code and name come first, so a print with `from` 0 includes them. The total grid copies these
// same columns.
QList<GridColumn> statusColumns()
{
    return {LedgerColumn("scode", "   현장 코드", 76, true),
            LedgerColumn("sname", "       현장명", 170, true),
            amount("sskumk", "계약     공급가액"),
            amount("sbkumk", "계약   매입세"),
            amount("svat", "계약 부가세"),
            amount("agrsum", " 계약합계"),
            amount("preijkumk", "전회    기성   공급가액"),
            amount("preinkumk", "전회    기성     매입세"),
            amount("preigkumk", "전회    기성     부가세"),
            amount("presumkumk", "전회          기성          계"),
            rate("calcpperstr", "전회 기성 계약 대비"),
            amount("ijkumk", "금회       기성       공급가액", true),
            amount("inkumk", "금회       기성     매입세", true),
            amount("igkumk", "금회      기성     부가세", true),
            amount("calcsumkumk", "금회         기성          계"),
            rate("calcnperstr", "금회 기성 계약 대비"),
            amount("calctotij", "누계        기성    공급가액"),
            amount("calctotin", "누계      기성    매입세"),
            amount("calctotig", "누계 기성 부가세"),
            amount("calctotsum", "  누계      기성          계"),
            rate("calcsperstr", "누계 기성 계약 대비"),
            amount("calcjanij", "잔여       기성    공급가액"),
            amount("calcjanin", "잔여       기성      매입세"),
            amount("calcjanig", "잔여      기성     부가세"),
            amount("calcjan", "잔여           기성          계"),
            amount("calcyij", "년      기성    공급가액"),
            amount("calcyin", "년      기성      매입세"),
            amount("calcyig", "년 기성 부가세"),
            amount("calcyisum", "년       기성           계")};
}

} // namespace

TfrmGmDem::TfrmGmDem(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGmDem"), Scope::Month, parent)
{
    setWindowTitle(kCaption);
    // The search button is kept so it can be reached by its object name and triggered.
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조회"));
    addFilterLabel(QStringLiteral("순서"));
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems({QStringLiteral("코드순"), QStringLiteral("명칭순")});
    addFilter(cbOrder);
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    addFilter(edtSearch);
    addFilterLabel(QStringLiteral("보기"));
    rbSum = new QRadioButton(QStringLiteral("합계"));
    rbSum->setObjectName(QStringLiteral("rbSum"));
    rbDetail = new QRadioButton(QStringLiteral("상세"));
    rbDetail->setObjectName(QStringLiteral("rbDetail"));
    // "합계" and "상세" are exclusive. The detail view is the default, and toggling "합계" hides or
    // shows the per-part columns.
    auto *view = new QButtonGroup(this);
    view->addButton(rbSum);
    view->addButton(rbDetail);
    rbDetail->setChecked(true);
    addFilter(rbSum);
    addFilter(rbDetail);
    addFilterLabel(QStringLiteral("현장진행여부"));
    m_state = new QButtonGroup(this);
    rbIng = new QRadioButton(QStringLiteral("진행"));
    rbEnd = new QRadioButton(QStringLiteral("마감"));
    rbAll = new QRadioButton(QStringLiteral("전체"));
    // The ids 0, 1 and 2 stand for 진행, 마감 and 전체, and also form the object names rgState0 to
    // rgState2. linesText filters by seuse for ids 0 and 1 and not at all for 2.
    int id = 0;
    for (QRadioButton *rb : {rbIng, rbEnd, rbAll}) {
        rb->setObjectName(QStringLiteral("rgState%1").arg(id));
        m_state->addButton(rb, id++);
        addFilter(rb);
    }
    rbIng->setChecked(true);

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdsGmDem");
    lines.provider = QStringLiteral("dstpGmDem");
    lines.grid = QStringLiteral("dgrdGmDem");
    lines.table = QStringLiteral("gmdem");
    lines.keys = {QStringLiteral("mid"), QStringLiteral("scode"), QStringLiteral("ddate")};
    lines.columns = statusColumns();
    lines.titleHeight = 44;
    // Only columns of the amount width get the grouped display and plain edit formats; the code,
    // name and rate columns keep the defaults.
    for (const GridColumn &c : std::as_const(lines.columns)) {
        if (c.width == kAmountWidth) {
            lines.formats.insert(c.fieldName, kAmount);
            lines.editFormats.insert(c.fieldName, kAmountEdit);
        }
    }
    // Only the month's three amounts are the table's.
    lines.notWritten = {
        QStringLiteral("sname"),     QStringLiteral("sccode"),     QStringLiteral("cname"),
        QStringLiteral("ssdate"),    QStringLiteral("scdate"),     QStringLiteral("smanager"),
        QStringLiteral("ntype"),     QStringLiteral("sskumk"),     QStringLiteral("sbkumk"),
        QStringLiteral("svat"),      QStringLiteral("agrsum"),     QStringLiteral("preijkumk"),
        QStringLiteral("preinkumk"), QStringLiteral("preigkumk"),  QStringLiteral("presumkumk"),
        QStringLiteral("yijkumk"),   QStringLiteral("yinkumk"),    QStringLiteral("yigkumk")};
    // The command is a callback, so each read rebuilds the SQL with the period and state current
    // at that moment.
    lines.command = [this] { return linesCommand(); };
    dgrdGmDem = setList(lines);
    cdsGmDem = list;
    setRowsMadeByWindow();
    // The calculated fields are added once setList has created the list record set.
    addCalculated(list);
    // A site with no row stored for the month reads null month amounts, because they come from a
    // max over no matching case. Posting writes them as zero instead.
    list->setBeforePost([](RecordSet &rs) {
        for (const char *f : {"ijkumk", "inkumk", "igkumk"})
            if (rs.fieldByName(QString::fromLatin1(f)).isNull())
                rs.fieldByName(QString::fromLatin1(f)).setAsDecimal(Decimal());
    });

    // The month's line of every site in progress.
    KeyRowCompleter::Pass pass;
    // `wanted` gives mid, scode and the month for every site whose seuse is '0' or null.
    // `existing` gives the gmdem keys already stored for that month. Both follow the list's key
    // column order: mid, scode, ddate.
    pass.table = QStringLiteral("gmdem");
    pass.keyColumns = lines.keys;
    pass.wanted = QStringLiteral("select member_mid, scode, cast(:yyyymm as varchar(6)) from site "
                                 "where member_mid = :mid and coalesce(seuse, '0') = '0'");
    pass.existing =
        QStringLiteral("select mid, scode, ddate from gmdem where mid = :mid and ddate = :yyyymm");
    setKeyRows(QStringLiteral("dstpGmInptF1"), {pass});

    // The other-works line is kept in its own window.
    setSubtotals(QStringLiteral("scode"), kOtherWorks, kOtherRefused, {QStringLiteral("scode")},
                 {}, [](RecordSet &) { return false; });

    // The total line under the grid, with the same columns.
    cdsGmDemSum = new RecordSet(QStringLiteral("cdsGmDemSum"), this);
    // The total set is given the same calculated fields, so its derived columns are computed from
    // the summed base fields rather than summed themselves.
    addCalculated(cdsGmDemSum);
    dgrdGmDemSum = new RecordSetGrid(this);
    dgrdGmDemSum->setObjectName(QStringLiteral("dgrdGmDemSum"));
    // The columns are copied once, here. afterRead later retitles both grids and setSumView hides
    // columns in both, so the two stay aligned.
    dgrdGmDemSum->setColumns(dgrdGmDem->columns());
    dgrdGmDemSum->setReadOnly(true);
    dgrdGmDemSum->setFixedHeight(48);
    dgrdGmDemSum->setRecordSet(cdsGmDemSum);
    addBelowGrid(dgrdGmDemSum);
    addStatusLine(QStringLiteral("※기타현장은 현장진행여부에 상관없이 표시됩니다."));

    setExcel([this] { return excelBaseName(); });
    btnExcel =
        addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"), [this] { excelList(); });
    // "상세" prints every column on A3, "합계" the totals and rates on A4.
    setPrint(
        QStringLiteral("63010"), QStringLiteral("현장별 기성청구현황"), QStringLiteral("GMQ63010"),
        [this] { return reportTitle(); },
        [this] { return reportArguments(); });
    print->setStaleCheck(stale, StaleFilterCheck::kPrintTextSpaced);
    btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("출력"), [this] {
        // The layout is chosen at each press. Sum view uses 63020/GMQ63020 and detail view uses
        // 63010/GMQ63010; both go through the same arguments callback.
        const bool sum = rbSum->isChecked();
        print->setReport(sum ? QStringLiteral("63020") : QStringLiteral("63010"),
                         QStringLiteral("현장별 기성청구현황"),
                         sum ? QStringLiteral("GMQ63020") : QStringLiteral("GMQ63010"));
        printList();
    });

    // A click on any state button reads the list again inside guarded.
    connect(m_state, &QButtonGroup::idClicked, this, [this] { guarded([this] { search(); }); });
    connect(rbSum, &QRadioButton::toggled, this, [this](bool on) { setSumView(on); });
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
    // Incremental search moves to the first record whose code, or name in name order, is greater
    // than or equal to the typed text by string comparison. setRecNo counts from 1, hence r + 1.
    // When no record qualifies, the position is left as it was.
    connect(edtSearch, &QLineEdit::textEdited, this, [this](const QString &text) {
        guarded([this, text] {
            if (!list->isActive() || list->isEmpty() || !postPending())
                return;
            const QString field = cbOrder->currentIndex() == 1 ? QStringLiteral("sname")
                                                               : QStringLiteral("scode");
            for (int r = 0; r < list->recordCount(); ++r)
                if (list->record(r).value(field).toString() >= text) {
                    list->setRecNo(r + 1);
                    return;
                }
        });
    });
    resize(1240, 640);
    start();
}

QString TfrmGmDem::rateText(const Decimal &value, const Decimal &contract)
{
    return PercentText(value, contract);
}

// QButtonGroup::checkedId returns -1 when no button is checked. linesText then adds no state
// filter, the same as 전체.
int TfrmGmDem::state() const
{
    return m_state->checkedId();
}

void TfrmGmDem::setState(int state)
{
    // An id with no button is ignored. click() emits idClicked, so setting the state also starts a
    // search.
    if (QAbstractButton *b = m_state->button(state))
        b->click();
}

// Builds the list query: one row per site with a gmdem row up to the month, plus one "기타공사" row
// from gmdemetc for the year.
QString TfrmGmDem::linesText() const
{
    const int month = period->month();
    const QString p = monthsBefore(QStringLiteral("gdekumk"), month);
    const QString v = monthsBefore(QStringLiteral("gdevat"), month);
    // am and vm are the gmdemetc columns of the current month itself.
    const QString am = QStringLiteral("coalesce(gdekumk%1, 0)").arg(month);
    const QString vm = QStringLiteral("coalesce(gdevat%1, 0)").arg(month);
    QString state;
    if (this->state() == 0)
        state = QStringLiteral(" and coalesce(s.seuse, '') <> '1' ");
    else if (this->state() == 1)
        state = QStringLiteral(" and coalesce(s.seuse, '') = '1' ");
    // The earlier-billings total adds the three parts, with nulls counted as zero.
    const QString parts = QStringLiteral("coalesce(m.ijkumk, 0) + coalesce(m.inkumk, 0) + "
                                         "coalesce(m.igkumk, 0)");
    // For the 기타공사 row, sskumk, preijkumk and yijkumk all take the sum of the earlier months'
    // gdekumk, and svat, preigkumk and yigkumk the earlier gdevat. agrsum and presumkumk take both
    // together, ijkumk and igkumk take the month's columns, and every 매입세 field is 0. Its ntype is
    // '', so it sorts by its code among the sites whose ntype is ''.
    return QStringLiteral(
               "select m.mid, m.scode, cast(:yyyymm as varchar(6)) ddate, "
               "max(s.sname)::varchar(50) sname, max(s.sccode)::varchar(4) sccode, "
               "max(c.cname)::varchar(40) cname, max(sn.ndate1)::varchar(8) ssdate, "
               "max(sn.ndate2)::varchar(8) scdate, max(s.smanager)::varchar(20) smanager, "
               "(case when max(sn.ntype2) = '3' then 'Z' else '' end)::varchar(1) ntype, "
               "coalesce(max(sn.sskumk), 0)::numeric sskumk, "
               "coalesce(max(sn.sbkumk), 0)::numeric sbkumk, "
               "coalesce(max(sn.svat), 0)::numeric svat, "
               "(coalesce(max(sn.sskumk), 0) + coalesce(max(sn.svat), 0) "
               " + coalesce(max(sn.sbkumk), 0))::numeric agrsum, "
               "sum(case when m.ddate < :yyyymm then coalesce(m.ijkumk, 0) else 0 end)::numeric "
               " preijkumk, "
               "sum(case when m.ddate < :yyyymm then coalesce(m.inkumk, 0) else 0 end)::numeric "
               " preinkumk, "
               "sum(case when m.ddate < :yyyymm then coalesce(m.igkumk, 0) else 0 end)::numeric "
               " preigkumk, "
               "sum(case when m.ddate < :yyyymm then ") +
           parts +
           QStringLiteral(
               " else 0 end)::numeric presumkumk, "
               // The month's amounts as stored: the change set finds its row by them.
               "max(case when m.ddate = :yyyymm then m.ijkumk end)::numeric ijkumk, "
               "max(case when m.ddate = :yyyymm then m.inkumk end)::numeric inkumk, "
               "max(case when m.ddate = :yyyymm then m.igkumk end)::numeric igkumk, "
               "sum(case when m.ddate > :year00 and m.ddate < :yyyymm "
               " then coalesce(m.ijkumk, 0) else 0 end)::numeric yijkumk, "
               "sum(case when m.ddate > :year00 and m.ddate < :yyyymm "
               " then coalesce(m.inkumk, 0) else 0 end)::numeric yinkumk, "
               "sum(case when m.ddate > :year00 and m.ddate < :yyyymm "
               " then coalesce(m.igkumk, 0) else 0 end)::numeric yigkumk "
               "from gmdem m "
               "left outer join site s on s.member_mid = m.mid and s.scode = m.scode "
               "left outer join customer c on c.member_mid = s.member_mid and c.ccode = s.sccode "
               "left outer join sitenote sn on sn.member_mid = m.mid and sn.scode = m.scode "
               "where m.mid = :mid and m.ddate <= :yyyymm ") +
           state +
           QStringLiteral("group by m.mid, m.scode "
                          "union all "
                          "select cast(:mid as varchar(10)), 'ZZZZZZZZZY'::varchar(10), "
                          "cast(:yyyymm as varchar(6)), '기타공사'::varchar(50), ''::varchar(4), "
                          "''::varchar(40), ''::varchar(8), ''::varchar(8), ''::varchar(20), "
                          "''::varchar(1), "
                          "coalesce(sum(") +
           p + QStringLiteral("), 0), 0, coalesce(sum(") + v +
           QStringLiteral("), 0), coalesce(sum(") + p + QStringLiteral(" + ") + v +
           QStringLiteral("), 0), coalesce(sum(") + p + QStringLiteral("), 0), 0, coalesce(sum(") +
           v + QStringLiteral("), 0), coalesce(sum(") + p + QStringLiteral(" + ") + v +
           QStringLiteral("), 0), coalesce(sum(") + am + QStringLiteral("), 0), 0, coalesce(sum(") +
           vm + QStringLiteral("), 0), coalesce(sum(") + p + QStringLiteral("), 0), 0, coalesce(sum(") +
           v + QStringLiteral("), 0) from gmdemetc where member_mid = :mid and gdeyear = :year");
}

Sql TfrmGmDem::linesCommand() const
{
    // Sorting by ntype first puts the sites whose note type gives 'Z' after those with ''. Within
    // each group, rows sort by code and then by name.
    Sql sql(QStringLiteral("select * from (") + linesText() +
            QStringLiteral(") l order by l.ntype, l.scode, l.sname"));
    sql = bound(sql);
    const QString year = QString::number(period->year());
    sql.bind(QStringLiteral("year"), year);
    // year00 is the year followed by "00". `ddate > year00` together with `ddate < yyyymm`
    // therefore keeps only this year's earlier months.
    sql.bind(QStringLiteral("year00"), year + QStringLiteral("00"));
    return sql;
}

// Sums the base amounts over the same lines query, so the total includes the 기타공사 row and obeys
// the state filter. coalesce(sum()) turns the null month amounts into 0, and the calculated fields
// then derive the rest of the total row.
Sql TfrmGmDem::totalCommand() const
{
    QStringList sums;
    for (const char *f : {"sskumk", "sbkumk", "svat", "agrsum", "preijkumk", "preinkumk",
                          "preigkumk", "presumkumk", "ijkumk", "inkumk", "igkumk", "yijkumk",
                          "yinkumk", "yigkumk"})
        sums << QStringLiteral("coalesce(sum(l.%1), 0)::numeric %1").arg(QString::fromLatin1(f));
    Sql sql(QStringLiteral("select '합계'::varchar(10) scode, '합계'::varchar(50) sname, "
                           "'Z'::varchar(1) ntype, ") +
            sums.join(QStringLiteral(", ")) + QStringLiteral(" from (") + linesText() +
            QStringLiteral(") l"));
    sql = bound(sql);
    const QString year = QString::number(period->year());
    sql.bind(QStringLiteral("year"), year);
    sql.bind(QStringLiteral("year00"), year + QStringLiteral("00"));
    return sql;
}

// The state is appended, so two reads that differ only in state produce different filter texts.
QString TfrmGmDem::filterText() const
{
    return LedgerWindow::filterText() + u'/' + QString::number(state());
}

// Each year column's title becomes the year read followed by its fixed suffix. After the columns
// are replaced, the order and the view are applied again.
void TfrmGmDem::afterRead()
{
    // The year columns are titled with the year read.
    const QString year = QString::number(period->year());
    for (RecordSetGrid *g : {dgrdGmDem, dgrdGmDemSum}) {
        QList<GridColumn> columns = g->columns();
        for (GridColumn &c : columns)
            for (const auto &[field, title] : kYearTitles)
                if (c.fieldName == field)
                    c.title = year + title;
        g->setColumns(columns);
    }
    setOrder(cbOrder->currentIndex());
    setSumView(rbSum->isChecked());
}

void TfrmGmDem::showTotals()
{
    // With no open list there is nothing to total, so the total line is closed rather than left
    // showing an earlier read.
    if (!list || !list->isActive()) {
        cdsGmDemSum->close();
        return;
    }
    data::OpenRemote(connection(), *cdsGmDemSum, QStringLiteral("dstpGmDemSum"), totalCommand());
}

// Hides or shows the per-part columns in both grids. Fields that a grid lacks give a negative
// column and are skipped.
void TfrmGmDem::setSumView(bool sum)
{
    for (RecordSetGrid *g : {dgrdGmDem, dgrdGmDemSum})
        for (const QString &field : kPartColumns) {
            const int column = g->modelColumnOf(field);
            if (column >= 0)
                g->setColumnHidden(column, sum);
        }
}

void TfrmGmDem::setOrder(int index)
{
    // Setting the combo emits currentIndexChanged, which calls this again with the same index.
    // This check stops it there.
    if (cbOrder->currentIndex() != index)
        cbOrder->setCurrentIndex(index);
    // Sorting needs an open list. The input mode switches to Hangul for name order and back for
    // code order.
    if (list->isActive())
        list->setIndexFieldNames(index == 1 ? QStringLiteral("sname") : QStringLiteral("scode"));
    SetHangulInput(index == 1 ? 1 : 0, edtSearch);
}

QString TfrmGmDem::reportTitle() const
{
    // yyyymm.mid(4, 2) is the two-digit month.
    return QString::number(period->year()) + QStringLiteral("년 ") + period->yyyymm().mid(4, 2) +
           QStringLiteral("월 현장별 기성청구 현황");
}

QString TfrmGmDem::excelBaseName() const
{
    return QString::number(period->year()) + QStringLiteral("년 ") + period->yyyymm().mid(4, 2) +
           QStringLiteral("월 현장별기성청구현황");
}

reports::ReportArguments TfrmGmDem::reportArguments() const
{
    // Code, name and the three rates print as text and every other column as an amount. The total
    // set's rows follow the list's rows.
    auto c = GridReport(*dgrdGmDem, {cdsGmDem, cdsGmDemSum},
                        {QStringLiteral("scode"), QStringLiteral("sname"),
                         QStringLiteral("calcpperstr"), QStringLiteral("calcnperstr"),
                         QStringLiteral("calcsperstr")});
    // The row whose scode is "합계" is the total row. Row numbers are printed only in sum view.
    c.totalField = QStringLiteral("scode");
    c.totalValue = QStringLiteral("합계");
    c.rowNumbers = rbSum->isChecked();
    return c.arguments();
}

} // namespace qx::modules
