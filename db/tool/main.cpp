// qorvanex-dbtool: prepares the databases for the servers, the demo and the tests.
#include "BigDemo.h"
#include "Migrator.h"
#include "PasswordHash.h"

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage:\n"
                 "  qorvanex-dbtool migrate --dsn DSN --kind base|tenant [--dir DIR]\n"
                 "  qorvanex-dbtool exec --dsn DSN FILE...      run SQL files, one transaction each\n"
                 "  qorvanex-dbtool hash                        argon2id hash of a password read from stdin\n"
                 "  qorvanex-dbtool bigdemo --dsn DSN --member MID --sites N\n";
    // Exit status 2 marks bad usage, distinct from 1 for a command that failed.
    return 2;
}

struct Args
{
    std::map<std::string, std::string> options;
    std::vector<std::string> rest;
};

Args parse(int argc, char **argv, int from)
{
    Args a;
    for (int i = from; i < argc; ++i) {
        // A "--x" followed by anything, even another "--y", takes it as its value; a "--x" at the
        // very end falls into rest. A repeated option keeps its last value.
        if (std::strncmp(argv[i], "--", 2) == 0 && i + 1 < argc) {
            a.options[argv[i] + 2] = argv[i + 1];
            ++i;
        }
        else
            a.rest.push_back(argv[i]);
    }
    return a;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    const Args args = parse(argc, argv, 2);
    // The default applies only when the option is absent; "--kind ''" stays empty.
    auto opt = [&](const std::string &k, const std::string &def = {}) {
        auto it = args.options.find(k);
        return it == args.options.end() ? def : it->second;
    };
    try {
        // Handled before the DSN check because hashing needs no database; getline drops the
        // newline.
        if (cmd == "hash") {
            std::string pw;
            std::getline(std::cin, pw);
            std::cout << qx::db::hashPassword(pw) << "\n";
            return 0;
        }
        const std::string dsn = opt("dsn");
        if (dsn.empty())
            return usage();
        // A failed connect throws PgError, caught below, giving exit status 1.
        qx::db::PgConn conn(dsn);
        if (cmd == "migrate") {
            const std::string kind = opt("kind");
            if (kind != "base" && kind != "tenant")
                return usage();
            // Without --dir the folder is the kind's subfolder of QX_SCHEMA_DIR, e.g. base gives
            // QX_SCHEMA_DIR/base.
            const std::string dir = opt("dir", std::string(QX_SCHEMA_DIR) + "/" + kind);
            const auto applied = qx::db::applyMigrations(conn, dir);
            std::cout << "migrations applied: " << applied.size() << "\n";
            return 0;
        }
        if (cmd == "exec") {
            // Each file gets its own transaction; the first failure stops the loop, and earlier
            // files stay committed.
            for (const auto &f : args.rest)
                qx::db::execFile(conn, f);
            return 0;
        }
        if (cmd == "bigdemo") {
            // A non-numeric --sites makes stoi throw, which ends as exit status 1; without it 10
            // is used.
            qx::db::fillBigDemo(conn, opt("member"), std::stoi(opt("sites", "10")));
            return 0;
        }
    } catch (const std::exception &e) {
        std::cerr << "qorvanex-dbtool: " << e.what() << "\n";
        return 1;
    }
    // An unknown command still connects first, then ends here with usage.
    return usage();
}
