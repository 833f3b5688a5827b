/*
 * Shared helpers the windows call for message boxes, input-method hints, number and text
 * conversion and "yyyymm"/"yyyymmdd" date texts. MsgBox turns packed flag digits into a
 * Prompter::Message and returns the button Prompter reports. Number parsing goes through
 * parsePlainNumber, which both the lenient TryToFloat/ToFloat path and the strict FormatAmount
 * path use. Date helpers build dates only through dateOf, so an impossible date always comes back
 * as an invalid QDate or an empty text. SessionToday reads a provider kept in one function-local
 * static, which SetSessionTodayProvider replaces.
 */
#include "CommonProcs.h"

#include "DisplayFormat.h"
#include "Prompter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <cmath>

namespace qx {

// ---------------------------------------------------------------------------------------------
// Messages and input

int MsgBox(const QString &text, const QString &caption, int flags)
{
    Prompter::Message m;
    m.text = text;
    m.caption = caption;
    // The low hex digit selects the buttons; any value above RetryCancel (for example 0x7) falls
    // back to a plain Ok box.
    m.buttons = Prompter::Buttons(flags & 0xF);
    if (int(m.buttons) > int(Prompter::Buttons::RetryCancel))
        m.buttons = Prompter::Buttons::Ok;
    switch (flags & 0xF0) {
    case mbIconError:
        m.icon = Prompter::Icon::Error;
        break;
    case mbIconQuestion:
        m.icon = Prompter::Icon::Question;
        break;
    case mbIconWarning:
        m.icon = Prompter::Icon::Warning;
        break;
    case mbIconInformation:
        m.icon = Prompter::Icon::Information;
        break;
    default:
        m.icon = Prompter::Icon::None;
    }
    // The third hex digit becomes a zero-based index: mbDefButton2 (0x100) gives 1 and
    // mbDefButton3 (0x200) gives 2.
    m.defaultButton = (flags & 0xF00) >> 8;
    m.parent = QApplication::activeWindow();
    return Prompter::instance().message(m);
}

namespace {

constexpr Qt::InputMethodHints kLanguageHints = Qt::ImhPreferLatin | Qt::ImhLatinOnly;

void tellInputMethod(QWidget *control)
{
    // Only a focused control's input method is asked to query the hints again; an unfocused one
    // picks up the new hints when it gains focus.
    if (control->hasFocus() && QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->update(Qt::ImHints);
}

bool takesTextInput(QWidget *w)
{
    // Item views are counted because their cell editors take typed text.
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
        qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
        qobject_cast<QAbstractItemView *>(w))
        return true;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->isEditable();
    return false;
}

} // namespace

void SetHangulInput(int mode, QWidget *control)
{
    if (!control || (mode != 0 && mode != 1))
        return;
    // Both language hints are cleared first, so mode 1 leaves neither set, and mode 0 adds only
    // ImhPreferLatin; all other hint bits are kept.
    Qt::InputMethodHints hints = control->inputMethodHints() & ~kLanguageHints;
    if (mode == 0)
        hints |= Qt::ImhPreferLatin;
    control->setInputMethodHints(hints);
    tellInputMethod(control);
}

void ClearImeNames(QWidget *window)
{
    if (!window)
        return;
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (!takesTextInput(w))
            continue;
        w->setInputMethodHints(w->inputMethodHints() & ~kLanguageHints);
        // The line edit inside a spin box or combo box carries its own hints.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
            combo->lineEdit()->setInputMethodHints(combo->lineEdit()->inputMethodHints() &
                                                   ~kLanguageHints);
    }
}

// ---------------------------------------------------------------------------------------------
// Numbers and texts

