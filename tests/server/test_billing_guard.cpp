// The tables of the billing and revenue windows hold against a client that writes past the
// windows: a user whose billing menus are view-only and a user bound to a site (these menus are
// head office's) are each refused with a message the user can read, and nothing changes.
#include "DemoServers.h"

#include <gtest/gtest.h>

using namespace qx::test;

namespace {

// Checks that direct writes to the billing and revenue tables are refused for a view-only
// head-office user and for a site user, and that the same kind of write goes through once the
// right is granted. One set of demo servers, logins and a superuser connection serves the whole
// suite. The superuser connection also writes CHOIMJ's menu limits, which both tests depend on.
// The first test sends each write through Execute, expects PERMISSION_DENIED with a Korean
// message, and compares one checksum of all eight tables from before the writes with one from
// after. The second test lifts a single menu limit for one write and then sets it back.
constexpr const char *kNoRight = "QX031";

class BillingGuard : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        logins = new DemoLogins(*servers, {"LEESH", "CHOIMJ"});
        // The released superuser connection belongs to the suite; TearDownTestSuite deletes it
        // before the servers it came from.
        db = servers->super().release();
        // CHOIMJ may look at these windows, not write through them.
        for (const char *menu : {"GmInput", "GMINPUTKYW", "GmDem", "GmDemEtc", "GmDemPlan",
                                 "GmInputTotal", "GmSafeAgr"}) {
            // Deleting before inserting leaves exactly one menulimit row per menu for CHOIMJ,
            // whether or not the demo data already had one; mnlimit '1' is the view-only limit,
            // and the second test switches GmDem to '0' to grant the write.
            db->query("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = $1",
                      {menu});
            db->query("insert into menulimit (puser_member_mid, puser_program_prgcode, "
                      "puser_puid, mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', $1, '1')",
                      {menu});
        }
    }
    static void TearDownTestSuite()
    {
        // Deletion runs in reverse order of creation: the logins and the connection go before the
        // servers they were made from.
        delete logins;
        delete db;
        delete servers;
    }

    // Builds a single query that hashes all eight tables in one round trip, e.g. "select
    // md5(concat((select string_agg(...) from gminpd t), (select ... from gminpm t), ...))"; rows
    // are ordered by their text form so scan order cannot change the hash, and an empty table's
    // null aggregate adds nothing under concat.
    static std::string fingerprint()
    {
        std::string sql = "select md5(concat(";
        // first keeps the comma out of the front of the argument list.
        bool first = true;
        for (const char *t : {"gminpd", "gminpm", "gminpmemo", "gmdem", "gmdemetc", "gmdemplan",
                              "gmnmsafeagr", "gmnmsafedem"}) {
            sql += std::string(first ? "" : ", ") +
                   "(select string_agg(t::text, ';' order by t::text) from " + t + " t)";
            first = false;
        }
        return db->scalar(sql + "))");
    }

    static DemoServers *servers;
    static DemoLogins *logins;
    static qx::db::PgConn *db;
};
DemoServers *BillingGuard::servers = nullptr;
DemoLogins *BillingGuard::logins = nullptr;
qx::db::PgConn *BillingGuard::db = nullptr;

struct Attack
{
    const char *name;
    const char *user;
    const char *sql;
};

