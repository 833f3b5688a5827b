/*
 * Builds and runs a report window with a filter bar, a read-only record-set grid, total boxes
 * under the grid and print/spreadsheet buttons. The constructor lays out the fixed frame. A
 * derived window then calls the optional setters (PM/team filter, date filter, orders, search
 * box), then setList, then addTotal, print, Excel and editable columns, and finally start.
 * Searching checks the filter and binds the filter values into the window's SQL. It reads the
 * rows, applies the display formats and fills the totals, then records the filter text in the
 * stale-filter check so that print and Excel can tell when the screen has changed since.
 */
#include "ReportListWindow.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "GridKeys.h"
#include "PeriodSelector.h"
#include "PrintPanel.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// The PMs and the team leaders of the member's sites, by id.
const char *const kPmLookup = " select puid, puname  from site s, puser p "
                              " where s.member_mid = :mid "
                              "   and s.member_mid = p.member_mid "
                              "   and s.spm = p.puid "
                              "   and coalesce(s.spm,'') <> '' "
                              " group by puid, puname "
                              " order by puid, puname ";
// GROUP BY turns several sites that share one team leader into a single lookup row. The coalesce
// test drops sites whose team code is null or blank.
const char *const kTeamLookup = " select puid, puname  from sitenote s, puser p "
                                " where s.member_mid = :mid "
                                "   and s.member_mid = p.member_mid "
                                "   and s.nteam = p.puid "
                                "   and coalesce(s.nteam,'') <> '' "
                                " group by puid, puname "
                                " order by puid, puname ";

QLineEdit *codeBox(const QString &name, QWidget *parent)
{
    // Read-only, so a code reaches the box only through the "..." lookup or setPm/setTeam, never
    // by typing.
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFixedWidth(80);
    WorkWindow::setCodeInput(box);
    return box;
}

QLabel *nameLabel(const QString &name, QWidget *parent)
{
    // The sunken panel frame makes the read-only name read as a field beside its code box.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(110);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

QToolButton *toolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    return button;
}

} // namespace

ReportListWindow::ReportListWindow(WorkContext &context, const QString &windowClass,
                                   QWidget *parent)
    : WorkWindow(context, windowClass, parent)
{
    // Runs before the derived constructor, so every setter it calls can rely on pnlTop, the
    // layouts, period, pnlTotal, pnlButtons and pnlPrint already existing.
    buildFrame();
}

ReportListWindow::~ReportListWindow() = default;

