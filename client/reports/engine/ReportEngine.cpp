/*
 * Lays a report layout out into a page model by walking the layout twice with the same Runner.
 * prepare runs the layout's preparation hook once. run then walks the rows while measuring, to
 * learn how wide each column's texts need to be, fits column geometry from those needs, computes
 * the page-header decoration, and walks again placing bands on pages. Each walk opens and closes
 * groups as keys change, prints details and sub-details, and keeps sums, row numbers, running
 * totals and first-of-run keys for each band and element. At the end, pages of tables printed
 * across several pages are split and page numbers are filled in.
 */
#include "ReportEngine.h"

#include "ColumnFit.h"
#include "ReportFormat.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qx::reports {

namespace {

// Padding added above and below a line of text in a table row. It is also the top inset of a
// column cell's first line when a band is cut across pages.
constexpr qreal rowPadding = 0.5;           // mm above and below a line of text
constexpr qreal defaultHeaderHeightPx = 90; // a decorated header without a designed height
// Tolerance used when comparing positions and heights in mm.
constexpr qreal epsilon = 1e-6;

// Shapes and lines draw boxes only; every other element kind yields a text cell.
bool producesText(ElementKind kind)
{
    return kind != ElementKind::Shape && kind != ElementKind::Line;
}

// Texts a hook or the layout sets on a data element apply to one instance; a caption set on a
// label stays, as it would on a printed form whose label was changed, and so does a caption
// chosen for a group, until the next instance of the group chooses again.
bool textPersists(const Element &e)
{
    return e.kind == ElementKind::Label || bool(e.groupText);
}

// These bands go on every part of a table printed across pages (across = -1); the other bands go
// on the first part only.
bool isPageLevel(BandKind kind)
{
    return kind == BandKind::PageHeader || kind == BandKind::PageFooter ||
           kind == BandKind::ColumnHeader;
}

// An explicit element alignment wins. Otherwise labels are centred over columns and left-aligned
// elsewhere, and data follows its column's kind: amounts, quantities and rates right, row numbers,
// codes and dates centred, names and text left.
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

// A declared Number, Text or Date type decides first. Only Unknown and Boolean types look at the
// variant itself, where integer, floating and Decimal values count as numbers.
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

// A value as an element prints it, and what the value rules need to know of it.
struct CellValue
{
    QString text;
    QVariant value;
    bool number = false;
};

} // namespace

// The lower bound of a column's width for each kind, for example 7 for row numbers, 14 for amounts
// and 20 for free text.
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

// An upper bound applies only to Narrow (12) and Name (60); every other kind gets 0.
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

// Returns the first column with the id, or nullptr when there is none.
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
    // Body bands flow down the page and break to new pages; PageLevel bands stack from the top of
    // a page; PageFooter bands are pinned to the printable bottom.
    enum class Placement
    {
        Body,
        PageLevel,
        PageFooter
    };

    Runner(ReportEngine &engine, bool measuring);

    void run();

    // Filled only by the placing run.
    PageModel model;
    // The widest texts seen for each column. Only the measuring run fills it, and
    // ReportEngine::run reads it to fit the columns.
    QHash<QString, QHash<QString, ColumnNeed>> needs; // by column set, then column

    // RunAccess
    const ReportLayout &layout() const override { return L; }
    ElementState *elementState(const Band &band, const QString &name) override;
    // Switching a band may change what page bands print, so the measuring run measures them again
    // before the next body band.
    void setBandVisible(const QString &band, bool visible) override
    {
        m_bandOn.insert(band, visible);
        m_pageBandsChanged = true;
    }
    // At least 1, including before the first page exists and throughout the measuring run, which
    // never opens a page.
    int pageNumber() const override { return std::max(1, m_pageNumber); }
    bool measuring() const override { return m_measuring; }
    DataSourcePtr source(const QString &name) const override { return E.source(name); }
    Decimal runningTotal(const QString &name) const override;
    int groupOrdinal(const QString &group) const override;
    QVariant lookupValue(const SourceLookup &lookup, const BandContext &row,
                         const QString &fieldName) override;

private:
    // One element's output for one band instance. rect stays relative to the band until place
    // moves it onto the page.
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
        // The first table row the cell occupies and how many rows it spans; buildCells multiplies
        // both by the band's row height.
        int line = 0;
        int lines_ = 1;
        bool inColumn = false;
        const ColumnSetGeometry *set = nullptr;
        int firstColumn = -1;
        bool layerHidden = false; // counts for the band's height, prints nothing
        bool toBottom = false;
        qreal inset = 0;
        // The key that settleRunKeys compares with the previous instance's key to blank repeats.
        bool hasRunKey = false;
        QString runKey;
    };

    // The last key a first-of-run element printed with; clearing set starts a new run.
    struct RunKey
    {
        QString key;
        bool set = false;
    };

    // value is the committed total. next is the value after the current instance's step, and it is
    // committed only if that instance prints.
    struct RunningState
    {
        Decimal value;
        Decimal next;
        bool pending = false;
    };

    // A sub-detail header that new pages repeat while its rows print, together with the source it
    // reads.
    struct OpenSub
    {
        int header = -1;
        const ReportDataSource *source = nullptr;
    };

    bool printBand(int bandIndex, const ReportDataSource *source, int row, Placement placement);
    CellValue elementValue(const Band &band, int bandIndex, int elementIndex, BandContext &ctx);
    FontSpec fontFor(const Element &e, const ColumnSetGeometry *set) const;
    void measureCell(const Band &band, const Element &e, const QString &text, bool hookText);
    qreal buildCells(const Band &band, int bandIndex, BandContext &ctx, QList<Cell> &cells);
    void place(const Band &band, int bandIndex, QList<Cell> &cells, qreal height, int row,
               Placement placement);
    void placeAcross(const Band &band, QList<Cell> &cells, qreal natural, int row, bool fill);
    void settleRunKeys(int bandIndex, QList<Cell> &cells, bool firstOnPage);
    void emitCells(const Band &band, const QList<Cell> &cells, qreal top, qreal natural);
    void emitItem(PageItem item, const Band &band, const Cell *cell);
    void emitDecoration(const Band &band, qreal top);
    void countInstance(int bandIndex, BandContext &ctx);
    void resetSums(int bandIndex);
    void stepRunningTotals(int bandIndex, const BandContext &ctx);
    void settleRunningTotals(int bandIndex, bool printed);
    QVariant groupKey(int group, int row) const;
    void chooseForGroup(int group, const QVariant &key);
    void openGroup(int group, int row);
    void applyLayerSwitches(const QString &band);
    bool layerHidden(const Element &e) const;
    void measurePageBands();
    void newPage(bool withColumnHeader = true);
    void closePage();
    void splitAcrossPanels();
    qreal bandBaseHeight(const Band &band) const;
    qreal rowHeight(const Band &band) const;
    // Body bands may run down to the top of the space kept for the page footer.
    qreal limit() const { return m_printable.bottom() - m_footerHeight; }
    // A band prints only when the layout shows it and no hook has switched it off.
    bool bandOn(const Band &band) const { return band.visible && m_bandOn.value(band.name, true); }
    int bandIndex(const QString &name) const
    {
        return name.isEmpty() ? -1 : m_bandIndex.value(name, -1);
    }
    const ColumnSetGeometry *geometry(const QString &columnSet) const;
    const ColumnSet *columnSetOf(const QString &columnSet) const;

    ReportEngine &E;
    const ReportLayout &L;
    const bool m_measuring;
    TextMeasurer &m_measurer = TextMeasurer::instance();
    QRectF m_printable;
    const ReportDataSource *m_data = nullptr;
    int m_rows = 0;

    // Hook-set state for each band and element. printBand clears colours, and texts that do not
    // persist, at every instance.
    QList<QList<ElementState>> m_state;
    QList<QList<Decimal>> m_sums;
    QList<QList<int>> m_over; // band counted by each Sum / RowNumber element
    // Last first-of-run key for each band and element.
    QList<QList<RunKey>> m_runKeys;
    // Instances printed for each band, read by row numbers.
    QList<int> m_printed; // printed instances per band
    QHash<QString, bool> m_bandOn;
    QHash<QString, int> m_bandIndex;
    // The first band and element carrying each name, for hooks that ask by name from another band.
    QHash<QString, QPair<int, int>> m_elementByName;
    QSet<QString> m_hiddenTags;
    QList<RunningState> m_running;
    // Key-to-row indexes of other sources, built on first use and kept for the run.
    QHash<QString, QHash<QString, int>> m_lookupIndex;
    // Band/element/column keys already warned about, so each overflowing figure is reported once
    // per run.
    QSet<QString> m_warned;
    // Set when a group choice or a layer switch may change what page-level bands print.
    bool m_pageBandsChanged = false;
    // Always false in the measuring run, since columns are fitted only after it.
    bool m_panels = false; // some table goes across pages

    int m_pageHeader = -1;
    int m_title = -1;
    int m_columnHeader = -1;
    int m_pageFooter = -1;
    int m_summary = -1;
    int m_detail = -1;
    // Space kept at the bottom of every page for the page footer, taken from its base height.
    qreal m_footerHeight = 0;

    Page *m_page = nullptr;
    int m_pageNumber = 0;
    qreal m_y = 0;
    // Whether a body band has been placed on the current page; a page without body never breaks
    // again.
    bool m_pageHasBody = false;
    int m_currentRow = -1;
    QList<bool> m_groupOpen;
    QList<int> m_groupRow;
    QList<int> m_groupOrdinal;
    QList<int> m_groupCount;
    OpenSub m_openSub;
};

