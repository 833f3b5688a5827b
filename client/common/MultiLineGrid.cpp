/*
 * Wraps column titles after break characters to fit a pixel width, and paints them as several
 * lines in a horizontal header whose height is set explicitly rather than measured. WrapTitle cuts
 * a title into tokens and packs them greedily into lines. On every paint the header reads the
 * caption, font, colours and alignment from the model's headerData. sizeHint reports
 * m_titleHeight, so the view lays the title row out at that height. TMultiLineGrid installs this
 * header in a QTableView.
 */
#include "MultiLineGrid.h"

#include <QFontMetrics>
#include <QPainter>

namespace qx {

bool IsTitleBreakChar(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u',':
    case u'.':
    case u'<':
    case u'>':
    case u':':
    case u';':
    case u'-':
    case u'*':
    case u'\\':
    case u'/':
    case u'+':
    case u'"':
    case u'\'':
    case u'$':
    case u'#':
    case u'(':
    case u')':
    case u'=':
        return true;
    default:
        return false;
    }
}

QStringList WrapTitle(const QString &caption, int width,
                      const std::function<int(const QString &)> &textWidth)
{
    QStringList tokens;
    QString current;
    // Each break character stays at the end of its token. For example, "증감(계약-실행)" gives "증감(",
    // "계약-", "실행)" and a final empty token.
    for (QChar c : caption) {
        current += c;
        if (IsTitleBreakChar(c)) {
            tokens += current;
            current.clear();
        }
    }
    // The last token is appended even when empty, so tokens is never empty and first() is valid.
    // An empty caption gives one empty line.
    tokens += current;

    QStringList lines{tokens.first()};
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const QString &token = tokens.at(i);
        // Example: with width 50, a line "ab, " 30 pixels wide and a token "cd" 25 wide, 55 > 50,
        // so the line becomes "ab," and "cd" starts the next one.
        if (textWidth(lines.last() + token) > width) {
            lines.last() = lines.last().trimmed();
            lines += token;
        } else {
            lines.last() += token;
        }
    }
    return lines;
}

