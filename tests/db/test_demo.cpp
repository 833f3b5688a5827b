// The demo databases: what the windows rely on finding there, that no password is kept in clear,
// that the two members never share a row, and the large-data generator for benchmarks.
#include "BigDemo.h"
#include "PasswordHash.h"
#include "PgConn.h"
#include "PgTestDb.h"

#include <gtest/gtest.h>

#include <cctype>

#include <map>
#include <memory>
#include <string>
#include <vector>

using qx::db::PgConn;
using qx::test::TestDatabase;

namespace {

// The demo passwords as README.md lists them.
const std::vector<std::string> kDemoPasswords = {"demo1234", "admin1234", "ADMIN1234", "pass1234",
                                                 "demo5678", "admin5678", "ADMIN5678", "pass5678"};

// Builds an SQL string literal by doubling each single quote, so it's becomes 'it''s'. Every other
// character is copied unchanged.
std::string quoteLiteral(const std::string &v)
{
    std::string out = "'";
    for (char c : v) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

// Runs the query and copies every cell as text, one vector per row in column order. PQgetvalue
// returns an empty string for an SQL null, so nulls and empty texts look the same here.
std::vector<std::vector<std::string>> rows(PgConn &conn, const std::string &sql)
{
    auto res = conn.query(sql);
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < PQntuples(res.get()); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < PQnfields(res.get()); ++c)
            row.push_back(PQgetvalue(res.get(), r, c));
        out.push_back(row);
    }
    return out;
}

// Every text column of every table: table -> columns.
std::map<std::string, std::vector<std::string>> textColumns(PgConn &conn)
{
    std::map<std::string, std::vector<std::string>> out;
    // Only base tables of the public schema are read, not views. Ordering by table and then column
    // position keeps each list in schema order.
    for (const auto &r :
         rows(conn, "select c.table_name, c.column_name "
                    "from information_schema.columns c "
                    "join information_schema.tables t using (table_schema, table_name) "
                    "where c.table_schema = 'public' and t.table_type = 'BASE TABLE' "
                    "and c.data_type in ('character varying', 'text', 'character') "
                    "order by 1, c.ordinal_position"))
        out[r[0]].push_back(r[1]);
    return out;
}

// Tables and text columns where one of the values occurs, as "table.column" entries.
std::vector<std::string> whereValuesOccur(PgConn &conn, const std::vector<std::string> &values)
{
    // Joins the quoted values into one IN list, for example {"a", "b"} gives 'a', 'b'.
    std::string list;
    for (const auto &v : values)
        list += (list.empty() ? "" : ", ") + quoteLiteral(v);
    std::vector<std::string> found;
    for (const auto &[table, columns] : textColumns(conn)) {
        for (const auto &column : columns) {
            // Issues one count per column. With IN, a column counts as found only when a whole
            // value equals one of the given strings.
            const std::string n =
                conn.scalar("select count(*) from " + qx::db::quoteIdent(table) + " where " +
                            qx::db::quoteIdent(column) + " in (" + list + ")");
            // count(*) comes back as text, so no match is the string 0.
            if (n != "0")
                found.push_back(table + "." + column);
        }
    }
    return found;
}

// The three demo databases, cloned once for the read-only checks.
class DemoData : public ::testing::Test
{
protected:
    // Each TestDatabase is made from the named template under its own name, once for the whole
    // suite. The read-only tests then share these three databases instead of making one per test.
    static void SetUpTestSuite()
    {
        base = std::make_unique<TestDatabase>("qx_tmpl_demo_base", "demo_base");
        demo = std::make_unique<TestDatabase>("qx_tmpl_demo_qvdemo", "demo_qvdemo");
        second = std::make_unique<TestDatabase>("qx_tmpl_demo_qvsecond", "demo_qvsecond");
    }
    // Releases the three databases after the suite's last test.
    static void TearDownTestSuite()
    {
        base.reset();
        demo.reset();
        second.reset();
    }
    static std::unique_ptr<TestDatabase> base, demo, second;
};
// Static members need this definition outside the class so all DemoData tests can share them.
std::unique_ptr<TestDatabase> DemoData::base, DemoData::demo, DemoData::second;

// One check: a label for the failure message, a query that yields a single value, and that value
// as the text scalar returns.
struct Expectation
{
    const char *what;
    const char *sql;
    const char *expected;
};

