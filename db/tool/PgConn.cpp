/*
 * Wraps one libpq connection: the constructor connects or throws, and exec, query and scalar turn
 * any failing status into PgError with the server's message and SQLSTATE. scalar builds on query,
 * and PgResult frees each result when it leaves scope. quoteIdent wraps identifiers in double
 * quotes.
 */
#include "PgConn.h"

namespace qx::db {

namespace {
PgError errorFrom(PGconn *conn, const PGresult *res)
{
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    // With no result object the connection's message is the only source; an empty result message
    // falls back to it too.
    std::string msg = res ? PQresultErrorMessage(res) : PQerrorMessage(conn);
    if (msg.empty())
        msg = PQerrorMessage(conn);
    return PgError(msg, state ? state : "");
}
} // namespace

PgConn::PgConn(const std::string &dsn)
{
    m_conn = PQconnectdb(dsn.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(m_conn);
        // PQconnectdb returns an object even when connecting fails, and it still has to be freed.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw PgError("cannot connect: " + msg);
    }
    // A no-op processor keeps server notices, such as those of "create table if not exists", off
    // stderr.
    PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
}

PgConn::~PgConn()
{
    if (m_conn)
        PQfinish(m_conn);
}

void PgConn::exec(const std::string &sql)
{
    PgResult res(PQexec(m_conn, sql.c_str()));
    auto status = PQresultStatus(res.get());
    // An empty query is accepted, so a file holding only comments succeeds.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        throw errorFrom(m_conn, res.get());
}

PgResult PgConn::query(const std::string &sql, const std::vector<std::string> &params)
{
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &p : params)
        values.push_back(p.c_str());
    // Null type and format arrays let the server infer each type and take every value as text.
    PgResult res(PQexecParams(m_conn, sql.c_str(), int(values.size()), nullptr, values.data(),
                              nullptr, nullptr, 0));
    auto status = PQresultStatus(res.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw errorFrom(m_conn, res.get());
    return res;
}

std::string PgConn::scalar(const std::string &sql, const std::vector<std::string> &params)
{
    auto res = query(sql, params);
    // No row and an SQL NULL both give an empty string.
    if (PQntuples(res.get()) == 0 || PQgetisnull(res.get(), 0, 0))
        return {};
    return PQgetvalue(res.get(), 0, 0);
}

std::string quoteIdent(const std::string &name)
{
    std::string out = "\"";
    for (char c : name) {
        // An embedded quote is doubled: my"tab becomes "my""tab".
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace qx::db
