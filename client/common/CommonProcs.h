#pragma once

// The small shared operations every window calls: message boxes, input-method switching,
// number and text conversions in the program's conventions, and the "yyyymm" / "yyyymmdd"
// period and date texts. The names are the ones the windows use everywhere.

#include "Decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

namespace qx {

// ---------------------------------------------------------------------------------------------
// Messages and input

// Flags of MsgBox, numbered as the windows pass them: the low digit picks the buttons, the
// second the icon, the third the default button.
inline constexpr int mbOk = 0x0;
inline constexpr int mbOkCancel = 0x1;
inline constexpr int mbAbortRetryIgnore = 0x2;
inline constexpr int mbYesNoCancel = 0x3;
inline constexpr int mbYesNo = 0x4;
inline constexpr int mbRetryCancel = 0x5;
inline constexpr int mbIconError = 0x10;
inline constexpr int mbIconQuestion = 0x20;
inline constexpr int mbIconWarning = 0x30;
inline constexpr int mbIconInformation = 0x40;
inline constexpr int mbDefButton2 = 0x100;
inline constexpr int mbDefButton3 = 0x200;

// What MsgBox returns: the pressed button.
inline constexpr int idOk = 1;
inline constexpr int idCancel = 2;
inline constexpr int idAbort = 3;
inline constexpr int idRetry = 4;
inline constexpr int idIgnore = 5;
inline constexpr int idYes = 6;
inline constexpr int idNo = 7;

// The application's modal message box; it goes through Prompter::instance(), so tests answer
// it from a script. "\r" in the text is a line break, as in every message of the program.
int MsgBox(const QString &text, const QString &caption, int flags = mbOk);

// Input method of Korean entry. Qt has no "Hangul mode" switch of its own; the platform input
// method follows the control's input-method hints, so:
//   mode 1 (Hangul)        clears Qt::ImhPreferLatin and Qt::ImhLatinOnly: the input method
//                          keeps or returns to its native (Hangul) conversion;
//   mode 0 (alphanumeric)  sets Qt::ImhPreferLatin (Hangul can still be toggled by the user,
//                          as with the native bit cleared);
//   any other mode         changes nothing.
// Other hints (digits only, no prediction ...) are kept. A focused control's input method is
// told at once.
void SetHangulInput(int mode, QWidget *control);

// Run once by each window when it is created: every edit-like control on it (line and text
// edits, spin boxes, editable combo boxes, item views such as grids) gets its input-method
// language hints cleared, so no control starts in a mode left over from the designer.
// Nothing here fails; a null window is ignored.
void ClearImeNames(QWidget *window);

// ---------------------------------------------------------------------------------------------
// Numbers and texts

// A text that was to be a number is not one. Windows let it reach the application handler,
// as they would any other unexpected error.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The empty text and a text of blanks only.
bool IsBlank(QStringView text);

// A number typed by a user: blank gives 0; otherwise blanks, '#', ',', the latin letters and
// the brackets []{} are removed and the rest must be a plain decimal number ("-1234.5").
// Throws ConversionError otherwise (a Hangul unit after an amount is not removed).
Decimal ToFloat(QStringView text);
// The same without the exception: nullopt where ToFloat throws.
std::optional<Decimal> TryToFloat(QStringView text);

// The integer part, toward zero: 12.75 -> 12, -5.5 -> -5, 1.15 * 100 -> 115.
Decimal TruncNumber(const Decimal &value);

// A number text formatted "#,##0" (rounded half away from zero) and padded on the left with
// blanks to `width`, never cut. The empty text counts as "0"; blanks only, thousands
// separators and anything else that is not a plain number throw ConversionError.
QString FormatAmount(const QString &numberText, int width);

// "#,##0.##"; zero gives the empty text.
QString FormatDecimal(const Decimal &value);

// Every `ch` removed, then trimmed. The empty text counts as "0".
QString StripChar(const QString &text, QChar ch);

// Trimmed, then `fill` put in front until the length reaches `width` (a fill of several
// characters may pass it). An empty fill leaves the trimmed text as it is.
QString PadLeft(const QString &text, int width, const QString &fill);

// The last n characters (all of them when there are fewer; none for n <= 0).
QString RightText(const QString &text, int n);

// Every occurrence of `oldText`, scanning left to right without overlap, replaced by
// `newText`. An empty `oldText` changes nothing.
QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText);

