#pragma once

#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the labour cover sheet (TfrmGmNoimDem) hands to its report: the site's header figures and
// the print query's rows (lines, "ZZZZ" subtotal and total rows, in the query's order).
struct GMQ21010Context
{
    QString siteCode;
    QString siteName;
    QString startDate; // "yyyymmdd" of the site's period
    QString endDate;
    QString manager;
    QString rate;      // the actual progress rate typed on the sheet
    QString contract;  // formatted as on screen
    QString aggee;     // execution, cumulative input, execution balance (amounts)
    QString aggsum;
    QString exeJan;
    QString ratePer;   // cumulative input / execution, "12.3%"
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "노임 청구", the labour cost claim of a site and month, A4 portrait:
//   qrbHeader          the decoration and the site block: 현장명, 공사기간, 현장소장 with the
//                      progress rate, 계약금액, 실행금액, 투입금액, 실행잔액 with the input rate
//   ColumnHeaderBand1  공종명 세부공종 실행금액 집행금액 전회기성누계 금회기성 기성누계 비고
//   DetailBand1        name1 name2 neekumk neakumk prekumk ndkumk calcsum ndbigo; a row whose
//                      ndbcode begins with "Z" (a subtotal or total) prints silver; calcsum prints
//                      red on a head-office or deduction line claimed past its execution amount
class TfrmGMQ21010
{
public:
    static inline const QString code = QStringLiteral("GMQ21010");
    static inline const QString className = QStringLiteral("TfrmGMQ21010");
    static inline const QString title = QStringLiteral("노임 청구");

    static ReportLayout create(const ReportArguments &arguments);
};

} // namespace qx::reports
