// The audit-trail window against a real tenant server over a copy of the demo member, logged in
// as the member's administrator: looked up by user, table and period, shown readable, refused
// and failed reads said so, and the list written to a spreadsheet and read back.
#include "BaseWindows.h"
#include "ExcelExport.h"
#include "ModuleShell.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "TfrmBaseAudit.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qx::modules;
using qx::PromptScript;
using qx::data::RecordSet;
using qx::test::ModuleShell;

namespace {

// The trail's readable form is the view public.auditlog over qx_guard.audit, which only the
// administrator's role reads. The test puts rows of known times into the trail itself (as the
// database's superuser, since no login may write it), so that the lookups have known answers;
// that the server records real writes is proved by the server's own tests.
const char *const kAuditFixture = R"SQL(
insert into qx_guard.audit (id, at, member_id, user_id, is_admin, table_name, op, row_key,
                            old_values, new_values)
overriding system value
select alid, altime::timestamp, almid, aluser, aluser = 'ADMIN', altable, alop, alkey::jsonb,
       alold::jsonb, alnew::jsonb
from (values
 (1, '2026-10-01 09:00:00', 'QVDEMO', 'PARKJS', 'gmdkumk', 'I',
  '{"dkmid": "QVDEMO", "dkscode": "S25101", "dkdate": "20261001", "dkseq": 1}', null,
  '{"dkmid": "QVDEMO", "dkscode": "S25101", "dkdate": "20261001", "dkseq": 1, "dkjukyo": "자재 운반", "dkoutpt": 1500000}'),
 (2, '2026-10-05 10:00:00', 'QVDEMO', 'LEESH', 'gmdkumk', 'U',
  '{"dkmid": "QVDEMO", "dkscode": "S25101", "dkdate": "20261001", "dkseq": 1}',
  '{"dkjukyo": "자재 운반", "dkoutpt": 1500000}',
  '{"dkjukyo": "자재 운반", "dkoutpt": 1250000.5}'),
 (3, '2026-10-05 11:00:00', 'QVDEMO', 'PARKJS', 'site', 'U',
  '{"member_mid": "QVDEMO", "scode": "S25101"}',
  '{"member_mid": "QVDEMO", "scode": "S25101", "sname": "옛 이름", "smanager": "홍길동"}',
  '{"member_mid": "QVDEMO", "scode": "S25101", "sname": "새 이름", "smanager": "홍길동"}'),
 (4, '2026-10-31 23:59:59', 'QVDEMO', 'ADMIN', 'puser', 'D',
  '{"member_mid": "QVDEMO", "puid": "GONE1"}',
  '{"member_mid": "QVDEMO", "puid": "GONE1", "puname": "지운사람", "pupw": "********"}', null),
 (5, '2026-11-01 00:00:00', 'QVDEMO', 'PARKJS', 'gmdkumk', 'D',
  '{"dkmid": "QVDEMO", "dkscode": "S25101", "dkdate": "20261001", "dkseq": 1}',
  '"not json at all"', null),
 (6, '2026-10-10 12:00:00', 'QVSECOND', 'PARKJS', 'gmdkumk', 'I',
  '{"dkmid": "QVSECOND"}', null, '{"dkmid": "QVSECOND"}')
) as r(alid, altime, almid, aluser, altable, alop, alkey, alold, alnew);
)SQL";

// Holds the widgets of one opened audit window, found by object name in open(). Any name not found
// leaves its pointer null, so each test checks ok() before touching the others.
struct Audit
{
    TfrmBaseAudit *window = nullptr;
    qx::RecordSetGrid *grid = nullptr;
    QComboBox *user = nullptr;
    QComboBox *table = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    QPushButton *search = nullptr;
    QPushButton *excel = nullptr;