// What the work windows of the main demo member find: counts, bindings, and ledgers that add up.
const Expectation kQvdemo[] = {
    {"six sites in progress",
     "select count(*) from site where member_mid = 'QVDEMO' and seuse <> '1'", "6"},
    {"every site has its additional data",
     "select count(*) from site s join sitenote n using (member_mid, scode) where n.sskumk > 0",
     "6"},
    {"forty workers", "select count(*) from labor where member_mid = 'QVDEMO'", "40"},
    {"twelve months of payroll for every site",
     "select count(*) from (select wmscode from workmon group by wmscode "
     "having count(distinct wmnal) = 12) x",
     "6"},
    {"twelve months of payroll for every worker",
     "select count(*) from labor l where (select count(distinct wmnal) from workmon w "
     "where w.member_mid = l.member_mid and w.wmjuno = l.ljuno and w.wmscode = l.lscode) <> 12",
     "0"},
    {"twelve months of advance-fund lines for every site",
     "select count(*) from (select dkscode from gmdkumk where dksucode = '##########' "
     "group by dkscode having count(distinct substr(dkdate, 1, 6)) = 12) x",
     "6"},
    {"month keys are yyyymm01 of the demo year",
     "select (select count(*) from workmon where wmnal !~ '^2026(0[1-9]|1[0-2])01$') + "
     "(select count(*) from gmetcmast where emdate !~ '^2026(0[1-9]|1[0-2])01$') + "
     "(select count(*) from gmbudem where bddate !~ '^2026(0[1-9]|1[0-2])01$') + "
     "(select count(*) from gmworkroom where rdate !~ '^2026(0[1-9]|1[0-2])01$') + "
     "(select count(*) from gmnoimdem where nddate !~ '^2026(0[1-9]|1[0-2])01$') + "
     "(select count(*) from gmjjinput where cjdate !~ '^2026(0[1-9]|1[0-2])01$')",
     "0"},
    {"users and the sites they are bound to",
     "select string_agg(puid || ':' || coalesce(puscode, ''), ',' order by puid) from puser",
     "CHOIMJ:,HANJH:S26001,LEESH:S25101,PARKJS:"},
    {"bound sites exist",
     "select count(*) from puser p join site s on s.member_mid = p.member_mid and s.scode = "
     "p.puscode",
     "2"},
    {"the restricted user's read-only and closed menus",
     "select string_agg(mncode || '=' || mnlimit, ',' order by mncode) from menulimit "
     "where puser_puid = 'CHOIMJ' and mnlimit <> '0'",
     "BaseSite=2,GMJajaeInp=1,GMJangAgr=2,GMJangDem=2,GmBuDem=1,GmEtc=1,GmJunInOut=1,GmNoimDem=2,"
     "GmPay=1"},
    {"the head-office user has every menu with full rights",
     "select count(*) filter (where mnlimit = '0') || '/' || count(*) from menulimit "
     "where puser_puid = 'PARKJS'",
     "57/57"},
    {"rights name only menus of the catalogue",
     "select count(*) from menulimit l left join prgmenu p on p.program_prgcode = "
     "l.puser_program_prgcode and p.pmcode = l.mncode where p.pmcode is null",
     "0"},
    {"closing marks use the ledgers' capital codes",
     "select string_agg(distinct menucode, ',' order by menucode) from sitemagam where flag = '1'",
     "GMBUDEM,GMETC,GMJUNINOUT,GMNOIMDEM,GMPAY,GMWORKROOM"},
    {"January to September closed, October onwards open",
     "select min(yyyymm) || '-' || max(yyyymm) from sitemagam where flag = '1'", "202601-202609"},
    {"every signing line has approvers",
     "select count(*) from sign s where not exists (select 1 from signdetail d "
     "where d.sign_member_mid = s.member_mid and d.sign_sicode = s.sicode)",
     "0"},
    {"notices still shown", "select count(*) from notice where ntedate >= '20261212'", "3"},
    {"the cash of no site ever runs negative",
     "select count(*) from (select sum(sum(dkinput - dkoutpt + case when dkgubun = '2' "
     "then dkoutpt else 0 end)) over (partition by dkscode order by substr(dkdate, 1, 6)) bal "
     "from gmdkumk group by dkscode, substr(dkdate, 1, 6)) x where bal < 0",
     "0"},
    {"advance-fund sequences run from 1 without gaps in each month",
     "select count(*) from (select dkscode, substr(dkdate, 1, 6), min(dkseq) lo, max(dkseq) hi, "
     "count(*) n from gmdkumk group by 1, 2) x where lo <> 1 or hi <> n",
     "0"},
    {"advance-fund lines use existing accounts",
     "select count(*) from gmdkumk k left join gmitema a on a.iamid = k.dkmid and a.iacode = "
     "k.dkiacode where a.iacode is null",
     "0"},
    {"generated lodging lines are linked to existing cash-book lines",
     "select count(*) from gmworkroomdkumk l left join gmdkumk k using (dkmid, dkscode, dksucode, "
     "dkdate, dkseq) where k.dkseq is null",
     "0"},
    {"level-2 work types belong to a level 1 and a partial-responsibility team",
     "select count(*) from gmsubconst s left join gmsubconstup u on u.member_mid = s.member_mid "
     "and "
     "u.gsuscode = s.gsscode and u.gsugubn = '1' and u.gsusucode = s.gslsucode left join customer "
     "c "
     "on c.member_mid = s.member_mid and c.ccode = s.gslsucodeup where u.gsusucode is null or "
     "c.cchk is distinct from '1'",
     "0"},
    {"level-3 work types belong to a level 2",
     "select count(*) from gmsubconstup u where u.gsugubn = '3' and not exists (select 1 from "
     "gmsubconst s where s.member_mid = u.member_mid and s.gsscode = u.gsuscode and s.gssucode = "
     "u.gsusucodeup)",
     "0"},
    {"contract amounts are quantity times unit price",
     "select count(*) from gmbucon where bckumk <> trunc(bcqty * bcupr)", "0"},
    {"no line is billed beyond its contract",
     "select count(*) from gmbucon c where (select coalesce(sum(bdqty), 0) from gmbudem d "
     "where d.member_mid = c.member_mid and d.bdscode = c.bcscode and d.bdccode = c.bccode and "
     "d.bdsucode1 = c.bcsucode1 and d.bdsucode2 = c.bcsucode2 and d.bdsucode3 = c.bcsucode3) > "
     "c.bcqty",
     "0"},
    {"meal tables total their worker rows",
     "select count(*) from gmetcmast m where m.emkumk <> (select sum(edkumk1 + edkumk2 + edkumk3) "
     "from gmetcdetail d where d.member_mid = m.member_mid and d.eddate = m.emdate and d.edscode = "
     "m.emscode and d.edrest = m.emrest and (d.edccode = m.emccode or (m.emccode = 'Z001' and "
     "d.edccode like 'Z%')))",
     "0"},
    {"team execution pays what the payroll says",
     "select count(*) from gmbuexe e where e.bebcode = '001' and e.beupr <> (select "
     "coalesce(sum(wmkum), 0) "
     "from workmon w where w.member_mid = e.member_mid and w.wmscode = e.bescode and w.wmnal = "
     "e.bedate and w.wmccode = e.beccode)",
     "0"},
    {"material invoices add up to the month's material cost",
     "select count(*) from gmjjinput i where i.cjkumk <> (select sum(d.cjkumk) from gmjjinputd d "
     "where (d.cjmid, d.cjdate, d.cjscode, d.cjccode) = (i.cjmid, i.cjdate, i.cjscode, i.cjccode))",
     "0"},
    {"attendance only on days worked",
     "select count(*) from beiworkday b where not exists (select 1 from workmon w where "
     "w.member_mid = b.member_mid and w.wmjuno = b.beiwdjuno and w.wmnal = "
     "substr(b.beiwdnal, 1, 6) || '01')",
     "0"},
    {"the management attendance list finds the staff of the service company",
     "select count(*) from labor la join gmocctype g on g.member_mid = la.member_mid and g.ocode = "
     "la.locode join site s on s.member_mid = la.member_mid and s.scode = la.lscode join puser p "
     "on "
     "p.member_mid = s.member_mid and p.puid = s.spm where la.lccode = (select ncbigo1 from "
     "gmnmconfig where member_mid = la.member_mid) and la.lcomcode = '00' and g.ooption1 in "
     "('1', '2', '3', '4', '5', '6', '8', '9')",
     "12"},
    {"equipment, outsourcing and material claims exist",
     "select (select count(*) > 0 from gmjangdem) and (select count(*) > 0 from gmjjindem) and "
     "(select count(*) > 0 from gmjangagr where jagubn = '0')",
     "t"},
};

