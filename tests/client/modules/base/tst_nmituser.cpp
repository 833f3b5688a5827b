// The users window against a real tenant server over a copy of the demo member, logged in as the
// member's administrator: opened through its menu item, unlocked, driven by keys, clicks and its
// menus as the administrator does, every message and dialog answered by a script, and what it
// wrote checked in the database and by logging in as the user it changed.
#include "AdminUnlock.h"
#include "BaseWindows.h"
#include "GridEditors.h"
#include "ModuleShell.h"
#include "PasswordDialog.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "TfrmHlpOne.h"
#include "TfrmNMITuser.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace qx::modules;
using qx::PromptScript;
using qx::data::RecordSet;
using qx::test::ModuleShell;

namespace {

const QString kMask = QStringLiteral("********");
// Caption expected on the window's own messages, such as the missing code, the missing password
// and the password-changed notice. Dialogs and panels that bring their own caption constant use
// that instead.
const QString kTitle = qx::app::kApplicationTitle;

// The window as the tests reach it: by the object names of its controls.
struct Users
{
    // Set by openFromMenu. It stays null when the menu refuses the window, and open() then returns
    // with every other pointer null, so ok() is false.
    QWidget *window = nullptr;
    // The user grid "dbgUser". Moving its current index moves the user record set's current row,
    // and the rights grid below follows that row.
    qx::RecordSetGrid *users = nullptr;
    // The rights grid "dbgLimit". Its record set holds one row per menu for the current user and
    // is inactive while a new user row is being inserted.
    qx::RecordSetGrid *rights = nullptr;
    // Looked up under the user grid. openEditor() hands back the widget editing the current cell,
    // or null when no editor is open.
    GridEditors *editors = nullptr;
    // The "rdGong" button. It is disabled while the current user's calgong cell reads "미사용".
    // Clicking it removes rights of menus the catalogue no longer has, from the grid and from the
    // database.
    QRadioButton *gong = nullptr;
    // The "pnlAdmin" panel. The administrator's ID and password must pass here before the user
    // record set becomes active and the grid editable.
    AdminUnlock *unlock = nullptr;

    // Dereferences the grid's record set without a check, so it is only valid after ok() has been
    // verified.
    RecordSet &userSet() const { return *users->recordSet(); }
    RecordSet &rightSet() const { return *rights->recordSet(); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(name); }
    // Reads the named field of whichever user row is current, so it follows every selection and
    // insert made through the grid.
    QString user(const char *field) const { return userSet().fieldByName(field).asString(); }
    // Every test verifies this before touching a control, because the accessors above dereference
    // these pointers unchecked.
    bool ok() const { return window && users && rights && editors && gong && unlock; }
};

// Key presses carrying their text, Hangul included (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as its own click with Key_unknown and the character as event text. A
    // widget that reads the event text therefore receives characters that have no Qt key code.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The set-password dialog filled in as the administrator does and confirmed with its button.
void expectPassword(PromptScript &prompts, const QString &password, const QString &confirmation)
{
    // The script runs this lambda when a dialog named "frmPassword" appears, and its return value
    // becomes that dialog's result. A dialog whose first box does not hide its text is rejected
    // before anything is typed. When the two entries differ, the OK button leaves the dialog open
    // with result 0, so nothing is accepted.
    prompts.expectDialog("frmPassword", [password, confirmation](QDialog &dialog) {
        auto *first = dialog.findChild<QLineEdit *>("edtNewPw");
        auto *second = dialog.findChild<QLineEdit *>("edtConfirmPw");
        if (!first || !second || first->echoMode() != QLineEdit::Password)
            return int(QDialog::Rejected);
        QTest::keyClicks(first, password);
        QTest::keyClicks(second, confirmation);
        dialog.findChild<QPushButton *>("btnOk")->click();
        return dialog.result();
    });
}

// A double-click on the grid's current cell, as the mouse does it: pressed, released, and
// pressed again as a double-click.
void doubleClickCurrentCell(qx::RecordSetGrid *grid)
{
    // The centre of the current cell in viewport coordinates. Item views receive mouse events on
    // their viewport, not on the view itself.
    const QPoint cell = grid->visualRect(grid->currentIndex()).center();
    // mouseDClick sends only the double-click event, so the plain click first supplies the press
    // and release that precede it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
}

// A lookup dialog choosing the row whose `field` is `code`.
void expectLookup(PromptScript &prompts, const QString &field, const QString &code)
{
    prompts.expectDialog("frmHlpOne", [field, code](QDialog &dialog) {
        // The static_cast relies on the dialog named "frmHlpOne" being a TfrmHlpOne. locate moves
        // its record set to the row whose field equals the code, and a code that is not found
        // rejects the lookup.
        auto &lookup = static_cast<qx::TfrmHlpOne &>(dialog);
        return int(lookup.cdstOne->locate(field, code) ? QDialog::Accepted : QDialog::Rejected);
    });
}

} // namespace

// The shell lives for the whole run and the database is shared between test functions. Tests that
// change seeded rows therefore put them back at their end, and a failing check before that point
// can leave later tests on changed data.
class TestNMITuser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase and cleanupTestCase once. It calls init and cleanup around every
    // test function, and around every row of a data-driven one.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // The _data slots add rows, and Qt Test runs the slot of the same name once per row with the
    // values fetched by QFETCH.
    void onlyTheAdministratorOpensIt_data();
    void onlyTheAdministratorOpensIt();
    void nothingBeforeTheUnlock();
    void listsTheUsersAndTheirRights();
    void titlesAndMenuNamesAreShownWhole();
    void memberWithoutBusinessUnitsGetsOne();
    void addsAUserFromTheKeyboardWithItsRights();
    void newUserCodesThatAreRefused_data();
    void newUserCodesThatAreRefused();
    void newUserNeedsCodeAndPassword();
    void duplicateUserIsRefusedByTheServerAndKeptInEdit();
    void storedCodeIsFixedButTheNameIsSaved();
    void escGivesTheStoredRowBack();
    void changedRightIsStoredAndAppliedAtTheNextLogin();
    void passwordIsSetOnTheServerAndWorksAtLogin();
    void passwordDialogHandsThePasswordOverOnce();
    void deleteAsksAndTakesTheRightsAlong();
    void siteMenusBusinessUnitAndSite();
    void newAndRemovedMenusOfTheCatalogue();

