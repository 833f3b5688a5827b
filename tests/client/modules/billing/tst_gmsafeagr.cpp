// 현장별 간접비 청구현황 driven offscreen against a real tenant server over a copy of the demo
// member: a month's query gives every contract its claim row once; earlier claims and what
// remains; a claimed amount typed; a contract added (site required, no second one for a site),
// a contract with claims kept from deletion; "삭제" removing a site's contract and claims only
// after its question; the read-only right.
#include "BillingWindows.h"
#include "ChangeSetWriter.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "ReportEngine.h"
#include "ReportRegistry.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "TfrmGmSafeAgr.h"
#include "WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGmSafeAgr;
using qx::test::ModuleShell;

namespace {
// The texts of a report's elements of one name, page after page.
QStringList printed(const QString &code, const reports::ReportArguments &arguments,
                    const QString &title, const QString &element)
{
    // Builds the registered layout for the code from the given arguments and lays it out under the
    // title with a fixed print date. It then gathers the text of every item carrying the element
    // name, page by page in page order. An element that appears nowhere gives an empty list, so a
    // caller taking first() needs at least one match.
    const reports::ReportLayout layout = reports::ReportRegistry::instance().create(code, arguments);
    const reports::PageModel model =
        reports::layoutReport(layout, {title, {}, {}, QStringLiteral("20261115")});
    QStringList texts;
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(element))
            texts << item->text();
    return texts;
}
} // namespace

// Drives the real window against the server, one slot per behaviour. Every test opens a fresh
// window through open(), and cleanup() puts back the tables the tests write, so no slot sees
// another slot's data.
class TestGmSafeAgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void monthGivesEveryContractItsClaimRow();
    void earlierClaimsAndRemainder();
    void claimedAmountTyped();
    void contractChecks();
    void contractWithClaimsIsKept();
    void deleteSiteAsksAndTakesEverything();
    void readOnlyRight();

    void printsTheMonthsClaims();
private:
    // Logs in as the given user and runs the window's query for one month. It returns null when
    // the menu does not yield this window type, which every test checks before going on.
    TfrmGmSafeAgr *open(int year, int month, const QString &user = QStringLiteral("PARKJS"));
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmSafeAgr::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmsafeagr");
    modules::registerBillingWindows(qx::WindowRegistry::instance());
    // Once per run, copies the claims, contracts and menu rights into keep_ tables. cleanup()
    // restores from these copies after every test.
    for (const char *t : {"gmnmsafeagr", "gmnmsafedem", "menulimit"})
        m_shell->exec(std::string("create table keep_") + t + " as select * from " + t);
}

void TestGmSafeAgr::cleanup()
{
    // Logs out, then replaces each table's content with its snapshot. A contract added, an amount
    // typed, a site deleted or a right granted in one test is gone before the next one starts.
    m_shell->logout();
    for (const char *t : {"gmnmsafeagr", "gmnmsafedem", "menulimit"})
        m_shell->exec(std::string("delete from ") + t + "; insert into " + t +
                      " select * from keep_" + t);
}

TfrmGmSafeAgr *TestGmSafeAgr::open(int year, int month, const QString &user)
{
    m_shell->login(user);
    auto *w = qobject_cast<TfrmGmSafeAgr *>(m_shell->openFromMenu("TfrmGmSafeAgr"));
    if (!w)
        return nullptr;
    // The period has to be set before the run button: the click queries that month, and the same
    // run is what creates the month's claim rows.
    w->period->setPeriod(year, month);
    w->btnExe->click();
    return w;
}

// After the first run the month holds exactly one claim row per contract, with all three amount
// columns summing to zero. A second run must not add any. With N contracts, the month still has N
// rows after both runs, and both record sets show N.
void TestGmSafeAgr::monthGivesEveryContractItsClaimRow()
{
    TfrmGmSafeAgr *w = open(2027, 2);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmGmSafeAgr::kCaption);
    // scalar returns text, so the counts compare as strings and are turned into ints only for
    // recordCount.
    const std::string contracts = scalar("select count(*) from gmnmsafeagr");
    const std::string rows = "select count(*) from gmnmsafedem where nsddate = '20270201'";
    QCOMPARE(scalar(rows), contracts);
    QCOMPARE(scalar("select sum(nsdkumk1 + nsdkumk5 + nsdkumk6) from gmnmsafedem where "
                    "nsddate = '20270201'"),
             std::string("0"));
    w->btnExe->click();
    QCOMPARE(scalar(rows), contracts);
    QCOMPARE(w->cdstGMnmsafedem->recordCount(), std::stoi(contracts));
    QCOMPARE(w->cdstGmnmsafeagr->recordCount(), std::stoi(contracts));
}

