#pragma once

#include "Decimal.h"
#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the meal table (TfrmGmEtc) hands to its print: the table on screen with its worker rows
// (cdsGmEtcDetail) and the master's amounts.
struct GMQ41011Context
{
    QString siteCode;
    QString siteName;
    QString crewName; // the subcontractor's name, or "관리"
    QString restaurantName;
    int year = 0;
    int month = 0;
    DataSourcePtr rows;
    int workers = 0;
    Decimal emkumk, emvat;
    // Per extra-cost row (회식, 간식, 식대): 식당, 부가세, 법인카드, 개인카드, 현금, 금액계,
    // 부가세계.
    Decimal extra[3][7];
    QString extraRemark[3];
    Decimal total, totalVat;

    ReportArguments arguments() const;
};

// "식대명세표", A4 landscape:
//   qrbHeader          the decoration, "현  장 : " [code] name, "구  분:", "식   당 : ", "작업연월
//   : " ColumnHeaderBand1  이름 일자 (the days: qrlbl1d the number, qrlbl2d the weekday) 계 단가
//   금액 비고 DetailBand1        per worker three lines: lname / oname, the meal names, the day
//   flags,
//                      count, unit price, amount, the worker's total and remark
//   SummaryBand1       "소계" 인원 금액 부가세; the extra costs 회식 간식 식대; "합계"
// The month's days give the day columns: Sundays red, Saturdays blue; columns after the
// month's last day are blank.
class TfrmGMQ41011
{
public:
    static inline const QString code = QStringLiteral("GMQ41011");
    static inline const QString className = QStringLiteral("TfrmGMQ41011");

    static ReportLayout create(const ReportArguments &arguments);
    // "2026년 03월 식대명세".
    static QString title(int year, int month);
};

void registerMealReports(ReportRegistry &registry);

} // namespace qx::reports
