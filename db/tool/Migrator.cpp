/*
 * Reads numbered SQL migration files from a folder and applies them to PostgreSQL through PgConn,
 * recording each in schema_migrations. listMigrations scans the folder, sorts by number and
 * refuses duplicates. applyMigrations creates the bookkeeping table, then gives each migration its
 * own transaction: it takes an advisory lock, skips versions already recorded, and otherwise runs
 * the file and inserts its row before committing. execFile runs any single file in one
 * transaction, and readFile loads whole files for both.
 */
#include "Migrator.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace qx::db {

std::string readFile(const std::filesystem::path &file)
{
    // Binary mode reads the SQL byte for byte, with no newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<Migration> listMigrations(const std::filesystem::path &dir)
{
    // Only four digits, an underscore, a name of letters, digits or underscores and ".sql" match;
    // every other entry in the folder is skipped.
    static const std::regex pattern(R"(^(\d{4})_([A-Za-z0-9_]+)\.sql$)");
    std::vector<Migration> out;
    if (!std::filesystem::is_directory(dir))
        throw std::runtime_error("no migration folder " + dir.string());
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::smatch m;
        const std::string fname = entry.path().filename().string();
        if (!entry.is_regular_file() || !std::regex_match(fname, m, pattern))
            continue;
        // stoi turns "0003" into 3; the stored name has neither the number nor the extension.
        out.push_back({std::stoi(m[1].str()), m[2].str(), entry.path()});
    }
    // directory_iterator yields no set order, so this sort is what runs migrations in sequence.
    std::sort(out.begin(), out.end(),
              [](const Migration &a, const Migration &b) { return a.version < b.version; });
    // After sorting, equal numbers are neighbours, so 0003_a.sql and 0003_b.sql are caught here.
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i].version == out[i - 1].version)
            throw std::runtime_error("two migrations share number " +
                                     std::to_string(out[i].version) + " in " + dir.string());
    }
    return out;
}

std::vector<int> applyMigrations(PgConn &conn, const std::filesystem::path &dir)
{
    const auto migrations = listMigrations(dir);
    conn.exec("create table if not exists schema_migrations ("
              " version integer primary key,"
              " name text not null,"
              " applied_at timestamptz not null default now())");

    std::vector<int> applied;
    for (const auto &m : migrations) {
        conn.exec("begin");
        try {
            // Two tools migrating the same database at once wait for each other here.
            conn.exec("select pg_advisory_xact_lock(7341002)");
            // Checked only once the lock is held, so a version that a concurrent run committed
            // meanwhile is seen and not run twice.
            const bool seen =
                !conn.scalar("select 1 from schema_migrations where version = $1",
                             {std::to_string(m.version)})
                     .empty();
            if (!seen) {
                // The file and its bookkeeping row commit together: a failed file leaves no row
                // and is retried next run.
                conn.exec(readFile(m.file));
                conn.query("insert into schema_migrations (version, name) values ($1, $2)",
                           {std::to_string(m.version), m.name});
                applied.push_back(m.version);
            }
            conn.exec("commit");
        } catch (const std::exception &e) {
            // Only this migration is undone; the ones before it stay committed.
            conn.exec("rollback");
            throw std::runtime_error("migration " + m.file.filename().string() +
                                     " failed: " + e.what());
        }
    }
    return applied;
}

void execFile(PgConn &conn, const std::filesystem::path &file)
{
    const std::string sql = readFile(file);
    conn.exec("begin");
    try {
        conn.exec(sql);
        conn.exec("commit");
    } catch (const std::exception &e) {
        conn.exec("rollback");
        throw std::runtime_error(file.filename().string() + ": " + e.what());
    }
}

} // namespace qx::db
