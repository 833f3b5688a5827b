/*
 * Tests the report value formatter. Numeric patterns are checked on decimals and on text, edit
 * masks on raw strings, and two readers are compared: a strict one (decimalOf) and a lenient one
 * (lenientDecimalOf). Each data-driven slot pairs a _data function, which fills named columns row
 * by row, with a body that fetches those columns and compares the formatter's output against the
 * expected string.
 */
#include "ReportFormat.h"

#include <QTest>

using namespace qx::reports;
using qx::Decimal;

class TestReportFormat : public QObject
{
    Q_OBJECT

private slots:
    void numberPattern_data();
    void numberPattern();
    void editMask_data();
    void editMask();
    void valuesReadExactly_data();
    void valuesReadExactly();
    void lenientReading_data();
    void lenientReading();
    void numberMaskOnTextFieldKeepsText();
};

void TestReportFormat::numberPattern_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // Patterns come from the library's named mask constants, so these rows follow whatever those
    // constants hold. Only the two percent rows spell a pattern out.
    const QString amount = maskAmount;
    const QString qty = maskQuantity;
    const QString blankZero = maskAmountBlankZero;
    QTest::addRow("amount zero") << "0" << amount << "0";
    QTest::addRow("amount 1234") << "1234" << amount << "1,234";
    // A half rounds away from zero on both signs: 1234.5 gives 1,235 and -1234567.5 gives
    // -1,234,568.
    QTest::addRow("amount rounds half up") << "1234.5" << amount << "1,235";
    QTest::addRow("amount tiny") << "0.004" << amount << "0";
    QTest::addRow("amount negative") << "-1234567.5" << amount << "-1,234,568";
    QTest::addRow("amount twelve digits") << "123456789012" << amount << "123,456,789,012";
    QTest::addRow("amount beyond the pattern's digits")
        << "98765432109876" << amount << "98,765,432,109,876";
    // -0.4 rounds to zero, and the result prints as a bare 0, not -0.
    QTest::addRow("negative rounding to zero has no sign") << "-0.4" << amount << "0";
    QTest::addRow("qty whole") << "1234" << qty << "1,234";
    QTest::addRow("qty one decimal") << "1234.5" << qty << "1,234.5";
    QTest::addRow("qty two decimals") << "0.25" << qty << "0.25";
    // 2.345 must give 2.35. A binary double would hold a value just under 2.345 and could round
    // down, so this row needs exact decimal rounding.
    QTest::addRow("qty rounds to two") << "2.345" << qty << "2.35";
    QTest::addRow("qty negative") << "-1234567.5" << qty << "-1,234,567.5";
    QTest::addRow("qty tiny") << "0.004" << qty << "0";
    QTest::addRow("blank zero prints nothing") << "0" << blankZero << "";
    QTest::addRow("blank zero tiny prints nothing") << "0.004" << blankZero << "";
    QTest::addRow("blank zero 1234") << "1234" << blankZero << "1,234";
    QTest::addRow("blank zero negative") << "-1234567.5" << blankZero << "-1,234,568";
    QTest::addRow("short amount") << "1234" << maskAmountShort << "1,234";
    QTest::addRow("short amount zero") << "0" << maskAmountShort << "0";
    // The % is copied as a literal and the value is not scaled: 12.3 prints as 12.3%, not 1230%.
    QTest::addRow("percent is a literal") << "12.3"
                                          << "###,###,##0.#%"
                                          << "12.3%";
    QTest::addRow("percent zero") << "0"
                                  << "###,###,##0.#%"
                                  << "0%";
}

void TestReportFormat::numberPattern()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // As a cell prints a numeric field, whether the value arrives as a decimal or as text.
    const auto n = Decimal::fromString(value);
    QVERIFY(n);
    QCOMPARE(formatValue(QVariant::fromValue(*n), pattern, ValueKind::Number), expected);
    QCOMPARE(formatValue(value, pattern, ValueKind::Number), expected);
}

