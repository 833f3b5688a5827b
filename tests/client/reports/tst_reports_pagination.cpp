/*
 * Tests the report engine's pagination. Each test builds a ReportLayout in code from bands, column
 * sets, groups, sub-details, params and hooks, runs layoutReport, and checks the resulting
 * PageModel page by page through the placed bands and items. The helpers in the anonymous
 * namespace build a shared A4 list layout and a page-filling memo band, compute the bottom of the
 * page body, and check that nothing except the page footer reaches below it. Several tests also
 * write a PDF with ReportPainter into outputDir, and one reads a PDF back with pdfPageText to
 * compare its pages with the model.
 */
#include "ReportEngine.h"
#include "ReportFormat.h"
#include "ReportPainter.h"
#include "ReportTestSupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace qx::reports;
using namespace qx::reports::test;
using qx::Decimal;

namespace {

// Band names shared by the layout builders and the assertions. Tests look up placed bands by these
// strings, so a name changed in a builder but not here breaks every lookup.
const QString header = QStringLiteral("qrbHeader");
const QString columnHeader = QStringLiteral("ColumnHeaderBand1");
const QString detail = QStringLiteral("DetailBand1");
const QString pageFooter = QStringLiteral("PageFooter1");
const QString memoBand = QStringLiteral("QRBand2");
// Height of the page footer band. bodyLimit subtracts it from the printable bottom, so it must
// stay the value passed to the footer Band in list().
constexpr qreal footerHeight = 6;

// Builds an in-memory source of count rows with name, amount and remark columns. The amount is
// 1000*(i+1), so count 3 gives 1000, 2000 and 3000. Only the first row gets the remark, which lets
// a test make just that row tall.
std::shared_ptr<MemoryDataSource> lines(int count, const QString &remark = QString())
{
    QList<QVariantList> values;
    for (int i = 0; i < count; ++i)
        values << QVariantList{QStringLiteral("항목%1").arg(i + 1), 1000 * (i + 1),
                               i == 0 ? remark : QString()};
    return rows({{QStringLiteral("name"), FieldType::Text},
                 {QStringLiteral("amount"), FieldType::Number},
                 {QStringLiteral("remark"), FieldType::Text}},
                values);
}

// A list on A4 portrait: a 12 mm page header, the column titles, one line per row, a page
// footer with the page number.
ReportLayout list(DataSourcePtr data)
{
    // The layout uses one column set named "L". Bands and elements are placed by column key ("no",
    // "name", "amount", "remark") rather than by coordinates, apart from the explicit place()
    // rects.
    ReportLayout L;
    L.code = QStringLiteral("TEST2");
    L.data = std::move(data);
    L.columnSets = {{QStringLiteral("L"),
                     {{QStringLiteral("no"), ColumnKind::RowNumber},
                      {QStringLiteral("name"), ColumnKind::Name},
                      {QStringLiteral("amount"), ColumnKind::Amount},
                      {QStringLiteral("remark"), ColumnKind::Text}}}};
    // The 12 mm height is fixed. memoTakesTheRestOfThePage checks that a moved memo starts exactly
    // at this band's bottom.
    Band head(header, BandKind::PageHeader, 12);
    head.elements << label(QStringLiteral("현  장 : ")).place(QRectF(0, 4, 40, 5));
    Band columns(columnHeader, BandKind::ColumnHeader);
    columns.elements << label(QStringLiteral("No")).at(QStringLiteral("no"))
                     << label(QStringLiteral("항목")).at(QStringLiteral("name"))
                     << label(QStringLiteral("금액")).at(QStringLiteral("amount"))
                     << label(QStringLiteral("비고")).at(QStringLiteral("remark"));
    Band rowsBand(detail, BandKind::Detail);
    // The row number is named qrRowNo so the tests can count rows per page and read the first and
    // last numbers.
    rowsBand.elements << rowNumber().named(QStringLiteral("qrRowNo")).at(QStringLiteral("no"))
                      << field(QStringLiteral("name")).at(QStringLiteral("name"))
                      << field(QStringLiteral("amount"), maskAmount).at(QStringLiteral("amount"))
                      << field(QStringLiteral("remark")).at(QStringLiteral("remark"));
    // Uses footerHeight so the footer's height and bodyLimit cannot drift apart.
    Band footer(pageFooter, BandKind::PageFooter, footerHeight);
    footer.elements << pageNumber().named(QStringLiteral("qrPage")).place(QRectF(150, 0, 40, 6));
    L.bands << head << columns << rowsBand << footer;
    return L;
}

// The memo band of the site reports: a caption, a frame and the memo, taking the rest of the
// page.
Band memo()
{
    // A Summary band with a base height of 10 that fillingPage() lets grow. The tests expect its
    // bottom to land exactly on bodyLimit, whether it stays on the rows' page or moves.
    Band b(memoBand, BandKind::Summary, 10);
    b.fillingPage();
    // The frame stretches to the band's bottom. The memo is stretched with an argument of 1, and
    // the tests expect it to end 1 above the limit, which matches a gap left below it.
    b.elements
        << shape(QRectF(0, 0, 190, 10)).named(QStringLiteral("qrsMemoFrame")).reachingBandBottom()
        << label(QStringLiteral("비   고")).place(QRectF(1, 1, 20, 5))
        << memoOf([](const BandContext &c) { return c.param(QStringLiteral("memo")); })
               .named(QStringLiteral("qrmMemo"))
               .place(QRectF(22, 1, 166, 8))
               .reachingBandBottom(1);
    return b;
}

// Joins numbered lines with '\r', the separator the tests split on to compare with
// PageItem::lines. For example, memoText(2) gives two lines joined by a single '\r'.
QString memoText(int lineCount)
{
    QStringList out;
    for (int i = 0; i < lineCount; ++i)
        out << QStringLiteral("메모 %1번째 줄").arg(i + 1);
    return out.join(u'\r');
}

// The lowest y that body bands may reach: the printable rect's bottom minus the page footer. For
// the list layout, every item except the footer must end at or above it.
qreal bodyLimit(const ReportLayout &L)
{
    return L.page.printableRect().bottom() - footerHeight;
}

// Returns the first placed band with that name on the page, or nullptr. The pointer points into
// page.bands, so it is valid only while the page lives.
const PlacedBand *placed(const Page &page, const QString &band)
{
    for (const PlacedBand &b : page.bands) {
        if (b.band == band)
            return &b;
    }
    return nullptr;
}

// Nothing but the page footer below the body's bottom.
void verifyInsideBody(const PageModel &model, qreal limit)
{
    // Walks every item on every page. The 1e-6 slack absorbs floating-point error in positions
    // summed from band heights.
    for (const Page &page : model.pages) {
        for (const PageItem &item : page.items) {
            if (item.band == pageFooter)
                continue;
            QVERIFY2(item.rect.bottom() <= limit + 1e-6,
                     qPrintable(QStringLiteral("p%1 %2/%3 ends at %4, below %5")
                                    .arg(page.number)
                                    .arg(item.band, item.name)
                                    .arg(item.rect.bottom())
                                    .arg(limit)));
        }
    }
}

} // namespace

