#include "ReportEngine.h"

#include "ReportFormat.h"

#include <algorithm>
#include <cmath>

namespace qx::reports {

namespace {

constexpr qreal cellPadding = 0.8;          // mm left and right of a cell's text
constexpr qreal rowPadding = 0.5;           // mm above and below a line of text
constexpr qreal defaultHeaderHeightPx = 90; // a decorated header without a designed height
constexpr qreal fontStep = 0.5;

bool isNumericColumn(ColumnKind kind)
{
    return kind == ColumnKind::Amount || kind == ColumnKind::Quantity || kind == ColumnKind::Rate ||
           kind == ColumnKind::RowNumber;
}

bool isFlexibleColumn(ColumnKind kind)
{
    return kind == ColumnKind::Name || kind == ColumnKind::Text;
}

bool producesText(ElementKind kind)
{
    return kind != ElementKind::Shape && kind != ElementKind::Line;
}

// Texts a hook or the layout sets on a data element apply to one instance; a caption set on a
// label stays, as it would on a printed form whose label was changed.
bool textPersists(ElementKind kind)
{
    return kind == ElementKind::Label;
}

Qt::Alignment defaultAlignment(const Element &e, const Column *column)
{
    if (e.alignment)
        return e.alignment;
    if (e.kind == ElementKind::Label)
        return column ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    if (!column)
        return Qt::AlignLeft | Qt::AlignVCenter;
    switch (column->kind) {
    case ColumnKind::Amount:
    case ColumnKind::Quantity:
    case ColumnKind::Rate:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnKind::RowNumber:
    case ColumnKind::Narrow:
    case ColumnKind::Code:
    case ColumnKind::Date:
        return Qt::AlignCenter;
    case ColumnKind::Name:
    case ColumnKind::Text:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

ValueKind valueKind(const QVariant &value, FieldType type)
{
    if (type == FieldType::Number)
        return ValueKind::Number;
    if (type == FieldType::Text || type == FieldType::Date)
        return ValueKind::Text;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Number;
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return ValueKind::Number;
    return ValueKind::Text;
}

qreal widestParagraph(TextMeasurer &m, const FontSpec &font, const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return m.width(font, text);
    qreal w = 0;
    for (const QString &p : TextMeasurer::paragraphs(text))
        w = std::max(w, m.width(font, p));
    return w;
}

qreal widestToken(TextMeasurer &m, const FontSpec &font, const QString &text)
{
    qreal w = 0;
    for (const QString &p : TextMeasurer::paragraphs(text)) {
        for (const QString &token : p.split(u' ', Qt::SkipEmptyParts))
            w = std::max(w, m.width(font, token));
    }
    return w;
}

struct ColumnNeed
{
    qreal data = 0;  // widest single-line value
    qreal token = 0; // widest word of a caption
};

} // namespace

qreal columnKindMinimum(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::RowNumber:
    case ColumnKind::Narrow:
        return 7;
    case ColumnKind::Code:
    case ColumnKind::Date:
    case ColumnKind::Quantity:
        return 12;
    case ColumnKind::Amount:
        return 14;
    case ColumnKind::Rate:
        return 10;
    case ColumnKind::Name:
        return 18;
    case ColumnKind::Text:
        return 20;
    }
    return 10;
}

qreal columnKindMaximum(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Narrow:
        return 12;
    case ColumnKind::Name:
        return 60;
    default:
        return 0;
    }
}

const ColumnGeometry *ColumnSetGeometry::column(const QString &columnId) const
{
    for (const ColumnGeometry &c : columns) {
        if (c.id == columnId)
            return &c;
    }
    return nullptr;
}

// One run of a layout, measuring or placing.
class ReportEngine::Runner final : public RunAccess
{
public:
    enum class Placement
    {
        Body,
        PageLevel,
        PageFooter
    };

    Runner(ReportEngine &engine, bool measuring);

    void run();

    PageModel model;
    QHash<QString, QHash<QString, ColumnNeed>> needs; // by column set, then column

    // RunAccess
    const ReportLayout &layout() const override { return L; }
    ElementState *elementState(const Band &band, const QString &name) override;
    void setBandVisible(const QString &band, bool visible) override
    {
        m_bandOn.insert(band, visible);
    }
    int pageNumber() const override { return std::max(1, m_pageNumber); }
    bool measuring() const override { return m_measuring; }

private:
    struct Cell
    {
        int element = -1;
        QString text;
        QStringList lines;
        QRectF rect; // band coordinates until placed
        FontSpec font;
        Qt::Alignment alignment;
        QColor color;
        QColor background;
        bool frame = false;
        bool clip = false;
        bool fromBottom = false;
        int line = 0;
        int lines_ = 1;
        bool inColumn = false;
    };

