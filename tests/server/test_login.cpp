// Member directory, login outcomes, Session fields, session markers and the administrator check.
#include "DemoServers.h"
#include "PasswordHash.h"

#include <gtest/gtest.h>

using namespace qx::test;
using pb::LocateMemberResponse;
using pb::LoginResponse;

namespace {

class Login : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A burst large enough for the table of cases below; the rate test has a key of its own.
        servers = new DemoServers(Settings{{"login_burst", "12"}, {"login_rate", "2"}}, true);
    }
    static void TearDownTestSuite()
    {
        delete servers;
        servers = nullptr;
    }
    static ServerClient tenantClient() { return ServerClient(servers->tenant->address()); }

    static DemoServers *servers;
};
DemoServers *Login::servers = nullptr;

TEST_F(Login, LocateMemberOutcomes)
{
    ServerClient client(servers->base->address());
    struct Case
    {
        const char *member, *password;
        LocateMemberResponse::Outcome outcome;
    } cases[] = {
        {kDemo, kDemoPw, LocateMemberResponse::OK},
        {kSecond, kSecondPw, LocateMemberResponse::OK},
        {kDemo, "DEMO1234", LocateMemberResponse::WRONG_PASSWORD}, // case-sensitive
        {kDemo, "demo1234 ", LocateMemberResponse::WRONG_PASSWORD}, // not trimmed
        {kDemo, "", LocateMemberResponse::WRONG_PASSWORD},
        {kDemo, kSecondPw, LocateMemberResponse::WRONG_PASSWORD},
        {"NOSUCH", kDemoPw, LocateMemberResponse::NO_SUCH_MEMBER},
        {"qvdemo", kDemoPw, LocateMemberResponse::NO_SUCH_MEMBER}, // ids are exact
        {"", "", LocateMemberResponse::NO_SUCH_MEMBER},
        {"' or ''='", "x", LocateMemberResponse::NO_SUCH_MEMBER},
    };
    for (const auto &c : cases) {
        pb::LocateMemberRequest req;
        req.set_member_id(c.member);
        req.set_member_password(c.password);
        pb::LocateMemberResponse resp;
        grpc::ClientContext ctx;
        grpc::Status st = client.directory->LocateMember(&ctx, req, &resp);
        ASSERT_TRUE(st.ok()) << c.member << ": " << st.error_message();
        EXPECT_EQ(resp.outcome(), c.outcome) << c.member << " / " << c.password;
        if (c.outcome == LocateMemberResponse::OK) {
            EXPECT_EQ(resp.tenant_host(), "127.0.0.1");
            EXPECT_EQ(resp.tenant_address(), "127.0.0.1:50216");
        }
        else {
            EXPECT_TRUE(resp.tenant_host().empty());
            EXPECT_TRUE(resp.tenant_address().empty());
        }
    }
}

TEST_F(Login, BaseServerServesNoTenantCalls)
{
    ServerClient client(servers->base->address());
    grpc::Status st;
    client.login(kDemo, kDemoPw, "PARKJS", kUserPw, &st);
    EXPECT_EQ(st.error_code(), grpc::StatusCode::UNIMPLEMENTED);
}

