/*
 * Builds the A4 landscape lodging-status sheet for one site. GMQ42010Context::arguments puts the
 * window's rows into the data and the site code, site name and item titles into params, under the
 * keys defined below. create reads the titles back from those params, declares one set of
 * seventeen columns and stacks the page header, column header, detail and summary bands. Each band
 * places its elements by the same column keys, so a key renamed in one place must be renamed
 * everywhere.
 */
#include "GMQ42010.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

// These keys are written by GMQ42010Context::arguments and read back by pageHeader and create, so
// both sides must keep the same strings.
const QString paramSiteCode = QStringLiteral("site.code");
const QString paramSiteName = QStringLiteral("site.name");
const QString paramTitles = QStringLiteral("items.titles");

const QString colNo = QStringLiteral("no");
const QString colAddr = QStringLiteral("addr");
const QString colOwner = QStringLiteral("owner");
const QString colAgr = QStringLiteral("agr");
const QString colDeposit = QStringLiteral("deposit");
const QString colSupport = QStringLiteral("support");
const QString colPresum = QStringLiteral("presum");
const QString colTotal = QStringLiteral("total");
const QString colGrand = QStringLiteral("grand");
const QString colUser = QStringLiteral("user");
const QString colPeriod = QStringLiteral("period");
const QString colType = QStringLiteral("type");
const QString colRemark = QStringLiteral("remark");

// Gives the key for cost-item slot k, used for k from 2 to 5, so itemColumn(2) is "item2". The
// column set and every band use it, which keeps each item's title, cells and sum in one column.
QString itemColumn(int k)
{
    return QStringLiteral("item%1").arg(k);
}

// An item is printed as one amount: the month's cost with its VAT.
ValueFunction itemAmount(int k)
{
    // k is captured by value, so each of the four lambdas keeps its own item. For k = 3 it adds
    // rpay3 and rvat3, so a cost of 100000 and a VAT of 10000 prints 110000.
    return [k](const BandContext &c) {
        return QVariant::fromValue(c.number(QStringLiteral("rpay%1").arg(k)) +
                                   c.number(QStringLiteral("rvat%1").arg(k)));
    };
}

// The month's 합계 is worked out per row from calcsumpay and calcsumvat rather than read from a
// single field. The summary sums this same function, so the total always matches the printed rows.
QVariant monthTotal(const BandContext &c)
{
    return QVariant::fromValue(c.number(QStringLiteral("calcsumpay")) +
                               c.number(QStringLiteral("calcsumvat")));
}

Band pageHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(80));
    b.decorate = true;
    b.elements << headerRow(label(QStringLiteral("현 장:")), 0, -13, 44)
               << headerRow(expression([](const BandContext &c) {
                                // Joins the two params as "[code] name", so a code of 100 and a
                                // name of Seoul print "[100] Seoul".
                                return QVariant(u'[' + c.param(paramSiteCode).toString() +
                                                QStringLiteral("] ") +
                                                c.param(paramSiteName).toString());
                            }).named(QStringLiteral("qrlSite")),
                            46, -13, 400);
    return b;
}

Band columnHeader(const QStringList &titles)
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.elements << label(QStringLiteral("No")).at(colNo) << label(QStringLiteral("주소")).at(colAddr)
               << label(QStringLiteral("건물주")).at(colOwner)
               << label(QStringLiteral("계약자")).at(colAgr)
               << label(QStringLiteral("보증금")).at(colDeposit)
               << label(QStringLiteral("지원")).at(colSupport)
               << label(QStringLiteral("누계\n(전월분)")).at(colPresum);
    // The title for slot k comes from titles[k − 2], so titles[0] heads item2 and titles[3] heads
    // item5. Each title gets "(금회분)" on a second line.
    for (int k = 2; k <= 5; ++k)
        b.elements << label(titles.value(k - 2) + QStringLiteral("\n(금회분)"))
                          .named(QStringLiteral("qrlTitle%1").arg(k))
                          .at(itemColumn(k));
    b.elements << label(QStringLiteral("합계\n(금회분)")).at(colTotal)
               << label(QStringLiteral("총 누계")).at(colGrand)
               << label(QStringLiteral("사용자")).at(colUser)
               << label(QStringLiteral("계약기간")).at(colPeriod)
               << label(QStringLiteral("형태")).at(colType)
               << label(QStringLiteral("비고")).at(colRemark);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    b.elements << rowNumber().at(colNo) << field(QStringLiteral("raddr")).at(colAddr)
               << field(QStringLiteral("rowner")).at(colOwner)
               << field(QStringLiteral("ragrman")).at(colAgr)
               << field(QStringLiteral("rdeposit"), maskAmountBlankZero).at(colDeposit)
               << field(QStringLiteral("rinwonname")).at(colSupport).centre()
               << field(QStringLiteral("presum"), maskAmountBlankZero).at(colPresum);
    for (int k = 2; k <= 5; ++k)
        b.elements << expression(itemAmount(k), maskAmountBlankZero)
                          .named(QStringLiteral("qrlItem%1").arg(k))
                          .at(itemColumn(k));
    // 총 누계 is printed straight from calctotal, while 합계 is computed by monthTotal.
    b.elements << expression(monthTotal, maskAmountBlankZero).at(colTotal)
               << field(QStringLiteral("calctotal"), maskAmountBlankZero).at(colGrand)
               << field(QStringLiteral("rusername")).at(colUser)
               << field(QStringLiteral("rrdate1")).at(colPeriod)
               << field(QStringLiteral("rtype")).at(colType)
               << field(QStringLiteral("rbigo")).at(colRemark);
    return b;
}

