/*
 * Builds the monthly meal statement layout: a page header with site, crew, restaurant and month, a
 * two-line column header of the month's days, a three-line detail band per worker, and a six-line
 * summary of subtotals and extra costs. GMQ41011Context::arguments packs the screen's rows and
 * amounts into report parameters under the keys declared below. create reads year and month back
 * from those same parameters to size and colour the 31 day columns. The band builders and
 * arguments share these key strings and the extraParam naming, so a renamed key must change on
 * both sides.
 */
#include "GMQ41011.h"

#include "CommonProcs.h"
#include "HeaderDecoration.h"
#include "ReportFormat.h"

#include <QDate>

namespace qx::reports {

namespace {

// Parameter keys written by arguments() and read by the bands; each pair must match for a band to
// find its value.
const QString paramSite = QStringLiteral("site");
const QString paramCrew = QStringLiteral("crew");
const QString paramRest = QStringLiteral("rest");
const QString paramYear = QStringLiteral("year");
const QString paramMonth = QStringLiteral("month");
const QString paramWorkers = QStringLiteral("workers");
const QString paramKumk = QStringLiteral("emkumk");
const QString paramVat = QStringLiteral("emvat");
const QString paramTotal = QStringLiteral("total");
const QString paramTotalVat = QStringLiteral("totalVat");
// Fill colour of the title cells in the summary band.
const QColor silver(0xC0, 0xC0, 0xC0);

QString twoDigits(int n)
{
    // Zero-pads to two digits, e.g. 3 gives "03" and 12 gives "12"; used for the month in the page
    // header and in the title.
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

QString dayColumn(int d)
{
    // Key of the column for day d, e.g. 7 gives "d7"; the header, detail and summary place
    // elements by these keys, and create declares d1 to d31.
    return QStringLiteral("d%1").arg(d);
}

QString extraParam(int r, int c)
{
    // Joins the two numbers directly, e.g. (2, 6) gives "x26"; with r below 3 and c below 7, every
    // pair gives a distinct key.
    return QStringLiteral("x%1%2").arg(r).arg(c);
}

// Character d of a meal's day flags, blank for "0".
ValueFunction dayFlag(int meal, int day)
{
    return [meal, day](const BandContext &c) {
        const QString flags = c.text(QStringLiteral("edwdate%1").arg(meal));
        // Day d is character d-1, so d starts at 1; a day past the string's end counts as '0'. For
        // example, flags "1011" give blank for day 2, "1" for day 3 and blank for day 5.
        const QChar ch = day <= flags.size() ? flags.at(day - 1) : u'0';
        return QVariant(ch == u'0' ? QString() : QString(ch));
    };
}

ValueFunction mealCount(int meal)
{
    return [meal](const BandContext &c) {
        // Counts the '1' characters across the whole flag string, e.g. "1011" gives 3; this is the
        // meal's count in the cnt column.
        return QVariant(int(c.text(QStringLiteral("edwdate%1").arg(meal)).count(u'1')));
    };
}

Band pageHeader(const ReportArguments &a)
{
    // The height is given in pixels and converted to millimetres; decorate asks the report frame
    // to draw its decoration in this band.
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    b.decorate = true;
    // Each line is a named label placed by headerRow at x, a top offset and a width; the site sits
    // alone at top -26, and the other three share top -13 side by side.
    auto line = [](const QString &name, const QString &text, qreal x, qreal top, qreal w) {
        return headerRow(label(text).named(name), x, top, w);
    };
    // Year and month are joined with a dot and a padded month, e.g. 2026 and 3 give "2026.03".
    const QString yyyymm = QString::number(a.params.value(paramYear).toInt()) + u'.' +
                           twoDigits(a.params.value(paramMonth).toInt());
    b.elements
        << line(QStringLiteral("qrlSite"),
                QStringLiteral("현  장 : ") + a.params.value(paramSite).toString(), 0, -26, 420)
        << line(QStringLiteral("qrlCrew"),
                QStringLiteral("구  분 : ") + a.params.value(paramCrew).toString(), 0, -13, 200)
        << line(QStringLiteral("qrlRest"),
                QStringLiteral("식   당 : ") + a.params.value(paramRest).toString(), 210, -13, 200)
        << line(QStringLiteral("qrlMonth"), QStringLiteral("작업연월 : ") + yyyymm, 420, -13, 160);
    return b;
}

Band columnHeader(int year, int month)
{
    // The weekday characters start on Sunday, matching dow below, where Sunday is 0.
    static const QString weekdays = QStringLiteral("日月火水木金土");
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.lines = 2;
    b.elements << label(QStringLiteral("이름")).at(QStringLiteral("name")).onLine(0, 2)
               << label(QStringLiteral("일자")).at(QStringLiteral("meal")).onLine(0)
               << label(QStringLiteral("요일")).at(QStringLiteral("meal")).onLine(1);
    // The loop always makes 31 day columns so the layout stays fixed; days past the month's length
    // keep blank text and black colour, and no QDate is built for them.
    const int days = DaysInMonth(year, month);
    for (int d = 1; d <= 31; ++d) {
        QString number, weekday;
        QColor colour = Qt::black;
        if (d <= days) {
            // Qt numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves Saturday at
            // 6; Sundays print red and Saturdays blue.
            const int dow = QDate(year, month, d).dayOfWeek() % 7; // Sunday 0
            number = QString::number(d);
            weekday = weekdays.at(dow);
            if (dow == 0)
                colour = Qt::red;
            else if (dow == 6)
                colour = Qt::blue;
        }
        b.elements << label(number)
                          .named(QStringLiteral("qrlbl1%1").arg(d))
                          .at(dayColumn(d))
                          .onLine(0)
                          .coloured(colour)
                   << label(weekday)
                          .named(QStringLiteral("qrlbl2%1").arg(d))
                          .at(dayColumn(d))
                          .onLine(1)
                          .coloured(colour);
    }
    // These single titles span both header lines.
    b.elements << label(QStringLiteral("계")).at(QStringLiteral("cnt")).onLine(0, 2)
               << label(QStringLiteral("단가")).at(QStringLiteral("upr")).onLine(0, 2)
               << label(QStringLiteral("금액")).at(QStringLiteral("kumk")).onLine(0, 2)
               << label(QStringLiteral("비고")).at(QStringLiteral("rem")).onLine(0, 2);
    return b;
}

Band detail(int year, int month)
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    b.lines = 3;
    const int days = DaysInMonth(year, month);
    b.elements << field(QStringLiteral("lname")).at(QStringLiteral("name")).onLine(0)
               << field(QStringLiteral("oname")).at(QStringLiteral("name")).onLine(1)
               << field(QStringLiteral("edjuno")).at(QStringLiteral("name")).onLine(2);
    for (int m = 1; m <= 3; ++m) {
        b.elements
            << field(QStringLiteral("ncet%1name").arg(m)).at(QStringLiteral("meal")).onLine(m - 1);
        for (int d = 1; d <= 31; ++d) {
            QColor colour = Qt::black;
            if (d <= days) {
                // Same weekend colouring as the column header, so each flag matches its day
                // heading; days past the month stay black.
                const int dow = QDate(year, month, d).dayOfWeek() % 7;
                colour = dow == 0 ? QColor(Qt::red) : dow == 6 ? QColor(Qt::blue) : colour;
            }
            b.elements << expression(dayFlag(m, d))
                              .named(QStringLiteral("calc%1_%2").arg(m).arg(d))
                              .at(dayColumn(d))
                              .onLine(m - 1)
                              .centre()
                              .coloured(colour);
        }
        // Per meal: the count of '1' flags, the unit price edupr and the amount edkumk, with zero
        // amounts shown blank by maskAmountBlankZero.
        b.elements << expression(mealCount(m))
                          .named(QStringLiteral("calcsumcnt%1").arg(m))
                          .at(QStringLiteral("cnt"))
                          .onLine(m - 1)
                   << field(QStringLiteral("edupr%1").arg(m), maskAmountBlankZero)
                          .at(QStringLiteral("upr"))
                          .onLine(m - 1)
                   << field(QStringLiteral("edkumk%1").arg(m), maskAmountBlankZero)
                          .named(QStringLiteral("edkumk%1").arg(m))
                          .at(QStringLiteral("kumk"))
                          .onLine(m - 1);
    }
    b.elements << expression(
                      [](const BandContext &c) {
                          Decimal t;
                          for (int k = 1; k <= 5; ++k)
                              t += c.number(QStringLiteral("edkumk%1").arg(k));
                          return QVariant::fromValue(t);
                      },
                      maskAmount)
                      .named(QStringLiteral("calckumktot"))
                      .at(QStringLiteral("rem"))
                      .onLine(0)
               << field(QStringLiteral("edbigo")).at(QStringLiteral("rem")).onLine(1, 2);
    return b;
}

Band summary()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    b.lines = 6;
    // param wraps a report parameter as an expression, so the summary shows values handed over by
    // the window rather than anything summed over the rows.
    auto param = [](const QString &name, const QString &mask = QString()) {
        return expression([name](const BandContext &c) { return c.param(name); }, mask);
    };
    // Line 0: the subtotal; line 1: the titles of the extra costs; 2-4: 회식, 간식, 식대; 5: 합계.
    b.elements << label(QStringLiteral("소계")).at(QStringLiteral("name")).onLine(0).filled(silver)
               << label(QStringLiteral("인원")).at(QStringLiteral("meal")).onLine(0)
               << param(paramWorkers).named(QStringLiteral("aggcnt")).at(dayColumn(1), 2).onLine(0)
               << param(paramKumk, maskAmount)
                      .named(QStringLiteral("emkumk"))
                      .at(dayColumn(3), 4)
                      .onLine(0)
               << param(paramVat, QStringLiteral("###,###,###,##0.#"))
                      .named(QStringLiteral("emvat"))
                      .at(dayColumn(7), 4)
                      .onLine(0);
    // The eight titles each span four day columns starting at 1 + c*4, that is d1, d5 and so on up
    // to d29 for 비고 at c = 7.
    const QStringList titles{QStringLiteral("식당"),     QStringLiteral("부가세"),
                             QStringLiteral("법인카드"), QStringLiteral("개인카드"),
                             QStringLiteral("현금"),     QStringLiteral("금액계"),
                             QStringLiteral("부가세계"), QStringLiteral("비고")};
    for (int c = 0; c < titles.size(); ++c)
        b.elements << label(titles[c]).at(dayColumn(1 + c * 4), 4).onLine(1).filled(silver);
    const QStringList rows{QStringLiteral("회식"), QStringLiteral("간식"), QStringLiteral("식대")};
    for (int r = 0; r < 3; ++r) {
        b.elements << label(rows[r]).at(QStringLiteral("name")).onLine(2 + r);
        // The seven values of each row sit under the first seven titles, keyed as arguments()
        // wrote them; the row's remark xr<r> takes three columns from d29, under 비고.
        for (int c = 0; c < 7; ++c)
            b.elements << param(extraParam(r, c), maskAmountBlankZero)
                              .named(QStringLiteral("qrlExtra%1%2").arg(r + 1).arg(c + 1))
                              .at(dayColumn(1 + c * 4), 4)
                              .onLine(2 + r);
        b.elements << param(QStringLiteral("xr%1").arg(r)).at(dayColumn(29), 3).onLine(2 + r);
    }
    // The grand total and its VAT start at d21 and d25, the columns of the 금액계 and 부가세계 titles (c
    // = 5 and 6).
    b.elements << label(QStringLiteral("합계")).at(QStringLiteral("name")).onLine(5).filled(silver)
               << param(paramTotal, maskAmount)
                      .named(QStringLiteral("qrlTotal"))
                      .at(dayColumn(21), 4)
                      .onLine(5)
               << param(paramTotalVat, QStringLiteral("###,###,###,##0.#"))
                      .named(QStringLiteral("qrlTotalVat"))
                      .at(dayColumn(25), 4)
                      .onLine(5);
    return b;
}

} // namespace

