/*
 * Lays out the one-site input comparison: a page header with the site and manager, a seven-line
 * column header, one detail row per comparison line, and a remark footer. The column header mixes
 * fixed captions with figures taken from the window. GMQ61010Context::arguments stores the site
 * fields and the memo under fixed keys, and each header figure under "figure." plus its box name.
 * The figure() elements and the header lambdas read those same keys back while the layout prints.
 * create joins the bands and adds the group whose footer carries the remark.
 */
#include "GMQ61010.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

// Parameter keys shared by arguments() and the band expressions. A key changed on one side alone
// makes the other side read an absent value.
const QString paramSiteCode = QStringLiteral("site.code");
const QString paramSiteName = QStringLiteral("site.name");
const QString paramManager = QStringLiteral("site.manager");
const QString paramMemo = QStringLiteral("memo");
// Each figure key is this prefix plus the name given to figure(). For example, "tcdconkumk" is
// stored and read as "figure.tcdconkumk".
const QString figurePrefix = QStringLiteral("figure.");

// Ids of the twelve grid columns. The detail band also uses them as field names and element names.
const QString colName = QStringLiteral("isname");
const QString colCon = QStringLiteral("cdconkumk");
const QString colExe = QStringLiteral("cdexekumk");
const QString colERate = QStringLiteral("eperstr");
const QString colPre = QStringLiteral("prekumk");
const QString colPRate = QStringLiteral("pperstr");
const QString colCur = QStringLiteral("idkumkr");
const QString colMRate = QStringLiteral("mperstr");
const QString colTot = QStringLiteral("totkumk");
const QString colTRate = QStringLiteral("tperstr");
const QString colExeLeft = QStringLiteral("ejankumk");
const QString colConLeft = QStringLiteral("cjankumk");

// Builds a right-aligned header cell showing the parameter stored for name, named "qrl_" plus
// name. For example, figure("hijkumk") reads "figure.hijkumk" and is called qrl_hijkumk.
Element figure(const QString &name)
{
    return expression([name](const BandContext &c) { return c.param(figurePrefix + name); })
        .named(QStringLiteral("qrl_") + name)
        .aligned(Qt::AlignRight | Qt::AlignVCenter);
}

