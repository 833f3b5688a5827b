/*
 * Builds three material-cost layouts. GMQ52010 is a flat A4 list with eight fixed amount columns
 * and a shaded summary. GMQ53010 and GMQ51010 are A3 cross tables: PagedColumns takes the site
 * titles and fields, produces the data rows and per-page title and cell elements, and a page group
 * keyed on PagedColumns::groupField starts a new page with a repeated title header.
 * MaterialCrossContext::arguments packs the window's lists under the param keys that these create
 * functions read back. bindCommon copies sources and params and sets landscape for all three, and
 * each create then sets its own data and paper.
 */
#include "MaterialReports.h"

#include "PagedColumns.h"
#include "ReportFormat.h"

#include <algorithm>

namespace qx::reports {

namespace {

const QString paramSiteTitles = QStringLiteral("sites.titles");
const QString paramSiteFields = QStringLiteral("sites.fields");
const QString paramPaymentTitles = QStringLiteral("payments.titles");
const QString paramPaymentFields = QStringLiteral("payments.fields");
const QString groupPages = QStringLiteral("QRGroupPages");
// Used to shade GMQ52010's summary band and the total rows of both cross tables.
const QColor silver(0xC0, 0xC0, 0xC0);

const QString colNo = QStringLiteral("no");
const QString colType = QStringLiteral("type");
const QString colName = QStringLiteral("name");
const QString colTotal = QStringLiteral("total");
const QString colBalance = QStringLiteral("balance");
const QString colRemark = QStringLiteral("remark");

// The key for slot i, starting at 1, so slotColumn(3) is "slot3". The column set and both bands
// use it to keep a slot's title and cells aligned.
QString slotColumn(int i)
{
    return QStringLiteral("slot%1").arg(i);
}

// A site or payment column of the paged sheets: as narrow as its figures allow, so that a
// page's columns fit across A3.
Column slot(int i)
{
    Column c(slotColumn(i), ColumnKind::Amount);
    c.minWidth = 9;
    return c;
}

// The month is zero-padded, so monthTitle(2025, 7, "자재비 청구") gives "2025년 07월 자재비 청구".
QString monthTitle(int year, int month, const QString &subject)
{
    return QString::number(year) + QStringLiteral("년 ") +
           QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')) + QStringLiteral("월 ") + subject;
}

Band decoratedHeader()
{
    Band header(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(70));
    header.decorate = true;
    return header;
}

// A total row of the cross tables: supplier code "Z…" or type "ZZ".
RowTest totalRow(const QString &codeField)
{
    // Matching on a leading "Z" catches both supplier codes beginning with Z and the type "ZZ".
    // GMQ53010 applies it to cjtype.
    return fieldStartsWith(codeField, QStringLiteral("Z"));
}

void bindCommon(ReportLayout &L, const ReportArguments &arguments)
{
    // L.data is not set here: GMQ52010 takes arguments.data directly, and the cross tables take
    // what repeatRows returns.
    L.sources = arguments.sources;
    L.params = arguments.params;
    L.page.orientation = Orientation::Landscape;
}

} // namespace

// Only the rows and the four lists are packed here; no sources are set.
ReportArguments MaterialCrossContext::arguments() const
{
    ReportArguments a;
    a.data = rows;
    a.params.insert(paramSiteTitles, siteTitles);
    a.params.insert(paramSiteFields, siteFields);
    a.params.insert(paramPaymentTitles, paymentTitles);
    a.params.insert(paramPaymentFields, paymentFields);
    return a;
}

// ---- GMQ52010 ----------------------------------------------------------------------------------

QString TfrmGMQ52010::title(int year, int month)
{
    return monthTitle(year, month, QStringLiteral("자재비 청구"));
}

ReportLayout TfrmGMQ52010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ52010");
    L.title = QStringLiteral("자재비청구");
    L.page.paper = Paper::A4;
    bindCommon(L, arguments);
    L.data = arguments.data;

