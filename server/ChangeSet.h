#pragma once

#include "Limits.h"
#include "Pg.h"

#include "qorvanex.pb.h"

#include <set>
#include <string>

namespace qx::server {

// Applies a change set to one table inside the caller's open transaction. Each row runs in a
// savepoint of its own: rows that succeed are kept, each refused row answers its database
// message, a row that no longer matches its original values answers a conflict, and a row
// whose key finds more than one row is refused with nothing changed. Throws DbException only
// for faults of the whole request (unknown table or key column, lost link, the request stopped,
// no password check to be had).
//
// maskedColumns: the table's personal-data columns that this session reads masked. Their
// originals are found by the mask's pattern (the digits it hides match any digit, and the key
// must still find one row), and a masked value is never written as a new value.
void applyChangeSet(Connection &conn, const qorvanex::v1::ApplyUpdatesRequest &request,
                    qorvanex::v1::ApplyUpdatesResponse *response, PasswordChecks &passwordChecks,
                    const std::set<std::string> &maskedColumns = {});

} // namespace qx::server
