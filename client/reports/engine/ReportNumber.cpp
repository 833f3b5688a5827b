#include "ReportNumber.h"

#include <QLocale>

#include <cmath>

namespace qx::reports {

namespace {

using Units = __int128;

// 10^n by repeated multiplication: pow10(0) is 1 and pow10(3) is 1000.
Units pow10(int n)
{
    Units r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Decimal digits built least significant first by prepending, so 405 gives "5", then "05", then
// "405". Callers here pass only non-negative values.
QString unitsToDigits(Units v)
{
    // Zero needs its own case because the loop below would leave the string empty.
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

} // namespace

std::optional<ReportNumber> ReportNumber::parse(QStringView text)
{
    Units units = 0;
    int scale = 0;
    bool negative = false;
    bool seenDigit = false;
    bool seenPoint = false;
    bool seenSign = false;
    for (QChar c : text) {
        // Blanks and commas are skipped anywhere in the text, so "1, 234" reads as 1234.
        if (c == u' ' || c == u',' || c == u'\t')
            continue;
        // A sign counts only once and only before any digit or point. "-.5" is accepted, while
        // "1-" falls through to the refusal branch.
        if ((c == u'-' || c == u'+') && !seenDigit && !seenPoint && !seenSign) {
            negative = c == u'-';
            seenSign = true;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else if (c >= u'0' && c <= u'9') {
            seenDigit = true;
            if (seenPoint) {
                // Fractional digits past maxScale are dropped without rounding, which truncates
                // toward zero.
                if (scale >= maxScale)
                    continue; // beyond what any report prints
                ++scale;
            }
            // Every digit, before or after the point, goes into the units, and the scale records
            // where the point was: "12.34" gives units 1234 and scale 2.
            units = units * 10 + (c.unicode() - u'0');
        } else {
            return std::nullopt;
        }
    }
    // A text made only of a sign, a point or blanks, such as "-" or ".", is refused.
    if (!seenDigit)
        return std::nullopt;
    // Normalising makes "1.50" store units 15 with scale 1.
    ReportNumber n(negative ? -units : units, scale);
    n.normalise();
    return n;
}

std::optional<ReportNumber> ReportNumber::parseLenient(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace() || c == u'#' || c == u',' || c == u'[' || c == u']' || c == u'{'
            || c == u'}' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            continue;
        kept.append(c);
    }
    // A text with nothing left after stripping reads as zero instead of being refused, so "USD"
    // gives 0 while "1.2.3" is refused by parse.
    if (kept.isEmpty())
        return ReportNumber();
    return parse(kept);
}

ReportNumber ReportNumber::fromDouble(double value)
{
    // NaN and infinities become zero.
    if (!std::isfinite(value))
        return {};
    // Shortest round-trip fixed notation gives "0.1" for 0.1 rather than its binary expansion; if
    // the text cannot be parsed, the result is zero.
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return parse(text).value_or(ReportNumber());
}

ReportNumber ReportNumber::fromVariant(const QVariant &value, bool *ok)
{
    // ok starts true and becomes false only for a text that cannot be parsed.
    if (ok)
        *ok = true;
    // An invalid or null variant reads as zero with ok still true.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.canConvert<ReportNumber>() && value.metaType() == QMetaType::fromType<ReportNumber>())
        return value.value<ReportNumber>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return ReportNumber(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Unsigned values widen into the 128-bit units, so values above the qint64 maximum keep
        // their value.
        return ReportNumber(Units(value.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Bool:
        return ReportNumber(value.toBool() ? 1 : 0);
    default:
        break;
    }
    // Every other type is read through its string form; a blank string is zero with ok true.
    const QString text = value.toString();
    if (text.trimmed().isEmpty())
        return {};
    if (auto n = parse(text))
        return *n;
    if (ok)
        *ok = false;
    return {};
}

ReportNumber ReportNumber::withScale(int scale) const
{
    if (scale == m_scale)
        return *this;
    // Raising the scale multiplies the units: 1.5, stored as units 15 with scale 1, becomes 1500
    // at scale 3.
    if (scale > m_scale)
        return ReportNumber(m_units * pow10(scale - m_scale), scale);
    return truncated(scale);
}

void ReportNumber::normalise()
{
    // Strips trailing fractional zeros. A zero value keeps looping until its scale is 0.
    while (m_scale > 0 && m_units % 10 == 0) {
        m_units /= 10;
        --m_scale;
    }
}

ReportNumber ReportNumber::rounded(int decimals) const
{
    if (decimals >= m_scale)
        return *this;
    const Units div = pow10(m_scale - decimals);
    // Integer division truncates toward zero, and the remainder takes the sign of the units.
    Units q = m_units / div;
    const Units r = m_units % div;
    // Half away from zero: -2.345 to 2 decimals gives units -2345, div 10, q -234 and r -5. Twice
    // 5 is 10, which is at least div, so q becomes -235, giving -2.35.
    const Units twice = (r < 0 ? -r : r) * 2;
    if (twice >= div)
        q += m_units < 0 ? -1 : 1;
    ReportNumber n(q, decimals);
    n.normalise();
    return n;
}

ReportNumber ReportNumber::truncated(int decimals) const
{
    if (decimals >= m_scale)
        return *this;
    // Integer division drops the extra digits toward zero: -2.349 truncated to 1 decimal gives
    // -2.3.
    ReportNumber n(m_units / pow10(m_scale - decimals), decimals);
    n.normalise();
    return n;
}

void ReportNumber::digits(int decimals, QString *integerDigits, QString *fractionDigits,
                          bool *negative) const
{
    // rounded may normalise to fewer places than asked, so withScale pads back up: 1.5 with
    // decimals 2 becomes units 150, giving "1" and "50".
    const ReportNumber r = rounded(decimals).withScale(decimals);
    const Units absUnits = r.m_units < 0 ? -r.m_units : r.m_units;
    const Units div = pow10(decimals);
    *integerDigits = unitsToDigits(absUnits / div);
    // rightJustified restores leading zeros that unitsToDigits drops: 1.05 leaves a remainder of
    // 5, which becomes "05".
    QString fraction = unitsToDigits(absUnits % div);
    if (decimals == 0)
        fraction.clear();
    else
        fraction = fraction.rightJustified(decimals, u'0');
    *fractionDigits = fraction;
    *negative = r.m_units < 0;
}

QString ReportNumber::toString() const
{
    QString integer;
    QString fraction;
    bool negative = false;
    // Uses the number's own scale, so every stored fractional digit is printed and nothing is
    // rounded.
    digits(m_scale, &integer, &fraction, &negative);
    QString s = negative ? QStringLiteral("-") : QString();
    s += integer;
    if (!fraction.isEmpty())
        s += u'.' + fraction;
    return s;
}

double ReportNumber::toDouble() const
{
    // Goes through the text so the double matches the decimal digits.
    return toString().toDouble();
}

ReportNumber ReportNumber::operator-() const
{
    return ReportNumber(-m_units, m_scale);
}

ReportNumber &ReportNumber::operator+=(const ReportNumber &other)
{
    // Aligns scales before adding: 1.25 + 0.5 gives 125 + 50 = 175 at scale 2, which is 1.75. 1.5
    // + 0.5 gives 20 at scale 1, which normalises to 2.
    const int scale = std::max(m_scale, other.m_scale);
    m_units = withScale(scale).m_units + other.withScale(scale).m_units;
    m_scale = scale;
    normalise();
    return *this;
}

ReportNumber &ReportNumber::operator-=(const ReportNumber &other)
{
    return *this += -other;
}

int ReportNumber::compare(const ReportNumber &a, const ReportNumber &b)
{
    // Aligning the scales first makes 1.50 and 1.5 compare equal.
    const int scale = std::max(a.m_scale, b.m_scale);
    const Units x = a.withScale(scale).m_units;
    const Units y = b.withScale(scale).m_units;
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace qx::reports
