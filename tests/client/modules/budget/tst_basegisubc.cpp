// The work-type breakdown window offscreen against a real tenant server over a fresh copy of the
// demo member: a breakdown built from nothing, the checks and their messages, deletes refused
// while children exist, cascades and team transfers that go through whole or not at all, and a
// team transfer that moves exactly the old team's rows of that work type. Every message is
// answered by a script.
#include "ModuleShell.h"

#include "BudgetWindows.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "TfrmBaseGiSubC.h"
#include "TfrmGmDemExe.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

using qx::PromptScript;
using qx::data::RecordSet;
using qx::modules::TfrmBaseGiSubC;
using qx::test::ModuleShell;

namespace {

// Caption for most refused inputs; the code-format checks use a caption that names the level
// instead.
const QString kInputError = QStringLiteral("입력오류");

// Enters editing only from Browse. In Insert or Edit the value goes into the row already being
// edited, so several fields can be set in turn before a single post.
void setText(RecordSet *set, const char *field, const QString &value)
{
    if (set->state() == RecordSet::State::Browse)
        set->edit();
    set->fieldByName(QString::fromLatin1(field)).setAsString(value);
}

} // namespace

// QtTest runs these slots in declaration order on one shell, and cleanup() only logs out. Rows an
// earlier slot inserted, such as the S27900 breakdown or types 0309, 0398 and 0399, are still
// there for later slots. Most checks therefore compare against counts or hashes taken within the
// same slot.
class TestBaseGiSubC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void breakdownBuiltFromNothing();
    void rowChecksShowTheirMessages_data();
    void rowChecksShowTheirMessages();
    void savedCodeCannotBeChanged_data();
    void savedCodeCannotBeChanged();
    void levelWithChildrenIsNotDeleted_data();
    void levelWithChildrenIsNotDeleted();
    void level1DeleteTakesItsExecutionRowsAfterTheQuestion();
    void failingCascadeChangesNothing();
    void teamChangeMovesThatTeamsRowsOnly();
    void failingTeamTransferChangesNothing();
    void teamTransferRefusedAtItsLastStepChangesNothing();
    void teamTransferOverAConcurrentEditIsAConflict();
    void siteUserCannotDeleteBillingOfAClosedMonth();
    void siteUserGetsTheOwnSiteFixed();
    void siteUserCannotMoveBillingOfAClosedMonth();
    void readOnlyRightKeepsEverythingAsItIs();
    void eachLevelTakesItsRowsFromTheKeyboard();

private:
    TfrmBaseGiSubC *open(const QString &user = QStringLiteral("PARKJS"));
    TfrmBaseGiSubC *openOn(const QString &site);
    bool go(RecordSet *set, const char *field, const QString &code);
    int count(const std::string &sql) { return m_shell->count(sql); }
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestBaseGiSubC::initTestCase()
{
    // The shell is created once for the whole run. The site inserted below gives
    // breakdownBuiltFromNothing a site without any level-1 rows.
    m_shell = std::make_unique<ModuleShell>("basegisubc");
    qx::modules::registerBudgetWindows(qx::WindowRegistry::instance());
    // A site with no breakdown yet.
    m_shell->exec("insert into site (member_mid, scode, sname, seuse) values "
                  "('QVDEMO', 'S27900', '세종 신축공사', '0')");
}

void TestBaseGiSubC::cleanupTestCase()
{
    // Destroys the shell after the last test.
    m_shell.reset();
}

void TestBaseGiSubC::cleanup()
{
    m_shell->logout();
}

// Logs in as the given user and returns null when the menu does not yield this window type.
TfrmBaseGiSubC *TestBaseGiSubC::open(const QString &user)
{
    m_shell->login(user);
    return qobject_cast<TfrmBaseGiSubC *>(m_shell->openFromMenu(QStringLiteral("TfrmBaseGiSubC")));
}

TfrmBaseGiSubC *TestBaseGiSubC::openOn(const QString &site)
{
    // The site is set only when the window opened. The code selects the data; the name passed is a
    // generic display name.
    TfrmBaseGiSubC *w = open();
    if (w)
        w->setSite(site, QStringLiteral("현장"));
    return w;
}

bool TestBaseGiSubC::go(RecordSet *set, const char *field, const QString &code)
{
    // locate alone is not taken as proof of the landing row. The field is read back and must equal
    // the code exactly, so a test fails instead of acting on a different row.
    return set->locate(QString::fromLatin1(field), code) &&
           set->fieldByName(QString::fromLatin1(field)).asString() == code;
}