void ReportListWindow::buildFrame()
{
    m_layout = new QVBoxLayout(this);
    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_filterLayout = new QHBoxLayout(pnlTop);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    lblPeriod = new QLabel(QStringLiteral("작업년월"), pnlTop);
    m_filterLayout->addWidget(lblPeriod);
    period = new PeriodSelector(pnlTop);
    // The period starts at the session's working date rather than the machine clock.
    period->setFromSessionToday(session().today);
    m_filterLayout->addWidget(period);
    // The stretch and btnExe stay the last two items of the filter layout; the later setters
    // insert at count() - 2 to land before them.
    m_filterLayout->addStretch();
    btnExe = new QPushButton(QStringLiteral("조회"), pnlTop);
    btnExe->setObjectName(QStringLiteral("btnExe"));
    m_filterLayout->addWidget(btnExe);
    connect(btnExe, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    m_layout->addWidget(pnlTop);

    pnlTotal = new QFrame(this);
    pnlTotal->setObjectName(QStringLiteral("pnlTotal"));
    m_totalsLayout = new QHBoxLayout(pnlTotal);
    m_totalsLayout->setContentsMargins(0, 0, 0, 0);

    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    btnPrint = new QPushButton(QStringLiteral("출력"), pnlButtons);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnExcel = new QPushButton(QStringLiteral("엑셀저장"), pnlButtons);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnClose = new QPushButton(QStringLiteral("작업종료"), pnlButtons);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnPrint, btnExcel, btnClose})
        buttons->addWidget(b);
    connect(btnPrint, &QPushButton::clicked, this, [this] { guarded([this] { printList(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { guarded([this] { excelList(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        // Inside an MDI area, closing the subwindow closes its frame as well; a free-standing
        // window closes itself.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });

    // Output of another filter than the one on screen searches first.
    stale = new StaleFilterCheck(
        this, [this] { return filterText(); }, [this] { search(); });

    pnlPrint = new PrintPanel(this);
    pnlPrint->hide();
    // Each time the panel opens it is sized to its content and placed 20 px from the right edge,
    // with its bottom on the top of the button row. raise() keeps it above the grid.
    connect(pnlPrint, &PrintPanel::opened, this, [this] {
        pnlPrint->adjustSize();
        pnlPrint->move(width() - pnlPrint->width() - 20, pnlButtons->y() - pnlPrint->height());
        pnlPrint->raise();
    });
}

void ReportListWindow::setPmTeamFilter()
{
    // With the layout [label, period, stretch, btnExe], count() - 2 is 2, so this group goes right
    // after the period and before the stretch.
    auto *gubun = new QWidget(pnlTop);
    auto *layout = new QHBoxLayout(gubun);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("구분"), gubun));
    rbAll = new QRadioButton(QStringLiteral("전체"), gubun);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbPm = new QRadioButton(QStringLiteral("PM"), gubun);
    rbPm->setObjectName(QStringLiteral("rbPm"));
    rbTeam = new QRadioButton(QStringLiteral("팀"), gubun);
    rbTeam->setObjectName(QStringLiteral("rbTeam"));
    auto *kinds = new QButtonGroup(gubun);
    for (QRadioButton *rb : {rbAll, rbPm, rbTeam}) {
        kinds->addButton(rb);
        layout->addWidget(rb);
    }
    // "전체" starts checked, so a fresh window searches without asking for a PM or team.
    rbAll->setChecked(true);

    pnlPm = new QWidget(gubun);
    auto *pm = new QHBoxLayout(pnlPm);
    pm->setContentsMargins(0, 0, 0, 0);
    pm->addWidget(new QLabel(QStringLiteral("PM"), pnlPm));
    edtPm = codeBox(QStringLiteral("edtPm"), pnlPm);
    sbPm = toolButton(QStringLiteral("sbPm"), QStringLiteral("..."), pnlPm);
    lblPmName = nameLabel(QStringLiteral("lblPmName"), pnlPm);
    pm->addWidget(edtPm);
    pm->addWidget(sbPm);
    pm->addWidget(lblPmName);
    layout->addWidget(pnlPm);

    pnlTeam = new QWidget(gubun);
    auto *team = new QHBoxLayout(pnlTeam);
    team->setContentsMargins(0, 0, 0, 0);
    team->addWidget(new QLabel(QStringLiteral("팀"), pnlTeam));
    edtTeam = codeBox(QStringLiteral("edtTeam"), pnlTeam);
    sbTeam = toolButton(QStringLiteral("sbTeam"), QStringLiteral("..."), pnlTeam);
    lblTeamName = nameLabel(QStringLiteral("lblTeamName"), pnlTeam);
    sbTeamClear = toolButton(QStringLiteral("sbTeamClear"), QStringLiteral("X"), pnlTeam);
    team->addWidget(edtTeam);
    team->addWidget(sbTeam);
    team->addWidget(lblTeamName);
    team->addWidget(sbTeamClear);
    layout->addWidget(pnlTeam);
    m_filterLayout->insertWidget(m_filterLayout->count() - 2, gubun);

    connect(kinds, &QButtonGroup::buttonClicked, this, [this] { showKind(); });
    connect(sbPm, &QToolButton::clicked, this, [this] { guarded([this] { choosePm(); }); });
    connect(sbTeam, &QToolButton::clicked, this, [this] { guarded([this] { chooseTeam(); }); });
    // The X button clears only the team; the PM has no clear button.
    connect(sbTeamClear, &QToolButton::clicked, this, [this] { setTeam({}, {}); });
    // Applies the initial "전체" state, hiding both the PM and team panels.
    showKind();
}

void ReportListWindow::setDateFilter(const QString &caption)
{
    lblPeriod->setText(caption);
    // The period selector is hidden rather than deleted: filterValues still reads
    // period->yyyymm(), and the date box is inserted relative to its position.
    period->hide();
    edtDate = new QDateEdit(pnlTop);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    edtDate->setCalendarPopup(true);
    const QDate today = QDate::fromString(session().today, QStringLiteral("yyyyMMdd"));
    // An unparsable session date falls back to the machine's current date.
    edtDate->setDate(today.isValid() ? today : QDate::currentDate());
    m_filterLayout->insertWidget(m_filterLayout->indexOf(period) + 1, edtDate);
}

QString ReportListWindow::dayText() const
{
    return edtDate ? edtDate->date().toString(QStringLiteral("yyyyMMdd")) : QString();
}

void ReportListWindow::showKind()
{
    // Without setPmTeamFilter the panels do not exist, so this does nothing.
    if (!rbAll)
        return;
    // "PM" shows the PM and the team; "팀" the team only; "전체" neither.
    pnlPm->setVisible(kind() == Kind::Pm);
    // The team panel shows for both PM and team, so a PM search can also be narrowed by a team
    // (see siteConditions).
    pnlTeam->setVisible(kind() != Kind::All);
}

void ReportListWindow::setOrders(const QList<ListOrder> &orders)
{
    m_orders = orders;
    auto *label = new QLabel(QStringLiteral("순서"), pnlTop);
    cbOrder = new QComboBox(pnlTop);
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    for (const ListOrder &order : orders)
        cbOrder->addItem(order.text);
    // Both inserts use count() - 2, so the label and then the combo keep their order before the
    // stretch and btnExe.
    m_filterLayout->insertWidget(m_filterLayout->count() - 2, label);
    m_filterLayout->insertWidget(m_filterLayout->count() - 2, cbOrder);
    // Changing the order only re-sorts rows already read; setOrder does not query again.
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
}

void ReportListWindow::setSearchBox()
{
    edtSearch = new QLineEdit(pnlTop);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setFixedWidth(100);
    // Placed right after cbOrder, so setOrders must have run first.
    m_filterLayout->insertWidget(m_filterLayout->indexOf(cbOrder) + 1, edtSearch);
    connect(edtSearch, &QLineEdit::textEdited, this, [this](const QString &t) { findNearest(t); });
    // This connection runs alongside the one from setOrders, so switching the order both re-sorts
    // and resets the search text.
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this] {
        edtSearch->clear();
        edtSearch->setFocus();
    });
}

void ReportListWindow::findNearest(const QString &text)
{
    // Nothing to search when no rows are loaded, the text is empty, or there is no order combo.
    if (!list || !list->isActive() || list->isEmpty() || text.isEmpty() || !cbOrder)
        return;
    const int index = cbOrder->currentIndex();
    if (index < 0 || index >= m_orders.size())
        return;
    // Only the first key of the order's sortFields is used; for "scode;sname" the key is "scode".
    const QString key = m_orders.at(index).sortFields.section(u';', 0, 0).trimmed();
    if (!list->findField(key).isValid())
        return;
    int after = -1;
    // The scan runs in the current row order and does not assume the rows are sorted by the key.
    // The first case-insensitive prefix match wins.
    for (int r = 0; r < list->recordCount(); ++r) {
        const QString value = list->record(r).value(key).toString();
        if (value.startsWith(text, Qt::CaseInsensitive)) {
            list->setRecNo(r + 1);
            return;
        }
        // This remembers the first row whose value sorts after the text. With values "A10", "B20",
        // "C30" and text "B5", there is no prefix match; "B20" < "B5" but "C30" > "B5", so after =
        // 2.
        if (after < 0 && value.compare(text, Qt::CaseInsensitive) > 0)
            after = r;
    }
    // setRecNo is passed a 1-based number (r + 1). If no row sorts after the text, the cursor goes
    // to the last row.
    list->setRecNo((after < 0 ? list->recordCount() - 1 : after) + 1);
}

void ReportListWindow::setList(const ReportListColumns &definition,
                               std::function<data::Sql()> command)
{
    // The definition is kept so search, showTotals and setExcel can reach its provider, formats
    // and text columns later.
    m_list = definition;
    m_command = std::move(command);
    list = new RecordSet(definition.recordSet, this);
    list->setProviderName(definition.provider);
    list->setConnection(&connection());
    grid = new RecordSetGrid(this);
    grid->setObjectName(definition.grid);
    grid->setColumns(definition.columns);
    grid->setRecordSet(list);
    grid->setReadOnly(true);
    if (definition.titleHeight > 0)
        grid->setTitleHeight(definition.titleHeight);
    // Every title whole: the grid is never narrower than its columns.
    grid->setMinimumWidth(grid->widthForColumns());
    m_layout->addWidget(grid, 1);
    // The total boxes and buttons are added after the grid, so the grid, with stretch 1, takes all
    // the spare height between the filter bar and them.
    m_layout->addWidget(pnlTotal);
    m_layout->addWidget(pnlButtons);
    // These are the window's parts handed to the print panel, together with the record set it
    // prints from.
    pnlPrint->setWindowParts({pnlTop, grid, pnlButtons});
    pnlPrint->setDataSet(list);
}

QLabel *ReportListWindow::addTotalCaption(const QString &caption)
{
    // Only one caption is kept; a second call would leave the first label in the layout but out of
    // alignment.
    m_totalCaption = new QLabel(caption, pnlTotal);
    m_totalsLayout->addWidget(m_totalCaption);
    return m_totalCaption;
}

void ReportListWindow::alignTotals()
{
    // Each box under its column: the caption takes the room left of the first one.
    if (m_totals.isEmpty() || !grid)
        return;
    // The x offset of the first total's column inside the grid is its frame, plus the row header,
    // plus the widths of the visible columns before it. For example, a 1 px frame, a 20 px header
    // and columns of 80 and 120 give left = 221.
    int left = grid->frameWidth() + grid->verticalHeader()->width();
    const int first = grid->modelColumnOf(m_totals.first().second);
    for (int column : grid->visibleColumnsInScreenOrder()) {
        if (column == first)
            break;
        left += grid->columnWidth(column);
    }
    if (m_totalCaption)
        m_totalCaption->setFixedWidth(std::max(0, left - m_totalsLayout->spacing()));
    for (const auto &[box, field] : std::as_const(m_totals)) {
        const int width = grid->columnWidth(grid->modelColumnOf(field));
        // Never narrower than the largest total, even under a narrow column.
        box->setFixedWidth(std::max(
            width, box->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999")) + 12));
    }
    // The boxes wider than their columns add up: the window is never so narrow that one box
    // covers the next.
    pnlTotal->setMinimumWidth(m_totalsLayout->minimumSize().width());
    // Grows an MDI subwindow that has become narrower than its contents need; it is never shrunk.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        const int needed = sub->minimumSizeHint().width();
        if (sub->width() < needed)
            sub->resize(needed, sub->height());
    }
}

QLineEdit *ReportListWindow::addTotal(const QString &objectName, const QString &field)
{
    // Reads the grid's column widths, so it must follow setList.
    auto *box = new QLineEdit(pnlTotal);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    // Under its column, as wide, and never narrower than the largest total.
    int width = grid->columnWidth(grid->modelColumnOf(field));
    width = std::max(width,
                     box->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999")) + 12);
    box->setFixedWidth(width);
    m_totalsLayout->addWidget(box);
    // The pairs keep insertion order, and alignTotals treats the first pair's field as the left
    // edge of the totals row.
    m_totals.append({box, field});
    return box;
}

void ReportListWindow::setPrint(const QString &optionsCode, const QString &defaultTitle,
                                const QString &reportCode, std::function<QString()> title,
                                std::function<reports::ReportArguments()> arguments)
{
    // The stale check is shared, so print compares the filter on screen with the one last
    // searched.
    print = new PrintAction(this, pnlPrint);
    print->setReport(optionsCode, defaultTitle, reportCode);
    print->setTitle(std::move(title));
    print->setArguments(std::move(arguments));
    print->setStaleCheck(stale);
}

void ReportListWindow::setExcel(std::function<QString()> baseName)
{
    excel = new ExcelAction(this, grid, std::move(baseName));
    excel->setStaleCheck(stale);
    // The list is copied into the lambda, so later changes to m_list do not affect the format
    // callback.
    const QStringList textColumns = m_list.textColumns;
    excel->setFormatColumns([textColumns](QList<ExcelColumn> &columns) {
        for (ExcelColumn &c : columns)
            if (textColumns.contains(c.fieldName, Qt::CaseInsensitive))
                c.asText = true;
    });
}

void ReportListWindow::setEditableColumns(const QStringList &fields,
                                          std::function<void(RecordSet &row)> write)
{
    QList<GridColumn> columns = grid->columns();
    for (GridColumn &c : columns)
        c.readOnly = !fields.contains(c.fieldName, Qt::CaseInsensitive);
    grid->setColumns(columns);
    // m_list keeps the updated columns so it matches the grid.
    m_list.columns = columns;
    grid->setEditAfterEnter(true);
    bindEditable(grid);
    // The rows are the statement's: none is added or deleted here.
    list->setOnNewRecord([](RecordSet &) { throw data::Abort(); });
    list->setBeforeDelete([](RecordSet &) { throw data::Abort(); });
    // The caller's write runs before the post; if it throws data::Abort, the row stays in edit.
    list->setBeforePost([write = std::move(write)](RecordSet &rs) { write(rs); });
    // What was written is the stored row now: nothing stays waiting in the record set.
    list->setAfterPost([](RecordSet &rs) { rs.mergeChangeLog(); });
    new GridKeys(grid);
    // The window may close when nothing is loaded or when postPending succeeds in writing or
    // discarding a pending edit.
    addCloseStep([this] { return !list->isActive() || grid->postPending(); });
}

void ReportListWindow::start()
{
    // Zero spacing keeps the box positions equal to the column offsets that alignTotals adds up;
    // the trailing stretch keeps the boxes packed to the left.
    m_totalsLayout->setSpacing(0);
    m_totalsLayout->addStretch();
    // Resizing any grid column realigns the caption and boxes under their columns.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { alignTotals(); });
    alignTotals();
    if (grid)
        grid->setMessageCaption(windowTitle());
}

// ---- the filter --------------------------------------------------------------------------------

ReportListWindow::Kind ReportListWindow::kind() const
{
    // Without a PM/team filter, every window counts as "전체".
    if (rbPm && rbPm->isChecked())
        return Kind::Pm;
    if (rbTeam && rbTeam->isChecked())
        return Kind::Team;
    return Kind::All;
}

void ReportListWindow::setKind(Kind kind)
{
    // Only takes effect after setPmTeamFilter; the panels are then updated to match.
    if (!rbAll)
        return;
    (kind == Kind::Pm ? rbPm : kind == Kind::Team ? rbTeam : rbAll)->setChecked(true);
    showKind();
}

QString ReportListWindow::pmCode() const
{
    return edtPm ? edtPm->text().trimmed() : QString();
}

QString ReportListWindow::pmName() const
{
    return lblPmName ? lblPmName->text() : QString();
}

QString ReportListWindow::periodText() const
{
    if (!period)
        return QString();
    // For year 2024 and yyyymm "202403", this gives "2024년 03".
    return QString::number(period->year()) + QStringLiteral("년 ") + period->yyyymm().mid(4, 2);
}

QString ReportListWindow::pmSuffix() const
{
    // Empty unless the kind is PM; for PM, the name label's text in parentheses, such as "(name)".
    return kind() == Kind::Pm ? u'(' + pmName() + u')' : QString();
}

QString ReportListWindow::teamCode() const
{
    return edtTeam ? edtTeam->text().trimmed() : QString();
}

void ReportListWindow::setPm(const QString &code, const QString &name)
{
    // Callers must have run setPmTeamFilter, since the boxes are dereferenced without a check.
    lblPmName->setText(name);
    edtPm->setText(code);
}

void ReportListWindow::setTeam(const QString &code, const QString &name)
{
    lblTeamName->setText(name);
    edtTeam->setText(code);
}

bool ReportListWindow::choosePm()
{
    // The lookup query is bound through bound(), so :mid is the session's member. It opens on the
    // current name, and a cancelled lookup leaves the PM unchanged.
    const auto row = CodeLookup(bound(Sql(kPmLookup)))
                         .show(QStringLiteral("puname"), QStringLiteral("PM명"), 160)
                         .show(QStringLiteral("puid"), QStringLiteral("PM"), 70)
                         .searchFor(lblPmName->text())
                         .choose();
    if (row)
        setPm(row->value(QStringLiteral("puid")).toString(),
              row->value(QStringLiteral("puname")).toString());
    return row.has_value();
}

bool ReportListWindow::chooseTeam()
{
    // Same as choosePm, but over the team leaders from sitenote.
    const auto row = CodeLookup(bound(Sql(kTeamLookup)))
                         .show(QStringLiteral("puname"), QStringLiteral("팀명"), 160)
                         .show(QStringLiteral("puid"), QStringLiteral("팀"), 70)
                         .searchFor(lblTeamName->text())
                         .choose();
    if (row)
        setTeam(row->value(QStringLiteral("puid")).toString(),
                row->value(QStringLiteral("puname")).toString());
    return row.has_value();
}

QVariantHash ReportListWindow::filterValues() const
{
    const QString yyyymm = period->yyyymm();
    // pm and team are always present, even when empty; the kind decides whether siteConditions
    // refers to them. "month" is the first day of the month, e.g. "20240301".
    QVariantHash values{{QStringLiteral("mid"), session().memberId},
                        {QStringLiteral("yyyymm"), yyyymm},
                        {QStringLiteral("month"), yyyymm + QStringLiteral("01")},
                        {QStringLiteral("pm"), pmCode()},
                        {QStringLiteral("team"), teamCode()}};
    if (edtDate)
        values.insert(QStringLiteral("day"), dayText());
    return values;
}

Sql ReportListWindow::bound(Sql command) const
{
    const QVariantHash values = filterValues();
    // Only values whose names appear as placeholders are bound, case-insensitively. A statement
    // without :team, for example, never receives a team value.
    const QStringList names = command.placeholderNames();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (names.contains(it.key(), Qt::CaseInsensitive))
            command.bind(it.key(), it.value());
    }
    return command;
}

QString ReportListWindow::siteConditions(const QString &memberColumn,
                                         const QString &siteColumn) const
{
    // The left join keeps sites without a sitenote row; coalesce then treats their nhgubn as '0',
    // so they pass the filter.
    QString sql = QStringLiteral(" left outer join sitenote sn on sn.member_mid = s.member_mid "
                                 "                             and sn.scode = s.scode "
                                 " where s.member_mid = :mid "
                                 "   and s.member_mid = ") +
                  memberColumn + QStringLiteral(" and s.scode = ") + siteColumn +
                  QStringLiteral("   and coalesce(s.seuse, '') <> '1' "
                                 "   and coalesce(sn.nhgubn,'0')::varchar(1) = '0' ");
    if (kind() == Kind::Pm)
        sql += QStringLiteral("   and s.spm = :pm ");
    // PM adds :pm, and also :team when a team is chosen; Team adds only :team; All adds neither.
    if (kind() == Kind::Team || (kind() == Kind::Pm && !teamCode().isEmpty()))
        sql += QStringLiteral("   and sn.nteam = :team ");
    // The chosen order's ORDER BY is appended last, so siteConditions must end the statement.
    if (cbOrder && cbOrder->currentIndex() >= 0 && cbOrder->currentIndex() < m_orders.size())
        sql += m_orders.at(cbOrder->currentIndex()).orderBy;
    return sql;
}

QString ReportListWindow::filterText() const
{
    // Kind is written as its enum number, e.g. "202403|1|P01||" for PM P01 in March 2024 without a
    // team or day. Any change to these fields makes the stale check see a different filter.
    return period->yyyymm() + u'|' + QString::number(int(kind())) + u'|' + pmCode() + u'|' +
           teamCode() + u'|' + dayText();
}

// ---- actions -----------------------------------------------------------------------------------

bool ReportListWindow::search()
{
    // These checks run before prepareSearch and before any query, and nothing is read when they
    // fail.
    if (kind() == Kind::Pm && pmCode().isEmpty()) {
        MsgBox(kChoosePm, windowTitle(), mbOk);
        return false;
    }
    if (kind() == Kind::Team && teamCode().isEmpty()) {
        MsgBox(kChooseTeam, windowTitle(), mbOk);
        return false;
    }
    // Stored before prepareSearch, so derived windows can already use searchedYyyymm there.
    m_searchedYyyymm = period->yyyymm();
    if (!prepareSearch()) {
        // The filter is recorded even when the derived window stops the search.
        stale->remember();
        return false;
    }
    // The rows come from the window's command, rebuilt each time so the filter on screen is bound
    // at search time.
    data::OpenRemote(connection(), *list, m_list.provider, m_command());
    if (list->isActive()) {
        // Formats apply only to fields the result actually has; unknown keys are skipped.
        for (auto it = m_list.formats.cbegin(); it != m_list.formats.cend(); ++it)
            if (list->findField(it.key()).isValid())
                list->fieldByName(it.key()).setDisplayFormat(it.value());
    }
    afterRead();
    showTotals();
    stale->remember();
    return true;
}

void ReportListWindow::setOrder(int index)
{
    // Keeps the combo in step when called directly; the index check stops the combo's own signal
    // from calling back in a loop.
    if (cbOrder && cbOrder->currentIndex() != index)
        cbOrder->setCurrentIndex(index);
    // A search that was made is only sorted again on the client: no new query.
    if (list && list->isActive() && index >= 0 && index < m_orders.size())
        list->setIndexFieldNames(m_orders.at(index).sortFields);
}

void ReportListWindow::showTotals()
{
    alignTotals();
    for (const auto &[box, field] : std::as_const(m_totals)) {
        // A box whose field is missing, or a search that returned no active set, shows empty
        // rather than zero.
        if (!list->isActive() || !list->findField(field).isValid()) {
            box->clear();
            continue;
        }
        // Fields without a stated format use grouped thousands.
        const QString format = m_list.formats.value(field, QStringLiteral("###,###,###,###"));
        box->setText(FormatMask(list->sum(field), format));
    }
}

void ReportListWindow::printList()
{
    if (!print)
        return;
    // The connection and member are set right before each run.
    pnlPrint->setConnection(&connection(), session().memberId);
    print->run();
}

void ReportListWindow::excelList()
{
    // Does nothing until setExcel has run.
    if (excel)
        excel->run();
}

} // namespace qx::modules
