// The code-table windows against a real tenant server over a copy of the demo member: opened
// through their menu items, read, typed into through the grid's cell editors, posted, deleted
// and closed as a user does, every message answered by a script and checked in the database.
#include "AdminUnlock.h"
#include "BaseCodeTables.h"
#include "BaseWindows.h"
#include "ChangeSetWriter.h"
#include "CodeTableWindow.h"
#include "GridEditors.h"
#include "ModuleShell.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetModel.h"
#include "SiteSelector.h"
#include "TfrmHlpOne.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace qx::modules;
using qx::PromptScript;
using qx::test::ModuleShell;

namespace {

// Captions the scripted boxes must carry: kInputError for refusals while typing or saving,
// kDeleteError for a delete refused by a use check. kAskDelete is not a caption but the question's
// text, paired with each case's deleteCaption.
const QString kInputError = QStringLiteral("입력오류");
const QString kDeleteError = QStringLiteral("삭제오류");
const QString kAskDelete = QStringLiteral("삭제하시겠습니까?");

// One code table as the shared cases see it.
struct Case
{
    // The window class handed to the shell's menu; it also names each data row of the table-driven
    // tests.
    const char *cls;
    // openReady acts on it: "unlock" runs the administrator unlock, "site" picks site S25101
    // through the lookup, and "open" needs nothing more before the grid can be edited.
    const char *read; // "open", "unlock" or "site"
    const char *codeField;
    const char *nameField;
    // For example "z9" is typed and must read back, in the grid and in the database, as "Z9".
    const char *newCode;    // typed in lower case; stored in upper case
    // Split at the first '=': "incagubn=1 본사" types "1 본사" into incagubn. The stored value is that
    // text cut to the column's size.
    QStringList extras;     // "field=typed text" filled after code and name
    // Tested with *lookupPick, so the empty string means no lookup is scripted. Only
    // TfrmBaseNmChItem sets one ("02").
    const char *lookupPick; // the code chosen when saving opens the lookup; empty: none
    const char *existing;   // a code the demo data has
    // Expected when a code with a character that is neither digit nor Latin letter leaves its
    // cell. newRowWithoutCodeIsRefused also uses it for four tables.
    const char *formatMessage;
    // Expected when a saved row's code is typed over. The text differs per table, so it is checked
    // word for word.
    const char *changeMessage;
    const char *countSql; // the rows the grid shows (site S25101 for the per-site lists)
    const char *codeSql;  // rows with code $1 (at site S25101)
    const char *seedSql;  // inserts a row with code 'Y8' that nothing uses
    const char *inUse;    // a code in use elsewhere; empty: no use check
    // Expected, captioned kDeleteError, when inUse is deleted. Used only where inUse is not empty.
    const char *useMessage;
    // Caption of the delete question; most tables use the same word, one has its own.
    const char *deleteCaption;
};

// The table is built once, on the first call, as a function-local static, so references into it
// stay valid for the whole run. Some tests index it directly (cases()[4] is TfrmBaseJunItem,
// cases()[6] is TfrmBaseItemS), so reordering the entries breaks them.
const QList<Case> &cases()
{
    // Ten entries. TfrmBaseOcct and TfrmBaseCust are left out because their rows cannot be added;
    // they have tests of their own below.
    static const QList<Case> all = {
        {"TfrmBaseGongTy",
         "open",
         "stycode",
         "styname",
         "z9",
         {},
         "",
         "01",
         "코드는 숫자나 영문으로 구성해야 합니다.",
         "코드는 수정 불가능. 삭제 후 다시 입력하세요.",
         "select count(*) from sitetype where member_mid = 'QVDEMO'",
         "select count(*) from sitetype where member_mid = 'QVDEMO' and stycode = $1",
         "insert into sitetype (member_mid, stycode, styname) values ('QVDEMO', 'Y8', '지울유형')",
         "",
         "",
         "삭제"},
        {"TfrmBaseNmChTy",
         "unlock",
         "incacode",
         "incaname",
         "z9",
         {"incagubn=1 본사"},
         "",
         "01",
         "분류코드는 숫자나 영문으로 구성해야 합니다.",
         "노임청구 분류코드는 수정 불가능. 삭제 후 다시 입력하세요.",
         "select count(*) from gmitemnca where member_mid = 'QVDEMO'",
         "select count(*) from gmitemnca where member_mid = 'QVDEMO' and incacode = $1",
         "insert into gmitemnca (member_mid, incacode, incaname, incagubn) "
         "values ('QVDEMO', 'Y8', '지울분류', '0')",
         "01",
         "노임청구 계정에서 사용하여 삭제할 수 없습니다.",
         "노임청구 분류삭제"},
        {"TfrmBaseNmChItem",
         "unlock",
         "incbcode",
         "incbname",
         "z9x1",
         {"incbgubn1=00 부분책임"},
         "02",
         "A00100",
         "계정코드는 숫자나 영문으로 구성해야 합니다.",
         "노임청구 계정코드는 수정 불가능. 삭제 후 다시 입력하세요.",
         "select count(*) from gmitemncb where member_mid = 'QVDEMO'",
         "select count(*) from gmitemncb where member_mid = 'QVDEMO' and incbcode = $1",
         "insert into gmitemncb (member_mid, incbcode, incbname, incacode, incbgubn1) "
         "values ('QVDEMO', 'Y8', '지울계정', '01', '')",
         "",
         "",
         "삭제"},
        {"TfrmBaseJunTy",
         "unlock",
         "ipcode",
         "ipname",
         "z9",
         {"ipccode=0 실행"},
         "",
         "01",
         "분류코드는 숫자나 영문으로 구성해야 합니다.",
         "전도금 분류코드는 수정 불가능. 삭제 후 다시 입력하세요.",
         "select count(*) from gmitemp where ipmid = 'QVDEMO'",
         "select count(*) from gmitemp where ipmid = 'QVDEMO' and ipcode = $1",
         "insert into gmitemp (ipmid, ipcode, ipname, ipccode) values ('QVDEMO', 'Y8', '지울분류', "
         "'0')",
         "01",
         "전도금계정에서 사용하여 삭제할 수 없습니다.",
         "삭제"},
        {"TfrmBaseJunItem",
         "unlock",
         "iacode",
         "ianame",
         "z91",
         {"iapcode=01"},
         "",
         "101",
         "계정코드는 숫자나 영문으로 구성해야 합니다.",
         "전도금 계정코드는 수정 불가능. 삭제 후 다시 입력하세요.",
         "select count(*) from gmitema where iamid = 'QVDEMO'",
         "select count(*) from gmitema where iamid = 'QVDEMO' and iacode = $1",
         "insert into gmitema (iamid, iacode, ianame, iapcode, iaiscode) "
         "values ('QVDEMO', 'Y8', '지울계정', '01', '')",
         "",
         "",
         "삭제"},
        {"TfrmBaseItemR",
         "unlock",
         "ibcode",
         "ibname",
         "z91",
         {"ibrcode=01  자재비"},
         "",
         "10",
         "대표항목 코드는 숫자나 영문으로 구성해야 합니다.",
         "대표항목코드는 수정 불가능. 삭제 후 다시 입력하세요.",
         "select count(*) from gmitemb where ibmid = 'QVDEMO'",
         "select count(*) from gmitemb where ibmid = 'QVDEMO' and ibcode = $1",
         "insert into gmitemb (ibmid, ibcode, ibname, ibrcode) values ('QVDEMO', 'Y8', '지울항목', "
         "'03')",
         "10",
         "상세항목에서 사용하여 삭제할 수 없습니다.",
         "삭제"},
        {"TfrmBaseItemS",
         "unlock",
         "iscode",
         "isname",
         "z91",
         {"ircode=10", "ispcode=03 자재비"},
         "",
         "101",
         "계정코드는 숫자나 영문으로 구성해야 합니다.",
         "상세항목 계정코드는 수정 불가능. 삭제 후 다시 입력하세요.",
         "select count(*) from gmitems where ismid = 'QVDEMO'",
         "select count(*) from gmitems where ismid = 'QVDEMO' and iscode = $1",
         "insert into gmitems (ismid, iscode, isname, iskind, ircode, ispcode) "
         "values ('QVDEMO', 'Y8', '지울항목', '0', '10', '')",
         "101",
         "투입갑지에서 사용하여 삭제할 수 없습니다.",
         "삭제"},
        {"TfrmBaseTaxItem",
         "site",
         "incvbcode",
         "incvbname",
         "z91",
         {"incvgubn=1 식대부가세"},
         "",
         "101",
         "계정코드는 숫자나 영문으로 구성해야 합니다.",
         "계정코드는 수정 불가능 삭제 후 다시 입력하세요.",
         "select count(*) from gmitemncv where member_mid = 'QVDEMO' and incvscode = 'S25101'",
         "select count(*) from gmitemncv where member_mid = 'QVDEMO' and incvscode = 'S25101' "
         "and incvbcode = $1",
         "insert into gmitemncv (member_mid, incvscode, incvbcode, incvbname, incvgubn, incvbigo1) "
         "values ('QVDEMO', 'S25101', 'Y8', '지울계정', '', '1')",
         "",
         "",
         "삭제"},
        {"TfrmBaseBubun",
         "site",
         "ibubcode",
         "ibubname",
         "z91",
         {"ibugubn=01 노무비"},
         "",
         "001",
         "기성집행코드는 숫자나 영문으로 구성해야 합니다.",
         "기성집행 구분코드는 수정 불가능. 삭제 후 다시 입력하세요.",
         "select count(*) from gmitembu where member_mid = 'QVDEMO' and ibuscode = 'S25101'",
         "select count(*) from gmitembu where member_mid = 'QVDEMO' and ibuscode = 'S25101' "
         "and ibubcode = $1",
         "insert into gmitembu (member_mid, ibuscode, ibubcode, ibubname, ibugubn) "
         "values ('QVDEMO', 'S25101', 'Y8', '지울구분', '05')",
         "001",
         "기성집행에서 사용하여 삭제할 수 없습니다.",
         "삭제"},
        {"TfrmBaseCustTy",
         "open",
         "ctcode",
         "ctname",
         "z9",
         {},
         "",
         "01",
         "코드는 숫자나 영문으로 구성해야 합니다.",
         " 수정 불가능. 삭제 후 다시 입력하세요.",
         "select count(*) from custtype where member_mid = 'QVDEMO'",
         "select count(*) from custtype where member_mid = 'QVDEMO' and ctcode = $1",
         "insert into custtype (member_mid, ctcode, ctname) values ('QVDEMO', 'Y8', '지울분류')",
         "",
         "",
         "삭제"},
    };
    return all;
}

// Key presses carrying their text, Hangul included (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as its own click with Qt::Key_unknown, so the widget sees only the
    // event text. For "철" that is one event whose text is that syllable.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The first menu entry whose windowClass matches wins. With no match it returns an empty QString,
// and the title comparison that uses it then fails.
QString menuCaptionOf(const QString &windowClass)
{
    for (const auto &e : qx::app::mainMenuEntries())
        if (e.windowClass == windowClass)
            return e.caption;
    return {};
}

} // namespace