// For S25101 in October 2026, prekumk2 must equal nsdkumk2 summed over the months before October,
// and nsdkumk2 must equal October's own row. jan1 must be the contract's nsakumk1 less nsdkumk1
// summed up to and including October. For example, a contract of 1000 with claims of 300 and 200
// leaves 500.
void TestGmSafeAgr::earlierClaimsAndRemainder()
{
    TfrmGmSafeAgr *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdstGMnmsafedem;
    QVERIFY(rs->locate("nsdscode", "S25101"));
    // Shared tail of the claim queries; each query completes it with its own date comparison.
    const std::string claims = " from gmnmsafedem where nsdscode = 'S25101' and nsddate ";
    QCOMPARE(rs->fieldByName("prekumk2").asDecimal().toPlainString(),
             QString::fromStdString(scalar("select sum(nsdkumk2)" + claims + "< '20261001'")));
    QCOMPARE(rs->fieldByName("nsdkumk2").asDecimal().toPlainString(),
             QString::fromStdString(scalar("select nsdkumk2" + claims + "= '20261001'")));
    // The remainder is the contract less every claim up to and including the month.
    QCOMPARE(rs->fieldByName("jan1").asDecimal().toPlainString(),
             QString::fromStdString(scalar(
                 "select (select nsakumk1 from gmnmsafeagr where nsascode = 'S25101') - "
                 "sum(nsdkumk1)" + claims + "<= '20261001'")));
    // The bottom totals: every line's figures.
    QCOMPARE(w->totals.value("tot4_5")->text(), FormatMask(rs->sum("jan5"), u"###,###,###,###"));
}

// An amount typed into the grid's record set is written at once by postPending. Afterwards nothing
// is left pending, and the server row for S26001 in October reads 777000.
void TestGmSafeAgr::claimedAmountTyped()
{
    TfrmGmSafeAgr *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdstGMnmsafedem;
    QVERIFY(rs->locate("nsdscode", "S26001"));
    rs->edit();
    rs->fieldByName("nsdkumk4").setAsString("777000");
    QVERIFY(w->dgrdDem->postPending());
    QVERIFY(!rs->hasChanges());
    QCOMPARE(scalar("select nsdkumk4 from gmnmsafedem where nsdscode = 'S26001' and nsddate = "
                    "'20261001'"),
             std::string("777000"));
}

// S26003's claims and contract are removed first, so adding a contract for it below is not a
// duplicate.
void TestGmSafeAgr::contractChecks()
{
    m_shell->exec("delete from gmnmsafedem where nsdscode = 'S26003'");
    m_shell->exec("delete from gmnmsafeagr where nsascode = 'S26003'");
    TfrmGmSafeAgr *w = open(2026, 10);
    QVERIFY(w);
    w->tabs->setCurrentIndex(1);
    RecordSet *rs = w->cdstGmnmsafeagr;
    rs->append();
    // The member is set but there is no site yet, so the post is refused with the choose-site
    // message and the row is not saved.
    rs->fieldByName("member_mid").setAsString("QVDEMO");
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmSafeAgr::kChooseSite);
        QVERIFY(!w->dgrdAgr->postPending());
    }
    // S25101 already has a contract, so the same row is now refused as a duplicate under its own
    // caption.
    rs->fieldByName("nsascode").setAsString("S25101");
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmSafeAgr::kDuplicate, Prompter::Ok,
                              TfrmGmSafeAgr::kDuplicateCaption);
        QVERIFY(!w->dgrdAgr->postPending());
    }
    // A site without a contract passes. nsakumk2 is never typed and is read back as 0, giving
    // 5000000/0.
    rs->fieldByName("nsascode").setAsString("S26003");
    rs->fieldByName("nsakumk1").setAsString("5000000");
    QVERIFY(w->dgrdAgr->postPending());
    QCOMPARE(scalar("select nsakumk1 || '/' || nsakumk2 from gmnmsafeagr where nsascode = "
                    "'S26003'"),
             std::string("5000000/0"));
}

