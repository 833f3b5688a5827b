// The database schema: every listed table and column is there and nothing unlisted, migrating twice
// changes nothing, the login roles can do what their sessions may and no more, and the tables keep
// the values the windows rely on.
#include "Migrator.h"
#include "PgConn.h"
#include "PgTestDb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using qx::db::PgConn;
using qx::db::PgError;

namespace {

fs::path schemaDir()
{
    // A set, non-empty QX_SOURCE_DIR takes precedence. An unset or empty one falls back to the
    // QX_SCHEMA_DIR path fixed when the tests are built.
    if (const char *root = std::getenv("QX_SOURCE_DIR"); root && *root)
        return fs::path(root) / "db" / "schema";
    return fs::path(QX_SCHEMA_DIR);
}

// "table.column" lines of db/schema/<kind>_columns.txt; '#' starts a comment line.
std::set<std::string> listedColumns(const std::string &kind)
{
    const fs::path file = schemaDir() / (kind + "_columns.txt");
    std::ifstream in(file);
    // A list that cannot be read throws rather than giving an empty set, which would report every
    // column of the catalog as unlisted.
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::set<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        // Trailing carriage returns and spaces are trimmed, so a line ending in CRLF still matches
        // the catalog; "t.a \r" becomes "t.a". Leading spaces are kept, so an indented line
        // matches nothing.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // Blank lines and lines starting with '#' in the first column are skipped. A column listed
        // twice collapses into one entry of the set.
        if (line.empty() || line[0] == '#')
            continue;
        out.insert(line);
    }
    return out;
}

std::set<std::string> catalogColumns(PgConn &conn)
{
    // The migrator's own bookkeeping table is left out, so the column lists never need a line for
    // it.
    auto res = conn.query("select table_name || '.' || column_name from information_schema.columns"
                          " where table_schema = 'public' and table_name <> 'schema_migrations'");
    std::set<std::string> out;
    // PQntuples and PQgetvalue read the raw libpq result that res holds. Each row is one
    // "table.column" text.
    for (int i = 0; i < PQntuples(res.get()); ++i)
        out.insert(PQgetvalue(res.get(), i, 0));
    return out;
}

std::string joinLines(const std::vector<std::string> &items)
{
    std::string out;
    // Each item goes on its own indented line after a newline, so a failure message reads as a
    // list. An empty vector gives "".
    for (const auto &s : items)
        out += "\n  " + s;
    return out;
}

// One text that changes when anything a migration makes changes: columns with their types,
// defaults and nullability, constraints, indexes, triggers, functions, privileges and the default
// privileges.
std::string catalogFingerprint(PgConn &conn)
{
    // Every item carries a tag (col, con, idx, trg, fn, acl, def, nsp) and the items are sorted
    // before they are joined. The md5 therefore does not depend on the order in which the catalogs
    // return rows. Internal triggers are skipped and so do not add to what the foreign-key
    // constraints already show. Column privileges are folded into their table's acl item. Default
    // privileges and triggers are not filtered by schema.
    return conn.scalar(R"(
        select md5(string_agg(item, E'\n' order by item)) from (
            select format('col %s.%s %s %s %s %s', table_name, column_name, data_type,
                          coalesce(character_maximum_length, numeric_precision),
                          numeric_scale, is_nullable || coalesce(column_default, ''))
            from information_schema.columns where table_schema = 'public'
            union all
            select format('con %s %s %s', conrelid::regclass, conname, pg_get_constraintdef(oid))
            from pg_constraint where connamespace = 'public'::regnamespace
            union all
            select 'idx ' || indexdef from pg_indexes where schemaname = 'public'
            union all
            select format('trg %s %s', tgrelid::regclass, tgname) from pg_trigger
            where not tgisinternal
            union all
            select format('fn %s %s', p.oid::regprocedure, coalesce(p.proacl::text, ''))
            from pg_proc p where p.pronamespace = 'public'::regnamespace
            union all
            select format('acl %s %s %s', c.relname, coalesce(c.relacl::text, ''),
                          coalesce((select string_agg(a.attname || '=' || a.attacl::text, ',')
                                    from pg_attribute a
                                    where a.attrelid = c.oid and a.attacl is not null), ''))
            from pg_class c where c.relnamespace = 'public'::regnamespace
            union all
            select 'def ' || defaclacl::text from pg_default_acl
            union all
            select 'nsp ' || coalesce(nspacl::text, '') from pg_namespace where nspname = 'public'
        ) items(item))");
}

size_t migrationCount(const std::string &kind)
{
    // The count is that of the migration files listMigrations finds in the subdirectory named
    // after the kind.
    return qx::db::listMigrations(schemaDir() / kind).size();
}

