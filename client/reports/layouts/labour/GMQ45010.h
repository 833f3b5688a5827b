#pragma once

#include "Decimal.h"
#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the labour payment list (TfrmGmNmGian) hands to its draft: the drafter, the year and
// month searched, the window's totals of man-days and labour as its boxes show them (the
// average under the table is computed from them, as the window's average box is), and the
// list's rows as they are on screen.
struct GMQ45010Context
{
    QString drafter;
    int year = 0;
    int month = 0;
    QString subkumk1; // total man-days, as the box shows it ("1,234.5", empty for none)
    QString subkumk2; // total labour
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// The average pay per man-day cut down to whole thousands: "0" when either total is empty or
// there are no man-days; otherwise trunc(labour ÷ man-days ÷ 1000) × 1000 as "#,##0.##", so
// that an average below 1,000 shows empty. The window's average box and the draft's label
// both show this.
QString averageUnitPriceText(const QString &manDaysText, const QString &labourText);

// a ÷ b toward zero, exactly (no rounding of a long quotient first); 0 when b is 0.
Decimal truncatedQuotient(const Decimal &a, const Decimal &b);

// "노무비 기안지", the request for approval of a month's labour payments, A4 portrait:
//   qrbHeader          the decoration, "기안자 : " name " (인)" and "제  목 : " yyyy년 mm월분
//                      노무비 지급 승인 요청건
//   ColumnHeaderBand1  no 현장명 소장 공수, "노무비" over 직영/외주노임 노임 외 공제금액 지급액,
//                      식대 (부가세포함), 노임비집계 (지급액+식대), 평균단가 (식대제외)
//   DetailBand1        row number, sname smanager kumk1 kumk2 kumk3 kumk4 kumk5 kumk6 kumk7 kumk8
//   SummaryBand1       "합   계" with the sums of kumk1 ... kumk7 and the average unit price
class TfrmGMQ45010
{
public:
    static inline const QString code = QStringLiteral("GMQ45010");
    static inline const QString className = QStringLiteral("TfrmGMQ45010");

    static ReportLayout create(const ReportArguments &arguments);
};

} // namespace qx::reports