private:
    // open() only opens the window and collects its controls. openUnlocked() also passes the
    // administrator unlock, which most tests need before the user set holds any rows.
    Users open();
    Users openUnlocked();
    // Defaults to the right administrator password. nothingBeforeTheUnlock passes a wrong one to
    // reach the refusal message.
    void doUnlock(const Users &w, const QString &password = ModuleShell::adminPassword);
    // The user is always found by puid. field only chooses the column the cursor lands on, which
    // decides what F2, Space or a double-click do next.
    void selectUser(const Users &w, const QString &userId, const QString &field = "puid");
    void selectRight(const Users &w, const QString &menuCode);
    // Types into a cell of the current user row through its editor and leaves it with Enter;
    // false when the editor did not open or stayed open (the value was refused).
    bool typeInto(const Users &w, const QString &field, const QString &text);
    // Uses a connection of its own, so the shell's logged-in session and the open window are not
    // disturbed.
    bool canLogIn(const QString &user, const QString &password) const;
    // Returns the first matching row or -1. Values are trimmed before comparing, so a stored value
    // padded with spaces still matches.
    int rowOf(const RecordSet &set, const QString &field, const QString &value) const;

    // Created in initTestCase and released in cleanupTestCase.
    std::unique_ptr<ModuleShell> m_shell;
};

void TestNMITuser::initTestCase()
{
    // The shell is built once. The window registry must know the base windows before openFromMenu
    // can create TfrmNMITuser.
    m_shell = std::make_unique<ModuleShell>("nmituser");
    base::registerBaseWindows(qx::WindowRegistry::instance());
}

void TestNMITuser::cleanupTestCase()
{
    m_shell.reset();
}

void TestNMITuser::init()
{
    // Each test starts as the administrator. Tests that log in as another user rely on cleanup's
    // logout before the next init.
    m_shell->login(ModuleShell::adminId, ModuleShell::adminPassword);
}

void TestNMITuser::cleanup()
{
    m_shell->logout();
}

// ---- helpers -------------------------------------------------------------------------------

Users TestNMITuser::open()
{
    // Default-constructed with every pointer null, which is what the early return hands back when
    // the window was refused.
    Users w;
    w.window = m_shell->openFromMenu("TfrmNMITuser");
    if (!w.window)
        return w;
    w.users = w.window->findChild<qx::RecordSetGrid *>("dbgUser");
    w.rights = w.window->findChild<qx::RecordSetGrid *>("dbgLimit");
    // The editor helper is sought only when the grid was found, so a window without the grid keeps
    // ok() false instead of crashing.
    w.editors = w.users ? w.users->findChild<GridEditors *>() : nullptr;
    w.gong = w.window->findChild<QRadioButton *>("rdGong");
    w.unlock = w.window->findChild<AdminUnlock *>("pnlAdmin");
    return w;
}

void TestNMITuser::doUnlock(const Users &w, const QString &password)
{
    // The boxes are filled directly, and leavePassword then runs the check that leaving the
    // password box triggers. A wrong password raises kPasswordWrong and leaves the user set
    // inactive.
    w.unlock->findChild<QLineEdit *>("edtSID")->setText(ModuleShell::adminId);
    w.unlock->findChild<QLineEdit *>("edtSPW")->setText(password);
    w.unlock->leavePassword();
}

Users TestNMITuser::openUnlocked()
{
    Users w = open();
    if (w.ok()) {
        doUnlock(w);
        // The focus goes to the user grid, where the administrator's keys go after unlocking.
        w.users->setFocus();
    }
    return w;
}

int TestNMITuser::rowOf(const RecordSet &set, const QString &field, const QString &value) const
{
    // A linear scan over every loaded row. For example, with rows "ADMIN", "CHOIMJ", "HANJH",
    // looking up "HANJH" returns 2.
    for (int r = 0; r < set.recordCount(); ++r)
        if (set.record(r).value(field).toString().trimmed() == value)
            return r;
    return -1;
}

void TestNMITuser::selectUser(const Users &w, const QString &userId, const QString &field)
{
    // The lookup is always on puid. For example, selectUser(w, "PARKJS", "calgong") puts the
    // cursor on that user's calgong cell.
    const int row = rowOf(w.userSet(), "puid", userId);
    QVERIFY2(row >= 0, qPrintable(userId));
    w.users->setCurrentIndex(w.users->model()->index(row, w.users->modelColumnOf(field)));
    // Checks that setting the grid index really moved the record set's current row, which every
    // later user() read depends on.
    QCOMPARE(w.user("puid"), userId);
}

void TestNMITuser::selectRight(const Users &w, const QString &menuCode)
{
    const int row = rowOf(w.rightSet(), "mncode", menuCode);
    QVERIFY2(row >= 0, qPrintable(menuCode));
    // The cursor is placed on calLimit, the column the right menu actions mitmLimit0–2 change.
    w.rights->setCurrentIndex(w.rights->model()->index(row, w.rights->modelColumnOf("calLimit")));
    QCOMPARE(w.rightSet().fieldByName("mncode").asString(), menuCode);
}

