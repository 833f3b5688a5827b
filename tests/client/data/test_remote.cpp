// The data layer against a real application server on loopback and a real database cloned
// from the demo member.
#include "Connection.h"
#include "DataErrors.h"
#include "PgTestDb.h"
#include "RecordSet.h"
#include "Remote.h"
#include "ServerProcess.h"

#include "PgConn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace qx::data;
using qx::Decimal;
using qx::test::ServerProcess;
using qx::test::TestDatabase;

namespace {

// Member id and password used by every login here; the cloned database holds this member.
const QString kMember = QStringLiteral("QVDEMO");
const QString kMemberPassword = QStringLiteral("demo1234");
const QString kSite = QStringLiteral("S25101");
const QString kSub = QStringLiteral("##########");
// Key columns that applyUpdates uses to find a row of gmdkumk for an update or a delete.
const QStringList kLineKey = {"dkmid", "dkscode", "dksucode", "dkdate", "dkseq"};

// What the cash-book window reads for one site and month: the lines with their account names.
Sql monthLines(const QString &month)
{
    // Joins the account name from gmitema, a column gmdkumk does not have, so a change set must
    // leave it out; coalesce turns a NULL description or amount into '' or 0. The month is matched
    // against the first six characters of the yyyyMMdd date.
    return Sql("select a.dkmid, a.dkscode, a.dksucode, a.dkdate, a.dkseq, a.dkiacode,\n"
               "       coalesce(a.dkjukyo, '') dkjukyo, coalesce(a.dkinput, 0) dkinput,\n"
               "       coalesce(a.dkoutpt, 0) dkoutpt, a.dkuser, a.dksang, a.dkgubun1,\n"
               "       a.dkgubun, a.dkcard, a.dkrem, b.ianame\n"
               "  from gmdkumk a\n"
               "  left join gmitema b on b.iamid = a.dkmid and b.iacode = a.dkiacode\n"
               " where a.dkmid = :mid and a.dkscode = :site and a.dksucode = :sub\n"
               "   and substr(a.dkdate, 1, 6) = :month\n"
               " order by a.dkdate, a.dkseq, a.dkiacode")
        .bind("mid", kMember)
        .bind("site", kSite)
        .bind("sub", kSub)
        .bind("month", month);
}

// A failed login is reported as a fatal failure of this helper along with the outcome's numeric
// value.
void login(Connection &conn, const ServerProcess &server, const QString &user = "PARKJS",
           const QString &password = "pass1234")
{
    conn.setAddress(QString::fromStdString(server.address()));
    LoginResult r = conn.login(kMember, kMemberPassword, user, password);
    ASSERT_TRUE(r.ok()) << "login failed: " << int(r.outcome);
}

class Remote : public ::testing::Test
{
protected:
    // One database clone, one server and one logged-in connection are shared by every test of the
    // suite, so writes persist between tests; each writing test below uses its own month or date.
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<TestDatabase>("qx_tmpl_demo_qvdemo", "clientdata");
        ServerProcess::Options options = ServerProcess::tenant({{"QVDEMO", s_db->name()}});
        // The login table below tries wrong passwords on purpose; the server's throttle of
        // repeated attempts is not what these tests are about.
        options.settings["login_burst"] = "100";
        s_server = std::make_unique<ServerProcess>(options);
        s_conn = std::make_unique<Connection>("sckiTotal");
        login(*s_conn, *s_server);
    }
    // Released in reverse order of creation: the connection before its server, the server before
    // its database.
    static void TearDownTestSuite()
    {
        s_conn.reset();
        s_server.reset();
        s_db.reset();
    }
    void SetUp() override
    {
        // The connection hands command text to this callback; the tests print it when a read fails
        // and compare it after a refusal.
        conn.setCommandMemo([this](const QString &text) { memo = text; });
    }
    // Reads one value straight from the database, past the server.
    static std::string dbScalar(const std::string &sql, const std::vector<std::string> &params)
    {
        // Goes to the database on its own connection, so results show what the server actually
        // stored.
        qx::db::PgConn pg(s_db->dsn());
        return pg.scalar(sql, params);
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    static inline std::unique_ptr<ServerProcess> s_server;
    static inline std::unique_ptr<Connection> s_conn;
    Connection &conn = *s_conn;
    QString memo;
};

} // namespace

