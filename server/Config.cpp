/*
 * Builds the server's Config from three sources in turn: an optional key = value file, then
 * environment variables starting with QX_SERVER_, then command-line flags, so each later source
 * overwrites what an earlier one set. All three pass through applySetting, which normalizes the
 * key, parses and range-checks the value and stores it, throwing ConfigError on any bad input.
 * validate runs separately after loading and checks settings that depend on each other. usageText
 * lists the accepted keys for the user.
 */
#include "Config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Declared here because loadConfig walks every environment variable, and the standard headers
// included above do not declare environ.
extern char **environ;

namespace qx::server {

namespace {

// Strips whitespace from both ends, e.g. "  pool_size " becomes "pool_size"; the cast to unsigned
// char keeps isspace defined for bytes above 127.
std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Only the first line of the file is the secret, and a trailing carriage return from a CRLF line
// end is dropped. An empty file yields an empty string, which validate then refuses for the
// required passwords.
std::string readSecretFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ConfigError("cannot read password file " + path);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// "250ms", "30s", "2min", "1h" or a bare number in the given unit; the result is in that unit.
long parseDuration(const std::string &key, const std::string &text, long unitMs)
{
    // Lower-casing lets "30S" or "2MIN" pass. A leading sign is not a digit, so a negative
    // duration ends with i == 0 and is refused.
    std::string v = lower(trim(text));
    size_t i = 0;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])))
        ++i;
    if (i == 0)
        throw ConfigError(key + ": not a duration: " + text);
    long n = std::stol(v.substr(0, i));
    std::string unit = trim(v.substr(i));
    long ms;
    // The result is converted back to the caller's unit by integer division. For example, with
    // unitMs 1000 "2min" gives 120000 ms and returns 120, a bare "30" returns 30, and "250ms"
    // returns 0. Here "m" means minutes, whereas in parseSize it means megabytes.
    if (unit.empty())
        ms = n * unitMs;
    else if (unit == "ms")
        ms = n;
    else if (unit == "s")
        ms = n * 1000;
    else if (unit == "min" || unit == "m")
        ms = n * 60000;
    else if (unit == "h")
        ms = n * 3600000;
    else
        throw ConfigError(key + ": unknown unit in " + text);
    return ms / unitMs;
}

// A bound of zero would refuse everything: a typo, not a wish.
int positive(const std::string &key, long value)
{
    // The upper bound keeps the later int conversion in range. Zero is refused only where this
    // check is applied, which is request_timeout and stall_timeout.
    if (value <= 0 || value > 1000000000)
        throw ConfigError(key + ": expected a duration above zero");
    return int(value);
}

double parseRate(const std::string &key, const std::string &v)
{
    char *end = nullptr;
    // strtod must consume the whole text, so "0.2" passes but "1/s" does not. The negated test !(n
    // > 0) also refuses NaN as well as zero and negatives.
    double n = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0' || !(n > 0))
        throw ConfigError(key + ": expected a positive number, got " + v);
    return n;
}

// "64MB", "512kB", "1GB" or a bare number of bytes.
int parseSize(const std::string &key, const std::string &text)
{
    std::string v = lower(trim(text));
    size_t i = 0;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])))
        ++i;
    // At most ten digits keeps stoll within long long. Upper case is accepted through lower, so
    // "64MB" becomes 64 << 20, which is 67108864.
    if (i == 0 || i > 10)
        throw ConfigError(key + ": not a size: " + text);
    long long n = std::stoll(v.substr(0, i));
    std::string unit = trim(v.substr(i));
    if (unit == "kb" || unit == "k")
        n <<= 10;
    else if (unit == "mb" || unit == "m")
        n <<= 20;
    else if (unit == "gb" || unit == "g")
        n <<= 30;
    else if (!unit.empty() && unit != "b")
        throw ConfigError(key + ": unknown unit in " + text);
    // gRPC counts message sizes in an int.
    if (n < 1 || n > 0x7fffffffLL)
        throw ConfigError(key + ": out of range: " + text);
    return int(n);
}

int parseInt(const std::string &key, const std::string &v, int min)
{
    char *end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // The whole text must be a base-10 integer, with min inclusive and an upper limit of
    // 1000000000. For example, "0" is refused for pool_size, whose min is 1.
    if (v.empty() || *end != '\0' || n < min || n > 1000000000)
        throw ConfigError(key + ": not a valid number: " + v);
    return int(n);
}

