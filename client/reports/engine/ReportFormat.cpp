#include "ReportFormat.h"

namespace qx::reports {

namespace {

NumberPatternFormatter &patternFormatter()
{
    static NumberPatternFormatter formatter;
    return formatter;
}

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

QString groupThousands(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

} // namespace

QString builtinNumberPattern(const ReportNumber &value, const QString &pattern)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        if (isPlaceholder(pattern.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pattern; // nothing but literals
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);

    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool grouping = false;
    bool hasZero = false;
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = pattern.at(i);
        if (c == u'.') {
            if (afterPoint)
                continue;
            afterPoint = true;
        } else if (c == u',') {
            if (!afterPoint)
                grouping = true;
        } else if (c == u'0') {
            hasZero = true;
            if (afterPoint) {
                ++minDec;
                ++maxDec;
            } else {
                ++minInt;
            }
        } else if (c == u'#') {
            if (afterPoint)
                ++maxDec;
        }
    }

    QString integer;
    QString fraction;
    bool negative = false;
    value.digits(maxDec, &integer, &fraction, &negative);
    bool roundsToZero = integer == u"0";
    for (QChar c : fraction)
        roundsToZero = roundsToZero && c == u'0';
    if (roundsToZero && !hasZero)
        return QString();
    if (roundsToZero)
        negative = false;

    while (fraction.size() > minDec && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integer == u"0" && minInt == 0)
        integer.clear();
    if (integer.size() < minInt)
        integer = integer.rightJustified(minInt, u'0');
    if (grouping)
        integer = groupThousands(integer);

    QString out = prefix;
    if (negative)
        out += u'-';
    out += integer;
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    out += suffix;
    return out;
}

QString formatNumberPattern(const ReportNumber &value, const QString &pattern)
{
    if (const auto &formatter = patternFormatter())
        return formatter(value, pattern);
    return builtinNumberPattern(value, pattern);
}

void setNumberPatternFormatter(NumberPatternFormatter formatter)
{
    patternFormatter() = std::move(formatter);
}

bool isEditMask(const QString &mask)
{
    if (mask.contains(u';') || mask.startsWith(u'!'))
        return true;
    for (QChar c : mask) {
        if (c == u'9' || c == u'L' || c == u'l' || c == u'A' || c == u'a' || c == u'C'
            || c == u'c')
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
        } else if (c == u'0' || c == u'9' || c == u'#' || c == u'L' || c == u'l' || c == u'A'
                   || c == u'a' || c == u'C' || c == u'c') {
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
    if (mask.isEmpty()) {
        if (kind == ValueKind::Number)
            return formatNumberPattern(ReportNumber::fromVariant(value), maskQuantity);
        return value.toString();
    }
    if (isEditMask(mask))
        return formatEditMask(value.toString(), mask);
    if (kind == ValueKind::Text)
        return value.toString();
    bool ok = true;
    const ReportNumber n = ReportNumber::fromVariant(value, &ok);
    if (!ok)
        return value.toString();
    return formatNumberPattern(n, mask);
}

} // namespace qx::reports
