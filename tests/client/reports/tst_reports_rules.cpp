/*
 * Checks the layout engine's rules one at a time on small in-memory tables. The rules covered are
 * conditional shading and text colour, blanking zero amounts, printing a value only at the start
 * of a run, running totals, titles and bindings that change per page group, header layers on their
 * own column sets, lookups into extra sources by composite key, and layouts whose prepare hook
 * reads its own rows. Most tests build a single detail band through table() and inspect the page
 * model by element name; fillsOfRow recovers cell fills from the order in which boxes and texts
 * are emitted. FakeAccess implements ReportDataAccess from memory, recording each compiled command
 * and answering from a map keyed by provider. The last test registers readsItsOwnRows under TEST41
 * itself, so that ShowReport can find the layout by code.
 */
#include "PromptScript.h"
#include "ReportEngine.h"
#include "ReportFormat.h"
#include "ReportPainter.h"
#include "ReportTestSupport.h"
#include "ShowReport.h"
#include "Sql.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::reports;
using namespace qx::reports::test;
using qx::Decimal;

namespace {

// Expected fill of shaded cells, compared with the box fills that fillsOfRow returns.
const QColor silver(0xC0, 0xC0, 0xC0);
const QString detail = QStringLiteral("DetailBand1");

// One table of the given columns with a detail band of the given elements.
ReportLayout table(DataSourcePtr data, const QList<Column> &columns, const QList<Element> &elements)
{
    // One column set with an empty id and a single detail band, so each data row becomes one
    // placed instance of DetailBand1.
    ReportLayout L;
    L.code = QStringLiteral("TEST3");
    L.data = std::move(data);
    L.columnSets = {{QString(), columns}};
    Band line(detail, BandKind::Detail);
    line.elements = elements;
    L.bands << line;
    return L;
}

// The fill of the cell box behind each text of a band instance, by element name.
QHash<QString, QColor> fillsOfRow(const Page &page, const QString &band, int row)
{
    QHash<QString, QColor> out;
    // Instances are collected in page order, so row counts within this page only; a row past the
    // last instance makes at() fail.
    QList<const PlacedBand *> instances;
    for (const PlacedBand &b : page.bands) {
        if (b.band == band)
            instances << &b;
    }
    const QRectF rowRect = instances.at(row)->rect;
    for (int i = 0; i < page.items.size(); ++i) {
        const PageItem &item = page.items.at(i);
        // Only boxes of this band whose top lies within 1e-6 mm of the instance's top belong to
        // the row; the tolerance absorbs rounding in computed positions.
        if (item.kind != PageItem::Kind::Box || item.band != band ||
            qAbs(item.rect.top() - rowRect.top()) > 1e-6)
            continue;
        // The text drawn right after a cell box is that cell's.
        if (i + 1 < page.items.size() && page.items.at(i + 1).kind == PageItem::Kind::Text)
            out.insert(page.items.at(i + 1).name, item.fill);
    }
    // An element whose box is not directly followed by its text is absent here. Looking it up then
    // yields an invalid QColor, the same as a box with no fill.
    return out;
}

// Answers reads from rows in memory and remembers each command as it would be sent.
class FakeAccess final : public ReportDataAccess
{
public:
    // Each command is compiled into text and bound values and recorded before answering. A
    // provider with no entry in answers yields a default-constructed DataSourcePtr, which
    // readsItsOwnRows treats as no lines when it comes from the detail provider.
    DataSourcePtr read(const QString &provider, const qx::data::Sql &command) override
    {
        const qx::data::Sql::Compiled compiled = command.compile();
        calls << Call{provider, compiled.text, compiled.params};
        return answers.value(provider);
    }

    // One recorded read: the provider name, the SQL text with its placeholders, and the values
    // bound to them in the order of the bind calls.
    struct Call
    {
        QString provider;
        QString text;
        QVariantList params;
    };
    QList<Call> calls;
    QHash<QString, DataSourcePtr> answers;
};

// A meal-statement-like layout that reads its lines and the masters of their groups itself.
ReportLayout readsItsOwnRows(const ReportArguments &arguments)
{
    // Rows come only from the prepare hook. The arguments are bound first, then the hook reads the
    // detail lines and the master rows through p.read. Without an access object in the arguments,
    // no read reaches FakeAccess and no rows appear.
    ReportLayout L;
    L.code = QStringLiteral("TEST41");
    L.title = QStringLiteral("식대명세");
    L.bind(arguments);
    L.columnSets = {{QString(),
                     {{QStringLiteral("name"), ColumnKind::Name},
                      {QStringLiteral("rest"), ColumnKind::Name},
                      {QStringLiteral("kumk"), ColumnKind::Amount}}}};
    Band line(detail, BandKind::Detail);
    // The rest name is not in the lines. It is fetched from the mast source by matching mast's
    // emrest against the line's edrest, so R1 gives 중식당 in the connection test.
    line.elements << field(QStringLiteral("lname")).at(QStringLiteral("name"))
                  << field(QStringLiteral("rname"))
                         .named(QStringLiteral("rname"))
                         .at(QStringLiteral("rest"))
                         .from(QStringLiteral("mast"), {QStringLiteral("emrest")},
                               {QStringLiteral("edrest")})
                  << field(QStringLiteral("edkumk"), maskAmount).at(QStringLiteral("kumk"));
    L.bands << line;
    L.hooks.prepare = [](ReportPreparation &p) {
        using qx::data::Sql;
        // member and month go in as bound values under :mid and :ym rather than into the text; the
        // connection test checks this with an apostrophe in the member value.
        const DataSourcePtr lines =
            p.read(QStringLiteral("dstpGmEtcDetail"),
                   Sql("select * from gmetcdetail where edmid = :mid and edym = :ym")
                       .bind(QStringLiteral("mid"), p.param(QStringLiteral("member")))
                       .bind(QStringLiteral("ym"), p.param(QStringLiteral("month"))));
        // Having no lines stops preparation with false before the master is read. A preparation
        // that finds nothing therefore makes exactly one call, and ShowReport answers NoData.
        if (!lines || lines->rowCount() == 0)
            return false;
        p.setData(lines);
        // The master rows are registered under mast, the source name the rname element looks up.
        p.addSource(QStringLiteral("mast"),
                    p.read(QStringLiteral("dstpGmEtcMastp"),
                           Sql("select * from gmetcmast where emmid = :mid")
                               .bind(QStringLiteral("mid"), p.param(QStringLiteral("member")))));
        return true;
    };
    return L;
}

// Field shape of the detail lines served for dstpGmEtcDetail in both connection tests.
const QList<MemoryDataSource::Field> mealFields{{QStringLiteral("lname"), FieldType::Text},
                                                {QStringLiteral("edrest"), FieldType::Text},
                                                {QStringLiteral("edkumk"), FieldType::Number}};

} // namespace