// Blank lines and lines starting with # or ; are skipped. A line is split at its first '=', so a
// value may itself contain '='.
void loadFile(Config &config, const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw ConfigError("cannot read configuration file " + path);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        auto eq = t.find('=');
        if (eq == std::string::npos)
            throw ConfigError(path + ":" + std::to_string(lineNo) + ": expected key = value");
        try {
            applySetting(config, trim(t.substr(0, eq)), trim(t.substr(eq + 1)));
        } catch (const ConfigError &e) {
            // The error is rethrown with the file path and line number in front of applySetting's
            // message, such as "cfg:12: unknown setting foo".
            throw ConfigError(path + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
}

} // namespace

void applySetting(Config &c, const std::string &rawKey, const std::string &value)
{
    // The key is lower-cased and its dashes become underscores, so "Pool-Size", "pool_size" and
    // the environment's "POOL_SIZE" all reach the same branch.
    std::string key = lower(rawKey);
    std::replace(key.begin(), key.end(), '-', '_');
    if (key.rfind("member.", 0) == 0 || key.rfind("member_", 0) == 0) {
        // The member id comes from rawKey rather than the normalized key, because it keeps its
        // dashes, and is then upper-cased. The prefixes "member." and "member_" are both seven
        // characters long. For example, "member.qvdemo = qorvanex_t_qvdemo" stores
        // members["QVDEMO"], and a repeated id replaces the earlier database.
        std::string member = rawKey.substr(7);
        std::transform(member.begin(), member.end(), member.begin(),
                       [](unsigned char ch) { return char(std::toupper(ch)); });
        if (member.empty() || value.empty())
            throw ConfigError("member." + member + ": needs a member id and a database name");
        c.members[member] = value;
    }
    else if (key == "member") {
        // --member QVDEMO=qorvanex_t_qvdemo
        auto eq = value.find('=');
        if (eq == std::string::npos)
            throw ConfigError("member: expected MEMBER=DATABASE, got " + value);
        // Rewrites "ID=DB" into a "member.ID" key with value DB and runs this function again, so
        // both spellings are checked the same way.
        applySetting(c, "member." + trim(value.substr(0, eq)), trim(value.substr(eq + 1)));
    }
    else if (key == "role") {
        if (value == "base")
            c.role = Role::Base;
        else if (value == "tenant")
            c.role = Role::Tenant;
        else
            throw ConfigError("role: expected base or tenant, got " + value);
    }
    else if (key == "listen")
        c.listen = value;
    else if (key == "tls_cert")
        c.tlsCert = value;
    else if (key == "tls_key")
        c.tlsKey = value;
    else if (key == "pg_host")
        c.pgHost = value;
    else if (key == "pg_port")
        c.pgPort = value;
    else if (key == "auth_password")
        c.authPassword = value;
    else if (key == "user_password")
        c.userPassword = value;
    else if (key == "admin_password")
        c.adminPassword = value;
    else if (key == "auth_password_file")
        c.authPassword = readSecretFile(value);
    else if (key == "user_password_file")
        c.userPassword = readSecretFile(value);
    else if (key == "admin_password_file")
        c.adminPassword = readSecretFile(value);
    else if (key == "base_database")
        c.baseDatabase = value;
    else if (key == "tenant_port")
        c.tenantPort = value;
    else if (key == "statement_timeout")
        c.statementTimeoutMs = int(parseDuration(key, value, 1));
    else if (key == "session_idle_timeout")
        c.sessionIdleSeconds = int(parseDuration(key, value, 1000));
    else if (key == "pool_size")
        c.poolSize = parseInt(key, value, 1);
    else if (key == "batch_rows")
        c.batchRows = parseInt(key, value, 1);
    else if (key == "login_rate")
        c.loginRate = parseRate(key, value);
    else if (key == "login_burst")
        c.loginBurst = parseInt(key, value, 1);
    else if (key == "shutdown_grace")
        c.shutdownGraceSeconds = int(parseDuration(key, value, 1000));
    else if (key == "request_timeout")
        c.requestTimeoutMs = positive(key, parseDuration(key, value, 1));
    else if (key == "stall_timeout")
        c.stallTimeoutMs = positive(key, parseDuration(key, value, 1));
    else if (key == "max_message_size")
        c.maxMessageBytes = parseSize(key, value);
    else if (key == "max_value_size")
        c.maxValueBytes = parseSize(key, value);
    else if (key == "requests_per_session")
        c.sessionRequests = parseInt(key, value, 1);
    else if (key == "requests_per_member")
        c.memberRequests = parseInt(key, value, 1);
    else if (key == "password_checks")
        c.passwordChecks = parseInt(key, value, 1);
    else if (key == "password_check_wait")
        c.passwordCheckWaitMs = int(parseDuration(key, value, 1));
    else if (key == "login_member_rate")
        c.loginMemberRate = parseRate(key, value);
    else if (key == "login_member_burst")
        c.loginMemberBurst = parseInt(key, value, 1);
    else if (key == "login_peer_rate")
        c.loginPeerRate = parseRate(key, value);
    else if (key == "login_peer_burst")
        c.loginPeerBurst = parseInt(key, value, 1);
    else
        throw ConfigError("unknown setting " + rawKey);
}

bool isLoopbackAddress(const std::string &listen)
{
    std::string host = listen;
    if (!host.empty() && host[0] == '[') {
        auto close = host.find(']');
        host = host.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    else {
        auto colon = host.rfind(':');
        if (colon != std::string::npos && host.find(':') == colon)
            host = host.substr(0, colon);
    }
    host = lower(host);
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

void validate(const Config &c)
{
    // TLS needs both the certificate and the key. Without them, the server only accepts an address
    // that isLoopbackAddress approves.
    if (c.tlsCert.empty() != c.tlsKey.empty())
        throw ConfigError("tls_cert and tls_key go together");
    if (c.tlsCert.empty() && !isLoopbackAddress(c.listen))
        throw ConfigError("refusing to serve " + c.listen +
                          " without TLS: give tls_cert and tls_key, or listen on loopback");
    if (c.authPassword.empty())
        throw ConfigError("auth_password (or auth_password_file) is required");
    // The tenant role needs the user and admin passwords and at least one member, while the base
    // role needs its directory database. The auth password is required for both roles.
    if (c.role == Role::Tenant) {
        if (c.userPassword.empty() || c.adminPassword.empty())
            throw ConfigError("user_password and admin_password are required for the tenant role");
        if (c.members.empty())
            throw ConfigError("the tenant role serves no member: add member.ID = DATABASE lines");
    }
    else if (c.baseDatabase.empty())
        throw ConfigError("base_database is required for the base role");
}

Config loadConfig(const std::vector<std::string> &args)
{
    Config c;

    // The file first: flags and environment override what it says.
    std::string file;
    // The config file comes from QX_SERVER_CONFIG, which any --config flag overrides. The last
    // flag wins, and both "--config F" and "--config=F" are accepted.
    if (const char *e = std::getenv("QX_SERVER_CONFIG"))
        file = e;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--config" && i + 1 < args.size())
            file = args[i + 1];
        else if (args[i].rfind("--config=", 0) == 0)
            file = args[i].substr(9);
    }
    if (!file.empty())
        loadFile(c, file);

    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("QX_SERVER_", 0) != 0)
            continue;
        auto eq = entry.find('=');
        // Ten characters are dropped, the length of "QX_SERVER_". For example,
        // QX_SERVER_POOL_SIZE=8 passes key POOL_SIZE, which applySetting lower-cases.
        // QX_SERVER_MEMBER_QVDEMO becomes member.QVDEMO, so the member id survives.
        std::string key = entry.substr(10, eq - 10);
        if (key == "CONFIG")
            continue;
        std::string value = entry.substr(eq + 1);
        if (key.rfind("MEMBER_", 0) == 0)
            applySetting(c, "member." + key.substr(7), value);
        else
            applySetting(c, key, value);
    }

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Each argument must be a flag, written as "--key=value" or as "--key value". In the
        // second form the following argument is consumed as the value.
        if (a.rfind("--", 0) != 0)
            throw ConfigError("unexpected argument " + a);
        std::string key = a.substr(2), value;
        auto eq = key.find('=');
        if (eq != std::string::npos) {
            value = key.substr(eq + 1);
            key = key.substr(0, eq);
        }
        else {
            if (i + 1 >= args.size())
                throw ConfigError("--" + key + " needs a value");
            value = args[++i];
        }
        // --config was already read before the file was loaded. Its value has just been consumed
        // above, which keeps the loop aligned with the first scan.
        if (key == "config")
            continue;
        applySetting(c, key, value);
    }
    return c;
}

