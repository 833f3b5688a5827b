#include "HeaderDecoration.h"

#include "ReportFonts.h"
#include "ReportLayout.h"

namespace qx::reports {

namespace {

constexpr qreal boxWidth = 45; // an approver's cell
constexpr qreal titleCellHeight = 20;
constexpr qreal signCellHeight = 45;
constexpr qreal stampWidth = 20; // the "결재" box at the left of a line
constexpr qreal lineHeight = 64;
constexpr qreal lineGap = 9;    // between the two lines
constexpr qreal titleGap = 9;   // kept between the title box and the approval boxes
constexpr qreal bottomGap = 26; // band below the lowest box

// One signing line: the "결재" box and a title and a signature cell per approver. Returns the
// bottom of the line.
qreal addLine(HeaderDecoration &d, qreal x0, qreal top, const QStringList &approvers,
              const QString &stampShape, const QString &stampLabel, const QString &titlePrefix,
              const QString &signPrefix, const QString &namePrefix)
{
    d.shapes << DecorationShape{stampShape, QRectF(x0, top, stampWidth, lineHeight), Qt::white};
    DecorationLabel stamp{stampLabel, QRectF(x0 + 4, top + 14, 30, 40), QStringLiteral("결\r\r재")};
    // The label (30 wide at x0 + 4) is wider than its 20-wide box: centred it would straddle the
    // box's right edge, left-aligned its one-syllable lines sit in the middle of the box.
    stamp.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    d.labels << stamp;

    qreal x = x0 + stampWidth - 1;
    qreal bottom = top + lineHeight;
    for (int i = 0; i < approvers.size(); ++i) {
        const QString n = QString::number(i);
        const QRectF titleCell(x, top, boxWidth, titleCellHeight);
        const QRectF signCell(x, titleCell.bottom() - 1, boxWidth, signCellHeight);
        d.shapes << DecorationShape{titlePrefix + n, titleCell, Qt::white}
                 << DecorationShape{signPrefix + n, signCell, Qt::white};
        const QString name = approvers.at(i).trimmed();
        DecorationLabel label{namePrefix + n, QRectF(x, top + 4, boxWidth, 17), name};
        label.fontSize = name.size() < 4 ? 9 : 7;
        d.labels << label;
        bottom = signCell.bottom();
        x = titleCell.right() - 1;
    }
    return bottom;
}

} // namespace

const DecorationShape *HeaderDecoration::shape(const QString &name) const
{
    for (const DecorationShape &s : shapes) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const DecorationLabel *HeaderDecoration::label(const QString &name) const
{
    for (const DecorationLabel &l : labels) {
        if (l.name == name)
            return &l;
    }
    return nullptr;
}

QString dottedDate(const QString &yyyymmdd)
{
    if (yyyymmdd.size() != 8)
        return yyyymmdd;
    return yyyymmdd.left(4) + u'.' + yyyymmdd.mid(4, 2) + u'.' + yyyymmdd.mid(6, 2);
}

QSizeF measureTitle(const QString &title)
{
    TextMeasurer &m = TextMeasurer::instance();
    const FontSpec font{fontGulimChe, 14, true};
    return QSizeF(mmToPx(m.width(font, title)), mmToPx(m.lineHeight(font)));
}

HeaderDecoration decorateHeader(const HeaderDecorationInput &input)
{
    HeaderDecoration d;
    const qreal w = input.bandWidth;
    const int m1 = int(input.approvers1.size());
    const int m2 = int(input.approvers2.size());
    const int s = m1 + m2;
    // Both lines start at the same x0, computed from the names of both lines together.
    d.x0 = w - s * 44 - 21;

    qreal lowest = -1;
    qreal firstStampBottom = -1;
    if (m1 > 0) {
        lowest = addLine(d, d.x0, 0, input.approvers1, QStringLiteral("shpSign01"),
                         QStringLiteral("qlblSign01"), QStringLiteral("shpSign00"),
                         QStringLiteral("shpSign01"), QStringLiteral("qlblSign01"));
        firstStampBottom = lineHeight;
    }
    if (m2 > 0) {
        const qreal top = firstStampBottom >= 0 ? firstStampBottom + lineGap : 0;
        const qreal bottom = addLine(d, d.x0, top, input.approvers2, QStringLiteral("shpSign21"),
                                     QStringLiteral("qlblSign21"), QStringLiteral("shpSign10"),
                                     QStringLiteral("shpSign11"), QStringLiteral("qlblSign11"));
        lowest = std::max(lowest, bottom);
    }

    const QSizeF titleSize =
        input.titleSize.isEmpty() ? measureTitle(input.title) : input.titleSize;
    QRectF titleBox(0, 0, titleSize.width() + 80, titleSize.height() + 15);
    titleBox.moveLeft((w - titleBox.width()) / 2);
    const bool boxes = m1 > 0 || m2 > 0;
    if (boxes && titleBox.right() > d.x0 - titleGap)
        titleBox.moveLeft(titleBox.left() - (titleBox.right() - d.x0 + titleGap));
    // Many approvers on a narrow page would push the title off the paper.
    if (titleBox.left() < 0)
        titleBox.moveLeft(0);
    // The shadow is drawn first so the title box covers all but its lower right edge.
    d.shapes << DecorationShape{QStringLiteral("shpTitle2"), titleBox.translated(5, 5), Qt::black}
             << DecorationShape{QStringLiteral("shpTitle1"), titleBox, decorationSilver};
    DecorationLabel title{QStringLiteral("qlblTitle"), titleBox, input.title, 14, true};
    d.labels << title;

    d.bandHeight = input.bandHeight;
    if (boxes && d.bandHeight < lowest + bottomGap)
        d.bandHeight = lowest + bottomGap;

    // The captions are 12 high and their values 17; set from the top, caption and value share a
    // baseline, as printed labels do, instead of the values sitting lower than their captions.
    const qreal h = d.bandHeight;
    const Qt::Alignment topCentre = Qt::AlignHCenter | Qt::AlignTop;
    d.labels << DecorationLabel{QStringLiteral("qlblDate"),
                                QRectF(w - 135, h - 13, 70, 12),
                                QStringLiteral("출력일자 : "),
                                9,
                                false,
                                topCentre}
             << DecorationLabel{QStringLiteral("qlblPageNo"),
                                QRectF(w - 135, h - 26, 70, 12),
                                QStringLiteral("페 이 지 : "),
                                9,
                                false,
                                topCentre}
             << DecorationLabel{QStringLiteral("qlblDate2"),
                                QRectF(w - 65, h - 13, 64, 17),
                                dottedDate(input.today),
                                9,
                                false,
                                topCentre};
    DecorationLabel page{pageNumberLabelName, QRectF(w - 65, h - 26, 64, 17), QString()};
    page.alignment = Qt::AlignRight | Qt::AlignTop;
    page.isPageNumber = true;
    d.labels << page;
    return d;
}

} // namespace qx::reports