class TestReportRules : public QObject
{
    Q_OBJECT

private slots:
    void shadingByRowKind();
    void valueRules_data();
    void valueRules();
    void firstOfRun_data();
    void firstOfRun();
    void runningTotalStartsAfreshEveryRun();
    void pageGroupTitlesAndFields();
    void layersWithTheirOwnColumnSets();
    void fieldsFromAnotherSourceByKey();
    void layoutReadsItsRowsThroughTheGivenConnection();
    void showReportAsksThePreparationBeforeRefusing_data();
    void showReportAsksThePreparationBeforeRefusing();
};

void TestReportRules::shadingByRowKind()
{
    // Codes starting with Z and Y mark the two special rows; the first and last rows are ordinary.
    const auto data = rows(
        {{QStringLiteral("code"), FieldType::Text},
         {QStringLiteral("name"), FieldType::Text},
         {QStringLiteral("amount"), FieldType::Number}},
        {{"0101", "철근", 10}, {"Z001", "소계", 10}, {"Y001", "합계", 20}, {"0102", "레미콘", 30}});
    // The amount element carries its own white fill, while the code and name cells have no fill of
    // their own.
    ReportLayout L = table(data,
                           {{QStringLiteral("code"), ColumnKind::Code},
                            {QStringLiteral("name"), ColumnKind::Name},
                            {QStringLiteral("amount"), ColumnKind::Amount}},
                           {field(QStringLiteral("code")).at(QStringLiteral("code")),
                            field(QStringLiteral("name")).at(QStringLiteral("name")),
                            field(QStringLiteral("amount"), maskAmount)
                                .at(QStringLiteral("amount"))
                                .filled(Qt::white)});
    // Subtotal rows silver; a total row keeps its code cell white: the later rule wins.
    L.bands.first()
        .shadeWhen(
            [](const BandContext &c) {
                // Predicates are callables on the band context, so two of them can be combined
                // with || inside a lambda.
                return fieldStartsWith(QStringLiteral("code"), QStringLiteral("Z"))(c) ||
                       fieldStartsWith(QStringLiteral("code"), QStringLiteral("Y"))(c);
            },
            silver)
        .shadeWhen(fieldStartsWith(QStringLiteral("code"), QStringLiteral("Y")), Qt::white,
                   {QStringLiteral("code")});
    // The second rule is limited to the code element by its third argument. On the Y row only that
    // cell turns white, while name and amount keep the silver from the first rule.
    const PageModel model = layoutReport(L);
    const Page &page = model.pages.first();

    struct Expect
    {
        QColor code, name, amount;
    };
    // An invalid colour, which matches both a missing entry in the fills hash and a box without
    // fill.
    const QColor none;
    // Rows are in data order. On the Z row the row shading overrides the amount cell's own white,
    // while on ordinary rows the amount keeps white and the other cells stay unfilled.
    const QList<Expect> expected{{none, none, Qt::white},
                                 {silver, silver, silver},
                                 {Qt::white, silver, silver},
                                 {none, none, Qt::white}};
    for (int row = 0; row < expected.size(); ++row) {
        const QHash<QString, QColor> fills = fillsOfRow(page, detail, row);
        QCOMPARE(fills.value(QStringLiteral("code")), expected.at(row).code);
        QCOMPARE(fills.value(QStringLiteral("name")), expected.at(row).name);
        QCOMPARE(fills.value(QStringLiteral("amount")), expected.at(row).amount);
    }
}

