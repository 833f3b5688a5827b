/*
 * Formats Decimal values through display patterns made of up to three sections. splitNumberPattern
 * cuts the pattern at each ";" that is outside quotes, and parseNumberPatternSection reads one
 * section into its prefix, digit counts, grouping flag and suffix. parsedPattern keeps the three
 * parsed sections of each pattern string in a per-thread cache. formatNumber picks a section by
 * the value's sign and by whether it rounds to zero, then formatAbsolute writes the magnitude, so
 * the sign is placed only by formatNumber.
 */
#include "DisplayFormat.h"

#include <QHash>

#include <QStringList>

namespace qx::data {

// Quote characters stay in each section so that the section parser can tell literal text from
// pattern characters. A ";" inside quotes is ordinary text: `0.00;"a;b"0` gives the two sections
// `0.00` and `"a;b"0`. An empty pattern gives one empty section, and a trailing ";" gives an empty
// last section.
QStringList splitNumberPattern(const QString &pattern)
{
    QStringList out;
    QString current;
    QChar quote;
    // A null quote means outside quotes; only the character that opened a quoted text closes it,
    // so a "'" inside double quotes is plain text.
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            current += c;
        } else if (c == ';') {
            out.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out.append(current);
    return out;
}

// Text before the number goes to prefix. The first character that does not continue the number run
// ends it, and everything after that, pattern characters included, goes to suffix. Trace of
// "$#,##0.00 USD": prefix "$"; "," before the point sets grouping; the one "0" gives
// minIntegerDigits 1; the two "0" after the point give minDecimals and maxDecimals 2; suffix "
// USD".
NumberPatternSection parseNumberPatternSection(const QString &text)
{
    NumberPatternSection s;
    bool inNumber = false, afterPoint = false, numberDone = false;
    int decimalsSeen = 0;
    QChar quote;
    QString *literal = &s.prefix;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *literal += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            // A quote after the number has started ends the number, so the quoted text and the
            // rest become the suffix.
            if (inNumber)
                numberDone = true, literal = &s.suffix;
            continue;
        }
        const bool digit = c == '0' || c == '#';
        // "," and "." only continue a number that has already started. A leading "." may start one
        // (".00"), but a "," before any digit is literal prefix text.
        if (!numberDone && (digit || (inNumber && (c == ',' || c == '.')) ||
                            (c == '.' && !inNumber))) {
            inNumber = true;
            s.hasDigits = s.hasDigits || digit;
            if (c == '.') {
                afterPoint = true;
            } else if (c == ',') {
                // A "," after the point does not turn grouping on, but it keeps grouping on if an
                // earlier "," set it.
                s.grouping = !afterPoint || s.grouping;
            } else if (afterPoint) {
                ++decimalsSeen;
                s.maxDecimals = decimalsSeen;
                if (c == '0')
                    s.minDecimals = decimalsSeen;
            } else if (c == '0' || s.minIntegerDigits > 0) {
                ++s.minIntegerDigits;
            }
            continue;
        }
        if (inNumber) {
            numberDone = true;
            literal = &s.suffix;
        }
        *literal += c;
    }
    return s;
}

namespace {

// Puts a "," before each digit whose count of digits to its right is a multiple of three:
// "1234567" gives "1,234,567". The input must be bare digits without a sign.
QString group(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    out.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Rounds to maxDecimals, widens the scale to exactly that many places, and then trims fraction
// zeros back down to minDecimals. Example: 1234.5 with "#,##0.00" gives "1234.50", which is
// grouped to "1,234.50". A lone "0" integer part is dropped and refilled only up to
// minIntegerDigits, so "#.##" shows 0.5 as ".5" and shows 0 as "".
QString formatAbsolute(const Decimal &magnitude, const NumberPatternSection &s)
{
    Decimal value = magnitude.rounded(s.maxDecimals);
    QString text = value.withScale(s.maxDecimals).toString();
    if (text.startsWith('-'))
        text.remove(0, 1);
    QString integer = text, fraction;
    if (qsizetype point = text.indexOf('.'); point >= 0) {
        integer = text.left(point);
        fraction = text.mid(point + 1);
    }
    while (fraction.size() > s.minDecimals && fraction.endsWith('0'))
        fraction.chop(1);
    if (integer == QLatin1String("0"))
        integer.clear();
    while (integer.size() < s.minIntegerDigits)
        integer.prepend('0');
    if (s.grouping)
        integer = group(integer);
    QString out = integer;
    if (!fraction.isEmpty())
        out += '.' + fraction;
    return out;
}

} // namespace

namespace {

struct ParsedPattern
{
    NumberPatternSection positive, negative, zero;
    bool hasNegative = false, hasZero = false;
};

// A grid, a report or an export formats every figure of a column with the same few patterns:
// each is parsed once per thread, not once per figure (that parse was most of the cost).
const ParsedPattern &parsedPattern(const QString &pattern)
{
    // Each thread has its own cache, so no locking is needed. The returned reference stays valid
    // only until the next call on the same thread, which may insert into the cache or clear it at
    // 256 entries; formatNumber finishes using it before any such call.
    thread_local QHash<QString, ParsedPattern> cache;
    auto it = cache.constFind(pattern);
    if (it != cache.cend())
        return *it;
    if (cache.size() >= 256)
        cache.clear();
    const QStringList sections = splitNumberPattern(pattern);
    ParsedPattern parsed;
    parsed.positive = parseNumberPatternSection(sections.at(0));
    // An empty negative or zero section counts as absent: with "0.00;" a negative value falls back
    // to the positive section with a leading "-".
    parsed.hasNegative = sections.size() >= 2 && !sections.at(1).isEmpty();
    if (parsed.hasNegative)
        parsed.negative = parseNumberPatternSection(sections.at(1));
    parsed.hasZero = sections.size() >= 3 && !sections.at(2).isEmpty();
    if (parsed.hasZero)
        parsed.zero = parseNumberPatternSection(sections.at(2));
    return *cache.insert(pattern, parsed);
}

} // namespace

QString formatNumber(const Decimal &value, const QString &pattern)
{
    if (pattern.isEmpty())
        return value.toPlainString();
    const ParsedPattern &parsed = parsedPattern(pattern);
    const NumberPatternSection &positive = parsed.positive;
    // Zero is tested after rounding to the positive section's decimals. With "0.00", -0.004 counts
    // as zero: it takes the zero section, or shows "0.00" without a minus sign.
    const bool isZero = value.rounded(positive.maxDecimals).isZero();
    if (isZero && parsed.hasZero) {
        const NumberPatternSection &zero = parsed.zero;
        return zero.prefix + (zero.hasDigits ? formatAbsolute(Decimal(), zero) : QString()) +
               zero.suffix;
    }
    if (value.sign() < 0 && !isZero && parsed.hasNegative) {
        const NumberPatternSection &negative = parsed.negative;
        return negative.prefix + formatAbsolute(value.abs(), negative) + negative.suffix;
    }
    QString number = formatAbsolute(value.abs(), positive);
    // A number that formats to nothing (zero under a pattern with no required digit) also loses
    // its sign, leaving only the literal texts. For example, "###,###" shows 0 as "".
    if (number.isEmpty())
        return positive.prefix + positive.suffix;
    const bool negative = value.sign() < 0 && !isZero;
    // The minus sign goes before the prefix: -5 with "$0" gives "-$5".
    return (negative ? QStringLiteral("-") : QString()) + positive.prefix + number +
           positive.suffix;
}

} // namespace qx::data
