// The shared value, text and date operations: amounts and dates that every window relies on.
#include "CommonProcs.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// Parses a decimal literal for the tables below. A text that fails to parse flags the test with
// that text, and a default Decimal is returned so the table still builds.
Decimal D(const char *text)
{
    auto d = Decimal::fromString(QString::fromUtf8(text));
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}

// The literals are UTF-8 in the source, so non-Latin text such as Hangul must go through fromUtf8
// to reach the functions intact.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Converts to std::string so that gtest prints both sides readably when a comparison fails.
std::string str(const QString &s)
{
    return s.toStdString();
}

} // namespace

// Each row is checked against both forms, so ToFloat and TryToFloat must agree. The throwing form
// raises ConversionError exactly where the optional form returns empty. Blank input gives 0. '#',
// commas, spaces, Latin letters and brackets are dropped. A lone sign or '#', a second point, an
// inner minus, '%', parentheses or a non-Latin letter makes the text fail.
TEST(CommonProcs, ToFloatCleansWhatUsersType)
{
    struct Case
    {
        const char *in;
        const char *out; // nullptr: a conversion error
    } cases[] = {
        {"", "0"},
        {"   ", "0"},
        {"#1,234,567", "1234567"},
        {"1,234.50", "1234.5"},
        {" -12.5 ", "-12.5"},
        {"+5", "5"},
        {"5.", "5"},
        {".5", "0.5"},
        {"1 234", "1234"},
        {"ABC123", "123"},
        {"[1]{2}", "12"},
        {"0.0005", "0.0005"},
        // Latin letters go, so what looks like an exponent is just more digits.
        {"1E3", "13"},
        // Longer than the 22 characters the old conversion read: still exact.
        {"12345678901234567890123", "12345678901234567890123"},
        {"1000원", nullptr},
        {"abc", nullptr},
        {"#", nullptr},
        {"-", nullptr},
        {"1.2.3", nullptr},
        {"1-2", nullptr},
        {"12%", nullptr},
        {"(12)", nullptr},
    };
    for (const auto &c : cases) {
        const QString in = S(c.in);
        if (c.out) {
            EXPECT_EQ(ToFloat(in), D(c.out)) << c.in;
            EXPECT_EQ(TryToFloat(in), D(c.out)) << c.in;
        } else {
            EXPECT_THROW(ToFloat(in), ConversionError) << c.in;
            EXPECT_FALSE(TryToFloat(in).has_value()) << c.in;
        }
    }
}