void TestReportRules::valueRules_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("blankable");
    QTest::addColumn<QColor>("kindColour");
    const QColor black(Qt::black);
    const QColor red(Qt::red);
    const QColor blue(0, 0, 255);
    // Negative values turn the amount red, and zero blanks only the element marked blankWhenZero;
    // the kind column turns blue only for 본사.
    QTest::addRow("negative amount") << QVariant(-1500) << "현장"
                                     << "-1,500" << red << "-1,500" << black;
    QTest::addRow("positive amount") << QVariant(2000) << "현장"
                                     << "2,000" << black << "2,000" << black;
    QTest::addRow("zero") << QVariant(0) << "본사"
                          << "0" << black << "" << blue;
    // -0.4 prints as 0 through the amount mask but is still negative, so it shows red. It is not
    // blanked either, because the value itself is not zero.
    QTest::addRow("negative decimal text") << QVariant(QStringLiteral("-0.4")) << "본사"
                                           << "0" << red << "0" << blue;
    // No value prints empty in both amount columns and changes no colour.
    QTest::addRow("no value") << QVariant() << "현장"
                              << "" << black << "" << black;
}

void TestReportRules::valueRules()
{
    QFETCH(QVariant, amount);
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    QFETCH(QString, blankable);
    QFETCH(QColor, kindColour);
    // A second, positive row of kind 현장 lets the checks below see whether a colour change leaks
    // into the next row.
    const auto data = rows(
        {{QStringLiteral("kind"), FieldType::Text}, {QStringLiteral("amount"), FieldType::Number}},
        {{kind, amount}, {QStringLiteral("현장"), 1}});
    // Two elements read the same amount under different names, so findAll can tell the red rule
    // from the blanking rule.
    ReportLayout L =
        table(data,
              {{QStringLiteral("kind"), ColumnKind::Name},
               {QStringLiteral("a"), ColumnKind::Amount},
               {QStringLiteral("b"), ColumnKind::Amount}},
              {field(QStringLiteral("kind"))
                   .at(QStringLiteral("kind"))
                   .colouredWhen(fieldEquals(QStringLiteral("kind"), QStringLiteral("본사")),
                                 QColor(0, 0, 255)),
               field(QStringLiteral("amount"), maskAmount)
                   .named(QStringLiteral("red"))
                   .at(QStringLiteral("a"))
                   .redWhenNegative(),
               field(QStringLiteral("amount"), maskAmount)
                   .named(QStringLiteral("blank"))
                   .at(QStringLiteral("b"))
                   .blankWhenZero()});
    const PageModel model = layoutReport(L);
    const Page &page = model.pages.first();
    QCOMPARE(page.findAll(QStringLiteral("red")).first()->text(), shown);
    QCOMPARE(page.findAll(QStringLiteral("red")).first()->color, colour);
    QCOMPARE(page.findAll(QStringLiteral("blank")).first()->text(), blankable);
    QCOMPARE(page.findAll(QStringLiteral("kind")).first()->color, kindColour);
    // The next row starts from the element's own colour again.
    QCOMPARE(page.findAll(QStringLiteral("red")).last()->color, QColor(Qt::black));
    QCOMPARE(page.findAll(QStringLiteral("kind")).last()->color, QColor(Qt::black));
}

void TestReportRules::firstOfRun_data()
{
    QTest::addColumn<bool>("restartOnPage");
    QTest::addRow("once per run") << false;
    QTest::addRow("again on every page") << true;
}

void TestReportRules::firstOfRun()
{
    QFETCH(bool, restartOnPage);
    // 100 rows: type A up to row 89, B after; a group break at row 50 inside the run of A.
    QList<QVariantList> values;
    for (int i = 0; i < 100; ++i)
        values << QVariantList{i < 50 ? "G1" : "G2", i < 90 ? "A" : "B", i};
    const auto data = rows({{QStringLiteral("grp"), FieldType::Text},
                            {QStringLiteral("type"), FieldType::Text},
                            {QStringLiteral("n"), FieldType::Number}},
                           values);
    ReportLayout L = table(
        data,
        {{QStringLiteral("type"), ColumnKind::Narrow}, {QStringLiteral("n"), ColumnKind::Amount}},
        {field(QStringLiteral("type"))
             .at(QStringLiteral("type"))
             .firstOfRun(QStringLiteral("type"), restartOnPage),
         field(QStringLiteral("n"), maskAmount).at(QStringLiteral("n"))});
    // A group keyed on grp breaks at row 50. The type run restarts there even though type stays A,
    // which is why row 50 is among the expected rows.
    Group g;
    g.name = QStringLiteral("G1");
    g.keyField = QStringLiteral("grp");
    L.groups << g;
    const PageModel model = layoutReport(L);
    QVERIFY(model.pageCount() >= 2);

    // Rows where the type is printed: the run start, the group break and the change to B.
    QList<int> expected{0, 50, 90};
    if (restartOnPage) {
        for (int p = 1; p < model.pageCount(); ++p)
            expected << model.pages.at(p).bands.first().row;
    }
    std::sort(expected.begin(), expected.end());
    QList<int> shown;
    qreal height = -1;
    for (const Page &page : model.pages) {
        const QList<const PageItem *> cells = page.findAll(QStringLiteral("type"));
        const QList<const PageItem *> numbers = page.findAll(QStringLiteral("n"));
        QCOMPARE(cells.size(), numbers.size());
        for (int i = 0; i < cells.size(); ++i) {
            if (!cells.at(i)->text().isEmpty()) {
                // The n column identifies the row. Its values stay below 100, so the amount mask
                // prints them without separators and toInt reads them back.
                shown << numbers.at(i)->text().toInt();
                QCOMPARE(cells.at(i)->text(),
                         shown.last() < 90 ? QStringLiteral("A") : QStringLiteral("B"));
            }
            // Whether it shows, every row keeps its height and frame.
            if (height < 0)
                height = cells.at(i)->rect.height();
            QCOMPARE(cells.at(i)->rect.height(), height);
        }
    }
    // Sorted expected rows against the rows collected page by page in printing order.
    QCOMPARE(shown, expected);
}

