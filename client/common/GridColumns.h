#pragma once

// Building a grid's columns at run time, as the windows do after each search: one call per
// column, the first of them clearing what the grid showed before.

#include "RecordSetGrid.h"

#include <QColor>
#include <QString>

namespace qx {

// Clears the grid's columns when `clearFirst`, then appends a column for `fieldName`, `width`
// pixels wide with the cell colour `columnColor` (invalid: the grid's own), titled `title` in
// `titleFontColor` on `titleColor` with `titleFontStyle` and `titleAlignment`. A field whose
// name contains "rate" is right-aligned (the rates are texts such as "12.5%"); other cells
// align by their field, numbers right.
void AddGridColumn(RecordSetGrid *grid, const QString &fieldName, int width, bool clearFirst,
                   const QColor &titleFontColor, const QColor &titleColor,
                   FontStyles titleFontStyle, Qt::Alignment titleAlignment, const QString &title,
                   const QColor &columnColor);

// The same with the cell alignment given and the fixed flag of a spreadsheet grid: a fixed
// column is drawn in the title colour and never edited. Its title keeps the grid's title
// colour.
void AddAdvGridColumn(RecordSetGrid *grid, const QString &fieldName, int width,
                      Qt::Alignment alignment, bool fixed, bool clearFirst,
                      const QColor &headerFontColor, FontStyles headerFontStyle,
                      Qt::Alignment headerAlignment, const QString &headerText,
                      const QColor &columnColor);

} // namespace qx
