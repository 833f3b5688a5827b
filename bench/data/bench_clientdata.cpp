// Timings of the client's data layer against its peers, measured in one run on one machine:
//  (a) reading the advance-fund lines of a site the way the cash-book window does, through the
//      application server into a RecordSet, against the same query through libpq into memory;
//  (b) small reads per second (the month-closing lock) from concurrent sessions, against
//      pgbench running the same query with as many clients for the same time.
// It clones the demo member's database, adds the lines it reads and starts its own server.
// Run it with the environment of `eval "$(./qx env)"`; see README.md beside it.
#include "Connection.h"
#include "ConnectionImpl.h"
#include "PasswordHash.h"
#include "PgConn.h"
#include "PgTestDb.h"
#include "RecordSet.h"
#include "Remote.h"
#include "ServerProcess.h"
#include "StreamDecoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace qx::data;
using Clock = std::chrono::steady_clock;

namespace {

const char *kMember = "QVDEMO";
const char *kSite = "B00001";

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int argInt(int argc, char **argv, const std::string &name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == "--" + name)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}

// `rows` lines of one site spread over years of months, with accounts, payers, trade names,
// proof and payment kinds as the demo ledgers have them.
void addLines(qx::db::PgConn &db, int rows)
{
    db.exec("insert into site (member_mid, scode, sname) values ('QVDEMO', 'B00001', "
            "'벤치마크 현장') on conflict do nothing");
    db.query(
        "insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, dkjukyo, "
        "  dkinput, dkoutpt, dkuser, dksang, dkgubun1, dkgubun, dkcard, dkrem) "
        "select $1, $2, '##########', "
        "  to_char(date '2016-01-01' + (g / 40), 'YYYYMMDD'), g % 40 + 1, "
        "  (array['100','101','102','103','104','105','401','402','403'])[g % 9 + 1], "
        "  (array['현장 차량 정비','식대','사무용품 구입','본사 전도금 입금','통신비 납부'])"
        "    [g % 5 + 1] || ' ' || g, "
        "  case when g % 9 = 0 then 3000000 + g % 1000 else 0 end, "
        "  case when g % 9 = 0 then 0 else 10000 + (g * 37) % 900000 end, "
        "  (array['남예준','김하늘','이도윤'])[g % 3 + 1], "
        "  (array['대도카센터','한울문구','','세종식당'])[g % 4 + 1], "
        "  (array['','1','2','3'])[g % 4 + 1], (g % 3)::text, "
        "  case when g % 3 > 0 then '4518-****-****-' || lpad((g % 10000)::text, 4, '0') end, "
        "  case when g % 7 = 0 then '비고 ' || g end "
        "from generate_series(0, $3 - 1) g",
        {kMember, kSite, std::to_string(rows)});
    db.exec("analyze gmdkumk");
}

// The cash-book window's read (the month filter widened to the whole site so that one read
// brings every line): the lines with the account name, the sub-site name and the corporate
// card amount that counts as a receipt.
const char *kLinesSql =
    "select a.dkmid, a.dkscode, a.dksucode, a.dkdate, a.dkseq, a.dkiacode,\n"
    "       coalesce(a.dkjukyo, '') dkjukyo, coalesce(a.dkinput, 0) dkinput,\n"
    "       coalesce(a.dkoutpt, 0) dkoutpt, a.dkuser, coalesce(a.dksang, '') dksang,\n"
    "       a.dkgubun1, a.dkgubun, a.dkcard, a.dkrem, b.iacode, b.ianame,\n"
    "       coalesce(c.suname, '')::varchar(40) suname,\n"
    "       case when a.dkgubun = '2' then coalesce(a.dkoutpt, 0) else 0 end dkinput2\n"
    "  from gmdkumk a\n"
    "  left join gmitema b on b.iamid = a.dkmid and b.iacode = a.dkiacode\n"
    "  left join subconst c on c.site_member_mid = a.dkmid and c.site_scode = a.dkscode\n"
    "                      and c.sucode = a.dksucode\n"
    " where a.dkmid = :mid and a.dkscode = :site and a.dksucode = '##########'\n"
    " order by a.dkdate, a.dkseq, a.dkiacode";

