#include "Pg.h"

#include <sodium.h>

#include <cctype>

#include "Log.h"

#include <poll.h>

namespace qx::server {

DbException serverError(const char *sqlstate, const std::string &message)
{
    return DbException(DbFailure{message, {}, sqlstate, {}});
}

const char *roleName(DbRole role)
{
    switch (role) {
    case DbRole::Auth:
        return "qorvanex_auth";
    case DbRole::User:
        return "qorvanex_user";
    case DbRole::Admin:
        return "qorvanex_admin";
    }
    return "";
}

// ---- Connection ---------------------------------------------------------------------------

Connection::~Connection()
{
    if (m_cancel)
        PQfreeCancel(m_cancel);
    if (m_conn)
        PQfinish(m_conn);
}

void Connection::interrupt(const DbFailure &why) noexcept
{
    {
        std::lock_guard lock(m_interruptMutex);
        if (m_interruptionSeen)
            return;
        if (!m_interruption)
            m_interruption = why;
    }
    // A cancel that reaches the backend between two statements is dropped there; the flag above
    // keeps the next statement from being sent, and the watchdog repeats the cancel until the
    // request has noticed.
    if (m_cancel) {
        char err[256];
        PQcancel(m_cancel, err, sizeof err);
    }
}

void Connection::clearInterrupt() noexcept
{
    std::lock_guard lock(m_interruptMutex);
    m_interruption.reset();
    m_interruptionSeen = false;
}

std::optional<DbFailure> Connection::takeInterruption() const
{
    std::lock_guard lock(m_interruptMutex);
    if (m_interruption)
        m_interruptionSeen = true;
    return m_interruption;
}

void Connection::throwIfInterrupted() const
{
    if (auto why = takeInterruption())
        throw DbException(std::move(*why));
}

DbFailure Connection::failureOf(const PGresult *res)
{
    DbFailure f;
    auto field = [&](int code) {
        const char *v = res ? PQresultErrorField(res, code) : nullptr;
        return std::string(v ? v : "");
    };
    f.message = field(PG_DIAG_MESSAGE_PRIMARY);
    f.detail = field(PG_DIAG_MESSAGE_DETAIL);
    f.hint = field(PG_DIAG_MESSAGE_HINT);
    f.sqlstate = field(PG_DIAG_SQLSTATE);
    // The backend is gone (terminated, shutting down) even when libpq has not seen the end yet.
    if (f.sqlstate == "57P01" || f.sqlstate == "57P02" || f.sqlstate == "57P03")
        m_broken = true;
    if (PQstatus(m_conn) != CONNECTION_OK) {
        m_broken = true;
        if (f.sqlstate.empty())
            f.sqlstate = "08006";
    }
    if (f.message.empty()) {
        std::string m = PQerrorMessage(m_conn);
        while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
            m.pop_back();
        f.message = m.empty() ? "database request failed" : m;
        if (f.sqlstate.empty())
            f.sqlstate = "08006";
    }
    // The statement was cancelled because the request was stopped: say why it was stopped.
    if (f.sqlstate == "57014") {
        if (auto why = takeInterruption())
            return *why;
    }
    // The role's temp_file_limit: one query may not fill the database server's disk.
    if (f.sqlstate == "53400" && f.message.find("temp_file_limit") != std::string::npos) {
        f.detail = f.message;
        f.message = "조회에 필요한 임시 파일이 한도를 넘었습니다. 조회 조건을 좁혀 다시 "
                    "조회하십시오.";
    }
    return f;
}

namespace {
struct ParamArrays
{
    std::vector<Oid> types;
    std::vector<const char *> values;
    std::vector<int> lengths, formats;

