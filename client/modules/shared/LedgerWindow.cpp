/*
 * Builds the common frame of a ledger work window and lets a concrete window describe its list,
 * key rows, month lock, user lines, subtotals, print and Excel output. The frame holds a filter
 * bar with a site selector and an optional period selector, a grid row with side slots, a
 * below-grid area, a totals row, a button row and a floating print panel. search() is the main
 * path: it posts pending edits, shows the month lock, remembers the searched site and month,
 * completes key rows when writing is allowed, and reads the list with its field settings. After
 * that it runs afterRead and showTotals. filterValues supplies the bound parameters, preferring
 * the last searched site and month over what the selectors show now. Calling start() after the
 * setup calls is required, because search does nothing until then.
 */
#include "LedgerWindow.h"

#include "AggregationPanel.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "GridKeys.h"
#include "MonthLockGuard.h"
#include "PeriodSelector.h"
#include "PrintPanel.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SiteSelector.h"
#include "SubtotalRows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

// Passes straight through to GridColumn::of.
GridColumn LedgerColumn(const QString &field, const QString &title, int width, bool readOnly)
{
    return GridColumn::of(field, title, width, readOnly);
}

LedgerWindow::LedgerWindow(WorkContext &context, const QString &windowClass, Scope scope,
                           QWidget *parent)
    : WorkWindow(context, windowClass, parent), m_scope(scope)
{
    // m_scope is set in the initializer list because buildFrame reads it.
    buildFrame();
}

LedgerWindow::~LedgerWindow() = default;

void LedgerWindow::buildFrame()
{
    m_layout = new QVBoxLayout(this);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_filterLayout = new QHBoxLayout(pnlTop);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    site = new SiteSelector(this, pnlTop);
    m_filterLayout->addWidget(site);
    m_filterLayout->addStretch();
    // The selector is still created when hidden, since filterText, filterValues and canSearch read
    // it in every scope.
    if (m_scope == Scope::Month)
        site->hide(); // every site
    // A Site ledger gets no period, so period and stale stay null, and later code checks them
    // before use.
    if (m_scope != Scope::Site) {
        addFilterLabel(QStringLiteral("작업년월"));
        period = new PeriodSelector(pnlTop);
        period->setFromSessionToday(session().today);
        addFilter(period);
        // A journal remembers what it searched: output of another month searches first.
        stale = new StaleFilterCheck(
            this, [this] { return filterText(); }, [this] { search(); });
    }
    m_layout->addWidget(pnlTop);

    m_middle = new QHBoxLayout;
    m_layout->addLayout(m_middle, 1);
    m_below = new QVBoxLayout;
    m_layout->addLayout(m_below);

    pnlTotal = new QFrame(this);
    pnlTotal->setObjectName(QStringLiteral("pnlTotal"));
    m_totalsLayout = new QHBoxLayout(pnlTotal);
    m_totalsLayout->setContentsMargins(0, 0, 0, 0);
    m_totalsLayout->addStretch();
    pnlTotal->hide(); // shown once a total is added
    m_layout->addWidget(pnlTotal);

    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    m_buttonsLayout = new QHBoxLayout(pnlButtons);
    m_buttonsLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonsLayout->addStretch();
    btnClose = new QPushButton(QStringLiteral("작업종료"), pnlButtons);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    m_buttonsLayout->addWidget(btnClose);
    // Closes the MDI sub-window when the window is hosted in one; otherwise closes the widget
    // itself.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    m_layout->addWidget(pnlButtons);

    // The print panel floats over the window above the button row, 20 pixels from the right.
    pnlPrint = new PrintPanel(this);
    pnlPrint->hide();
    connect(pnlPrint, &PrintPanel::opened, this, [this] {
        pnlPrint->adjustSize();
        // Recomputed at each open: on an 800-pixel-wide window, a 300-pixel panel sits at x = 800
        // - 300 - 20 = 480, with its bottom edge on the top of the button row.
        pnlPrint->move(width() - pnlPrint->width() - 20, pnlButtons->y() - pnlPrint->height());
        pnlPrint->raise();
    });
}

// ---- what a window states
// ------------------------------------------------------------------------

