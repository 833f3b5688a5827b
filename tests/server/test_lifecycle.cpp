// What happens over time and at the edges of the process: idle sessions expire, commands are
// bounded by the statement timeout, and a stopped server fails calls cleanly.
#include "DemoServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

using namespace qx::test;
using pb::LoginResponse;

namespace {

TEST(ServerLifecycle, IdleSessionsExpireAndEndLikeALogout)
{
    DemoServers servers(Settings{{"session_idle_timeout", "1s"}});
    ServerClient client(servers.tenant->address());
    ASSERT_EQ(client.login(kDemo, kDemoPw, "LEESH", kUserPw).outcome(), LoginResponse::OK_USER);
    ASSERT_TRUE(client.keepAlive().ok());

    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    auto r = client.read("select 1");
    EXPECT_EQ(r.status.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    EXPECT_EQ(r.error().sqlstate(), "QX010");

    // The sweeper clears the row's markers as a logout would (it runs about once a second).
    auto db = servers.super();
    std::string markers;
    for (int i = 0; i < 100; ++i) {
        markers = db->scalar("select puauthkey || '|' || pustate from puser where puid = 'LEESH'");
        if (markers == "|1")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(markers, "|1");
}

TEST(ServerLifecycle, StatementTimeoutBoundsEveryCommand)
{
    DemoServers servers(Settings{{"statement_timeout", "300ms"}, {"pool_size", "1"}});
    ServerClient client(servers.tenant->address());
    ASSERT_EQ(client.login(kDemo, kDemoPw, "PARKJS", kUserPw).outcome(), LoginResponse::OK_USER);
    // The commands take long by their own work: nothing that merely waits passes the gate.
    const std::string slow = "(select count(*) from generate_series(1, 100000) a, "
                             "generate_series(1, 100000) b)";
    auto r = client.read("select count(*) from site where " + slow + " > 0");
    EXPECT_EQ(r.status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
    EXPECT_EQ(r.error().sqlstate(), "57014");
    grpc::Status st = client.execute({{"insert into prtopt (member_mid, pogubn, popcode) "
                                       "select $1, '61', 'SL' where " +
                                           slow + " > 0",
                                       {text(kDemo)}}});
    EXPECT_EQ(errorOf(st).sqlstate(), "57014");
    auto next = client.read("select count(*) from prtopt where popcode = 'SL'");
    ASSERT_TRUE(next.status.ok()) << next.status.error_message();
    EXPECT_EQ(next.at(0, 0), "0");
    // A read that calls nothing but built-ins runs without a transaction block of its own and
    // is bounded all the same.
    auto long_ = client.read("select count(*) from generate_series(1, 100000) a, "
                             "generate_series(1, 100000) b");
    EXPECT_EQ(long_.status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
    EXPECT_EQ(long_.error().sqlstate(), "57014");
    auto after = client.read("select count(*) from site");
    ASSERT_TRUE(after.status.ok()) << after.status.error_message();
    EXPECT_NE(after.at(0, 0), "0");
}

// Reads are prepared once per pooled connection. On one connection shared by users of two
// sites, far past the point where PostgreSQL switches to a generic plan, each read still sees
// its own session's rows, and a request that fails (which discards the connection's prepared
// statements) leaves the next ones working.
TEST(ServerLifecycle, PreparedReadsStayTheAskingSessions)
{
    DemoServers servers(Settings{{"pool_size", "1"}});
    DemoLogins logins(servers, {"LEESH", "HANJH", "PARKJS"});
    const std::string sql = "select string_agg(distinct btrim(dkscode), ',' order by "
                            "btrim(dkscode)) from gmdkumk where dkmid = $1";
    const std::string everySite = servers.super()->scalar(
        "select string_agg(distinct btrim(dkscode), ',' order by btrim(dkscode)) from gmdkumk");
    const std::map<std::string, std::string> expected = {
        {"LEESH", "S25101"}, {"HANJH", "S26001"}, {"PARKJS", everySite}};
    for (int round = 0; round < 8; ++round) {
        for (const auto &[user, sites] : expected) {
            SCOPED_TRACE(user + " round " + std::to_string(round));
            auto r = logins.as(user).read(sql, {text(kDemo)});
            ASSERT_TRUE(r.status.ok()) << r.status.error_message();
            EXPECT_EQ(r.at(0, 0), sites);
        }
        if (round == 4) {
            // A read the database refuses, on the same connection.
            auto refused = logins.as("LEESH").read("select 1 / (count(*) - count(*)) from site");
            EXPECT_FALSE(refused.status.ok());
        }
    }
}

TEST(ServerLifecycle, StoppedServerFailsCallsWithUnavailable)
{
    DemoServers servers;
    ServerClient client(servers.tenant->address());
    ASSERT_EQ(client.login(kDemo, kDemoPw, "PARKJS", kUserPw).outcome(), LoginResponse::OK_USER);
    ASSERT_TRUE(client.read("select 1").status.ok());

    EXPECT_EQ(servers.tenant->stop(), 0); // SIGTERM: a clean exit
    EXPECT_NE(servers.tenant->log().find("stopped"), std::string::npos) << servers.tenant->log();

    grpc::ClientContext ctx;
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    client.authorize(ctx);
    pb::ServerDateResponse resp;
    EXPECT_EQ(client.provider->ServerDate(&ctx, pb::Empty(), &resp).error_code(),
              grpc::StatusCode::UNAVAILABLE);
    auto r = client.read("select 1");
    EXPECT_EQ(r.status.error_code(), grpc::StatusCode::UNAVAILABLE);

    // The session ended with the process: its markers are cleared.
    EXPECT_EQ(servers.super()->scalar("select pustate from puser where puid = 'PARKJS'"), "1");
}

TEST(ServerLifecycle, LogNamesRequestsButNoSecrets)
{
    DemoServers servers;
    {
        ServerClient client(servers.tenant->address());
        ASSERT_EQ(client.login(kDemo, kDemoPw, "PARKJS", kUserPw).outcome(),
                  LoginResponse::OK_USER);
        client.read("select $1::text", {text("parameter-value-xyz")}, 0, "dstpProbe");
        client.login(kDemo, "wrong-member-pw", "PARKJS", "wrong-user-pw");
        servers.tenant->stop();
        const std::string log = servers.tenant->log();
        EXPECT_NE(log.find("Provider.Read provider=dstpProbe member=QVDEMO"), std::string::npos)
            << log;
        EXPECT_NE(log.find("outcome=wrong-member-password"), std::string::npos) << log;
        for (const std::string &secret :
             {std::string(kDemoPw), std::string(kUserPw), std::string("wrong-member-pw"),
              std::string("wrong-user-pw"), std::string("parameter-value-xyz"), client.token})
            EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    }
}

// With a certificate the server speaks TLS only; a plain client gets nowhere.
TEST(ServerLifecycle, ServesTlsWhenGivenACertificate)
{
    char dir[] = "/tmp/qx-tls-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string cert = std::string(dir) + "/cert.pem", key = std::string(dir) + "/key.pem";
    const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                            "-nodes -days 1 -subj /CN=localhost "
                            "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
                            key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl could not make a certificate";

    // No database is needed: an unknown member is answered before any connection is made.
    auto o = ServerProcess::tenant({{kDemo, "qx_no_database"}});
    o.settings = {{"tls_cert", cert}, {"tls_key", key}};
    ServerProcess server(o);

    std::ifstream in(cert);
    std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    grpc::SslCredentialsOptions tls;
    tls.pem_root_certs = pem;
    auto channel = grpc::CreateChannel(server.address(), grpc::SslCredentials(tls));
    auto secure = pb::Session::NewStub(channel);
    pb::LoginRequest req;
    req.set_member_id("NOSUCH");
    pb::LoginResponse resp;
    grpc::ClientContext ctx;
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
    grpc::Status st = secure->Login(&ctx, req, &resp);
    ASSERT_TRUE(st.ok()) << st.error_message();
    EXPECT_EQ(resp.outcome(), LoginResponse::NO_SUCH_MEMBER);

    ServerClient plain(server.address());
    grpc::ClientContext plainCtx;
    plainCtx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    EXPECT_FALSE(plain.session->Login(&plainCtx, req, &resp).ok());

    std::filesystem::remove_all(dir);
}

} // namespace
