#pragma once

#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the site-execution list (TfrmGmExeInput) hands to its draft: the drafter (the logged-in
// user's name), the year and month searched, the ratio of the totals as the window shows it
// beside them, and the list's rows as they are on screen.
struct GMQ44010Context
{
    QString drafter;
    int year = 0;
    int month = 0;
    QString ratio; // "12.3 %"
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// The ratio of the claims to the execution budget as the window's box and the draft's total show
// it: "0 %" when either total is empty (zero shows empty) or there is no budget; otherwise
// trunc(claims ÷ budget × 1000) ÷ 10 in its shortest form and " %" ("12.3 %", "50 %").
QString claimRatioText(const QString &claimedText, const QString &budgetText);

// "현장실행대비표", the request for approval of the labour claims against the execution budget of
// every site, A4 portrait:
//   qrbHeader          the decoration, "기안자 : " name " (인)" and "제  목 : " yyyy년 mm월분
//                      현장실행대비표 승인 요청건
//   ColumnHeaderBand1  no 현장명 소장, over the amounts mm + "월 현장실행대비표", then 계약금액
//                      실행금액 투입금액 잔여금액 투입/실행금액
//   DetailBand1        row number, sname smanager gkumk ekumk ndkumk jkumk endper
//   SummaryBand1       "합   계" with the sums of the four amounts and the ratio of the sums
//                      (a sum of the rows' percentages would mean nothing)
class TfrmGMQ44010
{
public:
    static inline const QString code = QStringLiteral("GMQ44010");
    static inline const QString className = QStringLiteral("TfrmGMQ44010");

    static ReportLayout create(const ReportArguments &arguments);
};

} // namespace qx::reports
