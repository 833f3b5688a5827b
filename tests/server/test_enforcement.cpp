// The site binding and the month closing hold for a client that writes past every window: a
// session bound to a site writes cash-book lines of its own site and of open months only, and
// only head office or the administrator reopens a month. The refusals come back as the
// database's QX02x errors with a message the window can show, whether the write came by
// Execute, by a change set or by a data-modifying WITH of a read.
#include "DemoServers.h"

#include <gtest/gtest.h>

#include <map>

using namespace qx::test;
using pb::LoginResponse;
using pb::RowChange;

namespace {

// LEESH is bound to kOwn, HANJH to kOther; PARKJS is head office. The demo closes January to
// September 2026 of every site and every locked ledger.
constexpr const char *kOwn = "S25101";
constexpr const char *kOther = "S26001";
// Dates are yyyymmdd text: both open dates fall after the closed span, the closed date inside it.
constexpr const char *kOpen = "20261015";
constexpr const char *kOpen2 = "20261120";
constexpr const char *kClosed = "20260315";
// The sub-code every line in this file is written with; the key needs it and no case varies it.
constexpr const char *kSub = "##########";

// The states a refusal must carry. expectRefused matches them exactly and messageFragment maps
// each one to its message text.
constexpr const char *kOtherSite = "QX021";
constexpr const char *kMonthClosed = "QX022";
constexpr const char *kReopen = "QX023";
constexpr const char *kNoRight = "QX031";
// Not a refusal: the rows of other sites are out of a site user's sight, so a write aimed at
// them finds nothing (a change set reports the row as changed by someone else).
constexpr const char *kOutOfSight = "hidden";

// The cash-book key columns, in the order lineKey emits them and the where clauses bind them as $1
// to $5.
const std::vector<std::string> kLineKey = {"dkmid", "dkscode", "dksucode", "dkdate", "dkseq"};

// The three routes a write can take; every table-driven case below runs once per route.
enum class Path
{
    Execute,
    ApplyUpdates,
    ReadWith
};
constexpr Path kPaths[] = {Path::Execute, Path::ApplyUpdates, Path::ReadWith};

// Serves only as the route's label in a case's scoped trace.
const char *nameOf(Path p)
{
    switch (p) {
    case Path::Execute:
        return "Execute";
    case Path::ApplyUpdates:
        return "ApplyUpdates";
    case Path::ReadWith:
        return "Read with a data-modifying WITH";
    }
    return "";
}

// The part of each refusal's message that tells the user what happened.
std::string messageFragment(const std::string &sqlstate)
{
    // Each fragment is searched for as a substring of the error message; any other state maps to
    // "?".
    if (sqlstate == kOtherSite)
        return "다른 현장";
    if (sqlstate == kMonthClosed)
        return "마감되어";
    if (sqlstate == kReopen)
        return "본사 사용자만";
    if (sqlstate == kNoRight)
        return "메뉴";
    return "?";
}

// How a write ended, whatever path it took.
struct Outcome
{
    bool ok = false;
    grpc::StatusCode code = grpc::StatusCode::OK; // of the call; a change-set row has none
    std::string sqlstate, message;
    // Rows written: the Execute count, the count a Read returns, or 1 or 0 for the single
    // change-set row.
    long long rows = 0;
};

// On success sqlstate and message stay empty; on failure both come from the error detail that
// errorOf takes from the status.
Outcome outcomeOf(const grpc::Status &status)
{
    Outcome o;
    o.ok = status.ok();
    o.code = status.error_code();
    if (!status.ok()) {
        const auto e = errorOf(status);
        o.sqlstate = e.sqlstate();
        o.message = e.message();
    }
    return o;
}

// One statement through the chosen path: Execute, a Read of "with w as (... returning 1)", or
// (for the change sets) the given request.
Outcome run(ServerClient &c, Path path, const std::string &sql,
            const std::vector<pb::Value> &params, const pb::ApplyUpdatesRequest &changeSet)
{
    // Only one of sql/params and changeSet is used, chosen by path; callers build both so one case
    // table serves every route.
    switch (path) {
    case Path::Execute: {
        pb::ExecuteResponse resp;
        // One statement is sent, so one count is expected; any other number of counts leaves rows
        // at 0.
        Outcome o = outcomeOf(c.execute({{sql, params}}, &resp));
        if (o.ok && resp.rows_affected_size() == 1)
            o.rows = resp.rows_affected(0);
        return o;
    }
    case Path::ReadWith: {
        // The write becomes a read. For example, "delete from gmdkumk where ..." turns into "with
        // w as (delete from gmdkumk where ... returning 1) select count(*) from w", whose one cell
        // is the number of rows written. The statement must not carry a returning clause of its
        // own.
        auto r = c.read("with w as (" + sql + " returning 1) select count(*) from w", params);
        Outcome o = outcomeOf(r.status);
        if (o.ok && r.rows.size() == 1)
            o.rows = std::stoll(r.at(0, 0));
        return o;
    }
    case Path::ApplyUpdates: {
        pb::ApplyUpdatesResponse resp;
        grpc::Status st = c.apply(changeSet, &resp);
        Outcome o = outcomeOf(st);
        // A failed call, or a result count other than one, makes the outcome a failure that keeps
        // the call's error.
        if (!st.ok() || resp.results_size() != 1) {
            o.ok = false;
            return o;
        }
        const auto &r = resp.results(0);
        // The row's own result replaces ok, state and message, while code keeps the call's OK.
        // That is why expectRefused checks the code on the other routes only.
        o.ok = r.ok();
        o.sqlstate = r.error().sqlstate();
        o.message = r.error().message();
        o.rows = r.ok() ? 1 : 0;
        return o;
    }
    }
    return {};
}

// Every change set in this file names this same provider, whatever its table.
pb::ApplyUpdatesRequest changeSet(const std::string &table, const std::vector<std::string> &keys)
{
    pb::ApplyUpdatesRequest req;
    req.set_provider("dstpGmJunInOut");
    req.set_table(table);
    for (const auto &k : keys)
        req.add_key_columns(k);
    return req;
}

// original carries the key and the old values of the row meant; current carries only the fields
// written. An insert passes no original and a delete no current.
void addChange(pb::ApplyUpdatesRequest &req, RowChange::Kind kind,
               const std::vector<pb::FieldValue> &original,
               const std::vector<pb::FieldValue> &current)
{
    auto *c = req.add_changes();
    c->set_kind(kind);
    for (const auto &f : original)
        *c->add_original() = f;
    for (const auto &f : current)
        *c->add_current() = f;
}

// One cash-book line's key in kLineKey's order, with seq sent as text.
std::vector<pb::FieldValue> lineKey(const std::string &site, const std::string &date, int seq)
{
    return {field("dkmid", text(kDemo)), field("dkscode", text(site)),
            field("dksucode", text(kSub)), field("dkdate", text(date)),
            field("dkseq", text(std::to_string(seq)))};
}

// A refusal must fail, carry exactly the given state, and have a message containing that state's
// fragment.
void expectRefused(const Outcome &o, Path path, const std::string &sqlstate)
{
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.sqlstate, sqlstate) << o.message;
    EXPECT_NE(o.message.find(messageFragment(sqlstate)), std::string::npos) << o.message;
    if (path != Path::ApplyUpdates) {
        EXPECT_EQ(o.code, grpc::StatusCode::PERMISSION_DENIED);
    }
}