void TestReportRules::runningTotalStartsAfreshEveryRun()
{
    const auto data = rows({{QStringLiteral("kind"), FieldType::Text},
                            {QStringLiteral("dkin"), FieldType::Number},
                            {QStringLiteral("dkout"), FieldType::Number}},
                           {{"0", 1000, 0}, {"X", 999, 0}, {"0", 0, 300}, {"0", 50, 0}});
    ReportLayout L = table(
        data,
        {{QStringLiteral("in"), ColumnKind::Amount}, {QStringLiteral("bal"), ColumnKind::Amount}},
        {field(QStringLiteral("dkin"), maskAmount).at(QStringLiteral("in")),
         runningTotal(QStringLiteral("balance"), maskAmount).at(QStringLiteral("bal"))});
    // A row of kind X is not printed and does not count.
    L.bands.first().printedWhen(
        [](const BandContext &c) { return c.text(QStringLiteral("kind")) != u"X"; });
    L.params.insert(QStringLiteral("preKumk"), 500);
    // The start value comes from preKumk = 500, and each printed row adds dkin − dkout: 500 + 1000
    // = 1500, the X row is skipped, 1500 − 300 = 1200, then 1200 + 50 = 1250.
    L.runningTotals << RunningTotal{
        QStringLiteral("balance"),
        [](const BandContext &c) { return c.param(QStringLiteral("preKumk")); },
        [](const BandContext &c) {
            return QVariant::fromValue(c.number(QStringLiteral("dkin")) -
                                       c.number(QStringLiteral("dkout")));
        },
        detail};
    const QStringList expected{"1,500", "1,200", "1,250"};
    // The engine runs the layout twice per report, and a window may print it again: each run
    // starts from the layout's start value.
    QCOMPARE(textsNamed(layoutReport(L), QStringLiteral("balance")), expected);
    QCOMPARE(textsNamed(layoutReport(L), QStringLiteral("balance")), expected);
    // Two runs on the same engine object: the second must also start from 500, not from the first
    // run's 1250.
    ReportEngine engine(L);
    engine.run();
    QCOMPARE(textsNamed(engine.run(), QStringLiteral("balance")), expected);
}