struct LibpqRead
{
    double execOnly;   // the result held by libpq
    double intoValues; // and every value copied out into strings
    long rows;
};

LibpqRead readWithLibpq(const std::string &dsn, const std::string &sql)
{
    qx::db::PgConn pg(dsn);
    const char *params[] = {kMember, kSite};
    auto start = Clock::now();
    PGresult *res = PQexecParams(pg.raw(), sql.c_str(), 2, nullptr, params, nullptr, nullptr, 0);
    auto executed = Clock::now();
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        std::cerr << PQerrorMessage(pg.raw());
        std::exit(1);
    }
    const int rows = PQntuples(res), cols = PQnfields(res);
    std::vector<std::vector<std::string>> copy(static_cast<size_t>(rows));
    for (auto &row : copy)
        row.resize(size_t(cols));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!PQgetisnull(res, r, c))
                copy[size_t(r)][size_t(c)].assign(PQgetvalue(res, r, c),
                                                  size_t(PQgetlength(res, r, c)));
        }
    }
    auto copied = Clock::now();
    PQclear(res);
    return {seconds(executed - start), seconds(copied - start), rows};
}

// The fetch mode the server uses: one PGresult per row.
double readSingleRowMode(const std::string &dsn, const std::string &sql)
{
    qx::db::PgConn pg(dsn);
    const char *params[] = {kMember, kSite};
    auto start = Clock::now();
    PQsendQueryParams(pg.raw(), sql.c_str(), 2, nullptr, params, nullptr, nullptr, 0);
    PQsetSingleRowMode(pg.raw());
    long rows = 0;
    while (PGresult *res = PQgetResult(pg.raw())) {
        if (PQresultStatus(res) == PGRES_SINGLE_TUPLE)
            ++rows;
        PQclear(res);
    }
    return seconds(Clock::now() - start);
}

double readWithServer(Connection &conn, long &rows)
{
    RecordSet rs("cdstGmJunInOut");
    Sql sql(kLinesSql);
    sql.bind("mid", kMember).bind("site", kSite);
    auto start = Clock::now();
    if (!OpenRemote(conn, rs, "dstpGmJunInOut", sql)) {
        std::cerr << "the read through the server failed\n";
        std::exit(1);
    }
    double t = seconds(Clock::now() - start);
    rows = rs.recordCount();
    return t;
}

// The same read with the server's messages parsed and dropped: what the server and the
// transport cost before the record set converts anything.
double streamOnly(Connection &conn, long &rows,
                  std::vector<qorvanex::v1::ReadResponse> *keep = nullptr)
{
    Sql::Compiled compiled = Sql(kLinesSql).bind("mid", kMember).bind("site", kSite).compile();
    auto start = Clock::now();
    grpc::ClientContext context;
    wire::prepare(conn, context);
    qorvanex::v1::ReadRequest request;
    request.set_provider("dstpGmJunInOut");
    request.set_command_text(compiled.text.toStdString());
    for (const QVariant &p : compiled.params)
        wire::toValue(p, request.add_params());
    auto reader = conn.impl().provider->Read(&context, request);
    qorvanex::v1::ReadResponse message;
    rows = 0;
    while (reader->Read(&message)) {
        rows += message.rows_size();
        if (keep)
            keep->push_back(message);
    }
    if (!reader->Finish().ok())
        std::exit(1);
    return seconds(Clock::now() - start);
}

// The conversion of received messages into a record set alone, without server or network.
double decodeOnly(const std::vector<qorvanex::v1::ReadResponse> &messages)
{
    RecordSet rs("cdstGmJunInOut");
    auto start = Clock::now();
    StreamDecoder decoder(rs);
    for (const auto &m : messages)
        decoder.add(m);
    decoder.finish();
    return seconds(Clock::now() - start);
}