Band summary()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    // The label starts at colNo with a span argument of 4, which covers no, addr, owner and agr.
    // That way the first sum starts under 보증금, the fifth column.
    b.elements << label(QStringLiteral("현 장 계")).at(colNo, 4)
               << sum(QStringLiteral("rdeposit"), maskAmountBlankZero).at(colDeposit)
               << label(QString()).at(colSupport)
               << sum(QStringLiteral("presum"), maskAmountBlankZero).at(colPresum);
    for (int k = 2; k <= 5; ++k)
        b.elements << sumOf(itemAmount(k), maskAmountBlankZero).at(itemColumn(k));
    b.elements << sumOf(monthTotal, maskAmountBlankZero).at(colTotal)
               << sum(QStringLiteral("calctotal"), maskAmountBlankZero).at(colGrand)
               << label(QString()).at(colUser, 4);
    return b;
}

} // namespace

// itemTitles is stored as one QStringList param, which create reads back with toStringList.
ReportArguments GMQ42010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    a.params.insert(paramSiteCode, siteCode);
    a.params.insert(paramSiteName, siteName);
    a.params.insert(paramTitles, itemTitles);
    return a;
}

// The month is zero-padded to two digits, so title(2025, 11) gives "2025년 11월 현장숙소현황" and month 3
// becomes "03".
QString TfrmGMQ42010::title(int year, int month)
{
    return QString::number(year) + QStringLiteral("년 ") +
           QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')) + QStringLiteral("월 현장숙소현황");
}

ReportLayout TfrmGMQ42010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ42010");
    L.title = QStringLiteral("현장숙소현황");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Landscape;
    L.bind(arguments);

    ColumnSet columns;
    columns.columns << Column(colNo, ColumnKind::RowNumber)
                    << Column(colAddr, ColumnKind::Text, 3.5) << Column(colOwner, ColumnKind::Name)
                    << Column(colAgr, ColumnKind::Name) << Column(colDeposit, ColumnKind::Amount)
                    << Column(colSupport, ColumnKind::Narrow)
                    << Column(colPresum, ColumnKind::Amount);
    for (int k = 2; k <= 5; ++k)
        columns.columns << Column(itemColumn(k), ColumnKind::Amount);
    columns.columns << Column(colTotal, ColumnKind::Amount) << Column(colGrand, ColumnKind::Amount)
                    << Column(colUser, ColumnKind::Name) << Column(colPeriod, ColumnKind::Text, 2)
                    << Column(colType, ColumnKind::Name)
                    << Column(colRemark, ColumnKind::Text, 0.8);
    L.columnSets = {columns};

    // A missing titles param yields an empty list. It is then padded to four blanks, and such a
    // slot's header shows only "(금회분)".
    QStringList titles = arguments.params.value(paramTitles).toStringList();
    while (titles.size() < 4)
        titles << QString();
    L.bands << pageHeader() << columnHeader(titles) << detail() << summary();
    return L;
}

void registerLodgingReports(ReportRegistry &registry)
{
    // Registers create under both the report code and the class name.
    registry.add(TfrmGMQ42010::code, TfrmGMQ42010::className, &TfrmGMQ42010::create);
}

} // namespace qx::reports
