/*
 * Tests GMQ11010 by laying out its detail rows from an in-memory execution data source and reading
 * the box fills and summary texts from the first page. Subtotal rows must be shaded silver and
 * every other row white. The summary must total only the sum fields, so amounts are counted once.
 */
#include "ReportEngine.h"
#include "ReportTestSupport.h"
#include "budget/GMQ11010.h"

#include <QTest>

using namespace qx::reports;
using namespace qx::reports::test;

namespace {

// The shade expected on subtotal rows; every other detail row must be plain white.
const QColor silver(0xC0, 0xC0, 0xC0);

// Lines of the overall execution as the window holds them: work lines and their subtotal rows
// ("ZZZZZZ"), whose sum fields are 0 so that the total counts each amount once.
DataSourcePtr execution()
{
    const QList<MemoryDataSource::Field> fields{{QStringLiteral("desucode2"), FieldType::Text},
                                                {QStringLiteral("suname1"), FieldType::Text},
                                                {QStringLiteral("suname2"), FieldType::Text},
                                                {QStringLiteral("gsunit"), FieldType::Text},
                                                {QStringLiteral("deqty"), FieldType::Number},
                                                {QStringLiteral("deupr"), FieldType::Number},
                                                {QStringLiteral("dekumk"), FieldType::Number},
                                                {QStringLiteral("debqty"), FieldType::Number},
                                                {QStringLiteral("debupr"), FieldType::Number},
                                                {QStringLiteral("debkumk"), FieldType::Number},
                                                {QStringLiteral("debigo"), FieldType::Text},
                                                {QStringLiteral("dekumksum"), FieldType::Number},
                                                {QStringLiteral("debkumksum"), FieldType::Number}};
    // The sum columns add up to 10000 + 6000 + 0 + 1000 = 17,000 and 4500 + 5400 + 0 + 800 =
    // 10,700. These are the summary figures checked below.
    return rows(fields,
                {{"0101", "골조", "철근", "톤", 10, 1000, 10000, 5, 900, 4500, "", 10000, 4500},
                 {"0102", "골조", "레미콘", "㎥", 3, 2000, 6000, 3, 1800, 5400, "", 6000, 5400},
                 {"ZZZZZZ", "골조", "소계", "", 0, 0, 16000, 0, 0, 9900, "", 0, 0},
                 {"0201", "마감", "도장", "㎡", 2, 500, 1000, 2, 400, 800, "", 1000, 800}});
}

} // namespace

class TestGMQ11010 : public QObject
{
    Q_OBJECT

private slots:
    void subtotalRowsPrintSilverAndTheNextWhite();
};

void TestGMQ11010::subtotalRowsPrintSilverAndTheNextWhite()
{
    GMQ11010Context c;
    c.siteCode = QStringLiteral("S0001");
    c.siteName = QStringLiteral("본관 신축");
    c.lines = execution();
    const ReportLayout L = TfrmGMQ11010::create(c.arguments());
    // Twice, as a window that prints again would: the shading is the row's, not left over.
    for (int run = 0; run < 2; ++run) {
        const PageModel model = layoutReport(L);
        const Page &page = model.pages.first();
        QList<QList<QColor>> fills;
        // Each placed DetailBand1 is one data row. The boxes of that row are picked from the
        // page's items by band name and top edge.
        for (const PlacedBand &b : page.bands) {
            if (b.band != QStringLiteral("DetailBand1"))
                continue;
            QList<QColor> row;
            for (const PageItem &item : page.items) {
                // All detail rows share the same band name, so only the top edge tells rows apart.
                // It is compared within 1e-6 to absorb floating-point layout positions.
                if (item.kind == PageItem::Kind::Box && item.band == b.band &&
                    qAbs(item.rect.top() - b.rect.top()) < 1e-6)
                    row << item.fill;
            }
            fills << row;
        }
        // Four data rows give four detail bands. Each carries ten boxes, and only index 2, the
        // subtotal row, is silver.
        QCOMPARE(fills.size(), 4);
        for (int r = 0; r < fills.size(); ++r) {
            QCOMPARE(fills.at(r).size(), 10);
            for (const QColor &fill : fills.at(r))
                QCOMPARE(fill, r == 2 ? silver : QColor(Qt::white));
        }
        // The subtotal row's 16,000 and 9,900 appear only in dekumk and debkumk. The totals
        // therefore come from the zeroed sum fields, not from those columns.
        QCOMPARE(page.textsOf(QStringLiteral("SummaryBand1")),
                 QStringList({"합   계", "17,000", "", "10,700", ""}));
    }
}

QTEST_MAIN(TestGMQ11010)
#include "tst_reports_gmq11010.moc"