TEST_F(BillingGuard, DirectWritesAreRefused)
{
    // LEESH is bound to S25101; S26001 is another site.
    const Attack attacks[] = {
        {"input amount, view-only", "CHOIMJ",
         "update gminpd set idkumkr = 1 where idscode = 'S25101' and iddate = '20261001'"},
        {"progress rates, view-only", "CHOIMJ",
         "update gminpm set imsn1 = '1' where imscode = 'S25101'"},
        {"input remark, view-only", "CHOIMJ",
         "insert into gminpmemo (member_mid, gimscode, gimsucode, gimdate, gimmemo1) values "
         "('QVDEMO', 'S25101', '##########', '20261201', 'x')"},
        {"billing, view-only", "CHOIMJ",
         "update gmdem set ijkumk = 1 where scode = 'S25101'"},
        {"other works, view-only", "CHOIMJ",
         "insert into gmdemetc (member_mid, gdeyear, gdeseq, gdename) values "
         "('QVDEMO', '2026', 99, 'x')"},
        {"sales plan, view-only", "CHOIMJ", "update gmdemplan set gdpkumk2 = 1"},
        {"indirect-cost contract, view-only", "CHOIMJ",
         "update gmnmsafeagr set nsakumk1 = 1 where nsascode = 'S25101'"},
        {"indirect-cost claims, view-only", "CHOIMJ",
         "delete from gmnmsafedem where nsdscode = 'S25101'"},
        {"input amount of another site", "LEESH",
         "update gminpd set idkumkr = 1 where idscode = 'S26001' and iddate = '20261001'"},
        {"input header of another site", "LEESH",
         "insert into gminpm (immid, imscode, imsucode, imdate) values "
         "('QVDEMO', 'S26001', '##########', '20271201')"},
        {"billing of another site", "LEESH",
         "insert into gmdem (mid, scode, ddate) values ('QVDEMO', 'S26001', '202712')"},
        {"billing of the own site", "LEESH",
         "update gmdem set ijkumk = 1 where scode = 'S25101'"},
        {"other works from a site", "LEESH",
         "delete from gmdemetc where member_mid = 'QVDEMO'"},
        {"sales plan of another site", "LEESH",
         "update gmdemplan set gdpkumk2 = 1 where gdpscode = 'S26001'"},
        {"indirect-cost contract of another site", "LEESH",
         "delete from gmnmsafeagr where nsascode = 'S26001'"},
        {"indirect-cost claims of another site", "LEESH",
         "update gmnmsafedem set nsdkumk1 = 1 where nsdscode = 'S26001'"},
    };
    // One checksum taken before all sixteen writes and one after them cover every case, so a
    // single write that slipped through fails the final comparison.
    const std::string before = fingerprint();
    for (const auto &a : attacks) {
        SCOPED_TRACE(std::string(a.name) + " (" + a.user + "): " + a.sql);
        // No parameters are sent; errorOf reads the structured error (sqlstate and message) that
        // the server attaches to the status.
        grpc::Status st = logins->as(a.user).execute({{a.sql, {}}});
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.error_code(), grpc::StatusCode::PERMISSION_DENIED) << st.error_message();
        // Refused for the menu right or for the other site: either way in Korean.
        const std::string state = errorOf(st).sqlstate();
        // Either code is accepted for every case, so the list does not pin which check refuses a
        // given write.
        EXPECT_TRUE(state == kNoRight || state == "QX021") << state;
        const std::string message = errorOf(st).message();
        // The two phrases are the Korean for "menu" and "other site", one for each refusal code.
        EXPECT_TRUE(message.find("메뉴") != std::string::npos ||
                    message.find("다른 현장") != std::string::npos)
            << message;
    }
    EXPECT_EQ(fingerprint(), before);
}

// With the right, the same kind of write goes through: the refusals above are the rights'.
TEST_F(BillingGuard, HeadOfficeWithTheRightWrites)
{
    // Only GmDem is lifted; the write sets ijkumk to itself, so it goes through without changing
    // the data the other test checksums.
    db->query("update menulimit set mnlimit = '0' where puser_puid = 'CHOIMJ' and mncode = 'GmDem'");
    pb::ExecuteResponse resp;
    ASSERT_TRUE(logins->as("CHOIMJ")
                    .execute({{"update gmdem set ijkumk = ijkumk where scode = 'S25101' and "
                               "ddate = '202610'",
                               {}}},
                             &resp)
                    .ok());
    // The demo data is expected to hold exactly one gmdem row for S25101 in 202610.
    EXPECT_EQ(resp.rows_affected(0), 1);
    // Sets the view-only limit back so that DirectWritesAreRefused still sees CHOIMJ view-only
    // when it runs after this test.
    db->query("update menulimit set mnlimit = '1' where puser_puid = 'CHOIMJ' and mncode = 'GmDem'");
}

} // namespace