    explicit ParamArrays(const std::vector<Param> &params)
    {
        for (const auto &p : params) {
            types.push_back(p.type);
            values.push_back(p.kind == Param::Null ? nullptr : p.data.c_str());
            lengths.push_back(int(p.data.size()));
            formats.push_back(p.kind == Param::Binary ? 1 : 0);
        }
    }
};
} // namespace

Result Connection::exec(const std::string &sql, const std::vector<Param> &params)
{
    throwIfInterrupted();
    ParamArrays a(params);
    Result res(PQexecParams(m_conn, sql.c_str(), int(params.size()), a.types.data(),
                            a.values.data(), a.lengths.data(), a.formats.data(), 0));
    auto st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw DbException(failureOf(res.get()));
    return res;
}

void Connection::send(const std::string &sql, const std::vector<Param> &params)
{
    throwIfInterrupted();
    ParamArrays a(params);
    if (!PQsendQueryParams(m_conn, sql.c_str(), int(params.size()), a.types.data(), a.values.data(),
                           a.lengths.data(), a.formats.data(), 0))
        throw DbException(failureOf(nullptr));
}

std::string preparedKey(const std::string &sql, const std::vector<Param> &params)
{
    std::string key = sql;
    key += '\0';
    for (const auto &p : params)
        key += std::to_string(p.type) + ",";
    return key;
}

bool Connection::sendPrepared(const std::string &sql, const std::vector<Param> &params)
{
    throwIfInterrupted();
    const std::string key = preparedKey(sql, params);
    auto it = m_prepared.find(key);
    if (it == m_prepared.end()) {
        if (m_prepared.size() >= kMaxPrepared) {
            send(sql, params); // a connection that has seen this many texts plans the rest
            return false;
        }
        const std::string name = "qx" + std::to_string(++m_preparedNames);
        ParamArrays a(params);
        if (!PQsendPrepare(m_conn, name.c_str(), sql.c_str(), int(params.size()), a.types.data()))
            throw DbException(failureOf(nullptr));
        m_preparing.push_back(key);
        it = m_prepared.emplace(key, name).first; // taken back if the prepare fails
        sendPreparedQuery(it->second, params);
        return true;
    }
    sendPreparedQuery(it->second, params);
    return false;
}

void Connection::sendPreparedQuery(const std::string &name, const std::vector<Param> &params)
{
    ParamArrays a(params);
    if (!PQsendQueryPrepared(m_conn, name.c_str(), int(params.size()), a.values.data(),
                             a.lengths.data(), a.formats.data(), 0))
        throw DbException(failureOf(nullptr));
}

void Connection::takePrepares()
{
    if (m_preparing.empty())
        return;
    const std::string key = m_preparing.front();
    m_preparing.erase(m_preparing.begin());
    Result res(PQgetResult(m_conn));
    if (!res || PQresultStatus(res.get()) != PGRES_COMMAND_OK) {
        m_prepared.erase(key);
        for (const auto &k : m_preparing)
            m_prepared.erase(k);
        m_preparing.clear();
        throw DbException(failureOf(res.get()));
    }
    while (Result extra{PQgetResult(m_conn)})
        ;
}

namespace {
// The statement timeout and the request's settings as one statement with bound values.
std::pair<std::string, std::vector<Param>> settingsStatement(int statementTimeoutMs,
                                                             const LocalSettings &settings)
{
    std::string sql = "select set_config('statement_timeout', $1, true)";
    std::vector<Param> params{Param::text(std::to_string(statementTimeoutMs))};
    for (const auto &[name, value] : settings) {
        params.push_back(Param::text(name));
        params.push_back(Param::text(value));
        sql += ", set_config($" + std::to_string(params.size() - 1) + ", $" +
               std::to_string(params.size()) + ", true)";
    }
    return {std::move(sql), std::move(params)};
}
} // namespace

void Connection::expectPipelined(bool tuples)
{
    Result res(PQgetResult(m_conn));
    const auto want = tuples ? PGRES_TUPLES_OK : PGRES_COMMAND_OK;
    if (!res || PQresultStatus(res.get()) != want) {
        DbFailure f = failureOf(res.get());
        throw DbException(std::move(f));
    }
    // Every statement's results end with a null before the next statement's begin.
    while (Result extra{PQgetResult(m_conn)})
        ;
}

bool Connection::leavePipeline() noexcept
{
    if (!m_pipelined)
        return true;
    m_pipelined = m_implicit = false;
    if (broken())
        return false;
    // Whatever is still on its way (an aborted statement, rows nobody reads) ends at a sync
    // point; a failed transaction block stays open and is rolled back by the caller.
    if (m_syncsPending == 0) {
        if (!PQpipelineSync(m_conn)) {
            m_broken = true;
            return false;
        }
        m_syncsPending = 1;
    }
    while (m_syncsPending > 0) {
        Result res(PQgetResult(m_conn));
        if (PQstatus(m_conn) != CONNECTION_OK) {
            m_broken = true;
            return false;
        }
        if (res && PQresultStatus(res.get()) == PGRES_PIPELINE_SYNC)
            --m_syncsPending;
    }
    if (!PQexitPipelineMode(m_conn)) {
        m_broken = true;
        return false;
    }
    return true;
}

void Connection::begin(int statementTimeoutMs, const LocalSettings &settings)
{
    auto [sql, params] = settingsStatement(statementTimeoutMs, settings);
    // BEGIN and the settings travel together: one round trip. The settings are local to the
    // transaction, so they end with the request whether it commits or not.
    if (!PQenterPipelineMode(m_conn))
        throw DbException(failureOf(nullptr));
    m_pipelined = true;
    try {
        send("begin", {});
        send(sql, params);
        if (!PQpipelineSync(m_conn))
            throw DbException(failureOf(nullptr));
        ++m_syncsPending;
        expectPipelined(false);
        expectPipelined(true);
        Result sync(PQgetResult(m_conn));
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC)
            throw DbException(failureOf(sync.get()));
        --m_syncsPending;
        if (!PQexitPipelineMode(m_conn)) {
            m_broken = true;
            throw DbException(failureOf(nullptr));
        }
        m_pipelined = false;
    } catch (...) {
        abandon();
        throw;
    }
}

