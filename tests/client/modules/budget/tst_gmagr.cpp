// The contract sheet of a site driven offscreen against a real tenant server over a copy of the
// demo member: the lines it makes from the item catalogue and the ones it removes, the subtotal
// per representative item that follows a posted line and refuses editing, the ratio column, the
// aggregation agreeing with the ledgers it reads, and the users who may only look or who are
// bound to their site.
#include "AggregationPanel.h"
#include "BudgetWindows.h"
#include "ModuleShell.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "TfrmGmAgr.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::AggregationPanel;
using qx::modules::TfrmGmAgr;
using qx::test::ModuleShell;

namespace {

// kSite is the site every test picks by default, and kSiteSql is the same code quoted for splicing
// into SQL text, so the two must always change together.
const QString kSite = QStringLiteral("S25101");
const std::string kSiteSql = "'S25101'";

} // namespace

// Each private slot runs as a Qt test against the one ModuleShell created in initTestCase, and
// cleanup runs after every slot, so each test begins logged out and logs in again through open.
class TestGmAgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void linesFollowTheCatalogue();
    void subtotalFollowsThePostedLineAndRefusesEditing();
    void ratioText_data();
    void ratioText();
    void aggregationAgreesWithTheLedgers();
    void aggregationLeavesASiteWithoutBasisAlone();
    void viewOnlyUserChangesNothing();
    void siteUserIsKeptOut();

    void titlesAndFiguresAreShownWhole();
    void keysNeverAddOrRemoveLines();

private:
    // Logs in as the given user, opens the window through its menu entry and, unless chooseSite is
    // false, selects kSite; a null return means the menu gave no TfrmGmAgr, and every caller stops
    // on it with QVERIFY.
    TfrmGmAgr *open(const QString &user = QStringLiteral("PARKJS"), bool chooseSite = true);
    // Returns the single value of the query as text, so every comparison below is between strings,
    // e.g. a count of zero is "0" and a sum is its plain digits.
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

// The budget windows are registered once here so that openFromMenu can build TfrmGmAgr from its
// class name in every test.
void TestGmAgr::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmagr");
    modules::registerBudgetWindows(qx::WindowRegistry::instance());
}

void TestGmAgr::cleanup()
{
    m_shell->logout();
    // Removes the view-only limit that viewOnlyUserChangesNothing inserts for CHOIMJ, so it cannot
    // leak into a later login; after the other tests it deletes nothing.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmAgr'");
}

TfrmGmAgr *TestGmAgr::open(const QString &user, bool chooseSite)
{
    m_shell->login(user);
    auto *w = qobject_cast<TfrmGmAgr *>(m_shell->openFromMenu(QStringLiteral("TfrmGmAgr")));
    // A test that passes false picks its own site, as aggregationLeavesASiteWithoutBasisAlone does
    // with S26001.
    if (w && chooseSite)
        w->site->setSite(kSite, QStringLiteral("현장"));
    return w;
}

void TestGmAgr::linesFollowTheCatalogue()
{
    // One line gone, one line of an item no longer in the catalogue, one amount typed.
    m_shell->exec("delete from gmconexed where cdscode = " + kSiteSql + " and cdiscode = '102'");
    // This orphan line, for item 999, must be gone once the window has read the site.
    m_shell->exec("insert into gmconexed (cdmid, cdscode, cdsucode, cdno, cdiscode, cdconkumk) "
                  "values ('QVDEMO', " + kSiteSql + ", '##########', '0', '999', 5)");
    m_shell->exec("update gmconexed set cdconkumk = 777 where cdscode = " + kSiteSql +
                  " and cdiscode = '101'");
    TfrmGmAgr *w = open();
    QVERIFY(w);
    QVERIFY(w->cdstGmAgr->isActive());
    const std::string where = " from gmconexed where cdscode = " + kSiteSql;
    const std::string items = scalar("select count(*) from gmitems where ismid = 'QVDEMO'");
    QCOMPARE(scalar("select count(*)" + where), items);
    QCOMPARE(scalar("select count(*)" + where + " and cdiscode = '999'"), std::string("0"));
    // coalesce turns a null amount into the word null, so the line made again for 102 reads
    // "null/##########/0": no amount and the fixed sub-code and number.
    QCOMPARE(scalar("select coalesce(cdconkumk::text, 'null') || '/' || cdsucode || '/' || cdno" +
                    where + " and cdiscode = '102'"),
             std::string("null/##########/0"));
    // The 777 typed earlier survives, so completion keeps existing lines as they are and adds only
    // missing ones.
    QCOMPARE(scalar("select cdconkumk" + where + " and cdiscode = '101'"), std::string("777"));

    // Reading again makes nothing twice; each representative item closes with its subtotal.
    w->site->setSite(QStringLiteral("S26001"), QStringLiteral("현장"));
    w->site->setSite(kSite, QStringLiteral("현장"));
    QCOMPARE(scalar("select count(*)" + where), items);
    const int groups = std::stoi(scalar("select count(distinct ircode) from gmitems"));
    // The dataset holds the item lines plus one subtotal row for each distinct ircode, e.g. 12
    // items in 4 groups give 16 rows.
    QCOMPARE(w->cdstGmAgr->recordCount(), std::stoi(items) + groups);
    data::RecordSet *rs = w->cdstGmAgr;
    QString previousGroup;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record row = rs->record(r);
        const QString group = row.fieldByName("ircode").asString();
        // Wherever the group changes, the row just before must be a subtotal; the last group has
        // no following change, so the final row is checked separately below.
        if (!previousGroup.isEmpty() && group != previousGroup)
            QCOMPARE(rs->record(r - 1).fieldByName("cdiscode").asString(),
                     TfrmGmAgr::kSubtotalCode);
        previousGroup = group;
    }
    QCOMPARE(rs->record(rs->recordCount() - 1).fieldByName("isname").asString(),
             QStringLiteral("소계"));
}

