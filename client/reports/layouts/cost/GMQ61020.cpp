/*
 * Prints each site's spending per expense item, with the items split into groups that each start
 * their own pages. The caller's rows carry one amount field per item (kum1, kum2, ...), and
 * arguments() passes the item titles alongside. create reshapes the rows with pagedRows into one
 * copy of every site row per group. Each copy holds that group's titles and amounts in the fixed
 * slots h1... and c1.... The group keyed on gubn then breaks pages and repeats the title band, so
 * each page shows the titles of the items it prints.
 */
#include "GMQ61020.h"

#include "ReportFormat.h"

#include <memory>

namespace qx::reports {

namespace {

// Key under which arguments() stores the item titles and create() reads them.
const QString paramTitles = QStringLiteral("items.titles");
const QString colCode = QStringLiteral("code");
const QString colSite = QStringLiteral("site");
const QString colManager = QStringLiteral("manager");
const QString colTotal = QStringLiteral("total");

// Column id for an item slot on the page, counting from 1.
QString itemColumn(int i)
{
    return QStringLiteral("item%1").arg(i);
}

// The rows once per group of six items: group gubn, the group's titles h1 ... h6 and amounts
// c1 ... c6 (blank where the last group has fewer), and the site's fields.
DataSourcePtr pagedRows(const ReportDataSource &rows, const QStringList &titles)
{
    const int per = TfrmGMQ61020::itemsPerPage;
    QList<MemoryDataSource::Field> fields{{QStringLiteral("gubn"), FieldType::Number},
                                          {QStringLiteral("idscode"), FieldType::Text},
                                          {QStringLiteral("sname"), FieldType::Text},
                                          {QStringLiteral("smanager"), FieldType::Text},
                                          {QStringLiteral("hap"), FieldType::Number}};
    for (int i = 1; i <= per; ++i) {
        fields << MemoryDataSource::Field{QStringLiteral("h%1").arg(i), FieldType::Text};
        fields << MemoryDataSource::Field{QStringLiteral("c%1").arg(i), FieldType::Number};
    }
    auto paged = std::make_shared<MemoryDataSource>(fields);
    // The group count is the number of titles divided by per, rounded up, with a minimum of 1.
    // With per at 6, 14 titles give (14 + 5) / 6 = 3 groups, and no titles still give one group of
    // blank slots.
    const int groups = std::max<int>(1, (int(titles.size()) + per - 1) / per);
    // Groups form the outer loop, so the output holds every site for group 1, then every site for
    // group 2. This keeps gubn in ascending runs for the page-breaking group.
    for (int g = 0; g < groups; ++g) {
        for (int r = 0; r < rows.rowCount(); ++r) {
            QVariantList values{g + 1, rows.value(r, QStringLiteral("idscode")),
                                rows.value(r, QStringLiteral("sname")),
                                rows.value(r, QStringLiteral("smanager")),
                                rows.value(r, QStringLiteral("hap"))};
            for (int i = 0; i < per; ++i) {
                // Slot i of group g shows item g * per + i. With per at 6, slot 1 of group index 1
                // is item 7 (0-based) and reads kum8.
                const int item = g * per + i; // 0-based among all items
                // Slots past the last title get a null title and a null amount rather than reading
                // a kum field the rows may lack.
                const bool present = item < titles.size();
                values << (present ? QVariant(titles.at(item)) : QVariant());
                values << (present ? rows.value(r, QStringLiteral("kum%1").arg(item + 1))
                                   : QVariant());
            }
            paged->addRow(values);
        }
    }
    return paged;
}

Band titlesBand()
{
    // Group header band: fixed captions for the site columns, then each slot's title taken from
    // the row's h field, centred.
    Band b(QStringLiteral("QRGroupTitles"), BandKind::GroupHeader);
    b.elements << label(QStringLiteral("현장코드")).at(colCode)
               << label(QStringLiteral("현장명")).at(colSite)
               << label(QStringLiteral("소장")).at(colManager);
    for (int i = 1; i <= TfrmGMQ61020::itemsPerPage; ++i)
        b.elements << field(QStringLiteral("h%1").arg(i))
                          .named(QStringLiteral("qrlH%1").arg(i))
                          .at(itemColumn(i))
                          .centre();
    b.elements << label(QStringLiteral("계")).at(colTotal);
    return b;
}

Band detail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    b.elements << field(QStringLiteral("idscode")).at(colCode)
               << field(QStringLiteral("sname")).at(colSite)
               << field(QStringLiteral("smanager")).at(colManager);
    // Each slot's c field uses maskAmountBlankZero, as does the total below.
    for (int i = 1; i <= TfrmGMQ61020::itemsPerPage; ++i)
        b.elements << field(QStringLiteral("c%1").arg(i), maskAmountBlankZero)
                          .named(QStringLiteral("qrlD%1").arg(i))
                          .at(itemColumn(i));
    // hap is copied unchanged into every group, so each group's pages show the site's full total,
    // not the group's share.
    b.elements << field(QStringLiteral("hap"), maskAmountBlankZero)
                      .named(QStringLiteral("qrlD10"))
                      .at(colTotal);
    return b;
}

} // namespace

ReportArguments GMQ61020Context::arguments() const
{
    ReportArguments a;
    // The rows go in unchanged along with the titles; the reshaping happens in create().
    a.data = rows;
    a.params.insert(paramTitles, itemTitles);
    return a;
}

QString TfrmGMQ61020::title(int year, int month)
{
    return QString::number(year) + QStringLiteral("년 ") +
           QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')) +
           QStringLiteral("현장별 현장경비 투입현황");
}

ReportLayout TfrmGMQ61020::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ61020");
    L.title = QStringLiteral("현장별 현장경비 투입현황");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    const QStringList titles = arguments.params.value(paramTitles).toStringList();
    // Null data stays null. Otherwise the layout gets the reshaped rows in place of the caller's
    // rows, along with the caller's sources and params.
    L.data = arguments.data ? pagedRows(*arguments.data, titles) : arguments.data;
    L.sources = arguments.sources;
    L.params = arguments.params;

    ColumnSet columns;
    // Site columns come first, then one Amount column per slot, then the total. These ids are the
    // ones titlesBand() and detail() place their elements at.
    columns.columns << Column(colCode, ColumnKind::Code) << Column(colSite, ColumnKind::Name, 2)
                    << Column(colManager, ColumnKind::Name);
    for (int i = 1; i <= itemsPerPage; ++i)
        columns.columns << Column(itemColumn(i), ColumnKind::Amount);
    columns.columns << Column(colTotal, ColumnKind::Amount);
    L.columnSets = {columns};

    Band header(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(70));
    header.decorate = true;
    // This page header carries only the decoration; the titles come from the group header band.
    L.bands << header << titlesBand() << detail();

    // Each group of six items starts its own pages, under its own titles.
    Group items;
    items.name = QStringLiteral("QRGroupTitles");
    // gubn changes exactly where pagedRows starts a new group, so each break falls where a new set
    // of titles begins. Repeating the header keeps the titles on every page of a long group.
    items.keyField = QStringLiteral("gubn");
    items.header = QStringLiteral("QRGroupTitles");
    items.newPageBefore = true;
    items.repeatHeaderOnNewPage = true;
    L.groups << items;
    return L;
}

void registerCostReports(ReportRegistry &registry)
{
    // Registers the one report under its code and class name, with create as its factory.
    registry.add(TfrmGMQ61020::code, TfrmGMQ61020::className, &TfrmGMQ61020::create);
}

} // namespace qx::reports
