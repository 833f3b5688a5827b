/*
 * Builds and queries report layouts. The free functions return preset Element values that callers
 * refine with Element's chained setters. Band and ReportLayout find bands, elements and column
 * sets by scanning in order and returning the first match. bind copies the opening window's rows,
 * sources, parameters and connection into the layout. BandContext is what hooks and value
 * functions see of one band instance: its readers go to the data source at its row, and its
 * setters write through RunAccess into the run's per-element state.
 */
#include "ReportLayout.h"

namespace qx::reports {

QSizeF PageSetup::paperSize() const
{
    // Portrait sizes in mm: A4 is 210×297 and A3 is 297×420. Landscape swaps the axes, so A4
    // landscape is 297×210.
    const QSizeF portrait = paper == Paper::A4 ? QSizeF(210, 297) : QSizeF(297, 420);
    return orientation == Orientation::Portrait ? portrait : portrait.transposed();
}

QRectF PageSetup::printableRect() const
{
    const QSizeF size = paperSize();
    // Each pair of margins comes off its axis. With the default 10 mm margins, A4 portrait gives a
    // rect at (10, 10) that is 190×277 mm.
    return QRectF(left, top, size.width() - left - right, size.height() - top - bottom);
}

Element &Element::placePx(qreal x, qreal y, qreal w, qreal h)
{
    // All four values are converted at 96 dpi, so 96 px becomes 25.4 mm.
    rect = QRectF(pxToMm(x), pxToMm(y), pxToMm(w), pxToMm(h));
    return *this;
}

Element &Element::firstOfRun(const QString &keyField, bool restartOnNewPage)
{
    // The run key is the field's text, so consecutive rows are compared as texts. The lambda
    // captures the field name by value, so the caller's string need not outlive the element.
    return firstOfRun([keyField](const BandContext &c) { return QVariant(c.text(keyField)); },
                      restartOnNewPage);
}

RowTest fieldStartsWith(const QString &fieldName, const QString &prefix)
{
    // Reads the band row's text at print time and compares it case-sensitively.
    return
        [fieldName, prefix](const BandContext &c) { return c.text(fieldName).startsWith(prefix); };
}

RowTest fieldEquals(const QString &fieldName, const QString &text)
{
    return [fieldName, text](const BandContext &c) { return c.text(fieldName) == text; };
}

Element headerRow(Element element, qreal xPx, qreal topPx, qreal widthPx)
{
    // 13 px is one header row, about 3.44 mm. Anchoring it to the bottom keeps it level with the
    // print date when the band grows.
    element.placePx(xPx, topPx, widthPx, 13)
        .anchoredBottom()
        .aligned(Qt::AlignLeft | Qt::AlignTop)
        .wrapping(false);
    return element;
}

Element label(const QString &text)
{
    Element e;
    e.kind = ElementKind::Label;
    e.text = text;
    return e;
}

Element field(const QString &fieldName, const QString &mask)
{
    Element e;
    e.kind = ElementKind::Field;
    e.name = fieldName;
    // The name is also the field, so Band::element and the hooks find the cell by its field name
    // unless named() replaces it.
    e.field = fieldName;
    e.mask = mask;
    return e;
}

Element expression(ValueFunction value, const QString &mask)
{
    Element e;
    e.kind = ElementKind::Expression;
    e.value = std::move(value);
    e.mask = mask;
    return e;
}

Element sum(const QString &fieldName, const QString &mask, const QString &over)
{
    Element e;
    // Summed from the field. sumOf is the same but sums a computed value instead.
    e.kind = ElementKind::Sum;
    e.field = fieldName;
    e.mask = mask;
    e.over = over;
    return e;
}

Element sumOf(ValueFunction value, const QString &mask, const QString &over)
{
    Element e;
    e.kind = ElementKind::Sum;
    e.value = std::move(value);
    e.mask = mask;
    e.over = over;
    return e;
}

Element rowNumber(const QString &over)
{
    Element e;
    e.kind = ElementKind::RowNumber;
    e.over = over;
    return e;
}

Element shape(const QRectF &mm, const QColor &fill, qreal penWidth)
{
    Element e;
    e.kind = ElementKind::Shape;
    e.rect = mm;
    e.fill = fill;
    e.penWidth = penWidth;
    // Shapes and lines do not draw the table-cell frame that other elements get by default.
    e.frame = false;
    return e;
}

Element line(const QPointF &fromMm, const QPointF &toMm, qreal penWidth)
{
    Element e;
    e.kind = ElementKind::Line;
    // The two points become the corners without normalising, so a line drawn up or to the left
    // keeps its direction through a negative width or height.
    e.rect = QRectF(fromMm, toMm);
    e.penWidth = penWidth;
    e.frame = false;
    return e;
}

Element memo(const QString &fieldName)
{
    Element e;
    e.kind = ElementKind::Memo;
    e.field = fieldName;
    e.name = fieldName;
    e.alignment = Qt::AlignLeft | Qt::AlignTop;
    return e;
}

Element memoOf(ValueFunction value)
{
    Element e;
    e.kind = ElementKind::Memo;
    e.value = std::move(value);
    e.alignment = Qt::AlignLeft | Qt::AlignTop;
    return e;
}

Element pageNumber()
{
    Element e;
    e.kind = ElementKind::PageNumber;
    e.alignment = Qt::AlignRight | Qt::AlignVCenter;
    e.frame = false;
    return e;
}

Element printDate()
{
    Element e;
    e.kind = ElementKind::PrintDate;
    e.frame = false;
    return e;
}

Element runningTotal(const QString &name, const QString &mask)
{
    // The total is read through the context when the cell prints. Naming the element lets hooks
    // address it.
    Element e = expression(
        [name](const BandContext &c) { return QVariant::fromValue(c.running(name)); }, mask);
    e.name = name;
    return e;
}

Element *Band::element(const QString &elementName)
{
    for (Element &e : elements) {
        // The first element with the name wins, so a later duplicate is never returned.
        if (e.name == elementName)
            return &e;
    }
    return nullptr;
}

bool BandContext::hasField(const QString &name) const
{
    return m_source && m_source->hasField(name);
}

QVariant BandContext::value(const QString &name) const
{
    // Without a source, or at row -1, the reader returns an empty value instead of touching a data
    // source.
    if (!m_source || m_row < 0)
        return {};
    return m_source->value(m_row, name);
}

QString BandContext::text(const QString &name) const
{
    if (!m_source || m_row < 0)
        return {};
    return m_source->text(m_row, name);
}

Decimal BandContext::number(const QString &name) const
{
    if (!m_source || m_row < 0)
        return {};
    return m_source->number(m_row, name);
}

QVariant BandContext::param(const QString &name) const
{
    // Reads the parameters stored by bind. An unknown name gives an invalid QVariant.
    return m_run.layout().params.value(name);
}

QVariant BandContext::lookup(const QString &source, const QString &fieldName,
                             const QStringList &keysThere, const QStringList &keysHere) const
{
    return m_run.lookupValue(SourceLookup{source, keysThere, keysHere}, *this, fieldName);
}

void BandContext::setText(const QString &element, const QString &text)
{
    // When the run has no state for the element, the call does nothing. hasText marks the text as
    // set even when it is empty.
    if (ElementState *s = m_run.elementState(m_band, element)) {
        s->text = text;
        s->hasText = true;
    }
}

void BandContext::setVisible(const QString &element, bool visible)
{
    if (ElementState *s = m_run.elementState(m_band, element))
        s->visible = visible;
}

void BandContext::setColor(const QString &element, const QColor &color)
{
    if (ElementState *s = m_run.elementState(m_band, element))
        s->color = color;
}

void BandContext::setBackground(const QString &element, const QColor &color)
{
    if (ElementState *s = m_run.elementState(m_band, element))
        s->background = color;
}

const Band *ReportLayout::band(const QString &name) const
{
    for (const Band &b : bands) {
        if (b.name == name)
            return &b;
    }
    return nullptr;
}

Band *ReportLayout::band(const QString &name)
{
    for (Band &b : bands) {
        if (b.name == name)
            return &b;
    }
    return nullptr;
}

const Band *ReportLayout::firstBand(BandKind kind) const
{
    for (const Band &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

const ColumnSet *ReportLayout::columnSet(const QString &id) const
{
    if (columnSets.isEmpty())
        return nullptr;
    // An empty id means the layout's first set. An unknown id returns null.
    if (id.isEmpty())
        return &columnSets.first();
    for (const ColumnSet &set : columnSets) {
        if (set.id == id)
            return &set;
    }
    return nullptr;
}

void ReportLayout::bind(const ReportArguments &arguments)
{
    // The whole binding is replaced, and the data sources are shared with the caller through their
    // pointers.
    data = arguments.data;
    sources = arguments.sources;
    params = arguments.params;
    access = arguments.access;
}

DataSourcePtr ReportLayout::source(const QString &name) const
{
    // An empty name means the main rows. An unknown name gives a null pointer.
    if (name.isEmpty())
        return data;
    return sources.value(name);
}

} // namespace qx::reports