// Unlike the migration test's helper, this one has no write method: callers build files from path
// themselves.
struct TempDir
{
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() /
               ("qxschema-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Runs `sql` on `conn` inside a transaction that is rolled back, and returns the SQLSTATE of the
// failure ("" when it ran). Cases of a table thus never see each other's rows.
std::string sqlStateOf(PgConn &conn, const std::string &sql)
{
    // The case runs inside an explicit transaction, so its rows are discarded. After a failure the
    // transaction is aborted, and only the rollback below makes the connection usable again.
    conn.exec("begin");
    std::string state;
    try {
        conn.exec(sql);
    } catch (const PgError &e) {
        // A PgError without a SQLSTATE becomes "?", so it can never be mistaken for the "" of
        // success.
        state = e.sqlState().empty() ? "?" : e.sqlState();
    }
    // The rollback runs both after success and after a caught PgError. Other exception types are
    // not caught here.
    conn.exec("rollback");
    return state;
}

// These are the standard PostgreSQL states for insufficient_privilege, check_violation and
// unique_violation.
const char *const kInsufficientPrivilege = "42501";
const char *const kCheckViolation = "23514";
const char *const kUniqueViolation = "23505";

} // namespace

// ---- Shape of the schema
// -------------------------------------------------------------------------

class SchemaMigration : public ::testing::TestWithParam<std::string>
{
};

TEST_P(SchemaMigration, HasExactlyTheListedColumnsAndMigratesOnce)
{
    // The kind picks both the migration subdirectory and the <kind>_columns.txt list.
    const std::string kind = GetParam();
    // The database name includes the kind, so the base and tenant instances each get their own
    // database.
    qx::test::TestDatabase db("template0", "schema_" + kind);
    PgConn conn(db.dsn());

    const auto applied = qx::db::applyMigrations(conn, schemaDir() / kind);
    // On a fresh database every migration file of the kind must be applied in this one run.
    EXPECT_EQ(applied.size(), migrationCount(kind));

    const auto listed = listedColumns(kind);
    const auto present = catalogColumns(conn);
    std::vector<std::string> missing, unlisted;
    // The comparison runs both ways: listed but absent columns are missing, and present but
    // unlisted columns are unlisted.
    for (const auto &c : listed)
        if (!present.count(c))
            missing.push_back(c);
    for (const auto &c : present)
        if (!listed.count(c))
            unlisted.push_back(c);
    EXPECT_TRUE(missing.empty()) << missing.size()
                                 << " listed columns are missing:" << joinLines(missing);
    EXPECT_TRUE(unlisted.empty()) << unlisted.size() << " columns exist without a line in " << kind
                                  << "_columns.txt:" << joinLines(unlisted);

    // The fingerprint and the row count are taken before the second run. That run must apply
    // nothing, add no bookkeeping rows and leave every part of the catalog the fingerprint covers
    // unchanged.
    const std::string before = catalogFingerprint(conn);
    const std::string countBefore = conn.scalar("select count(*) from schema_migrations");
    EXPECT_EQ(qx::db::applyMigrations(conn, schemaDir() / kind), std::vector<int>{});
    EXPECT_EQ(conn.scalar("select count(*) from schema_migrations"), countBefore);
    EXPECT_EQ(catalogFingerprint(conn), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SchemaMigration, ::testing::Values("base", "tenant"),
                         [](const auto &info) { return info.param; });

TEST(SchemaMigration, EveryBusinessTableIsKeyedOrIndexedByTheMember)
{
    qx::test::TestDatabase db("template0", "schema_keys");
    PgConn conn(db.dsn());
    // The return value is ignored: this test only needs the tenant schema in place.
    qx::db::applyMigrations(conn, schemaDir() / "tenant");

    // Tables whose first key or index column is not the member: only the notices, which belong
    // to the whole service.
    auto res = conn.query(R"(
        select c.relname from pg_class c
        where c.relnamespace = 'public'::regnamespace and c.relkind = 'r'
          and c.relname not in ('schema_migrations', 'notice', 'prgmenu')
          and not exists (
              select from pg_index i
              join pg_attribute a on a.attrelid = i.indrelid and a.attnum = i.indkey[0]
              where i.indrelid = c.oid
                and (a.attname like '%mid' or a.attname like '%member_mid' or a.attname = 'mid'))
        order by 1)");
    // A table passes if any of its indexes, its primary key included, has as first column
    // (indkey[0]) a column whose name ends in mid. Only ordinary tables (relkind 'r') are checked,
    // and schema_migrations, notice and prgmenu are exempt.
    std::vector<std::string> unkeyed;
    for (int i = 0; i < PQntuples(res.get()); ++i)
        unkeyed.push_back(PQgetvalue(res.get(), i, 0));
    EXPECT_TRUE(unkeyed.empty()) << "tables not keyed by the member:" << joinLines(unkeyed);
}

// ---- Access of the login roles
// -------------------------------------------------------------------

// A database cloned from the migrated template, with one member, one user and their hashes, and
// one connection per login role.
class RoleAccess : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // All tests of this suite share one database, cloned from the tenant template. The rows
        // seeded here stay for the whole suite, while each case run through sqlStateOf is rolled
        // back.
        s_db = std::make_unique<qx::test::TestDatabase>("qx_tmpl_tenant", "schema_roles");
        PgConn super(s_db->dsn());
        // Seeded as superuser: one member with its secret row, one user of program '61' with its
        // secret, one menulimit right and one cash-book row with dkseq 1. Later cases update that
        // row.
        super.exec(R"(
            insert into member (mid, mpw, mserver, mmsid, mmspw) values
                ('QVROLE', '********', 'localhost', 'ADMIN', '********');
            insert into member_secret values ('QVROLE', '$argon2id$m', '$argon2id$a');
            insert into puser (program_prgcode, member_mid, puid, pupw, puname) values
                ('61', 'QVROLE', 'USER1', '********', 'User One');
            insert into puser_secret values ('QVROLE', 'USER1', '$argon2id$u');
            insert into menulimit values ('QVROLE', '61', 'USER1', 'GmJunInOut', '0');
            insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkinput) values
                ('QVROLE', 'S1', '##########', '20240105', 1, 1000);
        )");
    }
    static void TearDownTestSuite()
    {
        // The cached role sessions are closed first, before s_db is reset, because they are
        // connected to that database.
        s_conns.clear();
        s_db.reset();
    }

    // A connection of a login role. The command roles carry the identity the server would bind
    // to a head-office request of USER1 (or of the administrator), signed with the database's key.
    static PgConn &as(const std::string &role)
    {
        // operator[] makes an empty entry on first use. Each role's connection is then created
        // once and reused by every later test of the suite.
        auto &conn = s_conns[role];
        if (!conn) {
            const auto cluster = qx::test::PgCluster::fromEnv();
            conn = std::make_unique<PgConn>(
                cluster.dsnAs(s_db->name(), role, qx::test::rolePassword(role)));
            // The auth role gets no identity. The admin role is bound as ADMIN with the admin
            // flag, and any other role as USER1. Both have no site.
            if (role != "qorvanex_auth")
                bindIdentity(*conn, role == "qorvanex_admin" ? "ADMIN" : "USER1", "",
                             role == "qorvanex_admin");
        }
        return *conn;
    }

    static std::string identity(const std::string &user, const std::string &site, bool admin,
                                long long ageSeconds = 0)
    {
        // The time comes from the database's now(), so the test host's clock does not matter. An
        // ageSeconds of 3600 gives a timestamp one hour in the past.
        PgConn super(s_db->dsn());
        const std::string now = super.scalar("select (extract(epoch from now())::bigint - " +
                                             std::to_string(ageSeconds) + ")::text");
        // The values are placed into the JSON text as they are given. "u" is always "0" and "t" is
        // a bare number.
        return "{\"m\":\"QVROLE\",\"p\":\"" + user + "\",\"s\":\"" + site + "\",\"a\":\"" +
               (admin ? "1" : "0") + "\",\"u\":\"0\",\"t\":" + now + "}";
    }

    // Signs as the server does and sets the two settings for the whole session.
    static void bindIdentity(PgConn &conn, const std::string &user, const std::string &site,
                             bool admin)
    {
        const std::string payload = identity(user, site, admin);
        // The signature is computed as superuser because the command roles cannot read
        // qx_guard.identity_key (see CommandRolesNeedAnIdentityTheServerSigned). The HMAC-SHA256
        // over the payload's UTF-8 bytes is hex-encoded.
        PgConn super(s_db->dsn());
        const std::string sig = super.scalar("select encode(qx_guard.hmac(convert_to('" + payload +
                                             "', 'UTF8'), key, 'sha256'), "
                                             "'hex') from qx_guard.identity_key");
        // The settings are made outside any transaction and with is_local false. They therefore
        // last for the whole session and survive the begin/rollback pairs of sqlStateOf.
        conn.exec("select set_config('qx.identity', '" + payload +
                  "', false), "
                  "set_config('qx.identity_sig', '" +
                  sig + "', false)");
    }

    // These statics are shared by every test of the fixture. They are created in SetUpTestSuite
    // and released in TearDownTestSuite.
    static std::unique_ptr<qx::test::TestDatabase> s_db;
    static std::map<std::string, std::unique_ptr<PgConn>> s_conns;
};