TEST_F(Remote, LoginOutcomesComeBackAsTheyAre)
{
    struct Case
    {
        const char *member, *memberPassword, *user, *userPassword;
        LoginOutcome outcome;
    };
    const Case cases[] = {
        {"QVDEMO", "demo1234", "PARKJS", "pass1234", LoginOutcome::OkUser},
        {"QVDEMO", "demo1234", "ADMIN", "admin1234", LoginOutcome::OkAdmin},
        {"QVDEMO", "demo1234", "PARKJS", "PASS1234", LoginOutcome::WrongUserPassword},
        {"QVDEMO", "wrong", "PARKJS", "pass1234", LoginOutcome::WrongMemberPassword},
        {"QVDEMO", "demo1234", "NOBODY", "pass1234", LoginOutcome::NoSuchUserOrAdmin},
        {"NOSUCH", "demo1234", "PARKJS", "pass1234", LoginOutcome::NoSuchMember},
    };
    // Each case uses a new Connection so that a failed login leaves the shared one alone; a token
    // is present exactly when the outcome is ok.
    for (const Case &c : cases) {
        Connection other;
        other.setAddress(QString::fromStdString(s_server->address()));
        LoginResult r = other.login(c.member, c.memberPassword, c.user, c.userPassword);
        EXPECT_EQ(r.outcome, c.outcome) << c.member << "/" << c.user;
        EXPECT_EQ(r.ok(), !other.token().isEmpty());
        if (c.outcome == LoginOutcome::OkUser) {
            EXPECT_EQ(r.session.userName, "박준서");
            EXPECT_EQ(r.session.memberId, "QVDEMO");
            // The server's date comes back as eight characters, yyyyMMdd.
            EXPECT_EQ(r.session.serverToday.size(), 8);
            EXPECT_FALSE(r.session.isAdmin);
        }
        if (c.outcome == LoginOutcome::OkAdmin)
            EXPECT_TRUE(r.session.isAdmin);
    }
    // checkAdmin and keepAlive run on the shared connection that is already logged in.
    EXPECT_TRUE(conn.checkAdmin("ADMIN", "admin1234"));
    EXPECT_FALSE(conn.checkAdmin("ADMIN", "nope"));
    EXPECT_TRUE(conn.keepAlive().isValid());

    // After logout the server no longer knows the session: only a new login helps, which the
    // application's handler says as it does for a lost connection.
    Connection leaving;
    login(leaving, *s_server);
    const QString token = leaving.token();
    // Setting the old token again after logout makes the next calls present a session the server
    // has ended.
    leaving.logout();
    leaving.setToken(token);
    // A read is no different: an ended session is not an empty list.
    RecordSet rs;
    // OpenRemote throws SessionExpiredError here instead of returning false, and leaves the set
    // closed.
    EXPECT_THROW(OpenRemote(leaving, rs, "dstpFind1", Sql("select 1 as one")), SessionExpiredError);
    EXPECT_FALSE(rs.isActive());
    try {
        ExecRemote(leaving, Sql("delete from gmdkumk where dkmid = 'nobody'"));
        FAIL();
    } catch (const SessionExpiredError &e) {
        // An expired session counts as a lost connection, so the same handler can ask for a new
        // login.
        EXPECT_TRUE(isConnectionLost(e));
    }
}

TEST_F(Remote, TheBaseServerTellsWhereTheMemberLives)
{
    TestDatabase baseDb("qx_tmpl_demo_base", "clientdata_base");
    ServerProcess base(ServerProcess::base(baseDb.name()));
    Connection sckiBase("sckiBase");
    sckiBase.setAddress(QString::fromStdString(base.address()));
    // A separate base server answers where a member's tenant runs; this needs only connect, not a
    // login.
    sckiBase.connect();
    EXPECT_TRUE(sckiBase.isConnected());

    LocateResult found = sckiBase.locateMember(kMember, kMemberPassword);
    EXPECT_EQ(found.outcome, LocateOutcome::Ok);
    // Both servers run locally, so the tenant host is the loopback address.
    EXPECT_EQ(found.tenantHost, "127.0.0.1");
    EXPECT_FALSE(found.tenantAddress.isEmpty());
    EXPECT_EQ(sckiBase.locateMember(kMember, "demo12345").outcome, LocateOutcome::WrongPassword);
    EXPECT_EQ(sckiBase.locateMember("NOSUCH", "x").outcome, LocateOutcome::NoSuchMember);
}

