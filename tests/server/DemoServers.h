#pragma once

// Fresh copies of the demo databases and real servers over them, one set per test suite.

#include "PgConn.h"
#include "PgTestDb.h"
#include "ServerClient.h"
#include "ServerProcess.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace qx::test {

// Demo logins (db/demo/gen/make_demo.py).
inline constexpr const char *kDemo = "QVDEMO";
inline constexpr const char *kDemoPw = "demo1234";
inline constexpr const char *kAdminPw = "admin1234";
inline constexpr const char *kUserPw = "pass1234";
inline constexpr const char *kSecond = "QVSECOND";
inline constexpr const char *kSecondPw = "demo5678";
inline constexpr const char *kSecondUserPw = "pass5678";

using Settings = std::map<std::string, std::string>;

struct DemoServers
{
    explicit DemoServers(Settings settings = {}, bool withBase = false)
        : demo("qx_tmpl_demo_qvdemo", "srv_demo"), second("qx_tmpl_demo_qvsecond", "srv_second")
    {
        if (withBase) {
            baseDb = std::make_unique<TestDatabase>("qx_tmpl_demo_base", "srv_base");
            auto o = ServerProcess::base(baseDb->name());
            o.settings = settings;
            base = std::make_unique<ServerProcess>(o);
        }
        auto o = ServerProcess::tenant({{kDemo, demo.name()}, {kSecond, second.name()}});
        o.settings = std::move(settings);
        tenant = std::make_unique<ServerProcess>(o);
    }

    // A superuser connection to a member's database, to look behind the server's back.
    std::unique_ptr<db::PgConn> super(const std::string &member = kDemo) const
    {
        return std::make_unique<db::PgConn>(member == kDemo ? demo.dsn() : second.dsn());
    }

    TestDatabase demo, second;
    std::unique_ptr<TestDatabase> baseDb;
    std::unique_ptr<ServerProcess> base, tenant;
};

// Demo users of QVDEMO logged in once for a whole suite, each on a client of their own:
// "ADMIN" logs in as the member's administrator, every other name as that user.
struct DemoLogins
{
    DemoLogins(const DemoServers &servers, std::initializer_list<const char *> users)
    {
        for (const char *user : users) {
            auto c = std::make_unique<ServerClient>(servers.tenant->address());
            const bool admin = std::string(user) == "ADMIN";
            const auto outcome =
                c->login(kDemo, kDemoPw, user, admin ? kAdminPw : kUserPw).outcome();
            if (outcome != (admin ? pb::LoginResponse::OK_ADMIN : pb::LoginResponse::OK_USER))
                throw std::runtime_error(std::string("demo login failed: ") + user);
            clients[user] = std::move(c);
        }
    }
    ServerClient &as(const std::string &user) const { return *clients.at(user); }

    std::map<std::string, std::unique_ptr<ServerClient>> clients;
};

} // namespace qx::test