// One ModuleShell serves the whole run. Each test logs in before it starts and logs out after it
// ends, so windows and unsaved rows never carry from one test to the next. The database changes
// each test makes do stay, though, which is why the seeded and typed codes differ between tests.
class TestBaseCodeTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Tests with a _data twin run once per row, with an index into cases() or explicit values.
    void everyWindowOpensFromItsMenuItem();
    void readsTheDemoRows_data();
    void readsTheDemoRows();
    void addsARowWithTheCodeInUpperCase_data();
    void addsARowWithTheCodeInUpperCase();
    void duplicateCodeIsRefusedByTheServerAndKeptInEdit_data();
    void duplicateCodeIsRefusedByTheServerAndKeptInEdit();
    void badCodeKeepsTheCell_data();
    void badCodeKeepsTheCell();
    void badCodeKeepsTheCellWhenClickingAway_data();
    void badCodeKeepsTheCellWhenClickingAway();
    void newRowWithoutCodeIsRefused_data();
    void newRowWithoutCodeIsRefused();
    void refusedRowKeepsTheSite();
    void enterTypesARowThroughPickLists_data();
    void enterTypesARowThroughPickLists();
    void windowsOpenWithEveryColumnInView();
    void savedCodeCannotChangeButItsNameCan_data();
    void savedCodeCannotChangeButItsNameCan();
    void deleteBlockedByItsUseCheck_data();
    void deleteBlockedByItsUseCheck();
    void deleteAskedAndGone_data();
    void deleteAskedAndGone();
    void unlockWithTheAdministratorPassword_data();
    void unlockWithTheAdministratorPassword();
    void unlockByLeavingTheBoxes();
    void rightPasswordAfterAWrongOneUnlocks_data();
    void rightPasswordAfterAWrongOneUnlocks();
    void classificationChecks_data();
    void classificationChecks();
    void blankLookupColumnOpensTheLookupOnSave();
    void downPastTheLastRowAddsAndSaves();
    void readOnlyRightKeepsTheGridReadOnly();
    void closingPostsThePendingRow();
    void closingWithAFailingCheckStaysOpen();
    void perSiteListsFollowTheSite();
    void siteUserGetsTheOwnSiteFixed();
    void occupationsRefuseRowsAndWriteOptions();
    void customerListFollowsTheCustomers();
    void detailItemLinkMessage();

private:
    // Opens through the menu, as a user would, and puts the focus on the grid. Returns null when
    // the shell gives no window or one that is not a CodeTableWindow.
    CodeTableWindow *open(const QString &windowClass);
    // Opens and makes ready to edit: unlocked, or with site S25101.
    CodeTableWindow *openReady(const Case &c);
    // The default is the right password. The wrong-password tests pass their own text and must
    // script the message that follows.
    void unlock(CodeTableWindow *w, const QString &password = ModuleShell::adminPassword);
    void chooseSite(CodeTableWindow *w, const QString &site);
    // Types into the current row's cell through its editor and leaves it (with Enter, or as a
    // click elsewhere writes it); false when the editor stayed open (the value was refused).
    bool type(CodeTableWindow *w, const QString &field, const QString &text, bool enter = false);
    // Returns a 0-based index into the record set, or -1 when no record holds the value. Values
    // are compared as strings.
    int rowOf(CodeTableWindow *w, const QString &field, const QString &value);
    // Reads the field of the record set's current record, not of the grid's current cell.
    QString value(CodeTableWindow *w, const QString &field);
    // Logging out is what closes the windows. Loops over several classes log straight back in to
    // get a fresh window for the next one.
    void dropWindows();
    // A lookup dialog choosing the row whose first column is `code`.
    static void expectLookup(PromptScript &prompts, const QString &field, const QString &code);

    // Created in initTestCase and destroyed in cleanupTestCase; every helper goes through it.
    std::unique_ptr<ModuleShell> m_shell;
};

void TestBaseCodeTables::initTestCase()
{
    // Built once before the first test. The base windows are then registered so that the class
    // names used below can be opened through the menu.
    m_shell = std::make_unique<ModuleShell>("codetables");
    base::registerBaseWindows(qx::WindowRegistry::instance());
}

void TestBaseCodeTables::cleanupTestCase()
{
    // Ends the shell after the last test.
    m_shell.reset();
}

void TestBaseCodeTables::init()
{
    // Every test starts as the same user. Tests that need other rights or a fixed site call login
    // again with another user.
    m_shell->login("PARKJS");
}

void TestBaseCodeTables::cleanup()
{
    // Runs after every test, passed or failed, so a failed check cannot leave a window open for
    // the next test.
    dropWindows();
}

void TestBaseCodeTables::dropWindows()
{
    m_shell->logout();
}

CodeTableWindow *TestBaseCodeTables::open(const QString &windowClass)
{
    // Focusing the grid makes the Insert, Delete and Down key clicks sent to it later act as they
    // would for a user in that grid.
    auto *w = qobject_cast<CodeTableWindow *>(m_shell->openFromMenu(windowClass));
    if (w)
        w->grid()->setFocus();
    return w;
}

void TestBaseCodeTables::unlock(CodeTableWindow *w, const QString &password)
{
    // The boxes are filled directly and leavePassword runs the same check that leaving the
    // password box would. A wrong password therefore shows its message inside this call, and the
    // caller must have scripted it.
    w->adminUnlock->edtSID->setText(ModuleShell::adminId);
    w->adminUnlock->edtSPW->setText(password);
    w->adminUnlock->leavePassword();
}

void TestBaseCodeTables::expectLookup(PromptScript &prompts, const QString &field,
                                      const QString &code)
{
    // The lookup is answered without being shown: the dialog's data is moved to the row holding
    // `code`. When no row has it, the answer is Rejected, so the calling code receives no pick and
    // the test's later checks fail instead.
    prompts.expectDialog("frmHlpOne", [field, code](QDialog &dialog) {
        // Relies on the dialog scripted under "frmHlpOne" being a TfrmHlpOne, which holds its rows
        // in cdstOne.
        auto &d = static_cast<qx::TfrmHlpOne &>(dialog);
        if (!d.cdstOne->locate(field, code))
            return int(QDialog::Rejected);
        return int(QDialog::Accepted);
    });
}

void TestBaseCodeTables::chooseSite(CodeTableWindow *w, const QString &site)
{
    // The script lives only for this function, so the lookup must open and be answered during the
    // button's click.
    PromptScript prompts;
    expectLookup(prompts, "scode", site);
    w->siteSelector->sbSite->click();
}

CodeTableWindow *TestBaseCodeTables::openReady(const Case &c)
{
    CodeTableWindow *w = open(c.cls);
    if (!w)
        return nullptr;
    // "open" windows need no step before editing; they are returned as opened.
    if (QLatin1String(c.read) == "unlock")
        unlock(w);
    else if (QLatin1String(c.read) == "site")
        chooseSite(w, "S25101");
    return w;
}

bool TestBaseCodeTables::type(CodeTableWindow *w, const QString &field, const QString &text,
                              bool enter)
{
    qx::RecordSetGrid *grid = w->grid();
    // The cell is taken in the record set's current row, not at the grid's current index, so a
    // setRecNo just before a call chooses the row.
    const QModelIndex index =
        grid->model()->index(w->recordSet()->currentRow(), grid->modelColumnOf(field));
    // The current index is set first, so edit() opens that cell and the keys Enter later moves
    // from are counted from it.
    grid->setCurrentIndex(index);
    // A cell the grid marks read-only counts as refused without trying an editor. That covers the
    // read-only right and the joined columns.
    if (!(index.flags() & Qt::ItemIsEditable))
        return false;
    grid->edit(index);
    // The window's editors object, not the grid, says which editor is open. No editor, or a grid
    // not in editing, means the cell would not open.
    QWidget *editor = w->editors()->openEditor();
    if (!editor || !grid->isEditingCell())
        return false;
    // Pick lists are combos, so their edit text is set and the list itself is left closed. Plain
    // cells get the text on the line edit.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setEditText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(text);
    // Without Enter, the value must be accepted by the commit and the grid must also have left
    // editing. A refusal keeps the same editor open, so this returns false.
    if (!enter)
        return w->editors()->commitOpenEditor() && !grid->isEditingCell();
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter goes on with the next cell's editor open: the typed cell's own editor is gone.
    return w->editors()->openEditor() != editor;
}

