// The material cost and claim tables hold against a client that writes past the windows: a user
// whose material menus are view-only, a user bound to another site, a write into a month that
// the material cost window closed, and a re-opening without the administrator's password are
// each refused with a message the user can read, and nothing changes. Closing needs only the
// right to write; re-opening opens the month for writing again.
#include "DemoServers.h"

#include <gtest/gtest.h>

using namespace qx::test;

namespace {

constexpr const char *kOtherSite = "QX021";
constexpr const char *kMonthClosed = "QX022";
constexpr const char *kNoRight = "QX031";
constexpr const char *kAdminCheck = "QX032";

class MaterialGuard : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        db = servers->super().release();
        // CHOIMJ may look at the material windows, not write through them (자재비 관리 is
        // view-only for her in the demo already).
        for (const char *menu : {"GMJajaeDem"}) {
            db->query("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = $1",
                      {menu});
            db->query("insert into menulimit (puser_member_mid, puser_program_prgcode, "
                      "puser_puid, mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', $1, '1')",
                      {menu});
        }
        logins = new DemoLogins(*servers, {"LEESH", "CHOIMJ", "PARKJS"});
    }
    static void TearDownTestSuite()
    {
        delete logins;
        delete db;
        delete servers;
    }

    static std::string fingerprint()
    {
        return db->scalar(
            "select md5(concat((select string_agg(t::text, ';' order by t::text) from gmjjinput t), "
            "(select string_agg(t::text, ';' order by t::text) from gmjjinputd t), "
            "(select string_agg(t::text, ';' order by t::text) from gmjjindem t), "
            "(select string_agg(t::text, ';' order by t::text) from gmmagam t)))");
    }

    static DemoServers *servers;
    static DemoLogins *logins;
    static qx::db::PgConn *db;
};
DemoServers *MaterialGuard::servers = nullptr;
DemoLogins *MaterialGuard::logins = nullptr;
qx::db::PgConn *MaterialGuard::db = nullptr;

struct Attack
{
    const char *name;
    const char *user;
    const char *sql;
    const char *sqlstate;
    const char *fragment; // of the message the user reads
};

TEST_F(MaterialGuard, DirectWritesAreRefused)
{
    const Attack attacks[] = {
        // view-only menus
        {"material cost, view-only", "CHOIMJ",
         "update gmjjinput set cjkumk = 1 where cjdate = '20261101'", kNoRight, "메뉴"},
        {"invoice line, view-only", "CHOIMJ",
         "delete from gmjjinputd where cjdate = '20261101'", kNoRight, "메뉴"},
        {"closing, view-only", "CHOIMJ",
         "insert into gmmagam (member_mid, gmmenu, gmscode, gmnal, gmno, gmgubn) values "
         "('QVDEMO', 'GmJJCust', '##########', '20261101', '00', '1')",
         kNoRight, "메뉴"},
        {"claim line, view-only", "CHOIMJ",
         "update gmjjindem set cjdkumk1 = 1 where cjddate = '20261101'", kNoRight, "메뉴"},
        // another site than the user's own (LEESH is bound to S25101)
        {"material cost of another site", "LEESH",
         "insert into gmjjinput (cjmid, cjdate, cjscode, cjccode, cjkumk) values "
         "('QVDEMO', '20261101', 'S26001', 'M001', 1) on conflict do nothing",
         kOtherSite, "다른 현장"},
        {"claim line of another site", "LEESH",
         "insert into gmjjindem (cjmid, cjddate, cjdccode, cjdscode) values "
         "('QVDEMO', '20261101', 'M001', 'S26001')",
         kOtherSite, "다른 현장"},
        {"claim line moved to another site", "LEESH",
         "update gmjjindem set cjdscode = 'S26001' where cjdscode = 'S25101' "
         "and cjddate = '20261101'",
         kOtherSite, "다른 현장"},
        {"closing all sites", "LEESH",
         "insert into gmmagam (member_mid, gmmenu, gmscode, gmnal, gmno, gmgubn) values "
         "('QVDEMO', 'GmJJCust', '##########', '20261101', '00', '1')",
         kOtherSite, "다른 현장"},
        // a month the material cost window closed: head office too
        {"material cost of a closed month", "PARKJS",
         "update gmjjinput set cjkumk = 1 where cjdate = '20260301'", kMonthClosed, "마감되어"},
        {"invoice line of a closed month", "PARKJS",
         "insert into gmjjinputd (cjmid, cjdate, cjscode, cjccode, cjtdate, cjkumk) values "
         "('QVDEMO', '20260301', 'S25101', 'M001', 99, 1)",
         kMonthClosed, "마감되어"},
        {"seeding a closed month", "PARKJS",
         "delete from gmjjinput where cjmid = 'QVDEMO' and cjdate = '20260901'", kMonthClosed,
         "마감되어"},
        {"moving a row into a closed month", "PARKJS",
         "update gmjjinput set cjdate = '20260901' where cjdate = '20261101' and "
         "cjscode = 'S25101' and cjccode = 'M001'",
         kMonthClosed, "마감되어"},
        // re-opening without the administrator's password
        {"re-opening", "PARKJS",
         "update gmmagam set gmgubn = '2', gmuidclear = 'PARKJS' where gmmenu = 'GmJJCust' "
         "and gmnal = '20260901' and gmgubn = '1'",
         kAdminCheck, "관리자 확인"},
        {"deleting the closing mark", "PARKJS",
         "delete from gmmagam where gmmenu = 'GmJJCust' and gmnal = '20260901'", kAdminCheck,
         "관리자 확인"},
        {"moving the closing mark", "PARKJS",
         "update gmmagam set gmnal = '20261201' where gmmenu = 'GmJJCust' "
         "and gmnal = '20260901'",
         kAdminCheck, "관리자 확인"},
    };
    const std::string before = fingerprint();
    for (const auto &a : attacks) {
        SCOPED_TRACE(std::string(a.name) + " (" + a.user + "): " + a.sql);
        grpc::Status st = logins->as(a.user).execute({{a.sql, {}}});
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.error_code(), grpc::StatusCode::PERMISSION_DENIED) << st.error_message();
        EXPECT_EQ(errorOf(st).sqlstate(), a.sqlstate) << st.error_message();
        EXPECT_NE(errorOf(st).message().find(a.fragment), std::string::npos)
            << errorOf(st).message();
    }
    EXPECT_EQ(fingerprint(), before);

    // The site user reads and changes the own site's lines only.
    ReadResult seen = logins->as("LEESH").read(
        "select count(*), count(distinct cjscode) from gmjjinput where cjdate = '20261101'");
    ASSERT_TRUE(seen.status.ok()) << seen.status.error_message();
    EXPECT_EQ(seen.at(0, 1), "1");
    pb::ExecuteResponse resp;
    ASSERT_TRUE(logins->as("LEESH")
                    .execute({{"update gmjjinput set cjbigo = cjbigo where cjdate = '20261101'",
                               {}}},
                             &resp)
                    .ok());
    EXPECT_EQ(std::to_string(resp.rows_affected(0)), seen.at(0, 0));
}

