// The labour execution basis of a site driven offscreen against a real tenant server over a
// copy of the demo member: the rows it makes per account and per team, the grey rows of teams
// that left the site, the clean-up as one transaction (and refused as a whole where it reaches a
// closed month), the aggregation agreeing with the overall execution it reads, and the users who
// may only look or who are bound to their site.
#include "AggregationPanel.h"
#include "LabourWindows.h"
#include "ModuleShell.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "TfrmGmNoimExe.h"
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
using qx::modules::TfrmGmNoimExe;
using qx::test::ModuleShell;

namespace {

// Site code for the site selector and, as kSiteSql, quoted straight into SQL text; both must name
// the same site, or the database checks read a different site than the window shows.
const QString kSite = QStringLiteral("S25101");
const std::string kSiteSql = "'S25101'";

} // namespace

// The slots run in declaration order against one shared ModuleShell. Updates a case makes to team
// codes and amounts stay behind, so later cases take their expected values from queries rather
// than fixed numbers.
class TestGmNoimExe : public QObject
{
    Q_OBJECT

private slots:
    // Builds the shell for the gmnoimexe module once and registers the labour windows so that
    // openFromMenu can create TfrmGmNoimExe by class name.
    void initTestCase();
    void cleanup();

    void rowsOncePerAccountAndTeam();
    void greyRowsAreClearedInOneRequest();
    void cleanUpReachingAClosedMonthChangesNothing();
    void aggregationAgreesWithTheOverallExecution();
    void nothingTickedOnlyReads();
    void viewOnlyUserChangesNothing();
    void siteUserGetsTheOwnSite();

    void titlesAndFiguresAreShownWhole();
    void keysNeverAddOrRemoveLines();

private:
    // Defaults to PARKJS with the site chosen; LEESH is opened with chooseSite false so the window
    // keeps the site it picks for that user.
    TfrmGmNoimExe *open(const QString &user = QStringLiteral("PARKJS"), bool chooseSite = true);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    std::string fingerprint()
    {
        // Hashes every row of both tables, each cast to text and sorted, so any insert, delete or
        // changed column alters the value. A refused or declined action is proven harmless by an
        // unchanged fingerprint.
        return scalar("select md5(concat((select string_agg(t::text, ';' order by t::text) "
                      "from gmnoimexe t), (select string_agg(t::text, ';' order by t::text) "
                      "from gmnoimdem t)))");
    }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmNoimExe::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmnoimexe");
    modules::registerLabourWindows(qx::WindowRegistry::instance());
}

void TestGmNoimExe::cleanup()
{
    // Logging out first lets the next case's open() log in as its own user. Only rows the cases
    // insert are removed: the CHOIMJ menu limit and the X9-coded basis and cover-sheet rows.
    m_shell->logout();
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmNoimExe'");
    m_shell->exec("delete from gmnoimexe where neccode like 'X9%'");
    m_shell->exec("delete from gmnoimdem where ndccode like 'X9%'");
}

TfrmGmNoimExe *TestGmNoimExe::open(const QString &user, bool chooseSite)
{
    m_shell->login(user);
    // qobject_cast yields null if the menu opens some other window, and every caller checks that
    // with QVERIFY(w).
    auto *w = qobject_cast<TfrmGmNoimExe *>(m_shell->openFromMenu(QStringLiteral("TfrmGmNoimExe")));
    if (w && chooseSite)
        w->site->setSite(kSite, QStringLiteral("현장"));
    return w;
}