void TestBaseGiSubC::breakdownBuiltFromNothing()
{
    // For the new site, level 1 opens active and empty, while level 2 stays inactive until a
    // level-1 row exists to hang under.
    TfrmBaseGiSubC *w = openOn(QStringLiteral("S27900"));
    QVERIFY(w);
    QVERIFY(w->cdstGmSub1->isActive());
    QCOMPARE(w->cdstGmSub1->recordCount(), 0);
    QVERIFY(!w->cdstGmSub2->isActive());

    // Level 1: a lower-case code is stored in upper case.
    QVERIFY(w->insertRow(1));
    // The code is typed in lower case. The check below expects K1, stored as a level-1 row ('1')
    // with an empty parent code.
    setText(w->cdstGmSub1, "gsusucode", "k1");
    setText(w->cdstGmSub1, "gsusuname", "토공사");
    QVERIFY(w->postRow(1));
    QCOMPARE(count("select count(*) from gmsubconstup where member_mid = 'QVDEMO' and "
                   "gsuscode = 'S27900' and gsugubn = '1' and gsusucode = 'K1' and "
                   "gsusuname = '토공사' and gsusucodeup = ''"),
             1);
    // The saved level-1 row is a parent now: level 2 is open (empty) under it.
    QVERIFY(w->cdstGmSub2->isActive());
    QCOMPARE(w->cdstGmSub2->recordCount(), 0);

    // Level 2, then its team: a row that had none changes nothing in the ledgers.
    const int ledgers = count("select (select count(*) from gmbucon) + (select count(*) from "
                              "gmdemexe) + (select count(*) from gmbudem)");
    QVERIFY(w->insertRow(2));
    setText(w->cdstGmSub2, "gssucode", "K101");
    setText(w->cdstGmSub2, "gssuname", "터파기");
    setText(w->cdstGmSub2, "gsunit", "M3");
    // The type is saved without a team first. The second post below sets a team on a row that had
    // none, and the ledger total must not move: 120 rows before means 120 after.
    QVERIFY(w->postRow(2));
    setText(w->cdstGmSub2, "gslsucodeup", "T003");
    setText(w->cdstGmSub2, "gssunameup", "한솔조적");
    QVERIFY(w->postRow(2));
    // The level-2 row stores its level-1 parent K1 in gslsucode, next to its name, unit and team.
    QCOMPARE(scalar("select gslsucode || '|' || gssuname || '|' || gsunit || '|' || gslsucodeup "
                    "|| '|' || gssunameup from gmsubconst where member_mid = 'QVDEMO' and "
                    "gsscode = 'S27900' and gssucode = 'K101'"),
             std::string("K1|터파기|M3|T003|한솔조적"));
    QCOMPARE(count("select (select count(*) from gmbucon) + (select count(*) from gmdemexe) + "
                   "(select count(*) from gmbudem)"),
             ledgers);

    // Level 3 under the level-2 code.
    QVERIFY(w->cdstGmSub3->isActive());
    // Level 3 goes into the same table as level 1. It is told apart by gsugubn '3' and linked
    // through gsusucodeup to the level-2 code K101.
    QVERIFY(w->insertRow(3));
    setText(w->cdstGmSub3, "gsusucode", "K10101");
    setText(w->cdstGmSub3, "gsusuname", "기초 터파기");
    QVERIFY(w->postRow(3));
    QCOMPARE(count("select count(*) from gmsubconstup where member_mid = 'QVDEMO' and "
                   "gsuscode = 'S27900' and gsugubn = '3' and gsusucode = 'K10101' and "
                   "gsusucodeup = 'K101'"),
             1);

    // Read again from the server, the three levels come back linked.
    w->setSite(QStringLiteral("S27900"), QStringLiteral("세종 신축공사"));
    // After reloading the site, each level shows the one row added, with level 3 following the
    // current level-2 row.
    QCOMPARE(w->cdstGmSub1->recordCount(), 1);
    QCOMPARE(w->cdstGmSub2->recordCount(), 1);
    QCOMPARE(w->cdstGmSub3->recordCount(), 1);
    QCOMPARE(w->cdstGmSub3->fieldByName("gsusucode").asString(), QStringLiteral("K10101"));
    // Closing succeeds because every post has reached the server.
    QVERIFY(ModuleShell::closeWindow(w));
}

void TestBaseGiSubC::rowChecksShowTheirMessages_data()
{
    // Four cases per level, twelve in all. A code with a blank or in Hangul gets the shared format
    // message under a caption naming the level, e.g. "2단계 입력오류" for level 2. A missing code or a
    // name of only blanks gets a message naming the level under kInputError.
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    const QString format = TfrmBaseGiSubC::kCodeFormat;
    for (int level = 1; level <= 3; ++level) {
        const QString n = QString::number(level);
        QTest::addRow("level %d code with a blank", level)
            << level << "A 1"
            << "이름" << format << n + "단계 입력오류";
        QTest::addRow("level %d code in Hangul", level) << level << "가01"
                                                        << "이름" << format << n + "단계 입력오류";
        QTest::addRow("level %d without code", level)
            << level << ""
            << "이름" << n + "단계_공종코드를 입력해 주세요" << kInputError;
        QTest::addRow("level %d blank name", level)
            << level << "Z9"
            << "  " << n + "단계_공종명을 입력해 주세요." << kInputError;
    }
}

void TestBaseGiSubC::rowChecksShowTheirMessages()
{
    QFETCH(int, level);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, caption);

    // Positioning on 03 and 0301 opens levels 2 and 3 under existing parents, so a new row has
    // somewhere to go at every level.
    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0301"));
    RecordSet *set = level == 1 ? w->cdstGmSub1 : level == 2 ? w->cdstGmSub2 : w->cdstGmSub3;
    const int before = set->recordCount();
    QVERIFY(w->insertRow(level));
    // Level 2 names its fields gssu*, while levels 1 and 3 share gsusu*.
    setText(set, level == 2 ? "gssucode" : "gsusucode", code);
    setText(set, level == 2 ? "gssuname" : "gsusuname", name);
    {
        PromptScript prompts;
        prompts.expectMessage(message, qx::Prompter::Ok, caption);
        // The post must fail after exactly the scripted message, answered as scripted.
        QVERIFY(!w->postRow(level));
    }
    // The row stays in editing, nothing reached the server.
    QCOMPARE(set->state(), RecordSet::State::Insert);
    qx::RecordSetGrid *grid = level == 1 ? w->dgrdsub1 : level == 2 ? w->dgrdsub2 : w->dgrdsub3;
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(set->recordCount(), before);
    // Neither breakdown table holds Z9 or A 1 afterwards.
    QCOMPARE(count("select count(*) from gmsubconstup where gsusucode in ('Z9', 'A 1')") +
                 count("select count(*) from gmsubconst where gssucode in ('Z9', 'A 1')"),
             0);
}

void TestBaseGiSubC::savedCodeCannotBeChanged_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("refused");
    // Saved codes of levels 1 and 2 are refused for editing; a level-1 name is not.
    QTest::addRow("level 1 code") << 1 << "gsusucode" << true;
    QTest::addRow("level 2 code") << 2 << "gssucode" << true;
    QTest::addRow("level 1 name") << 1 << "gsusuname" << false;
    // Level 3 has no such guard.
    QTest::addRow("level 3 code") << 3 << "gsusucode" << false;
}

void TestBaseGiSubC::savedCodeCannotBeChanged()
{
    QFETCH(int, level);
    QFETCH(QString, field);
    QFETCH(bool, refused);

    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0301"));
    qx::RecordSetGrid *grid = level == 1 ? w->dgrdsub1 : level == 2 ? w->dgrdsub2 : w->dgrdsub3;
    // Selects row 0 of the chosen grid at the field's column. When the edit is refused, opening
    // the editor shows kCodeChange and the cell stays closed; otherwise the editor opens.
    const QModelIndex index = grid->model()->index(0, grid->modelColumnOf(field));
    grid->setCurrentIndex(index);
    {
        PromptScript prompts;
        if (refused)
            prompts.expectMessage(TfrmBaseGiSubC::kCodeChange, qx::Prompter::Ok, kInputError);
        grid->edit(index);
    }
    QCOMPARE(grid->isEditingCell(), !refused);
}