bool TestNMITuser::typeInto(const Users &w, const QString &field, const QString &text)
{
    // Takes the row from the record set's current row, not from the grid's index, so a freshly
    // inserted row is the one edited.
    const QModelIndex index =
        w.users->model()->index(w.userSet().currentRow(), w.users->modelColumnOf(field));
    w.users->setCurrentIndex(index);
    // F2 asks the grid for an editor. Cells such as pupw open a dialog instead, so openEditor
    // stays null and this returns false.
    QTest::keyClick(w.users, Qt::Key_F2);
    QWidget *editor = w.editors->openEditor();
    if (!editor || !w.users->isEditingCell())
        return false;
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return false;
    // Selecting all makes the typed text replace the cell's value instead of being added to it.
    line->selectAll();
    typeText(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    // An accepted value closes the editor on Enter. A refused one shows a message and keeps the
    // editor open, so this returns false. For example, "ADMIN" as a new code yields kSameAsAdmin,
    // and the editor stays open with false returned.
    return !w.users->isEditingCell();
}

bool TestNMITuser::canLogIn(const QString &user, const QString &password) const
{
    // Points a fresh connection at the same server the shell runs, and logs in to the demo member
    // as the given user.
    qx::data::Connection connection;
    connection.setAddress(QString::fromStdString(m_shell->server.address()));
    const qx::data::LoginResult r =
        connection.login(ModuleShell::member, ModuleShell::memberPassword, user, password);
    // Logs out only after a successful login, so the server keeps no session from the check.
    if (r.ok())
        connection.logout();
    // Only OkUser counts as success. Any other outcome, a wrong password among them, gives false.
    return r.outcome == qx::data::LoginOutcome::OkUser;
}

// ---- opening and the lists -----------------------------------------------------------------

void TestNMITuser::onlyTheAdministratorOpensIt_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    // Only the administrator row opens the window. Even the head-office user with every right is
    // refused.
    QTest::addRow("administrator") << ModuleShell::adminId << ModuleShell::adminPassword << true;
    QTest::addRow("head office with every right") << "PARKJS" << ModuleShell::userPassword << false;
    QTest::addRow("site user") << "LEESH" << ModuleShell::userPassword << false;
    QTest::addRow("restricted head office") << "CHOIMJ" << ModuleShell::userPassword << false;
}

void TestNMITuser::onlyTheAdministratorOpensIt()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    // Replaces init's administrator login with the user of the current row.
    m_shell->login(user, password);
    QAction *item = m_shell->main->menuAction("mitmBaseUser");
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("사용자정보"));
    QCOMPARE(item->isEnabled(), opens);
    // The menu tag carries the access level of the item: 0 where it opens, 2 where it is refused.
    // These are the same levels the rights grid shows as "읽기/쓰기" and "접근불가".
    QCOMPARE(m_shell->main->menuTag("mitmBaseUser"), opens ? 0 : 2);
    QWidget *window = m_shell->openFromMenu("TfrmNMITuser");
    // openFromMenu returns null for a refused user, so the window's existence must match the row's
    // expectation.
    QCOMPARE(window != nullptr, opens);
    if (!opens)
        return;
    QCOMPARE(window->windowTitle(), QStringLiteral("사용자정보"));
    QCOMPARE(window->objectName(), QStringLiteral("frmNMITuser"));
    QCOMPARE(window->findChild<QPushButton *>("btnClose")->text(), QStringLiteral("작업종료"));
    QCOMPARE(window->findChild<QRadioButton *>("rdGong")->text(), QStringLiteral("공무메뉴보기"));
    QCOMPARE(window->findChild<QWidget *>("dbgUser")->toolTip(), TfrmNMITuser::kGridHint);
    QCOMPARE(window->findChild<QWidget *>("dbgLimit")->toolTip(), TfrmNMITuser::kLimitHint);
    // A second request brings the same window forward.
    QCOMPARE(m_shell->openFromMenu("TfrmNMITuser"), window);
}

void TestNMITuser::nothingBeforeTheUnlock()
{
    Users w = open();
    QVERIFY(w.ok());
    // Before the unlock the user set is inactive, the grid is read-only and the right and password
    // menu items are disabled. Insert is ignored until then.
    QVERIFY(!w.userSet().isActive());
    QVERIFY(w.users->isReadOnly());
    QVERIFY(!w.action("mitmLimit1")->isEnabled());
    QVERIFY(!w.action("mitmPassword")->isEnabled());
    QTest::keyClick(w.users, Qt::Key_Insert);
    QVERIFY(!w.userSet().isActive());
    {
        PromptScript prompts;
        prompts.expectMessage(AdminUnlock::kPasswordWrong, qx::Prompter::Ok, AdminUnlock::kCaption);
        // A wrong password shows kPasswordWrong under the panel's caption and leaves the set
        // inactive. The PromptScript scope closes before the next check.
        doUnlock(w, "wrong99");
    }
    QVERIFY(!w.userSet().isActive());
    {
        // Here a missing ID is asked for only at the password.
        PromptScript prompts;
        prompts.expectMessage(AdminUnlock::kIdMissingAtPassword, qx::Prompter::Ok,
                              AdminUnlock::kCaption);
        w.unlock->findChild<QLineEdit *>("edtSID")->clear();
        // With an empty ID, leaving the ID box raises nothing and returns true. The check only
        // happens at the password, where leavePassword then returns false with
        // kIdMissingAtPassword.
        QVERIFY(w.unlock->leaveId());
        w.unlock->findChild<QLineEdit *>("edtSPW")->setText(ModuleShell::adminPassword);
        QVERIFY(!w.unlock->leavePassword());
    }
    // Only the correct unlock activates the user set, makes the grid editable and enables the
    // right items.
    doUnlock(w);
    QVERIFY(w.unlock->isUnlocked());
    QVERIFY(w.userSet().isActive());
    QVERIFY(!w.users->isReadOnly());
    QVERIFY(w.action("mitmLimit1")->isEnabled());
}