void TestGmNoimExe::rowsOncePerAccountAndTeam()
{
    // With the site's basis emptied first, every row counted below is made by opening the window,
    // so equal counts also show that no row was made twice.
    m_shell->exec("delete from gmnoimexe where nescode = " + kSiteSql);
    TfrmGmNoimExe *w = open();
    QVERIFY(w);
    QVERIFY(w->cdsGmNoimExe->isActive());
    // Expected '#' rows: one per account of gmitemncb whose group in gmitemnca has incagubn '0',
    // leaving out accounts with incbgubn1 '00'.
    const std::string accounts = scalar(
        "select count(*) from gmitemncb b join gmitemnca a on a.member_mid = b.member_mid and "
        "a.incacode = b.incacode where a.incagubn = '0' and coalesce(b.incbgubn1, '') <> '00'");
    // Expected team rows: each distinct pair of a '00' account and a non-empty team code on the
    // site's subcontracts. A team on several subcontracts counts once for each account because of
    // distinct.
    const std::string pairs = scalar(
        "select count(*) from (select distinct d.incbcode, g.gslsucodeup from gmsubconst g, "
        "gmitemncb d where g.gsscode = " + kSiteSql + " and coalesce(g.gslsucodeup, '') <> '' "
        "and d.incbgubn1 = '00') p");
    const std::string where = " from gmnoimexe where nescode = " + kSiteSql;
    QCOMPARE(scalar("select count(*)" + where + " and neccode = '#'"), accounts);
    QCOMPARE(scalar("select count(*)" + where + " and neccode <> '#'"), pairs);
    // The record set holds both kinds and nothing more, so its size is their sum.
    QCOMPARE(w->cdsGmNoimExe->recordCount(), std::stoi(accounts) + std::stoi(pairs));

    // Reading again makes nothing twice; a team new on the site adds its rows.
    m_shell->exec("update gmsubconst set gslsucodeup = 'T009', gssunameup = '새팀' where "
                  "gsscode = " + kSiteSql + " and gssucode = (select min(gssucode) from "
                  "gmsubconst where gsscode = " + kSiteSql + ")");
    // Switching to another site and back makes the window read the site again, which is when it
    // adds rows for team T009. The '#' count checked afterwards shows the second read added no
    // account rows.
    w->site->setSite(QStringLiteral("S26001"), QStringLiteral("현장"));
    w->site->setSite(kSite, QStringLiteral("현장"));
    QVERIFY(w->cdsGmNoimExe->locate(QStringLiteral("neccode"), QStringLiteral("T009")));
    QCOMPARE(w->cdsGmNoimExe->fieldByName("name1").asString(), QStringLiteral("새팀"));
    QCOMPARE(scalar("select count(*)" + where + " and neccode = '#'"), accounts);
}

void TestGmNoimExe::greyRowsAreClearedInOneRequest()
{
    // X901 left the site and holds nothing on the cover sheet of two open months; X902 left
    // too but was claimed in November: its basis row goes, its claim stays.
    m_shell->exec("insert into gmnoimexe (member_mid, nescode, nebcode, neccode, neekumk, neakumk) "
                  "values ('QVDEMO', " + kSiteSql + ", 'A00100', 'X901', 5, 6), "
                  "('QVDEMO', " + kSiteSql + ", 'A00100', 'X902', 7, 8)");
    // X901 has only zero amounts, in October and November; X902 has 300 in November. The clean-up
    // should drop both basis rows but keep only the 300 line.
    m_shell->exec("insert into gmnoimdem (member_mid, ndscode, nddate, ndbcode, ndccode, ndkumk) "
                  "values ('QVDEMO', " + kSiteSql + ", '20261001', 'A00100', 'X901', 0), "
                  "('QVDEMO', " + kSiteSql + ", '20261101', 'A00100', 'X901', 0), "
                  "('QVDEMO', " + kSiteSql + ", '20261101', 'A00100', 'X902', 300)");
    TfrmGmNoimExe *w = open();
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmNoimExe;
    int grey = 0;
    // Grey rows are counted by the window's own isGrey and compared with the SQL count of team
    // rows whose team is not on any of the site's subcontracts.
    for (int r = 0; r < rs->recordCount(); ++r)
        grey += TfrmGmNoimExe::isGrey(rs->record(r)) ? 1 : 0;
    // The two rows above, and any team an earlier case took off the site.
    QCOMPARE(std::to_string(grey),
             scalar("select count(*) from gmnoimexe where nescode = " + kSiteSql +
                    " and neccode <> '#' and neccode not in (select gslsucodeup from gmsubconst "
                    "where gsscode = " + kSiteSql + " and coalesce(gslsucodeup, '') <> '')"));
    QVERIFY(grey >= 2);
    QVERIFY(rs->locate(QStringLiteral("neccode"), QStringLiteral("X901")));
    // A grey row's amount cell is painted with the palette's button colour, checked here on the
    // neekumk column of X901.
    const GridCellStyle style =
        w->dgrdGmNoimExe->cellStyle(rs->currentRow(), w->dgrdGmNoimExe->modelColumnOf("neekumk"));
    QCOMPARE(style.background, QApplication::palette().color(QPalette::Button));

    // No keeps everything.
    const std::string before = fingerprint();
    {
        // Each click runs inside its own PromptScript block, which scripts the answer to the
        // clean-up question; here No must leave the fingerprint as it was.
        PromptScript prompts;
        prompts.expectMessage(TfrmGmNoimExe::kCleanQuestion, Prompter::No,
                              TfrmGmNoimExe::kCleanCaption);
        w->btnClean->click();
    }
    QCOMPARE(fingerprint(), before);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmNoimExe::kCleanQuestion, Prompter::Yes,
                              TfrmGmNoimExe::kCleanCaption);
        // After Yes the window reports completion with kDone, so that message is scripted as well.
        prompts.expectMessage(TfrmGmNoimExe::kDone);
        w->btnClean->click();
    }
    QCOMPARE(scalar("select count(*) from gmnoimexe where neccode like 'X9%'"), std::string("0"));
    // X901's zero lines are gone and X902's 300 line remains, so the result string is exactly
    // "X902:300".
    QCOMPARE(scalar("select string_agg(ndccode || ':' || ndkumk, ',') from gmnoimdem "
                    "where ndccode like 'X9%'"),
             std::string("X902:300"));
    // The record set was read again after the clean-up, so the removed row no longer appears in
    // the window.
    QVERIFY(!rs->locate(QStringLiteral("neccode"), QStringLiteral("X901")));
    // Rows of current teams keep their amounts.
    QCOMPARE(scalar("select count(*) from gmnoimexe where nescode = " + kSiteSql +
                    " and neccode <> '#'"),
             scalar("select count(*) from (select distinct d.incbcode, g.gslsucodeup from "
                    "gmsubconst g, gmitemncb d where g.gsscode = " + kSiteSql +
                    " and coalesce(g.gslsucodeup, '') <> '' and d.incbgubn1 = '00') p"));
}

