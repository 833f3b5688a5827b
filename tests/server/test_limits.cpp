// What one client may take of the server: values without NUL bytes and within their size, ids
// without control characters, login attempts per member and per address, a few password
// checks at a time, a few requests per session and member, a deadline for the whole request, a
// read whose client stops reading cut off, a change-set key that must name one row, temporary
// files per query, and texts the client can always parse.
#include "DemoServers.h"
#include "Limits.h"

#include <gtest/gtest.h>

#include <grpcpp/create_channel_posix.h>

#include <arpa/inet.h>
#include <atomic>
#include <barrier>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qx::test;
using pb::LoginResponse;
using pb::RowChange;

namespace {

constexpr const char *kBusy = "QX040";
constexpr const char *kRequestTimeout = "QX041";
constexpr const char *kTooLarge = "QX043";
constexpr const char *kNul = "QX044";
constexpr const char *kBadId = "QX045";
constexpr const char *kKeyNotUnique = "QX046";
constexpr const char *kRateLimited = "QX011";

pb::Value binary(const std::string &v)
{
    pb::Value out;
    out.set_binary(v);
    return out;
}

ServerClient loggedIn(const ServerProcess &server, const std::string &member = kDemo,
                      const std::string &user = "PARKJS")
{
    ServerClient c(server.address());
    const bool second = member == kSecond;
    auto resp =
        c.login(member, second ? kSecondPw : kDemoPw, user, second ? kSecondUserPw : kUserPw);
    EXPECT_EQ(resp.outcome(), LoginResponse::OK_USER) << member << "/" << user;
    return c;
}

// A channel whose connection comes from another loopback address, so that the server sees a
// second client machine.
std::shared_ptr<grpc::Channel> channelFrom(const char *sourceAddress, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress, &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0 ||
        connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0) {
        ADD_FAILURE() << "cannot connect from " << sourceAddress;
        if (fd >= 0)
            close(fd);
        return grpc::CreateChannel("127.0.0.1:" + std::to_string(port),
                                   grpc::InsecureChannelCredentials());
    }
    return grpc::CreateInsecureChannelFromFd("127.0.0.1:" + std::to_string(port), fd);
}

