// The labour cover sheet is a guarded ledger: whatever client writes its lines or its memo row,
// by a statement or by a change set as the window does, a user with the menu read-only, a user
// bound to another site and a site user in a closed month are refused, with a message the
// window can show; the site's own user in an open month and head office in a closed one write.
#include "DemoServers.h"

#include <gtest/gtest.h>

using namespace qx::test;
using pb::RowChange;

namespace {

// The site the site user is bound to; cases aimed at kOther test a site that user may neither
// write nor, for stored rows, even see.
constexpr const char *kOwn = "S25101"; // LEESH's
constexpr const char *kOther = "S26001";
// kOpen is a month open for writing and kClosed one the server treats as closed, as the QX022
// cases expect; head office still writes into kClosed.
constexpr const char *kOpen = "20261101";
constexpr const char *kClosed = "20260301";

// Servers, the superuser connection and the sessions are built once for the suite, so every case
// runs against the same data and menu limits.
class NoimDemGuard : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        // The superuser connection is released from its owner so the fixture holds it for the
        // whole suite and deletes it in teardown.
        db = servers->super().release();
        // CHOIMJ may only read the cover sheet and the two windows that also write its tables.
        db->query("update menulimit set mnlimit = '1' where puser_puid = 'CHOIMJ' and mncode in "
                  "('GmNoimDem', 'GmNoimExe', 'GmNoimPlan')");
        // Sessions for the three users; each case picks one through logins->as by its user name.
        logins = new DemoLogins(*servers, {"LEESH", "PARKJS", "CHOIMJ"});
    }
    static void TearDownTestSuite()
    {
        // Sessions go first, then the superuser connection, then the servers they all talk to.
        delete logins;
        delete db;
        delete servers;
    }

    static DemoServers *servers;
    static DemoLogins *logins;
    static qx::db::PgConn *db;
};
DemoServers *NoimDemGuard::servers = nullptr;
DemoLogins *NoimDemGuard::logins = nullptr;
qx::db::PgConn *NoimDemGuard::db = nullptr;

// One case: who writes, into which of the two tables, whether a new line or a change of a stored
// row, at which site and month, and the outcome expected.
struct Write
{
    const char *name;
    const char *user;
    const char *table; // gmnoimdem or gmnoimmeno
    bool insert;       // a new line, or a change of the stored one
    const char *site, *month;
    const char *sqlstate; // "" = written; "hidden" = out of the user's sight, nothing written
};

// Builds the key that picks one row, in the order the where clauses bind it as $1 to $5. A new
// line gets code Q99999 so it does not meet the stored C00100 line that the change cases modify;
// the memo row is keyed by member, site and month only.
std::vector<pb::FieldValue> keyOf(const Write &w)
{
    if (std::string(w.table) == "gmnoimdem")
        return {field("member_mid", text(kDemo)), field("ndscode", text(w.site)),
                field("nddate", text(w.month)), field("ndbcode", text(w.insert ? "Q99999" : "C00100")),
                field("ndccode", text("#"))};
    // The memo table has no line codes: one row per member, site and month.
    return {field("member_mid", text(kDemo)), field("nmscode", text(w.site)),
            field("nmdate", text(w.month))};
}