// March is closed for the site user LEESH, so removing the March zero line of X903 is refused.
// Because the refusal covers the whole request, the open November zero line and the basis row stay
// as well.
void TestGmNoimExe::cleanUpReachingAClosedMonthChangesNothing()
{
    // A zero line of the team in March, which is closed: the whole clean-up is refused.
    m_shell->exec("insert into gmnoimexe (member_mid, nescode, nebcode, neccode, neekumk, neakumk) "
                  "values ('QVDEMO', " + kSiteSql + ", 'A00100', 'X903', 5, 6)");
    m_shell->exec("insert into gmnoimdem (member_mid, ndscode, nddate, ndbcode, ndccode, ndkumk) "
                  "values ('QVDEMO', " + kSiteSql + ", '20260301', 'A00100', 'X903', 0), "
                  "('QVDEMO', " + kSiteSql + ", '20261101', 'A00100', 'X903', 0)");
    // The site user may not change a closed month (head office may).
    TfrmGmNoimExe *w = open(QStringLiteral("LEESH"), false);
    QVERIFY(w);
    const std::string before = fingerprint();
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmNoimExe::kCleanQuestion, Prompter::Yes,
                              TfrmGmNoimExe::kCleanCaption);
        // An empty message text means the refusal is matched only by its caption and OK answer,
        // not by its wording.
        prompts.expectMessage(QString(), Prompter::Ok, TfrmGmNoimExe::kCleanCaption); // refusal
        w->btnClean->click();
    }
    QCOMPARE(fingerprint(), before);
    QCOMPARE(scalar("select neekumk from gmnoimexe where neccode = 'X903'"), std::string("5"));
}