    // Dereferences the grid's record set without a check, so it is only called after ok() has
    // held.
    RecordSet &rows() const { return *grid->recordSet(); }
    bool ok() const { return window && grid && user && table && from && to && search && excel; }
    // Gives the alid of each listed row in screen order. The expected lists in the tests are
    // ordered latest time first, e.g. {4, 3, 2, 1} for 31 Oct 23:59:59, 5 Oct 11:00, 5 Oct 10:00
    // and 1 Oct 09:00.
    QList<int> ids() const
    {
        QList<int> out;
        for (int r = 0; r < rows().recordCount(); ++r)
            out << rows().record(r).value("alid").toInt();
        return out;
    }
    // Gives the text as the grid shows it, not the stored value. This is how the tests read the
    // computed columns calop, calkey, calold and calnew, and the formatted time such as
    // "2026.10.31 23:59:59".
    QString shown(int row, const char *field) const
    {
        return rows().record(row).fieldByName(field).displayText();
    }
};

} // namespace

class TestBaseAudit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void onlyTheAdministratorOpensIt_data();
    void onlyTheAdministratorOpensIt();
    void lookupFilters_data();
    void lookupFilters();
    void rowsAreShownReadable();
    void periodBackwardsIsRefused();
    void unreadableTrailIsSaidSo();
    void spreadsheetIsTheListAfterTheStaleCheck();
    void readableValues_data();
    void readableValues();

private:
    // Opens the window through the menu and collects its widgets. If the menu gives no
    // TfrmBaseAudit, every pointer in the result stays null.
    Audit open();
    // Sets the filters only. Nothing is read until the test clicks search.
    void choose(const Audit &a, const QString &user, const QString &table, const QDate &from,
                const QDate &to);

    // A single shell serves the whole run, built in initTestCase and freed in cleanupTestCase. The
    // fixture rows are inserted once, so every test shares them and all expected id lists depend
    // on those six rows.
    std::unique_ptr<ModuleShell> m_shell;
};

void TestBaseAudit::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("baseaudit");
    // The trail rows go in before any window is registered or opened, so the first lookup already
    // sees them.
    m_shell->exec(kAuditFixture);
    base::registerBaseWindows(qx::WindowRegistry::instance());
}

void TestBaseAudit::cleanupTestCase()
{
    m_shell.reset();
}

void TestBaseAudit::init()
{
    // Every test starts as the administrator. onlyTheAdministratorOpensIt logs in again over this
    // with its own row's user.
    m_shell->login(ModuleShell::adminId, ModuleShell::adminPassword);
}

void TestBaseAudit::cleanup()
{
    m_shell->logout();
}

Audit TestBaseAudit::open()
{
    Audit a;
    // qobject_cast yields null both when the menu opens nothing and when it opens a window of
    // another type.
    a.window = qobject_cast<TfrmBaseAudit *>(m_shell->openFromMenu("TfrmBaseAudit"));
    if (!a.window)
        return a;
    a.grid = a.window->findChild<qx::RecordSetGrid *>("dgrdAudit");
    a.user = a.window->findChild<QComboBox *>("cbUser");
    a.table = a.window->findChild<QComboBox *>("cbTable");
    a.from = a.window->findChild<QDateEdit *>("dtpFrom");
    a.to = a.window->findChild<QDateEdit *>("dtpTo");
    a.search = a.window->findChild<QPushButton *>("btnExe");
    a.excel = a.window->findChild<QPushButton *>("btnExcel");
    return a;
}

void TestBaseAudit::choose(const Audit &a, const QString &user, const QString &table,
                           const QDate &from, const QDate &to)
{
    // An empty user selects index 0, the kAll entry. Otherwise the combo is matched on item data
    // (the user id), not on shown text, and an unknown id gives -1. A QVERIFY2 failure here
    // returns only from choose, though the test is still marked failed.
    const int userIndex = user.isEmpty() ? 0 : a.user->findData(user);
    QVERIFY2(userIndex >= 0, qPrintable(user));
    a.user->setCurrentIndex(userIndex);
    // The table is set as edit text rather than picked from the list. This lets a test type a name
    // such as "GMDKUMK" in capitals. An empty name stands for kAll.
    a.table->setEditText(table.isEmpty() ? TfrmBaseAudit::kAll : table);
    a.from->setDate(from);
    a.to->setDate(to);
}