// Sizes every per-band and per-element table to the layout and takes the first band of each
// singular kind for its role; a second band of the same kind is never used as page header, title,
// column header, page footer, summary or detail.
ReportEngine::Runner::Runner(ReportEngine &engine, bool measuring)
    : E(engine), L(engine.m_layout), m_measuring(measuring)
{
    m_printable = L.page.printableRect();
    m_data = E.m_data.get();
    m_rows = m_data ? m_data->rowCount() : 0;
    const int bandCount = int(L.bands.size());
    m_state.resize(bandCount);
    m_sums.resize(bandCount);
    m_over.resize(bandCount);
    m_runKeys.resize(bandCount);
    m_printed.fill(0, bandCount);
    for (int b = 0; b < bandCount; ++b) {
        const Band &band = L.bands.at(b);
        m_bandIndex.insert(band.name, b);
        m_state[b].resize(band.elements.size());
        m_sums[b].resize(band.elements.size());
        m_over[b].fill(-1, band.elements.size());
        m_runKeys[b].resize(band.elements.size());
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
            const Element &el = band.elements.at(e);
            m_state[b][e].visible = el.visible;
            // When names repeat, the first element keeps the name lookup.
            if (!el.name.isEmpty() && !m_elementByName.contains(el.name))
                m_elementByName.insert(el.name, qMakePair(b, e));
        }
    }
    // What a sum or a row number counts when the layout does not say: the rows of the sub-detail
    // whose footer holds it, otherwise the detail rows.
    for (int b = 0; b < bandCount; ++b) {
        const Band &band = L.bands.at(b);
        int fallback = m_detail;
        // A band that belongs to a sub-detail as header, footer or body counts that sub-detail's
        // body rows by default; when several sub-details match, the last one wins.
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
    m_groupOrdinal.fill(0, L.groups.size());
    m_groupCount.fill(0, L.groups.size());
    m_running.resize(L.runningTotals.size());
    for (const ColumnSetGeometry &g : E.m_columns)
        m_panels = m_panels || g.panels > 1;
    // Body bands stop this high above the printable bottom on every page.
    if (m_pageFooter >= 0)
        m_footerHeight = bandBaseHeight(L.bands.at(m_pageFooter));
}

// A name found in the asking band wins; otherwise the first element with that name anywhere is
// used; nullptr when there is none.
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

// While a step is pending, which is while its band is printing, the stepped value shows; otherwise
// the committed one does. An unknown name reads as zero.
Decimal ReportEngine::Runner::runningTotal(const QString &name) const
{
    for (int i = 0; i < L.runningTotals.size(); ++i) {
        if (L.runningTotals.at(i).name == name)
            return m_running.at(i).pending ? m_running.at(i).next : m_running.at(i).value;
    }
    return {};
}

// The group's current instance counted from 1; 0 for an unknown group or before its first
// instance.
int ReportEngine::Runner::groupOrdinal(const QString &group) const
{
    for (int g = 0; g < L.groups.size(); ++g) {
        if (L.groups.at(g).name == group)
            return m_groupOrdinal.at(g);
    }
    return 0;
}

QVariant ReportEngine::Runner::lookupValue(const SourceLookup &lookup, const BandContext &row,
                                           const QString &fieldName)
{
    // A missing or empty source gives null, and a lookup without keys reads the first row.
    const DataSourcePtr other = E.source(lookup.source);
    if (!other || other->rowCount() == 0)
        return {};
    if (lookup.keysThere.isEmpty())
        return other->value(0, fieldName);
    // Each row of a detail asks; the other source is indexed once per run by its key fields.
    const QString indexName = lookup.source + u'\x1e' + lookup.keysThere.join(u'\x1f');
    auto index = m_lookupIndex.find(indexName);
    if (index == m_lookupIndex.end()) {
        QHash<QString, int> rows;
        for (int r = 0; r < other->rowCount(); ++r) {
            QStringList key;
            for (const QString &k : lookup.keysThere)
                key << other->text(r, k);
            const QString joined = key.join(u'\x1f');
            // Duplicate keys keep their first row.
            if (!rows.contains(joined))
                rows.insert(joined, r);
        }
        index = m_lookupIndex.insert(indexName, rows);
    }
    QStringList key;
    // keysHere is paired with keysThere by position; where keysHere is shorter, the rest read with
    // an empty field name.
    for (int k = 0; k < lookup.keysThere.size(); ++k)
        key << row.text(lookup.keysHere.value(k));
    // A row with no match gives null.
    const int r = index->value(key.join(u'\x1f'), -1);
    return r < 0 ? QVariant() : other->value(r, fieldName);
}

const ColumnSet *ReportEngine::Runner::columnSetOf(const QString &columnSet) const
{
    return L.columnSet(columnSet);
}

// Resolves the name through the layout, then finds the fitted geometry by the set's id; nullptr
// when the set is unknown or nothing has been fitted yet, as in the measuring run.
const ColumnSetGeometry *ReportEngine::Runner::geometry(const QString &columnSet) const
{
    const ColumnSet *set = columnSetOf(columnSet);
    if (!set)
        return nullptr;
    for (const ColumnSetGeometry &g : E.m_columns) {
        if (g.id == set->id)
            return &g;
    }
    return nullptr;
}

// Starts from the page font. The element's own size wins; otherwise a column element takes its
// set's fitted size. Bold always comes from the element, so it is off unless the element asks for
// it.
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

// One table line: the line height of the page font at the set's fitted size, plus padding above
// and below.
qreal ReportEngine::Runner::rowHeight(const Band &band) const
{
    const ColumnSetGeometry *set = geometry(band.columnSet);
    FontSpec f = L.page.font;
    if (set)
        f.size = set->fontSize;
    return m_measurer.lineHeight(f) + 2 * rowPadding;
}