// Month-closing lock reads from `sessions` logged-in sessions for `duration` seconds.
double lockReadsPerSecond(const std::string &address, int sessions, int duration)
{
    std::atomic<bool> go{false}, stop{false};
    std::atomic<long> total{0}, failures{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < sessions; ++s) {
        threads.emplace_back([&] {
            Connection conn("sckiTotal");
            conn.setAddress(QString::fromStdString(address));
            if (!conn.login(kMember, "demo1234", "PARKJS", "pass1234").ok()) {
                ++failures;
                ++ready;
                return;
            }
            RecordSet rs("cdstSiteMagam");
            rs.setConnection(&conn);
            rs.setProviderName("dstpFind2");
            rs.setCommandText(Sql(" select coalesce(flag, '0')::varchar(1) flag  from sitemagam"
                                  "   where member_mid = :mid and scode = :site"
                                  "    and menucode = :menu and yyyymm = :month ")
                                  .bind("mid", kMember)
                                  .bind("site", "S25101")
                                  .bind("menu", "GMJUNINOUT")
                                  .bind("month", "202601"));
            ++ready;
            while (!go)
                std::this_thread::yield();
            long n = 0;
            while (!stop) {
                rs.close();
                rs.open();
                if (rs.fieldByName("flag").asString().isEmpty())
                    ++failures;
                ++n;
            }
            total += n;
        });
    }
    while (ready < sessions)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(duration));
    stop = true;
    for (auto &t : threads)
        t.join();
    double elapsed = seconds(Clock::now() - start);
    if (failures > 0)
        std::cerr << failures << " sessions or reads failed\n";
    return double(total) / elapsed;
}

// A figure of /proc/PID/status in MiB ("VmRSS:", "VmHWM:").
long processMiB(pid_t pid, const char *key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key))) / 1024;
    }
    return -1;
}

