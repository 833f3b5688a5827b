#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace qx::reports {

// Every printed document carries the same page-header decoration: a shadowed title box, the
// approval boxes (결재란) of the chosen signing line and of the member's fixed second line, the
// print date and the page number. The geometry is designed in pixels at 96 dpi relative to the
// page-header band; this computes it without painting anything, so it can be checked exactly.

struct HeaderDecorationInput
{
    qreal bandWidth = 0;  // px
    qreal bandHeight = 0; // px, the band's designed height
    QString title;
    QSizeF titleSize;       // px of the title label (bold 14 pt); empty = measured
    QStringList approvers1; // titles of the chosen line's approvers, in order
    QStringList approvers2; // of the fixed second line
    QString today;          // "yyyymmdd"
};

struct DecorationShape
{
    QString name;
    QRectF rect; // px, band coordinates
    QColor fill; // drawn solid, framed with a black pen
};

struct DecorationLabel
{
    QString name;
    QRectF rect; // px, band coordinates
    QString text;
    qreal fontSize = 9;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignCenter;
    bool isPageNumber = false; // text filled in once the page count is known
};

struct HeaderDecoration
{
    qreal x0 = 0;                  // left edge of the approval boxes
    qreal bandHeight = 0;          // px, after growing for the boxes
    QList<DecorationShape> shapes; // in painting order
    QList<DecorationLabel> labels;

    const DecorationShape *shape(const QString &name) const;
    const DecorationLabel *label(const QString &name) const;
};

inline const QColor decorationSilver = QColor(0xC0, 0xC0, 0xC0);
inline const QString pageNumberLabelName = QStringLiteral("qlblPageNo2");

HeaderDecoration decorateHeader(const HeaderDecorationInput &input);

// The auto-sized title label: 굴림체 bold 14 pt, in px.
QSizeF measureTitle(const QString &title);

// "yyyymmdd" → "yyyy.mm.dd"; other texts unchanged.
QString dottedDate(const QString &yyyymmdd);

} // namespace qx::reports