void TestBaseGiSubC::levelWithChildrenIsNotDeleted_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    // 03 has level-2 types under it and 0301 has level-3 types, so both deletes meet the children
    // check.
    QTest::addRow("level 1 with level-2 types") << 1 << TfrmBaseGiSubC::kHasLevel2;
    QTest::addRow("level 2 with level-3 types") << 2 << TfrmBaseGiSubC::kHasLevel3;
}

void TestBaseGiSubC::levelWithChildrenIsNotDeleted()
{
    QFETCH(int, level);
    QFETCH(QString, message);
    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0301"));
    // The rows of both breakdown tables and the execution ledger, summed, must be the same after
    // the refused delete.
    const int before = count("select count(*) from gmsubconstup") +
                       count("select count(*) from gmsubconst") +
                       count("select count(*) from gmdemexe");
    {
        PromptScript prompts;
        prompts.expectMessage(message, qx::Prompter::Ok, QStringLiteral("삭제오류"));
        QVERIFY(!w->deleteRow(level));
    }
    QCOMPARE(count("select count(*) from gmsubconstup") + count("select count(*) from gmsubconst") +
                 count("select count(*) from gmdemexe"),
             before);
    // The refused row is still current: 03 on level 1, 0301 on level 2.
    QCOMPARE(level == 1 ? w->cdstGmSub1->fieldByName("gsusucode").asString()
                        : w->cdstGmSub2->fieldByName("gssucode").asString(),
             level == 1 ? QStringLiteral("03") : QStringLiteral("0301"));
}

void TestBaseGiSubC::level1DeleteTakesItsExecutionRowsAfterTheQuestion()
{
    // A new level-1 type 91 without level-2 children and with one execution row on it. Only the
    // question now stands between deleteRow and the cascade.
    m_shell->exec("insert into gmsubconstup (member_mid, gsuscode, gsugubn, gsusucode, gsusuname) "
                  "values ('QVDEMO', 'S25101', '1', '91', '가설공사')");
    m_shell->exec("insert into gmdemexe (member_mid, descode, decode, desucode1, desucode2, "
                  "desucode3, deqty) values ('QVDEMO', 'S25101', '', '91', '#', '#', 1)");
    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "91"));
    {
        PromptScript prompts;
        // Answering No deletes nothing and deleteRow returns false, so the execution row is still
        // counted once.
        prompts.expectMessage(TfrmBaseGiSubC::kAskDelete1, qx::Prompter::No,
                              QStringLiteral("1단계삭제"));
        QVERIFY(!w->deleteRow(1));
    }
    QCOMPARE(count("select count(*) from gmdemexe where descode = 'S25101' and desucode1 = '91'"),
             1);
    {
        PromptScript prompts;
        // Answering Yes removes the execution row and the type, both on the server and in the
        // record set.
        prompts.expectMessage(TfrmBaseGiSubC::kAskDelete1, qx::Prompter::Yes,
                              QStringLiteral("1단계삭제"));
        QVERIFY(w->deleteRow(1));
    }
    QCOMPARE(count("select count(*) from gmdemexe where descode = 'S25101' and desucode1 = '91'"),
             0);
    QCOMPARE(count("select count(*) from gmsubconstup where gsuscode = 'S25101' and "
                   "gsusucode = '91'"),
             0);
    QVERIFY(!go(w->cdstGmSub1, "gsusucode", "91"));
    // Nothing is left waiting to be sent: the window closes without a message.
    QVERIFY(ModuleShell::closeWindow(w));
}

void TestBaseGiSubC::failingCascadeChangesNothing()
{
    // A level-2 type with rows in all three ledgers, whose billing cannot be deleted.
    m_shell->exec("insert into gmsubconst (member_mid, gsscode, gslsucode, gssucode, gssuname) "
                  "values ('QVDEMO', 'S25101', '03', '0309', '보강공사')");
    m_shell->exec("insert into gmdemexe (member_mid, descode, decode, desucode1, desucode2, "
                  "desucode3) values ('QVDEMO', 'S25101', 'T006', '03', '0309', '#')");
    m_shell->exec("insert into gmbucon (member_mid, bcscode, bccode, bcsucode1, bcsucode2, "
                  "bcsucode3) values ('QVDEMO', 'S25101', 'T006', '03', '0309', '#')");
    m_shell->exec("insert into gmbudem (member_mid, bdscode, bddate, bdccode, bdsucode1, "
                  "bdsucode2, bdsucode3) values ('QVDEMO', 'S25101', '20260401', 'T006', '03', "
                  "'0309', '#')");
    // A trigger that raises on deleting billing of 0309 makes the cascade fail at its billing
    // step. The when clause lets every other delete on gmbudem through.
    m_shell->exec("create function qx_test_keep_billing() returns trigger language plpgsql as $$ "
                  "begin raise exception 'billing is kept'; end $$");
    m_shell->exec("create trigger qx_test_keep_billing before delete on gmbudem for each row "
                  "when (old.bdsucode2 = '0309') execute function qx_test_keep_billing()");

    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0309"));
    // One row each was inserted for 0309 in execution, contract, billing and breakdown, so a count
    // of 4 means every one of them is there.
    const std::string ledgers = "select (select count(*) from gmdemexe where desucode2 = '0309') "
                                "+ (select count(*) from gmbucon where bcsucode2 = '0309') + "
                                "(select count(*) from gmbudem where bdsucode2 = '0309') + "
                                "(select count(*) from gmsubconst where gssucode = '0309')";
    {
        PromptScript prompts;
        // Answer Yes to the question, then accept the error message. Its text is checked after
        // deleteRow through messageTexts: it must start with kDelete2Failed and carry the
        // trigger's text.
        prompts.expectMessage(TfrmBaseGiSubC::kAskDelete2, qx::Prompter::Yes,
                              QStringLiteral("2단계삭제"));
        prompts.expectMessage({}, qx::Prompter::Ok);
        QVERIFY(!w->deleteRow(2));
        const QStringList texts = prompts.messageTexts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.at(1).startsWith(TfrmBaseGiSubC::kDelete2Failed), qPrintable(texts.at(1)));
        QVERIFY2(texts.at(1).contains(QStringLiteral("billing is kept")), qPrintable(texts.at(1)));
    }
    // The execution and contract rows deleted before the failure are back, and so is the type.
    QCOMPARE(count(ledgers), 4);
    // The type is still current with no change waiting, so the failed delete changed neither the
    // server nor the record set.
    QCOMPARE(w->cdstGmSub2->fieldByName("gssucode").asString(), QStringLiteral("0309"));
    QCOMPARE(w->cdstGmSub2->changeCount(), 0);
    // Dropping the trigger here lets later deletes on gmbudem go through.
    m_shell->exec("drop trigger qx_test_keep_billing on gmbudem");
}

