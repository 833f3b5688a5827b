#pragma once

#include "Decimal.h"
#include "ReportDataAccess.h"
#include "ReportDataSource.h"
#include "ReportFonts.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace qx::reports {

// Part of the geometry (the header decoration) is designed in pixels at 96 dpi; the engine lays
// out in millimetres.
constexpr qreal pxToMm(qreal px)
{
    return px * 25.4 / 96.0;
}
constexpr qreal mmToPx(qreal mm)
{
    return mm * 96.0 / 25.4;
}

enum class Paper
{
    A4,
    A3
};
enum class Orientation
{
    Portrait,
    Landscape
};

struct PageSetup
{
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    qreal top = 10;
    qreal bottom = 10;
    qreal left = 10;
    qreal right = 10;
    FontSpec font; // 굴림체 9 pt

    QSizeF paperSize() const;     // mm, oriented
    QRectF printableRect() const; // mm
};

// A table column of a layout. Widths are not designed: the engine measures what the column
// prints and fits the columns to the paper (see ReportEngine).
enum class ColumnKind
{
    RowNumber,
    Narrow,
    Code,
    Date,
    Name,
    Text,
    Amount,
    Quantity,
    Rate
};

struct Column
{
    Column() = default;
    Column(const QString &columnId, ColumnKind columnKind, qreal columnWeight = 1)
        : id(columnId), kind(columnKind), weight(columnWeight)
    {
    }

    QString id;
    ColumnKind kind = ColumnKind::Text;
    qreal weight = 1;   // share of spare width among Name and Text columns
    qreal minWidth = 0; // mm; 0 = the kind's minimum
    qreal maxWidth = 0; // mm; 0 = the kind's maximum
    // A table printed across pages repeats this column (a site or company name) at the left of
    // every page, so each page can be read on its own.
    bool repeated = false;

    Column &repeatedOnEveryPage()
    {
        repeated = true;
        return *this;
    }
};

// What the engine does with a table wider than the paper once names and remarks are as narrow
// as they may be.
enum class TableOverflow
{
    ShrinkFont,  // a smaller font, down to the set's smallest; past that, across pages
    AcrossPages, // the page's font; the columns go on to further pages, left to right
};

// The smallest font any table is set in, whatever a layout asks.
constexpr qreal smallestTableFont = 6;

struct ColumnSet
{
    QString id;
    QList<Column> columns;
    TableOverflow overflow = TableOverflow::ShrinkFont;
    qreal smallestFont = 0; // pt; 0 = 7 on A4 and 6.5 on A3; never below smallestTableFont
};

class BandContext;
using ValueFunction = std::function<QVariant(const BandContext &)>;
// A condition on one printing instance of a band: its row, the window's values, the run.
using RowTest = std::function<bool(const BandContext &)>;

// The usual conditions of the print-time rules.
RowTest fieldStartsWith(const QString &fieldName, const QString &prefix);
RowTest fieldEquals(const QString &fieldName, const QString &text);

// A Field element that reads another source: the row whose key fields (keysThere) hold the
// values of the band row's key fields (keysHere), compared as texts; without keys, the first
// row (a site row, a totals row). No matching row prints nothing.
struct SourceLookup
{
    QString source;
    QStringList keysThere;
    QStringList keysHere;
};

// Which instance of a group has just started, out of how many in the report.
struct GroupPosition
{
    int ordinal = 0; // from 1
    int count = 0;
    QVariant key;
};
using GroupText = std::function<QString(const GroupPosition &)>;

struct ColourRule
{
    RowTest when;
    QColor color;
};

enum class ElementKind
{
    Label,      // a caption
    Field,      // a field of the band's current row
    Expression, // any value computed from the row, the parameters or the run
    Sum,        // a field or expression summed over the printed instances of a band
    RowNumber,  // the count of printed instances of a band
    Shape,      // a rectangle with fill and frame
    Line,
    Memo,       // multi-line, word-wrapped text; the band grows to show it
    PageNumber, // "n / total"
    PrintDate,
};

struct Element
{
    ElementKind kind = ElementKind::Label;
    QString name;

    // Placement: a table cell (column, span, and the line of a band with several lines) or a
    // rectangle in mm relative to the band. With fromBottom the rectangle's top is measured from
    // the band's bottom, so captions stay on the bottom rows when the band grows.
    QString column;
    int span = 1;
    int line = 0;
    int lines = 1;
    QRectF rect;
    bool fromBottom = false;

    QString text;        // Label caption, printed as it stands, blanks included
    QString field;       // Field, Sum, Memo
    QString mask;        // number pattern or text mask
    ValueFunction value; // Expression, Sum, Memo
    QString over;        // Sum, RowNumber: the band counted; empty = the detail band