class Enforcement : public ::testing::Test
{
protected:
    // One set of servers and logins serves the whole suite, so all cases share one database and
    // must pick rows of their own.
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        logins = new DemoLogins(*servers, {"LEESH", "HANJH", "PARKJS", "ADMIN"});
        // The fixture owns this connection and deletes it in TearDownTestSuite. Lines of other
        // sites and of closed months are seeded through it, outside any session's site or month
        // rule.
        db = servers->super().release();
    }
    static void TearDownTestSuite()
    {
        // logins was built from *servers, so it and the connection go first.
        delete logins;
        delete db;
        delete servers;
    }

    // The client stays owned by logins and lives until the suite ends.
    static ServerClient &as(const std::string &user) { return logins->as(user); }

    // Every case gets line numbers and months of its own, so that the cases of the shared
    // database never meet.
    static int nextSeq() { return ++s_seq; }
    // Years run from 2031 upward, one per call and past the demo's closed 2026 months, so no demo
    // closing touches a case and no two cases share a year.
    static std::string nextYear() { return std::to_string(2030 + ++s_year); }

    // Seeded lines always carry the description 'seeded', which the expected strings name.
    static void seedLine(const std::string &site, const std::string &date, int seq)
    {
        db->query("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkjukyo) "
                  "values ('QVDEMO', $1, '##########', $2, $3, 'seeded')",
                  {site, date, std::to_string(seq)});
    }

    // The lines numbered seq, as "site|date|description" in order.
    static std::string lines(int seq)
    {
        // One line gives for example "S25101|20261015|seeded"; several are joined by ';' in site
        // and date order; no line gives "" through the outer coalesce.
        return db->scalar("select coalesce(string_agg(dkscode || '|' || dkdate || '|' || "
                          "coalesce(dkjukyo, ''), ';' order by dkscode, dkdate), '') "
                          "from gmdkumk where dkmid = 'QVDEMO' and dkseq = $1",
                          {std::to_string(seq)});
    }

    // The closing marks of the cash book in the months of a year, as "site|yyyymm|flag".
    static std::string closings(const std::string &year)
    {
        // Only the cash book's menu code counts. A null flag shows as "<null>", so a mark emptied
        // to null differs from a removed one, which gives "".
        return db->scalar("select coalesce(string_agg(scode || '|' || yyyymm || '|' || "
                          "coalesce(flag, '<null>'), ';' order by scode, yyyymm), '') "
                          "from sitemagam where member_mid = 'QVDEMO' and menucode = 'GMJUNINOUT' "
                          "and yyyymm like $1 || '%'",
                          {year});
    }

    static std::string fingerprint()
    {
        // Hashes every row of both tables in a fixed order, so a write to either table changes the
        // result.
        return db->scalar("select md5((select string_agg(t::text, ';' order by t::text) "
                          "from gmdkumk t) || (select string_agg(m::text, ';' order by m::text) "
                          "from sitemagam m))");
    }

    static DemoServers *servers;
    static DemoLogins *logins;
    static qx::db::PgConn *db;
    static int s_seq, s_year;
};
DemoServers *Enforcement::servers = nullptr;
DemoLogins *Enforcement::logins = nullptr;
qx::db::PgConn *Enforcement::db = nullptr;
// The first nextSeq returns 5001.
int Enforcement::s_seq = 5000;
int Enforcement::s_year = 0;