void TestBaseGiSubC::teamChangeMovesThatTeamsRowsOnly()
{
    // Everything but the old team's rows of 03/0301 must stay as it is.
    const std::string others =
        "select md5(string_agg(t, ',' order by t)) from ("
        " select concat_ws('|', bcscode, bccode, bcsucode1, bcsucode2, bcsucode3, bcqty, bckumk) t "
        "  from gmbucon where not (bcscode = 'S25101' and bcsucode1 = '03' and bcsucode2 = '0301')"
        " union all select concat_ws('|', descode, decode, desucode1, desucode2, desucode3, deqty) "
        "  from gmdemexe where not (descode = 'S25101' and desucode1 = '03' and desucode2 = '0301')"
        " union all select concat_ws('|', bdscode, bddate, bdccode, bdsucode1, bdsucode2, "
        "  bdsucode3, bdqty, bdkumk) from gmbudem where not (bdscode = 'S25101' and "
        "  bdsucode1 = '03' and bdsucode2 = '0301')) a";
    const std::string othersBefore = scalar(others);
    // Baselines taken before the transfer: T001's contracts, its billing from the base month on
    // and before it, and its execution count.
    const std::string oldContracts =
        scalar("select string_agg(concat_ws('|', bcsucode3, bcqty, bcupr, bckumk), ',' order by "
               "bcsucode3) from gmbucon where bcscode = 'S25101' and bccode = 'T001' and "
               "bcsucode1 = '03' and bcsucode2 = '0301'");
    const std::string oldBillingFromApril =
        scalar("select string_agg(concat_ws('|', bddate, bdsucode3, bdqty, bdkumk), ',' order by "
               "bddate, bdsucode3) from gmbudem where bdscode = 'S25101' and bdccode = 'T001' "
               "and bdsucode1 = '03' and bdsucode2 = '0301' and bddate >= '20260401'");
    const std::string oldBillingBefore =
        scalar("select string_agg(concat_ws('|', bddate, bdsucode3, bdqty, bdkumk), ',' order by "
               "bddate, bdsucode3) from gmbudem where bdscode = 'S25101' and bdccode = 'T001' "
               "and bdsucode1 = '03' and bdsucode2 = '0301' and bddate < '20260401'");
    const int execution = count("select count(*) from gmdemexe where descode = 'S25101' and "
                                "decode = 'T001' and desucode1 = '03' and desucode2 = '0301'");
    // Each baseline must be non-empty; otherwise the equality checks below could pass on empty
    // results.
    QVERIFY(!oldContracts.empty() && !oldBillingFromApril.empty() && execution > 0);

    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    // The base month is April 2026. Billing from 20260401 on is moved, and earlier billing stays
    // where it is.
    w->spedYYf->setValue(2026);
    w->spedMMf->setValue(4);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    // A team lookup opened on another row and given up: the old team of the row saved below
    // is still its own.
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0302"));
    {
        PromptScript prompts;
        // The lookup dialog is answered by rejecting it.
        prompts.expectDialog({}, [](QDialog &) { return int(QDialog::Rejected); });
        // Makes the team column of the current row the current cell, which the double-click on
        // level 2 opens the lookup for.
        w->dgrdsub2->setCurrentIndex(w->dgrdsub2->model()->index(
            w->cdstGmSub2->currentRow(), w->dgrdsub2->modelColumnOf("gslsucodeup")));
        w->gridDoubleClick(2);
    }
    // The transfer is made on 0301, a different row from the one where the lookup was given up.
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0301"));
    setText(w->cdstGmSub2, "gslsucodeup", "T004");
    setText(w->cdstGmSub2, "gssunameup", "동방미장");
    {
        PromptScript prompts;
        // Saving a new team on a row that already had one shows the transfer notice for the base
        // month, then posts.
        prompts.expectMessage(TfrmBaseGiSubC::transferNotice(2026, 4), qx::Prompter::Ok);
        QVERIFY(w->postRow(2));
    }
    // Nothing is waiting to be sent after the post.
    QCOMPARE(w->cdstGmSub2->changeCount(), 0);
    QCOMPARE(scalar("select gslsucodeup || '|' || gssunameup from gmsubconst where gsscode = "
                    "'S25101' and gslsucode = '03' and gssucode = '0301'"),
             std::string("T004|동방미장"));
    // Contracts copied, the old team's kept.
    QCOMPARE(scalar("select string_agg(concat_ws('|', bcsucode3, bcqty, bcupr, bckumk), ',' "
                    "order by bcsucode3) from gmbucon where bcscode = 'S25101' and bccode = "
                    "'T004' and bcsucode1 = '03' and bcsucode2 = '0301'"),
             oldContracts);
    // The old team keeps an identical set of contracts.
    QCOMPARE(scalar("select string_agg(concat_ws('|', bcsucode3, bcqty, bcupr, bckumk), ',' "
                    "order by bcsucode3) from gmbucon where bcscode = 'S25101' and bccode = "
                    "'T001' and bcsucode1 = '03' and bcsucode2 = '0301'"),
             oldContracts);
    // Execution moved.
    QCOMPARE(count("select count(*) from gmdemexe where descode = 'S25101' and decode = 'T004' "
                   "and desucode1 = '03' and desucode2 = '0301'"),
             execution);
    QCOMPARE(count("select count(*) from gmdemexe where descode = 'S25101' and decode = 'T001' "
                   "and desucode1 = '03' and desucode2 = '0301'"),
             0);
    // Billing from the base month copied to the new team and zeroed for the old one; the
    // months before stay.
    QCOMPARE(scalar("select string_agg(concat_ws('|', bddate, bdsucode3, bdqty, bdkumk), ',' "
                    "order by bddate, bdsucode3) from gmbudem where bdscode = 'S25101' and "
                    "bdccode = 'T004' and bdsucode1 = '03' and bdsucode2 = '0301'"),
             oldBillingFromApril);
    // From the base month on, the old team's billing rows remain but none has a non-zero quantity
    // or amount.
    QCOMPARE(count("select count(*) from gmbudem where bdscode = 'S25101' and bdccode = 'T001' "
                   "and bdsucode1 = '03' and bdsucode2 = '0301' and bddate >= '20260401' and "
                   "(bdqty <> 0 or bdkumk <> 0)"),
             0);
    QCOMPARE(scalar("select string_agg(concat_ws('|', bddate, bdsucode3, bdqty, bdkumk), ',' "
                    "order by bddate, bdsucode3) from gmbudem where bdscode = 'S25101' and "
                    "bdccode = 'T001' and bdsucode1 = '03' and bdsucode2 = '0301' and "
                    "bddate < '20260401'"),
             oldBillingBefore);
    // Everything outside 03/0301 hashes the same as at the start.
    QCOMPARE(scalar(others), othersBefore);

    // A reset takes the team off the row. Contracts and billing stay with the team that has
    // them; the execution lines follow the row, amounts and all, so that the overall
    // execution, which keys its lines by the breakdown's team, keeps them.
    m_shell->exec("update gmdemexe set deqty = 3, deupr = 1000, dekumk = 4321, debkumk = 1234 "
                  "where descode = 'S25101' and decode = 'T004' and desucode1 = '03' and "
                  "desucode2 = '0301'");
    // Hash of contracts and billing over every site. Execution is left out because the reset
    // rewrites its team code.
    const std::string ledgers = "select md5(string_agg(t, ',' order by t)) from (select "
                                "concat_ws('|', bcscode, bccode, bcsucode1, bcsucode2, bcsucode3, "
                                "bcqty) t from gmbucon union all select concat_ws('|', bdscode, "
                                "bddate, bdccode, bdsucode2, bdsucode3, bdqty) from gmbudem) a";
    const std::string lines =
        "select string_agg(concat_ws('|', desucode3, deqty, deupr, dekumk, debkumk), ',' order by "
        "desucode3) from gmdemexe where descode = 'S25101' and desucode1 = '03' and desucode2 = "
        "'0301'";
    const std::string ledgersBefore = scalar(ledgers);
    const std::string linesBefore = scalar(lines);
    w->resetTeam();
    // The reset leaves the team code and name null or empty on the server.
    QCOMPARE(scalar("select coalesce(gslsucodeup, '') || '|' || coalesce(gssunameup, '') from "
                    "gmsubconst where gsscode = 'S25101' and gslsucode = '03' and gssucode = "
                    "'0301'"),
             std::string("|"));
    QCOMPARE(scalar(ledgers), ledgersBefore);
    // Every execution row of 0301 now has an empty team code, and there are as many as before.
    QCOMPARE(count("select count(*) from gmdemexe where descode = 'S25101' and "
                   "coalesce(decode, '') = '' and desucode1 = '03' and desucode2 = '0301'"),
             execution);
    QCOMPARE(scalar(lines), linesBefore);
    // The overall execution reads the site: nothing is lost.
    {
        // Opening the overall execution on the site, with its record set active, must leave those
        // lines as they were.
        auto *exe = qobject_cast<qx::modules::TfrmGmDemExe *>(
            m_shell->openFromMenu(QStringLiteral("TfrmGmDemExe")));
        QVERIFY(exe);
        exe->site->setSite(QStringLiteral("S25101"), QStringLiteral("현장"));
        QVERIFY(exe->cdsGmDemExe->isActive());
        QCOMPARE(scalar(lines), linesBefore);
        exe->close();
    }
    // A team chosen later takes the lines along; with no team before, there is no other
    // team's work to hand over and nothing is asked.
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0301"));
    // Sets a team on a row that has none.
    setText(w->cdstGmSub2, "gslsucodeup", "T005");
    setText(w->cdstGmSub2, "gssunameup", "신영방수(주)");
    {
        PromptScript prompts;
        // No message is scripted: with no earlier team there is nothing to announce.
        QVERIFY(w->postRow(2));
    }
    // The execution rows follow to T005 with their amounts, while contracts and billing stay
    // untouched.
    QCOMPARE(count("select count(*) from gmdemexe where descode = 'S25101' and decode = 'T005' "
                   "and desucode1 = '03' and desucode2 = '0301'"),
             execution);
    QCOMPARE(scalar(lines), linesBefore);
    QCOMPARE(scalar(ledgers), ledgersBefore);
}

