// The lodging costs and the bank-transfer list are guarded ledgers, and the lodging master a
// per-site table: whatever client writes them, by a statement or by a change set as the windows
// do, a user with the menu read-only, a user bound to another site and a site user in a closed
// month are refused with a message the window can show; the site's own user in an open month
// and head office in a closed one write.
#include "DemoServers.h"

#include <gtest/gtest.h>

using namespace qx::test;
using pb::RowChange;

namespace {

// The fixture rows are keyed by these codes; the cases expect a site user to be refused with QX022
// in kClosed and allowed to write in kOpen.
constexpr const char *kOwn = "S25101"; // LEESH's
constexpr const char *kOther = "S26001";
constexpr const char *kOpen = "20261101";
constexpr const char *kClosed = "20260301";

// Each test shares one set of servers, one superuser connection and one login per user; db works
// outside the guard, seeding rows and reading back what a guarded write left.
class LodgingGuard : public ::testing::Test
{
protected:
    // Runs once per suite. It inserts four transfer lines, one for each site and month, all with
    // gpgubn '6', gpseq 900001 and amount 1000, so that keyOf finds a stored row for every
    // kPayment case.
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        db = servers->super().release();
        // CHOIMJ may only read the lodging windows.
        db->query("update menulimit set mnlimit = '1' where puser_puid = 'CHOIMJ' and mncode in "
                  "('GmWorkRoom', 'GmPay', 'BaseRoom')");
        // A transfer line of each site and month the cases change.
        for (const char *site : {kOwn, kOther})
            for (const char *month : {kOpen, kClosed})
                db->query("insert into gmpayment (member_mid, gpdate, gpscode, gpgubn, gpseq, "
                          "gpcode, gpname, gpkumk) values ('QVDEMO', $1, $2, '6', 900001, "
                          "'C001', 'fixture', 1000)",
                          {month, site});
        logins = new DemoLogins(*servers, {"LEESH", "PARKJS", "CHOIMJ"});
    }
    // Deletes in the reverse order of creation, because logins was built from *servers.
    static void TearDownTestSuite()
    {
        delete logins;
        delete db;
        delete servers;
    }

    static DemoServers *servers;
    static DemoLogins *logins;
    static qx::db::PgConn *db;
};
DemoServers *LodgingGuard::servers = nullptr;
DemoLogins *LodgingGuard::logins = nullptr;
qx::db::PgConn *LodgingGuard::db = nullptr;

// One guarded table as both clients address it: keys lists the key columns in the order keyOf
// returns their values, and amount is the only column a case changes.
struct Table
{
    const char *name;
    const char *provider;
    const char *amount; // the column a case changes
    std::vector<const char *> keys;
};

const Table kWorkRoom{"gmworkroom", "dstpGmWorkRoom", "rpay2",
                      {"member_mid", "rscode", "rdate", "rrcode", "rsucode", "rccode"}};
const Table kPayment{"gmpayment", "dstpGmPay2", "gpkumk",
                     {"member_mid", "gpscode", "gpdate", "gpgubn", "gpseq"}};
// The lodging master has no month in its key, so its cases pass an empty month.
const Table kRoom{"roomadmin", "dstpGmRoom", "rpay2", {"member_mid", "rscode", "rrcode"}};

// One case. The sqlstate field picks the expectation: empty means the write lands, "hidden" means
// the call succeeds but changes nothing, and any other value is the SQLSTATE of the refusal.
struct Write
{
    const char *name;
    const char *user;
    const Table *table;
    const char *site, *month;
    const char *sqlstate; // "" = written; "hidden" = out of the user's sight, nothing written
};

// The key of the stored row a case changes.
std::vector<std::string> keyOf(const Write &w)
{
    // Copied into a std::string so that the comparisons with kOwn compare text rather than
    // pointers.
    const std::string site = w.site;
    // Lodging-month rows of kOwn have room R001 and those of kOther S001. The last two key values
    // are the same fixed fillers for every case.
    if (w.table == &kWorkRoom)
        return {"QVDEMO", site, w.month, site == kOwn ? "R001" : "S001", "##########", "####"};
    // Matches the transfer lines inserted in SetUpTestSuite.
    if (w.table == &kPayment)
        return {"QVDEMO", site, w.month, "6", "900001"};
    return {"QVDEMO", site, site == kOwn ? "R001" : "S001"};
}

