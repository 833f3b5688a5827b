#pragma once

#include "ReportRegistry.h"

#include <QString>

namespace qx::reports {

// What the progress billing (TfrmGmBuDem) hands to its statement: the site row, the billing and
// execution lines as on screen, the head and the window's totals (formatted as on screen).
struct GMQ12010Context
{
    QString siteName, master, teamName, memo;
    QString aggconsum, aggprekumk, aggkumk, calcaggsumupr, calcminus, calcaggtperdp;
    DataSourcePtr site;      // scode, sname
    DataSourcePtr billing;   // cdsGmBuDem
    DataSourcePtr execution; // cdsGmBuExe

    ReportArguments arguments() const;
};

// "부분책임기성청구서", A4 landscape:
//   QRBand1            "1. 부분책임 현황": 현장명 책임자명 공종명 부분책임총금액 전회기성금액
//                      금회기성금액 누계기성금액 실공사대비실지급차액 with the window's values
//   ColumnHeaderBand1  the titles of "2. 공정현황" until section 3 starts, then those of
//                      "3. 기성집행현황" (two layers of one band)
//   QRSubDetail1       the billing lines; SummaryBand1 their sums and the cumulative percentage
//   QRBandsubheader    "3. 기성집행현황" and its titles; on the pages the lines go on to, the
//                      column header carries them
//   QRSubDetail2       the execution lines; QRBandsubfooter their sums
//   QRBand2            the memo of the head
class TfrmGMQ12010
{
public:
    static inline const QString code = QStringLiteral("GMQ12010");
    static inline const QString className = QStringLiteral("TfrmGMQ12010");
    static inline const QString title = QStringLiteral("부분책임공사기성청구서");

    static ReportLayout create(const ReportArguments &arguments);
};

} // namespace qx::reports
