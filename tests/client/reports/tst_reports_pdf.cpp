/*
 * Builds a small expense list from in-memory rows, lays it out with layoutReport and checks what
 * ReportPainter makes of the resulting page model. The checks cover a multi-page PDF whose page
 * objects match the model and which carries its Hangul font inside, a false return with error text
 * for a path that cannot be created, and pixel colours of one page rendered to an image. Each test
 * lays out its own model from listLayout, so the tests share no state and can run in any order.
 */
#include "ReportEngine.h"
#include "ReportFormat.h"
#include "ReportPainter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::reports;

namespace {

// Two columns, name as text and kumk as an amount. Labels and fields are placed by the same column
// ids, so each header caption sits over its cells. Row n gets the amount 12345 × n, so the third
// row holds 37035.
ReportLayout listLayout(int rows)
{
    auto data = std::make_shared<MemoryDataSource>(QList<MemoryDataSource::Field>{
        {QStringLiteral("name"), FieldType::Text}, {QStringLiteral("kumk"), FieldType::Number}});
    for (int i = 0; i < rows; ++i)
        data->addRow({QStringLiteral("현장경비 %1").arg(i + 1), 12345 * (i + 1)});
    ReportLayout L;
    L.title = QStringLiteral("경비 목록");
    L.data = data;
    L.columnSets = {{QString(),
                     {{QStringLiteral("name"), ColumnKind::Text},
                      {QStringLiteral("kumk"), ColumnKind::Amount}}}};
    Band header(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    header.decorate = true;
    Band columns(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    columns.elements << label(QStringLiteral("내용")).at(QStringLiteral("name"))
                     << label(QStringLiteral("금액")).at(QStringLiteral("kumk"));
    Band detail(QStringLiteral("DetailBand1"), BandKind::Detail);
    detail.elements << field(QStringLiteral("name")).at(QStringLiteral("name"))
                    << field(QStringLiteral("kumk"), maskAmount).at(QStringLiteral("kumk"));
    L.bands << header << columns << detail;
    return L;
}

// Requiring one of four following characters keeps "/Type /Pages" out, since its next character is
// 's'. A page dictionary written without the space, as "/Type/Page", would not be counted.
int pdfPageCount(const QByteArray &pdf)
{
    // Page objects, not the page tree ("/Type /Pages").
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/") +
               pdf.count("/Type /Page>"));
}

} // namespace

class TestReportPdf : public QObject
{
    Q_OBJECT

private slots:
    void writesEveryPageWithEmbeddedHangulFonts();
    void unwritablePathFails();
    void paintsBoxesAndTexts();
};

void TestReportPdf::writesEveryPageWithEmbeddedHangulFonts()
{
    ReportHeaderInfo info{
        QStringLiteral("경비 목록"), {QStringLiteral("담당")}, {}, QStringLiteral("20240315")};
    // 130 rows need at least two pages, so the page-count comparison below covers more than one
    // page.
    const PageModel model = layoutReport(listLayout(130), info);
    QVERIFY(model.pageCount() >= 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    QVERIFY2(ReportPainter::writePdf(model, path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    QCOMPARE(pdfPageCount(pdf), model.pageCount());
    // The Hangul fonts travel inside the file.
    QVERIFY(pdf.contains("/FontFile2"));
    QVERIFY(pdf.contains("NanumGothicCoding"));
}

void TestReportPdf::unwritablePathFails()
{
    const PageModel model = layoutReport(listLayout(3));
    QString error;
    QVERIFY(!ReportPainter::writePdf(model, QStringLiteral("/nonexistent-dir/x/list.pdf"), &error));
    QVERIFY(!error.isEmpty());
}

void TestReportPdf::paintsBoxesAndTexts()
{
    ReportHeaderInfo info{
        QStringLiteral("경비 목록"), {QStringLiteral("담당")}, {}, QStringLiteral("20240315")};
    const PageModel model = layoutReport(listLayout(3), info);
    const qreal dpi = 100;
    const QImage image = ReportPainter::renderPage(model, 0, dpi);
    // A4 at 100 dpi gives 210 × 100 / 25.4 ≈ 826.8 and 297 × 100 / 25.4 ≈ 1169.3, which toSize
    // rounds to 827 × 1169 pixels.
    QCOMPARE(image.size(), (QSizeF(210, 297) * dpi / 25.4).toSize());
    auto at = [&](qreal xMm, qreal yMm) {
        return QColor(image.pixel(qRound(xMm * dpi / 25.4), qRound(yMm * dpi / 25.4)));
    };
    const Page &page = model.pages.first();
    const QRectF title = page.find(QStringLiteral("shpTitle1"))->rect;
    // Inside the title box but left of its text: silver; under its lower right corner: the
    // black shadow; far outside: white paper.
    QCOMPARE(at(title.left() + 1, title.top() + 1), QColor(0xC0, 0xC0, 0xC0));
    // 0.6 mm is about 2.4 pixels at this resolution, so the sample lands a couple of pixels past
    // the box corner.
    QCOMPARE(at(title.right() + 0.6, title.bottom() + 0.6), QColor(Qt::black));
    QCOMPARE(at(5, 5), QColor(Qt::white));
    // Some ink where the first amount is drawn.
    const PageItem *amount = page.find(QStringLiteral("kumk"));
    // The cell is turned into pixels and shrunk by 3 pixels on each side, which keeps its frame
    // lines out of the count. Only glyph pixels darker than mid-grey (qGray below 128) are
    // counted.
    const QRect cell = QRectF(amount->rect.topLeft() * dpi / 25.4, amount->rect.size() * dpi / 25.4)
                           .toRect()
                           .adjusted(3, 3, -3, -3);
    int dark = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    QVERIFY(dark > 5);
}

QTEST_MAIN(TestReportPdf)
#include "tst_reports_pdf.moc"