TEST_F(Login, Outcomes)
{
    struct Case
    {
        const char *member, *memberPw, *user, *userPw;
        LoginResponse::Outcome outcome;
    } cases[] = {
        {kDemo, kDemoPw, "PARKJS", kUserPw, LoginResponse::OK_USER},
        {kSecond, kSecondPw, "KIMYJ", kSecondUserPw, LoginResponse::OK_USER},
        {"NOSUCH", kDemoPw, "PARKJS", kUserPw, LoginResponse::NO_SUCH_MEMBER},
        {kDemo, "demo1235", "PARKJS", kUserPw, LoginResponse::WRONG_MEMBER_PASSWORD},
        {kDemo, "DEMO1234", "PARKJS", kUserPw, LoginResponse::WRONG_MEMBER_PASSWORD},
        // Another member's password does not open this member.
        {kSecond, kDemoPw, "KIMYJ", kSecondUserPw, LoginResponse::WRONG_MEMBER_PASSWORD},
        // User passwords compare exactly: case and blanks count.
        {kDemo, kDemoPw, "PARKJS", "PASS1234", LoginResponse::WRONG_USER_PASSWORD},
        {kDemo, kDemoPw, "PARKJS", "pass1234 ", LoginResponse::WRONG_USER_PASSWORD},
        {kDemo, kDemoPw, "PARKJS", "", LoginResponse::WRONG_USER_PASSWORD},
        // The member's password is what a wrong login reports first, whatever the user's.
        {kDemo, "demo1235", "PARKJS", "wrong", LoginResponse::WRONG_MEMBER_PASSWORD},
        {kDemo, "demo1235", "ADMIN", kAdminPw, LoginResponse::WRONG_MEMBER_PASSWORD},
        {kDemo, kDemoPw, "LEESH", kUserPw, LoginResponse::OK_USER},
        // The administrator password compares without case and trimmed; the id trimmed.
        {kDemo, kDemoPw, "ADMIN", kAdminPw, LoginResponse::OK_ADMIN},
        {kDemo, kDemoPw, "ADMIN", "ADMIN1234", LoginResponse::OK_ADMIN},
        {kDemo, kDemoPw, "ADMIN", " Admin1234 ", LoginResponse::OK_ADMIN},
        {kDemo, kDemoPw, "ADMIN ", kAdminPw, LoginResponse::OK_ADMIN},
        {kDemo, kDemoPw, "ADMIN", "admin12345", LoginResponse::NO_SUCH_USER_OR_ADMIN},
        {kDemo, kDemoPw, "admin", kAdminPw, LoginResponse::NO_SUCH_USER_OR_ADMIN},
        {kDemo, kDemoPw, "NOBODY", kUserPw, LoginResponse::NO_SUCH_USER_OR_ADMIN},
        // A user of one member is nobody in another.
        {kSecond, kSecondPw, "PARKJS", kUserPw, LoginResponse::NO_SUCH_USER_OR_ADMIN},
    };
    for (const auto &c : cases) {
        ServerClient client = tenantClient();
        grpc::Status st;
        auto resp = client.login(c.member, c.memberPw, c.user, c.userPw, &st);
        ASSERT_TRUE(st.ok()) << c.user << ": " << st.error_message();
        EXPECT_EQ(resp.outcome(), c.outcome)
            << c.member << " / " << c.user << " / '" << c.userPw << "'";
        const bool ok = c.outcome == LoginResponse::OK_USER || c.outcome == LoginResponse::OK_ADMIN;
        EXPECT_EQ(resp.token().size(), ok ? 64u : 0u) << c.user;
        EXPECT_EQ(client.keepAlive().ok(), ok) << c.user;
    }
}

// With one password check at a time the member's and the user's passwords are checked one
// after the other instead of side by side: the same answers.
TEST(LoginOneCheckAtATime, SameOutcomes)
{
    DemoServers one(Settings{{"password_checks", "1"}, {"login_burst", "12"}}, false);
    struct Case
    {
        const char *memberPw, *user, *userPw;
        LoginResponse::Outcome outcome;
    } cases[] = {
        {kDemoPw, "PARKJS", kUserPw, LoginResponse::OK_USER},
        {kDemoPw, "PARKJS", "PASS1234", LoginResponse::WRONG_USER_PASSWORD},
        {"demo1235", "PARKJS", kUserPw, LoginResponse::WRONG_MEMBER_PASSWORD},
        {"demo1235", "PARKJS", "wrong", LoginResponse::WRONG_MEMBER_PASSWORD},
        {kDemoPw, "ADMIN", " admin1234", LoginResponse::OK_ADMIN},
        {kDemoPw, "ADMIN", "admin12345", LoginResponse::NO_SUCH_USER_OR_ADMIN},
    };
    for (const auto &c : cases) {
        ServerClient client(one.tenant->address());
        grpc::Status st;
        auto resp = client.login(kDemo, c.memberPw, c.user, c.userPw, &st);
        ASSERT_TRUE(st.ok()) << c.user << ": " << st.error_message();
        EXPECT_EQ(resp.outcome(), c.outcome) << c.memberPw << " / " << c.user << " / " << c.userPw;
    }
}

TEST_F(Login, SessionFieldsOfUserAndAdministrator)
{
    // Head-office user: no site; the member has business units.
    auto head = tenantClient().login(kDemo, kDemoPw, "PARKJS", kUserPw).session();
    EXPECT_EQ(head.member_id(), kDemo);
    EXPECT_EQ(head.member_name(), "한울종합건설(주)");
    EXPECT_EQ(head.user_id(), "PARKJS");
    EXPECT_EQ(head.user_name(), "박준서");
    EXPECT_FALSE(head.is_admin());
    EXPECT_TRUE(head.show_full_resident_no());
    EXPECT_TRUE(head.has_business_units());
    EXPECT_EQ(head.business_unit_code(), "00");
    EXPECT_EQ(head.site_code(), "");
    EXPECT_EQ(head.admin_id(), "ADMIN");
    EXPECT_EQ(head.server_today().size(), 8u);

    // Site user: site and business unit names through the user's site of that unit.
    auto site = tenantClient().login(kDemo, kDemoPw, "LEESH", kUserPw).session();
    EXPECT_EQ(site.site_code(), "S25101");
    EXPECT_FALSE(site.site_name().empty());
    EXPECT_EQ(site.business_unit_name(), "건축사업본부");
    EXPECT_FALSE(site.show_full_resident_no());

    auto admin = tenantClient().login(kDemo, kDemoPw, "ADMIN ", kAdminPw).session();
    EXPECT_TRUE(admin.is_admin());
    EXPECT_EQ(admin.user_id(), "ADMIN");
    EXPECT_EQ(admin.user_name(), "관리자");
    EXPECT_EQ(admin.site_code(), "");
    EXPECT_EQ(admin.business_unit_code(), "");
    EXPECT_EQ(admin.member_name(), "한울종합건설(주)");
}