TEST_F(Remote, ReadsTypedColumnsExactly)
{
    RecordSet rs("cdstTypes");
    Sql sql("select 'text'::varchar(10) t, 42::int4 i, 9007199254740993::int8 big,\n"
            "       12345678901234567.89::numeric(20,2) n, 0.5::float8 f, true b,\n"
            "       date '2024-02-29' d, timestamp '2024-03-01 12:30:05.25' ts,\n"
            "       time '23:59:58' tm, :bytes::bytea bin, null::numeric nothing");
    // Five bytes: a zero byte, 0xff, a quote and a backslash; the explicit length keeps the
    // leading zero from ending the array.
    sql.bind("bytes", QByteArray("\x00\x01\xff'\\", 5));
    ASSERT_TRUE(OpenRemote(conn, rs, "dstpFind1", sql)) << memo.toStdString();
    ASSERT_EQ(rs.recordCount(), 1);
    const struct
    {
        const char *name;
        FieldType type;
    } expected[] = {
        {"t", FieldType::Text},    {"i", FieldType::Integer},      {"big", FieldType::Integer},
        {"n", FieldType::Numeric}, {"f", FieldType::Float},        {"b", FieldType::Boolean},
        {"d", FieldType::Date},    {"ts", FieldType::Timestamp},   {"tm", FieldType::Time},
        {"bin", FieldType::Bytes}, {"nothing", FieldType::Numeric}};
    for (const auto &e : expected)
        EXPECT_EQ(rs.fieldByName(e.name).type(), e.type) << e.name;
    EXPECT_EQ(rs.fieldByName("t").asString(), "text");
    EXPECT_EQ(rs.fieldByName("i").asInteger(), 42);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this checks that int8 arrives
    // without passing through a double.
    EXPECT_EQ(rs.fieldByName("big").asInteger(), 9007199254740993LL);
    EXPECT_EQ(rs.fieldByName("n").asDecimal().toString(), "12345678901234567.89");
    // numeric(20,2) carries its scale of 2 into the field definition; the untyped-null column
    // still gets type Numeric.
    EXPECT_EQ(rs.fieldDef(rs.fieldIndex("n")).scale, 2);
    EXPECT_EQ(rs.fieldByName("f").asFloat(), 0.5);
    EXPECT_TRUE(rs.fieldByName("b").asBoolean());
    EXPECT_EQ(rs.fieldByName("d").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(rs.fieldByName("ts").asDateTime(),
              QDateTime(QDate(2024, 3, 1), QTime(12, 30, 5, 250)));
    EXPECT_EQ(rs.fieldByName("tm").value().toTime(), QTime(23, 59, 58));
    EXPECT_EQ(rs.fieldByName("bin").asBytes(), QByteArray("\x00\x01\xff'\\", 5));
    EXPECT_TRUE(rs.fieldByName("nothing").isNull());
}

// Values travel beside the command: a quote, a backslash or a percent sign is just a character.
TEST_F(Remote, AwkwardValuesAreStoredAndFoundAsTyped)
{
    // Quotes, backslashes, LIKE wildcards, Korean text and an SQL fragment, each bound as a
    // parameter and stored under seq 100 to 105.
    const QStringList typed = {"O'Brien's \"shop\"", "C:\\temp\\new",
                               "50% off_now",        "500 off",
                               "한글 '따옴표' \\ %", "'; drop table gmdkumk; --"};
    QList<Sql> inserts;
    for (int i = 0; i < typed.size(); ++i) {
        inserts.append(Sql("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, "
                           "dkjukyo) values (:mid, :site, :sub, '20270105', :seq, :text)")
                           .bind("mid", kMember)
                           .bind("site", kSite)
                           .bind("sub", kSub)
                           .bind("seq", 100 + i)
                           .bind("text", typed[i]));
    }
    // A list of statements returns one affected-row count per statement, here 1 each.
    EXPECT_EQ(ExecRemote(conn, inserts), QList<qint64>(typed.size(), 1));

    for (const QString &text : typed) {
        RecordSet rs;
        ASSERT_TRUE(OpenRemote(conn, rs, "dstpFind1",
                               Sql("select dkjukyo from gmdkumk where dkmid = :mid and "
                                   "dkjukyo = :text")
                                   .bind("mid", kMember)
                                   .bind("text", text)))
            << memo.toStdString();
        ASSERT_EQ(rs.recordCount(), 1) << text.toStdString();
        EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), text);
    }
    // A literal percent sign in a search: only the line that really contains "50%".
    RecordSet found;
    // likeContains escapes the percent sign; unescaped, the pattern would also match "500 off",
    // because a bare % after 50 accepts any text.
    ASSERT_TRUE(OpenRemote(conn, found, "dstpFind1",
                           Sql("select dkjukyo from gmdkumk where dkmid = :mid and dkjukyo "
                               "like :pattern order by 1")
                               .bind("mid", kMember)
                               .bind("pattern", Sql::likeContains("50%"))));
    ASSERT_EQ(found.recordCount(), 1);
    EXPECT_EQ(found.fieldByName("dkjukyo").asString(), "50% off_now");
    // The direct count confirms all six rows were stored under this date.
    EXPECT_EQ(dbScalar("select count(*) from gmdkumk where dkdate = '20270105'", {}), "6");
}

