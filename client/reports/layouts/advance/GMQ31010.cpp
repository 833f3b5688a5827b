/*
 * Builds the monthly advance-fund cash book layout and the arguments it prints from. The window
 * fills a GMQ31010Context, and its arguments() packs the rows into the data and the site, month,
 * brought-forward amount and filtered flag into parameters. create() reads the filtered flag back
 * to choose between balance cells and blanks, then lays out five bands. Every line's receipt comes
 * from received() in the detail, the summary and the running balance alike, so the printed 입금
 * cells, their total and the balance agree. insertSiteMonth and siteMonthPageHeader are also used
 * by the statement layouts.
 */
#include "GMQ31010.h"

#include "CommonProcs.h"
#include "HeaderDecoration.h"
#include "ReportFormat.h"

namespace qx::reports {

namespace {

// Parameter keys are written by insertSiteMonth and arguments() and read back by the band
// expressions, so both sides must use the same names.
const QString paramSiteCode = QStringLiteral("site.code");
const QString paramSiteName = QStringLiteral("site.name");
const QString paramPeriodFrom = QStringLiteral("period.from");
const QString paramPeriodTo = QStringLiteral("period.to");
// The balance brought forward: the brought-forward cell shows it, and the running balance starts
// from it.
const QString paramBroughtForward = QStringLiteral("preKumk");
const QString paramFiltered = QStringLiteral("filtered");

// Column keys: create() gives each one its kind in the column set, and every element is placed by
// one of them.
const QString colDate = QStringLiteral("date");
const QString colItem = QStringLiteral("item");
const QString colDescription = QStringLiteral("desc");
const QString colIn = QStringLiteral("in");
const QString colOut = QStringLiteral("out");
const QString colBalance = QStringLiteral("bal");
const QString colRemark = QStringLiteral("rem");

// Pads with zeros to two digits: 3 gives "03" and 12 stays "12"; a three-digit number is not cut.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

// A corporate-card payment is booked as a payment and, through dkinput2, as a receipt of the
// same amount, so it leaves the site's cash unchanged. The window's record set carries dkinput2;
// a source without it is read from the payment kind.
Decimal cardReceipt(const BandContext &c)
{
    // The window's own field wins whenever the source has it, even when its value is zero; the
    // payment kind is consulted only when the field is absent.
    if (c.hasField(QStringLiteral("dkinput2")))
        return c.number(QStringLiteral("dkinput2"));
    // Without dkinput2, a row of kind "2" counts its whole payment as a receipt. With dkinput 0
    // and dkoutpt 50,000, the receipt is 50,000 and the balance moves by 0 + 50,000 − 50,000 = 0.
    if (c.text(QStringLiteral("dkgubun")).trimmed() == u"2")
        return c.number(QStringLiteral("dkoutpt"));
    return Decimal();
}

// What the 입금 column shows: the cash received and the corporate-card payments booked as
// receipts, so that 이월 + 입금 - 출금 is the balance printed on paper.
QVariant received(const BandContext &c)
{
    // Example: dkinput 10,000 and dkinput2 40,000 print 50,000 in the 입금 cell.
    return QVariant::fromValue(c.number(QStringLiteral("dkinput")) + cardReceipt(c));
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.elements << label(QStringLiteral("날짜")).at(colDate)
               << label(QStringLiteral("항목")).at(colItem)
               << label(QStringLiteral("사용내역")).at(colDescription)
               << label(QStringLiteral("입금")).at(colIn)
               << label(QStringLiteral("출금")).at(colOut)
               << label(QStringLiteral("잔액")).at(colBalance)
               << label(QStringLiteral("비고")).at(colRemark);
    return b;
}

// A list filtered to some kinds of payment is not the fund: it prints without a balance.
Band broughtForward(bool filtered)
{
    Band b(QStringLiteral("QRGroup1"), BandKind::GroupHeader);
    // The caption spans the three columns from date to description; the receipt and payment cells
    // stay blank on this line.
    b.elements << label(QStringLiteral("이월금액")).at(colDate, 3) << label(QString()).at(colIn)
               << label(QString()).at(colOut)
               << expression(
                      [filtered](const BandContext &c) {
                          // When the list is filtered, the empty QVariant leaves the amount cell
                          // blank.
                          return filtered ? QVariant() : c.param(paramBroughtForward);
                      },
                      maskAmount)
                      .named(QStringLiteral("qrlPreKumk"))
                      .at(colBalance)
               << label(QString()).at(colRemark);
    return b;
}

Band detail(bool filtered)
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // The 입금 cell is computed by received() rather than read from a field, so card payments show
    // here as receipts.
    b.elements << field(QStringLiteral("DKDATE"), maskDate).at(colDate)
               << field(QStringLiteral("IANAME")).at(colItem)
               << field(QStringLiteral("DKJUKYO")).at(colDescription)
               << expression(received, maskAmount).named(QStringLiteral("dkinput")).at(colIn)
               << field(QStringLiteral("DKOUTPT"), maskAmount).at(colOut)
               << (filtered ? label(QString())
                            : runningTotal(QStringLiteral("balance"), maskAmount))
                      .named(QStringLiteral("qrlBalance"))
                      .at(colBalance)
               << field(QStringLiteral("DKREM")).at(colRemark);
    return b;
}

Band summary()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    // The receipts total sums received() line by line, the same figure as each 입금 cell. The
    // payments total sums the plain dkoutpt field.
    b.elements << label(QStringLiteral("합   계")).at(colDate, 3)
               << sumOf(received, maskAmountShort).named(QStringLiteral("qrsInput")).at(colIn)
               << sum(QStringLiteral("dkoutpt"), maskAmountShort)
                      .named(QStringLiteral("qrsOutput"))
                      .at(colOut)
               << label(QString()).at(colBalance) << label(QString()).at(colRemark);
    return b;
}

} // namespace