TEST_F(Login, LoginSetsAndLogoutClearsSessionMarkers)
{
    auto db = servers->super();
    auto markers = [&] {
        return db->scalar("select coalesce(puauthkey, '<null>') || '|' || coalesce(pustate, '') "
                          "from puser where member_mid = 'QVDEMO' and puid = 'CHOIMJ'");
    };
    ServerClient user = tenantClient();
    ASSERT_EQ(user.login(kDemo, kDemoPw, "CHOIMJ", kUserPw).outcome(), LoginResponse::OK_USER);
    std::string during = markers();
    ASSERT_EQ(during.size(), 12u) << during; // a 10-character key, "|", state "0"
    EXPECT_EQ(during.substr(11), "0");
    EXPECT_EQ(during.find(user.token.substr(0, 10)), std::string::npos); // never the token
    ASSERT_TRUE(user.logout().ok());
    EXPECT_EQ(markers(), "|1");
    // The token is forgotten.
    EXPECT_EQ(user.keepAlive().error_code(), grpc::StatusCode::UNAUTHENTICATED);

    ServerClient admin = tenantClient();
    ASSERT_EQ(admin.login(kDemo, kDemoPw, "ADMIN", kAdminPw).outcome(), LoginResponse::OK_ADMIN);
    EXPECT_EQ(db->scalar("select length(mauthkey) from member where mid = 'QVDEMO'"), "10");
    ASSERT_TRUE(admin.logout().ok());
    EXPECT_EQ(db->scalar("select mauthkey from member where mid = 'QVDEMO'"), "");
}

TEST_F(Login, CheckAdmin)
{
    ServerClient user = tenantClient();
    ASSERT_EQ(user.login(kDemo, kDemoPw, "PARKJS", kUserPw).outcome(), LoginResponse::OK_USER);
    struct Case
    {
        const char *id, *password;
        bool ok;
    } cases[] = {
        {"ADMIN", kAdminPw, true},      {"ADMIN", "ADMIN1234", true},
        {"ADMIN ", "aDmIn1234 ", true}, {"ADMIN", "admin123", false},
        {"admin", kAdminPw, false},     {"PARKJS", kUserPw, false},
        {"ADMIN", "", false},
    };
    for (const auto &c : cases) {
        pb::CheckAdminRequest req;
        req.set_admin_id(c.id);
        req.set_admin_password(c.password);
        pb::CheckAdminResponse resp;
        grpc::ClientContext ctx;
        user.authorize(ctx);
        ASSERT_TRUE(user.session->CheckAdmin(&ctx, req, &resp).ok());
        EXPECT_EQ(resp.ok(), c.ok) << c.id << " / " << c.password;
    }
    // Without a session nobody may probe the administrator password.
    ServerClient stranger = tenantClient();
    pb::CheckAdminRequest req;
    req.set_admin_id("ADMIN");
    req.set_admin_password(kAdminPw);
    pb::CheckAdminResponse resp;
    grpc::ClientContext ctx;
    EXPECT_EQ(stranger.session->CheckAdmin(&ctx, req, &resp).error_code(),
              grpc::StatusCode::UNAUTHENTICATED);
}

TEST_F(Login, AttemptsAreRateLimitedPerMemberAndUser)
{
    int refused = 0;
    pb::DbError lastError;
    // The limit holds before any lookup or hash, so refused attempts cost the server nothing
    // and the loop is fast enough that the bucket cannot refill meanwhile.
    ServerClient client = tenantClient();
    for (int i = 0; i < 30; ++i) {
        grpc::Status st;
        client.login("NOSUCH", "guess" + std::to_string(i), "HANJH", "x", &st);
        if (st.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED) {
            ++refused;
            lastError = errorOf(st);
        }
        else
            ASSERT_TRUE(st.ok()) << st.error_message();
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(lastError.sqlstate(), "QX011");
    // Blanks around the id (which the administrator check trims) buy no fresh attempts.
    grpc::Status st;
    client.login("NOSUCH", "x", " hanjh\t", "x", &st);
    EXPECT_EQ(st.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    // Another user of the member is not held up by it.
    EXPECT_EQ(tenantClient().login(kDemo, kDemoPw, "LEESH", kUserPw).outcome(),
              LoginResponse::OK_USER);
}

} // namespace
