// Read, Execute and ServerDate: bound values, typed columns, streaming, the command gate, roles
// and the separation of members.
#include "DemoServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace qx::test;
using pb::Column;
using pb::LoginResponse;

namespace {

// Shared by every test: one tenant server with a pool of one connection per database and role, an
// ordinary session and an administrator session of the demo member, and a user session of a second
// member.
class Provider : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One connection per database and role: every request of a role reuses the connection
        // the previous one left, which is what the hygiene tests need to see.
        servers = new DemoServers(Settings{{"pool_size", "1"}});
        user = new ServerClient(servers->tenant->address());
        // Each login must return the outcome of its role, OK_ADMIN for the administrator and
        // OK_USER for the others, or the tests below have no session to use.
        ASSERT_EQ(user->login(kDemo, kDemoPw, "PARKJS", kUserPw).outcome(), LoginResponse::OK_USER);
        admin = new ServerClient(servers->tenant->address());
        ASSERT_EQ(admin->login(kDemo, kDemoPw, "ADMIN", kAdminPw).outcome(),
                  LoginResponse::OK_ADMIN);
        second = new ServerClient(servers->tenant->address());
        ASSERT_EQ(second->login(kSecond, kSecondPw, "KIMYJ", kSecondUserPw).outcome(),
                  LoginResponse::OK_USER);
    }
    static void TearDownTestSuite()
    {
        // The clients go before the servers they are connected to.
        delete user;
        delete admin;
        delete second;
        delete servers;
    }

    static DemoServers *servers;
    static ServerClient *user, *admin, *second;
};
DemoServers *Provider::servers = nullptr;
ServerClient *Provider::user = nullptr;
ServerClient *Provider::admin = nullptr;
ServerClient *Provider::second = nullptr;

// Values with quotes, backslashes, a percent and underscore, SQL text and non-ASCII text are
// inserted as bound parameters under codes T0 to T4, each affecting exactly one row, and must be
// found again by equality with the same value.
TEST_F(Provider, BoundValuesAreStoredAndFoundAsTyped)
{
    const std::vector<std::string> values = {"O'Brien", "C:\\QORVANEX\\REPORT", "100%_done",
                                             "'; delete from prtopt; --", "한글 '따옴표'"};
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string code = "T" + std::to_string(i);
        pb::ExecuteResponse resp;
        grpc::Status st = user->execute(
            {{"insert into prtopt (member_mid, pogubn, popcode, potitle) values ($1, $2, $3, $4)",
              {text(kDemo), text("61"), text(code), text(values[i])}}},
            &resp);
        ASSERT_TRUE(st.ok()) << values[i] << ": " << st.error_message();
        ASSERT_EQ(resp.rows_affected_size(), 1);
        EXPECT_EQ(resp.rows_affected(0), 1);

        auto r = user->read("select popcode, potitle from prtopt "
                            "where member_mid = $1 and potitle = $2",
                            {text(kDemo), text(values[i])});
        ASSERT_TRUE(r.status.ok()) << r.status.error_message();
        ASSERT_EQ(r.rows.size(), 1u) << values[i];
        EXPECT_EQ(r.at(0, 0), code);
        EXPECT_EQ(r.at(0, 1), values[i]);
    }
    // A % in a bound LIKE pattern is the caller's wildcard; the value itself is found as typed.
    auto like = user->read("select count(*) from prtopt where potitle like $1", {text("100\\%%")});
    // Only the stored "100%_done" matches: the backslash makes the first % literal and the second
    // % matches "_done", so a count of 1 shows the bound pattern kept its escape.
    EXPECT_EQ(like.at(0, 0), "1");
}

