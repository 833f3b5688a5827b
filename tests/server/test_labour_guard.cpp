// The tables of the contract sheet, the labour execution basis and the remaining input plan
// hold against a client that writes past the windows: a user whose menus are view-only, a user
// bound to another site and a write into a closed month of the cover sheet are each refused with
// a message the user can read, and nothing changes. The grey-row clean-up of the execution basis
// is one request: a closed month anywhere in it undoes the whole of it.
#include "DemoServers.h"

#include <gtest/gtest.h>

using namespace qx::test;

namespace {

// LEESH is bound to S25101; the demo closes January to September 2026 of every site.
constexpr const char *kOtherSite = "QX021";
constexpr const char *kMonthClosed = "QX022";
constexpr const char *kNoRight = "QX031";

class LabourGuard : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        logins = new DemoLogins(*servers, {"LEESH", "CHOIMJ"});
        db = servers->super().release();
        // CHOIMJ may look at these windows, not write through them.
        for (const char *menu : {"GmAgr", "GmNoimExe", "GmNoimPlan", "GmNoimDem"}) {
            db->query("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = $1",
                      {menu});
            db->query("insert into menulimit (puser_member_mid, puser_program_prgcode, "
                      "puser_puid, mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', $1, '1')",
                      {menu});
        }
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
            "select md5(concat((select string_agg(t::text, ';' order by t::text) from gmnoimexe t), "
            "(select string_agg(t::text, ';' order by t::text) from gmnoimdem t), "
            "(select string_agg(t::text, ';' order by t::text) from gmnoimplan t), "
            "(select string_agg(t::text, ';' order by t::text) from gmnoimmeno t), "
            "(select string_agg(t::text, ';' order by t::text) from gmconexed t)))");
    }

    static DemoServers *servers;
    static DemoLogins *logins;
    static qx::db::PgConn *db;
};
DemoServers *LabourGuard::servers = nullptr;
DemoLogins *LabourGuard::logins = nullptr;
qx::db::PgConn *LabourGuard::db = nullptr;

struct Attack
{
    const char *name;
    const char *user;
    const char *sql;
    const char *sqlstate;
    const char *fragment; // of the message the user reads
};

TEST_F(LabourGuard, DirectWritesAreRefused)
{
    const Attack attacks[] = {
        // view-only menus
        {"contract sheet, view-only", "CHOIMJ",
         "update gmconexed set cdconkumk = 1 where cdscode = 'S25101'", kNoRight, "메뉴"},
        {"execution basis, view-only", "CHOIMJ",
         "update gmnoimexe set neekumk = 1 where nescode = 'S25101'", kNoRight, "메뉴"},
        {"cover sheet clean-up, view-only", "CHOIMJ",
         "delete from gmnoimdem where ndscode = 'S25101' and nddate = '20261101'", kNoRight,
         "메뉴"},
        {"plan, view-only", "CHOIMJ",
         "update gmnoimplan set npkumk = 1 where npscode = 'S25101'", kNoRight, "메뉴"},
        {"plan memo, view-only", "CHOIMJ",
         "insert into gmnoimmeno (member_mid, nmscode, nmdate, nmmemo1) values "
         "('QVDEMO', 'S25101', '20261201', 'x') on conflict (member_mid, nmscode, nmdate) "
         "do update set nmmemo1 = 'x'",
         kNoRight, "메뉴"},
        // another site than the user's own
        // the contract sheet is head office's: a site user writes no contract line at all
        {"contract line of another site", "LEESH",
         "insert into gmconexed (cdmid, cdscode, cdsucode, cdno, cdiscode) values "
         "('QVDEMO', 'S26001', '##########', '0', '999')",
         kNoRight, "메뉴"},
        {"contract line of the own site", "LEESH",
         "update gmconexed set cdconkumk = 1 where cdscode = 'S25101'", kNoRight, "메뉴"},
        {"execution basis of another site", "LEESH",
         "insert into gmnoimexe (member_mid, nescode, nebcode, neccode) values "
         "('QVDEMO', 'S26001', 'A00100', 'X999')",
         kOtherSite, "다른 현장"},
        {"plan line of another site", "LEESH",
         "insert into gmnoimplan (member_mid, npscode, npdate, npbcode, npccode) values "
         "('QVDEMO', 'S26001', '20261201', 'A00100', 'X999')",
         kOtherSite, "다른 현장"},
        {"plan memo of another site", "LEESH",
         "insert into gmnoimmeno (member_mid, nmscode, nmdate, nmmemo1) values "
         "('QVDEMO', 'S26001', '20261201', 'x')",
         kOtherSite, "다른 현장"},
        // a closed month of the cover sheet
        {"cover-sheet lines of a closed month", "LEESH",
         "delete from gmnoimdem where ndscode = 'S25101' and nddate = '20260301'", kMonthClosed,
         "마감되어"},
        {"memo of a closed month", "LEESH",
         "insert into gmnoimmeno (member_mid, nmscode, nmdate, nmmemo1) values "
         "('QVDEMO', 'S25101', '20260301', 'x') on conflict (member_mid, nmscode, nmdate) "
         "do update set nmmemo1 = 'x'",
         kMonthClosed, "마감되어"},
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

    // A site user's update aimed at another site's rows finds none of them.
    pb::ExecuteResponse resp;
    ASSERT_TRUE(logins->as("LEESH")
                    .execute({{"update gmnoimexe set neekumk = 1 where nescode = 'S26001'", {}}},
                             &resp)
                    .ok());
    EXPECT_EQ(resp.rows_affected(0), 0);
    EXPECT_EQ(fingerprint(), before);
}

// The clean-up's three statements as the window sends them, for a team that left S25101 and
// whose zero lines reach back into a closed month: refused as a whole. Without the closed month
// the same request goes through.
TEST_F(LabourGuard, CleanUpIsOneTransaction)
{
    db->query("insert into gmnoimexe (member_mid, nescode, nebcode, neccode, neekumk, neakumk) "
              "values ('QVDEMO', 'S25101', 'A00100', 'X901', 5, 5)");
    for (const char *month : {"20260301", "20261101"})
        db->query("insert into gmnoimdem (member_mid, ndscode, nddate, ndbcode, ndccode, ndkumk) "
                  "values ('QVDEMO', 'S25101', $1, 'A00100', 'X901', 0)",
                  {month});
    const std::vector<std::pair<std::string, std::vector<pb::Value>>> cleanUp = {
        {"update gmnoimexe set neekumk = 0, neakumk = 0 where member_mid = 'QVDEMO' and "
         "nescode = 'S25101' and neccode = 'X901'",
         {}},
        {"delete from gmnoimexe where member_mid = 'QVDEMO' and nescode = 'S25101' and "
         "neccode = 'X901' and neekumk = 0 and neakumk = 0",
         {}},
        {"delete from gmnoimdem where member_mid = 'QVDEMO' and ndscode = 'S25101' and "
         "ndccode = 'X901'",
         {}},
    };
    const std::string before = fingerprint();
    grpc::Status st = logins->as("LEESH").execute(cleanUp);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(errorOf(st).sqlstate(), kMonthClosed) << st.error_message();
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(db->scalar("select neekumk from gmnoimexe where neccode = 'X901'"), "5");

    db->query("delete from gmnoimdem where ndccode = 'X901' and nddate = '20260301'");
    EXPECT_TRUE(logins->as("LEESH").execute(cleanUp).ok());
    EXPECT_EQ(db->scalar("select count(*) from gmnoimexe where neccode = 'X901'"), "0");
    EXPECT_EQ(db->scalar("select count(*) from gmnoimdem where ndccode = 'X901'"), "0");
}

} // namespace
