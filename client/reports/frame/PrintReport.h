#pragma once

// Where a window's print panel meets the report engine: the panel collects the title, the
// approvers of the two signing lines and today; "미리보기" then shows the report of the window's
// code over the rows the window hands over at that moment.
//
//     ConnectPrintPanel(*pnlPrint, "GMQ31010", [this] { return reportArguments(); });

#include "PrintPanel.h"
#include "ShowReport.h"

#include <functional>

namespace qx::reports {

ReportHeaderInfo ToReportHeader(const PrintHeader &header);

// Makes the panel's "미리보기" show the report `code` over the arguments given by `arguments`
// (asked for when the preview runs, so they hold the window's rows as they are then).
void ConnectPrintPanel(PrintPanel &panel, const QString &code,
                       std::function<ReportArguments()> arguments,
                       const ShowReportOptions &options = ShowReportOptions());

} // namespace qx::reports
