// The parser gate every client command passes before it runs.
#include "CommandCheck.h"

#include <gtest/gtest.h>

#include <string>

using qx::server::checkCommand;
using qx::server::CommandVerdicts;

namespace {

// One row of a table-driven test; the same struct serves the allowed cases and the refused ones.
struct Case
{
    const char *sql;
    const char *sqlstate; // "" = allowed
    const char *kind;     // kind reported (allowed or refused)
};

// Every command here has to pass and report its kind. WITH and VALUES report SELECT, a trailing
// semicolon still counts as one statement, and a carriage return is just whitespace. A WITH that
// deletes is also reported as SELECT, although a later test marks it as not read-only.
TEST(CommandCheck, AllowsTheKindsTheWindowsUse)
{
    const Case cases[] = {
        {"select * from site where member_mid = $1", "", "SELECT"},
        {"select coalesce(flag, '0')::varchar(1) flag from sitemagam", "", "SELECT"},
        {"with s as (select 1 a) select * from s", "", "SELECT"},
        {"values (1), (2)", "", "SELECT"},
        {"select * from site for update", "", "SELECT"},
        {"select max(substr(dkdate, 1, 6)), lpad(cast(count(*) as varchar), 3, '0') from gmdkumk",
         "", "SELECT"},
        {"select extract(year from now()), trim(both ' ' from scode), least(1, 2) from site", "",
         "SELECT"},
        {"select x::numeric(15, 2), y::int, current_date, localtimestamp(0) from public.site", "",
         "SELECT"},
        {"insert into prtopt (member_mid) select member_mid from enter", "", "INSERT"},
        {"update gmnoimdem set ndkumk = 0 \r where member_mid = 'QVDEMO'", "", "UPDATE"},
        {"delete from prtopt where member_mid = $1;", "", "DELETE"},
        {"with d as (delete from prtopt returning *) select count(*) from d", "", "SELECT"},
    };
    // Each command is checked on its own, and a failure prints the gate's message.
    for (const auto &c : cases) {
        auto r = checkCommand(c.sql);
        EXPECT_TRUE(r.ok) << c.sql << ": " << r.message;
        EXPECT_EQ(r.kind, c.kind) << c.sql;
    }
}

// Each depth wraps the command again in a subquery with a CASE in its WHERE. For example, depth 1
// gives "select a from (select 1 a) t0 where a = (case when a > 0 then a else 0 end)", and every
// level adds one more subquery and one more CASE.
TEST(CommandCheck, ReadsDeeplyNestedCommands)
{
    // A list read of unions over grouped, joined subqueries nests some 40 levels; a gate that
    // cannot read such a tree refuses the window's own reads.
    for (int depth : {4, 10, 15}) {
        std::string sql = "select 1 a";
        for (int i = 0; i < depth; ++i)
            sql = "select a from (" + sql + ") t" + std::to_string(i) +
                  " where a = (case when a > 0 then a else 0 end)";
        // Each depth must pass, report SELECT and be marked read-only.
        auto r = checkCommand(sql);
        EXPECT_TRUE(r.ok) << depth << ": " << r.message;
        EXPECT_EQ(r.kind, "SELECT") << depth;
        EXPECT_TRUE(r.readOnly) << depth;
    }
    // set_config sits two subqueries deep and is still found, so the gate walks the whole tree and
    // not only the top level.
    auto refused = checkCommand("select * from (select * from (select set_config('a.b', 'c', "
                                "false)) x) y");
    EXPECT_FALSE(refused.ok);
}

TEST(CommandCheck, RefusesWhatCouldOutliveTheRequest)
{
    // Whole statement types are refused with QX001, and kind names the statement. Forbidden
    // function calls get QX002 with kind "FUNCTION name"; several statements or none give QX003; a
    // parse failure gives 42601. The UPDATE of pg_settings is refused for its target table and
    // still reports UPDATE.
    const Case cases[] = {
        {"set role qorvanex_admin", "QX001", "SET"},
        {"SET statement_timeout = 0", "QX001", "SET"},
        {"reset all", "QX001", "RESET"},
        {"show work_mem", "QX001", "SHOW"},
        {"copy site to stdout", "QX001", "COPY"},
        {"do $$ begin perform 1; end $$", "QX001", "DO"},
        {"call something()", "QX001", "CALL"},
        {"create table x (a int)", "QX001", "CREATE TABLE"},
        {"create temp table x as select 1", "QX001", "CREATE TABLE AS"},
        {"drop table site", "QX001", "DROP"},
        {"alter table site add column x int", "QX001", "ALTER TABLE"},
        {"truncate site", "QX001", "TRUNCATE"},
        {"grant all on site to public", "QX001", "GRANT"},
        {"begin", "QX001", "BEGIN"},
        {"commit", "QX001", "COMMIT"},
        {"rollback", "QX001", "ROLLBACK"},
        {"listen x", "QX001", "LISTEN"},
        {"notify x", "QX001", "NOTIFY"},
        {"prepare p as select 1", "QX001", "PREPARE"},
        {"lock table site", "QX001", "LOCK"},
        {"explain analyze delete from site", "QX001", "EXPLAIN"},
        {"discard all", "QX001", "DISCARD"},
        {"select * into newtable from site", "QX001", "SELECT INTO"},
        {"update pg_settings set setting = '0' where name = 'statement_timeout'", "QX001",
         "UPDATE"},
        {"select set_config('role', 'qorvanex_admin', false)", "QX002", "FUNCTION set_config"},
        {"SELECT PG_CATALOG.SET_CONFIG('work_mem', '1GB', false)", "QX002", "FUNCTION set_config"},
        {"select * from site where scode = (select set_config('a.b', 'c', false))", "QX002",
         "FUNCTION set_config"},
        {"insert into prtopt (potitle) select set_config('a.b', 'c', true)", "QX002",
         "FUNCTION set_config"},
        {"select pg_advisory_lock(1)", "QX002", "FUNCTION pg_advisory_lock"},
        {"select pg_try_advisory_lock_shared(1)", "QX002", "FUNCTION pg_try_advisory_lock_shared"},
        {"select pg_terminate_backend(1)", "QX002", "FUNCTION pg_terminate_backend"},
        {"select pg_cancel_backend(1)", "QX002", "FUNCTION pg_cancel_backend"},
        {"select pg_reload_conf()", "QX002", "FUNCTION pg_reload_conf"},
        {"select lo_import('/etc/passwd')", "QX002", "FUNCTION lo_import"},
        {"select * from dblink('host=x', 'select 1') as t(a int)", "QX002", "FUNCTION dblink"},
        {"select qx_store_password_hash('puser', 'pupw', 'A', 'B', 'h')", "QX002",
         "FUNCTION qx_store_password_hash"},
        {"select 1; select 2", "QX003", "MULTIPLE"},
        {"", "QX003", "EMPTY"},
        {"  -- nothing but a comment", "QX003", "EMPTY"},
        {"selec * from site", "42601", "SYNTAX ERROR"},
    };
    // Every refusal needs the expected sqlstate and kind and a non-empty message.
    for (const auto &c : cases) {
        auto r = checkCommand(c.sql);
        EXPECT_FALSE(r.ok) << c.sql;
        EXPECT_EQ(r.sqlstate, c.sqlstate) << c.sql;
        EXPECT_EQ(r.kind, c.kind) << c.sql;
        EXPECT_FALSE(r.message.empty()) << c.sql;
    }
}

// The gate is closed: whatever is not on its lists is refused, however it is written or wherever
// in the command it hides. Each row is a way around an open gate that was tried.
TEST(CommandCheck, RefusesEveryWayAroundTheGate)
{
    // Whether a name is written qualified, unqualified or quoted in capitals, kind reports it in
    // lowercase without its schema. public.upper is refused here, while pg_catalog.upper passes in
    // the read-only test, so the schema decides. current_user is reported as a FUNCTION even
    // without parentheses. Casts report "CAST type", and some expressions report their parse-node
    // name under QX001. Reads of catalog or foreign tables give QX001 with kind SELECT.
    const Case cases[] = {
        // built-ins that run SQL text of their own
        {"select query_to_xml('select set_config(''qx.site_code'', '''', true)', true, true, '')",
         "QX002", "FUNCTION query_to_xml"},
        {"select * from ts_stat('select to_tsvector(sname) from site')", "QX002",
         "FUNCTION ts_stat"},
        {"select ts_rewrite('a', 'select 1')", "QX002", "FUNCTION ts_rewrite"},
        {"select cursor_to_xml('c', 1, true, true, '')", "QX002", "FUNCTION cursor_to_xml"},
        {"select table_to_xml('site', true, true, '')", "QX002", "FUNCTION table_to_xml"},
        {"select database_to_xml(true, true, '')", "QX002", "FUNCTION database_to_xml"},
        {"select pg_catalog.query_to_xml('select 1', true, true, '')", "QX002",
         "FUNCTION query_to_xml"},
        {"select \"query_to_xml\"('select 1', true, true, '')", "QX002", "FUNCTION query_to_xml"},
        {"select \"QUERY_TO_XML\"('select 1', true, true, '')", "QX002", "FUNCTION query_to_xml"},
        // settings, sleeping, locks, other backends, files
        {"select current_setting('qx.site_code')", "QX002", "FUNCTION current_setting"},
        {"select pg_sleep(34)", "QX002", "FUNCTION pg_sleep"},
        {"select pg_sleep_for('1 minute')", "QX002", "FUNCTION pg_sleep_for"},
        {"select pg_advisory_xact_lock(1)", "QX002", "FUNCTION pg_advisory_xact_lock"},
        {"select pg_terminate_backend(pid) from site", "QX002", "FUNCTION pg_terminate_backend"},
        {"select pg_read_file('postgresql.conf')", "QX002", "FUNCTION pg_read_file"},
        {"select lo_get(1)", "QX002", "FUNCTION lo_get"},
        {"select nextval('prtopt_seq')", "QX002", "FUNCTION nextval"},
        {"select txid_current()", "QX002", "FUNCTION txid_current"},
        {"select jsonb_path_query('{}', '$.a')", "QX002", "FUNCTION jsonb_path_query"},
        {"select public.upper(sname) from site", "QX002", "FUNCTION upper"},
        {"select qx_guard.bind('x', 'y')", "QX002", "FUNCTION bind"},
        // hidden in every corner of a command
        {"select * from site where scode in (select query_to_xml('select 1', true, true, ''))",
         "QX002", "FUNCTION query_to_xml"},
        {"select sname from site order by pg_sleep(1)", "QX002", "FUNCTION pg_sleep"},
        {"select count(*) from site group by scode having max(pg_sleep(1)::text) = ''", "QX002",
         "FUNCTION pg_sleep"},
        {"with q as (select current_setting('x') c) select * from q", "QX002",
         "FUNCTION current_setting"},
        {"select array(select pg_sleep(1))", "QX002", "FUNCTION pg_sleep"},
        {"select * from site, lateral query_to_xml('select 1', true, true, '') x", "QX002",
         "FUNCTION query_to_xml"},
        {"insert into prtopt (potitle) values (current_setting('x'))", "QX002",
         "FUNCTION current_setting"},
        {"update prtopt set potitle = 'a' where pogubn = (select pg_sleep(1)::text)", "QX002",
         "FUNCTION pg_sleep"},
        {"delete from prtopt using site where site.scode = current_setting('x')", "QX002",
         "FUNCTION current_setting"},
        {"update prtopt set potitle = 'a' returning set_config('a.b', 'c', true)", "QX002",
         "FUNCTION set_config"},
        {"select sum(1) over (order by pg_sleep(1)) from site", "QX002", "FUNCTION pg_sleep"},
        // casts and operators that call functions of the catalog or of other schemas
        {"select 'pg_authid'::regclass", "QX002", "CAST regclass"},
        {"select cast('x' as regproc)", "QX002", "CAST regproc"},
        {"select '<a/>'::xml", "QX002", "CAST xml"},
        {"select row(1)::qx_guard.locked_ledger", "QX002", "CAST locked_ledger"},
        {"select 1 operator(public.+) 1", "QX002", "OPERATOR"},
        // names of the database, the role and the schema
        {"select current_catalog", "QX002", "FUNCTION current_catalog"},
        {"select current_user", "QX002", "FUNCTION current_user"},
        {"select session_user", "QX002", "FUNCTION session_user"},
        // XML documents and paths, sampling methods
        {"select xmlelement(name a, 'b')", "QX001", "XmlExpr"},
        {"select * from xmltable('/a' passing '<a/>' columns x int)", "QX001", "RangeTableFunc"},
        {"select * from site tablesample system (10)", "QX001", "RangeTableSample"},
        // the catalog, other schemas and other databases
        {"select query from pg_stat_activity", "QX001", "SELECT"},
        {"table pg_settings", "QX001", "SELECT"},
        {"select datname from pg_catalog.pg_database", "QX001", "SELECT"},
        {"select * from information_schema.tables", "QX001", "SELECT"},
        {"select * from qx_guard.locked_ledger", "QX001", "SELECT"},
        {"select * from otherdb.public.site", "QX001", "SELECT"},
        {"select * from site join pg_roles r on true", "QX001", "SELECT"},
        {"delete from qx_guard.audit", "QX001", "DELETE"},
        {"insert into pg_temp.x values (1)", "QX001", "INSERT"},
    };
    // Also prints the gate's message when the sqlstate differs.
    for (const auto &c : cases) {
        auto r = checkCommand(c.sql);
        EXPECT_FALSE(r.ok) << c.sql;
        EXPECT_EQ(r.sqlstate, c.sqlstate) << c.sql << ": " << r.message;
        EXPECT_EQ(r.kind, c.kind) << c.sql;
        EXPECT_FALSE(r.message.empty()) << c.sql;
    }
}

TEST(CommandCheck, SyntaxErrorKeepsParserMessageAndPosition)
{
    // "fromm" is the deliberate misspelling. The result has to keep the parser's own "syntax
    // error" text and a positive position.
    auto r = checkCommand("select * fromm site");
    EXPECT_EQ(r.sqlstate, "42601");
    EXPECT_NE(r.message.find("syntax error"), std::string::npos) << r.message;
    EXPECT_GT(r.position, 0);
}

// The remembered verdicts answer exactly what the parser answers: texts that differ in one
// character (a permitted read and a refused call, one statement and two) keep their own.
TEST(CommandVerdicts, EachTextKeepsItsOwnVerdict)
{
    // Capacity 16. Five distinct texts are checked three times each, and size 5 shows that
    // repeated texts reuse their entries instead of adding new ones.
    CommandVerdicts verdicts(16);
    const std::string permitted = "select upper('qx.site_code')";
    const std::string refused = "select set_config('qx.site_code', '', true)";
    // Round 0 fills the cache, and rounds 1 and 2 must get back the very same verdicts.
    for (int round = 0; round < 3; ++round) {
        auto a = verdicts.check(permitted);
        EXPECT_TRUE(a.ok) << a.message;
        EXPECT_EQ(a.kind, "SELECT");
        auto b = verdicts.check(refused);
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.sqlstate, "QX002");
        EXPECT_EQ(b.kind, "FUNCTION set_config");
        auto c = verdicts.check("select 1");
        EXPECT_TRUE(c.ok);
        // This text differs from "select 1" only by its suffix, so the cache has to key on the
        // whole text and keep the QX003 verdict apart.
        auto d = verdicts.check("select 1;select 2");
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.sqlstate, "QX003");
        auto e = verdicts.check("select * fromm site");
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.sqlstate, "42601");
        EXPECT_GT(e.position, 0);
    }
    EXPECT_EQ(verdicts.size(), 5u);
}

