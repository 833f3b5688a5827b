// The migration runner: order, idempotence, and a failing migration leaving nothing behind.
#include "Migrator.h"
#include "PasswordHash.h"
#include "PgTestDb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using qx::db::PgConn;

namespace {

// Each object makes its own directory under the system temp directory, named from the process id
// and a rand() value, and removes it with all its contents when destroyed.
struct TempDir
{
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("qxmig-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(rand()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    void write(const std::string &name, const std::string &sql) const
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any migration run reads it.
        std::ofstream(path / name) << sql;
    }
};

} // namespace

TEST(Migrator, AppliesInNumberOrderOnceOnly)
{
    qx::test::TestDatabase db("template0", "mig_order");
    TempDir dir;
    // 0010 depends on 0002: numeric order, not file-system order, must hold.
    dir.write("0010_add_column.sql", "alter table t add column b integer;");
    dir.write("0002_create.sql", "create table t (a integer primary key);");
    // A file without the .sql form is expected to be skipped, since the first run below reports
    // only versions 2 and 10.
    dir.write("notes.txt", "not a migration");
    PgConn conn(db.dsn());

    // The first run must return 2 before 10, because the alter in 0010 fails on a missing table.
    // The second run returns nothing because both versions are already recorded.
    EXPECT_EQ(qx::db::applyMigrations(conn, dir.path), (std::vector<int>{2, 10}));
    EXPECT_EQ(qx::db::applyMigrations(conn, dir.path), std::vector<int>{});
    EXPECT_EQ(conn.scalar("select count(*) from schema_migrations"), "2");
    // Two columns, a and b, show that the alter of 0010 ran after the create of 0002.
    EXPECT_EQ(conn.scalar("select count(*) from information_schema.columns "
                          "where table_name = 't'"),
              "2");
}

TEST(Migrator, FailedMigrationLeavesNothingAndStops)
{
    qx::test::TestDatabase db("template0", "mig_fail");
    TempDir dir;
    dir.write("0001_ok.sql", "create table ok (a integer);");
    // The first statement succeeds and the second fails, so 'half' can only be absent if the whole
    // file is rolled back, not just the failing statement.
    dir.write("0002_bad.sql", "create table half (a integer); select * from missing_table;");
    dir.write("0003_after.sql", "create table after (a integer);");
    PgConn conn(db.dsn());

    EXPECT_THROW(qx::db::applyMigrations(conn, dir.path), std::runtime_error);
    // Only version 1 is recorded. to_regclass gives null for a missing table, which the checks
    // below expect as "".
    EXPECT_EQ(conn.scalar("select string_agg(version::text, ',') from schema_migrations"), "1");
    EXPECT_EQ(conn.scalar("select to_regclass('half')::text"), "");
    // 0003 never ran: applying stops at the first failing file.
    EXPECT_EQ(conn.scalar("select to_regclass('after')::text"), "");
}

TEST(Migrator, DuplicateNumbersAreRefused)
{
    TempDir dir;
    dir.write("0001_a.sql", "select 1;");
    dir.write("0001_b.sql", "select 2;");
    // Duplicate version numbers are refused while listing, and no database is involved at all.
    EXPECT_THROW(qx::db::listMigrations(dir.path), std::runtime_error);
}

TEST(PasswordHash, VerifiesOnlyTheSamePassword)
{
    const auto hash = qx::db::hashPassword("Demo!234");
    // rfind with position 0 only matches at the start, so this checks that the hash begins with
    // the argon2id prefix.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(qx::db::verifyPassword(hash, "Demo!234"));
    // The password differs only in the case of its first letter.
    EXPECT_FALSE(qx::db::verifyPassword(hash, "demo!234"));
    EXPECT_FALSE(qx::db::verifyPassword(hash, ""));
}