    qreal fontSize = 0; // 0 = the table's or the page's size
    bool bold = false;
    QString fontFamily;           // empty = the page's
    Qt::Alignment alignment = {}; // empty = by column kind
    QColor color = Qt::black;
    QColor background; // invalid = none
    bool frame = true; // table cells draw their frame
    bool wrap = true;
    int maxLines = 0;
    bool clip = true;
    bool visible = true;

    // Shape and Line
    QColor fill;
    QColor pen = Qt::black;
    qreal penWidth = 0.2; // mm

    QString columnSet; // the column set of this element's layer; empty = the band's
    QStringList tags;  // layers it belongs to, switched by ReportLayout::layerSwitches
    SourceLookup lookup;
    // The rectangle reaches the band's bottom (less the inset), however tall the band grows: a
    // memo and its frame in a band that takes the rest of the page.
    bool toBandBottom = false;
    qreal bottomInset = 0;

    // Print-time rules. The engine evaluates them for every instance and starts every run
    // afresh, so a layout states them once and never resets anything itself.
    QList<ColourRule> colourRules;  // the text colour of the first rule that holds
    QColor negativeColor;           // valid: a negative value prints in it
    bool blankZero = false;         // a value of zero prints nothing
    ValueFunction runKey;           // prints only on the first of consecutive equal keys;
    bool runRestartsOnPage = false; // ... and again at the top of a page
    QString perGroup;               // the group whose every start sets groupText and groupField
    GroupText groupText;            // the caption for that instance of the group
    GroupText groupField;           // the field a Field element reads for it; empty = a blank cell

    Element &named(const QString &n)
    {
        name = n;
        return *this;
    }
    Element &at(const QString &columnId, int columnSpan = 1)
    {
        column = columnId;
        span = columnSpan;
        return *this;
    }
    Element &onLine(int first, int count = 1)
    {
        line = first;
        lines = count;
        return *this;
    }
    Element &place(const QRectF &mm)
    {
        rect = mm;
        return *this;
    }
    Element &placePx(qreal x, qreal y, qreal w, qreal h);
    Element &anchoredBottom()
    {
        fromBottom = true;
        return *this;
    }
    Element &aligned(Qt::Alignment a)
    {
        alignment = a;
        return *this;
    }
    Element &left() { return aligned(Qt::AlignLeft | Qt::AlignVCenter); }
    Element &right() { return aligned(Qt::AlignRight | Qt::AlignVCenter); }
    Element &centre() { return aligned(Qt::AlignCenter); }
    Element &sized(qreal pt)
    {
        fontSize = pt;
        return *this;
    }
    Element &emphasised()
    {
        bold = true;
        return *this;
    }
    Element &withoutFrame()
    {
        frame = false;
        return *this;
    }
    Element &wrapping(bool on, int maxLineCount = 0)
    {
        wrap = on;
        maxLines = maxLineCount;
        return *this;
    }
    Element &coloured(const QColor &c)
    {
        color = c;
        return *this;
    }
    Element &filled(const QColor &c)
    {
        background = c;
        return *this;
    }
    Element &counting(const QString &band)
    {
        over = band;
        return *this;
    }
    Element &hidden()
    {
        visible = false;
        return *this;
    }
    Element &inSet(const QString &columnSetId)
    {
        columnSet = columnSetId;
        return *this;
    }
    Element &tagged(const QString &tag)
    {
        tags << tag;
        return *this;
    }
    Element &from(const QString &source, const QStringList &keysThere = {},
                  const QStringList &keysHere = {})
    {
        lookup = SourceLookup{source, keysThere, keysHere};
        return *this;
    }
    Element &reachingBandBottom(qreal inset = 0)
    {
        toBandBottom = true;
        bottomInset = inset;
        return *this;
    }
    Element &colouredWhen(RowTest when, const QColor &c)
    {
        colourRules << ColourRule{std::move(when), c};
        return *this;
    }
    Element &redWhenNegative()
    {
        negativeColor = Qt::red;
        return *this;
    }
    Element &blankWhenZero()
    {
        blankZero = true;
        return *this;
    }
    // Prints only when the key differs from the previous printed instance of the band; a group
    // break starts a new run.
    Element &firstOfRun(const QString &keyField, bool restartOnNewPage = false);
    Element &firstOfRun(ValueFunction key, bool restartOnNewPage = false)
    {
        runKey = std::move(key);
        runRestartsOnPage = restartOnNewPage;
        return *this;
    }
    // Caption or field chosen at every start of the group: the titles of the period columns of
    // a page group, "소계" on every page group but the last.
    Element &titledPerGroup(const QString &group, GroupText text)
    {
        perGroup = group;
        groupText = std::move(text);
        return *this;
    }
    Element &boundPerGroup(const QString &group, GroupText fieldName)
    {
        perGroup = group;
        groupField = std::move(fieldName);
        return *this;
    }
};