// Bands without column elements keep their designed height; table bands are at least `lines` rows
// high.
qreal ReportEngine::Runner::bandBaseHeight(const Band &band) const
{
    bool table = false;
    for (const Element &e : band.elements)
        table = table || !e.column.isEmpty();
    if (!table)
        return band.height;
    return std::max(band.height, band.lines * rowHeight(band));
}

// An element is hidden when any one of its tags is currently hidden.
bool ReportEngine::Runner::layerHidden(const Element &e) const
{
    for (const QString &tag : e.tags) {
        if (m_hiddenTags.contains(tag))
            return true;
    }
    return false;
}

// A band's switches apply every time it prints, in layout order, so a later hide beats an earlier
// show of the same tag. run applies the switches with an empty band name once, before anything
// prints.
void ReportEngine::Runner::applyLayerSwitches(const QString &band)
{
    for (const LayerSwitch &s : L.layerSwitches) {
        if (s.band != band)
            continue;
        for (const QString &tag : s.show)
            m_hiddenTags.remove(tag);
        for (const QString &tag : s.hide)
            m_hiddenTags.insert(tag);
        m_pageBandsChanged = true;
    }
}

CellValue ReportEngine::Runner::elementValue(const Band &band, int b, int e, BandContext &ctx)
{
    const Element &el = band.elements.at(e);
    const ElementState &state = m_state[b][e];
    // Text set by a hook or chosen for a group replaces the element's own value. Such text is
    // never a number, so blank-zero and negative colour do not apply to it.
    if (state.hasText)
        return {state.text, {}, false};
    switch (el.kind) {
    case ElementKind::Label:
        return {el.text, {}, false};
    case ElementKind::Field: {
        // A field chosen for the group replaces the designed one.
        const QString &name = state.hasField ? state.field : el.field;
        if (name.isEmpty())
            return {};
        QVariant v;
        FieldType type = FieldType::Unknown;
        if (!el.lookup.source.isEmpty()) {
            v = lookupValue(el.lookup, ctx, name);
            if (const DataSourcePtr other = E.source(el.lookup.source))
                type = other->fieldType(name);
        } else {
            const ReportDataSource *src = ctx.source();
            // Without a source or a row, for example a header over no data, a field prints blank.
            if (!src || ctx.row() < 0)
                return {};
            v = src->value(ctx.row(), name);
            type = src->fieldType(name);
        }
        const ValueKind kind = valueKind(v, type);
        // number is true only for a valid numeric value; a null value is formatted but is not
        // treated as a number by the value rules.
        return {formatValue(v, el.mask, kind), v, kind == ValueKind::Number && v.isValid()};
    }
    case ElementKind::Expression: {
        if (!el.value)
            return {el.text, {}, false};
        const QVariant v = el.value(ctx);
        const ValueKind kind = valueKind(v, FieldType::Unknown);
        return {formatValue(v, el.mask, kind), v, kind == ValueKind::Number && v.isValid()};
    }
    case ElementKind::Sum:
        // Sums without a mask use the quantity mask.
        return {formatNumberPattern(m_sums[b][e], el.mask.isEmpty() ? maskQuantity : el.mask),
                QVariant::fromValue(m_sums[b][e]), true};
    case ElementKind::RowNumber: {
        const int over = m_over[b][e];
        const int count = over >= 0 ? m_printed.at(over) : 0;
        // A row number counted in its own band shows the instance about to print: the third detail
        // row shows 3, since m_printed rises only after printing. In another band, such as a
        // footer, it shows the count so far.
        return {QString::number(over == b ? count + 1 : count), {}, false};
    }
    case ElementKind::Memo: {
        if (el.value)
            return {el.value(ctx).toString(), {}, false};
        if (!el.field.isEmpty() && !el.lookup.source.isEmpty())
            return {lookupValue(el.lookup, ctx, el.field).toString(), {}, false};
        if (!el.field.isEmpty())
            return {ctx.text(el.field), {}, false};
        return {el.text, {}, false};
    }
    case ElementKind::PageNumber:
        // Shows n / n for now; after splitting, run rewrites the items that carry the PageNumber
        // role with their final number and total.
        return {pageNumberText(pageNumber(), pageNumber()), {}, false};
    case ElementKind::PrintDate:
        return {dottedDate(E.m_header.today), {}, false};
    case ElementKind::Shape:
    case ElementKind::Line:
        break;
    }
    return {};
}

void ReportEngine::Runner::measureCell(const Band &band, const Element &e, const QString &text,
                                       bool hookText)
{
    // Only single-column cells with text feed column fitting; spanning captions and empty texts do
    // not.
    if (e.column.isEmpty() || e.span != 1 || text.isEmpty())
        return;
    // A band or element naming no set is in the layout's first set: its widths are measured
    // under that set's own id, which fitting looks up.
    const ColumnSet *set = columnSetOf(e.columnSet.isEmpty() ? band.columnSet : e.columnSet);
    if (!set)
        return;
    // Measured at the element's own size or the page size, never at a fitted set size.
    FontSpec f = fontFor(e, nullptr);
    if (e.fontSize <= 0)
        f.size = L.page.font.size;
    // Created on first use for each set id and column.
    ColumnNeed &need = needs[set->id][e.column];
    // Designed label captions can wrap between words, so only their widest word sets a minimum.
    // Data and hook texts are measured whole, one paragraph at a time.
    if (e.kind == ElementKind::Label && !hookText) {
        for (const QString &p : TextMeasurer::paragraphs(text)) {
            for (const QString &token : p.split(u' ', Qt::SkipEmptyParts)) {
                const qreal w = m_measurer.width(f, token);
                if (w > need.token) {
                    need.token = w;
                    need.tokenText = token;
                    need.tokenFont = f;
                }
            }
        }
    } else {
        auto widen = [&](const QString &paragraph) {
            const qreal w = m_measurer.width(f, paragraph);
            if (w > need.data) {
                need.data = w;
                need.dataText = paragraph;
                need.dataFont = f;
            }
        };
        // Most values are one line; they are measured as they stand, for every row.
        if (!text.contains(u'\r') && !text.contains(u'\n')) {
            widen(text);
        } else {
            for (const QString &p : TextMeasurer::paragraphs(text))
                widen(p);
        }
    }
}

