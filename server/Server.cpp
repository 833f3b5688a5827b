/*
 * Holds what the services share and runs the process. The table name cache maps table OIDs to
 * names per database, loaded once and dropped when a result names an unknown table. Failures are
 * turned into gRPC statuses by sqlstate, with the whole error serialized in the status details.
 * Each request goes through authenticate, then admit. runServer builds the Backend and the
 * services for the configured role, serves until SIGTERM or SIGINT while a thread expires idle
 * sessions, then ends every session and closes the pools.
 */
#include "Server.h"

#include "DirectoryService.h"
#include "Log.h"
#include "ProviderService.h"
#include "SessionService.h"

#include <sodium.h>

#include <condition_variable>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace qx::server {

// ---- table names ----------------------------------------------------------------------------

void TableNames::ensureLoaded(const std::string &database, Connection &conn)
{
    {
        // The shared lock serves the usual case where the database is already loaded.
        std::shared_lock lock(m_mutex);
        if (m_names.count(database))
            return;
    }
    // The query runs without the lock; two threads may both load the same database, and the later
    // store wins.
    Result r = conn.exec("select c.oid, c.relname from pg_class c "
                         "join pg_namespace n on n.oid = c.relnamespace "
                         "where c.relkind in ('r', 'p', 'v', 'm', 'f') "
                         "  and n.nspname not in ('pg_catalog', 'information_schema') "
                         "  and n.nspname not like 'pg_toast%'");
    std::unordered_map<Oid, std::string> names;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        names[Oid(std::strtoul(PQgetvalue(r.get(), i, 0), nullptr, 10))] =
            PQgetvalue(r.get(), i, 1);
    // The exclusive lock is taken only to store the finished map.
    std::unique_lock lock(m_mutex);
    m_names[database] = std::move(names);
}

// Returns an empty string when the database is not loaded or the OID is unknown; callers take
// empty as unknown.
std::string TableNames::name(const std::string &database, Oid table)
{
    std::shared_lock lock(m_mutex);
    auto db = m_names.find(database);
    if (db == m_names.end())
        return {};
    auto it = db->second.find(table);
    return it == db->second.end() ? std::string() : it->second;
}

void TableNames::markStale(const std::string &database)
{
    // The next ensureLoaded for this database runs the query again.
    std::unique_lock lock(m_mutex);
    m_names.erase(database);
}

// ---- backend --------------------------------------------------------------------------------

Backend::Backend(Config c)
    : config(std::move(c)),
      pools(config.pgHost, config.pgPort,
            {{DbRole::Auth, config.authPassword},
             {DbRole::User, config.userPassword},
             {DbRole::Admin, config.adminPassword}},
            config.poolSize),
      sessions(std::chrono::seconds(config.sessionIdleSeconds)),
      loginLimiter(config.loginRate, config.loginBurst),
      memberFailures(config.loginMemberRate, config.loginMemberBurst),
      peerFailures(config.loginPeerRate, config.loginPeerBurst),
      passwordChecks(config.passwordChecks, std::chrono::milliseconds(config.passwordCheckWaitMs)),
      requestSlots(config.sessionRequests, config.memberRequests)
{}

// An unknown member gives an empty database name.
std::string Backend::databaseOf(const std::string &memberId) const
{
    auto it = config.members.find(memberId);
    return it == config.members.end() ? std::string() : it->second;
}

// ---- errors ---------------------------------------------------------------------------------

qorvanex::v1::DbError toProto(const DbFailure &f)
{
    // The parser's and libpq's texts may quote a client's text cut in the middle of a
    // character; a protobuf string must be whole UTF-8 or the client cannot read the answer.
    qorvanex::v1::DbError e;
    e.set_message(validUtf8(f.message));
    e.set_detail(validUtf8(f.detail));
    e.set_sqlstate(validUtf8(f.sqlstate));
    e.set_hint(validUtf8(f.hint));
    return e;
}

