#pragma once

#include "ReportNumber.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace qx::reports {

// Amount patterns the layouts use.
inline const QString maskAmount = QStringLiteral("###,###,###,##0");
inline const QString maskQuantity = QStringLiteral("###,###,###,##0.##");
inline const QString maskAmountBlankZero = QStringLiteral("###,###,###,###");
inline const QString maskAmountShort = QStringLiteral("###,###,##0");
// A "yyyymmdd" text printed as "yyyy/mm/dd".
inline const QString maskDate = QStringLiteral("!9999/99/00;0;");

// Number patterns: "0" a required digit, "#" an optional one, "," groups by three, "." the
// decimal point; a pattern without any "0" prints zero as nothing. The whole program formats
// numbers one way, so the engine calls this single function; setNumberPatternFormatter lets the
// common formatter take over without touching the layouts.
QString formatNumberPattern(const ReportNumber &value, const QString &pattern);
using NumberPatternFormatter = std::function<QString(const ReportNumber &, const QString &)>;
void setNumberPatternFormatter(NumberPatternFormatter formatter); // empty restores the built-in one
QString builtinNumberPattern(const ReportNumber &value, const QString &pattern);

// Text masks "mask;saveLiterals;blank": 0 9 # L l A a C c are positions, "!" right-justifies a
// short value, ">" and "<" change case, "\" escapes; every other character is a literal.
// An empty value prints nothing.
QString formatEditMask(const QString &value, const QString &mask);

bool isEditMask(const QString &mask);

enum class ValueKind { Text, Number };
// A value as a cell prints it: a number pattern on a number, a text mask on a text, texts as
// they are. A number pattern on a text field prints the text unchanged, so a rate text such as
// "12.3 %" under an amount mask survives.
QString formatValue(const QVariant &value, const QString &mask, ValueKind kind);

} // namespace qx::reports
