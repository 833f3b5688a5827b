// The server's settings: file, environment and flags, and what it refuses to start with.
#include "Config.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx::server;

namespace {

// Creates a file with mkstemp, writes all of the content in one write call and returns its path.
// The caller removes the file.
std::string writeTemp(const std::string &content)
{
    // mkstemp rewrites the trailing XXXXXX in place, so the buffer must be writable and must end
    // in exactly six X.
    char path[] = "/tmp/qx-config-test-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    ::write(fd, content.data(), content.size());
    ::close(fd);
    return path;
}

// Each setting appears at one, two or three levels, so precedence can be read off the result.
// listen is set in the file, the environment and a flag, pg_port in the file and the environment,
// and the member map gets one entry from each level.
TEST(ServerConfig, FlagsOverrideEnvironmentOverrideFile)
{
    const std::string pwFile = writeTemp("secret-from-file\n");
    const std::string file = writeTemp("# comment\n"
                                       "role = tenant\n"
                                       "listen = 127.0.0.1:1111\n"
                                       "pg_port = 6000\n"
                                       "statement_timeout = 2s\n"
                                       "session_idle_timeout = 5min\n"
                                       "member.QVDEMO = db_from_file\n"
                                       "auth_password_file = " + pwFile + "\n");
    // The third argument 1 overwrites any existing value; the variables are unset right after
    // loading so later tests see none of them.
    setenv("QX_SERVER_LISTEN", "127.0.0.1:2222", 1);
    setenv("QX_SERVER_PG_PORT", "7000", 1);
    setenv("QX_SERVER_MEMBER_QVSECOND", "db_from_env", 1);
    // Flags are accepted both as "--key value" and as "--key=value".
    Config c = loadConfig({"--config", file, "--listen=127.0.0.1:3333", "--member",
                           "qvthird=db_from_flag", "--pool-size", "3"});
    unsetenv("QX_SERVER_LISTEN");
    unsetenv("QX_SERVER_PG_PORT");
    unsetenv("QX_SERVER_MEMBER_QVSECOND");
    std::remove(file.c_str());
    std::remove(pwFile.c_str());

    EXPECT_EQ(c.role, Role::Tenant);
    // listen is 1111 in the file, 2222 in the environment and 3333 as a flag, so the flag wins.
    EXPECT_EQ(c.listen, "127.0.0.1:3333");
    // pg_port has no flag, so the environment's 7000 beats the file's 6000.
    EXPECT_EQ(c.pgPort, "7000");
    // "2s" gives 2 × 1000 = 2000 ms; below, "5min" gives 5 × 60 = 300 seconds.
    EXPECT_EQ(c.statementTimeoutMs, 2000);
    EXPECT_EQ(c.sessionIdleSeconds, 300);
    EXPECT_EQ(c.poolSize, 3);
    // The password file's trailing newline is not part of the password.
    EXPECT_EQ(c.authPassword, "secret-from-file");
    // Members from all three levels are merged, and names are upper-cased: the flag gave
    // "qvthird", the map holds "QVTHIRD".
    EXPECT_EQ(c.members.at("QVDEMO"), "db_from_file");
    EXPECT_EQ(c.members.at("QVSECOND"), "db_from_env");
    EXPECT_EQ(c.members.at("QVTHIRD"), "db_from_flag");
}

TEST(ServerConfig, RefusesBadSettings)
{
    // Refused are an unknown flag, a role outside the known ones, a duration without a valid unit,
    // and a flag with its value missing.
    EXPECT_THROW(loadConfig({"--no-such-setting", "1"}), ConfigError);
    EXPECT_THROW(loadConfig({"--role", "middle"}), ConfigError);
    EXPECT_THROW(loadConfig({"--statement-timeout", "soon"}), ConfigError);
    EXPECT_THROW(loadConfig({"--listen"}), ConfigError);

    // A default Config plus three passwords and one member passes validate, so each case below
    // fails by its one change alone.
    Config ok;
    ok.authPassword = ok.userPassword = ok.adminPassword = "x";
    ok.members["QVDEMO"] = "db";
    EXPECT_NO_THROW(validate(ok));

    struct Case
    {
        const char *what;
        void (*change)(Config &);
    } cases[] = {
        {"plain text off loopback", [](Config &c) { c.listen = "0.0.0.0:50216"; }},
        {"public address without TLS", [](Config &c) { c.listen = "192.168.0.10:50216"; }},
        {"certificate without key", [](Config &c) { c.tlsCert = "cert.pem"; }},
        {"no auth password", [](Config &c) { c.authPassword.clear(); }},
        {"tenant without members", [](Config &c) { c.members.clear(); }},
        {"tenant without user password", [](Config &c) { c.userPassword.clear(); }},
    };
    for (const auto &k : cases) {
        // A fresh copy per case, so changes never accumulate.
        Config c = ok;
        k.change(c);
        EXPECT_THROW(validate(c), ConfigError) << k.what;
    }

    // Any 127.x.y.z address counts as loopback, as do localhost and the bracketed IPv6 ::1.
    for (const char *loop : {"127.0.0.1:1", "localhost:1", "[::1]:1", "127.9.9.9:50216"})
        EXPECT_TRUE(isLoopbackAddress(loop)) << loop;
    for (const char *far : {"0.0.0.0:1", "[::]:1", "10.0.0.1:1", "example.org:1"})
        EXPECT_FALSE(isLoopbackAddress(far)) << far;
}

TEST(ServerConfig, LimitSettings)
{
    // 120000 ms is two minutes; 64 << 20 is 67108864 bytes.
    Config defaults;
    EXPECT_EQ(defaults.requestTimeoutMs, 120000);
    EXPECT_EQ(defaults.maxMessageBytes, 64 << 20);
    EXPECT_EQ(defaults.passwordChecks, 4);

    struct Case
    {
        const char *key, *value;
        std::function<long long(const Config &)> field;
        long long expected;
    } cases[] = {
        {"request_timeout", "90s", [](auto &c) { return c.requestTimeoutMs; }, 90000},
        {"stall_timeout", "250ms", [](auto &c) { return c.stallTimeoutMs; }, 250},
        {"max_message_size", "8MB", [](auto &c) { return c.maxMessageBytes; }, 8 << 20},
        {"max_value_size", "512kB", [](auto &c) { return c.maxValueBytes; }, 512 << 10},
        {"max_value_size", "1000", [](auto &c) { return c.maxValueBytes; }, 1000},
        {"requests_per_session", "2", [](auto &c) { return c.sessionRequests; }, 2},
        {"requests_per_member", "50", [](auto &c) { return c.memberRequests; }, 50},
        {"password_checks", "8", [](auto &c) { return c.passwordChecks; }, 8},
        {"password_check_wait", "0", [](auto &c) { return c.passwordCheckWaitMs; }, 0},
        {"login_member_burst", "7", [](auto &c) { return c.loginMemberBurst; }, 7},
        {"login_peer_burst", "70", [](auto &c) { return c.loginPeerBurst; }, 70},
        {"login_peer_rate", "0.5", [](auto &c) { return (long long)(c.loginPeerRate * 10); }, 5},
    };
    // Sizes read kB and MB as powers of 1024 (512kB = 524288, 8MB = 8388608) and a bare number as
    // bytes.
    for (const auto &k : cases) {
        Config c;
        applySetting(c, k.key, k.value);
        // The rate 0.5 is scaled by 10 and truncated to 5, so the comparison stays integral.
        EXPECT_EQ(k.field(c), k.expected) << k.key << " = " << k.value;
        // "member_..." names a member's database; no limit may be taken for one.
        EXPECT_TRUE(c.members.empty()) << k.key;
    }

    // Zero is refused here for timeouts, sizes and request counts, although password_check_wait
    // takes 0 above. A negative rate, a word, an unknown unit and "3GB" are refused too.
    for (const auto &[key, value] :
         std::vector<std::pair<const char *, const char *>>{{"request_timeout", "0"},
                                                            {"stall_timeout", "soon"},
                                                            {"max_message_size", "0"},
                                                            {"max_message_size", "3GB"},
                                                            {"max_value_size", "12XB"},
                                                            {"requests_per_session", "0"},
                                                            {"login_member_rate", "-1"},
                                                            {"login_peer_rate", "2x"}}) {
        Config c;
        EXPECT_THROW(applySetting(c, key, value), ConfigError) << key << " = " << value;
    }
}

// The binary itself refuses to serve plain text on a public address and says why.
TEST(ServerConfig, BinaryRefusesPlainTextOffLoopback)
{
    // The process id in the name keeps concurrent runs from sharing a log.
    const std::string log = "/tmp/qx-config-refuse-" + std::to_string(getpid()) + ".log";
    // All passwords and a member are given, so the plain-text public address is the one setting
    // left to refuse. The shell's 2> sends stderr to the log.
    const std::string cmd = qx::test::serverBinary() +
                            " --role tenant --listen 0.0.0.0:50299 --auth-password a "
                            "--user-password b --admin-password c --member QVDEMO=db 2>" + log;
    int status = std::system(cmd.c_str());
    // WIFEXITED is false if a signal killed the server, and WEXITSTATUS means something only after
    // it is true.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(log.c_str());
    // The refusal on stderr must name the missing TLS.
    EXPECT_NE(text.find("without TLS"), std::string::npos) << text;
}

} // namespace
