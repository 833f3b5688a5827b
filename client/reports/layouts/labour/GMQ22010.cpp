/*
 * Builds an A4 landscape layout of one site's amounts by work item. It has a header with the site
 * and a two-line column header whose second line gives each amount's letter or formula. A detail
 * line prints per row, followed by a totals footer and a memo footer. Both footers belong to
 * groups keyed on npscode, so they print when the site changes or the rows end.
 * GMQ22010Context::arguments supplies the site, month and memo as params, which the header and
 * memo band read at print time.
 */
#include "GMQ22010.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

const QString paramSiteCode = QStringLiteral("site.code");
const QString paramSiteName = QStringLiteral("site.name");
const QString paramMonth = QStringLiteral("month");
const QString paramMemo = QStringLiteral("memo");

// Column ids equal the data field names, so detail, totals and columns use one name for field,
// element and column.
const QString colName1 = QStringLiteral("name1");
const QString colName2 = QStringLiteral("name2");
const QString colExe = QStringLiteral("neekumk");
const QString colPre = QStringLiteral("prekumk");
const QString colMonth = QStringLiteral("ndkumk");
const QString colSum = QStringLiteral("calcsum");
const QString colLeft = QStringLiteral("calcexejan");
const QString colPlan = QStringLiteral("npkumk");
const QString colTotal = QStringLiteral("calctotalnpkumk");
const QString colOver = QStringLiteral("calctotalkumk");
const QString colRemark = QStringLiteral("npbigo");

// Mask used only for the per-site sums; the detail lines keep maskAmount.
const QString maskTotal = QStringLiteral("###,###,###,##0");

Band pageHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    b.decorate = true;
    // The site line sits on the header's bottom row (y −13) and prints as "[code] name".
    b.elements << headerRow(label(QStringLiteral("현  장 : ")), 0, -13, 60)
               << headerRow(expression([](const BandContext &c) {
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
               << label(QStringLiteral("실행금액")).at(colExe).onLine(0)
               << label(QStringLiteral("전월누계집행")).at(colPre).onLine(0)
               // The month's claim is titled with the month printed.
               << expression([](const BandContext &c) {
                      // The month param is read as a number and padded to two digits: 3 gives "03월
                      // 투입". A month that is not a number reads as 0 and gives "00".
                      return QVariant(QStringLiteral("%1").arg(c.param(paramMonth).toInt(), 2, 10,
                                                               QChar(u'0')) +
                                      QStringLiteral("월 투입"));
                  })
                      .named(QStringLiteral("qrlMonth"))
                      .at(colMonth)
                      .onLine(0)
               << label(QStringLiteral("누계")).at(colSum).onLine(0)
               << label(QStringLiteral("실행잔액")).at(colLeft).onLine(0)
               << label(QStringLiteral("예상투입비")).at(colPlan).onLine(0)
               << label(QStringLiteral("총예상투입")).at(colTotal).onLine(0)
               << label(QStringLiteral("실행-총투입")).at(colOver).onLine(0)
               << label(QStringLiteral("비고")).at(colRemark).onLine(0, 2)
               << label(QStringLiteral("(a)")).at(colExe).onLine(1)
               << label(QStringLiteral("(b)")).at(colPre).onLine(1)
               << label(QStringLiteral("(c)")).at(colMonth).onLine(1)
               << label(QStringLiteral("(d)")).at(colSum).onLine(1)
               << label(QStringLiteral("e=(a-d)")).at(colLeft).onLine(1)
               << label(QStringLiteral("(f)")).at(colPlan).onLine(1)
               << label(QStringLiteral("g=(d+f)")).at(colTotal).onLine(1)
               << label(QStringLiteral("(a-g)")).at(colOver).onLine(1);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    b.elements << field(colName1).named(colName1).at(colName1)
               << field(colName2).named(colName2).at(colName2);
    for (const QString &amount :
         {colExe, colPre, colMonth, colSum, colLeft, colPlan, colTotal, colOver})
        b.elements << field(amount, maskAmount).named(amount).at(amount);
    b.elements << field(colRemark).named(colRemark).at(colRemark);
    return b;
}

Band totals()
{
    Band b(QStringLiteral("scodeBand1"), BandKind::GroupFooter);
    b.group = QStringLiteral("scodeGroup");
    // The caption spans two columns from name1, covering both name columns.
    b.elements << label(QStringLiteral("합   계")).at(colName1, 2);
    // Each amount column gets a sum over the site's rows, named qrs_ plus the field, for example
    // qrs_ndkumk.
    for (const QString &amount :
         {colExe, colPre, colMonth, colSum, colLeft, colPlan, colTotal, colOver})
        b.elements << sum(amount, maskTotal).named(QStringLiteral("qrs_") + amount).at(amount);
    b.elements << label(QString()).at(colRemark);
    return b;
}

Band memoBand()
{
    Band b(QStringLiteral("scodeband2"), BandKind::GroupFooter);
    b.group = QStringLiteral("scodeGroupMemo");
    b.fillingPage();
    // The memo spans 10 columns from name2, that is name2, the eight amounts and the remark, so it
    // fills everything right of the caption.
    b.elements << label(QStringLiteral("비   고")).at(colName1)
               << memoOf([](const BandContext &c) { return c.param(paramMemo); })
                      .named(QStringLiteral("nmmemo1"))
                      .at(colName2, 10);
    return b;
}

} // namespace

ReportArguments GMQ22010Context::arguments() const
{
    // Rows go in as data; the site, year, month and memo go in as params under the keys the bands
    // read.
    ReportArguments a;
    a.data = rows;
    a.params.insert(paramSiteCode, siteCode);
    a.params.insert(paramSiteName, siteName);
    a.params.insert(QStringLiteral("year"), year);
    a.params.insert(paramMonth, month);
    a.params.insert(paramMemo, memo);
    return a;
}

ReportLayout TfrmGMQ22010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ22010");
    L.title = title;
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Landscape;
    L.page.bottom = 5;
    L.bind(arguments);

    L.columnSets = {{QString(),
                     {{colName1, ColumnKind::Name},
                      {colName2, ColumnKind::Name},
                      {colExe, ColumnKind::Amount},
                      {colPre, ColumnKind::Amount},
                      {colMonth, ColumnKind::Amount},
                      {colSum, ColumnKind::Amount},
                      {colLeft, ColumnKind::Amount},
                      {colPlan, ColumnKind::Amount},
                      {colTotal, ColumnKind::Amount},
                      {colOver, ColumnKind::Amount},
                      {colRemark, ColumnKind::Text}}}};
    L.bands << pageHeader() << columnHeader() << detail() << totals() << memoBand();

    // One site a report: the totals and then the memo close it (the inner group's footer
    // prints first).
    Group memo;
    // Both groups key on npscode, so they break on the same row. The memo group is listed first
    // and encloses the site group.
    memo.name = QStringLiteral("scodeGroupMemo");
    memo.keyField = QStringLiteral("npscode");
    memo.footer = QStringLiteral("scodeband2");
    Group site;
    site.name = QStringLiteral("scodeGroup");
    site.keyField = QStringLiteral("npscode");
    site.footer = QStringLiteral("scodeBand1");
    L.groups << memo << site;
    return L;
}

} // namespace qx::reports
