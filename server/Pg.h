#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace qx::server {

// What a failed command reports: the database's fields, or the server's own (SQLSTATE QX...).
struct DbFailure
{
    std::string message, detail, sqlstate, hint;
};

class DbException : public std::runtime_error
{
public:
    explicit DbException(DbFailure f) : std::runtime_error(f.message), m_failure(std::move(f)) {}
    const DbFailure &failure() const { return m_failure; }

private:
    DbFailure m_failure;
};

// The server's own SQLSTATEs.
namespace state {
inline constexpr const char *kCommandRefused = "QX001";  // statement kind not allowed
inline constexpr const char *kFunctionRefused = "QX002"; // function call not allowed
inline constexpr const char *kOneStatement = "QX003";    // none or more than one statement
inline constexpr const char *kEmptyCommand = "QX004";    // no command text for this provider
inline constexpr const char *kBadChangeSet = "QX005";    // unknown table or column, bad shape
inline constexpr const char *kConflict = "QX006";        // row changed meanwhile
inline constexpr const char *kNoSession = "QX010";       // token missing, unknown or expired
inline constexpr const char *kTooManyAttempts = "QX011"; // login attempts rate-limited
inline constexpr const char *kUnavailable = "QX020";     // database cannot be reached
// Raised by the database's ledger guard (tenant migration 0901) for a session's write.
inline constexpr const char *kOtherSite = "QX021";     // a site-bound session, another site
inline constexpr const char *kMonthClosed = "QX022";   // a site-bound session, a closed month
inline constexpr const char *kReopenRefused = "QX023"; // reopening a month outside head office
// Raised by the database's rules (tenant migrations 0902, 0903) for any request.
inline constexpr const char *kNoIdentity = "QX030";       // no valid signed identity
inline constexpr const char *kNoRight = "QX031";          // no menu right for the table
inline constexpr const char *kAdminCheckNeeded = "QX032"; // written only after the admin check
inline constexpr const char *kPersonalSearch = "QX034"; // personal data searched without the right
// Limits of the server (Limits.h): what one request or one client may take.
inline constexpr const char *kBusy = "QX040";           // too many requests or password checks
inline constexpr const char *kRequestTimeout = "QX041"; // the whole request took too long
inline constexpr const char *kStalled = "QX042";        // the client stopped taking a read
inline constexpr const char *kTooLarge = "QX043";       // a value or command text too large
inline constexpr const char *kNulInValue = "QX044";     // a NUL byte in a text value
inline constexpr const char *kBadId = "QX045";          // a control character in an id
inline constexpr const char *kKeyNotUnique = "QX046";   // a change-set key found several rows
} // namespace state

DbException serverError(const char *sqlstate, const std::string &message);

// One bound parameter: text (type inferred by PostgreSQL unless a type is given), binary bytea,
// or NULL.
struct Param
{
    enum Kind
    {
        Null,
        Text,
        Binary
    } kind = Null;
    std::string data;
    Oid type = 0;

    static Param text(std::string v, Oid t = 0) { return {Text, std::move(v), t}; }
    static Param null(Oid t = 0) { return {Null, {}, t}; }
    static Param binary(std::string v) { return {Binary, std::move(v), 17}; }
};

// Settings that hold for one request's transaction only (set_config(name, value, true)).
using LocalSettings = std::vector<std::pair<std::string, std::string>>;

struct PgResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, PgResultDeleter>;

// One libpq connection of a pool.
class Connection
{
public:
    explicit Connection(PGconn *conn) : m_conn(conn), m_cancel(PQgetCancel(conn)) {}
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    PGconn *raw() const { return m_conn; }
    bool broken() const { return m_broken || PQstatus(m_conn) != CONNECTION_OK; }
    void markBroken() { m_broken = true; }

    // Stops the request on this connection from another thread (the request's watchdog): the
    // statement running now is cancelled, and until clearInterrupt() no further statement is
    // sent and every failure is reported as `why` rather than as the cancellation. Once the
    // request has seen that (a statement refused or failed with `why`), further calls do
    // nothing, so that a repeated cancel cannot hit the rollback that follows.
    void interrupt(const DbFailure &why) noexcept;
    void clearInterrupt() noexcept;
    // Throws the interruption, if any, as the request's failure.
    void throwIfInterrupted() const;

    // Runs one statement; throws DbException (and marks the connection broken when the link
    // is gone).
    Result exec(const std::string &sql, const std::vector<Param> &params = {});
    // Sends one statement with parameters without waiting (for single-row reads).
    void send(const std::string &sql, const std::vector<Param> &params);
    // The failure of a result (or of the connection when there is no result).
    DbFailure failureOf(const PGresult *res);

    // Transaction bracket of a request: BEGIN, the statement timeout and the request's own
    // settings, then COMMIT, or on any error ROLLBACK and DISCARD ALL so that nothing the request
    // did survives in the session.
    void begin(int statementTimeoutMs, const LocalSettings &settings = {});
    // The same bracket opened together with the request's statement, all sent at once: the
    // statement's results are then read with PQgetResult (one row at a time when singleRow)
    // up to its terminating null, and commit() or abandon() ends the transaction.
    // A read that can change nothing (readOnly) goes without BEGIN and COMMIT: the settings
    // and the statement run in the one implicit transaction that ends at the sync point sent
    // with them, which halves the statements and round trips of a small read.
    void beginWith(int statementTimeoutMs, const LocalSettings &settings, const std::string &sql,
                   const std::vector<Param> &params, bool singleRow, bool readOnly = false);
    void commit();
    void abandon() noexcept;

private:
    // Reads one statement's result and its terminating null in pipeline mode; throws on failure.
    void expectPipelined(bool tuples);
    // Ends pipeline mode whatever state the pipeline is in; false when the link is unusable.
    bool leavePipeline() noexcept;
    // The interruption, marked as seen by the request.
    std::optional<DbFailure> takeInterruption() const;