// ---- opening ---------------------------------------------------------------------------------

void TestBaseAudit::onlyTheAdministratorOpensIt_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::addRow("administrator") << ModuleShell::adminId << ModuleShell::adminPassword << true;
    QTest::addRow("head office") << "PARKJS" << ModuleShell::userPassword << false;
    QTest::addRow("site user") << "LEESH" << ModuleShell::userPassword << false;
}

void TestBaseAudit::onlyTheAdministratorOpensIt()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    m_shell->login(user, password);
    // The menu item is checked first: its enabled state must already match whether this user may
    // open the window.
    QAction *item = m_shell->main->menuAction("mitmBaseAudit");
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("변경이력"));
    QCOMPARE(item->isEnabled(), opens);
    QWidget *window = m_shell->openFromMenu("TfrmBaseAudit");
    // For the two non-administrators no window comes back, and the row ends here.
    QCOMPARE(window != nullptr, opens);
    if (!opens)
        return;
    QCOMPARE(window->windowTitle(), QStringLiteral("변경이력"));
    QCOMPARE(window->objectName(), QStringLiteral("frmBaseAudit"));
    Audit a = open();
    QVERIFY(a.ok());
    // The users of the member and the administrator are offered, with "전체" first.
    QCOMPARE(a.user->itemText(0), TfrmBaseAudit::kAll);
    // Greater than zero because index 0 is taken by kAll.
    QVERIFY(a.user->findData("PARKJS") > 0);
    QVERIFY(a.user->findData(ModuleShell::adminId) > 0);
    QVERIFY(a.table->findText("gmdkumk") > 0);
    QVERIFY(a.table->findText("site") > 0);
    // Only this member's tables.
    QCOMPARE(a.table->count(), 4);
    // The period starts at the first of the server's month and ends today.
    const QDate today = qx::YmdToDate(qx::app::Session::current().today);
    QCOMPARE(a.to->date(), today);
    QCOMPARE(a.from->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(a.from->displayFormat(), QStringLiteral("yyyy.MM.dd"));
    // Nothing is read before "조회".
    QVERIFY(!a.rows().isActive());
}

// ---- looking up ------------------------------------------------------------------------------

void TestBaseAudit::lookupFilters_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("ids"); // newest first

    // Row 6 belongs to member QVSECOND and falls inside October. It appears in no expected list,
    // so these rows also prove that lookups are kept to the logged-in member.
    const QDate oct1(2026, 10, 1), oct5(2026, 10, 5), oct31(2026, 10, 31), nov1(2026, 11, 1);
    QTest::addRow("everything of October") << ""
                                           << "" << oct1 << oct31 << QList<int>{4, 3, 2, 1};
    QTest::addRow("one user") << "PARKJS"
                              << "" << oct1 << oct31 << QList<int>{3, 1};
    // Row 5 (1 Nov 00:00) lies inside this period but belongs to PARKJS, so only row 4 remains.
    QTest::addRow("the administrator") << "ADMIN"
                                       << "" << oct1 << nov1 << QList<int>{4};
    // Row 5 is also gmdkumk, but at 1 Nov it lies past 31 Oct. Row 6 is another member's.
    QTest::addRow("one table") << ""
                               << "gmdkumk" << oct1 << oct31 << QList<int>{2, 1};
    QTest::addRow("a table typed in capitals") << ""
                                               << "GMDKUMK" << oct1 << oct31 << QList<int>{2, 1};
    // Rows 5 and 1 are PARKJS's gmdkumk rows of this member. Row 2 is gmdkumk too but by LEESH.
    QTest::addRow("user and table") << "PARKJS"
                                    << "gmdkumk" << oct1 << nov1 << QList<int>{5, 1};
    // With from and to on the same day, both 10:00 and 11:00 on 5 Oct are found, so the end date
    // covers its whole day.
    QTest::addRow("one day, the whole day") << ""
                                            << "" << oct5 << oct5 << QList<int>{3, 2};
    // 23:59:59 on 31 Oct is still inside a period ending 31 Oct.
    QTest::addRow("the last second of a day") << ""
                                              << "" << oct31 << oct31 << QList<int>{4};
    QTest::addRow("across the month") << ""
                                      << "" << oct31 << nov1 << QList<int>{5, 4};
    // LEESH has only a gmdkumk row, so site yields an empty list. That list is still active, as
    // the test body checks.
    QTest::addRow("nothing there") << "LEESH"
                                   << "site" << oct1 << nov1 << QList<int>{};
}

