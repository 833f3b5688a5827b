/*
 * Describes one grid column from the call's arguments and appends it to a RecordSetGrid,
 * optionally clearing the grid's existing columns first. Both functions fill a fresh GridColumn
 * and pass it to addColumn. They differ only in which of its fields they set.
 */
#include "GridColumns.h"

namespace qx {

void AddGridColumn(RecordSetGrid *grid, const QString &fieldName, int width, bool clearFirst,
                   const QColor &titleFontColor, const QColor &titleColor,
                   FontStyles titleFontStyle, Qt::Alignment titleAlignment, const QString &title,
                   const QColor &columnColor)
{
    // A null grid makes the whole call do nothing, including the clearing.
    if (!grid)
        return;
    // The grid is cleared before the new column is added, so with clearFirst it ends with this one
    // column only.
    if (clearFirst)
        grid->clearColumns();
    GridColumn column;
    column.fieldName = fieldName;
    column.width = width;
    column.color = columnColor;
    // Field names are matched without regard to case everywhere else, so here too.
    if (fieldName.contains(QLatin1String("rate"), Qt::CaseInsensitive))
        column.alignment = Qt::AlignRight;
    // Only the "rate" case sets the cell alignment here. Any other field keeps the alignment a
    // default-built GridColumn has.
    column.title = title;
    column.titleColor = titleColor;
    column.titleAlignment = titleAlignment;
    column.titleFontStyle = titleFontStyle;
    column.titleFontColor = titleFontColor;
    grid->addColumn(column);
}

void AddAdvGridColumn(RecordSetGrid *grid, const QString &fieldName, int width,
                      Qt::Alignment alignment, bool fixed, bool clearFirst,
                      const QColor &headerFontColor, FontStyles headerFontStyle,
                      Qt::Alignment headerAlignment, const QString &headerText,
                      const QColor &columnColor)
{
    if (!grid)
        return;
    if (clearFirst)
        grid->clearColumns();
    GridColumn column;
    column.fieldName = fieldName;
    column.width = width;
    // Only the horizontal bits are kept, so AlignRight | AlignVCenter is stored as AlignRight.
    column.alignment = alignment & Qt::AlignHorizontal_Mask;
    column.fixed = fixed;
    column.color = columnColor;
    column.title = headerText;
    column.titleAlignment = headerAlignment;
    column.titleFontStyle = headerFontStyle;
    // No title colour is set here, so the column keeps whatever a default-built GridColumn holds
    // for it.
    column.titleFontColor = headerFontColor;
    grid->addColumn(column);
}

} // namespace qx
