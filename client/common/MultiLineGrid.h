#pragma once

// The data grid whose title row can be taller than one line, with column titles word-wrapped
// inside their cells: long Korean titles such as "증감(계약-실행)" break into lines instead of
// being cut. The title row is a header view of its own, so it works over any QTableView and
// any model (the record-set model among them).

#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include <functional>

class QFontMetrics;

namespace qx {

// The characters after which a title may break: blank , . < > : ; - * \ / + " ' $ # ( ) =
bool IsTitleBreakChar(QChar c);

// Wraps a column title to `width` pixels. The title is cut into tokens, each ending with a
// break character (the last one ends where the title does, and may be empty). The first token
// starts the first line; each following token is appended to the last line while the two fit
// the width, otherwise the last line is trimmed of blanks and the token starts a new line. The
// last line is returned untrimmed. A title without break characters is one line, however wide.
QStringList WrapTitle(const QString &caption, int width,
                      const std::function<int(const QString &)> &textWidth);
QStringList WrapTitle(const QString &caption, int width, const QFontMetrics &metrics);

// The title row. Each section shows its model's header data wrapped to the section's width
// (minus 4 pixels), with the column's own title font (Qt::FontRole), title colour
// (Qt::BackgroundRole), text colour (Qt::ForegroundRole) and alignment (Qt::TextAlignmentRole,
// left by default): lines start 2 pixels below the top and follow each other at the text height
// plus 2. When the view shows its grid lines, each title gets a raised edge.
//
// The indicator column of the grid is the view's vertical header: its title cell is the view's
// corner, drawn by Qt, so section 0 here is always the model's column 0.
class MultiLineTitleHeader : public QHeaderView
{
    Q_OBJECT
    Q_PROPERTY(int TitleHeight READ titleHeight WRITE setTitleHeight NOTIFY titleHeightChanged)

public:
    static constexpr int kDefaultTitleHeight = 17;

    explicit MultiLineTitleHeader(QWidget *parent = nullptr);

    // Height of the title row in pixels. Setting a different value re-lays out the view;
    // setting the same value does nothing.
    int titleHeight() const { return m_titleHeight; }
    void setTitleHeight(int height);

    // The lines a section's title shows at its current width.
    QStringList sectionLines(int logicalIndex) const;
    // Text height of one title line in a section's title font.
    int lineHeight(int logicalIndex) const;
    // The title height that shows `lines` lines whole in the header's font.
    int heightForLines(int lines) const;
    // The title height that shows every title whole at the current widths. The windows set
    // their heights themselves; this is what a new window can start from.
    int fittingTitleHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void titleHeightChanged(int height);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QFont titleFont(int logicalIndex) const;
    bool gridShown() const;

    int m_titleHeight = kDefaultTitleHeight;
};

// A table view with the multi-line title row and the indicator column (the vertical header).
class TMultiLineGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(int TitleHeight READ titleHeight WRITE setTitleHeight)

public:
    explicit TMultiLineGrid(QWidget *parent = nullptr);

    MultiLineTitleHeader *titleHeader() const { return m_header; }
    int titleHeight() const { return m_header->titleHeight(); }
    void setTitleHeight(int height) { m_header->setTitleHeight(height); }

private:
    MultiLineTitleHeader *m_header;
};

} // namespace qx