std::unique_ptr<qx::test::TestDatabase> RoleAccess::s_db;
std::map<std::string, std::unique_ptr<PgConn>> RoleAccess::s_conns;

struct AccessCase
{
    const char *role;
    const char *sql;
    // An allowed case must run with the state "". A refused one must fail with exactly refusal.
    bool allowed;
    const char *refusal = kInsufficientPrivilege; // the SQLSTATE of a refusal
};

TEST_F(RoleAccess, EachRoleReachesWhatItsSessionsNeedAndNoMore)
{
    // The cases run in order on the cached role sessions. Each runs in its own rolled-back
    // transaction, so the insert and delete of one case are never seen by the next. The gmpayment
    // case inserts a second line with gpseq explicitly null, which needs the user to draw on the
    // numbering sequence. Two admin cases expect QX031 instead of the default refusal.
    const AccessCase cases[] = {
        // The ordinary user: business tables yes, accounts read-only, hashes never.
        {"qorvanex_user", "select * from member_secret", false},
        {"qorvanex_user", "select * from puser_secret", false},
        {"qorvanex_user", "select mid, mpw, mmspw from member", true},
        {"qorvanex_user", "select * from puser", true},
        {"qorvanex_user", "select * from menulimit", true},
        {"qorvanex_user", "update puser set puname = 'x' where puid = 'USER1'", false},
        {"qorvanex_user", "update puser set puauthkey = '' where puid = 'USER1'", false},
        {"qorvanex_user", "insert into menulimit values ('QVROLE', '61', 'USER1', 'GmEtc', '0')",
         false},
        {"qorvanex_user", "delete from menulimit", false},
        {"qorvanex_user", "update member set mauthkey = ''", false},
        {"qorvanex_user", "insert into schema_migrations (version, name) values (999, 'x')", false},
        {"qorvanex_user",
         "insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkinput)"
         " values ('QVROLE', 'S1', '##########', '20240106', 2, 500);"
         " delete from gmdkumk where dkseq = 2",
         true},
        {"qorvanex_user", "update gmdkumk set dkoutpt = 10 where dkseq = 1", true},
        // The transfer list numbers its lines from a sequence the user must be able to draw on.
        {"qorvanex_user",
         "insert into gmpayment (member_mid, gpdate, gpscode, gpgubn) values"
         " ('QVROLE', '20240101', 'S1', '0');"
         " insert into gmpayment (member_mid, gpdate, gpscode, gpgubn, gpseq) values"
         " ('QVROLE', '20240101', 'S1', '0', null)",
         true},
        {"qorvanex_user",
         "insert into site (member_mid, scode, seuse) values ('QVROLE', 'S9', '0')", true},
        {"qorvanex_user", "select * from vw_nm_bank", true},
        {"qorvanex_user", "create table intruder (a int)", false},
        {"qorvanex_user", "select qx_apply_grants()", false},
        {"qorvanex_user", "set role qorvanex_admin", false},
        {"qorvanex_user", "set role qorvanex_auth", false},
        // The administrator: accounts and rights as well, still no hashes.
        {"qorvanex_admin", "update puser set puname = 'x' where puid = 'USER1'", true},
        {"qorvanex_admin", "insert into menulimit values ('QVROLE', '61', 'USER1', 'GmEtc', '1')",
         true},
        {"qorvanex_admin", "update member set mmsid = 'BOSS'", true},
        {"qorvanex_admin", "select * from puser_secret", false},
        {"qorvanex_admin", "select * from member_secret", false},
        {"qorvanex_admin", "update puser_secret set pupw_hash = 'x'", false},
        // ... but none of the ledgers: the administrator's windows are users and the audit trail.
        {"qorvanex_admin", "insert into gmconh (chmid, chscode, chno) values ('QVROLE', 'S1', 1)",
         false, "QX031"},
        {"qorvanex_admin", "select count(*) from gmdkumk", false, "QX031"},
        {"qorvanex_admin", "set role qorvanex_auth", false},
        {"qorvanex_admin", "create table intruder (a int)", false},
        // The server's login role: what login needs, the hashes and the session markers.
        {"qorvanex_auth", "select * from member_secret", true},
        {"qorvanex_auth", "select * from puser_secret", true},
        {"qorvanex_auth", "update puser_secret set pupw_hash = 'y' where puid = 'USER1'", true},
        {"qorvanex_auth",
         "insert into puser_secret select member_mid, puid, 'h' from puser where false;"
         " delete from member_secret where mid = 'nobody'",
         true},
        {"qorvanex_auth",
         "update puser set puauthkey = 'k', pustate = '0' where member_mid = 'QVROLE'", true},
        {"qorvanex_auth", "update puser set puname = 'x'", false},
        {"qorvanex_auth", "update member set mauthkey = 'k' where mid = 'QVROLE'", true},
        {"qorvanex_auth", "update member set mserver = 'elsewhere'", false},
        {"qorvanex_auth",
         "select m.mid, e.ename, c.comname, s.sname, n.ntdesc, l.mnlimit from member m"
         " left join enter e on e.member_mid = m.mid left join company c on c.member_mid = m.mid"
         " left join site s on s.member_mid = m.mid left join notice n on true"
         " left join menulimit l on l.puser_member_mid = m.mid",
         true},
        {"qorvanex_auth", "select * from gmdkumk", false},
        {"qorvanex_auth", "set role qorvanex_admin", false},
    };
    for (const auto &c : cases) {
        // The trace labels any failure with the role and the statement.
        SCOPED_TRACE(std::string(c.role) + ": " + c.sql);
        const std::string state = sqlStateOf(as(c.role), c.sql);
        // Comparing against the exact state means that a statement failing for another reason,
        // such as a syntax error or a missing table, does not pass as a refusal.
        if (c.allowed)
            EXPECT_EQ(state, "");
        else
            EXPECT_EQ(state, c.refusal);
    }
}

