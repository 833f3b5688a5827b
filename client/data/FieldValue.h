#pragma once

#include "Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace qx::data {

// The kinds of value a field holds, as the server reports its columns. Inside a record set a
// value is a QVariant of one C++ type per kind (Text QString, Integer qint64, Numeric
// qx::Decimal, Float double, Boolean bool, Date QDate, Timestamp QDateTime, Time QTime, Bytes
// QByteArray); SQL NULL is an invalid QVariant.
enum class FieldType { Text, Integer, Numeric, Float, Boolean, Date, Timestamp, Time, Bytes };

QString fieldTypeName(FieldType type);
bool isNumericType(FieldType type);

namespace values {

// Converts any value a caller may assign to the stored form of `type`. An empty or blank text
// assigned to a non-text field is NULL, as an empty grid cell. Throws ConversionError.
QVariant coerce(const QVariant &value, FieldType type);

// Equality of two stored values of one field: numerically for numbers (1.10 equals 1.1), so
// that typing a number back to what it was is not a change.
bool equals(const QVariant &a, const QVariant &b, FieldType type);

// Order of two stored values for sorting and searching; NULL comes first.
int compare(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive = false);

// The plain text of a stored value, as asString gives it: numbers without grouping and
// without trailing zeros, dates "yyyy-MM-dd", timestamps "yyyy-MM-dd hh:mm:ss", NULL "".
QString toText(const QVariant &value, FieldType type);

// The text PostgreSQL reads back as the same value (numeric keeps its scale, doubles all
// their digits, timestamps their fraction and offset).
QString toSqlText(const QVariant &value);

// The field type a free value (a bound parameter) belongs to.
FieldType typeOf(const QVariant &value);

// Accessors with the defaults of a NULL value: "" / 0 / false / invalid date. Each converts
// from any stored kind where that makes sense and throws ConversionError where it does not.
QString asString(const QVariant &value, FieldType type);
Decimal asDecimal(const QVariant &value, FieldType type);
qint64 asInteger(const QVariant &value, FieldType type);
double asFloat(const QVariant &value, FieldType type);
bool asBoolean(const QVariant &value, FieldType type);
QDate asDate(const QVariant &value, FieldType type);
QDateTime asDateTime(const QVariant &value, FieldType type);

} // namespace values
} // namespace qx::data

namespace qx::data::values {

// Parsers of PostgreSQL's text output (ASCII): "2024-03-01", "2024-03-01 12:30:05.25+09",
// "12:30:05". They also take "20240301" and "2024.03.01" for dates, the forms the windows type.
// An unreadable text gives an invalid result.
QDate parseDate(const char *text, qsizetype size);
QDateTime parseTimestamp(const char *text, qsizetype size);
QTime parseTime(const char *text, qsizetype size);

} // namespace qx::data::values
