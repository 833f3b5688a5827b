/*
 * Forwards to the report frame's SnapshotOf, returning its data source unchanged.
 */
#include "RecordSetDataSource.h"

namespace qx::modules {

reports::DataSourcePtr SnapshotOf(const data::RecordSet &recordSet)
{
    return reports::SnapshotOf(recordSet);
}

} // namespace qx::modules