void TestBaseAudit::lookupFilters()
{
    QFETCH(QString, user);
    QFETCH(QString, table);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, ids);
    Audit a = open();
    QVERIFY(a.ok());
    choose(a, user, table, from, to);
    a.search->click();
    // Checked before the ids so that an empty expected list passes only after a real query.
    QVERIFY(a.rows().isActive());
    QCOMPARE(a.ids(), ids);
}

void TestBaseAudit::rowsAreShownReadable()
{
    Audit a = open();
    QVERIFY(a.ok());
    // Extending to 1 Nov brings in row 5, so all five of this member's rows appear.
    choose(a, {}, {}, QDate(2026, 10, 1), QDate(2026, 11, 1));
    a.search->click();
    QCOMPARE(a.ids(), (QList<int>{5, 4, 3, 2, 1}));
    QStringList titles;
    // Titles are taken in screen order from visible columns, so a moved or hidden column would
    // change the list as the user sees it.
    for (int column : a.grid->visibleColumnsInScreenOrder())
        titles << a.grid->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"시간", "사용자", "테이블", "작업", "키", "이전 값", "새 값"}));

    // Row 1 of the list is alid 4: a deleted user.
    QCOMPARE(a.shown(1, "altime"), QStringLiteral("2026.10.31 23:59:59"));
    QCOMPARE(a.shown(1, "aluser"), QStringLiteral("ADMIN"));
    QCOMPARE(a.shown(1, "calop"), QStringLiteral("삭제"));
    QCOMPARE(a.shown(1, "calkey"), QStringLiteral("member_mid=QVDEMO, puid=GONE1"));
    QCOMPARE(a.shown(1, "calold"),
             QStringLiteral("member_mid=QVDEMO, puid=GONE1, puname=지운사람, pupw=********"));
    // A delete has no new values, and that cell shows an empty string.
    QCOMPARE(a.shown(1, "calnew"), QString());
    // An update shows the columns it changed, on both sides.
    QCOMPARE(a.shown(2, "calop"), QStringLiteral("수정"));
    // In alid 3 only sname differs between old and new. member_mid, scode and smanager are equal
    // on both sides and are dropped from both.
    QCOMPARE(a.shown(2, "calold"), QStringLiteral("sname=옛 이름"));
    QCOMPARE(a.shown(2, "calnew"), QStringLiteral("sname=새 이름"));
    // In alid 2, dkjukyo is equal on both sides and is dropped. The amounts show as 1500000 and
    // 1250000.5.
    QCOMPARE(a.shown(3, "calold"), QStringLiteral("dkoutpt=1500000"));
    QCOMPARE(a.shown(3, "calnew"), QStringLiteral("dkoutpt=1250000.5"));
    // An insert, amounts without an exponent.
    QCOMPARE(a.shown(4, "calop"), QStringLiteral("입력"));
    QCOMPARE(a.shown(4, "calold"), QString());
    // An insert has no old side to compare with, so all of its new columns are listed, ordered by
    // name.
    QCOMPARE(a.shown(4, "calnew"),
             QStringLiteral("dkdate=20261001, dkjukyo=자재 운반, dkmid=QVDEMO, dkoutpt=1500000, "
                            "dkscode=S25101, dkseq=1"));
    // A value that is no JSON object is shown as it stands.
    QCOMPARE(a.shown(0, "calold"), QStringLiteral("\"not json at all\""));
    // Read only.
    QVERIFY(a.grid->isReadOnly());
    // The model's flags are checked as well as the view, so an edit could not come in through the
    // model either.
    QVERIFY(!(a.grid->model()->flags(a.grid->model()->index(0, 0)) & Qt::ItemIsEditable));
    // Titles are shown whole.
    const QFontMetrics metrics(a.grid->horizontalHeader()->font());
    for (int column : a.grid->visibleColumnsInScreenOrder()) {
        const QString title = a.grid->model()->headerData(column, Qt::Horizontal).toString();
        // Each title's pixel width under the header font must be strictly less than its column
        // width. The time column is then checked the same way against a shown time.
        QVERIFY2(metrics.horizontalAdvance(title) < a.grid->columnWidth(column), qPrintable(title));
    }
    QVERIFY(metrics.horizontalAdvance(a.shown(1, "altime")) <
            a.grid->columnWidth(a.grid->modelColumnOf("altime")));
    // A value too long for its column shows whole as the cell's tooltip; a short one needs none.
    const QModelIndex inserted = a.grid->model()->index(4, a.grid->modelColumnOf("calnew"));
    QCOMPARE(a.grid->cutCellText(inserted), a.shown(4, "calnew"));
    QCOMPARE(a.grid->cutCellText(a.grid->model()->index(2, a.grid->modelColumnOf("calold"))),
             QString());
}