// The command roles do nothing without an identity signed with the database's key: none at
// all, one they wrote themselves, one signed for another text, or an old one replayed.
TEST_F(RoleAccess, CommandRolesNeedAnIdentityTheServerSigned)
{
    const auto cluster = qx::test::PgCluster::fromEnv();
    // This session of the user role has no identity settings at all.
    PgConn bare(
        cluster.dsnAs(s_db->name(), "qorvanex_user", qx::test::rolePassword("qorvanex_user")));
    // The update matches no rows. Its refusal shows the check fires even when nothing would be
    // changed.
    const char *reads[] = {"select count(*) from gmdkumk", "select count(*) from menulimit",
                           "update gmdkumk set dkoutpt = 1 where false"};
    for (const char *sql : reads)
        EXPECT_EQ(sqlStateOf(bare, sql), "QX030") << sql;

    const std::string good = identity("USER1", "", false);
    const std::string old = identity("USER1", "", false, 3600);
    PgConn super(s_db->dsn());
    // The signing matches bindIdentity, so a forgery differs from a good identity only in the part
    // each case alters.
    auto sign = [&](const std::string &payload) {
        return super.scalar("select encode(qx_guard.hmac(convert_to('" + payload +
                            "', 'UTF8'), key, 'sha256'), 'hex') from qx_guard.identity_key");
    };
    struct Forgery
    {
        std::string payload, sig;
    };
    // The forgeries are: 64 zeros, the length of a hex SHA-256 but not the HMAC; an admin payload
    // carrying the signature of the non-admin text; a correctly signed identity 3600 seconds old;
    // and a signature that is not hex.
    const Forgery forgeries[] = {
        {good, std::string(64, '0')},              // made up
        {identity("USER1", "", true), sign(good)}, // another text
        {old, sign(old)},                          // replayed an hour later
        {good, "encode(hmac(...))"},               // not even hex
    };
    for (const auto &f : forgeries) {
        // Each forgery overwrites both settings of the same session, so no earlier pair lingers
        // into the next check.
        bare.exec("select set_config('qx.identity', '" + f.payload +
                  "', false), "
                  "set_config('qx.identity_sig', '" +
                  f.sig + "', false)");
        EXPECT_EQ(sqlStateOf(bare, "select count(*) from gmdkumk"), "QX030") << f.payload;
    }
    // Once a correctly signed, fresh pair is set, the same session reads the ledger. The earlier
    // refusals therefore came from the identity, not from the session.
    bare.exec("select set_config('qx.identity', '" + good +
              "', false), "
              "set_config('qx.identity_sig', '" +
              sign(good) + "', false)");
    EXPECT_EQ(sqlStateOf(bare, "select count(*) from gmdkumk"), "");
    // The key itself is out of the command roles' reach.
    EXPECT_EQ(sqlStateOf(bare, "select key from qx_guard.identity_key"), kInsufficientPrivilege);
    EXPECT_EQ(sqlStateOf(bare, "select * from qx_guard.audit"), kInsufficientPrivilege);
}