// Qt Test runs each private slot as a test case. Each `_data` slot supplies the rows for the slot
// of the same name that follows it.
class TestReportPagination : public QObject
{
    Q_OBJECT

private slots:
    void memoTakesTheRestOfThePage_data();
    void memoTakesTheRestOfThePage();
    void memoTallerThanAPageGoesOnOverPages();
    void rowTallerThanAPageIsCutBetweenLines();
    void subDetailAcrossAPageBreak_data();
    void subDetailAcrossAPageBreak();
    void nestedGroupsBreakInnerWithOuter();
    void footerNotPrintedStillStartsItsSumsAgain_data();
    void footerNotPrintedStillStartsItsSumsAgain();
};

void TestReportPagination::memoTakesTheRestOfThePage_data()
{
    // memoPage is also the expected page count, because the memo is the last band in the report.
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("memoLines");
    QTest::addColumn<int>("memoPage");
    // 55 rows leave about 24 mm: three memo lines fit there, twelve (54 mm) do not.
    QTest::addRow("fits below the rows") << 5 << 3 << 1;
    QTest::addRow("fits in the last 24 mm") << 55 << 3 << 1;
    QTest::addRow("longer than the room left") << 55 << 12 << 2;
}

void TestReportPagination::memoTakesTheRestOfThePage()
{
    QFETCH(int, rowCount);
    QFETCH(int, memoLines);
    QFETCH(int, memoPage);
    // The memo band is appended after the page footer in the band list, and is filled from the
    // "memo" param through the memoOf lambda.
    ReportLayout L = list(lines(rowCount));
    L.bands << memo();
    L.params.insert(QStringLiteral("memo"), memoText(memoLines));
    const PageModel model = layoutReport(L);
    QCOMPARE(model.pageCount(), memoPage);
    const qreal limit = bodyLimit(L);

    const Page &page = model.pages.at(memoPage - 1);
    const PlacedBand *band = placed(page, memoBand);
    QVERIFY(band);
    // The band reaches the bottom of the body; its frame and memo with it.
    QCOMPARE(band->rect.bottom(), limit);
    const PageItem *frame = page.find(QStringLiteral("qrsMemoFrame"));
    QVERIFY(frame);
    QCOMPARE(frame->rect.top(), band->rect.top());
    QCOMPARE(frame->rect.bottom(), limit);
    const PageItem *text = page.find(QStringLiteral("qrmMemo"));
    // The memo text ends 1 above the limit, and all its lines stay in one item: a memo that fits
    // is never split.
    QCOMPARE(text->rect.bottom(), limit - 1);
    QCOMPARE(text->lines, memoText(memoLines).split(u'\r'));

    if (memoPage == 1) {
        const PlacedBand *lastRow = nullptr;
        // Keeps the last detail band in placement order, so the memo must start directly under the
        // final row.
        for (const PlacedBand &b : page.bands)
            lastRow = b.band == detail ? &b : lastRow;
        QCOMPARE(band->rect.top(), lastRow->rect.bottom());
    } else {
        // Moved whole to a page of its own, under the page header and without column titles.
        const Page &first = model.pages.first();
        // Every row stayed on page 1, and page 1 ends with some band other than the memo: the memo
        // moved whole instead of leaving a fragment.
        QCOMPARE(first.findAll(QStringLiteral("qrRowNo")).size(), rowCount);
        QVERIFY(first.bands.last().band != memoBand);
        QCOMPARE(page.bandNames(), QStringList({header, memoBand, pageFooter}));
        // On its own page the memo starts directly under the page header, with no column titles
        // between them.
        QCOMPARE(band->rect.top(), placed(page, header)->rect.bottom());
    }
    verifyInsideBody(model, limit);
    QVERIFY(ReportPainter::writePdf(
        model, QDir(outputDir()).filePath(QStringLiteral("memo-%1.pdf").arg(memoPage))));
}