ConversionError::ConversionError(const QString &text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid number").arg(text).toStdString()),
      m_text(text)
{
}

bool IsBlank(QStringView text)
{
    // The empty text passes the loop without a mismatch and therefore counts as blank.
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// A plain decimal number: optional sign, digits with at most one point, at least one digit;
// with `allowExponent`, an exponent "e5" / "E-3" after it. Leading and trailing blanks are
// allowed. Anything else (thousands separators, letters, a lone sign) is not a number.
std::optional<Decimal> parsePlainNumber(QStringView text, bool allowExponent)
{
    // Blanks around the number are dropped before scanning, and the trimmed text is what
    // fromString receives.
    text = text.trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool anyDigit = false;
    bool seenPoint = false;
    // The scan stops at the first character that is neither a digit nor the first point, so
    // "1.2.3" ends at the second point and is rejected below.
    for (; i < text.size(); ++i) {
        if (isAsciiDigit(text[i]))
            anyDigit = true;
        else if (text[i] == u'.' && !seenPoint)
            seenPoint = true;
        else
            break;
    }
    // A lone sign or a lone point has no digit and is no number.
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size()) {
        if (!allowExponent || (text[i] != u'e' && text[i] != u'E'))
            return std::nullopt;
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        const qsizetype digits = i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
        // An exponent marker with no digits after it ("1e", "1e+") or anything after the exponent
        // digits is rejected.
        if (i == digits || i != text.size())
            return std::nullopt;
    }
    return Decimal::fromString(text);
}

bool removedByToFloat(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'#' || u == u',' || (u >= u'A' && u <= u'Z') ||
           (u >= u'a' && u <= u'z') || u == u'[' || u == u']' || u == u'{' || u == u'}';
}

} // namespace

std::optional<Decimal> TryToFloat(QStringView text)
{
    // A blank text is zero here, not an error.
    if (IsBlank(text))
        return Decimal(0);
    QString cleaned;
    cleaned.reserve(text.size());
    // Removing the characters before parsing turns "[1,234]" into "1234", but "1,234원" keeps its
    // Hangul and fails.
    for (QChar c : text)
        if (!removedByToFloat(c))
            cleaned += c;
    // Letters are gone, so an exponent cannot occur here.
    return parsePlainNumber(cleaned, false);
}

Decimal ToFloat(QStringView text)
{
    if (auto value = TryToFloat(text))
        return *value;
    throw ConversionError(text.toString());
}

Decimal TruncNumber(const Decimal &value)
{
    return value.truncated(0);
}

QString FormatAmount(const QString &numberText, int width)
{
    // Only the empty text stands for "0"; a text of blanks trims to empty, does not parse and
    // throws.
    const QString text = numberText.isEmpty() ? QStringLiteral("0") : numberText.trimmed();
    const auto value = parsePlainNumber(text, true);
    if (!value || text.isEmpty())
        throw ConversionError(numberText);
    QString out = FormatMask(*value, u"#,##0");
    // The text is padded but never cut: with width 8, "1234567" becomes "1,234,567", nine
    // characters.
    if (out.size() < width)
        out.prepend(QString(width - out.size(), u' '));
    return out;
}

QString FormatDecimal(const Decimal &value)
{
    if (value.isZero())
        return {};
    return FormatMask(value, u"#,##0.##");
}

QString StripChar(const QString &text, QChar ch)
{
    // As in FormatAmount, an empty input is taken as "0" before the character is removed.
    QString out = text.isEmpty() ? QStringLiteral("0") : text;
    out.remove(ch);
    return out.trimmed();
}

QString PadLeft(const QString &text, int width, const QString &fill)
{
    QString out = text.trimmed();
    if (fill.isEmpty())
        return out;
    // The whole fill is put in front each time: "x" with fill "ab" and width 4 becomes "abx" and
    // then "ababx", five characters.
    while (out.size() < width)
        out.prepend(fill);
    return out;
}

QString RightText(const QString &text, int n)
{
    // QString::right returns the whole text when n is larger than its length.
    if (n <= 0)
        return {};
    return text.right(n);
}

QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    // The search resumes after each replaced match, so replacing "aa" in "aaa" gives the
    // replacement followed by "a", and a newText containing oldText is never scanned again.
    for (;;) {
        const qsizetype at = text.indexOf(oldText, from);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += newText;
        from = at + oldText.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QStringList SplitLines(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {text};
    // Empty pieces are kept, so a trailing separator gives a final empty piece.
    return text.split(separator, Qt::KeepEmptyParts);
}

void SplitToList(const QString &text, QChar separator, QStringList &list)
{
    list += SplitLines(text, QString(separator));
}

QString TokenAt(const QString &text, const QString &separator, int n)
{
    const QStringList pieces = SplitLines(text, separator);
    if (n < 0 || n >= pieces.size())
        return {};
    return pieces.at(n);
}

bool HasNonAlnum(QStringView text)
{
    // Blanks and punctuation count as non-alphanumeric; the empty text returns false.
    for (QChar c : text)
        if (!c.isLetterOrNumber())
            return true;
    return false;
}

bool IsValidBizNo(QStringView text)
{
    if (text.size() != 10)
        return false;
    int d[10];
    for (int i = 0; i < 10; ++i) {
        if (!isAsciiDigit(text[i]))
            return false;
        d[i] = text[i].unicode() - u'0';
    }
    // Weights 1,3,7,1,3,7,1,3 apply to the first eight digits; the ninth is multiplied by 5 and
    // both digits of that product are added. For 123456789x the sum is 129, so the check digit
    // must be (10 - 9) % 10 = 1.
    const int s = d[0] + 3 * d[1] + 7 * d[2] + d[3] + 3 * d[4] + 7 * d[5] + d[6] + 3 * d[7] +
                  (5 * d[8]) / 10 + (5 * d[8]) % 10;
    return (10 - s % 10) % 10 == d[9];
}

// ---------------------------------------------------------------------------------------------
// Display masks and percentages

QString FormatMask(const Decimal &value, QStringView mask)
{
    // One rule for the whole program: grids, reports and these texts share the data layer's
    // pattern formatter.
    return data::formatNumber(value, mask.toString());
}

QString FormatMask(double value, QStringView mask)
{
    // A double is converted to Decimal first, so it is written by the same formatter as the
    // Decimal overload.
    return FormatMask(Decimal::fromDouble(value), mask);
}

QString FormatMask(long long value, QStringView mask)
{
    return FormatMask(Decimal(value), mask);
}

QString FormatMask(int value, QStringView mask)
{
    return FormatMask(Decimal(value), mask);
}

std::optional<Decimal> TruncPercent(const Decimal &value, const Decimal &base)
{
    // A zero base gives no rate, not a division error.
    if (base.isZero())
        return std::nullopt;
    // Multiplying by 1000 keeps one decimal of the percentage in the integer quotient.
    const Decimal scaled = value * Decimal(1000);
    // divided() rounds; step back toward zero while the quotient overshoots the exact one.
    Decimal q = scaled.divided(base, 0).truncated(0);
    // The step has the quotient's sign, so a negative quotient moves up toward zero too.
    const int sign = scaled.sign() * base.sign();
    while (!q.isZero() && (q * base).abs() > scaled.abs())
        q -= Decimal(sign);
    // The integer quotient is read as tenths: 333 becomes 33.3.
    return Decimal::fromMantissa(q.withScale(0).mantissa(), 1);
}

QString PercentText(const Decimal &percent)
{
    return percent.toPlainString() + u'%';
}

QString PercentText(const Decimal &value, const Decimal &base)
{
    const auto percent = TruncPercent(value, base);
    // A rate that truncates to zero (for example 1 of 10000) is shown as the empty text, like a
    // zero base.
    if (!percent || percent->isZero())
        return {};
    return PercentText(*percent);
}

// ---------------------------------------------------------------------------------------------
// Dates and periods

bool IsLeapYear(int year)
{
    // 2000 is a leap year and 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

namespace {

// The number of a run of ASCII digits, or -1 when the run is short or has anything else.
int digitsValue(QStringView text, qsizetype from, qsizetype count)
{
    // A text too short for the run gives -1, which every caller treats as invalid.
    if (from + count > text.size())
        return -1;
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isAsciiDigit(text[i]))
            return -1;
        v = v * 10 + (text[i].unicode() - u'0');
    }
    return v;
}

QDate dateOf(int year, int month, int day)
{
    // QDate has no year 0; a "0000" date is as invalid here as any other impossible one.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return {};
    return QDate(year, month, day);
}

QDate ymdPrefix(QStringView text)
{
    // Only the first eight characters are read; anything after them is ignored.
    return dateOf(digitsValue(text, 0, 4), digitsValue(text, 4, 2), digitsValue(text, 6, 2));
}

// "yyyymmdd" of a computed date, or the empty text once it leaves the four-digit years.
QString ymdInRange(const QDate &date)
{
    // Example: "99991231" plus one day leaves the four-digit years and gives the empty text.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    return QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day());
}

QString ym(int year, int month)
{
    return QString::asprintf("%04d%02d", year, month);
}

std::function<QDate()> &todayProvider()
{
    // One provider for the whole process, replaced wholesale by SetSessionTodayProvider.
    static std::function<QDate()> provider;
    return provider;
}

} // namespace