void TestGmNoimExe::aggregationAgreesWithTheOverallExecution()
{
    // Setting every amount to 1 first means a row the aggregation skipped would still read 1/1 and
    // break the comparisons below.
    m_shell->exec("update gmnoimexe set neekumk = 1, neakumk = 1 where nescode = " + kSiteSql);
    TfrmGmNoimExe *w = open();
    QVERIFY(w);
    // btnAgr shows the aggregation panel; all three parts are ticked before the run.
    w->btnAgr->click();
    QVERIFY(w->aggregation->isVisible());
    QCOMPARE(w->aggregation->lblTitle->text(), QStringLiteral("기성현황보고 집계작업"));
    w->cbPartial->setChecked(true);
    w->cbClaim->setChecked(true);
    w->cbAdvance->setChecked(true);
    {
        // The panel shows the question; its OK button is the answer (no second question).
        QVERIFY(w->aggregation->lblQuestion->isVisible());
        PromptScript prompts;
        prompts.expectMessage(TfrmGmNoimExe::kDone);
        w->aggregation->btnRun->click();
    }
    QVERIFY(w->aggregation->isVisible()); // the panel stays open

    // Each team's rows hold the sums of its lines of the overall execution.
    const std::string teams = scalar(
        "select string_agg(t, ',' order by t) from (select s.gslsucodeup || ':' || "
        "coalesce(sum(d.dekumk), 0) || '/' || coalesce(sum(d.debkumk), 0) t "
        "from gmdemexe d join gmsubconstup m on m.member_mid = d.member_mid and m.gsuscode = "
        "d.descode and m.gsusucode = d.desucode1 and m.gsugubn = '1' join gmsubconst s on "
        "s.member_mid = m.member_mid and s.gsscode = m.gsuscode and s.gslsucode = m.gsusucode "
        "and s.gssucode = d.desucode2 where d.descode = " + kSiteSql +
        " and coalesce(s.gslsucodeup, '') <> '' group by s.gslsucodeup) a");
    // Collects the distinct amount pairs of the '00' account rows of the site's teams. The string
    // matches teams only if every such row of a team holds the same pair; one differing row adds
    // an extra entry.
    const std::string basis = scalar(
        "select string_agg(distinct neccode || ':' || neekumk || '/' || neakumk, ',') "
        "from gmnoimexe e join gmitemncb b on b.member_mid = e.member_mid and b.incbcode = "
        "e.nebcode where e.nescode = " + kSiteSql + " and b.incbgubn1 = '00' and e.neccode in "
        "(select gslsucodeup from gmsubconst where gsscode = " + kSiteSql + ")");
    QCOMPARE(basis, teams);
    // An indirect-cost account's own row holds the lines of the work types it is charged to.
    QCOMPARE(scalar("select neekumk || '/' || neakumk from gmnoimexe where nescode = " + kSiteSql +
                    " and nebcode = 'A00200' and neccode = '#'"),
             scalar("select coalesce(sum(dekumk), 0) || '/' || coalesce(sum(debkumk), 0) from "
                    "gmdemexe where descode = " + kSiteSql + " and desucode1 in (select gsusucode "
                    "from gmsubconstup where gsuscode = " + kSiteSql + " and gsugubn = '1' and "
                    "gsucbcode = 'A00200')"));
    // Every advance-fund account holds the one site total.
    const std::string advance = scalar(
        "select coalesce(sum(d.dekumk), 0) || '/' || coalesce(sum(d.debkumk), 0) from gmdemexe d "
        "where d.descode = " + kSiteSql + " and d.desucode1 in (select gsusucode from "
        "gmsubconstup where gsuscode = " + kSiteSql + " and gsugubn = '1' and "
        "coalesce(gsupcode, '') <> '')");
    // Lists the distinct amount pairs of the '08' account rows, which must come down to the single
    // site total computed above.
    QCOMPARE(scalar("select string_agg(distinct neekumk || '/' || neakumk, ',') from gmnoimexe e "
                    "join gmitemncb b on b.member_mid = e.member_mid and b.incbcode = e.nebcode "
                    "where e.nescode = " + kSiteSql + " and b.incbgubn1 = '08'"),
             advance);
    // The window shows what was written, and its totals are the basis's.
    QCOMPARE(w->aggsumee->text().remove(u','),
             QString::fromStdString(scalar("select sum(neekumk) from gmnoimexe where nescode = " +
                                           kSiteSql)));
    QCOMPARE(w->aggsumea->text().remove(u','),
             QString::fromStdString(scalar("select sum(neakumk) from gmnoimexe where nescode = " +
                                           kSiteSql)));
}

void TestGmNoimExe::nothingTickedOnlyReads()
{
    // The window is opened and loaded before nebigo is changed in the database, so the remark can
    // only appear in the grid if the run reads the data again.
    TfrmGmNoimExe *w = open();
    QVERIFY(w);
    const std::string before = fingerprint();
    m_shell->exec("update gmnoimexe set nebigo = '밖에서' where nescode = " + kSiteSql +
                  " and neccode = '#'");
    w->btnAgr->click();
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmNoimExe::kDone);
        // With no part ticked, the run still ends with the kDone message.
        w->aggregation->btnRun->click();
    }
    // The grid was read again: the remark written behind the window's back is there.
    QVERIFY(w->cdsGmNoimExe->locate(QStringLiteral("neccode"), QStringLiteral("#")));
    QCOMPARE(w->cdsGmNoimExe->fieldByName("nebigo").asString(), QStringLiteral("밖에서"));
    // Cancel hides the panel, unlike a run, which leaves it open.
    w->aggregation->btnCancel->click();
    QVERIFY(!w->aggregation->isVisible());
}

