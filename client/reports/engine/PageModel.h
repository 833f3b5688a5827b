#pragma once

#include "ReportFonts.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace qx::reports {

// One thing drawn on a page. Coordinates are millimetres from the paper's top-left corner; the
// painter scales them to the device. Texts come already broken into lines, so that what the
// tests read is exactly what is painted.
struct PageItem
{
    enum class Kind
    {
        Text,
        Box,
        Line
    };
    enum class Role
    {
        None,
        PageNumber,
        PageCount
    };

    Kind kind = Kind::Text;
    QString name; // element name ("qlblTitle", "shpSign01", "DKDATE"), for tests and rules
    QString band; // band that placed it
    QRectF rect;  // Line: from topLeft to bottomRight

    // Text
    QStringList lines;
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    qreal padding = 0; // horizontal inset inside rect
    bool clip = false; // clip the text to rect
    Role role = Role::None;

    // Box and line
    QColor fill; // invalid = not filled
    QColor pen = Qt::black;
    qreal penWidth = 0; // mm; 0 = no outline

    int across = -1; // the part of a table printed across pages it belongs to; -1 = every part

    QString text() const { return lines.join(u'\n'); }
};

// Where one instance of a band went.
struct PlacedBand
{
    QString band;
    QRectF rect;  // mm
    int row = -1; // row of the band's source, -1 for none
};

struct Page
{
    int number = 0;          // from 1
    int across = 0;          // a table printed across pages: which part of it, from 0
    QList<PageItem> items;   // in painting order
    QList<PlacedBand> bands; // in placing order

    const PageItem *find(const QString &name) const;
    QList<const PageItem *> findAll(const QString &name) const;
    QList<const PageItem *> texts(const QString &band = QString()) const;
    // The texts of one band in reading order (top to bottom, left to right).
    QStringList textsOf(const QString &band) const;
    QStringList bandNames() const;
};

struct PageModel
{
    QString title;
    QSizeF paperSize; // mm
    QList<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // One line per item: "p1 T DKDATE x=10.0 y=40.3 w=20.1 h=5.2 9pt '2024/03/15'". Handy when
    // a test fails and for looking at a layout without rendering it.
    QString dump() const;
};

// The text a page-number label shows: "n / total".
QString pageNumberText(int page, int total);

} // namespace qx::reports
