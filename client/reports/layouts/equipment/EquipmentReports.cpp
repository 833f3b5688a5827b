/*
 * Builds the layouts of three equipment-outsourcing statements and registers them by code and
 * class name. Each create fills a ReportLayout with paper, a column set, a decorated page header,
 * a column-header band and a detail band. Header and detail elements point at columns by id. Each
 * create also copies the caller's data, sources and params through bindData. GMQ56010 also needs
 * the site names and payment columns, which GMQ56010Context::arguments packs into params and
 * create reads back. Its fifteen amount slots are resolved per page group from the group's ordinal
 * and count.
 */
#include "EquipmentReports.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

// Param keys that GMQ56010Context::arguments writes and TfrmGMQ56010::create reads. The payment
// fields and titles are parallel lists: entry i of one belongs to entry i of the other.
const QString paramSites = QStringLiteral("sites.names");
const QString paramPaymentFields = QStringLiteral("payments.fields");
const QString paramPaymentTitles = QStringLiteral("payments.titles");

// The equipment statements leave a zero amount blank.
const QString &amount = maskAmountBlankZero;

// Page header shared by all three layouts: 70 px converted to millimetres, with decorate set so
// the decoration is drawn in it.
Band decoratedHeader()
{
    Band b(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(70));
    b.decorate = true;
    return b;
}

// Hands the caller's rows, extra sources and params to the layout unchanged; each create here
// calls it before building columns.
void bindData(ReportLayout &L, const ReportArguments &arguments)
{
    L.data = arguments.data;
    L.sources = arguments.sources;
    L.params = arguments.params;
}

} // namespace

// ---- GMQ54010 -------------------------------------------------------------------------------

ReportLayout TfrmGMQ54010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ54010");
    L.title = QStringLiteral("장비 외주공사비 현장별 기성청구서 및 대금 지급 현황");
    L.page.paper = Paper::A3;
    L.page.orientation = Orientation::Landscape;
    bindData(L, arguments);
    // Amount columns in print order. The same list builds both the column set and the detail
    // cells, so an entry added here gets a column and a cell together. Its title must still be
    // added to the header by hand.
    const QStringList amounts{QStringLiteral("jakumk"),       QStringLiteral("prejddemkumk"),
                              QStringLiteral("jddemkumk"),    QStringLiteral("calcdem"),
                              QStringLiteral("calcdemjan"),   QStringLiteral("prejdtaxkumk"),
                              QStringLiteral("prekumk"),      QStringLiteral("calcpremi"),
                              QStringLiteral("silkumk")};
    ColumnSet columns;
    // These ids (site, kind, company, work) are what at() refers to in both bands; they are column
    // ids, not data fields.
    columns.columns << Column(QStringLiteral("site"), ColumnKind::Name, 2)
                    << Column(QStringLiteral("kind"), ColumnKind::Narrow)
                    << Column(QStringLiteral("company"), ColumnKind::Name, 2)
                    << Column(QStringLiteral("work"), ColumnKind::Name, 2);
    for (const QString &f : amounts)
        columns.columns << Column(f, ColumnKind::Amount);
    columns.columns << Column(QStringLiteral("bigo"), ColumnKind::Text)
                    << Column(QStringLiteral("jdyoukumk"), ColumnKind::Amount);
    L.columnSets = {columns};

    Band head(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    head.lines = 2;
    auto both = [](const char *text, const QString &column) {
        return label(QString::fromUtf8(text)).at(column).onLine(0, 2).centre();
    };
    head.elements << both("현장명", QStringLiteral("site")) << both("구분", QStringLiteral("kind"))
                  << both("업체명", QStringLiteral("company"))
                  << both("공종명", QStringLiteral("work"))
                  << both("계약금액", QStringLiteral("jakumk"))
                  << both("전회기성", QStringLiteral("prejddemkumk"))
                  << both("금회기성", QStringLiteral("jddemkumk"))
                  << both("기성누계", QStringLiteral("calcdem"))
                  << both("기성잔액", QStringLiteral("calcdemjan"))
                  << label(QStringLiteral("계산서발행")).at(QStringLiteral("prejdtaxkumk")).onLine(0).centre()
                  << label(QStringLiteral("누계")).at(QStringLiteral("prejdtaxkumk")).onLine(1).centre()
                  << both("지급누계액", QStringLiteral("prekumk"))
                  << both("전회미지급액", QStringLiteral("calcpremi"))
                  << label(QStringLiteral("실제예정")).at(QStringLiteral("silkumk")).onLine(0).centre()
                  << label(QStringLiteral("지급금액")).at(QStringLiteral("silkumk")).onLine(1).centre()
                  << both("비고", QStringLiteral("bigo"))
                  << both("유보금", QStringLiteral("jdyoukumk"));

    // The site's name is printed only on the first of a run of rows with the same jdscode, so a
    // site's rows have to be adjacent to print it once.
    Band line(QStringLiteral("DetailBand1"), BandKind::Detail);
    // The statement's "계산서 누계" is the invoices up to this month.
    line.elements << field(QStringLiteral("calcsname")).at(QStringLiteral("site")).firstOfRun(
                         QStringLiteral("jdscode"), true)
                  << field(QStringLiteral("calcname")).at(QStringLiteral("kind"))
                  << field(QStringLiteral("calccname")).at(QStringLiteral("company"))
                  << field(QStringLiteral("jdgong")).at(QStringLiteral("work"));
    // Column prejdtaxkumk prints field calcjdtax; each other amount column prints the field named
    // by its own id, with a zero left blank.
    for (const QString &f : amounts)
        line.elements << field(f == u"prejdtaxkumk" ? QStringLiteral("calcjdtax") : f, amount).at(f);
    line.elements << field(QStringLiteral("jdbigo")).at(QStringLiteral("bigo"))
                  << field(QStringLiteral("jdyoukumk"), amount).at(QStringLiteral("jdyoukumk"));
    L.bands << decoratedHeader() << head << line;
    return L;
}

