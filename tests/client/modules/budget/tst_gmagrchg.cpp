// The change-contract register driven offscreen against a real tenant server over a copy of the
// demo member: the sites and their contracts, the numbering of new contracts (also when someone
// else adds at the same time), typing by keys alone, deleting after the question, and a
// read-only right.
#include "BudgetWindows.h"
#include "DataErrors.h"
#include "ModuleShell.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "TfrmGmAgrChg.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGmAgrChg;
using qx::test::ModuleShell;

// Tests drive the change-contract window through a ModuleShell that logs a user in, opens the
// window from the menu and runs SQL against the server. Each test logs in through open(), moves
// the site list to a site by locating its code in cdstGmSite, and then checks the contracts that
// cdstGmAgrChg holds for that site, the grid showing them and the rows in gmconh. The shell is
// made once in initTestCase, and the budget windows are registered there before any test opens
// one. QtTest calls cleanup after every test function and every data row. It logs out, drops the
// race trigger and deletes the contracts of S26002, so each test that adds to S26002 starts with
// no contracts there.
class TestGmAgrChg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sitesAndTheirContracts();
    void searchMovesToTheNearestSite();
    void nextNumber_data();
    void nextNumber();
    void contractTypedByKeysAlone();
    void someoneElsesContractIsNotOverwritten();
    void aNumberTakenAtTheSameMomentIsShownAndKept();
    void deleteAsksFirst();
    void readOnlyRightChangesNothing();

private:
    // Defaults to PARKJS. readOnlyRightChangesNothing passes CHOIMJ after restricting that user's
    // menu right.
    TfrmGmAgrChg *open(const QString &user = QStringLiteral("PARKJS"));
    bool chooseSite(TfrmGmAgrChg *w, const QString &site);
    QLineEdit *editor(TfrmGmAgrChg *w);
    // The server's answer comes back as std::string, so the expected values are compared as
    // std::string literals.
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    // Created once in initTestCase and shared by every test; each test logs in and out through it.
    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmAgrChg::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmagrchg");
    modules::registerBudgetWindows(qx::WindowRegistry::instance());
}

void TestGmAgrChg::cleanup()
{
    // Logging out here lets the next test's open() log in afresh, possibly as a different user.
    m_shell->logout();
    // aNumberTakenAtTheSameMomentIsShownAndKept drops its trigger itself, but only when it gets
    // that far. Dropping it here keeps a stopped run from refusing later inserts.
    m_shell->exec("drop trigger if exists race on gmconh");
    // S26002 is the site the tests add to. Emptying it keeps the numbering checks in nextNumber
    // and the key test starting from contract 1.
    m_shell->exec("delete from gmconh where chscode = 'S26002'");
}

TfrmGmAgrChg *TestGmAgrChg::open(const QString &user)
{
    // The user is logged in before the window opens, so the window starts with that user's menu
    // right.
    m_shell->login(user);
    // qobject_cast yields null when nothing or another kind of window opens; each test checks this
    // with QVERIFY before using it.
    return qobject_cast<TfrmGmAgrChg *>(m_shell->openFromMenu(QStringLiteral("TfrmGmAgrChg")));
}

bool TestGmAgrChg::chooseSite(TfrmGmAgrChg *w, const QString &site)
{
    // Moving the site cursor is what makes cdstGmAgrChg show that site's contracts. The result is
    // false when no site has that code.
    return w->cdstGmSite->locate(QStringLiteral("scode"), site);
}

QLineEdit *TestGmAgrChg::editor(TfrmGmAgrChg *w)
{
    // Returns the first visible line edit among the viewport's children, which is the cell editor
    // open now, or null when no cell is being edited.
    for (QLineEdit *open : w->dgrdAgrChg->viewport()->findChildren<QLineEdit *>())
        if (open->isVisible())
            return open;
    return nullptr;
}

