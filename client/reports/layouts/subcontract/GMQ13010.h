#pragma once

#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the site summary of the subcontracts (TfrmGmBuSite) hands to its report: the month
// searched and the rows on screen (teams and the "ZZZ" total row of each site).
struct GMQ13010Context
{
    int year = 0;
    int month = 0;
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "부분책임공사 집계표", A4 portrait:
//   qrbHeader          the decoration and the month, "yyyy년 mm월까지"
//   ColumnHeaderBand1  현장명 부분책임 외주실행금액 외주집행금액 전전월누계 전월금액 금월금액
//                      투입누계 요율 비고
//   DetailBand1        sname cname kumk1 kumk2 kumk6 kumk5 kumk4 kumk3 rate; a site's total row
//                      ("ZZZ") prints silver, the site name once per site
class TfrmGMQ13010
{
public:
    static inline const QString code = QStringLiteral("GMQ13010");
    static inline const QString className = QStringLiteral("TfrmGMQ13010");
    static inline const QString title = QStringLiteral("부분책임집계표");

    static ReportLayout create(const ReportArguments &arguments);
};

void registerSubcontractReports(ReportRegistry &registry);

} // namespace qx::reports
