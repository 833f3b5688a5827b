#pragma once

// The monthly progress-billing statement of a team as a formatted .xlsx workbook: "1. 부분책임현황 "
// (the head amounts), "2. 공정현황 " (the billing lines with their total) and "3. 기성집행현황 " (the
// execution lines, their total and the free remarks), on one sheet of 16 columns, every cell in
// 8 pt, the header bands filled, centred and bordered.

#include "Decimal.h"

#include <QList>
#include <QString>

#include <functional>

namespace qx::modules {

struct BuDemStatement
{
    struct Billing
    {
        QString suname2, suname3, gsunit;
        Decimal bcqty, bcupr, bckumk, preqty, prekumk;
        QString preper;
        Decimal bdqty, bdkumk;
        QString per;
        Decimal sumqty, sumkumk;
        QString sumper;
        QString bigo;
    };
    struct Execution
    {
        QString ibubname;
        Decimal preupr, beupr, sumupr;
        QString bebigo, bebigo1;
    };

    QString siteName, teamName, master, memo;
    Decimal aggconsum, aggprekumk, aggkumk, calcaggsumupr, calcminus;
    QString calcaggtperdp;
    QList<Billing> billing;
    QList<Execution> execution;

    // The rows (1-based, as the sheet numbers them) where the sections fall.
    struct Rows
    {
        int section2, billingFirst, billingTotal, section3, executionFirst, executionTotal, memo;
    };
    Rows rows() const;

    // Writes the workbook to `fileName` (replacing a file there only when the whole workbook was
    // written). `step` is called after each written line. False with the reason in `error`.
    bool write(const QString &fileName, QString *error = nullptr,
               const std::function<void()> &step = {}) const;
};

} // namespace qx::modules