TEST_F(Remote, AFailedReadIsSilentLeavesTheSetClosedAndTheNextReadWorks)
{
    RecordSet rs("cdstGmJunInOut");
    ASSERT_TRUE(OpenRemote(conn, rs, "dstpGmJunInOut", monthLines("202603")));
    ASSERT_GT(rs.recordCount(), 0);

    const Sql bad("selec dkdate fro gmdkumk where dkmid = :mid");
    // A refusal by the database makes OpenRemote return false, close the set and hand the command
    // text to the memo and to lastFailedCommand.
    EXPECT_FALSE(OpenRemote(conn, rs, "dstpGmJunInOut", Sql(bad).bind("mid", kMember)));
    EXPECT_FALSE(rs.isActive());
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_EQ(memo, bad.text());
    EXPECT_EQ(conn.lastFailedCommand(), bad.text());

    // A missing value fails the same way, before anything is sent.
    EXPECT_FALSE(OpenRemote(conn, rs, "dstpFind1", Sql("select :nothing as x")));
    EXPECT_EQ(memo, "select :nothing as x");

    EXPECT_TRUE(OpenRemote(conn, rs, "dstpGmJunInOut", monthLines("202603")));
    EXPECT_GT(rs.recordCount(), 0);
    EXPECT_EQ(rs.fieldByName("dkmid").asString(), kMember);

    // The direct read raises instead.
    rs.setCommandText(Sql("select * from no_such_table"));
    try {
        // open, unlike OpenRemote, throws RemoteError with the SQLSTATE; 42P01 is PostgreSQL's
        // undefined_table.
        rs.open();
        FAIL();
    } catch (const RemoteError &e) {
        EXPECT_EQ(e.sqlstate(), "42P01");
    }
    EXPECT_FALSE(rs.isActive());
}

TEST_F(Remote, ARefusedReadGoesToTheReportTheShellGaveTheConnection)
{
    QStringList reported;
    // The report receives the error of each refused read, and its message names the missing table.
    conn.setReadRefusalReport([&](const DataError &e) { reported << QString::fromUtf8(e.what()); });
    RecordSet rs("cdstGmJunInOut");
    EXPECT_FALSE(OpenRemote(conn, rs, "dstpFind1", Sql("select * from no_such_table")));
    EXPECT_FALSE(rs.isActive());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains("no_such_table")) << reported.first().toStdString();
    // A read that works reports nothing.
    EXPECT_TRUE(OpenRemote(conn, rs, "dstpGmJunInOut", monthLines("202603")));
    EXPECT_EQ(reported.size(), 1);
    // The callback holds a local list by reference, so it is removed before the list goes out of
    // scope; the connection is shared with later tests.
    conn.setReadRefusalReport({});
}

TEST_F(Remote, ExecuteRaisesTheDatabaseErrorAndRunsAllOrNothing)
{
    auto insertLine = [](int seq) {
        return Sql("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq) "
                   "values (:mid, :site, :sub, '20270201', :seq)")
            .bind("mid", kMember)
            .bind("site", kSite)
            .bind("sub", kSub)
            .bind("seq", seq);
    };
    EXPECT_EQ(ExecRemote(conn, insertLine(1)), 1);
    try {
        // Both inserts go in one call: seq 2 is new, seq 1 repeats the row just inserted, so the
        // unique violation 23505 undoes seq 2 as well.
        ExecRemote(conn, {insertLine(2), insertLine(1)});
        FAIL();
    } catch (const RemoteError &e) {
        EXPECT_EQ(e.sqlstate(), "23505");
        EXPECT_TRUE(e.isDuplicateKey());
        EXPECT_TRUE(e.detail().startsWith("Key (")) << e.detail().toStdString();
        EXPECT_FALSE(isConnectionLost(e));
    }
    // The first statement of the failed pair was rolled back with it.
    EXPECT_EQ(dbScalar("select count(*) from gmdkumk where dkdate = '20270201'", {}), "1");

    try {
        // 'x' in an integer column gives 22P02, invalid_text_representation, which is not a
        // duplicate key.
        ExecRemote(conn, Sql("update gmdkumk set dkseq = 'x' where dkmid = :m").bind("m", kMember));
        FAIL();
    } catch (const RemoteError &e) {
        EXPECT_EQ(e.sqlstate(), "22P02");
        EXPECT_FALSE(e.isDuplicateKey());
    }
    // Commands the server does not run for a client are refused with its own code.
    EXPECT_THROW(ExecRemote(conn, Sql("set role qxsuper")), RemoteError);
}

