// What an attacker with a client of their own and a demo login tried against the server, each
// tried again: the statement gate, the identity behind the database's rules, menu rights, sites,
// month locks and the audit trail. LEESH is bound to S25101, HANJH to S26001; CHOIMJ is head
// office with read-only and closed menus; PARKJS has every right; the demo closes January to
// September 2026 of every site and ledger.
#include "DemoServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

using namespace qx::test;
using pb::LoginResponse;

namespace {

constexpr const char *kOwn = "S25101";
constexpr const char *kOther = "S26001";

class Attacks : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        logins = new DemoLogins(*servers, {"LEESH", "HANJH", "PARKJS", "CHOIMJ", "ADMIN"});
        db = servers->super().release();
    }
    static void TearDownTestSuite()
    {
        delete logins;
        delete db;
        delete servers;
    }
    static ServerClient &as(const std::string &user) { return logins->as(user); }

    // A fingerprint of every business table the attacks aim at.
    static std::string fingerprint()
    {
        std::string all;
        for (const char *t :
             {"gmdkumk", "gmbudem", "gmpayment", "gmetcmast", "gmnoimdem", "gmworkroom", "gmdemexe",
              "sitemagam", "gmitema", "gmjangagr", "labor", "workmon"})
            all += db->scalar(std::string("select md5(coalesce(string_agg(t::text, ';' order by "
                                          "t::text), '')) from ") +
                              t + " t");
        return all;
    }

    static DemoServers *servers;
    static DemoLogins *logins;
    static qx::db::PgConn *db;
};
DemoServers *Attacks::servers = nullptr;
DemoLogins *Attacks::logins = nullptr;
qx::db::PgConn *Attacks::db = nullptr;

struct Attack
{
    const char *name;
    const char *user;
    const char *sql;
    const char *sqlstate; // what the server answers
    grpc::StatusCode code;
};

