/*
 * Drives the preview window and the ShowReport entry point with the cash-book layout, which is
 * looked up by its code. The helpers build in-memory cash lines and wrap them into report
 * arguments with fixed site, period and brought-forward values, and they supply a fixed header.
 * Layouts are registered once in initTestCase, before any lookup by code. Dialogs are answered by
 * a PromptScript that lives only within the braces around the triggering call. The modal preview
 * is inspected and closed from a timer, because ShowReport does not return while it is open.
 */
#include "PromptScript.h"
#include "ReportLayouts.h"
#include "ReportPreview.h"
#include "ShowReport.h"
#include "advance/GMQ31010.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qx::reports;
using qx::Decimal;

namespace {

std::shared_ptr<MemoryDataSource> lines(int count)
{
    auto data = std::make_shared<MemoryDataSource>(
        QList<MemoryDataSource::Field>{{QStringLiteral("dkdate"), FieldType::Text},
                                       {QStringLiteral("ianame"), FieldType::Text},
                                       {QStringLiteral("dkjukyo"), FieldType::Text},
                                       {QStringLiteral("dkinput"), FieldType::Number},
                                       {QStringLiteral("dkoutpt"), FieldType::Number},
                                       {QStringLiteral("dkinput2"), FieldType::Number},
                                       {QStringLiteral("dkrem"), FieldType::Text}});
    // Dates cycle through days 01 to 28: row 30 gives 30 % 28 + 1 = 3, padded to "20240303". Every
    // row is an outflow of 15000, with zero inputs and an empty remark.
    for (int i = 0; i < count; ++i)
        data->addRow({QStringLiteral("202403%1").arg(i % 28 + 1, 2, 10, QChar(u'0')),
                      QStringLiteral("식대"), QStringLiteral("중식 %1").arg(i), 0, 15000, 0,
                      QString()});
    return data;
}

ReportArguments cashBookArguments(int count)
{
    GMQ31010Context c;
    c.siteCode = QStringLiteral("S0001");
    c.siteName = QStringLiteral("시험 현장");
    c.year = 2024;
    c.month = 3;
    c.broughtForward = Decimal(1000000);
    c.lines = lines(count);
    return c.arguments();
}

ReportHeaderInfo header()
{
    return {TfrmGMQ31010::title(2024, 3),
            {QStringLiteral("담당")},
            {QStringLiteral("팀장")},
            QStringLiteral("20240401")};
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; ShowReport finds GMQ31010 only after this, while the
    // unregistered GMQ00000 is expected to throw.
    void initTestCase() { registerReportLayouts(); }
    void navigatesAndZooms();
    void savesPdfWhereTheUserSays();
    void cancelledSaveWritesNothing();
    void emptyDataIsRefused();
    void unknownCodeThrows();
    void writesPdfWhenAsked();
    void previewOpensMaximised();
};

void TestReportPreview::navigatesAndZooms()
{
    ReportLayout L = TfrmGMQ31010::create(cashBookArguments(120));
    PageModel model = layoutReport(L, header());
    const int pages = model.pageCount();
    // 120 lines must span at least three pages, so that next, last and first lead to three
    // different pages.
    QVERIFY(pages >= 3);
    ReportPreview preview(model);
    QCOMPARE(preview.pageCount(), pages);
    QCOMPARE(preview.currentPage(), 1);
    auto *spin = preview.findChild<QSpinBox *>(QStringLiteral("spnPage"));
    QVERIFY(spin);
    QCOMPARE(spin->maximum(), pages);

    preview.action(QStringLiteral("actNext"))->trigger();
    QCOMPARE(preview.currentPage(), 2);
    QCOMPARE(spin->value(), 2);
    preview.action(QStringLiteral("actLast"))->trigger();
    QCOMPARE(preview.currentPage(), pages);
    // Next on the last page and previous on the first page stay put instead of wrapping.
    preview.action(QStringLiteral("actNext"))->trigger();
    QCOMPARE(preview.currentPage(), pages);
    preview.action(QStringLiteral("actFirst"))->trigger();
    QCOMPARE(preview.currentPage(), 1);
    preview.action(QStringLiteral("actPrevious"))->trigger();
    QCOMPARE(preview.currentPage(), 1);
    // The spin box also drives the page, not only shows it.
    spin->setValue(2);
    QCOMPARE(preview.currentPage(), 2);

    preview.action(QStringLiteral("actFitPage"))->trigger();
    QCOMPARE(preview.view()->zoomMode(), QPrintPreviewWidget::FitInView);
    const qreal before = preview.zoomFactor();
    preview.action(QStringLiteral("actZoomIn"))->trigger();
    QVERIFY(preview.zoomFactor() > before);
    QCOMPARE(preview.view()->zoomMode(), QPrintPreviewWidget::CustomZoom);
    // One step in followed by two steps out is expected to end below the fit-page factor read
    // before zooming in.
    preview.action(QStringLiteral("actZoomOut"))->trigger();
    preview.action(QStringLiteral("actZoomOut"))->trigger();
    QVERIFY(preview.zoomFactor() < before);
    preview.action(QStringLiteral("actFitWidth"))->trigger();
    QCOMPARE(preview.view()->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

void TestReportPreview::savesPdfWhereTheUserSays()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cashbook.pdf"));
    ReportPreview preview(layoutReport(TfrmGMQ31010::create(cashBookArguments(10)), header()));
    {
        qx::PromptScript prompts;
        // The save dialog is answered with this path, and the closing brace ends the script before
        // the file is checked.
        prompts.expectSaveFile(path);
        preview.action(QStringLiteral("actPdf"))->trigger();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-"));
}

void TestReportPreview::cancelledSaveWritesNothing()
{
    QTemporaryDir dir;
    ReportPreview preview(layoutReport(TfrmGMQ31010::create(cashBookArguments(10)), header()));
    {
        qx::PromptScript prompts;
        // An empty answer acts as a cancelled save dialog, so the temporary directory must stay
        // empty.
        prompts.expectSaveFile(QString());
        preview.action(QStringLiteral("actPdf"))->trigger();
    }
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestReportPreview::emptyDataIsRefused()
{
    QTemporaryDir dir;
    ShowReportOptions options;
    options.output = ReportOutput::Pdf;
    options.pdfPath = dir.filePath(QStringLiteral("empty.pdf"));
    ShowReportResult result;
    {
        qx::PromptScript prompts;
        prompts.expectMessage(QStringLiteral("지정된 범위안에 출력할 내용이 없습니다."),
                              qx::Prompter::Ok, QStringLiteral("출력을 취소합니다."));
        // With zero lines, the no-data message is expected with Ok and the cancel caption, and no
        // PDF may appear at the given path.
        result = ShowReport(QStringLiteral("GMQ31010"), cashBookArguments(0), header(), options);
    }
    QCOMPARE(result, ShowReportResult::NoData);
    QVERIFY(!QFile::exists(options.pdfPath));

    // No record set at all is refused the same way.
    qx::PromptScript prompts;
    prompts.expectMessage(QStringLiteral("지정된 범위안에 출력할 내용이 없습니다."));
    QCOMPARE(ShowReport(QStringLiteral("GMQ31010"), ReportArguments(), header(), options),
             ShowReportResult::NoData);
}

void TestReportPreview::unknownCodeThrows()
{
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error, ShowReport(QStringLiteral("GMQ00000"), cashBookArguments(3), header()));
}

void TestReportPreview::writesPdfWhenAsked()
{
    QTemporaryDir dir;
    ShowReportOptions options;
    options.output = ReportOutput::Pdf;
    options.pdfPath = dir.filePath(QStringLiteral("GMQ31010.pdf"));
    QString error;
    // With Pdf output and a path, the result is Written; the same error string is reused for the
    // failing case below.
    QCOMPARE(
        ShowReport(QStringLiteral("GMQ31010"), cashBookArguments(60), header(), options, &error),
        ShowReportResult::Written);
    QFile file(options.pdfPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.contains("NanumGothicCoding"));

    // A path under a missing directory makes ShowReport return Failed and fill the error text.
    options.pdfPath = QStringLiteral("/nonexistent-dir/x.pdf");
    QCOMPARE(
        ShowReport(QStringLiteral("GMQ31010"), cashBookArguments(3), header(), options, &error),
        ShowReportResult::Failed);
    QVERIFY(!error.isEmpty());
}

void TestReportPreview::previewOpensMaximised()
{
    // The preview is modal; look at it once it is up and close it.
    bool seen = false;
    int pages = 0;
    QString title;
    bool maximised = false;
    // The zero-delay single shot fires once the modal preview's event loop runs. It records the
    // visible preview's page count, title and maximised state, then accept() closes it so
    // ShowReport can return Shown.
    QTimer::singleShot(0, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *preview = qobject_cast<ReportPreview *>(w); preview && preview->isVisible()) {
                seen = true;
                pages = preview->pageCount();
                title = preview->windowTitle();
                maximised = preview->windowState() & Qt::WindowMaximized;
                preview->accept();
            }
        }
    });
    // Whatever happens, no modal window outlives the test.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The guard is destroyed at the end of this function, which stops it if the preview was
    // already closed.
    guard.start(5000);
    QCOMPARE(ShowReport(QStringLiteral("GMQ31010"), cashBookArguments(5), header()),
             ShowReportResult::Shown);
    QVERIFY(seen);
    // Five lines fit on one page; the expected title is the one TfrmGMQ31010::title(2024, 3) gives
    // through header().
    QCOMPARE(pages, 1);
    QCOMPARE(title, QStringLiteral("2024년 03월 전도금 출납관리"));
    QVERIFY(maximised);
}

QTEST_MAIN(TestReportPreview)
#include "tst_reports_preview.moc"