// ---- cash-book lines ------------------------------------------------------------------------

enum class LineOp
{
    Insert,
    Update,
    Delete,
    // MoveSite and MoveDate rewrite one key column of an existing line to the case's target.
    MoveSite,
    MoveDate
};

struct LineCase
{
    const char *name;
    const char *user;
    LineOp op;
    const char *site, *date; // the line inserted, or the seeded line the change finds
    const char *target;      // the new site (MoveSite) or date (MoveDate)
    const char *sqlstate;    // "" when the write is allowed
};

// Each case runs once per route with a fresh sequence number, so no earlier line matches a later
// where clause; nothing is cleaned up.
TEST_F(Enforcement, CashBookLinesThroughEveryPath)
{
    const LineCase cases[] = {
        {"site user, own site, open month: insert", "LEESH", LineOp::Insert, kOwn, kOpen, "", ""},
        {"site user, own site, open month: update", "LEESH", LineOp::Update, kOwn, kOpen, "", ""},
        {"site user, own site, open month: delete", "LEESH", LineOp::Delete, kOwn, kOpen, "", ""},
        {"site user, own site: moved within open months", "LEESH", LineOp::MoveDate, kOwn, kOpen,
         kOpen2, ""},
        {"site user, another site: insert", "LEESH", LineOp::Insert, kOther, kOpen, "", kOtherSite},
        {"site user, another site: update", "LEESH", LineOp::Update, kOther, kOpen, "",
         kOutOfSight},
        {"site user, another site: delete", "LEESH", LineOp::Delete, kOther, kOpen, "",
         kOutOfSight},
        {"the other site user, the first one's site", "HANJH", LineOp::Insert, kOwn, kOpen, "",
         kOtherSite},
        {"site user moves own line to another site", "LEESH", LineOp::MoveSite, kOwn, kOpen, kOther,
         kOtherSite},
        {"site user takes a line of another site", "LEESH", LineOp::MoveSite, kOther, kOpen, kOwn,
         kOutOfSight},
        {"site user, closed month: insert", "LEESH", LineOp::Insert, kOwn, kClosed, "",
         kMonthClosed},
        {"site user, closed month: update", "LEESH", LineOp::Update, kOwn, kClosed, "",
         kMonthClosed},
        {"site user, closed month: delete", "LEESH", LineOp::Delete, kOwn, kClosed, "",
         kMonthClosed},
        {"site user moves an open line into a closed month", "LEESH", LineOp::MoveDate, kOwn, kOpen,
         kClosed, kMonthClosed},
        {"site user moves a closed line out of its month", "LEESH", LineOp::MoveDate, kOwn, kClosed,
         kOpen, kMonthClosed},
        {"head office, closed month: insert", "PARKJS", LineOp::Insert, kOwn, kClosed, "", ""},
        {"head office, closed month: update", "PARKJS", LineOp::Update, kOther, kClosed, "", ""},
        {"head office, closed month: delete", "PARKJS", LineOp::Delete, kOwn, kClosed, "", ""},
        {"head office moves a line between sites", "PARKJS", LineOp::MoveSite, kOwn, kClosed,
         kOther, ""},
        {"administrator: ledgers are not the administrator's", "ADMIN", LineOp::Update, kOther,
         kClosed, "", kNoRight},
    };
    for (const auto &c : cases) {
        for (Path path : kPaths) {
            SCOPED_TRACE(std::string(c.name) + " / " + nameOf(path));
            const int seq = nextSeq();
            const std::string site = c.site, date = c.date, target = c.target;
            // Only an insert starts with no line; every other operation needs the seeded line to
            // find.
            if (c.op != LineOp::Insert)
                seedLine(site, date, seq);
            // The snapshot that refused and out-of-sight writes must leave as it is.
            const std::string before = lines(seq);

            std::string sql;
            // $1 to $5 bind the key in kLineKey's order; a move adds its target as $6.
            std::vector<pb::Value> params{text(kDemo), text(site), text(kSub), text(date),
                                          text(std::to_string(seq))};
            const std::string where = " where dkmid = $1 and dkscode = $2 and dksucode = $3 "
                                      "and dkdate = $4 and dkseq = $5";
            auto cs = changeSet("gmdkumk", kLineKey);
            std::string after;
            switch (c.op) {
            case LineOp::Insert: {
                sql = "insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkjukyo) "
                      "values ($1, $2, $3, $4, $5, 'inserted')";
                auto fields = lineKey(site, date, seq);
                fields.push_back(field("dkjukyo", text("inserted")));
                addChange(cs, RowChange::INSERT, {}, fields);
                after = site + "|" + date + "|inserted";
                break;
            }
            case LineOp::Update: {
                sql = "update gmdkumk set dkjukyo = 'changed'" + where;
                auto original = lineKey(site, date, seq);
                original.push_back(field("dkjukyo", text("seeded")));
                // The original holds the seeded description beside the key; current holds only the
                // new description.
                addChange(cs, RowChange::MODIFY, original, {field("dkjukyo", text("changed"))});
                after = site + "|" + date + "|changed";
                break;
            }
            case LineOp::Delete:
                sql = "delete from gmdkumk" + where;
                // A delete names its row by key alone.
                addChange(cs, RowChange::DELETE, lineKey(site, date, seq), {});
                after = "";
                break;
            case LineOp::MoveSite:
            case LineOp::MoveDate: {
                const char *column = c.op == LineOp::MoveSite ? "dkscode" : "dkdate";
                sql = std::string("update gmdkumk set ") + column + " = $6" + where;
                params.push_back(text(target));
                addChange(cs, RowChange::MODIFY, lineKey(site, date, seq),
                          {field(column, text(target))});
                // A move changes only the moved column, and the description stays "seeded".
                after = c.op == LineOp::MoveSite ? target + "|" + date + "|seeded"
                                                 : site + "|" + target + "|seeded";
                break;
            }
            }

            const Outcome o = run(as(c.user), path, sql, params, cs);
            // An empty state marks an allowed write, which must touch exactly one row and leave
            // the expected text.
            if (*c.sqlstate == '\0') {
                EXPECT_TRUE(o.ok) << o.sqlstate << " " << o.message;
                EXPECT_EQ(o.rows, 1);
                EXPECT_EQ(lines(seq), after);
            } else if (c.sqlstate == std::string(kOutOfSight)) {
                if (path == Path::ApplyUpdates)
                    EXPECT_EQ(o.sqlstate, "QX006") << o.message;
                else
                    EXPECT_TRUE(o.ok && o.rows == 0) << o.sqlstate << " " << o.message;
                EXPECT_EQ(lines(seq), before) << "a write reached another site's line";
            } else {
                // Any other state is a refusal, which must leave the line untouched.
                expectRefused(o, path, c.sqlstate);
                EXPECT_EQ(lines(seq), before) << "a refused write changed the line";
            }
        }
    }
}