int TestBaseCodeTables::rowOf(CodeTableWindow *w, const QString &field, const QString &value)
{
    // A linear scan over all records; the first match wins.
    for (int r = 0; r < w->recordSet()->recordCount(); ++r)
        if (w->recordSet()->record(r).value(field).toString() == value)
            return r;
    return -1;
}

QString TestBaseCodeTables::value(CodeTableWindow *w, const QString &field)
{
    return w->recordSet()->fieldByName(field).asString();
}

// ---- every window ----------------------------------------------------------------------------

void TestBaseCodeTables::everyWindowOpensFromItsMenuItem()
{
    // Twelve classes: the ten of cases() plus the occupation and customer windows.
    for (const char *cls : {"TfrmBaseGongTy", "TfrmBaseNmChTy", "TfrmBaseNmChItem", "TfrmBaseJunTy",
                            "TfrmBaseJunItem", "TfrmBaseItemR", "TfrmBaseItemS", "TfrmBaseOcct",
                            "TfrmBaseTaxItem", "TfrmBaseBubun", "TfrmBaseCustTy", "TfrmBaseCust"}) {
        CodeTableWindow *w = open(cls);
        QVERIFY2(w, cls);
        QCOMPARE(w->windowClass(), QString(cls));
        // The object name is the class without its leading 'T': "TfrmBaseGongTy" gives
        // "frmBaseGongTy".
        QCOMPARE(w->objectName(), QString(cls).mid(1));
        const QString caption = menuCaptionOf(cls);
        // The customer-type window keeps a fixed title with a trailing space rather than its menu
        // caption.
        QCOMPARE(w->windowTitle(),
                 QString(cls) == "TfrmBaseCustTy" ? QStringLiteral("거래처 분류작업 ") : caption);
        // Checks the close button's text on every window.
        QCOMPARE(w->btnClose->text(), QStringLiteral("작업종료"));
        // A second request brings the same window forward.
        QCOMPARE(m_shell->openFromMenu(cls), static_cast<QWidget *>(w));
    }
}

void TestBaseCodeTables::readsTheDemoRows_data()
{
    // One row per entry of cases(), named after its class and carrying only the index. Most of the
    // other _data functions reuse this one.
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::addRow("%s", cases()[i].cls) << i;
}

void TestBaseCodeTables::readsTheDemoRows()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    CodeTableWindow *w = open(c.cls);
    QVERIFY(w);
    if (QLatin1String(c.read) != "open") {
        // Behind the unlock, or before a site is chosen, the grid is empty.
        QVERIFY(!w->recordSet()->isActive() || w->recordSet()->isEmpty());
        // A per-site window may already report itself editable before its site is chosen; only the
        // unlock windows must not.
        QVERIFY(!w->isEditable() || QLatin1String(c.read) == "site");
    }
    if (QLatin1String(c.read) == "unlock")
        unlock(w);
    else if (QLatin1String(c.read) == "site")
        chooseSite(w, "S25101");
    QVERIFY(w->recordSet()->isActive());
    // The grid count must equal the count the case's SQL returns, so rows hidden or added by the
    // window would show up here.
    QCOMPARE(w->recordSet()->recordCount(), m_shell->count(c.countSql));
    QVERIFY(rowOf(w, c.codeField, c.existing) >= 0);
    QVERIFY(w->isEditable());
    QVERIFY(!w->grid()->isReadOnly());
}

void TestBaseCodeTables::addsARowWithTheCodeInUpperCase_data()
{
    readsTheDemoRows_data();
}

void TestBaseCodeTables::addsARowWithTheCodeInUpperCase()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    // Taken after the unlock or site pick, so it counts the rows the grid shows.
    const int before = w->recordSet()->recordCount();

    // Insert is sent to the grid as a key, rather than calling insertRow, to test the key binding.
    QTest::keyClick(w->grid(), Qt::Key_Insert);
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Insert);
    // The focus is on the new row's code; the member (and the site) are filled in.
    QCOMPARE(w->grid()->currentIndex().column(), w->grid()->modelColumnOf(c.codeField));
    // The member field comes from the window's definition, so this check covers every table
    // whatever its member column is called.
    QCOMPARE(value(w, w->definition().memberField), ModuleShell::member);
    if (!w->definition().siteField.isEmpty())
        QCOMPARE(value(w, w->definition().siteField), QStringLiteral("S25101"));

    // Enter writes the cell and goes on to the next column.
    QVERIFY(type(w, c.codeField, c.newCode, true));
    // "z9x1" gives "Z9X1", and the database is then searched with that same upper-case text.
    const QString upper = QString(c.newCode).toUpper();
    QCOMPARE(value(w, c.codeField), upper);
    // After Enter on the code, the current cell must be the name column.
    QCOMPARE(w->grid()->currentIndex().column(), w->grid()->modelColumnOf(c.nameField));
    QVERIFY(type(w, c.nameField, QStringLiteral("새 항목"), true));
    // The extras are committed without Enter, one after the other, in the order listed in the
    // case.
    for (const QString &extra : c.extras)
        QVERIFY2(type(w, extra.section('=', 0, 0), extra.section('=', 1)), qPrintable(extra));
    {
        PromptScript prompts;
        // The field the lookup is answered on is the first of the first lookup's ';'-separated
        // result fields.
        if (*c.lookupPick)
            expectLookup(prompts, w->definition().lookups.first().resultFields.section(';', 0, 0),
                         c.lookupPick);
        // postRow runs inside the script's scope, so the lookup opened by saving is answered here.
        QVERIFY(w->postRow());
    }
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Browse);
    // A change count of 0 means the row was sent to the server at once and not kept pending.
    QCOMPARE(w->recordSet()->changeCount(), 0);
    QCOMPARE(w->recordSet()->recordCount(), before + 1);
    // The database must hold exactly one row with the upper-case code, which also shows the code
    // was not saved twice.
    QCOMPARE(m_shell->count(c.codeSql, {upper.toStdString()}), 1);
    // Pick-list entries are stored as their leading code.
    for (const QString &extra : c.extras) {
        const QString field = extra.section('=', 0, 0);
        // The size comes from the editor's column. With a size of 1, "1 본사" would be stored as
        // "1".
        const int size = w->editors()->column(field)->size;
        QCOMPARE(value(w, field), extra.section('=', 1).left(size));
    }
}

void TestBaseCodeTables::duplicateCodeIsRefusedByTheServerAndKeptInEdit_data()
{
    readsTheDemoRows_data();
}

void TestBaseCodeTables::duplicateCodeIsRefusedByTheServerAndKeptInEdit()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    // insertRow is called directly here; only the code path after it is under test.
    QVERIFY(w->insertRow());
    // The existing code passes the format check, so the refusal can come only from the server's
    // unique key.
    QVERIFY(type(w, c.codeField, c.existing));
    QVERIFY(type(w, c.nameField, QStringLiteral("겹친 코드")));
    for (const QString &extra : c.extras)
        QVERIFY(type(w, extra.section('=', 0, 0), extra.section('=', 1)));
    PromptScript prompts;
    if (*c.lookupPick)
        expectLookup(prompts, "incacode", c.lookupPick);
    // The text is left empty and read back below through messageTexts. Only the caption, the
    // window title, is fixed.
    prompts.expectMessage({}, qx::Prompter::Ok, w->windowTitle());
    QVERIFY(!w->postRow());
    // value(0) gives an empty string when no message was shown, so the startsWith check then
    // fails.
    const QString said = prompts.messageTexts().value(0);
    // In Korean, with the server's detail of which key it is.
    QVERIFY2(said.startsWith(QStringLiteral("이미 등록된 코드(키)입니다.")), qPrintable(said));
    // The server's raw wording must not reach the user, while its "Key (…) already exists" detail
    // must.
    QVERIFY2(!said.contains("duplicate key value"), qPrintable(said));
    QVERIFY2(said.contains("Key (") && said.contains("already exists"), qPrintable(said));
    // The row stays, in edit, with what was typed; nothing was written over the demo row.
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Edit);
    QCOMPARE(value(w, c.codeField), QString(c.existing));
    QCOMPARE(value(w, c.nameField), QStringLiteral("겹친 코드"));
    // Still marked Inserted: the refused insert did not turn the row into a saved one, so its code
    // stays typable.
    QCOMPARE(w->recordSet()->rowStatus(), qx::data::RowStatus::Inserted);
    // Exactly one row with that code: the demo row, untouched.
    QCOMPARE(m_shell->count(c.codeSql, {c.existing}), 1);
    // Being still new to the server, its code may be corrected, and then it goes.
    QVERIFY(type(w, c.codeField, QStringLiteral("Y7")));
    QVERIFY(w->postRow());
    // The corrected code posts, and the database then holds one row with "Y7".
    QCOMPARE(m_shell->count(c.codeSql, {"Y7"}), 1);
}

void TestBaseCodeTables::badCodeKeepsTheCell_data()
{
    readsTheDemoRows_data();
}