// Runs each expectation on the main member's database. EXPECT_EQ carries on after a mismatch, so
// one run reports every failing check by its label.
TEST_F(DemoData, MainMemberHasWhatTheWindowsNeed)
{
    PgConn conn(demo->dsn());
    for (const auto &e : kQvdemo)
        EXPECT_EQ(conn.scalar(e.sql), e.expected) << e.what;
}

TEST_F(DemoData, EveryCodeTableIsFilled)
{
    // The twelve code tables of the base-data windows, and the tables they look codes up in.
    const char *tables[] = {"sitetype", "gmitemnca",      "gmitemncb",  "gmitemp",   "gmitema",
                            "gmitemb",  "gmitems",        "gmocctype",  "gmitemncv", "gmitembu",
                            "custtype", "customeroption", "occtype",    "customer",  "bank",
                            "branch",   "nmconf",         "gmnmconfig", "roomitem",  "beday",
                            "betime",   "betime2",        "betime3",    "company",   "enter",
                            "prgmenu"};
    // Both member databases must have every listed table filled; base is not checked here. The
    // message names the table and the database.
    for (auto *db : {demo.get(), second.get()}) {
        PgConn conn(db->dsn());
        for (const char *t : tables)
            EXPECT_NE(conn.scalar(std::string("select count(*) from ") + t), "0")
                << t << " in " << db->name();
        // The per-site lists exist for every site.
        EXPECT_EQ(
            conn.scalar("select count(*) from site s where not exists (select 1 from gmitembu b "
                        "where b.member_mid = s.member_mid and b.ibuscode = s.scode) or not "
                        "exists (select 1 from gmitemncv v where v.member_mid = s.member_mid "
                        "and v.incvscode = s.scode)"),
            "0")
            << db->name();
    }
}