// S25102 has claims, so Ctrl+Delete on the contract grid shows the in-use message. The contract
// stays and is still counted as 1.
void TestGmSafeAgr::contractWithClaimsIsKept()
{
    TfrmGmSafeAgr *w = open(2026, 10);
    QVERIFY(w);
    w->tabs->setCurrentIndex(1);
    QVERIFY(w->cdstGmnmsafeagr->locate("nsascode", "S25102"));
    w->dgrdAgr->setFocus();
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmSafeAgr::kInUse, Prompter::Ok, TfrmGmSafeAgr::kInUseCaption);
        QTest::keyClick(w->dgrdAgr, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(scalar("select count(*) from gmnmsafeagr where nsascode = 'S25102'"),
             std::string("1"));
}

// left counts S25095's contract plus its claim rows. Answering No must leave that count and the
// grid row unchanged. Answering Yes must bring the count to 0, show the deleted message and drop
// the row from the grid.
void TestGmSafeAgr::deleteSiteAsksAndTakesEverything()
{
    TfrmGmSafeAgr *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdstGMnmsafedem;
    QVERIFY(rs->locate("nsdscode", "S25095"));
    // The question names the site, so the name is read from the row before anything is deleted.
    const QString name = rs->fieldByName("sname").asString();
    const std::string left = "select (select count(*) from gmnmsafeagr where nsascode = "
                             "'S25095') + (select count(*) from gmnmsafedem where nsdscode = "
                             "'S25095')";
    const std::string before = scalar(left);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmSafeAgr::deleteSiteQuestion(name), Prompter::No,
                              TfrmGmSafeAgr::kDeleteCaption);
        w->btnDelete->click();
    }
    QCOMPARE(scalar(left), before);
    QVERIFY(rs->locate("nsdscode", "S25095"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmSafeAgr::deleteSiteQuestion(name), Prompter::Yes,
                              TfrmGmSafeAgr::kDeleteCaption);
        prompts.expectMessage(TfrmGmSafeAgr::kDeleted);
        w->btnDelete->click();
    }
    QCOMPARE(scalar(left), std::string("0"));
    QVERIFY(!w->cdstGMnmsafedem->locate("nsdscode", "S25095"));
}

void TestGmSafeAgr::readOnlyRight()
{
    // Deleting first keeps the insert below from colliding with an existing right for the same
    // user and menu. The mnlimit of '1' is what makes the window read-only for this user.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmSafeAgr'");
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmSafeAgr', '1')");
    TfrmGmSafeAgr *w = open(2026, 10, QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    // A read-only window still loads the month. Only the grids and the delete button are shut.
    QVERIFY(w->cdstGMnmsafedem->recordCount() > 0);
    QVERIFY(w->dgrdDem->isReadOnly());
    QVERIFY(w->dgrdAgr->isReadOnly());
    QVERIFY(!w->btnDelete->isEnabled());
}

// The title is built from the period. qrlD0 appears once per claim row across all pages, so its
// count equals the record count. The header carries the contract column's caption, and line
// numbering starts at 1.
void TestGmSafeAgr::printsTheMonthsClaims()
{
    TfrmGmSafeAgr *w = open(2026, 10);
    QVERIFY(w);
    QCOMPARE(w->reportTitle(),
             QStringLiteral("2026년 10월 현장별 안전관리비 및 보험료 기성 청구현황"));
    // printed lays the report out again on every call, using the window's arguments and title.
    const QStringList names = printed("GMQ66010", w->reportArguments(), w->reportTitle(), "qrlD0");
    QCOMPARE(names.size(), w->cdstGMnmsafedem->recordCount());
    QCOMPARE(printed("GMQ66010", w->reportArguments(), w->reportTitle(), "qrlH2").first(),
             QStringLiteral("안전관리비계약"));
    QCOMPARE(printed("GMQ66010", w->reportArguments(), w->reportTitle(), "no").first(),
             QStringLiteral("1"));
}

QTEST_MAIN(TestGmSafeAgr)
#include "tst_gmsafeagr.moc"
