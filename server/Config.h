#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::server {

enum class Role { Base, Tenant };

// Everything the server needs to start. Each value comes from, in rising precedence: the
// defaults below, the configuration file (key = value lines), the environment (QX_SERVER_<KEY>)
// and the command line (--key value or --key=value, '-' in place of '_').
struct Config
{
    Role role = Role::Tenant;
    std::string listen = "127.0.0.1:50216";
    std::string tlsCert, tlsKey; // both or neither; without them only loopback is served

    std::string pgHost = "127.0.0.1";
    std::string pgPort = "5432";
    std::string authPassword;  // qorvanex_auth: the server's own login (hashes, markers)
    std::string userPassword;  // qorvanex_user: ordinary users' commands
    std::string adminPassword; // qorvanex_admin: administrator sessions

    // base role
    std::string baseDatabase = "qorvanex_base";
    std::string tenantPort = "50216";

    // tenant role: member id -> database
    std::map<std::string, std::string> members;

    int statementTimeoutMs = 30000;
    int sessionIdleSeconds = 1800;
    int poolSize = 8;     // connections per database and role
    int batchRows = 2000; // rows per streamed message when the request names none
    double loginRate = 2; // login attempts per second per member + user, after the burst
    int loginBurst = 5;
    int shutdownGraceSeconds = 5;

    // Limits, so that no one client (or a crowd of them) can take the server or the database
    // away from the others.
    int requestTimeoutMs = 120000;  // a whole request, all its statements; a shorter deadline
                                    // of the client's own shortens it
    int stallTimeoutMs = 15000;     // a streamed read whose client takes no message for this
                                    // long is cancelled
    int maxMessageBytes = 64 << 20; // one request message as received
    int maxValueBytes = 16 << 20;   // one value (or command text) of a request
    int sessionRequests = 4;        // requests of one session at the same time
    int memberRequests = 32;        // requests of one member's sessions at the same time
    int passwordChecks = 4;         // password hashes computed at the same time (~64 MB each)
    int passwordCheckWaitMs = 2000; // how long a login waits for a free hash slot
    // Failed logins: a member's password (whatever the user id), and everything from one
    // address. A failure costs a token; an empty bucket refuses before any password is checked.
    double loginMemberRate = 0.2;
    int loginMemberBurst = 10;
    double loginPeerRate = 1;
    int loginPeerBurst = 30;
};

class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Builds the configuration from the file named by --config (or QX_SERVER_CONFIG), the
// environment and the arguments. Throws ConfigError with a message for the operator.
Config loadConfig(const std::vector<std::string> &args);

// Applies one key = value setting; shared by the file, the environment and the flags.
void applySetting(Config &config, const std::string &key, const std::string &value);

// Refuses settings the server must not run with (plain text off loopback, missing passwords...).
void validate(const Config &config);

bool isLoopbackAddress(const std::string &listen);

std::string usageText();

} // namespace qx::server