void TestBaseAudit::periodBackwardsIsRefused()
{
    Audit a = open();
    QVERIFY(a.ok());
    // The from date is later than the to date.
    choose(a, {}, {}, QDate(2026, 11, 1), QDate(2026, 10, 1));
    {
        // The expected prompt is scripted for the duration of this block, which holds the click.
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseAudit::kBadPeriod, qx::Prompter::Ok,
                              TfrmBaseAudit::kBadPeriodCaption);
        a.search->click();
    }
    // The period is refused before any query, so the list stays unread.
    QVERIFY(!a.rows().isActive());
}

void TestBaseAudit::unreadableTrailIsSaidSo()
{
    Audit a = open();
    QVERIFY(a.ok());
    choose(a, {}, {}, QDate(2026, 10, 1), QDate(2026, 10, 31));
    // Removes read access on the view from the role the administrator uses, so the search below
    // fails on the server.
    m_shell->exec("revoke select on public.auditlog from qorvanex_admin");
    {
        // Not an empty list: the database's refusal is shown.
        PromptScript prompts;
        // Empty expected text. The message is instead checked below for the database's own
        // wording.
        prompts.expectMessage({}, qx::Prompter::Ok, qx::app::kApplicationTitle);
        a.search->click();
        QVERIFY2(prompts.messageTexts().value(0).contains("permission denied"),
                 qPrintable(prompts.messageTexts().value(0)));
    }
    // Restores access for the later tests, then searches again with the same filter in the same
    // window to show that it recovers.
    m_shell->exec("grant select on public.auditlog to qorvanex_admin");
    a.search->click();
    QCOMPARE(a.ids(), (QList<int>{4, 3, 2, 1}));
}