void TestBaseCodeTables::badCodeKeepsTheCell()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    QVERIFY(w->insertRow());
    {
        PromptScript prompts;
        prompts.expectMessage(c.formatMessage, qx::Prompter::Ok, kInputError);
        // "가1" holds a Hangul letter, so the format check refuses it on Enter, and type returns
        // false because the same editor stays open.
        QVERIFY(!type(w, c.codeField, QStringLiteral("가1"), true));
    }
    QVERIFY(w->grid()->isEditingCell());
    // The refused text is never written to the record, so the code field stays null.
    QVERIFY(w->recordSet()->fieldByName(c.codeField).isNull());
    {
        PromptScript prompts;
        prompts.expectMessage(c.formatMessage, qx::Prompter::Ok, kInputError);
        // The editor still open after the refusal must be a line edit for the second attempt.
        auto *line = qobject_cast<QLineEdit *>(w->editors()->openEditor());
        QVERIFY(line);
        // A hyphen is refused too: the second try must bring the same message and keep the cell in
        // edit.
        line->setText("a-1");
        QTest::keyClick(line, Qt::Key_Return);
    }
    QVERIFY(w->grid()->isEditingCell());
}

void TestBaseCodeTables::badCodeKeepsTheCellWhenClickingAway_data()
{
    readsTheDemoRows_data();
}

void TestBaseCodeTables::badCodeKeepsTheCellWhenClickingAway()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    // At least one saved row is needed so that, with the new row, a second row exists to click on.
    QVERIFY(w->recordSet()->recordCount() > 0);
    QVERIFY(w->insertRow());
    qx::RecordSetGrid *grid = w->grid();
    const QModelIndex code =
        grid->model()->index(w->recordSet()->currentRow(), grid->modelColumnOf(c.codeField));
    grid->setCurrentIndex(code);
    grid->edit(code);
    auto *line = qobject_cast<QLineEdit *>(w->editors()->openEditor());
    QVERIFY(line);
    line->setText(QStringLiteral("가1"));
    // A click on another row's name: the code is refused once, and stays where it was typed.
    const int other = w->recordSet()->currentRow() == 0 ? 1 : 0;
    const QRect target =
        grid->visualRect(grid->model()->index(other, grid->modelColumnOf(c.nameField)));
    {
        PromptScript prompts;
        prompts.expectMessage(c.formatMessage, qx::Prompter::Ok, kInputError);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target.center());
        // Only one message is scripted for the two clicks, so the second click must not raise the
        // refusal again.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target.center());
    }
    QVERIFY(grid->isEditingCell());
    // Not only still editing, but with the same editor widget, so the typed text was neither lost
    // nor copied into a new editor.
    QCOMPARE(w->editors()->openEditor(), static_cast<QWidget *>(line));
    QCOMPARE(line->text(), QStringLiteral("가1"));
    // The current cell did not move to the clicked row.
    QCOMPARE(grid->currentIndex(), code);
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Insert);
    QVERIFY(w->recordSet()->fieldByName(c.codeField).isNull());
}

void TestBaseCodeTables::newRowWithoutCodeIsRefused_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    for (int i = 0; i < cases().size(); ++i) {
        // Only these four classes are listed. Each row also passes the case's format message,
        // which these tables show for a missing code.
        const QString cls = cases()[i].cls;
        // The tables without a message of their own for a missing code.
        if (cls == "TfrmBaseGongTy" || cls == "TfrmBaseNmChTy" || cls == "TfrmBaseBubun" ||
            cls == "TfrmBaseCustTy")
            QTest::addRow("%s", cases()[i].cls) << i << QString(cases()[i].formatMessage);
    }
}

void TestBaseCodeTables::newRowWithoutCodeIsRefused()
{
    QFETCH(int, index);
    QFETCH(QString, message);
    const Case &c = cases()[index];
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    QVERIFY(w->insertRow());
    // Only the name and the extras are filled; the code stays null.
    QVERIFY(type(w, c.nameField, QStringLiteral("코드 없는 행")));
    for (const QString &extra : c.extras)
        QVERIFY(type(w, extra.section('=', 0, 0), extra.section('=', 1)));
    {
        PromptScript prompts;
        prompts.expectMessage(message, qx::Prompter::Ok, kInputError);
        QVERIFY(!w->postRow());
    }
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Insert);
    // Nothing with an empty code reached the database.
    QCOMPARE(m_shell->count(c.codeSql, {""}), 0);
}

void TestBaseCodeTables::refusedRowKeepsTheSite()
{
    // Both per-site windows, each in a fresh login.
    for (const char *cls : {"TfrmBaseTaxItem", "TfrmBaseBubun"}) {
        CodeTableWindow *w = open(cls);
        QVERIFY(w && w->siteSelector);
        chooseSite(w, "S25101");
        const int rows = w->recordSet()->recordCount();
        QVERIFY(w->insertRow());
        // The code field is taken from the definition, not from a case, since this loop does not
        // use cases().
        QVERIFY(type(w, w->definition().codeField, QStringLiteral("q7")));
        // The new row lacks its name: choosing another site first tells so, and opens no
        // lookup; the grid and the site box stay on the site of the row.
        const QString nameMessage = QLatin1String(cls) == "TfrmBaseTaxItem"
                                        ? QStringLiteral("계정명을 입력해주십시오.")
                                        : QStringLiteral("구분명을 입력해주십시오.");
        {
            PromptScript prompts;
            prompts.expectMessage(nameMessage, qx::Prompter::Ok);
            // The site button is clicked with the row unsaved and lacking its name. The message
            // comes before any lookup, and no lookup is scripted.
            w->siteSelector->sbSite->click();
        }
        QCOMPARE(w->siteSelector->siteCode(), QStringLiteral("S25101"));
        QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Insert);
        QCOMPARE(value(w, w->definition().siteField), QStringLiteral("S25101"));
        // The new row is still in the grid, so the count is one above what the site showed before.
        QCOMPARE(w->recordSet()->recordCount(), rows + 1);
        // Given up, the site may change.
        QVERIFY(w->cancelRow());
        chooseSite(w, "S25102");
        QCOMPARE(w->siteSelector->siteCode(), QStringLiteral("S25102"));
        // Log out and back in, so the second class starts with no window left from the first.
        dropWindows();
        m_shell->login("PARKJS");
    }
}

// The widget the keyboard types into now: the open cell editor (a drop-down's text box), or
// the grid, whose first key opens the current cell's editor.
static QWidget *keyTarget(CodeTableWindow *w)
{
    // Key events must go where a user's would. When a combo is open its line edit takes the text,
    // otherwise the open editor, otherwise the grid.
    QWidget *editor = w->grid()->isEditingCell() ? w->editors()->openEditor() : nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->lineEdit();
    return editor ? editor : static_cast<QWidget *>(w->grid());
}

static void typeKeys(CodeTableWindow *w, const char *text)
{
    // The target is looked up again for every character, because the first key sent to the grid
    // opens the editor and the rest must go to it. Only single-byte characters can be typed this
    // way.
    for (const char *c = text; *c; ++c)
        QTest::keyClick(keyTarget(w), *c);
}

void TestBaseCodeTables::enterTypesARowThroughPickLists_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("pickField");
    QTest::addColumn<QString>("typedPick");
    QTest::addColumn<QString>("stored");
    for (int i = 0; i < cases().size(); ++i) {
        const QString cls = cases()[i].cls;
        // Read-only joined columns before the pick list, and a lookup on saving.
        if (cls == "TfrmBaseNmChItem")
            QTest::addRow("%s", cases()[i].cls) << i << "incbgubn1" << "01" << "01";
        if (cls == "TfrmBaseJunTy")
            QTest::addRow("%s", cases()[i].cls) << i << "ipccode" << "1" << "1";
        if (cls == "TfrmBaseTaxItem")
            QTest::addRow("%s", cases()[i].cls) << i << "incvgubn" << "2" << "2";
    }
}

void TestBaseCodeTables::enterTypesARowThroughPickLists()
{
    QFETCH(int, index);
    QFETCH(QString, pickField);
    QFETCH(QString, typedPick);
    QFETCH(QString, stored);
    const Case &c = cases()[index];
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    qx::RecordSetGrid *grid = w->grid();
    w->activateWindow();
    grid->setFocus();
    // The test starts from a known cell, row 0's name, before Insert, so the grid already has the
    // focus and a current index.
    grid->setCurrentIndex(grid->model()->index(0, grid->modelColumnOf(c.nameField)));
    // Maps the current column to its field name. Columns not tied to a record field give an empty
    // string, which would never equal pickField.
    auto field = [w] {
        const int f = w->grid()->recordSetModel()->fieldIndexOfColumn(
            w->grid()->currentIndex().column());
        return f < 0 ? QString() : w->recordSet()->fieldDef(f).name;
    };

    QTest::keyClick(grid, Qt::Key_Insert);
    // Insert leaves the current cell on the new row's code.
    QCOMPARE(field(), QString(c.codeField));
    // The 'k' opens the code editor and types itself; the code is later looked for as "K1".
    typeKeys(w, "k1");
    QVERIFY(grid->isEditingCell());
    QTest::keyClick(keyTarget(w), Qt::Key_Return);
    // Each Enter leaves the next cell that takes typing with its editor open.
    QCOMPARE(field(), QString(c.nameField));
    QVERIFY(grid->isEditingCell());
    typeKeys(w, "abc");
    QTest::keyClick(keyTarget(w), Qt::Key_Return);
    // Enter moves cell by cell to the pick list, with every cell on the way required to open for
    // typing. Read-only joined columns are expected to be skipped, not stopped on.
    while (field() != pickField) {
        QVERIFY2(grid->isEditingCell(), qPrintable(field()));
        QTest::keyClick(keyTarget(w), Qt::Key_Return);
    }
    QVERIFY(grid->isEditingCell());
    // The pick-list cell's editor must be a combo, so the typed code goes through its line edit.
    QVERIFY(qobject_cast<QComboBox *>(w->editors()->openEditor()));
    typeKeys(w, qPrintable(typedPick));
    {
        PromptScript prompts;
        if (*c.lookupPick)
            expectLookup(prompts, "incacode", c.lookupPick);
        // Enter is pressed until the row is saved, at most five times. The cap stops a row that
        // never saves from looping forever; the count check below then fails.
        for (int i = 0; i < 5 && w->recordSet()->state() != qx::data::RecordSet::State::Browse;
             ++i)
            QTest::keyClick(keyTarget(w), Qt::Key_Return);
    }
    // Saved on the way to the next row, whose editor is open in its first typable cell (a
    // saved code cannot be typed over, so its name).
    QCOMPARE(m_shell->count(std::string(c.codeSql) + " and " + pickField.toStdString() +
                                " = '" + stored.toStdString() + "'",
                            {"K1"}),
             1);
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Browse);
    QVERIFY(grid->isEditingCell());
    QCOMPARE(field(), QString(c.nameField));
    // Closes the editor the last Enter left open, so it does not stay open into cleanup.
    QTest::keyClick(keyTarget(w), Qt::Key_Escape);
}