// Waits until `count` command-role backends of the database wait for a lock (or, with count
// 0, until none does); false when that does not happen within a minute.
bool lockWaiters(qx::db::PgConn &db, const std::string &database, int count)
{
    for (int i = 0; i < 600; ++i) {
        const std::string n = db.scalar(
            "select count(*) from pg_stat_activity where datname = $1 "
            "and wait_event_type = 'Lock' and usename like 'qxm\\_%'",
            {database});
        if (n == std::to_string(count))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Peak resident memory of a process, in MB.
long peakMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

std::string prtoptTitle(DemoServers &servers, const std::string &code)
{
    return servers.super()->scalar("select coalesce(max(potitle), '<none>') from prtopt "
                                   "where member_mid = 'QVDEMO' and popcode = $1",
                                   {code});
}

// ---- the value and id rules, without a server ------------------------------------------------

TEST(LimitRules, ValidUtf8ReplacesOnlyWhatIsBroken)
{
    struct Case
    {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"한글 그대로", "한글 그대로"},
        {"\xED\x95", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // 한 cut after two of its three bytes
        {"ab\xEA", "ab\xEF\xBF\xBD"},             // a lead byte at the very end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a UTF-16 surrogate
        {"x\xFFy", "x\xEF\xBF\xBDy"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},         // four bytes, whole
        {std::string("a\0b", 3), std::string("a\0b", 3)}, // NUL is valid UTF-8
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::server::validUtf8(c.in), c.out) << c.in;
}

// Memory goes back to the system when the last large read ends, not while another one still
// streams (it would be taken again at once) and not after small reads (each would pay for it).
TEST(LimitRules, MemoryIsGivenBackAfterTheLastLargeRead)
{
    using Read = qx::server::MemoryRelease::Read;
    qx::server::MemoryRelease memory;
    {
        Read small(memory);
        small.sent(qx::server::MemoryRelease::kLargeBytes - 1);
    }
    EXPECT_EQ(memory.releases(), 0);
    {
        auto first = std::make_unique<Read>(memory);
        Read second(memory);
        first->sent(qx::server::MemoryRelease::kLargeBytes / 2);
        first->sent(qx::server::MemoryRelease::kLargeBytes / 2);
        second.sent(qx::server::MemoryRelease::kLargeBytes);
        first.reset();
        EXPECT_EQ(memory.releases(), 0);
    }
    EXPECT_EQ(memory.releases(), 1);
}

TEST(LimitRules, PeerAddressLeavesThePortOut)
{
    struct Case
    {
        const char *peer, *address;
    } cases[] = {
        {"ipv4:127.0.0.1:50312", "127.0.0.1"},
        {"ipv4:10.1.2.3:1", "10.1.2.3"},
        {"ipv6:[::1]:50312", "::1"},
        {"ipv6:%5B2001:db8::7%5D:443", "2001:db8::7"},
        {"unix:/tmp/socket", "unix:/tmp/socket"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::server::peerAddress(c.peer), c.address) << c.peer;
}

TEST(LimitRules, IdsWithControlCharacters)
{
    struct Case
    {
        std::string id;
        bool ok;
    } cases[] = {
        {"PARKJS", true},
        {"ADMIN ", true},
        {"한글아이디", true},
        {"PARK\tJS", false},
        {std::string("QVDEMO\0", 7), false},
        {"PARKJS\x7F", false},
        {"PARK\xC2\x85JS", false}, // NEL, a C1 control
        {"\nADMIN", false},
    };
    for (const auto &c : cases) {
        auto refusal = qx::server::checkId(c.id, "사용자 ID");
        EXPECT_EQ(!refusal, c.ok) << c.id;
        if (refusal) {
            EXPECT_EQ(refusal->sqlstate, kBadId);
            EXPECT_NE(refusal->message.find("사용자 ID"), std::string::npos) << refusal->message;
        }
    }
}

// ---- NUL bytes and control characters through the server ------------------------------------

class LimitsValues : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        servers = new DemoServers(Settings{{"login_burst", "50"}}, true);
    }
    static void TearDownTestSuite()
    {
        delete servers;
        servers = nullptr;
    }
    static DemoServers *servers;
};
DemoServers *LimitsValues::servers = nullptr;

TEST_F(LimitsValues, ANulByteIsRefusedNeverCutShort)
{
    ServerClient user = loggedIn(*servers->tenant);
    const std::string withNul("before\0after", 12);
    const std::string insert =
        "insert into prtopt (member_mid, pogubn, popcode, potitle) values ($1, '61', $2, $3)";

    struct Case
    {
        const char *what;
        std::function<grpc::Status()> call;
        const char *code; // the popcode the call would have written
    } cases[] = {
        {"Execute parameter",
         [&] {
             return user.execute({{insert, {text(kDemo), text("NUL1"), text(withNul)}}});
         },
         "NUL1"},
        {"a later statement of an Execute",
         [&] {
             return user.execute({{insert, {text(kDemo), text("NUL2"), text("fine")}},
                                  {insert, {text(kDemo), text("NUL3"), text(withNul)}}});
         },
         "NUL2"},
        {"Read parameter",
         [&] {
             return user
                 .read("with w as (" + insert + " returning 1) select count(*) from w",
                       {text(kDemo), text("NUL4"), text(withNul)})
                 .status;
         },
         "NUL4"},
        {"command text",
         [&] {
             return user.execute({{insert + std::string("\0; select 1", 11),
                                   {text(kDemo), text("NUL5"), text("fine")}}});
         },
         "NUL5"},
        {"change-set value, with a good row beside it",
         [&] {
             pb::ApplyUpdatesRequest req;
             req.set_provider("dstpFind1");
             req.set_table("prtopt");
             for (const char *k : {"member_mid", "pogubn", "popcode"})
                 req.add_key_columns(k);
             for (const auto &[code, title] :
                  {std::pair<std::string, std::string>{"NUL6", "ok"}, {"NUL7", withNul}}) {
                 auto *c = req.add_changes();
                 c->set_kind(RowChange::INSERT);
                 *c->add_current() = field("member_mid", text(kDemo));
                 *c->add_current() = field("pogubn", text("61"));
                 *c->add_current() = field("popcode", text(code));
                 *c->add_current() = field("potitle", text(title));
             }
             pb::ApplyUpdatesResponse resp;
             return user.apply(req, &resp);
         },
         "NUL6"},
    };
    for (const auto &c : cases) {
        grpc::Status st = c.call();
        EXPECT_EQ(st.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << c.what;
        EXPECT_EQ(errorOf(st).sqlstate(), kNul) << c.what << ": " << st.error_message();
        EXPECT_NE(errorOf(st).message().find("NUL"), std::string::npos) << c.what;
        EXPECT_EQ(prtoptTitle(*servers, c.code), "<none>") << c.what;
    }
    // Nothing under any of the codes, cut short or whole.
    EXPECT_EQ(servers->super()->scalar("select count(*) from prtopt where popcode like 'NUL%' "
                                       "or potitle = 'before'"),
              "0");
    // The change set says where the value was.
    pb::ApplyUpdatesRequest req;
    req.set_table("prtopt");
    auto *change = req.add_changes();
    change->set_kind(RowChange::INSERT);
    *change->add_current() = field("potitle", text(withNul));
    pb::ApplyUpdatesResponse resp;
    EXPECT_NE(errorOf(user.apply(req, &resp)).detail().find("(potitle)"), std::string::npos);

    // Bytes are bytes: a NUL inside a bytea value is no text's end.
    auto bytes =
        user.read("select octet_length($1), encode($1, 'hex')", {binary(std::string("a\0b", 3))});
    ASSERT_TRUE(bytes.status.ok()) << bytes.status.error_message();
    EXPECT_EQ(bytes.at(0, 0), "3");
    EXPECT_EQ(bytes.at(0, 1), "610062");
}

TEST_F(LimitsValues, IdsAndPasswordsWithNulOrControlCharactersLogNobodyIn)
{
    struct Case
    {
        std::string member, memberPw, user, userPw;
        const char *sqlstate;
    } cases[] = {
        // Cut at the NUL, each of these would have been QVDEMO / PARKJS / ADMIN.
        {std::string("QVDEMO\0x", 8), kDemoPw, "PARKJS", kUserPw, kNul},
        {kDemo, kDemoPw, std::string("PARKJS\0", 7), kUserPw, kNul},
        {kDemo, std::string("demo1234\0guess", 14), "PARKJS", kUserPw, kNul},
        {kDemo, kDemoPw, "ADMIN", std::string("admin1234\0", 10), kNul},
        // Trimmed, these would have been the administrator.
        {kDemo, kDemoPw, "ADMIN\t", kAdminPw, kBadId},
        {kDemo, kDemoPw,
         "\x01"
         "ADMIN",
         kAdminPw, kBadId},
        {"QVDEMO\n", kDemoPw, "PARKJS", kUserPw, kBadId},
        {kDemo, kDemoPw, "PARK\xC2\x9FJS", kUserPw, kBadId},
    };
    for (const auto &c : cases) {
        ServerClient client(servers->tenant->address());
        grpc::Status st;
        auto resp = client.login(c.member, c.memberPw, c.user, c.userPw, &st);
        EXPECT_EQ(st.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << c.user;
        EXPECT_EQ(errorOf(st).sqlstate(), c.sqlstate) << c.user << ": " << st.error_message();
        EXPECT_TRUE(resp.token().empty());
    }
    // The base server refuses the same before it looks anything up.
    ServerClient base(servers->base->address());
    for (const std::string &member : {std::string("QVDEMO\0", 7), std::string("QV\x1b"
                                                                              "DEMO")}) {
        pb::LocateMemberRequest req;
        req.set_member_id(member);
        req.set_member_password(kDemoPw);
        pb::LocateMemberResponse resp;
        grpc::ClientContext ctx;
        grpc::Status st = base.directory->LocateMember(&ctx, req, &resp);
        EXPECT_EQ(st.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << member;
        EXPECT_TRUE(resp.tenant_address().empty());
    }
    // The clean ids still log in.
    loggedIn(*servers->tenant);
}

TEST_F(LimitsValues, EveryErrorTextIsWholeUtf8)
{
    ServerClient user = loggedIn(*servers->tenant);
    // The parser quotes the junk after a number or a parameter by one byte: the first of
    // 가's three.
    const char *cases[] = {"select $1가", "select 12가", "select 1.5가 from prtopt"};
    for (const char *sql : cases) {
        auto r = user.read(sql);
        EXPECT_EQ(r.status.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << sql;
        pb::DbError e;
        ASSERT_TRUE(e.ParseFromString(r.status.error_details())) << sql;
        EXPECT_NE(e.message().find("trailing junk"), std::string::npos) << e.message();
        EXPECT_EQ(qx::server::validUtf8(e.message()), e.message());
        EXPECT_NE(e.message().find("\xEF\xBF\xBD"), std::string::npos) << e.message();
        EXPECT_EQ(qx::server::validUtf8(r.status.error_message()), r.status.error_message());
    }
}

// ---- sizes -----------------------------------------------------------------------------------

TEST(LimitsSizes, ValuesAndMessagesOverTheirBoundAreRefusedWhole)
{
    DemoServers servers(Settings{{"max_value_size", "64kB"}, {"max_message_size", "1MB"}});
    ServerClient user = loggedIn(*servers.tenant);
    const size_t bound = 64 * 1024;
    const std::string insert =
        "insert into prtopt (member_mid, pogubn, popcode, popic) values ($1, '61', $2, $3)";
    const std::string fits(bound, 'x'), over(bound + 1, 'x');

    struct Case
    {
        const char *what;
        std::function<grpc::Status()> call;
        grpc::StatusCode code;
        const char *sqlstate;
    } cases[] = {
        {"text value one byte over",
         [&] {
             return user.execute({{insert, {text(kDemo), text("BIG1"), text(over)}}});
         },
         grpc::StatusCode::INVALID_ARGUMENT, kTooLarge},
        {"bytes value one byte over",
         [&] { return user.read("select octet_length($1)", {binary(over)}).status; },
         grpc::StatusCode::INVALID_ARGUMENT, kTooLarge},
        {"command text over",
         [&] {
             return user.execute(
                 {{insert + std::string(bound, ' '), {text(kDemo), text("BIG2"), text("x")}}});
         },
         grpc::StatusCode::INVALID_ARGUMENT, kTooLarge},
        {"a message over, of values that each fit",
         [&] {
             std::vector<std::pair<std::string, std::vector<pb::Value>>> stmts;
             for (int i = 0; i < 20; ++i)
                 stmts.push_back({insert, {text(kDemo), text("BIG3"), text(fits)}});
             return user.execute(stmts);
         },
         grpc::StatusCode::RESOURCE_EXHAUSTED, ""},
    };
    for (const auto &c : cases) {
        grpc::Status st = c.call();
        EXPECT_EQ(st.error_code(), c.code) << c.what << ": " << st.error_message();
        if (*c.sqlstate) {
            EXPECT_EQ(errorOf(st).sqlstate(), c.sqlstate) << c.what;
            EXPECT_NE(errorOf(st).message().find("최대 65,536바이트"), std::string::npos)
                << errorOf(st).message();
        }
    }
    EXPECT_EQ(servers.super()->scalar("select count(*) from prtopt where popcode like 'BIG%'"),
              "0");

    // A value of exactly the bound goes through, whole.
    auto exact = user.read("select octet_length($1)", {text(fits)});
    ASSERT_TRUE(exact.status.ok()) << exact.status.error_message();
    EXPECT_EQ(exact.at(0, 0), std::to_string(bound));
    // And the server is still there for the next request.
    EXPECT_TRUE(user.read("select 1").status.ok());
}

// ---- login limits ----------------------------------------------------------------------------

TEST(LimitsLogin, WrongMemberPasswordsCountPerMemberWhateverTheUserId)
{
    DemoServers servers(Settings{
        {"login_member_burst", "3"}, {"login_member_rate", "0.001"}, {"login_peer_burst", "100"}});
    const std::string address = servers.tenant->address();
    auto attempt = [&](const std::string &member, const std::string &memberPw,
                       const std::string &user, const std::string &userPw) {
        ServerClient client(address);
        grpc::Status st;
        auto resp = client.login(member, memberPw, user, userPw, &st);
        return std::make_pair(st, resp.outcome());
    };

    // Wrong user passwords are the users' business, not the member password's.
    for (const char *user : {"PARKJS", "LEESH", "HANJH", "CHOIMJ"}) {
        auto [st, outcome] = attempt(kDemo, kDemoPw, user, "wrong");
        ASSERT_TRUE(st.ok()) << st.error_message();
        EXPECT_EQ(outcome, LoginResponse::WRONG_USER_PASSWORD) << user;
    }
    // A fresh user id on every guess of the member password buys nothing.
    int wrong = 0, limited = 0;
    for (int i = 0; i < 8; ++i) {
        auto [st, outcome] =
            attempt(kDemo, "guess" + std::to_string(i), "U" + std::to_string(i), "x");
        if (st.ok() && outcome == LoginResponse::WRONG_MEMBER_PASSWORD)
            ++wrong;
        else if (st.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED) {
            ++limited;
            EXPECT_EQ(errorOf(st).sqlstate(), kRateLimited);
        } else
            ADD_FAILURE() << "attempt " << i << ": " << st.error_message();
    }
    EXPECT_EQ(wrong, 3);
    EXPECT_EQ(limited, 5);
    // Until the bucket refills, not even the right password opens the member: the guesser
    // cannot tell a right guess from a refused one.
    auto [st, outcome] = attempt(kDemo, kDemoPw, "PARKJS", kUserPw);
    EXPECT_EQ(st.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    // Another member is not held up by it.
    auto [other, otherOutcome] = attempt(kSecond, kSecondPw, "KIMYJ", kSecondUserPw);
    ASSERT_TRUE(other.ok()) << other.error_message();
    EXPECT_EQ(otherOutcome, LoginResponse::OK_USER);
}

TEST(LimitsLogin, FailedLoginsCountPerClientAddress)
{
    DemoServers servers(
        Settings{{"login_peer_burst", "3"}, {"login_peer_rate", "0.001"}, {"login_burst", "50"}});
    const int port = servers.tenant->port();
    ServerClient here(channelFrom("127.0.0.1", port));
    // Three failures of three kinds, each against another member or user.
    struct Case
    {
        const char *member, *memberPw, *user, *userPw;
        LoginResponse::Outcome outcome;
    } failures[] = {
        {"NOSUCH", "x", "PARKJS", "x", LoginResponse::NO_SUCH_MEMBER},
        {kDemo, "wrong", "LEESH", "x", LoginResponse::WRONG_MEMBER_PASSWORD},
        {kSecond, kSecondPw, "KIMYJ", "wrong", LoginResponse::WRONG_USER_PASSWORD},
    };
    for (const auto &f : failures) {
        grpc::Status st;
        EXPECT_EQ(here.login(f.member, f.memberPw, f.user, f.userPw, &st).outcome(), f.outcome)
            << f.member << ": " << st.error_message();
    }
    grpc::Status st;
    here.login(kDemo, kDemoPw, "PARKJS", kUserPw, &st);
    EXPECT_EQ(st.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    EXPECT_EQ(errorOf(st).sqlstate(), kRateLimited);

    // Another machine logs in as if nothing had happened.
    ServerClient there(channelFrom("127.0.0.2", port));
    EXPECT_EQ(there.login(kDemo, kDemoPw, "PARKJS", kUserPw, &st).outcome(), LoginResponse::OK_USER)
        << st.error_message();
}

TEST(LimitsLogin, PasswordChecksOverTheCapAreBusyAndMemoryStaysBounded)
{
    // Each check takes about 64 MB; twelve at once would take most of a gigabyte.
    constexpr int kLogins = 12;
    struct Case
    {
        const char *wait;
        bool someBusy; // with no room to wait, some are turned away; with room, none
    } cases[] = {{"0", true}, {"5min", false}};
    for (const auto &c : cases) {
        DemoServers servers(Settings{{"password_checks", "1"},
                                     {"password_check_wait", c.wait},
                                     {"login_burst", "100"},
                                     {"login_peer_burst", "100"}});
        const long before = peakMegabytes(servers.tenant->pid());
        int ok = 0, busy = 0;
        // Concurrency is up to the scheduler: a round in which no two logins met says nothing,
        // so a few rounds are allowed to find one.
        for (int round = 0; round < 5 && (c.someBusy ? busy == 0 : round == 0); ++round) {
            std::vector<ServerClient> clients;
            for (int i = 0; i < kLogins; ++i)
                clients.emplace_back(servers.tenant->address());
            std::vector<grpc::Status> status(kLogins);
            std::vector<LoginResponse::Outcome> outcome(kLogins);
            std::barrier start(kLogins);
            std::vector<std::thread> threads;
            for (int i = 0; i < kLogins; ++i)
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    outcome[size_t(i)] =
                        clients[size_t(i)]
                            .login(kDemo, kDemoPw, "PARKJS", kUserPw, &status[size_t(i)])
                            .outcome();
                });
            for (auto &t : threads)
                t.join();
            for (int i = 0; i < kLogins; ++i) {
                const auto &st = status[size_t(i)];
                if (st.ok() && outcome[size_t(i)] == LoginResponse::OK_USER)
                    ++ok;
                else if (st.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED) {
                    ++busy;
                    EXPECT_EQ(errorOf(st).sqlstate(), kBusy);
                    EXPECT_EQ(errorOf(st).message(), "서버가 바쁩니다. 잠시 후 다시 시도하십시오.");
                } else
                    ADD_FAILURE() << "login " << i << ": " << st.error_message();
            }
        }
        EXPECT_GT(ok, 0) << c.wait;
        EXPECT_EQ(busy > 0, c.someBusy) << c.wait << ": " << busy << " busy";
        // One check at a time: the server grew by about one hash's memory, not twelve.
        const long peak = peakMegabytes(servers.tenant->pid());
        EXPECT_LT(peak - before, 300) << c.wait << ": from " << before << " to " << peak << " MB";
    }
}

// ---- requests at once, deadlines, stalls -----------------------------------------------------

TEST(LimitsRequests, ConcurrentRequestsPerSessionAndPerMember)
{
    DemoServers servers(Settings{{"requests_per_session", "1"},
                                 {"requests_per_member", "2"},
                                 {"statement_timeout", "5min"},
                                 {"request_timeout", "5min"}});
    auto db = servers.super();
    db->query("insert into prtopt (member_mid, pogubn, popcode, potitle) "
              "values ('QVDEMO', '61', 'LCK', 'seeded')");
    // Someone outside the server holds the row, so that requests wait inside the server.
    auto holder = servers.super();
    holder->exec("begin; update prtopt set potitle = 'held' where popcode = 'LCK'");

    const std::string update = "update prtopt set potitle = $1 where member_mid = $2 "
                               "and pogubn = '61' and popcode = 'LCK'";
    ServerClient first = loggedIn(*servers.tenant), second = loggedIn(*servers.tenant),
                 third = loggedIn(*servers.tenant),
                 otherMember = loggedIn(*servers.tenant, kSecond, "KIMYJ");
    auto expectBusy = [](const ReadResult &r, const char *who) {
        EXPECT_EQ(r.status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED) << who;
        EXPECT_EQ(r.error().sqlstate(), kBusy) << who;
        EXPECT_EQ(r.error().message(), "서버가 바쁩니다. 잠시 후 다시 시도하십시오.") << who;
    };
    auto expectServed = [](const ReadResult &r, const char *who) {
        EXPECT_TRUE(r.status.ok()) << who << ": " << r.status.error_message();
    };
    grpc::Status firstResult, secondResult;
    std::thread a([&] { firstResult = first.execute({{update, {text("first"), text(kDemo)}}}); });
    EXPECT_TRUE(lockWaiters(*db, servers.demo.name(), 1));
    // One request of the member runs: the session has no room, the member has.
    expectBusy(first.read("select 1"), "the waiting session again");
    expectServed(third.read("select 1"), "another session while the member has room");

    std::thread b([&] {
        secondResult = second.execute({{update, {text("second"), text(kDemo)}}});
    });
    EXPECT_TRUE(lockWaiters(*db, servers.demo.name(), 2));
    // Two run: the member is full, another member is not held up.
    expectBusy(third.read("select 1"), "a third session of the member");
    expectServed(otherMember.read("select 1"), "a session of another member");

    holder->exec("rollback");
    a.join();
    b.join();
    EXPECT_TRUE(firstResult.ok()) << firstResult.error_message();
    EXPECT_TRUE(secondResult.ok()) << secondResult.error_message();
    // Answered requests give their slots back.
    for (ServerClient *c : {&first, &second, &third})
        EXPECT_TRUE(c->read("select 1").status.ok());
}

TEST(LimitsRequests, TheWholeRequestHasADeadline)
{
    const std::string insert =
        "insert into prtopt (member_mid, pogubn, popcode, potitle) values ($1, '61', $2, 'new')";
    const std::string update = "update prtopt set potitle = 'changed' where member_mid = $1 "
                               "and pogubn = '61' and popcode = 'DL'";
    // Every statement alone may run five minutes; the request as a whole may not. A row held
    // outside the server keeps the request waiting until its deadline.
    struct Case
    {
        const char *what;
        const char *requestTimeout;
        std::function<grpc::Status(ServerClient &)> call;
        bool serverAnswers; // the server's refusal, not the client giving up
    } cases[] = {
        {"Execute whose second statement waits", "1s",
         [&](ServerClient &user) {
             return user.execute({{insert, {text(kDemo), text("DL1")}}, {update, {text(kDemo)}}});
         },
         true},
        {"Read of a writing WITH", "1s",
         [&](ServerClient &user) {
             return user
                 .read("with w as (" + update + " returning 1) select count(*) from w",
                       {text(kDemo)})
                 .status;
         },
         true},
        {"change set whose second row waits", "1s",
         [&](ServerClient &user) {
             pb::ApplyUpdatesRequest req;
             req.set_provider("dstpFind1");
             req.set_table("prtopt");
             for (const char *k : {"member_mid", "pogubn", "popcode"})
                 req.add_key_columns(k);
             auto *insertRow = req.add_changes();
             insertRow->set_kind(RowChange::INSERT);
             for (const auto &[column, value] :
                  {std::pair{"member_mid", kDemo}, {"pogubn", "61"}, {"popcode", "DL1"}})
                 *insertRow->add_current() = field(column, text(value));
             auto *modifyRow = req.add_changes();
             modifyRow->set_kind(RowChange::MODIFY);
             for (const auto &[column, value] :
                  {std::pair{"member_mid", kDemo}, {"pogubn", "61"}, {"popcode", "DL"}})
                 *modifyRow->add_original() = field(column, text(value));
             *modifyRow->add_current() = field("potitle", text("changed"));
             pb::ApplyUpdatesResponse resp;
             grpc::Status st = user.apply(req, &resp);
             // Stopped as a whole: no row answers for itself.
             EXPECT_EQ(resp.results_size(), st.ok() ? 2 : 0);
             return st;
         },
         true},
        {"the client's own deadline, shorter than the server's", "5min",
         [&](ServerClient &user) {
             pb::ExecuteRequest req;
             for (const auto &[sql, code] : {std::pair{insert, "DL1"}, std::pair{update, ""}}) {
                 auto *s = req.add_statements();
                 s->set_command_text(sql);
                 *s->add_params() = text(kDemo);
                 if (*code)
                     *s->add_params() = text(code);
             }
             grpc::ClientContext ctx;
             user.authorize(ctx);
             ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(500));
             pb::ExecuteResponse resp;
             return user.provider->Execute(&ctx, req, &resp);
         },
         false},
    };
    for (const auto &c : cases) {
        // One connection, so that the next request shows it came back as it was.
        DemoServers servers(Settings{{"statement_timeout", "5min"},
                                     {"request_timeout", c.requestTimeout},
                                     {"pool_size", "1"}});
        auto db = servers.super();
        db->query("insert into prtopt (member_mid, pogubn, popcode, potitle) "
                  "values ('QVDEMO', '61', 'DL', 'seeded')");
        ServerClient user = loggedIn(*servers.tenant);
        auto holder = servers.super();
        holder->exec("begin; update prtopt set potitle = 'held' where popcode = 'DL'");

        grpc::Status st = c.call(user);
        EXPECT_EQ(st.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED)
            << c.what << ": " << st.error_message();
        if (c.serverAnswers) {
            EXPECT_EQ(errorOf(st).sqlstate(), kRequestTimeout) << c.what;
            EXPECT_NE(errorOf(st).message().find("제한 시간(1초)"), std::string::npos)
                << errorOf(st).message();
        }
        // The statement was stopped in the database while the row is still held.
        EXPECT_TRUE(lockWaiters(*db, servers.demo.name(), 0)) << c.what;
        holder->exec("rollback");
        // All or nothing, and the one connection serves the next request.
        EXPECT_EQ(prtoptTitle(servers, "DL1"), "<none>") << c.what;
        EXPECT_EQ(prtoptTitle(servers, "DL"), "seeded") << c.what;
        auto next = user.read("select count(*) from site");
        ASSERT_TRUE(next.status.ok()) << c.what << ": " << next.status.error_message();
        EXPECT_NE(next.at(0, 0), "0") << c.what;
        // Without a row in the way the same request is done well within its time.
        EXPECT_TRUE(c.call(user).ok()) << c.what;
        EXPECT_EQ(prtoptTitle(servers, "DL"), "changed") << c.what;
    }
}

TEST(LimitsRequests, AReaderThatStopsReadingIsCutOffAndLetsGo)
{
    // One connection: the next request can run only once the stalled read has given it back.
    DemoServers servers(Settings{{"stall_timeout", "1s"}, {"pool_size", "1"}});
    auto db = servers.super();
    db->query("insert into prtopt (member_mid, pogubn, popcode, potitle) "
              "values ('QVDEMO', '61', 'STL', 'seeded')");
    ServerClient reader = loggedIn(*servers.tenant), writer = loggedIn(*servers.tenant);

    // Far more rows than the transport buffers hold, the row locked for update.
    pb::ReadRequest req;
    req.set_provider("dstpFind1");
    req.set_command_text("with l as (select popcode from prtopt where member_mid = $1 "
                         "and pogubn = '61' and popcode = 'STL' for update) "
                         "select l.popcode, generate_series(1, 3000000) as n from l");
    *req.add_params() = text(kDemo);
    req.set_batch_rows(1000);
    grpc::ClientContext ctx;
    reader.authorize(ctx);
    auto stream = reader.provider->Read(&ctx, req);
    pb::ReadResponse first;
    ASSERT_TRUE(stream->Read(&first)) << stream->Finish().error_message(); // the row is held
    ASSERT_EQ(first.rows_size(), 1000);
    // ... and then the client reads no more.

    pb::ExecuteResponse resp;
    grpc::Status st = writer.execute(
        {{"update prtopt set potitle = 'after' where member_mid = $1 and pogubn = '61' "
          "and popcode = 'STL'",
          {text(kDemo)}}},
        &resp);
    ASSERT_TRUE(st.ok()) << st.error_message();
    EXPECT_EQ(resp.rows_affected(0), 1);
    EXPECT_EQ(prtoptTitle(servers, "STL"), "after");

    // The stalled read ends as cancelled, however many rows its client had in its buffers.
    pb::ReadResponse rest;
    while (stream->Read(&rest))
        ;
    EXPECT_EQ(stream->Finish().error_code(), grpc::StatusCode::CANCELLED);
    // A reader that keeps reading gets all of a big result.
    auto whole = writer.read("select generate_series(1, 200000)");
    ASSERT_TRUE(whole.status.ok()) << whole.status.error_message();
    EXPECT_EQ(whole.rows.size(), 200000u);
    servers.tenant->stop();
    EXPECT_NE(servers.tenant->log().find("outcome=stalled"), std::string::npos)
        << servers.tenant->log();
}

// ---- change sets, temporary files, texts -----------------------------------------------------

TEST(LimitsChangeSet, AKeyThatFindsSeveralRowsChangesNone)
{
    DemoServers servers;
    auto db = servers.super();
    db->exec("insert into prtopt (member_mid, pogubn, popcode, potitle) values "
             "('QVDEMO', '9K', 'A', 'one'), ('QVDEMO', '9K', 'B', 'two'), "
             "('QVDEMO', '9K', 'C', 'three')");
    ServerClient user = loggedIn(*servers.tenant);

    // The client names (member_mid, pogubn) as the key of prtopt: three rows share it.
    pb::ApplyUpdatesRequest req;
    req.set_provider("dstpFind1");
    req.set_table("prtopt");
    req.add_key_columns("member_mid");
    req.add_key_columns("pogubn");
    const std::vector<pb::FieldValue> key = {field("member_mid", text(kDemo)),
                                             field("pogubn", text("9K"))};
    auto add = [&](RowChange::Kind kind, std::vector<pb::FieldValue> original,
                   std::vector<pb::FieldValue> current) {
        auto *c = req.add_changes();
        c->set_kind(kind);
        for (auto &f : original)
            *c->add_original() = f;
        for (auto &f : current)
            *c->add_current() = f;
    };
    auto withTitle = [&](const char *title) {
        auto k = key;
        k.push_back(field("potitle", text(title)));
        return k;
    };
    add(RowChange::MODIFY, key, {field("popic", text("changed"))});
    add(RowChange::DELETE, key, {});
    // One original value narrows the key to one row: that change is fine.
    add(RowChange::MODIFY, withTitle("two"), {field("potitle", text("TWO"))});

    pb::ApplyUpdatesResponse resp;
    grpc::Status st = user.apply(req, &resp);
    ASSERT_TRUE(st.ok()) << st.error_message();
    ASSERT_EQ(resp.results_size(), 3);
    for (int i : {0, 1}) {
        const auto &r = resp.results(i);
        EXPECT_FALSE(r.ok()) << i;
        EXPECT_FALSE(r.conflict()) << i;
        EXPECT_EQ(r.error().sqlstate(), kKeyNotUnique) << i;
        EXPECT_NE(r.error().message().find("3개"), std::string::npos) << r.error().message();
    }
    EXPECT_TRUE(resp.results(2).ok()) << resp.results(2).error().message();
    EXPECT_EQ(db->scalar("select string_agg(popcode || '=' || potitle || '/' || "
                         "coalesce(popic, '-'), ',' order by popcode) "
                         "from prtopt where pogubn = '9K'"),
              "A=one/-,B=TWO/-,C=three/-");
}

TEST(LimitsDatabase, TemporaryFilesPerQueryAreCapped)
{
    DemoServers servers;
    auto db = servers.super();
    // Both command roles carry a bound of their own, which they cannot raise.
    for (const char *role :
         {"qorvanex_user", "qorvanex_admin", "qxm_qvdemo_user", "qxm_qvdemo_admin"})
        EXPECT_EQ(db->scalar("select c from pg_db_role_setting s join pg_roles r "
                             "on r.oid = s.setrole, unnest(s.setconfig) c "
                             "where s.setdatabase = 0 and r.rolname = $1 "
                             "and c like 'temp_file_limit=%'",
                             {role}),
                  "temp_file_limit=1GB")
            << role;
    // A query over the bound (lowered for this test's own database, which takes the setting
    // away again when it is dropped) is stopped with a message, and the server goes on.
    db->exec("alter role qxm_qvdemo_user in database " + servers.demo.name() +
             " set temp_file_limit = '1MB'");
    ServerClient user = loggedIn(*servers.tenant);
    auto big = user.read("select count(*) from (select g from generate_series(1, 2000000) g "
                         "order by g desc offset 0) s");
    EXPECT_EQ(big.status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    EXPECT_EQ(big.error().sqlstate(), "53400");
    EXPECT_NE(big.error().message().find("임시 파일"), std::string::npos) << big.error().message();
    EXPECT_NE(big.error().detail().find("temp_file_limit"), std::string::npos);
    EXPECT_TRUE(user.read("select count(*) from generate_series(1, 1000)").status.ok());
}

} // namespace
