/*
 * Implements a fixed-point decimal whose value is an `__int128` mantissa divided by 10 to the
 * power of its scale. fromString and fromDouble turn text or a double into that form, and
 * arithmetic brings operands to a common scale through align. Every result is built with
 * fromMantissa, which folds a negative scale into the mantissa and cuts any scale above kMaxScale
 * by truncation. toString and the conversions read the pair back out.
 */
#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace qx {

namespace {

// Gives 10^n by repeated multiplication; for n of zero or less the loop does not run and the
// result is 1.
__int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Brings both mantissas to the larger scale.
int align(const Decimal &a, const Decimal &b, __int128 &ma, __int128 &mb)
{
    const int s = std::max(a.scale(), b.scale());
    ma = a.mantissa() * pow10(s - a.scale());
    mb = b.mantissa() * pow10(s - b.scale());
    return s;
}

} // namespace

Decimal Decimal::fromMantissa(__int128 mantissa, int scale)
{
    Decimal d;
    d.m_mantissa = mantissa;
    d.m_scale = scale;
    // A negative scale becomes trailing zeros: (12, -2) turns into 1200 at scale 0.
    if (scale < 0) {
        d.m_mantissa = mantissa * pow10(-scale);
        d.m_scale = 0;
    }
    // Each step drops one digit, truncating toward zero rather than rounding.
    while (d.m_scale > kMaxScale) {
        d.m_mantissa /= 10;
        --d.m_scale;
    }
    return d;
}

// Accepts an optional sign, digits with at most one point, and an optional exponent. It gives
// nullopt for empty text, no digits, trailing characters, a bare "e", or more than 37 significant
// digits. Example: "-1.25e1" gives mantissa 125 at scale 2, then scale 1 after the exponent, which
// is -12.5.
std::optional<Decimal> Decimal::fromString(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+') {
        negative = text[i] == u'-';
        ++i;
    }
    __int128 mantissa = 0;
    int scale = 0;
    int significant = 0; // digits after the leading zeros: what the mantissa must hold
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            anyDigit = true;
            // Leading zeros are not counted, so "0.000123" needs only three digits of room.
            if (mantissa != 0 || c != u'0')
                ++significant;
            if (significant > 37)
                return std::nullopt; // beyond what 128 bits hold exactly
            mantissa = mantissa * 10 + (c.unicode() - u'0');
            if (seenPoint)
                ++scale;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        const qsizetype start = i;
        // At most four exponent digits are read; a fifth stays unread, and the check that follows
        // rejects the text.
        while (i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9' &&
               i - start < 4) {
            exponent = exponent * 10 + (text[i].unicode() - u'0');
            ++i;
        }
        if (i == start)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    scale -= exponent;
    // Example: "12e2" ends with scale -2 and becomes 1200 at scale 0. The check keeps the padded
    // mantissa within 37 digits.
    if (scale < 0) {
        if (significant - scale > 37)
            return std::nullopt;
        mantissa *= pow10(-scale);
        scale = 0;
    }
    if (scale > kMaxScale) {
        // Digits beyond what we keep are cut, not rounded: nothing here needs that precision.
        mantissa /= pow10(scale - kMaxScale);
        scale = kMaxScale;
    }
    Decimal d;
    d.m_mantissa = negative ? -mantissa : mantissa;
    d.m_scale = scale;
    return d;
}

// to_chars writes the shortest text that reads back as the same double, so 0.1 parses as 0.1 and
// not as its binary expansion. Infinities and NaN give the default Decimal.
Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return {};
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    const auto parsed = fromString(QString::fromLatin1(buf, int(res.ptr - buf)));
    return parsed ? *parsed : Decimal();
}

QString Decimal::toString() const
{
    __int128 m = m_mantissa < 0 ? -m_mantissa : m_mantissa;
    char buf[64];
    int n = 0;
    // Amounts nearly always fit 64 bits, whose division is many times cheaper than the 128-bit
    // one; a grid or a report turns every figure it shows into text here.
    if (m <= __int128(std::numeric_limits<quint64>::max())) {
        quint64 small = quint64(m);
        do {
            buf[n++] = char('0' + int(small % 10));
            small /= 10;
        } while (small != 0 || n <= m_scale);
    } else {
        do {
            buf[n++] = char('0' + int(m % 10));
            m /= 10;
        } while (m != 0 || n <= m_scale);
    }
    QString out;
    out.reserve(n + 2);
    if (m_mantissa < 0)
        out += u'-';
    for (int i = n - 1; i >= 0; --i) {
        out += QLatin1Char(buf[i]);
        if (i == m_scale && m_scale > 0)
            out += u'.';
    }
    return out;
}

