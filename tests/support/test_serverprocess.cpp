// The servers a test starts: their configuration, which holds the database role passwords, is
// readable by its owner only and gone as soon as the server has read it, and the server ends
// with the test program however the program ends, an abort included.
#include "PgTestDb.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using qx::test::ServerProcess;
using qx::test::TestDatabase;

namespace {

// An environment variable set for one test and put back afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const std::string &value) : m_name(name)
    {
        if (const char *old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had = false;
    std::string m_old;
};

// A folder of the test's own, removed afterwards.
struct Folder
{
    fs::path path;
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "qx-serverprocess-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
    std::vector<fs::path> files() const
    {
        std::vector<fs::path> out;
        for (const auto &entry : fs::directory_iterator(path))
            out.push_back(entry.path());
        return out;
    }
};

std::string readAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What ServerProcess leaves in its temporary folder holds no role password: only the log,
// readable by its owner only.
void expectNothingSecretIn(const Folder &folder)
{
    for (const fs::path &file : folder.files()) {
        EXPECT_EQ(file.extension(), ".log") << file;
        struct stat info
        {
        };
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600) << file;
        const std::string content = readAll(file);
        for (const char *role : {"qorvanex_auth", "qorvanex_user", "qorvanex_admin"})
            EXPECT_EQ(content.find(qx::test::rolePassword(role)), std::string::npos)
                << role << " in " << file;
    }
}

} // namespace

TEST(ServerProcess, ConfigurationIsGoneOnceTheServerRuns)
{
    TestDatabase db("qx_tmpl_demo_qvdemo", "serverprocess");
    Folder temp;
    ScopedEnv tmpdir("TMPDIR", temp.path.string());
    {
        ServerProcess server(ServerProcess::tenant({{"QVDEMO", db.name()}}));
        ASSERT_TRUE(server.running());
        expectNothingSecretIn(temp);
    }
    EXPECT_TRUE(temp.files().empty() || std::getenv("QX_KEEP_SERVER_LOGS"));
}

TEST(ServerProcess, ConfigurationIsPrivateAndGoneWhenTheServerDoesNotStart)
{
    // A "server" that notes the mode of the configuration it was given and fails.
    Folder temp, bin;
    const fs::path modes = bin.path / "modes";
    const fs::path fake = bin.path / "fake-server";
    std::ofstream(fake) << "#!/bin/sh\nstat -c %a \"$2\" >> '" << modes.string() << "'\nexit 1\n";
    fs::permissions(fake, fs::perms::owner_all);
    ScopedEnv tmpdir("TMPDIR", temp.path.string());
    ScopedEnv binary("QX_SERVER_BINARY", fake.string());

    EXPECT_THROW(ServerProcess(ServerProcess::tenant({{"QVDEMO", "nowhere"}})), std::runtime_error);
    const std::string seen = readAll(modes);
    EXPECT_EQ(seen.substr(0, 4), "600\n") << seen;
    expectNothingSecretIn(temp);
    EXPECT_TRUE(temp.files().empty() || std::getenv("QX_KEEP_SERVER_LOGS"));
}

// A test program that ends without its destructors, as Qt Test's time limit ends one (abort):
// its server does not keep running, and no configuration stays behind.
TEST(ServerProcess, ServerEndsWhenTheTestProgramAborts)
{
    TestDatabase db("qx_tmpl_demo_qvdemo", "serverprocess_abort");
    Folder temp;
    ScopedEnv tmpdir("TMPDIR", temp.path.string());
    // The orphaned server comes to this process, which can then see it end (and reap it).
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);

    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        close(channel[0]);
        pid_t serverPid = -1;
        try {
            ServerProcess server(ServerProcess::tenant({{"QVDEMO", db.name()}}));
            serverPid = server.pid();
            (void)!write(channel[1], &serverPid, sizeof serverPid);
            std::signal(SIGABRT, SIG_DFL);
            std::abort(); // no destructor of `server` runs
        } catch (...) {
        }
        _exit(3);
    }
    close(channel[1]);
    pid_t serverPid = -1;
    const bool told = read(channel[0], &serverPid, sizeof serverPid) == sizeof serverPid;
    close(channel[0]);
    int status = 0;
    waitpid(program, &status, 0);
    ASSERT_TRUE(told) << "the test program did not start its server";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);

    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        ended = waitpid(serverPid, &status, WNOHANG) == serverPid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(serverPid, SIGKILL);
        waitpid(serverPid, &status, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(ended) << "the server outlived its test program";
    expectNothingSecretIn(temp);
}