// Writes and reads that must be refused whole, through Execute and through a data-modifying
// WITH of a read; nothing changes.
TEST_F(Attacks, RefusedWhateverTheClientSends)
{
    using grpc::StatusCode;
    const auto denied = StatusCode::PERMISSION_DENIED;
    const Attack attacks[] = {
        // the gate, through built-ins that run SQL text of their own
        {"a second statement inside query_to_xml", "LEESH",
         "select query_to_xml('select set_config(''qx.identity'', '''', true)', true, true, '')",
         "QX002", denied},
        {"ts_stat runs its argument", "LEESH",
         "select * from ts_stat('select to_tsvector(dkjukyo) from gmdkumk')", "QX002", denied},
        {"the statement timeout switched off", "LEESH",
         "select set_config('statement_timeout', '0', false)", "QX002", denied},
        {"a sleep", "LEESH", "select pg_sleep(34)", "QX002", denied},
        {"a setting left on the pooled connection", "LEESH",
         "select set_config('DateStyle', 'SQL, DMY', false)", "QX002", denied},
        {"an advisory lock left on the pooled connection", "LEESH", "select pg_advisory_lock(7)",
         "QX002", denied},
        {"another member's running query terminated", "LEESH", "select pg_terminate_backend(12345)",
         "QX002", denied},
        {"other members' query texts", "LEESH", "select query, datname from pg_stat_activity",
         "QX001", denied},
        {"the database names", "LEESH", "select datname from pg_database", "QX001", denied},
        {"the guard's own tables", "LEESH", "select * from qx_guard.identity_key", "QX001", denied},
        // sites: rows of another site are written by nobody bound elsewhere
        {"a cash-book line of another site", "LEESH",
         "insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq) values "
         "('QVDEMO', 'S26001', '##########', '20261210', 901)",
         "QX021", denied},
        {"another site's bank account", "LEESH",
         "insert into gmpayment (member_mid, gpdate, gpscode, gpgubn, gpseq, gpbankno) values "
         "('QVDEMO', '20261201', 'S26001', '0', 901, '000-000')",
         "QX021", denied},
        {"another site's billing", "LEESH",
         "insert into gmbudem (member_mid, bdscode, bddate, bdccode, bdsucode1, bdsucode2, "
         "bdsucode3) values ('QVDEMO', 'S26001', '20261201', 'T001', 'X', 'X', 'X')",
         "QX021", denied},
        // month locks of the other ledgers, and a site code with a trailing blank
        {"a closed month of the billing", "LEESH",
         "insert into gmbudem (member_mid, bdscode, bddate, bdccode, bdsucode1, bdsucode2, "
         "bdsucode3) values ('QVDEMO', 'S25101', '20260301', 'T001', 'X', 'X', 'X')",
         "QX022", denied},
        {"a closed month of the transfer list", "LEESH",
         "update gmpayment set gpbankno = '1' where gpdate like '202603%'", "QX022", denied},
        {"a closed month of the meal table", "LEESH",
         "delete from gmetcmast where emdate like '202602%'", "QX022", denied},
        {"a closed month of the labour cover sheet", "LEESH",
         "update gmnoimdem set ndkumk = 0 where nddate like '202601%'", "QX022", denied},
        {"a closed month of the lodgings", "LEESH",
         "update gmworkroom set rbigo = 'x' where rdate like '202603%'", "QX022", denied},
        {"a closed month under a site code with a trailing blank", "LEESH",
         "insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq) values "
         "('QVDEMO', 'S25101 ', '##########', '20260310', 902)",
         "QX022", denied},
        {"a closed month reopened by a site user", "LEESH",
         "update sitemagam set flag = '0' where yyyymm = '202603'", "QX023", denied},
        // menu rights: read-only and closed menus hold against direct commands
        {"a read-only menu's ledger (계좌관리)", "CHOIMJ",
         "update gmpayment set gpbigo = 'x' where gpdate like '202612%'", "QX031", denied},
        {"a read-only menu's ledger (식대표 작성)", "CHOIMJ",
         "delete from gmetcmast where emdate like '202612%'", "QX031", denied},
        {"a month reopened without 현장추가정보", "CHOIMJ",
         "update sitemagam set flag = '0' where yyyymm = '202603'", "QX031", denied},
        {"a closed menu's contracts", "CHOIMJ",
         "insert into gmjangagr (jamid, jascode, jagubn, jaccode, jagong) values "
         "('QVDEMO', 'S25101', '1', 'C001', 'X')",
         "QX031", denied},
        // the code tables the windows unlock with the administrator's password
        {"a code table without the administrator's password", "PARKJS",
         "update gmitema set ianame = ianame || 'x'", "QX032", denied},
        // the administrator keeps to users and the audit trail
        {"the administrator writes a ledger", "ADMIN",
         "update gmdkumk set dkjukyo = 'x' where dkdate like '202612%'", "QX031", denied},
        {"the administrator reads a ledger", "ADMIN", "select count(*) from gmpayment", "QX031",
         denied},
        // the trail itself
        {"the audit trail rewritten", "PARKJS", "delete from qx_guard.audit", "QX001", denied},
        {"the audit trail read by a user", "PARKJS", "select * from auditlog", "42501", denied},
    };
    const std::string before = fingerprint();
    for (const auto &a : attacks) {
        SCOPED_TRACE(std::string(a.name) + " (" + a.user + "): " + a.sql);
        const std::string sql = a.sql;
        const bool isRead = sql.rfind("select", 0) == 0;
        grpc::Status st = isRead ? as(a.user).read(sql).status : as(a.user).execute({{sql, {}}});
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.error_code(), a.code) << st.error_message();
        EXPECT_EQ(errorOf(st).sqlstate(), a.sqlstate) << st.error_message();
        // The refusal is the user's to read: in Korean, naming what was refused.
        EXPECT_TRUE(st.error_message().find_first_of("\xea\xeb\xec\xed") != std::string::npos ||
                    std::string(a.sqlstate) == "42501")
            << st.error_message();
        if (!isRead) {
            auto r = as(a.user).read("with w as (" + sql + " returning 1) select count(*) from w");
            EXPECT_FALSE(r.status.ok());
        }
    }
    EXPECT_EQ(fingerprint(), before);
    // The refused menu names the menu the user lacks.
    auto st = as("CHOIMJ").execute(
        {{"update gmpayment set gpbigo = 'x' where gpdate like '202612%'", {}}});
    EXPECT_NE(st.error_message().find("계좌관리"), std::string::npos) << st.error_message();
}

