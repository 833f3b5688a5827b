#pragma once

#include "ReportRegistry.h"

#include <QHash>
#include <QString>

namespace qx::reports {

// What 현장 투입관리 (TfrmGmInput) hands to its report: the site, its manager, the header
// figures as the window shows them (by the names of its boxes: "tcdconkumk", "calcdpperstr",
// ...), the month's remark and the comparison rows as they are on screen.
struct GMQ61010Context
{
    QString siteCode;
    QString siteName;
    QString manager;
    QString memo;
    QHash<QString, QString> figures;
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "현장별 투입금액 대비표", A4 portrait:
//   qrbHeader          the decoration, "현  장 : " [code] name and "현장소장 : " manager
//   ColumnHeaderBand1  the header block (contract, billing, input and progress rates with their
//                      rates) and the column titles
//   DetailBand1        isname cdconkumk cdexekumk eperstr prekumk pperstr idkumkr mperstr
//                      totkumk tperstr ejankumk cjankumk; total and change rows (idiscode "Z…")
//                      silver
//   QRBand2            "비   고" with the month's remark, in the height left on the page
class TfrmGMQ61010
{
public:
    static inline const QString code = QStringLiteral("GMQ61010");
    static inline const QString className = QStringLiteral("TfrmGMQ61010");
    static inline const QString defaultTitle = QStringLiteral("현장별 투입금액 대비표");

    static ReportLayout create(const ReportArguments &arguments);
    // "2026년 10월 현장별 투입금액 대비표".
    static QString title(int year, int month);
};

void registerBillingReports(ReportRegistry &registry);

} // namespace qx::reports
