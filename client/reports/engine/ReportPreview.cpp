/*
 * A dialog that shows a page model through QPrintPreviewWidget, backed by its own high-resolution
 * QPrinter, with a toolbar for navigation, zoom, printing and PDF export. The preview widget asks
 * for its pages through paintRequested, which hands the printer to ReportPainter::paint.
 * previewChanged and every navigation call go through updatePageControls, which keeps the page
 * spin box and the total label in step with the widget. Printing reuses the same printer after the
 * print dialog, and PDF saving goes straight to ReportPainter::writePdf on the stored model.
 */
#include "ReportPreview.h"

#include "Prompter.h"
#include "ReportPainter.h"

#include <QAction>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace qx::reports {

namespace {

// Each zoom step multiplies or divides the zoom factor by 1.25.
constexpr qreal zoomStep = 1.25;

} // namespace

ReportPreview::ReportPreview(PageModel model, QWidget *parent)
    : QDialog(parent), m_model(std::move(model)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(m_model.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The printer takes the model's paper and orientation, and full-page mode puts the painter
    // origin at the paper corner, as paint expects.
    m_printer->setPageLayout(ReportPainter::pageLayout(m_model));
    m_printer->setFullPage(true);
    m_printer->setDocName(m_model.title);

    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintRequested);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageControls);

    auto *bar = new QToolBar(this);
    // Each action gets an object name so that action() can find it with findChild; a shortcut is
    // set only when one is given.
    auto add = [&](const QString &name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("actFirst"), QStringLiteral("처음"), QKeySequence(Qt::Key_Home),
        &ReportPreview::firstPage);
    add(QStringLiteral("actPrevious"), QStringLiteral("이전"), QKeySequence(Qt::Key_PageUp),
        &ReportPreview::previousPage);
    m_page = new QSpinBox(bar);
    m_page->setObjectName(QStringLiteral("spnPage"));
    m_page->setMinimum(1);
    bar->addWidget(m_page);
    m_pageTotal = new QLabel(bar);
    bar->addWidget(m_pageTotal);
    // The view moves only when the requested page differs from the current one, which avoids a
    // redundant page change.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != currentPage())
            m_view->setCurrentPage(page);
    });
    add(QStringLiteral("actNext"), QStringLiteral("다음"), QKeySequence(Qt::Key_PageDown),
        &ReportPreview::nextPage);
    add(QStringLiteral("actLast"), QStringLiteral("마지막"), QKeySequence(Qt::Key_End),
        &ReportPreview::lastPage);
    bar->addSeparator();
    add(QStringLiteral("actZoomIn"), QStringLiteral("확대"), QKeySequence::ZoomIn,
        &ReportPreview::zoomIn);
    add(QStringLiteral("actZoomOut"), QStringLiteral("축소"), QKeySequence::ZoomOut,
        &ReportPreview::zoomOut);
    add(QStringLiteral("actFitWidth"), QStringLiteral("폭 맞춤"), QKeySequence(),
        &ReportPreview::fitToWidth);
    add(QStringLiteral("actFitPage"), QStringLiteral("페이지 맞춤"), QKeySequence(),
        &ReportPreview::fitInView);
    bar->addSeparator();
    add(QStringLiteral("actPrint"), QStringLiteral("인쇄"), QKeySequence::Print,
        &ReportPreview::print);
    add(QStringLiteral("actPdf"), QStringLiteral("PDF 저장"), QKeySequence(),
        &ReportPreview::saveAsPdfAsked);
    add(QStringLiteral("actClose"), QStringLiteral("닫기"), QKeySequence(), &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    // The pages are rendered before updatePageControls so that pageCount is known when the
    // controls are set.
    m_view->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_view->setZoomMode(QPrintPreviewWidget::FitInView);
    m_view->updatePreview();
    updatePageControls();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::paintRequested(QPrinter *printer)
{
    // Each preview refresh repaints every page of the model onto the printer the view supplies.
    ReportPainter::paint(*printer, m_model);
}

void ReportPreview::updatePageControls()
{
    // The total is at least 1, so an empty preview shows "1 / 1" and the spin box range stays
    // valid.
    const int total = std::max(1, pageCount());
    // Signals are blocked so that setting the value does not send a page change back to the view.
    m_page->blockSignals(true);
    m_page->setMaximum(total);
    m_page->setValue(std::clamp(currentPage(), 1, total));
    m_page->blockSignals(false);
    m_pageTotal->setText(QStringLiteral(" / %1 ").arg(total));
}

QAction *ReportPreview::action(const QString &objectName) const
{
    // Finds actions by the object names given at construction, such as "actPrint".
    return findChild<QAction *>(objectName);
}

int ReportPreview::pageCount() const
{
    return m_view->pageCount();
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

qreal ReportPreview::zoomFactor() const
{
    return m_view->zoomFactor();
}

void ReportPreview::setCurrentPage(int page)
{
    // Clamping keeps navigation in range: previousPage on page 1 asks for 0 and stays on 1, and
    // nextPage on the last page stays there.
    m_view->setCurrentPage(std::clamp(page, 1, std::max(1, pageCount())));
    updatePageControls();
}

void ReportPreview::firstPage()
{
    setCurrentPage(1);
}

void ReportPreview::previousPage()
{
    setCurrentPage(currentPage() - 1);
}

void ReportPreview::nextPage()
{
    setCurrentPage(currentPage() + 1);
}

void ReportPreview::lastPage()
{
    setCurrentPage(pageCount());
}

void ReportPreview::zoomIn()
{
    m_view->zoomIn(zoomStep);
}

void ReportPreview::zoomOut()
{
    m_view->zoomOut(zoomStep);
}

void ReportPreview::fitToWidth()
{
    m_view->fitToWidth();
}

void ReportPreview::fitInView()
{
    m_view->fitInView();
}

bool ReportPreview::saveAsPdf(const QString &path, QString *error)
{
    return ReportPainter::writePdf(m_model, path, error);
}

void ReportPreview::saveAsPdfAsked()
{
    Prompter::FileRequest request;
    request.caption = QStringLiteral("PDF로 저장");
    // The suggested file name comes from the title, or is "report.pdf" for an untitled report.
    request.directory = m_model.title.isEmpty() ? QStringLiteral("report.pdf")
                                                : m_model.title + QStringLiteral(".pdf");
    request.filter = QStringLiteral("PDF (*.pdf)");
    request.parent = this;
    const QString path = Prompter::instance().saveFileName(request);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!saveAsPdf(path, &error))
        Prompter::instance().warning(QStringLiteral("PDF 저장"), error, Prompter::Buttons::Ok,
                                     this);
}

void ReportPreview::print()
{
    QPrintDialog dialog(m_printer.get(), this);
    // If the print dialog is not accepted, nothing is printed.
    if (Prompter::instance().runDialog(dialog) != QDialog::Accepted)
        return;
    // Full-page mode is set again after the dialog so the painter origin is at the paper corner,
    // as paint expects.
    m_printer->setFullPage(true);
    ReportPainter::paint(*m_printer, m_model);
}

} // namespace qx::reports