// ---- GMQ55010 -------------------------------------------------------------------------------

ReportLayout TfrmGMQ55010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ55010");
    L.title = QStringLiteral("장비 외주공사비 청구 금액");
    L.page.paper = Paper::A3;
    L.page.orientation = Orientation::Portrait;
    bindData(L, arguments);
    // Pairs each amount's title with its field so header and detail come from one loop and keep
    // the same order. Field names are read with fromLatin1, the Korean titles with fromUtf8.
    struct Cell
    {
        const char *title;
        const char *field;
    };
    const QList<Cell> amounts{{"미지급금액", "calcpremi"}, {"금회청구금액", "jddemkumk"},
                              {"금액", "calcsum"},         {"기지급", "jdprekumk"},
                              {"공제금액", "jdgongkumk"},  {"유보금액", "jdyoukumk"},
                              {"합계금액", "calcsumtt"},   {"실지급액", "silkumk"}};
    ColumnSet columns;
    columns.columns << Column(QStringLiteral("company"), ColumnKind::Name, 2)
                    << Column(QStringLiteral("site"), ColumnKind::Name, 2);
    for (const Cell &c : amounts)
        columns.columns << Column(QString::fromLatin1(c.field), ColumnKind::Amount);
    columns.columns << Column(QStringLiteral("bigo"), ColumnKind::Text);
    L.columnSets = {columns};

    Band head(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    head.elements << label(QStringLiteral("업체명")).at(QStringLiteral("company")).centre()
                  << label(QStringLiteral("현장명")).at(QStringLiteral("site")).centre();
    Band line(QStringLiteral("DetailBand1"), BandKind::Detail);
    line.elements << field(QStringLiteral("calccname")).at(QStringLiteral("company"))
                  << field(QStringLiteral("calcsname")).at(QStringLiteral("site"));
    // Each pass adds the title and the cell for one column id. The remark comes after the loop, so
    // it stays last in both bands.
    for (const Cell &c : amounts) {
        const QString f = QString::fromLatin1(c.field);
        head.elements << label(QString::fromUtf8(c.title)).at(f).centre();
        line.elements << field(f, amount).at(f);
    }
    head.elements << label(QStringLiteral("비고")).at(QStringLiteral("bigo")).centre();
    line.elements << field(QStringLiteral("jdbigo")).at(QStringLiteral("bigo"));
    L.bands << decoratedHeader() << head << line;
    return L;
}

// ---- GMQ56010 -------------------------------------------------------------------------------

ReportArguments GMQ56010Context::arguments() const
{
    // Rows go in as data and the site names as one list. The payment pairs are split into two
    // lists of the same length and order, which create indexes together.
    ReportArguments a;
    a.data = rows;
    a.params.insert(paramSites, siteNames);
    QStringList fields, titles;
    for (const auto &[f, t] : payments) {
        fields << f;
        titles << t;
    }
    a.params.insert(paramPaymentFields, fields);
    a.params.insert(paramPaymentTitles, titles);
    return a;
}

// per is the number of site slots left after the payment columns, never below 1. The result is
// sites ÷ per rounded up, never 0. Example: 20 sites and 3 payments give per 12 and (20 + 11) / 12
// = 2 groups; no sites still gives 1.
int TfrmGMQ56010::pageGroups(int sites, int payments)
{
    const int per = std::max(1, columnsPerPage - payments);
    return std::max(1, (sites + per - 1) / per);
}

