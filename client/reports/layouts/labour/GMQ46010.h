#pragma once

#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the advance-fund payment list (TfrmGmJunGian) hands to its draft when the user
// previews: the drafter (the logged-in user's name), the year and month searched, and the list's
// rows as they are on screen.
struct GMQ46010Context
{
    QString drafter;
    int year = 0;
    int month = 0;
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "전도금 기안지", the request for approval of a month's advance-fund payments, A4 portrait:
//   qrbHeader          the decoration, "기안자 : " name " (인)" and "제  목 : " yyyy년 mm월분
//                      전도금 지급 승인 요청건
//   ColumnHeaderBand1  no 현장명 소장, mm + "월 전도금" (the month's title), 법인카드 선지급금
//                      전도금정산 비고
//   DetailBand1        row number, sname smanager kumk1 kumk2 kumk3 kumk4 (an empty remark)
//   SummaryBand1       "합   계" with the sums of kumk1 ... kumk4
class TfrmGMQ46010
{
public:
    static inline const QString code = QStringLiteral("GMQ46010");
    static inline const QString className = QStringLiteral("TfrmGMQ46010");

    static ReportLayout create(const ReportArguments &arguments);
};

void registerLabourReports(ReportRegistry &registry);

} // namespace qx::reports