void TestGmAgrChg::sitesAndTheirContracts()
{
    TfrmGmAgrChg *w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmGmAgrChg::kCaption);
    // PARKJS sees six sites, and the first one, S25095, is current as soon as the window opens.
    QCOMPARE(w->cdstGmSite->recordCount(), 6);
    QCOMPARE(w->cdstGmSite->fieldByName("scode").asString(), QStringLiteral("S25095"));
    // S25101 is the demo site with two change contracts.
    QVERIFY(chooseSite(w, "S25101"));
    QCOMPARE(w->cdstGmAgrChg->recordCount(), 2);
    const RecordSet *rows = w->cdstGmAgrChg;
    QCOMPARE(rows->record(0).value("chno").toInt(), 1);
    QCOMPARE(rows->record(1).value("chsname").toString(),
             QStringLiteral("2차 변경계약(물류자동화 설비 추가)"));
    // "합계" is the amount with its VAT; the periods show with their dots.
    QCOMPARE(rows->record(1).fieldByName("calcsum").displayText(), QStringLiteral("822,800,000"));
    // The start period is stored as eight digits, as the row saved in contractTypedByKeysAlone
    // shows. The dots come from the column's delegate, so its displayText is checked rather than
    // the raw data.
    QAbstractItemModel *model = w->dgrdAgrChg->model();
    const QModelIndex start = model->index(1, w->dgrdAgrChg->modelColumnOf("chsdate"));
    QCOMPARE(qobject_cast<QStyledItemDelegate *>(w->dgrdAgrChg->itemDelegateForIndex(start))
                 ->displayText(start.data(), QLocale()),
             QStringLiteral("2026.10.20"));
    // cleanup leaves S26002 with no contracts, so the list must be empty for it.
    QVERIFY(chooseSite(w, "S26002"));
    QCOMPARE(w->cdstGmAgrChg->recordCount(), 0);
}

void TestGmAgrChg::searchMovesToTheNearestSite()
{
    TfrmGmAgrChg *w = open();
    QVERIFY(w);
    // Index 1 searches by name. The first site's name is checked first so the search below starts
    // from a known list.
    w->cbSearch->setCurrentIndex(1); // 명칭
    QCOMPARE(w->cdstGmSite->record(0).value("sname").toString(),
             QStringLiteral("부산 명지 공동주택 신축공사"));
    // A name search moves to the nearest match; here "수원" lands on S26003.
    w->searchScopes(QStringLiteral("수원"));
    QCOMPARE(w->cdstGmSite->fieldByName("scode").asString(), QStringLiteral("S26003"));
    w->cbSearch->setCurrentIndex(0); // 코드
    // A code search with a prefix moves to the first code that matches it. "S26" finds S26001, not
    // S26002 or S26003.
    w->searchScopes(QStringLiteral("S26"));
    QCOMPARE(w->cdstGmSite->fieldByName("scode").asString(), QStringLiteral("S26001"));
    // readFor reports the code of the site the search settled on.
    QCOMPARE(w->readFor(), QStringLiteral("S26001"));
}

void TestGmAgrChg::nextNumber_data()
{
    // Each row gives the numbers already stored for S26002 and the number the next appended
    // contract must get.
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("next");
    QTest::addRow("the first of a site") << QList<int>() << 1;
    QTest::addRow("after the greatest") << QList<int>{1, 2, 3} << 4;
    // The next number is the greatest plus one, so for 1 and 3 it is 4, not 2.
    QTest::addRow("a gap is not filled: after deleting 2 of 1 to 3") << QList<int>{1, 3} << 4;
}

void TestGmAgrChg::nextNumber()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, next);
    // The existing contracts are written straight to gmconh before the window opens, so the window
    // reads them on its first load.
    for (int no : existing)
        m_shell->exec("insert into gmconh (chmid, chscode, chno, chgub) values ('QVDEMO', "
                      "'S26002', " +
                      std::to_string(no) + ", 0)");
    TfrmGmAgrChg *w = open();
    QVERIFY(w);
    QVERIFY(chooseSite(w, "S26002"));
    // appendRow fills in the number, chgub 0 and the current site code itself. The checks below
    // read those values back.
    QVERIFY(w->appendRow());
    RecordSet *rs = w->cdstGmAgrChg;
    QCOMPARE(rs->fieldByName("chno").asInteger(), next);
    QCOMPARE(rs->fieldByName("chgub").asInteger(), 0);
    QCOMPARE(rs->fieldByName("chscode").asString(), QStringLiteral("S26002"));
    // The cursor is on the first period.
    QCOMPARE(w->dgrdAgrChg->currentIndex().column(), w->dgrdAgrChg->modelColumnOf("chsdate"));
    rs->fieldByName("chsname").setAsString(QStringLiteral("변경"));
    QVERIFY(w->postPending());
    // The greatest stored number equals the expected one only if the saved row kept the number
    // shown on screen.
    QCOMPARE(scalar("select max(chno) from gmconh where chscode = 'S26002'"), std::to_string(next));
}

