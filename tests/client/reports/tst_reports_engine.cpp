/*
 * Tests the band layout engine on layouts built in code. ledgerLayout places a page header, a
 * column header and an optional group header and footer around the detail band, followed by a
 * summary and a page footer, over rows from makeRows or manyRows. Most tests call layoutReport and
 * read the page model back by element name through textsNamed, comparing printed texts, band order
 * and rectangles. ReportEngine is run directly where the measured column geometry matters. The
 * cases cover sums and group resets, page breaks with repeated headers and running row numbers,
 * page-number totals, column measuring and font shrinking, wrapping, hooks that change texts,
 * colours, visibility and skipped rows, sub-detail sources, memos, shapes and lines, and A3
 * landscape paper.
 */
#include "ReportEngine.h"
#include "ReportFormat.h"

#include <QTest>

using namespace qx::reports;
using qx::Decimal;

namespace {

// The fill for subtotal rows in the hook test and for the summary's mark shape.
const QColor silver(0xC0, 0xC0, 0xC0);

// Each row gives the six fields in order: group key, date as yyyyMMdd text, name, amount, quantity
// and remark. Numbers may come as ints or as strings such as "0.5".
std::shared_ptr<MemoryDataSource> makeRows(const QList<QVariantList> &rows)
{
    auto data = std::make_shared<MemoryDataSource>(
        QList<MemoryDataSource::Field>{{QStringLiteral("grp"), FieldType::Text},
                                       {QStringLiteral("dkdate"), FieldType::Text},
                                       {QStringLiteral("name"), FieldType::Text},
                                       {QStringLiteral("amount"), FieldType::Number},
                                       {QStringLiteral("qty"), FieldType::Number},
                                       {QStringLiteral("remark"), FieldType::Text}});
    for (const QVariantList &row : rows)
        data->addRow(row);
    return data;
}

// A small ledger: row numbers, a dated name column, an amount and a quantity, a remark; grouped
// by "grp" with subtotals, a grand total and a page footer with the page number.
ReportLayout ledgerLayout(DataSourcePtr data, bool grouped = true)
{
    ReportLayout L;
    L.code = QStringLiteral("TEST1");
    L.title = QStringLiteral("시험 원장");
    L.data = std::move(data);
    // The single unnamed column set defines the six column ids that the elements' at() calls refer
    // to; its widths are measured from the data.
    L.columnSets = {{QString(),
                     {{QStringLiteral("no"), ColumnKind::RowNumber},
                      {QStringLiteral("date"), ColumnKind::Date},
                      {QStringLiteral("name"), ColumnKind::Name},
                      {QStringLiteral("amount"), ColumnKind::Amount},
                      {QStringLiteral("qty"), ColumnKind::Quantity},
                      {QStringLiteral("remark"), ColumnKind::Text}}}};

    Band header{QStringLiteral("qrbHeader"), BandKind::PageHeader};
    header.height = 12;
    header.elements << label(QStringLiteral("현  장 : "))
                           .named(QStringLiteral("lblSite"))
                           .place(QRectF(0, 4, 30, 5));
    Band columns{QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader};
    columns.elements << label(QStringLiteral("No")).at(QStringLiteral("no"))
                     << label(QStringLiteral("날짜")).at(QStringLiteral("date"))
                     << label(QStringLiteral("이름")).at(QStringLiteral("name"))
                     << label(QStringLiteral("금액")).at(QStringLiteral("amount"))
                     << label(QStringLiteral("수량")).at(QStringLiteral("qty"))
                     << label(QStringLiteral("비고")).at(QStringLiteral("remark"));
    Band groupHeader{QStringLiteral("GroupHeader1"), BandKind::GroupHeader};
    // Each group header prints its own group's key, as sumsAndGroupFooters expects: 구분 A, then B,
    // then C.
    groupHeader.elements << expression([](const BandContext &c) {
                                return QStringLiteral("구분 ") + c.text(QStringLiteral("grp"));
                            })
                                .named(QStringLiteral("qrlGroup"))
                                .at(QStringLiteral("no"), 6)
                                .left();
    Band detail{QStringLiteral("DetailBand1"), BandKind::Detail};
    // The date element is named DKDATE while the data field is dkdate. sumsAndGroupFooters reads
    // the formatted date under that name, so the lookup does not depend on case.
    detail.elements << rowNumber().named(QStringLiteral("qrRowNo")).at(QStringLiteral("no"))
                    << field(QStringLiteral("DKDATE"), maskDate).at(QStringLiteral("date"))
                    << field(QStringLiteral("name")).at(QStringLiteral("name"))
                    << field(QStringLiteral("amount"), maskAmount).at(QStringLiteral("amount"))
                    << field(QStringLiteral("qty"), maskQuantity).at(QStringLiteral("qty"))
                    << field(QStringLiteral("remark")).at(QStringLiteral("remark"));
    Band groupFooter{QStringLiteral("GroupFooter1"), BandKind::GroupFooter};
    groupFooter.elements << label(QStringLiteral("소   계")).at(QStringLiteral("no"), 3)
                         << sum(QStringLiteral("amount"), maskAmount)
                                .named(QStringLiteral("qrsGroupAmount"))
                                .at(QStringLiteral("amount"))
                         << sum(QStringLiteral("qty"), maskQuantity)
                                .named(QStringLiteral("qrsGroupQty"))
                                .at(QStringLiteral("qty"))
                         << label(QString()).at(QStringLiteral("remark"));
    Band summary{QStringLiteral("SummaryBand1"), BandKind::Summary};
    summary.elements << label(QStringLiteral("합   계")).at(QStringLiteral("no"), 3)
                     << sum(QStringLiteral("amount"), maskAmount)
                            .named(QStringLiteral("qrsAmount"))
                            .at(QStringLiteral("amount"))
                     << sum(QStringLiteral("qty"), maskQuantity)
                            .named(QStringLiteral("qrsQty"))
                            .at(QStringLiteral("qty"))
                     << label(QString()).at(QStringLiteral("remark"));
    Band footer{QStringLiteral("PageFooter1"), BandKind::PageFooter};
    footer.height = 6;
    footer.elements << pageNumber().named(QStringLiteral("qrPage")).place(QRectF(150, 0, 40, 6));

    // Bands are listed in print order, and the group bands are included only when grouped. The
    // Group entry ties the header and footer bands to the key field grp by band name.
    L.bands << header << columns;
    if (grouped)
        L.bands << groupHeader;
    L.bands << detail;
    if (grouped)
        L.bands << groupFooter;
    L.bands << summary << footer;
    if (grouped) {
        Group g;
        g.name = QStringLiteral("QRGroup1");
        g.keyField = QStringLiteral("grp");
        g.header = QStringLiteral("GroupHeader1");
        g.footer = QStringLiteral("GroupFooter1");
        L.groups << g;
    }
    return L;
}

// Every row is in group A, dates cycle through days 1 to 28, row i has amount 1000 × (i + 1) and
// each quantity is 0.5, so n rows total 1000 × n(n + 1) / 2.
QList<QVariantList> manyRows(int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows << QVariantList{QStringLiteral("A"),
                             QStringLiteral("202403%1").arg(i % 28 + 1, 2, 10, QChar(u'0')),
                             QStringLiteral("이름%1").arg(i),
                             1000 * (i + 1),
                             QStringLiteral("0.5"),
                             QString()};
    return rows;
}

// Texts of items with this name, in page order.
QStringList textsNamed(const PageModel &model, const QString &name)
{
    QStringList out;
    for (const Page &page : model.pages) {
        for (const PageItem *item : page.findAll(name)) {
            if (item->kind == PageItem::Kind::Text)
                out << item->text();
        }
    }
    return out;
}

// Returns the first text item of the given band whose text matches exactly, or null if there is
// none.
const PageItem *textInBand(const Page &page, const QString &band, const QString &text)
{
    for (const PageItem &item : page.items) {
        if (item.kind == PageItem::Kind::Text && item.band == band && item.text() == text)
            return &item;
    }
    return nullptr;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void sumsAndGroupFooters();
    void emptyGroupFooterValuesAfterReset();
    void pageBreakRepeatsColumnHeader();
    void pageNumbersShowTheTotal_data();
    void pageNumbersShowTheTotal();
    void groupStartsNewPage();
    void columnsAreMeasuredFromTheData();
    void longTextWrapsAndRowGrows();
    void wideTablesShrinkTheFont();
    void hooksChangeTextsColoursAndVisibility();
    void skippedRowsAreNotSummed();
    void subDetailPrintsAllRowsWithFooter();
    void memoGrowsItsBand();
    void groupHeaderRepeatsAfterABreak();
    void hookSwitchesTheColumnHeaderOff();
    void shapesAndLinesArePlaced();
    void a3LandscapeUsesTheWholeWidth();
};

void TestReportEngine::sumsAndGroupFooters()
{
    // Group sums: A is 1000 + 2500 = 3,500, B is −300 + 0 + 12,345,678 = 12,345,378 and C is 1,
    // for a grand total of 12,348,879. Quantities print with two decimals, so C's 0.005 shows as
    // 0.01 and the total 3.555 as 3.56.
    auto data = makeRows({{"A", "20240301", "가", 1000, "0.1", ""},
                          {"A", "20240302", "나", 2500, "0.2", ""},
                          {"B", "20240303", "다", -300, "1.25", ""},
                          {"B", "20240304", "라", 0, "0", ""},
                          {"B", "20240305", "마", 12345678, "2", ""},
                          {"C", "20240306", "바", 1, "0.005", ""}});
    const PageModel model = layoutReport(ledgerLayout(data));
    QCOMPARE(model.pageCount(), 1);

    QCOMPARE(textsNamed(model, QStringLiteral("qrlGroup")),
             QStringList({"구분 A", "구분 B", "구분 C"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrsGroupAmount")),
             QStringList({"3,500", "12,345,378", "1"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrsGroupQty")),
             QStringList({"0.3", "3.25", "0.01"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrsAmount")), QStringList({"12,348,879"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrsQty")), QStringList({"3.56"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrRowNo")),
             QStringList({"1", "2", "3", "4", "5", "6"}));
    QCOMPARE(textsNamed(model, QStringLiteral("DKDATE")).first(), QStringLiteral("2024/03/01"));

    // Footers follow their group's rows and precede the next group's header; the summary is last.
    const QStringList sequence = model.pages.first().bandNames();
    const QStringList expected{"qrbHeader",   "ColumnHeaderBand1", "GroupHeader1", "DetailBand1",
                               "DetailBand1", "GroupFooter1",      "GroupHeader1", "DetailBand1",
                               "DetailBand1", "DetailBand1",       "GroupFooter1", "GroupHeader1",
                               "DetailBand1", "GroupFooter1",      "SummaryBand1", "PageFooter1"};
    QCOMPARE(sequence, expected);

    // Bands stack without gaps or overlaps.
    const Page &page = model.pages.first();
    const PageItem *total =
        textInBand(page, QStringLiteral("SummaryBand1"), QStringLiteral("합   계"));
    const PageItem *lastFooter = page.findAll(QStringLiteral("qrsGroupAmount")).last();
    QVERIFY(total && lastFooter);
    QCOMPARE(total->rect.top(), lastFooter->rect.bottom());
}

void TestReportEngine::emptyGroupFooterValuesAfterReset()
{
    // A group whose amounts are all zero prints 0, not the previous group's total.
    auto data =
        makeRows({{"A", "20240301", "가", 700, "1", ""}, {"B", "20240302", "나", 0, "0", ""}});
    const PageModel model = layoutReport(ledgerLayout(data));
    QCOMPARE(textsNamed(model, QStringLiteral("qrsGroupAmount")), QStringList({"700", "0"}));
}

void TestReportEngine::pageBreakRepeatsColumnHeader()
{
    // Ungrouped, so only the 150 rows drive the page breaks.
    const PageModel model = layoutReport(ledgerLayout(makeRows(manyRows(150)), false));
    QVERIFY(model.pageCount() >= 3);
    const QRectF printable = PageSetup().printableRect();

    int details = 0;
    for (const Page &page : model.pages) {
        const PageItem *header =
            textInBand(page, QStringLiteral("ColumnHeaderBand1"), QStringLiteral("금액"));
        QVERIFY2(header,
                 qPrintable(QStringLiteral("no column header on page %1").arg(page.number)));
        const QList<const PageItem *> rows = page.findAll(QStringLiteral("qrRowNo"));
        // Every page but the last must carry rows; the last may hold only the summary and the
        // footer.
        if (page.number < model.pageCount())
            QVERIFY(!rows.isEmpty());
        // The first row sits right under the repeated column header.
        if (!rows.isEmpty())
            QCOMPARE(rows.first()->rect.top(), header->rect.bottom());
        const PageItem *footer = page.find(QStringLiteral("qrPage"));
        QVERIFY(footer);
        for (const PageItem *row : rows) {
            // The 1e-6 tolerance absorbs floating-point error when the last row ends exactly at
            // the footer's top.
            QVERIFY(row->rect.bottom() <= footer->rect.top() + 1e-6);
            QVERIFY(row->rect.bottom() <= printable.bottom());
        }
        details += rows.size();
    }
    QCOMPARE(details, 150);
    // Row numbers run on across pages.
    QCOMPARE(textsNamed(model, QStringLiteral("qrRowNo")).last(), QStringLiteral("150"));
    // 1000 × 150 × 151 / 2 = 11,325,000, computed in qint64 and formatted with the amount mask for
    // the comparison.
    QCOMPARE(model.pages.last().find(QStringLiteral("qrsAmount"))->text(),
             formatNumberPattern(Decimal(qint64(1000) * 150 * 151 / 2), maskAmount));
}

void TestReportEngine::pageNumbersShowTheTotal_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addRow("one page") << 10 << 1;
    // A value of −1 leaves the page count open; each footer must then still read p / total.
    QTest::addRow("several pages") << 150 << -1;
}

void TestReportEngine::pageNumbersShowTheTotal()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    const PageModel model = layoutReport(ledgerLayout(makeRows(manyRows(rows)), false));
    if (pages > 0)
        QCOMPARE(model.pageCount(), pages);
    QStringList expected;
    for (int p = 1; p <= model.pageCount(); ++p)
        expected << QStringLiteral("%1 / %2").arg(p).arg(model.pageCount());
    QCOMPARE(textsNamed(model, QStringLiteral("qrPage")), expected);
}

void TestReportEngine::groupStartsNewPage()
{
    auto data = makeRows({{"A", "20240301", "가", 1, "1", ""},
                          {"B", "20240302", "나", 2, "1", ""},
                          {"B", "20240303", "다", 3, "1", ""},
                          {"C", "20240304", "라", 4, "1", ""}});
    ReportLayout L = ledgerLayout(data);
    // A page break before each group after the first puts A, B and C on pages 1 to 3; B's footer
    // sums 2 + 3 = 5.
    L.groups.first().newPageBefore = true;
    const PageModel model = layoutReport(L);
    QCOMPARE(model.pageCount(), 3);
    QCOMPARE(model.pages.at(1).find(QStringLiteral("qrlGroup"))->text(), QStringLiteral("구분 B"));
    QCOMPARE(model.pages.at(1).findAll(QStringLiteral("qrRowNo")).size(), 2);
    // The footer of B is on B's page, before C's page starts.
    QCOMPARE(model.pages.at(1).find(QStringLiteral("qrsGroupAmount"))->text(), QStringLiteral("5"));
    // The grand total follows C on the last page.
    QVERIFY(model.pages.at(2).find(QStringLiteral("qrsAmount")));
}

void TestReportEngine::columnsAreMeasuredFromTheData()
{
    // The first amount is a 15-digit string in a number field, so the amount column must be
    // measured wide enough for it and for the total beside it, 987,654,321,098,770, at 9 pt.
    auto data = makeRows({{"A", "20240301", "가", QStringLiteral("987654321098765"), "1", ""},
                          {"A", "20240302", "나", 5, "1", ""}});
    const ReportLayout L = ledgerLayout(data, false);
    ReportEngine engine(L);
    const PageModel model = engine.run();
    // columns() exposes the geometry measured during run(); the first set is the only one here.
    const ColumnSetGeometry &g = engine.columns().first();
    QCOMPARE(g.fontSize, 9.0);

    // The table spans the printable width.
    qreal total = 0;
    for (const ColumnGeometry &c : g.columns)
        total += c.width;
    QVERIFY(qAbs(total - L.page.printableRect().width()) < 0.01);

    // The widest amount and the grand total fit in their cells at the table font.
    for (const QString &name : {QStringLiteral("amount"), QStringLiteral("qrsAmount")}) {
        const PageItem *item = model.pages.first().find(name);
        QVERIFY(item);
        QCOMPARE(item->font.size, 9.0);
        const qreal textWidth = TextMeasurer::instance().width(item->font, item->text());
        // The text must fit inside the cell minus the padding on both sides.
        QVERIFY2(textWidth <= item->rect.width() - 2 * item->padding + 1e-6,
                 qPrintable(item->text()));
        QCOMPARE(item->alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    // Dates are centred and kept whole.
    const PageItem *date = model.pages.first().find(QStringLiteral("DKDATE"));
    QCOMPARE(date->lines, QStringList{QStringLiteral("2024/03/01")});
    QCOMPARE(date->alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void TestReportEngine::longTextWrapsAndRowGrows()
{
    const QString longRemark =
        QStringLiteral("현장 사무실 비품 구입 및 설치 공사 잔금 정산 관련 비용으로 "
                       "본사 승인 후 지급함 (세금계산서 별도 발행 예정) "
                       "추가 설명 문구가 길게 이어지는 비고");
    // Only the first remark is long; the short one gives the height of an unwrapped row to compare
    // with.
    auto data = makeRows({{"A", "20240301", "가", 1, "1", longRemark},
                          {"A", "20240302", "나", 2, "1", QStringLiteral("짧음")}});
    const PageModel model = layoutReport(ledgerLayout(data, false));
    const Page &page = model.pages.first();
    const QList<const PageItem *> remarks = page.findAll(QStringLiteral("remark"));
    QCOMPARE(remarks.size(), 2);
    QVERIFY(remarks.at(0)->lines.size() >= 2);
    // Spaces are removed before comparing because a break at a space may drop it; every other
    // character must survive in order.
    QCOMPARE(remarks.at(0)->lines.join(QString()).remove(u' '), QString(longRemark).remove(u' '));
    QVERIFY(remarks.at(0)->rect.height() > remarks.at(1)->rect.height());
    for (const QString &line : remarks.at(0)->lines)
        QVERIFY(TextMeasurer::instance().width(remarks.at(0)->font, line) <=
                remarks.at(0)->rect.width() - 2 * remarks.at(0)->padding + 0.01);
    // The whole row grows: the amount cell of the long row is as high as its remark.
    const PageItem *amount = page.findAll(QStringLiteral("amount")).first();
    QCOMPARE(amount->rect.height(), remarks.at(0)->rect.height());
}

void TestReportEngine::wideTablesShrinkTheFont()
{
    // Twelve amount columns of 13-digit amounts cannot stand side by side at 9 pt on A4.
    QList<MemoryDataSource::Field> fields;
    QList<Column> columns;
    Band detail{QStringLiteral("DetailBand1"), BandKind::Detail};
    QVariantList row;
    // Each of the 12 columns gets its own field id k0 to k11, an amount column and an amount
    // element, and the single row holds the same 13-digit value in each.
    for (int i = 0; i < 12; ++i) {
        const QString id = QStringLiteral("k%1").arg(i);
        fields << MemoryDataSource::Field{id, FieldType::Number};
        columns << Column{id, ColumnKind::Amount};
        detail.elements << field(id, maskAmount).at(id);
        row << QStringLiteral("1234567890123");
    }
    auto data = std::make_shared<MemoryDataSource>(fields);
    data->addRow(row);
    ReportLayout L;
    L.data = data;
    L.columnSets = {{QString(), columns}};
    L.bands << detail;
    ReportEngine engine(L);
    const PageModel model = engine.run();
    const qreal size = engine.columns().first().fontSize;
    // The table font shrinks below 9 pt so the columns fit; the test accepts sizes from 7 up to
    // but not including 9, as long as every printed text fits its cell.
    QVERIFY(size < 9);
    QVERIFY(size >= 7);
    for (const PageItem *item : model.pages.first().texts()) {
        QVERIFY(TextMeasurer::instance().width(item->font, item->text()) <=
                item->rect.width() - 2 * item->padding + 0.01);
    }
}

void TestReportEngine::hooksChangeTextsColoursAndVisibility()
{
    auto data = makeRows({{"A", "20240301", "가", 100, "1", ""},
                          {"A", "20240302", "ZZ소계", 100, "1", ""},
                          {"A", "20240303", "나", -50, "1", ""}});
    ReportLayout L = ledgerLayout(data, false);
    // A running balance kept by the rules, printed in the remark column; subtotal rows silver,
    // negative amounts red, and the row number hidden on subtotal rows.
    auto balance = std::make_shared<Decimal>();
    // Both hooks share the balance through the shared_ptr. beforeReport resets it to 1000, so
    // every run starts from the same value.
    L.hooks.beforeReport = [balance](const ReportLayout &) { *balance = Decimal(1000); };
    // Running balance per row: 1000 + 100 = 1,100, + 100 = 1,200, − 50 = 1,150. The hook writes it
    // into the remark element over the empty remark field.
    L.hooks.beforeBand.insert(QStringLiteral("DetailBand1"), [balance](BandContext &c) {
        *balance += c.number(QStringLiteral("amount"));
        c.setText(QStringLiteral("remark"), formatNumberPattern(*balance, maskAmount));
        const bool subtotal = c.text(QStringLiteral("name")).startsWith(u'Z');
        for (const Element &e : c.band().elements)
            c.setBackground(e.name, subtotal ? silver : Qt::white);
        c.setVisible(QStringLiteral("qrRowNo"), !subtotal);
        if (c.number(QStringLiteral("amount")).sign() < 0)
            c.setColor(QStringLiteral("amount"), Qt::red);
    });
    // afterBand switches the row number back on after each row, so only the subtotal row hides it.
    L.hooks.afterBand.insert(QStringLiteral("DetailBand1"),
                             [](BandContext &c) { c.setVisible(QStringLiteral("qrRowNo"), true); });
    const PageModel model = layoutReport(L);
    QCOMPARE(textsNamed(model, QStringLiteral("remark")), QStringList({"1,100", "1,200", "1,150"}));
    // The hidden row still counts, so the third row prints 3.
    QCOMPARE(textsNamed(model, QStringLiteral("qrRowNo")), QStringList({"1", "3"}));

    const Page &page = model.pages.first();
    const QList<const PageItem *> amounts = page.findAll(QStringLiteral("amount"));
    QCOMPARE(amounts.at(0)->color, QColor(Qt::black));
    QCOMPARE(amounts.at(2)->color, QColor(Qt::red));
    // The cell boxes of the second row are silver, the others white.
    QList<QColor> fills;
    // Box items whose top matches a row's amount are that row's cell boxes; all of the second
    // row's boxes must be silver.
    for (const PageItem &item : page.items) {
        if (item.kind == PageItem::Kind::Box && item.band == QStringLiteral("DetailBand1") &&
            qAbs(item.rect.top() - amounts.at(1)->rect.top()) < 1e-6)
            fills << item.fill;
    }
    QVERIFY(!fills.isEmpty());
    for (const QColor &fill : fills)
        QCOMPARE(fill, silver);
    const PageItem *whiteCell = nullptr;
    // The loop keeps the last matching box of the first row.
    for (const PageItem &item : page.items) {
        if (item.kind == PageItem::Kind::Box && item.band == QStringLiteral("DetailBand1") &&
            qAbs(item.rect.top() - amounts.at(0)->rect.top()) < 1e-6)
            whiteCell = &item;
    }
    QVERIFY(whiteCell);
    QCOMPARE(whiteCell->fill, QColor(Qt::white));
}

void TestReportEngine::skippedRowsAreNotSummed()
{
    auto data = makeRows({{"A", "20240301", "가", 100, "1", ""},
                          {"A", "20240302", "skip", 999, "1", ""},
                          {"A", "20240303", "나", 50, "1", ""}});
    ReportLayout L = ledgerLayout(data, false);
    // skip() leaves the row out entirely: it is not printed, numbered or summed, so the total is
    // 100 + 50 = 150 and the row numbers run 1, 2.
    L.hooks.beforeBand.insert(QStringLiteral("DetailBand1"), [](BandContext &c) {
        if (c.text(QStringLiteral("name")) == QStringLiteral("skip"))
            c.skip();
    });
    const PageModel model = layoutReport(L);
    QCOMPARE(textsNamed(model, QStringLiteral("name")), QStringList({"가", "나"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrsAmount")), QStringList({"150"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrRowNo")), QStringList({"1", "2"}));
}

void TestReportEngine::subDetailPrintsAllRowsWithFooter()
{
    auto master = makeRows({{"A", "20240301", "본 건", 0, "0", ""}});
    auto lines = std::make_shared<MemoryDataSource>(QList<MemoryDataSource::Field>{
        {QStringLiteral("item"), FieldType::Text}, {QStringLiteral("kumk"), FieldType::Number}});
    lines->addRow({QStringLiteral("철근"), 1200});
    lines->addRow({QStringLiteral("레미콘"), 3400});
    ReportLayout L;
    L.data = master;
    // The sub-detail band reads the named source cdsLines instead of the master rows. The
    // SubDetail entry links that source to its band and to the header and footer bands by name.
    L.sources.insert(QStringLiteral("cdsLines"), lines);
    L.columnSets = {{QString(),
                     {{QStringLiteral("item"), ColumnKind::Name},
                      {QStringLiteral("kumk"), ColumnKind::Amount}}}};
    Band head{QStringLiteral("QRBandsubheader"), BandKind::GroupHeader};
    head.elements << label(QStringLiteral("내용")).at(QStringLiteral("item"))
                  << label(QStringLiteral("금액")).at(QStringLiteral("kumk"));
    Band sub{QStringLiteral("QRSubDetail1"), BandKind::SubDetail};
    sub.elements << field(QStringLiteral("item")).at(QStringLiteral("item"))
                 << field(QStringLiteral("kumk"), maskAmount).at(QStringLiteral("kumk"));
    Band foot{QStringLiteral("QRBandsubfooter"), BandKind::GroupFooter};
    foot.elements << label(QStringLiteral("합   계")).at(QStringLiteral("item"))
                  << sum(QStringLiteral("kumk"), maskAmount)
                         .named(QStringLiteral("qrsKumk"))
                         .at(QStringLiteral("kumk"));
    L.bands << head << sub << foot;
    L.subDetails << SubDetail{QStringLiteral("sub1"), QStringLiteral("cdsLines"),
                              QStringLiteral("QRSubDetail1"), QStringLiteral("QRBandsubheader"),
                              QStringLiteral("QRBandsubfooter")};
    const PageModel model = layoutReport(L);
    QCOMPARE(textsNamed(model, QStringLiteral("item")), QStringList({"철근", "레미콘"}));
    // The sub-detail footer sums 1200 + 3400 = 4,600.
    QCOMPARE(textsNamed(model, QStringLiteral("qrsKumk")), QStringList({"4,600"}));
}

void TestReportEngine::memoGrowsItsBand()
{
    auto data = makeRows({{"A", "20240301", "가", 1, "1", ""}});
    ReportLayout L = ledgerLayout(data, false);
    // \r separates the memo's four lines.
    L.params.insert(QStringLiteral("memo"), QStringLiteral("첫째 줄\r둘째 줄\r셋째 줄\r넷째 줄"));
    Band memoBand{QStringLiteral("MemoBand"), BandKind::Summary};
    memoBand.height = 5;
    memoBand.elements << memoOf(
                             [](const BandContext &c) { return c.param(QStringLiteral("memo")); })
                             .named(QStringLiteral("qrmMemo"))
                             .place(QRectF(0, 1, 100, 4));
    // The memo band takes the summary's place.
    for (Band &b : L.bands) {
        if (b.kind == BandKind::Summary)
            b = memoBand;
    }
    const PageModel model = layoutReport(L);
    const PageItem *memo = model.pages.first().find(QStringLiteral("qrmMemo"));
    QVERIFY(memo);
    QCOMPARE(memo->lines, QStringList({"첫째 줄", "둘째 줄", "셋째 줄", "넷째 줄"}));
    // The band is designed 5 high with a 4-high memo, and the memo must grow to at least four line
    // heights.
    QVERIFY(memo->rect.height() >= 4 * TextMeasurer::instance().lineHeight(memo->font) - 1e-6);
}

void TestReportEngine::groupHeaderRepeatsAfterABreak()
{
    ReportLayout L = ledgerLayout(makeRows(manyRows(150)));
    // The 150 rows of the single group A span several pages. Repeating puts the group header after
    // the column header at the top of every page.
    L.groups.first().repeatHeaderOnNewPage = true;
    const PageModel model = layoutReport(L);
    QVERIFY(model.pageCount() >= 3);
    for (const Page &page : model.pages) {
        const QStringList bands = page.bandNames();
        QCOMPARE(bands.mid(0, 3), QStringList({"qrbHeader", "ColumnHeaderBand1", "GroupHeader1"}));
    }
    // Only the first one opens the group; the footer still closes it once.
    QCOMPARE(textsNamed(model, QStringLiteral("qrsGroupAmount")).size(), 1);
}

void TestReportEngine::hookSwitchesTheColumnHeaderOff()
{
    ReportLayout L = ledgerLayout(makeRows(manyRows(150)), false);
    L.hooks.afterBand.insert(QStringLiteral("DetailBand1"), [](BandContext &c) {
        // Hides the column header after the detail row whose row() is 9, so the first page keeps
        // its one header and later pages have none.
        if (c.row() == 9)
            c.setBandVisible(QStringLiteral("ColumnHeaderBand1"), false);
    });
    const PageModel model = layoutReport(L);
    QVERIFY(model.pageCount() >= 2);
    QCOMPARE(model.pages.first().bandNames().count(QStringLiteral("ColumnHeaderBand1")), 1);
    for (int p = 1; p < model.pageCount(); ++p)
        QCOMPARE(model.pages.at(p).bandNames().count(QStringLiteral("ColumnHeaderBand1")), 0);
    // A run starts with the bands switched on again.
    const PageModel again = layoutReport(L);
    QCOMPARE(again.pages.first().bandNames().count(QStringLiteral("ColumnHeaderBand1")), 1);
}

void TestReportEngine::shapesAndLinesArePlaced()
{
    ReportLayout L = ledgerLayout(makeRows(manyRows(3)), false);
    Band *footer = L.band(QStringLiteral("PageFooter1"));
    footer->elements
        << line(QPointF(0, 0.5), QPointF(190, 0.5), 0.3).named(QStringLiteral("linFooter"));
    Band *summary = L.band(QStringLiteral("SummaryBand1"));
    summary->elements << shape(QRectF(1, 1, 8, 2), silver).named(QStringLiteral("shpMark"));
    const PageModel model = layoutReport(L);
    const Page &page = model.pages.first();
    const PageItem *rule = page.find(QStringLiteral("linFooter"));
    QVERIFY(rule);
    QCOMPARE(rule->kind, PageItem::Kind::Line);
    // The page footer is the last placed band and ends at the bottom of the printable area; the
    // summary is the band just before it.
    const PlacedBand footerBand = page.bands.last();
    QCOMPARE(footerBand.band, QStringLiteral("PageFooter1"));
    QCOMPARE(footerBand.rect.bottom(), L.page.printableRect().bottom());
    QCOMPARE(rule->rect, QRectF(QPointF(10, footerBand.rect.top() + 0.5),
                                QPointF(200, footerBand.rect.top() + 0.5)));
    QCOMPARE(rule->penWidth, 0.3);
    const PageItem *mark = page.find(QStringLiteral("shpMark"));
    QVERIFY(mark);
    QCOMPARE(mark->kind, PageItem::Kind::Box);
    QCOMPARE(mark->fill, silver);
    const PlacedBand summaryBand = page.bands.at(page.bands.size() - 2);
    QCOMPARE(mark->rect.topLeft(), summaryBand.rect.topLeft() + QPointF(1, 1));
}

void TestReportEngine::a3LandscapeUsesTheWholeWidth()
{
    ReportLayout L = ledgerLayout(makeRows(manyRows(5)), false);
    L.page.paper = Paper::A3;
    L.page.orientation = Orientation::Landscape;
    ReportEngine engine(L);
    const PageModel model = engine.run();
    QCOMPARE(model.paperSize, QSizeF(420, 297));
    const ColumnSetGeometry &g = engine.columns().first();
    // With the 10 mm margins the columns span from 10 to 410 on the 420 mm wide sheet.
    QCOMPARE(g.columns.first().x, 10.0);
    QVERIFY(qAbs(g.columns.last().x + g.columns.last().width - 410) < 0.01);
    QVERIFY(model.pages.first().find(QStringLiteral("qrPage")));
}

QTEST_MAIN(TestReportEngine)
#include "tst_reports_engine.moc"
