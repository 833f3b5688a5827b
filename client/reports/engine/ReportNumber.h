#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace qx::reports {

// An exact decimal for the sums, running balances and masks of the reports. Amounts arrive
// from the data layer as numeric text; adding them as doubles would print 0.30000000000000004
// somewhere in a quantity column sooner or later, so the engine keeps them as scaled integers.
// The engine touches numbers only through this class, so the data layer's decimal type can take
// its place without changing the layouts.
class ReportNumber
{
public:
    static constexpr int maxScale = 18;

    ReportNumber() = default;
    ReportNumber(qint64 whole) : m_units(whole) {}

    // Plain decimal text: optional sign, digits, optional point and digits. Blanks and thousands
    // separators are tolerated, anything else is refused.
    static std::optional<ReportNumber> parse(QStringView text);
    // Lenient reading of a text typed by users: blanks, '#', ',', Latin letters and brackets are
    // dropped first, an empty text is zero. Refuses what is left when it is not a number.
    static std::optional<ReportNumber> parseLenient(QStringView text);
    // A double through its shortest round-trip text, so 0.1 stays 0.1.
    static ReportNumber fromDouble(double value);
    // null or empty → zero; numbers and numeric texts are read exactly. ok = false for a text that
    // is not a number (it reads as zero).
    static ReportNumber fromVariant(const QVariant &value, bool *ok = nullptr);

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    int scale() const { return m_scale; }

    // Half away from zero, as amounts are rounded on paper.
    ReportNumber rounded(int decimals) const;
    // Toward zero.
    ReportNumber truncated(int decimals = 0) const;

    // Plain text without grouping, trailing fractional zeros dropped: "-1234.5".
    QString toString() const;
    // The integer digits and exactly `decimals` fractional digits of the absolute value after
    // rounding; used by the number-pattern formatter.
    void digits(int decimals, QString *integerDigits, QString *fractionDigits,
                bool *negative) const;
    double toDouble() const;

    ReportNumber operator-() const;
    ReportNumber &operator+=(const ReportNumber &other);
    ReportNumber &operator-=(const ReportNumber &other);
    friend ReportNumber operator+(ReportNumber a, const ReportNumber &b) { return a += b; }
    friend ReportNumber operator-(ReportNumber a, const ReportNumber &b) { return a -= b; }
    friend bool operator==(const ReportNumber &a, const ReportNumber &b) { return compare(a, b) == 0; }
    friend bool operator!=(const ReportNumber &a, const ReportNumber &b) { return compare(a, b) != 0; }
    friend bool operator<(const ReportNumber &a, const ReportNumber &b) { return compare(a, b) < 0; }
    friend bool operator>(const ReportNumber &a, const ReportNumber &b) { return compare(a, b) > 0; }
    static int compare(const ReportNumber &a, const ReportNumber &b);

private:
    using Units = __int128;
    ReportNumber(Units units, int scale) : m_units(units), m_scale(scale) {}
    ReportNumber withScale(int scale) const;
    void normalise();

    Units m_units = 0; // value = m_units / 10^m_scale
    int m_scale = 0;
};

} // namespace qx::reports

Q_DECLARE_METATYPE(qx::reports::ReportNumber)
