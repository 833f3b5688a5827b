/*
 * Builds the partial-responsibility progress billing statement on A4 landscape in three sections,
 * each with its own column set: S1 for the one-row summary in the title band, S2 for the billing
 * lines and S3 for the execution lines. GMQ12010Context::arguments passes the site row as the main
 * data, the two line tables as named sources, and the window's preformatted totals as string
 * parameters. create ties each source to its detail band, header and footer through SubDetail
 * entries. The column header carries both section 2 and section 3 titles as tagged layers that
 * LayerSwitch entries swap once the execution header prints. The source names sBilling and
 * sExecution must agree between arguments and create.
 */
#include "GMQ12010.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

// Names of the two line sources; arguments() inserts the tables under these names, and the
// SubDetail entries in create refer to the same names.
const QString sBilling = QStringLiteral("cdsGmBuDem");
const QString sExecution = QStringLiteral("cdsGmBuExe");
// Quantity mask with up to two decimals.
const QString maskQty = QStringLiteral("###,###,###,##0.##");

ValueFunction param(const QString &name)
{
    // The window's totals arrive already formatted as text, so each value is shown as its
    // parameter's string, with no mask.
    return [name](const BandContext &c) { return QVariant(c.param(name).toString()); };
}

Band titleBand()
{
    Band b(QStringLiteral("QRBand1"), BandKind::Title);
    // Uses column set S1, columns t1 to t8: three name columns followed by five amount columns.
    b.columnSet = QStringLiteral("S1");
    b.lines = 3;
    b.elements << label(QStringLiteral("1. 부분책임 현황")).at(QStringLiteral("t1"), 8).onLine(0)
                      .left().withoutFrame();
    const QList<QPair<QString, QString>> captions{
        {QStringLiteral("t1"), QStringLiteral("현장명")},
        {QStringLiteral("t2"), QStringLiteral("책임자명")},
        {QStringLiteral("t3"), QStringLiteral("공종명")},
        {QStringLiteral("t4"), QStringLiteral("부분책임총금액")},
        {QStringLiteral("t5"), QStringLiteral("전회기성금액")},
        {QStringLiteral("t6"), QStringLiteral("금회기성금액")},
        {QStringLiteral("t7"), QStringLiteral("누계기성금액")},
        {QStringLiteral("t8"), QStringLiteral("실공사대비실지급차액")}};
    for (const auto &[col, text] : captions)
        b.elements << label(text).at(col).onLine(1).centre();
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("t1"), QStringLiteral("siteName")},
        {QStringLiteral("t2"), QStringLiteral("master")},
        {QStringLiteral("t3"), QStringLiteral("teamName")},
        {QStringLiteral("t4"), QStringLiteral("aggconsum")},
        {QStringLiteral("t5"), QStringLiteral("aggprekumk")},
        {QStringLiteral("t6"), QStringLiteral("aggkumk")},
        {QStringLiteral("t7"), QStringLiteral("calcaggsumupr")},
        {QStringLiteral("t8"), QStringLiteral("calcminus")}};
    int n = 0;
    for (const auto &[col, name] : fields) {
        // n is incremented before use, so the value labels are named qrlT1 to qrlT8 in caption
        // order; from the fourth on, the amounts, they are right-aligned.
        Element e =
            expression(param(name)).named(QStringLiteral("qrlT%1").arg(++n)).at(col).onLine(2);
        if (n > 3)
            e.right();
        b.elements << e;
    }
    return b;
}

// The titles of section 3 on three lines: the section, the groups, the amounts.
QList<Element> executionTitles(bool layer)
{
    // With layer set, each element is moved to column set S3 and tagged sec3, so it can sit in the
    // S2 column header as a second layer; without it, the elements stay in the set of the band
    // that holds them.
    auto tag = [layer](Element e) {
        if (layer)
            e.inSet(QStringLiteral("S3")).tagged(QStringLiteral("sec3"));
        return e;
    };
    return {tag(label(QStringLiteral("3. 기성집행현황")).at(QStringLiteral("cls"), 6).onLine(0)
                    .left().withoutFrame()),
            tag(label(QStringLiteral("구분")).at(QStringLiteral("cls")).onLine(1, 2)),
            tag(label(QStringLiteral("집행금액")).at(QStringLiteral("epre"), 3).onLine(1)),
            tag(label(QStringLiteral("전회금액")).at(QStringLiteral("epre")).onLine(2)),
            tag(label(QStringLiteral("금회금액")).at(QStringLiteral("enow")).onLine(2)),
            tag(label(QStringLiteral("누계금액")).at(QStringLiteral("esum")).onLine(2)),
            tag(label(QStringLiteral("내용")).at(QStringLiteral("cont")).onLine(1, 2)),
            tag(label(QStringLiteral("비고")).at(QStringLiteral("erem")).onLine(1, 2))};
}

