// ApplyUpdates: rows located by their original values, refused rows answered and kept apart,
// conflicts reported, only real columns written, password columns hashed.
#include "DemoServers.h"
#include "PasswordHash.h"

#include <gtest/gtest.h>

using namespace qx::test;
using pb::LoginResponse;
using pb::RowChange;

namespace {

struct Row
{
    std::vector<pb::FieldValue> fields;
};

// Builds a request that names the table and its key columns but holds no rows yet; addChange
// appends the rows. The provider name is the same for every request in this file, and key names
// are passed through unchanged, so the server has to fold their case itself.
pb::ApplyUpdatesRequest changeSet(const std::string &table, std::vector<std::string> keys)
{
    pb::ApplyUpdatesRequest req;
    req.set_provider("dstpFind1");
    req.set_table(table);
    for (const auto &k : keys)
        req.add_key_columns(k);
    return req;
}

// Appends one row change. original holds the values as the client read them, and the server
// locates the row by them; current holds the new values. An INSERT passes an empty original and a
// DELETE an empty current. Each field is copied in the order given.
void addChange(pb::ApplyUpdatesRequest &req, RowChange::Kind kind,
               std::vector<pb::FieldValue> original, std::vector<pb::FieldValue> current)
{
    auto *c = req.add_changes();
    c->set_kind(kind);
    for (auto &f : original)
        *c->add_original() = f;
    for (auto &f : current)
        *c->add_current() = f;
}

// Returns the three key columns of prtopt for the demo member, with pogubn fixed at "61" and the
// given popcode. Every test here shares one set of servers, so each test uses its own popcode
// prefix (C, D, E, F, X) to keep its rows apart from the others.
std::vector<pb::FieldValue> prtoptKey(const std::string &code)
{
    return {field("member_mid", text(kDemo)), field("pogubn", text("61")),
            field("popcode", text(code))};
}

// The servers and the three clients are created once for the whole suite and shared by every test,
// so rows written by one test stay visible to the tests that run after it.
class ChangeSet : public ::testing::Test
{
protected:
    // Logs in two ordinary users and the administrator against the same tenant server, and checks
    // that each outcome matches its role. An ASSERT returns from this function at the first
    // failure, which leaves the clients after it unset.
    static void SetUpTestSuite()
    {
        servers = new DemoServers();
        user = new ServerClient(servers->tenant->address());
        ASSERT_EQ(user->login(kDemo, kDemoPw, "PARKJS", kUserPw).outcome(), LoginResponse::OK_USER);
        // A second ordinary user plays the editor who saves last in the conflict test.
        other = new ServerClient(servers->tenant->address());
        ASSERT_EQ(other->login(kDemo, kDemoPw, "CHOIMJ", kUserPw).outcome(),
                  LoginResponse::OK_USER);
        admin = new ServerClient(servers->tenant->address());
        ASSERT_EQ(admin->login(kDemo, kDemoPw, "ADMIN", kAdminPw).outcome(),
                  LoginResponse::OK_ADMIN);
    }
    // The clients are deleted before the servers they connected to.
    static void TearDownTestSuite()
    {
        delete user;
        delete other;
        delete admin;
        delete servers;
    }
    // Reads through the superuser connection, so the check does not depend on the rights of the
    // client under test. coalesce turns a null title into '<null>', while a missing row comes back
    // as "", which is what the C2 check relies on.
    static std::string title(const std::string &code)
    {
        return servers->super()->scalar(
            "select coalesce(potitle, '<null>') from prtopt where member_mid = 'QVDEMO' "
            "and pogubn = '61' and popcode = $1",
            {code});
    }