void TestReportRules::pageGroupTitlesAndFields()
{
    // Five period slots a page; seven sites, so page group 2 shows sites 6 and 7 and three
    // blank slots. The print rows repeat once per page group (gubn).
    struct Site
    {
        QString code, name;
    };
    const QList<Site> sites{{"01", "강남"}, {"02", "판교"}, {"03", "수원"},
                            {"04", "광교"}, {"05", "동탄"}, {"06", "서울본관신축현장공사"},
                            {"07", "평택"}};
    constexpr int perPage = 5;
    // Fields are gubn and cname, then one amount field per site, from kum01 to kum07.
    QList<MemoryDataSource::Field> fields{{QStringLiteral("gubn"), FieldType::Number},
                                          {QStringLiteral("cname"), FieldType::Text}};
    for (const Site &s : sites)
        fields << MemoryDataSource::Field{QStringLiteral("kum") + s.code, FieldType::Number};
    QList<QVariantList> values;
    for (int gubn = 1; gubn <= 2; ++gubn) {
        for (int company = 1; company <= 3; ++company) {
            QVariantList row{gubn, QStringLiteral("업체%1").arg(company)};
            for (int s = 0; s < sites.size(); ++s)
                row << company * 1000 + s + 1;
            values << row;
        }
    }
    QList<Column> columns{{QStringLiteral("name"), ColumnKind::Name}};
    Band head(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    head.elements << label(QStringLiteral("업체명")).at(QStringLiteral("name"));
    Band line(detail, BandKind::Detail);
    line.elements << field(QStringLiteral("cname")).at(QStringLiteral("name"));
    for (int slot = 1; slot <= perPage; ++slot) {
        const QString id = QStringLiteral("s%1").arg(slot);
        columns << Column{id, ColumnKind::Amount};
        // sites and slot are captured by value, so each slot's lambda keeps its own slot number
        // after the loop moves on.
        const auto site = [sites, slot](const GroupPosition &g) -> const Site * {
            // Slot s in page group g shows site (g − 1) × 5 + s − 1. In group 2, slot 1 gives
            // index 5, which is site 06; slot 3 gives 7, past the seven sites, which yields
            // nullptr.
            const int index = (g.ordinal - 1) * perPage + slot - 1;
            return index < sites.size() ? &sites.at(index) : nullptr;
        };
        // A missing site gives an empty header title, and the detail binding below gets an empty
        // field name, which prints empty.
        head.elements << label(QString())
                             .named(QStringLiteral("qrlH%1").arg(slot))
                             .at(id)
                             .titledPerGroup(QStringLiteral("PG"), [site](const GroupPosition &g) {
                                 const Site *s = site(g);
                                 return s ? s->name : QString();
                             });
        line.elements << field(QString(), maskAmount)
                             .named(QStringLiteral("qrlD%1").arg(slot))
                             .at(id)
                             .boundPerGroup(QStringLiteral("PG"), [site](const GroupPosition &g) {
                                 const Site *s = site(g);
                                 return s ? QStringLiteral("kum") + s->code : QString();
                             });
    }
    columns << Column{QStringLiteral("tot"), ColumnKind::Amount};
    head.elements << label(QString())
                         .named(QStringLiteral("qrlH6"))
                         .at(QStringLiteral("tot"))
                         .titledPerGroup(QStringLiteral("PG"), [](const GroupPosition &g) {
                             // The last page group, whose ordinal equals count, gets 합계 and
                             // earlier groups get 소계. With two groups, page 1 shows 소계 and page 2
                             // shows 합계.
                             return g.ordinal < g.count ? QStringLiteral("소계")
                                                        : QStringLiteral("합계");
                         });
    line.elements << label(QString()).at(QStringLiteral("tot"));
    ReportLayout L;
    L.data = rows(fields, values);
    L.columnSets = {{QStringLiteral("X"), columns}};
    L.bands << head << line;
    Group pages;
    pages.name = QStringLiteral("PG");
    pages.keyField = QStringLiteral("gubn");
    // newPageBefore starts each gubn value on a new page, which gives exactly two pages for the
    // two gubn values.
    pages.newPageBefore = true;
    L.groups << pages;

    ReportEngine engine(L);
    const PageModel model = engine.run();
    QCOMPARE(model.pageCount(), 2);
    auto titles = [](const Page &page) {
        QStringList out;
        for (int slot = 1; slot <= 6; ++slot)
            out << page.find(QStringLiteral("qrlH%1").arg(slot))->text();
        return out;
    };
    QCOMPARE(titles(model.pages.at(0)),
             QStringList({"강남", "판교", "수원", "광교", "동탄", "소계"}));
    QCOMPARE(titles(model.pages.at(1)),
             QStringList({"서울본관신축현장공사", "평택", "", "", "", "합계"}));
    // qrlD1 shows site 01 on page 1 and site 06 on page 2. mid(3) skips page 1's three companies
    // for the slots whose values change on page 2.
    QCOMPARE(textsNamed(model, QStringLiteral("qrlD1")),
             QStringList({"1,001", "2,001", "3,001", "1,006", "2,006", "3,006"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrlD2")).mid(3),
             QStringList({"1,007", "2,007", "3,007"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrlD3")).mid(3), QStringList({"", "", ""}));

    // The title only page 2 shows was measured: its slot holds it on one line, and every page
    // has the same columns.
    const PageItem *wide = model.pages.at(1).find(QStringLiteral("qrlH1"));
    QCOMPARE(wide->lines.size(), 1);
    QVERIFY(TextMeasurer::instance().width(wide->font, wide->text()) <=
            wide->rect.width() - 2 * wide->padding + 0.01);
    QCOMPARE(model.pages.at(0).find(QStringLiteral("qrlH1"))->rect,
             model.pages.at(1).find(QStringLiteral("qrlH1"))->rect);
    // writePdf must return true; the file lands in outputDir() from the test support header.
    QVERIFY(ReportPainter::writePdf(model,
                                    QDir(outputDir()).filePath(QStringLiteral("page-groups.pdf"))));
}

void TestReportRules::layersWithTheirOwnColumnSets()
{
    // The progress billing statement's shape: a title block in set S1 (the first set, which no
    // band names), a column header whose layers are section 2 (set S2) and section 3 (set S3),
    // and two sub-details under one master row; section 3 runs on to page 2.
    ReportLayout L;
    L.code = QStringLiteral("TEST12");
    // A single master row; the page content comes from the two sub-details fed by cdsGmBuDem (3
    // rows) and cdsGmBuExe (70 rows).
    L.data = rows({{QStringLiteral("scode"), FieldType::Text}}, {{"S0001"}});
    // The parameter already holds formatted text. qrlConsum prints it through an expression, and
    // the first set's amount column must be wide enough for it.
    L.params.insert(QStringLiteral("aggconsum"), QStringLiteral("98,765,432,109,876"));
    L.columnSets = {
        {QStringLiteral("S1"),
         {{QStringLiteral("site"), ColumnKind::Name}, {QStringLiteral("con"), ColumnKind::Amount}}},
        {QStringLiteral("S2"),
         {{QStringLiteral("gong"), ColumnKind::Name},
          {QStringLiteral("qty"), ColumnKind::Quantity},
          {QStringLiteral("kumk"), ColumnKind::Amount},
          {QStringLiteral("rem"), ColumnKind::Text}}},
        {QStringLiteral("S3"),
         {{QStringLiteral("cls"), ColumnKind::Name},
          {QStringLiteral("epre"), ColumnKind::Amount},
          {QStringLiteral("enow"), ColumnKind::Amount},
          {QStringLiteral("cont"), ColumnKind::Text}}}};
    Band title(QStringLiteral("QRBand1"), BandKind::Title);
    title.elements << label(QStringLiteral("현장명")).at(QStringLiteral("site"))
                   << expression(
                          [](const BandContext &c) { return c.param(QStringLiteral("aggconsum")); })
                          .named(QStringLiteral("qrlConsum"))
                          .at(QStringLiteral("con"));
    Band head(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    head.columnSet = QStringLiteral("S2");
    // Both layers live in one header band. Section 2's captions use the band's own set S2, section
    // 3's are moved to S3 with inSet, and the tags let the layer switches show one group at a
    // time.
    for (const auto &[col, text] : QList<QPair<QString, QString>>{
             {"gong", "공종"}, {"qty", "수량"}, {"kumk", "금액"}, {"rem", "비고"}})
        head.elements << label(text).at(col).tagged(QStringLiteral("sec2"));
    // A caption that wraps in its narrow amount column makes section 3's header two lines
    // high; section 2's header is as high, so switching moves nothing.
    for (const auto &[col, text] : QList<QPair<QString, QString>>{
             {"cls", "구분"}, {"epre", "전회 집행 금액 합계"}, {"enow", "금회"}, {"cont", "내용"}})
        head.elements
            << label(text).at(col).inSet(QStringLiteral("S3")).tagged(QStringLiteral("sec3"));
    Band sub1(QStringLiteral("QRSubDetail1"), BandKind::SubDetail);
    sub1.columnSet = QStringLiteral("S2");
    sub1.elements << field(QStringLiteral("gong")).at(QStringLiteral("gong"))
                  << field(QStringLiteral("kumk"), maskAmount).at(QStringLiteral("kumk"));
    Band sub2Head(QStringLiteral("QRBandsubheader"), BandKind::GroupHeader);
    sub2Head.columnSet = QStringLiteral("S3");
    sub2Head.elements << label(QStringLiteral("3. 기성집행현황"))
                             .at(QStringLiteral("cls"), 4)
                             .left()
                             .withoutFrame();
    Band sub2(QStringLiteral("QRSubDetail2"), BandKind::SubDetail);
    sub2.columnSet = QStringLiteral("S3");
    sub2.elements << field(QStringLiteral("ibubname")).at(QStringLiteral("cls"))
                  << field(QStringLiteral("preupr"), maskAmount).at(QStringLiteral("epre"));
    L.bands << title << head << sub1 << sub2Head << sub2;
    QList<QVariantList> billing;
    // Three billing rows for SD1 and seventy execution rows for SD2; row 40 carries the long class
    // name that must stay on one line.
    for (int i = 0; i < 3; ++i)
        billing << QVariantList{QStringLiteral("공종%1").arg(i), 1000};
    QList<QVariantList> execution;
    for (int i = 0; i < 70; ++i)
        execution << QVariantList{
            i == 40 ? QStringLiteral("장비임차료및운반비용") : QStringLiteral("자재비"), 500};
    L.sources.insert(QStringLiteral("cdsGmBuDem"),
                     rows({{QStringLiteral("gong"), FieldType::Text},
                           {QStringLiteral("kumk"), FieldType::Number}},
                          billing));
    L.sources.insert(QStringLiteral("cdsGmBuExe"),
                     rows({{QStringLiteral("ibubname"), FieldType::Text},
                           {QStringLiteral("preupr"), FieldType::Number}},
                          execution));
    // SD2 also names QRBandsubheader, the band the second layer switch is tied to.
    L.subDetails << SubDetail{QStringLiteral("SD1"), QStringLiteral("cdsGmBuDem"),
                              QStringLiteral("QRSubDetail1")}
                 << SubDetail{QStringLiteral("SD2"), QStringLiteral("cdsGmBuExe"),
                              QStringLiteral("QRSubDetail2"), QStringLiteral("QRBandsubheader")};
    // The page checks below expect the switch without a band to show sec2 and hide sec3 from the
    // start. The switch tied to QRBandsubheader reverses that, so page 2's repeated header shows
    // section 3.
    L.layerSwitches << LayerSwitch{QString(), {QStringLiteral("sec2")}, {QStringLiteral("sec3")}}
                    << LayerSwitch{QStringLiteral("QRBandsubheader"),
                                   {QStringLiteral("sec3")},
                                   {QStringLiteral("sec2")}};

    // Two fresh engines on the same layout must give the same pages, so a run must not leave the
    // layout changed.
    for (int run = 0; run < 2; ++run) {
        ReportEngine engine(L);
        const PageModel model = engine.run();
        QCOMPARE(model.pageCount(), 2);
        const Page &first = model.pages.at(0);
        const Page &second = model.pages.at(1);
        QCOMPARE(first.textsOf(QStringLiteral("ColumnHeaderBand1")),
                 QStringList({"공종", "수량", "금액", "비고"}));
        QCOMPARE(second.textsOf(QStringLiteral("ColumnHeaderBand1"))
                     .join(u'/')
                     .remove(QRegularExpression(QStringLiteral("\\s"))),
                 QStringLiteral("구분/전회집행금액합계/금회/내용"));
        // Page 1's header follows the title band, while page 2's header is the first band on that
        // page.
        QCOMPARE(first.bands.at(1).rect.height(), second.bands.at(0).rect.height());

        // Each layer stands on its own set's columns.
        const ColumnSetGeometry *s2 = nullptr;
        const ColumnSetGeometry *s3 = nullptr;
        // Picks the measured geometry of S2 and S3 from the engine's column sets by id.
        for (const ColumnSetGeometry &g : engine.columns()) {
            s2 = g.id == u"S2" ? &g : s2;
            s3 = g.id == u"S3" ? &g : s3;
        }
        QVERIFY(s2 && s3);
        QCOMPARE(textInBand(first, QStringLiteral("ColumnHeaderBand1"), QStringLiteral("금액"))
                     ->rect.left(),
                 s2->column(QStringLiteral("kumk"))->x);
        QCOMPARE(textInBand(second, QStringLiteral("ColumnHeaderBand1"), QStringLiteral("금회"))
                     ->rect.left(),
                 s3->column(QStringLiteral("enow"))->x);
        // The two layers' columns sit at different x, so the position checks above cannot pass by
        // accident.
        QVERIFY(s2->column(QStringLiteral("kumk"))->x != s3->column(QStringLiteral("enow"))->x);

        // Every set is measured under its own name: the first set's amount is as wide as what
        // it prints, the third set's long class name stays on one line.
        const PageItem *consum = first.find(QStringLiteral("qrlConsum"));
        QCOMPARE(consum->font.size, 9.0);
        QVERIFY(TextMeasurer::instance().width(consum->font, consum->text()) <=
                consum->rect.width() - 2 * consum->padding + 0.01);
        const PageItem *longName = nullptr;
        for (const Page &page : model.pages) {
            if (const PageItem *item = textInBand(page, QStringLiteral("QRSubDetail2"),
                                                  QStringLiteral("장비임차료및운반비용")))
                longName = item;
        }
        QVERIFY(longName);
        QCOMPARE(longName->lines.size(), 1);
        QVERIFY(ReportPainter::writePdf(model,
                                        QDir(outputDir()).filePath(QStringLiteral("layers.pdf"))));
    }
}

void TestReportRules::fieldsFromAnotherSourceByKey()
{
    // Key pairs (edccode, edrest): (Z001, R1) and (Z001, R2) have masters, (R1, Z001) has the two
    // values swapped, and (A001, R1) has no master.
    const auto lines = rows({{QStringLiteral("edccode"), FieldType::Text},
                             {QStringLiteral("edrest"), FieldType::Text},
                             {QStringLiteral("lname"), FieldType::Text}},
                            {{"Z001", "R1", "김철수"},
                             {"Z001", "R2", "이영희"},
                             {"R1", "Z001", "박민수"},
                             {"A001", "R1", "최지훈"}});
    ReportLayout L = table(
        lines,
        {{QStringLiteral("name"), ColumnKind::Name},
         {QStringLiteral("rest"), ColumnKind::Name},
         {QStringLiteral("kumk"), ColumnKind::Amount},
         {QStringLiteral("boss"), ColumnKind::Name},
         {QStringLiteral("note"), ColumnKind::Text}},
        {field(QStringLiteral("lname")).at(QStringLiteral("name")),
         field(QStringLiteral("rname"))
             .named(QStringLiteral("rname"))
             .at(QStringLiteral("rest"))
             .from(QStringLiteral("mast"), {QStringLiteral("emccode"), QStringLiteral("emrest")},
                   {QStringLiteral("edccode"), QStringLiteral("edrest")}),
         field(QStringLiteral("emkumk"), maskAmount)
             .named(QStringLiteral("emkumk"))
             .at(QStringLiteral("kumk"))
             .from(QStringLiteral("mast"), {QStringLiteral("emccode"), QStringLiteral("emrest")},
                   {QStringLiteral("edccode"), QStringLiteral("edrest")}),
         field(QStringLiteral("smanager"))
             .named(QStringLiteral("smanager"))
             .at(QStringLiteral("boss"))
             .from(QStringLiteral("siteRow")),
         expression([](const BandContext &c) {
             // Looking up by emrest alone gives R1 → 중식당, R2 → 한식당 and Z001 → empty. siteRow is
             // looked up without keys and gives its single row's sname.
             return QVariant(
                 c.lookup(QStringLiteral("mast"), QStringLiteral("rname"),
                          {QStringLiteral("emrest")}, {QStringLiteral("edrest")})
                     .toString() +
                 u'/' + c.lookup(QStringLiteral("siteRow"), QStringLiteral("sname")).toString());
         })
             .named(QStringLiteral("note"))
             .at(QStringLiteral("note"))});
    L.sources.insert(QStringLiteral("mast"),
                     rows({{QStringLiteral("emccode"), FieldType::Text},
                           {QStringLiteral("emrest"), FieldType::Text},
                           {QStringLiteral("rname"), FieldType::Text},
                           {QStringLiteral("emkumk"), FieldType::Number}},
                          {{"Z001", "R2", "한식당", 250000}, {"Z001", "R1", "중식당", 1234567}}));
    // A single row and no key, so the smanager element, which names no keys, gets that row for
    // every line.
    L.sources.insert(QStringLiteral("siteRow"),
                     rows({{QStringLiteral("sname"), FieldType::Text},
                           {QStringLiteral("smanager"), FieldType::Text}},
                          {{"본관 신축", "홍길동"}}));
    const PageModel model = layoutReport(L);
    // Composite keys match field by field: (R1, Z001) is not (Z001, R1), and a row without a
    // master prints nothing there.
    QCOMPARE(textsNamed(model, QStringLiteral("rname")), QStringList({"중식당", "한식당", "", ""}));
    QCOMPARE(textsNamed(model, QStringLiteral("emkumk")),
             QStringList({"1,234,567", "250,000", "", ""}));
    QCOMPARE(textsNamed(model, QStringLiteral("smanager")),
             QStringList({"홍길동", "홍길동", "홍길동", "홍길동"}));
    QCOMPARE(
        textsNamed(model, QStringLiteral("note")),
        QStringList({"중식당/본관 신축", "한식당/본관 신축", "/본관 신축", "중식당/본관 신축"}));
    // The master's number field prints as a number: right-aligned in its column.
    QCOMPARE(model.pages.first().find(QStringLiteral("emkumk"))->alignment &
                 Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
}

void TestReportRules::layoutReadsItsRowsThroughTheGivenConnection()
{
    auto access = std::make_shared<FakeAccess>();
    access->answers.insert(QStringLiteral("dstpGmEtcDetail"),
                           rows(mealFields, {{"김철수", "R1", 36000}, {"이영희", "R2", 42000}}));
    access->answers.insert(QStringLiteral("dstpGmEtcMastp"),
                           rows({{QStringLiteral("emrest"), FieldType::Text},
                                 {QStringLiteral("rname"), FieldType::Text}},
                                {{"R1", "중식당"}, {"R2", "한식당"}}));
    ReportArguments a;
    a.access = access;
    // An apostrophe in the member value shows whether it was spliced into the SQL text or sent as
    // a bound value.
    a.params.insert(QStringLiteral("member"), QStringLiteral("O'Neil"));
    a.params.insert(QStringLiteral("month"), QStringLiteral("202402"));
    const ReportLayout L = readsItsOwnRows(a);

    ReportEngine engine(L);
    const PageModel model = engine.run();
    QCOMPARE(textsNamed(model, QStringLiteral("lname")), QStringList({"김철수", "이영희"}));
    QCOMPARE(textsNamed(model, QStringLiteral("rname")), QStringList({"중식당", "한식당"}));
    QCOMPARE(textsNamed(model, QStringLiteral("edkumk")), QStringList({"36,000", "42,000"}));

    // Read once for both runs, with the window's values bound beside the command.
    QCOMPARE(access->calls.size(), 2);
    QCOMPARE(access->calls.at(0).provider, QStringLiteral("dstpGmEtcDetail"));
    QVERIFY(!access->calls.at(0).text.contains(QStringLiteral("O'Neil")));
    // Bound values follow the order of the bind calls: mid, then ym.
    QCOMPARE(access->calls.at(0).params,
             QVariantList({QStringLiteral("O'Neil"), QStringLiteral("202402")}));
    QCOMPARE(access->calls.at(1).provider, QStringLiteral("dstpGmEtcMastp"));
    // A further run on the same engine reads nothing new, so the call count stays at 2.
    engine.run();
    QCOMPARE(access->calls.size(), 2);
}

void TestReportRules::showReportAsksThePreparationBeforeRefusing_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("written");
    // Connected with rows: two reads (lines, then master) and a written PDF. Connected without
    // rows: one read, then NoData. No connection: no read at all, and NoData.
    QTest::addRow("rows read") << true << 2 << true;
    QTest::addRow("nothing read") << true << 0 << false;
    QTest::addRow("no connection") << false << 2 << false;
}

void TestReportRules::showReportAsksThePreparationBeforeRefusing()
{
    QFETCH(bool, connected);
    QFETCH(int, lines);
    QFETCH(bool, written);
    // Registers the layout factory under TEST41 so ShowReport can find it by code; this runs again
    // for every data row.
    ReportRegistry::instance().add(QStringLiteral("TEST41"), QStringLiteral("TfrmTEST41"),
                                   &readsItsOwnRows);
    auto access = std::make_shared<FakeAccess>();
    QList<QVariantList> read;
    for (int i = 0; i < lines; ++i)
        read << QVariantList{QStringLiteral("작업자%1").arg(i), "R1", 1000};
    access->answers.insert(QStringLiteral("dstpGmEtcDetail"), rows(mealFields, read));
    ReportArguments a;
    if (connected)
        a.access = access;
    // The window hands over no rows at all: the layout's own reading decides.
    QTemporaryDir dir;
    ShowReportOptions options;
    options.output = ReportOutput::Pdf;
    options.pdfPath = dir.filePath(QStringLiteral("meals.pdf"));
    ShowReportResult result;
    {
        qx::PromptScript prompts;
        if (!written)
            prompts.expectMessage(noReportDataText, qx::Prompter::Ok, noReportDataCaption);
        // Apart from access, the arguments and header are default-constructed, so every row must
        // come from the prepare hook.
        result = ShowReport(QStringLiteral("TEST41"), a, ReportHeaderInfo(), options);
    }
    QCOMPARE(result, written ? ShowReportResult::Written : ShowReportResult::NoData);
    QCOMPARE(QFile::exists(options.pdfPath), written);
    // The counts 2, 1 and 0 match the three data rows, because the master is read only after lines
    // were found.
    QCOMPARE(access->calls.size(), connected ? (written ? 2 : 1) : 0);
}

QTEST_MAIN(TestReportRules)
#include "tst_reports_rules.moc"
