#pragma once

#include "Decimal.h"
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
};

struct ColumnSet
{
    QString id;
    QList<Column> columns;
};

class BandContext;
using ValueFunction = std::function<QVariant(const BandContext &)>;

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
};

Element label(const QString &text);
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

enum class BandKind
{
    PageHeader,
    Title,        // once, on the first page under the page header
    ColumnHeader, // on every page under the page header, while switched on
    GroupHeader,
    Detail,
    SubDetail,
    GroupFooter,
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

    Element *element(const QString &name);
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
    // Before each run of the layout; the engine runs a layout twice (measuring, then placing),
    // so state such as a running balance is set up here, not when the layout is built.
    std::function<void(const ReportLayout &)> beforeReport;
    QHash<QString, BandHook> beforeBand; // by band name
    QHash<QString, BandHook> afterBand;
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
    ReportHooks hooks;

    DataSourcePtr data;                    // the main rows
    QHash<QString, DataSourcePtr> sources; // further sources by name (sub-details)
    QVariantHash params;                   // values of the opening window

    const Band *band(const QString &name) const;
    Band *band(const QString &name);
    const Band *firstBand(BandKind kind) const;
    const ColumnSet *columnSet(const QString &id) const;
    DataSourcePtr source(const QString &name) const;
};

} // namespace qx::reports