TEST_F(Enforcement, OnlyTheSameLedgerClosingOfTheSameSiteLocksAMonth)
{
    // Closing marks of other ledgers, a reopened mark and another site's closing leave the
    // site's cash book open; the demo's own closed months show the opposite above.
    const std::string year = nextYear();
    // Months 01 to 04 get, in turn, a closing of another ledger (GMETC), a mark with flag '0', a
    // mark with a null flag, and a closing of the other site. Month 05 has no mark.
    db->exec("insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values "
             "('QVDEMO', 'S25101', 'GMETC', '" +
             year +
             "01', '1'), "
             "('QVDEMO', 'S25101', 'GMJUNINOUT', '" +
             year +
             "02', '0'), "
             "('QVDEMO', 'S25101', 'GMJUNINOUT', '" +
             year +
             "03', null), "
             "('QVDEMO', 'S26001', 'GMJUNINOUT', '" +
             year + "04', '1')");
    for (const char *month : {"01", "02", "03", "04", "05"}) {
        SCOPED_TRACE(year + month);
        const int seq = nextSeq();
        // Each month gets one line dated the 10th, and every insert must succeed.
        auto st =
            as("LEESH").execute({{"insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq) "
                                  "values ($1, $2, $3, $4, $5)",
                                  {text(kDemo), text(kOwn), text(kSub), text(year + month + "10"),
                                   text(std::to_string(seq))}}});
        EXPECT_TRUE(st.ok()) << st.error_message();
        // No description was written, so the string ends with an empty field after the last "|".
        EXPECT_EQ(lines(seq), std::string(kOwn) + "|" + year + month + "10|");
    }
}

TEST_F(Enforcement, RefusedRowOfAChangeSetLeavesTheOthersApplied)
{
    // Three numbers go to seeded lines and two to lines the change set inserts.
    const int openSeq = nextSeq(), closedSeq = nextSeq(), otherSeq = nextSeq(), newSeq = nextSeq(),
              strangerSeq = nextSeq();
    seedLine(kOwn, kOpen, openSeq);
    seedLine(kOwn, kClosed, closedSeq);
    seedLine(kOther, kOpen, otherSeq);

    // Results come back in the order of the changes: (0) insert on the own site in an open month;
    // (1) delete in a closed month; (2) insert on the other site; (3) edit of the other site's
    // line; (4) edit of the own open line.
    auto cs = changeSet("gmdkumk", kLineKey);
    auto inserted = lineKey(kOwn, kOpen, newSeq);
    inserted.push_back(field("dkjukyo", text("new")));
    addChange(cs, RowChange::INSERT, {}, inserted);
    addChange(cs, RowChange::DELETE, lineKey(kOwn, kClosed, closedSeq), {});
    auto stranger = lineKey(kOther, kOpen, strangerSeq);
    addChange(cs, RowChange::INSERT, {}, stranger);
    addChange(cs, RowChange::MODIFY, lineKey(kOther, kOpen, otherSeq),
              {field("dkjukyo", text("taken"))});
    addChange(cs, RowChange::MODIFY, lineKey(kOwn, kOpen, openSeq),
              {field("dkjukyo", text("edited"))});

    pb::ApplyUpdatesResponse resp;
    // The call succeeds although rows are refused. Each row is decided alone, and a refusal does
    // not stop the rows after it.
    ASSERT_TRUE(as("LEESH").apply(cs, &resp).ok());
    ASSERT_EQ(resp.results_size(), 5);
    // The line of another site is out of the user's sight: its change finds no row.
    const std::pair<bool, const char *> expected[] = {
        {true, ""}, {false, kMonthClosed}, {false, kOtherSite}, {false, "QX006"}, {true, ""}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(resp.results(i).ok(), expected[i].first);
        // Only the out-of-sight row is flagged as a conflict; refused rows carry their state
        // without that flag.
        EXPECT_EQ(resp.results(i).conflict(), expected[i].second == std::string("QX006"));
        EXPECT_EQ(resp.results(i).error().sqlstate(), expected[i].second);
    }
    EXPECT_EQ(lines(newSeq), std::string(kOwn) + "|" + kOpen + "|new");
    // The refused delete kept the closed line; the refused insert added nothing; the other site's
    // line kept its description.
    EXPECT_EQ(lines(closedSeq), std::string(kOwn) + "|" + kClosed + "|seeded");
    EXPECT_EQ(lines(strangerSeq), "");
    EXPECT_EQ(lines(otherSeq), std::string(kOther) + "|" + kOpen + "|seeded");
    EXPECT_EQ(lines(openSeq), std::string(kOwn) + "|" + kOpen + "|edited");
}