TEST_F(Remote, AChangeSetAppliesTheGoodRowsAndKeepsTheRefusedOneWithItsMessage)
{
    RecordSet rs("cdstGmJunInOut");
    ASSERT_TRUE(OpenRemote(conn, rs, "dstpGmJunInOut", monthLines("202604")));
    const int before = rs.recordCount();
    ASSERT_GE(before, 2);
    rs.first();
    const QString firstDate = rs.fieldByName("dkdate").asString();
    const qint64 firstSeq = rs.fieldByName("dkseq").asInteger();

    // A changed description and a looked-up name: only the description is the table's.
    rs.edit();
    rs.fieldByName("dkjukyo").setAsString("수정된 적요");
    // ianame comes from the join; the write to gmdkumk has to leave it out, and the direct read
    // below shows the description landed.
    rs.fieldByName("ianame").setAsString("not a column of gmdkumk");
    rs.post();
    rs.next();
    const qint64 deletedSeq = rs.fieldByName("dkseq").asInteger();
    const QString deletedDate = rs.fieldByName("dkdate").asString();
    rs.deleteRecord();

    auto addLine = [&](const QString &date, qint64 seq, const QString &text) {
        rs.append();
        rs.fieldByName("dkmid").setAsString(kMember);
        rs.fieldByName("dkscode").setAsString(kSite);
        rs.fieldByName("dksucode").setAsString(kSub);
        rs.fieldByName("dkdate").setAsString(date);
        rs.fieldByName("dkseq").setAsInteger(seq);
        rs.fieldByName("dkjukyo").setAsString(text);
        rs.fieldByName("dkoutpt").setAsString("12345");
        rs.post();
    };
    addLine("20260430", 901, "new one");
    // Reuses the first line's key, so the database refuses this insert as a duplicate while the
    // other changes go through.
    addLine(firstDate, firstSeq, "duplicate of the first line"); // refused: the key exists
    addLine("20260430", 902, "new two");
    // One Modify, one Delete and three Inserts make five changes.
    ASSERT_EQ(rs.changeCount(), 5);

    // The rows are not applied all or nothing: four succeed, one fails, and only the failed change
    // stays in the log.
    ApplyResult result = rs.applyUpdates(conn, "gmdkumk", kLineKey);
    EXPECT_EQ(result.applied, 4);
    EXPECT_EQ(result.failed, 1);
    ASSERT_NE(result.firstFailure(), nullptr);
    EXPECT_EQ(result.firstFailure()->kind, ChangeKind::Insert);
    EXPECT_TRUE(result.firstFailure()->error.isDuplicateKey());
    // conflict is false because this refusal is a key violation, not a row that someone else
    // changed.
    EXPECT_FALSE(result.firstFailure()->error.conflict);

    // The refused row is still in the log with the user's values and the server's message.
    ASSERT_EQ(rs.changeCount(), 1);
    Change left = rs.changes().at(0);
    EXPECT_EQ(left.kind, ChangeKind::Insert);
    EXPECT_EQ(left.current.value("dkjukyo").toString(), "duplicate of the first line");
    EXPECT_TRUE(left.error.detail.startsWith("Key (")) << left.error.detail.toStdString();
    // The change's bookmark leads back to the refused row, whose rowError carries the server's
    // message.
    ASSERT_TRUE(rs.gotoBookmark(left.bookmark));
    EXPECT_TRUE(rs.rowError().isDuplicateKey());
    EXPECT_TRUE(rs.rowError().text().contains("already exists"));

    const std::vector<std::string> key = {firstDate.toStdString(), std::to_string(firstSeq)};
    EXPECT_EQ(dbScalar("select dkjukyo from gmdkumk where dkmid = 'QVDEMO' and dkscode = 'S25101'"
                       " and dkdate = $1 and dkseq = $2",
                       key),
              "수정된 적요");
    EXPECT_EQ(dbScalar("select count(*) from gmdkumk where dkscode = 'S25101' and dkdate = $1 "
                       "and dkseq = $2",
                       {deletedDate.toStdString(), std::to_string(deletedSeq)}),
              "0");
    EXPECT_EQ(dbScalar("select string_agg(dkjukyo || '=' || dkoutpt, ',' order by dkseq) "
                       "from gmdkumk where dkdate = '20260430' and dkseq > 900",
                       {}),
              "new one=12345,new two=12345");

    // The user corrects the refused line and sends it again.
    rs.edit();
    // A new seq removes the clash; the second applyUpdates sends the corrected insert and the log
    // is empty.
    rs.fieldByName("dkseq").setAsInteger(903);
    rs.post();
    EXPECT_TRUE(rs.applyUpdates(conn, "gmdkumk", kLineKey).ok());
    EXPECT_EQ(rs.changeCount(), 0);

    // Re-read: what is on the server is what the record set shows.
    ASSERT_TRUE(OpenRemote(conn, rs, "dstpGmJunInOut", monthLines("202604")));
    // One row deleted and three inserted: before - 1 + 3.
    EXPECT_EQ(rs.recordCount(), before - 1 + 3);
    // The re-read sum minus the three new lines of 12345 each must equal the database's sum over
    // seq below 900, which excludes the new lines at 901 to 903.
    EXPECT_EQ(
        rs.sum("dkoutpt") - Decimal(3 * 12345),
        Decimal::fromString(QString::fromStdString(dbScalar(
                                "select sum(dkoutpt) from gmdkumk where dkscode = 'S25101' and "
                                "substr(dkdate, 1, 6) = '202604' and dkseq < 900",
                                {})))
            .value());
}

