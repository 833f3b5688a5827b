#pragma once

// The window's connection as the way a layout reads rows of its own (ReportDataAccess.h): the
// window passes it with the arguments, the layout's preparation reads through it.
//
//     ReportArguments a;
//     a.access = std::make_shared<reports::ConnectionReportData>(connection());

#include "ReportDataAccess.h"

namespace qx::data {
class Connection;
}

namespace qx::reports {

class ConnectionReportData final : public ReportDataAccess
{
public:
    explicit ConnectionReportData(data::Connection &connection) : m_connection(connection) {}

    // The rows as a snapshot; nullptr when the read failed, which the connection has already
    // recorded the way every read does.
    DataSourcePtr read(const QString &provider, const data::Sql &command) override;

private:
    data::Connection &m_connection;
};

} // namespace qx::reports