TEST_F(RoleAccess, LoginRolesAreSeparateNonInheritingLogins)
{
    PgConn super(s_db->dsn());
    // The expected text lists each role as name:canlogin inherit super createrole createdb,
    // ordered by name. The underscore is escaped because it is a LIKE wildcard.
    EXPECT_EQ(super.scalar("select string_agg(rolname || ':' || rolcanlogin || rolinherit"
                           " || rolsuper || rolcreaterole || rolcreatedb, ',' order by rolname)"
                           " from pg_roles where rolname like 'qorvanex\\_%'"),
              "qorvanex_admin:truefalsefalsefalsefalse,qorvanex_auth:truefalsefalsefalsefalse,"
              "qorvanex_user:truefalsefalsefalsefalse");
    // The only memberships are the members' own logins in the group of their kind.
    EXPECT_EQ(super.scalar(
                  "select count(*) from pg_auth_members am"
                  " join pg_roles g on g.oid = am.roleid join pg_roles u on u.oid = am.member"
                  " where (g.rolname like 'qorvanex\\_%' or u.rolname like 'qorvanex\\_%')"
                  " and not (u.rolname like 'qxm\\_%\\_user' and g.rolname = 'qorvanex_user')"
                  " and not (u.rolname like 'qxm\\_%\\_admin' and g.rolname = 'qorvanex_admin')"),
              "0");
    // No member login may be superuser, create roles or databases, or bypass row security.
    EXPECT_EQ(super.scalar("select count(*) from pg_roles where rolname like 'qxm\\_%' and"
                           " (rolsuper or rolcreaterole or rolcreatedb or rolbypassrls)"),
              "0");
}

// Each member's commands run under a login of their own: one member's session cannot see what
// another member's session runs, nor cancel or end it.
TEST_F(RoleAccess, MembersCannotSeeOrSignalEachOthersSessions)
{
    PgConn super(s_db->dsn());
    const auto cluster = qx::test::PgCluster::fromEnv();
    auto login = [&](const std::string &member) {
        // The member's login role name comes from qx_guard.member_role_name, and its password is
        // the hex HMAC-SHA256 of that name, keyed with the user group role's password.
        const std::string role =
            super.scalar("select qx_guard.member_role_name('" + member + "', 'user')");
        const std::string password = super.scalar(
            "select encode(qx_guard.hmac(convert_to('" + role + "', 'UTF8'), convert_to('" +
            qx::test::rolePassword("qorvanex_user") + "', 'UTF8'), 'sha256'), 'hex')");
        return std::make_unique<PgConn>(cluster.dsnAs(s_db->name(), role, password));
    };
    auto demo = login("QVDEMO");
    auto second = login("QVSECOND");
    // The backend pid of the first member's session is the target of every check the second
    // session makes.
    const std::string pid = demo->scalar("select pg_backend_pid()::text");
    // For a session of another role, pg_stat_activity shows "<insufficient privilege>" in the
    // query column instead of the text.
    EXPECT_EQ(second->scalar("select coalesce(query, '<none>') from pg_stat_activity"
                             " where pid = " +
                             pid),
              "<insufficient privilege>");
    // Cancelling and terminating another role's backend are both refused with 42501.
    EXPECT_EQ(sqlStateOf(*second, "select pg_cancel_backend(" + pid + ")"), kInsufficientPrivilege);
    EXPECT_EQ(sqlStateOf(*second, "select pg_terminate_backend(" + pid + ")"),
              kInsufficientPrivilege);
    // The first session still answers after both attempts.
    EXPECT_EQ(demo->scalar("select 'still here'"), "still here");
}