TEST_F(Enforcement, AStatementWithOneRefusedRowChangesNothing)
{
    // Nothing below may change either table.
    const std::string before = fingerprint();
    struct Case
    {
        const char *sql, *sqlstate;
    } cases[] = {
        // Only the user's own site, but its open months along with the closed ones.
        {"delete from gmdkumk where dkmid = 'QVDEMO' and dkscode = 'S25101'", kMonthClosed},
        {"update sitemagam set flag = '0' where member_mid = 'QVDEMO' and scode = 'S25101'",
         kReopen},
        {"insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values "
         "('QVDEMO', 'S26001', 'GMJUNINOUT', '203912', '1')",
         kOtherSite},
    };
    // Each statement reaches many rows and is refused as a whole for the rows it may not write.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        Outcome o = outcomeOf(as("LEESH").execute({{c.sql, {}}}));
        expectRefused(o, Path::Execute, c.sqlstate);
    }
    // Execute runs its statements as one: an allowed statement before a refused one is undone.
    const int seq = nextSeq();
    // Reusing seq is harmless: the sites differ, so the keys do too.
    Outcome o = outcomeOf(
        as("LEESH").execute({{"insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq) "
                              "values ('QVDEMO', 'S25101', '##########', '20261020', $1)",
                              {text(std::to_string(seq))}},
                             {"insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq) "
                              "values ('QVDEMO', 'S26001', '##########', '20261020', $1)",
                              {text(std::to_string(seq))}}}));
    // The first insert, allowed alone, must be undone with the refused second.
    expectRefused(o, Path::Execute, kOtherSite);
    EXPECT_EQ(fingerprint(), before);
    // Other sites' rows are out of sight: writes aimed at them find nothing and change nothing.
    for (const char *sql :
         {"update gmdkumk set dkjukyo = dkjukyo || 'x' where dkscode <> 'S25101'",
          "delete from sitemagam where member_mid = 'QVDEMO' and scode = 'S26001'",
          "delete from gmbudem where bdscode = 'S26001'"}) {
        // Each statement succeeds with zero rows affected, since every row it names belongs to
        // another site.
        pb::ExecuteResponse resp;
        grpc::Status st = as("LEESH").execute({{sql, {}}}, &resp);
        ASSERT_TRUE(st.ok()) << sql << ": " << st.error_message();
        EXPECT_EQ(resp.rows_affected(0), 0) << sql;
    }
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(Enforcement, ReceiptImagesFollowTheirLines)
{
    struct Case
    {
        const char *user, *site, *date, *sqlstate;
    } cases[] = {
        {"LEESH", kOwn, kOpen, ""},
        {"LEESH", kOther, kOpen, kOtherSite},
        {"LEESH", kOwn, kClosed, kMonthClosed},
        {"PARKJS", kOwn, kClosed, ""},
    };
    // The image table has a five-column key of its own, parallel to a line's.
    const std::vector<std::string> key = {"dkpmid", "dkpscode", "dkpsucode", "dkpdate", "dkpseq"};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.site + " " + c.date);
        const std::string seq = std::to_string(nextSeq());
        pb::Value image;
        // The explicit length 12 covers the four escaped bytes and " receipt".
        image.set_binary(std::string("\xff\xd8\xff\xe0 receipt", 12));
        const std::vector<pb::FieldValue> rowKey{
            field("dkpmid", text(kDemo)), field("dkpscode", text(c.site)),
            field("dkpsucode", text(kSub)), field("dkpdate", text(c.date)),
            field("dkpseq", text(seq))};
        auto cs = changeSet("gmdkumkphoto", key);
        // The image row carries its own site and date, and its outcome is expected to match the
        // line rules for that site and date.
        auto fields = rowKey;
        fields.push_back(field("dkpphoto", image));
        addChange(cs, RowChange::INSERT, {}, fields);
        // Only the change-set route is taken, so sql and params stay empty.
        Outcome o = run(as(c.user), Path::ApplyUpdates, "", {}, cs);
        // Counted by sequence number alone, which no other case uses.
        const std::string stored =
            db->scalar("select count(*) from gmdkumkphoto where dkpseq = $1", {seq});
        if (*c.sqlstate == '\0') {
            EXPECT_TRUE(o.ok) << o.message;
            EXPECT_EQ(stored, "1");
            // Deleting it is held to the same rule.
            auto del = changeSet("gmdkumkphoto", key);
            addChange(del, RowChange::DELETE, rowKey, {});
            // The same user's delete must succeed and leave no image row.
            EXPECT_TRUE(run(as(c.user), Path::ApplyUpdates, "", {}, del).ok);
            EXPECT_EQ(db->scalar("select count(*) from gmdkumkphoto where dkpseq = $1", {seq}),
                      "0");
        } else {
            expectRefused(o, Path::ApplyUpdates, c.sqlstate);
            EXPECT_EQ(stored, "0");
        }
    }
}