// Builds one cell for each visible element and returns the band's height: the designed height,
// grown by stretching memos, and at least `lines` table rows. In a stretching band each row grows
// to fit its tallest cell.
qreal ReportEngine::Runner::buildCells(const Band &band, int b, BandContext &ctx,
                                       QList<Cell> &cells)
{
    const qreal lineUnit = rowHeight(band);
    qreal tableRow = lineUnit;
    bool table = false;
    qreal stretched = band.height;
    const ColumnSetGeometry *bandSet = geometry(band.columnSet);
    const ColumnSet *bandColumnSet = columnSetOf(band.columnSet);

    for (int e = 0; e < band.elements.size(); ++e) {
        const Element &el = band.elements.at(e);
        ElementState &state = m_state[b][e];
        if (!state.visible)
            continue;
        const bool ownSet = !el.columnSet.isEmpty();
        const ColumnSetGeometry *set = ownSet ? geometry(el.columnSet) : bandSet;
        const ColumnSet *columnSet = ownSet ? columnSetOf(el.columnSet) : bandColumnSet;

        Cell cell;
        cell.element = e;
        // Layer-hidden cells are built and count for the band's height, but emitCells paints
        // nothing for them.
        cell.layerHidden = layerHidden(el);
        cell.color = state.color.isValid() ? state.color : el.color;
        cell.background = state.background.isValid() ? state.background : el.background;
        cell.frame = el.frame && !el.column.isEmpty();
        cell.fromBottom = el.fromBottom;
        cell.toBottom = el.toBandBottom;
        cell.inset = el.bottomInset;
        if (producesText(el.kind)) {
            const CellValue v = elementValue(band, b, e, ctx);
            cell.text = v.text;
            // Blank-zero and negative colour apply only to values known to be numbers.
            if (v.number && (el.blankZero || el.negativeColor.isValid())) {
                const Decimal n = decimalOf(v.value);
                if (el.blankZero && n.isZero())
                    cell.text.clear();
                // A colour set by a hook wins over both the negative colour and the colour rules.
                if (el.negativeColor.isValid() && n.sign() < 0 && !state.color.isValid())
                    cell.color = el.negativeColor;
            }
            if (!state.color.isValid()) {
                // The first matching rule wins.
                for (const ColourRule &rule : el.colourRules) {
                    if (rule.when && rule.when(ctx)) {
                        cell.color = rule.color;
                        break;
                    }
                }
            }
            if (el.runKey) {
                cell.hasRunKey = true;
                cell.runKey = el.runKey(ctx).toString();
            }
        }

        // The measuring run only collects widths, so it skips geometry and height.
        if (m_measuring) {
            // Hidden layers are measured too: they show later in the run.
            if (producesText(el.kind))
                measureCell(band, el, cell.text, state.hasText);
            continue;
        }

        const Column *column = nullptr;
        if (!el.column.isEmpty() && set) {
            int index = 0;
            for (; index < set->columns.size(); ++index) {
                if (set->columns.at(index).id == el.column)
                    break;
            }
            // An element naming a column that the fitted geometry lacks is dropped from this band
            // instance.
            if (index >= set->columns.size())
                continue;
            // The span is cut at the set's last column.
            const int end = std::min<int>(index + el.span, set->columns.size());
            qreal width = 0;
            if (set->panels > 1) {
                // A caption over columns on two pages is printed on each; it wraps to the
                // wider part.
                QHash<int, qreal> parts;
                for (int i = index; i < end; ++i)
                    parts[set->columns.at(i).panel] += set->columns.at(i).width;
                for (qreal w : std::as_const(parts))
                    width = std::max(width, w);
            } else {
                for (int i = index; i < end; ++i)
                    width += set->columns.at(i).width;
            }
            // The layout column is taken at the same index as its geometry, which decides the
            // default alignment and the numeric handling.
            if (columnSet && index < columnSet->columns.size())
                column = &columnSet->columns.at(index);
            // Geometry x is measured on the page; subtracting the printable left makes it relative
            // to the band, and emitCells adds it back.
            cell.rect = QRectF(set->columns.at(index).x - m_printable.left(), 0, width, 0);
            cell.inColumn = true;
            cell.set = set;
            cell.firstColumn = index;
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

        // The width left for text after the padding on both sides of a column cell.
        const qreal inner = cell.rect.width() - (cell.inColumn ? 2 * cellPadding : 0);
        const bool numeric =
            column && isNumericColumn(column->kind) && el.kind != ElementKind::Label;
        if (numeric) {
            // Amounts are never wrapped: a figure wider than its column is drawn smaller
            // instead, down to the smallest table font. Measured columns always hold what the
            // data prints, so this is a text a hook or rule set late; below the floor it is cut
            // at its cell rather than printed over the next one.
            const qreal w = m_measurer.width(cell.font, cell.text);
            cell.clip = false;
            if (w > inner && inner > 0) {
                // Scales the font down in 0.1 pt steps. For example, 9 pt text 30 wide in 25 gives
                // floor(9 × 25 / 30 × 10) / 10 = 7.5 pt.
                const qreal size = std::floor(cell.font.size * inner / w * 10) / 10;
                cell.font.size = std::max(size, smallestTableFont);
                if (size < smallestTableFont) {
                    cell.clip = true;
                    const QString key = band.name + u'/' + el.name + u'/' + el.column;
                    if (!m_warned.contains(key)) {
                        m_warned.insert(key);
                        qCWarning(lcReports).noquote()
                            << QStringLiteral("%1: \"%2\" does not fit column \"%3\" at %4 pt")
                                   .arg(L.code, cell.text, el.column)
                                   .arg(smallestTableFont);
                    }
                }
            }
            // Figures always stay on one line.
            cell.lines = QStringList{cell.text};
        } else if (cell.text.isEmpty()) {
            // An empty text still has one empty line, so the cell keeps a line's height.
            cell.lines = QStringList{QString()};
        } else if (el.wrap && inner > 0) {
            cell.lines = m_measurer.wrap(cell.font, cell.text, inner, el.maxLines);
        } else {
            cell.lines = TextMeasurer::paragraphs(cell.text);
        }

        // Clip only what would spill out of its cell; clipping every cell costs the PDF dearly.
        if (cell.clip && inner > 0 && !numeric) {
            bool spills = false;
            for (const QString &l : std::as_const(cell.lines))
                spills = spills || m_measurer.width(cell.font, l) > inner + 0.01;
            cell.clip = spills;
        }
        const qreal textHeight = cell.lines.size() * m_measurer.lineHeight(cell.font);
        if (cell.inColumn) {
            // Each row the cell spans must hold its share: 3 lines of 4 mm spanning 2 rows need
            // (12 + 1) / 2 = 6.5 mm per row.
            tableRow = std::max(tableRow, (textHeight + 2 * rowPadding) / cell.lines_);
        } else if (el.kind == ElementKind::Memo && band.stretch) {
            const qreal needed = cell.rect.top() + textHeight;
            if (needed > cell.rect.bottom())
                cell.rect.setHeight(needed - cell.rect.top());
            stretched = std::max(stretched, cell.rect.bottom() + (cell.toBottom ? cell.inset : 0));
        }
        cells << cell;
    }

    qreal height = stretched;
    if (table) {
        // Only stretching bands let table rows grow; the others keep the line unit.
        if (!band.stretch)
            tableRow = lineUnit;
        height = std::max(height, band.lines * tableRow);
        for (Cell &cell : cells) {
            // Column cells get their vertical place only now, once the row height is known.
            if (cell.inColumn)
                cell.rect = QRectF(cell.rect.left(), cell.line * tableRow, cell.rect.width(),
                                   cell.lines_ * tableRow);
        }
    }
    return height;
}

// Converts the decoration's px geometry, which is relative to the band, into mm on the page below
// the band's top. Shapes go first and labels after them, so the labels paint over the boxes.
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
        // A 0.2 mm black outline on every decoration box.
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
        // The page-number label gets its text at the end of run, like other page numbers.
        item.role = l.isPageNumber ? PageItem::Role::PageNumber : PageItem::Role::None;
        m_page->items << item;
    }
}

// Puts one item on the page. A cell of a table printed across pages goes to each part its
// columns are on, cut to the columns there; the page-level bands show on every part, the rest
// of the report on the first.
void ReportEngine::Runner::emitItem(PageItem item, const Band &band, const Cell *cell)
{
    // Not split: with no table across pages the item goes on every part (across = -1); otherwise
    // page-level bands go on every part and everything else on the first.
    if (!m_panels || !cell || !cell->inColumn || !cell->set || cell->set->panels <= 1) {
        item.across = !m_panels || isPageLevel(band.kind) ? -1 : 0;
        m_page->items << item;
        return;
    }
    const Element &el = band.elements.at(cell->element);
    const ColumnSetGeometry &set = *cell->set;
    const int end = std::min<int>(cell->firstColumn + std::max(1, el.span), set.columns.size());
    // For each part, takes the horizontal extent of the cell's columns on that part; columns with
    // panel -1 belong to every part.
    for (int p = 0; p < set.panels; ++p) {
        qreal left = 0;
        qreal right = -1;
        for (int i = cell->firstColumn; i < end; ++i) {
            const ColumnGeometry &c = set.columns.at(i);
            if (c.panel != p && c.panel != -1)
                continue;
            // right < left marks an extent still empty, so the first column found sets left and
            // later ones can only widen it.
            left = right < left ? c.x : std::min(left, c.x);
            right = std::max(right, c.x + c.width);
        }
        // A part holding none of the cell's columns gets no piece.
        if (right < left)
            continue;
        PageItem piece = item;
        piece.rect.setLeft(left);
        piece.rect.setRight(right);
        piece.across = p;
        m_page->items << piece;
    }
}

