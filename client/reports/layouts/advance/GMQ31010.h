#pragma once

#include "Decimal.h"
#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the advance-fund window (TfrmGmJunInOut) hands to its cash book when the user previews:
// the site, the month on screen, the balance brought forward (preKumk of the balance row) and
// the lines of cdstGmJunInOut in the grid's current order and filter.
struct GMQ31010Context
{
    QString siteCode;
    QString siteName;
    int year = 0;
    int month = 0;
    Decimal broughtForward;
    // Only some kinds of payment listed: no brought-forward and no balance are printed.
    bool filtered = false;
    DataSourcePtr lines;

    ReportArguments arguments() const;
};

// "전도금 출납관리", the month's advance-fund cash book, A4 portrait:
//   qrbHeader          the decoration, "현 장:" [code] name and "기 간:" first ~ last day
//   ColumnHeaderBand1  날짜 항목 사용내역 입금 출금 잔액 비고
//   QRGroup1           "이월금액" with the balance brought forward, once before the lines
//   DetailBand1        DKDATE (yyyy/mm/dd) IANAME DKJUKYO 입금 DKOUTPT balance DKREM
//   SummaryBand1       "합   계" with the sums of receipts and payments
// A receipt is dkinput plus dkinput2 (a corporate-card payment counts as a receipt of the same
// amount), in the 입금 column and its total as in the balance: on paper 이월 + 입금 - 출금 is
// the last balance. The balance after each line is the balance brought forward plus every
// receipt so far minus every payment so far (dkoutpt); a list filtered to some kinds prints
// neither brought-forward nor balance.
class TfrmGMQ31010
{
public:
    static inline const QString code = QStringLiteral("GMQ31010");
    static inline const QString className = QStringLiteral("TfrmGMQ31010");

    static ReportLayout create(const ReportArguments &arguments);
    // The title the window gives it: "2024년 03월 전도금 출납관리".
    static QString title(int year, int month);
};

// The site and month of an advance-fund print (the month's first and last day), as the page
// header below shows them.
void insertSiteMonth(ReportArguments &a, const QString &siteCode, const QString &siteName, int year,
                     int month);
// The page header of the advance-fund prints: the decoration, "현 장:" [code] name and
// "기 간:" first ~ last day on its two bottom rows.
Band siteMonthPageHeader();

void registerAdvanceReports(ReportRegistry &registry);

} // namespace qx::reports
