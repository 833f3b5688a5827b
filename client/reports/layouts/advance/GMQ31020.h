#pragma once

#include "Decimal.h"
#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the detailed statement (TfrmGmJunInOutVw) hands to its print: the site, the month on
// screen and the statement rows of cdstGmJunInOutVw as shown (lines, "소계", "합계", "총계").
struct GMQ31020Context
{
    QString siteCode;
    QString siteName;
    int year = 0;
    int month = 0;
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "전도금 출금내역조회", A4 portrait:
//   qrbHeader          the decoration, "현 장:" [code] name and "기 간:" first ~ last day
//   ColumnHeaderBand1  구분 월 일 항목 내용 입금(선금 및 법인카드) 출금 비고
//   DetailBand1        ippname dkmon dkday ianame dkjukyo dkinputT dkoutptT dkuser
//   SummaryBand1       "합   계" with the receipts, payments and their difference of the lines
// A row whose ipcode or iacode begins with "Z" is a total row and prints silver, except the
// leading cells its level keeps white: a "소계" (iacode "ZZ") keeps the four leading cells, a
// kind's "합계" (iacode "YY") the first, the "총계" none. The kind prints only on the first row
// of its run. The summary adds the lines themselves, never the total rows among them.
class TfrmGMQ31020
{
public:
    static inline const QString code = QStringLiteral("GMQ31020");
    static inline const QString className = QStringLiteral("TfrmGMQ31020");

    static ReportLayout create(const ReportArguments &arguments);
    // "2026년 03월 전도금 출금내역조회".
    static QString title(int year, int month);
};

// What the summary statement (TfrmGmJunSum) hands to its print: the classification rows of
// cdstGmJunSum and the month's cash figures.
struct GMQ32010Context
{
    QString siteCode;
    QString siteName;
    int year = 0;
    int month = 0;
    DataSourcePtr rows;
    Decimal preKumk, mInkk, mInkk2, moutkk, jan;
    // kumkh1 − kumkh5 of the window: 실행 over budget prints its cumulative total red.
    Decimal executionLeft;

    ReportArguments arguments() const;
};

// "전도금 정산집계조회", A4 portrait:
//   qrbHeader          the decoration, "현 장:" and "기 간:"
//   ColumnHeaderBand1  구분 계정과목 실행 전회기성 금회입금 금회기성 누계기성 비고
//   DetailBand1        ippname ipname kumkexe pKumkOut mKumkIn mKumkOut mKumkInOut
//   QRBand2            "소   계" per kind with the sums of the five amounts
//   SummaryBand1       "합   계" with the sums; then "정산": 전회잔액, 수입, 법인카드, 당월출금,
//   the
//                      month's payments other than by corporate card, and the 잔액
// A row over its budget prints its cumulative payments red.
class TfrmGMQ32010
{
public:
    static inline const QString code = QStringLiteral("GMQ32010");
    static inline const QString className = QStringLiteral("TfrmGMQ32010");

    static ReportLayout create(const ReportArguments &arguments);
    // "2026년 03월 전도금 정산집계표".
    static QString title(int year, int month);
};

void registerAdvanceStatementReports(ReportRegistry &registry);

} // namespace qx::reports