void TestReportPagination::memoTallerThanAPageGoesOnOverPages()
{
    ReportLayout L = list(lines(5));
    L.bands << memo();
    // The lines are kept split so the parts printed on each page can be concatenated and compared
    // with the whole.
    const QStringList memoLines = memoText(150).split(u'\r');
    L.params.insert(QStringLiteral("memo"), memoLines.join(u'\r'));
    const PageModel model = layoutReport(L);
    const qreal limit = bodyLimit(L);

    // 150 lines do not fit one page: the memo starts a page of its own and goes on over the
    // next ones, every part framed, none with column titles.
    QVERIFY(model.pageCount() >= 3);
    // The five rows leave room on page 1, yet the memo does not start there, because it cannot fit
    // there whole.
    QVERIFY(!placed(model.pages.first(), memoBand));
    QStringList printed;
    // Starts at index 1, so every page after the first must be a memo continuation with the same
    // header, memo and footer shape.
    for (int p = 1; p < model.pageCount(); ++p) {
        const Page &page = model.pages.at(p);
        QCOMPARE(page.bandNames(), QStringList({header, memoBand, pageFooter}));
        const PageItem *frame = page.find(QStringLiteral("qrsMemoFrame"));
        QVERIFY(frame);
        QCOMPARE(frame->rect.top(), placed(page, header)->rect.bottom());
        QCOMPARE(frame->rect.bottom(), limit);
        const QList<const PageItem *> parts = itemsNamed(page, QStringLiteral("qrmMemo"));
        QCOMPARE(parts.size(), 1);
        // More than 20 lines per part keeps a break from leaving a near-empty page.
        QVERIFY(parts.first()->lines.size() > 20);
        printed += parts.first()->lines;
    }
    // The concatenated parts equal the input, so no line is lost or duplicated at a page break.
    QCOMPARE(printed, memoLines);
    verifyInsideBody(model, limit);

    const QString path = QDir(outputDir()).filePath(QStringLiteral("memo-over-pages.pdf"));
    QVERIFY(ReportPainter::writePdf(model, path));
    // Read back: the third page of the file begins where the model's third page does.
    // pdftotext gives the blanks of the embedded font as U+0001.
    const auto letters = [](QString s) {
        return s.remove(QRegularExpression(QStringLiteral("[\\s\\x{1}]")));
    };
    // The first memo line the model puts on page 3 (index 2).
    const QString opening =
        letters(itemsNamed(model.pages.at(2), QStringLiteral("qrmMemo")).first()->lines.first());
    // The line must appear on PDF page 3 and not on page 2, so the file's page breaks match the
    // model's.
    QVERIFY(letters(pdfPageText(path, 3)).contains(opening));
    QVERIFY(!letters(pdfPageText(path, 2)).contains(opening));
}