void TestGmAgr::subtotalFollowsThePostedLineAndRefusesEditing()
{
    TfrmGmAgr *w = open();
    QVERIFY(w);
    data::RecordSet *rs = w->cdstGmAgr;
    QVERIFY(rs->locate(QStringLiteral("cdiscode"), QStringLiteral("102")));
    rs->edit();
    rs->fieldByName("cdconkumk").setAsString("1000");
    rs->fieldByName("cdexekumk").setAsString("915");
    // hasChanges being false right after post shows the line went to the server at once; the
    // cursor stays on 102, and 915 of 1000 gives 91.5%.
    rs->post();
    QVERIFY(!rs->hasChanges());
    QCOMPARE(rs->fieldByName("cdiscode").asString(), QStringLiteral("102"));
    QCOMPARE(rs->fieldByName("calcperstr").asString(), QStringLiteral("91.5%"));
    QCOMPARE(scalar("select cdconkumk || '/' || cdexekumk from gmconexed where cdscode = " +
                    kSiteSql + " and cdiscode = '102'"),
             std::string("1000/915"));

    // The subtotal of item group "10" follows at once, shown and not sent.
    const std::string sums = scalar(
        "select sum(cdconkumk) || '/' || sum(cdexekumk) from gmconexed d join gmitems s on "
        "s.ismid = d.cdmid and s.iscode = d.cdiscode where d.cdscode = " + kSiteSql +
        " and s.ircode = '10'");
    // Two fields separated by ';' are located with a list of values in the same order, here group
    // "10" and the subtotal code.
    QVERIFY(rs->locate(QStringLiteral("ircode;cdiscode"),
                       QVariantList{QStringLiteral("10"), TfrmGmAgr::kSubtotalCode}));
    // The subtotal row must equal the SQL sums over the group's saved lines, compared as plain
    // decimal text.
    QCOMPARE(rs->fieldByName("cdconkumk").asDecimal().toPlainString() + "/" +
                 rs->fieldByName("cdexekumk").asDecimal().toPlainString(),
             QString::fromStdString(sums));
    // Recomputing the subtotal leaves nothing pending, so the subtotal row is never posted.
    QVERIFY(!rs->hasChanges());
    // The totals count the items only.
    QCOMPARE(w->aggcdconkumko->text().remove(u','),
             QString::fromStdString(scalar("select sum(cdconkumk) from gmconexed where cdscode = " +
                                           kSiteSql)));
    QCOMPARE(w->aggcdexekumko->text().remove(u','),
             QString::fromStdString(scalar("select sum(cdexekumk) from gmconexed where cdscode = " +
                                           kSiteSql)));

    // A key on the subtotal is refused with the message.
    const int row = rs->currentRow();
    // Puts the current cell on the subtotal's contract amount; modelColumnOf maps the field to its
    // model column.
    w->dgrdGmAgr->setCurrentIndex(
        w->dgrdGmAgr->model()->index(row, w->dgrdGmAgr->modelColumnOf("cdconkumk")));
    w->dgrdGmAgr->setFocus();
    {
        // Within this block the refusal message is scripted as the prompt expected when 5 is typed
        // on the subtotal.
        PromptScript prompts;
        prompts.expectMessage(TfrmGmAgr::kSubtotalRefused);
        QTest::keyClick(w->dgrdGmAgr, Qt::Key_5);
    }
    // The key opened no editor and left the dataset browsing, so nothing on the subtotal can
    // change.
    QVERIFY(!w->dgrdGmAgr->isEditingCell());
    QCOMPARE(rs->state(), data::RecordSet::State::Browse);
}

