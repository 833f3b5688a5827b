#pragma once

#include "PgConn.h"

#include <string>

namespace qx::db {

// Fills member `memberId` of an already migrated tenant database with `sites` sites and five
// years of ledgers at a realistic density, for benchmarks.
void fillBigDemo(PgConn &conn, const std::string &memberId, int sites);

} // namespace qx::db
