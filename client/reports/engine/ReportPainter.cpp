/*
 * Draws a laid-out page model, whose geometry is in millimetres, onto a Qt paint device by
 * multiplying each coordinate by a pixels-per-millimetre factor k. paintPage walks a page's items
 * and draws boxes, lines and texts. paint opens a painter on a paged device and calls paintPage
 * for each page, starting a new device page between pages. writePdf and renderPage set up a PDF
 * writer or an image and reuse the same painting path.
 */
#include "ReportPainter.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>

namespace qx::reports::ReportPainter {

namespace {

// Builds each distinct font once. It lives for a single paintPage call, so fonts are built again
// for every page.
class FontCache
{
public:
    // Use the returned reference at once, because a later insert may move the hash's entries.
    const QFont &font(const FontSpec &fontSpec)
    {
        auto it = m_fonts.find(fontSpec);
        if (it == m_fonts.end())
            it = m_fonts.insert(fontSpec, ReportFonts::makeFont(fontSpec));
        return it.value();
    }

private:
    QHash<FontSpec, QFont> m_fonts;
};

// Each of x, y, width and height is multiplied by k; at 600 dpi k is about 23.62, so 10 mm becomes
// about 236 px.
QRectF scaled(const QRectF &mm, qreal k)
{
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

void paintText(QPainter &painter, const PageItem &item, qreal k, FontCache &fonts)
{
    // Nothing is drawn for an item with no lines or with one empty line.
    if (item.lines.isEmpty() || (item.lines.size() == 1 && item.lines.first().isEmpty()))
        return;
    TextMeasurer &measurer = TextMeasurer::instance();
    const QRectF rect = scaled(item.rect, k);
    painter.setFont(fonts.font(item.font));
    painter.setPen(item.color);
    // The measurer gives line height and ascent in millimetres, which are then scaled to the
    // device.
    const qreal lineHeight = measurer.lineHeight(item.font) * k;
    const qreal ascent = measurer.ascent(item.font) * k;
    const qreal block = lineHeight * item.lines.size();
    // The block of lines is centred vertically by default: a 20 mm rect holding 2 lines of 5 mm
    // starts 5 mm below the top. Top or bottom alignment overrides this.
    qreal y = rect.top() + (rect.height() - block) / 2;
    if (item.alignment & Qt::AlignTop)
        y = rect.top();
    else if (item.alignment & Qt::AlignBottom)
        y = rect.bottom() - block;
    // Padding narrows only the horizontal extent, not the vertical one.
    const qreal pad = item.padding * k;
    const qreal left = rect.left() + pad;
    const qreal right = rect.right() - pad;
    // The save and restore pair keeps the clip from reaching later items.
    if (item.clip) {
        painter.save();
        painter.setClipRect(rect);
    }
    // Placed from the widths the engine measured rather than through the painter's own text
    // layout: the same numbers decide where a text goes and whether it fits, and it is several
    // times faster on long reports.
    for (const QString &line : item.lines) {
        if (!line.isEmpty()) {
            qreal x = left;
            // Left-aligned lines start at the padded left edge and need no width measurement.
            if (item.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
                const qreal width = measurer.width(item.font, line) * k;
                x = item.alignment & Qt::AlignRight ? right - width : (left + right - width) / 2;
            }
            // drawText places the baseline at the point, so the ascent is added to the line's top.
            painter.drawText(QPointF(x, y + ascent), line);
        }
        // Empty lines still advance y, so blank lines keep their spacing.
        y += lineHeight;
    }
    if (item.clip)
        painter.restore();
}

} // namespace

QPageLayout pageLayout(const PageModel &model)
{
    // An empty paper size falls back to 210 × 297 mm.
    const QSizeF size = model.paperSize.isEmpty() ? QSizeF(210, 297) : model.paperSize;
    // QPageSize takes the portrait dimensions, and the orientation carries the rest: a 297 × 210
    // paper becomes a 210 × 297 page in landscape.
    const QSizeF portrait(std::min(size.width(), size.height()),
                          std::max(size.width(), size.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       size.width() > size.height() ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintPage(QPainter &painter, const Page &page, qreal k)
{
    FontCache fonts;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Box: {
            const QRectF rect = scaled(item.rect, k);
            if (item.fill.isValid())
                painter.fillRect(rect, item.fill);
            // An outline is drawn only when the pen width is positive; the fill depends only on
            // whether the fill colour is valid.
            if (item.penWidth > 0) {
                painter.setPen(QPen(item.pen, item.penWidth * k));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            break;
        }
        case PageItem::Kind::Line:
            // The pen width is floored at 0.05 mm so that a zero-width line still shows.
            painter.setPen(QPen(item.pen, std::max<qreal>(item.penWidth, 0.05) * k));
            // The rect's top-left and bottom-right corners are the line's endpoints.
            painter.drawLine(item.rect.topLeft() * k, item.rect.bottomRight() * k);
            break;
        case PageItem::Kind::Text:
            paintText(painter, item, k, fonts);
            break;
        }
    }
}

bool paint(QPagedPaintDevice &device, const PageModel &model, QString *error)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("출력 장치를 열 수 없습니다.");
        return false;
    }
    // Logical DPI divided by 25.4 gives pixels per millimetre.
    const qreal k = device.logicalDpiX() / 25.4;
    for (int i = 0; i < model.pages.size(); ++i) {
        // Each page after the first needs a new device page before it is painted.
        if (i > 0 && !device.newPage()) {
            if (error)
                *error = QStringLiteral("새 페이지를 시작할 수 없습니다.");
            return false;
        }
        paintPage(painter, model.pages.at(i), k);
    }
    return painter.end();
}

bool writePdf(const PageModel &model, const QString &path, QString *error)
{
    QPdfWriter writer(path);
    writer.setTitle(model.title);
    writer.setCreator(QStringLiteral("qorvanex"));
    writer.setResolution(600);
    writer.setPageLayout(pageLayout(model));
    if (!paint(writer, model, error)) {
        // A more specific message set by paint is kept.
        if (error && error->isEmpty())
            *error = QStringLiteral("%1 파일을 저장하지 못했습니다.").arg(path);
        return false;
    }
    // Even after painting succeeds, the file must exist on disk for the call to succeed.
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 파일을 저장하지 못했습니다.").arg(path);
        return false;
    }
    return true;
}

QImage renderPage(const PageModel &model, int pageIndex, qreal dpi)
{
    const qreal k = dpi / 25.4;
    const QSizeF size = model.paperSize * k;
    QImage image(size.toSize(), QImage::Format_RGB32);
    // Dots per metre is dpi / 0.0254, so 96 dpi gives 3780.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    // An out-of-range page index returns a blank white page instead of failing.
    if (pageIndex < 0 || pageIndex >= model.pages.size())
        return image;
    QPainter painter(&image);
    paintPage(painter, model.pages.at(pageIndex), k);
    return image;
}

} // namespace qx::reports::ReportPainter
