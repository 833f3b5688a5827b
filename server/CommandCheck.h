#pragma once

#include <string>

namespace qx::server {

struct CommandCheck
{
    bool ok = false;
    std::string kind;     // SELECT, INSERT, UPDATE, DELETE, or the refused kind
    std::string sqlstate; // when refused: 42601 for a syntax error, QX00n for the server's refusals
    std::string message;
    int position = 0;     // 1-based character position of a syntax error, 0 when unknown
};

// Parses a client's command with PostgreSQL's own parser before it runs. Allowed: exactly one
// SELECT (with WITH, without INTO), INSERT, UPDATE or DELETE, calling no function that changes the
// session or the server, and writing no system table. Everything else is refused, so that no
// command can change what the next request on the same pooled connection may do.
CommandCheck checkCommand(const std::string &sql);

} // namespace qx::server
