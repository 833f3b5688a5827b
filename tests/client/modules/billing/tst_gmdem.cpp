// 현장별 기성 청구현황 driven offscreen against a real tenant server over a copy of the demo
// member: the month's line of every site in progress made once, finished sites under "마감" and
// "전체", the lines against the billing table (earlier months, the month, the year), the
// other-works line from the other works of the year, an amount typed with the total line
// following it, the other-works line refusing edits, the two views, and the month's billing as
// 현장 투입관리 shows it for the same site and month.
#include "BillingWindows.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "ReportEngine.h"
#include "ReportRegistry.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "SiteSelector.h"
#include "TfrmGmDem.h"
#include "TfrmGmInput.h"
#include "WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGmDem;
using qx::modules::TfrmGmInput;
using qx::test::ModuleShell;

namespace {
// The texts of a report's elements of one name, page after page.
QStringList printed(const QString &code, const reports::ReportArguments &arguments,
                    const QString &title, const QString &element)
{
    // The layout is built from the window's current reportArguments(), so the printed columns
    // follow whichever view the window is in when this helper is called.
    const reports::ReportLayout layout = reports::ReportRegistry::instance().create(code, arguments);
    const reports::PageModel model =
        reports::layoutReport(layout, {title, {}, {}, QStringLiteral("20261115")});
    QStringList texts;
    // Texts are gathered page by page and, within a page, in findAll order, so first() is the
    // earliest printed element and last() the final one, such as the total line on the last page.
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(element))
            texts << item->text();
    return texts;
}
} // namespace

// Each slot opens its own window through open(), and cleanup() runs after every test function, so
// the edits one test makes to gmdem, site or menulimit are gone before the next test starts.
class TestGmDem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void monthLinesForSitesInProgress();
    void finishedSitesByState();
    void linesAgreeWithTheBilling();
    void otherWorksLine_data();
    void otherWorksLine();
    void typedAmountAndTotalLine();
    void otherWorksRefuseEditing();
    void sumViewHidesTheParts();
    void billingAgreesWithInputManagement();
    void readOnlyRight();

    void printsTheGridOfEachView();
private:
    // Every test logs in as PARKJS unless it passes another user; readOnlyRight passes CHOIMJ,
    // whose menu right it sets up first.
    TfrmGmDem *open(int year, int month, const QString &user = QStringLiteral("PARKJS"));
    // scalar() gives back the server's text for a single value, so checks against it compare
    // strings. That is why decimals are turned into toPlainString() before they are compared.
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    static QString text(const std::string &s) { return QString::fromStdString(s); }

    // There is one shell for the whole test case, made in initTestCase. login() and logout()
    // switch the session it holds.
    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmDem::initTestCase()
{
    // The shell must exist before the keep_ copies below are made, because they are made through
    // it.
    m_shell = std::make_unique<ModuleShell>("gmdem");
    modules::registerBillingWindows(qx::WindowRegistry::instance());
    // Snapshots are taken once, before any test runs. cleanup() restores gmdem, site and menulimit
    // from them each time.
    for (const char *t : {"gmdem", "site", "menulimit"})
        m_shell->exec(std::string("create table keep_") + t + " as select * from " + t);
}

void TestGmDem::cleanup()
{
    // Logging out first means the next open() starts a fresh session as its own user.
    m_shell->logout();
    // Each table is emptied and refilled from its keep_ copy. The copies themselves stay in place
    // for the whole run.
    for (const char *t : {"gmdem", "site", "menulimit"})
        m_shell->exec(std::string("delete from ") + t + "; insert into " + t +
                      " select * from keep_" + t);
}

// If the window does not open, this returns null rather than going on, so each caller's QVERIFY(w)
// fails the test cleanly.
TfrmGmDem *TestGmDem::open(int year, int month, const QString &user)
{
    m_shell->login(user);
    auto *w = qobject_cast<TfrmGmDem *>(m_shell->openFromMenu("TfrmGmDem"));
    if (!w)
        return nullptr;
    w->period->setPeriod(year, month);
    // This first click already runs the query. Checks of rows made for a month rely on it having
    // happened inside open().
    w->btnExe->click();
    return w;
}