void TestGmAgrChg::contractTypedByKeysAlone()
{
    TfrmGmAgrChg *w = open();
    QVERIFY(w);
    QVERIFY(chooseSite(w, "S26002"));
    RecordSetGrid *grid = w->dgrdAgrChg;
    grid->setFocus();
    // Insert starts a new contract row in the record set, which the state check confirms.
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(w->cdstGmAgrChg->state(), RecordSet::State::Insert);
    // The period typed into its mask, then Enter from cell to cell, each editor open.
    QTest::keyClick(grid, Qt::Key_2);
    QVERIFY(editor(w));
    QTest::keyClicks(editor(w), "0270301");
    QTest::keyClick(editor(w), Qt::Key_Return);
    QVERIFY(editor(w));
    QTest::keyClicks(editor(w), "20271231");
    QTest::keyClick(editor(w), Qt::Key_Return);
    QVERIFY(editor(w));
    editor(w)->insert(QStringLiteral("3차 변경")); // what the input method hands over
    QTest::keyClick(editor(w), Qt::Key_Return);
    // An amount of 1,000,000 and a VAT of 100,000 give the 1,100,000 checked as "합계" below.
    QTest::keyClicks(editor(w), "1000000");
    QTest::keyClick(editor(w), Qt::Key_Return);
    QTest::keyClicks(editor(w), "100000");
    QTest::keyClick(editor(w), Qt::Key_Return);
    // "합계" is not typed: Enter passes over it to the remark, whose editor is ready.
    QVERIFY(editor(w));
    // chguarantor is the column that takes the remark.
    QCOMPARE(grid->currentIndex().column(), grid->modelColumnOf("chguarantor"));
    QTest::keyClicks(editor(w), "ok");
    // Enter past the last cell saves the contract and starts the next one.
    QTest::keyClick(editor(w), Qt::Key_Return);
    // The contract gets number 1 because S26002 had none, and chgub is stored as 0 without being
    // typed.
    QCOMPARE(scalar("select chno || '|' || chsdate || '|' || chedate || '|' || chsname || '|' || "
                    "chtkumk || '|' || chvat || '|' || chguarantor || '|' || chgub from gmconh "
                    "where chscode = 'S26002'"),
             std::string("1|20270301|20271231|3차 변경|1000000|100000|ok|0"));
    // "합계" of the saved contract is its amount with the VAT.
    QCOMPARE(w->cdstGmAgrChg->record(0).fieldByName("calcsum").displayText(),
             QStringLiteral("1,100,000"));
    // After the save, a new insert is already open with the next number, 2.
    QCOMPARE(w->cdstGmAgrChg->state(), RecordSet::State::Insert);
    QCOMPARE(w->cdstGmAgrChg->fieldByName("chno").asInteger(), 2);
    // The first Escape closes the cell editor and the second cancels the new row, so only the
    // saved contract remains.
    QTest::keyClick(editor(w), Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(w->cdstGmAgrChg->recordCount(), 1);
}

void TestGmAgrChg::someoneElsesContractIsNotOverwritten()
{
    TfrmGmAgrChg *w = open();
    QVERIFY(w);
    QVERIFY(chooseSite(w, "S26002"));
    // The window reads the greatest number while the site is still empty and offers 1.
    QVERIFY(w->appendRow());
    QCOMPARE(w->cdstGmAgrChg->fieldByName("chno").asInteger(), 1);
    // Another user adds two meanwhile.
    m_shell->exec("insert into gmconh (chmid, chscode, chno, chsname) values "
                  "('QVDEMO', 'S26002', 1, '다른 사람 1'), ('QVDEMO', 'S26002', 2, '다른 사람 2')");
    w->cdstGmAgrChg->fieldByName("chsname").setAsString(QStringLiteral("내 계약"));
    // On posting, the number is taken again from the table. With 1 and 2 now taken, the contract
    // gets 3 and neither of the other rows is replaced.
    QVERIFY(w->postPending());
    QCOMPARE(w->cdstGmAgrChg->fieldByName("chno").asInteger(), 3);
    QCOMPARE(scalar("select string_agg(chno || ':' || chsname, ',' order by chno) from gmconh "
                    "where chscode = 'S26002'"),
             std::string("1:다른 사람 1,2:다른 사람 2,3:내 계약"));
}

void TestGmAgrChg::aNumberTakenAtTheSameMomentIsShownAndKept()
{
    // Another user's contract takes the number between the window's reading of the greatest
    // number and its own insert: the database refuses the insert as it would then (a trigger
    // plays that moment; the other contract itself arrives below).
    m_shell->exec("create or replace function race_gmconh() returns trigger language plpgsql as $$ "
                  "begin if new.chsname = '경합' then raise exception 'duplicate key value "
                  "violates unique constraint \"gmconh_pkey\"' using errcode = '23505', "
                  "detail = format('Key (chmid, chscode, chno)=(%s, %s, %s) already exists.', "
                  "new.chmid, new.chscode, new.chno); end if; return new; end $$");
    // A row-level before-insert trigger refuses the window's insert before any row is written.
    m_shell->exec("create trigger race before insert on gmconh for each row "
                  "execute function race_gmconh()");
    TfrmGmAgrChg *w = open();
    QVERIFY(w);
    QVERIFY(chooseSite(w, "S26002"));
    QVERIFY(w->appendRow());
    RecordSet *rs = w->cdstGmAgrChg;
    rs->fieldByName("chsname").setAsString(QStringLiteral("경합"));
    // A typed amount lets the test show the row still holds the user's input after the refusal.
    rs->fieldByName("chtkumk").setAsInteger(5000);
    {
        // The script sits in its own braces, so the duplicate message is expected only during this
        // post and is answered with Ok.
        PromptScript prompts;
        prompts.expectMessage(TfrmGmAgrChg::kDuplicate, Prompter::Ok, TfrmGmAgrChg::kCaption);
        // postPending reports the refused insert as false instead of leaving the row saved.
        QVERIFY(!w->postPending());
    }
    // Kept as typed, in edit; nothing of it was written.
    QVERIFY(rs->state() != RecordSet::State::Browse);
    QCOMPARE(rs->fieldByName("chtkumk").asInteger(), 5000);
    QCOMPARE(scalar("select count(*) from gmconh where chscode = 'S26002'"), std::string("0"));
    // The other contract is there now; saved again, this one takes the next number.
    m_shell->exec("drop trigger race on gmconh");
    m_shell->exec("insert into gmconh (chmid, chscode, chno, chsname) values "
                  "('QVDEMO', 'S26002', 1, '먼저')");
    // The retry reads the greatest number again; with 1 taken by '먼저', this contract is stored as
    // 2.
    QVERIFY(w->postPending());
    QCOMPARE(scalar("select string_agg(chno || ':' || chsname, ',' order by chno) from gmconh "
                    "where chscode = 'S26002'"),
             std::string("1:먼저,2:경합"));
}

void TestGmAgrChg::deleteAsksFirst()
{
    m_shell->exec("insert into gmconh (chmid, chscode, chno, chsname) values "
                  "('QVDEMO', 'S26002', 1, '하나'), ('QVDEMO', 'S26002', 2, '둘')");
    TfrmGmAgrChg *w = open();
    QVERIFY(w);
    QVERIFY(chooseSite(w, "S26002"));
    // Contract 2 is made current, so it is the row the delete acts on.
    QVERIFY(w->cdstGmAgrChg->locate("chno", 2));
    RecordSetGrid *grid = w->dgrdAgrChg;
    grid->setFocus();
    {
        PromptScript prompts;
        // With No as the answer, nothing is deleted and both rows stay in the table.
        prompts.expectMessage(TfrmGmAgrChg::kDeleteQuestion, Prompter::No,
                              TfrmGmAgrChg::kDeleteCaption);
        // Ctrl+Delete on the grid is what asks the delete question.
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(scalar("select count(*) from gmconh where chscode = 'S26002'"), std::string("2"));
    {
        PromptScript prompts;
        // Yes deletes the current row, contract 2, leaving only '하나'.
        prompts.expectMessage(TfrmGmAgrChg::kDeleteQuestion, Prompter::Yes,
                              TfrmGmAgrChg::kDeleteCaption);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(scalar("select string_agg(chsname, ',') from gmconh where chscode = 'S26002'"),
             std::string("하나"));
    // The record set drops the deleted row too, not only the table.
    QCOMPARE(w->cdstGmAgrChg->recordCount(), 1);
}

void TestGmAgrChg::readOnlyRightChangesNothing()
{
    // Any earlier right of CHOIMJ for this menu is removed first, so the insert below does not
    // meet an existing row.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmAgrChg'");
    // This right makes the window open read-only, as hasReadOnlyRight confirms below.
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmAgrChg', '1')");
    TfrmGmAgrChg *w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    QVERIFY(chooseSite(w, "S25101"));
    QCOMPARE(w->cdstGmAgrChg->recordCount(), 2);
    QVERIFY(w->dgrdAgrChg->isReadOnly());
    // Besides the read-only grid, the right-hand panel is disabled as a whole.
    QVERIFY(!w->pnlRight->isEnabled());
    {
        PromptScript prompts;
        // The script has no expected messages, and both calls must return false.
        QVERIFY(!w->appendRow());
        QVERIFY(!w->deleteRow());
    }
    QCOMPARE(w->cdstGmAgrChg->recordCount(), 2);
    // The right is removed again so it does not outlast this test.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmAgrChg'");
}

QTEST_MAIN(TestGmAgrChg)
#include "tst_gmagrchg.moc"
