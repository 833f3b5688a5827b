#pragma once

// The engine's column fitting, apart so that the runner reads as pagination only.

#include "ReportEngine.h"

#include <QHash>
#include <QLoggingCategory>
#include <QString>

namespace qx::reports {

Q_DECLARE_LOGGING_CATEGORY(lcReports)

// What the measuring run found a column prints, at the page's font size. The widest texts are
// kept as well: glyph widths do not shrink in proportion to the size, so a smaller table font
// measures them again.
struct ColumnNeed
{
    qreal data = 0;  // widest single-line value
    qreal token = 0; // widest word of a caption
    QString dataText;
    QString tokenText;
    FontSpec dataFont;
    FontSpec tokenFont;
};

constexpr qreal cellPadding = 0.8; // mm left and right of a cell's text

bool isNumericColumn(ColumnKind kind);
bool isFlexibleColumn(ColumnKind kind);

// Fits the columns of one set to the printable width: numbers, dates and codes get what they
// print; names and texts share the rest, wrapping when they must; the table font shrinks in
// half points down to the set's smallest when even that does not fit. A table that still does
// not fit (or that asks for it) goes across pages, with a warning when it did not ask.
ColumnSetGeometry fitColumns(const ColumnSet &set, const QHash<QString, ColumnNeed> &needs,
                             const PageSetup &page, const QString &layoutCode);

} // namespace qx::reports
