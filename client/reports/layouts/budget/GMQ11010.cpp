/*
 * Lays out a site's execution budget: a page header with the site, then a two-line column header
 * grouping the execution amounts and the directly managed amounts. Below that, the detail band
 * prints one line per budget row, and the summary band totals both amount columns.
 * GMQ11010Context::arguments passes the lines as data and the site code and name under the keys
 * the header expression reads. create defines ten columns, and their ids place every header label,
 * detail field and summary cell.
 */
#include "GMQ11010.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

// Keys written by arguments() and read in pageHeader(). Both sides must use the same strings.
const QString paramSiteCode = QStringLiteral("site.code");
const QString paramSiteName = QStringLiteral("site.name");

// Column ids, which differ from the data fields printed in them: suname1 prints under name1, deqty
// under qty, and so on.
const QString colName1 = QStringLiteral("name1");
const QString colName2 = QStringLiteral("name2");
const QString colUnit = QStringLiteral("unit");
const QString colQty = QStringLiteral("qty");
const QString colPrice = QStringLiteral("upr");
const QString colAmount = QStringLiteral("kumk");
const QString colBQty = QStringLiteral("bqty");
const QString colBPrice = QStringLiteral("bupr");
const QString colBAmount = QStringLiteral("bkumk");
const QString colRemark = QStringLiteral("bigo");

Band pageHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    b.decorate = true;
    b.elements << headerRow(label(QStringLiteral("현  장 : ")), 0, -13, 60)
               << headerRow(expression([](const BandContext &c) {
                                // The site prints as "[" + code + "] " + name. An absent name
                                // converts to an empty string, so the line ends after "] ".
                                return QVariant(u'[' + c.param(paramSiteCode).toString() +
                                                QStringLiteral("] ") +
                                                c.param(paramSiteName).toString());
                            }).named(QStringLiteral("qrlSite")),
                            62, -13, 400);
    return b;
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.lines = 2;
    b.elements << label(QStringLiteral("공종명")).at(colName1).onLine(0, 2)
               << label(QStringLiteral("세부공종")).at(colName2).onLine(0, 2)
               << label(QStringLiteral("단위")).at(colUnit).onLine(0, 2)
               << label(QStringLiteral("실행금액")).at(colQty, 3).onLine(0)
               << label(QStringLiteral("직영 및 부분책임금액")).at(colBQty, 3).onLine(0)
               << label(QStringLiteral("비고")).at(colRemark).onLine(0, 2)
               << label(QStringLiteral("수량")).at(colQty).onLine(1)
               << label(QStringLiteral("단가")).at(colPrice).onLine(1)
               << label(QStringLiteral("금액")).at(colAmount).onLine(1)
               << label(QStringLiteral("수량")).at(colBQty).onLine(1)
               << label(QStringLiteral("단가")).at(colBPrice).onLine(1)
               << label(QStringLiteral("금액")).at(colBAmount).onLine(1);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // A subtotal row (desucode2 "Z…") prints silver in every cell; the next line is white again.
    b.shadeWhen(fieldStartsWith(QStringLiteral("desucode2"), QStringLiteral("Z")),
                QColor(0xC0, 0xC0, 0xC0));
    // Quantities use maskQuantity, prices and amounts use maskAmount, and the names, unit and
    // remark print unmasked.
    b.elements
        << field(QStringLiteral("suname1")).named(QStringLiteral("suname1")).at(colName1)
        << field(QStringLiteral("suname2")).named(QStringLiteral("suname2")).at(colName2)
        << field(QStringLiteral("gsunit")).named(QStringLiteral("gsunit")).at(colUnit)
        << field(QStringLiteral("deqty"), maskQuantity).named(QStringLiteral("deqty")).at(colQty)
        << field(QStringLiteral("deupr"), maskAmount).named(QStringLiteral("deupr")).at(colPrice)
        << field(QStringLiteral("dekumk"), maskAmount).named(QStringLiteral("dekumk")).at(colAmount)
        << field(QStringLiteral("debqty"), maskQuantity).named(QStringLiteral("debqty")).at(colBQty)
        << field(QStringLiteral("debupr"), maskAmount).named(QStringLiteral("debupr")).at(colBPrice)
        << field(QStringLiteral("debkumk"), maskAmount)
               .named(QStringLiteral("debkumk"))
               .at(colBAmount)
        << field(QStringLiteral("debigo")).named(QStringLiteral("debigo")).at(colRemark);
    // Gives every detail cell a white fill. The silver shading of subtotal rows is set on the band
    // itself, above.
    for (Element &e : b.elements)
        e.filled(Qt::white);
    return b;
}

Band summary()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    // The caption spans the five columns before kumk. The blank labels cover the two columns
    // before bkumk and the remark, so the row has a cell under every column.
    b.elements << label(QStringLiteral("합   계")).at(colName1, 5)
               << sum(QStringLiteral("dekumksum"), maskAmount)
                      .named(QStringLiteral("qrsExe"))
                      .at(colAmount)
               << label(QString()).at(colBQty, 2)
               << sum(QStringLiteral("debkumksum"), maskAmount)
                      .named(QStringLiteral("qrsBubun"))
                      .at(colBAmount)
               << label(QString()).at(colRemark);
    return b;
}

} // namespace

ReportArguments GMQ11010Context::arguments() const
{
    ReportArguments a;
    // The lines go in as the data unchanged; only the site goes in as parameters.
    a.data = lines;
    a.params.insert(paramSiteCode, siteCode);
    a.params.insert(paramSiteName, siteName);
    return a;
}

ReportLayout TfrmGMQ11010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ11010");
    L.title = title;
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Landscape;
    L.bind(arguments);

    // Ten columns in print order: Narrow for the unit, and Quantity and Amount kinds under each of
    // the two amount groups.
    L.columnSets = {{QString(),
                     {{colName1, ColumnKind::Name},
                      {colName2, ColumnKind::Name},
                      {colUnit, ColumnKind::Narrow},
                      {colQty, ColumnKind::Quantity},
                      {colPrice, ColumnKind::Amount},
                      {colAmount, ColumnKind::Amount},
                      {colBQty, ColumnKind::Quantity},
                      {colBPrice, ColumnKind::Amount},
                      {colBAmount, ColumnKind::Amount},
                      {colRemark, ColumnKind::Text}}}};
    // Print order: page header, column titles, lines, and then the totals.
    L.bands << pageHeader() << columnHeader() << detail() << summary();
    return L;
}

void registerBudgetReports(ReportRegistry &registry)
{
    // Registers the one report under its code and class name, with create as its factory.
    registry.add(TfrmGMQ11010::code, TfrmGMQ11010::className, &TfrmGMQ11010::create);
}

} // namespace qx::reports
