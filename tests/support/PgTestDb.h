#pragma once

#include <string>

namespace qx::test {

// Connection settings of the private cluster that ./qx test started (QX_PG* variables).
struct PgCluster
{
    std::string host, port, user, password;
    static PgCluster fromEnv();
    std::string dsn(const std::string &dbname) const;
    std::string dsnAs(const std::string &dbname, const std::string &role,
                      const std::string &password) const;
};

// A database of its own for one test or suite, cloned from a template that ./qx test prepared
// (qx_tmpl_base, qx_tmpl_tenant, qx_tmpl_demo_base, qx_tmpl_demo_qvdemo, qx_tmpl_demo_qvsecond)
// or empty when the template is "template0". Dropped again when it goes out of scope.
class TestDatabase
{
public:
    explicit TestDatabase(const std::string &templateName, const std::string &tag = "t");
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const std::string &name() const { return m_name; }
    std::string dsn() const { return PgCluster::fromEnv().dsn(m_name); }

private:
    std::string m_name;
};

// Password of one of the server's login roles (qorvanex_auth, qorvanex_user, qorvanex_admin).
std::string rolePassword(const std::string &role);

} // namespace qx::test