TEST_F(DemoData, PasswordsAreMaskedAndHashed)
{
    PgConn b(base->dsn());
    // In base, both members' password columns hold only the eight-star mask, and the server column
    // holds the loopback address.
    EXPECT_EQ(
        rows(b, "select mid, mpw, mserver, mmspw from member order by mid"),
        (std::vector<std::vector<std::string>>{{"QVDEMO", "********", "127.0.0.1", "********"},
                                               {"QVSECOND", "********", "127.0.0.1", "********"}}));
    const std::map<std::string, std::string> memberPassword = {{"QVDEMO", "demo1234"},
                                                               {"QVSECOND", "demo5678"}};
    // Each stored hash must verify against its member's password. at() throws on a member id
    // missing from the map, which fails the test.
    for (const auto &r : rows(b, "select mid, mpw_hash from member_secret order by mid"))
        EXPECT_TRUE(qx::db::verifyPassword(r[1], memberPassword.at(r[0]))) << r[0];

    struct Tenant
    {
        TestDatabase *db;
        const char *member, *memberPw, *adminPw, *userPw;
    };
    for (const Tenant &t :
         {Tenant{demo.get(), "QVDEMO", "demo1234", "admin1234", "pass1234"},
          Tenant{second.get(), "QVSECOND", "demo5678", "admin5678", "pass5678"}}) {
        PgConn conn(t.db->dsn());
        // string_agg joins every member row, so a match means each tenant database holds exactly
        // one member row, with masked passwords and ADMIN as mmsid.
        EXPECT_EQ(
            conn.scalar("select string_agg(mid || ':' || mpw || ':' || mmsid || ':' || mmspw, ',') "
                        "from member"),
            std::string(t.member) + ":********:ADMIN:********");
        // No user row keeps anything but the mask in its password column.
        EXPECT_EQ(conn.scalar("select count(*) from puser where pupw <> '********'"), "0");
        auto secret = rows(conn, "select mpw_hash, mmspw_hash from member_secret");
        // ASSERT stops the test here unless there is exactly one secret row, because secret[0] is
        // read below.
        ASSERT_EQ(secret.size(), 1u);
        EXPECT_TRUE(qx::db::verifyPassword(secret[0][0], t.memberPw));
        // The administrator password compares without case: the hash is of the capitals.
        std::string upper = t.adminPw;
        for (auto &c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(qx::db::verifyPassword(secret[0][1], upper));
        EXPECT_FALSE(qx::db::verifyPassword(secret[0][1], t.adminPw));
        // The left join keeps users without a secret row in the list, so they are checked too.
        const auto users =
            rows(conn, "select p.puid, s.pupw_hash from puser p left join puser_secret s "
                       "using (member_mid, puid) order by 1");
        // An empty user list would let the loop pass without checking anything.
        ASSERT_FALSE(users.empty());
        for (const auto &u : users)
            EXPECT_TRUE(qx::db::verifyPassword(u[1], t.userPw)) << u[0];
    }

    // No demo password stands in clear in any text column of any table.
    for (auto *db : {base.get(), demo.get(), second.get()}) {
        PgConn conn(db->dsn());
        // An empty result means no text column of any table equals one of the demo passwords,
        // including the upper-case administrator forms.
        EXPECT_EQ(whereValuesOccur(conn, kDemoPasswords), std::vector<std::string>{}) << db->name();
    }
}

TEST_F(DemoData, MembersNeverShareARow)
{
    struct Side
    {
        TestDatabase *db;
        const char *own, *other, *otherSite;
    };
    // Each database is searched for the other member's code and one of that member's site codes.
    for (const Side &s : {Side{demo.get(), "QVDEMO", "QVSECOND", "C26001"},
                          Side{second.get(), "QVSECOND", "QVDEMO", "S25101"}}) {
        PgConn conn(s.db->dsn());
        // The member column leads the primary key of every member table: it holds only the
        // database's own member.
        const auto keyed = rows(
            conn,
            "select c.relname, a.attname from pg_index i join pg_class c on c.oid = i.indrelid "
            "join pg_namespace n on n.oid = c.relnamespace join pg_attribute a on a.attrelid = "
            "c.oid "
            "and a.attnum = i.indkey[0] where i.indisprimary and n.nspname = 'public' and "
            "c.relname not in ('prgmenu', 'notice', 'schema_migrations') order by 1");
        // Requiring more than 50 keyed tables keeps the check from passing when the catalogue
        // query finds nothing.
        ASSERT_GT(keyed.size(), 50u);
        for (const auto &k : keyed) {
            // The member code goes in as parameter $1, while the table and column come from the
            // catalogue and pass through quoteIdent.
            EXPECT_EQ(conn.scalar("select count(*) from " + qx::db::quoteIdent(k[0]) + " where " +
                                      qx::db::quoteIdent(k[1]) + " <> $1",
                                  {s.own}),
                      "0")
                << k[0] << "." << k[1] << " in " << s.db->name();
        }
        // Tables without a key as well: nothing names the other member or one of its sites.
        EXPECT_EQ(whereValuesOccur(conn, {s.other, s.otherSite}), std::vector<std::string>{})
            << s.db->name();
        // And the member has data of its own.
        EXPECT_NE(conn.scalar("select count(*) from gmdkumk where dkmid = $1", {s.own}), "0");
    }
}

// ---- the large data set ---------------------------------------------------------------------

// A digest of a table's rows that a predicate selects, to tell "unchanged" from "rewritten".
std::string digest(PgConn &conn, const std::string &table, const std::string &where)
{
    // Each row is turned into text, sorted and joined before md5, so the digest does not depend on
    // physical row order. An empty selection gives 0: followed by nothing.
    return conn.scalar("select count(*) || ':' || coalesce(md5(string_agg(t::text, '|' order by "
                       "t::text)), '') from " +
                       table + " t where " + where);
}

TEST(BigDemo, AddsFiveYearsForEachSiteAndReplacesThemOnASecondRun)
{
    // The test gets its own database from the main member's template, because fillBigDemo writes
    // to it and the suite's shared databases stay untouched.
    TestDatabase db("qx_tmpl_demo_qvdemo", "bigdemo");
    PgConn conn(db.dsn());
    struct Ledger
    {
        const char *table, *siteColumn;
    };
    const Ledger ledgers[] = {{"gmdkumk", "dkscode"},     {"workmon", "wmscode"},
                              {"gmetcdetail", "edscode"}, {"gmbudem", "bdscode"},
                              {"gmjjinput", "cjscode"},   {"gmnoimdem", "ndscode"},
                              {"site", "scode"},          {"labor", "lscode"}};
    // Takes a digest of each ledger's rows outside the BIG sites before any run, to show the
    // generator leaves them as they were.
    std::map<std::string, std::string> regular;
    for (const auto &l : ledgers)
        regular[l.table] = digest(conn, l.table, std::string(l.siteColumn) + " not like 'BIG%'");

    // The last argument is the number of big sites, which the expectations below name BIG0001 and
    // BIG0002.
    qx::db::fillBigDemo(conn, "QVDEMO", 2);

    // The counts follow from two sites: 2 sites × 30 workers = 60 labor rows, × 60 months = 3600
    // payroll and meal rows, and 2 sites × 60 months × 40 = 4800 cash-book lines. The
    // negative-cash check is the same running monthly sum used for the main member, limited to BIG
    // sites.
    const Expectation expected[] = {
        {"two big sites",
         "select string_agg(scode, ',' order by scode) from site where scode like 'BIG%'",
         "BIG0001,BIG0002"},
        {"thirty workers a site", "select count(*) from labor where lscode like 'BIG%'", "60"},
        {"payroll: sites x workers x 60 months",
         "select count(*) from workmon where wmscode like 'BIG%'", "3600"},
        {"sixty months of payroll for each site",
         "select string_agg(n::text, ',') from (select count(distinct wmnal) n from workmon "
         "where wmscode like 'BIG%' group by wmscode) x",
         "60,60"},
        {"forty cash-book lines a site and month",
         "select count(*) from gmdkumk where dkscode like 'BIG%'", "4800"},
        {"cash-book months from 2022-01 to 2026-12",
         "select min(dkdate) || '-' || max(dkdate) from gmdkumk where dkscode like 'BIG%'",
         "20220101-20261231"},
        {"the big sites' cash never runs negative",
         "select count(*) from (select sum(sum(dkinput - dkoutpt + case when dkgubun = '2' then "
         "dkoutpt else 0 end)) over (partition by dkscode order by substr(dkdate, 1, 6)) bal from "
         "gmdkumk where dkscode like 'BIG%' group by dkscode, substr(dkdate, 1, 6)) x where bal < "
         "0",
         "0"},
        {"a meal row per payroll row", "select count(*) from gmetcdetail where edscode like 'BIG%'",
         "3600"},
        {"contract lines", "select count(*) from gmbucon where bcscode like 'BIG%'", "24"},
        {"the months' billing adds up to the contract",
         "select count(*) from gmbucon c where c.bcscode like 'BIG%' and (select sum(bdqty) from "
         "gmbudem d where d.member_mid = c.member_mid and d.bdscode = c.bcscode and d.bdccode = "
         "c.bccode and d.bdsucode1 = c.bcsucode1 and d.bdsucode2 = c.bcsucode2 and d.bdsucode3 = "
         "c.bcsucode3) <> c.bcqty",
         "0"},
        {"material claims", "select count(*) from gmjjindem where cjdscode like 'BIG%'", "480"},
        {"every big row belongs to the member",
         "select count(*) from gmdkumk where dkscode like 'BIG%' and dkmid <> 'QVDEMO'", "0"},
    };
    // Runs every expectation and compares the digests of the regular rows with those taken before
    // the first run. The label tells the two runs apart in messages.
    auto check = [&](const char *run) {
        for (const auto &e : expected)
            EXPECT_EQ(conn.scalar(e.sql), e.expected) << e.what << " (" << run << ")";
        for (const auto &l : ledgers)
            EXPECT_EQ(digest(conn, l.table, std::string(l.siteColumn) + " not like 'BIG%'"),
                      regular[l.table])
                << "regular rows of " << l.table << " changed (" << run << ")";
    };
    check("first run");

    // Digests of the big rows after the first run, which the second run must reproduce exactly.
    std::map<std::string, std::string> big;
    for (const auto &l : ledgers)
        big[l.table] = digest(conn, l.table, std::string(l.siteColumn) + " like 'BIG%'");
    // A row lost meanwhile comes back, and nothing is doubled.
    conn.exec("delete from gmdkumk where dkscode = 'BIG0002' and dkseq = 7");

    // The rerun must restore the deleted line and replace the earlier rows instead of adding to
    // them, so the big digests match the first run's and the regular rows are again unchanged.
    qx::db::fillBigDemo(conn, "QVDEMO", 2);
    check("second run");
    for (const auto &l : ledgers)
        EXPECT_EQ(digest(conn, l.table, std::string(l.siteColumn) + " like 'BIG%'"), big[l.table])
            << l.table << " differs after the second run";
}

TEST(BigDemo, RefusesAMemberWithoutTheDemoCodesAndWritesNothing)
{
    // The tenant template holds no demo codes, so fillBigDemo has nothing to build on.
    TestDatabase db("qx_tmpl_tenant", "bigdemo_empty");
    PgConn conn(db.dsn());
    // fillBigDemo must refuse with std::runtime_error.
    EXPECT_THROW(qx::db::fillBigDemo(conn, "QVDEMO", 1), std::runtime_error);
    // No site or cash-book row is left behind, so the refusal writes nothing before it throws.
    EXPECT_EQ(conn.scalar("select count(*) from site"), "0");
    EXPECT_EQ(conn.scalar("select count(*) from gmdkumk"), "0");
}

} // namespace