void TestNMITuser::listsTheUsersAndTheirRights()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    // Every user of the demo member in the database must appear in the grid, no more and no fewer.
    const int users = m_shell->count("select count(*) from puser where member_mid = 'QVDEMO'");
    QCOMPARE(w.userSet().recordCount(), users);
    QStringList ids;
    for (int r = 0; r < users; ++r) {
        const qx::data::Record row = w.userSet().record(r);
        ids << row.value("puid").toString();
        // The password column shows what the server gives: the mask, never a password.
        QCOMPARE(row.value("pupw").toString(), kMask);
        // calgong is derived from peuse: "1" shows "미사용" and anything else shows "사용".
        QCOMPARE(row.value("calgong").toString(), row.value("peuse").toString() == "1"
                                                      ? QStringLiteral("미사용")
                                                      : QStringLiteral("사용"));
    }
    // The users must arrive in ascending puid order. Sorting a copy and comparing proves this
    // without depending on the ids themselves.
    QStringList sorted = ids;
    sorted.sort();
    QCOMPARE(ids, sorted);
    QCOMPARE(w.users->model()->headerData(w.users->modelColumnOf("pupw"), Qt::Horizontal),
             QVariant(QStringLiteral("비밀번호")));

    // The rights follow the current user, with the menu's name and the right in words.
    const int menus = m_shell->count("select count(*) from prgmenu where program_prgcode = '61'");
    selectUser(w, "CHOIMJ");
    QCOMPARE(w.rightSet().recordCount(), menus);
    // Seeded rights of the restricted head-office user, with the word the grid shows for each
    // level.
    struct Expected
    {
        const char *code, *name, *shown;
    } expected[] = {
        {"GmJunInOut", "전도금 입력", "조회만가능"},
        {"BaseSite", "현장추가정보", "접근불가"},
        {"GmJunSum", "전도금 갑지", "읽기/쓰기"},
    };
    for (const Expected &e : expected) {
        const int row = rowOf(w.rightSet(), "mncode", e.code);
        QVERIFY2(row >= 0, e.code);
        QCOMPARE(w.rightSet().record(row).value("menuname").toString(), QString(e.name));
        QCOMPARE(w.rightSet().record(row).value("calLimit").toString(), QString(e.shown));
    }
    // On the same menu the user with every right shows read/write where the restricted user shows
    // no access, which proves the rights follow the current user.
    selectUser(w, "PARKJS");
    QCOMPARE(w.rightSet().recordCount(), menus);
    QCOMPARE(w.rightSet().record(rowOf(w.rightSet(), "mncode", "BaseSite")).value("calLimit"),
             QVariant(QStringLiteral("읽기/쓰기")));
}

void TestNMITuser::titlesAndMenuNamesAreShownWhole()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    // Every visible header title must be strictly narrower than its column in the header's font,
    // so none is cut off.
    for (qx::RecordSetGrid *grid : {w.users, w.rights}) {
        const QFontMetrics titles(grid->horizontalHeader()->font());
        for (int column : grid->visibleColumnsInScreenOrder()) {
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(titles.horizontalAdvance(title) < grid->columnWidth(column),
                     qPrintable(title));
        }
    }
    // At the window's size every column is in view whole.
    for (qx::RecordSetGrid *grid : {w.users, w.rights}) {
        // The widths of all visible columns together must not exceed the viewport, so neither grid
        // needs horizontal scrolling.
        int columns = 0;
        for (int column : grid->visibleColumnsInScreenOrder())
            columns += grid->columnWidth(column);
        QVERIFY2(columns <= grid->viewport()->width(), qPrintable(grid->objectName()));
    }
    // The longest name of the catalogue fits its column.
    const QFontMetrics cells(w.rights->font());
    const int nameColumn = w.rights->modelColumnOf("menuname");
    selectUser(w, "PARKJS");
    for (int r = 0; r < w.rightSet().recordCount(); ++r) {
        const QString name = w.rightSet().record(r).value("menuname").toString();
        QVERIFY2(cells.horizontalAdvance(name) + 4 <= w.rights->columnWidth(nameColumn),
                 qPrintable(name));
    }
}

void TestNMITuser::memberWithoutBusinessUnitsGetsOne()
{
    // Removes every business unit of the member. Opening the window, even before the unlock, must
    // then create unit '00' named after the member's ename.
    m_shell->exec("delete from company where member_mid = 'QVDEMO'");
    Users w = open();
    QVERIFY(w.ok());
    QCOMPARE(m_shell->count("select count(*) from company where member_mid = 'QVDEMO'"), 1);
    QCOMPARE(QString::fromStdString(m_shell->scalar(
                 "select comname from company where member_mid = 'QVDEMO' and comcode = '00'")),
             QString::fromStdString(
                 m_shell->scalar("select ename from enter where member_mid = 'QVDEMO'")));
    // Opening again finds it and adds nothing.
    m_shell->logout();
    m_shell->login(ModuleShell::adminId, ModuleShell::adminPassword);
    QVERIFY(open().ok());
    QCOMPARE(m_shell->count("select count(*) from company where member_mid = 'QVDEMO'"), 1);
    // Puts back the two seeded units for the tests after this one.
    m_shell->exec("delete from company where member_mid = 'QVDEMO';"
                  "insert into company (member_mid, comcode, comname) values "
                  "('QVDEMO', '00', '건축사업본부'), ('QVDEMO', '01', '토목사업본부')");
}

// ---- new users -------------------------------------------------------------------------------

