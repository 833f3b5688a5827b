#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qx::test {

// A real qorvanex-server process for a test: started on a free loopback port against the given
// databases of the test cluster (QX_PG* and the role passwords from the environment), ready when
// the constructor returns, stopped with SIGTERM when the object goes away, and by the kernel
// when the test program ends without destructors (an abort). Its configuration, which holds the
// role passwords, is readable by the owner only and gone once the server has read it.
class ServerProcess
{
public:
    struct Options
    {
        std::string role = "tenant";                // "base" or "tenant"
        std::string baseDatabase;                   // base role: the directory database
        std::string tenantPort = "50216";           // base role: the port it announces
        std::map<std::string, std::string> members; // tenant role: member id -> database
        // Further settings as key = value (statement_timeout, session_idle_timeout, ...).
        std::map<std::string, std::string> settings;
    };

    explicit ServerProcess(Options options);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // A base server over one directory database.
    static Options base(const std::string &database);
    // A tenant server over member -> database pairs.
    static Options tenant(std::map<std::string, std::string> members);

    // host:port for a gRPC channel.
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    bool running() const;
    // Sends SIGTERM and waits for the exit; returns the exit code (or -1). Idempotent.
    int stop();
    // What the server wrote on stderr so far.
    std::string log() const;

private:
    bool start(const Options &options);
    void removeConfig();

    pid_t m_pid = -1;
    int m_port = 0;
    int m_exitCode = -1;
    std::string m_configPath, m_logPath;
};

// Path of the qorvanex-server binary the tests run.
std::string serverBinary();

} // namespace qx::test
