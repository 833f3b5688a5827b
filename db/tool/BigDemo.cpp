#include "BigDemo.h"

namespace qx::db {

void fillBigDemo(PgConn &conn, const std::string &memberId, int sites)
{
    (void)conn;
    (void)memberId;
    (void)sites;
    throw std::runtime_error("bigdemo is not available yet");
}

} // namespace qx::db