void TestNMITuser::addsAUserFromTheKeyboardWithItsRights()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    const int before = w.userSet().recordCount();

    // Insert starts a row with the focus on its code.
    QTest::keyClick(w.users, Qt::Key_Insert);
    // Insert puts the set in Insert state with the cursor on puid. The rights set goes inactive
    // because the new row has no rights yet.
    QCOMPARE(w.userSet().state(), RecordSet::State::Insert);
    QCOMPARE(w.users->currentIndex().column(), w.users->modelColumnOf("puid"));
    QVERIFY(!w.rightSet().isActive());

    // A typed key opens the editor; Enter writes the code in upper case and moves on.
    QTest::keyClick(w.users, Qt::Key_N, Qt::NoModifier);
    QWidget *editor = w.editors->openEditor();
    QVERIFY(editor);
    QTest::keyClicks(editor, "ewkim1");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(w.user("puid"), QStringLiteral("NEWKIM1"));
    // Enter after the code moves the cursor to the next column, pupw.
    QCOMPARE(w.users->currentIndex().column(), w.users->modelColumnOf("pupw"));

    // The password column is never typed into: F2 opens the set-password dialog.
    {
        PromptScript prompts;
        expectPassword(prompts, "Kim#2026", "Kim#2026");
        // F2 on pupw opens the password dialog instead of an editor. The row shows only the mask,
        // and nothing reaches puser until the row is saved.
        QTest::keyClick(w.users, Qt::Key_F2);
    }
    QCOMPARE(w.user("pupw"), kMask);
    QCOMPARE(m_shell->count("select count(*) from puser where puid = 'NEWKIM1'"), 0);

    // Enter moves on; a typed Hangul key opens the name's editor.
    QTest::keyClick(w.users, Qt::Key_Return);
    QCOMPARE(w.users->currentIndex().column(), w.users->modelColumnOf("puname"));
    // The first Hangul character starts the editor through its event text, which keyClick could
    // not send. The rest is typed into the editor, giving "김새롬".
    typeText(w.users, QStringLiteral("김"));
    editor = w.editors->openEditor();
    QVERIFY(editor && w.users->isEditingCell());
    typeText(editor, QStringLiteral("새롬"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(w.user("puname"), QStringLiteral("김새롬"));

    // Down past the last row saves it: the row, its password and a read/write right on every
    // menu of the catalogue.
    QTest::keyClick(w.users, Qt::Key_Down);
    QCOMPARE(w.userSet().state(), RecordSet::State::Browse);
    QCOMPARE(w.userSet().changeCount(), 0);
    QCOMPARE(w.userSet().recordCount(), before + 1);
    QCOMPARE(w.user("calgong"), QStringLiteral("사용"));
    // The stored row, read back as one string: the mask for pupw, pustate 1, program 61, peuse 0
    // and the typed name.
    QCOMPARE(m_shell->scalar("select pupw || '|' || pustate || '|' || program_prgcode || '|' || "
                             "peuse || '|' || puname from puser "
                             "where member_mid = 'QVDEMO' and puid = 'NEWKIM1'"),
             "********|1|61|0|김새롬");
    const int menus = m_shell->count("select count(*) from prgmenu where program_prgcode = '61'");
    // The save creates one right per catalogue menu with mnlimit '0', so this count must equal the
    // menu count.
    QCOMPARE(m_shell->count("select count(*) from menulimit where puser_member_mid = 'QVDEMO' "
                            "and puser_program_prgcode = '61' and puser_puid = 'NEWKIM1' "
                            "and mnlimit = '0'"),
             menus);
    QCOMPARE(w.rightSet().recordCount(), menus);
    QCOMPARE(w.user("pupw"), kMask);

    // The new user logs in with that password, and with nothing else.
    QVERIFY(canLogIn("NEWKIM1", "Kim#2026"));
    QVERIFY(!canLogIn("NEWKIM1", "kim#2026"));
    // The new user's session carries the typed name, and a menu granted read/write opens with tag
    // 0.
    m_shell->login("NEWKIM1", "Kim#2026");
    QCOMPARE(qx::app::Session::current().userName, QStringLiteral("김새롬"));
    QVERIFY(m_shell->main->menuAction("mitmBaseSite")->isEnabled());
    QCOMPARE(m_shell->main->menuTag("mitmBaseSite"), 0);
}

void TestNMITuser::newUserCodesThatAreRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The administrator's ID is refused in either case, since codes are upper-cased before the
    // comparison. Hangul and signs are refused as a wrong format.
    QTest::addRow("the administrator's ID") << "ADMIN" << TfrmNMITuser::kSameAsAdmin;
    QTest::addRow("the administrator's ID in lower case") << "admin" << TfrmNMITuser::kSameAsAdmin;
    QTest::addRow("Hangul") << "가나다" << TfrmNMITuser::kCodeFormat;
    QTest::addRow("a sign") << "KIM-1" << TfrmNMITuser::kCodeFormat;
}

void TestNMITuser::newUserCodesThatAreRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Users w = openUnlocked();
    QVERIFY(w.ok());
    QTest::keyClick(w.users, Qt::Key_Insert);
    {
        PromptScript prompts;
        prompts.expectMessage(message, qx::Prompter::Ok, TfrmNMITuser::kCodeCaption);
        // typeInto returns false because the message leaves the editor open.
        QVERIFY(!typeInto(w, "puid", typed));
    }
    // The value stays in the open editor; nothing went into the row.
    QVERIFY(w.users->isEditingCell());
    // The row still counts in recordCount while inserted, so the database holds one user fewer
    // than the set.
    QVERIFY(w.userSet().fieldByName("puid").isNull());
    QCOMPARE(m_shell->count("select count(*) from puser where member_mid = 'QVDEMO'"),
             w.userSet().recordCount() - 1);
}

void TestNMITuser::newUserNeedsCodeAndPassword()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    QTest::keyClick(w.users, Qt::Key_Insert);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmNMITuser::kNoUserId, qx::Prompter::Ok, kTitle);
        // Moving down with no code raises kNoUserId and keeps the cursor on puid.
        QTest::keyClick(w.users, Qt::Key_Down);
    }
    QCOMPARE(w.users->currentIndex().column(), w.users->modelColumnOf("puid"));
    QVERIFY(typeInto(w, "puid", "nopw1"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmNMITuser::kNoPassword, qx::Prompter::Ok, kTitle);
        // With a code but no password, moving down raises kNoPassword and moves the cursor to
        // pupw.
        QTest::keyClick(w.users, Qt::Key_Down);
    }
    QCOMPARE(w.users->currentIndex().column(), w.users->modelColumnOf("pupw"));
    {
        // Two different passwords: said so in the dialog, and no password is taken.
        PromptScript prompts;
        expectPassword(prompts, "abc123", "abc124");
        prompts.expectMessage(PasswordDialog::kDifferent, qx::Prompter::Ok,
                              PasswordDialog::kCaption);
        // Space on pupw opens the same dialog as F2. Different entries bring kDifferent, and the
        // row keeps no password.
        QTest::keyClick(w.users, Qt::Key_Space);
    }
    QVERIFY(w.user("pupw").isEmpty());
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmNMITuser::kNoPassword, qx::Prompter::Ok, kTitle);
        QTest::keyClick(w.users, Qt::Key_Down);
    }
    // The row is still being inserted and nothing is stored, so Esc discards it and the set
    // shrinks by one.
    QCOMPARE(w.userSet().state(), RecordSet::State::Insert);
    QCOMPARE(m_shell->count("select count(*) from puser where puid = 'NOPW1'"), 0);
    // Esc gives the new row up.
    const int rows = w.userSet().recordCount();
    QTest::keyClick(w.users, Qt::Key_Escape);
    QCOMPARE(w.userSet().state(), RecordSet::State::Browse);
    QCOMPARE(w.userSet().recordCount(), rows - 1);
}

