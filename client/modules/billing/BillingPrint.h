#pragma once

// The billing summaries print their grid as it is on screen: its visible columns in screen
// order and the rows of one or more record sets (a list and its total line).
//
//     print->setArguments([this] {
//         return GridReport(*dgrdGmDem, {cdsGmDem, cdsGmDemSum}, {"scode", "sname"}).arguments();
//     });

#include "billing/BillingGrids.h"

#include <QList>
#include <QStringList>

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

// `textFields` print as text, the others as amounts; `from` is the first grid column printed.
reports::BillingGridContext GridReport(const RecordSetGrid &grid,
                                       const QList<const data::RecordSet *> &sets,
                                       const QStringList &textFields, int from = 0);

} // namespace qx::modules