void Connection::beginWith(int statementTimeoutMs, const LocalSettings &settings,
                           const std::string &sql, const std::vector<Param> &params, bool singleRow,
                           bool readOnly)
{
    auto [settingsSql, settingsParams] = settingsStatement(statementTimeoutMs, settings);
    // BEGIN, the settings and the statement in one flight. The statement runs only after the
    // settings took effect (the server runs a pipeline in order and skips the rest of it after
    // a failure), so it is bound by the timeout and seen by the triggers as the session's.
    if (!PQenterPipelineMode(m_conn))
        throw DbException(failureOf(nullptr));
    m_pipelined = true;
    try {
        if (readOnly) {
            // Until the sync point everything is one transaction: the settings hold for the
            // statement and end with it; a failure rolls all of it back.
            m_implicit = true;
            const bool settingsNew = sendPrepared(settingsSql, settingsParams);
            const bool statementNew = sendPrepared(sql, params);
            if (!PQpipelineSync(m_conn))
                throw DbException(failureOf(nullptr));
            ++m_syncsPending;
            if (settingsNew)
                takePrepares();
            expectPipelined(true);
            if (statementNew)
                takePrepares();
            if (singleRow)
                PQsetSingleRowMode(m_conn);
            return;
        }
        send("begin", {});
        send(settingsSql, settingsParams);
        send(sql, params);
        // No sync point yet: COMMIT is sent only once the statement's results have all been
        // read, so a request that fails or is cancelled midway still rolls back. The flush
        // request makes the server send what it has without waiting for one.
        if (!PQsendFlushRequest(m_conn) || PQflush(m_conn) != 0)
            throw DbException(failureOf(nullptr));
        expectPipelined(false);
        expectPipelined(true);
        // The statement is now the current one; single-row mode can only be chosen here.
        if (singleRow)
            PQsetSingleRowMode(m_conn);
    } catch (...) {
        abandon();
        throw;
    }
}