void TestGmDem::monthLinesForSitesInProgress()
{
    // Setting seuse to '1' for S25095 keeps it out of the in-progress lines. The January 2027 list
    // below does not include it.
    m_shell->exec("update site set seuse = '1' where scode = 'S25095'");
    TfrmGmDem *w = open(2027, 1);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmGmDem::kCaption);
    // The codes made for January 2027 are joined in code order, so the comparison is on the exact
    // set and not only on its size.
    const std::string made = "select string_agg(scode, ',' order by scode) from gmdem "
                             "where ddate = '202701'";
    QCOMPARE(scalar(made), std::string("S25101,S25102,S26001,S26002,S26003"));
    // A second run must not make the lines again. The count stays at the five codes listed above.
    w->btnExe->click();
    QCOMPARE(scalar("select count(*) from gmdem where ddate = '202701'"), std::string("5"));
    // The five sites in progress and the other works.
    QCOMPARE(w->cdsGmDem->recordCount(), 6);
    QVERIFY(w->cdsGmDem->locate("scode", TfrmGmDem::kOtherWorks));
    // January: the year columns are the month's own billing.
    QVERIFY(w->cdsGmDem->locate("scode", "S25101"));
    QCOMPARE(w->cdsGmDem->fieldByName("calcyisum").asDecimal(),
             w->cdsGmDem->fieldByName("calcsumkumk").asDecimal());
    // The year columns are titled with the year.
    QStringList titles;
    // The grid's column titles are gathered so the year title can be looked up among them.
    for (const GridColumn &c : w->dgrdGmDem->columns())
        titles << c.title;
    // The title is matched with its exact inner spacing, so any change to those spaces fails this
    // check.
    QVERIFY(titles.contains(QStringLiteral("2027년       기성           계")));
}

void TestGmDem::finishedSitesByState()
{
    m_shell->exec("update site set seuse = '1' where scode = 'S25095'");
    TfrmGmDem *w = open(2026, 10);
    QVERIFY(w);
    // In the default state the finished site is not listed.
    QVERIFY(!w->cdsGmDem->locate("scode", "S25095"));
    w->setState(1); // 마감: the finished site with its lines, and the other works
    // Only two lines appear, S25095 and the other-works line, so no site in progress shows under
    // this state.
    QCOMPARE(w->cdsGmDem->recordCount(), 2);
    QVERIFY(w->cdsGmDem->locate("scode", "S25095"));
    QVERIFY(w->cdsGmDem->locate("scode", TfrmGmDem::kOtherWorks));
    // State 2 lists more lines than the default state or state 1 alone; with this data that is 7.
    w->setState(2);
    QCOMPARE(w->cdsGmDem->recordCount(), 7);
}

void TestGmDem::linesAgreeWithTheBilling()
{
    TfrmGmDem *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDem;
    QVERIFY(rs->locate("scode", "S25102"));
    // This fragment goes between the select list and a ddate condition, so every query below
    // covers only S25102 and differs only in its date test.
    const std::string billing = " from gmdem where scode = 'S25102' ";
    // ddate is compared as text. This orders correctly because it is the year followed by a
    // two-digit month, for example '202609' < '202610'.
    QCOMPARE(rs->fieldByName("preijkumk").asDecimal().toPlainString(),
             text(scalar("select sum(ijkumk)" + billing + "and ddate < '202610'")));
    // The month's figure is the sum of its three amounts, with a missing amount counted as zero.
    QCOMPARE(rs->fieldByName("calcsumkumk").asDecimal().toPlainString(),
             text(scalar("select coalesce(ijkumk, 0) + coalesce(inkumk, 0) + coalesce(igkumk, 0)" +
                         billing + "and ddate = '202610'")));
    // The running total covers every month up to and including the chosen one.
    QCOMPARE(rs->fieldByName("calctotsum").asDecimal().toPlainString(),
             text(scalar("select sum(coalesce(ijkumk, 0) + coalesce(inkumk, 0) + "
                         "coalesce(igkumk, 0))" + billing + "and ddate <= '202610'")));
    // The year column covers only January through the chosen month of the same year.
    QCOMPARE(rs->fieldByName("calcyisum").asDecimal().toPlainString(),
             text(scalar("select sum(coalesce(ijkumk, 0) + coalesce(inkumk, 0) + "
                         "coalesce(igkumk, 0))" + billing +
                         "and ddate between '202601' and '202610'")));
    // The contract amount is taken from sitenote, adding sbkumk and svat with missing values
    // counted as zero.
    const std::string contract = scalar("select sskumk + coalesce(sbkumk, 0) + coalesce(svat, 0) "
                                        "from sitenote where scode = 'S25102'");
    QCOMPARE(rs->fieldByName("agrsum").asDecimal().toPlainString(), text(contract));
    // What remains is the contract minus everything billed so far. For example, 1000 against 700
    // billed leaves 300.
    QCOMPARE(rs->fieldByName("calcjan").asDecimal(),
             rs->fieldByName("agrsum").asDecimal() - rs->fieldByName("calctotsum").asDecimal());
    // The rate text is produced by rateText() itself, so its formatting rules are not repeated in
    // the test.
    QCOMPARE(rs->fieldByName("calcsperstr").asString(),
             TfrmGmDem::rateText(rs->fieldByName("calctotsum").asDecimal(),
                                 rs->fieldByName("agrsum").asDecimal()));
    // The total line adds up every line.
    QCOMPARE(w->cdsGmDemSum->recordCount(), 1);
    // The single total line's calctotsum must equal the sum of calctotsum over all lines.
    QCOMPARE(w->cdsGmDemSum->fieldByName("calctotsum").asDecimal(), rs->sum("calctotsum"));
}