void TestReportFormat::editMask_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    QTest::addRow("date") << "20240315" << maskDate << "2024/03/15";
    QTest::addRow("date blank prints nothing") << "" << maskDate << "";
    QTest::addRow("date blanks print nothing") << "        " << maskDate << "";
    // A value shorter than the mask's digit slots is padded on the left. Six digits in an
    // eight-digit date mask leave two leading spaces.
    QTest::addRow("short date is right-justified") << "240315" << maskDate << "  24/03/15";
    QTest::addRow("long value is cut") << "2024031599" << maskDate << "2024/03/15";
    // The two resident-number rows give the same output with or without the hyphen in the value.
    // The '*' slots print asterisks whatever digits the input holds there.
    QTest::addRow("resident number with hyphen") << "900101-1234567"
                                                 << "999999-9******"
                                                 << "900101-1******";
    QTest::addRow("resident number without hyphen") << "9001011234567"
                                                    << "999999-9******"
                                                    << "900101-1******";
    // Under this mask four digits fill the first four of six slots, and the last two become
    // spaces.
    QTest::addRow("left-justified without !") << "1234"
                                              << "000000;0;"
                                              << "1234  ";
    QTest::addRow("upper case") << "ab12"
                                << ">LL00;0;"
                                << "AB12";
    // The backslash makes the 9 a literal, so "12" prints as 1, then 9, then 2.
    QTest::addRow("escaped literal") << "12"
                                     << "0\\90;0;"
                                     << "192";
}

void TestReportFormat::editMask()
{
    QFETCH(QString, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(formatEditMask(value, mask), expected);
}

void TestReportFormat::valuesReadExactly_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("ok");
    // Null and blank text both read as 0 with success. Only non-numeric text reports failure.
    QTest::addRow("null") << QVariant() << "0" << true;
    QTest::addRow("blank text") << QVariant(QStringLiteral("  ")) << "0" << true;
    QTest::addRow("int") << QVariant(-42) << "-42" << true;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. The digits survive only if qint64
    // is read without a double in between.
    QTest::addRow("long long") << QVariant(qint64(9007199254740993)) << "9007199254740993" << true;
    // The double 0.1 must come back as "0.1", not as its full binary expansion.
    QTest::addRow("double keeps its short form") << QVariant(0.1) << "0.1" << true;
    QTest::addRow("numeric text") << QVariant(QStringLiteral("1234.50")) << "1234.5" << true;
    QTest::addRow("grouped text") << QVariant(QStringLiteral("1,234")) << "1234" << true;
    QTest::addRow("decimal") << QVariant::fromValue(Decimal::fromString(u"-0.25").value())
                             << "-0.25" << true;
    QTest::addRow("not a number") << QVariant(QStringLiteral("abc")) << "0" << false;
}

void TestReportFormat::valuesReadExactly()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QFETCH(bool, ok);
    // The flag starts true, so the "not a number" row proves decimalOf clears it. It is not merely
    // left unset.
    bool read = true;
    QCOMPARE(decimalOf(value, &read).toPlainString(), expected);
    QCOMPARE(read, ok);
}

void TestReportFormat::lenientReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("ok");
    QTest::addRow("blank is zero") << ""
                                   << "0" << true;
    QTest::addRow("grouped") << "1,234,567"
                             << "1234567" << true;
    QTest::addRow("letters and blanks dropped") << " 50,000 won"
                                                << "50000" << true;
    QTest::addRow("brackets dropped") << "[1,000]"
                                      << "1000" << true;
    QTest::addRow("hangul refused") << "오만원"
                                    << "" << false;
}

void TestReportFormat::lenientReading()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, ok);
    // When the read fails, the result must be 0. The expected column is not used for those rows.
    QCOMPARE(lenientDecimalOf(text).toPlainString(), ok ? expected : QStringLiteral("0"));
}

void TestReportFormat::numberMaskOnTextFieldKeepsText()
{
    // With ValueKind::Text, text that is not a number passes through unchanged, even under a
    // number mask.
    QCOMPARE(formatValue(QStringLiteral("12.3 %"), maskAmount, ValueKind::Text),
             QStringLiteral("12.3 %"));
    QCOMPARE(formatValue(QStringLiteral("1234.5"), maskAmount, ValueKind::Number),
             QStringLiteral("1,235"));
    // A null value under a number kind prints an empty string. decimalOf reads the same null as 0.
    QCOMPARE(formatValue(QVariant(), maskAmount, ValueKind::Number), QString());
    // An edit mask such as maskDate still reshapes a field of kind Text.
    QCOMPARE(formatValue(QStringLiteral("20240101"), maskDate, ValueKind::Text),
             QStringLiteral("2024/01/01"));
}

// Formatting needs no GUI application object, so the runner uses the GUI-less main. The layout
// tests use QTEST_MAIN.
QTEST_GUILESS_MAIN(TestReportFormat)
#include "tst_reports_format.moc"