RecordSetGrid *LedgerWindow::setList(const LedgerList &definition)
{
    // The definition is kept because readList uses its command, formats, notWritten and hidden
    // fields on every read.
    m_list = definition;
    list = new RecordSet(definition.recordSet, this);
    list->setProviderName(definition.provider);
    list->setConnection(&connection());

    grid = new RecordSetGrid(this);
    grid->setObjectName(definition.grid);
    grid->setColumns(definition.columns);
    grid->setRecordSet(list);
    if (definition.titleHeight > 0)
        grid->setTitleHeight(definition.titleHeight);
    // Every title whole: the grid is never narrower than its columns.
    grid->setMinimumWidth(grid->widthForColumns());
    grid->setEditAfterEnter(true);
    m_middle->insertWidget(0, grid, 1);
    bindEditable(grid);

    keys = new GridKeys(grid);
    // A writer exists only when the definition names a table. Without one, postPending falls back
    // to the grid's own post, and takeOutWrittenLine merges the change log itself.
    if (!definition.table.isEmpty()) {
        writer = new ChangeSetWriter(this, list, definition.table, definition.keys, grid);
        writer->setReread([this] { search(); });
        writer->setAfterSend([this] { onPostedOrSent(); });
        // std::exchange hands back the flag and clears it, so a line the window took out is
        // reported true exactly once.
        writer->setWrittenByWindow([this] { return std::exchange(m_lineWrittenByWindow, false); });
    }
    // Totals are refreshed after every post, under the window's error handler.
    connect(list, &RecordSet::afterPost, this, [this] { guarded([this] { showTotals(); }); });

    pnlPrint->setWindowParts({pnlTop, grid, pnlButtons});
    pnlPrint->setDataSet(list);
    return grid;
}

// Only stored; search() builds a completer from these on each read.
void LedgerWindow::setKeyRows(const QString &provider, const QList<KeyRowCompleter::Pass> &passes)
{
    m_keyProvider = provider;
    m_keyPasses = passes;
}

void LedgerWindow::setLock(const QString &menuCode)
{
    lock = new MonthLockGuard(this, menuCode);
    lblMonthClosed = new QLabel(this);
    lblMonthClosed->setObjectName(QStringLiteral("lblMonthClosed"));
    lblMonthClosed->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblMonthClosed->hide();
    // Placed directly under the filter bar.
    m_layout->insertWidget(m_layout->indexOf(pnlTop) + 1, lblMonthClosed);
}

QString LedgerWindow::monthClosedText(const QString &yyyymm)
{
    return QStringLiteral("%1년 %2월은 마감되어 입력, 수정, 삭제할 수 없습니다.")
        .arg(yyyymm.left(4), yyyymm.mid(4, 2));
}

void LedgerWindow::setRowsMadeByWindow()
{
    // Lines are made by the window; the user neither adds nor removes them.
    list->setOnNewRecord([](RecordSet &) { throw data::Abort(); });
    list->setBeforeDelete([](RecordSet &) { throw data::Abort(); });
}

void LedgerWindow::setUserLines(std::function<void(RecordSet &)> defaults,
                                const QString &deleteQuestion, const QString &deleteCaption,
                                std::function<void()> deleteSavedLine)
{
    m_newLineDefaults = std::move(defaults);
    m_deleteQuestion = deleteQuestion;
    m_deleteCaption = deleteCaption;
    m_deleteSavedLine = std::move(deleteSavedLine);
    list->setOnNewRecord([this](RecordSet &rs) { m_newLineDefaults(rs); });
    // When the window deletes saved lines itself, the writer is told not to send after a delete.
    if (m_deleteSavedLine && writer)
        writer->setSendAfterDelete(false); // the window's own delete writes it
    keys->setInsert([this] { appendLine(); });
    keys->setDelete([this] { deleteLine(); });
    // Enter past the grid's last cell appends a line, as Insert does.
    grid->setEnterPastLastCell([this] { guarded([this] { appendLine(); }); });
}

SubtotalRows *LedgerWindow::setSubtotals(const QString &codeField, const QString &code,
                                         const QString &refusal, const QStringList &matchFields,
                                         const QStringList &copyFields,
                                         std::function<bool(RecordSet &fresh)> reader)
{
    subtotals = new SubtotalRows(grid, codeField, code, refusal);
    subtotals->setMatchFields(matchFields);
    subtotals->setCopyFields(copyFields);
    subtotals->setGroupReader(std::move(reader));
    // While the subtotal rows suspend, the writer stops sending after each post, and it resumes
    // when they release.
    subtotals->setSuspend([this](bool on) {
        if (writer)
            writer->setSendAfterPost(!on);
    });
    return subtotals;
}

