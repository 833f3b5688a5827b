#include "ReportFormat.h"
#include "ReportNumber.h"

#include <QTest>

using namespace qx::reports;

class TestReportFormat : public QObject
{
    Q_OBJECT

private slots:
    void numberPattern_data();
    void numberPattern();
    void editMask_data();
    void editMask();
    void numbersAddExactly();
    void lenientReading_data();
    void lenientReading();
    void numberMaskOnTextFieldKeepsText();
    void patternFormatterCanBeRedirected();
};

void TestReportFormat::numberPattern_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const QString amount = maskAmount;
    const QString qty = maskQuantity;
    const QString blankZero = maskAmountBlankZero;
    QTest::addRow("amount zero") << "0" << amount << "0";
    QTest::addRow("amount 1234") << "1234" << amount << "1,234";
    QTest::addRow("amount rounds half up") << "1234.5" << amount << "1,235";
    QTest::addRow("amount tiny") << "0.004" << amount << "0";
    QTest::addRow("amount negative") << "-1234567.5" << amount << "-1,234,568";
    QTest::addRow("amount twelve digits") << "123456789012" << amount << "123,456,789,012";
    QTest::addRow("amount beyond the pattern's digits") << "98765432109876" << amount
                                                         << "98,765,432,109,876";
    QTest::addRow("negative rounding to zero has no sign") << "-0.4" << amount << "0";
    QTest::addRow("qty whole") << "1234" << qty << "1,234";
    QTest::addRow("qty one decimal") << "1234.5" << qty << "1,234.5";
    QTest::addRow("qty two decimals") << "0.25" << qty << "0.25";
    QTest::addRow("qty rounds to two") << "2.345" << qty << "2.35";
    QTest::addRow("qty negative") << "-1234567.5" << qty << "-1,234,567.5";
    QTest::addRow("qty tiny") << "0.004" << qty << "0";
    QTest::addRow("blank zero prints nothing") << "0" << blankZero << "";
    QTest::addRow("blank zero tiny prints nothing") << "0.004" << blankZero << "";
    QTest::addRow("blank zero 1234") << "1234" << blankZero << "1,234";
    QTest::addRow("blank zero negative") << "-1234567.5" << blankZero << "-1,234,568";
    QTest::addRow("short amount") << "1234" << maskAmountShort << "1,234";
    QTest::addRow("short amount zero") << "0" << maskAmountShort << "0";
    QTest::addRow("percent is a literal") << "12.3" << "###,###,##0.#%" << "12.3%";
    QTest::addRow("percent zero") << "0" << "###,###,##0.#%" << "0%";
}

void TestReportFormat::numberPattern()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    const auto n = ReportNumber::parse(value);
    QVERIFY(n);
    QCOMPARE(formatNumberPattern(*n, pattern), expected);
}

void TestReportFormat::editMask_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    QTest::addRow("date") << "20240315" << maskDate << "2024/03/15";
    QTest::addRow("date blank prints nothing") << "" << maskDate << "";
    QTest::addRow("date blanks print nothing") << "        " << maskDate << "";
    QTest::addRow("short date is right-justified") << "240315" << maskDate << "  24/03/15";
    QTest::addRow("long value is cut") << "2024031599" << maskDate << "2024/03/15";
    QTest::addRow("resident number with hyphen") << "900101-1234567" << "999999-9******"
                                                  << "900101-1******";
    QTest::addRow("resident number without hyphen") << "9001011234567" << "999999-9******"
                                                     << "900101-1******";
    QTest::addRow("left-justified without !") << "1234" << "000000;0;" << "1234  ";
    QTest::addRow("upper case") << "ab12" << ">LL00;0;" << "AB12";
    QTest::addRow("escaped literal") << "12" << "0\\90;0;" << "192";
}

void TestReportFormat::editMask()
{
    QFETCH(QString, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(formatEditMask(value, mask), expected);
}

void TestReportFormat::numbersAddExactly()
{
    ReportNumber total;
    for (int i = 0; i < 10; ++i)
        total += ReportNumber::fromDouble(0.1);
    QCOMPARE(total.toString(), QStringLiteral("1"));
    QCOMPARE((*ReportNumber::parse(u"0.1") + *ReportNumber::parse(u"0.2")).toString(),
             QStringLiteral("0.3"));
    // Amounts far beyond what a double holds exactly.
    const ReportNumber big = *ReportNumber::parse(u"123456789012345678");
    QCOMPARE((big + ReportNumber(1)).toString(), QStringLiteral("123456789012345679"));
    QCOMPARE(ReportNumber::fromVariant(QVariant()).toString(), QStringLiteral("0"));
    QCOMPARE(ReportNumber::fromVariant(QStringLiteral("  ")).toString(), QStringLiteral("0"));
    QCOMPARE(ReportNumber::parse(u"-2.5")->rounded(0).toString(), QStringLiteral("-3"));
    QCOMPARE(ReportNumber::parse(u"-2.5")->truncated(0).toString(), QStringLiteral("-2"));
    QVERIFY(ReportNumber(3) > ReportNumber::fromDouble(2.99));
}

void TestReportFormat::lenientReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("ok");
    QTest::addRow("blank is zero") << "" << "0" << true;
    QTest::addRow("grouped") << "1,234,567" << "1234567" << true;
    QTest::addRow("letters and blanks dropped") << " 50,000 won" << "50000" << true;
    QTest::addRow("brackets dropped") << "[1,000]" << "1000" << true;
    QTest::addRow("hangul refused") << "오만원" << "" << false;
}

void TestReportFormat::lenientReading()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, ok);
    const auto n = ReportNumber::parseLenient(text);
    QCOMPARE(bool(n), ok);
    if (ok)
        QCOMPARE(n->toString(), expected);
}

void TestReportFormat::numberMaskOnTextFieldKeepsText()
{
    QCOMPARE(formatValue(QStringLiteral("12.3 %"), maskAmount, ValueKind::Text),
             QStringLiteral("12.3 %"));
    QCOMPARE(formatValue(QStringLiteral("1234.5"), maskAmount, ValueKind::Number),
             QStringLiteral("1,235"));
    QCOMPARE(formatValue(QVariant(), maskAmount, ValueKind::Number), QString());
    QCOMPARE(formatValue(QStringLiteral("20240101"), maskDate, ValueKind::Text),
             QStringLiteral("2024/01/01"));
}

void TestReportFormat::patternFormatterCanBeRedirected()
{
    setNumberPatternFormatter([](const ReportNumber &n, const QString &p) {
        return QStringLiteral("<%1|%2>").arg(n.toString(), p);
    });
    const QString redirected = formatValue(7, maskAmount, ValueKind::Number);
    setNumberPatternFormatter({});
    QCOMPARE(redirected, QStringLiteral("<7|###,###,###,##0>"));
    QCOMPARE(formatValue(7, maskAmount, ValueKind::Number), QStringLiteral("7"));
}

QTEST_GUILESS_MAIN(TestReportFormat)
#include "tst_reports_format.moc"