ReportArguments GMQ41011Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    // The site is shown as "[code] name", e.g. code A1 and name X give "[A1] X".
    a.params.insert(paramSite, u'[' + siteCode + QStringLiteral("] ") + siteName);
    a.params.insert(paramCrew, crewName);
    a.params.insert(paramRest, restaurantName);
    // Year and month also drive create, which uses them for the day count and weekday colours of
    // the day columns.
    a.params.insert(paramYear, year);
    a.params.insert(paramMonth, month);
    a.params.insert(paramWorkers, workers);
    // Decimal amounts are wrapped with QVariant::fromValue; the 3 by 7 extra grid goes under
    // extraParam keys, and each row's remark goes under xr0 to xr2.
    a.params.insert(paramKumk, QVariant::fromValue(emkumk));
    a.params.insert(paramVat, QVariant::fromValue(emvat));
    a.params.insert(paramTotal, QVariant::fromValue(total));
    a.params.insert(paramTotalVat, QVariant::fromValue(totalVat));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 7; ++c)
            a.params.insert(extraParam(r, c), QVariant::fromValue(extra[r][c]));
        a.params.insert(QStringLiteral("xr%1").arg(r), extraRemark[r]);
    }
    return a;
}

QString TfrmGMQ41011::title(int year, int month)
{
    // For example, 2026 and 3 give "2026년 03월 식대명세".
    return QString::number(year) + QStringLiteral("년 ") + twoDigits(month) +
           QStringLiteral("월 식대명세");
}