TEST_F(LodgingGuard, DirectWritesOfTheLodgingTables)
{
    const Write cases[] = {
        {"read-only user changes a lodging month", "CHOIMJ", &kWorkRoom, kOwn, kOpen, "QX031"},
        {"read-only user changes a transfer", "CHOIMJ", &kPayment, kOwn, kOpen, "QX031"},
        {"read-only user changes a lodging", "CHOIMJ", &kRoom, kOwn, "", "QX031"},
        {"site user changes another site's lodging month", "LEESH", &kWorkRoom, kOther, kOpen,
         "hidden"},
        {"site user changes another site's transfer", "LEESH", &kPayment, kOther, kOpen, "hidden"},
        {"site user changes another site's lodging", "LEESH", &kRoom, kOther, "", "hidden"},
        {"site user changes a closed lodging month", "LEESH", &kWorkRoom, kOwn, kClosed, "QX022"},
        {"site user changes a transfer of a closed month", "LEESH", &kPayment, kOwn, kClosed,
         "QX022"},
        {"site user, own lodging month, open month", "LEESH", &kWorkRoom, kOwn, kOpen, ""},
        {"site user, own transfer, open month", "LEESH", &kPayment, kOwn, kOpen, ""},
        {"site user, own lodging", "LEESH", &kRoom, kOwn, "", ""},
        {"head office, closed lodging month", "PARKJS", &kWorkRoom, kOther, kClosed, ""},
        {"head office, transfer of a closed month", "PARKJS", &kPayment, kOwn, kClosed, ""},
    };
    // Gives each case its own amount (7001, 7002, …), so a stored value can only equal what this
    // case wrote.
    int n = 0;
    for (const Write &w : cases) {
        const Table &t = *w.table;
        const std::vector<std::string> key = keyOf(w);
        // Every key value is bound as text, so gpseq is cast. For kRoom this yields " where
        // member_mid = $1 and rscode = $2 and rrcode = $3".
        std::string where = " where ";
        for (size_t i = 0; i < t.keys.size(); ++i)
            where += std::string(i ? " and " : "") + t.keys[i] + " = $" + std::to_string(i + 1) +
                     (std::string(t.keys[i]) == "gpseq" ? "::integer" : "");
        // Joins the amount of every matching row with commas and returns "" when no row matches,
        // so an extra match would show up as "7001,7001".
        auto stored = [&] {
            return db->scalar(std::string("select coalesce(string_agg(") + t.amount +
                                  "::text, ','), '') from " + t.name + where,
                              key);
        };
        // Without this check, a missing row would look the same as a refused write that left the
        // row unchanged.
        ASSERT_FALSE(stored().empty()) << w.name << ": the fixture row is missing";
        const std::string amount = std::to_string(7000 + ++n);
        // By a statement.
        {
            SCOPED_TRACE(std::string(w.name) + " / Execute");
            // Read again for each path, because the Execute path may already have changed the
            // amount.
            const std::string before = stored();
            std::vector<pb::Value> params;
            for (const auto &k : key)
                params.push_back(text(k));
            pb::ExecuteResponse resp;
            const grpc::Status st = logins->as(w.user).execute(
                {{std::string("update ") + t.name + " set " + t.amount + " = " + amount + where,
                  params}},
                &resp);
            const std::string state = w.sqlstate;
            if (state.empty()) {
                ASSERT_TRUE(st.ok()) << errorOf(st).message();
                EXPECT_EQ(stored(), amount);
            } else if (state == "hidden") {
                ASSERT_TRUE(st.ok()) << errorOf(st).message();
                EXPECT_EQ(resp.rows_affected(0), 0);
                EXPECT_EQ(stored(), before);
            } else {
                // A refusal must carry PERMISSION_DENIED, the case's SQLSTATE and a non-empty
                // message for the window.
                ASSERT_FALSE(st.ok());
                EXPECT_EQ(st.error_code(), grpc::StatusCode::PERMISSION_DENIED);
                EXPECT_EQ(errorOf(st).sqlstate(), state) << errorOf(st).message();
                EXPECT_FALSE(errorOf(st).message().empty());
                EXPECT_EQ(stored(), before);
            }
        }
        // By a change set, as the windows send it.
        {
            SCOPED_TRACE(std::string(w.name) + " / ApplyUpdates");
            const std::string before = stored();
            // Sends one MODIFY change that names the row by its original key values and sets the
            // amount to amount + "1" (70011 for the first case). The value differs from the
            // Execute write, so a match proves this path wrote.
            pb::ApplyUpdatesRequest req;
            req.set_provider(t.provider);
            req.set_table(t.name);
            for (const char *k : t.keys)
                req.add_key_columns(k);
            auto *c = req.add_changes();
            c->set_kind(RowChange::MODIFY);
            for (size_t i = 0; i < t.keys.size(); ++i)
                *c->add_original() = field(t.keys[i], text(key[i]));
            *c->add_current() = field(t.amount, text(amount + "1"));
            pb::ApplyUpdatesResponse resp;
            const grpc::Status st = logins->as(w.user).apply(req, &resp);
            // The call as a whole succeeds even when the row is refused; the outcome is reported
            // per change in results.
            ASSERT_TRUE(st.ok()) << errorOf(st).message();
            ASSERT_EQ(resp.results_size(), 1);
            const auto &r = resp.results(0);
            const std::string state = w.sqlstate;
            if (state.empty()) {
                EXPECT_TRUE(r.ok()) << r.error().message();
                EXPECT_EQ(stored(), amount + "1");
            } else {
                EXPECT_FALSE(r.ok());
                // A hidden row only has to fail; its SQLSTATE is not checked.
                if (state != "hidden") {
                    EXPECT_EQ(r.error().sqlstate(), state) << r.error().message();
                }
                EXPECT_EQ(stored(), before);
            }
        }
    }
}

// The cash-book payments the lodging window generates are held by the cash book's own lock.
TEST_F(LodgingGuard, GeneratedPaymentsIntoAClosedCashBookMonthAreRefused)
{
    // Inserts a cash-book line dated 20260320 at LEESH's own site, so only the month's lock can
    // refuse it.
    pb::ExecuteResponse resp;
    const grpc::Status st = logins->as("LEESH").execute(
        {{"insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkjukyo, dkseq, dkiacode, "
          "dksang, dkgubun, dkoutpt) values ('QVDEMO', 'S25101', '##########', '20260320', "
          "'월세', 990, '501', 'x', '0', 1)",
          {}}},
        &resp);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(errorOf(st).sqlstate(), "QX022") << errorOf(st).message();
    // Checked through the superuser connection, which would see the line if it had been written.
    EXPECT_EQ(db->scalar("select count(*) from gmdkumk where dkscode = 'S25101' and dkseq = 990"),
              "0");
}

} // namespace