void insertSiteMonth(ReportArguments &a, const QString &siteCode, const QString &siteName, int year,
                     int month)
{
    // Example: year 2024 and month 3 give "202403", so the period runs from "20240301" to
    // "20240331" when DaysInMonth gives 31. A year under four digits is padded with leading zeros.
    const QString yyyymm = QString::number(year).rightJustified(4, u'0') + twoDigits(month);
    a.params.insert(paramSiteCode, siteCode);
    a.params.insert(paramSiteName, siteName);
    a.params.insert(paramPeriodFrom, yyyymm + QStringLiteral("01"));
    a.params.insert(paramPeriodTo, yyyymm + twoDigits(DaysInMonth(year, month)));
}

Band siteMonthPageHeader()
{
    // The band is 90 pixels high, converted to millimetres; setting decorate makes it carry the
    // decoration.
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    b.decorate = true;
    // The site and period sit on the two bottom rows, level with the print date and page number
    // of the decoration, and stay there when the approval boxes make the band grow.
    auto caption = [](const QString &text, qreal top) {
        // Captions start at 0 and are 44 wide; values start at 46 and are 360 wide, so a caption
        // and its value share one row.
        return headerRow(label(text), 0, top, 44);
    };
    auto value = [](const QString &name, qreal top, ValueFunction fn) {
        return headerRow(expression(std::move(fn)).named(name), 46, top, 360);
    };
    b.elements << caption(QStringLiteral("현 장:"), -26)
               << value(QStringLiteral("qrlSite"), -26,
                        [](const BandContext &c) {
                            // Example: code "A100" and name "본사" print "[A100] 본사".
                            return QVariant(u'[' + c.param(paramSiteCode).toString() +
                                            QStringLiteral("] ") +
                                            c.param(paramSiteName).toString());
                        })
               << caption(QStringLiteral("기 간:"), -13)
               << value(QStringLiteral("qrlPeriod"), -13, [](const BandContext &c) {
                      // Both ends are the yyyyMMdd strings from insertSiteMonth, reformatted by
                      // dottedDate.
                      return QVariant(dottedDate(c.param(paramPeriodFrom).toString()) +
                                      QStringLiteral(" ~ ") +
                                      dottedDate(c.param(paramPeriodTo).toString()));
                  });
    return b;
}

ReportArguments GMQ31010Context::arguments() const
{
    ReportArguments a;
    a.data = lines;
    insertSiteMonth(a, siteCode, siteName, year, month);
    // Stored as a Decimal inside a QVariant, and read back unchanged by the brought-forward cell
    // and by the start of the running balance.
    a.params.insert(paramBroughtForward, QVariant::fromValue(broughtForward));
    a.params.insert(paramFiltered, filtered);
    return a;
}

QString TfrmGMQ31010::title(int year, int month)
{
    return QString::number(year) + QStringLiteral("년 ") + twoDigits(month) +
           QStringLiteral("월 전도금 출납관리");
}

ReportLayout TfrmGMQ31010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ31010");
    L.title = QStringLiteral("전도금 출납관리");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.bind(arguments);

    L.columnSets = {{QString(),
                     {{colDate, ColumnKind::Date},
                      {colItem, ColumnKind::Name},
                      {colDescription, ColumnKind::Text, 2.5},
                      {colIn, ColumnKind::Amount},
                      {colOut, ColumnKind::Amount},
                      {colBalance, ColumnKind::Amount},
                      {colRemark, ColumnKind::Text, 1.2}}}};

    // A missing flag reads as false, so arguments without it print the full cash book with
    // balances.
    const bool filtered = arguments.params.value(paramFiltered).toBool();
    // Both flag-dependent bands get the same flag, so the brought-forward amount and the balance
    // column are blanked together.
    L.bands << siteMonthPageHeader() << columnHeader() << broughtForward(filtered)
            << detail(filtered) << summary();

    // The brought-forward line prints once, before the first line.
    Group once;
    // The group's name and header both match the brought-forward band's name, QRGroup1, and the
    // group has no key field.
    once.name = QStringLiteral("QRGroup1");
    once.header = QStringLiteral("QRGroup1");
    L.groups << once;

    // The balance after each line; the engine starts it again on every run.
    L.runningTotals << RunningTotal{
        QStringLiteral("balance"),
        [](const BandContext &c) { return c.param(paramBroughtForward); },
        [](const BandContext &c) {
            // Each step adds received() and subtracts dkoutpt, starting from the brought-forward
            // parameter. Example: brought forward 1,000,000; a line receiving 200,000 gives
            // 1,200,000; a following payment of 300,000 gives 900,000.
            return QVariant::fromValue(c.number(QStringLiteral("dkinput")) + cardReceipt(c) -
                                       c.number(QStringLiteral("dkoutpt")));
        },
        QStringLiteral("DetailBand1")};
    return L;
}

void registerAdvanceReports(ReportRegistry &registry)
{
    // Keeps create() as the factory for this code and class name.
    registry.add(TfrmGMQ31010::code, TfrmGMQ31010::className, &TfrmGMQ31010::create);
}

} // namespace qx::reports
