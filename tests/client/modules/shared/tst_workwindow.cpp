// The work-window base and its parts: the one editability rule, the menu right, Enter as Tab,
// the site and period selectors, the month lock, the stale-filter check before print and
// spreadsheet output, and the change-set writer (closing, refusals, conflicts), against a real
// tenant server over a copy of the demo member where the server is part of the behaviour.
#include "AggregationPanel.h"
#include "ChangeSetWriter.h"
#include "DataErrors.h"
#include "ModuleShell.h"
#include "MonthLockGuard.h"
#include "OutputActions.h"
#include "PeriodSelector.h"
#include "PrintPanel.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SiteSelector.h"
#include "TfrmHlpOne.h"
#include "WorkWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace qx::modules;
using qx::PromptScript;
using qx::data::RecordSet;
using qx::data::Sql;
using qx::test::ModuleShell;

namespace {

// A work window with a grid over the member's construction types, as a window builds one.
struct TypesWindow
{
    // Builds the window, its record set, grid and change-set writer, but reads nothing; callers
    // call read() before go() or any edit. The record set, grid and writer are children of the
    // window, so they live and die with it, and the struct owns only the window.
    explicit TypesWindow(qx::WorkContext &context)
    {
        window = std::make_unique<WorkWindow>(context, QStringLiteral("TfrmTestTypes"));
        window->setWindowTitle(QStringLiteral("유형 시험"));
        types = new RecordSet(QStringLiteral("cdstTypes"), window.get());
        grid = new qx::RecordSetGrid(window.get());
        grid->setRecordSet(types);
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(grid);
        // The writer sends the set's changes to table sitetype and names each row by member_mid
        // and stycode. The refusal test below relies on that key: a second row with code 01 breaks
        // it on the server.
        writer =
            new ChangeSetWriter(window.get(), types, QStringLiteral("sitetype"),
                                {QStringLiteral("member_mid"), QStringLiteral("stycode")}, grid);
        // After a conflict answered Yes, the writer reads the set again through this lambda. It
        // captures this, so a TypesWindow must stay where it was built and must not be moved.
        writer->setReread([this] { read(); });
        // The grid's read-only state follows the window's editability, as the print-panel test
        // shows when the open panel locks the grid.
        window->bindEditable(grid);
    }
    void read()
    {
        // Reads the member's construction types through the named provider, ordered by stycode,
        // into the shared record set.
        qx::data::OpenRemote(window->connection(), *types, QStringLiteral("dstpBaseGongTy"),
                             Sql("select * from sitetype where member_mid = :mid order by stycode")
                                 .bind("mid", ModuleShell::member));
    }
    // Makes the row with this stycode current; returns false when the code is not in the set.
    bool go(const QString &code) { return types->locate(QStringLiteral("stycode"), code); }

    std::unique_ptr<WorkWindow> window;
    RecordSet *types;
    qx::RecordSetGrid *grid;
    ChangeSetWriter *writer;
};

} // namespace

// Every slot uses one ModuleShell, so each test that logs in also logs out before it ends.
class TestWorkWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void editabilityIsComputedInOnePlace_data();
    void editabilityIsComputedInOnePlace();
    void enterMovesOnLikeTab();
    void menuRightOfTheWindowsItem();
    void siteSelectorFixedForASiteBoundUser();
    void siteSelectorLookupForHeadOffice();
    void periodSelectorStartsAtTheSessionsMonth();
    void monthLockHoldsOnlySiteBoundUsers();
    void staleFilterSearchesAgainBeforeTheSpreadsheet();
    void staleFilterSearchesAgainBeforePrintingAndThePanelLocksTheWindow();
    void closingPostsAndSendsThePendingRow();
    void serverRefusalShowsItsMessageAndKeepsTheRow();
    void conflictOffersToReadAgain();
    void refusedDeletionComesBack();
    void aReadThatCannotBeMadeReachesTheUser_data();
    void aReadThatCannotBeMadeReachesTheUser();
    void aggregationBoxQuestionLeavesOutOnlyItsBox();
    void aggregationWithNothingTicked();

private:
    std::unique_ptr<ModuleShell> m_shell;
};

void TestWorkWindow::initTestCase()
{
    // One shell, and so one server over one copy of the demo member, serves all the slots. Rows a
    // slot changes stay changed for the slots after it.
    m_shell = std::make_unique<ModuleShell>("workwindow");
}

void TestWorkWindow::cleanupTestCase()
{
    // Drops the shell, and with it the server, once the last slot has run.
    m_shell.reset();
}

// ---- editability ---------------------------------------------------------------------------