void TestReportPagination::rowTallerThanAPageIsCutBetweenLines()
{
    // 200 remark lines on the first row make it taller than a page, so it must be cut between
    // lines.
    QStringList remark;
    for (int i = 0; i < 200; ++i)
        remark << QStringLiteral("비고 %1행").arg(i + 1);
    ReportLayout L = list(lines(4, remark.join(u'\r')));
    const PageModel model = layoutReport(L);
    const qreal limit = bodyLimit(L);
    QVERIFY(model.pageCount() >= 3);

    // The tall first row starts on page 1 and goes on; each page repeats the column titles.
    QStringList printed;
    int amounts = 0;
    for (const Page &page : model.pages) {
        // Every page, continuation pages included, begins with the page header and then the column
        // titles.
        QCOMPARE(page.bandNames().mid(0, 2), QStringList({header, columnHeader}));
        for (const PageItem *part : itemsNamed(page, QStringLiteral("remark"))) {
            // Rows 2 to 4 have empty remarks, so only row 1's parts add lines. Their concatenation
            // must equal the 200 input lines.
            if (!part->text().isEmpty())
                printed += part->lines;
        }
        // Only row 1 has the amount 1000. Counting exactly one "1,000" shows the row's other
        // fields print once, not on every continuation part.
        for (const PageItem *a : itemsNamed(page, QStringLiteral("amount")))
            amounts += a->text() == QStringLiteral("1,000") ? 1 : 0;
    }
    QCOMPARE(printed, remark);
    QCOMPARE(amounts, 1);
    verifyInsideBody(model, limit);

    // Each part of the row is framed to its page's bottom; the next row follows the last part.
    const Page &firstPage = model.pages.first();
    // The first part of the cut row is stretched down to the body limit.
    QCOMPARE(placed(firstPage, detail)->rect.bottom(), limit);
    const Page &lastPage = model.pages.last();
    QList<PlacedBand> rowsThere;
    for (const PlacedBand &b : lastPage.bands) {
        if (b.band == detail)
            rowsThere << b;
    }
    // The last page holds four detail bands: the final part of row 0 (checked next) plus the three
    // remaining rows, each starting where the previous one ends.
    QCOMPARE(rowsThere.size(), 4);
    QCOMPARE(rowsThere.at(0).row, 0);
    QCOMPARE(rowsThere.at(1).rect.top(), rowsThere.at(0).rect.bottom());
    // Numbering starts at 1 and ends at 4 on the last page, so continuation parts do not advance
    // the row counter.
    QCOMPARE(textsNamed(model, QStringLiteral("qrRowNo")).mid(0, 1), QStringList{"1"});
    QCOMPARE(itemsNamed(lastPage, QStringLiteral("qrRowNo")).last()->text(), QStringLiteral("4"));
    QVERIFY(
        ReportPainter::writePdf(model, QDir(outputDir()).filePath(QStringLiteral("tall-row.pdf"))));
}