// Every selected column must report its name, type, length, precision, scale and source table; -1
// marks a property the type lacks and an empty table marks a computed column.
TEST_F(Provider, ColumnsAreTypedAndNamed)
{
    auto r = user->read("select s.scode, s.sname, s.sup, s.ssize, 1::int4 as one, 2.5::float8 f, "
                        "true b, date '2026-01-31' d, timestamp '2026-01-31 10:20:30' ts, "
                        "'x'::text t, $1::bytea raw, $2::varchar n "
                        "from site s where s.member_mid = $3 order by s.scode limit 1",
                        {[] {
                             // A value with a zero byte and 0xff checks that binary data is bound
                             // and returned byte for byte.
                             pb::Value v;
                             v.set_binary(std::string("\x00\x01\xff", 3));
                             return v;
                         }(),
                         null(), text(kDemo)});
    ASSERT_TRUE(r.status.ok()) << r.status.error_message();
    ASSERT_EQ(r.rows.size(), 1u);
    struct Expect
    {
        const char *name;
        Column::Type type;
        int length, precision, scale;
        const char *table;
    } expected[] = {
        {"scode", Column::TEXT, 10, -1, -1, "site"}, {"sname", Column::TEXT, 50, -1, -1, "site"},
        {"sup", Column::NUMERIC, -1, 3, 0, "site"},  {"ssize", Column::NUMERIC, -1, 15, 2, "site"},
        {"one", Column::INTEGER, -1, -1, -1, ""},    {"f", Column::FLOAT, -1, -1, -1, ""},
        {"b", Column::BOOLEAN, -1, -1, -1, ""},      {"d", Column::DATE, -1, -1, -1, ""},
        {"ts", Column::TIMESTAMP, -1, -1, -1, ""},   {"t", Column::TEXT, -1, -1, -1, ""},
        {"raw", Column::BYTES, -1, -1, -1, ""},      {"n", Column::TEXT, -1, -1, -1, ""},
    };
    // The counts must match before the loop indexes expected by position.
    ASSERT_EQ(r.columns.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto &c = r.columns[i];
        EXPECT_EQ(c.name(), expected[i].name);
        EXPECT_EQ(c.type(), expected[i].type) << c.name();
        EXPECT_EQ(c.length(), expected[i].length) << c.name();
        EXPECT_EQ(c.precision(), expected[i].precision) << c.name();
        EXPECT_EQ(c.scale(), expected[i].scale) << c.name();
        EXPECT_EQ(c.table(), expected[i].table) << c.name();
    }
    // Values come back as text, dates and timestamps in year-month-day form.
    EXPECT_EQ(r.at(0, 4), "1");
    EXPECT_EQ(r.at(0, 7), "2026-01-31");
    EXPECT_EQ(r.at(0, 8), "2026-01-31 10:20:30");
    // The bytea column stays binary rather than text, and the null bound for $2 comes back as
    // null.
    EXPECT_TRUE(r.rows[0][10].has_binary());
    EXPECT_EQ(r.rows[0][10].binary(), std::string("\x00\x01\xff", 3));
    EXPECT_TRUE(r.rows[0][11].is_null());
}

// Read also runs writes: with returning it yields rows whose columns name the table; without, it
// still answers with one empty batch and no columns.
TEST_F(Provider, ReadRunsWritesWithOrWithoutReturning)
{
    auto ret = user->read("insert into prtopt (member_mid, pogubn, popcode, potitle) "
                          "values ($1, '61', 'RET', 'x') returning popcode, potitle",
                          {text(kDemo)});
    ASSERT_TRUE(ret.status.ok()) << ret.status.error_message();
    ASSERT_EQ(ret.rows.size(), 1u);
    EXPECT_EQ(ret.columns.at(0).table(), "prtopt");
    EXPECT_EQ(ret.at(0, 1), "x");
    auto plain = user->read("update prtopt set pochk = 1 where popcode = 'RET'");
    ASSERT_TRUE(plain.status.ok()) << plain.status.error_message();
    EXPECT_EQ(plain.batchSizes.size(), 1u); // one (empty) answer all the same
    EXPECT_TRUE(plain.columns.empty());
    // The superuser connection confirms the update was kept rather than discarded with the read.
    EXPECT_EQ(servers->super()->scalar("select pochk from prtopt where popcode = 'RET'"), "1");
}