// ---- month closing ----------------------------------------------------------------------------

enum class ClosingOp
{
    Close,
    CloseByUpdate,
    Reopen,
    // Empty sets the flag to null, Remove deletes the mark, and Shift moves it to the next month.
    Empty,
    Remove,
    Shift
};

struct ClosingCase
{
    const char *name;
    const char *user;
    ClosingOp op;
    const char *site;
    const char *sqlstate;
};

// Each case runs on every route in a year of its own, with its mark in month 01.
TEST_F(Enforcement, ClosingAndReopeningMonths)
{
    const ClosingCase cases[] = {
        {"site user closes its month", "LEESH", ClosingOp::Close, kOwn, ""},
        {"site user closes a reopened month", "LEESH", ClosingOp::CloseByUpdate, kOwn, ""},
        {"site user reopens", "LEESH", ClosingOp::Reopen, kOwn, kReopen},
        {"site user empties the flag", "LEESH", ClosingOp::Empty, kOwn, kReopen},
        {"site user deletes the closing", "LEESH", ClosingOp::Remove, kOwn, kReopen},
        {"site user moves the closing to another month", "LEESH", ClosingOp::Shift, kOwn, kReopen},
        {"site user closes another site's month", "LEESH", ClosingOp::Close, kOther, kOtherSite},
        {"site user reopens another site's month", "LEESH", ClosingOp::Reopen, kOther, kOutOfSight},
        {"head office reopens", "PARKJS", ClosingOp::Reopen, kOwn, ""},
        {"head office deletes the closing", "PARKJS", ClosingOp::Remove, kOther, ""},
        {"head office closes", "PARKJS", ClosingOp::Close, kOther, ""},
        // The administrator maintains users, not the sites' months.
        {"administrator reopens", "ADMIN", ClosingOp::Reopen, kOther, kNoRight},
        {"administrator empties the flag", "ADMIN", ClosingOp::Empty, kOwn, kNoRight},
    };
    const std::vector<std::string> key = {"member_mid", "scode", "menucode", "yyyymm"};
    for (const auto &c : cases) {
        for (Path path : kPaths) {
            SCOPED_TRACE(std::string(c.name) + " / " + nameOf(path));
            const std::string year = nextYear(), month = year + "01", site = c.site;
            // Seeds the month's cash-book mark with the given flag through the fixture's
            // connection, recorded as written by the head-office user.
            auto seed = [&](const char *flag) {
                db->query("insert into sitemagam (member_mid, scode, menucode, yyyymm, flag, "
                          "euserid, edate) values ('QVDEMO', $1, 'GMJUNINOUT', $2, $3, "
                          "'PARKJS', localtimestamp)",
                          {site, month, flag});
            };
            std::vector<pb::Value> params{text(kDemo), text(site), text(month)};
            const std::string where =
                " where member_mid = $1 and scode = $2 and menucode = 'GMJUNINOUT' "
                "and yyyymm = $3";
            std::vector<pb::FieldValue> rowKey{
                field("member_mid", text(kDemo)), field("scode", text(site)),
                field("menucode", text("GMJUNINOUT")), field("yyyymm", text(month))};
            auto cs = changeSet("sitemagam", key);
            std::string sql, after;
            switch (c.op) {
            // Close needs no seeded mark; it inserts one with flag '1'.
            case ClosingOp::Close: {
                sql = "insert into sitemagam (member_mid, scode, menucode, yyyymm, flag, "
                      "euserid, edate) values ($1, $2, 'GMJUNINOUT', $3, '1', 'X', "
                      "current_timestamp)";
                auto fields = rowKey;
                fields.push_back(field("flag", text("1")));
                addChange(cs, RowChange::INSERT, {}, fields);
                after = site + "|" + month + "|1";
                break;
            }
            case ClosingOp::CloseByUpdate:
            case ClosingOp::Reopen:
            case ClosingOp::Empty: {
                // CloseByUpdate seeds '0' and writes '1'; Reopen seeds '1' and writes '0'; Empty
                // seeds '1' and writes null. A site user is refused both Reopen and Empty as a
                // reopening.
                const bool closing = c.op == ClosingOp::CloseByUpdate;
                seed(closing ? "0" : "1");
                const pb::Value flag =
                    c.op == ClosingOp::Empty ? null() : text(closing ? "1" : "0");
                sql = std::string("update sitemagam set flag = ") +
                      (c.op == ClosingOp::Empty ? "null"
                       : closing                ? "'1'"
                                                : "'0'") +
                      ", cuserid = 'X', cdate = current_timestamp" + where;
                auto original = rowKey;
                // The original flag matches the seeded one.
                original.push_back(field("flag", text(closing ? "0" : "1")));
                addChange(cs, RowChange::MODIFY, original, {field("flag", flag)});
                after = site + "|" + month + "|" +
                        (c.op == ClosingOp::Empty ? "<null>"
                         : closing                ? "1"
                                                  : "0");
                break;
            }
            case ClosingOp::Remove:
                seed("1");
                sql = "delete from sitemagam" + where;
                addChange(cs, RowChange::DELETE, rowKey, {});
                after = "";
                break;
            // Moving a closed mark from 01 to 02 is refused to a site user as a reopening, like a
            // delete.
            case ClosingOp::Shift:
                seed("1");
                sql = "update sitemagam set yyyymm = $4" + where;
                params.push_back(text(year + "02"));
                addChange(cs, RowChange::MODIFY, rowKey, {field("yyyymm", text(year + "02"))});
                after = site + "|" + year + "02|1";
                break;
            }
            // Taken after seeding, so a refused write must keep the seeded mark.
            const std::string before = closings(year);

            const Outcome o = run(as(c.user), path, sql, params, cs);
            if (*c.sqlstate == '\0') {
                EXPECT_TRUE(o.ok) << o.sqlstate << " " << o.message;
                EXPECT_EQ(o.rows, 1);
                EXPECT_EQ(closings(year), after);
            } else if (c.sqlstate == std::string(kOutOfSight)) {
                if (path == Path::ApplyUpdates)
                    EXPECT_EQ(o.sqlstate, "QX006") << o.message;
                else
                    EXPECT_TRUE(o.ok && o.rows == 0) << o.sqlstate << " " << o.message;
                EXPECT_EQ(closings(year), before) << "a write reached another site's closing";
            } else {
                expectRefused(o, path, c.sqlstate);
                EXPECT_EQ(closings(year), before) << "a refused write changed the closing";
            }
        }
    }
}

