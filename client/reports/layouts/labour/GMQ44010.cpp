/*
 * Builds the layout of the monthly site-execution draft and formats the claim-to-budget ratio that
 * its total row prints. The window packs its rows and the drafter, year, month and ratio into
 * ReportArguments through GMQ44010Context::arguments. create copies the rows, sources and params
 * into an A4 portrait layout with one column set. The bands read the params back by the same keys
 * when they are filled. GMQ45010.h is included for truncatedQuotient, which the ratio uses.
 */
#include "GMQ44010.h"

#include "CommonProcs.h"
#include "GMQ45010.h"
#include "ReportFormat.h"

namespace qx::reports {

namespace {

// These keys are shared by arguments() and the bands' lambdas. A key renamed on one side only no
// longer reaches the band that reads it.
const QString paramDrafter = QStringLiteral("drafter");
const QString paramYear = QStringLiteral("year");
const QString paramMonth = QStringLiteral("month");
const QString paramRatio = QStringLiteral("ratio");

// Column ids: every id a band places an element at is one that create declares in its column set.
const QString colNo = QStringLiteral("no");
const QString colSite = QStringLiteral("site");
const QString colManager = QStringLiteral("manager");
const QString colContract = QStringLiteral("contract");
const QString colBudget = QStringLiteral("budget");
const QString colClaimed = QStringLiteral("claimed");
const QString colLeft = QStringLiteral("left");
const QString colRatio = QStringLiteral("ratio");

QString twoDigits(int n)
{
    // Zero-pads to width two in base 10, so month 3 prints "03" and 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

Band pageHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    b.decorate = true;
    auto line = [](const QString &name, qreal top, ValueFunction fn) {
        // Both lines share column 0 and width 430 and differ only in top: -26 for the drafter and
        // -13 for the subject, so the subject sits 13 below the drafter.
        return headerRow(expression(std::move(fn)).named(name), 0, top, 430);
    };
    b.elements << line(QStringLiteral("qrlDrafter"), -26, [](const BandContext &c) {
        return QVariant(QStringLiteral("기안자 : ") + c.param(paramDrafter).toString() +
                        QStringLiteral(" (인)"));
    }) << line(QStringLiteral("qrlSubject"), -13, [](const BandContext &c) {
        return QVariant(QStringLiteral("제  목 : ") + c.param(paramYear).toString() +
                        QStringLiteral("년 ") + twoDigits(c.param(paramMonth).toInt()) +
                        QStringLiteral("월분 현장실행대비표 승인 요청건"));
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
               << expression([](const BandContext &c) {
                      return QVariant(twoDigits(c.param(paramMonth).toInt()) +
                                      QStringLiteral("월 현장실행대비표"));
                  })
                      .named(QStringLiteral("qrlH1"))
                      .at(colContract, 5)
                      .onLine(0)
                      .centre()
               << label(QStringLiteral("계약금액")).at(colContract).onLine(1)
               << label(QStringLiteral("실행금액")).at(colBudget).onLine(1)
               << label(QStringLiteral("투입금액")).at(colClaimed).onLine(1)
               << label(QStringLiteral("잔여금액")).at(colLeft).onLine(1)
               << label(QStringLiteral("투입/실행금액")).at(colRatio).onLine(1);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // Rows are numbered by the report, not taken from the data. endper carries no mask and is
    // printed as the row already holds it, only aligned right.
    b.elements << rowNumber().named(QStringLiteral("qrlNo")).at(colNo)
               << field(QStringLiteral("sname")).at(colSite)
               << field(QStringLiteral("smanager")).at(colManager)
               << field(QStringLiteral("gkumk"), maskAmount).at(colContract)
               << field(QStringLiteral("ekumk"), maskAmount).at(colBudget)
               << field(QStringLiteral("ndkumk"), maskAmount).at(colClaimed)
               << field(QStringLiteral("jkumk"), maskAmount).at(colLeft)
               << field(QStringLiteral("endper")).at(colRatio).right();
    return b;
}

Band summary()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    b.elements
        << label(QStringLiteral("합   계")).at(colNo, 3)
        << sum(QStringLiteral("gkumk"), maskAmount)
               .named(QStringLiteral("qrsGkumk"))
               .at(colContract)
        << sum(QStringLiteral("ekumk"), maskAmount).named(QStringLiteral("qrsEkumk")).at(colBudget)
        << sum(QStringLiteral("ndkumk"), maskAmount)
               .named(QStringLiteral("qrsNdkumk"))
               .at(colClaimed)
        << sum(QStringLiteral("jkumk"), maskAmount).named(QStringLiteral("qrsJkumk")).at(colLeft)
        << expression([](const BandContext &c) { return c.param(paramRatio); })
               .named(QStringLiteral("qrsEndper"))
               .at(colRatio)
               .right();
    return b;
}

} // namespace

QString claimRatioText(const QString &claimedText, const QString &budgetText)
{
    const QString none = QStringLiteral("0 %");
    if (IsBlank(claimedText) || IsBlank(budgetText))
        return none;
    // A text that fails to parse yields an empty result and falls to "0 %" below, just like a
    // blank one.
    const auto claimed = TryToFloat(claimedText);
    const auto budget = TryToFloat(budgetText);
    if (!claimed || !budget || budget->isZero())
        return none;
    // Example: claimed 1234 against budget 10000 gives 1234000 ÷ 10000 = 123.4, truncated to 123
    // permille. Divided by 10 to one place, that is 12.3, printed as "12.3 %". A negative claim is
    // truncated toward zero.
    const Decimal permille = truncatedQuotient(*claimed * Decimal(1000), *budget);
    return permille.divided(Decimal(10), 1).toPlainString() + QStringLiteral(" %");
}

ReportArguments GMQ44010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    a.params.insert(paramDrafter, drafter);
    a.params.insert(paramYear, year);
    a.params.insert(paramMonth, month);
    a.params.insert(paramRatio, ratio);
    return a;
}

// Data, sources and params pass through unchanged. Bands are added in page header, column header,
// detail, summary order.
ReportLayout TfrmGMQ44010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ44010");
    L.title = QStringLiteral("현장실행대비표");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.data = arguments.data;
    L.sources = arguments.sources;
    L.params = arguments.params;
    L.columnSets = {{QString(),
                     {{colNo, ColumnKind::RowNumber},
                      {colSite, ColumnKind::Name, 2},
                      {colManager, ColumnKind::Name},
                      {colContract, ColumnKind::Amount},
                      {colBudget, ColumnKind::Amount},
                      {colClaimed, ColumnKind::Amount},
                      {colLeft, ColumnKind::Amount},
                      {colRatio, ColumnKind::Rate}}}};
    L.bands << pageHeader() << columnHeader() << detail() << summary();
    return L;
}

} // namespace qx::reports
