#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace qx {

// An exact decimal number: a 128-bit integer mantissa and a decimal scale (digits after the
// point). Amounts, quantities and unit prices travel from the database as numeric text and are
// computed with this type, never through binary floating point: a quantity of 1.15 times a unit
// price of 100 must truncate to 115, not 114.
class Decimal
{
public:
    static constexpr int kMaxScale = 30;

    constexpr Decimal() = default;
    constexpr Decimal(long long value) : m_mantissa(value) {} // NOLINT: numbers convert freely
    constexpr Decimal(int value) : m_mantissa(value) {}       // NOLINT

    // Plain decimal text as PostgreSQL writes numeric ("-1234.50"), with an optional exponent
    // ("1.5e3"); leading and trailing blanks are ignored. Anything else gives nullopt.
    static std::optional<Decimal> fromString(QStringView text);
    // Through the shortest text that reads back as the same double, so 1.15 stays 1.15.
    static Decimal fromDouble(double value);
    static Decimal fromMantissa(__int128 mantissa, int scale);

    // Keeps the scale: 115.000 prints as "115.000", like PostgreSQL.
    QString toString() const;
    // Without trailing zeros in the fraction: "115", "1.5".
    QString toPlainString() const { return normalized().toString(); }
    double toDouble() const;
    // Truncates toward zero; saturates outside the range of long long.
    long long toLongLong() const;

    int scale() const { return m_scale; }
    __int128 mantissa() const { return m_mantissa; }
    bool isZero() const { return m_mantissa == 0; }
    int sign() const { return m_mantissa > 0 ? 1 : (m_mantissa < 0 ? -1 : 0); }

    Decimal normalized() const;
    Decimal withScale(int scale) const; // only widens or truncates
    // Toward zero, to `scale` digits after the point (negative scale: tens, hundreds ...).
    Decimal truncated(int scale = 0) const;
    // Half away from zero.
    Decimal rounded(int scale = 0) const;
    // The quotient rounded half away from zero to `scale` digits; division by zero gives 0,
    // as the ledgers treat an empty divisor as "no rate".
    Decimal divided(const Decimal &divisor, int scale) const;

    Decimal operator-() const { return fromMantissa(-m_mantissa, m_scale); }
    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    Decimal operator*(const Decimal &o) const;
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    Decimal &operator*=(const Decimal &o) { return *this = *this * o; }
    Decimal abs() const { return m_mantissa < 0 ? -*this : *this; }

    std::strong_ordering operator<=>(const Decimal &o) const;
    bool operator==(const Decimal &o) const { return (*this <=> o) == 0; }

private:
    __int128 m_mantissa = 0;
    int m_scale = 0;
};

} // namespace qx

Q_DECLARE_METATYPE(qx::Decimal)
