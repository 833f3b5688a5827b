// Exact decimal arithmetic: what the ledgers' amounts and quantities rely on.
#include "Decimal.h"

#include <gtest/gtest.h>

using qx::Decimal;

namespace {
// Parses a literal and marks the test failed if it does not parse, then returns a default Decimal
// so the test runs on instead of reading an empty optional.
Decimal D(const char *text)
{
    auto d = Decimal::fromString(QString::fromLatin1(text));
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}
} // namespace

TEST(Decimal, ParsesAndPrintsLikeTheDatabase)
{
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"0", "0"},          {"-0.50", "-0.50"},  {" 1234.5 ", "1234.5"}, {"+7", "7"},
        {"115.000", "115.000"}, {".5", "0.5"},    {"5.", "5"},            {"1.5e3", "1500"},
        {"25E-2", "0.25"},   {"000123", "123"},   {"-0.001", "-0.001"},
        {"99999999999999999999999999999999999", "99999999999999999999999999999999999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(D(c.in).toString(), QString::fromLatin1(c.out)) << c.in;
}

TEST(Decimal, RefusesWhatIsNotANumber)
{
    // The 35-digit value above parses but this 40-digit one is refused, so there is a digit limit
    // somewhere in between.
    for (const char *bad : {"", " ", "-", ".", "1.2.3", "12a", "1,000", "NaN", "e5", "1e",
                            "9999999999999999999999999999999999999999"})
        EXPECT_FALSE(Decimal::fromString(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Decimal, QuantityTimesPriceTruncatesExactly)
{
    // The case binary floating point gets wrong: 1.15 * 100 = 114.99999999999999.
    EXPECT_EQ((D("1.15") * D("100")).truncated(0).toString(), "115");
    // fromDouble(1.15) still truncates to 115, so the binary error of the double does not reach
    // the product.
    EXPECT_EQ((Decimal::fromDouble(1.15) * Decimal(100)).truncated(0).toString(), "115");
    // -2.5 * 3 = -7.5 truncates to -7, not to -8.
    EXPECT_EQ((D("-2.5") * D("3")).truncated(0).toString(), "-7"); // toward zero
    EXPECT_EQ((D("0.1") + D("0.2")), D("0.3"));
    EXPECT_EQ((D("10") - D("0.01")).toString(), "9.99");
}

TEST(Decimal, RoundsHalfAwayFromZeroAndDivides)
{
    struct Case
    {
        const char *value;
        // A negative scale works on the digits left of the point: 1250 at -2 rounds to 1300 and
        // truncates to 1200.
        int scale;
        const char *rounded;
        const char *truncated;
    } cases[] = {
        {"2.5", 0, "3", "2"},     {"-2.5", 0, "-3", "-2"},   {"1.249", 1, "1.2", "1.2"},
        {"1.25", 1, "1.3", "1.2"}, {"1234", -2, "1200", "1200"}, {"1250", -2, "1300", "1200"},
        {"7", 2, "7", "7"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(D(c.value).rounded(c.scale).toString(), QString::fromLatin1(c.rounded)) << c.value;
        EXPECT_EQ(D(c.value).truncated(c.scale).toString(), QString::fromLatin1(c.truncated))
            << c.value;
    }
    // divided rounds rather than truncates: 2/3 = 0.666… gives 0.67, and -2/3 at scale 0 gives -1.
    EXPECT_EQ(D("10").divided(D("3"), 2).toString(), "3.33");
    EXPECT_EQ(D("2").divided(D("3"), 2).toString(), "0.67");
    EXPECT_EQ(D("-2").divided(D("3"), 0).toString(), "-1");
    // Dividing by zero yields zero at the requested scale instead of throwing.
    EXPECT_EQ(D("5").divided(D("0"), 2).toString(), "0.00");
    EXPECT_EQ(D("1.5").divided(D("0.25"), 0).toString(), "6");
}

TEST(Decimal, ComparesAcrossScalesAndConverts)
{
    EXPECT_EQ(D("1.50"), D("1.5"));
    EXPECT_LT(D("-0.01"), D("0"));
    EXPECT_GT(D("100"), D("99.999"));
    // Unlike toString, toPlainString drops the trailing zeros.
    EXPECT_EQ(D("1.500").toPlainString(), "1.5");
    // toLongLong truncates toward zero.
    EXPECT_EQ(D("-123.9").toLongLong(), -123);
    EXPECT_DOUBLE_EQ(D("0.25").toDouble(), 0.25);
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
    EXPECT_TRUE(D("0.000").isZero());
}