void LedgerWindow::addFilter(QWidget *control)
{
    control->setParent(pnlTop);
    // Inserting at count - 1 keeps the trailing stretch last, so filters line up left to right in
    // the order they are added.
    m_filterLayout->insertWidget(m_filterLayout->count() - 1, control);
}

void LedgerWindow::addFilterLabel(const QString &text)
{
    addFilter(new QLabel(text, pnlTop));
}

QPushButton *LedgerWindow::setSearchButton(const QString &objectName, const QString &text)
{
    btnSearch = new QPushButton(text, pnlTop);
    btnSearch->setObjectName(objectName);
    addFilter(btnSearch);
    connect(btnSearch, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    return btnSearch;
}

QLineEdit *LedgerWindow::addTotal(const QString &objectName, const QString &caption)
{
    if (!caption.isEmpty())
        m_totalsLayout->addWidget(new QLabel(caption, pnlTotal));
    auto *box = new QLineEdit(pnlTotal);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    // The largest amount a ledger holds, whole.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999")) +
                         16);
    m_totalsLayout->addWidget(box);
    pnlTotal->show();
    return box;
}

QLabel *LedgerWindow::addTotalLabel(const QString &objectName, const QString &caption)
{
    if (!caption.isEmpty())
        m_totalsLayout->addWidget(new QLabel(caption, pnlTotal));
    auto *value = new QLabel(pnlTotal);
    value->setObjectName(objectName);
    value->setMinimumWidth(
        value->fontMetrics().horizontalAdvance(QStringLiteral("-999,999,999,999")) + 8);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFrameShape(QFrame::StyledPanel);
    m_totalsLayout->addWidget(value);
    pnlTotal->show();
    return value;
}

QPushButton *LedgerWindow::addButton(const QString &objectName, const QString &text,
                                     std::function<void()> action, bool editableOnly)
{
    auto *button = new QPushButton(text, pnlButtons);
    button->setObjectName(objectName);
    // The layout is a stretch followed by the close button, so added buttons stack right-aligned,
    // just left of close, in the order added.
    m_buttonsLayout->insertWidget(m_buttonsLayout->count() - 1, button);
    connect(button, &QPushButton::clicked, this,
            [this, action = std::move(action)] { guarded(action); });
    if (editableOnly)
        bindEditable(button);
    return button;
}

void LedgerWindow::setCloseButton(const QString &objectName, const QString &text)
{
    btnClose->setObjectName(objectName);
    btnClose->setText(text);
}

void LedgerWindow::addAboveGrid(QWidget *widget)
{
    // Right under the filter bar, before the grid's row.
    m_layout->insertWidget(m_layout->indexOf(pnlTop) + 1, widget);
}

void LedgerWindow::addBelowGrid(QWidget *widget, int stretch)
{
    m_below->addWidget(widget, stretch);
}

void LedgerWindow::addBesideGrid(QWidget *widget)
{
    m_middle->addWidget(widget);
}

void LedgerWindow::addStatusLine(const QString &text)
{
    auto *line = new QLabel(text, this);
    line->setObjectName(QStringLiteral("lblStatus"));
    line->setWordWrap(true);
    m_layout->addWidget(line);
}

void LedgerWindow::setPrint(const QString &optionsCode, const QString &defaultTitle,
                            const QString &reportCode, std::function<QString()> title,
                            std::function<reports::ReportArguments()> arguments)
{
    print = new PrintAction(this, pnlPrint);
    print->setReport(optionsCode, defaultTitle, reportCode);
    print->setTitle(std::move(title));
    print->setArguments(std::move(arguments));
    // Only windows with a period have a stale check; print shares it so a changed filter searches
    // before printing.
    if (stale)
        print->setStaleCheck(stale);
}

void LedgerWindow::setExcel(std::function<QString()> baseName)
{
    excel = new ExcelAction(this, grid, std::move(baseName));
    if (stale)
        excel->setStaleCheck(stale);
}

AggregationPanel *LedgerWindow::aggregationPanel()
{
    if (!aggregation) {
        aggregation = new AggregationPanel(this, this);
        aggregation->setHasData([this] { return list && list->isActive(); });
        aggregation->setAfterRun([this] { search(); });
    }
    return aggregation;
}

