/*
 * Builds the layout of the monthly advance-fund draft and registers every labour layout with the
 * report registry. GMQ46010Context::arguments carries only the rows, drafter, year and month.
 * create copies them into an A4 portrait layout whose bands read the three params back by key. The
 * other five layout headers are included for registerLabourReports, which hands the registry each
 * layout's static code and className together with its create function.
 */
#include "GMQ46010.h"

#include "GMQ21010.h"
#include "GMQ22010.h"
#include "GMQ44010.h"
#include "GMQ45010.h"
#include "GMQ47010.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

// Only three params: unlike the ratio and labour drafts, no total is passed from the window,
// because the summary sums every printed figure itself.
const QString paramDrafter = QStringLiteral("drafter");
const QString paramYear = QStringLiteral("year");
const QString paramMonth = QStringLiteral("month");

const QString colNo = QStringLiteral("no");
const QString colSite = QStringLiteral("site");
const QString colManager = QStringLiteral("manager");
const QString colFund = QStringLiteral("fund");
const QString colCard = QStringLiteral("card");
const QString colAdvance = QStringLiteral("advance");
const QString colSettled = QStringLiteral("settled");
const QString colRemark = QStringLiteral("remark");

QString twoDigits(int n)
{
    // Month 7 prints "07" and 11 stays "11". The month param is stored as an int and read back
    // with toInt.
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

Band pageHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    b.decorate = true;
    // The draft's two lines sit on the band's two bottom rows, level with the print date and
    // page number of the decoration, and stay there when the approval boxes make the band grow.
    auto line = [](const QString &name, qreal top, ValueFunction fn) {
        return headerRow(expression(std::move(fn)).named(name), 0, top, 430);
    };
    b.elements << line(QStringLiteral("qrlDrafter"), -26, [](const BandContext &c) {
        return QVariant(QStringLiteral("기안자 : ") + c.param(paramDrafter).toString() +
                        QStringLiteral(" (인)"));
    }) << line(QStringLiteral("qrlSubject"), -13, [](const BandContext &c) {
        return QVariant(QStringLiteral("제  목 : ") + c.param(paramYear).toString() +
                        QStringLiteral("년 ") + twoDigits(c.param(paramMonth).toInt()) +
                        QStringLiteral("월분 전도금 지급 승인 요청건"));
    });
    return b;
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    // The header has a single line, so no title spans columns. qrlH1 is the only computed title:
    // the month, over the fund column.
    b.elements << label(QStringLiteral("no")).at(colNo)
               << label(QStringLiteral("현장명")).at(colSite)
               << label(QStringLiteral("소장")).at(colManager)
               << expression([](const BandContext &c) {
                      return QVariant(twoDigits(c.param(paramMonth).toInt()) +
                                      QStringLiteral("월 전도금"));
                  })
                      .named(QStringLiteral("qrlH1"))
                      .at(colFund)
               << label(QStringLiteral("법인카드")).at(colCard)
               << label(QStringLiteral("선지급금")).at(colAdvance)
               << label(QStringLiteral("전도금정산")).at(colSettled)
               << label(QStringLiteral("비고")).at(colRemark);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // kumk1 to kumk4 fill fund, card, advance and settled in that order. The remark is an empty
    // label, so that column stays blank on every row.
    b.elements << rowNumber().named(QStringLiteral("qrlNo")).at(colNo)
               << field(QStringLiteral("sname")).at(colSite)
               << field(QStringLiteral("smanager")).at(colManager)
               << field(QStringLiteral("kumk1"), maskAmount).at(colFund)
               << field(QStringLiteral("kumk2"), maskAmount).at(colCard)
               << field(QStringLiteral("kumk3"), maskAmount).at(colAdvance)
               << field(QStringLiteral("kumk4"), maskAmount).at(colSettled)
               << label(QString()).at(colRemark);
    return b;
}

Band summary()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    // The label spans the no, site and manager columns. Each of the four amounts is summed over
    // all rows with the detail's mask, and the remark stays blank here too.
    b.elements
        << label(QStringLiteral("합   계")).at(colNo, 3)
        << sum(QStringLiteral("kumk1"), maskAmount).named(QStringLiteral("qrsKumk1")).at(colFund)
        << sum(QStringLiteral("kumk2"), maskAmount).named(QStringLiteral("qrsKumk2")).at(colCard)
        << sum(QStringLiteral("kumk3"), maskAmount).named(QStringLiteral("qrsKumk3")).at(colAdvance)
        << sum(QStringLiteral("kumk4"), maskAmount).named(QStringLiteral("qrsKumk4")).at(colSettled)
        << label(QString()).at(colRemark);
    return b;
}

} // namespace

ReportArguments GMQ46010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    a.params.insert(paramDrafter, drafter);
    a.params.insert(paramYear, year);
    a.params.insert(paramMonth, month);
    return a;
}

ReportLayout TfrmGMQ46010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ46010");
    L.title = QStringLiteral("전도금 기안지");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.data = arguments.data;
    L.sources = arguments.sources;
    L.params = arguments.params;
    // Eight columns in one unnamed set. The remark is plain text, since no band puts a value in
    // it.
    L.columnSets = {{QString(),
                     {{colNo, ColumnKind::RowNumber},
                      {colSite, ColumnKind::Name, 2},
                      {colManager, ColumnKind::Name},
                      {colFund, ColumnKind::Amount},
                      {colCard, ColumnKind::Amount},
                      {colAdvance, ColumnKind::Amount},
                      {colSettled, ColumnKind::Amount},
                      {colRemark, ColumnKind::Text}}}};
    L.bands << pageHeader() << columnHeader() << detail() << summary();
    return L;
}

// Adds six layouts, each under its class's code and className with a pointer to its static create,
// in order of their codes.
void registerLabourReports(ReportRegistry &registry)
{
    // Every layout of the labour windows, in one list.
    registry.add(TfrmGMQ21010::code, TfrmGMQ21010::className, &TfrmGMQ21010::create);
    registry.add(TfrmGMQ22010::code, TfrmGMQ22010::className, &TfrmGMQ22010::create);
    registry.add(TfrmGMQ44010::code, TfrmGMQ44010::className, &TfrmGMQ44010::create);
    registry.add(TfrmGMQ45010::code, TfrmGMQ45010::className, &TfrmGMQ45010::create);
    registry.add(TfrmGMQ46010::code, TfrmGMQ46010::className, &TfrmGMQ46010::create);
    registry.add(TfrmGMQ47010::code, TfrmGMQ47010::className, &TfrmGMQ47010::create);
}

} // namespace qx::reports
