#pragma once

#include "ReportEngine.h"
#include "ReportRegistry.h"

#include <QString>

class QWidget;

namespace qx::reports {

enum class ReportOutput
{
    Preview = 0,
    Pdf = 1
};

struct ShowReportOptions
{
    ReportOutput output = ReportOutput::Preview;
    QString pdfPath;                                  // for ReportOutput::Pdf
    QWidget *owner = nullptr;                         // parent of the preview and the messages
    QString headerBand = QStringLiteral("qrbHeader"); // the band that gets the decoration
};

enum class ShowReportResult
{
    Shown,
    Written,
    NoData,
    Failed
};

inline const QString noReportDataText = QStringLiteral("지정된 범위안에 출력할 내용이 없습니다.");
inline const QString noReportDataCaption = QStringLiteral("출력을 취소합니다.");

// Creates the layout registered for the code over the window's rows, refuses an empty report
// with the message "지정된 범위안에 출력할 내용이 없습니다.", decorates the header band with the
// title, the approval boxes, the print date and the page number, and opens the preview (or
// writes the PDF when asked). `header` is what the print panel collected: the title, the
// approvers of the chosen signing line and of the fixed line, and today's date.
// An unknown code throws std::runtime_error.
ShowReportResult ShowReport(const QString &code, const ReportArguments &arguments,
                            const ReportHeaderInfo &header,
                            const ShowReportOptions &options = ShowReportOptions(),
                            QString *error = nullptr);

} // namespace qx::reports
