/*
 * Turns cell values into Decimal numbers and into printed text. decimalOf reads numeric, boolean
 * and text QVariants, reporting unparsable text through ok; lenientDecimalOf retries such text
 * with TryToFloat. formatValue chooses the path: with no mask, numbers print through maskQuantity
 * and anything else as plain text; an edit mask goes to formatEditMask; any other mask is a number
 * pattern for FormatMask.
 */
#include "ReportFormat.h"

#include "CommonProcs.h"

namespace qx::reports {

Decimal decimalOf(const QVariant &value, bool *ok)
{
    // ok starts true, so invalid, null and blank values count as a valid default Decimal.
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
        return Decimal(value.toLongLong());
    case QMetaType::ULongLong:
        // Unsigned 64-bit values go through a 128-bit mantissa, so values above the signed range
        // are not wrapped.
        return Decimal::fromMantissa(__int128(value.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(value.toDouble());
    case QMetaType::Bool:
        return Decimal(value.toBool() ? 1 : 0);
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // Thousands separators are removed first, so "1,234.5" parses.
    if (auto d = Decimal::fromString(QString(text).remove(u',')))
        return *d;
    if (ok)
        *ok = false;
    return {};
}

Decimal lenientDecimalOf(const QVariant &value)
{
    bool ok = true;
    const Decimal d = decimalOf(value, &ok);
    if (ok)
        return d;
    // When TryToFloat also fails, the result is a default Decimal.
    return TryToFloat(value.toString()).value_or(Decimal());
}

QString formatNumberPattern(const Decimal &value, const QString &pattern)
{
    return FormatMask(value, pattern);
}

bool isEditMask(const QString &mask)
{
    // A pattern made only of '0', '#' and characters outside the listed ones counts as a number
    // pattern, not an edit mask.
    if (mask.contains(u';') || mask.startsWith(u'!'))
        return true;
    for (QChar c : mask) {
        if (c == u'9' || c == u'L' || c == u'l' || c == u'A' || c == u'a' || c == u'C' || c == u'c')
            return true;
    }
    return false;
}

QString formatEditMask(const QString &value, const QString &mask)
{
    if (value.trimmed().isEmpty())
        return QString();

    const QStringList parts = mask.split(u';');
    QString body = parts.value(0);
    // A second section "0" means the value carries no literals; a missing or different second
    // section means it does. The third section's first character pads missing data, a space by
    // default.
    const bool saveLiterals = parts.size() < 2 || parts.at(1).trimmed() != u"0";
    const QChar blank = parts.size() >= 3 && !parts.at(2).isEmpty() ? parts.at(2).at(0) : u' ';

    bool rightJustify = false;
    if (body.startsWith(u'!')) {
        rightJustify = true;
        body.remove(0, 1);
    }

    // Each slot is either a data position or a literal, with the case rule in force.
    struct Slot
    {
        bool data;
        QChar literal;
        int caseRule; // 0 none, 1 upper, -1 lower
    };
    QList<Slot> cells;
    int caseRule = 0;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'>') {
            // '>' sets upper case and '<' lower case for the data slots that follow; the pair "><"
            // switches the rule off.
            if (i + 1 < body.size() && body.at(i + 1) == u'<') {
                caseRule = 0;
                ++i;
            } else {
                caseRule = 1;
            }
        } else if (c == u'<') {
            caseRule = -1;
        } else if (c == u'\\' && i + 1 < body.size()) {
            cells.append({false, body.at(++i), 0});
        } else if (c == u'0' || c == u'9' || c == u'#' || c == u'L' || c == u'l' || c == u'A' ||
                   c == u'a' || c == u'C' || c == u'c') {
            cells.append({true, QChar(), caseRule});
        } else {
            cells.append({false, c, 0});
        }
    }

    QString data;
    if (saveLiterals) {
        // The value holds the literals at their places; take the data characters only, and skip
        // a value character that repeats the literal of its slot.
        int v = 0;
        for (const Slot &slot : cells) {
            if (v >= value.size())
                break;
            if (slot.data)
                data += value.at(v++);
            else if (value.at(v) == slot.literal)
                ++v;
        }
    } else {
        data = value;
    }

    int positions = 0;
    for (const Slot &slot : cells)
        positions += slot.data ? 1 : 0;
    // Surplus data is cut and short data padded with the blank, so there is exactly one character
    // per data slot and the loop below never reads past data. For example, "12" in four slots
    // gives "12  ", or "  12" with '!'.
    if (data.size() > positions)
        data.truncate(positions);
    if (data.size() < positions) {
        data = rightJustify ? data.rightJustified(positions, blank)
                            : data.leftJustified(positions, blank);
    }

    QString out;
    out.reserve(cells.size());
    int d = 0;
    for (const Slot &slot : cells) {
        if (!slot.data) {
            out += slot.literal;
            continue;
        }
        QChar c = data.at(d++);
        if (slot.caseRule > 0)
            c = c.toUpper();
        else if (slot.caseRule < 0)
            c = c.toLower();
        out += c;
    }
    return out;
}

QString formatValue(const QVariant &value, const QString &mask, ValueKind kind)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Without a mask, a number still gets maskQuantity's pattern.
    if (mask.isEmpty()) {
        if (kind == ValueKind::Number)
            return formatNumberPattern(decimalOf(value), maskQuantity);
        return value.toString();
    }
    if (isEditMask(mask))
        return formatEditMask(value.toString(), mask);
    // Text values use edit masks only, never a number pattern.
    if (kind == ValueKind::Text)
        return value.toString();
    bool ok = true;
    const Decimal n = decimalOf(value, &ok);
    // A value that is not a number prints as its own text instead of a formatted default.
    if (!ok)
        return value.toString();
    return formatNumberPattern(n, mask);
}

} // namespace qx::reports