void TestWorkWindow::editabilityIsComputedInOnePlace_data()
{
    // Each row gives the five inputs of editability and the outcome worked out independently in
    // the loop below.
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("monthClosed");
    QTest::addColumn<bool>("needsUnlock");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<bool>("panelOpen");
    QTest::addColumn<bool>("editable");

    // 3 rights × 2 month states × 3 unlock states × 2 panel states gives 36 rows.
    for (int right : {0, 1, 2})
        for (bool closed : {false, true})
            for (int unlock : {0, 1, 2}) // not needed, needed and locked, needed and unlocked
                for (bool panel : {false, true}) {
                    const bool needs = unlock > 0;
                    const bool unlocked = unlock == 2;
                    // The expected rule: only right 0, an open month, no unlock needed or one
                    // given, and a closed panel make the window editable. For example, right 0
                    // with an open month, unlock 1 (needed but locked) and a closed panel gives
                    // false.
                    const bool editable = right == 0 && !closed && (!needs || unlocked) && !panel;
                    // Names a row such as "right 0, month closed, unlocked"; the states that are
                    // off add nothing to the name.
                    QTest::addRow("right %d%s%s%s", right, closed ? ", month closed" : "",
                                  unlock == 1   ? ", locked"
                                  : unlock == 2 ? ", unlocked"
                                                : "",
                                  panel ? ", panel open" : "")
                        << right << closed << needs << unlocked << panel << editable;
                }
}

void TestWorkWindow::editabilityIsComputedInOnePlace()
{
    QFETCH(int, right);
    QFETCH(bool, monthClosed);
    QFETCH(bool, needsUnlock);
    QFETCH(bool, unlocked);
    QFETCH(bool, panelOpen);
    QFETCH(bool, editable);

    // An empty session and a connection that is never opened are enough, because editability needs
    // no server.
    qx::UserSession nobody;
    qx::data::Connection offline;
    qx::WorkContext context(nobody, offline);
    WorkWindow window(context, QStringLiteral("TfrmTestEditability"));
    auto *grid = new qx::RecordSetGrid(&window);
    auto *save = new QPushButton(QStringLiteral("저장"), &window);
    auto *action = new QAction(QStringLiteral("집계"), &window);
    window.bindEditable(grid);
    window.bindEditable(save);
    window.bindEditable(action);
    // Records each editability change the window announces, so the last one can be checked.
    QSignalSpy changes(&window, &WorkWindow::editableChanged);

    // The states arrive in any order (the lock after the unlock, the right last ...); the
    // outcome is the same.
    window.setPanelOpen(panelOpen);
    // The setters run in an order unlike the natural one (the panel first, the right last), so the
    // outcome must not depend on when each state arrives.
    window.setNeedsUnlock(needsUnlock);
    window.setMonthClosed(monthClosed);
    window.setUnlocked(unlocked);
    window.setRight(right);
    // The window's own answer and every bound part (grid, button, action) must agree with the
    // expected value.
    QCOMPARE(window.isEditable(), editable);
    QCOMPARE(grid->isReadOnly(), !editable);
    QCOMPARE(save->isEnabled(), editable);
    QCOMPARE(action->isEnabled(), editable);
    // Only the not-editable case is checked: from the default state, an editable outcome need not
    // emit anything.
    if (!editable)
        QVERIFY(!changes.isEmpty() && !changes.last().first().toBool());

    // An open month, or a closed panel, lifts only itself: a read-only right stays.
    window.setMonthClosed(false);
    window.setPanelOpen(false);
    // With the month opened and the panel closed, only the right and the unlock state remain. A
    // row with right 1 therefore stays not editable.
    QCOMPARE(window.isEditable(), right == 0 && (!needsUnlock || unlocked));
    QCOMPARE(grid->isReadOnly(), !window.isEditable());
    // The static rule takes "unlock satisfied" as one argument. Needed but not unlocked gives
    // false, which alone makes the result false.
    QCOMPARE(WorkWindow::computeEditable(right, monthClosed, !needsUnlock || unlocked, panelOpen),
             editable);
}

void TestWorkWindow::enterMovesOnLikeTab()
{
    qx::UserSession nobody;
    qx::data::Connection offline;
    qx::WorkContext context(nobody, offline);
    WorkWindow window(context, QStringLiteral("TfrmTestKeys"));
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    auto *memo = new QPlainTextEdit(&window);
    auto *starter = new QLineEdit(&window);
    auto *last = new QLineEdit(&window);
    for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                       static_cast<QWidget *>(memo), static_cast<QWidget *>(starter),
                       static_cast<QWidget *>(last)})
        layout->addWidget(w);
    // Marks this line edit to receive Return itself instead of moving focus on.
    WorkWindow::keepEnter(starter);
    int started = 0;
    // Counts Return presses that reach the marked edit, which should be exactly one.
    connect(starter, &QLineEdit::returnPressed, [&] { ++started; });
    window.show();
    window.activateWindow();
    // Focus moves only happen in an active window, so the keys below wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    first->setFocus();
    // Return on an ordinary line edit moves focus to the next one, as Tab would.
    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(second->hasFocus());
    // Keypad Enter, sent with the keypad modifier, moves on the same way.
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(memo->hasFocus());
    // A memo keeps Enter for its lines.
    QTest::keyClicks(memo, "a");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "b");
    QVERIFY(memo->hasFocus());
    // Return went into the memo as a line break between the typed letters, and focus stayed there.
    QCOMPARE(memo->toPlainText(), QStringLiteral("a\nb"));
    // A control marked to keep Enter gets it.
    starter->setFocus();
    QTest::keyClick(starter, Qt::Key_Return);
    QVERIFY(starter->hasFocus());
    // The marked edit keeps focus, and its returnPressed fired once.
    QCOMPARE(started, 1);
}