void ReportEngine::Runner::emitCells(const Band &band, const QList<Cell> &cells, qreal top,
                                     qreal natural)
{
    // The band's placed height, read from m_y after place has advanced it; it exceeds natural only
    // for a band that fills the page.
    const qreal height = m_y - top;
    const bool grown = height > natural + epsilon;
    for (const Cell &cell : cells) {
        if (cell.layerHidden)
            continue;
        const Element &el = band.elements.at(cell.element);
        QRectF r = cell.rect;
        // Positions of fromBottom cells count from the placed bottom: a top of -3 in a 20 mm band
        // lands at 17.
        if (cell.fromBottom)
            r.moveTop(height + r.top());
        // In a band that took the rest of the page, memos, frames and the table row reach its
        // new bottom.
        if (grown && (cell.toBottom || (cell.inColumn && r.bottom() >= natural - epsilon)))
            r.setBottom(height - cell.inset);
        r.translate(m_printable.left(), top);

        if (el.kind == ElementKind::Line) {
            PageItem item;
            item.kind = PageItem::Kind::Line;
            item.name = el.name;
            item.band = band.name;
            item.rect = r;
            item.pen = el.pen;
            item.penWidth = el.penWidth;
            emitItem(item, band, &cell);
            continue;
        }
        // Shapes, framed column cells and cells with a background get a box, painted before their
        // text.
        if (el.kind == ElementKind::Shape || cell.frame || cell.background.isValid()) {
            PageItem box;
            box.kind = PageItem::Kind::Box;
            box.name = el.kind == ElementKind::Shape ? el.name : QString();
            box.band = band.name;
            box.rect = r;
            box.fill = cell.background.isValid() ? cell.background : el.fill;
            box.pen = el.pen;
            // A background alone is drawn without an outline.
            box.penWidth = (el.kind == ElementKind::Shape || cell.frame) ? el.penWidth : 0;
            emitItem(box, band, &cell);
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
        emitItem(item, band, &cell);
    }
}

// A first-of-run element prints empty while its key repeats; the band keeps the height its
// text would take, so whether it shows never moves anything.
void ReportEngine::Runner::settleRunKeys(int b, QList<Cell> &cells, bool firstOnPage)
{
    const Band &band = L.bands.at(b);
    for (Cell &cell : cells) {
        if (!cell.hasRunKey)
            continue;
        RunKey &last = m_runKeys[b][cell.element];
        // runRestartsOnPage makes the first instance on a page show its key even when it repeats
        // the previous one.
        const bool restart = firstOnPage && band.elements.at(cell.element).runRestartsOnPage;
        if (last.set && last.key == cell.runKey && !restart)
            cell.lines = QStringList{QString()};
        // The key is recorded whether it was shown or blanked.
        last.key = cell.runKey;
        last.set = true;
    }
}

// A band taller than the page left to it goes on over further pages, each part as high as its
// page allows, so nothing is printed past the bottom margin. Texts are cut between their lines
// and go on at the top of the next part; frames and backgrounds are cut with them. A memo band
// (fill) ends at the bottom of its last page.
void ReportEngine::Runner::placeAcross(const Band &band, QList<Cell> &cells, qreal natural, int row,
                                       bool fill)
{
    // For each cell: the next line to print, its line height, and the padding above a column
    // cell's first line.
    struct Flow
    {
        int next = 0;
        qreal lineHeight = 0;
        qreal padTop = 0;
    };
    QList<Flow> flows(cells.size());
    for (int i = 0; i < cells.size(); ++i) {
        Cell &cell = cells[i];
        // Bottom-anchored cells are fixed against the natural height, because the band's real
        // bottom is spread over several pages.
        if (cell.fromBottom) {
            cell.rect.moveTop(natural + cell.rect.top());
            cell.fromBottom = false;
        }
        flows[i].lineHeight = m_measurer.lineHeight(cell.font);
        flows[i].padTop = cell.inColumn ? rowPadding : 0;
    }
    auto reachesBottom = [natural](const Cell &cell) {
        return cell.toBottom || (cell.inColumn && cell.rect.bottom() >= natural - epsilon);
    };
    auto hasText = [&band](const Cell &cell) {
        return producesText(band.elements.at(cell.element).kind) && !cell.layerHidden;
    };

    qreal bandBottom = natural; // grows when cut lines need more room than the band had
    qreal start = 0;            // band coordinate where this page's part starts
    for (;;) {
        const bool freshPage = !m_pageHasBody;
        const qreal top = m_y;
        // A page whose headers leave no room still takes a little, so the loop ends; only a
        // broken layout gets here.
        const qreal room = std::max(limit() - m_y, freshPage ? 1.0 : 0.0);
        const qreal end = start + room;

        QList<int> firstLine(cells.size(), 0);
        QList<int> lineCount(cells.size(), 0);
        QList<qreal> textTop(cells.size(), 0);
        bool more = false;
        bool placed = false;
        for (int i = 0; i < cells.size(); ++i) {
            const Cell &cell = cells.at(i);
            Flow &f = flows[i];
            if (!hasText(cell) || f.next >= cell.lines.size())
                continue;
            // A line never starts above this part's start; the first line of a column cell is
            // padded down.
            const qreal t = std::max(cell.rect.top() + (f.next == 0 ? f.padTop : 0), start);
            // Counts whole lines that fit before end, with epsilon so that a line ending exactly
            // at the limit counts: 12 mm of room at 4 mm per line gives 3.
            const int fit = t < end ? int(std::floor((end - t) / f.lineHeight + epsilon)) : 0;
            const int n = std::min<int>(fit, cell.lines.size() - f.next);
            firstLine[i] = f.next;
            lineCount[i] = n;
            textTop[i] = t;
            f.next += n;
            placed = placed || n > 0;
            if (f.next < cell.lines.size())
                more = true;
            else
                bandBottom = std::max(bandBottom, t + n * f.lineHeight + f.padTop);
        }
        if (!placed && more && freshPage) {
            // Not one line fits on an empty page: print one anyway rather than never end.
            for (int i = 0; i < cells.size(); ++i) {
                Flow &f = flows[i];
                if (!hasText(cells.at(i)) || f.next >= cells.at(i).lines.size())
                    continue;
                lineCount[i] = 1;
                firstLine[i] = f.next++;
                textTop[i] = start;
            }
            more = false;
            for (int i = 0; i < cells.size(); ++i)
                more = more || (hasText(cells.at(i)) && flows[i].next < cells.at(i).lines.size());
        }
        // This is the last part once all text is placed and the band's bottom fits within this
        // part's room.
        const bool last = !more && bandBottom <= end + epsilon;
        // A last part ends at the band's bottom, or, for a fill band, at the page's end when that
        // is lower; other parts use all their room.
        const qreal partEnd = last ? (fill ? std::max(end, bandBottom) : bandBottom) : end;
        // shift moves this part's band coordinates onto the page.
        const qreal shift = top - start;

        for (int i = 0; i < cells.size(); ++i) {
            const Cell &cell = cells.at(i);
            if (cell.layerHidden)
                continue;
            const Element &el = band.elements.at(cell.element);
            // Cells reaching the band's bottom extend to the part's end, inset only on the last
            // part; the other cells keep their own bottom.
            const qreal cellBottom = reachesBottom(cell)
                                         ? (last ? partEnd - cell.inset : partEnd)
                                         : std::max(cell.rect.bottom(), cell.rect.top());
            const qreal partTop = std::max(cell.rect.top(), start);
            const qreal partBottom = std::min(cellBottom, partEnd);
            // Lines, and texts with nothing in them, print only on the part where their top falls.
            const bool starts = cell.rect.top() >= start - epsilon && cell.rect.top() < partEnd;
            if (el.kind == ElementKind::Line) {
                if (starts) {
                    PageItem item;
                    item.kind = PageItem::Kind::Line;
                    item.name = el.name;
                    item.band = band.name;
                    item.rect = cell.rect.translated(m_printable.left(), shift);
                    item.pen = el.pen;
                    item.penWidth = el.penWidth;
                    emitItem(item, band, &cell);
                }
                continue;
            }
            const bool boxed =
                el.kind == ElementKind::Shape || cell.frame || cell.background.isValid();
            if (boxed && partBottom > partTop + epsilon) {
                PageItem box;
                box.kind = PageItem::Kind::Box;
                box.name = el.kind == ElementKind::Shape ? el.name : QString();
                box.band = band.name;
                box.rect = QRectF(cell.rect.left() + m_printable.left(), partTop + shift,
                                  cell.rect.width(), partBottom - partTop);
                box.fill = cell.background.isValid() ? cell.background : el.fill;
                box.pen = el.pen;
                box.penWidth = (el.kind == ElementKind::Shape || cell.frame) ? el.penWidth : 0;
                emitItem(box, band, &cell);
            }
            if (!producesText(el.kind))
                continue;
            const bool empty =
                cell.lines.isEmpty() || (cell.lines.size() == 1 && cell.lines.first().isEmpty());
            if (lineCount[i] == 0 && !(empty && starts))
                continue;
            PageItem item;
            item.kind = PageItem::Kind::Text;
            item.name = el.name;
            item.band = band.name;
            const qreal lh = flows[i].lineHeight;
            item.rect = QRectF(cell.rect.left() + m_printable.left(),
                               (lineCount[i] ? textTop[i] : partTop) + shift, cell.rect.width(),
                               std::max(1, lineCount[i]) * lh);
            item.lines =
                lineCount[i] ? cell.lines.mid(firstLine[i], lineCount[i]) : QStringList{QString()};
            item.font = cell.font;
            // The parts of a cut cell read from the top down.
            item.alignment = (cell.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            item.color = cell.color;
            item.padding = cell.inColumn ? cellPadding : 0;
            item.clip = cell.clip;
            emitItem(item, band, &cell);
        }

        // Each part is recorded as a placed band with the height it used on its page.
        m_page->bands << PlacedBand{
            band.name, QRectF(m_printable.left(), top, m_printable.width(), partEnd - start), row};
        m_y = top + (partEnd - start);
        m_pageHasBody = true;
        if (last)
            break;
        closePage();
        // A memo goes on without the column titles, as it started.
        newPage(!fill);
        // The next part starts where this part's room ended, not where its text ended, so lines
        // cut here continue at the top of the next page.
        start = end;
    }
}

// Page footers are pinned at the printable bottom and page-level bands stack at the current y. A
// body band breaks to a new page when it does not fit, and goes on across pages when it still does
// not.
void ReportEngine::Runner::place(const Band &band, int b, QList<Cell> &cells, qreal height, int row,
                                 Placement placement)
{
    const bool decorated = band.decorate && band.kind == BandKind::PageHeader;
    if (placement == Placement::PageFooter) {
        const qreal top = m_printable.bottom() - height;
        m_y = top + height;
        m_page->bands << PlacedBand{
            band.name, QRectF(m_printable.left(), top, m_printable.width(), height), row};
        emitCells(band, cells, top, height);
        return;
    }
    if (placement == Placement::PageLevel) {
        const qreal top = m_y;
        m_y = top + height;
        m_page->bands << PlacedBand{
            band.name, QRectF(m_printable.left(), top, m_printable.width(), height), row};
        if (decorated)
            emitDecoration(band, top);
        settleRunKeys(b, cells, false);
        emitCells(band, cells, top, height);
        return;
    }

    qreal need = height;
    // Each memo line needs at least memoLineHeight, so a fill band can need more room than its
    // measured height.
    if (band.fillsPage) {
        // Each memo line wants memoLineHeight at least.
        for (const Cell &cell : std::as_const(cells)) {
            if (band.elements.at(cell.element).kind == ElementKind::Memo && !cell.layerHidden)
                need = std::max(need, cell.rect.top() + cell.lines.size() * band.memoLineHeight +
                                          (cell.toBottom ? cell.inset : 0));
        }
    }
    // Breaks only after some body is on the page, so a band too tall even for an empty page goes
    // to placeAcross instead of breaking without end.
    if (m_y + need > limit() + epsilon && m_pageHasBody) {
        closePage();
        // A memo that does not fit where it is starts a page of its own, without column titles.
        newPage(!band.fillsPage);
    }
    // Comes after any break, so firstOnPage is true on the new page.
    settleRunKeys(b, cells, !m_pageHasBody);
    if (m_y + need > limit() + epsilon) {
        placeAcross(band, cells, height, row, band.fillsPage);
        return;
    }
    const qreal top = m_y;
    // A fill band takes all the room left above the footer, and emitCells stretches its memos,
    // frames and table rows to that bottom.
    const qreal placed = band.fillsPage ? limit() - top : height;
    m_y = top + placed;
    m_page->bands << PlacedBand{band.name,
                                QRectF(m_printable.left(), top, m_printable.width(), placed), row};
    emitCells(band, cells, top, height);
    m_pageHasBody = true;
}

// Adds this instance to every sum across the layout that counts this band, then counts it for row
// numbers. A sum adds its expression's value when it has one, otherwise its field read as a
// number.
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

void ReportEngine::Runner::resetSums(int b)
{
    if (b < 0)
        return;
    for (int e = 0; e < L.bands.at(b).elements.size(); ++e) {
        if (L.bands.at(b).elements.at(e).kind == ElementKind::Sum)
            m_sums[b][e] = Decimal();
    }
}

// Computes next from the committed value; settleRunningTotals commits it only when the band
// prints.
void ReportEngine::Runner::stepRunningTotals(int b, const BandContext &ctx)
{
    const QString &name = L.bands.at(b).name;
    for (int i = 0; i < L.runningTotals.size(); ++i) {
        const RunningTotal &t = L.runningTotals.at(i);
        if (t.band != name || !t.step)
            continue;
        m_running[i].next = m_running[i].value + decimalOf(t.step(ctx));
        m_running[i].pending = true;
    }
}

// A step counts only for an instance that printed; a skipped one leaves the total as it was.
void ReportEngine::Runner::settleRunningTotals(int b, bool printed)
{
    const QString &name = L.bands.at(b).name;
    for (int i = 0; i < L.runningTotals.size(); ++i) {
        RunningState &r = m_running[i];
        if (L.runningTotals.at(i).band != name)
            continue;
        if (r.pending && printed)
            r.value = r.next;
        // pending is cleared for every total of the band, whether or not it was committed.
        r.pending = false;
    }
}

// Prints one instance of a band, measuring or placing, and returns false when the band is off,
// printWhen declines or a hook skips it. The steps run in this order: reset states, printWhen,
// shading, running-total step, beforeBand hook, layer switches, cells, placing, totals, counting,
// afterBand hook.
bool ReportEngine::Runner::printBand(int b, const ReportDataSource *source, int row,
                                     Placement placement)
{
    if (b < 0)
        return false;
    const Band &band = L.bands.at(b);
    if (!bandOn(band))
        return false;
    // Titles chosen for a new page group or a switched layer are measured as they show.
    if (m_measuring && m_pageBandsChanged && placement == Placement::Body)
        measurePageBands();

    QList<ElementState> &states = m_state[b];
    // Colours, and texts that do not persist, are cleared before the next instance, so hooks start
    // again from the design.
    for (int e = 0; e < states.size(); ++e) {
        ElementState &s = states[e];
        s.color = QColor();
        s.background = QColor();
        if (!textPersists(band.elements.at(e)))
            s.hasText = false;
    }

    BandContext ctx(*this, band, source, row);
    // A declined printWhen returns before any running total steps, so nothing is left pending.
    if (band.printWhen && !band.printWhen(ctx))
        return false;
    for (const Band::Shading &rule : band.shading) {
        if (!rule.when || !rule.when(ctx))
            continue;
        for (int e = 0; e < states.size(); ++e) {
            // A shading rule with no targets shades every element.
            if (rule.targets.isEmpty() || rule.targets.contains(band.elements.at(e).name))
                states[e].background = rule.background;
        }
    }
    stepRunningTotals(b, ctx);
    if (const auto hook = L.hooks.beforeBand.value(band.name))
        hook(ctx);
    if (ctx.skipped()) {
        settleRunningTotals(b, false);
        return false;
    }
    // A band's own layer switches apply before its cells are built, so they already affect this
    // instance.
    applyLayerSwitches(band.name);

    QList<Cell> cells;
    qreal height = buildCells(band, b, ctx, cells);
    if (band.decorate && band.kind == BandKind::PageHeader)
        height = pxToMm(E.m_decoration.bandHeight);
    if (!m_measuring)
        place(band, b, cells, height, row, placement);

    // Sums and row numbers count in both runs, so the measuring run measures the same texts that
    // placing prints.
    settleRunningTotals(b, true);
    countInstance(b, ctx);
    // A page footer's sums are the page's.
    if (band.kind == BandKind::PageFooter)
        resetSums(b);
    if (const auto hook = L.hooks.afterBand.value(band.name))
        hook(ctx);
    return true;
}

// Measures again the page header, the column header and an open sub-detail header. The flag is
// cleared both before and after, because printing these bands can apply layer switches that set it
// again.
void ReportEngine::Runner::measurePageBands()
{
    m_pageBandsChanged = false;
    const int row = m_rows > 0 ? std::max(0, m_currentRow) : -1;
    printBand(m_pageHeader, m_data, row, Placement::PageLevel);
    printBand(m_columnHeader, m_data, row, Placement::PageLevel);
    if (m_openSub.header >= 0)
        printBand(m_openSub.header, m_openSub.source, 0, Placement::PageLevel);
    m_pageBandsChanged = false;
}

// Starts a page and prints, in this order: the page header, the title on page 1 only, the column
// header unless withColumnHeader is false, the headers of open groups that repeat, and an open
// sub-detail header, also only with column header.
void ReportEngine::Runner::newPage(bool withColumnHeader)
{
    PageModel &m = model;
    m.pages.append(Page{});
    // Points into model.pages and is set again on every new page.
    m_page = &m.pages.last();
    m_page->number = ++m_pageNumber;
    m_y = m_printable.top();
    m_pageHasBody = false;
    // Page bands read the current row, or row 0 before the first one; -1 without data.
    const int row = m_rows > 0 ? std::max(0, m_currentRow) : -1;
    printBand(m_pageHeader, m_data, row, Placement::PageLevel);
    if (m_pageNumber == 1)
        printBand(m_title, m_data, row, Placement::PageLevel);
    if (withColumnHeader)
        printBand(m_columnHeader, m_data, row, Placement::PageLevel);
    for (int g = 0; g < L.groups.size(); ++g) {
        const Group &group = L.groups.at(g);
        if (m_groupOpen.at(g) && group.repeatHeaderOnNewPage)
            printBand(bandIndex(group.header), m_data, m_groupRow.at(g), Placement::PageLevel);
    }
    if (m_openSub.header >= 0 && withColumnHeader)
        printBand(m_openSub.header, m_openSub.source, 0, Placement::PageLevel);
}

void ReportEngine::Runner::closePage()
{
    if (!m_page)
        return;
    // The footer reads the current row and goes to the bottom of the current page.
    printBand(m_pageFooter, m_data, m_currentRow, Placement::PageFooter);
}

// A key field reads the row. Otherwise a key function is called in the detail band's context. A
// group with neither has one constant key, so it opens only once.
QVariant ReportEngine::Runner::groupKey(int group, int row) const
{
    const Group &g = L.groups.at(group);
    if (!g.keyField.isEmpty())
        return m_data ? m_data->value(row, g.keyField) : QVariant();
    if (g.key) {
        const Band *b = m_detail >= 0 ? &L.bands.at(m_detail) : nullptr;
        if (!b)
            return {};
        BandContext ctx(const_cast<Runner &>(*this), *b, m_data, row);
        return g.key(ctx);
    }
    return QVariant(1);
}

// Captions and fields chosen for a new instance of a group, before a new page prints the column
// header that shows them.
void ReportEngine::Runner::chooseForGroup(int g, const QVariant &key)
{
    const Group &group = L.groups.at(g);
    // The ordinal counts each group's instances from 1 over the whole run; m_groupCount already
    // holds their total.
    ++m_groupOrdinal[g];
    const GroupPosition position{m_groupOrdinal.at(g), m_groupCount.at(g), key};
    for (int b = 0; b < L.bands.size(); ++b) {
        const Band &band = L.bands.at(b);
        for (int e = 0; e < band.elements.size(); ++e) {
            const Element &el = band.elements.at(e);
            if (el.perGroup != group.name)
                continue;
            ElementState &s = m_state[b][e];
            if (el.groupText) {
                s.text = el.groupText(position);
                s.hasText = true;
            }
            if (el.groupField) {
                s.field = el.groupField(position);
                s.hasField = true;
            }
            // Any element chosen for a group marks the page bands for measuring again.
            m_pageBandsChanged = true;
        }
    }
}

void ReportEngine::Runner::openGroup(int g, int row)
{
    const Group &group = L.groups.at(g);
    // newPageBefore breaks only when the page already has body, never for the first row and never
    // while measuring.
    if (group.newPageBefore && row > 0 && !m_measuring && m_pageHasBody) {
        closePage();
        newPage();
    }
    m_groupOpen[g] = true;
    m_groupRow[g] = row;
    printBand(bandIndex(group.header), m_data, row, Placement::Body);
}

// Turns each page into one page for each part of the widest table: part 0 always, later parts only
// when some item belongs to them. Every part keeps all band records and every item meant for all
// parts.
void ReportEngine::Runner::splitAcrossPanels()
{
    int parts = 1;
    for (const ColumnSetGeometry &g : E.m_columns)
        parts = std::max(parts, g.panels);
    if (parts <= 1)
        return;
    QList<Page> pages;
    for (const Page &page : std::as_const(model.pages)) {
        for (int p = 0; p < parts; ++p) {
            bool own = p == 0;
            for (const PageItem &item : page.items)
                own = own || item.across == p;
            if (!own)
                continue;
            Page part;
            part.across = p;
            part.bands = page.bands;
            for (const PageItem &item : page.items) {
                if (item.across == -1 || item.across == p)
                    part.items << item;
            }
            // Pages are numbered in order across all parts: two pages in two parts each become
            // pages 1–4.
            part.number = int(pages.size()) + 1;
            pages << part;
        }
    }
    model.pages = pages;
}

void ReportEngine::Runner::run()
{
    model.title = E.m_header.title.isEmpty() ? L.title : E.m_header.title;
    model.paperSize = L.page.paperSize();
    if (L.hooks.beforeReport)
        L.hooks.beforeReport(L);
    // Switches tied to no band apply once, before anything prints.
    applyLayerSwitches(QString());
    for (int i = 0; i < L.runningTotals.size(); ++i) {
        const RunningTotal &t = L.runningTotals.at(i);
        // Starting values read row 0 in the detail band's context, or in the first band's when
        // there is no detail; without rows the row is -1.
        if (t.start && m_detail >= 0) {
            BandContext ctx(*this, L.bands.at(m_detail), m_data, m_rows > 0 ? 0 : -1);
            m_running[i].value = decimalOf(t.start(ctx));
        } else if (t.start && !L.bands.isEmpty()) {
            BandContext ctx(*this, L.bands.first(), m_data, m_rows > 0 ? 0 : -1);
            m_running[i].value = decimalOf(t.start(ctx));
        }
    }

    const ReportDataSource *data = m_data;
    const int rows = m_rows;
    const int groupCount = int(L.groups.size());
    // Every row's keys at once: a group instance knows how many there are (the last page
    // group titles its total column differently).
    QList<QVariantList> keys(rows);
    for (int r = 0; r < rows; ++r) {
        keys[r].resize(groupCount);
        // changed is the outermost group whose key differs from the previous row; that group and
        // every inner one start a new instance. For keys (A,1), (A,2), (B,2), the counts end as 2
        // and 3.
        int changed = r == 0 ? 0 : groupCount;
        for (int g = 0; g < groupCount; ++g) {
            keys[r][g] = groupKey(g, r);
            if (r > 0 && changed == groupCount && keys[r][g] != keys[r - 1][g])
                changed = g;
        }
        for (int g = changed; g < groupCount; ++g)
            ++m_groupCount[g];
    }

    // The first page's column header already shows what the first groups choose.
    for (int g = 0; g < groupCount && rows > 0; ++g)
        chooseForGroup(g, keys[0][g]);

    if (m_measuring) {
        // Page-level bands once, for their captions; again whenever their titles change.
        printBand(m_pageHeader, data, rows > 0 ? 0 : -1, Placement::PageLevel);
        printBand(m_title, data, rows > 0 ? 0 : -1, Placement::PageLevel);
        printBand(m_columnHeader, data, rows > 0 ? 0 : -1, Placement::PageLevel);
        m_pageBandsChanged = false;
    } else {
        // The first page reads row 0 for its page bands.
        m_currentRow = rows > 0 ? 0 : -1;
        newPage();
    }

    for (int r = 0; r < rows; ++r) {
        m_currentRow = r;
        int changed = r == 0 ? 0 : groupCount;
        for (int g = 0; g < groupCount && r > 0; ++g) {
            if (keys[r][g] != keys[r - 1][g]) {
                changed = g;
                break;
            }
        }
        if (r > 0) {
            // A footer's sums start again for the next group whether it printed or not: a
            // footer hidden or skipped for one group must not carry its sums into the next.
            for (int g = groupCount - 1; g >= changed; --g) {
                // Footers close from the innermost group outward and read the last row of the
                // group they close.
                const int footer = bandIndex(L.groups.at(g).footer);
                printBand(footer, data, r - 1, Placement::Body);
                resetSums(footer);
                m_groupOpen[g] = false;
            }
        }
        if (changed < groupCount) {
            // A group break starts every first-of-run element again.
            for (QList<RunKey> &band : m_runKeys) {
                for (RunKey &k : band)
                    k.set = false;
            }
        }
        for (int g = changed; g < groupCount; ++g) {
            if (r > 0)
                chooseForGroup(g, keys[r][g]);
            // Opening prints the group header as a body band, after any page break newPageBefore
            // asks for.
            openGroup(g, r);
        }

        printBand(m_detail, data, r, Placement::Body);
        // Every sub-detail prints under each detail row: its header reads row 0 (or -1 when there
        // are no rows), its body each row, and its footer the last row.
        for (const SubDetail &sd : L.subDetails) {
            const DataSourcePtr src = E.source(sd.source);
            const int n = src ? src->rowCount() : 0;
            const int header = bandIndex(sd.header);
            printBand(header, src.get(), n > 0 ? 0 : -1, Placement::Body);
            if (sd.repeatHeaderOnNewPage)
                m_openSub = OpenSub{header, src.get()};
            for (int i = 0; i < n; ++i)
                printBand(bandIndex(sd.band), src.get(), i, Placement::Body);
            const int footer = bandIndex(sd.footer);
            printBand(footer, src.get(), n - 1, Placement::Body);
            resetSums(footer);
            // Cleared once the sub-detail ends, so later pages no longer repeat its header.
            m_openSub = OpenSub();
        }
    }
    if (rows > 0) {
        for (int g = groupCount - 1; g >= 0; --g) {
            const int footer = bandIndex(L.groups.at(g).footer);
            printBand(footer, data, rows - 1, Placement::Body);
            resetSums(footer);
            m_groupOpen[g] = false;
        }
    }
    // The summary reads the last row, or -1 when there are none.
    printBand(m_summary, data, rows - 1, Placement::Body);

    if (m_measuring) {
        if (m_pageBandsChanged)
            measurePageBands();
        return;
    }
    closePage();
    // Splitting comes before numbering, so each part gets its own number and the total counts
    // parts.
    splitAcrossPanels();
    const int total = model.pageCount();
    for (Page &page : model.pages) {
        for (PageItem &item : page.items) {
            // With 4 pages in all, the second reads "2 / 4".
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

DataSourcePtr ReportEngine::source(const QString &name) const
{
    if (name.isEmpty())
        return m_data;
    return m_sources.value(name);
}

// Runs once per engine, and later calls return the first answer. Without a prepare hook the
// layout's data and sources are used and m_hasData is left as it is.
bool ReportEngine::prepare()
{
    if (m_prepared)
        return m_hasData;
    m_prepared = true;
    m_data = m_layout.data;
    m_sources = m_layout.sources;
    if (m_layout.hooks.prepare) {
        // The hook can replace the data and add sources, since the preparation holds references to
        // m_data and m_sources.
        ReportPreparation preparation(m_layout.access.get(), m_layout.params, m_data, m_sources);
        m_hasData = m_layout.hooks.prepare(preparation);
    }
    return m_hasData;
}

// A layout that prepares no data yields a page model with its title and paper size but no pages.
PageModel ReportEngine::run()
{
    // Cleared so that the measuring run sees no fitted columns and no decoration.
    m_columns.clear();
    m_decoration = HeaderDecoration();
    if (!prepare()) {
        PageModel empty;
        empty.title = m_header.title.isEmpty() ? m_layout.title : m_header.title;
        empty.paperSize = m_layout.page.paperSize();
        return empty;
    }

    // Pass 1: what the columns print.
    {
        Runner measure(*this, true);
        measure.run();
        for (const ColumnSet &set : m_layout.columnSets)
            m_columns << fitColumns(set, measure.needs.value(set.id), m_layout.page, m_layout.code);
    }

    // Only the first decorated page header gets a decoration, and the other headers keep it.
    for (const Band &band : m_layout.bands) {
        if (band.kind != BandKind::PageHeader || !band.decorate)
            continue;
        HeaderDecorationInput input;
        // The width is rounded to whole px; a header without a designed height gets the default px
        // height.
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

// A fresh engine for each call, so nothing carries over between reports.
PageModel layoutReport(const ReportLayout &layout, const ReportHeaderInfo &header)
{
    ReportEngine engine(layout, header);
    return engine.run();
}

} // namespace qx::reports