// The read rule of a site table must not make a large head-office read look small to the
// planner: a read planned for a hundredth of its rows scans the whole table and sorts on disk.
// The estimate under the rule stays within half of the estimate without it, and a site-bound
// user still sees only the rows of the site.
TEST_F(RoleAccess, ReadRulesLeaveTheEstimateOfALargeReadLarge)
{
    PgConn super(s_db->dsn());
    // The 20000 rows of site P9 get one date per 20 rows from 2020-01-01 and dkseq 1 to 20 within
    // each date. For example, g = 21 gives 20200102 with dkseq 2, so no two rows share a date and
    // sequence.
    super.exec("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkinput) "
               "select 'QVROLE', 'P9', '##########', "
               "to_char(date '2020-01-01' + g / 20, 'YYYYMMDD'), g % 20 + 1, 1000 "
               "from generate_series(0, 19999) g");
    // The analyze gives the planner statistics that reflect the 20000 new rows.
    super.exec("analyze gmdkumk");
    const std::string read = "select * from gmdkumk where dkmid = 'QVROLE' and dkscode = 'P9' "
                             "order by dkdate, dkseq";
    // The planner's row estimate of the read's top node.
    auto estimate = [&](PgConn &conn) {
        const std::string plan = conn.scalar("explain (format json) " + read);
        // The plan text is passed as parameter $1 and parsed by the server. The value read is the
        // row estimate of the top plan node.
        return std::stod(super.scalar("select $1::json -> 0 -> 'Plan' ->> 'Plan Rows'", {plan}));
    };
    const double unruled = estimate(super);
    // An ASSERT is used because the ratio below only means something if the superuser's estimate
    // reflects the large read.
    ASSERT_GT(unruled, 10000.0);
    // The user session is bound to no site. With an unruled estimate of 20000, the ruled one must
    // be at least 10000.
    EXPECT_GE(estimate(as("qorvanex_user")), unruled / 2);

    // The rule itself still holds for a user bound to another site, and to this one.
    const auto cluster = qx::test::PgCluster::fromEnv();
    PgConn siteUser(
        cluster.dsnAs(s_db->name(), "qorvanex_user", qx::test::rolePassword("qorvanex_user")));
    // The same session is rebound twice. Under site S1 none of P9's rows are visible, and under
    // the binding naming P9 all 20000 are.
    bindIdentity(siteUser, "USER1", "S1", false);
    EXPECT_EQ(siteUser.scalar("select count(*) from gmdkumk where dkscode = 'P9'"), "0");
    bindIdentity(siteUser, "USER1", " P9", false);
    EXPECT_EQ(siteUser.scalar("select count(*) from gmdkumk where dkscode = 'P9'"), "20000");
    // The rows are removed because the suite database is shared with the fixture's other tests.
    super.exec("delete from gmdkumk where dkscode = 'P9'");
}

TEST_F(RoleAccess, PasswordColumnsHoldOnlyTheMask)
{
    struct Case
    {
        const char *sql;
        const char *state;
    };
    // Only the mask '********' and '' are accepted in the password columns. Any other text fails a
    // check constraint, on insert as on update.
    const Case cases[] = {
        {"update puser set pupw = 'secret1' where puid = 'USER1'", kCheckViolation},
        {"update puser set pupw = '********' where puid = 'USER1'", ""},
        {"update puser set pupw = '' where puid = 'USER1'", ""},
        {"update member set mpw = 'Demo!234'", kCheckViolation},
        {"update member set mmspw = 'admin'", kCheckViolation},
        {"insert into puser (member_mid, puid, pupw) values ('QVROLE', 'USER2', 'pw')",
         kCheckViolation},
    };
    // The administrator is the one who edits users; the check holds for it as for anyone.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // Each case is rolled back, so USER1's pupw is back to the mask before the next case runs.
        EXPECT_EQ(sqlStateOf(as("qorvanex_admin"), c.sql), c.state);
    }
}

TEST(BaseRoleAccess, OnlyTheServersLoginReadsTheDirectory)
{
    // Each database here is a fresh clone of the base template, separate from the tenant fixture.
    qx::test::TestDatabase db("qx_tmpl_base", "schema_base_roles");
    {
        // The seeding connection lives in its own scope and is closed before the role sessions
        // connect.
        PgConn super(db.dsn());
        super.exec("insert into member (mid, mpw, mserver) values ('QVB', '********', 'h');"
                   " insert into member_secret values ('QVB', '$argon2id$b')");
    }
    const auto cluster = qx::test::PgCluster::fromEnv();
    const AccessCase cases[] = {
        {"qorvanex_auth",
         "select m.mserver, s.mpw_hash from member m join member_secret s using (mid)", true},
        {"qorvanex_auth", "update member set mserver = 'elsewhere'", false},
        {"qorvanex_auth", "update member_secret set mpw_hash = 'x'", false},
        {"qorvanex_user", "select * from member", false},
        {"qorvanex_user", "select * from member_secret", false},
        {"qorvanex_admin", "select * from member", false},
        {"qorvanex_admin", "create table intruder (a int)", false},
    };
    std::map<std::string, std::unique_ptr<PgConn>> conns;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.role) + ": " + c.sql);
        // Each role's connection is created on first use and reused. No identity is bound on these
        // sessions.
        auto &conn = conns[c.role];
        if (!conn)
            conn = std::make_unique<PgConn>(
                cluster.dsnAs(db.name(), c.role, qx::test::rolePassword(c.role)));
        const std::string state = sqlStateOf(*conn, c.sql);
        // In the base schema every refusal is expected as 42501.
        EXPECT_EQ(state, c.allowed ? "" : kInsufficientPrivilege);
    }
    PgConn super(db.dsn());
    // The password-mask check holds for the superuser too.
    EXPECT_EQ(sqlStateOf(super, "update member set mpw = 'plain'"), kCheckViolation);
}

