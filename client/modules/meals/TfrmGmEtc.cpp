/*
 * Builds a monthly meal table for one site, one crew (or the management groups) and one
 * restaurant. search validates the choice, checks the month lock and calls readTable, which loads
 * the master gmetcmast row and the gmetcdetail rows with names and per-day attendance, then paints
 * the grid (three lines per worker) and the footer. aggregate rebuilds the whole table on the
 * server from workmon in one request. Toggling a day or deleting a worker edits the detail set,
 * applies it, recomputes the master totals and reloads; footer edits update one master column.
 * m_searched gates aggregation, deletion, printing and Excel, and m_showing mutes footer handlers
 * while boxes are filled.
 */
#include "TfrmGmEtc.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "ExcelExport.h"
#include "FindCode.h"
#include "MonthLockGuard.h"
#include "OutputActions.h"
#include "PeriodSelector.h"
#include "PrintPanel.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "ReportRows.h"
#include "SiteSelector.h"
#include "Sql.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Provider for every ExecRemote call here: aggregation, master totals, delete-all and footer
// edits.
const QString kProvider = QStringLiteral("dstpGmEtcF1");
const QString kAmount = QStringLiteral("###,###,###,###");
// Tint for a day on which the worker has no attendance row, used on screen and in the sheet.
// dayHasAttendance compares against this exact colour.
const QColor kNoAttendance(0xFF, 0xE4, 0xE1);
// Fields applyUpdates uses to find a gmetcdetail row on the server when a day is toggled or a
// worker deleted.
const QStringList kDetailKeys{
    QStringLiteral("member_mid"), QStringLiteral("eddate"),   QStringLiteral("edscode"),
    QStringLiteral("edccode"),    QStringLiteral("edrest"),   QStringLiteral("edjuno"),
    QStringLiteral("edjsucode"),  QStringLiteral("edjccode"), QStringLiteral("edjocode")};
// gmocctype ooption1 values that place a worker in a management group, written as an SQL list for
// in / not in.
const QString kGroups = QStringLiteral("('1', '2', '3', '4', '5', '8', '9')");

// Grid columns: name, meal, the 31 days, count, unit price, amount, the worker's total, remark.
constexpr int colName = 0;
constexpr int colMeal = 1;
constexpr int colDay1 = 2;
// With colDay1 at 2, the days take columns 2 to 32. That puts colCount at 33, colPrice at 34,
// colAmount at 35, colTotal at 36, colRemark at 37 and columnCount at 38.
constexpr int colCount = colDay1 + 31;
constexpr int colPrice = colCount + 1;
constexpr int colAmount = colPrice + 1;
constexpr int colTotal = colAmount + 1;
constexpr int colRemark = colTotal + 1;
constexpr int columnCount = colRemark + 1;

QString amountText(const Decimal &v)
{
    // Grid, footer and sum amounts all go through the same mask.
    return FormatMask(v, kAmount);
}

int ones(const QString &flags)
{
    // Counts the ticked days: "0110" gives 2, and characters other than '1' do not count.
    return int(flags.count(u'1'));
}

// Day flags of 31 characters, whatever was stored.
QString flags31(const QString &stored)
{
    // Longer values are cut at 31 characters and shorter ones padded with '0'. "101" becomes "101"
    // followed by 28 zeros, and an empty value becomes 31 zeros.
    QString f = stored.left(31);
    while (f.size() < 31)
        f += u'0';
    return f;
}

QString attendanceColumns()
{
    // For each day d, counts the attendance rows whose nal has the zero-padded day at characters 7
    // and 8, named aD. Day 5 compares against '05' and is named a5.
    QStringList sums;
    for (int d = 1; d <= 31; ++d)
        sums << QStringLiteral("sum(case when substr(nal, 7, 2) = '%1' then 1 else 0 end) as a%2")
                    .arg(d, 2, 10, QChar(u'0'))
                    .arg(d);
    return sums.join(QStringLiteral(", "));
}

QString attendanceSelect()
{
    // A worker with no attendance in the month gets 0 instead of null for every aD, and showTable
    // and fillExcelRows tint those days.
    QStringList a;
    for (int d = 1; d <= 31; ++d)
        a << QStringLiteral("coalesce(att.a%1, 0)::integer as a%1").arg(d);
    return a.join(QStringLiteral(", "));
}

// The flags of meal n from the month's timesheet: "1" on each day the worker worked, when the
// meal is ticked and applies to him (his options, lunch only without a row).
QString mealFlags(int n)
{
    // Day d is '1' when any of the worker's grouped workmon rows has wmworD above zero. With no
    // laboroption row, lp4 defaults to '01000', so only n = 2 passes the option test.
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("case when max(coalesce(w.wmwor%1, 0)) > 0 then '1' else '0' end")
                    .arg(d);
    return QStringLiteral("case when :t%1 = '1' and substr(coalesce(max(o.lp4), '01000'), %1, 1) "
                          "= '1' then %2 else repeat('0', 31) end")
        .arg(n)
        .arg(days.join(QStringLiteral(" || ")));
}

QString mealPrice(int n)
{
    // The price of meal n comes from nmconf under the same tick and option test as mealFlags, and
    // is 0 otherwise. A meal that fails the test gets both zero days and a zero price.
    return QStringLiteral("case when :t%1 = '1' and substr(coalesce(max(o.lp4), '01000'), %1, 1) "
                          "= '1' then coalesce(max(n.ncet%1upr), 0) else 0 end")
        .arg(n);
}

} // namespace