ReportLayout TfrmGMQ56010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ56010");
    L.title = QStringLiteral("장비 외주공사비 청구 금액");
    L.page.paper = Paper::A3;
    L.page.orientation = Orientation::Landscape;
    bindData(L, arguments);
    // An absent key gives an empty list, so k is 0 and every slot is a site slot. per is worked
    // out as in pageGroups.
    const QStringList sites = arguments.params.value(paramSites).toStringList();
    const QStringList payFields = arguments.params.value(paramPaymentFields).toStringList();
    const QStringList payTitles = arguments.params.value(paramPaymentTitles).toStringList();
    const int k = int(payFields.size());
    const int per = std::max(1, columnsPerPage - k);

    ColumnSet columns;
    // A month of many sites goes on to further pages; each part names its rows.
    columns.columns << Column(QStringLiteral("company"), ColumnKind::Name, 2).repeatedOnEveryPage()
                    << Column(QStringLiteral("site"), ColumnKind::Name, 2).repeatedOnEveryPage()
                    << Column(QStringLiteral("sum"), ColumnKind::Amount);
    // A site's name takes two title lines: the columns stay as wide as their amounts.
    Band head(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    head.lines = 2;
    head.elements << label(QStringLiteral("업체명")).at(QStringLiteral("company")).onLine(0, 2).centre()
                  << label(QStringLiteral("현장명")).at(QStringLiteral("site")).onLine(0, 2).centre()
                  << label(QStringLiteral("합계")).at(QStringLiteral("sum")).onLine(0, 2).centre();
    Band line(QStringLiteral("DetailBand1"), BandKind::Detail);
    line.elements << field(QStringLiteral("cname")).at(QStringLiteral("company"))
                  << field(QStringLiteral("sname")).at(QStringLiteral("site"))
                  << field(QStringLiteral("sumsum"), amount).at(QStringLiteral("sum"));
    // The group key gubn numbers the repeated copies of the rows. Each slot's title and field are
    // chosen from the current group's ordinal and count.
    const QString group = QStringLiteral("QRGroupPages");
    for (int slot = 1; slot <= columnsPerPage; ++slot) {
        const QString id = QStringLiteral("c%1").arg(slot);
        columns.columns << Column(id, ColumnKind::Amount);
        // Slot `slot` of page group g: a site of the group, or on the last group one of the
        // payment columns in the last k places.
        auto pick = [=](const GroupPosition &g, bool title) -> QString {
            // Group g covers sites (g−1)·per + 1 to g·per. With per 12, slot 5 shows site 5 (field
            // kum5) in group 1 and site 17 (kum17) in group 2. A slot past the last site, such as
            // site 21 of 20, gets an empty name.
            if (slot <= per) {
                const int site = (g.ordinal - 1) * per + slot; // 1-based
                if (site > sites.size())
                    return {};
                return title ? sites.at(site - 1) : QStringLiteral("kum%1").arg(site);
            }
            // Payment slots stay empty in every group but the last. With per 12, slots 13, 14 and
            // 15 give pay 0, 1 and 2. value() turns an index past the list's end into an empty
            // name.
            if (g.ordinal < g.count)
                return {};
            const int pay = slot - per - 1;
            return title ? payTitles.value(pay) : payFields.value(pay);
        };
        // qrlH<slot> has no fixed text; it covers both title lines, wraps into two, and takes its
        // title for each group from pick.
        head.elements << label(QString())
                             .named(QStringLiteral("qrlH%1").arg(slot))
                             .at(id)
                             .onLine(0, 2)
                             .wrapping(true, 2)
                             .centre()
                             .titledPerGroup(group, [pick](const GroupPosition &g) {
                                 return pick(g, true);
                             });
        // qrlD<slot> has no fixed field; pick supplies kumN or a payment field for each group,
        // printed with a zero left blank.
        line.elements << field(QString(), amount)
                             .named(QStringLiteral("qrlD%1").arg(slot))
                             .at(id)
                             .boundPerGroup(group, [pick](const GroupPosition &g) {
                                 return pick(g, false);
                             });
    }
    columns.columns << Column(QStringLiteral("jan"), ColumnKind::Amount)
                    << Column(QStringLiteral("bigo"), ColumnKind::Text);
    head.elements << label(QStringLiteral("잔액")).named(QStringLiteral("qrlH16")).at(
                         QStringLiteral("jan")).onLine(0, 2).centre()
                  << label(QStringLiteral("비고")).named(QStringLiteral("qrlH17")).at(
                         QStringLiteral("bigo")).onLine(0, 2).centre();
    line.elements << field(QStringLiteral("jan"), amount).named(QStringLiteral("qrlD16")).at(
                         QStringLiteral("jan"))
                  << field(QStringLiteral("jdbigo")).named(QStringLiteral("qrlD17")).at(
                         QStringLiteral("bigo"));
    // Twenty columns of amounts across A3: the smallest type rather than a table across pages.
    columns.smallestFont = smallestTableFont;
    L.columnSets = {columns};
    L.bands << decoratedHeader() << head << line;
    // Each gubn group starts on a new page, so every page group prints its own copy of the rows
    // under its own slot titles.
    Group pages;
    pages.name = group;
    pages.keyField = QStringLiteral("gubn");
    pages.newPageBefore = true;
    L.groups << pages;
    return L;
}

// Adds each layout to the registry under its code and class name, with its create function.
void registerEquipmentReports(ReportRegistry &registry)
{
    registry.add(TfrmGMQ54010::code, TfrmGMQ54010::className, &TfrmGMQ54010::create);
    registry.add(TfrmGMQ55010::code, TfrmGMQ55010::className, &TfrmGMQ55010::create);
    registry.add(TfrmGMQ56010::code, TfrmGMQ56010::className, &TfrmGMQ56010::create);
}

} // namespace qx::reports