TEST(SchemaMigration, TablesOfLaterMigrationsGetTheBusinessGrants)
{
    // The tenant migrations plus one more that creates a table and says nothing about grants.
    TempDir dir;
    // Every tenant migration file is copied under its own file name, so its version number is
    // unchanged.
    for (const auto &m : qx::db::listMigrations(schemaDir() / "tenant"))
        fs::copy_file(m.file, dir.path / m.file.filename());
    // This added migration creates a table and grants nothing. Any access the command roles get to
    // it must come from the existing migrations.
    std::ofstream(dir.path / "9001_later_ledger.sql")
        << "create table later_ledger (member_mid varchar(10) not null, amount numeric(15, 0),"
           " seq integer generated by default as identity, primary key (member_mid, seq));";

    qx::test::TestDatabase db("template0", "schema_later");
    {
        PgConn super(db.dsn());
        // The superuser connection is closed at the end of the scope, before any role connects.
        qx::db::applyMigrations(super, dir.path);
    }
    const auto cluster = qx::test::PgCluster::fromEnv();
    for (const std::string role : {"qorvanex_user", "qorvanex_admin"}) {
        SCOPED_TRACE(role);
        // Each role writes rows under its own member_mid, 'U' or 'A', so the update and delete
        // touch only that role's row.
        const std::string tag = role == "qorvanex_user" ? "'U'" : "'A'";
        PgConn conn(cluster.dsnAs(db.name(), role, qx::test::rolePassword(role)));
        conn.exec("insert into later_ledger (member_mid, amount) values (" + tag + ", 5)");
        conn.exec("update later_ledger set amount = amount + 1 where member_mid = " + tag);
        // The value 5 plus the update's 1 gives 6.
        EXPECT_EQ(conn.scalar("select amount from later_ledger where member_mid = " + tag), "6");
        conn.exec("delete from later_ledger where member_mid = " + tag);
        // The count of 0 after the delete shows that the role could remove its own row.
        EXPECT_EQ(conn.scalar("select count(*) from later_ledger"), "0");
    }
    PgConn auth(cluster.dsnAs(db.name(), "qorvanex_auth", qx::test::rolePassword("qorvanex_auth")));
    // The auth role gets nothing on the new table.
    EXPECT_EQ(sqlStateOf(auth, "select * from later_ledger"), kInsufficientPrivilege);
}

// ---- Values the windows rely on
// -------------------------------------------------------------------

struct ValueCase
{
    const char *name;
    const char *setup;    // run first (as the migrating superuser)
    const char *query;    // one value
    const char *expected; // "" stands for null or no row
};