void TestBaseGiSubC::teamTransferOverAConcurrentEditIsAConflict()
{
    // Hash of contracts, execution and billing over every site.
    const std::string all = "select md5(string_agg(t, ',' order by t)) from (select "
                            "concat_ws('|', bcscode, bccode, bcsucode1, bcsucode2, bcsucode3, "
                            "bcqty) t from gmbucon union all select concat_ws('|', descode, "
                            "decode, desucode1, desucode2, desucode3, deqty) from gmdemexe union "
                            "all select concat_ws('|', bdscode, bddate, bdccode, bdsucode2, "
                            "bdsucode3, bdqty, bdkumk) from gmbudem) a";
    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    w->spedYYf->setValue(2026);
    w->spedMMf->setValue(4);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0302"));
    // The stored team, read before another session renames the row. The window still holds the old
    // name for it.
    const std::string team = scalar("select gslsucodeup from gmsubconst where gsscode = 'S25101' "
                                    "and gslsucode = '03' and gssucode = '0302'");
    QVERIFY(!team.empty());
    // Someone else renames the work type while this user picks another team for it.
    m_shell->exec("update gmsubconst set gssuname = '다른 사용자의 이름' where gsscode = 'S25101' "
                  "and gslsucode = '03' and gssucode = '0302'");
    // before is taken after the rename, so only this window's own writes could change it.
    const std::string before = scalar(all);
    setText(w->cdstGmSub2, "gslsucodeup", "T006");
    setText(w->cdstGmSub2, "gssunameup", "세림도장");
    {
        PromptScript prompts;
        // The notice is shown, then the save fails with a message starting with
        // kRowChangedMeanwhile under "저장오류", answered No.
        prompts.expectMessage(TfrmBaseGiSubC::transferNotice(2026, 4), qx::Prompter::Ok);
        prompts.expectMessage({}, qx::Prompter::No, QStringLiteral("저장오류"));
        QVERIFY(!w->postRow(2));
        QVERIFY(prompts.messageTexts().last().startsWith(TfrmBaseGiSubC::kRowChangedMeanwhile));
    }
    // Nothing was written: neither the row over the other user's edit, nor any ledger.
    QCOMPARE(scalar("select gssuname || '|' || gslsucodeup from gmsubconst where gsscode = "
                    "'S25101' and gslsucode = '03' and gssucode = '0302'"),
             "다른 사용자의 이름|" + team);
    QCOMPARE(scalar(all), before);
    // The row stays in Edit with the chosen team, and Escape gives it up.
    QCOMPARE(w->cdstGmSub2->state(), RecordSet::State::Edit);
    QTest::keyClick(w->dgrdsub2, Qt::Key_Escape);
}