    struct Amount
    {
        const char *field;
        const char *title;
    };
    // Each entry's field name serves as the column key, the element name and the data field. The
    // four loops below walk this array in order, so columns, titles, cells and sums stay aligned,
    // and the array order is the left-to-right order on paper.
    const Amount amounts[] = {{"cjkumk", "전월미지급액"}, {"cjkumk1", "금회금액"},
                              {"cjsum", "합계"},          {"cjdprekumk", "기지급액"},
                              {"cjdgongkumk", "공제금액"}, {"cjdyoukumk", "유보금액"},
                              {"calcjan", "잔액"},         {"calcsil", "실지급액"}};
    ColumnSet columns;
    columns.columns << Column(colNo, ColumnKind::RowNumber) << Column(colType, ColumnKind::Narrow)
                    << Column(colName, ColumnKind::Name, 2);
    for (const Amount &a : amounts)
        columns.columns << Column(QString::fromLatin1(a.field), ColumnKind::Amount);
    columns.columns << Column(colRemark, ColumnKind::Text);
    L.columnSets = {columns};

    Band titles(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    titles.elements << label(QStringLiteral("NO")).at(colNo)
                    << label(QStringLiteral("분류")).at(colType)
                    << label(QStringLiteral("업체명")).at(colName);
    for (const Amount &a : amounts)
        titles.elements << label(QString::fromUtf8(a.title)).at(QString::fromLatin1(a.field));
    titles.elements << label(QStringLiteral("비고")).at(colRemark);

    Band detail(QStringLiteral("DetailBand1"), BandKind::Detail);
    detail.elements << rowNumber().at(colNo)
                    << field(QStringLiteral("cjtype"))
                           .named(QStringLiteral("cjtype"))
                           .at(colType)
                           .firstOfRun(QStringLiteral("cjtype"))
                    << field(QStringLiteral("cname")).named(QStringLiteral("cname")).at(colName);
    for (const Amount &a : amounts)
        detail.elements << field(QString::fromLatin1(a.field), maskAmountBlankZero)
                               .named(QString::fromLatin1(a.field))
                               .at(QString::fromLatin1(a.field));
    detail.elements << field(QStringLiteral("cjdbigo")).named(QStringLiteral("cjdbigo")).at(colRemark);

    Band summary(QStringLiteral("QRBand1"), BandKind::Summary);
    // The label spans no, type and name, so the first sum falls under the first amount column.
    summary.elements << label(QStringLiteral("합계")).at(colNo, 3).centre();
    for (const Amount &a : amounts)
        summary.elements << sum(QString::fromLatin1(a.field), maskAmountBlankZero)
                                .at(QString::fromLatin1(a.field));
    summary.elements << label(QString()).at(colRemark);
    // The predicate always returns true, so every summary row is shaded silver.
    summary.shadeWhen([](const BandContext &) { return true; }, silver);

    L.bands << decoratedHeader() << titles << detail << summary;
    return L;
}

// ---- GMQ53010 ----------------------------------------------------------------------------------

QString TfrmGMQ53010::title(int year, int month)
{
    return monthTitle(year, month, QStringLiteral("자재비 청구"));
}

int TfrmGMQ53010::pageCount(int sites, int payments)
{
    // At least one site column remains per page even if payments fill the slots. Worked example:
    // 20 sites and 3 payments give per = 12 and (20 + 11) / 12 = 2 pages. 0 sites still give 1
    // page, and 15 or more payments give per = 1.
    const int per = std::max(1, columnSlots - payments);
    return std::max(1, (sites + per - 1) / per);
}

ReportLayout TfrmGMQ53010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ53010");
    L.title = QStringLiteral("자재비청구");
    L.page.paper = Paper::A3;
    bindCommon(L, arguments);

    const QStringList payTitles = arguments.params.value(paramPaymentTitles).toStringList();
    const QStringList payFields = arguments.params.value(paramPaymentFields).toStringList();
    // k is capped at columnSlots − 1 = 14, which keeps perPage at least 1. For example, 3 payment
    // fields leave perPage = 12 slots for sites.
    const int k = std::min<int>(int(payFields.size()), columnSlots - 1);
    PagedColumns sites;
    sites.titles = arguments.params.value(paramSiteTitles).toStringList();
    sites.fields = arguments.params.value(paramSiteFields).toStringList();
    sites.perPage = columnSlots - k;
    // L.data becomes whatever sites.repeatRows makes of the window's rows. The page group below
    // keys on PagedColumns::groupField of these rows.
    L.data = sites.repeatRows(arguments.data);
    // Each payment-slot lambda captures pages to recognise the last page.
    const int pages = sites.pageCount();