void TestReportPagination::subDetailAcrossAPageBreak_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::addRow("header repeated") << true;
    QTest::addRow("header once") << false;
}

void TestReportPagination::subDetailAcrossAPageBreak()
{
    QFETCH(bool, repeat);
    // One master row; under it 3 lines of one sub-detail and 90 of a second, each with its
    // header and a footer summing it.
    ReportLayout L = list(lines(1));
    // The master detail band is removed, so the single master row prints only through its two
    // sub-details.
    L.bands.removeIf([](const Band &b) { return b.name == detail; });
    QList<QVariantList> small;
    QList<QVariantList> large;
    // Worked sums: 3 × 100 = 300 for the first sub-detail and 90 × 1000 = 90,000 for the second.
    for (int i = 0; i < 3; ++i)
        small << QVariantList{QStringLiteral("기성 %1").arg(i + 1), 100};
    for (int i = 0; i < 90; ++i)
        large << QVariantList{QStringLiteral("집행 %1").arg(i + 1), 1000};
    const QList<MemoryDataSource::Field> fields{{QStringLiteral("item"), FieldType::Text},
                                                {QStringLiteral("kumk"), FieldType::Number}};
    L.sources.insert(QStringLiteral("cdsGmBuDem"), rows(fields, small));
    L.sources.insert(QStringLiteral("cdsGmBuExe"), rows(fields, large));
    // Builds header, line and footer bands suffixed 1 and 2, plus a SubDetail per suffix. Each
    // SubDetail ties its source, its three band names and the repeat flag together.
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2")}) {
        Band head(QStringLiteral("SubHeader") + n, BandKind::GroupHeader);
        head.elements << label(QStringLiteral("내용 ") + n).at(QStringLiteral("name"))
                      << label(QStringLiteral("금액")).at(QStringLiteral("amount"));
        Band line(QStringLiteral("SubDetail") + n, BandKind::SubDetail);
        line.elements << field(QStringLiteral("item"))
                             .named(QStringLiteral("item") + n)
                             .at(QStringLiteral("name"))
                      << field(QStringLiteral("kumk"), maskAmount).at(QStringLiteral("amount"));
        Band foot(QStringLiteral("SubFooter") + n, BandKind::GroupFooter);
        foot.elements << label(QStringLiteral("합   계")).at(QStringLiteral("name"))
                      << sum(QStringLiteral("kumk"), maskAmount)
                             .named(QStringLiteral("qrsSum") + n)
                             .at(QStringLiteral("amount"));
        L.bands << head << line << foot;
        L.subDetails << SubDetail{QStringLiteral("sub") + n,
                                  n == u"1" ? QStringLiteral("cdsGmBuDem")
                                            : QStringLiteral("cdsGmBuExe"),
                                  QStringLiteral("SubDetail") + n,
                                  QStringLiteral("SubHeader") + n,
                                  QStringLiteral("SubFooter") + n,
                                  repeat};
    }
    const PageModel model = layoutReport(L);
    // Three plus 90 lines and their headers and footers fill exactly two pages.
    QCOMPARE(model.pageCount(), 2);

    // Each footer sums its own sub-detail only.
    QCOMPARE(textsNamed(model, QStringLiteral("qrsSum1")), QStringList{"300"});
    QCOMPARE(textsNamed(model, QStringLiteral("qrsSum2")), QStringList{"90,000"});
    QCOMPARE(textsNamed(model, QStringLiteral("item2")).size(), 90);

    const Page &second = model.pages.at(1);
    QVERIFY(!itemsNamed(second, QStringLiteral("item2")).isEmpty());
    const QStringList bands = second.bandNames();
    if (repeat) {
        // The lines that went on to page 2 sit under their own header again.
        QCOMPARE(bands.mid(0, 4), QStringList({header, columnHeader, "SubHeader2", "SubDetail2"}));
        QCOMPARE(placed(second, QStringLiteral("SubDetail2"))->rect.top(),
                 placed(second, QStringLiteral("SubHeader2"))->rect.bottom());
        QVERIFY(textInBand(second, QStringLiteral("SubHeader2"), QStringLiteral("내용 2")));
    } else {
        // With repeat off, the continued lines follow the column titles directly.
        QCOMPARE(bands.mid(0, 3), QStringList({header, columnHeader, "SubDetail2"}));
    }
    // The first sub-detail ends on page 1, so its header never appears on page 2 in either case.
    QCOMPARE(bands.count(QStringLiteral("SubHeader1")), 0);
    verifyInsideBody(model, bodyLimit(L));
}