void TestWorkWindow::menuRightOfTheWindowsItem()
{
    m_shell->login("CHOIMJ"); // the cash book read-only, site information not at all
    qx::WorkContext &context = m_shell->context();
    // menuItemOf maps a window's class name to its menu item; an unknown window gets an empty
    // name.
    QCOMPARE(context.menuItemOf("TfrmBaseNmChItem"), QStringLiteral("mitmBaseNmChIt"));
    QCOMPARE(context.menuItemOf("TfrmGmJunInOut"), QStringLiteral("mitmGmJunInOut"));
    QVERIFY(context.menuItemOf("TfrmNoSuchWindow").isEmpty());

    // Each window takes its right from the logged-in user's right on the menu item of its own
    // class name.
    WorkWindow cashBook(context, QStringLiteral("TfrmGmJunInOut"));
    QCOMPARE(cashBook.right(), int(WorkWindow::ReadOnly));
    QVERIFY(!cashBook.isEditable());
    WorkWindow types(context, QStringLiteral("TfrmBaseGongTy"));
    QCOMPARE(types.right(), int(WorkWindow::FullAccess));
    QVERIFY(types.isEditable());
    // A window that tests another item's right names it.
    types.setRightMenuItem(QStringLiteral("mitmBaseSite"));
    QCOMPARE(types.right(), int(WorkWindow::NoAccess));
    QVERIFY(!types.isEditable());
    m_shell->logout();
}

// ---- selectors -------------------------------------------------------------------------------

void TestWorkWindow::siteSelectorFixedForASiteBoundUser()
{
    // LEESH is bound to site S25101, so the session fixes the site.
    m_shell->login("LEESH");
    WorkWindow window(m_shell->context(), QStringLiteral("TfrmTestSite"));
    auto *site = new SiteSelector(&window, &window);
    QSignalSpy changed(site, &SiteSelector::siteChanged);
    // applySession returns true when the session fixes the site, and it announces that site once,
    // as the spy count shows.
    QVERIFY(site->applySession());
    QVERIFY(site->isFixed());
    QCOMPARE(site->siteCode(), QStringLiteral("S25101"));
    QCOMPARE(site->siteName(), qx::app::Session::current().siteName);
    QVERIFY(!site->siteName().isEmpty());
    // Both the lookup button and the code edit are disabled for a fixed site.
    QVERIFY(!site->sbSite->isEnabled());
    QVERIFY(!site->edtScode->isEnabled());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("S25101"));
    // The lookup cannot change it.
    QVERIFY(!site->chooseSite());
    QCOMPARE(site->siteCode(), QStringLiteral("S25101"));
    m_shell->logout();
}

void TestWorkWindow::siteSelectorLookupForHeadOffice()
{
    m_shell->exec("update site set seuse = '1' where member_mid = 'QVDEMO' and scode = 'S25095'");
    m_shell->login("PARKJS");
    WorkWindow window(m_shell->context(), QStringLiteral("TfrmTestSite"));
    auto *site = new SiteSelector(&window, &window);
    // A head-office user has no fixed site: applySession returns false, the lookup is enabled and
    // the code starts empty.
    QVERIFY(!site->applySession());
    QVERIFY(site->sbSite->isEnabled());
    QVERIFY(site->siteCode().isEmpty());
    QSignalSpy changed(site, &SiteSelector::siteChanged);

    QStringList offered;
    {
        PromptScript prompts;
        // Stands in for the lookup dialog. It collects every offered code, makes S25102 current
        // and accepts, and the selector takes the dialog's current row.
        prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
            auto &d = static_cast<qx::TfrmHlpOne &>(dialog);
            for (int r = 0; r < d.cdstOne->recordCount(); ++r)
                offered << d.cdstOne->record(r).value("scode").toString();
            d.cdstOne->locate("scode", "S25102");
            return int(QDialog::Accepted);
        });
        site->sbSite->click();
    }
    QVERIFY(!offered.isEmpty());
    QVERIFY(!offered.contains("S25095")); // closed sites are not offered
    QCOMPARE(site->siteCode(), QStringLiteral("S25102"));
    // The shown name is the one the server holds for the chosen code.
    QCOMPARE(QString::fromStdString(m_shell->scalar(
                 "select sname from site where member_mid = 'QVDEMO' and scode = 'S25102'")),
             site->siteName());
    QCOMPARE(changed.count(), 1);
    {
        // The same site chosen again is announced again (the window reads it again).
        PromptScript prompts;
        prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
            static_cast<qx::TfrmHlpOne &>(dialog).cdstOne->locate("scode", "S25102");
            return int(QDialog::Accepted);
        });
        site->sbSite->click();
    }
    QCOMPARE(changed.count(), 2);
    {
        // Cancelled: nothing changes.
        PromptScript prompts;
        // Rejected, the dialog leaves the code and the signal count as they were.
        prompts.expectDialog("frmHlpOne", [](QDialog &) { return int(QDialog::Rejected); });
        site->sbSite->click();
    }
    QCOMPARE(changed.count(), 2);
    QCOMPARE(site->siteCode(), QStringLiteral("S25102"));
    // Puts the closed site back, so later slots see it as the demo copy had it.
    m_shell->exec("update site set seuse = '0' where member_mid = 'QVDEMO' and scode = 'S25095'");
    m_shell->logout();
}