    ColumnSet columns;
    columns.columns << Column(colNo, ColumnKind::RowNumber) << Column(colType, ColumnKind::Narrow)
                    << Column(colName, ColumnKind::Name, 2).repeatedOnEveryPage()
                    << Column(colTotal, ColumnKind::Amount);
    for (int i = 1; i <= columnSlots; ++i)
        columns.columns << slot(i);
    columns.columns << Column(colBalance, ColumnKind::Amount) << Column(colRemark, ColumnKind::Text);
    columns.smallestFont = smallestTableFont;
    L.columnSets = {columns};

    Band titles(QStringLiteral("QRGroupPagesHeader"), BandKind::GroupHeader);
    titles.group = groupPages;
    titles.lines = 2; // site names wrap rather than widen their columns
    titles.elements << label(QStringLiteral("NO")).at(colNo)
                    << label(QStringLiteral("분류")).at(colType)
                    << label(QStringLiteral("업체명")).at(colName)
                    << label(QStringLiteral("합계")).named(QStringLiteral("qrlT")).at(colTotal);
    Band detail(QStringLiteral("DetailBand1"), BandKind::Detail);
    // Rows whose cjtype begins with "Z" are the total rows and are shaded silver.
    detail.shadeWhen(totalRow(QStringLiteral("cjtype")), silver);
    detail.elements << rowNumber().at(colNo)
                    << field(QStringLiteral("cjtypedp"))
                           .named(QStringLiteral("cjtypedp"))
                           .at(colType)
                           .firstOfRun(QStringLiteral("cjtypedp"))
                    << field(QStringLiteral("cname")).named(QStringLiteral("cname")).at(colName)
                    << field(QStringLiteral("exkumk"), maskAmountBlankZero)
                           .named(QStringLiteral("qrlTD"))
                           .at(colTotal);
    for (int i = 1; i <= columnSlots; ++i) {
        // Slots 1 to perPage show sites; the remaining k slots show payments. With perPage = 12,
        // slots 13 to 15 are payments.
        if (i <= sites.perPage) {
            titles.elements << sites.title(i, groupPages).at(slotColumn(i)).centre();
            detail.elements << sites.cell(i, groupPages, maskAmountBlankZero).at(slotColumn(i));
            continue;
        }
        // The payment columns, on the right of the last page only.
        const int p = i - sites.perPage - 1;
        titles.elements << label(QString())
                               .named(QStringLiteral("qrlH%1").arg(i))
                               .at(slotColumn(i))
                               .centre()
                               .titledPerGroup(groupPages, [=](const GroupPosition &g) {
                                   // The page number is the group key when it parses to a positive
                                   // integer, otherwise the group's ordinal. Only at page >= pages
                                   // does the slot get payTitles.value(p); on earlier pages it
                                   // stays blank, and a missing title also gives a blank.
                                   const int page = g.key.toInt() > 0 ? g.key.toInt() : g.ordinal;
                                   return page >= pages ? payTitles.value(p) : QString();
                               });
        // The field name is chosen per page group the same way: the payment field on the last
        // page, and an empty name before it.
        detail.elements << field(QString(), maskAmountBlankZero)
                               .named(QStringLiteral("qrlD%1").arg(i))
                               .at(slotColumn(i))
                               .boundPerGroup(groupPages, [=](const GroupPosition &g) {
                                   const int page = g.key.toInt() > 0 ? g.key.toInt() : g.ordinal;
                                   return page >= pages ? payFields.value(p) : QString();
                               });
    }
    // The names qrlH16, qrlH17, qrlD16 and qrlD17 are fixed whatever k is.
    titles.elements << label(QStringLiteral("잔액")).named(QStringLiteral("qrlH16")).at(colBalance)
                    << label(QStringLiteral("비고")).named(QStringLiteral("qrlH17")).at(colRemark);
    detail.elements << field(QStringLiteral("jijan"), maskAmountBlankZero)
                           .named(QStringLiteral("qrlD16"))
                           .at(colBalance)
                    << field(QStringLiteral("cjdbigo")).named(QStringLiteral("qrlD17")).at(colRemark);

    L.bands << decoratedHeader() << titles << detail;
    // The group uses the titles band as its header, breaks the page before each group and repeats
    // the header on a new page, so each page of site columns opens with its own titles.
    Group g;
    g.name = groupPages;
    g.keyField = PagedColumns::groupField;
    g.header = titles.name;
    g.newPageBefore = true;
    g.repeatHeaderOnNewPage = true;
    L.groups << g;
    return L;
}

