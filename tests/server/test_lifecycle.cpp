// What happens over time and at the edges of the process: idle sessions expire, commands are
// bounded by the statement timeout, and a stopped server fails calls cleanly.
#include "DemoServers.h"

#include <gtest/gtest.h>

#include <chrono>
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
    auto r = client.read("select pg_sleep(30)");
    EXPECT_EQ(r.status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
    EXPECT_EQ(r.error().sqlstate(), "57014");
    grpc::Status st = client.execute({{"insert into prtopt (member_mid, pogubn, popcode) "
                                       "select $1, '61', 'SL' from pg_sleep(30)",
                                       {text(kDemo)}}});
    EXPECT_EQ(errorOf(st).sqlstate(), "57014");
    auto next = client.read("select current_setting('statement_timeout')");
    ASSERT_TRUE(next.status.ok()) << next.status.error_message();
    EXPECT_EQ(next.at(0, 0), "300ms");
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
        for (const std::string &secret : {std::string(kDemoPw), std::string(kUserPw),
                                         std::string("wrong-member-pw"),
                                         std::string("wrong-user-pw"),
                                         std::string("parameter-value-xyz"), client.token})
            EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    }
}

} // namespace