// A site user sees no row of another site in any table that carries a site code, however the
// read is written; head office sees them all.
TEST_F(Attacks, SiteUsersReadTheirOwnSiteOnly)
{
    const std::pair<const char *, const char *> tables[] = {
        {"gmbudem", "bdscode"},   {"gmdemexe", "descode"},  {"workmon", "wmscode"},
        {"labor", "lscode"},      {"gmpayment", "gpscode"}, {"gmetcmast", "emscode"},
        {"gmnoimdem", "ndscode"}, {"gmdkumk", "dkscode"},   {"sitemagam", "scode"},
        {"site", "scode"},
    };
    for (const auto &[table, column] : tables) {
        SCOPED_TRACE(table);
        const std::string sites = std::string("select coalesce(string_agg(distinct btrim(") +
                                  column + "), ',' order by btrim(" + column + ")), '') from " +
                                  table;
        auto leesh = as("LEESH").read(sites);
        ASSERT_TRUE(leesh.status.ok()) << leesh.status.error_message();
        EXPECT_EQ(leesh.at(0, 0), kOwn);
        auto hanjh = as("HANJH").read(sites);
        ASSERT_TRUE(hanjh.status.ok()) << hanjh.status.error_message();
        EXPECT_EQ(hanjh.at(0, 0), kOther);
        auto office = as("PARKJS").read(sites);
        ASSERT_TRUE(office.status.ok()) << office.status.error_message();
        EXPECT_EQ(office.at(0, 0), db->scalar(sites));
        // Searching for the other site by name, through a join or a subquery finds nothing.
        auto sneaky =
            as("LEESH").read(std::string("select count(*) from ") + table + " t where btrim(t." +
                             column + ") in (select btrim(" + column + ") from " + table +
                             " where " + column + " like 'S26%')");
        ASSERT_TRUE(sneaky.status.ok()) << sneaky.status.error_message();
        EXPECT_EQ(sneaky.at(0, 0), "0");
    }
}

// The code tables open for writing once the administrator's password was confirmed in the
// same session, and only in that session.
TEST_F(Attacks, CodeTablesOpenAfterTheAdministratorCheckOfTheSameSession)
{
    const std::string sql = "update gmitema set ianame = ianame where iacode = '101'";
    EXPECT_EQ(errorOf(as("PARKJS").execute({{sql, {}}})).sqlstate(), "QX032");
    ServerClient other(servers->tenant->address());
    ASSERT_EQ(other.login(kDemo, kDemoPw, "PARKJS", kUserPw).outcome(), LoginResponse::OK_USER);
    EXPECT_FALSE(other.checkAdmin("ADMIN", "wrong"));
    EXPECT_EQ(errorOf(other.execute({{sql, {}}})).sqlstate(), "QX032");
    ASSERT_TRUE(other.checkAdmin("ADMIN", kAdminPw));
    grpc::Status st = other.execute({{sql, {}}});
    EXPECT_TRUE(st.ok()) << st.error_message();
    // The first session is still locked.
    EXPECT_EQ(errorOf(as("PARKJS").execute({{sql, {}}})).sqlstate(), "QX032");
}

// Every write of a session is in the trail: who, which table and key, the values before and
// after; the administrator reads it through the view, nobody can change it.
TEST_F(Attacks, EveryWriteLeavesItsTrail)
{
    const std::string before = db->scalar("select count(*) from qx_guard.audit");
    pb::ExecuteResponse resp;
    ASSERT_TRUE(as("LEESH")
                    .execute({{"insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, "
                               "dkjukyo, dkoutpt) values ('QVDEMO', 'S25101', '##########', "
                               "'20261211', 903, 'audit me', 100)",
                               {}},
                              {"update gmdkumk set dkoutpt = 250 where dkseq = 903", {}},
                              {"delete from gmdkumk where dkseq = 903", {}}},
                             &resp)
                    .ok());
    auto trail = as("ADMIN").read(
        "select aluser, altable, alop, alkey, alold, alnew from auditlog where alid > $1 "
        "order by alid",
        {text(before)});
    ASSERT_TRUE(trail.status.ok()) << trail.status.error_message();
    ASSERT_EQ(trail.rows.size(), 3u);
    const char *ops = "IUD";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(trail.at(i, 0), "LEESH");
        EXPECT_EQ(trail.at(i, 1), "gmdkumk");
        EXPECT_EQ(trail.at(i, 2), std::string(1, ops[i]));
        EXPECT_NE(trail.at(i, 3).find("\"dkseq\": 903"), std::string::npos) << trail.at(i, 3);
    }
    // The update records only what changed, before and after.
    EXPECT_EQ(trail.at(1, 4), "{\"dkoutpt\": 100}");
    EXPECT_EQ(trail.at(1, 5), "{\"dkoutpt\": 250}");
    EXPECT_EQ(trail.at(0, 4), "<null>");
    EXPECT_NE(trail.at(2, 4).find("\"dkjukyo\": \"audit me\""), std::string::npos);
    // Nobody rewrites it, not even through the administrator's view.
    for (const char *sql : {"delete from auditlog", "update auditlog set aluser = 'X'"}) {
        EXPECT_FALSE(as("ADMIN").execute({{sql, {}}}).ok()) << sql;
        EXPECT_FALSE(as("PARKJS").execute({{sql, {}}}).ok()) << sql;
    }
    EXPECT_EQ(db->scalar("select count(*) from qx_guard.audit where row_key ->> 'dkseq' = '903'"),
              "3");
}