void TestBaseCodeTables::windowsOpenWithEveryColumnInView()
{
    for (const char *cls : {"TfrmBaseGongTy", "TfrmBaseNmChTy", "TfrmBaseNmChItem", "TfrmBaseJunTy",
                            "TfrmBaseJunItem", "TfrmBaseItemR", "TfrmBaseItemS", "TfrmBaseOcct",
                            "TfrmBaseTaxItem", "TfrmBaseBubun", "TfrmBaseCustTy", "TfrmBaseCust"}) {
        CodeTableWindow *w = open(cls);
        QVERIFY2(w, cls);
        qx::RecordSetGrid *grid = w->grid();
        // The widths of the grid's columns are summed and compared with the viewport's width.
        int columns = 0;
        for (const qx::GridColumn &c : grid->columns())
            columns += c.width;
        // Every column whole, and room for at least twelve rows.
        QVERIFY2(grid->viewport()->width() >= columns,
                 qPrintable(QStringLiteral("%1: %2 < %3")
                                .arg(cls)
                                .arg(grid->viewport()->width())
                                .arg(columns)));
        // The default row height times twelve is the least viewport height allowed.
        const int rowHeight = grid->verticalHeader()->defaultSectionSize();
        QVERIFY2(grid->viewport()->height() >= 12 * rowHeight,
                 qPrintable(QStringLiteral("%1: %2 rows")
                                .arg(cls)
                                .arg(grid->viewport()->height() / rowHeight)));
        // Each class is checked in a fresh login, so one window's size cannot affect the next.
        dropWindows();
        m_shell->login("PARKJS");
    }
}

void TestBaseCodeTables::savedCodeCannotChangeButItsNameCan_data()
{
    readsTheDemoRows_data();
}

void TestBaseCodeTables::savedCodeCannotChangeButItsNameCan()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    // setRecNo counts from 1 while rowOf counts from 0, hence the +1.
    w->recordSet()->setRecNo(rowOf(w, c.codeField, c.existing) + 1);
    {
        PromptScript prompts;
        prompts.expectMessage(c.changeMessage, qx::Prompter::Ok, kInputError);
        // "X1" is well formed, so the refusal is only because the code is already saved. The row
        // does not even enter Edit.
        QVERIFY(!type(w, c.codeField, QStringLiteral("X1")));
    }
    QCOMPARE(value(w, c.codeField), QString(c.existing));
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Browse);
    // The name of the same row stays editable, and posting it updates the row in place.
    QVERIFY(type(w, c.nameField, QStringLiteral("바뀐 이름")));
    QVERIFY(w->postRow());
    // Appends "and <name field> = '바뀐 이름'" to the case's code SQL, so the count is 1 only if the
    // new name was stored on that code.
    QCOMPARE(m_shell->count(std::string(c.codeSql) + " and " + c.nameField + " = '바뀐 이름'",
                            {c.existing}),
             1);
}

void TestBaseCodeTables::deleteBlockedByItsUseCheck_data()
{
    QTest::addColumn<int>("index");
    // Only cases with a non-empty inUse get a row.
    for (int i = 0; i < cases().size(); ++i)
        if (*cases()[i].inUse)
            QTest::addRow("%s", cases()[i].cls) << i;
}

void TestBaseCodeTables::deleteBlockedByItsUseCheck()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    const int before = w->recordSet()->recordCount();
    w->recordSet()->setRecNo(rowOf(w, c.codeField, c.inUse) + 1);
    {
        // Refused at once: no question is asked.
        PromptScript prompts;
        prompts.expectMessage(c.useMessage, qx::Prompter::Ok, kDeleteError);
        // Ctrl+Delete is the grid's delete key.
        QTest::keyClick(w->grid(), Qt::Key_Delete, Qt::ControlModifier);
    }
    // The record count, the current code and the database row all stay as they were.
    QCOMPARE(w->recordSet()->recordCount(), before);
    QCOMPARE(value(w, c.codeField), QString(c.inUse));
    QCOMPARE(m_shell->count(c.codeSql, {c.inUse}), 1);
}

void TestBaseCodeTables::deleteAskedAndGone_data()
{
    readsTheDemoRows_data();
}

