/*
 * Lays out a generated cross table far wider than A4 portrait and checks how the report engine
 * handles the overflow. The table is either split into side-by-side page parts, each repeating the
 * page header, footer and site names, or set in a smaller font down to a floor, with a warning
 * whenever parts are still needed. crossTable builds the layout and rows, ReportEngine computes
 * the column geometry and the page model, and verifyInsidePaper checks every item against the
 * printable width and the smallest table font. One test also writes a PDF and reads the text of
 * its second page back.
 */
#include "ReportEngine.h"
#include "ReportFormat.h"
#include "ReportPainter.h"
#include "ReportTestSupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace qx::reports;
using namespace qx::reports::test;

namespace {

// The title of amount column i, filled in through arg; the PDF check looks titles up by the same
// pattern.
const QString amountTitle = QStringLiteral("금액%1");

// A cross table: the site name, then `amounts` amount columns of 13-digit figures, on A4
// portrait with a page header and a page footer with the page number.
ReportLayout crossTable(int amounts, int rowCount, TableOverflow overflow, qreal smallest = 0)
{
    QList<MemoryDataSource::Field> fields{{QStringLiteral("sname"), FieldType::Text}};
    // repeatedOnEveryPage keeps the site column on every part, which tableGoesAcrossPages relies
    // on when it expects sname at the left margin of each page.
    QList<Column> columns{Column{QStringLiteral("site"), ColumnKind::Name}.repeatedOnEveryPage()};
    Band head(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    head.elements << label(QStringLiteral("현장명")).at(QStringLiteral("site"));
    Band line(QStringLiteral("DetailBand1"), BandKind::Detail);
    line.elements << field(QStringLiteral("sname")).at(QStringLiteral("site"));
    for (int i = 0; i < amounts; ++i) {
        const QString id = QStringLiteral("k%1").arg(i);
        fields << MemoryDataSource::Field{id, FieldType::Number};
        columns << Column{id, ColumnKind::Amount};
        head.elements << label(amountTitle.arg(i)).at(id);
        line.elements << field(id, maskAmount).at(id);
    }
    QList<QVariantList> values;
    for (int r = 0; r < rowCount; ++r) {
        QVariantList row{QStringLiteral("현장%1").arg(r + 1)};
        for (int i = 0; i < amounts; ++i)
            row << QStringLiteral("1234567890%1").arg(100 + r % 900);
        values << row;
    }
    ReportLayout L;
    L.code = QStringLiteral("TEST65");
    L.data = rows(fields, values);
    // One column set named X with the chosen overflow rule and smallest font. A value of 0 leaves
    // the floor to the engine, which the data rows expect to be 7 pt on A4, and a request below 6
    // pt is raised to 6.
    L.columnSets = {{QStringLiteral("X"), columns, overflow, smallest}};
    Band header(QStringLiteral("qrbHeader"), BandKind::PageHeader, 10);
    header.elements << label(QStringLiteral("현장별 투입 총괄표"))
                           .named(QStringLiteral("lblTitle"))
                           .place(QRectF(0, 2, 120, 6));
    Band footer(QStringLiteral("PageFooter1"), BandKind::PageFooter, 6);
    footer.elements << pageNumber().named(QStringLiteral("qrPage")).place(QRectF(150, 0, 40, 6));
    L.bands << header << head << line << footer;
    return L;
}

void verifyInsidePaper(const PageModel &model, const ReportLayout &L)
{
    const QRectF printable = L.page.printableRect();
    for (const Page &page : model.pages) {
        for (const PageItem &item : page.items) {
            // The 1e-6 tolerance absorbs rounding in computed positions at the paper's edges. The
            // message names the page, item, text and horizontal extent of the first item outside.
            QVERIFY2(item.rect.left() >= printable.left() - 1e-6 &&
                         item.rect.right() <= printable.right() + 1e-6,
                     qPrintable(QStringLiteral("p%1 %2 '%3' x %4..%5")
                                    .arg(page.number)
                                    .arg(item.name, item.text())
                                    .arg(item.rect.left())
                                    .arg(item.rect.right())));
            // The font floor is checked only for text items; other item kinds are not checked for
            // font size.
            if (item.kind == PageItem::Kind::Text)
                QVERIFY(item.font.size >= smallestTableFont);
        }
    }
}

} // namespace

class TestReportWide : public QObject
{
    Q_OBJECT

private slots:
    void tableGoesAcrossPages();
    void shrinkingStopsAtItsFloor_data();
    void shrinkingStopsAtItsFloor();
    void lateWideFigureIsCutAtSixPoints();
};

void TestReportWide::tableGoesAcrossPages()
{
    const ReportLayout L = crossTable(14, 80, TableOverflow::AcrossPages);
    ReportEngine engine(L);
    const PageModel model = engine.run();
    const ColumnSetGeometry &g = engine.columns().first();
    // Fourteen 13-digit columns cannot stand side by side on A4 at 9 pt, and are not made to.
    QCOMPARE(g.fontSize, 9.0);
    // Every page of rows is repeated once per part, so the page count is a multiple of panels. The
    // 80 rows need more than one page, so there must be at least twice as many pages as panels.
    QVERIFY(g.panels >= 2);
    QVERIFY(model.pageCount() >= 2 * g.panels);
    QCOMPARE(model.pageCount() % g.panels, 0);
    verifyInsidePaper(model, L);

    QHash<QString, QSet<int>> partsOfColumn;
    for (const Page &page : model.pages) {
        // Parts follow each other in page order. For example, with 3 panels, pages 1, 2 and 3 are
        // parts 0, 1 and 2, and page 4 starts the next rows at part 0.
        QCOMPARE(page.across, (page.number - 1) % g.panels);
        // Every part is a page of its own: header, page number of all parts, the site names.
        QVERIFY(page.find(QStringLiteral("lblTitle")));
        QCOMPARE(page.find(QStringLiteral("qrPage"))->text(),
                 QStringLiteral("%1 / %2").arg(page.number).arg(model.pageCount()));
        const QList<const PageItem *> names = page.findAll(QStringLiteral("sname"));
        QVERIFY(!names.isEmpty());
        QCOMPARE(names.first()->rect.left(), L.page.left);
        // The parts of one page carry the same rows.
        const Page &partOne = model.pages.at(page.number - 1 - page.across);
        QCOMPARE(names.first()->text(), partOne.findAll(QStringLiteral("sname")).first()->text());
        QCOMPARE(names.size(), partOne.findAll(QStringLiteral("sname")).size());
        for (int i = 0; i < 14; ++i) {
            const QString id = QStringLiteral("k%1").arg(i);
            const QList<const PageItem *> cells = page.findAll(id);
            if (cells.isEmpty())
                continue;
            partsOfColumn[id].insert(page.across);
            // Whole figures at the table font.
            QCOMPARE(cells.first()->font.size, 9.0);
            // The measured text plus the padding on both sides must fit the cell width within
            // 0.01, so no figure is squeezed or cut.
            QVERIFY(TextMeasurer::instance().width(cells.first()->font, cells.first()->text()) <=
                    cells.first()->rect.width() - 2 * cells.first()->padding + 0.01);
            QCOMPARE(cells.size(), names.size());
            QVERIFY(textInBand(page, QStringLiteral("ColumnHeaderBand1"), amountTitle.arg(i)));
        }
    }
    // Each amount column on exactly one part, in their order from left to right.
    int lastPart = 0;
    for (int i = 0; i < 14; ++i) {
        const QSet<int> parts = partsOfColumn.value(QStringLiteral("k%1").arg(i));
        QCOMPARE(parts.size(), 1);
        QVERIFY(*parts.begin() >= lastPart);
        lastPart = *parts.begin();
    }
    // The last amount column lands on the final part, so every part carries amounts.
    QCOMPARE(lastPart, g.panels - 1);

    // Read back from the PDF: part 2 of page 1 has its own titles and the site names again.
    const QString path = QDir(outputDir()).filePath(QStringLiteral("across-pages.pdf"));
    QVERIFY(ReportPainter::writePdf(model, path));
    const QString second =
        pdfPageText(path, 2).remove(QRegularExpression(QStringLiteral("[\\s\\x{1}]")));
    QVERIFY(second.contains(QStringLiteral("현장1")));
    QVERIFY(second.contains(QStringLiteral("현장명")));
    int lastOnFirst = -1;
    for (int i = 0; i < 14; ++i) {
        if (partsOfColumn.value(QStringLiteral("k%1").arg(i)).contains(0))
            lastOnFirst = i;
    }
    // The title after the last column of part 0 must open part 1, and that last column's own title
    // must not appear there.
    QVERIFY(second.contains(amountTitle.arg(lastOnFirst + 1)));
    QVERIFY(!second.contains(amountTitle.arg(lastOnFirst)));
}

void TestReportWide::shrinkingStopsAtItsFloor_data()
{
    QTest::addColumn<int>("amounts");
    QTest::addColumn<qreal>("smallest");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<bool>("across");
    // The expected size is the font the engine settles on. Seven columns fit once shrunk to 7.5
    // pt. Fourteen columns do not fit even at the A4 floor of 7 pt and go across pages. A
    // requested floor of 8 pt is kept, and a request for 4 pt is raised to 6 pt.
    QTest::addRow("fits after shrinking") << 7 << 0.0 << 7.5 << false;
    QTest::addRow("A4 floor of 7 pt") << 14 << 0.0 << 7.0 << true;
    QTest::addRow("asked for 8 pt") << 14 << 8.0 << 8.0 << true;
    QTest::addRow("never below 6 pt") << 20 << 4.0 << 6.0 << true;
}

void TestReportWide::shrinkingStopsAtItsFloor()
{
    QFETCH(int, amounts);
    QFETCH(qreal, smallest);
    QFETCH(qreal, size);
    QFETCH(bool, across);
    const QRegularExpression warning(
        QStringLiteral("TEST65: table \"X\" needs .* printed across pages"));
    if (across)
        QTest::ignoreMessage(QtWarningMsg, warning);
    // ignoreMessage expects the warning once, and failOnWarning fails on any warning not ignored.
    // Together they make the warning appear exactly when parts are needed and never otherwise.
    QTest::failOnWarning(warning);
    const ReportLayout L = crossTable(amounts, 10, TableOverflow::ShrinkFont, smallest);
    ReportEngine engine(L);
    const PageModel model = engine.run();
    const ColumnSetGeometry &g = engine.columns().first();
    QCOMPARE(g.fontSize, size);
    QCOMPARE(g.panels > 1, across);
    verifyInsidePaper(model, L);
    // Every figure whole at the table's size: none squeezed under what it prints.
    for (const Page &page : model.pages) {
        for (const PageItem *item : page.texts(QStringLiteral("DetailBand1"))) {
            QCOMPARE(item->font.size, size);
            QVERIFY(TextMeasurer::instance().width(item->font, item->text()) <=
                    item->rect.width() - 2 * item->padding + 0.01);
        }
    }
}

void TestReportWide::lateWideFigureIsCutAtSixPoints()
{
    // A rule sets a text the measuring run never saw, far wider than its column: it is drawn
    // at 6 pt and cut at its cell, with one warning however many rows.
    ReportLayout L = crossTable(3, 5, TableOverflow::ShrinkFont);
    L.hooks.beforeBand.insert(QStringLiteral("DetailBand1"), [](BandContext &c) {
        // The text is set only outside the measuring pass, so the column widths are already fixed
        // when the wide figure arrives.
        if (!c.measuring())
            c.setText(QStringLiteral("k1"), QStringLiteral("123,456,789,012,345,678,901,234,567"));
    });
    const QRegularExpression warning(QStringLiteral("does not fit column \"k1\" at 6 pt"));
    // Ignored once and failing on any repeat, so five rows must produce exactly one warning.
    QTest::ignoreMessage(QtWarningMsg, warning);
    QTest::failOnWarning(warning);
    const PageModel model = layoutReport(L);
    const QList<const PageItem *> cells = model.pages.first().findAll(QStringLiteral("k1"));
    QCOMPARE(cells.size(), 5);
    for (const PageItem *cell : cells) {
        QCOMPARE(cell->font.size, smallestTableFont);
        QVERIFY(cell->clip);
    }
    // Only k1 drops to 6 pt; its neighbour k2 keeps the 9 pt table font.
    QCOMPARE(model.pages.first().findAll(QStringLiteral("k2")).first()->font.size, 9.0);
}

QTEST_MAIN(TestReportWide)
#include "tst_reports_wide.moc"
