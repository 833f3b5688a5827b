#pragma once

#include "Decimal.h"

#include <QString>
#include <QStringList>

namespace qx::data {

// Formats a number by a display pattern of the grids and reports: "0" a required digit, "#" an
// optional digit, "," anywhere in the integer part turns on thousands grouping, "." the decimal
// point. Up to three sections separated by ";" are used for positive, negative and zero values;
// other characters (and texts in quotes) are written as they stand before or after the number.
// The value is rounded half away from zero to the pattern's decimals. A pattern without a "0"
// before the point shows zero as the empty text: "###,###,###,###" leaves a zero cell empty.
QString formatNumber(const Decimal &value, const QString &pattern);

// One ";"-separated section of a display pattern as read: the texts around the number, the
// digits it asks for and whether it groups thousands. Shared with the spreadsheet export, which
// turns the same pattern into the sheet's number format.
struct NumberPatternSection
{
    QString prefix, suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool hasDigits = false;
};

// The sections of a pattern; quoted texts may hold ";".
QStringList splitNumberPattern(const QString &pattern);
NumberPatternSection parseNumberPatternSection(const QString &section);

} // namespace qx::data
