/*
 * Builds the layout of the monthly labour-payment draft and holds the two computations its average
 * cell needs: an exact truncating division of Decimals, and the average pay per man-day cut to
 * thousands. GMQ45010Context::arguments carries the rows, the drafter, year and month, and the
 * window's man-day and labour totals as text. create copies them into an A4 portrait layout. The
 * summary band turns the two totals back into the average through averageUnitPriceText.
 * truncatedQuotient is also what the site-execution draft's ratio divides with.
 */
#include "GMQ45010.h"

#include "CommonProcs.h"
#include "ReportFormat.h"

namespace qx::reports {

namespace {

const QString paramDrafter = QStringLiteral("drafter");
const QString paramYear = QStringLiteral("year");
const QString paramMonth = QStringLiteral("month");
// These keys equal the context's field names subkumk1 and subkumk2. The totals travel as the
// boxes' text and are only parsed when the summary's average cell is filled.
const QString paramManDays = QStringLiteral("subkumk1");
const QString paramLabour = QStringLiteral("subkumk2");

const QString colNo = QStringLiteral("no");
const QString colSite = QStringLiteral("site");
const QString colManager = QStringLiteral("manager");
const QString colManDays = QStringLiteral("mandays");
const QString colLabour = QStringLiteral("labour");
const QString colOther = QStringLiteral("other");
const QString colDeducted = QStringLiteral("deducted");
const QString colPaid = QStringLiteral("paid");
const QString colMeals = QStringLiteral("meals");
const QString colTotal = QStringLiteral("total");
const QString colAverage = QStringLiteral("average");

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

Band pageHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    b.decorate = true;
    // Each line is an expression in column 0 with width 430, placed by a fixed top: the drafter at
    // -26 and the subject at -13.
    auto line = [](const QString &name, qreal top, ValueFunction fn) {
        return headerRow(expression(std::move(fn)).named(name), 0, top, 430);
    };
    b.elements << line(QStringLiteral("qrlDrafter"), -26, [](const BandContext &c) {
        return QVariant(QStringLiteral("기안자 : ") + c.param(paramDrafter).toString() +
                        QStringLiteral(" (인)"));
    }) << line(QStringLiteral("qrlSubject"), -13, [](const BandContext &c) {
        return QVariant(QStringLiteral("제  목 : ") + c.param(paramYear).toString() +
                        QStringLiteral("년 ") + twoDigits(c.param(paramMonth).toInt()) +
                        QStringLiteral("월분 노무비 지급 승인 요청건"));
    });
    return b;
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.lines = 2;
    b.elements << label(QStringLiteral("no")).at(colNo).onLine(0, 2)
               << label(QStringLiteral("현장명")).at(colSite).onLine(0, 2)
               << label(QStringLiteral("소장")).at(colManager).onLine(0, 2)
               << label(QStringLiteral("공수")).at(colManDays).onLine(0, 2)
               << label(QStringLiteral("노무비")).at(colLabour, 4).onLine(0)
               << label(QStringLiteral("직영/외주노임")).at(colLabour).onLine(1)
               << label(QStringLiteral("노임 외")).at(colOther).onLine(1)
               << label(QStringLiteral("공제금액")).at(colDeducted).onLine(1)
               << label(QStringLiteral("지급액")).at(colPaid).onLine(1)
               << label(QStringLiteral("식대")).at(colMeals).onLine(0)
               << label(QStringLiteral("(부가세포함)")).at(colMeals).onLine(1)
               << label(QStringLiteral("노임비집계")).at(colTotal).onLine(0)
               << label(QStringLiteral("(지급액+식대)")).at(colTotal).onLine(1)
               << label(QStringLiteral("평균단가")).at(colAverage).onLine(0)
               << label(QStringLiteral("(식대제외)")).at(colAverage).onLine(1);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    b.elements << rowNumber().named(QStringLiteral("qrlNo")).at(colNo)
               << field(QStringLiteral("sname")).at(colSite)
               << field(QStringLiteral("smanager")).at(colManager)
               << field(QStringLiteral("kumk1"), maskQuantity).at(colManDays)
               << field(QStringLiteral("kumk2"), maskAmount).at(colLabour)
               << field(QStringLiteral("kumk3"), maskAmount).at(colOther)
               << field(QStringLiteral("kumk4"), maskAmount).at(colDeducted)
               << field(QStringLiteral("kumk5"), maskAmount).at(colPaid)
               << field(QStringLiteral("kumk6"), maskAmount).at(colMeals)
               << field(QStringLiteral("kumk7"), maskAmount).at(colTotal)
               << field(QStringLiteral("kumk8"), maskAmount).at(colAverage);
    return b;
}

Band summary()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    // Each sum is named "qrs" plus the field, as in qrskumk1. Only kumk1 gets the quantity mask,
    // matching the detail band.
    auto total = [](const char *fieldName, const QString &column) {
        const QString f = QString::fromLatin1(fieldName);
        return sum(f, f == QStringLiteral("kumk1") ? maskQuantity : maskAmount)
            .named(QStringLiteral("qrs") + f)
            .at(column);
    };
    b.elements << label(QStringLiteral("합   계")).at(colNo, 3) << total("kumk1", colManDays)
               << total("kumk2", colLabour) << total("kumk3", colOther)
               << total("kumk4", colDeducted) << total("kumk5", colPaid) << total("kumk6", colMeals)
               << total("kumk7", colTotal)
               << expression([](const BandContext &c) {
                      return QVariant(averageUnitPriceText(c.param(paramManDays).toString(),
                                                           c.param(paramLabour).toString()));
                  })
                      .named(QStringLiteral("qrlAverage"))
                      .at(colAverage)
                      .right();
    return b;
}

} // namespace

