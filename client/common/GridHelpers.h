#pragma once

// Drawing helpers for the grids' own cell painting (row painters, delegates).

#include <QRect>
#include <QString>
#include <Qt>

class QPainter;

namespace qx {

// Where a cell text of `textWidth` pixels starts: left-aligned at left + xOffset, right-aligned
// at right - textWidth - 3, centred at left + width / 2 - textWidth / 2 (integer halves). Right
// here is one past the rectangle's last pixel.
int CellTextX(const QRect &rect, int xOffset, Qt::Alignment alignment, int textWidth);

// Draws `text` inside `rect`, clipped to it, with its top at rect.top() + yOffset and its left
// edge at CellTextX. When the painter's brush is solid the rectangle is filled with it first
// (an opaque cell); with any other brush only the text is drawn, over what is already there.
void DrawCellText(QPainter *painter, const QRect &rect, int xOffset, Qt::Alignment alignment,
                  const QString &text, int yOffset);

} // namespace qx
