#pragma once

// The rows a report prints, taken from a window's record set: the report frame's one snapshot
// (reports/frame/RecordSetSnapshot.h), under the name the advance windows call it by.

#include "RecordSetSnapshot.h"

namespace qx::modules {

reports::DataSourcePtr SnapshotOf(const data::RecordSet &recordSet);

} // namespace qx::modules
