/*
 * Copies a print panel's header into the report engine's header and wires the panel's preview so
 * that it shows one report code, with its arguments fetched each time the preview runs.
 */
#include "PrintReport.h"

namespace qx::reports {

ReportHeaderInfo ToReportHeader(const PrintHeader &header)
{
    ReportHeaderInfo info;
    info.title = header.title;
    info.approvers1 = header.approvers1;
    info.approvers2 = header.approvers2;
    info.today = header.today;
    return info;
}

void ConnectPrintPanel(PrintPanel &panel, const QString &code,
                       std::function<ReportArguments()> arguments, const ShowReportOptions &options)
{
    panel.setPreviewHandler([code, arguments = std::move(arguments), options,
                             owner = &panel](const PrintHeader &header) {
        ShowReportOptions shown = options;
        // An owner set in the options is kept; only an unset owner falls back to the panel's
        // window.
        if (!shown.owner)
            shown.owner = owner->window();
        ShowReport(code, arguments ? arguments() : ReportArguments(), ToReportHeader(header),
                   shown);
    });
}

} // namespace qx::reports