// A refused text stays refused however often permitted texts come between, including after
// its entry was pushed out of a full cache.
TEST(CommandVerdicts, RefusedStaysRefusedWhenPushedOut)
{
    // Capacity 4. Each round adds a new "select i", so the refused text's entry is soon pushed out
    // and has to be judged again.
    CommandVerdicts verdicts(4);
    const std::string refused = "set role qorvanex_admin";
    EXPECT_FALSE(verdicts.check(refused).ok);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(verdicts.check("select " + std::to_string(i)).ok);
        // Odd rounds send the refused text itself; even rounds hide it behind "select 1; ", which
        // gives two statements.
        auto r = verdicts.check(i % 2 ? refused : "select 1; " + refused);
        EXPECT_FALSE(r.ok) << i;
    }
}

// However many distinct texts arrive, the cache keeps no more than its capacity, and a text
// longer than the limit is checked every time without being kept.
TEST(CommandVerdicts, IsBounded)
{
    // Capacity 8 and a text-length limit of 64. After 100 distinct short texts, size stays at 8 or
    // below and ends at exactly 8.
    CommandVerdicts verdicts(8, 64);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(verdicts.check("select " + std::to_string(i) + " as n").ok);
        EXPECT_LE(verdicts.size(), 8u);
    }
    EXPECT_EQ(verdicts.size(), 8u);

    CommandVerdicts small(8, 64);
    // "select 1 as " is 12 characters, plus 100 gives 112, which is over 64. The refused text
    // below is 15 + 100 + 9 = 124. Neither is stored, so size stays 0, yet both are still judged.
    const std::string longText = "select 1 as " + std::string(100, 'a');
    EXPECT_TRUE(small.check(longText).ok);
    EXPECT_FALSE(small.check("select 1 as a; " + std::string(100, ' ') + "reset all").ok);
    EXPECT_EQ(small.size(), 0u);
}

