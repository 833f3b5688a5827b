// The server's settings: file, environment and flags, and what it refuses to start with.
#include "Config.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx::server;

namespace {

std::string writeTemp(const std::string &content)
{
    char path[] = "/tmp/qx-config-test-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    ::write(fd, content.data(), content.size());
    ::close(fd);
    return path;
}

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
    setenv("QX_SERVER_LISTEN", "127.0.0.1:2222", 1);
    setenv("QX_SERVER_PG_PORT", "7000", 1);
    setenv("QX_SERVER_MEMBER_QVSECOND", "db_from_env", 1);
    Config c = loadConfig({"--config", file, "--listen=127.0.0.1:3333", "--member",
                           "qvthird=db_from_flag", "--pool-size", "3"});
    unsetenv("QX_SERVER_LISTEN");
    unsetenv("QX_SERVER_PG_PORT");
    unsetenv("QX_SERVER_MEMBER_QVSECOND");
    std::remove(file.c_str());
    std::remove(pwFile.c_str());

    EXPECT_EQ(c.role, Role::Tenant);
    EXPECT_EQ(c.listen, "127.0.0.1:3333");
    EXPECT_EQ(c.pgPort, "7000");
    EXPECT_EQ(c.statementTimeoutMs, 2000);
    EXPECT_EQ(c.sessionIdleSeconds, 300);
    EXPECT_EQ(c.poolSize, 3);
    EXPECT_EQ(c.authPassword, "secret-from-file");
    EXPECT_EQ(c.members.at("QVDEMO"), "db_from_file");
    EXPECT_EQ(c.members.at("QVSECOND"), "db_from_env");
    EXPECT_EQ(c.members.at("QVTHIRD"), "db_from_flag");
}

TEST(ServerConfig, RefusesBadSettings)
{
    EXPECT_THROW(loadConfig({"--no-such-setting", "1"}), ConfigError);
    EXPECT_THROW(loadConfig({"--role", "middle"}), ConfigError);
    EXPECT_THROW(loadConfig({"--statement-timeout", "soon"}), ConfigError);
    EXPECT_THROW(loadConfig({"--listen"}), ConfigError);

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
        Config c = ok;
        k.change(c);
        EXPECT_THROW(validate(c), ConfigError) << k.what;
    }

    for (const char *loop : {"127.0.0.1:1", "localhost:1", "[::1]:1", "127.9.9.9:50216"})
        EXPECT_TRUE(isLoopbackAddress(loop)) << loop;
    for (const char *far : {"0.0.0.0:1", "[::]:1", "10.0.0.1:1", "example.org:1"})
        EXPECT_FALSE(isLoopbackAddress(far)) << far;
}

// The binary itself refuses to serve plain text on a public address and says why.
TEST(ServerConfig, BinaryRefusesPlainTextOffLoopback)
{
    const std::string log = "/tmp/qx-config-refuse-" + std::to_string(getpid()) + ".log";
    const std::string cmd = qx::test::serverBinary() +
                            " --role tenant --listen 0.0.0.0:50299 --auth-password a "
                            "--user-password b --admin-password c --member QVDEMO=db 2>" + log;
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(log.c_str());
    EXPECT_NE(text.find("without TLS"), std::string::npos) << text;
}

} // namespace
