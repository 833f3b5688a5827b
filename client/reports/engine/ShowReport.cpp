/*
 * Runs one report from start to finish. It builds the layout from the registry, marks the header
 * band for decoration and prepares the engine. It stops with a message when there are no rows,
 * otherwise it runs the engine into a page model, which it then writes as a PDF or shows in a
 * modal preview.
 */
#include "ShowReport.h"

#include "CommonProcs.h"
#include "ReportPainter.h"
#include "ReportPreview.h"

namespace qx::reports {

ShowReportResult ShowReport(const QString &code, const ReportArguments &arguments,
                            const ReportHeaderInfo &header, const ShowReportOptions &options,
                            QString *error)
{
    // The layout lives for this call only, whatever happens below.
    ReportLayout layout = ReportRegistry::instance().create(code, arguments);
    // Only a page-header band whose name matches options.headerBand gets decorate set; every other
    // band has it set to false.
    for (Band &band : layout.bands)
        band.decorate = band.kind == BandKind::PageHeader && band.name == options.headerBand;

    ReportHeaderInfo info = header;
    // A title from the caller wins, and the layout's title is the fallback.
    if (info.title.isEmpty())
        info.title = layout.title;
    // A layout that reads its own rows has them only after its preparation.
    ReportEngine engine(layout, info);
    // A failed preparation, a missing data source and zero rows all end as NoData, with the same
    // message.
    if (!engine.prepare() || !engine.data() || engine.data()->rowCount() == 0) {
        MsgBox(noReportDataText, noReportDataCaption);
        return ShowReportResult::NoData;
    }
    PageModel model = engine.run();

    if (options.output == ReportOutput::Pdf) {
        if (!ReportPainter::writePdf(model, options.pdfPath, error))
            return ShowReportResult::Failed;
        return ShowReportResult::Written;
    }

    ReportPreview preview(std::move(model), options.owner);
    preview.showMaximized();
    // Fitting after showMaximized makes the fit use the maximized size; exec then blocks until the
    // preview closes.
    preview.fitInView();
    preview.exec();
    return ShowReportResult::Shown;
}

} // namespace qx::reports