    bool printBand(int bandIndex, const ReportDataSource *source, int row, Placement placement);
    QString elementText(const Band &band, int bandIndex, int elementIndex, BandContext &ctx);
    FontSpec fontFor(const Element &e, const ColumnSetGeometry *set) const;
    void measureCell(const Band &band, const Element &e, const QString &text, bool hookText);
    qreal buildCells(const Band &band, int bandIndex, BandContext &ctx, QList<Cell> &cells);
    void emitCells(const Band &band, const QList<Cell> &cells, qreal top);
    void emitDecoration(const Band &band, qreal top);
    void countInstance(int bandIndex, BandContext &ctx);
    void newPage();
    void closePage();
    qreal bandBaseHeight(const Band &band) const;
    qreal rowHeight(const Band &band) const;
    qreal limit() const { return m_printable.bottom() - m_footerHeight; }
    bool bandOn(const Band &band) const { return band.visible && m_bandOn.value(band.name, true); }
    int bandIndex(const QString &name) const
    {
        return name.isEmpty() ? -1 : m_bandIndex.value(name, -1);
    }
    const ColumnSetGeometry *geometry(const Band &band) const;
    QVariant groupKey(int group, int row) const;

    ReportEngine &E;
    const ReportLayout &L;
    const bool m_measuring;
    TextMeasurer &m_measurer = TextMeasurer::instance();
    QRectF m_printable;

    QList<QList<ElementState>> m_state;
    QList<QList<Decimal>> m_sums;
    QList<QList<int>> m_over; // band counted by each Sum / RowNumber element
    QList<int> m_printed;     // printed instances per band
    QHash<QString, bool> m_bandOn;
    QHash<QString, int> m_bandIndex;
    QHash<QString, QPair<int, int>> m_elementByName;

    int m_pageHeader = -1;
    int m_title = -1;
    int m_columnHeader = -1;
    int m_pageFooter = -1;
    int m_summary = -1;
    int m_detail = -1;
    qreal m_footerHeight = 0;

