/*
 * StaleFilterCheck compares the filter text at output time with the text saved by remember(), and
 * both actions consult it before they open the print panel or write a file. PrintAction wires the
 * panel's preview again whenever its report, arguments or show options change, once the report
 * code and the arguments are both present. ExcelAction hands the check to SaveGridToExcel through
 * QPointer-guarded callbacks.
 */
#include "OutputActions.h"

#include "CommonProcs.h"
#include "PrintPanel.h"
#include "RecordSetGrid.h"
#include "WorkWindow.h"

#include <QApplication>

namespace qx::modules {

// ---- StaleFilterCheck ------------------------------------------------------------------------

StaleFilterCheck::StaleFilterCheck(QObject *parent, std::function<QString()> filter,
                                   std::function<void()> search)
    : QObject(parent), m_filter(std::move(filter)), m_search(std::move(search))
{
}

void StaleFilterCheck::remember()
{
    // With no filter function the remembered text is empty, so isStale then depends only on
    // whether a search has run.
    m_lastFilter = m_filter ? m_filter() : QString();
    m_searched = true;
}

bool StaleFilterCheck::isStale() const
{
    return !m_searched || (m_filter && m_filter() != m_lastFilter);
}

void StaleFilterCheck::searchAgain()
{
    if (m_search)
        m_search();
}

bool StaleFilterCheck::ensureFresh(const QString &text)
{
    if (!isStale())
        return true;
    MsgBox(text, QApplication::applicationDisplayName(), mbOk);
    searchAgain();
    // This is still stale when the search failed or never called remember(), so the output is
    // refused.
    return !isStale();
}

// ---- PrintAction -----------------------------------------------------------------------------

PrintAction::PrintAction(WorkWindow *window, PrintPanel *panel)
    : QObject(window), m_window(window), m_panel(panel)
{
    if (window && panel) {
        connect(panel, &PrintPanel::opened, window, [window] { window->setPanelOpen(true); });
        connect(panel, &PrintPanel::closed, window, [window] { window->setPanelOpen(false); });
    }
}

void PrintAction::setReport(const QString &optionsCode, const QString &defaultTitle,
                            const QString &reportCode, const PrintOptionDefaults &defaults)
{
    m_optionsCode = optionsCode;
    m_defaultTitle = defaultTitle;
    m_reportCode = reportCode;
    m_defaults = defaults;
    connectPreview();
}

void PrintAction::setArguments(std::function<reports::ReportArguments()> arguments)
{
    m_arguments = std::move(arguments);
    connectPreview();
}

void PrintAction::setShowOptions(const reports::ShowReportOptions &options)
{
    m_showOptions = options;
    connectPreview();
}

void PrintAction::setStaleCheck(StaleFilterCheck *check, const QString &text)
{
    m_stale = check;
    m_staleText = text;
}

void PrintAction::connectPreview()
{
    // Nothing is connected until both the report code and the arguments are set, so setReport,
    // setArguments and setShowOptions may be called in any order.
    if (!m_panel || m_reportCode.isEmpty() || !m_arguments)
        return;
    reports::ShowReportOptions options = m_showOptions;
    // An owner given by the caller is kept; otherwise the window becomes the owner.
    if (!options.owner)
        options.owner = m_window;
    reports::ConnectPrintPanel(*m_panel, m_reportCode, m_arguments, options);
}

bool PrintAction::run()
{
    if (!m_panel)
        return false;
    if (m_stale && !m_stale->ensureFresh(m_staleText))
        return false;
    if (!m_panel->open(m_optionsCode, m_defaultTitle, m_defaults))
        return false;
    // The title is composed at each run, so it follows the site and month on screen at that
    // moment.
    if (m_title)
        m_panel->setReportTitle(m_title());
    return true;
}

// ---- ExcelAction -----------------------------------------------------------------------------

ExcelAction::ExcelAction(WorkWindow *window, RecordSetGrid *grid, std::function<QString()> baseName)
    : QObject(window), m_window(window), m_grid(grid), m_baseName(std::move(baseName))
{
}

void ExcelAction::setStaleCheck(StaleFilterCheck *check, const QString &text)
{
    m_stale = check;
    m_options.searchAgainMessage = text;
    // Clearing the check also clears both callbacks, so the export no longer asks about the
    // filter.
    if (!check) {
        m_options.filterChanged = {};
        m_options.search = {};
        return;
    }
    QPointer<StaleFilterCheck> guard(check);
    // A destroyed check counts as not stale, and its search then does nothing.
    m_options.filterChanged = [guard] { return guard && guard->isStale(); };
    m_options.search = [guard] {
        if (guard)
            guard->searchAgain();
    };
}

bool ExcelAction::run()
{
    if (!m_grid)
        return false;
    return SaveGridToExcel(m_grid, m_baseName ? m_baseName() : QString(), m_options);
}

} // namespace qx::modules