TEST_F(Enforcement, ClosingLocksTheSiteUserOutUntilHeadOfficeReopens)
{
    // A fresh year, month 05, with one line on the 7th.
    const std::string year = nextYear(), month = year + "05";
    const std::string seq = std::to_string(nextSeq());
    // The parameter is named text_ so it does not hide the text helper.
    auto edit = [&](const std::string &text_) {
        return outcomeOf(as("LEESH").execute(
            {{"update gmdkumk set dkjukyo = $2 where dkmid = 'QVDEMO' and dkscode = 'S25101' "
              "and dkdate = $3 and dkseq = $1",
              {text(seq), text(text_), text(month + "07")}}}));
    };
    // The update names no ledger, so it sets the flag on every mark of the month for the site;
    // closings shows only the cash book's.
    auto closing = [&](const std::string &user, const std::string &flag) {
        return outcomeOf(as(user).execute(
            {{"update sitemagam set flag = $3 where member_mid = 'QVDEMO' and scode = $1 "
              "and yyyymm = $2",
              {text(kOwn), text(month), text(flag)}}}));
    };

    // The line is written while the month is still open.
    ASSERT_TRUE(outcomeOf(as("LEESH").execute(
                              {{"insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq) "
                                "values ('QVDEMO', 'S25101', '##########', $2, $1)",
                                {text(seq), text(month + "07")}}}))
                    .ok);
    // The site window closes by inserting a mark per ledger.
    ASSERT_TRUE(outcomeOf(as("LEESH").execute(
                              {{"insert into sitemagam (member_mid, scode, menucode, yyyymm, "
                                "flag, euserid, edate) select 'QVDEMO', 'S25101', m, $1, '1', "
                                "'LEESH', current_timestamp from unnest(array['GMETC', "
                                "'GMJUNINOUT', 'GMPAY']) m",
                                {text(month)}}}))
                    .ok);
    // Once the month is closed, the site user can neither edit the line nor reopen the month.
    expectRefused(edit("after closing"), Path::Execute, kMonthClosed);
    expectRefused(closing("LEESH", "0"), Path::Execute, kReopen);
    // Another site's user does not even see the mark.
    Outcome stranger = closing("HANJH", "0");
    // The other site user's update succeeds but reaches no row, so the mark keeps flag 1.
    EXPECT_TRUE(stranger.ok) << stranger.message;
    EXPECT_EQ(closings(year), std::string(kOwn) + "|" + month + "|1");

    // Head office's update sets every mark of the month to '0', after which the edit goes through.
    Outcome reopened = closing("PARKJS", "0");
    ASSERT_TRUE(reopened.ok) << reopened.message;
    EXPECT_EQ(closings(year), std::string(kOwn) + "|" + month + "|0");
    Outcome edited = edit("after reopening");
    EXPECT_TRUE(edited.ok) << edited.message;
    EXPECT_EQ(db->scalar("select dkjukyo from gmdkumk where dkseq = $1", {seq}), "after reopening");
    // Closing again is the site user's to do.
    EXPECT_TRUE(closing("LEESH", "1").ok);
    // After the site user closes the month again by update, the edit is refused once more.
    expectRefused(edit("closed again"), Path::Execute, kMonthClosed);
}

// ---- what the guard rests on
// ----------------------------------------------------------------------

