#pragma once

#include "PageModel.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QSpinBox;

namespace qx::reports {

// The preview of a laid-out report: page navigation, zoom, fit to width or page, print, and
// saving as PDF. It paints the same page model the PDF writer paints.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(PageModel model, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const;
    int currentPage() const; // from 1
    qreal zoomFactor() const;
    const PageModel &model() const { return m_model; }
    QPrintPreviewWidget *view() const { return m_view; }
    QAction *action(const QString &objectName) const;

public slots:
    void setCurrentPage(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitInView();
    bool saveAsPdf(const QString &path, QString *error = nullptr);
    // Asks for the file through the prompt service, then saves.
    void saveAsPdfAsked();
    void print();

private:
    void paintRequested(QPrinter *printer);
    void updatePageControls();

    PageModel m_model;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view = nullptr;
    QSpinBox *m_page = nullptr;
    QLabel *m_pageTotal = nullptr;
};

} // namespace qx::reports