Element label(const QString &text);
// An element on a bottom row of the page header, level with the decoration's print date and
// page number, that stays there when the approval boxes make the band grow: left-aligned, on
// one line, one row (13 px) high.
Element headerRow(Element element, qreal xPx, qreal topPx, qreal widthPx);
Element field(const QString &fieldName, const QString &mask = QString());
Element expression(ValueFunction value, const QString &mask = QString());
Element sum(const QString &fieldName, const QString &mask, const QString &over = QString());
Element sumOf(ValueFunction value, const QString &mask, const QString &over = QString());
Element rowNumber(const QString &over = QString());
Element shape(const QRectF &mm, const QColor &fill = QColor(), qreal penWidth = 0.2);
Element line(const QPointF &fromMm, const QPointF &toMm, qreal penWidth = 0.2);
Element memo(const QString &fieldName);
Element memoOf(ValueFunction value);
Element pageNumber();
Element printDate();
// The current value of a running total (ReportLayout::runningTotals), the band's own step
// included.
Element runningTotal(const QString &name, const QString &mask = QString());

enum class BandKind
{
    PageHeader,
    Title,        // once, on the first page under the page header
    ColumnHeader, // on every page under the page header, while switched on
    GroupHeader,  // also a sub-detail's header
    Detail,
    SubDetail,
    GroupFooter, // also a sub-detail's footer
    Summary,
    PageFooter,
};

struct Band
{
    Band() = default;
    Band(const QString &bandName, BandKind bandKind, qreal designHeight = 0)
        : name(bandName), kind(bandKind), height(designHeight)
    {
    }

    QString name;
    BandKind kind = BandKind::Detail;
    QList<Element> elements;
    qreal height = 0;  // mm; 0 = the table row height (lines × one text line and padding)
    int lines = 1;     // text lines of a table band
    QString columnSet; // empty = the layout's first column set
    QString group;     // GroupHeader/GroupFooter: the group or sub-detail it belongs to
    QString source;    // SubDetail: the data source it iterates
    bool visible = true;
    bool decorate = false; // the page header that gets title, approvals, print date and page
    bool stretch = true;   // grows for wrapped cells and memos

    // Backgrounds by row kind, applied in order before each instance (a later rule wins); an
    // instance no rule names keeps the elements' own background.
    struct Shading
    {
        RowTest when;
        QColor background;
        QStringList targets; // element names; empty = every element of the band
    };
    QList<Shading> shading;
    RowTest printWhen; // set: an instance prints only when it holds

    // A memo band: it takes the height left on the page. When its text needs more than that
    // (memoLineHeight a line at least), it goes to a new page without the column header, and a
    // text longer than a page goes on over further pages.
    bool fillsPage = false;
    qreal memoLineHeight = 4.5;

    Element *element(const QString &name);
    Band &shadeWhen(RowTest when, const QColor &background, const QStringList &targets = {})
    {
        shading << Shading{std::move(when), background, targets};
        return *this;
    }
    Band &printedWhen(RowTest when)
    {
        printWhen = std::move(when);
        return *this;
    }
    Band &fillingPage(qreal lineHeight = 4.5)
    {
        fillsPage = true;
        memoLineHeight = lineHeight;
        return *this;
    }
};

struct Group
{
    QString name;
    QString keyField;  // the group breaks when this field changes ...
    ValueFunction key; // ... or when this value does; neither = one group over all rows
    QString header;    // band names, may be empty
    QString footer;
    bool newPageBefore = false; // every instance after the first starts a page
    bool repeatHeaderOnNewPage = false;
};

// Rows of another source printed after each row of the main source (or once, when the layout
// has no detail band), with their own header and footer.
struct SubDetail
{
    QString name;
    QString source;
    QString band;
    QString header;
    QString footer;
    // Rows that go on to another page get the header again under the column header.
    bool repeatHeaderOnNewPage = false;
};

// Shows and hides the elements of tagged layers: at the start of every run (band empty), or
// whenever the band prints. A band's height counts its hidden layers too, so switching a layer
// never moves anything.
struct LayerSwitch
{
    QString band;
    QStringList show;
    QStringList hide;
};

// A value carried from instance to instance of a band, such as a cash book's balance: start
// at the beginning of every run, plus step for every printed instance of the band. Elements of
// that band see it with their own step included.
struct RunningTotal
{
    QString name;
    ValueFunction start; // null = 0
    ValueFunction step;
    QString band;
};

// What a band's elements and hooks see of one printing instance. Hooks may change texts,
// visibility and colours of the elements, skip the instance, or switch bands on and off.
struct ElementState
{
    QString text;
    bool hasText = false;
    bool visible = true;
    QColor color;
    QColor background;
    QString field; // the field a Field element reads instead of its own (set per group)
    bool hasField = false;
};

