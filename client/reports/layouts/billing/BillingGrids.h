#pragma once

#include "ReportRegistry.h"

#include <QList>
#include <QString>

namespace qx::reports {

// What the billing summaries hand to their reports: the grid's columns as the window shows them
// (field, title, whether the value prints as text), the rows, which field marks total rows
// (a value beginning with "Z", or the one given, prints silver) and which prints red below 0.
struct BillingGridContext
{
    struct GridColumn
    {
        QString field;
        QString title;
        bool text = false;
    };
    QList<GridColumn> columns;
    DataSourcePtr rows;
    QString totalField;     // e.g. "scode"
    QString totalValue;     // a value that marks a total row besides the "Z" codes ("합계")
    QString redField;       // e.g. "calcp"
    bool rowNumbers = false; // a "NO" column before the others (totals left unnumbered)

    ReportArguments arguments() const;
};

// The summaries of billing, sales, input and indirect costs print the window's grid as it is
// on screen (the mirrored columns, titles without their line-breaking blanks):
//   GMQ63010 "현장별 기성청구 현황" A3 landscape ("상세"), GMQ63020 the same on A4 landscape
//   ("합계"), GMQ64010 "현장별 매출현황 집계표" A4 landscape, GMQ65010 and GMQ65020 "현장별 투입
//   총괄표" A3 landscape, GMQ66010 "현장별 간접비 청구현황" A3 landscape:
//     qrbHeader          the decoration
//     ColumnHeaderBand1  the titles (qrlH0 …)
//     DetailBand1        the cells (qrlD0 …); total rows silver; the red field red below 0
//     SummaryBand1       nothing (the windows' rows carry their own totals)
void registerBillingGridReports(ReportRegistry &registry);

} // namespace qx::reports