void TestNMITuser::duplicateUserIsRefusedByTheServerAndKeptInEdit()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    // The stored hash is read first so the test can prove the refused insert left the existing
    // password alone.
    const std::string hashBefore =
        m_shell->scalar("select pupw_hash from puser_secret where puid = 'PARKJS'");
    QTest::keyClick(w.users, Qt::Key_Insert);
    // The editor accepts an existing code. Only the server refuses it when the row is posted.
    QVERIFY(typeInto(w, "puid", "parkjs"));
    {
        PromptScript prompts;
        expectPassword(prompts, "other1", "other1");
        QTest::keyClick(w.users, Qt::Key_F2);
    }
    QVERIFY(typeInto(w, "puname", QStringLiteral("겹친 사용자")));
    {
        PromptScript prompts;
        prompts.expectMessage({}, qx::Prompter::Ok, QStringLiteral("사용자정보"));
        QTest::keyClick(w.users, Qt::Key_Down);
        // The text of the server's error is read back from the script and must carry its
        // duplicate-key wording.
        const QString said = prompts.messageTexts().value(0);
        QVERIFY2(said.contains("Key (") && said.contains("already exists"), qPrintable(said));
    }
    // Still the new row with what was typed; the stored user and its password are untouched.
    QCOMPARE(w.userSet().state(), RecordSet::State::Insert);
    QCOMPARE(w.user("puid"), QStringLiteral("PARKJS"));
    QCOMPARE(w.user("puname"), QStringLiteral("겹친 사용자"));
    QCOMPARE(m_shell->scalar("select puname from puser where puid = 'PARKJS'"), "박준서");
    QCOMPARE(m_shell->scalar("select pupw_hash from puser_secret where puid = 'PARKJS'"),
             hashBefore);
    QVERIFY(canLogIn("PARKJS", ModuleShell::userPassword));
    // Its code can still be corrected, and then it goes with the password given before.
    QVERIFY(typeInto(w, "puid", "parkjs2"));
    QTest::keyClick(w.users, Qt::Key_Down);
    QCOMPARE(w.userSet().state(), RecordSet::State::Browse);
    QCOMPARE(m_shell->count("select count(*) from puser where puid = 'PARKJS2'"), 1);
    QVERIFY(canLogIn("PARKJS2", "other1"));
}

// ---- editing stored users --------------------------------------------------------------------

void TestNMITuser::storedCodeIsFixedButTheNameIsSaved()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    selectUser(w, "HANJH");
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmNMITuser::kCodeFixed, qx::Prompter::Ok,
                              TfrmNMITuser::kCodeFixedCaption);
        // A stored user's code cannot be edited: kCodeFixed shows and the editor stays open, so
        // typeInto returns false.
        QVERIFY(!typeInto(w, "puid", "HANJH9"));
    }
    QCOMPARE(w.user("puid"), QStringLiteral("HANJH"));
    // The name can be changed. Editing it puts the set in Edit, and moving up saves it.
    QVERIFY(typeInto(w, "puname", QStringLiteral("한지훈B")));
    QCOMPARE(w.userSet().state(), RecordSet::State::Edit);
    // Leaving the row saves it.
    QTest::keyClick(w.users, Qt::Key_Up);
    QCOMPARE(w.userSet().changeCount(), 0);
    QCOMPARE(m_shell->scalar("select puname from puser where puid = 'HANJH'"), "한지훈B");
    // Restores the seeded name.
    m_shell->exec("update puser set puname = '한지훈' where puid = 'HANJH'");
}

void TestNMITuser::escGivesTheStoredRowBack()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    selectUser(w, "LEESH");
    QVERIFY(typeInto(w, "puname", QStringLiteral("잘못 친 이름")));
    QCOMPARE(w.userSet().state(), RecordSet::State::Edit);
    // Esc while editing a stored row brings its stored values back, leaves no pending change and
    // writes nothing.
    QTest::keyClick(w.users, Qt::Key_Escape);
    QCOMPARE(w.userSet().state(), RecordSet::State::Browse);
    QCOMPARE(w.user("puname"), QStringLiteral("이승현"));
    QCOMPARE(w.user("puid"), QStringLiteral("LEESH"));
    QCOMPARE(w.userSet().changeCount(), 0);
    QCOMPARE(m_shell->scalar("select puname from puser where puid = 'LEESH'"), "이승현");
}

void TestNMITuser::changedRightIsStoredAndAppliedAtTheNextLogin()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    selectUser(w, "PARKJS");
    // $1 is bound per call to the menu code of the choice.
    const std::string stored = "select mnlimit from menulimit where puser_member_mid = 'QVDEMO' "
                               "and puser_program_prgcode = '61' and puser_puid = 'PARKJS' "
                               "and mncode = $1";
    // Each choice triggers one right action on one menu row. GmEtc is set to 2 and then back to 0,
    // so that menu's last stored level is 0.
    struct Choice
    {
        const char *menu, *action, *limit, *shown;
    } choices[] = {
        {"BaseGongTy", "mitmLimit1", "1", "조회만가능"},
        {"BaseSite", "mitmLimit2", "2", "접근불가"},
        {"GmEtc", "mitmLimit2", "2", "접근불가"},
        {"GmEtc", "mitmLimit0", "0", "읽기/쓰기"},
    };
    for (const Choice &c : choices) {
        selectRight(w, c.menu);
        w.action(c.action)->trigger();
        // The right is written at once: the database holds the level and the set has nothing
        // pending.
        QCOMPARE(m_shell->scalar(stored, {c.menu}), std::string(c.limit));
        QCOMPARE(w.rightSet().fieldByName("calLimit").asString(), QString(c.shown));
        QCOMPARE(w.rightSet().changeCount(), 0);
    }
    QCOMPARE(w.action("mitmLimit0")->text(), QStringLiteral("읽기/쓰기"));
    QCOMPARE(w.action("mitmLimit1")->text(), QStringLiteral("조회만가능"));
    QCOMPARE(w.action("mitmLimit2")->text(), QStringLiteral("접근불가"));

    // What the window wrote is what the user's next login applies (the windows of this
    // program's test are the base-data ones; the others' items stay disabled here).
    m_shell->login("PARKJS");
    QCOMPARE(m_shell->main->menuTag("mitmBaseGongTy"), 1);
    QVERIFY(m_shell->main->menuAction("mitmBaseGongTy")->isEnabled());
    QCOMPARE(m_shell->main->menuTag("mitmBaseSite"), 2);
    QVERIFY(!m_shell->main->menuAction("mitmBaseSite")->isEnabled());
    QCOMPARE(m_shell->main->menuTag("mitmGmEtc"), 0);
    // Puts all of that user's rights back to read/write.
    m_shell->exec("update menulimit set mnlimit = '0' where puser_puid = 'PARKJS'");
}