// Each case runs in its own rolled-back transaction on a fresh clone of the tenant template, so
// all cases can use member 'M' without clashing.
TEST(SchemaValues, TablesKeepWhatTheWindowsRelyOn)
{
    qx::test::TestDatabase db("qx_tmpl_tenant", "schema_values");
    PgConn conn(db.dsn());
    // Some worked values: invoice numbers 1 to 10 must give 11, whereas a plain text maximum would
    // be '9' and give 10. For sites, S1 has seuse '1' and so scuse '1' despite the '0' given, S2
    // gets '0', and S3 becomes '1' after its update. In PostgreSQL, || with a null gives null, so
    // "|||" needs '' in all four key parts. The order amounts are 100 + 70 = 170 under either
    // name. 21005 * 0.1 keeps 2100.5. The bare 03 and the text '03' are both stored as '3'.
    const ValueCase cases[] = {
        {"the 10th invoice is numbered after the 9th, not before the 2nd",
         "insert into gmjjinputd (cjmid, cjdate, cjscode, cjccode, cjtdate)"
         " select 'M', '20240101', 'S1', 'C001', g from generate_series(1, 10) g",
         "select Max(coalesce(cjtdate,'0'))::numeric + 1 from gmjjinputd"
         " where cjmid = 'M' and cjdate = '20240101' and cjscode = 'S1' and cjccode = 'C001'",
         "11"},
        {"change contracts list 1, 2, …, 10 in number order",
         "insert into gmconh (chmid, chscode, chno, chsname)"
         " select 'M', 'S1', g, 'c' || g from generate_series(1, 10) g",
         "select string_agg(chno::text, ',' order by chno) from gmconh where chmid = 'M'",
         "1,2,3,4,5,6,7,8,9,10"},
        {"a closed site leaves the material lookups (scuse follows seuse)",
         "insert into site (member_mid, scode, seuse, scuse) values"
         " ('M', 'S1', '1', '0'), ('M', 'S2', '0', '1'), ('M', 'S3', null, null);"
         " update site set seuse = '1' where scode = 'S3'",
         "select string_agg(scode || scuse, ',' order by scode) from site where member_mid = 'M'",
         "S11,S20,S31"},
        {"a reopened site is offered again",
         "insert into site (member_mid, scode, seuse) values ('M', 'S1', '1');"
         " update site set seuse = '0' where scode = 'S1'",
         "select scode from site where member_mid = 'M' and scuse = '0'", "S1"},
        {"an empty key part written as null is stored as ''",
         "insert into gmjjinput (cjmid, cjdate, cjscode, cjccode, cjkumk)"
         " values ('M', '20240101', null, 'C001', 1);"
         " insert into gmjjindem (cjmid, cjddate, cjdccode, cjdscode) values"
         " ('M', '20240101', 'C001', null);"
         " insert into gmdemexe (member_mid, descode, decode, desucode1, desucode2, desucode3)"
         " values ('M', 'S1', null, 'A', '#', '#');"
         " insert into gmsubconstup (member_mid, gsuscode, gsugubn, gsusucode, gsusucodeup)"
         " values ('M', 'S1', '1', 'A', null)",
         "select (select cjscode from gmjjinput) || '|' || (select cjdscode from gmjjindem) || '|'"
         " || (select decode from gmdemexe) || '|' || (select gsusucodeup from gmsubconstup)",
         "|||"},
        {"a level-3 work type may hang under two level-2 types",
         "insert into gmsubconstup (member_mid, gsuscode, gsugubn, gsusucode, gsusucodeup) values"
         " ('M', 'S1', '3', '01', 'L2A'), ('M', 'S1', '3', '01', 'L2B')",
         "select count(*) from gmsubconstup", "2"},
        {"the order amount reads the same under both names",
         "insert into ordmast (site_member_mid, site_scode, omccode, omdate, omkumk) values"
         " ('M', 'S1', 'C1', '20240105', 100);"
         " insert into ordmast (site_member_mid, site_scode, omccode, omdate, omtkumk) values"
         " ('M', 'S1', 'C1', '20240106', 50);"
         " update ordmast set omtkumk = 70 where omdate = '20240106'",
         "select sum(omkumk) || '/' || sum(omtkumk) from ordmast", "170/170"},
        {"transfer lines are numbered in insertion order",
         "insert into gmpayment (member_mid, gpdate, gpscode, gpgubn, gpcode) values"
         " ('M', '20240101', 'S1', '0', 'B'); insert into gmpayment"
         " (member_mid, gpdate, gpscode, gpgubn, gpcode) values ('M', '20240101', 'S1', '0', 'A')",
         "select string_agg(gpcode || gprelation, ',' order by gpseq) from gmpayment",
         "B본인,A본인"},
        {"a transfer line inserted with a null line number is numbered",
         "insert into gmpayment (member_mid, gpdate, gpscode, gpgubn, gpseq, gpcode) values"
         " ('M', '20240101', 'S1', '6', 7, 'A'), ('M', '20240101', 'S1', '6', null, 'B')",
         "select string_agg(gpcode, ',' order by gpcode) from gmpayment where gpseq is not null",
         "A,B"},
        {"the meal VAT keeps the tenth it was computed with",
         "insert into gmetcmast (member_mid, emdate, emscode, emccode, emrest, emkumk, emvat)"
         " values ('M', '20240101', 'S1', 'Z001', 'R001', 21005, 21005 * 0.1)",
         "select emvat from gmetcmast", "2100.5"},
        {"the progress written as a bare number or as two digits compares as text",
         "insert into sitenote (member_mid, scode, ntype2) values ('M', 'S1', 03);"
         " prepare progress_as_text as insert into sitenote (member_mid, scode, ntype2)"
         " values ('M', 'S2', $1); execute progress_as_text('03'); deallocate progress_as_text;"
         " insert into sitenote (member_mid, scode, ntype2) values ('M', 'S3', '5')",
         "select string_agg(scode || '=' || ntype2, ',' order by scode) from sitenote"
         " where ntype2 in ('3', '5')",
         "S1=3,S2=3,S3=5"},
        {"a closing of a window month may be repeated after a reopening",
         "insert into gmmagam (member_mid, gmmenu, gmscode, gmnal, gmno, gmgubn) values"
         " ('M', 'GmJJCust', '##########', '20240101', '00', '1');"
         " update gmmagam set gmgubn = '2' where gmgubn = '1';"
         " update gmmagam set gmgubn = '1' where gmgubn = '2';"
         " insert into gmmagam (member_mid, gmmenu, gmscode, gmnal, gmno, gmgubn) values"
         " ('M', 'GmJJCust', '##########', '20240101', '00', '1')",
         "select count(*) from gmmagam where gmgubn = '1'", "2"},
        {"deleting a user deletes its password hash",
         "insert into puser (member_mid, puid) values ('M', 'U1');"
         " insert into puser_secret values ('M', 'U1', 'h'); delete from puser where puid = 'U1'",
         "select count(*) from puser_secret", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own transaction, so its setup rows are gone before the next case.
        conn.exec("begin");
        try {
            conn.exec(c.setup);
            EXPECT_EQ(conn.scalar(c.query), c.expected);
        } catch (const std::exception &e) {
            // An exception from the setup or the query becomes a test failure. Execution then
            // falls through to the rollback, and the loop goes on with the next case.
            ADD_FAILURE() << e.what();
        }
        // The rollback also clears a transaction left aborted by a failing setup.
        conn.exec("rollback");
    }
}

TEST(SchemaValues, KeysRefuseWhatTheWindowsExpectRefused)
{
    qx::test::TestDatabase db("qx_tmpl_tenant", "schema_refuse");
    PgConn conn(db.dsn());
    struct Case
    {
        const char *name;
        const char *sql;
    };
    // Each case inserts the same key twice in one rolled-back transaction and must fail with a
    // unique violation, not with any other error.
    const Case cases[] = {
        // The site window closes a month by inserting one mark per ledger; a second closing is
        // refused, and the window then updates the existing marks instead.
        {"a month closed twice",
         "insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values"
         " ('M', 'S1', 'GMETC', '202401', '1'); insert into sitemagam"
         " (member_mid, scode, menucode, yyyymm, flag) values ('M', 'S1', 'GMETC', '202401', '1')"},
        {"a second print-option row for one report",
         "insert into prtopt (member_mid, pogubn, popcode) values ('M', '61', '11010'),"
         " ('M', '61', '11010')"},
        {"a cash-book line number used twice",
         "insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq) values"
         " ('M', 'S1', '##########', '20240105', 1), ('M', 'S1', '##########', '20240105', 1)"},
        {"one user id twice in a member",
         "insert into puser (member_mid, puid, program_prgcode) values ('M', 'U1', '61'),"
         " ('M', 'U1', '62')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sqlStateOf(conn, c.sql), kUniqueViolation);
    }
}
