/*
 * Builds connection strings for the test PostgreSQL cluster from QX_ environment variables and
 * gives each test a database of its own, cloned from a template on construction and dropped on
 * destruction. Names combine the tag, process id and a per-process counter.
 */
#include "PgTestDb.h"

#include "PgConn.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace qx::test {

namespace {
// An empty value counts as unset: the fallback is used, and without one it throws.
std::string env(const char *name, const char *fallback = nullptr)
{
    const char *v = std::getenv(name);
    if (v && *v)
        return v;
    if (fallback)
        return fallback;
    throw std::runtime_error(std::string(name) +
                             " is not set: run the tests through ./qx test, which starts the "
                             "database cluster and sets it");
}

// Backslash-escapes quotes and backslashes inside single quotes, so o'k becomes 'o\'k'.
std::string dsnQuote(const std::string &v)
{
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}
} // namespace

PgCluster PgCluster::fromEnv()
{
    return {env("QX_PGHOST", "127.0.0.1"), env("QX_PGPORT"), env("QX_PGUSER", "qxsuper"),
            env("QX_PGPASSWORD")};
}

std::string PgCluster::dsn(const std::string &dbname) const
{
    return dsnAs(dbname, user, password);
}

std::string PgCluster::dsnAs(const std::string &dbname, const std::string &role,
                             const std::string &pw) const
{
    // Host and port are inserted unquoted.
    return "host=" + host + " port=" + port + " user=" + dsnQuote(role) +
           " password=" + dsnQuote(pw) + " dbname=" + dsnQuote(dbname) +
           " connect_timeout=10";
}

TestDatabase::TestDatabase(const std::string &templateName, const std::string &tag)
{
    // Shared by every instance in this process; together with the pid it keeps names apart across
    // concurrent test programs.
    static std::atomic<int> counter{0};
    std::string clean = tag;
    std::transform(clean.begin(), clean.end(), clean.begin(), [](unsigned char c) {
        return std::isalnum(c) ? char(std::tolower(c)) : '_';
    });
    // The tag "My-Suite" gives qxt_my_suite_<pid>_<n>; only its first 30 characters are used.
    m_name = "qxt_" + clean.substr(0, 30) + "_" + std::to_string(getpid()) + "_" +
             std::to_string(counter++);
    db::PgConn admin(PgCluster::fromEnv().dsn("postgres"));
    // Clears a leftover database of the same name; "with (force)" ends its open sessions first.
    admin.exec("drop database if exists " + db::quoteIdent(m_name) + " with (force)");
    admin.exec("create database " + db::quoteIdent(m_name) + " template " +
               db::quoteIdent(templateName));
}

TestDatabase::~TestDatabase()
{
    try {
        db::PgConn admin(PgCluster::fromEnv().dsn("postgres"));
        admin.exec("drop database if exists " + db::quoteIdent(m_name) + " with (force)");
    } catch (...) {
        // A database left behind is removed by the next run's cluster reset; never throw here.
    }
}

std::string rolePassword(const std::string &role)
{
    // The role qorvanex_user reads QX_QORVANEX_USER_PASSWORD, with no fallback.
    std::string var = "QX_";
    for (char c : role)
        var += char(std::toupper(static_cast<unsigned char>(c)));
    var += "_PASSWORD";
    return env(var.c_str());
}

} // namespace qx::test