void LedgerWindow::start()
{
    if (grid)
        grid->setMessageCaption(windowTitle());
    if (writer)
        writer->setCaption(windowTitle());
    // A per-site ledger reads whenever its site changes; a journal waits for "조 회".
    if (m_scope == Scope::Site)
        connect(site, &SiteSelector::siteChanged, this, [this] { guarded([this] { search(); }); });
    // search() returns early while m_started is false, so the flag is set before applySession,
    // which may change the site.
    m_started = true;
    site->applySession();
}

// ---- the filter and the search
// ---------------------------------------------------------------------

QVariantHash LedgerWindow::filterValues() const
{
    // Until the first search the selectors give the values; afterwards the searched site and month
    // do, so writing, completion and printing follow the rows on screen even if a selector was
    // changed since.
    const bool searched = !m_searchedSite.isEmpty();
    QVariantHash values{{QStringLiteral("mid"), session().memberId},
                        {QStringLiteral("site"), searched ? m_searchedSite : site->siteCode()}};
    if (period) {
        const QString yyyymm =
            searched && !m_searchedYyyymm.isEmpty() ? m_searchedYyyymm : period->yyyymm();
        values.insert(QStringLiteral("yyyymm"), yyyymm);
        // "month" is the first day of that month, the yyyymm followed by "01".
        values.insert(QStringLiteral("month"), yyyymm + QStringLiteral("01"));
    }
    // Values from extraFilterValues replace any entry with the same key.
    values.insert(extraFilterValues());
    return values;
}

Sql LedgerWindow::bound(Sql command) const
{
    const QVariantHash values = filterValues();
    const QStringList names = command.placeholderNames();
    // Names match case-insensitively; each value is bound under its key as spelled in
    // filterValues.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (names.contains(it.key(), Qt::CaseInsensitive))
            command.bind(it.key(), it.value());
    }
    return command;
}

QString LedgerWindow::filterText() const
{
    // The string the stale check compares: the site code and the selected yyyymm, joined by '|'.
    return site->siteCode() + u'|' + (period ? period->yyyymm() : QString());
}

bool LedgerWindow::canSearch()
{
    // A Month journal needs no site. Site scope refuses without a message, while SiteMonth tells
    // the user to choose a site.
    if (site->hasSite() || m_scope == Scope::Month)
        return true;
    if (m_scope == Scope::SiteMonth)
        MsgBox(kChooseSite, windowTitle(), mbOk);
    return false;
}

bool LedgerWindow::postPending()
{
    // With no list open there is nothing pending to post.
    if (!list || !list->isActive())
        return true;
    // The writer posts and also sends to the server; without one the grid only posts into the
    // record set.
    if (writer)
        return writer->postAndSend();
    return grid->postPending();
}

void LedgerWindow::search()
{
    if (!m_started || !canSearch())
        return;
    // What the user typed goes to the server before the ledger is read again.
    if (!postPending())
        return;
    const QString yyyymm = period ? period->yyyymm() : QString();
    if (lock) {
        // A closed month is said on screen, not only shown read-only.
        const bool closed = lock->check(site->siteCode(), yyyymm);
        lblMonthClosed->setText(closed ? monthClosedText(yyyymm) : QString());
        lblMonthClosed->setVisible(closed);
    }
    // Remembered after the post and before completion, so the completer's filterValues use this
    // search's site and month.
    m_searchedSite = site->siteCode();
    m_searchedYyyymm = yyyymm;
    // A user who may not write here (view-only right, closed month) reads what is stored: the
    // server would refuse the completion's inserts, and the search would fail with them.
    if (!m_keyPasses.isEmpty() && !hasReadOnlyRight() && !isMonthClosed()) {
        KeyRowCompleter completer(connection(), m_keyProvider);
        for (const KeyRowCompleter::Pass &pass : std::as_const(m_keyPasses))
            completer.addPass(pass);
        // Throws the server's error, which ends the search before the list is read again.
        completer.run(filterValues());
    }
    readList();
    afterRead();
    showTotals();
    if (stale)
        stale->remember();
}

