/*
 * Builds the A4 portrait bank-account transfer list for one site. GMQ43010Context::arguments
 * passes the rows as data and the site code and name as params, which the page header reads back.
 * create declares one eight-column set and stacks the header, column header, detail, group footer
 * and summary bands. It also adds the group QRGroup1, keyed on grp, whose footer band prints a
 * subtotal of noimtot for each group. The summary closes the list with the total of noimtot over
 * all rows.
 */
#include "GMQ43010.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

const QString paramSiteCode = QStringLiteral("site.code");
const QString paramSiteName = QStringLiteral("site.name");

const QString colNo = QStringLiteral("no");
const QString colName = QStringLiteral("name");
const QString colHolder = QStringLiteral("holder");
const QString colRelation = QStringLiteral("relation");
const QString colBank = QStringLiteral("bank");
const QString colAccount = QStringLiteral("account");
const QString colAmount = QStringLiteral("amount");
const QString colRemark = QStringLiteral("remark");

Band pageHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(80));
    b.decorate = true;
    b.elements << headerRow(label(QStringLiteral("현 장:")), 0, -13, 44)
               << headerRow(expression([](const BandContext &c) {
                                return QVariant(u'[' + c.param(paramSiteCode).toString() +
                                                QStringLiteral("] ") +
                                                c.param(paramSiteName).toString());
                            }).named(QStringLiteral("qrlSite")),
                            46, -13, 400);
    return b;
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.elements << label(QStringLiteral("번호")).at(colNo)
               << label(QStringLiteral("성명")).at(colName)
               << label(QStringLiteral("예금주")).at(colHolder)
               << label(QStringLiteral("관계")).at(colRelation)
               << label(QStringLiteral("은행명")).at(colBank)
               << label(QStringLiteral("계좌번호")).at(colAccount)
               << label(QStringLiteral("금액")).at(colAmount)
               << label(QStringLiteral("비고")).at(colRemark);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // The 번호 column prints the query's gpgubnname rather than rowNumber(), so its numbering comes
    // entirely from the data.
    b.elements << field(QStringLiteral("gpgubnname")).at(colNo).centre()
               << field(QStringLiteral("gpname")).at(colName)
               << field(QStringLiteral("gpbankname")).at(colHolder)
               << field(QStringLiteral("gprelation")).at(colRelation).centre()
               << field(QStringLiteral("gpbname")).at(colBank)
               << field(QStringLiteral("gpbankno")).at(colAccount)
               << field(QStringLiteral("noimtot"), maskAmountBlankZero)
                      .named(QStringLiteral("qrlAmount"))
                      .at(colAmount)
               << field(QStringLiteral("gpbigo")).at(colRemark);
    return b;
}

// This band's name, QRBand1, and its group, QRGroup1, must match the footer and the name given to
// the Group in create, or the subtotal loses its binding.
Band groupFooter()
{
    Band b(QStringLiteral("QRBand1"), BandKind::GroupFooter);
    b.group = QStringLiteral("QRGroup1");
    // The label spans the six columns from 번호 through 계좌번호, so the sum lands under 금액.
    b.elements << label(QStringLiteral("소   계")).at(colNo, 6)
               << sum(QStringLiteral("noimtot"), maskAmount)
                      .named(QStringLiteral("qrsGroup"))
                      .at(colAmount)
               << label(QString()).at(colRemark);
    return b;
}

Band summary()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    b.elements << label(QStringLiteral("합   계")).at(colNo, 6)
               << sum(QStringLiteral("noimtot"), maskAmount)
                      .named(QStringLiteral("qrsTotal"))
                      .at(colAmount)
               << label(QString()).at(colRemark);
    return b;
}

} // namespace

ReportArguments GMQ43010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    a.params.insert(paramSiteCode, siteCode);
    a.params.insert(paramSiteName, siteName);
    return a;
}

// The month is zero-padded to two digits, so title(12) gives "통장계좌번호(12월)" and title(3) gives
// "(03월)".
QString TfrmGMQ43010::title(int month)
{
    return QStringLiteral("통장계좌번호(") + QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')) +
           QStringLiteral("월)");
}

ReportLayout TfrmGMQ43010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ43010");
    L.title = QStringLiteral("통장계좌번호");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.bind(arguments);

    ColumnSet columns;
    columns.columns << Column(colNo, ColumnKind::Code) << Column(colName, ColumnKind::Name, 1.6)
                    << Column(colHolder, ColumnKind::Name, 1.3)
                    << Column(colRelation, ColumnKind::Narrow)
                    << Column(colBank, ColumnKind::Name, 1.3)
                    << Column(colAccount, ColumnKind::Text, 1.5)
                    << Column(colAmount, ColumnKind::Amount) << Column(colRemark, ColumnKind::Text);
    L.columnSets = {columns};
    // The footer band has to sit in L.bands as well as be named in groups.footer.
    L.bands << pageHeader() << columnHeader() << detail() << groupFooter() << summary();

    // Workers and the other payees, each with its subtotal; the group header is not printed.
    Group groups;
    groups.name = QStringLiteral("QRGroup1");
    // No header is set on the group, so each grp value produces only its footer band.
    groups.keyField = QStringLiteral("grp");
    groups.footer = QStringLiteral("QRBand1");
    L.groups << groups;
    return L;
}

void registerGmPayReports(ReportRegistry &registry)
{
    // Registers create under both the report code and the class name.
    registry.add(TfrmGMQ43010::code, TfrmGMQ43010::className, &TfrmGMQ43010::create);
}

} // namespace qx::reports
