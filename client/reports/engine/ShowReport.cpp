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

    if (!layout.data || layout.data->rowCount() == 0) {
        MsgBox(noReportDataText, noReportDataCaption);
        return ShowReportResult::NoData;
    }

    for (Band &band : layout.bands)
        band.decorate = band.kind == BandKind::PageHeader && band.name == options.headerBand;

    ReportHeaderInfo info = header;
    if (info.title.isEmpty())
        info.title = layout.title;
    PageModel model = layoutReport(layout, info);

    if (options.output == ReportOutput::Pdf) {
        if (!ReportPainter::writePdf(model, options.pdfPath, error))
            return ShowReportResult::Failed;
        return ShowReportResult::Written;
    }

    ReportPreview preview(std::move(model), options.owner);
    preview.showMaximized();
    preview.fitInView();
    preview.exec();
    return ShowReportResult::Shown;
}

} // namespace qx::reports