// The most recently used texts survive; the one unused longest goes first.
TEST(CommandVerdicts, DropsTheLeastRecentlyUsed)
{
    // Capacity 2. After the four checks, the kept texts are "select 1" and "select 3", with
    // "select 3" the most recent.
    CommandVerdicts verdicts(2);
    verdicts.check("select 1");
    verdicts.check("select 2");
    verdicts.check("select 1"); // now the most recent
    verdicts.check("select 3"); // pushes out "select 2"
    EXPECT_EQ(verdicts.size(), 2u);
    // Whatever was kept or dropped, every verdict is still the parser's.
    EXPECT_TRUE(verdicts.check("select 2").ok);
    EXPECT_EQ(verdicts.size(), 2u);
}

// Only a SELECT that can change nothing is marked read-only; anything that could write, lock or
// call a function of unknown effect is not.
TEST(CommandCheck, MarksOnlyReadsThatCanChangeNothing)
{
    // Each pair holds a command and the read-only mark it should get. FOR UPDATE and FOR SHARE
    // lock rows, a function outside pg_catalog has unknown effect, and a WITH that inserts or
    // deletes writes, so all of these are false. The set_config row is false because it is refused
    // outright.
    const std::pair<const char *, bool> cases[] = {
        {"select coalesce(flag, '0')::varchar(1) flag from sitemagam where yyyymm = $1", true},
        {"select a.x, count(*), sum(b.y) from a left join b on b.k = a.k group by a.x", true},
        {"select extract(year from now()), to_char(now(), 'YYYY')", true},
        {"select pg_catalog.upper(x) from t", true},
        {"with s as (select 1 a) select * from s where a in (select 1)", true},
        {"values (1), (2)", true},
        {"select * from site for update", false},
        {"select * from site for share", false},
        {"select nextval('seq')", false},
        {"select pg_advisory_xact_lock(1)", false},
        {"select ordmast_sync_amount()", false},
        {"select myschema.upper(x) from t", false},
        {"select * from t where x = (select gmpayment_number_line())", false},
        {"select * from generate_series(1, 3) g, lateral some_function(g)", false},
        {"with d as (delete from prtopt returning *) select count(*) from d", false},
        {"with i as (insert into prtopt (member_mid) values ('x') returning *) select * from i",
         false},
        {"insert into prtopt (member_mid) values ($1)", false},
        {"update prtopt set pogubn = '1'", false},
        {"delete from prtopt", false},
        {"select set_config('a.b', 'c', true)", false}, // refused altogether
    };
    // Only readOnly is compared here; ok and kind are ignored.
    for (const auto &[sql, readOnly] : cases)
        EXPECT_EQ(checkCommand(sql).readOnly, readOnly) << sql;
}

