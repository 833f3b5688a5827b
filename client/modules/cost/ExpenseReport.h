#pragma once

// What both site-expense windows print, GMQ61020: a cross table of sites and expense items.
//
//     print->setArguments([this] { return ExpenseCrossTable(rows, "idscode", ...).arguments(); });

#include "cost/GMQ61020.h"

namespace qx::data {
class RecordSet;
}

namespace qx::modules {

// The input sheet's lines (one per site and item) as the cross table the report prints: one
// row per site in the order of the lines, one column per item in the order of its first line,
// the row's total, and a last row "합계" over the sites.
reports::GMQ61020Context ExpenseCrossTable(const data::RecordSet &lines);

} // namespace qx::modules
