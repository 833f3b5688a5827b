// The subcontract billing is a guarded ledger: its lines (gmbudem), the team's paid amounts
// (gmbuexe) and the billing head (gmbumast), whoever writes them (the billing window by change
// sets, 실행입력's cascades and team transfers by statements): a user with the menus read-only,
// a user bound to another site and a site user in a closed month are refused with a message the
// window can show; the site's own user in an open month and head office in a closed one write.
#include "DemoServers.h"

#include <gtest/gtest.h>

using namespace qx::test;
using pb::RowChange;

namespace {

// Checks that direct writes to the three subcontract billing tables are refused or allowed
// according to menu right, site and month lock, whether they come as statements or as change sets.
// For each table eight cases are built, and each case runs once as an Execute statement; cases
// that change a stored row also run as an ApplyUpdates change set. A case gives the user, add or
// change, the site, the month and the expected outcome: written, refused with a given sqlstate, or
// "hidden", where the call succeeds but touches no row. The superuser connection finds the key of
// a stored row and reads back the written column after each call to compare it with the value sent
// or the value before.
constexpr const char *kOwn = "S25101"; // LEESH's
constexpr const char *kOther = "S26001";
// Dates are yyyymmdd text; the demo closes January to September 2026, so November is open and
// March is closed.
constexpr const char *kOpen = "20261101";
constexpr const char *kClosed = "20260301";

class BuDemGuard : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        db = servers->super().release();
        // CHOIMJ may only read every window that writes these tables.
        db->query("delete from menulimit where puser_puid = 'CHOIMJ' and mncode in "
                  "('GmBuDem', 'BaseGiSubC', 'GmBuCon')");
        db->query("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmBuDem', '1'), "
                  "('QVDEMO', '61', 'CHOIMJ', 'BaseGiSubC', '1'), "
                  "('QVDEMO', '61', 'CHOIMJ', 'GmBuCon', '1')");
        // The menu limits are written before the logins are made.
        logins = new DemoLogins(*servers, {"LEESH", "PARKJS", "CHOIMJ"});
    }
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
DemoServers *BuDemGuard::servers = nullptr;
DemoLogins *BuDemGuard::logins = nullptr;
qx::db::PgConn *BuDemGuard::db = nullptr;

// One of the three tables: its key columns (member, site, month first), the column written and
// the rest of a new row's key.
struct Table
{
    const char *name;
    std::vector<std::string> key;
    const char *column;
    std::vector<std::string> newKeyTail;
};

// An inserted row takes kDemo, the site and the month for its first three key columns, then
// newKeyTail fills the other four in key order: Q999, Q9, Q999, #.
const Table kBilling{"gmbudem",
                     {"member_mid", "bdscode", "bddate", "bdccode", "bdsucode1", "bdsucode2",
                      "bdsucode3"},
                     "bdkumk",
                     {"Q999", "Q9", "Q999", "#"}};
const Table kExecution{"gmbuexe",
                       {"member_mid", "bescode", "bedate", "beccode", "bebcode"},
                       "beupr",
                       {"Q999", "Q99"}};
// bmmaster is a text column, so the test writes text to it; the other two tables take numbers.
const Table kHead{"gmbumast", {"member_mid", "bmscode", "bmdate", "bmccode"}, "bmmaster", {"Q999"}};

struct Write
{
    const char *name;
    const char *user;
    const Table *table;
    bool insert;
    const char *site, *month;
    const char *sqlstate; // "" = written; "hidden" = out of the user's sight, nothing written
};

// Builds a filter with one numbered parameter per key column in key order, e.g. for kHead " where
// member_mid = $1 and bmscode = $2 and bmdate = $3 and bmccode = $4"; the key vector passed with
// it must follow the same order.
std::string whereOf(const Table &t)
{
    std::string w = " where ";
    for (size_t i = 0; i < t.key.size(); ++i)
        w += (i ? " and " : "") + t.key[i] + " = $" + std::to_string(i + 1);
    return w;
}