// TruncNumber drops the fraction toward zero, so -5.5 gives -5 and -0.9 gives 0. The products are
// formed by Decimal multiplication, so 1.15 × 100 is exactly 115 and truncates to 115.
TEST(CommonProcs, TruncNumberCutsTowardZeroExactly)
{
    struct Case
    {
        Decimal in;
        const char *out;
    } cases[] = {
        {D("12.75"), "12"},
        {D("-5.5"), "-5"},
        {D("0.0005"), "0"},
        {D("-0.9"), "0"},
        {D("0"), "0"},
        {D("114.99999"), "114"},
        {D("1.15") * D("100"), "115"},       // quantity x unit price: not 114
        {D("0.29") * D("100"), "29"},        // 28 through binary floating point
        {D("3.3") * D("3"), "9"},            // 9.9
        {D("-1.15") * D("100"), "-115"},
        {D("99999999999999.999"), "99999999999999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TruncNumber(c.in), D(c.out)) << str(c.in.toString());
}

// FormatAmount rounds half away from zero to a whole number: 1234.5 gives 1,235 and -2.5 gives -3.
// It groups by thousands and pads on the left with spaces up to width, but never cuts a longer
// result: 1,234,567 stays whole at width 3. Unlike ToFloat, it rejects commas, units and all-blank
// input, yet it accepts an exponent and treats the empty string as 0. -0.4 rounds to a zero shown
// without a sign.
TEST(CommonProcs, FormatAmountPadsAndNeverCuts)
{
    struct Case
    {
        const char *in;
        int width;
        const char *out; // nullptr: a conversion error
    } cases[] = {
        {"", 10, "         0"},
        {"1234567", 3, "1,234,567"},
        {" 1234 ", 8, "   1,234"},
        {"1234", 0, "1,234"},
        {"-1234567", 0, "-1,234,567"},
        {"1234.5", 0, "1,235"},
        {"-2.5", 0, "-3"},
        {"-0.4", 3, "  0"},
        {"1.5e3", 0, "1,500"},
        {"999", 3, "999"},
        {"   ", 5, nullptr},
        {"1,234", 5, nullptr},
        {"12원", 5, nullptr},
        {"abc", 5, nullptr},
    };
    for (const auto &c : cases) {
        if (c.out)
            EXPECT_EQ(str(FormatAmount(S(c.in), c.width)), c.out) << c.in;
        else
            EXPECT_THROW(FormatAmount(S(c.in), c.width), ConversionError) << c.in;
    }
}

TEST(CommonProcs, FormatDecimalShowsUpToTwoDecimals)
{
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"0", ""},          {"0.00", ""},           {"1234.5", "1,234.5"},
        {"3", "3"},         {"1234.567", "1,234.57"}, {"1234.565", "1,234.57"},
        {"-1234.005", "-1,234.01"}, {"0.5", "0.5"},  {"0.001", "0"},
        {"1000000", "1,000,000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(str(FormatDecimal(D(c.in))), c.out) << c.in;
}

// In these masks '0' forces a digit and '#' shows one only if needed. An all-'#' mask blanks zero
// and anything that rounds to zero, such as 0.4. ';' starts a negative and then a zero section.
// Quoted or apostrophe text is printed as is. An empty mask prints the plain value. Halves round
// away from zero: 3.25 and -3.25 under #,##0.0 give 3.3 and -3.3. "0000" pads 12 to 0012 but
// leaves 12345 uncut.
TEST(CommonProcs, FormatMaskFollowsTheDisplayMasks)
{
    struct Case
    {
        const char *value;
        const char *mask;
        const char *out;
    } cases[] = {
        {"0", "###,###,###,##0", "0"},
        {"1234567", "###,###,###,##0", "1,234,567"},
        {"-1234567", "###,###,###,##0", "-1,234,567"},
        {"0", "###,###,###,###", ""},
        {"0.4", "###,###,###,###", ""},
        {"5", "###,###,###,###", "5"},
        {"999.5", "#,##0", "1,000"},
        {"-0.001", "#,##0", "0"},
        {"1234.5", "###,###,###,##0.##", "1,234.5"},
        {"1234", "###,###,###,##0.##", "1,234"},
        {"3", "#,##0.0", "3.0"},
        {"3.25", "#,##0.0", "3.3"},
        {"-3.25", "#,##0.0", "-3.3"},
        {"1234567.891", "#,##0.00", "1,234,567.89"},
        {"0", "###,###,###.#", ""},
        {"0.5", "###,###,###.#", ".5"},
        {"12.3", "###,###,##0.#%", "12.3%"},
        {"12", "0000", "0012"},
        {"12345", "0000", "12345"},
        {"1234567", "0", "1234567"},
        {"-5", "#,##0;(#,##0)", "(5)"},
        {"5", "#,##0;(#,##0)", "5"},
        {"0", "#,##0;(#,##0);\"-\"", "-"},
        {"100", "'W' #,##0", "W 100"},
        {"100", "#,##0 원", "100 원"},
        {"1234.5", "", "1234.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(str(FormatMask(D(c.value), S(c.mask))), c.out) << c.value << " / " << c.mask;

    // Field values that arrive as binary numbers are read through their shortest text.
    EXPECT_EQ(str(FormatMask(1.15 * 100, u"#,##0.##")), "115");
    // The integer overloads must group the same way as the Decimal form.
    EXPECT_EQ(str(FormatMask(1234567LL, u"###,###,###,###")), "1,234,567");
    EXPECT_EQ(str(FormatMask(0, u"###,###,###,###")), "");
}

// TruncPercent computes value / base × 100 and cuts it toward zero at one decimal. 2/3 is 66.66…,
// which gives 66.6, and 999999/1000000 is 99.9999, which gives 99.9. A zero base gives no value.
// PercentText is empty when the result is missing or zero: 1/1000000 is 0.0001, which cuts to 0
// and shows as "". When the signs differ the result is negative.
TEST(CommonProcs, PercentagesAreTruncatedToOneDecimal)
{
    struct Case
    {
        const char *value;
        const char *base;
        const char *percent; // nullptr: no rate (base zero)
        const char *text;
    } cases[] = {
        {"1", "3", "33.3", "33.3%"},
        {"2", "3", "66.6", "66.6%"},          // truncated, not rounded to 66.7
        {"1", "2", "50", "50%"},
        {"-1", "3", "-33.3", "-33.3%"},
        {"1", "-3", "-33.3", "-33.3%"},
        {"999999", "1000000", "99.9", "99.9%"}, // never shown as a full 100%
        {"115", "100", "115", "115%"},
        {"0.0015", "0.001", "150", "150%"},
        {"1", "1000000", "0", ""},
        {"0", "5", "0", ""},
        {"5", "0", nullptr, ""},
        {"2000000000", "3", "66666666666.6", "66666666666.6%"},
    };
    for (const auto &c : cases) {
        const auto p = TruncPercent(D(c.value), D(c.base));
        if (c.percent) {
            ASSERT_TRUE(p.has_value()) << c.value << "/" << c.base;
            EXPECT_EQ(*p, D(c.percent)) << c.value << "/" << c.base;
        } else {
            EXPECT_FALSE(p.has_value()) << c.value << "/" << c.base;
        }
        EXPECT_EQ(str(PercentText(D(c.value), D(c.base))), c.text) << c.value << "/" << c.base;
    }
    // The one-argument PercentText formats a percent already worked out. Unlike the two-argument
    // form it shows zero as "0%", and it drops trailing zeros, so 12.50 becomes 12.5%.
    EXPECT_EQ(str(PercentText(D("0"))), "0%");
    EXPECT_EQ(str(PercentText(D("12.50"))), "12.5%");
}

TEST(CommonProcs, TextOperations)
{
    EXPECT_TRUE(IsBlank(u""));
    EXPECT_TRUE(IsBlank(u"   "));
    EXPECT_FALSE(IsBlank(u" a "));
    EXPECT_FALSE(IsBlank(u"\t")); // only blanks count

    // StripChar trims and removes every copy of the character. An empty input gives "0", but an
    // input that only becomes empty after stripping, such as " , ", gives "".
    struct StripCase
    {
        const char *in;
        char ch;
        const char *out;
    } strips[] = {
        {"", ',', "0"}, {"1,234", ',', "1234"}, {" 1,2 ", ',', "12"}, {" , ", ',', ""},
        {"abc", 'x', "abc"}, {"2024.03.01", '.', "20240301"},
    };
    for (const auto &c : strips)
        EXPECT_EQ(str(StripChar(S(c.in), QLatin1Char(c.ch))), c.out) << c.in;

    // PadLeft trims first, then prepends whole copies of the fill until the length reaches the
    // width. "1" with "ab" at width 4 goes to "ab1" (3 characters) and then "abab1" (5
    // characters). An empty fill returns the input unchanged. A longer input is not cut.
    struct PadCase
    {
        const char *in;
        int width;
        const char *fill;
        const char *out;
    } pads[] = {
        {"5", 3, "0", "005"}, {" 12 ", 5, " ", "   12"}, {"12345", 3, "0", "12345"},
        {"1", 4, "ab", "abab1"}, {"1", 3, "", "1"}, {"", 2, "0", "00"},
    };
    for (const auto &c : pads)
        EXPECT_EQ(str(PadLeft(S(c.in), c.width, S(c.fill))), c.out) << c.in << "/" << c.fill;

    // RightText returns the last n characters, the whole text when n is at least its length, and
    // "" when n is zero or negative. Each Hangul syllable counts as one character.
    struct RightCase
    {
        const char *in;
        int n;
        const char *out;
    } rights[] = {{"20240315", 2, "15"}, {"ab", 5, "ab"}, {"abc", 0, ""}, {"abc", -1, ""},
                  {"현장코드", 2, "코드"}};
    for (const auto &c : rights)
        EXPECT_EQ(str(RightText(S(c.in), c.n)), c.out) << c.in << "/" << c.n;

    // ReplaceAll scans left to right and never rescans what it inserted. "aaa" with aa→b gives
    // "ba", and "aa" with a→aa stops at "aaaa". An empty search text changes nothing.
    struct ReplaceCase
    {
        const char *in;
        const char *from;
        const char *to;
        const char *out;
    } replaces[] = {
        {"aaa", "aa", "b", "ba"},          {"a'b'c", "'", "''", "a''b''c"},
        {"abc", "", "x", "abc"},           {"abc", "d", "x", "abc"},
        {"aXbX", "X", "", "ab"},           {"aa", "a", "aa", "aaaa"},
    };
    for (const auto &c : replaces)
        EXPECT_EQ(str(ReplaceAll(S(c.in), S(c.from), S(c.to))), c.out) << c.in;

    // SplitLines keeps every empty piece, including one after a trailing separator. An empty
    // separator returns the input as a single item.
    struct SplitCase
    {
        const char *in;
        const char *sep;
        QStringList out;
    } splits[] = {
        {"a\r\nb\r\n", "\r\n", {"a", "b", ""}},
        {"abc", "\r\n", {"abc"}},
        {"", ",", {""}},
        {",", ",", {"", ""}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto &c : splits)
        EXPECT_EQ(SplitLines(S(c.in), S(c.sep)), c.out) << c.in;

    // SplitToList appends to the list it is given rather than replacing it, so "x" stays first,
    // and the trailing empty piece is kept.
    QStringList list{"x"};
    SplitToList(u"a|b|"_qs, u'|', list);
    EXPECT_EQ(list, (QStringList{"x", "a", "b", ""}));

    // TokenAt is zero-based. A negative or out-of-range index, or an empty field, gives "".
    struct TokenCase
    {
        const char *in;
        int n;
        const char *out;
    } tokens[] = {{"a,b,c", 0, "a"}, {"a,b,c", 2, "c"}, {"a,b,c", 3, ""}, {"a,b,c", -1, ""},
                  {"a,,c", 1, ""}, {"", 0, ""}};
    for (const auto &c : tokens)
        EXPECT_EQ(str(TokenAt(S(c.in), u","_qs, c.n)), c.out) << c.in << "/" << c.n;

    // Hangul counts as alphanumeric. Spaces, hyphens and points do not, and the empty text has
    // nothing that is non-alphanumeric.
    struct AlnumCase
    {
        const char *in;
        bool nonAlnum;
    } alnums[] = {{"abc123", false}, {"현장01", false}, {"", false},
                  {"a b", true},     {"a-b", true},     {"12.5", true}};
    for (const auto &c : alnums)
        EXPECT_EQ(HasNonAlnum(S(c.in)), c.nonAlnum) << c.in;

    // Only exactly ten ASCII digits pass: no separators and no full-width digits. The tenth digit
    // must agree with the first nine, since 1234567891 passes while 1234567890 fails.
    struct BizCase
    {
        const char *in;
        bool valid;
    } bizs[] = {
        {"1234567891", true},   {"2208162517", true},   {"9999999997", true},
        {"0000000000", true},   {"1234567890", false},  {"123456789", false},
        {"12345678911", false}, {"123456789a", false},  {"123-45-67891", false},
        {"１２３４５６７８９１", false}, {"", false},
    };
    for (const auto &c : bizs)
        EXPECT_EQ(IsValidBizNo(S(c.in)), c.valid) << c.in;
}

// DaysInMonth follows the Gregorian leap rules: 1900 gives 28 and 2000 gives 29. A month outside
// 1–12 gives 0.
TEST(CommonProcs, DatesAndPeriods)
{
    struct DaysCase
    {
        int year, month, days;
    } days[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2023, 4, 30},
                {2023, 12, 31}, {2023, 1, 31}, {2023, 13, 0}, {2023, 0, 0}};
    for (const auto &c : days)
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;

    // YmdToDate accepts only digits and reads the first eight, so 202403019 still gives a date.
    // IsValidYmd first removes separators such as '-', '.', '/' and brackets, but not spaces, and
    // it rejects any length other than eight. Year 0000 and impossible days fail in both.
    struct DateCase
    {
        const char *in;
        QDate date; // invalid: the "no date" mark
        bool validYmd;
    } dates[] = {
        {"20240229", QDate(2024, 2, 29), true},
        {"20230229", QDate(), false},
        {"2024-03-01", QDate(), true}, // not digits for YmdToDate, fine once cleaned
        {"2024.03.01", QDate(), true},
        {"(2024/03/01)", QDate(), true},
        {"2024 03 01", QDate(), false},
        {"2024030", QDate(), false},
        {"202403019", QDate(2024, 3, 1), false}, // the first eight digits count
        {"20241301", QDate(), false},
        {"20240100", QDate(), false},
        {"20240431", QDate(), false},
        {"00000101", QDate(), false},
        {"99991231", QDate(9999, 12, 31), true},
        {"２０２４０３０１", QDate(), false},
        {"", QDate(), false},
    };
    for (const auto &c : dates) {
        EXPECT_EQ(YmdToDate(S(c.in)), c.date) << c.in;
        EXPECT_EQ(IsValidYmd(S(c.in)), c.validYmd) << c.in;
    }

    // Anything that YmdToDate rejects, including separated forms such as 2024-03-01, falls back to
    // the given today.
    const QDate today(2024, 5, 20);
    struct OrTodayCase
    {
        const char *in;
        QDate out;
    } orToday[] = {
        {"", today},           {"   ", today},           {"20240301", QDate(2024, 3, 1)},
        {"20230229", today},   {"2024-03-01", today},    {"abc", today},
        {"202403015", QDate(2024, 3, 1)},
    };
    for (const auto &c : orToday)
        EXPECT_EQ(YmdToDateOrToday(S(c.in), today), c.out) << c.in;

    // The provider replaces the clock behind one-argument YmdToDateOrToday and behind
    // SessionToday. It is process-wide, so it is reset with an empty function, which restores the
    // system date for the tests that follow.
    SetSessionTodayProvider([] { return QDate(2023, 11, 2); });
    EXPECT_EQ(YmdToDateOrToday(u""), QDate(2023, 11, 2));
    EXPECT_EQ(SessionToday(), QDate(2023, 11, 2));
    SetSessionTodayProvider({});
    EXPECT_EQ(SessionToday(), QDate::currentDate());

    // AddDaysYmd crosses month and year ends and knows leap days. An invalid input, or a result
    // past 9999-12-31, gives "".
    struct AddCase
    {
        const char *in;
        int n;
        const char *out;
    } adds[] = {
        {"20240228", 1, "20240229"}, {"20231231", 1, "20240101"}, {"20240301", -1, "20240229"},
        {"20240115", 0, "20240115"}, {"20240115", 365, "20250114"}, {"20240230", 1, ""},
        {"abcdefgh", 1, ""},         {"2024010", 1, ""},          {"00000101", 1, ""},
        {"99991231", 1, ""},
    };
    for (const auto &c : adds)
        EXPECT_EQ(str(AddDaysYmd(S(c.in), c.n)), c.out) << c.in << "+" << c.n;

    // Only the first six characters are read as yyyyMM, so a full date works too. December and
    // January wrap across the year. A month of 00 or 13, or a short or non-digit text, gives "".
    struct MonthCase
    {
        const char *in;
        const char *prev;
        const char *next;
    } months[] = {
        {"202401", "202312", "202402"}, {"202312", "202311", "202401"},
        {"202403", "202402", "202404"}, {"20240301", "202402", "202404"},
        {"202413", "", ""},             {"202400", "", ""},
        {"2024", "", ""},               {"abcdef", "", ""},
    };
    for (const auto &c : months) {
        EXPECT_EQ(str(PrevYearMonth(S(c.in))), c.prev) << c.in;
        EXPECT_EQ(str(NextYearMonth(S(c.in))), c.next) << c.in;
    }

    // PrevDay knows leap years: 20240301 gives 20240229 while 20230301 gives 20230228. A short
    // text or an impossible date gives "".
    struct PrevDayCase
    {
        const char *in;
        const char *out;
    } prevDays[] = {{"20240301", "20240229"}, {"20230301", "20230228"}, {"20240101", "20231231"},
                    {"20240315", "20240314"}, {"2024031", ""},          {"20240230", ""}};
    for (const auto &c : prevDays)
        EXPECT_EQ(str(PrevDay(S(c.in))), c.out) << c.in;

    // The year is zero-padded to four digits, and an invalid date gives "".
    EXPECT_EQ(str(DateToYmd(QDate(2024, 3, 1))), "20240301");
    EXPECT_EQ(str(DateToYmd(QDate(5, 1, 2))), "00050102");
    EXPECT_EQ(str(DateToYmd(QDate())), "");
    // LocalToday's text must be one that YmdToDate can read back.
    EXPECT_TRUE(YmdToDate(LocalToday()).isValid());
}