void TestBaseCodeTables::deleteAskedAndGone()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    // The row with code Y8 is inserted before the window opens, so the grid reads it with the
    // rest.
    m_shell->exec(c.seedSql);
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    const int before = w->recordSet()->recordCount();
    w->recordSet()->setRecNo(rowOf(w, c.codeField, "Y8") + 1);
    {
        PromptScript prompts;
        // Answering No must leave both the grid and the database untouched.
        prompts.expectMessage(kAskDelete, qx::Prompter::No, c.deleteCaption);
        QTest::keyClick(w->grid(), Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(w->recordSet()->recordCount(), before);
    QCOMPARE(m_shell->count(c.codeSql, {"Y8"}), 1);
    {
        PromptScript prompts;
        // Answering Yes removes the row from the grid and from the database in one step.
        prompts.expectMessage(kAskDelete, qx::Prompter::Yes, c.deleteCaption);
        QTest::keyClick(w->grid(), Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(w->recordSet()->recordCount(), before - 1);
    QCOMPARE(rowOf(w, c.codeField, "Y8"), -1);
    // A change count of 0 means the delete was sent at once, not held until the window closes.
    QCOMPARE(w->recordSet()->changeCount(), 0);
    QCOMPARE(m_shell->count(c.codeSql, {"Y8"}), 0);
}

// ---- administrator unlock --------------------------------------------------------------------

void TestBaseCodeTables::unlockWithTheAdministratorPassword_data()
{
    QTest::addColumn<int>("index");
    // Only the cases whose read is "unlock".
    for (int i = 0; i < cases().size(); ++i)
        if (QLatin1String(cases()[i].read) == "unlock")
            QTest::addRow("%s", cases()[i].cls) << i;
}

void TestBaseCodeTables::unlockWithTheAdministratorPassword()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    CodeTableWindow *w = open(c.cls);
    QVERIFY(w && w->adminUnlock);
    AdminUnlock *u = w->adminUnlock;
    // The ID box takes at most ten characters, and the password is typed hidden.
    QCOMPARE(u->edtSID->maxLength(), 10);
    QCOMPARE(u->edtSPW->echoMode(), QLineEdit::Password);
    {
        PromptScript prompts;
        prompts.expectMessage(AdminUnlock::kPasswordWrong, qx::Prompter::Ok, AdminUnlock::kCaption);
        // A wrong password must bring the wrong-password message captioned with the unlock's
        // caption.
        unlock(w, QStringLiteral("wrong1"));
    }
    // Only the password is cleared; the ID stays, the grid stays empty and locked.
    QCOMPARE(u->edtSID->text(), ModuleShell::adminId);
    QVERIFY(u->edtSPW->text().isEmpty());
    // Still nothing read: the record set is not active, so no rows can be seen before a right
    // password.
    QVERIFY(!w->recordSet()->isActive());
    QVERIFY(!w->isEditable());
    QVERIFY(u->edtSID->isEnabled());

    // The right password unlocks, disables both boxes and reads the table.
    unlock(w);
    QVERIFY(u->isUnlocked());
    QVERIFY(!u->edtSID->isEnabled());
    QVERIFY(!u->edtSPW->isEnabled());
    QVERIFY(w->isEditable());
    // The rows read right after the unlock must equal the count from the database.
    QCOMPARE(w->recordSet()->recordCount(), m_shell->count(c.countSql));
}

void TestBaseCodeTables::unlockByLeavingTheBoxes()
{
    CodeTableWindow *w = open("TfrmBaseJunTy");
    QVERIFY(w);
    // Focus checks need the main window active; without it hasFocus stays false whatever the keys
    // do.
    QVERIFY(QTest::qWaitForWindowActive(m_shell->main.get()));
    AdminUnlock *u = w->adminUnlock;
    u->edtSID->setFocus();
    QVERIFY(u->edtSID->hasFocus());
    {
        // Leaving an empty ID box (Enter moves on like Tab).
        PromptScript prompts;
        // Enter on the empty ID box brings the missing-ID message and keeps the focus in the box.
        prompts.expectMessage(AdminUnlock::kIdMissing, qx::Prompter::Ok);
        QTest::keyClick(u->edtSID, Qt::Key_Return);
    }
    QVERIFY(u->edtSID->hasFocus());
    // Typed in lower case, the ID shows in upper case; a wrong one is cleared.
    QTest::keyClicks(u->edtSID, "nobody");
    QCOMPARE(u->edtSID->text(), QStringLiteral("NOBODY"));
    {
        PromptScript prompts;
        prompts.expectMessage(AdminUnlock::kIdWrong, qx::Prompter::Ok, AdminUnlock::kCaption);
        // Tab leaves the box like Enter. An unknown ID empties the box and keeps the focus in it.
        QTest::keyClick(u->edtSID, Qt::Key_Tab);
    }
    QVERIFY(u->edtSID->text().isEmpty());
    QVERIFY(u->edtSID->hasFocus());
    QTest::keyClicks(u->edtSID, "admin");
    // A right ID moves the focus on to the password box without a message.
    QTest::keyClick(u->edtSID, Qt::Key_Return);
    QVERIFY(u->edtSPW->hasFocus());
    {
        PromptScript prompts;
        prompts.expectMessage(AdminUnlock::kPasswordMissing, qx::Prompter::Ok);
        // Enter on the empty password box brings the missing-password message and keeps the focus
        // there.
        QTest::keyClick(u->edtSPW, Qt::Key_Return);
    }
    QVERIFY(u->edtSPW->hasFocus());
    // Going to "작업종료" is not checked.
    w->btnClose->setFocus();
    QVERIFY(w->btnClose->hasFocus());
    u->edtSPW->setFocus();
    QTest::keyClicks(u->edtSPW, "admin1234");
    // The right password, then Enter: the window unlocks and reads its rows.
    QTest::keyClick(u->edtSPW, Qt::Key_Return);
    QVERIFY(u->isUnlocked());
    QCOMPARE(w->recordSet()->recordCount(),
             m_shell->count("select count(*) from gmitemp where ipmid = 'QVDEMO'"));
}

void TestBaseCodeTables::rightPasswordAfterAWrongOneUnlocks_data()
{
    // The key under test is used both to leave the ID box and to leave the password box.
    QTest::addColumn<int>("key");
    QTest::addRow("leaving with Enter") << int(Qt::Key_Return);
    QTest::addRow("leaving with Tab") << int(Qt::Key_Tab);
}

// A wrong password is told in a real message box, answered with Enter. The keys typed next go
// where the keyboard is, as a user's do: the right password there unlocks at once, without a
// click into the box first.
void TestBaseCodeTables::rightPasswordAfterAWrongOneUnlocks()
{
    QFETCH(int, key);
    CodeTableWindow *w = open("TfrmBaseJunTy");
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(m_shell->main.get()));
    AdminUnlock *u = w->adminUnlock;
    u->edtSID->setFocus();
    QTest::keyClicks(u->edtSID, "admin");
    QTest::keyClick(u->edtSID, Qt::Key(key));
    // Leaving the ID box with either key must land in the password box.
    QCOMPARE(QApplication::focusWidget(), u->edtSPW);
    QTest::keyClicks(u->edtSPW, "wrong1");
    QStringList shown;
    {
        // The scripted answers are swapped for real message boxes for this block only, so the box
        // runs its own event loop as it would for a user.
        qx::WidgetPrompter screen;
        qx::ScopedPrompter real(&screen);
        // Because the real box blocks the key click until it closes, a 20 ms timer answers it
        // instead: it records the box's text and presses Return on it.
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown << box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        user.start();
        QTest::keyClick(u->edtSPW, Qt::Key(key));
    }
    // Exactly one box was shown, and it was the wrong-password one.
    QCOMPARE(shown, QStringList{AdminUnlock::kPasswordWrong});
    QVERIFY(u->edtSPW->text().isEmpty());
    QVERIFY(!u->isUnlocked());

    // Where the keyboard is now: back in the password box.
    QTRY_COMPARE(QApplication::focusWidget(), u->edtSPW);
    {
        PromptScript prompts; // not a word: the password is right
        // The keys go wherever the focus is, not to a named box, so the test fails if the focus
        // went anywhere else.
        QWidget *keyboard = QApplication::focusWidget();
        QTest::keyClicks(keyboard, "admin1234");
        QTest::keyClick(keyboard, Qt::Key(key));
    }
    QVERIFY(u->isUnlocked());
    QVERIFY(w->isEditable());
    QCOMPARE(w->recordSet()->recordCount(),
             m_shell->count("select count(*) from gmitemp where ipmid = 'QVDEMO'"));
}

// ---- saving checks ---------------------------------------------------------------------------

void TestBaseCodeTables::classificationChecks_data()
{
    // An empty message means the save must go through and the database must then hold `stored`.
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("stored");

    // Taken from the fourth check of the labour-account definition rather than written out, so
    // this row follows that check's text.
    const QString classMessage = base::nmChItemTable().checks.at(3).message;
    QTest::newRow("labour account class 20 refused") << "TfrmBaseNmChItem"
                                                     << "incbgubn1"
                                                     << "20" << classMessage << "";
    // Choosing the blank entry stores two spaces in incbgubn1. For the advance class below, the
    // blank is stored empty.
    QTest::newRow("labour account class blank") << "TfrmBaseNmChItem"
                                                << "incbgubn1"
                                                << "     선택X"
                                                << ""
                                                << "  ";
    QTest::newRow("labour account class 00") << "TfrmBaseNmChItem"
                                             << "incbgubn1"
                                             << "00"
                                             << ""
                                             << "00";
    QTest::newRow("labour account class 23") << "TfrmBaseNmChItem"
                                             << "incbgubn1"
                                             << "23 전도금(정산)"
                                             << ""
                                             << "23";
    QTest::newRow("representative subtotal blank refused")
        << "TfrmBaseItemR"
        << "ibrcode"
        << ""
        << "구분(01 장비비 02 외주비)을 정확히 입력해 주세요. "
        << "";
    // Here the blank entry "  선택X" is stored as an empty string.
    QTest::newRow("advance class blank stored trimmed") << "TfrmBaseJunTy"
                                                        << "ipccode"
                                                        << "  선택X"
                                                        << ""
                                                        << "";
    QTest::newRow("advance class 1") << "TfrmBaseJunTy"
                                     << "ipccode"
                                     << "1 본사"
                                     << ""
                                     << "1";
    // "2" is not a value of this class, so the save is refused and nothing is stored.
    QTest::newRow("advance class 2 refused")
        << "TfrmBaseJunTy"
        << "ipccode"
        << "2"
        << "구분('' 선택X  0.실행 1.본사)을 정확히 입력해 주세요."
        << "";
    QTest::newRow("labour class blank refused")
        << "TfrmBaseNmChTy"
        << "incagubn"
        << ""
        << "구분( 0.현장 1.본사 2.공제)을 정확히 입력해 주세요."
        << "";
}

void TestBaseCodeTables::classificationChecks()
{
    QFETCH(QString, cls);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    // The case is found by class; the last match wins, and none at all fails the test.
    const Case *c = nullptr;
    for (const Case &k : cases())
        if (cls == k.cls)
            c = &k;
    QVERIFY(c);
    CodeTableWindow *w = openReady(*c);
    QVERIFY(w);
    // A saved row: its class is changed and the row is saved.
    w->recordSet()->setRecNo(rowOf(w, c->codeField, c->existing) + 1);
    QVERIFY(type(w, field, typed));
    // One script serves either branch. With no message expected it stays empty, so any message
    // during the save would be unscripted.
    PromptScript prompts;
    if (!message.isEmpty()) {
        prompts.expectMessage(message, qx::Prompter::Ok, kInputError);
        QVERIFY(!w->postRow());
        // After a refusal the row stays in Edit and the test ends there, before any database
        // check.
        QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Edit);
        return;
    }
    QVERIFY(w->postRow());
    // Reads the changed field straight from the window's table for the case's existing code, using
    // the definition's table and member column, and compares it as text with `stored`.
    QCOMPARE(QString::fromStdString(m_shell->scalar("select " + field.toStdString() + " from " +
                                                        w->definition().table.toStdString() + " where " +
                                                        w->definition().memberField.toStdString() +
                                                        " = 'QVDEMO' and " + c->codeField + " = $1",
                                                    {c->existing})),
             stored);
}

void TestBaseCodeTables::blankLookupColumnOpensTheLookupOnSave()
{
    // Relies on the order of cases(); index 4 is TfrmBaseJunItem.
    const Case &c = cases()[4]; // advance-fund accounts
    CodeTableWindow *w = openReady(c);
    QVERIFY(w);
    QVERIFY(w->insertRow());
    // iapcode is left blank, so saving opens the class lookup, which is answered with "05".
    QVERIFY(type(w, "iacode", "q1"));
    QVERIFY(type(w, "ianame", "새 계정"));
    {
        PromptScript prompts;
        expectLookup(prompts, "ipcode", "05");
        QVERIFY(w->postRow());
    }
    QCOMPARE(value(w, "iapcode"), QStringLiteral("05"));
    // The joined name column is filled from the pick as well, not only the code.
    QCOMPARE(value(w, "ipname"), QStringLiteral("숙소비"));
    QCOMPARE(
        m_shell->scalar("select iapcode from gmitema where iamid = 'QVDEMO' and iacode = 'Q1'"),
        std::string("05"));
    // A double-click on the class column opens it again, starting at the row's class.
    w->grid()->setCurrentIndex(w->grid()->model()->index(w->recordSet()->currentRow(),
                                                         w->grid()->modelColumnOf("iapcode")));
    {
        PromptScript prompts;
        QString startedAt;
        prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
            auto &d = static_cast<qx::TfrmHlpOne &>(dialog);
            // Records which row the lookup was on when it opened, before moving it to "02".
            startedAt = d.cdstOne->fieldByName("ipcode").asString();
            d.cdstOne->locate("ipcode", "02");
            return int(QDialog::Accepted);
        });
        w->gridDoubleClick();
        QCOMPARE(startedAt, QStringLiteral("05"));
    }
    // The class picked by the double-click is saved, and the database then holds "02".
    QVERIFY(w->postRow());
    QCOMPARE(
        m_shell->scalar("select iapcode from gmitema where iamid = 'QVDEMO' and iacode = 'Q1'"),
        std::string("02"));
}