ReportLayout TfrmGMQ41011::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ41011");
    L.title = QStringLiteral("식대명세표");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Landscape;
    L.bind(arguments);
    // Column order from left to right is name, meal, d1 to d31, then cnt, upr, kumk and rem; every
    // element above addresses one of these keys.
    QList<Column> columns{{QStringLiteral("name"), ColumnKind::Name},
                          {QStringLiteral("meal"), ColumnKind::Narrow}};
    // 31 day columns of one digit each must fit the landscape page with the names and amounts.
    for (int d = 1; d <= 31; ++d) {
        Column day(dayColumn(d), ColumnKind::Narrow);
        day.minWidth = 5.5;
        day.maxWidth = 6.5;
        columns << day;
    }
    columns << Column(QStringLiteral("cnt"), ColumnKind::Narrow)
            << Column(QStringLiteral("upr"), ColumnKind::Amount)
            << Column(QStringLiteral("kumk"), ColumnKind::Amount)
            << Column(QStringLiteral("rem"), ColumnKind::Amount);
    // One unnamed column set serves every band, since no band in this layout sets columnSet.
    L.columnSets = {{QString(), columns}};
    // Year and month come back from the params that arguments() inserted; the page header reads
    // the same arguments directly.
    const int year = arguments.params.value(paramYear).toInt();
    const int month = arguments.params.value(paramMonth).toInt();
    L.bands << pageHeader(arguments) << columnHeader(year, month) << detail(year, month)
            << summary();
    return L;
}

void registerMealReports(ReportRegistry &registry)
{
    // Registers the layout's code and class name with create as its factory.
    registry.add(TfrmGMQ41011::code, TfrmGMQ41011::className, &TfrmGMQ41011::create);
}

} // namespace qx::reports
