#pragma once

// The rows a report prints, taken from a window's record set at the moment the preview asks: in
// the order and filter in force, with the record set's field names, numbers as numbers. A
// snapshot, so that the preview keeps what it was shown even when the window reads again.
//
//     print->setArguments([this] { return GMQ46010Context{..., ReportRowsOf(*list)}.arguments();
//     });

#include "ReportDataSource.h"

namespace qx::data {
class RecordSet;
}

namespace qx::modules {

reports::DataSourcePtr ReportRowsOf(const data::RecordSet &recordSet);

} // namespace qx::modules