void TestBaseCodeTables::downPastTheLastRowAddsAndSaves()
{
    CodeTableWindow *w = open("TfrmBaseCustTy");
    QVERIFY(w);
    qx::RecordSetGrid *grid = w->grid();
    const int rows = w->recordSet()->recordCount();
    // The input method follows the column: codes alphanumeric, names Hangul.
    grid->setCurrentIndex(grid->model()->index(0, grid->modelColumnOf("ctcode")));
    // The Latin hint is set while a code cell is current and cleared on a name cell.
    QVERIFY(grid->inputMethodHints() & Qt::ImhPreferLatin);
    grid->setCurrentIndex(grid->model()->index(rows - 1, grid->modelColumnOf("ctname")));
    QVERIFY(!(grid->inputMethodHints() & Qt::ImhPreferLatin));

    // Down on the last row adds a new one: the current row becomes `rows`, one past the last, on
    // the code column.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Insert);
    QCOMPARE(w->recordSet()->currentRow(), rows);
    QCOMPARE(grid->currentIndex().column(), grid->modelColumnOf("ctcode"));
    QVERIFY(type(w, "ctcode", "k1"));
    QVERIFY(type(w, "ctname", QStringLiteral("하도급")));
    // Down from the filled new row saves it and leaves it in Browse, with the name stored under
    // code "K1".
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Browse);
    QCOMPARE(m_shell->scalar("select ctname from custtype where member_mid = 'QVDEMO' "
                             "and ctcode = 'K1'"),
             std::string("하도급"));
}

// ---- rights, closing -------------------------------------------------------------------------

void TestBaseCodeTables::readOnlyRightKeepsTheGridReadOnly()
{
    // Sets the menu right on this window for another user before logging in as that user. The
    // right is put back at the end of the test.
    m_shell->exec("update menulimit set mnlimit = '1' where puser_puid = 'CHOIMJ' "
                  "and mncode = 'BaseGongTy'");
    m_shell->login("CHOIMJ");
    CodeTableWindow *w = open("TfrmBaseGongTy");
    QVERIFY(w);
    // The window reads that right as ReadOnly, makes the grid read-only and is not editable, yet
    // still shows rows.
    QCOMPARE(w->right(), int(WorkWindow::ReadOnly));
    QVERIFY(w->grid()->isReadOnly());
    QVERIFY(!w->isEditable());
    QVERIFY(w->recordSet()->recordCount() > 0);
    const int before = w->recordSet()->recordCount();
    // Insert and Ctrl+Delete do nothing here, and no script is open for a message.
    QTest::keyClick(w->grid(), Qt::Key_Insert);
    QTest::keyClick(w->grid(), Qt::Key_Delete, Qt::ControlModifier);
    // The name cell will not take typing.
    QVERIFY(!type(w, "styname", "바꿀 수 없음"));
    QCOMPARE(w->recordSet()->recordCount(), before);
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Browse);
    m_shell->exec("update menulimit set mnlimit = '0' where puser_puid = 'CHOIMJ' "
                  "and mncode = 'BaseGongTy'");
}

void TestBaseCodeTables::closingPostsThePendingRow()
{
    CodeTableWindow *w = open("TfrmBaseCustTy");
    QVERIFY(w);
    // setRecNo counts from 1, hence the +1 on the 0-based row.
    w->recordSet()->setRecNo(rowOf(w, "ctcode", "04") + 1);
    // Still in the cell editor when the window closes.
    const QModelIndex index =
        w->grid()->model()->index(w->recordSet()->currentRow(), w->grid()->modelColumnOf("ctname"));
    w->grid()->setCurrentIndex(index);
    w->grid()->edit(index);
    auto *line = qobject_cast<QLineEdit *>(w->editors()->openEditor());
    QVERIFY(line);
    // The text stays in the open editor, not committed, when the window is asked to close.
    line->setText(QStringLiteral("식당(함바)"));
    // The QPointer turns null once the window object is deleted.
    QPointer<QWidget> guard(w);
    QVERIFY(ModuleShell::closeWindow(w));
    // Closing defers the delete, so the deferred deletes are run before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    // The uncommitted text was written and sent while closing.
    QCOMPARE(m_shell->scalar("select ctname from custtype where member_mid = 'QVDEMO' "
                             "and ctcode = '04'"),
             std::string("식당(함바)"));
}

void TestBaseCodeTables::closingWithAFailingCheckStaysOpen()
{
    CodeTableWindow *w = open("TfrmBaseGongTy");
    QVERIFY(w);
    w->recordSet()->setRecNo(rowOf(w, "stycode", "02") + 1);
    // An empty name is accepted into the cell; the check runs only when the row is saved.
    QVERIFY(type(w, "styname", ""));
    {
        PromptScript prompts;
        prompts.expectMessage("명칭을 입력해 주십시오.", qx::Prompter::Ok);
        // Closing tries to save, the name check refuses, and closeWindow reports the window
        // stayed.
        QVERIFY(!ModuleShell::closeWindow(w));
    }
    QVERIFY(w->isVisible());
    QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Edit);
    // The row in the database still holds its old name.
    QCOMPARE(m_shell->scalar("select styname from sitetype where member_mid = 'QVDEMO' "
                             "and stycode = '02'"),
             std::string("업무시설"));
}

// ---- per-site lists --------------------------------------------------------------------------

void TestBaseCodeTables::perSiteListsFollowTheSite()
{
    for (const char *cls : {"TfrmBaseTaxItem", "TfrmBaseBubun"}) {
        CodeTableWindow *w = open(cls);
        QVERIFY(w && w->siteSelector);
        SiteSelector *site = w->siteSelector;
        QVERIFY(site->sbSite->isEnabled());
        // The site code box cannot be typed in; the site can be changed only through the button,
        // and before a site is chosen no row can be added.
        QVERIFY(site->edtScode->isReadOnly());
        QCOMPARE(site->edtScode->maxLength(), 10);
        QVERIFY(!w->recordSet()->isActive());
        QVERIFY(!w->insertRow());
        chooseSite(w, "S25102");
        QCOMPARE(site->siteCode(), QStringLiteral("S25102"));
        QVERIFY(!site->siteName().isEmpty());
        const std::string table = w->definition().table.toStdString();
        const std::string siteColumn = w->definition().siteField.toStdString();
        // The count for S25102 uses the definition's table and site column, so both per-site
        // windows share this code.
        QCOMPARE(w->recordSet()->recordCount(), m_shell->count("select count(*) from " + table +
                                                               " where member_mid = 'QVDEMO' "
                                                               "and " +
                                                               siteColumn + " = 'S25102'"));
        chooseSite(w, "S25101");
        QCOMPARE(w->recordSet()->recordCount(), m_shell->count("select count(*) from " + table +
                                                               " where member_mid = 'QVDEMO' "
                                                               "and " +
                                                               siteColumn + " = 'S25101'"));
        QVERIFY(w->insertRow());
        QCOMPARE(value(w, w->definition().siteField), QStringLiteral("S25101"));
        // A new TfrmBaseTaxItem row starts with incvbigo1 set to "1".
        if (QLatin1String(cls) == "TfrmBaseTaxItem")
            QCOMPARE(value(w, "incvbigo1"), QStringLiteral("1"));
        // Esc gives the new row up without saving it.
        const int rows = w->recordSet()->recordCount();
        // Esc gives up the unsaved new row: one row less, and back in Browse.
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QCOMPARE(w->recordSet()->recordCount(), rows - 1);
        QCOMPARE(w->recordSet()->state(), qx::data::RecordSet::State::Browse);
    }
}

void TestBaseCodeTables::siteUserGetsTheOwnSiteFixed()
{
    // This user's site is fixed: the window opens on S25101 with its site controls disabled and
    // the rows already read.
    m_shell->login("LEESH");
    CodeTableWindow *w = open("TfrmBaseBubun");
    QVERIFY(w);
    QCOMPARE(w->siteSelector->siteCode(), QStringLiteral("S25101"));
    QVERIFY(!w->siteSelector->sbSite->isEnabled());
    QVERIFY(!w->siteSelector->edtScode->isEnabled());
    QCOMPARE(w->recordSet()->recordCount(),
             m_shell->count("select count(*) from gmitembu where member_mid = 'QVDEMO' "
                            "and ibuscode = 'S25101'"));
    // Asking to choose a site returns false for this user.
    QVERIFY(!w->siteSelector->chooseSite());
}

// ---- the special windows ---------------------------------------------------------------------