class ReportLayout;

class RunAccess
{
public:
    virtual ~RunAccess() = default;
    virtual const ReportLayout &layout() const = 0;
    virtual ElementState *elementState(const Band &band, const QString &name) = 0;
    virtual void setBandVisible(const QString &band, bool visible) = 0;
    virtual int pageNumber() const = 0;
    virtual bool measuring() const = 0;
    virtual DataSourcePtr source(const QString &name) const = 0;
    virtual QVariant lookupValue(const SourceLookup &lookup, const BandContext &row,
                                 const QString &fieldName) = 0;
    virtual Decimal runningTotal(const QString &name) const = 0;
    virtual int groupOrdinal(const QString &group) const = 0;
};

class BandContext
{
public:
    BandContext(RunAccess &run, const Band &band, const ReportDataSource *source, int row)
        : m_run(run), m_band(band), m_source(source), m_row(row)
    {
    }

    const Band &band() const { return m_band; }
    int row() const { return m_row; }
    const ReportDataSource *source() const { return m_source; }
    const ReportLayout &layout() const { return m_run.layout(); }

    bool hasField(const QString &name) const;
    QVariant value(const QString &name) const;
    QString text(const QString &name) const;
    Decimal number(const QString &name) const;
    QVariant param(const QString &name) const;
    // A field of another source: the row whose keysThere hold the values of this row's
    // keysHere (texts compared); without keys its first row. Null when there is none.
    QVariant lookup(const QString &source, const QString &fieldName,
                    const QStringList &keysThere = {}, const QStringList &keysHere = {}) const;
    Decimal running(const QString &name) const { return m_run.runningTotal(name); }
    // Which instance of the group is printing, from 1; 0 before the first.
    int groupOrdinal(const QString &group) const { return m_run.groupOrdinal(group); }
    int pageNumber() const { return m_run.pageNumber(); }
    // True during the engine's first pass, which only measures column widths.
    bool measuring() const { return m_run.measuring(); }

    void setText(const QString &element, const QString &text);
    void setVisible(const QString &element, bool visible);
    void setColor(const QString &element, const QColor &color);
    void setBackground(const QString &element, const QColor &color);
    void setBandVisible(const QString &band, bool visible) { m_run.setBandVisible(band, visible); }
    void skip() { m_skipped = true; }
    bool skipped() const { return m_skipped; }

private:
    RunAccess &m_run;
    const Band &m_band;
    const ReportDataSource *m_source;
    int m_row;
    bool m_skipped = false;
};

using BandHook = std::function<void(BandContext &)>;

struct ReportHooks
{
    // Once, before the engine lays the report out: a layout that reads its own rows reads them
    // here (see ReportDataAccess.h). False: there is nothing to print.
    std::function<bool(ReportPreparation &)> prepare;
    // Before each run of the layout (the engine runs it twice: measuring, then placing). State
    // a hook keeps for itself starts here; a balance is better a RunningTotal, which the engine
    // starts itself.
    std::function<void(const ReportLayout &)> beforeReport;
    QHash<QString, BandHook> beforeBand; // by band name
    QHash<QString, BandHook> afterBand;
};

// What the opening window hands to a layout: its rows in their current order and filter,
// further sources by name, the window's values the layout prints (site, period, totals), and
// the connection for a layout that reads rows of its own.
struct ReportArguments
{
    DataSourcePtr data;
    QHash<QString, DataSourcePtr> sources;
    QVariantHash params;
    std::shared_ptr<ReportDataAccess> access;
};

// A printed document: page, columns, bands, groups, and the data bound to it.
class ReportLayout
{
public:
    QString code;          // "GMQ31010"
    QString className;     // "TfrmGMQ31010"
    QString componentName; // "qrGMQ31010"
    QString title;
    PageSetup page;
    QList<ColumnSet> columnSets;
    QList<Band> bands;
    QList<Group> groups; // outer to inner
    QList<SubDetail> subDetails;
    QList<LayerSwitch> layerSwitches;
    QList<RunningTotal> runningTotals;
    ReportHooks hooks;

    DataSourcePtr data;                    // the main rows
    QHash<QString, DataSourcePtr> sources; // further sources by name (sub-details, lookups)
    QVariantHash params;                   // values of the opening window
    std::shared_ptr<ReportDataAccess> access;

    void bind(const ReportArguments &arguments);

    const Band *band(const QString &name) const;
    Band *band(const QString &name);
    const Band *firstBand(BandKind kind) const;
    const ColumnSet *columnSet(const QString &id) const;
    DataSourcePtr source(const QString &name) const;
};

} // namespace qx::reports