// ---- GMQ51010 ----------------------------------------------------------------------------------

QString TfrmGMQ51010::title(int year, int month)
{
    return monthTitle(year, month, QStringLiteral("현장별 자재비집계"));
}

ReportLayout TfrmGMQ51010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ51010");
    L.title = QStringLiteral("현장별 자재비집계");
    L.page.paper = Paper::A3;
    bindCommon(L, arguments);

    PagedColumns sites;
    sites.titles = arguments.params.value(paramSiteTitles).toStringList();
    sites.fields = arguments.params.value(paramSiteFields).toStringList();
    // Here all 17 slots take sites; the row total has its own column after them.
    sites.perPage = columnSlots;
    L.data = sites.repeatRows(arguments.data);
    const int pages = sites.pageCount();

    ColumnSet columns;
    columns.columns << Column(colNo, ColumnKind::RowNumber) << Column(colType, ColumnKind::Narrow)
                    << Column(colName, ColumnKind::Name, 2).repeatedOnEveryPage();
    for (int i = 1; i <= columnSlots; ++i)
        columns.columns << slot(i);
    columns.columns << Column(colTotal, ColumnKind::Amount);
    // Seventeen sites of a billion won each fit across A3 in the smallest type.
    columns.smallestFont = smallestTableFont;
    L.columnSets = {columns};

    Band titles(QStringLiteral("QRGroupPagesHeader"), BandKind::GroupHeader);
    titles.group = groupPages;
    titles.lines = 2; // site names wrap rather than widen their columns
    titles.elements << label(QStringLiteral("NO")).at(colNo)
                    << label(QStringLiteral("분류")).at(colType)
                    << label(QStringLiteral("업체명")).at(colName);
    Band detail(QStringLiteral("DetailBand1"), BandKind::Detail);
    // 전회 and 합계 silver, 금회 in the button face's grey, as on screen.
    detail.shadeWhen(fieldStartsWith(QStringLiteral("cjccode"), QStringLiteral("ZZZ")), silver);
    detail.shadeWhen(fieldEquals(QStringLiteral("cjccode"), QStringLiteral("ZZZ2")),
                     QColor(0xF0, 0xF0, 0xF0));
    detail.elements << rowNumber().at(colNo)
                    << field(QStringLiteral("cjtype"))
                           .named(QStringLiteral("cjtype"))
                           .at(colType)
                           .firstOfRun(QStringLiteral("cjtype"))
                    << field(QStringLiteral("cname")).named(QStringLiteral("cname")).at(colName);
    for (int i = 1; i <= columnSlots; ++i) {
        titles.elements << sites.title(i, groupPages).at(slotColumn(i)).centre();
        detail.elements << sites.cell(i, groupPages, maskAmountBlankZero).at(slotColumn(i));
    }
    titles.elements << label(QString())
                           .named(QStringLiteral("qrlH18"))
                           .at(colTotal)
                           .centre()
                           .titledPerGroup(groupPages, [pages](const GroupPosition &g) {
                               // Uses the same page rule as GMQ53010. With pages = 3, pages 1 and
                               // 2 print "소계" and page 3 prints "합계".
                               const int page = g.key.toInt() > 0 ? g.key.toInt() : g.ordinal;
                               return page < pages ? QStringLiteral("소계")
                                                   : QStringLiteral("합계");
                           });
    // The total column reads kumksum from each row; it is not summed from the slots shown on the
    // page.
    detail.elements << field(QStringLiteral("kumksum"), maskAmountBlankZero)
                           .named(QStringLiteral("qrlD18"))
                           .at(colTotal);

    L.bands << decoratedHeader() << titles << detail;
    Group g;
    g.name = groupPages;
    g.keyField = PagedColumns::groupField;
    g.header = titles.name;
    g.newPageBefore = true;
    g.repeatHeaderOnNewPage = true;
    L.groups << g;
    return L;
}

void registerMaterialReports(ReportRegistry &registry)
{
    // Each report is registered under both its code and its class name.
    registry.add(TfrmGMQ51010::code, TfrmGMQ51010::className, &TfrmGMQ51010::create);
    registry.add(TfrmGMQ52010::code, TfrmGMQ52010::className, &TfrmGMQ52010::create);
    registry.add(TfrmGMQ53010::code, TfrmGMQ53010::className, &TfrmGMQ53010::create);
}

} // namespace qx::reports