void TestBaseGiSubC::siteUserCannotDeleteBillingOfAClosedMonth()
{
    // A level-2 type without children and a level-3 type, each with billing in a closed month.
    m_shell->exec("insert into gmsubconst (member_mid, gsscode, gslsucode, gssucode, gssuname) "
                  "values ('QVDEMO', 'S25101', '03', '0398', '마감 확인 세부')");
    m_shell->exec("insert into gmsubconstup (member_mid, gsuscode, gsugubn, gsusucode, gsusuname, "
                  "gsusucodeup) values ('QVDEMO', 'S25101', '3', 'Q398', '마감 확인 상세', '0398')");
    m_shell->exec("insert into gmsubconst (member_mid, gsscode, gslsucode, gssucode, gssuname) "
                  "values ('QVDEMO', 'S25101', '03', '0399', '마감 확인 세부2')");
    // One billing row per type in December 2026, on team T002.
    m_shell->exec("insert into gmbudem (member_mid, bdscode, bddate, bdccode, bdsucode1, "
                  "bdsucode2, bdsucode3, bdqty, bdkumk) values "
                  "('QVDEMO', 'S25101', '20261201', 'T002', '03', '0398', 'Q398', 1, 100), "
                  "('QVDEMO', 'S25101', '20261201', 'T002', '03', '0399', '#', 2, 200)");
    // Closes December 2026 billing for the site. The upsert also covers a row that is already
    // there.
    m_shell->exec("insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values "
                  "('QVDEMO', 'S25101', 'GMBUDEM', '202612', '1') on conflict (member_mid, scode, "
                  "menucode, yyyymm) do update set flag = '1'");
    const std::string billing = "select count(*) from gmbudem where bdscode = 'S25101' and "
                                "bdsucode2 in ('0398', '0399')";
    // Opened for a site user without openOn. The window sets that user's own site itself, as
    // siteUserGetsTheOwnSiteFixed checks.
    TfrmBaseGiSubC *w = open(QStringLiteral("LEESH"));
    QVERIFY(w);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0398"));
    QVERIFY(go(w->cdstGmSub3, "gsusucode", "Q398"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseGiSubC::kDeleteClosedMonth, qx::Prompter::Ok,
                              QStringLiteral("삭제오류"));
        // Q398 has billing in the closed month, so the delete is refused with kDeleteClosedMonth.
        QVERIFY(!w->deleteRow(3));
    }
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0399"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseGiSubC::kDeleteClosedMonth, qx::Prompter::Ok,
                              QStringLiteral("삭제오류"));
        // 0399 has no children, so the closed month is also what refuses this delete.
        QVERIFY(!w->deleteRow(2));
    }
    // Both billing rows, both types and the level-3 row remain.
    QCOMPARE(count(billing), 2);
    QCOMPARE(count("select count(*) from gmsubconst where gsscode = 'S25101' and gssucode in "
                   "('0398', '0399')"),
             2);
    QCOMPARE(count("select count(*) from gmsubconstup where gsuscode = 'S25101' and gsusucode = "
                   "'Q398'"),
             1);
    // Reopens December so later slots do not meet a closed month.
    m_shell->exec("update sitemagam set flag = '0' where scode = 'S25101' and menucode = "
                  "'GMBUDEM' and yyyymm = '202612'");
}