    static DemoServers *servers;
    static ServerClient *user, *other, *admin;
};
DemoServers *ChangeSet::servers = nullptr;
ServerClient *ChangeSet::user = nullptr;
ServerClient *ChangeSet::other = nullptr;
ServerClient *ChangeSet::admin = nullptr;

TEST_F(ChangeSet, InsertModifyDelete)
{
    // Inserts C1 to C3, each with a key, a title and pochk, in a single request.
    auto ins = changeSet("prtopt", {"member_mid", "pogubn", "popcode"});
    for (const char *code : {"C1", "C2", "C3"}) {
        auto f = prtoptKey(code);
        f.push_back(field("potitle", text(std::string("title ") + code)));
        f.push_back(field("pochk", text("1")));
        addChange(ins, RowChange::INSERT, {}, f);
    }
    pb::ApplyUpdatesResponse resp;
    // An OK status only means the request as a whole was handled. The outcome of each row is in
    // results, one entry per change, in the order the changes were sent.
    ASSERT_TRUE(user->apply(ins, &resp).ok());
    ASSERT_EQ(resp.results_size(), 3);
    for (const auto &r : resp.results())
        EXPECT_TRUE(r.ok()) << r.error().message();

    // The table and key names here use a different case from the insert, and the request still has
    // to find the same rows.
    auto mod = changeSet("PRTOPT", {"MEMBER_MID", "pogubn", "popcode"}); // names fold like SQL
    // The original carries the key and the title as read, and the server locates the row by these
    // values.
    auto orig = prtoptKey("C1");
    orig.push_back(field("potitle", text("title C1")));
    // null() writes a real SQL null, which the "is null" query below sees as "t".
    addChange(mod, RowChange::MODIFY, orig, {field("potitle", text("changed")),
                                             field("pochk", null())});
    // A delete locates its row by the key alone and sends no current values.
    addChange(mod, RowChange::DELETE, prtoptKey("C2"), {});
    resp.Clear();
    ASSERT_TRUE(user->apply(mod, &resp).ok());
    ASSERT_EQ(resp.results_size(), 2);
    EXPECT_TRUE(resp.results(0).ok()) << resp.results(0).error().message();
    EXPECT_TRUE(resp.results(1).ok()) << resp.results(1).error().message();
    EXPECT_EQ(title("C1"), "changed");
    EXPECT_EQ(servers->super()->scalar("select pochk is null from prtopt where popcode = 'C1'"),
              "t");
    // An empty result means the row is gone, as opposed to "<null>", which would mean the row
    // exists with a null title.
    EXPECT_EQ(title("C2"), "");
    // C3 was in neither change, so keeping its old title shows the modify and the delete touched
    // only their own rows.
    EXPECT_EQ(title("C3"), "title C3");
}

TEST_F(ChangeSet, RefusedRowAnswersItsMessageAndTheOthersAreKept)
{
    // D0 is inserted in a separate request first, so the D0 insert in the next request meets an
    // existing key.
    auto seed = changeSet("prtopt", {"member_mid", "pogubn", "popcode"});
    addChange(seed, RowChange::INSERT, {}, prtoptKey("D0"));
    pb::ApplyUpdatesResponse resp;
    ASSERT_TRUE(user->apply(seed, &resp).ok());

    auto req = changeSet("prtopt", {"member_mid", "pogubn", "popcode"});
    addChange(req, RowChange::INSERT, {}, prtoptKey("D1"));
    addChange(req, RowChange::INSERT, {}, prtoptKey("D0")); // duplicate key
    auto tooLong = prtoptKey("D2");
    // The field list now carries pogubn twice. The expected 22001 (PostgreSQL's
    // string-data-right-truncation) shows that the over-long value reaches the varchar(2) column
    // and is refused rather than cut to fit.
    tooLong.push_back(field("pogubn", text("TOO LONG"))); // varchar(2): refused, not cut
    addChange(req, RowChange::INSERT, {}, tooLong);
    addChange(req, RowChange::INSERT, {}, prtoptKey("D3"));
    resp.Clear();
    // The call still succeeds even though two of its four rows are refused.
    ASSERT_TRUE(user->apply(req, &resp).ok());
    ASSERT_EQ(resp.results_size(), 4);
    EXPECT_TRUE(resp.results(0).ok());
    EXPECT_FALSE(resp.results(1).ok());
    // A duplicate key is an ordinary error, not a conflict. The conflict flag is kept for rows
    // that changed after they were read.
    EXPECT_FALSE(resp.results(1).conflict());
    // 23505 is PostgreSQL's unique violation, and the detail text is the database's own message,
    // passed through unchanged.
    EXPECT_EQ(resp.results(1).error().sqlstate(), "23505");
    EXPECT_EQ(resp.results(1).error().detail(),
              "Key (member_mid, pogubn, popcode)=(QVDEMO, 61, D0) already exists.");
    EXPECT_FALSE(resp.results(2).ok());
    EXPECT_EQ(resp.results(2).error().sqlstate(), "22001");
    // D3 comes after both refused rows and is still applied, so one refused row does not stop the
    // rows that follow it.
    EXPECT_TRUE(resp.results(3).ok());
    // "D0,D1,D3" shows that D2 was never written and that D0 still exists only once.
    EXPECT_EQ(servers->super()->scalar(
                  "select string_agg(popcode, ',' order by popcode) from prtopt "
                  "where popcode like 'D%'"),
              "D0,D1,D3");
}

TEST_F(ChangeSet, SecondEditorOfTheSameRowGetsAConflict)
{
    // Seeds E1 with a known title and E2 with the key alone, for the two editors to work on.
    auto seed = changeSet("prtopt", {"member_mid", "pogubn", "popcode"});
    auto f = prtoptKey("E1");
    f.push_back(field("potitle", text("as read")));
    addChange(seed, RowChange::INSERT, {}, f);
    addChange(seed, RowChange::INSERT, {}, prtoptKey("E2"));
    pb::ApplyUpdatesResponse resp;
    ASSERT_TRUE(user->apply(seed, &resp).ok());

    // Both read the row as "as read"; the first to save wins.
    auto orig = prtoptKey("E1");
    orig.push_back(field("potitle", text("as read")));
    // The first editor sends the title as read, "as read", and succeeds.
    auto first = changeSet("prtopt", {"member_mid", "pogubn", "popcode"});
    addChange(first, RowChange::MODIFY, orig, {field("potitle", text("first"))});
    resp.Clear();
    ASSERT_TRUE(user->apply(first, &resp).ok());
    EXPECT_TRUE(resp.results(0).ok());

    // The second editor sends the same orig, which is now stale because the stored title has
    // become "first".
    auto secondEdit = changeSet("prtopt", {"member_mid", "pogubn", "popcode"});
    addChange(secondEdit, RowChange::MODIFY, orig, {field("potitle", text("second"))});
    addChange(secondEdit, RowChange::DELETE, prtoptKey("E2"), {});
    resp.Clear();
    // The request comes from the other client and mixes the stale modify with a delete that is
    // still valid.
    ASSERT_TRUE(other->apply(secondEdit, &resp).ok());
    ASSERT_EQ(resp.results_size(), 2);
    EXPECT_FALSE(resp.results(0).ok());
    // A stale original is reported as a conflict with sqlstate QX006 and a non-empty message, not
    // as a plain error.
    EXPECT_TRUE(resp.results(0).conflict());
    EXPECT_EQ(resp.results(0).error().sqlstate(), "QX006");
    EXPECT_FALSE(resp.results(0).error().message().empty());
    // The delete of E2 in the same request still succeeds next to the refused modify.
    EXPECT_TRUE(resp.results(1).ok());
    // The first editor's value is kept; the second editor's change was not written.
    EXPECT_EQ(title("E1"), "first");

    // Deleting a row someone else deleted meanwhile is a conflict too, not a silent success.
    auto again = changeSet("prtopt", {"member_mid", "pogubn", "popcode"});
    // E2 was already deleted by the other client, so this delete finds no matching row, and that
    // is reported as a conflict.
    addChange(again, RowChange::DELETE, prtoptKey("E2"), {});
    resp.Clear();
    ASSERT_TRUE(user->apply(again, &resp).ok());
    EXPECT_TRUE(resp.results(0).conflict());
}

TEST_F(ChangeSet, OnlyRealColumnsAreWritten)
{
    // The insert carries two fields that are not columns of prtopt, and they must be dropped
    // without causing an error.
    auto req = changeSet("prtopt", {"member_mid", "pogubn", "popcode"});
    auto f = prtoptKey("F1");
    f.push_back(field("potitle", text("real")));
    f.push_back(field("sname", text("joined from site"))); // not a column of prtopt
    f.push_back(field("calc_total", text("123")));        // calculated on the client
    addChange(req, RowChange::INSERT, {}, f);
    // sname is also in the original. The expected success shows that a field which is not a column
    // plays no part in locating the row.
    auto orig = prtoptKey("F1");
    orig.push_back(field("potitle", text("real")));
    orig.push_back(field("sname", text("joined from site")));
    addChange(req, RowChange::MODIFY, orig,
              {field("potitle", text("again")), field("sname", text("other"))});
    // A change of nothing but calculated fields changes nothing and is no error.
    addChange(req, RowChange::MODIFY, prtoptKey("F1"), {field("calc_total", text("1"))});
    pb::ApplyUpdatesResponse resp;
    ASSERT_TRUE(user->apply(req, &resp).ok());
    for (const auto &r : resp.results())
        EXPECT_TRUE(r.ok()) << r.error().message();
    // "again" shows that the real column of the modify was written, while sname was dropped.
    EXPECT_EQ(title("F1"), "again");
}

TEST_F(ChangeSet, TableAndKeysAreCheckedAgainstTheCatalog)
{
    // Each case breaks the check of the table name or of the key columns in a different way.
    struct Case
    {
        const char *table;
        std::vector<std::string> keys;
    } cases[] = {
        {"no_such_table", {"member_mid"}},
        {"prtopt; drop table site", {"member_mid"}},
        {"pg_settings", {"name"}},
        {"prtopt", {"member_mid", "no_such_key"}},
        {"prtopt", {}}, // a modify needs keys
    };
    // Each case sends the same valid prtopt modify, so only the table and the keys differ between
    // cases.
    for (const auto &c : cases) {
        auto req = changeSet(c.table, c.keys);
        addChange(req, RowChange::MODIFY, prtoptKey("X"), {field("potitle", text("x"))});
        pb::ApplyUpdatesResponse resp;
        grpc::Status st = user->apply(req, &resp);
        // An invalid table or key refuses the whole request with INVALID_ARGUMENT. errorOf reads
        // the error from the status, where the sqlstate is QX005, and results stays empty.
        EXPECT_EQ(st.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << c.table;
        EXPECT_EQ(errorOf(st).sqlstate(), "QX005") << c.table << ": " << st.error_message();
        EXPECT_EQ(resp.results_size(), 0);
    }
}

TEST_F(ChangeSet, OrdinaryUserCannotWriteAccounts)
{
    // An ordinary user tries to rename their own account row in puser.
    auto req = changeSet("puser", {"member_mid", "puid"});
    addChange(req, RowChange::MODIFY,
              {field("member_mid", text(kDemo)), field("puid", text("PARKJS"))},
              {field("puname", text("hijacked"))});
    pb::ApplyUpdatesResponse resp;
    // The call succeeds, but the row is refused with 42501, PostgreSQL's insufficient privilege.
    ASSERT_TRUE(user->apply(req, &resp).ok());
    ASSERT_EQ(resp.results_size(), 1);
    EXPECT_FALSE(resp.results(0).ok());
    EXPECT_EQ(resp.results(0).error().sqlstate(), "42501");
    // The name is read back through the superuser connection to show that nothing was written.
    EXPECT_EQ(servers->super()->scalar("select puname from puser where puid = 'PARKJS'"),
              "박준서");
}

TEST_F(ChangeSet, PasswordColumnsStoreAHashAndShowTheMask)
{
    auto db = servers->super();
    // A new user with a password, and a new password for an existing one.
    auto req = changeSet("puser", {"member_mid", "puid"});
    // The administrator inserts a new user with a plain-text password in pupw.
    addChange(req, RowChange::INSERT, {},
              {field("program_prgcode", text("61")), field("member_mid", text(kDemo)),
               field("puid", text("NEWBIE")), field("puname", text("신입")),
               field("pupw", text("Start#99")), field("pustate", text("1"))});
    // The original pupw holds the mask "********", which is what clients read back from that
    // column, and the new value is a plain-text password.
    addChange(req, RowChange::MODIFY,
              {field("member_mid", text(kDemo)), field("puid", text("HANJH")),
               field("pupw", text("********"))},
              {field("pupw", text("Changed#1"))});
    pb::ApplyUpdatesResponse resp;
    // Only the administrator client sends this request; the ordinary user was refused writes to
    // puser above.
    ASSERT_TRUE(admin->apply(req, &resp).ok());
    for (const auto &r : resp.results())
        ASSERT_TRUE(r.ok()) << r.error().message() << " " << r.error().detail();

    // After the write, pupw holds only the mask for both users, and the hashes are stored in
    // puser_secret.
    EXPECT_EQ(db->scalar("select pupw from puser where puid = 'NEWBIE'"), "********");
    EXPECT_EQ(db->scalar("select pupw from puser where puid = 'HANJH'"), "********");
    // verifyPassword compares the stored hash with the plain text that was sent.
    EXPECT_TRUE(qx::db::verifyPassword(
        db->scalar("select pupw_hash from puser_secret where puid = 'NEWBIE'"), "Start#99"));
    EXPECT_TRUE(qx::db::verifyPassword(
        db->scalar("select pupw_hash from puser_secret where puid = 'HANJH'"), "Changed#1"));

    // A fresh client logs in with each new password, and the old kUserPw no longer works for
    // HANJH.
    ServerClient login(servers->tenant->address());
    EXPECT_EQ(login.login(kDemo, kDemoPw, "NEWBIE", "Start#99").outcome(), LoginResponse::OK_USER);
    EXPECT_EQ(login.login(kDemo, kDemoPw, "HANJH", "Changed#1").outcome(), LoginResponse::OK_USER);
    EXPECT_EQ(login.login(kDemo, kDemoPw, "HANJH", kUserPw).outcome(),
              LoginResponse::WRONG_USER_PASSWORD);

    // Writing the mask back (an edit of another column of the row) keeps the password.
    auto keep = changeSet("puser", {"member_mid", "puid"});
    // The current values carry the mask in pupw next to a real edit of puname. The mask is not
    // stored as a password, so the next login with Changed#1 still succeeds.
    addChange(keep, RowChange::MODIFY,
              {field("member_mid", text(kDemo)), field("puid", text("HANJH")),
               field("puname", text("한지훈"))},
              {field("puname", text("한지훈2")), field("pupw", text("********"))});
    resp.Clear();
    ASSERT_TRUE(admin->apply(keep, &resp).ok());
    ASSERT_TRUE(resp.results(0).ok()) << resp.results(0).error().message();
    EXPECT_EQ(login.login(kDemo, kDemoPw, "HANJH", "Changed#1").outcome(), LoginResponse::OK_USER);

    // The administrator password is hashed in capitals: it keeps comparing without case.
    auto member = changeSet("member", {"mid"});
    // mmspw is the administrator password column of member, located by mid alone.
    addChange(member, RowChange::MODIFY, {field("mid", text(kDemo))},
              {field("mmspw", text("NewAdm1n"))});
    resp.Clear();
    ASSERT_TRUE(admin->apply(member, &resp).ok());
    ASSERT_TRUE(resp.results(0).ok()) << resp.results(0).error().message();
    // This column also reads back as the mask once written.
    EXPECT_EQ(db->scalar("select mmspw from member"), "********");
    // Logging in with the lowercase form succeeds, because the value is hashed in capitals.
    EXPECT_EQ(login.login(kDemo, kDemoPw, "ADMIN", "newadm1n").outcome(),
              LoginResponse::OK_ADMIN);
    // The member password did not change with it.
    EXPECT_EQ(login.login(kDemo, kDemoPw, "ADMIN", "NEWADM1N").outcome(),
              LoginResponse::OK_ADMIN);
}

} // namespace