Decimal truncatedQuotient(const Decimal &a, const Decimal &b)
{
    // A zero divisor returns a default Decimal instead of dividing.
    if (b.isZero())
        return Decimal();
    // Working on absolute values means the correction below only ever steps down; the sign is
    // restored at the end. Example: -7 ÷ 2 gives x 7 and y 2. The quotient to 0 places rounds to
    // 4, and 4 × 2 = 8 > 7, so q becomes 3. The signs differ, giving -3.
    const Decimal x = a.abs(), y = b.abs();
    // The rounded quotient is at most one above the truncated one.
    Decimal q = x.divided(y, 0);
    if (q * y > x)
        q -= Decimal(1);
    // A zero dividend has sign 0, so the product is 0 and q is returned unchanged.
    return a.sign() * b.sign() < 0 ? -q : q;
}

QString averageUnitPriceText(const QString &manDaysText, const QString &labourText)
{
    if (IsBlank(manDaysText) || IsBlank(labourText))
        return QStringLiteral("0");
    // Either text failing to parse gives "0", just as a blank one does.
    const auto manDays = TryToFloat(manDaysText);
    const auto labour = TryToFloat(labourText);
    if (!manDays || !labour || manDays->isZero())
        return QStringLiteral("0");
    // Dividing by man-days × 1000 and multiplying back drops everything below a thousand. Example:
    // labour 12345678 over 100 man-days gives 12345678 ÷ 100000 = 123.45678. That truncates to
    // 123, and × 1000 gives 123000, formatted as "123,000".
    return FormatDecimal(truncatedQuotient(*labour, *manDays * Decimal(1000)) * Decimal(1000));
}

ReportArguments GMQ45010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    a.params.insert(paramDrafter, drafter);
    a.params.insert(paramYear, year);
    a.params.insert(paramMonth, month);
    a.params.insert(paramManDays, subkumk1);
    a.params.insert(paramLabour, subkumk2);
    return a;
}

ReportLayout TfrmGMQ45010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ45010");
    L.title = QStringLiteral("노무비 기안지");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.data = arguments.data;
    L.sources = arguments.sources;
    L.params = arguments.params;
    // All eleven columns go in one unnamed set, each id matching one the bands place elements at.
    L.columnSets = {{QString(),
                     {{colNo, ColumnKind::RowNumber},
                      {colSite, ColumnKind::Name, 2},
                      {colManager, ColumnKind::Name},
                      {colManDays, ColumnKind::Quantity},
                      {colLabour, ColumnKind::Amount},
                      {colOther, ColumnKind::Amount},
                      {colDeducted, ColumnKind::Amount},
                      {colPaid, ColumnKind::Amount},
                      {colMeals, ColumnKind::Amount},
                      {colTotal, ColumnKind::Amount},
                      {colAverage, ColumnKind::Amount}}}};
    L.bands << pageHeader() << columnHeader() << detail() << summary();
    return L;
}

} // namespace qx::reports
