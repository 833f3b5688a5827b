/*
 * Builds the layout of the daily staff attendance list: the previous day's leaving and the day's
 * arrival for each site, plus a count of early leavers and late comers. GMQ47010Context::arguments
 * passes the rows and two day strings. The column header turns each day into a bracketed date
 * title. The summary counts marked rows by summing 0 or 1 per row. The page header is only the
 * decoration, with no drafter or subject lines.
 */
#include "GMQ47010.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

const QString paramDay = QStringLiteral("day");
const QString paramPrevious = QStringLiteral("previousDay");

const QString colPm = QStringLiteral("pm");
const QString colSite = QStringLiteral("site");
const QString colStaff = QStringLiteral("staff");
const QString colLeft = QStringLiteral("left");
const QString colCame = QStringLiteral("came");
const QString colRemark = QStringLiteral("remark");

QString titleDate(const QString &day)
{
    // Reads the day as yyyymmdd: the first four characters, then two and two, giving
    // "(yyyy년mm월dd일)". Separators inside the string would shift every piece after them.
    return u'(' + day.left(4) + QStringLiteral("년") + day.mid(4, 2) + QStringLiteral("월") +
           day.mid(6, 2) + QStringLiteral("일)");
}

ValueFunction counting(const QString &fieldName, const QString &word)
{
    // Yields 1 when the row's field, trimmed, equals the word exactly and 0 otherwise, so summing
    // it over rows counts the matches. Any other text in the field counts as 0.
    return [fieldName, word](const BandContext &c) {
        return QVariant(c.text(fieldName).trimmed() == word ? 1 : 0);
    };
}

Band pageHeader()
{
    // The band is 70 px high, less than the drafts' 90, as it holds no drafter or subject line.
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(70));
    b.decorate = true;
    return b;
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.lines = 2;
    b.elements << label(QStringLiteral("담당PM")).at(colPm).onLine(0, 2)
               << label(QStringLiteral("현장명")).at(colSite).onLine(0, 2)
               << label(QStringLiteral("소장 및 공무")).at(colStaff).onLine(0, 2)
               << label(QStringLiteral("전일퇴근")).at(colLeft).onLine(0)
               << expression([](const BandContext &c) {
                      return QVariant(titleDate(c.param(paramPrevious).toString()));
                  })
                      .named(QStringLiteral("qrlH1"))
                      .at(colLeft)
                      .onLine(1)
               << label(QStringLiteral("금일출근")).at(colCame).onLine(0)
               << expression([](const BandContext &c) {
                      return QVariant(titleDate(c.param(paramDay).toString()));
                  })
                      .named(QStringLiteral("qrlH2"))
                      .at(colCame)
                      .onLine(1)
               << label(QStringLiteral("비고")).at(colRemark).onLine(0, 2);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // No row number here. predt and nowdt are centred text, and their marks are what the summary
    // counts.
    b.elements << field(QStringLiteral("puname")).at(colPm)
               << field(QStringLiteral("sname")).at(colSite)
               << field(QStringLiteral("lname")).at(colStaff)
               << field(QStringLiteral("predt")).at(colLeft).centre()
               << field(QStringLiteral("nowdt")).at(colCame).centre()
               << label(QString()).at(colRemark);
    return b;
}

Band summary()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    const QString mask = QStringLiteral("#,##0");
    const ValueFunction early = counting(QStringLiteral("predt"), QStringLiteral("조퇴"));
    const ValueFunction late = counting(QStringLiteral("nowdt"), QStringLiteral("지각"));
    // The label spans the pm, site and staff columns. qrsBoth adds both flags per row, so a row
    // that both left early and came late counts twice.
    b.elements << label(QStringLiteral("조퇴 / 지각 인원")).at(colPm, 3)
               << sumOf(early, mask).named(QStringLiteral("qrsEarly")).at(colLeft).centre()
               << sumOf(late, mask).named(QStringLiteral("qrsLate")).at(colCame).centre()
               << sumOf(
                      [early, late](const BandContext &c) {
                          return QVariant(early(c).toInt() + late(c).toInt());
                      },
                      mask)
                      .named(QStringLiteral("qrsBoth"))
                      .at(colRemark)
                      .centre();
    return b;
}

} // namespace

ReportArguments GMQ47010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    // day feeds the 금일출근 date title and previousDay the 전일퇴근 one. No other params are set.
    a.params.insert(paramDay, day);
    a.params.insert(paramPrevious, previousDay);
    return a;
}

ReportLayout TfrmGMQ47010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ47010");
    L.title = QStringLiteral("관리출퇴근리스트");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.data = arguments.data;
    L.sources = arguments.sources;
    L.params = arguments.params;
    L.columnSets = {{QString(),
                     {{colPm, ColumnKind::Name},
                      {colSite, ColumnKind::Name, 2},
                      {colStaff, ColumnKind::Name, 1.5},
                      {colLeft, ColumnKind::Text},
                      {colCame, ColumnKind::Text},
                      {colRemark, ColumnKind::Text}}}};
    L.bands << pageHeader() << columnHeader() << detail() << summary();
    return L;
}

} // namespace qx::reports