Band pageHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    b.decorate = true;
    b.elements << headerRow(label(QStringLiteral("현  장 : ")), 0, -13, 60)
               << headerRow(expression([](const BandContext &c) {
                                // The site prints as "[" + code + "] " + name, so code 101 with
                                // name X gives "[101] X".
                                return QVariant(u'[' + c.param(paramSiteCode).toString() +
                                                QStringLiteral("] ") +
                                                c.param(paramSiteName).toString());
                            }).named(QStringLiteral("qrlSite")),
                            62, -13, 330)
               << headerRow(expression([](const BandContext &c) {
                                return QVariant(QStringLiteral("현장소장 : ") +
                                                c.param(paramManager).toString());
                            }).named(QStringLiteral("qrlManager")),
                            400, -13, 200);
    return b;
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.lines = 7;
    // The header block: billing against the contract, then the input, then the progress rates.
    b.elements << label(QStringLiteral("구분")).at(colName).onLine(0)
               << label(QStringLiteral("계약금액")).at(colCon).onLine(0)
               << label(QStringLiteral("실행금액")).at(colExe).onLine(0)
               << label(QStringLiteral("실행율")).at(colERate).onLine(0)
               << label(QStringLiteral("전월누계기성")).at(colPre, 2).onLine(0)
               << label(QStringLiteral("당월기성")).at(colCur, 2).onLine(0)
               << label(QStringLiteral("기성합계")).at(colTot, 2).onLine(0)
               << label(QStringLiteral("잔여기성")).at(colExeLeft).onLine(0)
               << label(QStringLiteral("요율")).at(colConLeft).onLine(0)
               << label(QStringLiteral("금액")).at(colName).onLine(1)
               << figure(QStringLiteral("tcdconkumk")).at(colCon).onLine(1)
               << figure(QStringLiteral("tcdexekumk")).at(colExe).onLine(1)
               << figure(QStringLiteral("calcaggexestr")).at(colERate).onLine(1)
               << figure(QStringLiteral("hprekumk")).at(colPre).onLine(1)
               << figure(QStringLiteral("calcdpperstr")).at(colPRate).onLine(1)
               << figure(QStringLiteral("hijkumk")).at(colCur).onLine(1)
               << figure(QStringLiteral("calcdnpperstr")).at(colMRate).onLine(1)
               << figure(QStringLiteral("hsumkumk")).at(colTot).onLine(1)
               << figure(QStringLiteral("calcdnspperstr")).at(colTRate).onLine(1)
               << figure(QStringLiteral("jandemkumk")).at(colExeLeft).onLine(1)
               << figure(QStringLiteral("calcjperstr")).at(colConLeft).onLine(1)
               << label(QStringLiteral("투입금액")).at(colName).onLine(2)
               << label(QStringLiteral("전월까지투입")).at(colPre, 2).onLine(2)
               << label(QStringLiteral("당월투입")).at(colCur, 2).onLine(2)
               << label(QStringLiteral("투입합계")).at(colTot, 2).onLine(2)
               << label(QStringLiteral("기성 - 투입")).at(colExeLeft).onLine(2)
               << label(QStringLiteral("요율")).at(colConLeft).onLine(2)
               << label(QStringLiteral("금액")).at(colName).onLine(3)
               << figure(QStringLiteral("tprekumk")).at(colPre).onLine(3)
               << figure(QStringLiteral("calcaggpperstr")).at(colPRate).onLine(3)
               << figure(QStringLiteral("tidkumkr")).at(colCur).onLine(3)
               << figure(QStringLiteral("calcaggmperstr")).at(colMRate).onLine(3)
               << figure(QStringLiteral("calcsumsum")).at(colTot).onLine(3)
               << figure(QStringLiteral("calcaggtperstr")).at(colTRate).onLine(3)
               << figure(QStringLiteral("demexinkumk")).at(colExeLeft).onLine(3)
               << figure(QStringLiteral("calcdiperstr")).at(colConLeft).onLine(3)
               << label(QStringLiteral("노무비공정율")).at(colName).onLine(4)
               << figure(QStringLiteral("imsn1")).at(colCon).onLine(4)
               << label(QStringLiteral("자재공정율")).at(colExe).onLine(4)
               << figure(QStringLiteral("imsn2")).at(colERate, 2).onLine(4)
               << label(QStringLiteral("공정율합계")).at(colPRate, 2).onLine(4)
               << figure(QStringLiteral("calcsum")).at(colMRate, 2).onLine(4)
               // The column titles of the comparison.
               << label(QStringLiteral("품명")).at(colName).onLine(5, 2)
               << label(QStringLiteral("계약금액")).at(colCon).onLine(5, 2)
               << label(QStringLiteral("실행금액")).at(colExe).onLine(5)
               << label(QStringLiteral("계약대비")).at(colERate).onLine(5, 2)
               << label(QStringLiteral("전월까지 투입")).at(colPre).onLine(5)
               << label(QStringLiteral("실행대비")).at(colPRate).onLine(5, 2)
               << label(QStringLiteral("당월투입")).at(colCur).onLine(5)
               << label(QStringLiteral("실행대비")).at(colMRate).onLine(5, 2)
               << label(QStringLiteral("누계투입")).at(colTot).onLine(5)
               << label(QStringLiteral("실행대비")).at(colTRate).onLine(5, 2)
               << label(QStringLiteral("실행잔액")).at(colExeLeft).onLine(5, 2)
               << label(QStringLiteral("계약잔액")).at(colConLeft).onLine(5, 2)
               << label(QStringLiteral("금액")).at(colExe).onLine(6)
               << label(QStringLiteral("투입금액")).at(colPre).onLine(6)
               << label(QStringLiteral("투입금액")).at(colCur).onLine(6)
               << label(QStringLiteral("금액")).at(colTot).onLine(6);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // Subtotal, change and total rows (idiscode "ZZZ") print silver; item rows white.
    b.shadeWhen(fieldStartsWith(QStringLiteral("idiscode"), QStringLiteral("Z")),
                QColor(0xC0, 0xC0, 0xC0));
    // The name column prints unmasked, the seven amount columns use maskAmountBlankZero, and the
    // four rate columns (below) have no mask, only right alignment.
    b.elements << field(colName).named(colName).at(colName);
    for (const QString &amount : {colCon, colExe, colPre, colCur, colTot, colExeLeft, colConLeft})
        b.elements << field(amount, maskAmountBlankZero).named(amount).at(amount);
    for (const QString &rate : {colERate, colPRate, colMRate, colTRate})
        b.elements << field(rate).named(rate).at(rate).aligned(Qt::AlignRight | Qt::AlignVCenter);
    return b;
}