void TestGmAgr::ratioText_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("execution");
    QTest::addColumn<QString>("text");
    QTest::addRow("one decimal") << "1000" << "915" << "91.5%";
    // 2 of 3 is 66.66…, cut to 66.6 rather than rounded to 66.7; an exact ratio drops the decimal
    // (100%), a zero contract gives empty text, and execution above contract gives more than 100%
    // (1000 of 800 is 125%).
    QTest::addRow("cut, not rounded") << "3" << "2" << "66.6%";
    QTest::addRow("whole") << "1000" << "1000" << "100%";
    QTest::addRow("no contract") << "0" << "500" << "";
    QTest::addRow("over") << "800" << "1000" << "125%";
}

void TestGmAgr::ratioText()
{
    QFETCH(QString, contract);
    QFETCH(QString, execution);
    QFETCH(QString, text);
    QCOMPARE(TfrmGmAgr::ratioText(*Decimal::fromString(contract), *Decimal::fromString(execution)),
             text);
}

void TestGmAgr::aggregationAgreesWithTheLedgers()
{
    m_shell->exec("update gmconexed set cdconkumk = 1, cdexekumk = 1 where cdscode = " + kSiteSql);
    TfrmGmAgr *w = open();
    QVERIFY(w);
    QVERIFY(!w->cbMaterial->isEnabled()); // nothing to pull for the materials
    w->btnAgr->click();
    QVERIFY(w->aggregation->isVisible());
    {
        PromptScript prompts;
        // With no box ticked, Run gives only this message and asks no question.
        prompts.expectMessage(AggregationPanel::kNothingTicked);
        w->aggregation->btnRun->click();
    }
    w->cbLabour->setChecked(true);
    w->cbEquipment->setChecked(true);
    w->cbOutsourcing->setChecked(true);
    {
        PromptScript prompts;
        // The question is answered Yes, then the completion message follows.
        prompts.expectMessage(AggregationPanel::kQuestion, Prompter::Yes, AggregationPanel::kCaption);
        prompts.expectMessage(TfrmGmAgr::kDone);
        w->aggregation->btnRun->click();
    }
    const auto line = [this](const char *item) {
        return scalar("select cdconkumk || '/' || cdexekumk from gmconexed where cdscode = " +
                      kSiteSql + " and cdiscode = '" + item + "'");
    };
    // The labour line's contract comes from the site's sakumk (0 when null) and its execution from
    // the sum of gmnoimexe.neekumk.
    const std::string labour =
        scalar("select coalesce(sakumk, 0) from sitenote where scode = " + kSiteSql) + "/" +
        scalar("select sum(neekumk) from gmnoimexe where nescode = " + kSiteSql);
    QCOMPARE(line("201"), labour);
    QCOMPARE(line("301"), scalar("select sum(jakumk) from gmjangagr where jascode = " + kSiteSql +
                                 " and jagubn = '1'") + "/1");
    QCOMPARE(line("302"), scalar("select sum(jakumk) from gmjangagr where jascode = " + kSiteSql +
                                 " and jagubn = '0'") + "/1");
    QCOMPARE(line("101"), std::string("1/1")); // no box of its own
    // The window shows what was written.
    QVERIFY(w->cdstGmAgr->locate(QStringLiteral("cdiscode"), QStringLiteral("201")));
    // The window reread the site after the run, so its labour execution matches the part after '/'
    // in the expected text.
    QCOMPARE(w->cdstGmAgr->fieldByName("cdexekumk").asDecimal().toPlainString(),
             QString::fromStdString(labour.substr(labour.find('/') + 1)));
}

void TestGmAgr::aggregationLeavesASiteWithoutBasisAlone()
{
    // With no gmnoimexe rows, S26001 has no basis for labour; its 3/4 must survive the run rather
    // than become zero.
    m_shell->exec("delete from gmnoimexe where nescode = 'S26001'");
    m_shell->exec("update gmconexed set cdconkumk = 3, cdexekumk = 4 where cdscode = 'S26001'");
    TfrmGmAgr *w = open(QStringLiteral("PARKJS"), false);
    QVERIFY(w);
    w->site->setSite(QStringLiteral("S26001"), QStringLiteral("현장"));
    w->btnAgr->click();
    w->cbLabour->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage(AggregationPanel::kQuestion, Prompter::Yes, AggregationPanel::kCaption);
        prompts.expectMessage(TfrmGmAgr::kDone);
        w->aggregation->btnRun->click();
    }
    QCOMPARE(scalar("select cdconkumk || '/' || cdexekumk from gmconexed where cdscode = "
                    "'S26001' and cdiscode = '201'"),
             std::string("3/4"));
}