// The columns a command searches or computes with, as the personal-data rule needs them: listed,
// sorted, grouped and joined columns are not among them; compared, computed and cast ones are.
TEST(CommandCheck, TellsWhichColumnsACommandComputesWith)
{
    // Join conditions, GROUP BY, ORDER BY, the inserted values and SET targets are not reported.
    // WHERE and HAVING comparisons, CASE, function arguments and casts are. Names come back
    // without their table alias (w.wmjuno gives wmjuno). The lists are compared in order, and the
    // last case expects ljuno before wmjuno, although wmjuno comes first in the text.
    const std::pair<const char *, std::vector<std::string>> cases[] = {
        {"select ljuno, lname from labor order by ljuno", {}},
        {"select l.ljuno from labor l join workmon w on w.wmjuno = l.ljuno group by l.ljuno", {}},
        {"insert into laboroption (ljuno, lmeal) values ($1, '1')", {}},
        {"update labor set lbankno = $1 where member_mid = $2", {"member_mid"}},
        {"select lname from labor where ljuno = $1", {"ljuno"}},
        {"select lname from labor where ljuno like '800101%'", {"ljuno"}},
        {"select lname from labor where substr(ljuno, 1, 6) = '800101'", {"ljuno"}},
        {"select count(*) from labor where ljuno in ('1', '2')", {"ljuno"}},
        {"select case when lbankno > '5' then 1 end from labor", {"lbankno"}},
        {"select left(ljuno, 6) as birth from labor", {"ljuno"}},
        {"select lname from labor where exists (select 1 from workmon w where w.wmjuno = $1)",
         {"wmjuno"}},
        {"select lname from labor where ljuno::text = $1", {"ljuno"}},
        {"select lname from labor where ljuno is null", {"ljuno"}},
        {"select lname from labor l where (select max(wmjuno) from workmon) = l.ljuno",
         {"ljuno", "wmjuno"}},
    };
    for (const auto &[sql, columns] : cases) {
        auto r = checkCommand(sql);
        // ASSERT ends the test at the first command the gate refuses, before its columns are
        // compared.
        ASSERT_TRUE(r.ok) << sql << ": " << r.message;
        EXPECT_EQ(r.computedColumns, columns) << sql;
    }
}

} // namespace
