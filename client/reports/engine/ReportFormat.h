#pragma once

#include "Decimal.h"

#include <QString>
#include <QVariant>

namespace qx::reports {

// Amount patterns the layouts use.
inline const QString maskAmount = QStringLiteral("###,###,###,##0");
inline const QString maskQuantity = QStringLiteral("###,###,###,##0.##");
inline const QString maskAmountBlankZero = QStringLiteral("###,###,###,###");
inline const QString maskAmountShort = QStringLiteral("###,###,##0");
// A "yyyymmdd" text printed as "yyyy/mm/dd".
inline const QString maskDate = QStringLiteral("!9999/99/00;0;");

// A value as the engine adds it up: numbers, numeric texts and the data layer's decimals read
// exactly; null and blank are zero. ok = false for a text that is not a plain number (it reads
// as zero).
Decimal decimalOf(const QVariant &value, bool *ok = nullptr);
// A number the way users type it (ToFloat): separators, blanks and Latin letters dropped, blank
// is zero; a text that stays unreadable is zero.
Decimal lenientDecimalOf(const QVariant &value);

// Number patterns ("###,###,###,##0"): the program's one formatter, FormatMask.
QString formatNumberPattern(const Decimal &value, const QString &pattern);

// Text masks "mask;saveLiterals;blank": 0 9 # L l A a C c are positions, "!" right-justifies a
// short value, ">" and "<" change case, "\" escapes; every other character is a literal.
// An empty value prints nothing.
QString formatEditMask(const QString &value, const QString &mask);

bool isEditMask(const QString &mask);

enum class ValueKind
{
    Text,
    Number
};
// A value as a cell prints it: a number pattern on a number, a text mask on a text, texts as
// they are. A number pattern on a text field prints the text unchanged, so a rate text such as
// "12.3 %" under an amount mask survives.
QString formatValue(const QVariant &value, const QString &mask, ValueKind kind);

} // namespace qx::reports
