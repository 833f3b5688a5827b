#pragma once

// The rows a report prints, taken from a window's record set at the moment the preview asks:
// in the order and filter in force, with the record set's field names and kinds. A snapshot,
// so that the preview keeps what it was shown even when the window reads again underneath it.
//
//     c.lines = reports::SnapshotOf(*cdstGmJunInOut);

#include "ReportDataSource.h"

namespace qx::data {
class RecordSet;
}

namespace qx::reports {

DataSourcePtr SnapshotOf(const data::RecordSet &recordSet);

} // namespace qx::reports