TEST_F(Remote, TheSecondOfTwoEditorsGetsAConflictAndTheFirstValueStays)
{
    Connection second("second");
    login(second, *s_server, "CHOIMJ", "pass1234");
    RecordSet mine("mine"), theirs("theirs");
    ASSERT_TRUE(OpenRemote(conn, mine, "dstpGmJunInOut", monthLines("202605")));
    ASSERT_TRUE(OpenRemote(second, theirs, "dstpGmJunInOut", monthLines("202605")));
    const QString date = mine.fieldByName("dkdate").asString();
    const qint64 seq = mine.fieldByName("dkseq").asInteger();
    // The second connection finds the same row by date and seq in its own copy.
    ASSERT_TRUE(theirs.locate("dkdate;dkseq", QVariantList{date, seq}));

    mine.edit();
    mine.fieldByName("dkjukyo").setAsString("first editor");
    mine.post();
    // The first editor's change reaches the server, so the row no longer matches what the second
    // editor read.
    ASSERT_TRUE(mine.applyUpdates(conn, "gmdkumk", kLineKey).ok());

    theirs.edit();
    theirs.fieldByName("dkjukyo").setAsString("second editor");
    theirs.post();
    // The second apply finds the row changed since it was read and fails with conflict set; the
    // change and the user's value stay.
    ApplyResult r = theirs.applyUpdates(second, "gmdkumk", kLineKey);
    EXPECT_EQ(r.failed, 1);
    EXPECT_TRUE(r.rows.at(0).error.conflict);
    EXPECT_EQ(theirs.changeCount(), 1);
    EXPECT_TRUE(theirs.rowError().conflict);
    EXPECT_EQ(theirs.fieldByName("dkjukyo").asString(), "second editor");
    EXPECT_EQ(dbScalar("select dkjukyo from gmdkumk where dkscode = 'S25101' and dkdate = $1 "
                       "and dkseq = $2",
                       {date.toStdString(), std::to_string(seq)}),
              "first editor");

    // A row deleted by the first editor cannot be deleted (or changed) by the second.
    mine.deleteRecord();
    ASSERT_TRUE(mine.applyUpdates(conn, "gmdkumk", kLineKey).ok());
    // Drops the refused edit and restores the row as read, so it can be found by its key again.
    theirs.cancelUpdates();
    ASSERT_TRUE(theirs.locate("dkdate;dkseq", QVariantList{date, seq}));
    theirs.deleteRecord();
    // The row is already gone on the server, so this delete fails as a conflict too.
    ApplyResult gone = theirs.applyUpdates(second, "gmdkumk", kLineKey);
    EXPECT_EQ(gone.failed, 1);
    EXPECT_TRUE(gone.rows.at(0).error.conflict);
}

TEST_F(Remote, ParametersOfTheRecordSetFillTheCommandsPlaceholders)
{
    RecordSet rs("cdsTMenuLimit");
    // The param's value fills :puid, while :mid is bound on the Sql directly.
    QList<RecordSet::Param> params{{"puid", FieldType::Text, "PARKJS", true}};
    ASSERT_TRUE(OpenRemote(conn, rs, "dstpPuser", params,
                           Sql("select puid, puname from puser where member_mid = :mid and "
                               "puid = :puid")
                               .bind("mid", kMember)))
        << memo.toStdString();
    EXPECT_EQ(rs.fieldByName("puname").asString(), "박준서");
    // Sets the matching param and opens the set again; the unknown name does not throw, and the
    // read now returns the row for the new user id.
    SetParamValues(rs, {"puid", "nosuchparam"}, {"LEESH", "x"});
    EXPECT_TRUE(rs.isActive());
    EXPECT_EQ(rs.fieldByName("puname").asString(), "이승현");
}

