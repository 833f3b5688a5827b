#pragma once

#include "Decimal.h"

#include <QString>

namespace qx::data {

// Formats a number by a display pattern of the grids and reports: "0" a required digit, "#" an
// optional digit, "," anywhere in the integer part turns on thousands grouping, "." the decimal
// point. Up to three sections separated by ";" are used for positive, negative and zero values;
// other characters (and texts in quotes) are written as they stand before or after the number.
// The value is rounded half away from zero to the pattern's decimals. A pattern without a "0"
// before the point shows zero as the empty text: "###,###,###,###" leaves a zero cell empty.
QString formatNumber(const Decimal &value, const QString &pattern);

} // namespace qx::data