// Both sessions first use their pooled connection; then the superuser ends every server
// connection, found by application name, and polls for up to 200 times 20 ms, four seconds, until
// none remain, after which both sessions must still be served.
TEST_F(Provider, ConnectionsEndedByTheDatabaseAreReplaced)
{
    ASSERT_TRUE(user->read("select 1").status.ok());
    ASSERT_TRUE(admin->read("select 1").status.ok());
    auto db = servers->super();
    db->query("select pg_terminate_backend(pid) from pg_stat_activity "
              "where datname = current_database() and application_name = 'qorvanex-server'");
    for (int i = 0; i < 200; ++i) {
        if (db->scalar("select count(*) from pg_stat_activity where datname = current_database() "
                       "and application_name = 'qorvanex-server'") == "0")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto r = user->read("select count(*) from site");
    ASSERT_TRUE(r.status.ok()) << r.status.error_message();
    // A non-zero count shows the replacement connection still reaches the member's sites.
    EXPECT_NE(r.at(0, 0), "0");
    EXPECT_TRUE(admin->read("select 1").status.ok());
}

TEST_F(Provider, LargeReadStreamsInBatches)
{
    auto r = user->read("select g, md5(g::text) h from generate_series(1, 200000) g order by g");
    ASSERT_TRUE(r.status.ok()) << r.status.error_message();
    ASSERT_EQ(r.rows.size(), 200000u);
    EXPECT_EQ(r.columns.size(), 2u);
    // 200000 rows in batches of at most 2000 need at least 100 batches.
    EXPECT_GE(r.batchSizes.size(), 100u);
    for (int n : r.batchSizes)
        EXPECT_LE(n, 2000);
    EXPECT_EQ(r.at(0, 0), "1");
    EXPECT_EQ(r.at(199999, 0), "200000");

    // The caller may ask for its own batch size.
    auto small = user->read("select g from generate_series(1, 25) g", {}, 10);
    // A requested batch size of 10 splits 25 rows into 10, 10 and 5.
    EXPECT_EQ(small.batchSizes, (std::vector<int>{10, 10, 5}));

    // No rows: one message with the columns.
    auto none = user->read("select scode from site where false");
    ASSERT_TRUE(none.status.ok());
    EXPECT_EQ(none.rows.size(), 0u);
    ASSERT_EQ(none.columns.size(), 1u);
    EXPECT_EQ(none.columns[0].name(), "scode");
}

TEST_F(Provider, ServerDate)
{
    // The server-date provider needs no query text and returns one timestamp row; 19 characters is
    // the length of "YYYY-MM-DD HH:MM:SS".
    auto r = user->read("", {}, 0, "dstpServerDate");
    ASSERT_TRUE(r.status.ok()) << r.status.error_message();
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.columns[0].type(), Column::TIMESTAMP);
    EXPECT_EQ(r.at(0, 0).size(), 19u) << r.at(0, 0);

    // The ServerDate call is made directly with an authorized context; only the day is compared,
    // since the two calls run at different moments.
    pb::Empty req;
    pb::ServerDateResponse resp;
    grpc::ClientContext ctx;
    user->authorize(ctx);
    ASSERT_TRUE(user->provider->ServerDate(&ctx, req, &resp).ok());
    EXPECT_EQ(resp.now().size(), 19u);
    EXPECT_EQ(resp.now().substr(0, 10), r.at(0, 0).substr(0, 10));

    // Other providers have no query of their own.
    auto empty = user->read("", {}, 0, "dstpFind1");
    // A provider without a query of its own refuses empty text with INVALID_ARGUMENT and QX004.
    EXPECT_EQ(empty.status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    EXPECT_EQ(empty.error().sqlstate(), "QX004");
}

// Each failing statement must carry the database's sqlstate, with the status message equal to the
// error message; the last case names two parameters but binds none.
TEST_F(Provider, ErrorsCarryTheDatabaseFieldsAndTheServerKeepsServing)
{
    struct Case
    {
        const char *sql, *sqlstate, *messagePart;
    } cases[] = {
        {"selec * from site", "42601", "syntax error"},
        {"select * from no_such_table", "42P01", "relation \"no_such_table\" does not exist"},
        {"select 1 / 0", "22012", "division by zero"},
        {"select nosuchcolumn from site", "42703", "nosuchcolumn"},
        {"select $1::int + $2::int", "08P01", "bind message supplies 0 parameters"},
    };
    for (const auto &c : cases) {
        auto r = user->read(c.sql);
        EXPECT_FALSE(r.status.ok()) << c.sql;
        EXPECT_EQ(r.error().sqlstate(), c.sqlstate) << c.sql;
        EXPECT_NE(r.status.error_message().find(c.messagePart), std::string::npos)
            << r.status.error_message();
        EXPECT_EQ(r.error().message(), r.status.error_message());
        // The next command on the same (only) connection runs normally.
        auto next = user->read("select count(*) from site where member_mid = $1", {text(kDemo)});
        // With a pool of one, this shows the failed statement left the only connection usable.
        ASSERT_TRUE(next.status.ok()) << c.sql << " left: " << next.status.error_message();
    }
}

TEST_F(Provider, RefusedCommandsRunNothingAndLeaveTheConnectionAsItWas)
{
    // Each entry would change the session or server state, take a lock, copy data, open or end a
    // transaction, create objects or run two statements; both roles must be refused for every one.
    const char *refused[] = {
        "set statement_timeout = 0",
        "set role qorvanex_admin",
        "reset all",
        "select set_config('work_mem', '1GB', false)",
        "select set_config('role', 'qorvanex_admin', false)",
        "update pg_settings set setting = '1GB' where name = 'work_mem'",
        "copy prtopt to stdout",
        "do $$ begin perform set_config('work_mem', '1GB', false); end $$",
        "call nothing()",
        "create table stolen (a int)",
        "create temp table scratch as select 1",
        "begin",
        "commit",
        "select * into newtable from site",
        "select pg_advisory_lock(42)",
        "listen channel",
        "prepare p as select 1",
        "delete from prtopt; delete from site",
    };
    for (const char *sql : refused) {
        for (ServerClient *c : {user, admin}) {
            auto r = c->read(sql);
            EXPECT_FALSE(r.status.ok()) << sql;
            const auto e = r.error();
            // rfind at position 0 tests that the sqlstate starts with QX00, the server's own
            // refusal codes.
            EXPECT_TRUE(e.sqlstate().rfind("QX00", 0) == 0) << sql << ": " << e.sqlstate();
            EXPECT_FALSE(e.message().empty());
            EXPECT_FALSE(c->execute({{sql, {}}}).ok()) << sql;
        }
    }
    // A session that logs in now gets the same pooled connection, as it was before: dates in
    // the same style, the same search path, no lock, no temporary table, no open transaction.
    ServerClient fresh(servers->tenant->address());
    ASSERT_EQ(fresh.login(kDemo, kDemoPw, "CHOIMJ", kUserPw).outcome(), LoginResponse::OK_USER);
    // The date text shows the date style is unchanged, and a non-zero site count shows the search
    // path still finds the member's tables.
    auto r = fresh.read("select '2026-01-02'::date::text, count(*)::text from site");
    ASSERT_TRUE(r.status.ok()) << r.status.error_message();
    EXPECT_EQ(r.at(0, 0), "2026-01-02");
    EXPECT_NE(r.at(0, 1), "0");
    auto db = servers->super();
    // Seen from the superuser: no advisory lock held, no temporary relation, no server connection
    // idle in a transaction.
    EXPECT_EQ(db->scalar("select count(*) from pg_locks where locktype = 'advisory'"), "0");
    EXPECT_EQ(db->scalar("select count(*) from pg_class where relpersistence = 't'"), "0");
    EXPECT_EQ(db->scalar("select count(*) from pg_stat_activity where application_name = "
                         "'qorvanex-server' and state like 'idle in transaction%'"),
              "0");
    // Nothing of the refused deletes ran.
    EXPECT_NE(db->scalar("select count(*) from site"), "0");
    // The administrator's connection, refused the same list, is still served.
    EXPECT_TRUE(admin->read("select 1").status.ok());
}

// The ordinary user is denied secret tables, account writes and the migrations table by the
// database with 42501, and the role change by the server with QX002; Execute refuses each as well.
TEST_F(Provider, OrdinaryUserCannotReachSecretsOrAccounts)
{
    struct Case
    {
        const char *sql, *sqlstate;
    } cases[] = {
        {"select * from member_secret", "42501"},
        {"select pupw_hash from puser_secret", "42501"},
        {"update puser set puname = 'x' where puid = 'PARKJS'", "42501"},
        {"delete from menulimit", "42501"},
        {"insert into member (mid) values ('EVIL')", "42501"},
        {"select set_config('role', 'qorvanex_auth', false)", "QX002"},
        {"select * from schema_migrations", "42501"},
    };
    for (const auto &c : cases) {
        auto r = user->read(c.sql);
        EXPECT_EQ(r.error().sqlstate(), c.sqlstate) << c.sql << ": " << r.status.error_message();
        EXPECT_EQ(user->execute({{c.sql, {}}}).ok(), false) << c.sql;
    }
    // Reading the accounts is allowed, and the password columns hold only the mask.
    auto pw = user->read("select distinct pupw from puser");
    ASSERT_TRUE(pw.status.ok());
    for (size_t i = 0; i < pw.rows.size(); ++i)
        EXPECT_TRUE(pw.at(i, 0) == "********" || pw.at(i, 0).empty()) << pw.at(i, 0);
    // The administrator role writes accounts but never reads the hashes either.
    EXPECT_EQ(admin->read("select * from puser_secret").error().sqlstate(), "42501");
}

// Each session sees one member in the accounts table, and asking for the other member's code finds
// nothing.
TEST_F(Provider, MembersSeeOnlyTheirOwnDatabase)
{
    auto mine = user->read("select distinct member_mid from puser");
    ASSERT_EQ(mine.rows.size(), 1u);
    EXPECT_EQ(mine.at(0, 0), kDemo);
    auto theirs = second->read("select distinct member_mid from puser");
    ASSERT_EQ(theirs.rows.size(), 1u);
    EXPECT_EQ(theirs.at(0, 0), kSecond);
    EXPECT_EQ(
        second->read("select count(*) from site where member_mid = $1", {text(kDemo)}).at(0, 0),
        "0");
    EXPECT_EQ(
        user->read("select count(*) from enter where member_mid = $1", {text(kSecond)}).at(0, 0),
        "0");
    // A write through the second member's session lands in its own database only.
    ASSERT_TRUE(second
                    ->execute({{"insert into prtopt (member_mid, pogubn, popcode, potitle) "
                                "values ($1, '61', 'ISO', 'second')",
                                {text(kSecond)}}})
                    .ok());
    // The superuser connection of each member shows the row only in the second member's database.
    EXPECT_EQ(servers->super(kSecond)->scalar("select potitle from prtopt where popcode = 'ISO'"),
              "second");
    EXPECT_EQ(servers->super(kDemo)->scalar("select count(*) from prtopt where popcode = 'ISO'"),
              "0");
}

TEST_F(Provider, BadTokensRunNothing)
{
    ServerClient stranger(servers->tenant->address());
    // An empty token, a made-up one, and the valid token lengthened or shortened by one character
    // must all be refused before anything runs.
    for (const std::string &token :
         {std::string(), std::string(64, '0'), user->token + "x", user->token.substr(0, 63)}) {
        stranger.token = token;
        auto r = stranger.read("select 1");
        EXPECT_EQ(r.status.error_code(), grpc::StatusCode::UNAUTHENTICATED) << token;
        EXPECT_EQ(r.error().sqlstate(), "QX010");
        EXPECT_TRUE(r.rows.empty());
        grpc::Status st = stranger.execute(
            {{"insert into prtopt (member_mid, pogubn, popcode) values ($1, '61', 'BAD')",
              {text(kDemo)}}});
        EXPECT_EQ(st.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    }
    // A token sent without the Bearer scheme is no token either.
    grpc::ClientContext ctx;
    // The valid token without the Bearer scheme is refused as well.
    ctx.AddMetadata("authorization", user->token);
    pb::ServerDateResponse resp;
    EXPECT_EQ(user->provider->ServerDate(&ctx, pb::Empty(), &resp).error_code(),
              grpc::StatusCode::UNAUTHENTICATED);
    // No refused insert left a row behind.
    EXPECT_EQ(servers->super()->scalar("select count(*) from prtopt where popcode = 'BAD'"), "0");
}

TEST_F(Provider, ExecuteIsAllOrNothing)
{
    pb::ExecuteResponse resp;
    // The third insert repeats key A1, so the whole list fails with 23505 and the duplicate key as
    // detail.
    grpc::Status st = user->execute(
        {{"insert into prtopt (member_mid, pogubn, popcode, potitle) values ($1, '61', 'A1', 'a')",
          {text(kDemo)}},
         {"update prtopt set potitle = 'b' where member_mid = $1 and popcode = 'A1'",
          {text(kDemo)}},
         {"insert into prtopt (member_mid, pogubn, popcode) values ($1, '61', 'A1')",
          {text(kDemo)}}},
        &resp);
    ASSERT_FALSE(st.ok());
    const auto e = errorOf(st);
    EXPECT_EQ(e.sqlstate(), "23505");
    EXPECT_EQ(e.detail(), "Key (member_mid, pogubn, popcode)=(QVDEMO, 61, A1) already exists.");
    // No counts come back and no A1 row remains, so the first insert and the update were undone
    // with the failing one.
    EXPECT_EQ(resp.rows_affected_size(), 0);
    EXPECT_EQ(servers->super()->scalar("select count(*) from prtopt where popcode = 'A1'"), "0");

    // A refused statement anywhere in the list stops the list before anything runs.
    st = user->execute({{"insert into prtopt (member_mid, pogubn, popcode) values ($1, '61', 'A2')",
                         {text(kDemo)}},
                        {"set statement_timeout = 0", {}}});
    // The gate checks the whole list first: the refused set stops it with QX001 and the earlier
    // insert never ran.
    EXPECT_EQ(errorOf(st).sqlstate(), "QX001");
    EXPECT_EQ(servers->super()->scalar("select count(*) from prtopt where popcode = 'A2'"), "0");

    st = user->execute(
        {{"insert into prtopt (member_mid, pogubn, popcode) values ($1, '61', 'A3')",
          {text(kDemo)}},
         {"update prtopt set pochk = 7 where member_mid = $1 and popcode in ('A3', 'nothing')",
          {text(kDemo)}}},
        &resp);
    // The update matches A3 only, 'nothing' being absent, so both statements report one row.
    ASSERT_TRUE(st.ok()) << st.error_message();
    ASSERT_EQ(resp.rows_affected_size(), 2);
    EXPECT_EQ(resp.rows_affected(0), 1);
    EXPECT_EQ(resp.rows_affected(1), 1);
}

} // namespace
