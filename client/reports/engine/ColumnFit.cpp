#include "ColumnFit.h"

#include <algorithm>

namespace qx::reports {

Q_LOGGING_CATEGORY(lcReports, "qx.reports")

namespace {

constexpr qreal fontStep = 0.5;
constexpr qreal epsilon = 1e-9;

qreal minimumOf(const Column &c)
{
    return c.minWidth > 0 ? c.minWidth : columnKindMinimum(c.kind);
}

qreal maximumOf(const Column &c)
{
    return c.maxWidth > 0 ? c.maxWidth : columnKindMaximum(c.kind);
}

qreal widthAt(const QString &text, FontSpec font, qreal scale, qreal measured)
{
    if (text.isEmpty() || qFuzzyCompare(scale, 1.0))
        return measured;
    font.size *= scale;
    return TextMeasurer::instance().width(font, text);
}

// What each column prints at the given font, padding included, within its kind's limits.
QList<qreal> naturalWidths(const ColumnSet &set, const QHash<QString, ColumnNeed> &needs,
                           qreal scale)
{
    QList<qreal> natural;
    for (const Column &c : set.columns) {
        const ColumnNeed need = needs.value(c.id);
        qreal w = std::max(widthAt(need.dataText, need.dataFont, scale, need.data),
                           widthAt(need.tokenText, need.tokenFont, scale, need.token)) +
                  2 * cellPadding;
        w = std::max(w, minimumOf(c));
        if (maximumOf(c) > 0 && !isNumericColumn(c.kind))
            w = std::min(w, std::max(maximumOf(c), minimumOf(c)));
        natural << w;
    }
    return natural;
}

// Gives `spare` to the flexible columns among `indexes` by weight, names before texts, each up
// to its natural width at most. Returns what is left.
qreal growFlexible(const ColumnSet &set, const QList<int> &indexes, const QList<qreal> &natural,
                   QList<qreal> &widths, qreal spare)
{
    // Names first: an account or site name broken mid-word reads badly, while a description
    // wraps between words. Texts then share what is left by weight.
    for (ColumnKind kind : {ColumnKind::Name, ColumnKind::Text}) {
        for (int round = 0; round < indexes.size() && spare > 1e-6; ++round) {
            qreal weights = 0;
            for (int i : indexes) {
                if (set.columns.at(i).kind == kind && widths[i] < natural[i] - epsilon)
                    weights += set.columns.at(i).weight;
            }
            if (weights <= 0)
                break;
            qreal given = 0;
            for (int i : indexes) {
                const Column &c = set.columns.at(i);
                if (c.kind != kind || widths[i] >= natural[i] - epsilon)
                    continue;
                const qreal share = std::min(spare * c.weight / weights, natural[i] - widths[i]);
                widths[i] += share;
                given += share;
            }
            spare -= given;
        }
    }
    return spare;
}

// Spare width goes to the text columns (or names, or all when `all`), so a table spans its page.
void spreadSpare(const ColumnSet &set, const QList<int> &indexes, QList<qreal> &widths, qreal spare,
                 bool all)
{
    if (spare <= epsilon)
        return;
    QList<int> takers;
    for (ColumnKind kind : {ColumnKind::Text, ColumnKind::Name}) {
        for (int i : indexes) {
            if (set.columns.at(i).kind == kind)
                takers << i;
        }
        if (!takers.isEmpty())
            break;
    }
    if (takers.isEmpty() && all)
        takers = indexes;
    if (takers.isEmpty())
        return;
    qreal weights = 0;
    for (int i : takers)
        weights += set.columns.at(i).weight;
    for (int i : takers)
        widths[i] +=
            weights > 0 ? spare * set.columns.at(i).weight / weights : spare / takers.size();
}

// The table on pages side by side: the repeated columns at the left of each, the others in
// their order, a new page where the next column no longer fits.
ColumnSetGeometry acrossPages(const ColumnSet &set, const QList<qreal> &natural, qreal size,
                              const QRectF &printable)
{
    const int n = int(set.columns.size());
    const qreal available = printable.width();
    QList<qreal> widths = natural;
    QList<int> panel(n, 0);

    qreal repeatedWidth = 0;
    for (int i = 0; i < n; ++i) {
        if (set.columns.at(i).repeated)
            repeatedWidth += natural.at(i);
    }
    // Repeated columns that leave less than a third of the page for the rest are not repeated.
    const bool repeat = repeatedWidth > 0 && repeatedWidth < available * 2 / 3;
    const qreal room = available - (repeat ? repeatedWidth : 0);

    QList<QList<int>> pages{{}};
    qreal used = 0;
    for (int i = 0; i < n; ++i) {
        const Column &c = set.columns.at(i);
        if (repeat && c.repeated) {
            panel[i] = -1;
            continue;
        }
        if (isFlexibleColumn(c.kind))
            widths[i] = std::max(std::min(widths[i], room), std::min(minimumOf(c), room));
        widths[i] = std::min(widths[i], room);
        if (used + widths[i] > room + 1e-6 && used > 0) {
            pages.append(QList<int>());
            used = 0;
        }
        panel[i] = int(pages.size()) - 1;
        pages.last() << i;
        used += widths[i];
    }
    for (const QList<int> &members : std::as_const(pages)) {
        qreal taken = 0;
        for (int i : members)
            taken += widths[i];
        spreadSpare(set, members, widths, room - taken, false);
    }

    ColumnSetGeometry g;
    g.id = set.id;
    g.fontSize = size;
    g.panels = int(pages.size());
    qreal repeatedX = printable.left();
    QList<qreal> pageX(g.panels, printable.left() + (repeat ? repeatedWidth : 0));
    for (int i = 0; i < n; ++i) {
        qreal x = 0;
        if (panel[i] < 0) {
            x = repeatedX;
            repeatedX += widths[i];
        } else {
            x = pageX[panel[i]];
            pageX[panel[i]] += widths[i];
        }
        g.columns << ColumnGeometry{set.columns.at(i).id, x, widths.at(i), panel[i]};
    }
    return g;
}

} // namespace

bool isNumericColumn(ColumnKind kind)
{
    return kind == ColumnKind::Amount || kind == ColumnKind::Quantity || kind == ColumnKind::Rate ||
           kind == ColumnKind::RowNumber;
}

bool isFlexibleColumn(ColumnKind kind)
{
    return kind == ColumnKind::Name || kind == ColumnKind::Text;
}

ColumnSetGeometry fitColumns(const ColumnSet &set, const QHash<QString, ColumnNeed> &needs,
                             const PageSetup &page, const QString &layoutCode)
{
    const QRectF printable = page.printableRect();
    const qreal available = printable.width();
    const qreal base = page.font.size;
    qreal smallest = set.smallestFont > 0 ? set.smallestFont : page.paper == Paper::A3 ? 6.5 : 7;
    smallest = std::min(std::max(smallest, smallestTableFont), base);
    const bool across = set.overflow == TableOverflow::AcrossPages;

    const int n = int(set.columns.size());
    QList<int> all;
    for (int i = 0; i < n; ++i)
        all << i;

    qreal size = base;
    qreal needed = 0;
    QList<qreal> natural;
    for (;; size -= fontStep) {
        natural = naturalWidths(set, needs, size / base);
        qreal fixed = 0;
        qreal flexMin = 0;
        qreal flexNatural = 0;
        for (int i = 0; i < n; ++i) {
            const Column &c = set.columns.at(i);
            if (isFlexibleColumn(c.kind)) {
                flexMin += minimumOf(c);
                flexNatural += natural[i];
            } else {
                fixed += natural[i];
            }
        }
        needed = fixed + flexMin;
        if (needed <= available + epsilon) {
            QList<qreal> widths = natural;
            if (fixed + flexNatural > available) {
                // Names and texts start at their minimum and grow towards their natural width.
                for (int i = 0; i < n; ++i) {
                    if (isFlexibleColumn(set.columns.at(i).kind))
                        widths[i] = minimumOf(set.columns.at(i));
                }
                growFlexible(set, all, natural, widths, available - fixed - flexMin);
            }
            qreal total = 0;
            for (qreal w : std::as_const(widths))
                total += w;
            spreadSpare(set, all, widths, available - total, true);

            ColumnSetGeometry g;
            g.id = set.id;
            g.fontSize = size;
            qreal x = printable.left();
            for (int i = 0; i < n; ++i) {
                g.columns << ColumnGeometry{set.columns.at(i).id, x, widths.at(i), 0};
                x += widths.at(i);
            }
            return g;
        }
        if (across || size - fontStep < smallest - epsilon)
            break;
    }

    // Squeezing the columns under what they print would shrink every figure in them to dust,
    // so the table goes on over further pages instead.
    if (!across) {
        qCWarning(lcReports).noquote()
            << QStringLiteral("%1: table \"%2\" needs %3 mm at %4 pt, %5 mm fit; printed across "
                              "pages")
                   .arg(layoutCode, set.id)
                   .arg(needed, 0, 'f', 1)
                   .arg(size)
                   .arg(available, 0, 'f', 1);
    }
    return acrossPages(set, natural, size, printable);
}

} // namespace qx::reports