QString LocalToday()
{
    // This is the machine's date, not the session's server date from SessionToday.
    return DateToYmd(QDate::currentDate());
}

QString DateToYmd(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day());
}

QDate YmdToDate(QStringView text)
{
    if (text.size() < 8)
        return {};
    // Unlike YmdToDateOrToday, every character must be a digit, so "20240115 " with a trailing
    // blank is rejected.
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return {};
    return ymdPrefix(text);
}

bool IsValidYmd(QStringView text)
{
    QString cleaned;
    for (QChar c : text)
        if (c != u'/' && c != u'-' && c != u'.' && c != u')' && c != u'(')
            cleaned += c;
    return cleaned.size() == 8 && YmdToDate(cleaned).isValid();
}

void SetSessionTodayProvider(std::function<QDate()> provider)
{
    todayProvider() = std::move(provider);
}

QDate SessionToday()
{
    const auto &provider = todayProvider();
    if (provider) {
        const QDate today = provider();
        // A provider returning an invalid date is treated as if none were installed.
        if (today.isValid())
            return today;
    }
    return QDate::currentDate();
}

QDate YmdToDateOrToday(QStringView text, const QDate &today)
{
    if (IsBlank(text))
        return today;
    // Characters after the eighth are not checked here, so "20240115xyz" still yields January 15.
    const QDate date = ymdPrefix(text);
    return date.isValid() ? date : today;
}

QDate YmdToDateOrToday(QStringView text)
{
    return YmdToDateOrToday(text, SessionToday());
}

QString AddDaysYmd(QStringView ymd, int n)
{
    const QDate date = ymdPrefix(ymd);
    if (!date.isValid())
        return {};
    // Example: "20241231" with n = 1 gives "20250101".
    return ymdInRange(date.addDays(n));
}

QString PrevYearMonth(QStringView text)
{
    const int year = digitsValue(text, 0, 4);
    const int month = digitsValue(text, 4, 2);
    if (year < 0 || month < 1 || month > 12)
        return {};
    // January steps back to December of the previous year ("202401" gives "202312"); year 0 has no
    // previous year.
    if (month == 1)
        return year == 0 ? QString() : ym(year - 1, 12);
    return ym(year, month - 1);
}

QString NextYearMonth(QStringView text)
{
    const int year = digitsValue(text, 0, 4);
    const int month = digitsValue(text, 4, 2);
    if (year < 0 || month < 1 || month > 12)
        return {};
    // December of 9999 has no following month in four digits and gives the empty text.
    if (month == 12)
        return year == 9999 ? QString() : ym(year + 1, 1);
    return ym(year, month + 1);
}

QString PrevDay(QStringView ymd)
{
    const QDate date = ymdPrefix(ymd);
    if (!date.isValid())
        return {};
    return ymdInRange(date.addDays(-1));
}

} // namespace qx
