#pragma once

// What the two statements over the claim lines share: their orders, the reading of the list
// with the derived figures, the printing and the workbook with " 조회 작업 후 출력 합니다. "
// before either, and the reading again after a typed value was written, on the same row.

#include "ReportListWindow.h"

namespace qx::modules::equipment {

// Reads `window`'s list again after the event loop has finished the post that wrote a row, and
// puts the cursor back on the row with the same site, kind, supplier and work name.
void rereadKeepingRow(ReportListWindow &window, data::RecordSet &rows);

} // namespace qx::modules::equipment
