#pragma once

// Spreadsheet output of the work windows: a grid's rows, as the user sees them, written as an
// .xlsx workbook into the report folder under the work root.

#include "RecordSetGrid.h"
#include "WorkRoot.h"

#include <QList>
#include <QString>

#include <functional>

namespace qx {

namespace data {
class RecordSet;
}

// The folder spreadsheets are written to: the work root's REPORT.
QString ReportFolderPath();

// The spreadsheet number format that shows a number as the display pattern does:
// "###,###,###,##0" -> "#,##0", "###,###,###,##0.##" -> "#,##0.##", and a pattern without a
// "0" before the point, which leaves a zero cell empty, gets an empty zero section:
// "###,###,###,###" -> "#,###;-#,###;". Literal texts (a "%" sign, "원") are quoted, so a
// percent sign stays a sign and does not multiply by 100. An empty pattern gives "" (General).
QString ExcelNumberFormat(const QString &displayPattern);

// One column of a sheet.
struct ExcelColumn
{
    QString fieldName; // empty: a column of empty cells under its title
    QString title;
    int width = RecordSetGrid::kDefaultColumnWidth; // pixels
    Qt::Alignment alignment = Qt::AlignLeft;
    QString numberFormat; // of a number field's cells; empty: General
    bool asText = false;  // cells written as texts as the grid shows them, numbers too
};

// The columns the grid shows, left to right as on screen (hidden ones left out), with their
// titles, widths and alignments, and the display patterns of number fields as number formats.
QList<ExcelColumn> ExcelColumnsOf(const RecordSetGrid &grid);

// Writes a title row and then the record set's rows (in the order and filter in force) to
// `fileName` as an .xlsx workbook, replacing an existing file. Number fields are written as
// numbers, every other field as the text the grid shows (dates by their display format). With
// `cellColours` the cells take the background and text colours that painter gives them. False,
// with the reason in `error`, when the file cannot be written; an existing file is then left
// as it was.
bool WriteExcelFile(const QString &fileName, const data::RecordSet &recordSet,
                    const QList<ExcelColumn> &columns, QString *error = nullptr,
                    const RecordSetGrid::RowPainter &cellColours = {});

struct SaveGridOptions
{
    // True when the filter on screen differs from the one of the last search; the user is told
    // `searchAgainMessage` and `search` runs before anything is written.
    std::function<bool()> filterChanged;
    std::function<void()> search;
    QString searchAgainMessage = QStringLiteral(" 조회 작업 후 엑셀저장 합니다. ");
    // The window's last word on the columns: number formats, columns written as text, an
    // extra column.
    std::function<void(QList<ExcelColumn> &columns)> formatColumns;
    // Cells take the colours of the grid's row painter.
    bool cellColours = false;
};

// The "엑셀저장" action of the work windows: asks whether to write the grid's record set to
// the report folder as `baseName`.xlsx, creates the folder when missing, writes the visible
// columns in screen order (replacing a file of that name without asking) and says when it is
// done. Every message goes through MsgBox. True when the file was written.
bool SaveGridToExcel(RecordSetGrid *grid, const QString &baseName,
                     const SaveGridOptions &options = {});

} // namespace qx
