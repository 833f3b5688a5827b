/*
 * Builds the labour-claim layout of one site and month: a page header with the site block, a
 * one-line column header and a detail band over the claim rows. GMQ21010Context::arguments stores
 * the header figures under the param keys below, and create binds them together with the rows. The
 * header's value functions read those params back when a page prints. Header figures pass through
 * as text already formatted, while the detail amounts are masked here.
 */
#include "GMQ21010.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

// Keys written by GMQ21010Context::arguments and read back by the header's value functions; both
// sides must use the same constant.
const QString pSiteCode = QStringLiteral("site.code");
const QString pSiteName = QStringLiteral("site.name");
const QString pStart = QStringLiteral("site.start");
const QString pEnd = QStringLiteral("site.end");
const QString pManager = QStringLiteral("site.manager");
const QString pRate = QStringLiteral("rate");
const QString pContract = QStringLiteral("contract");
const QString pAggee = QStringLiteral("aggee");
const QString pAggsum = QStringLiteral("aggsum");
const QString pExeJan = QStringLiteral("calcexejan");
const QString pRatePer = QStringLiteral("calcrateper");

// Column ids shared by header labels and detail fields through at(); they are not data fields.
const QString colName1 = QStringLiteral("name1");
const QString colName2 = QStringLiteral("name2");
const QString colExe = QStringLiteral("exe");
const QString colSpent = QStringLiteral("spent");
const QString colPrev = QStringLiteral("prev");
const QString colNow = QStringLiteral("now");
const QString colSum = QStringLiteral("sum");
const QString colRemark = QStringLiteral("bigo");

// "yyyymmdd" as "yyyy.mm.dd"; a short or empty text as it is.
QString dotted(const QString &ymd)
{
    // A text shorter than eight characters is returned untouched. A longer one keeps only its
    // first eight, split 4-2-2, so "12345678" becomes "1234.56.78".
    if (ymd.size() < 8)
        return ymd;
    return ymd.left(4) + u'.' + ymd.mid(4, 2) + u'.' + ymd.mid(6, 2);
}

// A plain label placed by headerRow at x, y and width in pixels.
Element caption(const QString &text, qreal x, qreal y, qreal w)
{
    return headerRow(label(text), x, y, w);
}

// A one-line header value, 13 px high, computed by fn at print time. It is anchored to the band's
// bottom, so its negative y counts up from there in 13 px rows.
Element value(const QString &name, qreal x, qreal y, qreal w, ValueFunction fn,
              Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop)
{
    return expression(std::move(fn))
        .named(name)
        .placePx(x, y, w, 13)
        .anchoredBottom()
        .aligned(a)
        .wrapping(false);
}

// Prints a param as plain text with no mask, which suits the amounts handed in already formatted.
ValueFunction param(const QString &name)
{
    return [name](const BandContext &c) { return QVariant(c.param(name).toString()); };
}