void TestNMITuser::passwordIsSetOnTheServerAndWorksAtLogin()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    const std::string hash = "select pupw_hash from puser_secret where puid = 'LEESH'";
    const std::string before = m_shell->scalar(hash);
    selectUser(w, "LEESH");
    {
        PromptScript prompts;
        expectPassword(prompts, "new777", "new778");
        prompts.expectMessage(PasswordDialog::kDifferent, qx::Prompter::Ok,
                              PasswordDialog::kCaption);
        // Differing entries bring kDifferent and set nothing. A rejected dialog below sets nothing
        // either, so the hash is unchanged after both.
        w.action("mitmPassword")->trigger();
    }
    {
        // Cancelled: nothing goes.
        PromptScript prompts;
        prompts.expectDialog("frmPassword", [](QDialog &) { return int(QDialog::Rejected); });
        w.action("mitmPassword")->trigger();
    }
    QCOMPARE(m_shell->scalar(hash), before);
    {
        PromptScript prompts;
        // Matching entries store a new hash and show kPasswordChanged. The puser row and the grid
        // still hold only the mask, and the old password no longer logs in.
        expectPassword(prompts, "New#777", "New#777");
        prompts.expectMessage(TfrmNMITuser::kPasswordChanged, qx::Prompter::Ok, kTitle);
        w.action("mitmPassword")->trigger();
    }
    QVERIFY(m_shell->scalar(hash) != before);
    QCOMPARE(m_shell->scalar("select pupw from puser where puid = 'LEESH'"), "********");
    QCOMPARE(w.user("pupw"), kMask);
    QCOMPARE(w.userSet().changeCount(), 0);
    QVERIFY(!canLogIn("LEESH", ModuleShell::userPassword));
    QVERIFY(canLogIn("LEESH", "New#777"));

    // A user whose password was emptied elsewhere gets one again, and the row the mask.
    m_shell->exec("update puser set pupw = '' where puid = 'HANJH';"
                  "delete from puser_secret where puid = 'HANJH'");
    m_shell->logout();
    m_shell->login(ModuleShell::adminId, ModuleShell::adminPassword);
    w = openUnlocked();
    // The cursor is put on the pupw cell, where the double-click below opens the password dialog.
    selectUser(w, "HANJH", "pupw");
    QVERIFY(w.user("pupw").isEmpty());
    QVERIFY(!canLogIn("HANJH", ModuleShell::userPassword));
    {
        PromptScript prompts;
        expectPassword(prompts, "again1", "again1");
        prompts.expectMessage(TfrmNMITuser::kPasswordChanged, qx::Prompter::Ok, kTitle);
        doubleClickCurrentCell(w.users);
    }
    QCOMPARE(w.user("pupw"), kMask);
    QCOMPARE(w.userSet().changeCount(), 0);
    QCOMPARE(m_shell->scalar("select pupw from puser where puid = 'HANJH'"), "********");
    QVERIFY(canLogIn("HANJH", "again1"));
    // Copies the other seeded user's hash to both changed users, so they accept the shared user
    // password again.
    m_shell->exec("update puser_secret set pupw_hash = (select pupw_hash from puser_secret "
                  "where puid = 'PARKJS') where puid in ('LEESH', 'HANJH')");
}

void TestNMITuser::passwordDialogHandsThePasswordOverOnce()
{
    // The dialog is built directly, without the users window, so its own behaviour can be checked.
    PasswordDialog dialog("LEESH", QStringLiteral("이승현"));
    QCOMPARE(dialog.windowTitle(), PasswordDialog::kCaption);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *first = dialog.findChild<QLineEdit *>("edtNewPw");
    auto *second = dialog.findChild<QLineEdit *>("edtConfirmPw");
    auto *ok = dialog.findChild<QPushButton *>("btnOk");
    QVERIFY(first && second && ok);
    for (QLineEdit *box : {first, second}) {
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        QCOMPARE(box->maxLength(), PasswordDialog::kMaxLength);
    }
    // Enter in the first box goes on to the confirmation; it confirms nothing.
    first->setFocus();
    QTest::keyClicks(first, "Abc#12");
    // Enter in the first box only moves the focus to the confirmation. The dialog stays open with
    // result 0.
    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(second->hasFocus());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    {
        PromptScript prompts;
        prompts.expectMessage(PasswordDialog::kDifferent, qx::Prompter::Ok,
                              PasswordDialog::kCaption);
        // OK with the confirmation still empty brings kDifferent, and the dialog stays open.
        ok->click();
    }
    QVERIFY(dialog.isVisible());
    QTest::keyClicks(second, "Abc#12");
    // Matching entries accept the dialog, and problem() is empty.
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.problem(), QString());
    // Handed over once: the boxes are empty afterwards.
    QCOMPARE(dialog.takePassword(), QStringLiteral("Abc#12"));
    QVERIFY(first->text().isEmpty() && second->text().isEmpty());
    QCOMPARE(dialog.problem(), PasswordDialog::kMissing);
}