// `sessions` sessions each stream the whole cash book at the same time; the server's resident
// memory then, a moment later, and at its highest.
void serverMemory(const std::string &address, pid_t server, int sessions)
{
    std::printf("(c) tenant server memory, %d sessions\n", sessions);
    std::printf("    started                    %6ld MiB\n", processMiB(server, "VmRSS:"));
    std::vector<std::unique_ptr<Connection>> conns;
    std::vector<std::thread> logins;
    std::mutex m;
    for (int s = 0; s < sessions; ++s) {
        logins.emplace_back([&] {
            auto conn = std::make_unique<Connection>("sckiTotal");
            conn->setAddress(QString::fromStdString(address));
            if (!conn->login(kMember, "demo1234", "PARKJS", "pass1234").ok())
                return;
            std::lock_guard<std::mutex> lock(m);
            conns.push_back(std::move(conn));
        });
    }
    for (auto &t : logins)
        t.join();
    std::printf("    after %2zu logins at once    %6ld MiB (highest so far %ld MiB)\n",
                conns.size(), processMiB(server, "VmRSS:"), processMiB(server, "VmHWM:"));
    std::vector<std::thread> reads;
    for (auto &conn : conns) {
        reads.emplace_back([c = conn.get()] {
            long rows = 0;
            streamOnly(*c, rows);
        });
    }
    for (auto &t : reads)
        t.join();
    std::printf("    after %2zu reads at once     %6ld MiB (highest %ld MiB)\n", conns.size(),
                processMiB(server, "VmRSS:"), processMiB(server, "VmHWM:"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("    two seconds later          %6ld MiB (goal: under 60 MiB)\n",
                processMiB(server, "VmRSS:"));
}

// What a user waits for between the login button and a usable session: the member located
// (and its password checked) by the base server, then the login on the member's server. The
// same number of password hash checks alone for comparison.
void loginTimes(const std::string &tenantAddress, int tenantPort, int repeats)
{
    qx::test::TestDatabase baseDb("qx_tmpl_demo_base", "bench_login");
    qx::test::ServerProcess::Options options = qx::test::ServerProcess::base(baseDb.name());
    options.tenantPort = std::to_string(tenantPort);
    options.settings["login_burst"] = std::to_string(repeats + 10);
    qx::test::ServerProcess base(options);
    const std::string hash = qx::db::hashPassword("pass1234");
    std::vector<double> check, whole, locate;
    for (int i = 0; i <= repeats; ++i) {
        auto start = Clock::now();
        qx::db::verifyPassword(hash, "pass1234");
        const double c = seconds(Clock::now() - start);
        Connection directory("sckiBase");
        directory.setAddress(QString::fromStdString(base.address()));
        directory.connect();
        Connection conn("sckiTotal");
        conn.setAddress(QString::fromStdString(tenantAddress));
        conn.connect();
        start = Clock::now();
        const auto located = directory.locateMember(kMember, "demo1234");
        const double l = seconds(Clock::now() - start);
        if (!conn.login(kMember, "demo1234", "PARKJS", "pass1234").ok()) {
            std::cerr << "login failed\n";
            std::exit(1);
        }
        const double w = seconds(Clock::now() - start);
        if (located.outcome != LocateOutcome::Ok) {
            std::cerr << "the member was not located\n";
            std::exit(1);
        }
        conn.logout();
        if (i == 0)
            continue; // warm-up
        check.push_back(c);
        locate.push_back(l);
        whole.push_back(w);
    }
    std::sort(whole.begin(), whole.end());
    std::printf("(d) login to a usable session, loopback, %d logins one after another\n", repeats);
    std::printf("    located + logged in        min %.0f  median %.0f  max %.0f ms (goal <= 200 ms)\n",
                whole.front() * 1000, median(whole) * 1000, whole.back() * 1000);
    std::printf("    of which locating          median %.0f ms\n", median(locate) * 1000);
    std::printf("    one password hash check    median %.0f ms\n", median(check) * 1000);
}

// The identity the server binds to a head-office request (PARKJS), signed with the database's
// key, as libpq options: the peers then run under the database's rules exactly as the server's
// requests do (row policies, rights), which is what makes them the same query.
std::string identityOptions(const std::string &dsn)
{
    qx::db::PgConn super(dsn);
    const std::string payload =
        "{\"m\":\"QVDEMO\",\"p\":\"PARKJS\",\"s\":\"\",\"a\":\"0\",\"u\":\"0\",\"t\":" +
        super.scalar("select extract(epoch from now())::bigint::text") + "}";
    const std::string sig = super.scalar(
        "select encode(qx_guard.hmac(convert_to($1, 'UTF8'), key, 'sha256'), 'hex') "
        "from qx_guard.identity_key",
        {payload});
    return "-c qx.identity=" + payload + " -c qx.identity_sig=" + sig;
}

double pgbenchReadsPerSecond(const qx::test::PgCluster &pg, const std::string &db, int clients,
                             int duration, const std::string &options)
{
    char scriptPath[] = "/tmp/qx-bench-lock-XXXXXX";
    int fd = mkstemp(scriptPath);
    const std::string script =
        "select coalesce(flag, '0')::varchar(1) flag from sitemagam where member_mid = 'QVDEMO' "
        "and scode = 'S25101' and menucode = 'GMJUNINOUT' and yyyymm = '202601';\n";
    if (fd < 0 || write(fd, script.data(), script.size()) != ssize_t(script.size()))
        return 0;
    close(fd);
    const std::string user = "qorvanex_user";
    const std::string command =
        "PGOPTIONS='" + options + "' PGPASSWORD='" + qx::test::rolePassword(user) +
        "' " QX_PGBENCH " -n -M extended -h " +
        pg.host + " -p " + pg.port + " -U " + user + " -c " + std::to_string(clients) +
        " -j 2 -T " + std::to_string(duration) + " -f " + scriptPath + " " + db + " 2>/dev/null";
    FILE *out = popen(command.c_str(), "r");
    double tps = 0;
    char line[512];
    while (out && fgets(line, sizeof line, out)) {
        // "tps = 12345.678901 (without initial connection time)"
        if (std::sscanf(line, "tps = %lf", &tps) == 1)
            break;
    }
    if (out)
        pclose(out);
    unlink(scriptPath);
    return tps;
}

} // namespace

int main(int argc, char **argv)
{
    const int rows = argInt(argc, argv, "rows", 100000);
    const int repeats = argInt(argc, argv, "repeats", 5);
    const int sessions = argInt(argc, argv, "sessions", 20);
    const int duration = argInt(argc, argv, "seconds", 10);

    qx::test::TestDatabase db("qx_tmpl_demo_qvdemo", "bench_clientdata");
    {
        qx::db::PgConn admin(db.dsn());
        addLines(admin, rows);
    }
    qx::test::ServerProcess::Options options =
        qx::test::ServerProcess::tenant({{kMember, db.name()}});
    options.settings["login_burst"] = std::to_string(sessions + 10);
    options.settings["pool_size"] = std::to_string(sessions);
    // The sessions all log in at once before the timing starts: let their password checks queue.
    options.settings["password_check_wait"] = "120s";
    options.settings["requests_per_member"] = std::to_string(std::max(32, sessions + 4));
    qx::test::ServerProcess server(options);
    const qx::test::PgCluster pg = qx::test::PgCluster::fromEnv();
    const std::string userDsn =
        pg.dsnAs(db.name(), "qorvanex_user", qx::test::rolePassword("qorvanex_user")) +
        " options='" + identityOptions(db.dsn()) + "'";

    std::printf("(a) %d advance-fund lines of one site, cash-book read, median of %d\n", rows,
                repeats);
    Connection conn("sckiTotal");
    conn.setAddress(QString::fromStdString(server.address()));
    if (!conn.login(kMember, "demo1234", "PARKJS", "pass1234").ok()) {
        std::cerr << "login failed\n";
        return 1;
    }
    std::string libpqSql = kLinesSql;
    libpqSql.replace(libpqSql.find(":mid"), 4, "$1");
    libpqSql.replace(libpqSql.find(":site"), 5, "$2");
    std::vector<double> viaServer, execOnly, intoValues, stream, singleRow;
    long serverRows = 0, libpqRows = 0, streamRows = 0;
    // One warm-up of each, then alternate so that both see the same cache state.
    readWithServer(conn, serverRows);
    readWithLibpq(userDsn, libpqSql);
    for (int i = 0; i < repeats; ++i) {
        viaServer.push_back(readWithServer(conn, serverRows));
        stream.push_back(streamOnly(conn, streamRows));
        singleRow.push_back(readSingleRowMode(userDsn, libpqSql));
        LibpqRead l = readWithLibpq(userDsn, libpqSql);
        execOnly.push_back(l.execOnly);
        intoValues.push_back(l.intoValues);
        libpqRows = l.rows;
    }
    if (serverRows != libpqRows || serverRows != rows) {
        std::cerr << "row counts differ: server " << serverRows << ", libpq " << libpqRows
                  << "\n";
        return 1;
    }
    const double s = median(viaServer), e = median(execOnly), v = median(intoValues);
    std::printf("    server -> RecordSet        %8.3f s\n", s);
    std::printf("    libpq PQexecParams         %8.3f s   ratio %.2fx (goal <= 1.5x)\n", e, s / e);
    std::printf("    libpq + values to strings  %8.3f s   ratio %.2fx\n", v, s / v);
    std::printf("    libpq single-row mode      %8.3f s   (the server's fetch mode: %.2fx)\n",
                median(singleRow), median(singleRow) / e);
    std::vector<qorvanex::v1::ReadResponse> captured;
    streamOnly(conn, streamRows, &captured);
    std::vector<double> decode;
    for (int i = 0; i < repeats; ++i)
        decode.push_back(decodeOnly(captured));
    std::printf("    conversion into RecordSet  %8.3f s   (%.2fx libpq; messages already received)\n",
                median(decode), median(decode) / e);
    const double m = median(stream);
    std::printf("    of which server + transport %7.3f s   (%.2fx libpq), record set %.3f s\n", m,
                m / e, s - m);

    std::printf("(b) month-lock reads, %d sessions, %d s each\n", sessions, duration);
    const double ours = lockReadsPerSecond(server.address(), sessions, duration);
    const double peer =
        pgbenchReadsPerSecond(pg, db.name(), sessions, duration, identityOptions(db.dsn()));
    std::printf("    server, RecordSet.open     %10.0f reads/s\n", ours);
    std::printf("    pgbench -M extended        %10.0f reads/s   ratio %.2f of pgbench\n", peer,
                peer > 0 ? ours / peer : 0.0);
    serverMemory(server.address(), server.pid(), sessions);
    loginTimes(server.address(), server.port(), repeats * 2);
    return 0;
}