Band columnHeader()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.columnSet = QStringLiteral("S2");
    b.lines = 3;
    // Every section 2 element is tagged sec2 so the layer switches can tell it from the section 3
    // titles added at the end.
    auto sec2 = [](Element e) { return e.tagged(QStringLiteral("sec2")); };
    b.elements << sec2(label(QStringLiteral("2. 공정현황")).at(QStringLiteral("gong"), 16)
                           .onLine(0).left().withoutFrame())
               << sec2(label(QStringLiteral("공종")).at(QStringLiteral("gong")).onLine(1, 2))
               << sec2(label(QStringLiteral("세부공정")).at(QStringLiteral("sub")).onLine(1, 2))
               << sec2(label(QStringLiteral("단위")).at(QStringLiteral("unit")).onLine(1, 2))
               << sec2(label(QStringLiteral("계약금액")).at(QStringLiteral("cqty"), 3).onLine(1))
               << sec2(label(QStringLiteral("전회기성")).at(QStringLiteral("pqty"), 3).onLine(1))
               << sec2(label(QStringLiteral("금회기성")).at(QStringLiteral("nqty"), 3).onLine(1))
               << sec2(label(QStringLiteral("누계기성")).at(QStringLiteral("sqty"), 3).onLine(1))
               << sec2(label(QStringLiteral("비고")).at(QStringLiteral("rem")).onLine(1, 2));
    const QList<QPair<QString, QString>> titles{
        {QStringLiteral("cqty"), QStringLiteral("수량")},
        {QStringLiteral("cupr"), QStringLiteral("단가")},
        {QStringLiteral("ckumk"), QStringLiteral("금액")},
        {QStringLiteral("pqty"), QStringLiteral("수량")},
        {QStringLiteral("pkumk"), QStringLiteral("금액")},
        {QStringLiteral("pper"), QStringLiteral("%")},
        {QStringLiteral("nqty"), QStringLiteral("수량")},
        {QStringLiteral("nkumk"), QStringLiteral("금액")},
        {QStringLiteral("nper"), QStringLiteral("%")},
        {QStringLiteral("sqty"), QStringLiteral("수량")},
        {QStringLiteral("skumk"), QStringLiteral("금액")},
        {QStringLiteral("sper"), QStringLiteral("%")}};
    for (const auto &[col, text] : titles)
        b.elements << sec2(label(text).at(col).onLine(2));
    // Adds section 3's titles as the tagged layer built by executionTitles(true).
    b.elements << executionTitles(true);
    return b;
}

Band billing()
{
    Band b(QStringLiteral("QRSubDetail1"), BandKind::SubDetail);
    b.columnSet = QStringLiteral("S2");
    // One line per row of cdsGmBuDem; quantities use maskQty, amounts use maskAmount, and the
    // three percentage fields are shown unmasked and right-aligned.
    b.elements << field(QStringLiteral("suname2")).at(QStringLiteral("gong"))
               << field(QStringLiteral("suname3")).at(QStringLiteral("sub"))
               << field(QStringLiteral("gsunit")).at(QStringLiteral("unit"))
               << field(QStringLiteral("bcqty"), maskQty).at(QStringLiteral("cqty"))
               << field(QStringLiteral("bcupr"), maskAmount).at(QStringLiteral("cupr"))
               << field(QStringLiteral("bckumk"), maskAmount).at(QStringLiteral("ckumk"))
               << field(QStringLiteral("preqty"), maskQty).at(QStringLiteral("pqty"))
               << field(QStringLiteral("prekumk"), maskAmount).at(QStringLiteral("pkumk"))
               << field(QStringLiteral("calcpreperdp")).at(QStringLiteral("pper")).right()
               << field(QStringLiteral("bdqty"), maskQty).at(QStringLiteral("nqty"))
               << field(QStringLiteral("bdkumk"), maskAmount).at(QStringLiteral("nkumk"))
               << field(QStringLiteral("calcperdp")).at(QStringLiteral("nper")).right()
               << field(QStringLiteral("sumqty"), maskQty).at(QStringLiteral("sqty"))
               << field(QStringLiteral("sumkumk"), maskAmount).at(QStringLiteral("skumk"))
               << field(QStringLiteral("calcsumperdp")).at(QStringLiteral("sper")).right()
               << field(QStringLiteral("bdbigo1")).at(QStringLiteral("rem"));
    return b;
}