Band memoBand()
{
    // Footer of QRGroupMemo, which create() keys on idscode, so it prints after the rows of each
    // site code. Every such footer shows the same memo parameter.
    Band b(QStringLiteral("QRBand2"), BandKind::GroupFooter);
    b.group = QStringLiteral("QRGroupMemo");
    b.fillingPage();
    // The remark starts at cdconkumk and spans eleven columns, through cjankumk. With the label
    // under isname, the band covers all twelve columns.
    b.elements << label(QStringLiteral("비   고")).at(colName)
               << memoOf([](const BandContext &c) { return c.param(paramMemo); })
                      .named(QStringLiteral("gimmemo1"))
                      .at(colCon, 11);
    return b;
}

} // namespace

// Stores each figure under figurePrefix plus its key, the form figure() reads back.
ReportArguments GMQ61010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    a.params.insert(paramSiteCode, siteCode);
    a.params.insert(paramSiteName, siteName);
    a.params.insert(paramManager, manager);
    a.params.insert(paramMemo, memo);
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        a.params.insert(figurePrefix + it.key(), it.value());
    return a;
}

QString TfrmGMQ61010::title(int year, int month)
{
    // The month is padded to two digits, so 3 gives "03" and 10 gives "10", followed by "월 " and
    // the report name.
    return QString::number(year) + QStringLiteral("년 ") +
           QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')) +
           QStringLiteral("월 현장별 투입금액 대비표");
}

ReportLayout TfrmGMQ61010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ61010");
    L.title = defaultTitle;
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.bind(arguments);

    // One unnamed column set in print order across the page: the name, each amount followed by its
    // rate, and the two balances last.
    L.columnSets = {{QString(),
                     {{colName, ColumnKind::Name},
                      {colCon, ColumnKind::Amount},
                      {colExe, ColumnKind::Amount},
                      {colERate, ColumnKind::Rate},
                      {colPre, ColumnKind::Amount},
                      {colPRate, ColumnKind::Rate},
                      {colCur, ColumnKind::Amount},
                      {colMRate, ColumnKind::Rate},
                      {colTot, ColumnKind::Amount},
                      {colTRate, ColumnKind::Rate},
                      {colExeLeft, ColumnKind::Amount},
                      {colConLeft, ColumnKind::Amount}}}};
    // Twelve columns across A4 portrait: a half point smaller than the default floor keeps
    // them on one page.
    L.columnSets.first().smallestFont = 6.5;
    // The order of the bands is the print order. QRBand2 is referred to by name from the group
    // below, so the two names must match.
    L.bands << pageHeader() << columnHeader() << detail() << memoBand();

    // One site a report: the remark closes it.
    Group memo;
    memo.name = QStringLiteral("QRGroupMemo");
    // A change of idscode ends the group and prints its footer. With the rows of one site, the
    // remark prints once, after the last row.
    memo.keyField = QStringLiteral("idscode");
    memo.footer = QStringLiteral("QRBand2");
    L.groups << memo;
    return L;
}

void registerBillingReports(ReportRegistry &registry)
{
    // Registers the one report under its code and class name, with create as its factory.
    registry.add(TfrmGMQ61010::code, TfrmGMQ61010::className, &TfrmGMQ61010::create);
}

} // namespace qx::reports