TEST_F(NoimDemGuard, DirectWritesOfTheCoverSheet)
{
    const Write cases[] = {
        {"read-only user changes a line", "CHOIMJ", "gmnoimdem", false, kOwn, kOpen, "QX031"},
        {"read-only user adds a line", "CHOIMJ", "gmnoimdem", true, kOwn, kOpen, "QX031"},
        {"read-only user changes the rate", "CHOIMJ", "gmnoimmeno", false, kOwn, kOpen, "QX031"},
        {"site user adds a line of another site", "LEESH", "gmnoimdem", true, kOther, kOpen,
         "QX021"},
        {"site user changes a line of another site", "LEESH", "gmnoimdem", false, kOther, kOpen,
         "hidden"},
        {"site user changes another site's rate", "LEESH", "gmnoimmeno", false, kOther, kOpen,
         "hidden"},
        {"site user changes a line of a closed month", "LEESH", "gmnoimdem", false, kOwn, kClosed,
         "QX022"},
        {"site user adds a line to a closed month", "LEESH", "gmnoimdem", true, kOwn, kClosed,
         "QX022"},
        {"site user changes the rate of a closed month", "LEESH", "gmnoimmeno", false, kOwn,
         kClosed, "QX022"},
        {"site user, own site, open month", "LEESH", "gmnoimdem", false, kOwn, kOpen, ""},
        {"head office, closed month", "PARKJS", "gmnoimdem", false, kOther, kClosed, ""},
        {"head office adds a line to a closed month", "PARKJS", "gmnoimdem", true, kOwn, kClosed,
         ""},
    };
    // Numbers the cases so each writes its own amount: the first writes 7001, the tenth 7010, and
    // a stored value equal to amount proves this case's write landed.
    int n = 0;
    for (const Write &w : cases) {
        const bool line = std::string(w.table) == "gmnoimdem";
        const std::string amount = std::to_string(7000 + ++n);
        // The placeholders follow keyOf, so the same key vector binds both the check query and the
        // statement under test.
        const std::string where =
            line ? " where member_mid = $1 and ndscode = $2 and nddate = $3 and ndbcode = $4 and "
                   "ndccode = $5"
                 : " where member_mid = $1 and nmscode = $2 and nmdate = $3";
        // Lines carry an amount, the memo row a rate; either column receives the case's number.
        const std::string column = line ? "ndkumk" : "nmrate";
        std::vector<std::string> key;
        for (const auto &f : keyOf(w))
            key.push_back(f.value().text());
        // Reads the column of every row the key matches as one comma-joined string, empty when no
        // row matches, so a refused insert leaves "" and a refused change leaves the earlier
        // value.
        auto stored = [&] {
            return db->scalar("select coalesce(string_agg(" + column + "::text, ','), '') from " +
                                  w.table + where,
                              key);
        };
        // By a statement.
        {
            SCOPED_TRACE(std::string(w.name) + " / Execute");
            const std::string before = stored();
            std::string sql;
            std::vector<pb::Value> params;
            for (const auto &k : key)
                params.push_back(text(k));
            // Only lines are inserted; every insert case in the table names gmnoimdem.
            if (w.insert)
                sql = "insert into gmnoimdem (member_mid, ndscode, nddate, ndbcode, ndccode, "
                      "ndkumk) values ($1, $2, $3, $4, $5, " + amount + ")";
            else
                sql = std::string("update ") + w.table + " set " + column + " = " + amount + where;
            pb::ExecuteResponse resp;
            const grpc::Status st = logins->as(w.user).execute({{sql, params}}, &resp);
            const std::string state = w.sqlstate;
            // An empty sqlstate means the write must succeed and leave exactly the new amount.
            if (state.empty()) {
                ASSERT_TRUE(st.ok()) << errorOf(st).message();
                EXPECT_EQ(stored(), amount);
            } else if (state == "hidden") {
                ASSERT_TRUE(st.ok()) << errorOf(st).message();
                EXPECT_EQ(resp.rows_affected(0), 0);
                EXPECT_EQ(stored(), before);
            } else {
                ASSERT_FALSE(st.ok());
                EXPECT_EQ(st.error_code(), grpc::StatusCode::PERMISSION_DENIED);
                EXPECT_EQ(errorOf(st).sqlstate(), state) << errorOf(st).message();
                EXPECT_FALSE(errorOf(st).message().empty());
                EXPECT_EQ(stored(), before);
            }
            // The inserted line is removed again so the change-set pass can insert the same key
            // afresh and later cases meet the stored data only.
            if (w.insert && state.empty())
                db->query("delete from gmnoimdem" + where, key);
        }
        // By a change set, as the window sends it.
        {
            SCOPED_TRACE(std::string(w.name) + " / ApplyUpdates");
            const std::string before = stored();
            // The change set is shaped as the window sends it: its provider, the table and the key
            // columns that locate the row.
            pb::ApplyUpdatesRequest req;
            req.set_provider(line ? "dstpGmNoimDem1" : "dstpGmNoimMemo1");
            req.set_table(w.table);
            for (const auto &f : keyOf(w))
                req.add_key_columns(f.column());
            auto *c = req.add_changes();
            // An insert carries the key fields and the amount as current values.
            if (w.insert) {
                c->set_kind(RowChange::INSERT);
                for (const auto &f : keyOf(w))
                    *c->add_current() = f;
                *c->add_current() = field(column, text(amount));
            } else {
                // A change names the row by its original key and sets only the column; appending
                // "1" makes it differ from what the statement pass stored, case ten writing 70101
                // after 7010, so a successful apply is visible.
                c->set_kind(RowChange::MODIFY);
                for (const auto &f : keyOf(w))
                    *c->add_original() = f;
                *c->add_current() = field(column, text(amount + "1"));
            }
            pb::ApplyUpdatesResponse resp;
            const grpc::Status st = logins->as(w.user).apply(req, &resp);
            // Refusals come back per change in the results, not as a failed call, so the call must
            // succeed either way.
            ASSERT_TRUE(st.ok()) << errorOf(st).message();
            ASSERT_EQ(resp.results_size(), 1);
            const auto &r = resp.results(0);
            const std::string state = w.sqlstate;
            if (state.empty()) {
                EXPECT_TRUE(r.ok()) << r.error().message();
                EXPECT_EQ(stored(), w.insert ? amount : amount + "1");
            } else {
                EXPECT_FALSE(r.ok());
                // A hidden row fails without a checked sqlstate, since nothing in sight matches
                // the key.
                if (state != "hidden") {
                    EXPECT_EQ(r.error().sqlstate(), state) << r.error().message();
                }
                EXPECT_EQ(stored(), before);
            }
            // Same cleanup as after the statement pass, keeping the next case's data unchanged.
            if (w.insert && state.empty())
                db->query("delete from gmnoimdem" + where, key);
        }
    }
}

} // namespace