void TestWorkWindow::periodSelectorStartsAtTheSessionsMonth()
{
    m_shell->login("PARKJS");
    // The session's today arrives as a date string, which YmdToDate turns into a QDate; it must be
    // valid for the comparison below.
    const QDate today = qx::YmdToDate(qx::app::Session::current().today);
    QVERIFY(today.isValid());
    // Built after login, the selector starts at the session's month, not the machine clock's.
    PeriodSelector period;
    QCOMPARE(period.year(), today.year());
    QCOMPARE(period.month(), today.month());
    QCOMPARE(period.speYear->minimum(), 1990);
    QCOMPARE(period.speYear->maximum(), 2999);
    QCOMPARE(period.speMonth->minimum(), 1);
    QCOMPARE(period.speMonth->maximum(), 12);
    // From 2026 and 3: monthKey gives the first day, "20260301"; yyyymm gives "202603"; and
    // yearKey pads with zeros to "20260000".
    period.setPeriod(2026, 3);
    QCOMPARE(period.monthKey(), QStringLiteral("20260301"));
    QCOMPARE(period.yyyymm(), QStringLiteral("202603"));
    QCOMPARE(period.yearKey(), QStringLiteral("20260000"));
    // Only the spinners' object names change, which lets a window keep the names it already uses.
    period.setSpinnerNames("spedYYf", "spedMMf");
    QCOMPARE(period.speYear->objectName(), QStringLiteral("spedYYf"));
    m_shell->logout();
}

void TestWorkWindow::monthLockHoldsOnlySiteBoundUsers()
{
    // Two months of the cash-book menu for site S25101: 209901 with flag '1' is closed and 209902
    // with flag '0' is open.
    m_shell->exec("insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values "
                  "('QVDEMO', 'S25101', 'GMJUNINOUT', '209901', '1'), "
                  "('QVDEMO', 'S25101', 'GMJUNINOUT', '209902', '0')");
    m_shell->login("LEESH");
    {
        WorkWindow window(m_shell->context(), QStringLiteral("TfrmGmJunInOut"));
        // The menu code is given in mixed case; the guard stores it in upper case, as the next
        // line checks.
        MonthLockGuard lock(&window, QStringLiteral("GmJunInOut"));
        QCOMPARE(lock.menuCode(), QStringLiteral("GMJUNINOUT"));
        // check returns true for a closed month and closes the window. A full day key "20990101"
        // counts as month 209901.
        QVERIFY(lock.check("S25101", "20990101")); // the month key counts as its month
        QVERIFY(window.isMonthClosed());
        QVERIFY(!window.isEditable());
        // The open month returns false and makes the window editable again.
        QVERIFY(!lock.check("S25101", "209902"));
        QVERIFY(window.isEditable());
        // An open month does not lift a read-only right.
        window.setRight(WorkWindow::ReadOnly);
        QVERIFY(!lock.check("S25101", "209902"));
        QVERIFY(!window.isEditable());
    }
    // Logging in as another user replaces LEESH's session without a logout between.
    m_shell->login("PARKJS");
    {
        // Head office closes months; the lock is not theirs.
        WorkWindow window(m_shell->context(), QStringLiteral("TfrmGmJunInOut"));
        MonthLockGuard lock(&window, QStringLiteral("GMJUNINOUT"));
        // For head office the closed month does not lock, so check returns false and the window
        // stays editable.
        QVERIFY(!lock.check("S25101", "209901"));
        QVERIFY(window.isEditable());
    }
    m_shell->logout();
}

// ---- output ----------------------------------------------------------------------------------

