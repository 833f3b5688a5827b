/*
 * Opens the command through the window's connection into a record set and returns a snapshot of
 * the rows, or nullptr when the remote open fails.
 */
#include "ConnectionReportData.h"

#include "RecordSetSnapshot.h"
#include "Remote.h"

namespace qx::reports {

DataSourcePtr ConnectionReportData::read(const QString &provider, const data::Sql &command)
{
    data::RecordSet rows(provider);
    if (!data::OpenRemote(m_connection, rows, provider, command))
        return nullptr;
    return SnapshotOf(rows);
}

} // namespace qx::reports
