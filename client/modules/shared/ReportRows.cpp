#include "ReportRows.h"

#include "RecordSetSnapshot.h"

namespace qx::modules {

// The report frame keeps the one snapshot of a record set; the windows name it by what it gives.
reports::DataSourcePtr ReportRowsOf(const data::RecordSet &recordSet)
{
    return reports::SnapshotOf(recordSet);
}

} // namespace qx::modules
