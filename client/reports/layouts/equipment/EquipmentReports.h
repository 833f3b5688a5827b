#pragma once

#include "ReportRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx::reports {

// The three statements of the equipment and outsourcing claims of a month, for all sites.

// "장비 외주공사비 현장별 기성청구서 및 대금 지급 현황", A3 landscape, over the statement's rows
// (cdsGmJangDemSel with its derived fields); the site's name prints on its first row only.
class TfrmGMQ54010
{
public:
    static inline const QString code = QStringLiteral("GMQ54010");
    static inline const QString className = QStringLiteral("TfrmGMQ54010");
    static ReportLayout create(const ReportArguments &arguments);
};

// "장비 외주공사비 청구 금액", A3 portrait, over the rows of "청구금액1" (cdsGmJangDem1).
class TfrmGMQ55010
{
public:
    static inline const QString code = QStringLiteral("GMQ55010");
    static inline const QString className = QStringLiteral("TfrmGMQ55010");
    static ReportLayout create(const ReportArguments &arguments);
};

// What "청구금액2" hands to GMQ56010: its print rows (the rows repeated once per page group,
// numbered in gubn), the sites of the month in their order (field kum1 ... kumN of the rows)
// and the payment columns shown (field and title).
struct GMQ56010Context
{
    DataSourcePtr rows;
    QStringList siteNames;
    QList<QPair<QString, QString>> payments; // (field, title)

    ReportArguments arguments() const;
};

// "장비 외주공사비 청구 금액", A3 landscape: "업체명", "현장명", "합계", fifteen columns per page
// ("qrlH1" ... "qrlH15"), "잔액" and "비고". A page group shows the next 15 − k sites (k the
// payment columns shown); the payment columns take the last k places of the last group.
class TfrmGMQ56010
{
public:
    static inline const QString code = QStringLiteral("GMQ56010");
    static inline const QString className = QStringLiteral("TfrmGMQ56010");
    static constexpr int columnsPerPage = 15;
    // Page groups for n sites and k payment columns: n ÷ (15 − k) rounded up, at least 1.
    static int pageGroups(int sites, int payments);
    static ReportLayout create(const ReportArguments &arguments);
};

void registerEquipmentReports(ReportRegistry &registry);

} // namespace qx::reports
