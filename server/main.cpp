// qorvanex-server: the application server. One binary, two roles: the base role answers where a
// member's server is; the tenant role serves the members' databases.
#include "Config.h"
#include "Server.h"

#include <iostream>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto &a : args) {
        if (a == "-h" || a == "--help") {
            std::cout << qx::server::usageText();
            return 0;
        }
    }
    qx::server::Config config;
    try {
        config = qx::server::loadConfig(args);
        qx::server::validate(config);
    } catch (const std::exception &e) {
        std::cerr << "qorvanex-server: " << e.what() << "\n";
        return 2;
    }
    try {
        return qx::server::runServer(config);
    } catch (const std::exception &e) {
        std::cerr << "qorvanex-server: " << e.what() << "\n";
        return 1;
    }
}
