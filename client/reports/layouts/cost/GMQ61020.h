#pragma once

#include "ReportRegistry.h"

#include <QString>
#include <QStringList>

namespace qx::reports {

// What the two site-expense windows hand to GMQ61020: their own rows as a cross table, one row
// per site (idscode, sname, smanager), the amount of each expense item in fields kum1 ... kumN,
// the row's total over every item in hap, and the items' names as the columns' titles.
struct GMQ61020Context
{
    QStringList itemTitles; // N titles, kum1 ... kumN
    DataSourcePtr rows;

    ReportArguments arguments() const;
};

// "현장별 현장경비 투입현황", A4 portrait. Six expense items fit across the page; a month with more
// items prints the sites again for the next six, on pages of their own, until every item is
// printed (none is left out):
//   qrbHeader      the decoration
//   QRGroupTitles  (at the top of every page of a group of items) "현장코드" "현장명" "소장",
//                  the titles of the group's items (qrlH1 ... qrlH6) and "계"
//   DetailBand1    idscode sname smanager, the group's amounts (qrlD1 ... qrlD6) and the row's
//                  total over every item (qrlD10)
class TfrmGMQ61020
{
public:
    static inline const QString code = QStringLiteral("GMQ61020");
    static inline const QString className = QStringLiteral("TfrmGMQ61020");
    static constexpr int itemsPerPage = 6;

    static ReportLayout create(const ReportArguments &arguments);
    // "2026년 10현장별 현장경비 투입현황": the title as the windows have always given it.
    static QString title(int year, int month);
};

void registerCostReports(ReportRegistry &registry);

} // namespace qx::reports
