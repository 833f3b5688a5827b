#pragma once

#include "CommandCheck.h"
#include "Config.h"
#include "Identity.h"
#include "Personal.h"
#include "Limits.h"
#include "Log.h"
#include "Pg.h"
#include "Sessions.h"
#include "Watchdog.h"

#include "qorvanex.pb.h"

#include <grpcpp/grpcpp.h>

#include <optional>
#include <shared_mutex>
#include <unordered_map>

namespace qx::server {

// Names of the tables behind result columns, per database: loaded once on the request's own
// connection and reloaded when a column names a table the map does not know.
class TableNames
{
public:
    void ensureLoaded(const std::string &database, Connection &conn);
    std::string name(const std::string &database, Oid table);
    void markStale(const std::string &database);

private:
    std::shared_mutex m_mutex;
    std::map<std::string, std::unordered_map<Oid, std::string>> m_names;
};

// What every service of the process shares.
struct Backend
{
    explicit Backend(Config c);

    Config config;
    Pools pools;
    SessionStore sessions;
    RateLimiter loginLimiter;   // every attempt, per member + user (and per checked member)
    RateLimiter memberFailures; // wrong member passwords, per member whatever the user id
    RateLimiter peerFailures;   // failed logins, per client address
    PasswordChecks passwordChecks;
    RequestSlots requestSlots;
    Watchdog watchdog;
    TableNames tableNames;
    CommandVerdicts commandVerdicts;
    IdentityKeys identityKeys;
    PersonalColumns personalColumns;
    MemoryRelease memory;

    // The database of a member this server serves, or empty.
    std::string databaseOf(const std::string &memberId) const;
};

// The answer for a failed command: the database's message as the status message and every
// field in the details, so the client can tell a duplicate key by its "Key (...)" detail.
grpc::Status statusOf(const DbFailure &f);
qorvanex::v1::DbError toProto(const DbFailure &f);

// The session of the call's "authorization: Bearer <token>" metadata, or an UNAUTHENTICATED
// status in *denied. The request's log line learns the member, or that the call was refused.
std::optional<SessionState> authenticate(Backend &backend, grpc::ServerContext *context,
                                         RequestLog &log, grpc::Status *denied);
std::string bearerToken(grpc::ServerContext *context);

// The settings that bind a session's signed identity to one request's transaction; every
// request of a session on a user or administrator connection runs with them.
LocalSettings identitySettings(Backend &backend, const SessionState &s);
// What every request of a session passes before it runs: its values (checkValues) and a slot
// of its session and member. Nothing, with the refusal in *denied, when either fails; the slot
// is held until the request answers.
std::optional<RequestSlots::Slot> admit(Backend &backend, grpc::ServerContext *context,
                                        const google::protobuf::Message &request,
                                        const SessionState &session, RequestLog &log,
                                        grpc::Status *denied);
// The refusal of a request whose values break a rule (checkValues, checkId), logged.
grpc::Status refused(const DbFailure &failure, RequestLog &log);

// Runs the server until SIGTERM or SIGINT; returns the process exit code.
int runServer(const Config &config);

} // namespace qx::server