void TestReportPagination::nestedGroupsBreakInnerWithOuter()
{
    // Sites outside, kinds inside. Site B starts with kind "y", the kind site A ended with:
    // the inner group must break with the outer one all the same.
    const auto data = rows({{QStringLiteral("site"), FieldType::Text},
                            {QStringLiteral("kind"), FieldType::Text},
                            {QStringLiteral("amount"), FieldType::Number}},
                           {{"A", "x", 1},
                            {"A", "x", 2},
                            {"A", "y", 4},
                            {"B", "y", 8},
                            {"B", "y", 16},
                            {"B", "z", 32}});
    ReportLayout L;
    L.data = data;
    L.columnSets = {{QString(),
                     {{QStringLiteral("label"), ColumnKind::Name},
                      {QStringLiteral("amount"), ColumnKind::Amount}}}};
    // The header text is the key field, its value and the group ordinal. Site headers use G1 and
    // kind headers use G2, and the expected "#3" for the second "kind y" shows ordinals count
    // every opening across the report.
    auto headerBand = [](const QString &name, const QString &keyField) {
        Band b(name, BandKind::GroupHeader);
        b.elements << expression([keyField](const BandContext &c) {
                          return QVariant(
                              keyField + u' ' + c.text(keyField) + QStringLiteral(" #") +
                              QString::number(c.groupOrdinal(keyField == u"site"
                                                                 ? QStringLiteral("G1")
                                                                 : QStringLiteral("G2"))));
                      })
                          .named(name)
                          .at(QStringLiteral("label"), 2);
        return b;
    };
    auto footerBand = [](const QString &name) {
        Band b(name, BandKind::GroupFooter);
        b.elements
            << label(QStringLiteral("소계")).at(QStringLiteral("label"))
            << sum(QStringLiteral("amount"), maskAmount).named(name).at(QStringLiteral("amount"));
        return b;
    };
    Band line(detail, BandKind::Detail);
    line.elements << field(QStringLiteral("kind")).at(QStringLiteral("label"))
                  << field(QStringLiteral("amount"), maskAmount).at(QStringLiteral("amount"));
    Band total(QStringLiteral("SummaryBand1"), BandKind::Summary);
    total.elements << sum(QStringLiteral("amount"), maskAmount)
                          .named(QStringLiteral("qrsTotal"))
                          .at(QStringLiteral("amount"));
    // Headers are listed outer then inner and footers inner then outer, matching the nesting the
    // order check expects.
    L.bands << headerBand("SiteHeader", "site") << headerBand("KindHeader", "kind") << line
            << footerBand("KindFooter") << footerBand("SiteFooter") << total;
    Group site;
    site.name = QStringLiteral("G1");
    site.keyField = QStringLiteral("site");
    site.header = QStringLiteral("SiteHeader");
    site.footer = QStringLiteral("SiteFooter");
    Group kind;
    kind.name = QStringLiteral("G2");
    kind.keyField = QStringLiteral("kind");
    kind.header = QStringLiteral("KindHeader");
    kind.footer = QStringLiteral("KindFooter");
    // The site group is added before the kind group, making it the outer one.
    L.groups << site << kind;

    const PageModel model = layoutReport(L);
    QCOMPARE(textsNamed(model, QStringLiteral("SiteHeader")),
             QStringList({"site A #1", "site B #2"}));
    QCOMPARE(textsNamed(model, QStringLiteral("KindHeader")),
             QStringList({"kind x #1", "kind y #2", "kind y #3", "kind z #4"}));
    // The kind sums 3, 4, 24 and 32 show the inner group broke between A/y and B/y even though the
    // kind stayed "y".
    QCOMPARE(textsNamed(model, QStringLiteral("KindFooter")), QStringList({"3", "4", "24", "32"}));
    QCOMPARE(textsNamed(model, QStringLiteral("SiteFooter")), QStringList({"7", "56"}));
    QCOMPARE(textsNamed(model, QStringLiteral("qrsTotal")), QStringList({"63"}));
    // Inner footers close before the outer one; the outer header opens before the inner.
    const QStringList order = model.pages.first().bandNames().filter(QStringLiteral("er"));
    QCOMPARE(order, QStringList({"SiteHeader", "KindHeader", "KindFooter", "KindHeader",
                                 "KindFooter", "SiteFooter", "SiteHeader", "KindHeader",
                                 "KindFooter", "KindHeader", "KindFooter", "SiteFooter"}));
}

