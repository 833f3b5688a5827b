#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace qx::upgrade {

// A version as the installation and the version ini write it: a decimal number such as "3" or
// "1.25". Compared exactly, digit by digit: reading it as a double would make "1.1" and
// "1.10000000000000001" equal and is not needed for numbers this small.
class VersionNumber
{
public:
    VersionNumber() = default; // zero

    // Blank text is 0, as an empty setting means "nothing installed yet". Otherwise an optional
    // sign, digits and at most one decimal point; anything else is not a version.
    static std::optional<VersionNumber> parse(QStringView text);
    // The reading the ini files get: a text that is not a number counts as 0.
    static VersionNumber parseOrZero(QStringView text);

    bool isZero() const { return m_integer.isEmpty() && m_fraction.isEmpty(); }
    bool isNegative() const { return m_negative; }
    QString toString() const;

    std::strong_ordering operator<=>(const VersionNumber &other) const;
    bool operator==(const VersionNumber &other) const = default;

private:
    std::strong_ordering compareMagnitude(const VersionNumber &other) const;

    bool m_negative = false;
    QString m_integer;  // without leading zeros; empty for 0
    QString m_fraction; // without trailing zeros
};

} // namespace qx::upgrade
