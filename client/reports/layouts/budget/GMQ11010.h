#pragma once

#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the overall-execution window (TfrmGmDemExe) hands to its report: the site and the lines
// with their subtotal rows, in the order on screen.
struct GMQ11010Context
{
    QString siteCode;
    QString siteName;
    DataSourcePtr lines;

    ReportArguments arguments() const;
};

// "기성현황보고", the execution budget of a site, A4 landscape:
//   qrbHeader          the decoration and "현  장 : " [code] name
//   ColumnHeaderBand1  공종명 세부공종 단위, "실행금액" over 수량 단가 금액, "직영 및 부분책임금액"
//                      over 수량 단가 금액, 비고
//   DetailBand1        suname1 suname2 gsunit deqty deupr dekumk debqty debupr debkumk debigo;
//                      a row whose desucode2 begins with "Z" (a subtotal) prints silver
//   SummaryBand1       "합   계" with the sums of dekumksum and debkumksum, which are 0 on the
//                      subtotal rows so that nothing counts twice
class TfrmGMQ11010
{
public:
    static inline const QString code = QStringLiteral("GMQ11010");
    static inline const QString className = QStringLiteral("TfrmGMQ11010");
    static inline const QString title = QStringLiteral("기성현황보고");

    static ReportLayout create(const ReportArguments &arguments);
};

void registerBudgetReports(ReportRegistry &registry);

} // namespace qx::reports
