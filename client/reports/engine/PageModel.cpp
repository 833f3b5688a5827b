/*
 * Looks items up on a laid-out page and turns a whole page model into text for tests. Every Page
 * lookup scans items in painting order, so find returns the first match and findAll keeps that
 * order. textsOf reorders one band's texts into reading order, and dump writes one line for each
 * item of every page. pageNumberText gives page-number items their text once the page count is
 * known.
 */
#include "PageModel.h"

#include <algorithm>

namespace qx::reports {

// A linear scan: when several items share a name, the first one painted wins; nullptr when no item
// matches.
const PageItem *Page::find(const QString &name) const
{
    for (const PageItem &item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

// Collects every item with the name, in painting order, so an element placed by several band
// instances yields one entry per instance.
QList<const PageItem *> Page::findAll(const QString &name) const
{
    QList<const PageItem *> found;
    for (const PageItem &item : items) {
        if (item.name == name)
            found << &item;
    }
    return found;
}

// An empty band name selects the texts of every band; boxes and lines are never included.
QList<const PageItem *> Page::texts(const QString &band) const
{
    QList<const PageItem *> found;
    for (const PageItem &item : items) {
        if (item.kind == PageItem::Kind::Text && (band.isEmpty() || item.band == band))
            found << &item;
    }
    return found;
}

QStringList Page::textsOf(const QString &band) const
{
    QList<const PageItem *> found = texts(band);
    // The sort is stable. Items whose tops differ by at most 0.01 mm count as one row and are
    // ordered by left edge, and items equal on both keep painting order; tops of 40.30 and 40.305
    // share a row.
    std::stable_sort(found.begin(), found.end(), [](const PageItem *a, const PageItem *b) {
        if (qAbs(a->rect.top() - b->rect.top()) > 0.01)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const PageItem *item : found)
        out << item->text();
    return out;
}

QStringList Page::bandNames() const
{
    QStringList out;
    for (const PlacedBand &b : bands)
        out << b.band;
    return out;
}

QString PageModel::dump() const
{
    QString out;
    for (const Page &page : pages) {
        for (const PageItem &item : page.items) {
            // Kind letter: T for text, B for box, and L for everything else, which is a line.
            const char kind = item.kind == PageItem::Kind::Text  ? 'T'
                              : item.kind == PageItem::Kind::Box ? 'B'
                                                                 : 'L';
            out += QStringLiteral("p%1 %2 %3/%4 x=%5 y=%6 w=%7 h=%8")
                       .arg(page.number)
                       .arg(QChar::fromLatin1(kind))
                       .arg(item.band, item.name)
                       .arg(item.rect.x(), 0, 'f', 1)
                       .arg(item.rect.y(), 0, 'f', 1)
                       .arg(item.rect.width(), 0, 'f', 1)
                       .arg(item.rect.height(), 0, 'f', 1);
            // Texts add their size, bold and their lines joined by '|'; boxes and lines add a fill
            // only when one is set.
            if (item.kind == PageItem::Kind::Text) {
                out += QStringLiteral(" %1pt%2 '%3'")
                           .arg(item.font.size)
                           .arg(item.font.bold ? QStringLiteral(" bold") : QString())
                           .arg(item.lines.join(QStringLiteral("|")));
            } else if (item.fill.isValid()) {
                out += QStringLiteral(" fill=%1").arg(item.fill.name());
            }
            out += u'\n';
        }
    }
    return out;
}

QString pageNumberText(int page, int total)
{
    return QStringLiteral("%1 / %2").arg(page).arg(total);
}

} // namespace qx::reports
