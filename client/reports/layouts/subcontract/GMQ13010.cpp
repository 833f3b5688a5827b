/*
 * Builds the portrait list of subcontract amounts per site up to a given month: a page header
 * naming the month, a header row of ten titles, and one detail line per data row with amounts
 * kumk1 to kumk6 and a rate. GMQ13010Context::arguments passes the rows plus the year and month,
 * which the page header reads when it prints. The file also registers this layout and GMQ12010
 * with the report registry.
 */
#include "GMQ13010.h"

#include "GMQ12010.h"
#include "ReportFormat.h"

namespace qx::reports {

namespace {

const QString paramYear = QStringLiteral("year");
const QString paramMonth = QStringLiteral("month");

const QString colSite = QStringLiteral("site");
const QString colTeam = QStringLiteral("team");
const QString colExe = QStringLiteral("exe");
const QString colSpent = QStringLiteral("spent");
const QString colBefore = QStringLiteral("before");
const QString colLast = QStringLiteral("last");
const QString colNow = QStringLiteral("now");
const QString colSum = QStringLiteral("sum");
const QString colRate = QStringLiteral("rate");
const QString colRemark = QStringLiteral("remark");

Band pageHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    b.decorate = true;
    b.elements << headerRow(expression([](const BandContext &c) {
                                // Formats the heading from the year and month parameters, e.g.
                                // 2026 and 3 give "2026년 03월까지".
                                return QVariant(
                                    QStringLiteral("%1년 %2월까지")
                                        .arg(c.param(paramYear).toInt())
                                        .arg(c.param(paramMonth).toInt(), 2, 10, QChar(u'0')));
                            }).named(QStringLiteral("qrlMonth")),
                            0, -13, 300);
    return b;
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.elements << label(QStringLiteral("현장명")).at(colSite)
               << label(QStringLiteral("부분책임")).at(colTeam)
               << label(QStringLiteral("외주실행금액")).at(colExe)
               << label(QStringLiteral("외주집행금액")).at(colSpent)
               << label(QStringLiteral("전전월누계")).at(colBefore)
               << label(QStringLiteral("전월금액")).at(colLast)
               << label(QStringLiteral("금월금액")).at(colNow)
               << label(QStringLiteral("투입누계")).at(colSum)
               << label(QStringLiteral("요율")).at(colRate)
               << label(QStringLiteral("비고")).at(colRemark);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // Rows whose ccode starts with "ZZZ" get silver shading.
    b.shadeWhen(fieldStartsWith(QStringLiteral("ccode"), QStringLiteral("ZZZ")),
                QColor(0xC0, 0xC0, 0xC0));
    // sname is marked firstOfRun on scode, tying it to runs of equal scode values. The amounts do
    // not follow field order: kumk1 and kumk2 fill the first two amount columns, then kumk6,
    // kumk5, kumk4 and kumk3 fill 전전월누계, 전월금액, 금월금액 and 투입누계.
    b.elements << field(QStringLiteral("sname")).at(colSite).firstOfRun(QStringLiteral("scode"))
               << field(QStringLiteral("cname")).at(colTeam)
               << field(QStringLiteral("kumk1"), maskAmount).at(colExe)
               << field(QStringLiteral("kumk2"), maskAmount).at(colSpent)
               << field(QStringLiteral("kumk6"), maskAmount).at(colBefore)
               << field(QStringLiteral("kumk5"), maskAmount).at(colLast)
               << field(QStringLiteral("kumk4"), maskAmount).at(colNow)
               << field(QStringLiteral("kumk3"), maskAmount).at(colSum)
               << expression([](const BandContext &c) {
                      // The rate gets one decimal and thousands grouping, and a percent sign is
                      // appended, e.g. 12.3 gives "12.3%".
                      return QVariant(formatNumberPattern(c.number(QStringLiteral("rate")),
                                                          QStringLiteral("###,###,##0.0")) +
                                      u'%');
                  })
                      .named(QStringLiteral("qrdRate"))
                      .at(colRate)
               << label(QString()).at(colRemark);
    // After the shading rule is set, every element of the band is given a white fill.
    for (Element &e : b.elements)
        e.filled(Qt::white);
    return b;
}

} // namespace

ReportArguments GMQ13010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    // Only year and month go in as parameters; every other value comes from the rows.
    a.params.insert(paramYear, year);
    a.params.insert(paramMonth, month);
    return a;
}

ReportLayout TfrmGMQ13010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ13010");
    L.title = title;
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.bind(arguments);
    // One unnamed set of ten columns, used by every band of this layout.
    L.columnSets = {{QString(),
                     {{colSite, ColumnKind::Name},
                      {colTeam, ColumnKind::Name},
                      {colExe, ColumnKind::Amount},
                      {colSpent, ColumnKind::Amount},
                      {colBefore, ColumnKind::Amount},
                      {colLast, ColumnKind::Amount},
                      {colNow, ColumnKind::Amount},
                      {colSum, ColumnKind::Amount},
                      {colRate, ColumnKind::Narrow},
                      {colRemark, ColumnKind::Text}}}};
    L.bands << pageHeader() << columnHeader() << detail();
    return L;
}

void registerSubcontractReports(ReportRegistry &registry)
{
    // Every layout of the subcontract windows, in one list.
    registry.add(TfrmGMQ12010::code, TfrmGMQ12010::className, &TfrmGMQ12010::create);
    // Both subcontract layouts register here under their codes and class names, including
    // GMQ12010, whose header this file includes.
    registry.add(TfrmGMQ13010::code, TfrmGMQ13010::className, &TfrmGMQ13010::create);
}

} // namespace qx::reports