void TestWorkWindow::staleFilterSearchesAgainBeforeTheSpreadsheet()
{
    m_shell->login("PARKJS");
    TypesWindow t(m_shell->context());
    QLineEdit filter;
    int searches = 0;
    // Declared before it is built so that the search lambda can call remember() on it. The lambda
    // captures it by reference.
    StaleFilterCheck *stale = nullptr;
    // A window's search reads and remembers the filter it read with.
    stale = new StaleFilterCheck(
        t.window.get(), [&] { return filter.text(); },
        [&] {
            ++searches;
            t.read();
            stale->remember();
        });
    ExcelAction excel(t.window.get(), t.grid, [] { return QStringLiteral("공사유형"); });
    excel.setStaleCheck(stale);

    filter.setText("A");
    t.read();
    // After a read with "A", the remembered filter matches the box, so nothing is stale.
    stale->remember();
    QVERIFY(!stale->isStale());
    {
        // The filter as searched: straight to the question.
        PromptScript prompts;
        // With no text given, the script takes whatever message comes under the caption "EXCEL
        // 저장". Answering No to it makes run() return false.
        prompts.expectMessage({}, qx::Prompter::No, "EXCEL 저장");
        QVERIFY(!excel.run());
    }
    // An unchanged filter means no search before the question.
    QCOMPARE(searches, 0);

    filter.setText("B");
    QVERIFY(stale->isStale());
    {
        PromptScript prompts;
        // A changed filter first shows kExcelText, then searches, and only then asks the save
        // question.
        prompts.expectMessage(StaleFilterCheck::kExcelText, qx::Prompter::Ok);
        prompts.expectMessage({}, qx::Prompter::No, "EXCEL 저장");
        QVERIFY(!excel.run());
    }
    QCOMPARE(searches, 1);
    // The search remembered "B", so the check is no longer stale.
    QVERIFY(!stale->isStale());
    m_shell->logout();
}

void TestWorkWindow::staleFilterSearchesAgainBeforePrintingAndThePanelLocksTheWindow()
{
    m_shell->login("PARKJS");
    TypesWindow t(m_shell->context());
    auto *panel = new qx::PrintPanel(t.window.get());
    // The panel gets the window's connection and the member, the parts to show (the grid) and the
    // record set to print from.
    panel->setConnection(&t.window->connection(), ModuleShell::member);
    panel->setWindowParts({t.grid});
    panel->setDataSet(t.types);
    // Nothing has remembered this filter yet, so the first print counts as stale.
    QString filter = "2026";
    int searches = 0;
    StaleFilterCheck *stale = nullptr;
    stale = new StaleFilterCheck(
        t.window.get(), [&] { return filter; },
        [&] {
            ++searches;
            t.read();
            stale->remember();
        });
    PrintAction print(t.window.get(), panel);
    // Gives the report's code, name and identifier that the panel uses.
    print.setReport("11010", "기성현황보고", "GMQ11010");
    print.setTitle([] { return QStringLiteral("2026년 3월 기성현황보고"); });
    print.setStaleCheck(stale);
    QVERIFY(t.window->isEditable());
    {
        // Nothing searched yet: told, searched, then the panel.
        PromptScript prompts;
        prompts.expectMessage(StaleFilterCheck::kPrintText, qx::Prompter::Ok);
        // A stale print shows kPrintText, searches once, then opens the panel and returns true.
        QVERIFY(print.run());
    }
    QCOMPARE(searches, 1);
    QVERIFY(!panel->isHidden());
    QCOMPARE(panel->reportTitle(), QStringLiteral("2026년 3월 기성현황보고"));
    // The open panel locks the window through its panel state, so the grid turns read-only.
    QVERIFY(t.window->isPanelOpen());
    QVERIFY(!t.window->isEditable());
    QVERIFY(t.grid->isReadOnly());
    // Closing the panel lifts only the panel state, and the window is editable again.
    panel->closePanel();
    QVERIFY(t.window->isEditable());
    QVERIFY(!t.grid->isReadOnly());
    // The filter as searched: no second search.
    QVERIFY(print.run());
    QCOMPARE(searches, 1);
    panel->closePanel();
    // A new filter makes the next print stale, so the count of searches rises to 2.
    filter = "2025";
    {
        PromptScript prompts;
        prompts.expectMessage(StaleFilterCheck::kPrintText, qx::Prompter::Ok);
        QVERIFY(print.run());
    }
    QCOMPARE(searches, 2);
    panel->closePanel();
    m_shell->logout();
}

// ---- change sets -----------------------------------------------------------------------------

void TestWorkWindow::closingPostsAndSendsThePendingRow()
{
    m_shell->login("PARKJS");
    TypesWindow t(m_shell->context());
    t.read();
    // Row 03 exists in the demo member; its name is edited but not posted.
    QVERIFY(t.go("03"));
    t.types->edit();
    t.types->fieldByName("styname").setAsString("공동주택(아파트)");
    QCOMPARE(t.types->state(), RecordSet::State::Edit);
    t.window->show();
    // Closing posts the row still in edit and sends it, so close() succeeds.
    QVERIFY(t.window->close());
    QCOMPARE(m_shell->scalar("select styname from sitetype where member_mid = 'QVDEMO' "
                             "and stycode = '03'"),
             std::string("공동주택(아파트)"));
    // No changes remain pending once the server has taken them.
    QCOMPARE(t.types->changeCount(), 0);
    m_shell->logout();
}