QStringList WrapTitle(const QString &caption, int width, const QFontMetrics &metrics)
{
    // The lambda captures metrics by reference; it is only called during this WrapTitle call.
    return WrapTitle(caption, width,
                     [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
}

// ---------------------------------------------------------------------------------------------

MultiLineTitleHeader::MultiLineTitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

void MultiLineTitleHeader::setTitleHeight(int height)
{
    // Returning early skips both the relayout and the change signal.
    if (height == m_titleHeight)
        return;
    m_titleHeight = height;
    updateGeometry();
    // The table view re-lays out its header and viewport on this signal.
    emit geometriesChanged();
    viewport()->update();
    emit titleHeightChanged(height);
}

QSize MultiLineTitleHeader::sizeHint() const
{
    // Only the height is replaced; the width still comes from QHeaderView.
    return QSize(QHeaderView::sizeHint().width(), m_titleHeight);
}

QSize MultiLineTitleHeader::minimumSizeHint() const
{
    return QSize(QHeaderView::minimumSizeHint().width(), m_titleHeight);
}

QFont MultiLineTitleHeader::titleFont(int logicalIndex) const
{
    if (model()) {
        // A column without a usable FontRole value falls back to the header's own font.
        const QVariant f = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
        if (f.canConvert<QFont>())
            return f.value<QFont>();
    }
    return font();
}

bool MultiLineTitleHeader::gridShown() const
{
    // A parent that is not a QTableView counts as showing its grid, so the edges are drawn.
    if (auto *view = qobject_cast<const QTableView *>(parentWidget()))
        return view->showGrid();
    return true;
}

QStringList MultiLineTitleHeader::sectionLines(int logicalIndex) const
{
    // Without a model, or for a section with no model column, the list is empty and counts as zero
    // lines.
    if (!model() || logicalIndex < 0 || logicalIndex >= model()->columnCount(rootIndex()))
        return {};
    const QString caption =
        model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // It subtracts the same 4 pixels paintSection does, so the lines counted here match the lines
    // painted.
    return WrapTitle(caption, sectionSize(logicalIndex) - 4, QFontMetrics(titleFont(logicalIndex)));
}

int MultiLineTitleHeader::lineHeight(int logicalIndex) const
{
    return QFontMetrics(titleFont(logicalIndex)).height();
}

// Example: a font height of 13 and 3 lines give 3 * (13 + 2) + 1 = 46.
int MultiLineTitleHeader::heightForLines(int lines) const
{
    // 2 pixels above each line, 1 for the raised edge below the last.
    return lines * (fontMetrics().height() + 2) + 1;
}

int MultiLineTitleHeader::fittingTitleHeight() const
{
    // Starting from one header-font line gives a usable height even with no model or only hidden
    // sections.
    int height = heightForLines(1);
    if (!model())
        return height;
    for (int i = 0; i < count(); ++i) {
        if (isSectionHidden(i))
            continue;
        const int lines = int(sectionLines(i).size());
        // It uses the section's own title font, not the header font that heightForLines uses. A
        // 3-line title in a font 13 high needs 46.
        height = std::max(height, lines * (lineHeight(i) + 2) + 1);
    }
    return height;
}

void MultiLineTitleHeader::paintSection(QPainter *painter, const QRect &rect,
                                        int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    const bool hasColumn =
        model() && logicalIndex >= 0 && logicalIndex < model()->columnCount(rootIndex());
    if (!hasColumn) {
        // A title cell without a column behind it shows the plain fixed colour.
        painter->fillRect(rect, palette().button());
        painter->restore();
        return;
    }

    const QVariant background =
        model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
    // A missing or unusable BackgroundRole value falls back to the palette's button brush.
    painter->fillRect(rect, background.canConvert<QBrush>() ? background.value<QBrush>()
                                                            : palette().button());

    const QFont font = titleFont(logicalIndex);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QVariant foreground =
        model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole);
    painter->setPen(foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color()
                                                    : palette().buttonText().color());
    // An invalid variant converts to 0, which has no right or centre bit, so the title aligns left
    // at left + 2.
    const Qt::Alignment alignment = Qt::Alignment(
        model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole).toInt());

    const QStringList lines =
        WrapTitle(model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString(),
                  rect.width() - 4, metrics);
    const int lineHeight = metrics.height();
    const int right = rect.x() + rect.width(); // one past the last pixel, as the offsets count
    // Lines that do not fit in the title's height are cut off by this clip, not dropped by the
    // wrapping.
    painter->setClipRect(rect, Qt::IntersectClip);
    int top = rect.top();
    for (const QString &line : lines) {
        const int textWidth = metrics.horizontalAdvance(line);
        int x = rect.left() + 2;
        if (alignment & Qt::AlignRight)
            x = right - textWidth - 3;
        else if (alignment & Qt::AlignHCenter)
            x = rect.left() + rect.width() / 2 - textWidth / 2;
        painter->drawText(x, top + 2 + metrics.ascent(), line);
        top += lineHeight + 2;
    }

    if (gridShown()) {
        // A raised inner edge: shadow on the bottom and right, light on the top and left.
        painter->setPen(palette().dark().color());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->setPen(palette().light().color());
        // The light lines stop one pixel short, so the shadow colour keeps the top-right and
        // bottom-left corner pixels.
        painter->drawLine(rect.topLeft(), rect.topRight() - QPoint(1, 0));
        painter->drawLine(rect.topLeft(), rect.bottomLeft() - QPoint(0, 1));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------

TMultiLineGrid::TMultiLineGrid(QWidget *parent)
    : QTableView(parent), m_header(new MultiLineTitleHeader(this))
{
    // The header was made with this view as its parent and replaces the view's default horizontal
    // header.
    setHorizontalHeader(m_header);
}

} // namespace qx
