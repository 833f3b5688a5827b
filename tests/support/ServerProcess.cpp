#include "ServerProcess.h"

#include "PgTestDb.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qx::test {

namespace {

std::string tempDir()
{
    const char *t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// A port nobody listens on right now; the server may still lose it to someone else, in which
// case the start is tried again with another one.
int freePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("no free loopback port");
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Written readable by the owner only, whether the file is new or left from an earlier attempt:
// it holds the role passwords.
void writePrivateFile(const std::string &path, const std::string &content)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    const bool written = fchmod(fd, 0600) == 0 &&
                         write(fd, content.data(), content.size()) == ssize_t(content.size());
    close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

bool accepts(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

} // namespace

std::string serverBinary()
{
    if (const char *e = std::getenv("QX_SERVER_BINARY"); e && *e)
        return e;
#ifdef QX_SERVER_BINARY_PATH
    return QX_SERVER_BINARY_PATH;
#else
    const char *build = std::getenv("QX_BUILD_DIR");
    return std::string(build && *build ? build : "build") + "/server/qorvanex-server";
#endif
}

ServerProcess::Options ServerProcess::base(const std::string &database)
{
    Options o;
    o.role = "base";
    o.baseDatabase = database;
    return o;
}

ServerProcess::Options ServerProcess::tenant(std::map<std::string, std::string> members)
{
    Options o;
    o.role = "tenant";
    o.members = std::move(members);
    return o;
}

ServerProcess::ServerProcess(Options options)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start(options))
            return;
    }
    std::string tail = log();
    // No destructor runs after a throwing constructor: the passwords go here.
    removeConfig();
    if (!std::getenv("QX_KEEP_SERVER_LOGS"))
        std::remove(m_logPath.c_str());
    throw std::runtime_error("qorvanex-server did not start:\n" + tail);
}

void ServerProcess::removeConfig()
{
    if (!m_configPath.empty())
        std::remove(m_configPath.c_str());
}

bool ServerProcess::start(const Options &o)
{
    if (m_configPath.empty()) {
        std::string pattern = tempDir() + "/qx-server-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        int fd = mkstemp(buf.data()); // mode 600: the file holds the role passwords
        if (fd < 0)
            throw std::runtime_error("cannot create a server configuration file");
        close(fd);
        m_configPath = buf.data();
        m_logPath = m_configPath + ".log";
    }
    m_port = freePort();
    const PgCluster pg = PgCluster::fromEnv();
    {
        std::ostringstream conf;
        conf << "role = " << o.role << "\n"
             << "listen = 127.0.0.1:" << m_port << "\n"
             << "pg_host = " << pg.host << "\n"
             << "pg_port = " << pg.port << "\n"
             << "auth_password = " << rolePassword("qorvanex_auth") << "\n"
             // An idle client channel keeps its connection until the grace ends; tests
             // stop servers often and need not wait long for it.
             << "shutdown_grace = 1s\n";
        if (o.role == "base") {
            conf << "base_database = " << o.baseDatabase << "\n"
                 << "tenant_port = " << o.tenantPort << "\n";
        }
        else {
            conf << "user_password = " << rolePassword("qorvanex_user") << "\n"
                 << "admin_password = " << rolePassword("qorvanex_admin") << "\n";
            for (const auto &[member, db] : o.members)
                conf << "member." << member << " = " << db << "\n";
        }
        for (const auto &[key, value] : o.settings)
            conf << key << " = " << value << "\n";
        writePrivateFile(m_configPath, conf.str());
    }

    const std::string binary = serverBinary();
    const pid_t testProgram = getpid();
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The server ends with the test program, however that ends: a failed check, Qt Test's
        // time limit (an abort, no destructors), a crash. (The kernel sends the signal when the
        // thread that started the server ends; tests start their servers on the main thread.)
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != testProgram)
            _exit(127); // the test program ended before the line above took effect
        int logFd = open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (logFd >= 0) {
            dup2(logFd, STDOUT_FILENO);
            dup2(logFd, STDERR_FILENO);
            close(logFd);
        }
        // Settings come from the file only: the test's own environment must not leak in.
        for (char **e = environ; e && *e;) {
            if (std::strncmp(*e, "QX_SERVER_", 10) == 0) {
                std::string name(*e, std::strchr(*e, '=') - *e);
                unsetenv(name.c_str());
            }
            else
                ++e;
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl(binary.c_str(), binary.c_str(), "--config", m_configPath.c_str(),
              static_cast<char *>(nullptr));
        std::fprintf(stderr, "cannot run %s: %s\n", binary.c_str(), std::strerror(errno));
        _exit(127);
    }
    m_pid = pid;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
            return false; // lost the port, or a real failure: the caller retries, then reports
        }
        if (accepts(m_port)) {
            // It has read its configuration; the role passwords in it need not wait on disk for
            // the test to end, which may be an abort that removes nothing.
            removeConfig();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
}

ServerProcess::~ServerProcess()
{
    stop();
    removeConfig();
    if (!m_logPath.empty() && !std::getenv("QX_KEEP_SERVER_LOGS"))
        std::remove(m_logPath.c_str());
}

bool ServerProcess::running() const
{
    return m_pid > 0 && kill(m_pid, 0) == 0;
}

int ServerProcess::stop()
{
    if (m_pid <= 0)
        return m_exitCode;
    kill(m_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    return m_exitCode;
}

std::string ServerProcess::log() const
{
    std::ifstream in(m_logPath);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace qx::test