    Page *m_page = nullptr;
    int m_pageNumber = 0;
    qreal m_y = 0;
    bool m_pageHasBody = false;
    int m_currentRow = -1;
    QList<bool> m_groupOpen;
    QList<int> m_groupRow;
};

ReportEngine::Runner::Runner(ReportEngine &engine, bool measuring)
    : E(engine), L(engine.m_layout), m_measuring(measuring)
{
    m_printable = L.page.printableRect();
    const int bandCount = int(L.bands.size());
    m_state.resize(bandCount);
    m_sums.resize(bandCount);
    m_over.resize(bandCount);
    m_printed.fill(0, bandCount);
    for (int b = 0; b < bandCount; ++b) {
        const Band &band = L.bands.at(b);
        m_bandIndex.insert(band.name, b);
        m_state[b].resize(band.elements.size());
        m_sums[b].resize(band.elements.size());
        m_over[b].fill(-1, band.elements.size());
        switch (band.kind) {
        case BandKind::PageHeader:
            if (m_pageHeader < 0)
                m_pageHeader = b;
            break;
        case BandKind::Title:
            if (m_title < 0)
                m_title = b;
            break;
        case BandKind::ColumnHeader:
            if (m_columnHeader < 0)
                m_columnHeader = b;
            break;
        case BandKind::PageFooter:
            if (m_pageFooter < 0)
                m_pageFooter = b;
            break;
        case BandKind::Summary:
            if (m_summary < 0)
                m_summary = b;
            break;
        case BandKind::Detail:
            if (m_detail < 0)
                m_detail = b;
            break;
        default:
            break;
        }
        for (int e = 0; e < band.elements.size(); ++e) {
            const QString &name = band.elements.at(e).name;
            if (!name.isEmpty() && !m_elementByName.contains(name))
                m_elementByName.insert(name, qMakePair(b, e));
        }
    }
    // What a sum or a row number counts when the layout does not say: the rows of the sub-detail
    // whose footer holds it, otherwise the detail rows.
    for (int b = 0; b < bandCount; ++b) {
        const Band &band = L.bands.at(b);
        int fallback = m_detail;
        for (const SubDetail &sd : L.subDetails) {
            if (sd.header == band.name || sd.footer == band.name || sd.band == band.name)
                fallback = m_bandIndex.value(sd.band, fallback);
        }
        for (int e = 0; e < band.elements.size(); ++e) {
            const Element &el = band.elements.at(e);
            if (el.kind == ElementKind::Sum || el.kind == ElementKind::RowNumber)
                m_over[b][e] = el.over.isEmpty() ? fallback : m_bandIndex.value(el.over, -1);
        }
    }
    m_groupOpen.fill(false, L.groups.size());
    m_groupRow.fill(-1, L.groups.size());
    if (m_pageFooter >= 0)
        m_footerHeight = bandBaseHeight(L.bands.at(m_pageFooter));
}

ElementState *ReportEngine::Runner::elementState(const Band &band, const QString &name)
{
    const int b = bandIndex(band.name);
    if (b >= 0) {
        for (int e = 0; e < band.elements.size(); ++e) {
            if (band.elements.at(e).name == name)
                return &m_state[b][e];
        }
    }
    const auto it = m_elementByName.constFind(name);
    if (it == m_elementByName.constEnd())
        return nullptr;
    return &m_state[it->first][it->second];
}

const ColumnSetGeometry *ReportEngine::Runner::geometry(const Band &band) const
{
    if (E.m_columns.isEmpty())
        return nullptr;
    if (band.columnSet.isEmpty())
        return &E.m_columns.first();
    for (const ColumnSetGeometry &g : E.m_columns) {
        if (g.id == band.columnSet)
            return &g;
    }
    return nullptr;
}

FontSpec ReportEngine::Runner::fontFor(const Element &e, const ColumnSetGeometry *set) const
{
    FontSpec f = L.page.font;
    if (!e.fontFamily.isEmpty())
        f.family = e.fontFamily;
    if (e.fontSize > 0)
        f.size = e.fontSize;
    else if (!e.column.isEmpty() && set)
        f.size = set->fontSize;
    f.bold = e.bold;
    return f;
}

qreal ReportEngine::Runner::rowHeight(const Band &band) const
{
    const ColumnSetGeometry *set = geometry(band);
    FontSpec f = L.page.font;
    if (set)
        f.size = set->fontSize;
    return m_measurer.lineHeight(f) + 2 * rowPadding;
}

qreal ReportEngine::Runner::bandBaseHeight(const Band &band) const
{
    bool table = false;
    for (const Element &e : band.elements)
        table = table || !e.column.isEmpty();
    if (!table)
        return band.height;
    return std::max(band.height, band.lines * rowHeight(band));
}

QVariant ReportEngine::Runner::groupKey(int group, int row) const
{
    const Group &g = L.groups.at(group);
    if (!g.keyField.isEmpty())
        return L.data ? L.data->value(row, g.keyField) : QVariant();
    if (g.key) {
        const Band *b = m_detail >= 0 ? &L.bands.at(m_detail) : nullptr;
        if (!b)
            return {};
        BandContext ctx(const_cast<Runner &>(*this), *b, L.data.get(), row);
        return g.key(ctx);
    }
    return QVariant(1);
}

QString ReportEngine::Runner::elementText(const Band &band, int b, int e, BandContext &ctx)
{
    const Element &el = band.elements.at(e);
    const ElementState &state = m_state[b][e];
    if (state.hasText)
        return state.text;
    switch (el.kind) {
    case ElementKind::Label:
        return el.text;
    case ElementKind::Field: {
        const ReportDataSource *src = ctx.source();
        if (!src || ctx.row() < 0)
            return QString();
        const QVariant v = src->value(ctx.row(), el.field);
        return formatValue(v, el.mask, valueKind(v, src->fieldType(el.field)));
    }
    case ElementKind::Expression: {
        if (!el.value)
            return el.text;
        const QVariant v = el.value(ctx);
        return formatValue(v, el.mask, valueKind(v, FieldType::Unknown));
    }
    case ElementKind::Sum:
        return formatNumberPattern(m_sums[b][e], el.mask.isEmpty() ? maskQuantity : el.mask);
    case ElementKind::RowNumber: {
        const int over = m_over[b][e];
        const int count = over >= 0 ? m_printed.at(over) : 0;
        return QString::number(over == b ? count + 1 : count);
    }
    case ElementKind::Memo: {
        if (el.value)
            return el.value(ctx).toString();
        if (!el.field.isEmpty())
            return ctx.text(el.field);
        return el.text;
    }
    case ElementKind::PageNumber:
        return pageNumberText(pageNumber(), pageNumber());
    case ElementKind::PrintDate:
        return dottedDate(E.m_header.today);
    case ElementKind::Shape:
    case ElementKind::Line:
        break;
    }
    return QString();
}

void ReportEngine::Runner::measureCell(const Band &band, const Element &e, const QString &text,
                                       bool hookText)
{
    if (e.column.isEmpty() || e.span != 1 || text.isEmpty())
        return;
    FontSpec f = fontFor(e, nullptr);
    if (e.fontSize <= 0)
        f.size = L.page.font.size;
    ColumnNeed &need = needs[band.columnSet][e.column];
    if (e.kind == ElementKind::Label && !hookText)
        need.token = std::max(need.token, widestToken(m_measurer, f, text));
    else
        need.data = std::max(need.data, widestParagraph(m_measurer, f, text));
}

qreal ReportEngine::Runner::buildCells(const Band &band, int b, BandContext &ctx,
                                       QList<Cell> &cells)
{
    const ColumnSetGeometry *set = geometry(band);
    const ColumnSet *columnSet = L.columnSet(band.columnSet);
    const qreal lineUnit = rowHeight(band);
    qreal tableRow = lineUnit;
    bool table = false;
    qreal stretched = band.height;

    for (int e = 0; e < band.elements.size(); ++e) {
        const Element &el = band.elements.at(e);
        ElementState &state = m_state[b][e];
        if (!state.visible)
            continue;
        Cell cell;
        cell.element = e;
        cell.color = state.color.isValid() ? state.color : el.color;
        cell.background = state.background.isValid() ? state.background : el.background;
        cell.frame = el.frame && !el.column.isEmpty();
        cell.fromBottom = el.fromBottom;
        if (producesText(el.kind))
            cell.text = elementText(band, b, e, ctx);

        if (m_measuring) {
            if (producesText(el.kind))
                measureCell(band, el, cell.text, state.hasText);
            continue;
        }

        const Column *column = nullptr;
        if (!el.column.isEmpty() && set) {
            const ColumnGeometry *first = set->column(el.column);
            if (!first)
                continue;
            qreal width = 0;
            int index = 0;
            for (; index < set->columns.size(); ++index) {
                if (set->columns.at(index).id == el.column)
                    break;
            }
            for (int i = index; i < std::min<int>(index + el.span, set->columns.size()); ++i)
                width += set->columns.at(i).width;
            if (columnSet && index < columnSet->columns.size())
                column = &columnSet->columns.at(index);
            cell.rect = QRectF(first->x - m_printable.left(), 0, width, 0);
            cell.inColumn = true;
            cell.line = el.line;
            cell.lines_ = std::max(1, el.lines);
            table = true;
        } else {
            cell.rect = el.rect;
        }
        cell.font = fontFor(el, set);
        cell.alignment = defaultAlignment(el, column);
        cell.clip = el.clip;

        if (el.kind == ElementKind::Shape || el.kind == ElementKind::Line) {
            cells << cell;
            continue;
        }

        const qreal inner = cell.rect.width() - (cell.inColumn ? 2 * cellPadding : 0);
        const bool numeric =
            column && isNumericColumn(column->kind) && el.kind != ElementKind::Label;
        if (numeric) {
            // Amounts are never cut and never wrapped: a figure wider than its column is drawn
            // smaller instead.
            const qreal w = m_measurer.width(cell.font, cell.text);
            if (w > inner && inner > 0)
                cell.font.size =
                    std::max<qreal>(3, std::floor(cell.font.size * inner / w * 10) / 10);
            cell.lines = QStringList{cell.text};
            cell.clip = false;
        } else if (cell.text.isEmpty()) {
            cell.lines = QStringList{QString()};
        } else if (el.wrap && inner > 0) {
            cell.lines = m_measurer.wrap(cell.font, cell.text, inner, el.maxLines);
        } else {
            cell.lines = TextMeasurer::paragraphs(cell.text);
        }

        // Clip only what would spill out of its cell; clipping every cell costs the PDF dearly.
        if (cell.clip && inner > 0) {
            bool spills = false;
            for (const QString &l : std::as_const(cell.lines))
                spills = spills || m_measurer.width(cell.font, l) > inner + 0.01;
            cell.clip = spills;
        }
        const qreal textHeight = cell.lines.size() * m_measurer.lineHeight(cell.font);
        if (cell.inColumn) {
            tableRow = std::max(tableRow, (textHeight + 2 * rowPadding) / cell.lines_);
        } else if (el.kind == ElementKind::Memo && band.stretch) {
            const qreal needed = cell.rect.top() + textHeight;
            if (needed > cell.rect.bottom())
                cell.rect.setHeight(needed - cell.rect.top());
            stretched = std::max(stretched, cell.rect.bottom());
        }
        cells << cell;
    }

    qreal height = stretched;
    if (table) {
        if (!band.stretch)
            tableRow = lineUnit;
        height = std::max(height, band.lines * tableRow);
        for (Cell &cell : cells) {
            if (cell.inColumn)
                cell.rect = QRectF(cell.rect.left(), cell.line * tableRow, cell.rect.width(),
                                   cell.lines_ * tableRow);
        }
    }
    return height;
}

void ReportEngine::Runner::emitDecoration(const Band &band, qreal top)
{
    const HeaderDecoration &d = E.m_decoration;
    const QPointF origin(m_printable.left(), top);
    auto toMm = [&](const QRectF &px) {
        return QRectF(origin.x() + pxToMm(px.x()), origin.y() + pxToMm(px.y()), pxToMm(px.width()),
                      pxToMm(px.height()));
    };
    for (const DecorationShape &s : d.shapes) {
        PageItem item;
        item.kind = PageItem::Kind::Box;
        item.name = s.name;
        item.band = band.name;
        item.rect = toMm(s.rect);
        item.fill = s.fill;
        item.pen = Qt::black;
        item.penWidth = 0.2;
        m_page->items << item;
    }
    for (const DecorationLabel &l : d.labels) {
        PageItem item;
        item.kind = PageItem::Kind::Text;
        item.name = l.name;
        item.band = band.name;
        item.rect = toMm(l.rect);
        item.font = FontSpec{fontGulimChe, l.fontSize, l.bold};
        item.alignment = l.alignment;
        // The labels wrap at their line breaks and words; none is clipped, since several are
        // designed a little lower than their text.
        item.lines = l.text.isEmpty() ? QStringList{QString()}
                                      : m_measurer.wrap(item.font, l.text, item.rect.width());
        item.role = l.isPageNumber ? PageItem::Role::PageNumber : PageItem::Role::None;
        m_page->items << item;
    }
}

void ReportEngine::Runner::emitCells(const Band &band, const QList<Cell> &cells, qreal top)
{
    const qreal height = m_y - top;
    for (const Cell &cell : cells) {
        const Element &el = band.elements.at(cell.element);
        QRectF r = cell.rect;
        if (cell.fromBottom)
            r.moveTop(height + r.top());
        r.translate(m_printable.left(), top);

        if (el.kind == ElementKind::Line) {
            PageItem item;
            item.kind = PageItem::Kind::Line;
            item.name = el.name;
            item.band = band.name;
            item.rect = r;
            item.pen = el.pen;
            item.penWidth = el.penWidth;
            m_page->items << item;
            continue;
        }
        if (el.kind == ElementKind::Shape || cell.frame || cell.background.isValid()) {
            PageItem box;
            box.kind = PageItem::Kind::Box;
            box.name = el.kind == ElementKind::Shape ? el.name : QString();
            box.band = band.name;
            box.rect = r;
            box.fill = cell.background.isValid() ? cell.background : el.fill;
            box.pen = el.pen;
            box.penWidth = (el.kind == ElementKind::Shape || cell.frame) ? el.penWidth : 0;
            m_page->items << box;
        }
        if (el.kind == ElementKind::Shape)
            continue;
        PageItem item;
        item.kind = PageItem::Kind::Text;
        item.name = el.name;
        item.band = band.name;
        item.rect = r;
        item.lines = cell.lines;
        item.font = cell.font;
        item.alignment = cell.alignment;
        item.color = cell.color;
        item.padding = cell.inColumn ? cellPadding : 0;
        item.clip = cell.clip;
        item.role =
            el.kind == ElementKind::PageNumber ? PageItem::Role::PageNumber : PageItem::Role::None;
        m_page->items << item;
    }
}

void ReportEngine::Runner::countInstance(int bandIndex, BandContext &ctx)
{
    for (int b = 0; b < L.bands.size(); ++b) {
        const Band &band = L.bands.at(b);
        for (int e = 0; e < band.elements.size(); ++e) {
            const Element &el = band.elements.at(e);
            if (el.kind != ElementKind::Sum || m_over[b][e] != bandIndex)
                continue;
            if (el.value)
                m_sums[b][e] += decimalOf(el.value(ctx));
            else
                m_sums[b][e] += ctx.number(el.field);
        }
    }
    ++m_printed[bandIndex];
}

bool ReportEngine::Runner::printBand(int b, const ReportDataSource *source, int row,
                                     Placement placement)
{
    if (b < 0)
        return false;
    const Band &band = L.bands.at(b);
    if (!bandOn(band))
        return false;

    QList<ElementState> &states = m_state[b];
    for (int e = 0; e < states.size(); ++e) {
        ElementState &s = states[e];
        s.color = QColor();
        s.background = QColor();
        if (!textPersists(band.elements.at(e).kind))
            s.hasText = false;
    }

    BandContext ctx(*this, band, source, row);
    if (const auto hook = L.hooks.beforeBand.value(band.name))
        hook(ctx);
    if (ctx.skipped())
        return false;

    QList<Cell> cells;
    qreal height = buildCells(band, b, ctx, cells);
    const bool decorated = band.decorate && band.kind == BandKind::PageHeader;
    if (decorated)
        height = pxToMm(E.m_decoration.bandHeight);

    if (!m_measuring) {
        qreal top = m_y;
        if (placement == Placement::Body && m_y + height > limit() + 1e-6 && m_pageHasBody) {
            closePage();
            newPage();
            top = m_y;
        } else if (placement == Placement::PageFooter) {
            top = m_printable.bottom() - height;
        }
        m_y = top + height;
        m_page->bands << PlacedBand{
            band.name, QRectF(m_printable.left(), top, m_printable.width(), height), row};
        if (decorated)
            emitDecoration(band, top);
        emitCells(band, cells, top);
        if (placement == Placement::Body)
            m_pageHasBody = true;
    }

    countInstance(b, ctx);
    // A footer's sums start again for the next group; the summary's run over the whole report.
    if (band.kind == BandKind::GroupFooter || band.kind == BandKind::PageFooter) {
        for (int e = 0; e < band.elements.size(); ++e) {
            if (band.elements.at(e).kind == ElementKind::Sum)
                m_sums[b][e] = Decimal();
        }
    }
    if (const auto hook = L.hooks.afterBand.value(band.name))
        hook(ctx);
    return true;
}

void ReportEngine::Runner::newPage()
{
    PageModel &m = model;
    m.pages.append(Page{});
    m_page = &m.pages.last();
    m_page->number = ++m_pageNumber;
    m_y = m_printable.top();
    m_pageHasBody = false;
    const ReportDataSource *data = L.data.get();
    const int row = data && data->rowCount() > 0 ? std::max(0, m_currentRow) : -1;
    printBand(m_pageHeader, data, row, Placement::PageLevel);
    if (m_pageNumber == 1)
        printBand(m_title, data, row, Placement::PageLevel);
    printBand(m_columnHeader, data, row, Placement::PageLevel);
    for (int g = 0; g < L.groups.size(); ++g) {
        const Group &group = L.groups.at(g);
        if (m_groupOpen.at(g) && group.repeatHeaderOnNewPage)
            printBand(bandIndex(group.header), data, m_groupRow.at(g), Placement::PageLevel);
    }
}

void ReportEngine::Runner::closePage()
{
    if (!m_page)
        return;
    printBand(m_pageFooter, L.data.get(), m_currentRow, Placement::PageFooter);
}

void ReportEngine::Runner::run()
{
    model.title = E.m_header.title.isEmpty() ? L.title : E.m_header.title;
    model.paperSize = L.page.paperSize();
    if (L.hooks.beforeReport)
        L.hooks.beforeReport(L);

    const ReportDataSource *data = L.data.get();
    const int rows = data ? data->rowCount() : 0;

    if (m_measuring) {
        // Page-level bands once, for their captions.
        printBand(m_pageHeader, data, rows > 0 ? 0 : -1, Placement::PageLevel);
        printBand(m_title, data, rows > 0 ? 0 : -1, Placement::PageLevel);
        printBand(m_columnHeader, data, rows > 0 ? 0 : -1, Placement::PageLevel);
    } else {
        m_currentRow = rows > 0 ? 0 : -1;
        newPage();
    }

    const int groupCount = int(L.groups.size());
    QVariantList keys(groupCount);
    for (int r = 0; r < rows; ++r) {
        m_currentRow = r;
        int changed = r == 0 ? 0 : groupCount;
        QVariantList next(groupCount);
        for (int g = 0; g < groupCount; ++g) {
            next[g] = groupKey(g, r);
            if (r > 0 && changed == groupCount && next.at(g) != keys.at(g))
                changed = g;
        }
        if (r > 0) {
            for (int g = groupCount - 1; g >= changed; --g) {
                printBand(bandIndex(L.groups.at(g).footer), data, r - 1, Placement::Body);
                m_groupOpen[g] = false;
            }
        }
        for (int g = changed; g < groupCount; ++g) {
            const Group &group = L.groups.at(g);
            if (group.newPageBefore && r > 0 && !m_measuring && m_pageHasBody) {
                closePage();
                newPage();
            }
            m_groupOpen[g] = true;
            m_groupRow[g] = r;
            printBand(bandIndex(group.header), data, r, Placement::Body);
        }
        keys = next;

        printBand(m_detail, data, r, Placement::Body);
        for (const SubDetail &sd : L.subDetails) {
            const DataSourcePtr src = L.source(sd.source);
            const int n = src ? src->rowCount() : 0;
            printBand(bandIndex(sd.header), src.get(), n > 0 ? 0 : -1, Placement::Body);
            for (int i = 0; i < n; ++i)
                printBand(bandIndex(sd.band), src.get(), i, Placement::Body);
            printBand(bandIndex(sd.footer), src.get(), n - 1, Placement::Body);
        }
    }
    if (rows > 0) {
        for (int g = groupCount - 1; g >= 0; --g) {
            printBand(bandIndex(L.groups.at(g).footer), data, rows - 1, Placement::Body);
            m_groupOpen[g] = false;
        }
    }
    printBand(m_summary, data, rows - 1, Placement::Body);

    if (m_measuring)
        return;
    closePage();
    const int total = model.pageCount();
    for (Page &page : model.pages) {
        for (PageItem &item : page.items) {
            if (item.role == PageItem::Role::PageNumber)
                item.lines = QStringList{pageNumberText(page.number, total)};
            else if (item.role == PageItem::Role::PageCount)
                item.lines = QStringList{QString::number(total)};
        }
    }
}

ReportEngine::ReportEngine(const ReportLayout &layout, const ReportHeaderInfo &header)
    : m_layout(layout), m_header(header)
{
    ReportFonts::ensureLoaded();
}

ReportEngine::~ReportEngine() = default;

const QList<ColumnSetGeometry> &ReportEngine::columns() const
{
    return m_columns;
}

const HeaderDecoration &ReportEngine::decoration() const
{
    return m_decoration;
}

namespace {

// Fits the columns of one set to the printable width: numbers, dates and codes get what they
// print; names and texts share the rest, wrapping when they must; the table font shrinks in half
// points when even that does not fit.
ColumnSetGeometry fitColumns(const ColumnSet &set, const QHash<QString, ColumnNeed> &needs,
                             const PageSetup &page)
{
    const QRectF printable = page.printableRect();
    const qreal available = printable.width();
    const qreal base = page.font.size;
    const qreal smallest = page.paper == Paper::A3 ? 6.5 : 7;

    auto minimum = [](const Column &c) {
        return c.minWidth > 0 ? c.minWidth : columnKindMinimum(c.kind);
    };
    auto maximum = [](const Column &c) {
        return c.maxWidth > 0 ? c.maxWidth : columnKindMaximum(c.kind);
    };

    const int n = int(set.columns.size());
    QList<qreal> widths(n, 0);
    qreal size = base;
    bool fitted = false;
    for (; size >= smallest - 1e-9; size -= fontStep) {
        const qreal scale = size / base;
        QList<qreal> natural(n, 0);
        qreal fixed = 0;
        qreal flexMin = 0;
        qreal flexNatural = 0;
        for (int i = 0; i < n; ++i) {
            const Column &c = set.columns.at(i);
            const ColumnNeed need = needs.value(c.id);
            qreal w = std::max(need.data, need.token) * scale + 2 * cellPadding;
            w = std::max(w, minimum(c));
            if (maximum(c) > 0 && !isNumericColumn(c.kind))
                w = std::min(w, std::max(maximum(c), minimum(c)));
            natural[i] = w;
            if (isFlexibleColumn(c.kind)) {
                flexMin += minimum(c);
                flexNatural += w;
            } else {
                fixed += w;
            }
        }
        if (fixed + flexMin > available + 1e-9 && size - fontStep >= smallest - 1e-9)
            continue;

        widths = natural;
        if (fixed + flexNatural > available) {
            // Names and texts start at their minimum and grow towards their natural width.
            for (int i = 0; i < n; ++i) {
                if (isFlexibleColumn(set.columns.at(i).kind))
                    widths[i] = minimum(set.columns.at(i));
            }
            // Names first: an account or site name broken mid-word reads badly, while a
            // description wraps between words. Texts then share what is left by weight.
            qreal spare = available - fixed - flexMin;
            for (ColumnKind kind : {ColumnKind::Name, ColumnKind::Text}) {
                for (int round = 0; round < n && spare > 1e-6; ++round) {
                    qreal weights = 0;
                    for (int i = 0; i < n; ++i) {
                        if (set.columns.at(i).kind == kind && widths[i] < natural[i] - 1e-9)
                            weights += set.columns.at(i).weight;
                    }
                    if (weights <= 0)
                        break;
                    qreal given = 0;
                    for (int i = 0; i < n; ++i) {
                        const Column &c = set.columns.at(i);
                        if (c.kind != kind || widths[i] >= natural[i] - 1e-9)
                            continue;
                        const qreal share =
                            std::min(spare * c.weight / weights, natural[i] - widths[i]);
                        widths[i] += share;
                        given += share;
                    }
                    spare -= given;
                }
            }
        }
        fitted = fixed + flexMin <= available + 1e-9;
        break;
    }
    size = std::max(size, smallest);

    qreal total = 0;
    for (qreal w : widths)
        total += w;
    if (!fitted && total > 0) {
        for (qreal &w : widths)
            w *= available / total;
    } else if (total < available) {
        // Spare width goes to the text columns (or names, or all), so the table spans the page.
        QList<int> takers;
        for (ColumnKind kind : {ColumnKind::Text, ColumnKind::Name}) {
            for (int i = 0; i < n; ++i) {
                if (set.columns.at(i).kind == kind)
                    takers << i;
            }
            if (!takers.isEmpty())
                break;
        }
        if (takers.isEmpty()) {
            for (int i = 0; i < n; ++i)
                takers << i;
        }
        qreal weights = 0;
        for (int i : takers)
            weights += set.columns.at(i).weight;
        const qreal spare = available - total;
        for (int i : takers)
            widths[i] +=
                weights > 0 ? spare * set.columns.at(i).weight / weights : spare / takers.size();
    }

    ColumnSetGeometry g;
    g.id = set.id;
    g.fontSize = size;
    qreal x = printable.left();
    for (int i = 0; i < n; ++i) {
        g.columns << ColumnGeometry{set.columns.at(i).id, x, widths.at(i)};
        x += widths.at(i);
    }
    return g;
}

} // namespace

PageModel ReportEngine::run()
{
    m_columns.clear();
    m_decoration = HeaderDecoration();

    // Pass 1: what the columns print.
    {
        Runner measure(*this, true);
        measure.run();
        for (const ColumnSet &set : m_layout.columnSets)
            m_columns << fitColumns(set, measure.needs.value(set.id), m_layout.page);
    }

    for (const Band &band : m_layout.bands) {
        if (band.kind != BandKind::PageHeader || !band.decorate)
            continue;
        HeaderDecorationInput input;
        input.bandWidth = std::round(mmToPx(m_layout.page.printableRect().width()));
        input.bandHeight = band.height > 0 ? mmToPx(band.height) : defaultHeaderHeightPx;
        input.title = m_header.title.isEmpty() ? m_layout.title : m_header.title;
        input.approvers1 = m_header.approvers1;
        input.approvers2 = m_header.approvers2;
        input.today = m_header.today;
        m_decoration = decorateHeader(input);
        break;
    }

    // Pass 2: pages.
    Runner place(*this, false);
    place.run();
    return std::move(place.model);
}

PageModel layoutReport(const ReportLayout &layout, const ReportHeaderInfo &header)
{
    ReportEngine engine(layout, header);
    return engine.run();
}

} // namespace qx::reports