// The pieces between separators: "a\r\nb\r\n" split at "\r\n" gives "a", "b", "". A text
// without separator (the empty text too) is one piece. An empty separator does not split.
QStringList SplitLines(const QString &text, const QString &separator);

// Appends the pieces of `text` between `separator`s to `list`, as SplitLines cuts them.
void SplitToList(const QString &text, QChar separator, QStringList &list);

// The n-th piece (from 0) as SplitLines cuts them, or the empty text when there are fewer.
QString TokenAt(const QString &text, const QString &separator, int n);

// True when some character is neither a letter (Hangul counts) nor a digit.
bool HasNonAlnum(QStringView text);

// Business registration number: exactly ten digits whose last is the check digit.
bool IsValidBizNo(QStringView text);

// ---------------------------------------------------------------------------------------------
// Display masks and percentages

// A number written through a display mask: "0" a required digit, "#" an optional one, "," turns
// on thousands separators, "." the decimal point; up to three sections "positive;negative;zero";
// text in single or double quotes and other characters are copied. Rounded half away from zero
// to the mask's decimals. A mask without a required digit shows zero as the empty text
// ("###,###,###,###"). An empty mask writes the number in its shortest form.
QString FormatMask(const Decimal &value, QStringView mask);
QString FormatMask(double value, QStringView mask);
QString FormatMask(long long value, QStringView mask);
QString FormatMask(int value, QStringView mask);

// value / base in percent, truncated toward zero to one decimal: trunc(value / base * 1000) / 10,
// computed exactly. nullopt when base is zero (no rate).
std::optional<Decimal> TruncPercent(const Decimal &value, const Decimal &base);
// A percentage in its shortest decimal form followed by "%": 33.3 -> "33.3%", 50 -> "50%".
QString PercentText(const Decimal &percent);
// The usual rate column: TruncPercent followed by "%", empty when the base or the rate is zero.
QString PercentText(const Decimal &value, const Decimal &base);

// ---------------------------------------------------------------------------------------------
// Dates and periods ("yyyymm", "yyyymmdd")

// Days in a month (February 29 in leap years); 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Divisible by 4 and not by 100, or divisible by 400.
bool IsLeapYear(int year);

// The local date as "yyyymmdd".
QString LocalToday();
// "yyyymmdd", year padded to 4 digits; the empty text for an invalid date.
QString DateToYmd(const QDate &date);
// The date of a text of digits only, at least 8 of them (the first 8 count: yyyy mm dd). Any
// other text, or a day the month does not have, gives an invalid QDate (never throws).
QDate YmdToDate(QStringView text);
// "/", "-", ".", "(" and ")" removed, exactly 8 characters left, and a valid YmdToDate.
bool IsValidYmd(QStringView text);

// The session's today (the server's date, set at login). Until a provider is installed it is
// the local date.
void SetSessionTodayProvider(std::function<QDate()> provider);
QDate SessionToday();
// Blank or invalid: the session's today; otherwise the date of characters 1-4, 5-6, 7-8.
QDate YmdToDateOrToday(QStringView text);
QDate YmdToDateOrToday(QStringView text, const QDate &today);

// "yyyymmdd" plus n days (n may be negative); the empty text when year, month or day is not a
// positive number or the date does not exist.
QString AddDaysYmd(QStringView ymd, int n);
// The month before / after a "yyyymm" (only the first six characters count, so the
// 8-character month key "yyyymm01" works too); the empty text for a text that is no month.
QString PrevYearMonth(QStringView ym);
QString NextYearMonth(QStringView ym);
// The day before a "yyyymmdd"; the empty text for a text that is no date.
QString PrevDay(QStringView ymd);

} // namespace qx