TEST_F(Remote, AReadOfTwoHundredThousandRowsArrivesWhole)
{
    RecordSet rs("cdstBig");
    ASSERT_TRUE(OpenRemote(conn, rs, "dstpFind1",
                           Sql("select g as n, 'line ' || g as label, (g * 0.01)::numeric(12,2) "
                               "amount from generate_series(1, :count) g")
                               .bind("count", 200000)))
        << memo.toStdString();
    ASSERT_EQ(rs.recordCount(), 200000);
    // The amounts are g × 0.01 for g = 1 to 200000, so the sum is 0.01 × 200000 × 200001 / 2 =
    // 200001000.00, with two decimals kept.
    EXPECT_EQ(rs.sum("amount").toString(), "200001000.00");
    rs.last();
    EXPECT_EQ(rs.fieldByName("n").asInteger(), 200000);
    EXPECT_EQ(rs.fieldByName("label").asString(), "line 200000");
    // recNo counts from 1, so record 123457 holds g = 123457 and amount 1234.57.
    rs.setRecNo(123457);
    EXPECT_EQ(rs.fieldByName("amount").asDecimal().toString(), "1234.57");
}

TEST_F(Remote, ServerTodayIsReadOnceAndServerNowEachTime)
{
    // ServerToday gives yyyyMMdd, and ServerNow's date is never earlier.
    const QString today = ServerToday(conn);
    EXPECT_EQ(today.size(), 8);
    EXPECT_EQ(ServerNow(conn).toString("yyyyMMdd") >= today, true);

    // A run that started just before midnight keeps its day; ServerNow sees the new one.
    conn.cachedServerDate() = QDateTime(QDate(2000, 1, 1), QTime(23, 59, 30));
    // With the cached value overwritten, ServerToday and ServerTime answer from the cache;
    // ServerNow asks the server and refreshes the cache, which the last check shows.
    EXPECT_EQ(ServerToday(conn), "20000101");
    EXPECT_EQ(ServerTime(conn), "23:59");
    QDateTime now = ServerNow(conn);
    EXPECT_GT(now.date().year(), 2000);
    EXPECT_EQ(ServerToday(conn), now.toString("yyyyMMdd"));
}

TEST(RemoteLost, AStoppedServerGivesConnectionLostWithoutACrash)
{
    TestDatabase db("qx_tmpl_demo_qvdemo", "clientdata_lost");
    ServerProcess::Options options = ServerProcess::tenant({{"QVDEMO", db.name()}});
    // With a 300 ms statement timeout, the cross join of 10^10 rows ends with 57014,
    // query_canceled: a refusal by the database, not a lost server.
    options.settings["statement_timeout"] = "300ms";
    auto server = std::make_unique<ServerProcess>(options);
    Connection conn("sckiTotal");
    login(conn, *server);
    RecordSet rs;
    ASSERT_TRUE(OpenRemote(conn, rs, "dstpFind1", Sql("select 1 as one")));
    const QString today = ServerToday(conn);

    // A slow command is the database's refusal, not a lost server.
    rs.setCommandText(Sql("select count(*) from generate_series(1, 100000) a, "
                          "generate_series(1, 100000) b"));
    try {
        rs.open();
        FAIL();
    } catch (const RemoteError &e) {
        EXPECT_EQ(e.sqlstate(), "57014");
        EXPECT_FALSE(isConnectionLost(e));
    }

    // After the stop, every call that needs the server fails as a lost connection, not as an empty
    // result.
    server->stop();

    try {
        ExecRemote(conn, Sql("delete from gmdkumk where dkmid = :m").bind("m", kMember));
        FAIL() << "the call went through to a stopped server";
    } catch (const std::exception &e) {
        EXPECT_TRUE(isConnectionLost(e)) << e.what();
    }
    // The read says so too: a lost server is not an empty list.
    EXPECT_THROW(OpenRemote(conn, rs, "dstpFind1", Sql("select 1 as one")), ConnectionLostError);
    EXPECT_FALSE(rs.isActive());
    // A set holding the connection directly fails the same way through open.
    rs.setConnection(&conn);
    EXPECT_THROW(rs.open(), ConnectionLostError);
    EXPECT_THROW(conn.keepAlive(), ConnectionLostError);
    // ServerToday answers from the date cached earlier and needs no server.
    EXPECT_EQ(ServerToday(conn), today); // kept from before
    EXPECT_THROW(ServerNow(conn), ConnectionLostError);

    // Nobody listening at all: connect() gives up after its timeout.
    Connection nowhere;
    nowhere.setAddress(QString::fromStdString(server->address()));
    // The address still points at the stopped server, so connect waits its 300 ms and throws.
    nowhere.setConnectTimeout(std::chrono::milliseconds(300));
    EXPECT_THROW(nowhere.connect(), ConnectionLostError);
}