// Closing an open month takes the right to write only; re-opening takes the administrator's
// password, confirmed by the server in the same session, and then the month takes writes again.
TEST_F(MaterialGuard, ClosingAndReopeningTheMonth)
{
    const std::string close =
        "insert into gmmagam (member_mid, gmmenu, gmscode, gmnal, gmno, gmgubn, gmuid, gmmtime) "
        "values ('QVDEMO', 'GmJJCust', '##########', '20261201', '00', '1', 'PARKJS', "
        "current_timestamp)";
    const std::string reopen =
        "update gmmagam set gmgubn = '2', gmuidclear = 'PARKJS', gmmtimeclear = "
        "current_timestamp where member_mid = 'QVDEMO' and gmmenu = 'GmJJCust' and gmscode = "
        "'##########' and gmno = '00' and gmnal = '20261201' and gmgubn = '1'";
    const std::string write =
        "update gmjjinput set cjbigo = 'x' where cjdate = '20261201' and cjscode = 'S25101'";

    ASSERT_TRUE(logins->as("PARKJS").execute({{close, {}}}).ok());
    EXPECT_EQ(errorOf(logins->as("PARKJS").execute({{write, {}}})).sqlstate(), kMonthClosed);
    EXPECT_EQ(errorOf(logins->as("PARKJS").execute({{reopen, {}}})).sqlstate(), kAdminCheck);

    ServerClient other(servers->tenant->address());
    ASSERT_EQ(other.login(kDemo, kDemoPw, "PARKJS", kUserPw).outcome(),
              pb::LoginResponse::OK_USER);
    EXPECT_FALSE(other.checkAdmin("ADMIN", "wrong"));
    EXPECT_EQ(errorOf(other.execute({{reopen, {}}})).sqlstate(), kAdminCheck);
    ASSERT_TRUE(other.checkAdmin("ADMIN", kAdminPw));
    grpc::Status st = other.execute({{reopen, {}}});
    ASSERT_TRUE(st.ok()) << st.error_message();
    EXPECT_EQ(db->scalar("select string_agg(gmgubn, '') from gmmagam where gmnal = '20261201'"),
              "2");
    st = logins->as("PARKJS").execute({{write, {}}});
    EXPECT_TRUE(st.ok()) << st.error_message();

    // Closing again turns the re-opened mark back and adds a further closed one.
    ASSERT_TRUE(logins->as("PARKJS")
                    .execute({{"update gmmagam set gmgubn = '1', gmuid = 'PARKJS', gmmtime = "
                               "current_timestamp where member_mid = 'QVDEMO' and gmmenu = "
                               "'GmJJCust' and gmscode = '##########' and gmno = '00' and "
                               "gmnal = '20261201' and gmgubn = '2'",
                               {}},
                              {close, {}}})
                    .ok());
    EXPECT_EQ(db->scalar("select string_agg(gmgubn, '' order by gmgubn) from gmmagam "
                         "where gmnal = '20261201'"),
              "11");
}

} // namespace