Band billingTotal()
{
    // Though named SummaryBand1, this is a group footer; SubDetail SD1 names it as the footer of
    // the billing lines.
    Band b(QStringLiteral("SummaryBand1"), BandKind::GroupFooter);
    b.columnSet = QStringLiteral("S2");
    // The label spans gong, sub and unit; the four amount columns are summed over the billing
    // lines, while the cumulative percentage comes from the window's calcaggtperdp parameter
    // rather than from a sum of per-line percentages.
    b.elements << label(QStringLiteral("합   계")).at(QStringLiteral("gong"), 3)
               << sum(QStringLiteral("bckumk"), maskAmount).named(QStringLiteral("qrsBckumk"))
                      .at(QStringLiteral("ckumk"))
               << sum(QStringLiteral("prekumk"), maskAmount).named(QStringLiteral("qrsPrekumk"))
                      .at(QStringLiteral("pkumk"))
               << sum(QStringLiteral("bdkumk"), maskAmount).named(QStringLiteral("qrsBdkumk"))
                      .at(QStringLiteral("nkumk"))
               << sum(QStringLiteral("sumkumk"), maskAmount).named(QStringLiteral("qrsSumkumk"))
                      .at(QStringLiteral("skumk"))
               << expression(param(QStringLiteral("calcaggtperdp")))
                      .named(QStringLiteral("qrlTper")).at(QStringLiteral("sper")).right();
    return b;
}

Band executionHeader()
{
    Band b(QStringLiteral("QRBandsubheader"), BandKind::GroupHeader);
    b.columnSet = QStringLiteral("S3");
    b.lines = 3;
    // The untagged copy of section 3's titles, printed before the first execution line as the
    // header of SD2.
    b.elements << executionTitles(false);
    return b;
}

Band execution()
{
    Band b(QStringLiteral("QRSubDetail2"), BandKind::SubDetail);
    b.columnSet = QStringLiteral("S3");
    // One line per row of cdsGmBuExe, in column set S3.
    b.elements << field(QStringLiteral("ibubname")).at(QStringLiteral("cls"))
               << field(QStringLiteral("preupr"), maskAmount).at(QStringLiteral("epre"))
               << field(QStringLiteral("beupr"), maskAmount).at(QStringLiteral("enow"))
               << field(QStringLiteral("calcsumupr"), maskAmount).at(QStringLiteral("esum"))
               << field(QStringLiteral("bebigo")).at(QStringLiteral("cont"))
               << field(QStringLiteral("bebigo1")).at(QStringLiteral("erem"));
    return b;
}

Band executionTotal()
{
    Band b(QStringLiteral("QRBandsubfooter"), BandKind::GroupFooter);
    b.columnSet = QStringLiteral("S3");
    // Totals of the three amount columns over the execution lines; the two text columns get no
    // sum.
    b.elements << label(QStringLiteral("합   계")).at(QStringLiteral("cls"))
               << sum(QStringLiteral("preupr"), maskAmount).named(QStringLiteral("qrsPreupr"))
                      .at(QStringLiteral("epre"))
               << sum(QStringLiteral("beupr"), maskAmount).named(QStringLiteral("qrsBeupr"))
                      .at(QStringLiteral("enow"))
               << sum(QStringLiteral("calcsumupr"), maskAmount).named(QStringLiteral("qrsSumupr"))
                      .at(QStringLiteral("esum"));
    return b;
}

Band memo()
{
    Band b(QStringLiteral("QRBand2"), BandKind::Summary, 6);
    b.columnSet = QStringLiteral("S3");
    // The memo closes the report in set S3 and spans all six of its columns.
    b.elements << memoOf(param(QStringLiteral("memo"))).named(QStringLiteral("qrmMemo"))
                      .at(QStringLiteral("cls"), 6);
    return b;
}

} // namespace