void TestBaseGiSubC::failingTeamTransferChangesNothing()
{
    // The new team already has an execution line of this work type: moving the old team's
    // line onto it breaks the key, after the contracts were already copied.
    m_shell->exec("insert into gmdemexe (member_mid, descode, decode, desucode1, desucode2, "
                  "desucode3, deqty) select member_mid, descode, 'T006', desucode1, desucode2, "
                  "desucode3, 7 from gmdemexe where descode = 'S25101' and decode = 'T001' and "
                  "desucode1 = '03' and desucode2 = '0303'");
    const std::string all = "select md5(string_agg(t, ',' order by t)) from (select "
                            "concat_ws('|', bcscode, bccode, bcsucode1, bcsucode2, bcsucode3, "
                            "bcqty) t from gmbucon union all select concat_ws('|', descode, "
                            "decode, desucode1, desucode2, desucode3, deqty) from gmdemexe union "
                            "all select concat_ws('|', bdscode, bddate, bdccode, bdsucode2, "
                            "bdsucode3, bdqty, bdkumk) from gmbudem) a";
    // before already includes the copies just inserted.
    const std::string before = scalar(all);
    QVERIFY(count("select count(*) from gmdemexe where descode = 'S25101' and decode = 'T001' "
                  "and desucode2 = '0303'") > 0);

    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    w->spedYYf->setValue(2026);
    w->spedMMf->setValue(4);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0303"));
    setText(w->cdstGmSub2, "gslsucodeup", "T006");
    setText(w->cdstGmSub2, "gssunameup", "세림도장");
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseGiSubC::transferNotice(2026, 4), qx::Prompter::Ok);
        prompts.expectMessage({}, qx::Prompter::Ok, kInputError);
        // The notice comes first, then the failure under kInputError. The hash equal to before
        // shows that the contracts copied ahead of the failure were undone as well.
        QVERIFY(!w->postRow(2));
        QVERIFY(prompts.messageTexts().last().startsWith(TfrmBaseGiSubC::kTransferFailed));
    }
    QCOMPARE(scalar(all), before);
    // The server row keeps T001.
    QCOMPARE(scalar("select gslsucodeup from gmsubconst where gsscode = 'S25101' and gssucode = "
                    "'0303'"),
             std::string("T001"));
    // The row is still in editing with what the user chose; giving it up restores the team.
    QCOMPARE(w->cdstGmSub2->state(), RecordSet::State::Edit);
    QTest::keyClick(w->dgrdsub2, Qt::Key_Escape);
    // Escape brings the record set back to T001.
    QCOMPARE(w->cdstGmSub2->fieldByName("gslsucodeup").asString(), QStringLiteral("T001"));
}

// The transfer once more, refused by another cause and at its very last step (the level-2 row
// itself), after every ledger statement has run: only one transaction leaves them all as they
// were.
void TestBaseGiSubC::teamTransferRefusedAtItsLastStepChangesNothing()
{
    // Unlike the other hashes, this one includes contract amounts.
    const std::string ledgers = "select md5(string_agg(t, ',' order by t)) from (select "
                                "concat_ws('|', bcscode, bccode, bcsucode1, bcsucode2, bcsucode3, "
                                "bcqty, bckumk) t from gmbucon union all select concat_ws('|', "
                                "descode, decode, desucode1, desucode2, desucode3, deqty) from "
                                "gmdemexe union all select concat_ws('|', bdscode, bddate, bdccode, "
                                "bdsucode2, bdsucode3, bdqty, bdkumk) from gmbudem) a";
    // The ledger statements have work to do: the old team's execution on this work type.
    QVERIFY(count("select count(*) from gmdemexe where descode = 'S25101' and decode = 'T004' "
                  "and desucode1 = '06' and desucode2 = '0602'") > 0);
    // The trigger raises only on an update of gmsubconst that sets team T007, which is the level-2
    // row itself.
    m_shell->exec("create function test_refuse_row() returns trigger language plpgsql as $$ "
                  "begin raise exception 'refused for the test'; end $$");
    m_shell->exec("create trigger test_refuse_row before update on gmsubconst for each row "
                  "when (new.gslsucodeup = 'T007') execute function test_refuse_row()");
    // The guard drops the trigger and its function on every exit from the slot, including a failed
    // check.
    const auto dropTrigger = qScopeGuard([this] {
        m_shell->exec("drop trigger test_refuse_row on gmsubconst");
        m_shell->exec("drop function test_refuse_row()");
    });
    const std::string before = scalar(ledgers);

    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    w->spedYYf->setValue(2026);
    w->spedMMf->setValue(4);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "06"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0602"));
    setText(w->cdstGmSub2, "gslsucodeup", "T007");
    setText(w->cdstGmSub2, "gssunameup", "태광설비(주)");
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseGiSubC::transferNotice(2026, 4), qx::Prompter::Ok);
        prompts.expectMessage({}, qx::Prompter::Ok, kInputError);
        QVERIFY(!w->postRow(2));
        const QString said = prompts.messageTexts().last();
        // The message must start with kTransferFailed and carry the trigger's text.
        QVERIFY2(said.startsWith(TfrmBaseGiSubC::kTransferFailed) &&
                     said.contains(QStringLiteral("refused for the test")),
                 qPrintable(said));
    }
    // The ledgers hash as before, no execution row reached T007, and the server row keeps T004.
    QCOMPARE(scalar(ledgers), before);
    QCOMPARE(count("select count(*) from gmdemexe where descode = 'S25101' and decode = 'T007' "
                   "and desucode2 = '0602'"),
             0);
    QCOMPARE(scalar("select gslsucodeup from gmsubconst where gsscode = 'S25101' and gssucode = "
                    "'0602'"),
             std::string("T004"));
    QTest::keyClick(w->dgrdsub2, Qt::Key_Escape);
    QCOMPARE(w->cdstGmSub2->fieldByName("gslsucodeup").asString(), QStringLiteral("T004"));
}

void TestBaseGiSubC::siteUserGetsTheOwnSiteFixed()
{
    // For this site user the window opens on S25101 with the site selector disabled and level 1
    // already loaded, without any setSite call.
    TfrmBaseGiSubC *w = open(QStringLiteral("LEESH"));
    QVERIFY(w);
    QCOMPARE(w->siteCode(), QStringLiteral("S25101"));
    QVERIFY(!w->site->sbSite->isEnabled());
    QVERIFY(w->cdstGmSub1->isActive());
    // The grid's count matches the site's level-1 rows on the server.
    QCOMPARE(
        w->cdstGmSub1->recordCount(),
        count("select count(*) from gmsubconstup where gsuscode = 'S25101' and gsugubn = '1'"));
}