void TestNMITuser::deleteAsksAndTakesTheRightsAlong()
{
    // Adds a user whose hash is copied from a seeded user, so it accepts the shared user password,
    // plus a right in another program '20'.
    m_shell->exec("insert into puser (program_prgcode, member_mid, puid, pupw, puname, pustate, "
                  "pcomcode, puscode, peuse) values "
                  "('61', 'QVDEMO', 'GONE1', '********', '지울사용자', '1', '00', '', '0');"
                  "insert into puser_secret (member_mid, puid, pupw_hash) select member_mid, "
                  "'GONE1', pupw_hash from puser_secret where puid = 'PARKJS';"
                  "insert into menulimit values ('QVDEMO', '20', 'GONE1', 'Other', '1')");
    // One count over the user row, its secret and its rights of every program.
    const std::string rows = "select (select count(*) from puser where puid = 'GONE1') + "
                             "(select count(*) from puser_secret where puid = 'GONE1') + "
                             "(select count(*) from menulimit where puser_puid = 'GONE1')";
    Users w = openUnlocked();
    QVERIFY(w.ok());
    const int menus = m_shell->count("select count(*) from prgmenu where program_prgcode = '61'");
    // The unlock gave the user its rights.
    QCOMPARE(m_shell->count(rows), 3 + menus);
    const int before = w.userSet().recordCount();
    selectUser(w, "GONE1");
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmNMITuser::kDeleteQuestion, qx::Prompter::No,
                              TfrmNMITuser::kDeleteCaption);
        // Ctrl+Delete asks first. Answering No keeps the row and every stored record.
        QTest::keyClick(w.users, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(w.userSet().recordCount(), before);
    QCOMPARE(m_shell->count(rows), 3 + menus);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmNMITuser::kDeleteQuestion, qx::Prompter::Yes,
                              TfrmNMITuser::kDeleteCaption);
        // Answering Yes deletes the user together with its secret and its rights in every program,
        // including the one in program '20'.
        QTest::keyClick(w.users, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(w.userSet().recordCount(), before - 1);
    QCOMPARE(rowOf(w.userSet(), "puid", "GONE1"), -1);
    QCOMPARE(w.userSet().changeCount(), 0);
    // The row, its password and its rights of every program are gone.
    QCOMPARE(m_shell->count(rows), 0);
    QVERIFY(!canLogIn("GONE1", ModuleShell::userPassword));
    // The rights grid shows the user now current.
    QCOMPARE(w.rightSet().fieldByName("puser_puid").asString(), w.user("puid"));
}

void TestNMITuser::siteMenusBusinessUnitAndSite()
{
    Users w = openUnlocked();
    QVERIFY(w.ok());
    const std::string peuse = "select peuse from puser where puid = 'PARKJS'";

    // "공무" double-clicked: off, and the button with it; on again.
    selectUser(w, "PARKJS", "calgong");
    QVERIFY(w.gong->isEnabled());
    doubleClickCurrentCell(w.users);
    QCOMPARE(m_shell->scalar(peuse), "1");
    QCOMPARE(w.user("calgong"), QStringLiteral("미사용"));
    QVERIFY(!w.gong->isEnabled());
    QTest::keyClick(w.users, Qt::Key_Space);
    QCOMPARE(m_shell->scalar(peuse), "0");
    QCOMPARE(w.user("calgong"), QStringLiteral("사용"));
    QVERIFY(w.gong->isEnabled() && w.gong->isChecked());
    QCOMPARE(w.userSet().changeCount(), 0);

    // The business unit and the site are chosen in their lookups.
    selectUser(w, "PARKJS", "pcomcode");
    {
        PromptScript prompts;
        // F2 on pcomcode opens the unit lookup, which chooses '01'. The choice is stored at once.
        expectLookup(prompts, "comcode", "01");
        QTest::keyClick(w.users, Qt::Key_F2);
    }
    QCOMPARE(m_shell->scalar("select pcomcode from puser where puid = 'PARKJS'"), "01");
    selectUser(w, "CHOIMJ", "puscode");
    {
        PromptScript prompts;
        expectLookup(prompts, "scode", "S26001");
        QTest::keyClick(w.users, Qt::Key_F2);
    }
    QCOMPARE(m_shell->scalar("select puscode from puser where puid = 'CHOIMJ'"), "S26001");
    QCOMPARE(w.user("puscode"), QStringLiteral("S26001"));

    // "현장Clear" makes the user head office again.
    w.action("mitmSiteClear")->trigger();
    QCOMPARE(m_shell->scalar("select puscode from puser where puid = 'CHOIMJ'"), "");
    QCOMPARE(w.user("puscode"), QString());
    QCOMPARE(w.userSet().changeCount(), 0);
    // Puts back the unit the lookup changed.
    m_shell->exec("update puser set pcomcode = '00' where puid = 'PARKJS'");
}

void TestNMITuser::newAndRemovedMenusOfTheCatalogue()
{
    // Adds a catalogue menu, and a right for a menu that has no catalogue entry.
    m_shell->exec("insert into prgmenu values ('61', 'GmNewMenu', '새로 생긴 메뉴');"
                  "insert into menulimit values ('QVDEMO', '61', 'HANJH', 'GmGoneMenu', '2')");
    Users w = openUnlocked();
    QVERIFY(w.ok());
    // After the unlock every user has the new menu, read/write.
    const int users = m_shell->count("select count(*) from puser where member_mid = 'QVDEMO'");
    // The unlock gives every user of the member the new menu at '0', so the count equals the user
    // count.
    QCOMPARE(m_shell->count("select count(*) from menulimit where mncode = 'GmNewMenu' "
                            "and mnlimit = '0'"),
             users);
    selectUser(w, "HANJH");
    const int row = rowOf(w.rightSet(), "mncode", "GmNewMenu");
    QVERIFY(row >= 0);
    QCOMPARE(w.rightSet().record(row).value("menuname").toString(),
             QStringLiteral("새로 생긴 메뉴"));
    // A right of a menu the catalogue no longer has shows without a name until "공무메뉴보기".
    const int gone = rowOf(w.rightSet(), "mncode", "GmGoneMenu");
    QVERIFY(gone >= 0);
    QVERIFY(w.rightSet().record(gone).value("menuname").toString().isEmpty());
    // Clicking "rdGong" removes the uncatalogued right from the grid and the database. The rights
    // then match the catalogue one to one.
    w.gong->click();
    QCOMPARE(rowOf(w.rightSet(), "mncode", "GmGoneMenu"), -1);
    QCOMPARE(m_shell->count("select count(*) from menulimit where mncode = 'GmGoneMenu'"), 0);
    QCOMPARE(w.rightSet().recordCount(),
             m_shell->count("select count(*) from prgmenu where program_prgcode = '61'"));
    // Removes the added menu and its rights again.
    m_shell->exec("delete from menulimit where mncode = 'GmNewMenu';"
                  "delete from prgmenu where pmcode = 'GmNewMenu'");
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestNMITuser)
#include "tst_nmituser.moc"