TfrmGmEtc::TfrmGmEtc(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmGmEtc"), parent)
{
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);

    // ---- selection
    auto *top = new QHBoxLayout;
    // The site comes from a selector with the standard named lookup, and the session's site is
    // applied at the end of the constructor.
    site = new SiteSelector(this, this);
    site->setLookup(SiteSelector::standardLookupNamed());
    top->addWidget(site);
    auto *modes = new QButtonGroup(this);
    rbCrew = new QRadioButton(QStringLiteral("부분책임"), this);
    rbCrew->setObjectName(QStringLiteral("rbCrew"));
    rbManagement = new QRadioButton(QStringLiteral("관리(소장+공무+공사+소방)"), this);
    rbManagement->setObjectName(QStringLiteral("rbManagement"));
    modes->addButton(rbCrew);
    modes->addButton(rbManagement);
    // Crew mode is the default. The toggled handler on rbManagement enables or disables the crew
    // picker.
    rbCrew->setChecked(true);
    top->addWidget(new QLabel(QStringLiteral("구분"), this));
    top->addWidget(rbCrew);
    top->addWidget(rbManagement);
    // Each code box is a read-only edit, a "..." button and a name label. The edit is filled only
    // through setCrew or setRestaurant, which also keep the code used in queries.
    auto codeBox = [this, top](const char *name, QLineEdit *&edit, QToolButton *&button,
                               QLabel *&label) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setMaximumWidth(60);
        button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        label = new QLabel(this);
        label->setMinimumWidth(120);
        top->addWidget(edit);
        top->addWidget(button);
        top->addWidget(label);
    };
    top->addWidget(new QLabel(QStringLiteral("팀"), this));
    codeBox("edtCrew", edtCrew, sbCrew, lblCrewName);
    top->addWidget(new QLabel(QStringLiteral("식당"), this));
    codeBox("edtRest", edtRest, sbRest, lblRestName);
    top->addWidget(new QLabel(QStringLiteral("작업년월"), this));
    period = new PeriodSelector(this);
    period->setFromSessionToday(session().today);
    top->addWidget(period);
    btnExe = new QPushButton(QStringLiteral("조회"), this);
    btnExe->setObjectName(QStringLiteral("btnExe"));
    top->addWidget(btnExe);
    top->addWidget(new QLabel(QStringLiteral("이름검색"), this));
    edtNameSearch = new QLineEdit(this);
    edtNameSearch->setObjectName(QStringLiteral("edtNameSearch"));
    setTextInput(edtNameSearch);
    top->addWidget(edtNameSearch);
    top->addStretch();
    layout->addLayout(top);

    // search asks this guard whether the site's month is closed for GMETC.
    lock = new MonthLockGuard(this, QStringLiteral("GMETC"));
    lblMonthClosed = new QLabel(this);
    lblMonthClosed->setObjectName(QStringLiteral("lblMonthClosed"));
    lblMonthClosed->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblMonthClosed->hide();
    layout->addWidget(lblMonthClosed);
    layout->addWidget(new QLabel(kDayNote, this));

    // ---- the worker grid: three lines per worker
    dgrdEtc = new QTableWidget(0, columnCount, this);
    dgrdEtc->setObjectName(QStringLiteral("dgrdEtc"));
    // Cells are never edited directly; day flags change through double-click, Space or F2, which
    // call toggleDay.
    dgrdEtc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgrdEtc->setSelectionMode(QAbstractItemView::SingleSelection);
    dgrdEtc->verticalHeader()->hide();
    dgrdEtc->setColumnWidth(colName, 90);
    dgrdEtc->setColumnWidth(colMeal, 44);
    for (int d = 0; d < 31; ++d)
        dgrdEtc->setColumnWidth(colDay1 + d, 34);
    dgrdEtc->setColumnWidth(colCount, 34);
    dgrdEtc->setColumnWidth(colPrice, 60);
    dgrdEtc->setColumnWidth(colAmount, 80);
    dgrdEtc->setColumnWidth(colTotal, 80);
    dgrdEtc->setColumnWidth(colRemark, 120);
    dgrdEtc->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(dgrdEtc, 1);
    pmEtc = new QMenu(this);
    actDelete = pmEtc->addAction(QStringLiteral("삭제하기"));
    actDeleteAll = pmEtc->addAction(QStringLiteral("전체삭제하기"));
    // Both delete actions follow the window's editable state.
    bindEditable(actDelete);
    bindEditable(actDeleteAll);
    connect(dgrdEtc, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmEtc->popup(dgrdEtc->viewport()->mapToGlobal(pos)); });
    connect(actDelete, &QAction::triggered, this,
            [this] { guarded([this] { deleteWorker(dgrdEtc->currentRow() / 3); }); });
    connect(actDeleteAll, &QAction::triggered, this, [this] { guarded([this] { deleteAll(); }); });
    connect(dgrdEtc, &QTableWidget::cellDoubleClicked, this, &TfrmGmEtc::onCellDoubleClicked);
    dgrdEtc->installEventFilter(this);

    // ---- footer: subtotal, extra costs, total
    auto *foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("pnlFoot"));
    auto *g = new QGridLayout(foot);
    g->setContentsMargins(0, 0, 0, 0);
    // Footer boxes are right-aligned and wide enough for "999,999,999,999" plus 12 pixels.
    auto box = [foot](const QString &name, bool readOnly) {
        auto *e = new QLineEdit(foot);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("999,999,999,999")) +
                           12);
        return e;
    };
    g->addWidget(new QLabel(QStringLiteral("소계"), foot), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("인원/금액/부가세"), foot), 0, 1);
    edtAggCnt = box(QStringLiteral("edtAggCnt"), true);
    edtEmKumk = box(QStringLiteral("edtEmKumk"), true);
    edtEmVat = box(QStringLiteral("edtEmVat"), false);
    g->addWidget(edtAggCnt, 0, 2);
    g->addWidget(edtEmKumk, 0, 3);
    g->addWidget(edtEmVat, 0, 4);
    g->addWidget(new QLabel(kVatNote, foot), 0, 5, 1, 4);
    const QStringList titles{QStringLiteral("식당"),          QStringLiteral("부가세"),
                             QStringLiteral("법인카드 금액"), QStringLiteral("개인카드 금액"),
                             QStringLiteral("현금 금액"),     QStringLiteral("금액계"),
                             QStringLiteral("부가세계"),      QStringLiteral("비  고")};
    for (int c = 0; c < titles.size(); ++c)
        g->addWidget(new QLabel(titles[c], foot), 1, 1 + c);
    const QStringList rows{QStringLiteral("회 식"), QStringLiteral("간 식"),
                           QStringLiteral("식 대")};
    // Column c of row r: 식당 emkumk r1, 부가세 emvat r1, then emkumk r2 … r4.
    for (int r = 0; r < 3; ++r) {
        g->addWidget(new QLabel(rows[r], foot), 2 + r, 0);
        const QStringList fields{
            QStringLiteral("emkumk") + QString::number(r + 1) + QStringLiteral("1"),
            QStringLiteral("emvat") + QString::number(r + 1) + QStringLiteral("1"),
            QStringLiteral("emkumk") + QString::number(r + 1) + QStringLiteral("2"),
            QStringLiteral("emkumk") + QString::number(r + 1) + QStringLiteral("3"),
            QStringLiteral("emkumk") + QString::number(r + 1) + QStringLiteral("4")};
        for (int c = 0; c < 5; ++c) {
            edtExtra[r][c] = box(fields[c], false);
            g->addWidget(edtExtra[r][c], 2 + r, 1 + c);
            const QString field = fields[c];
            connect(edtExtra[r][c], &QLineEdit::editingFinished, this, [this, r, c, field] {
                // editingFinished also fires when focus leaves the box, so only a changed box is
                // sent. While m_showing is set, showMaster is writing the boxes and the handler
                // does nothing.
                if (!m_showing && edtExtra[r][c]->isModified())
                    guarded([this, r, c, field] { setExtra(field, edtExtra[r][c]->text()); });
            });
        }
        // Row sums are read-only. showMaster computes them from that row's four amount and four
        // VAT columns of the master.
        edtExtraSum[r][0] = box(QStringLiteral("calckumk%1").arg(r + 1), true);
        edtExtraSum[r][1] = box(QStringLiteral("calcvat%1").arg(r + 1), true);
        g->addWidget(edtExtraSum[r][0], 2 + r, 6);
        g->addWidget(edtExtraSum[r][1], 2 + r, 7);
        edtBigo[r] = new QLineEdit(foot);
        edtBigo[r]->setObjectName(QStringLiteral("embigo%1").arg(r + 1));
        setTextInput(edtBigo[r]);
        g->addWidget(edtBigo[r], 2 + r, 8);
        const QString bigo = QStringLiteral("embigo%1").arg(r + 1);
        connect(edtBigo[r], &QLineEdit::editingFinished, this, [this, r, bigo] {
            if (!m_showing && edtBigo[r]->isModified())
                guarded([this, r, bigo] { setExtra(bigo, edtBigo[r]->text()); });
        });
    }
    // The subtotal's VAT is the only editable box in the first footer row.
    connect(edtEmVat, &QLineEdit::editingFinished, this, [this] {
        if (!m_showing && edtEmVat->isModified())
            guarded([this] { setExtra(QStringLiteral("emvat"), edtEmVat->text()); });
    });
    g->addWidget(new QLabel(QStringLiteral("합계"), foot), 5, 0);
    edtTotal = box(QStringLiteral("edtTotal"), true);
    edtTotalVat = box(QStringLiteral("edtTotalVat"), true);
    g->addWidget(edtTotal, 5, 6);
    g->addWidget(edtTotalVat, 5, 7);
    layout->addWidget(foot);
    // Apart from the grid, the VAT box, the fifteen extra boxes and the three remarks follow the
    // editable state. The sums and totals stay read-only.
    bindEditable([this](bool editable) {
        edtEmVat->setReadOnly(!editable);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 5; ++c)
                edtExtra[r][c]->setReadOnly(!editable);
            edtBigo[r]->setReadOnly(!editable);
        }
    });

    // ---- aggregation panel
    pnlAgg = new QFrame(this);
    pnlAgg->setObjectName(QStringLiteral("pnlAgg"));
    pnlAgg->setFrameShape(QFrame::StyledPanel);
    auto *agg = new QHBoxLayout(pnlAgg);
    agg->addWidget(new QLabel(QStringLiteral("집계구분"), pnlAgg));
    const QStringList meals{QStringLiteral("조식"), QStringLiteral("중식"), QStringLiteral("석식")};
    for (int i = 0; i < 3; ++i) {
        chkMeal[i] = new QCheckBox(meals[i], pnlAgg);
        chkMeal[i]->setObjectName(QStringLiteral("chkMeal%1").arg(i + 1));
        agg->addWidget(chkMeal[i]);
    }
    btnAggOk = new QPushButton(QStringLiteral("확인"), pnlAgg);
    btnAggOk->setObjectName(QStringLiteral("btnAggOk"));
    btnAggCancel = new QPushButton(QStringLiteral("취소"), pnlAgg);
    agg->addWidget(btnAggOk);
    agg->addWidget(btnAggCancel);
    pnlAgg->hide();
    layout->addWidget(pnlAgg);
    connect(btnAggOk, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // The panel hides only when aggregate succeeds, so the ticks stay for another try
            // after a refused question or a failure.
            if (aggregate(chkMeal[0]->isChecked(), chkMeal[1]->isChecked(),
                          chkMeal[2]->isChecked()))
                pnlAgg->hide();
        });
    });
    connect(btnAggCancel, &QPushButton::clicked, pnlAgg, &QWidget::hide);

    // ---- buttons
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnAgg = new QPushButton(QStringLiteral("집계작업"), this);
    btnAgg->setObjectName(QStringLiteral("btnAgg"));
    btnExcel = new QPushButton(QStringLiteral("엑셀저장"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnPrint = new QPushButton(QStringLiteral("출력"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new QPushButton(QStringLiteral("작업종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnExcel);
    buttons->addWidget(btnAgg);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    bindEditable(btnAgg);
    connect(btnAgg, &QPushButton::clicked, this, [this] { pnlAgg->show(); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        // Inside an MDI area the sub-window is closed; otherwise the widget itself is closed.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(btnExe, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { guarded([this] { printTable(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { guarded([this] { saveExcel(); }); });
    connect(sbCrew, &QToolButton::clicked, this, [this] { guarded([this] { chooseCrew(); }); });
    connect(sbRest, &QToolButton::clicked, this,
            [this] { guarded([this] { chooseRestaurant(); }); });
    // Management mode disables the crew picker, because tableCrew then uses Z001 and crewCondition
    // uses the management crew list.
    connect(rbManagement, &QRadioButton::toggled, this, [this](bool on) {
        edtCrew->setEnabled(!on);
        sbCrew->setEnabled(!on);
    });
    connect(edtNameSearch, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Jumps to the first worker, in record order, whose name starts with the typed text,
        // selecting that worker's first grid row (i * 3). Empty text or an inactive set does
        // nothing.
        if (text.isEmpty() || !cdsGmEtcDetail->isActive())
            return;
        for (int i = 0; i < cdsGmEtcDetail->recordCount(); ++i)
            if (cdsGmEtcDetail->record(i)
                    .value(QStringLiteral("lname"))
                    .toString()
                    .startsWith(text)) {
                dgrdEtc->setCurrentCell(i * 3, colName);
                return;
            }
    });
    // Header labels and colours follow the chosen month.
    connect(period, &PeriodSelector::periodChanged, this, [this] { showDayHeader(); });

    // The print panel floats over the window above the buttons, 20 pixels from the right.
    pnlPrint = new PrintPanel(this);
    pnlPrint->hide();
    pnlPrint->setWindowParts({dgrdEtc, foot, btnAgg, btnExcel});
    connect(pnlPrint, &PrintPanel::opened, this, [this] {
        pnlPrint->adjustSize();
        pnlPrint->move(width() - pnlPrint->width() - 20, btnClose->y() - pnlPrint->height());
        pnlPrint->raise();
    });
    print = new PrintAction(this, pnlPrint);
    // Printing uses report 41010 with the title and arguments built from reportContext.
    print->setReport(QStringLiteral("41010"), QStringLiteral("식대명세"),
                     reports::TfrmGMQ41011::code);
    print->setTitle([this] { return reportTitle(); });
    print->setArguments([this] { return reportContext().arguments(); });

    cdsExcell = new RecordSet(QStringLiteral("cdsExcell"), this);
    cdsGmEtcMast = new RecordSet(QStringLiteral("cdsGmEtcMast"), this);
    // Only the detail set gets a connection and provider, because sendWorker applies its edits
    // back to gmetcdetail.
    cdsGmEtcDetail = new RecordSet(QStringLiteral("cdsGmEtcDetail"), this);
    cdsGmEtcDetail->setConnection(&connection());
    cdsGmEtcDetail->setProviderName(QStringLiteral("dstpGmEtcDetail"));
    // The header is drawn once the period selector holds the session's today.
    showDayHeader();
    site->applySession();
}

// ---- selection -------------------------------------------------------------------------------

TfrmGmEtc::Mode TfrmGmEtc::mode() const
{
    return rbManagement->isChecked() ? Mode::Management : Mode::Crew;
}

void TfrmGmEtc::setMode(Mode m)
{
    (m == Mode::Management ? rbManagement : rbCrew)->setChecked(true);
}

void TfrmGmEtc::setCrew(const QString &code, const QString &name)
{
    // Codes are trimmed before being kept, so padded lookup codes match in queries. The name is
    // kept as given for the report and file name.
    m_crewCode = code.trimmed();
    m_crewName = name;
    edtCrew->setText(m_crewCode);
    lblCrewName->setText(name);
}

void TfrmGmEtc::setRestaurant(const QString &code, const QString &name)
{
    m_restCode = code.trimmed();
    m_restName = name;
    edtRest->setText(m_restCode);
    lblRestName->setText(name);
}

bool TfrmGmEtc::chooseCrew()
{
    // A team can be picked only after a site is chosen; the list holds gmsubconst's gslsucodeup
    // values for that site with their customer names. A cancelled lookup leaves the crew unchanged
    // and returns false.
    if (!site->hasSite()) {
        MsgBox(kChooseSite, kCaption, mbOk);
        return false;
    }
    const auto row =
        CodeLookup(Sql(" select g.gslsucodeup, c.cname "
                       "   from gmsubconst g left outer join customer c "
                       "     on g.member_mid = c.member_mid and g.gslsucodeup = c.ccode "
                       "  where g.member_mid = :mid and g.gsscode = :site "
                       "  group by g.gslsucodeup, c.cname order by g.gslsucodeup, c.cname")
                       .bind(QStringLiteral("mid"), session().memberId)
                       .bind(QStringLiteral("site"), site->siteCode()))
            .show(QStringLiteral("cname"), QStringLiteral("팀명칭"), 160)
            .show(QStringLiteral("gslsucodeup"), QStringLiteral("팀코드"), 70)
            .choose();
    if (!row)
        return false;
    setCrew(row->value(QStringLiteral("gslsucodeup")).toString(),
            row->value(QStringLiteral("cname")).toString());
    return true;
}

bool TfrmGmEtc::chooseRestaurant()
{
    // Any customer of the member can be chosen as the restaurant.
    const auto row = CodeLookup(Sql(" select ccode, cname from customer where member_mid = :mid "
                                    " order by ccode, cname")
                                    .bind(QStringLiteral("mid"), session().memberId))
                         .show(QStringLiteral("cname"), QStringLiteral("식당명"), 160)
                         .show(QStringLiteral("ccode"), QStringLiteral("식당코드"), 70)
                         .choose();
    if (!row)
        return false;
    setRestaurant(row->value(QStringLiteral("ccode")).toString(),
                  row->value(QStringLiteral("cname")).toString());
    return true;
}

QString TfrmGmEtc::tableCrew() const
{
    // In management mode, the master row and every :crew bind use Z001, while detail rows are
    // matched against the whole management crew list.
    return mode() == Mode::Management ? QStringLiteral("Z001") : m_crewCode;
}

QVariantHash TfrmGmEtc::values() const
{
    // month is yyyymm with "01" appended, the key stored in eddate, emdate and wmnal. yyyymm alone
    // is compared with the first six characters of attendance and order dates.
    const QString yyyymm = period->yyyymm();
    return {{QStringLiteral("mid"), session().memberId},
            {QStringLiteral("bu"), session().businessUnitCode},
            {QStringLiteral("site"), site->siteCode()},
            {QStringLiteral("yyyymm"), yyyymm},
            {QStringLiteral("month"), yyyymm + QStringLiteral("01")},
            {QStringLiteral("crew"), tableCrew()},
            {QStringLiteral("rest"), m_restCode}};
}

Sql TfrmGmEtc::bound(const QString &command) const
{
    // Only names the command actually uses are bound, compared case-insensitively. Placeholders
    // outside values(), such as t1 to t3 or value, are left for the caller.
    Sql sql(command);
    const QStringList names = sql.placeholderNames();
    const QVariantHash v = values();
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        if (names.contains(it.key(), Qt::CaseInsensitive))
            sql.bind(it.key(), it.value());
    return sql;
}

QString TfrmGmEtc::crewCondition(const QString &column) const
{
    // Management mode inlines the kManagementCrews codes as a quoted list, while crew mode uses
    // :crew. The spaces on both sides let the text be spliced between other conditions.
    if (mode() == Mode::Management)
        return u' ' + column + QStringLiteral(" in ('") +
               kManagementCrews.join(QStringLiteral("', '")) + QStringLiteral("') ");
    return u' ' + column + QStringLiteral(" = :crew ");
}

// ---- search ----------------------------------------------------------------------------------

bool TfrmGmEtc::search()
{
    // Checks run in order: site, then crew (crew mode only), then restaurant. The first one
    // missing shows its message and nothing is read.
    if (!site->hasSite()) {
        MsgBox(kChooseSite, kCaption, mbOk);
        return false;
    }
    if (mode() == Mode::Crew && m_crewCode.isEmpty()) {
        MsgBox(kChooseCrew, kCaption, mbOk);
        return false;
    }
    if (m_restCode.isEmpty()) {
        MsgBox(kChooseRestaurant, kCaption, mbOk);
        return false;
    }
    // The table is read whether or not the month is closed. The label shows the year and month cut
    // from yyyymm.
    const bool closed = lock->check(site->siteCode(), period->yyyymm());
    lblMonthClosed->setText(closed ? QStringLiteral("%1년 %2월은 마감되어 입력, 수정, 삭제할 수 "
                                                    "없습니다.")
                                         .arg(period->yyyymm().left(4), period->yyyymm().mid(4, 2))
                                   : QString());
    lblMonthClosed->setVisible(closed);
    readTable();
    return true;
}

void TfrmGmEtc::readTable()
{
    // m_searched is the key of the shown table: site, month, mode, crew and restaurant joined by
    // '|'. It is set before reading and only tested for emptiness, which gates aggregation,
    // delete-all, printing and Excel.
    m_searched = site->siteCode() + u'|' + period->yyyymm() + u'|' + QString::number(int(mode())) +
                 u'|' + tableCrew() + u'|' + m_restCode;
    // The master row is found by the single crew code from tableCrew.
    data::OpenRemote(
        connection(), *cdsGmEtcMast, QStringLiteral("dstpGmEtcMast"),
        bound(QStringLiteral(" select * from gmetcmast where member_mid = :mid and emdate = :month "
                             "    and emscode = :site and emrest = :rest and emccode = :crew ")));
    // Each detail row brings the worker, meal, occupation, subcontractor and customer names, plus
    // attendance counts a1 to a31. Attendance unions beiworkday and beoworkday for the month and
    // is grouped per worker number. Rows sort by name and then worker number; this is the grid
    // order and the index that toggleDay and deleteWorker step to.
    const QString detail =
        QStringLiteral(
            " select d.*, l.lname, n.ncet1name, n.ncet2name, n.ncet3name, o.oname, s.suname, "
            "        c.cname, ") +
        attendanceSelect() +
        QStringLiteral(
            "   from gmetcdetail d "
            "   left outer join labor l on l.member_mid = d.member_mid and l.lcomcode = :bu "
            "                          and l.ljuno = d.edjuno "
            "   left outer join nmconf n on n.member_mid = d.member_mid "
            "   left outer join occtype o on o.member_mid = d.member_mid and o.ocode = d.edjocode "
            "   left outer join subconst s on s.site_member_mid = d.member_mid "
            "                             and s.site_scode = d.edscode and s.sucode = d.edjsucode "
            "   left outer join customer c on c.member_mid = d.member_mid and c.ccode = d.edjccode "
            "   left outer join (select j, ") +
        attendanceColumns() +
        QStringLiteral(
            "                      from (select beiwdjuno as j, beiwdnal as nal from beiworkday "
            "                             where member_mid = :mid and beiwdcomcode = :bu "
            "                               and substr(beiwdnal, 1, 6) = :yyyymm "
            "                            union all "
            "                            select beowdjuno, beowdnal from beoworkday "
            "                             where member_mid = :mid and beowdcomcode = :bu "
            "                               and substr(beowdnal, 1, 6) = :yyyymm) x "
            "                     group by j) att on att.j = d.edjuno "
            "  where d.member_mid = :mid and d.eddate = :month and d.edscode = :site "
            "    and d.edrest = :rest and ") +
        crewCondition(QStringLiteral("d.edccode")) + QStringLiteral(" order by l.lname, d.edjuno ");
    data::OpenRemote(connection(), *cdsGmEtcDetail, QStringLiteral("dstpGmEtcDetail"),
                     bound(detail));
    showTable();
    showMaster();
}

void TfrmGmEtc::showDayHeader()
{
    QStringList headers{QStringLiteral("이름"), QStringLiteral("구분")};
    const QStringList labels = dayLabels();
    headers << labels;
    headers << QStringLiteral("계") << QStringLiteral("단가") << QStringLiteral("금액")
            << QStringLiteral("합계") << QStringLiteral("비고");
    dgrdEtc->setHorizontalHeaderLabels(headers);
    // Headers use the text colour, except Sundays (dayOfWeek 7) in red and Saturdays (6) in blue.
    // Days past the month's end, such as 31 in a 30-day month, keep the plain colour.
    const int days = DaysInMonth(period->year(), period->month());
    for (int d = 1; d <= 31; ++d) {
        QTableWidgetItem *h = dgrdEtc->horizontalHeaderItem(colDay1 + d - 1);
        if (!h)
            continue;
        QColor colour = palette().color(QPalette::WindowText);
        if (d <= days) {
            const int dow = QDate(period->year(), period->month(), d).dayOfWeek();
            if (dow == 7)
                colour = Qt::red;
            else if (dow == 6)
                colour = Qt::blue;
        }
        h->setForeground(colour);
    }
}

QStringList TfrmGmEtc::dayLabels() const
{
    // Qt's dayOfWeek runs from 1 (Monday) to 7 (Sunday). Taking it modulo 7 maps Sunday to 0,
    // matching this string, which starts with Sunday; Monday gives index 1.
    static const QString weekdays = QStringLiteral("日月火水木金土");
    QStringList labels;
    const int days = DaysInMonth(period->year(), period->month());
    for (int d = 1; d <= 31; ++d) {
        // Days beyond the month get an empty label, so the list has 31 entries for any month.
        if (d > days) {
            labels << QString();
            continue;
        }
        const int dow = QDate(period->year(), period->month(), d).dayOfWeek() % 7; // Sunday 0
        labels << QString::number(d) + u' ' + weekdays.at(dow);
    }
    return labels;
}

void TfrmGmEtc::showTable()
{
    m_showing = true;
    RecordSet &rs = *cdsGmEtcDetail;
    // An inactive detail set paints an empty grid. Otherwise each record takes three rows, with
    // row i*3+m holding meal m+1.
    const int n = rs.isActive() ? rs.recordCount() : 0;
    dgrdEtc->clearContents();
    dgrdEtc->setRowCount(n * 3);
    auto item = [this](int row, int col, const QString &text, Qt::Alignment align = Qt::AlignLeft) {
        auto *it = new QTableWidgetItem(text);
        it->setTextAlignment(align | Qt::AlignVCenter);
        dgrdEtc->setItem(row, col, it);
        return it;
    };
    for (int i = 0; i < n; ++i) {
        const data::Record r = rs.record(i);
        auto text = [&r](const QString &f) { return r.value(f).toString(); };
        // The name column's three lines show the worker's name, the occupation, and the
        // subcontractor name or, when that is empty, the customer name.
        const QStringList who{text(QStringLiteral("lname")), text(QStringLiteral("oname")),
                              text(QStringLiteral("suname")).isEmpty()
                                  ? text(QStringLiteral("cname"))
                                  : text(QStringLiteral("suname"))};
        // The worker's total adds edkumk1 to edkumk5 and appears only on the first line, next to
        // the remark.
        Decimal workerTotal;
        for (int k = 1; k <= 5; ++k)
            workerTotal += r.fieldByName(QStringLiteral("edkumk%1").arg(k)).asDecimal();
        for (int m = 0; m < 3; ++m) {
            const int row = i * 3 + m;
            item(row, colName, who[m]);
            item(row, colMeal, text(QStringLiteral("ncet%1name").arg(m + 1)));
            const QString flags = flags31(text(QStringLiteral("edwdate%1").arg(m + 1)));
            for (int d = 0; d < 31; ++d) {
                // A day cell shows its flag character unless it is '0', and any other stored
                // character is shown as it is.
                QTableWidgetItem *cell =
                    item(row, colDay1 + d, flags.at(d) == u'0' ? QString() : QString(flags.at(d)),
                         Qt::AlignHCenter);
                // The tint depends on the worker's attendance only, so all three meal lines share
                // it.
                if (r.value(QStringLiteral("a%1").arg(d + 1)).toInt() == 0)
                    cell->setBackground(kNoAttendance);
            }
            item(row, colCount, QString::number(ones(flags)), Qt::AlignRight);
            item(row, colPrice,
                 amountText(r.fieldByName(QStringLiteral("edupr%1").arg(m + 1)).asDecimal()),
                 Qt::AlignRight);
            item(row, colAmount,
                 amountText(r.fieldByName(QStringLiteral("edkumk%1").arg(m + 1)).asDecimal()),
                 Qt::AlignRight);
            item(row, colTotal, m == 0 ? amountText(workerTotal) : QString(), Qt::AlignRight);
            item(row, colRemark, m == 0 ? text(QStringLiteral("edbigo")) : QString());
        }
    }
    m_showing = false;
}

void TfrmGmEtc::showMaster()
{
    m_showing = true;
    RecordSet &m = *cdsGmEtcMast;
    // Without a master row every amount reads as zero and the remarks as empty.
    const bool has = m.isActive() && !m.isEmpty();
    auto dec = [&m, has](const QString &f) {
        return has ? m.fieldByName(f).asDecimal() : Decimal();
    };
    edtAggCnt->setText(QString::number(workerCount()));
    edtEmKumk->setText(amountText(dec(QStringLiteral("emkumk"))));
    edtEmVat->setText(FormatDecimal(dec(QStringLiteral("emvat"))));
    // total is emkumk plus emkumkR1 to emkumkR4 for each row; vat is emvat plus emvatR1 to
    // emvatR4. Example: emkumk 300000 with row sums of 50000, 20000 and 0 gives 370000.
    Decimal total = dec(QStringLiteral("emkumk"));
    Decimal vat = dec(QStringLiteral("emvat"));
    for (int r = 1; r <= 3; ++r) {
        Decimal rowSum, rowVat;
        for (int c = 1; c <= 4; ++c) {
            rowSum += dec(QStringLiteral("emkumk%1%2").arg(r).arg(c));
            rowVat += dec(QStringLiteral("emvat%1%2").arg(r).arg(c));
        }
        // The five boxes of a row show emkumkR1, emvatR1 and emkumkR2 to emkumkR4.
        edtExtra[r - 1][0]->setText(
            amountText(dec(QStringLiteral("emkumk") + QString::number(r) + QStringLiteral("1"))));
        edtExtra[r - 1][1]->setText(
            amountText(dec(QStringLiteral("emvat") + QString::number(r) + QStringLiteral("1"))));
        for (int c = 2; c <= 4; ++c)
            edtExtra[r - 1][c]->setText(
                amountText(dec(QStringLiteral("emkumk%1%2").arg(r).arg(c))));
        edtExtraSum[r - 1][0]->setText(amountText(rowSum));
        edtExtraSum[r - 1][1]->setText(amountText(rowVat));
        edtBigo[r - 1]->setText(has ? m.fieldByName(QStringLiteral("embigo%1").arg(r)).asString()
                                    : QString());
        total += rowSum;
        vat += rowVat;
    }
    edtTotal->setText(FormatDecimal(total));
    edtTotalVat->setText(FormatDecimal(vat));
    m_showing = false;
}

int TfrmGmEtc::workerCount() const
{
    return cdsGmEtcDetail->isActive() ? cdsGmEtcDetail->recordCount() : 0;
}

QString TfrmGmEtc::dayCell(int worker, int meal, int day) const
{
    // worker is 0-based, meal runs 1 to 3 and day 1 to 31. Worker 2, meal 3, day 10 reads row 8,
    // column 11, and a missing item gives an empty string.
    const QTableWidgetItem *it = dgrdEtc->item(worker * 3 + meal - 1, colDay1 + day - 1);
    return it ? it->text() : QString();
}

bool TfrmGmEtc::dayHasAttendance(int worker, int day) const
{
    const QTableWidgetItem *it = dgrdEtc->item(worker * 3, colDay1 + day - 1);
    // Attendance is read back from the tint on the worker's first line.
    return it && it->background().color() != kNoAttendance;
}

Decimal TfrmGmEtc::total() const
{
    // Parses the shown total with commas removed; text that does not parse gives zero.
    return Decimal::fromString(QString(edtTotal->text()).remove(u',')).value_or(Decimal());
}

Decimal TfrmGmEtc::totalVat() const
{
    return Decimal::fromString(QString(edtTotalVat->text()).remove(u',')).value_or(Decimal());
}

// ---- aggregation -----------------------------------------------------------------------------

bool TfrmGmEtc::aggregate(bool breakfast, bool lunch, bool dinner)
{
    // The refusals come in order: read-only window, no meal ticked, nothing searched, and finally
    // the user's answer to the question.
    if (!isEditable())
        return false;
    if (!breakfast && !lunch && !dinner) {
        MsgBox(kTickAMeal, kCaption, mbOk);
        return false;
    }
    if (m_searched.isEmpty() || !cdsGmEtcMast->isActive()) {
        MsgBox(kSearchFirst, kCaption, mbOk);
        return false;
    }
    if (MsgBox(kAggregateQuestion, kAggregateCaption, mbYesNo | mbIconQuestion) != idYes)
        return false;

    const QString tableFilter = QStringLiteral(" member_mid = :mid and eddate = :month "
                                               " and edscode = :site and edrest = :rest and ") +
                                crewCondition(QStringLiteral("edccode"));
    QString crewFilter;
    QString crewExpr;
    if (mode() == Mode::Management) {
        // Management mode takes the workers whose occupation group is in kGroups and writes each
        // one's crew as 'Z00' plus that group, so group '3' becomes Z003. Crew mode takes the
        // workers of :crew; for the crew "####", those in a management group are left out.
        crewFilter = QStringLiteral(" and btrim(coalesce(g.ooption1, '')) in ") + kGroups;
        crewExpr = QStringLiteral("('Z00' || btrim(g.ooption1))::varchar(4)");
    } else {
        crewFilter = QStringLiteral(" and w.wmccode = :crew ");
        // The site's own workers ("####") are those of no management group.
        if (m_crewCode == u"####")
            crewFilter += QStringLiteral(" and btrim(coalesce(g.ooption1, '')) not in ") + kGroups;
        crewExpr = QStringLiteral("cast(:crew as varchar(4))");
    }
    // Inserts one detail row per grouped worker of the month's workmon, skipping occupation ZZZ.
    // Meals 1 to 3 get mealPrice and mealFlags, meals 4 and 5 get zero prices and 31 zeros, and
    // every amount starts at 0 until the next statement.
    QString insert =
        QStringLiteral(
            " insert into gmetcdetail (member_mid, eddate, edscode, edccode, edrest, edjuno, "
            "        edjsucode, edjccode, edjocode, edupr1, edupr2, edupr3, edupr4, edupr5, "
            "        edwdate1, edwdate2, edwdate3, edwdate4, edwdate5, "
            "        edkumk1, edkumk2, edkumk3, edkumk4, edkumk5) "
            " select w.member_mid, cast(:month as varchar(8)), cast(:site as varchar(10)), %1, "
            "        cast(:rest as varchar(4)), w.wmjuno, "
            "        coalesce(w.wmsucode, ''), coalesce(w.wmccode, ''), coalesce(w.wmocode, ''), "
            "        %2, %3, %4, 0, 0, %5, %6, %7, repeat('0', 31), repeat('0', 31), 0, 0, 0, 0, 0 "
            "   from workmon w "
            "   left outer join laboroption o on o.member_mid = w.member_mid and o.lcomcode = :bu "
            "                                and o.ljuno = w.wmjuno "
            "   left outer join nmconf n on n.member_mid = w.member_mid "
            "   left outer join gmocctype g on g.member_mid = w.member_mid and g.ocode = w.wmocode "
            "  where w.member_mid = :mid and w.wmnal = :month and w.wmscode = :site "
            "    and coalesce(w.wmocode, '') <> 'ZZZ' %8 "
            "  group by w.member_mid, w.wmjuno, w.wmsucode, w.wmccode, w.wmocode, g.ooption1 ")
            .arg(crewExpr, mealPrice(1), mealPrice(2), mealPrice(3), mealFlags(1), mealFlags(2),
                 mealFlags(3), crewFilter);
    Sql insertSql = bound(insert);
    // t1 to t3 carry the ticks as '1' or '0'. values() has no such names, so bound left them
    // unbound.
    insertSql.bind(QStringLiteral("t1"), breakfast ? QStringLiteral("1") : QStringLiteral("0"));
    insertSql.bind(QStringLiteral("t2"), lunch ? QStringLiteral("1") : QStringLiteral("0"));
    insertSql.bind(QStringLiteral("t3"), dinner ? QStringLiteral("1") : QStringLiteral("0"));

    // Each amount is the number of '1' days, found as the length lost when the '1's are removed,
    // times the price. 22 days at 8000 give 176000.
    QString amounts = QStringLiteral(" update gmetcdetail set ");
    for (int n = 1; n <= 3; ++n)
        amounts += QStringLiteral("edkumk%1 = (length(edwdate%1) - length(replace(edwdate%1, '1', "
                                  "''))) * coalesce(edupr%1, 0)%2")
                       .arg(n)
                       .arg(n < 3 ? QStringLiteral(", ") : QStringLiteral(" "));
    amounts += QStringLiteral(" where ") + tableFilter;

    // The order matters. The old master and details go, an empty master is inserted, the details
    // are inserted and priced, and the master then takes their sum with 10 percent VAT (1000000
    // gives 100000). The master statements match :crew, the detail ones crewCondition.
    const QList<Sql> commands{
        bound(QStringLiteral(" delete from gmetcmast where member_mid = :mid and emdate = :month "
                             "    and emscode = :site and emccode = :crew and emrest = :rest ")),
        bound(QStringLiteral(" delete from gmetcdetail where ") + tableFilter),
        bound(QStringLiteral(
            " insert into gmetcmast (member_mid, emdate, emscode, emrest, emccode, "
            "        emkumk, emvat) values (:mid, :month, :site, :rest, :crew, 0, 0)")),
        insertSql,
        bound(amounts),
        bound(QStringLiteral(
                  " update gmetcmast set emkumk = t.s, emvat = t.s * 0.1 "
                  "   from (select coalesce(sum(coalesce(edkumk1, 0) + coalesce(edkumk2, 0) "
                  "                + coalesce(edkumk3, 0)), 0) as s from gmetcdetail "
                  "          where ") +
              tableFilter +
              QStringLiteral(") t where member_mid = :mid and emdate = :month and emscode = :site "
                             "   and emccode = :crew and emrest = :rest ")),
    };
    try {
        // One request: the old table goes and the new one comes, or nothing changes.
        data::ExecRemote(connection(), commands, kProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kAggregateCaption, mbOk | mbIconError);
        return false;
    }
    // On success the table is read again from the server before the message.
    readTable();
    MsgBox(kAggregated, kCaption, mbOk);
    return true;
}

// ---- editing ---------------------------------------------------------------------------------

void TfrmGmEtc::onCellDoubleClicked(int row, int column)
{
    // Only day columns react. Row 7, column 5 becomes worker 2, meal 2, day 4.
    if (column < colDay1 || column >= colDay1 + 31)
        return;
    guarded([this, row, column] { toggleDay(row / 3, row % 3 + 1, column - colDay1 + 1); });
}

bool TfrmGmEtc::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dgrdEtc && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is removed, so keypad keys count as unmodified.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const int row = dgrdEtc->currentRow();
        const int column = dgrdEtc->currentColumn();
        // Space or F2 toggles the current day like a double-click. The same cell is selected again
        // if still in range, since toggling reloads the grid. The key is consumed even when
        // nothing toggles.
        if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_F2) && mods == Qt::NoModifier &&
            row >= 0) {
            onCellDoubleClicked(row, column);
            if (row < dgrdEtc->rowCount() && column < dgrdEtc->columnCount())
                dgrdEtc->setCurrentCell(row, column);
            return true;
        }
        if (key->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
            // A key is pressed by mistake more easily than a menu item is chosen: it asks.
            if (actDelete->isEnabled() && row >= 0 &&
                MsgBox(kDeleteWorkerQuestion, kCaption, mbYesNo | mbIconQuestion) == idYes)
                actDelete->trigger();
            // Ctrl+Delete is consumed whether or not the worker is deleted.
            return true;
        }
    }
    return WorkWindow::eventFilter(watched, event);
}

bool TfrmGmEtc::toggleDay(int worker, int meal, int day)
{
    // An out-of-range worker, meal or day, or a read-only window, changes nothing.
    if (!isEditable() || worker < 0 || worker >= workerCount() || meal < 1 || meal > 3 || day < 1 ||
        day > 31)
        return false;
    RecordSet &rs = *cdsGmEtcDetail;
    // The cursor steps from the first record to the worker's index, which matches the grid because
    // both follow the detail set's order.
    rs.first();
    for (int i = 0; i < worker; ++i)
        rs.next();
    QString flags = flags31(rs.fieldByName(QStringLiteral("edwdate%1").arg(meal)).asString());
    // The day flips from '0' to '1'; a '1' or any other character becomes '0'.
    flags[day - 1] = flags.at(day - 1) == u'0' ? u'1' : u'0';
    rs.edit();
    rs.fieldByName(QStringLiteral("edwdate%1").arg(meal)).setAsString(flags);
    // All three meal amounts are recomputed as ticked days times price, so 11 days at 7000 give
    // 77000. edkumk4 and edkumk5 are left as they are.
    for (int n = 1; n <= 3; ++n) {
        const QString f = flags31(rs.fieldByName(QStringLiteral("edwdate%1").arg(n)).asString());
        rs.fieldByName(QStringLiteral("edkumk%1").arg(n))
            .setAsDecimal(Decimal(ones(f)) *
                          rs.fieldByName(QStringLiteral("edupr%1").arg(n)).asDecimal());
    }
    rs.post();
    return sendWorker();
}

bool TfrmGmEtc::deleteWorker(int worker)
{
    // The record is deleted locally and then sent in the same way as a toggle.
    if (!isEditable() || worker < 0 || worker >= workerCount())
        return false;
    RecordSet &rs = *cdsGmEtcDetail;
    rs.first();
    for (int i = 0; i < worker; ++i)
        rs.next();
    rs.deleteRecord();
    return sendWorker();
}

bool TfrmGmEtc::sendWorker()
{
    RecordSet &rs = *cdsGmEtcDetail;
    try {
        // Pending changes go to gmetcdetail, with rows found by kDetailKeys. On a failed row or a
        // remote error, the local changes are cancelled and the grid repainted from the restored
        // set. The message is the first failure's text (empty if none is given) or the error text.
        const data::ApplyResult result =
            rs.applyUpdates(connection(), QStringLiteral("gmetcdetail"), kDetailKeys);
        if (!result.ok()) {
            const data::ApplyRowResult *f = result.firstFailure();
            rs.cancelUpdates();
            MsgBox(f ? f->error.message : QString(), kCaption, mbOk | mbIconError);
            showTable();
            return false;
        }
    } catch (const data::RemoteError &e) {
        rs.cancelUpdates();
        showTable();
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return false;
    }
    // After a successful send, the master totals are recomputed on the server and the whole table
    // is read again.
    updateMasterTotals();
    readTable();
    return true;
}

void TfrmGmEtc::updateMasterTotals()
{
    // Details are matched by crewCondition and the master row by :crew. Example: details summing
    // 500000 with a stored emvat of 30000 give emkumk 500000 and emvat 50000.
    const QString filter = QStringLiteral(" member_mid = :mid and eddate = :month "
                                          " and edscode = :site and edrest = :rest and ") +
                           crewCondition(QStringLiteral("edccode"));
    // A VAT set to 0 by the user stays 0; without worker rows both become 0.
    data::ExecRemote(
        connection(),
        bound(QStringLiteral(
                  " update gmetcmast set emkumk = t.s, "
                  "        emvat = case when t.n = 0 then 0 "
                  "                     when coalesce(emvat, 0) > 0 then t.s * 0.1 else emvat end "
                  "   from (select count(*) as n, coalesce(sum(coalesce(edkumk1, 0) + "
                  "                coalesce(edkumk2, 0) + coalesce(edkumk3, 0)), 0) as s "
                  "           from gmetcdetail where ") +
              filter +
              QStringLiteral(") t where member_mid = :mid and emdate = :month and emscode = :site "
                             "   and emccode = :crew and emrest = :rest ")),
        kProvider);
}

bool TfrmGmEtc::deleteAll()
{
    // Needs a searched table and the user's confirmation. The detail rows of the crew condition
    // and the master row go in one request, and then the table is read again.
    if (!isEditable() || m_searched.isEmpty())
        return false;
    if (MsgBox(kDeleteAllQuestion, QStringLiteral("전체삭제"), mbYesNo | mbIconQuestion) != idYes)
        return false;
    const QList<Sql> commands{
        bound(QStringLiteral(" delete from gmetcdetail where member_mid = :mid and eddate = :month "
                             "    and edscode = :site and edrest = :rest and ") +
              crewCondition(QStringLiteral("edccode"))),
        bound(QStringLiteral(" delete from gmetcmast where member_mid = :mid and emdate = :month "
                             "    and emscode = :site and emccode = :crew and emrest = :rest ")),
    };
    try {
        data::ExecRemote(connection(), commands, kProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return false;
    }
    readTable();
    return true;
}

bool TfrmGmEtc::setExtra(const QString &field, const QString &text)
{
    // Only the master's own amount and remark columns, named by the window.
    static const QRegularExpression allowed(
        QStringLiteral("^(emvat|emkumk[1-3][1-4]|emvat[1-3][1-4]|embigo[1-3])$"));
    // The field name is written into the SQL text, so only names matching the pattern reach it. A
    // read-only window or a missing master row also stops the update.
    if (!allowed.match(field).hasMatch() || !isEditable() || !cdsGmEtcMast->isActive() ||
        cdsGmEtcMast->isEmpty())
        return false;
    Sql sql =
        bound(QStringLiteral(" update gmetcmast set ") + field +
              QStringLiteral(" = :value where member_mid = :mid and emdate = :month "
                             "   and emscode = :site and emccode = :crew and emrest = :rest "));
    // Remarks are bound as text. Amounts are parsed with commas and outer spaces removed, and text
    // that does not parse is stored as 0.
    if (field.startsWith(u"embigo"))
        sql.bind(QStringLiteral("value"), text);
    else
        sql.bind(
            QStringLiteral("value"),
            QVariant::fromValue(
                Decimal::fromString(QString(text).remove(u',').trimmed()).value_or(Decimal())));
    try {
        data::ExecRemote(connection(), sql, kProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        // After an error the whole table is read again, so the boxes show the stored values.
        readTable();
        return false;
    }
    // On success only the master is read again and the footer repainted.
    data::OpenRemote(
        connection(), *cdsGmEtcMast, QStringLiteral("dstpGmEtcMast"),
        bound(QStringLiteral(" select * from gmetcmast where member_mid = :mid and emdate = :month "
                             "    and emscode = :site and emrest = :rest and emccode = :crew ")));
    showMaster();
    return true;
}

// ---- print ---------------------------------------------------------------------------------

QString TfrmGmEtc::reportTitle() const
{
    return reports::TfrmGMQ41011::title(period->year(), period->month());
}

reports::GMQ41011Context TfrmGmEtc::reportContext() const
{
    reports::GMQ41011Context c;
    c.siteCode = site->siteCode();
    c.siteName = site->siteName();
    // The crew shows as 관리 in management mode.
    c.crewName = mode() == Mode::Management ? QStringLiteral("관리") : m_crewName;
    c.restaurantName = m_restName;
    c.year = period->year();
    c.month = period->month();
    c.rows = ReportRowsOf(*cdsGmEtcDetail);
    c.workers = workerCount();
    const RecordSet &m = *cdsGmEtcMast;
    const bool has = m.isActive() && !m.isEmpty();
    auto dec = [&m, has](const QString &f) {
        return has ? m.fieldByName(f).asDecimal() : Decimal();
    };
    c.emkumk = dec(QStringLiteral("emkumk"));
    c.emvat = dec(QStringLiteral("emvat"));
    // extra[r][0] to [4] mirror the footer boxes, and [5] and [6] the row sums. total and totalVat
    // add them in the same way as showMaster.
    c.total = c.emkumk;
    c.totalVat = c.emvat;
    for (int r = 0; r < 3; ++r) {
        const QString n = QString::number(r + 1);
        c.extra[r][0] = dec(QStringLiteral("emkumk") + n + u'1');
        c.extra[r][1] = dec(QStringLiteral("emvat") + n + u'1');
        for (int k = 2; k <= 4; ++k)
            c.extra[r][k] = dec(QStringLiteral("emkumk") + n + QString::number(k));
        for (int k = 1; k <= 4; ++k) {
            c.extra[r][5] += dec(QStringLiteral("emkumk") + n + QString::number(k));
            c.extra[r][6] += dec(QStringLiteral("emvat") + n + QString::number(k));
        }
        c.extraRemark[r] = has ? m.fieldByName(QStringLiteral("embigo") + n).asString() : QString();
        c.total += c.extra[r][5];
        c.totalVat += c.extra[r][6];
    }
    return c;
}

bool TfrmGmEtc::printTable()
{
    // Needs a searched table with a master row. The panel gets the detail set and the connection
    // before the report runs.
    if (m_searched.isEmpty() || !cdsGmEtcMast->isActive() || cdsGmEtcMast->isEmpty()) {
        MsgBox(kChooseTable, kCaption, mbOk);
        return false;
    }
    pnlPrint->setDataSet(cdsGmEtcDetail);
    pnlPrint->setConnection(&connection(), session().memberId);
    return print->run();
}

// ---- spreadsheet -----------------------------------------------------------------------------

QString TfrmGmEtc::excelBaseName() const
{
    // The name is the site name, an underscore, the year and 년, the month padded to two digits (3
    // becomes 03), 월_식대관리, and the crew in parentheses or " (관리)". It ends with " - " and the
    // restaurant.
    const QString crew =
        mode() == Mode::Management ? QStringLiteral(" (관리)") : u'(' + m_crewName + u')';
    return site->siteName() + u'_' + QString::number(period->year()) + QStringLiteral("년 ") +
           QStringLiteral("%1").arg(period->month(), 2, 10, QChar(u'0')) +
           QStringLiteral("월_식대관리") + crew + QStringLiteral(" - ") + m_restName;
}

void TfrmGmEtc::fillExcelRows()
{
    // A set of its own every time: the rows of the table on screen now.
    delete cdsExcell;
    cdsExcell = new RecordSet(QStringLiteral("cdsExcell"), this);
    RecordSet &x = *cdsExcell;
    {
        x.addField(QStringLiteral("gkey"), data::FieldType::Text);
        x.addField(QStringLiteral("gname"), data::FieldType::Text);
        x.addField(QStringLiteral("gmeal"), data::FieldType::Text);
        for (int d = 1; d <= 31; ++d)
            x.addField(QStringLiteral("d%1").arg(d), data::FieldType::Text);
        x.addField(QStringLiteral("gcnt"), data::FieldType::Numeric);
        x.addField(QStringLiteral("gupr"), data::FieldType::Numeric);
        x.addField(QStringLiteral("gkumk"), data::FieldType::Numeric);
        x.addField(QStringLiteral("gtot"), data::FieldType::Numeric);
        x.addField(QStringLiteral("gbigo"), data::FieldType::Text);
        // Days without attendance, for the tint: "1" at such a day.
        x.addField(QStringLiteral("gtint"), data::FieldType::Text);
    }
    x.createDataSet();
    RecordSet &rs = *cdsGmEtcDetail;
    // Each worker gives three rows keyed by the worker's index, padded to six digits, plus the
    // meal number, so worker 12, meal 2 is "0000122". The keys keep worker and meal order.
    for (int i = 0; i < rs.recordCount(); ++i) {
        const data::Record r = rs.record(i);
        auto text = [&r](const QString &f) { return r.value(f).toString(); };
        QString tint;
        // gtint has '1' on each day without attendance and is copied onto all three rows.
        for (int d = 1; d <= 31; ++d)
            tint += r.value(QStringLiteral("a%1").arg(d)).toInt() == 0 ? u'1' : u'0';
        Decimal total;
        for (int k = 1; k <= 5; ++k)
            total += r.fieldByName(QStringLiteral("edkumk%1").arg(k)).asDecimal();
        const QStringList who{text(QStringLiteral("lname")), text(QStringLiteral("oname")),
                              text(QStringLiteral("suname")).isEmpty()
                                  ? text(QStringLiteral("cname"))
                                  : text(QStringLiteral("suname"))};
        for (int m = 1; m <= 3; ++m) {
            x.append();
            x.fieldByName(QStringLiteral("gkey"))
                .setAsString(QStringLiteral("%1%2").arg(i, 6, 10, QChar(u'0')).arg(m));
            x.fieldByName(QStringLiteral("gname")).setAsString(who[m - 1]);
            x.fieldByName(QStringLiteral("gmeal"))
                .setAsString(text(QStringLiteral("ncet%1name").arg(m)));
            const QString flags = flags31(text(QStringLiteral("edwdate%1").arg(m)));
            for (int d = 0; d < 31; ++d)
                x.fieldByName(QStringLiteral("d%1").arg(d + 1))
                    .setAsString(flags.at(d) == u'0' ? QString() : QString(flags.at(d)));
            x.fieldByName(QStringLiteral("gcnt")).setAsInteger(ones(flags));
            x.fieldByName(QStringLiteral("gupr"))
                .setAsDecimal(r.fieldByName(QStringLiteral("edupr%1").arg(m)).asDecimal());
            x.fieldByName(QStringLiteral("gkumk"))
                .setAsDecimal(r.fieldByName(QStringLiteral("edkumk%1").arg(m)).asDecimal());
            // The worker's total and remark go on the first row only, as on screen.
            if (m == 1) {
                x.fieldByName(QStringLiteral("gtot")).setAsDecimal(total);
                x.fieldByName(QStringLiteral("gbigo")).setAsString(text(QStringLiteral("edbigo")));
            }
            x.fieldByName(QStringLiteral("gtint")).setAsString(tint);
            x.post();
        }
    }
    // The summary rows after the workers, keyed so that they sort last.
    auto summary = [&x](int n, const QString &name, const QStringList &cells) {
        x.append();
        // Summary keys are a run of Z's followed by 1 to 6, so they follow every worker key.
        x.fieldByName(QStringLiteral("gkey")).setAsString(QStringLiteral("ZZZZZZZZZZZZZ%1").arg(n));
        x.fieldByName(QStringLiteral("gname")).setAsString(name);
        // Cells fill d1 onwards, at most 31. The footer texts are copied as shown, commas
        // included.
        for (int c = 0; c < cells.size() && c < 31; ++c)
            x.fieldByName(QStringLiteral("d%1").arg(c + 1)).setAsString(cells[c]);
        x.post();
    };
    // The summary rows are the subtotal, a row of headings, the three extra-cost rows and the
    // total.
    summary(1, QStringLiteral("소계"),
            {QStringLiteral("인원"), edtAggCnt->text(), QStringLiteral("금액"), edtEmKumk->text(),
             QStringLiteral("부가세"), edtEmVat->text()});
    summary(2, QString(),
            {QStringLiteral("식당"), QStringLiteral("부가세"), QStringLiteral("법인카드"),
             QStringLiteral("개인카드"), QStringLiteral("현금"), QStringLiteral("금액계"),
             QStringLiteral("부가세계"), QStringLiteral("비고")});
    const QStringList extras{QStringLiteral("회식"), QStringLiteral("간식"),
                             QStringLiteral("식대")};
    for (int r = 0; r < 3; ++r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << edtExtra[r][c]->text();
        cells << edtExtraSum[r][0]->text() << edtExtraSum[r][1]->text() << edtBigo[r]->text();
        summary(3 + r, extras[r], cells);
    }
    summary(6, QStringLiteral("합계"), {edtTotal->text(), edtTotalVat->text()});
    // The cursor is left on the first row.
    x.first();
}

bool TfrmGmEtc::saveExcel()
{
    // Needs a searched table with a master row and at least one worker.
    if (m_searched.isEmpty() || !cdsGmEtcMast->isActive() || cdsGmEtcMast->isEmpty()) {
        MsgBox(kChooseTable, kCaption, mbOk);
        return false;
    }
    if (workerCount() == 0) {
        MsgBox(kNothingToWrite, kCaption, mbOk);
        return false;
    }
    // The export set is rebuilt from the detail set before the sheet is bound to it.
    fillExcelRows();
    RecordSetGrid sheet;
    QList<GridColumn> columns{GridColumn::of(QStringLiteral("gname"), QStringLiteral("이름"), 90),
                              GridColumn::of(QStringLiteral("gmeal"), QStringLiteral("구분"), 50)};
    const QStringList labels = dayLabels();
    for (int d = 1; d <= 31; ++d)
        // Days after the month's last one keep their column, titled blank.
        columns << GridColumn::of(QStringLiteral("d%1").arg(d),
                                  labels[d - 1].isEmpty() ? QStringLiteral(" ") : labels[d - 1],
                                  40);
    columns << GridColumn::of(QStringLiteral("gcnt"), QStringLiteral("계"), 40)
            << GridColumn::of(QStringLiteral("gupr"), QStringLiteral("단가"), 70)
            << GridColumn::of(QStringLiteral("gkumk"), QStringLiteral("금액"), 90)
            << GridColumn::of(QStringLiteral("gtot"), QStringLiteral("합계"), 90)
            << GridColumn::of(QStringLiteral("gbigo"), QStringLiteral("비고"), 150);
    sheet.setColumns(columns);
    sheet.setRecordSet(cdsExcell);
    // The sheet's numbers use the same amount mask as the screen.
    for (const char *f : {"gcnt", "gupr", "gkumk", "gtot"})
        cdsExcell->fieldByName(QString::fromLatin1(f)).setDisplayFormat(kAmount);
    // Day cells of days without attendance are tinted, as on screen.
    sheet.setRowPainter(
        [](const data::Record &row, const GridColumn &column, GridCellStyle &style) {
            const QString f = column.fieldName;
            // Only d1 to d31 are tinted; other field names either don't start with 'd' or are
            // longer than three characters.
            if (!f.startsWith(u'd') || f.size() > 3)
                return;
            const int day = f.mid(1).toInt();
            const QString tint = row.value(QStringLiteral("gtint")).toString();
            if (day >= 1 && day <= tint.size() && tint.at(day - 1) == u'1')
                style.background = kNoAttendance;
        });
    SaveGridOptions options;
    // cellColours carries the tints into the file.
    options.cellColours = true;
    return SaveGridToExcel(&sheet, excelBaseName(), options);
}

} // namespace qx::modules