namespace {
// The order of the tests matters: exact codes are matched before the class of their first two
// characters.
grpc::StatusCode codeOf(const std::string &s)
{
    using grpc::StatusCode;
    // The class is the sqlstate's first two characters.
    auto cls = s.substr(0, 2);
    if (s == state::kNoSession)
        return StatusCode::UNAUTHENTICATED;
    // Class 53 is insufficient resources, such as too many connections.
    if (s == state::kTooManyAttempts || s == state::kBusy || cls == "53")
        return StatusCode::RESOURCE_EXHAUSTED;
    if (s == state::kRequestTimeout)
        return StatusCode::DEADLINE_EXCEEDED;
    if (s == state::kStalled)
        return StatusCode::CANCELLED;
    // 08P01 is a client's fault (parameters that do not match the command), not a lost link.
    if (s == "08P01")
        return StatusCode::INVALID_ARGUMENT;
    // Class 08 is connection errors; 57P01 to 57P03 are server shutdown or startup.
    if (s == state::kUnavailable || cls == "08" || s == "57P01" || s == "57P02" || s == "57P03")
        return StatusCode::UNAVAILABLE;
    // 42501, insufficient privilege, is tested here so it is not caught by class 42 below.
    if (s == state::kCommandRefused || s == state::kFunctionRefused || s == "42501" ||
        s == state::kOtherSite || s == state::kMonthClosed || s == state::kReopenRefused ||
        s == state::kNoIdentity || s == state::kNoRight || s == state::kAdminCheckNeeded ||
        s == state::kPersonalSearch)
        return StatusCode::PERMISSION_DENIED;
    // 57014, query cancelled, is what a statement timeout raises.
    if (s == "57014")
        return StatusCode::DEADLINE_EXCEEDED;
    // Class 40, such as a serialization failure or deadlock, tells the client to retry.
    if (cls == "40")
        return StatusCode::ABORTED;
    // Class 23 is integrity constraint violations.
    if (cls == "23")
        return StatusCode::FAILED_PRECONDITION;
    if (cls == "42" || cls == "22" || cls == "QX")
        return StatusCode::INVALID_ARGUMENT;
    // Any sqlstate not matched above, including an empty one, gives UNKNOWN.
    return StatusCode::UNKNOWN;
}
} // namespace

grpc::Status statusOf(const DbFailure &f)
{
    const auto details = toProto(f);
    // The message goes in the status text and the whole error in the binary details, so a client
    // can read the sqlstate and detail back.
    return grpc::Status(codeOf(f.sqlstate), details.message(), details.SerializeAsString());
}

grpc::Status refused(const DbFailure &failure, RequestLog &log)
{
    log.setOutcome("refused " + failure.sqlstate);
    return statusOf(failure);
}

std::optional<RequestSlots::Slot> admit(Backend &backend, grpc::ServerContext *context,
                                        const google::protobuf::Message &request,
                                        const SessionState &session, RequestLog &log,
                                        grpc::Status *denied)
{
    // Oversized values are refused before a slot is taken, so they never count against the limits.
    if (auto bad = checkValues(request, size_t(backend.config.maxValueBytes))) {
        *denied = refused(*bad, log);
        return std::nullopt;
    }
    // Slots are counted per session token and per member.
    auto slot = backend.requestSlots.enter(bearerToken(context), session.memberId);
    if (!slot) {
        log.setOutcome("busy");
        *denied = statusOf(busyFailure());
    }
    // Empty when busy; the caller must keep a granted slot alive for the whole request.
    return slot;
}

// ---- authentication -------------------------------------------------------------------------

std::string bearerToken(grpc::ServerContext *context)
{
    // gRPC metadata keys are lowercase.
    const auto &md = context->client_metadata();
    auto it = md.find("authorization");
    if (it == md.end())
        return {};
    std::string value(it->second.data(), it->second.size());
    static const std::string prefix = "Bearer ";
    // The prefix is matched with its case: Bearer abc gives abc, but bearer abc gives an empty
    // token.
    if (value.compare(0, prefix.size(), prefix) != 0)
        return {};
    return value.substr(prefix.size());
}

std::optional<SessionState> authenticate(Backend &backend, grpc::ServerContext *context,
                                         RequestLog &log, grpc::Status *denied)
{
    std::string token = bearerToken(context);
    std::optional<SessionState> s;
    // An empty token is never looked up and counts as no session.
    if (!token.empty())
        s = backend.sessions.touch(token);
    if (!s) {
        log.setOutcome("unauthenticated");
        *denied = statusOf(DbFailure{"세션이 없거나 만료되었습니다. 다시 로그인하십시오.", {},
                                     state::kNoSession, {}});
        return s;
    }
    log.setMember(s->memberId);
    return s;
}