void TestBaseCodeTables::occupationsRefuseRowsAndWriteOptions()
{
    CodeTableWindow *w = open("TfrmBaseOcct");
    QVERIFY(w);
    QCOMPARE(w->cbSearch->currentText(), QStringLiteral("명칭"));
    // One row fewer than occtype holds; the next check shows the missing one is code ZZZ.
    QCOMPARE(w->recordSet()->recordCount(),
             m_shell->count("select count(*) from occtype where member_mid = 'QVDEMO'") - 1);
    QCOMPARE(rowOf(w, "ocode", "ZZZ"), -1);
    const int before = w->recordSet()->recordCount();
    {
        PromptScript prompts;
        // Both refusals are scripted up front and must come in this order, each captioned
        // differently. Their texts end with a carriage return.
        prompts.expectMessage("직종은 추가할 수 없습니다.\r", qx::Prompter::Ok, "추가오류");
        QTest::keyClick(w->grid(), Qt::Key_Insert);
        prompts.expectMessage("직종은 삭제할 수 없습니다.\r", qx::Prompter::Ok, kDeleteError);
        QTest::keyClick(w->grid(), Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(w->recordSet()->recordCount(), before);
    // Code and name are the occupation's own.
    w->recordSet()->setRecNo(rowOf(w, "ocode", "010") + 1);
    // The occupation's own columns are read-only; only the options are edited.
    QVERIFY(!type(w, "oname", "바꿀 수 없음"));

    // No options row yet: saving inserts one ...
    QCOMPARE(m_shell->count("select count(*) from gmocctype where member_mid = 'QVDEMO' "
                            "and ocode = '010'"),
             0);
    // "6 기타" is stored as "6". Saving inserts the options row, since none exists before.
    QVERIFY(type(w, "ooption1", "6 기타"));
    QVERIFY(w->postRow());
    // A null ooption2 would make the whole concatenation null, so "6/" also shows it was written
    // empty.
    QCOMPARE(m_shell->scalar("select ooption1 || '/' || ooption2 from gmocctype "
                             "where member_mid = 'QVDEMO' and ocode = '010'"),
             std::string("6/"));
    QCOMPARE(value(w, "member_mid"), ModuleShell::member);
    QCOMPARE(w->recordSet()->changeCount(), 0);
    // ... saving it again updates it.
    QVERIFY(type(w, "ooption2", "1 제외"));
    QVERIFY(w->postRow());
    QCOMPARE(m_shell->scalar("select ooption1 || '/' || ooption2 from gmocctype "
                             "where member_mid = 'QVDEMO' and ocode = '010'"),
             std::string("6/1"));
    // Two-digit groups count; "12" does not.
    QVERIFY(type(w, "ooption1", "11 용역직영"));
    QVERIFY(w->postRow());
    QVERIFY(type(w, "ooption1", "12"));
    {
        PromptScript prompts;
        prompts.expectMessage(base::occtTable().checks.at(0).message, qx::Prompter::Ok, kInputError);
        QVERIFY(!w->postRow());
    }
    // Esc drops the refused edit, and the database keeps "11".
    QTest::keyClick(w->grid(), Qt::Key_Escape);
    QCOMPARE(m_shell->scalar("select ooption1 from gmocctype where member_mid = 'QVDEMO' "
                             "and ocode = '010'"),
             std::string("11"));
    // The search box moves to the nearest name; by code after switching the order.
    typeText(w->edtSearch, QStringLiteral("철"));
    QCOMPARE(value(w, "oname"), QStringLiteral("철근공"));
    w->cbSearch->setCurrentIndex(0);
    QVERIFY(w->edtSearch->text().isEmpty());
    QTest::keyClicks(w->edtSearch, "015");
    QCOMPARE(value(w, "ocode"), QStringLiteral("015"));
    // Nothing is left to send when it closes.
    QVERIFY(ModuleShell::closeWindow(w));
}

void TestBaseCodeTables::customerListFollowsTheCustomers()
{
    // Seeds customers whose cchk is empty, '1' and null, plus an options row whose customer does
    // not exist.
    m_shell->exec("insert into customer (member_mid, ccode, cname, cchk) "
                  "values ('QVDEMO', 'Q001', '새거래처', '')");
    m_shell->exec("insert into customer (member_mid, ccode, cname, cchk) "
                  "values ('QVDEMO', 'Q002', '작업반', '1'), ('QVDEMO', 'Q003', '무표시', null)");
    m_shell->exec("insert into customeroption (member_mid, ccode, dumy3) "
                  "values ('QVDEMO', 'Q999', '01')");
    CodeTableWindow *w = open("TfrmBaseCust");
    QVERIFY(w);
    // This window starts searching by code, where the occupation window starts by name.
    QCOMPARE(w->cbSearch->currentText(), QStringLiteral("코드"));
    // The new customer has its options row, with no class; the removed one's is gone.
    QCOMPARE(m_shell->count("select count(*) from customeroption where member_mid = 'QVDEMO' "
                            "and ccode = 'Q001' and dumy3 is null"),
             1);
    QCOMPARE(m_shell->count("select count(*) from customeroption where member_mid = 'QVDEMO' "
                            "and ccode = 'Q999'"),
             0);
    // Customers whose trimmed cchk is '1' are hidden. A null or empty cchk counts as shown, so
    // Q003 appears and Q002 does not.
    QCOMPARE(w->recordSet()->recordCount(),
             m_shell->count("select count(*) from customer where member_mid = 'QVDEMO' "
                            "and trim(coalesce(cchk, '')) <> '1'"));
    QVERIFY(rowOf(w, "ccode", "Q001") >= 0);
    QVERIFY(rowOf(w, "ccode", "Q003") >= 0);
    QCOMPARE(rowOf(w, "ccode", "Q002"), -1);

    // New rows and deletions are refused without a word.
    const int before = w->recordSet()->recordCount();
    w->recordSet()->setRecNo(rowOf(w, "ccode", "Q001") + 1);
    // Insert and Ctrl+Delete are ignored silently: no script is open, and the count and changes
    // are unchanged.
    QTest::keyClick(w->grid(), Qt::Key_Insert);
    QTest::keyClick(w->grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w->recordSet()->recordCount(), before);
    QCOMPARE(w->recordSet()->changeCount(), 0);

    // A double-click on the customer code gives the class through the lookup.
    w->grid()->setCurrentIndex(
        w->grid()->model()->index(w->recordSet()->currentRow(), w->grid()->modelColumnOf("ccode")));
    {
        PromptScript prompts;
        expectLookup(prompts, "ctcode", "04");
        // The double-click on the customer code opens the class lookup, answered with "04", which
        // lands in dumy3.
        w->gridDoubleClick();
    }
    QCOMPARE(value(w, "dumy3"), QStringLiteral("04"));
    QVERIFY(w->postRow());
    QCOMPARE(m_shell->scalar("select dumy3 from customeroption where member_mid = 'QVDEMO' "
                             "and ccode = 'Q001'"),
             std::string("04"));
    // Saving the class leaves the customer's own row unchanged.
    QCOMPARE(m_shell->scalar("select cname from customer where member_mid = 'QVDEMO' "
                             "and ccode = 'Q001'"),
             std::string("새거래처"));
    // Search by code moves to the nearest code.
    QTest::keyClicks(w->edtSearch, "C00");
    QCOMPARE(value(w, "ccode"), QStringLiteral("C001"));
}

void TestBaseCodeTables::detailItemLinkMessage()
{
    // Relies on the order of cases(); index 6 is TfrmBaseItemS.
    CodeTableWindow *w = openReady(cases()[6]);
    QVERIFY(w);
    QCOMPARE(w->lblNote->text(),
             QStringLiteral("※계정연결:99(현장경비)는 <현장경비 투입 입력>에서만 표시"));
    w->recordSet()->setRecNo(rowOf(w, "iscode", "402") + 1);
    // "10" is not a class this field takes; saving is refused with the long message below.
    QVERIFY(type(w, "ispcode", "10"));
    {
        PromptScript prompts;
        prompts.expectMessage(
            "구분('' 선택X  01. 직접(노무비실행) 02. 간점(노무비본사) 03. 자재비 04. 장비비 \r"
            "05. 외주공사비 06. 국민연금 07.건강보험 08.장기요양 09.고용보 99.현장경비험)을\r"
            "정확히 입력해 주세요.",
            qx::Prompter::Ok, kInputError);
        QVERIFY(!w->postRow());
    }
    // "99 현장경비" is stored as "99".
    QVERIFY(type(w, "ispcode", "99 현장경비"));
    QVERIFY(w->postRow());
    QCOMPARE(
        m_shell->scalar("select ispcode from gmitems where ismid = 'QVDEMO' and iscode = '402'"),
        std::string("99"));
    // The representative items offered are those without a remark.
    m_shell->exec("update gmitemb set ibbigo = 'x' where ibmid = 'QVDEMO' and ibcode = '50'");
    // Clearing the representative item leaves it blank, so saving opens its lookup.
    QVERIFY(type(w, "ircode", ""));
    {
        PromptScript prompts;
        QStringList offered;
        prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
            auto &d = static_cast<qx::TfrmHlpOne &>(dialog);
            for (int r = 0; r < d.cdstOne->recordCount(); ++r)
                offered << d.cdstOne->record(r).value("ibcode").toString();
            d.cdstOne->locate("ibcode", "40");
            return int(QDialog::Accepted);
        });
        QVERIFY(w->postRow());
        QVERIFY(!offered.contains("50"));
        QVERIFY(offered.contains("40"));
    }
    QCOMPARE(
        m_shell->scalar("select ircode from gmitems where ismid = 'QVDEMO' and iscode = '402'"),
        std::string("40"));
}

// Creates the application and runs every private slot above in declaration order, with init and
// cleanup around each one.
QTEST_MAIN(TestBaseCodeTables)
#include "tst_base_codetables.moc"
