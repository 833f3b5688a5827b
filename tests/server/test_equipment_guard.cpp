// The equipment and outsourcing contracts and their monthly claim lines are guarded like every
// other ledger: whatever client writes them, by a statement or by a change set as the windows
// do, a user whose items are read-only and a user bound to another site are refused with a
// message the window can show, while the site's own user and head office write. A contract
// whose claim lines carry amounts can be neither deleted nor re-keyed, so that the claim
// window never takes its claims for orphans; the payment schedule written for "every site" by
// a site-bound user reaches that user's site only.
#include "DemoServers.h"

#include <gtest/gtest.h>

using namespace qx::test;
using pb::RowChange;

namespace {

constexpr const char *kOwn = "S25101"; // LEESH's
constexpr const char *kOther = "S26001";
constexpr const char *kMonth = "20261101";

class EquipmentGuard : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        db = servers->super().release();
        // CHOIMJ may only read the contracts, the claims and both statements that edit them.
        db->query("delete from menulimit where puser_puid = 'CHOIMJ' and mncode in "
                  "('GMJangAgr', 'GMJangDem', 'GMJang1', 'GMJang2')");
        for (const char *item : {"GMJangAgr", "GMJangDem", "GMJang1", "GMJang2"})
            db->query("insert into menulimit (puser_member_mid, puser_program_prgcode, "
                      "puser_puid, mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', $1, '1')",
                      {item});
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
DemoServers *EquipmentGuard::servers = nullptr;
DemoLogins *EquipmentGuard::logins = nullptr;
qx::db::PgConn *EquipmentGuard::db = nullptr;

struct Write
{
    const char *name;
    const char *user;
    bool claim;  // a claim line (gmjangdem) or a contract (gmjangagr)
    bool insert; // a new row, or a change of the stored one
    const char *site;
    const char *sqlstate; // "" = written; "hidden" = out of the user's sight, nothing written
};

std::vector<std::pair<std::string, std::string>> keyOf(const Write &w)
{
    const std::string work = w.insert ? "신규 장비" : "지게차 임대";
    if (w.claim)
        return {{"jdmid", kDemo}, {"jdddate", kMonth}, {"jdscode", w.site}, {"jdgubn", "1"},
                {"jdccode", "E003"}, {"jdgong", work}};
    return {{"jamid", kDemo}, {"jascode", w.site}, {"jagubn", "1"}, {"jaccode", "E003"},
            {"jagong", work}};
}

TEST_F(EquipmentGuard, DirectWritesOfContractsAndClaims)
{
    const Write cases[] = {
        {"read-only user changes a claim line", "CHOIMJ", true, false, kOwn, "QX031"},
        {"read-only user adds a claim line", "CHOIMJ", true, true, kOwn, "QX031"},
        {"read-only user changes a contract", "CHOIMJ", false, false, kOwn, "QX031"},
        {"read-only user adds a contract", "CHOIMJ", false, true, kOwn, "QX031"},
        {"site user adds a claim line of another site", "LEESH", true, true, kOther, "QX021"},
        {"site user changes a claim line of another site", "LEESH", true, false, kOther,
         "hidden"},
        {"site user adds a contract of another site", "LEESH", false, true, kOther, "QX021"},
        {"site user changes a contract of another site", "LEESH", false, false, kOther,
         "hidden"},
        {"site user, own claim line", "LEESH", true, false, kOwn, ""},
        {"site user, own contract", "LEESH", false, false, kOwn, ""},
        {"head office, a claim line of any site", "PARKJS", true, false, kOther, ""},
        {"head office adds a contract", "PARKJS", false, true, kOther, ""},
    };
    int n = 0;
    for (const Write &w : cases) {
        const std::string table = w.claim ? "gmjangdem" : "gmjangagr";
        const std::string column = w.claim ? "jddemkumk" : "jakumk";
        const std::string amount = std::to_string(7000 + ++n);
        std::vector<std::string> key;
        std::string where = " where ";
        std::string names, places;
        int i = 0;
        for (const auto &[c, v] : keyOf(w)) {
            key.push_back(v);
            ++i;
            where += (i > 1 ? " and " : "") + c + " = $" + std::to_string(i);
            names += (i > 1 ? ", " : "") + c;
            places += (i > 1 ? ", $" : "$") + std::to_string(i);
        }
        auto stored = [&] {
            return db->scalar("select coalesce(string_agg(" + column + "::text, ','), '') from " +
                                  table + where,
                              key);
        };
        auto check = [&](const grpc::Status &st, long affected, const std::string &expected,
                         const std::string &before) {
            const std::string state = w.sqlstate;
            if (state.empty()) {
                ASSERT_TRUE(st.ok()) << errorOf(st).message();
                EXPECT_EQ(stored(), expected);
            } else if (state == "hidden") {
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
        // By a statement.
        {
            SCOPED_TRACE(std::string(w.name) + " / Execute");
            const std::string before = stored();
            std::vector<pb::Value> params;
            for (const auto &k : key)
                params.push_back(text(k));
            const std::string sql =
                w.insert ? "insert into " + table + " (" + names + ", " + column + ") values (" +
                               places + ", " + amount + ")"
                         : "update " + table + " set " + column + " = " + amount + where;
            pb::ExecuteResponse resp;
            const grpc::Status st = logins->as(w.user).execute({{sql, params}}, &resp);
            check(st, st.ok() ? resp.rows_affected(0) : -1, amount, before);
            if (w.insert && st.ok())
                db->query("delete from " + table + where, key);
        }
        // By a change set, as the windows send it.
        {
            SCOPED_TRACE(std::string(w.name) + " / ApplyUpdates");
            const std::string before = stored();
            pb::ApplyUpdatesRequest req;
            req.set_provider(w.claim ? "dstpGmJangDem" : "dstpGmjangagr");
            req.set_table(table);
            for (const auto &kv : keyOf(w))
                req.add_key_columns(kv.first);
            auto *c = req.add_changes();
            c->set_kind(w.insert ? RowChange::INSERT : RowChange::MODIFY);
            for (const auto &[col, v] : keyOf(w))
                *(w.insert ? c->add_current() : c->add_original()) = field(col, text(v));
            *c->add_current() = field(column, text(amount + "1"));
            pb::ApplyUpdatesResponse resp;
            const grpc::Status st = logins->as(w.user).apply(req, &resp);
            ASSERT_TRUE(st.ok()) << errorOf(st).message();
            ASSERT_EQ(resp.results_size(), 1);
            const auto &r = resp.results(0);
            const std::string state = w.sqlstate;
            if (state.empty()) {
                EXPECT_TRUE(r.ok()) << r.error().message();
                EXPECT_EQ(stored(), amount + "1");
            } else {
                EXPECT_FALSE(r.ok());
                if (state != "hidden")
                    EXPECT_EQ(r.error().sqlstate(), state) << r.error().message();
                EXPECT_EQ(stored(), before);
            }
            if (w.insert && r.ok())
                db->query("delete from " + table + where, key);
        }
    }
}

// "적용/조회" writes the month's schedule into the lines of every site; sent by a site-bound
// user, it reaches the lines of that user's site and no other.
TEST_F(EquipmentGuard, ScheduleOfASiteUserStaysOnTheSite)
{
    const int own = std::stoi(db->scalar(
        "select count(*) from gmjangdem where jdmid = 'QVDEMO' and jdddate = $1 and jdscode = $2",
        {kMonth, kOwn}));
    ASSERT_GT(own, 0);
    ASSERT_GT(std::stoi(db->scalar("select count(*) from gmjangdem where jdmid = 'QVDEMO' and "
                                   "jdddate = $1 and jdscode <> $2",
                                   {kMonth, kOwn})),
              0);
    pb::ExecuteResponse resp;
    const grpc::Status st = logins->as("LEESH").execute(
        {{"update gmjangdem set jddate9 = '20261128', jdgubn9 = '0' where jdmid = $1 and "
          "jdddate = $2",
          {text(kDemo), text(kMonth)}}},
        &resp);
    ASSERT_TRUE(st.ok()) << errorOf(st).message();
    EXPECT_EQ(resp.rows_affected(0), own);
    EXPECT_EQ(db->scalar("select count(*) from gmjangdem where jddate9 = '20261128' and "
                         "jdscode <> $1",
                         {kOwn}),
              "0");
    db->query("update gmjangdem set jddate9 = null, jdgubn9 = null where jddate9 = '20261128'");
}

// A contract with claimed amounts keeps its key, whoever sends the change; one whose claim
// lines are still empty goes.
TEST_F(EquipmentGuard, ContractWithClaimsKeepsItsKey)
{
    const std::vector<std::string> key{kDemo, kOwn, "1", "E003", "지게차 임대"};
    const std::string where =
        " where jamid = $1 and jascode = $2 and jagubn = $3 and jaccode = $4 and jagong = $5";
    ASSERT_EQ(db->scalar("select count(*) from gmjangagr" + where, key), "1");
    std::vector<pb::Value> params;
    for (const auto &k : key)
        params.push_back(text(k));
    for (const std::string sql :
         {"delete from gmjangagr" + where, "update gmjangagr set jaccode = 'E002'" + where,
          "update gmjangagr set jagong = '지게차 임대 (변경)'" + where}) {
        SCOPED_TRACE(sql);
        pb::ExecuteResponse resp;
        const grpc::Status st = logins->as("PARKJS").execute({{sql, params}}, &resp);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error_code(), grpc::StatusCode::FAILED_PRECONDITION);
        EXPECT_EQ(errorOf(st).sqlstate(), "23503");
        EXPECT_NE(errorOf(st).message().find("기성청구 금액이 있는 계약은"), std::string::npos)
            << errorOf(st).message();
        EXPECT_EQ(db->scalar("select count(*) from gmjangagr" + where, key), "1");
    }
    // Its amount and remark stay free.
    {
        pb::ExecuteResponse resp;
        const grpc::Status st = logins->as("PARKJS").execute(
            {{"update gmjangagr set jakumk = 100900000, jabigo = '증액'" + where, params}}, &resp);
        ASSERT_TRUE(st.ok()) << errorOf(st).message();
        EXPECT_EQ(resp.rows_affected(0), 1);
    }
    // Empty claim lines do not hold a contract.
    db->query("insert into gmjangagr (jamid, jascode, jagubn, jaccode, jagong, jakumk) values "
              "('QVDEMO', 'S25101', '0', 'O001', '임시 철거', 1000000)");
    db->query("insert into gmjangdem (jdmid, jdddate, jdscode, jdgubn, jdccode, jdgong) values "
              "('QVDEMO', '20261101', 'S25101', '0', 'O001', '임시 철거')");
    pb::ExecuteResponse resp;
    const grpc::Status st = logins->as("PARKJS").execute(
        {{"delete from gmjangagr where jamid = 'QVDEMO' and jagong = '임시 철거'", {}}}, &resp);
    ASSERT_TRUE(st.ok()) << errorOf(st).message();
    EXPECT_EQ(resp.rows_affected(0), 1);
    db->query("delete from gmjangdem where jdgong = '임시 철거'");
}

} // namespace