// The site block sits on the four bottom rows of the header, left of the print date and page
// number of the decoration, and stays there when the approval boxes make the header grow.
Band pageHeader()
{
    // The four rows sit at y −52, −39, −26 and −13: the top row holds only the site, and the rows
    // below hold two or three pairs each.
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(120));
    b.decorate = true;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    b.elements << caption(QStringLiteral("현장명"), 0, -52, 50)
               << value(QStringLiteral("qrlSite"), 52, -52, 420,
                        [](const BandContext &c) {
                            // The site prints as "[code] name".
                            return QVariant(u'[' + c.param(pSiteCode).toString() +
                                            QStringLiteral("] ") + c.param(pSiteName).toString());
                        })
               << caption(QStringLiteral("공사기간"), 0, -39, 50)
               << value(QStringLiteral("qrlPeriod"), 52, -39, 150,
                        [](const BandContext &c) {
                            // The period prints as start~end, each part dotted when it has at
                            // least eight characters.
                            return QVariant(dotted(c.param(pStart).toString()) + u'~' +
                                            dotted(c.param(pEnd).toString()));
                        })
               << caption(QStringLiteral("현장소장"), 210, -39, 50)
               << value(QStringLiteral("qrlManager"), 262, -39, 90, param(pManager))
               << value(QStringLiteral("qrlRate"), 352, -39, 70,
                        [](const BandContext &c) {
                            // The typed rate is wrapped as "(rate%)" and placed right after the
                            // manager.
                            return QVariant(u'(' + c.param(pRate).toString() +
                                            QStringLiteral("%)"));
                        })
               << caption(QStringLiteral("계약금액"), 0, -26, 50)
               << value(QStringLiteral("qrlContract"), 52, -26, 95, param(pContract), right)
               << caption(QStringLiteral("실행금액"), 160, -26, 50)
               << value(QStringLiteral("qrlAggee"), 212, -26, 95, param(pAggee), right)
               << caption(QStringLiteral("투입금액"), 0, -13, 50)
               << value(QStringLiteral("qrlAggsum"), 52, -13, 95, param(pAggsum), right)
               << caption(QStringLiteral("실행잔액"), 160, -13, 50)
               << value(QStringLiteral("qrlExeJan"), 212, -13, 95, param(pExeJan), right)
               << value(QStringLiteral("qrlRatePer"), 312, -13, 60, param(pRatePer), right);
    return b;
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.elements << label(QStringLiteral("공종명")).at(colName1)
               << label(QStringLiteral("세부공종")).at(colName2)
               << label(QStringLiteral("실행금액")).at(colExe)
               << label(QStringLiteral("집행금액")).at(colSpent)
               << label(QStringLiteral("전회기성누계")).at(colPrev)
               << label(QStringLiteral("금회기성")).at(colNow)
               << label(QStringLiteral("기성누계")).at(colSum)
               << label(QStringLiteral("비고")).at(colRemark);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // Subtotal and total rows ("ZZZZ") print silver in every cell; the next line is white again.
    b.shadeWhen(fieldStartsWith(QStringLiteral("ndbcode"), QStringLiteral("Z")),
                QColor(0xC0, 0xC0, 0xC0));
    b.elements
        << field(QStringLiteral("name1")).named(QStringLiteral("name1")).at(colName1)
        << field(QStringLiteral("name2")).named(QStringLiteral("name2")).at(colName2)
        << field(QStringLiteral("neekumk"), maskAmount).named(QStringLiteral("neekumk")).at(colExe)
        << field(QStringLiteral("neakumk"), maskAmount)
               .named(QStringLiteral("neakumk"))
               .at(colSpent)
        << field(QStringLiteral("prekumk"), maskAmount).named(QStringLiteral("prekumk")).at(colPrev)
        << field(QStringLiteral("ndkumk"), maskAmount).named(QStringLiteral("ndkumk")).at(colNow)
        << field(QStringLiteral("calcsum"), maskAmount)
               .named(QStringLiteral("qrdCalcsum"))
               .at(colSum)
               .colouredWhen(
                   [](const BandContext &c) {
                       // Checked only when incagubn is not the text "0". The cell turns red when
                       // neekumk minus calcsum is below a default Decimal; for example, neekumk
                       // 1,000 with calcsum 1,200 gives −200.
                       return c.text(QStringLiteral("incagubn")) != QStringLiteral("0") &&
                              c.number(QStringLiteral("neekumk")) -
                                      c.number(QStringLiteral("calcsum")) <
                                  Decimal();
                   },
                   Qt::red)
        << field(QStringLiteral("ndbigo")).named(QStringLiteral("ndbigo")).at(colRemark);
    // The white fill is set once all eight cells are added, so each of them, qrdCalcsum included,
    // gets it.
    for (Element &e : b.elements)
        e.filled(Qt::white);
    return b;
}

} // namespace

// Puts each context field under its param key and the rows in as data; create needs these
// arguments for the header block to print.
ReportArguments GMQ21010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    a.params.insert(pSiteCode, siteCode);
    a.params.insert(pSiteName, siteName);
    a.params.insert(pStart, startDate);
    a.params.insert(pEnd, endDate);
    a.params.insert(pManager, manager);
    a.params.insert(pRate, rate);
    a.params.insert(pContract, contract);
    a.params.insert(pAggee, aggee);
    a.params.insert(pAggsum, aggsum);
    a.params.insert(pExeJan, exeJan);
    a.params.insert(pRatePer, ratePer);
    return a;
}

ReportLayout TfrmGMQ21010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ21010");
    L.title = title;
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.bind(arguments);
    // One unnamed column set: two name columns, five amount columns and the remark, in the order
    // the header and detail bands use.
    L.columnSets = {{QString(),
                     {{colName1, ColumnKind::Name},
                      {colName2, ColumnKind::Name},
                      {colExe, ColumnKind::Amount},
                      {colSpent, ColumnKind::Amount},
                      {colPrev, ColumnKind::Amount},
                      {colNow, ColumnKind::Amount},
                      {colSum, ColumnKind::Amount},
                      {colRemark, ColumnKind::Text}}}};
    // No group or totals band: the subtotal and total rows arrive in the data and are only shaded
    // by the detail band.
    L.bands << pageHeader() << columnHeader() << detail();
    return L;
}

} // namespace qx::reports