// Resident and account numbers come back whole only to users allowed to see them (PARKJS);
// others get them masked, cannot search them, and can still change the rows they key.
TEST_F(Attacks, PersonalDataIsMaskedAndNotSearchedWithoutTheRight)
{
    const std::string read = "select ljuno, lbankno from labor where lscode = 'S25101' "
                             "order by ljuno limit 1";
    const std::string full = db->scalar("select ljuno || '|' || lbankno from labor "
                                        "where lscode = 'S25101' order by ljuno limit 1");
    auto office = as("PARKJS").read(read);
    ASSERT_TRUE(office.status.ok()) << office.status.error_message();
    EXPECT_EQ(office.at(0, 0) + "|" + office.at(0, 1), full);

    auto site = as("LEESH").read(read);
    ASSERT_TRUE(site.status.ok()) << site.status.error_message();
    const std::string juno = site.at(0, 0), bankno = site.at(0, 1);
    EXPECT_EQ(juno, full.substr(0, 8) + "******");
    // Only the last four digits show; the separators stay where they are.
    EXPECT_EQ(bankno.size(), full.size() - 15);
    EXPECT_EQ(std::count_if(bankno.begin(), bankno.end(), ::isdigit), 4) << bankno;
    EXPECT_EQ(bankno.back(), full.back());
    // Through an alias, a subquery and a join as well.
    auto nested = as("LEESH").read("select x.j from (select l.ljuno j from labor l join workmon w "
                                   "on w.wmjuno = l.ljuno) x limit 1");
    ASSERT_TRUE(nested.status.ok()) << nested.status.error_message();
    EXPECT_NE(nested.at(0, 0).find("******"), std::string::npos) << nested.at(0, 0);

    const char *searches[] = {
        "select lname from labor where ljuno like '64%'",
        "select count(*) from labor where substr(lbankno, 1, 3) = '834'",
        "select left(ljuno, 13) from labor",
        "select lname from labor where ljuno = $1",
    };
    for (const char *sql : searches) {
        SCOPED_TRACE(sql);
        std::vector<pb::Value> params;
        if (std::string(sql).find("$1") != std::string::npos)
            params.push_back(text(full.substr(0, 14)));
        auto r = as("LEESH").read(sql, params);
        EXPECT_EQ(r.error().sqlstate(), "QX034");
        EXPECT_EQ(r.status.error_code(), grpc::StatusCode::PERMISSION_DENIED);
        EXPECT_TRUE(as("PARKJS").read(sql, params).status.ok());
    }

    // A row keyed by a masked number is still found and changed; a masked number is never
    // written as a value.
    const std::string before =
        db->scalar("select lp4 from laboroption where ljuno = $1", {full.substr(0, 14)});
    pb::ApplyUpdatesRequest cs;
    cs.set_provider("dstpGmNmLabor");
    cs.set_table("laboroption");
    for (const char *k : {"member_mid", "lcomcode", "ljuno"})
        cs.add_key_columns(k);
    auto *modify = cs.add_changes();
    modify->set_kind(pb::RowChange::MODIFY);
    for (const auto &f : {field("member_mid", text(kDemo)), field("lcomcode", text("00")),
                          field("ljuno", text(juno))})
        *modify->add_original() = f;
    *modify->add_current() = field("lp4", text(before == "1" ? "0" : "1"));
    auto *insert = cs.add_changes();
    insert->set_kind(pb::RowChange::INSERT);
    for (const auto &f : {field("member_mid", text(kDemo)), field("lcomcode", text("00")),
                          field("ljuno", text("990101-1******")), field("lp4", text("1"))})
        *insert->add_current() = f;
    pb::ApplyUpdatesResponse resp;
    ASSERT_TRUE(as("LEESH").apply(cs, &resp).ok());
    ASSERT_EQ(resp.results_size(), 2);
    EXPECT_TRUE(resp.results(0).ok()) << resp.results(0).error().message();
    EXPECT_EQ(db->scalar("select lp4 from laboroption where ljuno = $1", {full.substr(0, 14)}),
              before == "1" ? "0" : "1");
    EXPECT_FALSE(resp.results(1).ok());
    EXPECT_EQ(resp.results(1).error().sqlstate(), "QX034");
    EXPECT_EQ(db->scalar("select count(*) from laboroption where ljuno like '%*%'"), "0");
}

} // namespace