void Connection::commit()
{
    // A request stopped after its last statement ran is stopped all the same: all or nothing.
    throwIfInterrupted();
    if (!m_pipelined) {
        exec("commit");
        return;
    }
    if (m_implicit) {
        // The sync point was sent with the statement; its answer follows the statement's.
        std::optional<DbFailure> failure;
        for (;;) {
            Result res(PQgetResult(m_conn));
            if (PQstatus(m_conn) != CONNECTION_OK)
                throw DbException(failureOf(res.get()));
            if (!res)
                continue;
            const auto st = PQresultStatus(res.get());
            if (st == PGRES_PIPELINE_SYNC)
                break;
            if ((st == PGRES_FATAL_ERROR || st == PGRES_PIPELINE_ABORTED) && !failure)
                failure = failureOf(res.get());
        }
        --m_syncsPending;
        if (failure)
            throw DbException(std::move(*failure));
        if (!PQexitPipelineMode(m_conn)) {
            m_broken = true;
            throw DbException(failureOf(nullptr));
        }
        m_pipelined = m_implicit = false;
        return;
    }
    send("commit", {});
    if (!PQpipelineSync(m_conn))
        throw DbException(failureOf(nullptr));
    ++m_syncsPending;
    expectPipelined(false);
    Result sync(PQgetResult(m_conn));
    if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC)
        throw DbException(failureOf(sync.get()));
    --m_syncsPending;
    if (!PQexitPipelineMode(m_conn)) {
        m_broken = true;
        throw DbException(failureOf(nullptr));
    }
    m_pipelined = false;
}

void Connection::abandon() noexcept
{
    if (!leavePipeline() || broken())
        return;
    // Whatever was sent is gone with the transaction; DISCARD ALL drops what could outlive it
    // (prepared plans, temporary tables, session settings, advisory locks).
    Result r1(PQexec(m_conn, "rollback"));
    Result r2(PQexec(m_conn, "discard all"));
    m_prepared.clear();
    m_preparing.clear();
    if (!r2 || PQresultStatus(r2.get()) != PGRES_COMMAND_OK)
        m_broken = true;
}

// ---- Pool -----------------------------------------------------------------------------------

namespace {
// An idle connection has nothing to read; if its socket is readable, the server has closed it
// or sent its last words (a termination notice), which libpq notices only at the next read.
bool stillAlive(Connection &c)
{
    if (c.broken())
        return false;
    pollfd p{PQsocket(c.raw()), POLLIN, 0};
    if (p.fd < 0)
        return false;
    // Nothing the server may send unasked (no LISTEN is ever let through) is worth keeping a
    // connection for: whatever arrived, start afresh.
    return poll(&p, 1, 0) == 0;
}
} // namespace

Lease::~Lease()
{
    if (m_conn && m_pool)
        m_pool->giveBack(std::move(m_conn));
}

Pool::Pool(std::string host, std::string port, std::string database, std::string role,
           std::string password, int maxSize)
    : m_host(std::move(host)), m_port(std::move(port)), m_database(std::move(database)),
      m_role(std::move(role)), m_password(std::move(password)), m_maxSize(maxSize)
{
}

Pool::~Pool()
{
    close();
}

std::unique_ptr<Connection> Pool::connect()
{
    const char *keys[] = {"host",
                          "port",
                          "dbname",
                          "user",
                          "password",
                          "application_name",
                          "connect_timeout",
                          "client_encoding",
                          nullptr};
    const char *values[] = {m_host.c_str(),
                            m_port.c_str(),
                            m_database.c_str(),
                            m_role.c_str(),
                            m_password.c_str(),
                            "qorvanex-server",
                            "10",
                            "UTF8",
                            nullptr};
    PGconn *c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(c);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
            msg.pop_back();
        PQfinish(c);
        logLine("database " + m_database + " as " + m_role + ": cannot connect: " + msg);
        throw serverError(state::kUnavailable,
                          "데이터베이스에 연결할 수 없습니다 (" + m_database + ")");
    }
    PQsetNoticeProcessor(
        c, [](void *, const char *) {}, nullptr);
    return std::make_unique<Connection>(c);
}

