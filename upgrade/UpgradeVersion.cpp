/*
 * Parses a decimal version into sign, integer digits and fraction digits. Leading integer zeros
 * and trailing fraction zeros are removed, so the defaulted equality and the digit-string ordering
 * give numeric results without floating point. Example: "007.50" is stored as integer "7" and
 * fraction "5".
 */
#include "UpgradeVersion.h"

namespace qx::upgrade {

std::optional<VersionNumber> VersionNumber::parse(QStringView text)
{
    text = text.trimmed();
    VersionNumber v;
    // Blank text is a valid zero, not a failure.
    if (text.isEmpty())
        return v;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        ++i;
    }
    QString integer, fraction;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            (point ? fraction : integer).append(c);
        } else {
            // Any other character rejects the whole text, including a second point or an inner
            // sign: "1.2.3" is not a version.
            return std::nullopt;
        }
    }
    // A lone sign or point carries no digits: "-" and "." are rejected.
    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    qsizetype lead = 0;
    while (lead < integer.size() && integer[lead] == u'0')
        ++lead;
    v.m_integer = integer.mid(lead);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    v.m_fraction = fraction;
    // "-0" and "-0.00" become plain zero, so they equal 0.
    v.m_negative = negative && !v.isZero();
    return v;
}

VersionNumber VersionNumber::parseOrZero(QStringView text)
{
    return parse(text).value_or(VersionNumber());
}

QString VersionNumber::toString() const
{
    QString s = m_negative ? QStringLiteral("-") : QString();
    s += m_integer.isEmpty() ? QStringLiteral("0") : m_integer;
    if (!m_fraction.isEmpty())
        s += u'.' + m_fraction;
    return s;
}

std::strong_ordering VersionNumber::compareMagnitude(const VersionNumber &other) const
{
    // Without leading zeros a longer integer part is larger: "10" beats "9" by length before any
    // digit is compared.
    if (m_integer.size() != other.m_integer.size())
        return m_integer.size() <=> other.m_integer.size();
    if (const int c = m_integer.compare(other.m_integer); c != 0)
        return c <=> 0;
    // Trailing zeros are gone, so a plain text comparison orders the fractions: "1" < "12",
    // "05" < "5".
    return m_fraction.compare(other.m_fraction) <=> 0;
}

std::strong_ordering VersionNumber::operator<=>(const VersionNumber &other) const
{
    if (m_negative != other.m_negative)
        return m_negative ? std::strong_ordering::less : std::strong_ordering::greater;
    const auto magnitude = compareMagnitude(other);
    // Between negatives the larger magnitude is smaller: -2 < -1.
    return m_negative ? 0 <=> magnitude : magnitude;
}

} // namespace qx::upgrade
