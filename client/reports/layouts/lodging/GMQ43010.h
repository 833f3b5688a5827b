#pragma once

#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the bank-account window (TfrmGmPay) hands to its print: the site and the rows of its
// print query: grp ("0" workers, "1" the others), gpgubnname (a running number for workers, the
// kind name otherwise), gpname, gpbankname, gprelation, gpbname, gpbankno, noimtot (amount + VAT;
// 0 for a lodging charged through the advance fund) and gpbigo.
struct GMQ43010Context
{
    QString siteCode;
    QString siteName;
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "통장계좌번호", A4 portrait:
//   qrbHeader          the decoration and "현 장:" [code] name
//   ColumnHeaderBand1  번호 성명 예금주 관계 은행명 계좌번호 금액 비고
//   DetailBand1        one transfer
//   QRBand1            (group footer, per grp) "소   계" with the sum of noimtot
//   SummaryBand1       "합   계" with the sum of noimtot
class TfrmGMQ43010
{
public:
    static inline const QString code = QStringLiteral("GMQ43010");
    static inline const QString className = QStringLiteral("TfrmGMQ43010");

    static ReportLayout create(const ReportArguments &arguments);
    // "통장계좌번호(03월)".
    static QString title(int month);
};

void registerGmPayReports(ReportRegistry &registry);

} // namespace qx::reports