Lease Pool::acquire()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_closed)
            throw serverError(state::kUnavailable, "server is shutting down");
        while (!m_idle.empty()) {
            auto c = std::move(m_idle.back());
            m_idle.pop_back();
            if (stillAlive(*c))
                return Lease(this, std::move(c));
            // The database ended it while it was idle (restart, terminated backend): drop it
            // here rather than fail the request that would have used it.
            c.reset();
            --m_open;
        }
        if (m_open < m_maxSize) {
            ++m_open;
            lock.unlock();
            try {
                return Lease(this, connect());
            } catch (...) {
                lock.lock();
                --m_open;
                m_freed.notify_one();
                throw;
            }
        }
        if (m_freed.wait_for(lock, std::chrono::seconds(30)) == std::cv_status::timeout &&
            m_idle.empty() && m_open >= m_maxSize)
            // Every connection in use: the same answer as any other limit, busy and try again.
            throw serverError(state::kBusy, "서버가 바쁩니다. 잠시 후 다시 시도하십시오.");
    }
}

void Pool::giveBack(std::unique_ptr<Connection> conn)
{
    // A connection goes back only when it is as a new one would be: idle, outside a transaction.
    bool keep = !conn->broken() && PQtransactionStatus(conn->raw()) == PQTRANS_IDLE;
    std::lock_guard lock(m_mutex);
    if (keep && !m_closed)
        m_idle.push_back(std::move(conn));
    else {
        conn.reset();
        --m_open;
    }
    m_freed.notify_one();
}

void Pool::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_open -= int(m_idle.size());
    m_idle.clear();
    m_freed.notify_all();
}

// ---- Pools ----------------------------------------------------------------------------------

Pools::Pools(std::string host, std::string port, std::map<DbRole, std::string> passwords,
             int maxSize)
    : m_host(std::move(host)), m_port(std::move(port)), m_passwords(std::move(passwords)),
      m_maxSize(maxSize)
{
}

Pool &Pools::get(const std::string &database, DbRole role, const std::string &member)
{
    const std::string owner = role == DbRole::Auth ? std::string() : member;
    std::lock_guard lock(m_mutex);
    auto &slot = m_pools[{database, role, owner}];
    if (!slot) {
        if (owner.empty())
            slot = std::make_unique<Pool>(m_host, m_port, database, roleName(role),
                                          m_passwords[role], m_maxSize);
        else {
            const std::string login = memberRoleName(owner, role);
            slot = std::make_unique<Pool>(m_host, m_port, database, login,
                                          memberRolePassword(m_passwords[role], login), m_maxSize);
        }
    }
    return *slot;
}

std::string memberRoleName(const std::string &member, DbRole role)
{
    std::string id;
    bool plain = !member.empty();
    for (unsigned char c : member) {
        if (std::isalnum(c) && c < 0x80)
            id += char(std::tolower(c));
        else
            plain = false;
    }
    if (!plain) {
        static const char *hex = "0123456789abcdef";
        id = "x";
        for (unsigned char c : member) {
            id += hex[c >> 4];
            id += hex[c & 15];
        }
    }
    return "qxm_" + id + (role == DbRole::Admin ? "_admin" : "_user");
}

std::string memberRolePassword(const std::string &groupPassword, const std::string &role)
{
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state,
                                reinterpret_cast<const unsigned char *>(groupPassword.data()),
                                groupPassword.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(role.data()),
                                  role.size());
    crypto_auth_hmacsha256_final(&state, mac);
    char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return hex;
}

void Pools::closeAll()
{
    std::lock_guard lock(m_mutex);
    for (auto &[key, pool] : m_pools)
        pool->close();
}

} // namespace qx::server