TEST_F(BuDemGuard, DirectWritesOfTheBilling)
{
    // 24 cases, the same eight for each table in turn.
    std::vector<Write> cases;
    for (const Table *t : {&kBilling, &kExecution, &kHead}) {
        const std::vector<Write> perTable = {
            {"read-only user changes a row", "CHOIMJ", t, false, kOwn, kOpen, "QX031"},
            {"read-only user adds a row", "CHOIMJ", t, true, kOwn, kOpen, "QX031"},
            {"site user adds a row of another site", "LEESH", t, true, kOther, kOpen, "QX021"},
            {"site user changes a row of another site", "LEESH", t, false, kOther, kOpen,
             "hidden"},
            {"site user changes a row of a closed month", "LEESH", t, false, kOwn, kClosed,
             "QX022"},
            {"site user adds a row to a closed month", "LEESH", t, true, kOwn, kClosed, "QX022"},
            {"site user, own site, open month", "LEESH", t, false, kOwn, kOpen, ""},
            {"head office, closed month", "PARKJS", t, false, kOther, kClosed, ""},
        };
        cases.insert(cases.end(), perTable.begin(), perTable.end());
    }
    // A single counter shared across all cases gives each write a distinct value, so a write that
    // succeeds always changes the stored text: the first gmbudem case sends "9001", and the
    // gmbumast cases send "담당17" to "담당24".
    int n = 0;
    for (const Write &w : cases) {
        const Table &t = *w.table;
        const bool text = std::string(t.column) == "bmmaster";
        const std::string value = text ? "담당" + std::to_string(++n) : std::to_string(9000 + ++n);
        // The key: a stored row of the site and month, or a new one.
        std::vector<std::string> key = {kDemo, w.site, w.month};
        if (w.insert) {
            key.insert(key.end(), t.newKeyTail.begin(), t.newKeyTail.end());
        } else {
            std::string cols;
            // The remaining key columns are joined with '|' into one scalar, e.g. for gmbuexe
            // "beccode || '|' || bebcode", and split back below; this relies on no key value
            // containing '|'.
            for (size_t i = 3; i < t.key.size(); ++i)
                cols += (i > 3 ? " || '|' || " : "") + t.key[i];
            const std::string found =
                db->scalar("select " + cols + " from " + t.name + " where " + t.key[0] +
                               " = $1 and " + t.key[1] + " = $2 and " + t.key[2] +
                               " = $3 order by 1 limit 1",
                           {kDemo, w.site, w.month});
            // A case for a site and month with no stored row fails here before anything is sent.
            ASSERT_FALSE(found.empty()) << "no " << t.name << " row at " << w.site << " "
                                        << w.month;
            // Each pass takes the text up to the next '|'; the last column has none, so it takes
            // the rest, and the loop ends before from is used again.
            size_t from = 0;
            for (size_t i = 3; i < t.key.size(); ++i) {
                const size_t bar = found.find('|', from);
                key.push_back(found.substr(from, bar == std::string::npos ? std::string::npos
                                                                          : bar - from));
                from = bar + 1;
            }
        }
        const std::string where = whereOf(t);
        // Reads the written column of the rows matching the full key, joined by commas, or "" when
        // no row matches.
        auto stored = [&] {
            return db->scalar("select coalesce(string_agg(" + std::string(t.column) +
                                  "::text, ','), '') from " + t.name + where,
                              key);
        };
        // affected is -1 when the call failed or returned no row counts; only the "hidden" branch
        // looks at it.
        auto check = [&](const grpc::Status &st, long affected, const std::string &expected,
                         const std::string &before) {
            const std::string state = w.sqlstate;
            if (state.empty()) {
                ASSERT_TRUE(st.ok()) << errorOf(st).message();
                EXPECT_EQ(stored(), expected);
            } else if (state == "hidden") {
                // A row of another site is out of the site user's sight, so the update succeeds
                // but matches no row.
                ASSERT_TRUE(st.ok()) << errorOf(st).message();
                EXPECT_EQ(affected, 0);
                EXPECT_EQ(stored(), before);
            } else {
                ASSERT_FALSE(st.ok());
                EXPECT_EQ(st.error_code(), grpc::StatusCode::PERMISSION_DENIED);
                EXPECT_EQ(errorOf(st).sqlstate(), state) << errorOf(st).message();
                EXPECT_FALSE(errorOf(st).message().empty());
                EXPECT_EQ(stored(), before);
            }
        };
        // By a statement (the cascades and team transfers of 실행입력 write so).
        {
            SCOPED_TRACE(std::string(t.name) + ": " + w.name + " / Execute");
            const std::string before = stored();
            std::vector<pb::Value> params;
            for (const auto &k : key)
                params.push_back(qx::test::text(k));
            std::string sql;
            // Key values go as parameters and the value as a quoted literal, e.g. "insert into
            // gmbumast (member_mid, bmscode, bmdate, bmccode, bmmaster) values ($1, $2, $3, $4,
            // '담당n')".
            if (w.insert) {
                std::string cols, marks;
                for (size_t i = 0; i < t.key.size(); ++i) {
                    cols += t.key[i] + ", ";
                    marks += "$" + std::to_string(i + 1) + ", ";
                }
                sql = std::string("insert into ") + t.name + " (" + cols + t.column +
                      ") values (" + marks + "'" + value + "')";
            } else {
                sql = std::string("update ") + t.name + " set " + t.column + " = '" + value +
                      "'" + where;
            }
            pb::ExecuteResponse resp;
            const grpc::Status st = logins->as(w.user).execute({{sql, params}}, &resp);
            check(st, st.ok() && resp.rows_affected_size() ? resp.rows_affected(0) : -1, value,
                  before);
            // A successful insert is removed with the superuser connection so that its key leaves
            // no row behind.
            if (w.insert && std::string(w.sqlstate).empty())
                db->query(std::string("delete from ") + t.name + where, key);
        }
        // By a change set, as the billing window sends it.
        if (!w.insert) {
            SCOPED_TRACE(std::string(t.name) + ": " + w.name + " / ApplyUpdates");
            const std::string before = stored();
            // Appending "1" (e.g. "9001" becomes "90011") makes the change set's value differ from
            // the one the Execute step may just have written.
            const std::string changed = value + "1";
            pb::ApplyUpdatesRequest req;
            req.set_provider("dstpGmBuDem");
            req.set_table(t.name);
            for (const auto &k : t.key)
                req.add_key_columns(k);
            auto *c = req.add_changes();
            c->set_kind(RowChange::MODIFY);
            for (size_t i = 0; i < t.key.size(); ++i)
                *c->add_original() = field(t.key[i], qx::test::text(key[i]));
            *c->add_current() = field(t.column, qx::test::text(changed));
            pb::ApplyUpdatesResponse resp;
            const grpc::Status st = logins->as(w.user).apply(req, &resp);
            // The call itself must succeed; a refusal is reported per row in results, not in the
            // status.
            ASSERT_TRUE(st.ok()) << errorOf(st).message();
            ASSERT_EQ(resp.results_size(), 1);
            const auto &r = resp.results(0);
            const std::string state = w.sqlstate;
            if (state.empty()) {
                EXPECT_TRUE(r.ok()) << r.error().message();
                EXPECT_EQ(stored(), changed);
            } else {
                EXPECT_FALSE(r.ok());
                // A hidden row has no fixed sqlstate to compare; the check is only that the row
                // failed and nothing changed.
                if (state != "hidden") {
                    EXPECT_EQ(r.error().sqlstate(), state) << r.error().message();
                }
                EXPECT_EQ(stored(), before);
            }
        }
    }
}

} // namespace
