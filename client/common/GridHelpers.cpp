/*
 * Works out where a cell's text starts for its alignment and draws one line of text into a cell
 * rectangle. DrawCellText takes its x position from CellTextX.
 */
#include "GridHelpers.h"

#include <QPainter>

namespace qx {

int CellTextX(const QRect &rect, int xOffset, Qt::Alignment alignment, int textWidth)
{
    // Right alignment wins when the right and centre bits are both set. For example, x 10, width
    // 100 and text 40 give 10 + 100 - 40 - 3 = 67.
    if (alignment & Qt::AlignRight)
        return rect.x() + rect.width() - textWidth - 3;
    if (alignment & Qt::AlignHCenter)
        return rect.x() + rect.width() / 2 - textWidth / 2;
    return rect.x() + xOffset;
}

void DrawCellText(QPainter *painter, const QRect &rect, int xOffset, Qt::Alignment alignment,
                  const QString &text, int yOffset)
{
    if (!painter || !rect.isValid())
        return;
    // Saving and restoring undoes the clip rectangle, so the caller's painter comes back
    // unchanged.
    painter->save();
    if (painter->brush().style() == Qt::SolidPattern)
        painter->fillRect(rect, painter->brush());
    painter->setClipRect(rect, Qt::IntersectClip);
    const QFontMetrics metrics = painter->fontMetrics();
    const int x = CellTextX(rect, xOffset, alignment, metrics.horizontalAdvance(text));
    painter->drawText(x, rect.top() + yOffset + metrics.ascent(), text);
    painter->restore();
}

} // namespace qx
