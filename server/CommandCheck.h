#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx::server {

struct CommandCheck
{
    bool ok = false;
    std::string kind;     // SELECT, INSERT, UPDATE, DELETE, or the refused kind
    std::string sqlstate; // when refused: 42601 for a syntax error, QX00n for the server's refusals
    std::string message;
    int position = 0;     // 1-based character position of a syntax error, 0 when unknown
    // A SELECT that cannot change anything: no data-modifying WITH, no row locks, and no
    // function but built-ins that only compute or read. Such a read needs no rollback when it
    // is cut short, so it may run in the implicit transaction of its own request.
    bool readOnly = false;
    // Columns the command computes with or compares to something other than another column:
    // in a condition, a function, a cast or a CASE. A column only listed in the result, in
    // ORDER BY or GROUP BY, or set by an INSERT or UPDATE is not among them, nor is one joined
    // to another column by equality. Lower case, each once. The server refuses a command that
    // searches personal data (resident and account numbers) for a user who may not see it.
    std::vector<std::string> computedColumns;
};

// Parses a client's command with PostgreSQL's own parser before it runs. Allowed: exactly one
// SELECT (with WITH, without INTO), INSERT, UPDATE or DELETE, calling no function that changes the
// session or the server, and writing no system table. Everything else is refused, so that no
// command can change what the next request on the same pooled connection may do.
CommandCheck checkCommand(const std::string &sql);

// The verdicts of checkCommand for the texts seen last. The windows send the same few texts
// over and over with different bound values, and the verdict depends on the text alone, so a
// text checked once need not be parsed again. The cache holds at most `capacity` texts (the
// least recently used one goes first) and never a text longer than `maxTextBytes`, so that
// neither many distinct texts nor one huge one can grow the server's memory.
class CommandVerdicts
{
public:
    explicit CommandVerdicts(size_t capacity = 512, size_t maxTextBytes = 16 * 1024);
    CommandVerdicts(const CommandVerdicts &) = delete;
    CommandVerdicts &operator=(const CommandVerdicts &) = delete;

    // The same answer as checkCommand(sql).
    CommandCheck check(const std::string &sql);

    size_t size() const;
    size_t capacity() const { return m_capacity; }

private:
    using Entry = std::pair<std::string, CommandCheck>;
    const size_t m_capacity, m_maxTextBytes;
    mutable std::mutex m_mutex;
    std::list<Entry> m_order; // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index;
};

} // namespace qx::server