TEST_F(Enforcement, EachRequestCarriesItsOwnSessionsIdentity)
{
    // Every session's request is decided by its own identity, bound by the server, whichever
    // pooled connection it gets and whoever used that connection before: the site users see
    // their own site's lines only, head office every site's, the administrator none.
    const char *sql =
        "select string_agg(distinct btrim(dkscode), ',' order by btrim(dkscode)) from gmdkumk";
    // Read through the fixture's connection, so the result lists every site's trimmed code; the
    // comma shows there are at least two.
    const std::string everySite = db->scalar(sql);
    ASSERT_NE(everySite.find(','), std::string::npos);
    // kNoRight stands for a refused read, expected for the administrator.
    const std::map<std::string, std::string> expected = {
        {"LEESH", kOwn}, {"HANJH", kOther}, {"PARKJS", everySite}, {"ADMIN", kNoRight}};
    // Three rounds interleave the four users in the map's name order, so each user's requests
    // follow another user's.
    for (int round = 0; round < 3; ++round) {
        for (const auto &[user, sites] : expected) {
            SCOPED_TRACE(user);
            auto r = as(user).read(sql);
            if (sites == kNoRight) {
                EXPECT_EQ(r.error().sqlstate(), kNoRight);
                EXPECT_EQ(r.status.error_code(), grpc::StatusCode::PERMISSION_DENIED);
                continue;
            }
            ASSERT_TRUE(r.status.ok()) << r.status.error_message();
            EXPECT_EQ(r.at(0, 0), sites);
        }
    }
    // The client's own text can neither set nor forge it.
    const char *forged[] = {
        "select set_config('qx.identity', '', true)",
        "set local qx.identity = ''",
        "select query_to_xml('select set_config(''qx.identity'', '', true)', true, "
        "true, '')",
        "with s as (select set_config('qx.site_code', '', true)) "
        "update gmdkumk set dkjukyo = 'x' from s where dkscode = 'S26001'",
        "update pg_settings set setting = '' where name = 'qx.site_code'",
    };
    // Each attempt reaches the identity settings by a different route: set_config, SET LOCAL, a
    // query nested in query_to_xml, a data-modifying WITH, or an update of pg_settings.
    for (const char *f : forged) {
        SCOPED_TRACE(f);
        Outcome o = outcomeOf(as("LEESH").execute({{f, {}}}));
        EXPECT_FALSE(o.ok);
        // rfind at position 0 tests a prefix, so any state beginning with QX00 passes.
        EXPECT_EQ(o.sqlstate.rfind("QX00", 0), 0u) << o.sqlstate;
    }
}

TEST_F(Enforcement, CommandRolesCannotSwitchTheGuardOff)
{
    // What a command role could try if it ever got past the server's command check: none of it
    // is within its rights.
    const auto cluster = PgCluster::fromEnv();
    // The attempts disable, drop or replace parts of the guard, edit its qx_guard tables, truncate
    // the cash book, or switch triggers off with session_replication_role.
    const char *attempts[] = {
        "alter table gmdkumk disable trigger qx_site_rows",
        "alter table gmdkumk disable row level security",
        "alter table sitemagam disable trigger all",
        "drop trigger qx_site_rows on gmdkumk",
        "drop policy qx_read on gmdkumk",
        "drop trigger qx_audit on gmdkumk",
        "delete from qx_guard.site_table",
        "update qx_guard.menu_table set writes = true",
        "insert into qx_guard.table_rule values ('gmdkumk', true, true, false)",
        "update qx_guard.identity_key set key = key",
        "delete from qx_guard.audit",
        "truncate gmdkumk",
        "delete from qx_guard.locked_ledger",
        "update qx_guard.locked_ledger set site_column = 'dksucode'",
        "insert into qx_guard.locked_ledger values ('x', 'x', 'x', 'x', 'x', 'x')",
        "create or replace function qx_guard.site_row_guard() returns trigger "
        "language plpgsql as $$ begin return new; end $$",
        "create or replace function qx_guard.me() returns jsonb "
        "language sql as $$ select '{}'::jsonb $$",
        "set session_replication_role = replica",
        "select qx_guard.protect_rows()",
        "select qx_guard.protect_tables()",
    };
    // Each of the two command roles connects straight to the demo database, not through the
    // server.
    for (const std::string role : {"qorvanex_user", "qorvanex_admin"}) {
        qx::db::PgConn conn(cluster.dsnAs(servers->demo.name(), role, rolePassword(role)));
        for (const char *sql : attempts) {
            SCOPED_TRACE(role + ": " + sql);
            std::string state;
            // Each attempt runs in its own transaction, always rolled back, so even one that went
            // through is undone and the next starts clean.
            conn.exec("begin");
            try {
                conn.exec(sql);
            } catch (const qx::db::PgError &e) {
                state = e.sqlState();
            }
            conn.exec("rollback");
            // 42501 is PostgreSQL's insufficient_privilege; an attempt that raised no error leaves
            // state empty and fails here.
            EXPECT_EQ(state, "42501");
        }
    }
    // Afterwards the named triggers on both tables must still be enabled ('O' in tgenabled), and
    // the query must still find 3 of them.
    EXPECT_EQ(db->scalar("select count(*) from pg_trigger where tgenabled = 'O' and tgname in "
                         "('qx_site_rows', 'qx_month_closing') and tgrelid in "
                         "('gmdkumk'::regclass, 'sitemagam'::regclass)"),
              "3");
}

} // namespace