void TestBaseGiSubC::siteUserCannotMoveBillingOfAClosedMonth()
{
    // Billing of the old team a month after the (open) base month, and that month closed.
    m_shell->exec("insert into gmbudem (member_mid, bdscode, bddate, bdccode, bdsucode1, "
                  "bdsucode2, bdsucode3, bdqty, bdkumk) values ('QVDEMO', 'S25101', '20261101', "
                  "'T002', '03', '0302', '#', 3, 300) on conflict do nothing");
    // Closes November billing for the site.
    m_shell->exec("insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values "
                  "('QVDEMO', 'S25101', 'GMBUDEM', '202611', '1') on conflict (member_mid, scode, "
                  "menucode, yyyymm) do update set flag = '1'");
    const std::string all = "select md5(string_agg(t, ',' order by t)) from (select "
                            "concat_ws('|', bcscode, bccode, bcsucode1, bcsucode2, bcsucode3, "
                            "bcqty) t from gmbucon union all select concat_ws('|', descode, "
                            "decode, desucode1, desucode2, desucode3, deqty) from gmdemexe union "
                            "all select concat_ws('|', bdscode, bddate, bdccode, bdsucode2, "
                            "bdsucode3, bdqty, bdkumk) from gmbudem) a";
    const std::string before = scalar(all);

    TfrmBaseGiSubC *w = open(QStringLiteral("LEESH"));
    QVERIFY(w);
    // With October as the base month, the transfer would move November's billing, and November is
    // closed.
    w->spedYYf->setValue(2026);
    w->spedMMf->setValue(10);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0302"));
    setText(w->cdstGmSub2, "gslsucodeup", "T005");
    setText(w->cdstGmSub2, "gssunameup", "신영방수(주)");
    {
        PromptScript prompts;
        // The transfer is refused before anything is written, with the closed month appended as "
        // (2026.11)".
        prompts.expectMessage(TfrmBaseGiSubC::kTransferClosedMonth + " (2026.11)", qx::Prompter::Ok,
                              kInputError);
        QVERIFY(!w->postRow(2));
    }
    QCOMPARE(scalar(all), before);
    // The server row keeps T002, and Escape gives up the edit.
    QCOMPARE(scalar("select gslsucodeup from gmsubconst where gsscode = 'S25101' and gssucode = "
                    "'0302'"),
             std::string("T002"));
    QTest::keyClick(w->dgrdsub2, Qt::Key_Escape);
}

void TestBaseGiSubC::readOnlyRightKeepsEverythingAsItIs()
{
    // An mnlimit of '1' for this user on this menu gives the read-only right. The update only
    // takes effect if that right row exists in the data.
    m_shell->exec("update menulimit set mnlimit = '1' where puser_member_mid = 'QVDEMO' and "
                  "puser_puid = 'CHOIMJ' and mncode = 'BaseGiSubC'");
    TfrmBaseGiSubC *w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    w->setSite(QStringLiteral("S25101"), QStringLiteral("현장"));
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0303"));
    // With the right read-only, all three grids are read-only.
    QVERIFY(w->dgrdsub1->isReadOnly());
    QVERIFY(w->dgrdsub2->isReadOnly());
    QVERIFY(w->dgrdsub3->isReadOnly());
    // The team reset writes: it is not offered, and asking for it changes nothing.
    QVERIFY(!w->mitmTeamReset->isEnabled());
    // Calls resetTeam directly, past the disabled menu item. 0303 still has T001 on the server.
    w->resetTeam();
    QCOMPARE(scalar("select gslsucodeup from gmsubconst where gsscode = 'S25101' and gssucode = "
                    "'0303'"),
             std::string("T001"));
    // Inserting on level 1 is refused.
    QVERIFY(!w->insertRow(1));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0301"));
    // Deleting on level 3 is refused, and 0301 still has its 3 level-3 types.
    QVERIFY(!w->deleteRow(3));
    QCOMPARE(count("select count(*) from gmsubconstup where gsuscode = 'S25101' and gsugubn = "
                   "'3' and gsusucodeup = '0301'"),
             3);
}

void TestBaseGiSubC::eachLevelTakesItsRowsFromTheKeyboard()
{
    TfrmBaseGiSubC *w = openOn(QStringLiteral("S25101"));
    QVERIFY(w);
    QVERIFY(go(w->cdstGmSub1, "gsusucode", "03"));
    QVERIFY(go(w->cdstGmSub2, "gssucode", "0301"));
    qx::RecordSetGrid *grid = w->dgrdsub3;
    RecordSet *set = w->cdstGmSub3;
    const int before = set->recordCount();
    // Returns the visible line edit inside the grid's viewport, or null when no cell editor is
    // open. It is searched again on every call because the editor changes from cell to cell.
    auto editor = [grid]() -> QLineEdit * {
        for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
            if (open->isVisible())
                return open;
        return nullptr;
    };

    // Insert starts a row on its code; the code typed and Enter open the name's editor.
    grid->setFocus();
    // Insert starts a new row in Insert state, with the code column current.
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(set->state(), RecordSet::State::Insert);
    // Typing K opens the code editor with K in it, and "77" completes the code as K77.
    QTest::keyClick(grid, Qt::Key_K);
    QVERIFY(editor());
    QTest::keyClicks(editor(), "77");
    // Return commits the code and moves to the name column, opening its editor.
    QTest::keyClick(editor(), Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), grid->modelColumnOf("gsusuname"));
    QVERIFY(editor());
    editor()->insert(QStringLiteral("키보드 공종")); // what the input method hands over
    QTest::keyClick(editor(), Qt::Key_Return);
    // The post saves K77 under 0301 with its name, adding one row to the set.
    QVERIFY(w->postRow(3));
    QCOMPARE(count("select count(*) from gmsubconstup where gsuscode = 'S25101' and gsugubn = '3'"
                   " and gsusucodeup = '0301' and gsusucode = 'K77' and gsusuname = '키보드 공종'"),
             1);
    QCOMPARE(set->recordCount(), before + 1);

    // Ctrl+Delete from the open editor of its name takes the row (nothing depends on it).
    QVERIFY(go(set, "gsusucode", "K77"));
    grid->setCurrentIndex(grid->model()->index(set->currentRow(), grid->modelColumnOf("gsusucode")));
    // Return on the saved code opens its editor. Level-3 codes may be edited, unlike codes on
    // levels 1 and 2.
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(grid->isEditingCell());
    {
        PromptScript prompts;
        // No message is scripted: with nothing depending on K77, the row goes without a question.
        QTest::keyClick(editor(), Qt::Key_Delete, Qt::ControlModifier);
    }
    // The row is gone from the server and from the set.
    QCOMPARE(count("select count(*) from gmsubconstup where gsusucode = 'K77'"), 0);
    QCOMPARE(set->recordCount(), before);
}

QTEST_MAIN(TestBaseGiSubC)
#include "tst_basegisubc.moc"