ReportArguments GMQ12010Context::arguments() const
{
    ReportArguments a;
    // The site row is the main data; the billing and execution tables go in as sources under the
    // names the SubDetail entries use.
    a.data = site;
    a.sources.insert(sBilling, billing);
    a.sources.insert(sExecution, execution);
    // Every parameter is a screen string, read back through param() by the title band, the billing
    // footer and the memo.
    a.params.insert(QStringLiteral("siteName"), siteName);
    a.params.insert(QStringLiteral("master"), master);
    a.params.insert(QStringLiteral("teamName"), teamName);
    a.params.insert(QStringLiteral("memo"), memo);
    a.params.insert(QStringLiteral("aggconsum"), aggconsum);
    a.params.insert(QStringLiteral("aggprekumk"), aggprekumk);
    a.params.insert(QStringLiteral("aggkumk"), aggkumk);
    a.params.insert(QStringLiteral("calcaggsumupr"), calcaggsumupr);
    a.params.insert(QStringLiteral("calcminus"), calcminus);
    a.params.insert(QStringLiteral("calcaggtperdp"), calcaggtperdp);
    return a;
}

ReportLayout TfrmGMQ12010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ12010");
    L.title = title;
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Landscape;
    L.bind(arguments);
    // S1 holds the eight summary columns, S2 the sixteen billing columns and S3 the six execution
    // columns; each band chooses one through columnSet.
    L.columnSets = {
        {QStringLiteral("S1"),
         {{QStringLiteral("t1"), ColumnKind::Name},
          {QStringLiteral("t2"), ColumnKind::Name},
          {QStringLiteral("t3"), ColumnKind::Name},
          {QStringLiteral("t4"), ColumnKind::Amount},
          {QStringLiteral("t5"), ColumnKind::Amount},
          {QStringLiteral("t6"), ColumnKind::Amount},
          {QStringLiteral("t7"), ColumnKind::Amount},
          {QStringLiteral("t8"), ColumnKind::Amount}}},
        {QStringLiteral("S2"),
         {{QStringLiteral("gong"), ColumnKind::Name},
          {QStringLiteral("sub"), ColumnKind::Name},
          {QStringLiteral("unit"), ColumnKind::Narrow},
          {QStringLiteral("cqty"), ColumnKind::Quantity},
          {QStringLiteral("cupr"), ColumnKind::Amount},
          {QStringLiteral("ckumk"), ColumnKind::Amount},
          {QStringLiteral("pqty"), ColumnKind::Quantity},
          {QStringLiteral("pkumk"), ColumnKind::Amount},
          {QStringLiteral("pper"), ColumnKind::Rate},
          {QStringLiteral("nqty"), ColumnKind::Quantity},
          {QStringLiteral("nkumk"), ColumnKind::Amount},
          {QStringLiteral("nper"), ColumnKind::Rate},
          {QStringLiteral("sqty"), ColumnKind::Quantity},
          {QStringLiteral("skumk"), ColumnKind::Amount},
          {QStringLiteral("sper"), ColumnKind::Rate},
          {QStringLiteral("rem"), ColumnKind::Text}}},
        {QStringLiteral("S3"),
         {{QStringLiteral("cls"), ColumnKind::Name},
          {QStringLiteral("epre"), ColumnKind::Amount},
          {QStringLiteral("enow"), ColumnKind::Amount},
          {QStringLiteral("esum"), ColumnKind::Amount},
          {QStringLiteral("cont"), ColumnKind::Text},
          {QStringLiteral("erem"), ColumnKind::Text}}}};
    // The page header the report frame decorates: title, approval boxes, print date, page.
    Band header(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(40));
    header.decorate = true;
    // Bands print in this order: page header, section 1, the shared column header, the billing
    // lines and their footer, then section 3's header, lines and footer, and finally the memo.
    L.bands << header << titleBand() << columnHeader() << billing() << billingTotal() << executionHeader()
            << execution() << executionTotal() << memo();
    // Each entry gives a name, a source, a detail band, a header band (empty for SD1) and a footer
    // band; the band names must match the ones set in the builders above.
    L.subDetails << SubDetail{QStringLiteral("SD1"), sBilling, QStringLiteral("QRSubDetail1"),
                              QString(), QStringLiteral("SummaryBand1")}
                 << SubDetail{QStringLiteral("SD2"), sExecution, QStringLiteral("QRSubDetail2"),
                              QStringLiteral("QRBandsubheader"), QStringLiteral("QRBandsubfooter")};
    // The column header carries section 3's titles onto every page after its header printed,
    // so the execution lines keep their titles over a page break without the header twice.
    L.layerSwitches << LayerSwitch{QString(), {QStringLiteral("sec2")}, {QStringLiteral("sec3")}}
                    << LayerSwitch{QStringLiteral("QRBandsubheader"),
                                   {QStringLiteral("sec3")},
                                   {QStringLiteral("sec2")}};
    return L;
}

} // namespace qx::reports
