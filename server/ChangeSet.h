#pragma once

#include "Limits.h"
#include "Pg.h"

#include "qorvanex.pb.h"

namespace qx::server {

// Applies a change set to one table inside the caller's open transaction. Each row runs in a
// savepoint of its own: rows that succeed are kept, each refused row answers its database
// message, a row that no longer matches its original values answers a conflict, and a row
// whose key finds more than one row is refused with nothing changed. Throws DbException only
// for faults of the whole request (unknown table or key column, lost link, the request stopped,
// no password check to be had).
void applyChangeSet(Connection &conn, const qorvanex::v1::ApplyUpdatesRequest &request,
                    qorvanex::v1::ApplyUpdatesResponse *response, PasswordChecks &passwordChecks);

} // namespace qx::server