void TestGmDem::otherWorksLine_data()
{
    QTest::addColumn<int>("month");
    // For January there are no earlier months, so the expression is the literal 0. For March it
    // covers months 1 and 2.
    QTest::addColumn<QString>("before"); // gdekumk of the earlier months
    QTest::addRow("january") << 1 << "0";
    QTest::addRow("march") << 3 << "coalesce(gdekumk1, 0) + coalesce(gdekumk2, 0)";
}

void TestGmDem::otherWorksLine()
{
    QFETCH(int, month);
    QFETCH(QString, before);
    TfrmGmDem *w = open(2026, month);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDem;
    QVERIFY(rs->locate("scode", TfrmGmDem::kOtherWorks));
    QCOMPARE(rs->fieldByName("sname").asString(), QStringLiteral("기타공사"));
    // Every query below is limited to the other works of 2026.
    const std::string etc = " from gmdemetc where gdeyear = '2026'";
    // The outer coalesce turns an empty sum into "0", so a year with no other works still compares
    // against a number.
    const std::string earlier = scalar("select coalesce(sum(" + before.toStdString() + "), 0)" + etc);
    QCOMPARE(rs->fieldByName("preijkumk").asDecimal().toPlainString(), text(earlier));
    // The other-works contract, sskumk, equals its earlier months.
    QCOMPARE(rs->fieldByName("sskumk").asDecimal().toPlainString(), text(earlier));
    // The column name is built from the month, so March reads gdekumk3.
    const std::string own = "gdekumk" + std::to_string(month);
    QCOMPARE(rs->fieldByName("ijkumk").asDecimal().toPlainString(),
             text(scalar("select coalesce(sum(" + own + "), 0)" + etc)));
    // Its contract is its earlier months: what remains is the month's own amount, negated.
    QCOMPARE(rs->fieldByName("calcjanij").asDecimal(), -rs->fieldByName("ijkumk").asDecimal());
}

void TestGmDem::typedAmountAndTotalLine()
{
    TfrmGmDem *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDem;
    QVERIFY(rs->locate("scode", "S26001"));
    // The total is captured before the edit so the expected new total can be worked out from the
    // difference.
    const Decimal totalBefore = w->cdsGmDemSum->fieldByName("ijkumk").asDecimal();
    const Decimal old = rs->fieldByName("ijkumk").asDecimal();
    rs->edit();
    // The amount is set as a string, the way a typed value arrives.
    rs->fieldByName("ijkumk").setAsString("987654321");
    // postPending() returning true, together with hasChanges() being false afterwards, means the
    // edit was both posted and saved.
    QVERIFY(w->dgrdGmDem->postPending());
    QVERIFY(!rs->hasChanges());
    // The value is read back from the server for this site and month, which confirms the save went
    // to the month's row.
    QCOMPARE(scalar("select ijkumk from gmdem where scode = 'S26001' and ddate = '202610'"),
             std::string("987654321"));
    // The total line moves by the difference. For example, a total of 100 with an old value of 30
    // becomes 100 - 30 + 987654321.
    QCOMPARE(w->cdsGmDemSum->fieldByName("ijkumk").asDecimal(),
             totalBefore - old + Decimal(987654321));
}

void TestGmDem::otherWorksRefuseEditing()
{
    TfrmGmDem *w = open(2026, 10);
    QVERIFY(w);
    RecordSet *rs = w->cdsGmDem;
    QVERIFY(rs->locate("scode", TfrmGmDem::kOtherWorks));
    RecordSetGrid *grid = w->dgrdGmDem;
    // The current cell is placed on ijkumk of the other-works line before a key is pressed.
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf("ijkumk")));
    grid->setFocus();
    {
        PromptScript prompts;
        // The key press must raise exactly the refusal message.
        prompts.expectMessage(TfrmGmDem::kOtherRefused);
        QTest::keyClick(grid, Qt::Key_5);
    }
    // No editor is open and the record stays in Browse, so nothing can be posted from this line.
    QVERIFY(!grid->isEditingCell());
    QCOMPARE(rs->state(), RecordSet::State::Browse);
    // Lines are neither added nor deleted.
    const int rows = rs->recordCount();
    {
        PromptScript prompts;
        // Insert is pressed with a script in force, and the line count must not change.
        QTest::keyClick(grid, Qt::Key_Insert);
    }
    QCOMPARE(rs->recordCount(), rows);
}

