#pragma once

#include "PageModel.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace qx::reports {

namespace ReportPainter {

// The page layout of a model: its paper, oriented, without margins (the layout has its own).
QPageLayout pageLayout(const PageModel &model);

// Paints one page; pxPerMm converts the model's millimetres to the painter's device.
void paintPage(QPainter &painter, const Page &page, qreal pxPerMm);

// Paints every page on a printer or PDF writer that the caller set up (paper and a painter
// origin at the paper's corner: a QPrinter needs setFullPage(true)).
bool paint(QPagedPaintDevice &device, const PageModel &model, QString *error = nullptr);

bool writePdf(const PageModel &model, const QString &path, QString *error = nullptr);

// One page as an image, for thumbnails and checks.
QImage renderPage(const PageModel &model, int pageIndex, qreal dpi);

} // namespace ReportPainter

} // namespace qx::reports
