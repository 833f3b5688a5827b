#pragma once

// Print and spreadsheet output of the work windows, and the check that the data on screen is
// the data of the filter on screen.
//
//     stale = new StaleFilterCheck(this, [this] { return site->siteCode() + period->yyyymm(); },
//                                  [this] { btnExeClick(); });
//     // at the end of every search:      stale->remember();
//
//     print = new PrintAction(this, pnlPrint);
//     print->setReport("33010", "전도금출납장", "GMQ31010");
//     print->setTitle([this] { return QString("%1년 %2월 전도금 출납관리")...; });
//     print->setArguments([this] { return reportArguments(); });
//     print->setStaleCheck(stale);                       // " 조회 작업 후 출력합니다. "
//     btnPrint -> print->run();
//
//     excel = new ExcelAction(this, dgrdList, [this] { return "전도금출납장_" + ...; });
//     excel->setStaleCheck(stale);                       // " 조회 작업 후 엑셀저장 합니다. "
//     btnExcel -> excel->run();

#include "ExcelExport.h"
#include "PrintReport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace qx {
class PrintPanel;
class RecordSetGrid;
} // namespace qx

namespace qx::modules {

class WorkWindow;

// Remembers the filter of the last search and, before an output, searches again when the
// filter on screen differs, after telling the user so.
class StaleFilterCheck : public QObject
{
    Q_OBJECT

public:
    static inline const QString kPrintText = QStringLiteral(" 조회 작업 후 출력합니다. ");
    static inline const QString kExcelText = QStringLiteral(" 조회 작업 후 엑셀저장 합니다. ");
    // The wording of some windows, with a blank before "합니다".
    static inline const QString kPrintTextSpaced = QStringLiteral(" 조회 작업 후 출력 합니다. ");

    // `filter` gives the filter on screen as one text (any text that changes with it);
    // `search` runs the window's search (which calls remember()).
    StaleFilterCheck(QObject *parent, std::function<QString()> filter,
                     std::function<void()> search);

    // Called by the search once it has read: the filter on screen is now the searched one.
    void remember();
    bool hasSearched() const { return m_searched; }
    QString searchedFilter() const { return m_lastFilter; }
    // True when the filter on screen is not the one last searched (or nothing was searched).
    bool isStale() const;
    // When stale: shows `text` and searches again. Returns true when the data on screen is now
    // the data of the filter on screen.
    bool ensureFresh(const QString &text);
    void searchAgain();

private:
    std::function<QString()> m_filter;
    std::function<void()> m_search;
    QString m_lastFilter;
    bool m_searched = false;
};

// "출력": the stale check, then the print panel with the report's print options; its "미리보기"
// shows the report over the window's rows. While the panel is open the window is not editable.
class PrintAction : public QObject
{
    Q_OBJECT

public:
    PrintAction(WorkWindow *window, PrintPanel *panel);

    // The print options' code ("33010"), the title a first print stores, the report's code
    // ("GMQ31010") and the margins of a first print.
    void setReport(const QString &optionsCode, const QString &defaultTitle,
                   const QString &reportCode,
                   const PrintOptionDefaults &defaults = PrintOptionDefaults());
    // The document title the header prints, when the window composes one (site, month).
    void setTitle(std::function<QString()> title) { m_title = std::move(title); }
    // The rows and values the report reads, asked for when the preview runs.
    void setArguments(std::function<reports::ReportArguments()> arguments);
    void setShowOptions(const reports::ShowReportOptions &options);
    void setStaleCheck(StaleFilterCheck *check, const QString &text = StaleFilterCheck::kPrintText);

    PrintPanel *panel() const { return m_panel; }
    // Returns true when the panel was opened.
    bool run();

private:
    void connectPreview();

    QPointer<WorkWindow> m_window;
    QPointer<PrintPanel> m_panel;
    QString m_optionsCode, m_defaultTitle, m_reportCode;
    PrintOptionDefaults m_defaults;
    std::function<QString()> m_title;
    std::function<reports::ReportArguments()> m_arguments;
    reports::ShowReportOptions m_showOptions;
    QPointer<StaleFilterCheck> m_stale;
    QString m_staleText;
};

// "엑셀저장": SaveGridToExcel of the window's grid under the base name the window composes, with
// the stale check before it.
class ExcelAction : public QObject
{
    Q_OBJECT

public:
    ExcelAction(WorkWindow *window, RecordSetGrid *grid, std::function<QString()> baseName);

    void setStaleCheck(StaleFilterCheck *check, const QString &text = StaleFilterCheck::kExcelText);
    // The window's last word on the columns (text columns, formats, an extra column).
    void setFormatColumns(std::function<void(QList<ExcelColumn> &columns)> format)
    {
        m_options.formatColumns = std::move(format);
    }
    void setCellColours(bool on) { m_options.cellColours = on; }
    void setGrid(RecordSetGrid *grid) { m_grid = grid; }

    // Returns true when the file was written.
    bool run();

private:
    QPointer<WorkWindow> m_window;
    QPointer<RecordSetGrid> m_grid;
    std::function<QString()> m_baseName;
    SaveGridOptions m_options;
    QPointer<StaleFilterCheck> m_stale;
};

} // namespace qx::modules