void TestWorkWindow::serverRefusalShowsItsMessageAndKeepsTheRow()
{
    m_shell->login("PARKJS");
    TypesWindow t(m_shell->context());
    t.read();
    const int rows = t.types->recordCount();
    // Appends a row with the existing code 01, which the server refuses on its key.
    t.types->append();
    t.types->fieldByName("member_mid").setAsString(ModuleShell::member);
    t.types->fieldByName("stycode").setAsString("01");
    t.types->fieldByName("styname").setAsString("겹친 유형");
    {
        PromptScript prompts;
        prompts.expectMessage({}, qx::Prompter::Ok, "유형 시험");
        // The post fails; the server's own text is shown under the window's title as caption.
        QVERIFY(!t.grid->postPending());
        const QString said = prompts.messageTexts().value(0);
        QVERIFY2(said.contains("Key (member_mid, stycode)=(QVDEMO, 01) already exists"),
                 qPrintable(said));
    }
    // The refused row is the current row, in edit, with what was typed.
    QCOMPARE(t.types->state(), RecordSet::State::Edit);
    QCOMPARE(t.types->fieldByName("styname").asString(), QStringLiteral("겹친 유형"));
    QCOMPARE(t.types->rowStatus(), qx::data::RowStatus::Inserted);
    // The refused row stays in the set as an inserted row, so the count is one more than was read.
    QCOMPARE(t.types->recordCount(), rows + 1);
    // The server's row 01 still holds the demo name.
    QCOMPARE(m_shell->scalar("select styname from sitetype where member_mid = 'QVDEMO' "
                             "and stycode = '01'"),
             std::string("물류시설"));
    // Shown so that the later visibility check tells whether the close was refused.
    t.window->show();
    {
        // Closing tries again, is refused again and asks whether to give the row up; no keeps
        // the window open.
        PromptScript prompts;
        prompts.expectMessage({}, qx::Prompter::Ok, "유형 시험");
        // After the second refusal the writer asks whether to give the row up; No keeps both the
        // row and the window.
        prompts.expectMessage(ChangeSetWriter::kGiveUpText, qx::Prompter::No, "유형 시험");
        QVERIFY(!t.window->close());
    }
    QVERIFY(t.window->isVisible());
    // Corrected, the same row goes, and the window closes.
    t.types->fieldByName("stycode").setAsString("07");
    QVERIFY(t.window->close());
    QCOMPARE(m_shell->scalar("select styname from sitetype where member_mid = 'QVDEMO' "
                             "and stycode = '07'"),
             std::string("겹친 유형"));
    m_shell->logout();
}

void TestWorkWindow::conflictOffersToReadAgain()
{
    m_shell->login("PARKJS");
    TypesWindow t(m_shell->context());
    t.read();
    QVERIFY(t.go("05"));
    // Changes row 05 on the server after it was read, so the row held locally no longer matches.
    m_shell->exec("update sitetype set styname = '다른 사람' where member_mid = 'QVDEMO' "
                  "and stycode = '05'");
    t.types->edit();
    t.types->fieldByName("styname").setAsString("내 변경");
    {
        PromptScript prompts;
        // The conflict asks under kConflictCaption; No answers it.
        prompts.expectMessage({}, qx::Prompter::No, ChangeSetWriter::kConflictCaption);
        QVERIFY(!t.grid->postPending());
        // The message ends with a carriage return followed by kConflictText, after whatever the
        // server said.
        QVERIFY(prompts.messageTexts().value(0).endsWith(u'\r' + ChangeSetWriter::kConflictText));
    }
    // "No": the own change stays, in edit; nothing was written over the other's.
    QCOMPARE(t.types->state(), RecordSet::State::Edit);
    QCOMPARE(t.types->fieldByName("styname").asString(), QStringLiteral("내 변경"));
    QCOMPARE(m_shell->scalar("select styname from sitetype where member_mid = 'QVDEMO' "
                             "and stycode = '05'"),
             std::string("다른 사람"));
    {
        PromptScript prompts;
        // Yes makes the writer call the reread lambda, which drops the local change and shows the
        // server's.
        prompts.expectMessage({}, qx::Prompter::Yes, ChangeSetWriter::kConflictCaption);
        t.grid->postPending();
    }
    // "Yes": read again, showing the other's change.
    QCOMPARE(t.types->state(), RecordSet::State::Browse);
    QCOMPARE(t.types->changeCount(), 0);
    QVERIFY(t.go("05"));
    QCOMPARE(t.types->fieldByName("styname").asString(), QStringLiteral("다른 사람"));
    m_shell->logout();
}