void TestGmNoimExe::viewOnlyUserChangesNothing()
{
    // An mnlimit of '1' for CHOIMJ on GmNoimExe gives read-only rights; cleanup deletes this row
    // again.
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmNoimExe', '1')");
    TfrmGmNoimExe *w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    QVERIFY(w->cdsGmNoimExe->isActive());
    QVERIFY(w->dgrdGmNoimExe->isReadOnly());
    // A read-only user can still load and browse the data, but both actions that write are
    // disabled.
    QVERIFY(!w->btnAgr->isEnabled());
    QVERIFY(!w->btnClean->isEnabled());
}

void TestGmNoimExe::siteUserGetsTheOwnSite()
{
    // LEESH is bound to kSite: the window selects it without being told, and the site button is
    // disabled.
    TfrmGmNoimExe *w = open(QStringLiteral("LEESH"), false);
    QVERIFY(w);
    QCOMPARE(w->site->siteCode(), kSite);
    QVERIFY(!w->site->sbSite->isEnabled());
    QVERIFY(w->cdsGmNoimExe->isActive());
    data::RecordSet *rs = w->cdsGmNoimExe;
    QVERIFY(rs->locate(QStringLiteral("neccode"), QStringLiteral("#")));
    // Post writes the edited '#' row straight to the database. A count of exactly one shows that
    // only that row took the new value.
    rs->edit();
    rs->fieldByName("neekumk").setAsString("123456");
    rs->post();
    QCOMPARE(scalar("select count(*) from gmnoimexe where nescode = " + kSiteSql +
                    " and neekumk = 123456"),
             std::string("1"));
}

void TestGmNoimExe::titlesAndFiguresAreShownWhole()
{
    TfrmGmNoimExe *w = open();
    QVERIFY(w);
    RecordSetGrid *grid = w->dgrdGmNoimExe;
    const QFontMetrics titles(grid->horizontalHeader()->font());
    const QFontMetrics cells(grid->font());
    // Every visible column must be wider than its title and at least 4 pixels wider than each
    // cell's text; QVERIFY2 names the text that does not fit.
    for (int column : grid->visibleColumnsInScreenOrder()) {
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(titles.horizontalAdvance(title) < grid->columnWidth(column), qPrintable(title));
        for (int r = 0; r < w->cdsGmNoimExe->recordCount(); ++r) {
            const QString text = grid->model()->index(r, column).data().toString();
            QVERIFY2(cells.horizontalAdvance(text) + 4 <= grid->columnWidth(column),
                     qPrintable(text));
        }
    }
    // The total fields get their final widths only after pending layout events run, so widths are
    // read after this.
    QCoreApplication::processEvents(); // the layout of the totals settles
    for (QLineEdit *total : {w->aggsumee, w->aggsumea})
        QVERIFY2(total->fontMetrics().horizontalAdvance(total->text()) < total->width(),
                 qPrintable(total->text()));
    // When QX_WINDOW_PNG is set, a screenshot of the window is saved to that path for manual
    // inspection.
    if (!qEnvironmentVariableIsEmpty("QX_WINDOW_PNG"))
        w->grab().save(qEnvironmentVariable("QX_WINDOW_PNG"));
}

void TestGmNoimExe::keysNeverAddOrRemoveLines()
{
    TfrmGmNoimExe *w = open();
    QVERIFY(w);
    RecordSetGrid *grid = w->dgrdGmNoimExe;
    data::RecordSet *rs = w->cdsGmNoimExe;
    const int rows = rs->recordCount();
    QVERIFY(rows > 0);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, grid->visibleColumnsInScreenOrder().first()));
    {
        // The block scripts no messages, so a prompt raised by either key would not get a scripted
        // answer.
        PromptScript prompts; // neither key asks anything: the lines are the window's
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    // Insert and Ctrl+Delete leave the record count unchanged and leave no insert or edit open,
    // since the state stays Browse.
    QCOMPARE(rs->recordCount(), rows);
    QCOMPARE(rs->state(), data::RecordSet::State::Browse);
}

// QTEST_MAIN provides main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestGmNoimExe)
#include "tst_gmnoimexe.moc"
