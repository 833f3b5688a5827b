#pragma once

#include "Sql.h"

namespace qx::data {

class Connection;
class RecordSet;

// Streams the rows of one read into a record set, converting each value from its text form
// to the field's type as it arrives.
class RemoteReader
{
public:
    static void read(Connection &connection, const QString &provider,
                     const Sql::Compiled &command, RecordSet &target);
};

} // namespace qx::data
