#pragma once

// A fresh copy of the demo member's database with a real tenant server over it and a connection
// logged in as a demo user: what the widget tests of the lookups and the print panel run
// against. One per test program.

#include "Connection.h"
#include "PgConn.h"
#include "PgTestDb.h"
#include "ServerProcess.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::test {

struct DemoTenant
{
    static inline const QString member = QStringLiteral("QVDEMO");
    static inline const QString memberPassword = QStringLiteral("demo1234");
    static inline const QString user = QStringLiteral("PARKJS");
    static inline const QString userPassword = QStringLiteral("pass1234");

    explicit DemoTenant(const std::string &tag)
        : db("qx_tmpl_demo_qvdemo", tag),
          server(ServerProcess::tenant({{member.toStdString(), db.name()}}))
    {
        connection.setAddress(QString::fromStdString(server.address()));
        const data::LoginResult r = connection.login(member, memberPassword, user, userPassword);
        if (!r.ok())
            throw std::runtime_error("demo login failed");
    }

    // Straight to the database, past the server: fixtures and checks.
    void exec(const std::string &sql) const { db::PgConn(db.dsn()).exec(sql); }
    std::string scalar(const std::string &sql, const std::vector<std::string> &params = {}) const
    {
        return db::PgConn(db.dsn()).scalar(sql, params);
    }

    TestDatabase db;
    ServerProcess server;
    data::Connection connection{QStringLiteral("sckiTotal")};
};

} // namespace qx::test
