#pragma once

#include "ReportRegistry.h"

#include <QString>
#include <QStringList>

namespace qx::reports {

// What the lodging-status window (TfrmGmWorkRoom) hands to its print: the site, the month on
// screen, the titles of its four cost-item columns as the grid shows them, and the month's rows
// of cdsGmWorkRoom (raddr, rowner, ragrman, rdeposit, rinwonname, presum, rpay2 ... rpay5,
// rvat2 ... rvat5, calcsumpay, calcsumvat, calctotal, rusername, rrdate1, rtype, rbigo).
struct GMQ42010Context
{
    QString siteCode;
    QString siteName;
    QStringList itemTitles; // four, blank where the site has no lodging
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "현장숙소현황", A4 landscape:
//   qrbHeader          the decoration and "현 장:" [code] name
//   ColumnHeaderBand1  No 주소 건물주 계약자 보증금 지원 누계(전월분), the four items (금회분 청구분,
//                      amount + VAT), 합계, 총 누계, 사용자, 계약기간, 형태, 비고
//   DetailBand1        one lodging
//   SummaryBand1       "현 장 계" with the sums of every amount column
class TfrmGMQ42010
{
public:
    static inline const QString code = QStringLiteral("GMQ42010");
    static inline const QString className = QStringLiteral("TfrmGMQ42010");

    static ReportLayout create(const ReportArguments &arguments);
    // "2026년 03월 현장숙소현황".
    static QString title(int year, int month);
};

void registerLodgingReports(ReportRegistry &registry);

} // namespace qx::reports