void TestWorkWindow::refusedDeletionComesBack()
{
    m_shell->login("PARKJS");
    // The rights of the users: readable for every user, writable by none (the server's roles).
    WorkWindow window(m_shell->context(), QStringLiteral("TfrmTestRights"));
    window.setWindowTitle("권한");
    auto *rights = new RecordSet(QStringLiteral("cdsRights"), &window);
    // A writer over menulimit, naming rows by its four key columns; the user's server role may
    // read this table but not write it.
    new ChangeSetWriter(&window, rights, QStringLiteral("menulimit"),
                        {QStringLiteral("puser_member_mid"),
                         QStringLiteral("puser_program_prgcode"), QStringLiteral("puser_puid"),
                         QStringLiteral("mncode")});
    QVERIFY(qx::data::OpenRemote(window.connection(), *rights, "dstpHMenuL",
                                 Sql("select * from menulimit where puser_member_mid = :mid "
                                     "and puser_puid = 'PARKJS' order by mncode")
                                     .bind("mid", ModuleShell::member)));
    const int rows = rights->recordCount();
    QVERIFY(rows > 0);
    {
        PromptScript prompts;
        prompts.expectMessage({}, qx::Prompter::Ok, "권한");
        // The delete is sent at once, with no post call; the server's refusal is shown, and the
        // row comes back.
        rights->deleteRecord();
    }
    QCOMPARE(rights->recordCount(), rows);
    QCOMPARE(rights->changeCount(), 0);
    // The server still counts the same rows for the user.
    QCOMPARE(m_shell->count("select count(*) from menulimit where puser_puid = 'PARKJS'"), rows);
    m_shell->logout();
}

// ---- failures of the data layer --------------------------------------------------------------

void TestWorkWindow::aReadThatCannotBeMadeReachesTheUser_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("caption");
    // Each row gives how the read fails, the messages expected in order, and their caption.
    QTest::addRow("server gone") << "gone"
                                 << QStringList{qx::kConnectionErrorText1,
                                                qx::kConnectionErrorText2}
                                 << qx::kConnectionErrorCaption;
    // An ended session gives a single message.
    QTest::addRow("session ended")
        << "ended" << QStringList{qx::kSessionExpiredText} << qx::kSessionExpiredCaption;
    // The database's English comes with its meaning in Korean before it.
    QTest::addRow("read refused") << "refused"
                                  << QStringList{QStringLiteral("서버에서 작업이 거부되었습니다.\r"
                                                                "relation \"no_such_table\" "
                                                                "does not exist")}
                                  << qx::kApplicationTitle;
}

void TestWorkWindow::aReadThatCannotBeMadeReachesTheUser()
{
    QFETCH(QString, how);
    QFETCH(QStringList, messages);
    QFETCH(QString, caption);
    m_shell->login("PARKJS");
    // A window of its own connection, as the main window hands it one.
    qx::data::Connection connection(QStringLiteral("sckiTotal"));
    qx::WorkContext context(qx::app::Session::current(), connection);
    if (how == "gone") {
        // An address where the connect fails, with a 300 ms timeout so the row does not wait long.
        connection.setAddress(QStringLiteral("127.0.0.1:9"));
        connection.setConnectTimeout(std::chrono::milliseconds(300));
    } else {
        connection.setAddress(QString::fromStdString(m_shell->server.address()));
        QVERIFY(connection
                    .login(ModuleShell::member, ModuleShell::memberPassword, "PARKJS",
                           ModuleShell::userPassword)
                    .ok());
        // Logging out invalidates the token on the server; putting the old token back makes the
        // next read use it.
        if (how == "ended") {
            const QString token = connection.token();
            connection.logout();
            connection.setToken(token);
        }
    }
    // Read refusals reach the context's error report, which shows the scripted messages.
    connection.setReadRefusalReport([&](const qx::data::DataError &e) { context.reportError(&e); });
    WorkWindow window(context, QStringLiteral("TfrmTestTypes"));
    auto *types = new RecordSet(QStringLiteral("cdstTypes"), &window);
    // Only the refused row reads a table that does not exist.
    const QString table = how == "refused" ? "no_such_table" : "sitetype";
    bool read = false;
    {
        PromptScript prompts;
        for (const QString &text : messages)
            prompts.expectMessage(text, qx::Prompter::Ok, caption);
        // The read runs inside guarded, and every scripted message must appear before the prompt
        // script closes.
        window.guarded([&] {
            read = qx::data::OpenRemote(window.connection(), *types, "dstpBaseGongTy",
                                        Sql("select * from " + table + " where member_mid = :mid")
                                            .bind("mid", ModuleShell::member));
        });
    }
    // In each case OpenRemote returns false and the set never opens.
    QVERIFY(!read);
    QVERIFY(!types->isActive());
    m_shell->logout();
}

// Defines main; the slots below are members declared in the class above, so they still run.
QTEST_MAIN(TestWorkWindow)

// ---- aggregation panel -----------------------------------------------------------------------

