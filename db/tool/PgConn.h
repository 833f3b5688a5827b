#pragma once

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::db {

class PgError : public std::runtime_error
{
public:
    PgError(const std::string &message, std::string sqlState = {})
        : std::runtime_error(message), m_sqlState(std::move(sqlState))
    {}
    const std::string &sqlState() const { return m_sqlState; }

private:
    std::string m_sqlState;
};

struct PgResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// A thin owning wrapper around one libpq connection for the tools and tests.
class PgConn
{
public:
    explicit PgConn(const std::string &dsn);
    ~PgConn();
    PgConn(const PgConn &) = delete;
    PgConn &operator=(const PgConn &) = delete;

    PGconn *raw() const { return m_conn; }

    // Runs one or more statements without parameters; throws PgError on failure.
    void exec(const std::string &sql);
    // Runs one statement with text parameters (nullopt-free: empty vector for none).
    PgResult query(const std::string &sql, const std::vector<std::string> &params = {});
    // First column of the first row as text, or empty when there is no row.
    std::string scalar(const std::string &sql, const std::vector<std::string> &params = {});

private:
    PGconn *m_conn = nullptr;
};

// Quotes an identifier for the few places where a name (never a value) must be put in the text.
std::string quoteIdent(const std::string &name);

} // namespace qx::db