void TestGmDem::sumViewHidesTheParts()
{
    TfrmGmDem *w = open(2026, 10);
    QVERIFY(w);
    RecordSetGrid *grid = w->dgrdGmDem;
    // In the detail view this column is shown before switching, so the later check proves that the
    // switch back restores it.
    QVERIFY(!grid->isColumnHidden(grid->modelColumnOf("preijkumk")));
    w->rbSum->click();
    // These columns, which make up the parts of each figure, are hidden in the sum view.
    for (const char *f : {"sskumk", "preijkumk", "ijkumk", "calctotig", "calcjanin", "calcyij"})
        QVERIFY2(grid->isColumnHidden(grid->modelColumnOf(f)), f);
    // The contract, totals, rates and year total stay visible in the sum view.
    for (const char *f : {"agrsum", "presumkumk", "calcnperstr", "calctotsum", "calcjan",
                          "calcyisum"})
        QVERIFY2(!grid->isColumnHidden(grid->modelColumnOf(f)), f);
    w->rbDetail->click();
    QVERIFY(!grid->isColumnHidden(grid->modelColumnOf("preijkumk")));
}

void TestGmDem::billingAgreesWithInputManagement()
{
    TfrmGmDem *w = open(2026, 10);
    QVERIFY(w);
    QVERIFY(w->cdsGmDem->locate("scode", "S25101"));
    // Both figures are taken from the 현장별 view before the second window is opened in the same
    // session.
    const Decimal month = w->cdsGmDem->fieldByName("ijkumk").asDecimal();
    const Decimal before = w->cdsGmDem->fieldByName("preijkumk").asDecimal();
    auto *input = qobject_cast<TfrmGmInput *>(m_shell->openFromMenu("TfrmGmInput"));
    QVERIFY(input);
    // The site is chosen by its code, together with a display text.
    input->site->setSite(QStringLiteral("S25101"), QStringLiteral("현장"));
    input->period->setPeriod(2026, 10);
    input->btnExe->click();
    // The comparison is between display texts, so both sides are formatted with the same grouping
    // mask.
    QCOMPARE(input->figure("hijkumk")->text(), FormatMask(month, u"###,###,###,###"));
    QCOMPARE(input->figure("hprekumk")->text(), FormatMask(before, u"###,###,###,###"));
}

void TestGmDem::readOnlyRight()
{
    // The user's existing row for GmDem is deleted first, so the insert below cannot add a second
    // one.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmDem'");
    // An mnlimit of '1' is the value under which hasReadOnlyRight() is expected to be true below.
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmDem', '1')");
    TfrmGmDem *w = open(2026, 10, QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    // Rows are still loaded; the right limits editing only.
    QVERIFY(w->cdsGmDem->recordCount() > 0);
    QVERIFY(w->dgrdGmDem->isReadOnly());
}

void TestGmDem::printsTheGridOfEachView()
{
    TfrmGmDem *w = open(2026, 10);
    QVERIFY(w);
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 10월 현장별 기성청구 현황"));
    // "상세": every column, the lines and the total line.
    QStringList titles = printed("GMQ63010", w->reportArguments(), w->reportTitle(), "qrlH0");
    QCOMPARE(titles.first(), QStringLiteral("현장코드"));
    const QStringList codes = printed("GMQ63010", w->reportArguments(), w->reportTitle(), "qrlD0");
    // There is one detail element per grid line plus one for the total line, which is printed
    // last.
    QCOMPARE(codes.size(), w->cdsGmDem->recordCount() + 1);
    QCOMPARE(codes.last(), QStringLiteral("합계"));
    // The number of printed columns is read from the "grid.fields" parameter of the report
    // arguments.
    const int detailColumns = w->reportArguments().params.value("grid.fields").toStringList().size();
    // "합계": the totals and rates only.
    w->rbSum->click();
    const int sumColumns = w->reportArguments().params.value("grid.fields").toStringList().size();
    // The sum view prints 18 fewer columns than the detail view.
    QCOMPARE(detailColumns - sumColumns, 18);
    // The sum view uses its own report code but prints the same lines, including the total.
    QCOMPARE(printed("GMQ63020", w->reportArguments(), w->reportTitle(), "qrlD0").size(),
             codes.size());
}

QTEST_MAIN(TestGmDem)
#include "tst_gmdem.moc"