void TestGmAgr::viewOnlyUserChangesNothing()
{
    // An mnlimit of '1' for CHOIMJ on GmAgr is what makes hasReadOnlyRight true below.
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmAgr', '1')");
    // An orphan line for item 998; a writing user's read would remove it.
    m_shell->exec("insert into gmconexed (cdmid, cdscode, cdsucode, cdno, cdiscode) values "
                  "('QVDEMO', " + kSiteSql + ", '##########', '0', '998')");
    TfrmGmAgr *w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    QVERIFY(w->cdstGmAgr->isActive());
    QVERIFY(w->dgrdGmAgr->isReadOnly());
    QVERIFY(!w->btnAgr->isEnabled());
    // No completion for a user who may not write: the orphan stays until someone may.
    QCOMPARE(scalar("select count(*) from gmconexed where cdscode = " + kSiteSql +
                    " and cdiscode = '998'"),
             std::string("1"));
    // The orphan is removed here because cleanup does not touch gmconexed.
    m_shell->exec("delete from gmconexed where cdiscode = '998'");
}

void TestGmAgr::siteUserIsKeptOut()
{
    // The contract sheet is head office's: its menu is hidden from a user bound to a site, and
    // the server refuses the read should the window be reached anyway; the user is told.
    const std::string before = scalar("select md5(string_agg(t::text, ';' order by t::text)) "
                                      "from gmconexed t");
    m_shell->login(QStringLiteral("LEESH"));
    TfrmGmAgr *w = nullptr;
    {
        PromptScript prompts;
        prompts.expectMessage(QString()); // "... 메뉴의 사용 권한이 없습니다."
        w = qobject_cast<TfrmGmAgr *>(m_shell->openFromMenu(QStringLiteral("TfrmGmAgr")));
    }
    QVERIFY(w);
    // The window opens pinned to kSite with the site selector disabled and its dataset never
    // opened.
    QCOMPARE(w->site->siteCode(), kSite);
    QVERIFY(!w->site->sbSite->isEnabled());
    QVERIFY(!w->cdstGmAgr->isActive());
    QCOMPARE(scalar("select md5(string_agg(t::text, ';' order by t::text)) from gmconexed t"),
             before);
}

void TestGmAgr::titlesAndFiguresAreShownWhole()
{
    TfrmGmAgr *w = open();
    QVERIFY(w);
    RecordSetGrid *grid = w->dgrdGmAgr;
    const QFontMetrics titles(grid->horizontalHeader()->font());
    const QFontMetrics cells(grid->font());
    for (int column : grid->visibleColumnsInScreenOrder()) {
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        // Titles must be strictly narrower than their column, and each cell needs a further 4
        // pixels of margin.
        QVERIFY2(titles.horizontalAdvance(title) < grid->columnWidth(column), qPrintable(title));
        for (int r = 0; r < w->cdstGmAgr->recordCount(); ++r) {
            const QString text = grid->model()->index(r, column).data().toString();
            QVERIFY2(cells.horizontalAdvance(text) + 4 <= grid->columnWidth(column),
                     qPrintable(text));
        }
    }
    QCoreApplication::processEvents(); // the layout of the totals settles
    for (QLineEdit *total : {w->aggcdconkumko, w->aggcdexekumko})
        QVERIFY2(total->fontMetrics().horizontalAdvance(total->text()) < total->width(),
                 qPrintable(total->text()));
    // Setting QX_WINDOW_PNG saves a picture of the window to that path.
    if (!qEnvironmentVariableIsEmpty("QX_WINDOW_PNG"))
        w->grab().save(qEnvironmentVariable("QX_WINDOW_PNG"));
}

void TestGmAgr::keysNeverAddOrRemoveLines()
{
    TfrmGmAgr *w = open();
    QVERIFY(w);
    RecordSetGrid *grid = w->dgrdGmAgr;
    data::RecordSet *rs = w->cdstGmAgr;
    const int rows = rs->recordCount();
    QVERIFY(rows > 0);
    grid->setFocus();
    // Puts the current cell on the first row, in the first column shown on screen, before the
    // keys.
    grid->setCurrentIndex(grid->model()->index(0, grid->visibleColumnsInScreenOrder().first()));
    {
        PromptScript prompts; // neither key asks anything: the lines are the window's
        QTest::keyClick(grid, Qt::Key_Insert);
        // Insert and Ctrl+Delete are tried, yet the row count and the Browse state must stay as
        // they were.
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(rs->recordCount(), rows);
    QCOMPARE(rs->state(), data::RecordSet::State::Browse);
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestGmAgr)
#include "tst_gmagr.moc"
