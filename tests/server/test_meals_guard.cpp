// The tables of the advance fund's execution breakdown and of the meal windows hold against a
// client that writes past the windows: a user whose menus are view-only, a user bound to another
// site (a worker's meal options included, which carry no site of their own) and a write into a
// closed month of the meal table are each refused with a message the user can read, and nothing
// changes. A masked resident number is never stored.
#include "DemoServers.h"

#include <gtest/gtest.h>

using namespace qx::test;

namespace {

// LEESH is bound to S25101; the demo closes January to September 2026 of every site.
constexpr const char *kOtherSite = "QX021";
constexpr const char *kMonthClosed = "QX022";
constexpr const char *kNoRight = "QX031";
constexpr const char *kCheckViolation = "23514";

class MealsGuard : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        logins = new DemoLogins(*servers, {"LEESH", "CHOIMJ", "PARKJS"});
        db = servers->super().release();
        // CHOIMJ may look at these windows, not write through them.
        for (const char *menu : {"GmJunExe", "GmEtc", "GmNmLabor"}) {
            db->query("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = $1", {menu});
            db->query("insert into menulimit (puser_member_mid, puser_program_prgcode, "
                      "puser_puid, mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', $1, '1')",
                      {menu});
        }
        otherWorker = db->scalar("select min(ljuno) from labor where lscode = 'S26001'");
        ownWorker = db->scalar("select min(ljuno) from labor where lscode = 'S25101'");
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
            "select md5(concat((select string_agg(t::text, ';' order by t::text) from gmdkumkexe "
            "t), "
            "(select string_agg(t::text, ';' order by t::text) from gmetcmast t), "
            "(select string_agg(t::text, ';' order by t::text) from gmetcdetail t), "
            "(select string_agg(t::text, ';' order by t::text) from laboroption t)))");
    }

    static DemoServers *servers;
    static DemoLogins *logins;
    static qx::db::PgConn *db;
    static std::string otherWorker, ownWorker;
};
DemoServers *MealsGuard::servers = nullptr;
DemoLogins *MealsGuard::logins = nullptr;
qx::db::PgConn *MealsGuard::db = nullptr;
std::string MealsGuard::otherWorker;
std::string MealsGuard::ownWorker;

struct Attack
{
    std::string name;
    const char *user;
    std::string sql;
    const char *sqlstate;
    const char *fragment; // of the message the user reads
};

TEST_F(MealsGuard, DirectWritesAreRefused)
{
    ASSERT_FALSE(otherWorker.empty());
    const Attack attacks[] = {
        // view-only menus
        {"advance budget, view-only", "CHOIMJ",
         "update gmdkumkexe set dkekumk = 1 where dkescode = 'S25101'", kNoRight, "메뉴"},
        {"meal table master, view-only", "CHOIMJ",
         "update gmetcmast set emkumk = 1 where emscode = 'S25101' and emdate = '20261101'",
         kNoRight, "메뉴"},
        {"meal table rows, view-only", "CHOIMJ",
         "delete from gmetcdetail where edscode = 'S25101' and eddate = '20261101'", kNoRight,
         "메뉴"},
        {"meal options, view-only", "CHOIMJ",
         "insert into laboroption (member_mid, lcomcode, ljuno, lp4) values ('QVDEMO', '00', '" +
             otherWorker + "', '11111')",
         kNoRight, "메뉴"},
        // another site than the user's own
        {"advance budget of another site", "LEESH",
         "insert into gmdkumkexe (member_mid, dkescode, dkesucode, dkepcode, dkekumk) values "
         "('QVDEMO', 'S26001', '##########', '99', 1)",
         kOtherSite, "다른 현장"},
        {"meal table of another site", "LEESH",
         "insert into gmetcmast (member_mid, emdate, emscode, emccode, emrest) values "
         "('QVDEMO', '20261101', 'S26001', 'Z001', 'R999')",
         kOtherSite, "다른 현장"},
        {"meal options of a worker of another site", "LEESH",
         "insert into laboroption (member_mid, lcomcode, ljuno, lp4) values ('QVDEMO', '00', '" +
             otherWorker + "', '11111')",
         kOtherSite, "다른 현장"},
        // a closed month of the meal table
        {"meal table of a closed month", "LEESH",
         "update gmetcmast set emkumk = 1 where emscode = 'S25101' and emdate = '20260301'",
         kMonthClosed, "마감되어"},
        {"meal rows of a closed month", "LEESH",
         "delete from gmetcdetail where edscode = 'S25101' and eddate = '20260301'", kMonthClosed,
         "마감되어"},
    };
    const std::string before = fingerprint();
    for (const auto &a : attacks) {
        SCOPED_TRACE(a.name + " (" + a.user + "): " + a.sql);
        grpc::Status st = logins->as(a.user).execute({{a.sql, {}}});
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(errorOf(st).sqlstate(), a.sqlstate) << st.error_message();
        EXPECT_NE(errorOf(st).message().find(a.fragment), std::string::npos)
            << errorOf(st).message();
    }
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(MealsGuard, OwnWorkersOptionsAreWritten)
{
    ASSERT_FALSE(ownWorker.empty());
    const std::string upsert =
        "insert into laboroption (member_mid, lcomcode, ljuno, lp4) values ('QVDEMO', '00', '" +
        ownWorker + "', '10101')";
    db->query("delete from laboroption where ljuno = '" + ownWorker + "'");
    grpc::Status st = logins->as("LEESH").execute({{upsert, {}}});
    EXPECT_TRUE(st.ok()) << st.error_message();
    EXPECT_EQ(db->scalar("select lp4 from laboroption where ljuno = '" + ownWorker + "'"), "10101");
}

TEST_F(MealsGuard, MaskedResidentNumbersAreNeverStored)
{
    const std::string masked = ownWorker.substr(0, 8) + "******";
    const std::string before = fingerprint();
    for (const std::string &sql :
         {"insert into laboroption (member_mid, lcomcode, ljuno, lp4) values ('QVDEMO', '00', '" +
              masked + "', '01000')",
          "insert into gmetcdetail (member_mid, eddate, edscode, edccode, edrest, edjuno) values "
          "('QVDEMO', '20261101', 'S25101', 'Z001', 'R999', '" +
              masked + "')"}) {
        SCOPED_TRACE(sql);
        grpc::Status st = logins->as("PARKJS").execute({{sql, {}}});
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(errorOf(st).sqlstate(), kCheckViolation) << st.error_message();
    }
    EXPECT_EQ(fingerprint(), before);
}

} // namespace