void TestBaseAudit::spreadsheetIsTheListAfterTheStaleCheck()
{
    Audit a = open();
    QVERIFY(a.ok());
    choose(a, "PARKJS", {}, QDate(2026, 10, 1), QDate(2026, 10, 31));
    a.search->click();
    QCOMPARE(a.ids(), (QList<int>{3, 1}));
    // The filter changed since: searched again before anything is written.
    a.to->setDate(QDate(2026, 11, 30));
    // The name is taken from the current filter dates, 1 Oct and 30 Nov, not from the search that
    // produced the shown list.
    const QString base = QStringLiteral("변경이력_20261001_20261130");
    const QString file = qx::ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    QCOMPARE(a.window->excelBaseName(), base);
    {
        PromptScript prompts;
        // In order: a notice that a search runs first, then the question naming the target file
        // (answered Yes), then the completion notice.
        prompts.expectMessage(QStringLiteral(" 조회 작업 후 엑셀저장 합니다. "));
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) +
                                  QStringLiteral(" 로 저장됩니다."),
                              qx::Prompter::Yes);
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        a.excel->click();
    }
    // The search rerun with the period extended to 30 Nov adds row 5. Row 6 is PARKJS's too but
    // belongs to another member.
    QCOMPARE(a.ids(), (QList<int>{5, 3, 1}));
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    // Row 1 holds the seven titles. Data starts on row 2.
    QCOMPARE(sheet.row(1, 7),
             QStringList({"시간", "사용자", "테이블", "작업", "키", "이전 값", "새 값"}));
    // Each written cell must equal the grid's displayed text for the same row and field.
    for (int r = 0; r < 3; ++r) {
        QStringList expected;
        for (const char *field :
             {"altime", "aluser", "altable", "calop", "calkey", "calold", "calnew"})
            expected << a.shown(r, field);
        QCOMPARE(sheet.row(r + 2, 7), expected);
    }
    // A5 is empty, so exactly three data rows were written.
    QCOMPARE(sheet.kind("A5"), QStringLiteral("none"));
    // D2 is the action of alid 5, the first data row, which is a delete. F3 is alid 3's changed
    // old value.
    QCOMPARE(sheet.text("D2"), QStringLiteral("삭제"));
    QCOMPARE(sheet.text("F3"), QStringLiteral("sname=옛 이름"));
}

// ---- the readable form ------------------------------------------------------------------------

void TestBaseAudit::readableValues_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("changedOnly");
    QTest::addColumn<QString>("shown");
    QTest::addRow("empty") << ""
                           << "" << false << "";
    // Keys come out sorted by name, whatever order the JSON has.
    QTest::addRow("columns in name order") << R"({"b": "x", "a": 2})"
                                           << "" << false << "a=2, b=x";
    // Nested values are written compactly, as in "[1,2]". Compare the whole text "[1, 2]" below,
    // which is kept as given.
    QTest::addRow("null, boolean, nested") << R"({"a": null, "b": true, "c": [1, 2]})"
                                           << "" << false << "a=null, b=true, c=[1,2]";
    // A large whole number stays whole, with no exponent.
    QTest::addRow("big amount whole") << R"({"k": 123456789012})"
                                      << "" << false << "k=123456789012";
    // With changedOnly, a key equal in the other text is dropped: a is equal, and b (2 against 3)
    // is kept.
    QTest::addRow("only the changed column") << R"({"a": 1, "b": 2})"
                                             << R"({"a": 1, "b": 3})" << true << "b=2";
    // When no key differs, every key is shown rather than nothing.
    QTest::addRow("nothing changed shows all") << R"({"a": 1})"
                                               << R"({"a": 1})" << true << "a=1";
    // A key missing from the other side counts as changed.
    QTest::addRow("a column only on one side") << R"({"a": 1, "n": "x"})"
                                               << R"({"a": 1})" << true << "n=x";
    // Text that is not a JSON object comes back exactly as given, spacing included.
    QTest::addRow("not an object") << "[1, 2]"
                                   << "" << false << "[1, 2]";
}

void TestBaseAudit::readableValues()
{
    QFETCH(QString, json);
    QFETCH(QString, other);
    QFETCH(bool, changedOnly);
    QFETCH(QString, shown);
    QCOMPARE(TfrmBaseAudit::readableValues(json, other, changedOnly), shown);
}

QTEST_MAIN(TestBaseAudit)
#include "tst_baseaudit.moc"
