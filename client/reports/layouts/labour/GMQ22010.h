#pragma once

#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the remaining input plan (TfrmGmNoimPlan) hands to its report: the site, the month
// whose claim is the "월 투입" column, the plan's rows as they are on screen and the month's memo.
struct GMQ22010Context
{
    QString siteCode;
    QString siteName;
    int year = 0;
    int month = 0;
    QString memo;
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "잔여예상투입", the remaining input of a site for a month, A4 landscape (bottom margin 5 mm):
//   qrbHeader          the decoration and "현  장 : " [code] name
//   ColumnHeaderBand1  공종명 세부공종 실행금액 전월누계집행 mm월 투입 누계 실행잔액 예상투입비
//                      총예상투입 실행-총투입 비고, and under them (a) (b) (c) (d) e=(a-d) (f)
//                      g=(d+f) (a-g)
//   DetailBand1        name1 name2 neekumk prekumk ndkumk calcsum calcexejan npkumk
//                      calctotalnpkumk calctotalkumk npbigo
//   scodeBand1         "합   계" with the sums of the amounts (the site's group footer)
//   scodeband2         "비   고" with the month's memo, in the height left on the page
class TfrmGMQ22010
{
public:
    static inline const QString code = QStringLiteral("GMQ22010");
    static inline const QString className = QStringLiteral("TfrmGMQ22010");
    static inline const QString title = QStringLiteral("잔여예상투입");

    static ReportLayout create(const ReportArguments &arguments);
};

} // namespace qx::reports