double Decimal::toDouble() const
{
    return toString().toDouble();
}

// Drops the fraction toward zero and clamps to the range of long long.
long long Decimal::toLongLong() const
{
    const __int128 whole = m_mantissa / pow10(m_scale);
    if (whole > std::numeric_limits<long long>::max())
        return std::numeric_limits<long long>::max();
    if (whole < std::numeric_limits<long long>::min())
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(whole);
}

// Example: 1.500 becomes 1.5. Zero at any scale becomes scale 0.
Decimal Decimal::normalized() const
{
    Decimal d = *this;
    while (d.m_scale > 0 && d.m_mantissa % 10 == 0) {
        d.m_mantissa /= 10;
        --d.m_scale;
    }
    return d;
}

// A larger scale pads zeros, capped at kMaxScale; a smaller one truncates.
Decimal Decimal::withScale(int scale) const
{
    if (scale >= m_scale)
        return fromMantissa(m_mantissa * pow10(std::min(scale, kMaxScale) - m_scale),
                            std::min(scale, kMaxScale));
    return truncated(scale);
}

Decimal Decimal::truncated(int scale) const
{
    if (scale >= m_scale)
        return *this;
    const __int128 unit = pow10(m_scale - scale);
    return fromMantissa(m_mantissa / unit, scale); // C++ division truncates toward zero
}

// Halves go away from zero. Example: -1.25 to scale 1 gives q = -12 and r = -5; since 2*5 >= 10, q
// becomes -13, which is -1.3.
Decimal Decimal::rounded(int scale) const
{
    if (scale >= m_scale)
        return *this;
    const __int128 unit = pow10(m_scale - scale);
    __int128 q = m_mantissa / unit;
    const __int128 r = m_mantissa % unit;
    if (2 * (r < 0 ? -r : r) >= unit)
        q += m_mantissa < 0 ? -1 : 1;
    return fromMantissa(q, scale);
}

// A zero divisor yields zero instead of raising, and a negative scale is treated as 0. Example: 1
// / 3 at scale 2 gives target 3, shift 3 and num 1000; 1000 / 3 = 333, which is 0.333, rounded to
// 0.33.
Decimal Decimal::divided(const Decimal &divisor, int scale) const
{
    if (divisor.isZero())
        return fromMantissa(0, std::max(scale, 0));
    // this / divisor = (m1 / 10^s1) / (m2 / 10^s2); compute one digit more, then round.
    const int target = std::max(scale, 0) + 1;
    const int shift = target + divisor.m_scale - m_scale;
    __int128 num = m_mantissa;
    __int128 den = divisor.m_mantissa;
    if (shift >= 0)
        num *= pow10(shift);
    else
        den *= pow10(-shift);
    return fromMantissa(num / den, target).rounded(std::max(scale, 0));
}

Decimal Decimal::operator+(const Decimal &o) const
{
    __int128 a, b;
    const int s = align(*this, o, a, b);
    return fromMantissa(a + b, s);
}

Decimal Decimal::operator-(const Decimal &o) const
{
    __int128 a, b;
    const int s = align(*this, o, a, b);
    return fromMantissa(a - b, s);
}

// Scales add. Example: 1.5 * 2.25 gives 15 * 225 = 3375 at scale 3, which is 3.375.
Decimal Decimal::operator*(const Decimal &o) const
{
    return fromMantissa(m_mantissa * o.m_mantissa, m_scale + o.m_scale);
}

// Compares the aligned mantissas, so 1.50 and 1.5 are equal.
std::strong_ordering Decimal::operator<=>(const Decimal &o) const
{
    __int128 a, b;
    align(*this, o, a, b);
    return a < b ? std::strong_ordering::less
                 : (a > b ? std::strong_ordering::greater : std::strong_ordering::equal);
}

} // namespace qx