std::string usageText()
{
    // Describes every key that applySetting accepts, along with its defaults.
    return "usage: qorvanex-server --role base|tenant [--config FILE] [--KEY VALUE]...\n"
           "\n"
           "Settings (file: key = value; flag: --key value; environment: QX_SERVER_KEY):\n"
           "  role                   base | tenant\n"
           "  listen                 host:port (default 127.0.0.1:50216)\n"
           "  tls_cert, tls_key      PEM files; without them only a loopback address is served\n"
           "  pg_host, pg_port       the PostgreSQL server\n"
           "  auth_password[_file]   password of qorvanex_auth\n"
           "  user_password[_file]   password of qorvanex_user (tenant)\n"
           "  admin_password[_file]  password of qorvanex_admin (tenant)\n"
           "  base_database          base role: the directory database\n"
           "  tenant_port            base role: port announced with the member's server host\n"
           "  member.ID = DATABASE   tenant role: a member and its database (flag: --member ID=DB,\n"
           "                         environment: QX_SERVER_MEMBER_ID)\n"
           "  statement_timeout      bound of every command (default 30s)\n"
           "  session_idle_timeout   idle time after which a session token expires (default 30min)\n"
           "  pool_size, batch_rows, login_rate, login_burst, shutdown_grace\n"
           "\n"
           "Limits:\n"
           "  request_timeout        bound of a whole request, all its statements (default 2min)\n"
           "  stall_timeout          a read whose client takes nothing for this long is\n"
           "                         cancelled (default 15s)\n"
           "  max_message_size       largest request message (default 64MB)\n"
           "  max_value_size         largest value or command text (default 16MB)\n"
           "  requests_per_session   requests of one session at once (default 4)\n"
           "  requests_per_member    requests of one member's sessions at once (default 32)\n"
           "  password_checks        password hashes computed at once (default 4)\n"
           "  password_check_wait    wait for a free hash slot before 'busy' (default 2s)\n"
           "  login_member_rate, login_member_burst\n"
           "                         failed member passwords per member (default 0.2/s, 10)\n"
           "  login_peer_rate, login_peer_burst\n"
           "                         failed logins per client address (default 1/s, 30)\n";
}

} // namespace qx::server