    PGconn *m_conn;
    PGcancel *m_cancel = nullptr; // made on the owning thread, used by interrupt()
    mutable std::mutex m_interruptMutex;
    std::optional<DbFailure> m_interruption;
    mutable bool m_interruptionSeen = false;
    bool m_broken = false;
    bool m_pipelined = false;
    bool m_implicit = false; // the pipeline's own transaction, ended by its sync point
    int m_syncsPending = 0;  // sync points sent whose answer has not been read yet

    // Statements of the pipelined path prepared on this connection, by text and parameter
    // types: the windows send the same few texts over and over, and planning a statement under
    // the row policies costs more than running a small one. Bounded; forgotten with DISCARD ALL.
    static constexpr size_t kMaxPrepared = 256;
    std::unordered_map<std::string, std::string> m_prepared;
    // Prepares sent in this flight, each answered before its statement's results.
    std::vector<std::string> m_preparing;
    unsigned m_preparedNames = 0; // names are never reused while the session keeps them
    // Sends a statement of the pipeline, prepared on first use; true when a prepare was sent
    // with it, whose answer takePrepares() reads before the statement's.
    bool sendPrepared(const std::string &sql, const std::vector<Param> &params);
    void sendPreparedQuery(const std::string &name, const std::vector<Param> &params);
    // Reads the answers of the prepares sent before the next statement.
    void takePrepares();
};

// The request's transaction: abandoned (rolled back, session discarded) unless committed.
class Transaction
{
public:
    Transaction(Connection &conn, int statementTimeoutMs, const LocalSettings &settings = {})
        : m_conn(conn)
    {
        conn.begin(statementTimeoutMs, settings);
    }
    // Opened together with the request's first statement (see Connection::beginWith).
    struct FirstStatement
    {
        const std::string &sql;
        const std::vector<Param> &params;
        bool singleRow;
        bool readOnly;
    };
    Transaction(Connection &conn, int statementTimeoutMs, const LocalSettings &settings,
                const FirstStatement &first)
        : m_conn(conn)
    {
        conn.beginWith(statementTimeoutMs, settings, first.sql, first.params, first.singleRow,
                       first.readOnly);
    }
    ~Transaction()
    {
        if (!m_done)
            m_conn.abandon();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit()
    {
        m_conn.commit();
        m_done = true;
    }

private:
    Connection &m_conn;
    bool m_done = false;
};

class Pool;

// A borrowed connection; goes back to its pool (or is closed when broken) on destruction.
class Lease
{
public:
    Lease(Pool *pool, std::unique_ptr<Connection> conn) : m_pool(pool), m_conn(std::move(conn)) {}
    Lease(Lease &&) = default;
    ~Lease();
    Connection &operator*() const { return *m_conn; }
    Connection *operator->() const { return m_conn.get(); }

private:
    Pool *m_pool;
    std::unique_ptr<Connection> m_conn;
};

// Connections of one database and one login role.
class Pool
{
public:
    Pool(std::string host, std::string port, std::string database, std::string role,
         std::string password, int maxSize);
    ~Pool();
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    // Waits up to a few seconds for a free connection; throws DbException when none can be had.
    Lease acquire();
    void close();

    const std::string &database() const { return m_database; }
    const std::string &role() const { return m_role; }

private:
    friend class Lease;
    void giveBack(std::unique_ptr<Connection> conn);
    std::unique_ptr<Connection> connect();

    std::string m_host, m_port, m_database, m_role, m_password;
    int m_maxSize;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::unique_ptr<Connection>> m_idle;
    int m_open = 0;
    bool m_closed = false;
};

enum class DbRole
{
    Auth,
    User,
    Admin
};

// All pools of the process, made on first use: one per database and role.
class Pools
{
public:
    Pools(std::string host, std::string port, std::map<DbRole, std::string> passwords, int maxSize);
    // The pool of a database and role. With a member, the user and administrator roles are that
    // member's own logins (memberRoleName), so that no member's commands run under a role that
    // can see or signal another member's sessions.
    Pool &get(const std::string &database, DbRole role, const std::string &member = {});
    void closeAll();

private:
    std::string m_host, m_port;
    std::map<DbRole, std::string> m_passwords;
    int m_maxSize;
    std::mutex m_mutex;
    std::map<std::tuple<std::string, DbRole, std::string>, std::unique_ptr<Pool>> m_pools;
};

// The login role of a member's user or administrator commands: "qxm_<member>_user" or
// "qxm_<member>_admin", the member id in lower case (hex when it holds anything but letters and
// digits). Each is a member of qorvanex_user or qorvanex_admin, whose rights it inherits.
std::string memberRoleName(const std::string &member, DbRole role);
// The password of a member's role: HMAC-SHA256 of the role's name under the password of the
// role it belongs to, in hex. The server needs no password per member, and `./qx` sets the same.
std::string memberRolePassword(const std::string &groupPassword, const std::string &role);

const char *roleName(DbRole role);

} // namespace qx::server