LocalSettings identitySettings(Backend &backend, const SessionState &s)
{
    // The key is per database.
    const std::string key =
        backend.identityKeys.keyOf(backend.pools, s.database, backend.config.statementTimeoutMs);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The signature covers the current time in whole seconds since the Unix epoch.
    return signedIdentity(s, key, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// ---- running --------------------------------------------------------------------------------

namespace {

std::string readFile(const std::string &path)
{
    // Binary mode keeps the PEM bytes as they are.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ConfigError("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

int runServer(const Config &config)
{
    // sodium_init returns -1 on failure and 1 when already initialised, which is not a failure.
    if (sodium_init() < 0) {
        logLine("libsodium cannot start");
        return 1;
    }
    // Signals are taken by sigwait below, not by whichever gRPC thread they happen to hit.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked in this thread before gRPC starts its threads, which inherit the mask, so only
    // sigwait receives these signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a closed socket then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Declared before the services so it is destroyed after them.
    Backend backend(config);
    DirectoryService directory(backend);
    SessionService session(backend);
    ProviderService provider(backend);

    std::shared_ptr<grpc::ServerCredentials> credentials;
    // TLS is used only when a certificate path is set; the key file is then read too, and a
    // missing file throws ConfigError.
    if (!config.tlsCert.empty()) {
        grpc::SslServerCredentialsOptions tls;
        tls.pem_key_cert_pairs.push_back({readFile(config.tlsKey), readFile(config.tlsCert)});
        credentials = grpc::SslServerCredentials(tls);
    }
    else
        credentials = grpc::InsecureServerCredentials();

    grpc::ServerBuilder builder;
    int boundPort = 0;
    // boundPort is set when the server starts; 0 means the address could not be bound.
    builder.AddListeningPort(config.listen, credentials, &boundPort);
    // Change sets may carry receipt images; a message over the bound is refused by gRPC before
    // it is read whole.
    builder.SetMaxReceiveMessageSize(config.maxMessageBytes);
    // A request holds its thread while it waits for the database. With gRPC's default of at
    // most two idle threads, every burst of concurrent requests made threads that ended as soon
    // as the burst was over, and the next burst made them again; keeping as many threads as
    // there can be database connections busy saves creating one per request.
    builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::MAX_POLLERS,
                                std::max(2, config.poolSize));
    // A base-role server serves only the directory; a tenant server serves sessions and providers.
    if (config.role == Role::Base)
        builder.RegisterService(&directory);
    else {
        builder.RegisterService(&session);
        builder.RegisterService(&provider);
    }
    std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    if (!server || boundPort == 0) {
        logLine("cannot listen on " + config.listen);
        return 1;
    }
    std::string what = config.role == Role::Base
                           ? "base role, directory " + config.baseDatabase
                           : "tenant role, " + std::to_string(config.members.size()) + " member(s)";
    logLine("qorvanex-server listening on " + config.listen + (config.tlsCert.empty() ? "" : " (TLS)") +
            ", " + what);

    // Idle sessions end like a logout: their row markers are cleared.
    std::mutex sweepMutex;
    std::condition_variable sweepWake;
    bool stopping = false;
    std::thread sweeper([&] {
        // A quarter of the idle limit, between 1 and 60 seconds: 1800 gives 60, 2 gives 1.
        const auto interval =
            std::chrono::seconds(std::clamp(config.sessionIdleSeconds / 4, 1, 60));
        std::unique_lock lock(sweepMutex);
        // wait_for returns true only once stopping is set; each timeout runs a sweep.
        while (!sweepWake.wait_for(lock, interval, [&] { return stopping; })) {
            // The lock is dropped during the sweep so the main thread can set stopping without
            // waiting for it.
            lock.unlock();
            for (const auto &s : backend.sessions.expire()) {
                logLine("session of member " + s.memberId + " expired");
                clearSessionMarkers(backend, s);
            }
            lock.lock();
        }
    });

    int sig = 0;
    // The main thread waits here until SIGTERM or SIGINT.
    sigwait(&stopSignals, &sig);
    logLine(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    // Requests still running get the grace period before they are cancelled.
    server->Shutdown(std::chrono::system_clock::now() +
                     std::chrono::seconds(config.shutdownGraceSeconds));
    {
        // stopping is set under the mutex so the sweeper cannot miss the wake-up between its check
        // and its wait.
        std::lock_guard lock(sweepMutex);
        stopping = true;
    }
    sweepWake.notify_all();
    // Joined before removeAll, so no sweep runs at the same time.
    sweeper.join();
    // Sessions live in memory only: they end with the process, and so do their row markers.
    for (const auto &s : backend.sessions.removeAll())
        clearSessionMarkers(backend, s);
    // The pools are closed only after every session's markers have been cleared.
    backend.pools.closeAll();
    logLine("stopped");
    return 0;
}

} // namespace qx::server