// The server's limits reach the client as refusals it can show and try again later, never as a
// lost connection.
TEST(RemoteBusy, LimitsAreRefusalsNotALostConnection)
{
    TestDatabase db("qx_tmpl_demo_qvdemo", "clientdata_busy");
    ServerProcess::Options options = ServerProcess::tenant({{"QVDEMO", db.name()}});
    // One request at a time per member, a 64 kB message limit, and a login allowance of one
    // attempt with a very slow refill.
    options.settings["requests_per_member"] = "1";
    options.settings["max_message_size"] = "64kB";
    options.settings["login_member_burst"] = "1";
    options.settings["login_member_rate"] = "0.001";
    ServerProcess server(options);
    Connection waiting("sckiTotal"), other("sckiTotal");
    login(waiting, server);
    login(other, server, "CHOIMJ");
    const auto touchNothing =
        Sql("update prtopt set potitle = :t where member_mid = :m and popcode = 'NONE'")
            .bind("m", kMember);

    // A row held outside the server keeps the member's one request waiting inside it.
    qx::db::PgConn holder(db.dsn());
    holder.exec("insert into prtopt (member_mid, pogubn, popcode) values ('QVDEMO', '61', 'BSY')");
    // The open transaction on a separate connection keeps the BSY row locked, so the first request
    // blocks inside the server and holds the member's only slot.
    holder.exec("begin; update prtopt set potitle = 'held' where popcode = 'BSY'");
    qint64 firstRows = -1;
    // The blocked request runs on a thread because ExecRemote waits for its answer.
    std::thread first([&] {
        try {
            firstRows = ExecRemote(waiting, Sql("update prtopt set potitle = 'mine' "
                                                "where member_mid = :m and popcode = 'BSY'")
                                                .bind("m", kMember));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the waiting request: " << e.what();
        }
    });
    qx::db::PgConn watcher(db.dsn());
    // Polls up to 600 times every 100 ms until exactly one session waits on a lock, which shows
    // the first request has reached the database.
    for (int i = 0; i < 600 && watcher.scalar("select count(*) from pg_stat_activity where "
                                              "datname = current_database() and "
                                              "wait_event_type = 'Lock'") != "1";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // With the slot taken, a second connection of the same member is turned away as busy, not as
    // lost.
    try {
        ExecRemote(other, Sql(touchNothing).bind("t", QStringLiteral("x")));
        ADD_FAILURE() << "a second request of the member went through";
    } catch (const ServerBusyError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("서버가 바쁩니다. 잠시 후 다시 시도하십시오."));
        EXPECT_EQ(e.sqlstate(), "QX040");
        EXPECT_FALSE(isConnectionLost(e));
    }
    // The rollback releases the lock, and the first request then updates its one row.
    holder.exec("rollback");
    first.join();
    EXPECT_EQ(firstRows, 1);
    // touchNothing matches no row, so 0 affected rows shows the slot is free again.
    EXPECT_EQ(ExecRemote(other, Sql(touchNothing).bind("t", QStringLiteral("x"))), 0);

    // Over the server's message bound: a refusal that says what is wrong, not "busy".
    try {
        // 100000 characters exceed the 64 kB limit; ServerBusyError is caught first so that a busy
        // answer is told apart from the size refusal.
        ExecRemote(other, Sql(touchNothing).bind("t", QString(100000, QChar('x'))));
        ADD_FAILURE() << "an oversized message went through";
    } catch (const ServerBusyError &e) {
        ADD_FAILURE() << "called busy: " << e.what();
    } catch (const RemoteError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("크기"))) << e.what();
        EXPECT_FALSE(isConnectionLost(e));
    }

    // A member password guessed too often: the server's own words, to try again later.
    Connection guesser("sckiTotal");
    guesser.setAddress(QString::fromStdString(server.address()));
    // The first wrong member password uses up the allowance and still returns an outcome; the
    // second attempt is throttled and throws ServerBusyError.
    EXPECT_EQ(guesser.login(kMember, "wrong", "PARKJS", "x").outcome,
              LoginOutcome::WrongMemberPassword);
    try {
        guesser.login(kMember, "wrong again", "LEESH", "x");
        ADD_FAILURE() << "the second guess was let through";
    } catch (const ServerBusyError &e) {
        EXPECT_EQ(e.sqlstate(), "QX011");
        EXPECT_TRUE(e.message().contains(QStringLiteral("잠시 후 다시"))) << e.what();
    }
}