void TestReportPagination::footerNotPrintedStillStartsItsSumsAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("print condition") << "printWhen";
    QTest::addRow("hook skips it") << "skip";
    QTest::addRow("band switched off") << "switch";
}

void TestReportPagination::footerNotPrintedStillStartsItsSumsAgain()
{
    QFETCH(QString, how);
    // Group A's footer does not print; group B's must sum B alone.
    const auto data = rows(
        {{QStringLiteral("grp"), FieldType::Text}, {QStringLiteral("amount"), FieldType::Number}},
        {{"A", 100}, {"A", 200}, {"B", 5}, {"B", 7}, {"C", 1}});
    ReportLayout L;
    L.data = data;
    L.columnSets = {{QString(),
                     {{QStringLiteral("grp"), ColumnKind::Code},
                      {QStringLiteral("amount"), ColumnKind::Amount}}}};
    Band line(detail, BandKind::Detail);
    line.elements << field(QStringLiteral("grp")).at(QStringLiteral("grp"))
                  << field(QStringLiteral("amount"), maskAmount).at(QStringLiteral("amount"));
    Band foot(QStringLiteral("GroupFooter1"), BandKind::GroupFooter);
    foot.elements << label(QStringLiteral("소계")).at(QStringLiteral("grp"))
                  << sum(QStringLiteral("amount"), maskAmount)
                         .named(QStringLiteral("qrsGroup"))
                         .at(QStringLiteral("amount"));
    Band total(QStringLiteral("SummaryBand1"), BandKind::Summary);
    total.elements << sum(QStringLiteral("amount"), maskAmount)
                          .named(QStringLiteral("qrsTotal"))
                          .at(QStringLiteral("amount"));
    // A predicate that is true while the current row's grp is "A". The three variants below use it
    // to suppress only group A's footer.
    const RowTest groupA = fieldEquals(QStringLiteral("grp"), QStringLiteral("A"));
    if (how == u"printWhen")
        foot.printedWhen([groupA](const BandContext &c) { return !groupA(c); });
    L.bands << line << foot << total;
    if (how == u"skip") {
        // skip variant: a hook run before the footer calls skip() for group A.
        L.hooks.beforeBand.insert(foot.name, [groupA](BandContext &c) {
            if (groupA(c))
                c.skip();
        });
    } else if (how == u"switch") {
        // switch variant: before each detail row, a hook shows or hides GroupFooter1 by that row's
        // group. A's footer follows an A row and is hidden, while B's and C's are shown.
        L.hooks.beforeBand.insert(detail, [groupA](BandContext &c) {
            c.setBandVisible(QStringLiteral("GroupFooter1"), !groupA(c));
        });
    }
    Group g;
    g.name = QStringLiteral("G1");
    g.keyField = QStringLiteral("grp");
    // The group has only a footer and no header band.
    g.footer = foot.name;
    L.groups << g;

    const PageModel model = layoutReport(L);
    QCOMPARE(textsNamed(model, QStringLiteral("qrsGroup")), QStringList({"12", "1"}));
    // The grand total still covers all five rows, including group A.
    QCOMPARE(textsNamed(model, QStringLiteral("qrsTotal")), QStringList({"313"}));
}

QTEST_MAIN(TestReportPagination)
#include "tst_reports_pagination.moc"
