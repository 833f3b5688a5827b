/*
 * Converts values between the stored QVariant form of each FieldType and whatever form a caller
 * passes in. coerce is the central conversion: it returns the stored form or throws
 * ConversionError through cannotConvert, and the as* accessors are built on it and on
 * variantToDecimal. compare and equals order and match values that are already stored, while
 * toText and toSqlText write them back as text. parseDate, parseTime and parseTimestamp read
 * PostgreSQL's ASCII output using the digits and readTime helpers. The only shared state is the
 * Decimal metatype id, which is captured at static initialisation.
 */
#include "FieldValue.h"

#include "DataErrors.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qx::data {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Text: return QStringLiteral("text");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::Numeric: return QStringLiteral("numeric");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Timestamp: return QStringLiteral("timestamp");
    case FieldType::Time: return QStringLiteral("time");
    case FieldType::Bytes: return QStringLiteral("bytes");
    }
    return QStringLiteral("?");
}

bool isNumericType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Numeric || type == FieldType::Float;
}

namespace values {

namespace {

// Decimal is a registered user type and not one of the QMetaType enum values, so isDecimal
// compares userType against this id.
const int kDecimalType = qMetaTypeId<Decimal>();

bool isDecimal(const QVariant &v) { return v.userType() == kDecimalType; }

bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isTextual(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar ||
           v.typeId() == QMetaType::QByteArray;
}

// String input is shown as its own text and any other input by its C++ type name, giving messages
// such as "'abc' is not a valid integer value". The function never returns normally.
[[noreturn]] void cannotConvert(const QVariant &value, FieldType type)
{
    QString shown = value.typeId() == QMetaType::QString ? value.toString()
                                                          : QString::fromUtf8(value.typeName());
    throw ConversionError(QStringLiteral("'%1' is not a valid %2 value")
                              .arg(shown, fieldTypeName(type)));
}

// The text is trimmed and one leading "+" is skipped, because from_chars does not accept "+". The
// whole rest must be consumed. "12a", "", a lone "+" and values outside the qint64 range all give
// nullopt, while "-12" is read normally.
std::optional<qint64> parseInteger(QStringView text)
{
    QByteArray latin = text.trimmed().toLatin1();
    qint64 out = 0;
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    if (begin != end && *begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    if (ec != std::errc() || ptr != end || begin == end)
        return std::nullopt;
    return out;
}

std::optional<double> parseDouble(QStringView text)
{
    QString t = text.trimmed().toString();
    if (t.compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (t.compare(QLatin1String("Infinity"), Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::infinity();
    if (t.compare(QLatin1String("-Infinity"), Qt::CaseInsensitive) == 0)
        return -std::numeric_limits<double>::infinity();
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

// A Decimal is taken as it is, integers convert exactly, doubles go through the shortest
// round-trip text, and a bool becomes 1 or 0. Text is read by Decimal::fromString. Unreadable text
// and every other kind throw an error that names `target`.
Decimal variantToDecimal(const QVariant &v, FieldType target)
{
    if (isDecimal(v))
        return v.value<Decimal>();
    if (isIntegral(v))
        return Decimal(static_cast<long long>(v.toLongLong()));
    if (isFloating(v))
        return Decimal::fromDouble(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return Decimal(v.toBool() ? 1 : 0);
    if (isTextual(v)) {
        if (auto d = Decimal::fromString(v.toString()))
            return *d;
    }
    cannotConvert(v, target);
}

// Gives -1, 0 or 1 for any type with operator<, which the temporal kinds, QByteArray and the
// integer compare results all have.
int threeWay(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Returns -1 on any non-digit, so callers test for a negative result. The caller must guarantee
// that n characters can be read; n is at most 4 here, so the value cannot overflow.
int digits(const char *p, int n)
{
    int value = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

// Reads "hh:mm[:ss[.ffffff]]" from p; returns the characters used, 0 when unreadable.
qsizetype readTime(const char *p, qsizetype size, QTime &out)
{
    if (size < 5 || p[2] != ':')
        return 0;
    // Trace of "12:30:05.25": h 12, m 30, s 5. The fraction adds 2*100 + 5*10 = 250 ms and used
    // becomes 11. Fraction digits after the third add nothing because scale reaches 0, but they
    // are still consumed, so microseconds are truncated to milliseconds.
    int h = digits(p, 2), m = digits(p + 3, 2), s = 0, ms = 0;
    qsizetype used = 5;
    if (size >= 8 && p[5] == ':') {
        s = digits(p + 6, 2);
        used = 8;
        if (used < size && p[used] == '.') {
            ++used;
            int scale = 100;
            while (used < size && p[used] >= '0' && p[used] <= '9') {
                ms += (p[used] - '0') * scale;
                scale /= 10;
                ++used;
            }
        }
    }
    // A non-digit in hours, minutes or seconds gives -1 and rejects the time. QTime's own validity
    // check then rejects out-of-range values such as hour 25 or minute 60, and 0 is returned in
    // that case.
    if (h < 0 || m < 0 || s < 0)
        return 0;
    if (h == 24 && m == 0 && s == 0)
        h = 23, m = 59, s = 59, ms = 999; // PostgreSQL allows 24:00:00; Qt does not
    out = QTime(h, m, s, ms);
    return out.isValid() ? used : 0;
}

} // namespace

// Eight characters are read as yyyyMMdd. Otherwise the separator at position 4 must appear again
// at position 7, and characters after the tenth are never read here, which is why parseTimestamp
// passes exactly 10.
QDate parseDate(const char *p, qsizetype size)
{
    if (size == 8)
        return QDate(digits(p, 4), digits(p + 4, 2), digits(p + 6, 2));
    if (size >= 10 && (p[4] == '-' || p[4] == '.' || p[4] == '/') && p[7] == p[4]) {
        int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
        if (y < 0 || m < 0 || d < 0)
            return {};
        return QDate(y, m, d);
    }
    return {};
}

QTime parseTime(const char *p, qsizetype size)
{
    QTime t;
    readTime(p, size, t);
    return t;
}

// Trace of "2024-03-01 12:30:05.25+09": the date is read, then " " is checked, and readTime uses
// 11 characters, so `at` is 22 at "+". The offset is 9*3600 = 32400 seconds. A bare date gives
// local midnight, no suffix gives local time, and a lone "Z" gives UTC.
QDateTime parseTimestamp(const char *p, qsizetype size)
{
    if (size < 10)
        return {};
    QDate date = parseDate(p, 10);
    if (!date.isValid())
        return {};
    if (size == 10)
        return date.startOfDay();
    if (p[10] != ' ' && p[10] != 'T')
        return {};
    QTime time;
    qsizetype used = readTime(p + 11, size - 11, time);
    if (used == 0)
        return {};
    qsizetype at = 11 + used;
    if (at == size)
        return QDateTime(date, time);
    if (p[at] == 'Z' && at + 1 == size)
        return QDateTime(date, time, Qt::UTC);
    if (p[at] != '+' && p[at] != '-')
        return {};
    int sign = p[at] == '-' ? -1 : 1;
    const char *z = p + at + 1;
    qsizetype rest = size - at - 1;
    // The offset may be "+09", "+09:30" or "+09:30:15"; the hours are required.
    int hours = rest >= 2 ? digits(z, 2) : -1, minutes = 0, seconds = 0;
    if (rest >= 5 && z[2] == ':')
        minutes = digits(z + 3, 2);
    if (rest >= 8 && z[5] == ':')
        seconds = digits(z + 6, 2);
    if (hours < 0 || minutes < 0 || seconds < 0)
        return {};
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60 + seconds));
}

// Decimal is checked before the type switch because its id is not an enum case. Any other kind,
// QString and QChar included, falls to Text.
FieldType typeOf(const QVariant &v)
{
    if (isDecimal(v))
        return FieldType::Numeric;
    if (isIntegral(v))
        return FieldType::Integer;
    if (isFloating(v))
        return FieldType::Float;
    switch (v.typeId()) {
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::Timestamp;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QByteArray: return FieldType::Bytes;
    default: return FieldType::Text;
    }
}

// An invalid or null input is NULL (an invalid QVariant). Every case below either returns or
// reaches cannotConvert, which throws, so control never falls from one case into the next.
QVariant coerce(const QVariant &v, FieldType type)
{
    if (!v.isValid() || v.isNull())
        return {};
    const bool text = v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar;
    if (text && type != FieldType::Text && type != FieldType::Bytes &&
        v.toString().trimmed().isEmpty())
        return {};
    switch (type) {
    case FieldType::Text:
        // Text keeps a QString as it is, reads QByteArray as UTF-8, and writes any other kind
        // through toText for its own kind.
        if (isDecimal(v))
            return v.value<Decimal>().toPlainString();
        if (v.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        if (v.typeId() == QMetaType::QString)
            return v;
        return toText(v, typeOf(v));
    // A Decimal is rounded half away from zero and then saturated by toLongLong, and a finite
    // double goes through llround, which also rounds half away. Text must be an integer literal,
    // so the text "2.5" throws rather than rounding. Non-finite doubles throw.
    case FieldType::Integer: {
        if (v.typeId() == QMetaType::LongLong)
            return v;
        if (isIntegral(v) || v.typeId() == QMetaType::Bool)
            return QVariant::fromValue<qint64>(v.toLongLong());
        if (isDecimal(v))
            return QVariant::fromValue<qint64>(v.value<Decimal>().rounded(0).toLongLong());
        if (isFloating(v) && std::isfinite(v.toDouble()))
            return QVariant::fromValue<qint64>(std::llround(v.toDouble()));
        if (text) {
            if (auto i = parseInteger(v.toString()))
                return QVariant::fromValue<qint64>(*i);
        }
        cannotConvert(v, type);
    }
    case FieldType::Numeric:
        return QVariant::fromValue(variantToDecimal(v, type));
    // Only numbers and text convert to Float; a bool or a date throws. Text may be NaN or
    // Infinity.
    case FieldType::Float:
        if (isDecimal(v))
            return v.value<Decimal>().toDouble();
        if (isIntegral(v) || isFloating(v))
            return v.toDouble();
        if (text) {
            if (auto d = parseDouble(v.toString()))
                return *d;
        }
        cannotConvert(v, type);
    // Nonzero integers are true. Text is matched case-insensitively after trimming against the
    // listed words, and any other text, as well as any double or Decimal, throws.
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::Bool)
            return v;
        if (isIntegral(v))
            return v.toLongLong() != 0;
        if (text) {
            QString t = v.toString().trimmed().toLower();
            if (t == "t" || t == "true" || t == "1" || t == "y" || t == "yes" || t == "on")
                return true;
            if (t == "f" || t == "false" || t == "0" || t == "n" || t == "no" || t == "off")
                return false;
        }
        cannotConvert(v, type);
    // A timestamp keeps only its date part. Text must be in one of the forms parseDate reads.
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (text) {
            QByteArray t = v.toString().trimmed().toLatin1();
            QDate d = parseDate(t.constData(), t.size());
            if (d.isValid())
                return d;
        }
        cannotConvert(v, type);
    case FieldType::Timestamp:
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        // A date becomes the start of that day in local time.
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        if (text) {
            QByteArray t = v.toString().trimmed().toLatin1();
            QDateTime d = parseTimestamp(t.constData(), t.size());
            if (d.isValid())
                return d;
        }
        cannotConvert(v, type);
    case FieldType::Time:
        if (v.typeId() == QMetaType::QTime)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time();
        if (text) {
            QByteArray t = v.toString().trimmed().toLatin1();
            QTime tm = parseTime(t.constData(), t.size());
            if (tm.isValid())
                return tm;
        }
        cannotConvert(v, type);
    case FieldType::Bytes:
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        // Text becomes its UTF-8 bytes; any other kind throws.
        if (text)
            return v.toString().toUtf8();
        cannotConvert(v, type);
    }
    cannotConvert(v, type);
}

int compare(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive)
{
    // Only an invalid QVariant counts as NULL here, because coerce has already turned null values
    // into invalid ones. NULL sorts before every value, and two NULLs are equal.
    const bool aNull = !a.isValid(), bNull = !b.isValid();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    switch (type) {
    case FieldType::Text: {
        // Text and Numeric read the payload directly, so both values must already be in their
        // stored form (QString, Decimal); the other kinds convert through QVariant.
        int c = QString::compare(*static_cast<const QString *>(a.constData()),
                                 *static_cast<const QString *>(b.constData()),
                                 caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return threeWay(c, 0);
    }
    case FieldType::Integer: return threeWay(a.toLongLong(), b.toLongLong());
    case FieldType::Numeric: {
        auto c = *static_cast<const Decimal *>(a.constData()) <=>
                 *static_cast<const Decimal *>(b.constData());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Float: return threeWay(a.toDouble(), b.toDouble());
    case FieldType::Boolean: return threeWay(int(a.toBool()), int(b.toBool()));
    case FieldType::Date: return threeWay(a.toDate(), b.toDate());
    case FieldType::Timestamp: return threeWay(a.toDateTime(), b.toDateTime());
    case FieldType::Time: return threeWay(a.toTime(), b.toTime());
    case FieldType::Bytes: return threeWay(a.toByteArray(), b.toByteArray());
    }
    return 0;
}

bool equals(const QVariant &a, const QVariant &b, FieldType type)
{
    // Two NULLs are equal; a NULL and any value are not.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (type == FieldType::Timestamp) // the same instant written with another offset is equal
        return a.toDateTime() == b.toDateTime();
    return compare(a, b, type) == 0;
}

// Float prints with 15 significant digits, so 0.1+0.2 shows as 0.3. Timestamps add milliseconds
// only when they are nonzero and never show an offset. Time drops its milliseconds.
QString toText(const QVariant &v, FieldType type)
{
    if (!v.isValid())
        return {};
    switch (type) {
    case FieldType::Text: return v.toString();
    case FieldType::Integer: return QString::number(v.toLongLong());
    case FieldType::Numeric:
        return isDecimal(v) ? v.value<Decimal>().toPlainString() : v.toString();
    case FieldType::Float: return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case FieldType::Date: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Timestamp: {
        QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldType::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Bytes: return QString::fromUtf8(v.toByteArray());
    }
    return v.toString();
}

// The kind is taken from the variant itself, not from a field. Doubles use 17 significant digits
// to round-trip. A timestamp always carries milliseconds, plus an offset in ±hh:mm form unless it
// is local time; for example, 32400 seconds gives "+09:00" and the seconds of an offset are
// dropped.
QString toSqlText(const QVariant &v)
{
    if (!v.isValid())
        return {};
    switch (typeOf(v)) {
    case FieldType::Numeric: return v.value<Decimal>().toString();
    case FieldType::Float: {
        double d = v.toDouble();
        if (std::isnan(d))
            return QStringLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        return QString::number(d, 'g', 17);
    }
    case FieldType::Timestamp: {
        QDateTime dt = v.toDateTime();
        QString text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (dt.timeSpec() != Qt::LocalTime) {
            int offset = dt.offsetFromUtc();
            int magnitude = std::abs(offset);
            text += QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 3600,
                                      magnitude % 3600 / 60);
        }
        return text;
    }
    case FieldType::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    default: return toText(v, typeOf(v));
    }
}

QString asString(const QVariant &v, FieldType type) { return toText(v, type); }

// A NULL gives the default before any conversion. Otherwise the value converts by its own variant
// kind, so a stored text "12" gives 12 and an unreadable text throws ConversionError.
Decimal asDecimal(const QVariant &v, FieldType type)
{
    if (!v.isValid())
        return Decimal();
    return variantToDecimal(v, FieldType::Numeric);
}

qint64 asInteger(const QVariant &v, FieldType type)
{
    if (!v.isValid())
        return 0;
    return coerce(v, FieldType::Integer).toLongLong();
}

double asFloat(const QVariant &v, FieldType type)
{
    if (!v.isValid())
        return 0;
    return coerce(v, FieldType::Float).toDouble();
}

bool asBoolean(const QVariant &v, FieldType type)
{
    if (!v.isValid())
        return false;
    return coerce(v, FieldType::Boolean).toBool();
}

QDate asDate(const QVariant &v, FieldType type)
{
    if (!v.isValid())
        return {};
    return coerce(v, FieldType::Date).toDate();
}

QDateTime asDateTime(const QVariant &v, FieldType type)
{
    if (!v.isValid())
        return {};
    return coerce(v, FieldType::Timestamp).toDateTime();
}

} // namespace values
} // namespace qx::data