void LedgerWindow::readList()
{
    // A definition without a command reads nothing.
    if (!list || !m_list.command)
        return;
    data::OpenRemote(connection(), *list, m_list.provider, m_list.command());
    if (!list->isActive())
        return;
    // Each setting applies only to fields present in this read; names the result lacks are
    // skipped.
    for (auto it = m_list.formats.cbegin(); it != m_list.formats.cend(); ++it)
        if (list->findField(it.key()).isValid())
            list->fieldByName(it.key()).setDisplayFormat(it.value());
    for (auto it = m_list.editFormats.cbegin(); it != m_list.editFormats.cend(); ++it)
        if (list->findField(it.key()).isValid())
            list->fieldByName(it.key()).setEditFormat(it.value());
    // These fields are kept out of the update statements.
    for (const QString &field : std::as_const(m_list.notWritten))
        if (list->findField(field).isValid())
            list->fieldByName(field).setInUpdate(false);
    for (const QString &field : std::as_const(m_list.hidden))
        if (list->findField(field).isValid())
            list->fieldByName(field).setVisible(false);
}

void LedgerWindow::onPostedOrSent()
{
    if (subtotals)
        subtotals->refresh();
}

// ---- lines
// -----------------------------------------------------------------------------------------

void LedgerWindow::appendLine()
{
    // Only for a window with user lines, while editable and with an open list.
    if (!isUserLine() || !isEditable() || !list || !list->isActive())
        return;
    // The current row is posted first; a refused post leaves the user on it.
    if (!grid->postPending())
        return;
    list->append();
    // The new line opens on the first column as seen on screen, not the first in model order.
    const QList<int> columns = grid->visibleColumnsInScreenOrder();
    if (!columns.isEmpty() && grid->model())
        grid->setCurrentIndex(grid->model()->index(list->currentRow(), columns.first()));
}

void LedgerWindow::deleteLine()
{
    if (!isUserLine() || !isEditable() || !list || !list->isActive() || list->isEmpty())
        return;
    // A new line the server has never seen is simply given up.
    if (list->state() == RecordSet::State::Insert) {
        // Cancelling the insert removes the row, so the view is held to avoid posting it on the
        // way off.
        keys->withViewHeld([this] { list->cancel(); });
        showTotals();
        return;
    }
    // Only a Yes answer deletes a stored line.
    if (MsgBox(m_deleteQuestion, m_deleteCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    // Pending edits of the row are dropped before it is deleted.
    if (list->state() == RecordSet::State::Edit)
        list->cancel();
    // A change the server refused goes with its line (what is deleted is the stored line), so
    // that it is not sent once more ahead of the deletion and refused again.
    if (list->rowError().failed && list->rowStatus() == data::RowStatus::Modified)
        keys->withViewHeld([this] { list->revertRecord(); });
    // An Inserted row at this point is one the server refused: it is deleted here only, flagged as
    // written by the window so the writer's hook reports it.
    if (list->rowStatus() == data::RowStatus::Inserted) {
        // Refused when it was sent: it exists only here.
        keys->withViewHeld([this] {
            m_lineWrittenByWindow = true;
            list->deleteRecord();
        });
        showTotals();
        return;
    }
    // Without the window's own delete, the record set deletes the line and the writer handles
    // sending it.
    if (!m_deleteSavedLine) {
        keys->withViewHeld([this] { list->deleteRecord(); });
        showTotals();
        return;
    }
    // Other lines still waiting for the server go first, so that taking this deletion into the
    // record set cannot take their changes along unsent.
    if (writer && list->hasChanges() && !writer->send())
        return;
    // The window's own delete writes the saved line to the server.
    m_deleteSavedLine();
}

void LedgerWindow::takeOutWrittenLine()
{
    // Removes a line the window already deleted on the server, flagged so the writer's
    // written-by-window hook reports it once.
    keys->withViewHeld([this] {
        m_lineWrittenByWindow = true;
        list->deleteRecord();
    });
    // Without a writer, merging the change log leaves the deletion no longer pending.
    if (!writer)
        list->mergeChangeLog();
}

void LedgerWindow::printList()
{
    // Pending edits are posted first; a refused post stops the print.
    if (!postPending() || !print)
        return;
    // The panel reads and stores the print options and signing lines through the session.
    pnlPrint->setConnection(&connection(), session().memberId);
    // Runs with the report, title and arguments set by setPrint.
    print->run();
}

void LedgerWindow::excelList()
{
    if (!postPending() || !excel)
        return;
    // Runs only after pending edits were posted, and only when setExcel was called.
    excel->run();
}

} // namespace qx::modules