namespace {
// Builds an update with bound values that renames one of the member's construction types; the
// aggregation boxes use it as their statements.
Sql renameType(const QString &code, const QString &name)
{
    return Sql("update sitetype set styname = :name where member_mid = :mid and stycode = :code")
        .bind("name", name)
        .bind("mid", ModuleShell::member)
        .bind("code", code);
}
} // namespace

void TestWorkWindow::aggregationBoxQuestionLeavesOutOnlyItsBox()
{
    m_shell->login("PARKJS");
    TypesWindow t(m_shell->context());
    t.read();
    AggregationPanel agg(t.window.get());
    agg.setHeading("집계작업", "집계작업을 하시겠습니까?");
    int made = 0;
    // Each box gets a maker of statements; made counts how often a maker was called, which shows
    // whether the box was built at all.
    QCheckBox *reset = agg.addBox("모든 금액 초기화", [&] {
        ++made;
        return QList<Sql>{renameType("02", "초기화됨")};
    });
    QCheckBox *pull = agg.addBox("노임집계", [&] {
        ++made;
        return QList<Sql>{renameType("03", "집계됨")};
    });
    // Only the reset box asks its own question before running.
    agg.setBoxQuestion(reset, "금액 초기화 작업을 하시겠습니까?", "초기화");
    int reads = 0;
    // Counts the reads after a run that succeeded.
    agg.setAfterRun([&] { ++reads; });
    // Opening shows the panel with the heading, and its question label is visible.
    QVERIFY(agg.open());
    QCOMPARE(agg.lblTitle->text(), QStringLiteral("집계작업"));
    QVERIFY(!agg.lblQuestion->isHidden());
    reset->setChecked(true);
    pull->setChecked(true);
    {
        // No to the panel's question: nothing is even made.
        PromptScript prompts;
        prompts.expectMessage(AggregationPanel::kQuestion, qx::Prompter::No);
        // No to the panel's question stops the run before any maker is called.
        QVERIFY(!agg.execute());
    }
    QCOMPARE(made, 0);
    {
        // Yes, then No to the reset's own question: only the other box runs.
        PromptScript prompts;
        prompts.expectMessage(AggregationPanel::kQuestion, qx::Prompter::Yes);
        // Yes to the panel, then No to the reset box's own question under caption "초기화", then the
        // done message.
        prompts.expectMessage("금액 초기화 작업을 하시겠습니까?", qx::Prompter::No, "초기화");
        prompts.expectMessage("작업이 완료되었습니다.");
        QVERIFY(agg.execute());
    }
    // Only the pull box's maker ran, and the window was read once afterwards.
    QCOMPARE(made, 1);
    QCOMPARE(reads, 1);
    // Row 02 was left alone, while row 03 got the pull box's name.
    QVERIFY(m_shell->scalar("select styname from sitetype where member_mid = 'QVDEMO' "
                            "and stycode = '02'") != std::string("초기화됨"));
    QCOMPARE(m_shell->scalar("select styname from sitetype where member_mid = 'QVDEMO' "
                             "and stycode = '03'"),
             std::string("집계됨"));
    m_shell->logout();
}

void TestWorkWindow::aggregationWithNothingTicked()
{
    m_shell->login("PARKJS");
    TypesWindow t(m_shell->context());
    t.read();
    AggregationPanel agg(t.window.get());
    // The box is never ticked, so its statements must not run in either pass below.
    agg.addBox("부분책임 집계", [] { return QList<Sql>{renameType("04", "바뀌면 안됨")}; });
    int reads = 0;
    agg.setAfterRun([&] { ++reads; });
    agg.setDoneText("작업완료.");
    {
        PromptScript prompts;
        // With nothing ticked, the run is refused under kCaption, and nothing is read again.
        prompts.expectMessage(AggregationPanel::kNothingTicked, qx::Prompter::Ok,
                              AggregationPanel::kCaption);
        QVERIFY(!agg.execute());
    }
    QCOMPARE(reads, 0);
    // Allows a run with nothing ticked: no question is asked, and only the reread and the done
    // text follow.
    agg.setRunWithNothingTicked(true);
    {
        // No question: the window is read again and told.
        PromptScript prompts;
        prompts.expectMessage("작업완료.");
        QVERIFY(agg.execute());
    }
    QCOMPARE(reads, 1);
    // Row 04 keeps its name, because the unticked box's statements were not sent.
    QVERIFY(m_shell->scalar("select styname from sitetype where member_mid = 'QVDEMO' "
                            "and stycode = '04'") != std::string("바뀌면 안됨"));
    // Without data the run is refused before anything else.
    agg.setHasData([] { return false; });
    {
        PromptScript prompts;
        prompts.expectMessage("자료를 선택후 작업을 진행하세요.");
        QVERIFY(!agg.execute());
    }
    QCOMPARE(reads, 1);
    m_shell->logout();
}

#include "tst_workwindow.moc"
