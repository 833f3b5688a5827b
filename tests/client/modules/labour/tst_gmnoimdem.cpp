// The labour cost cover sheet driven offscreen against a real tenant server over a copy of the
// demo member: the lines it makes for a month, the aggregation against direct sums over the
// ledgers it reads (every kind of line), the reset and its own question, a refused statement
// that leaves the sheet as it was, the equipment VAT rule, the month lock for site-bound and
// head-office users, a view-only user, the printed rows with their total rows and the workbook.
#include "AggregationPanel.h"
#include "ExcelExport.h"
#include "LabourWindows.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "PeriodSelector.h"
#include "PrintPanel.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "ReportRegistry.h"
#include "ShowReport.h"
#include "SiteSelector.h"
#include "TfrmGmNoimDem.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::AggregationPanel;
using qx::modules::TfrmGmNoimDem;
using qx::test::ModuleShell;

namespace {

constexpr const char *kSite = "S25101";  // LEESH's site
constexpr const char *kMonth = "20261101"; // open
constexpr const char *kClosed = "20260301";

// The completion message each aggregation ends with. aggregate expects it after every run, even
// when the reset was declined.
const QString kDone = QStringLiteral("작업이 완료되었습니다.");

} // namespace

// The cases share one ModuleShell. cleanup logs out after each case, and open logs in again as
// that case's user before choosing month and site.
class TestGmNoimDem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void firstVisitMakesTheLinesOnce();
    void aggregationAgreesWithTheLedgers();
    void resetAnsweredNoRunsNothingButReportsDone();
    void nothingTickedIsRefused();
    void refusedStatementLeavesTheSheetAsItWas();
    void equipmentLineSetsItsHeadOfficeVat();
    void monthLockBindsSiteUsersOnly_data();
    void monthLockBindsSiteUsersOnly();
    void viewOnlyUserReadsWithoutMakingLines();
    void printedRowsCarryTheTotals();
    void printPanelPreviewsToPdf();
    void workbookOfThePrintQuery();

private:
    // Logs in, opens the window, then chooses the month and, where the login allows it, the site.
    // Returns nullptr when the window cannot be opened.
    TfrmGmNoimDem *open(const QString &user, const QString &site, int year, int month);
    // Runs the aggregation with the given panel boxes ticked by index and scripts every prompt.
    // resetYes answers the reset question that box 0 raises.
    void aggregate(TfrmGmNoimDem *w, const QList<int> &boxes, bool resetYes = true);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    // The claims of the month's lines of one account kind, "amount" when they all agree.
    std::string claimsOfKind(const std::string &kind, const std::string &extra = {});

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmNoimDem::initTestCase()
{
    // Created once, so every case shares this session with the tenant server.
    m_shell = std::make_unique<ModuleShell>("gmnoimdem");
    // Registration lets openFromMenu build the window by its class name.
    modules::registerLabourWindows(qx::WindowRegistry::instance());
}

void TestGmNoimDem::cleanup()
{
    // Logs out after each case, so the logins of different users across cases do not mix.
    m_shell->logout();
}

TfrmGmNoimDem *TestGmNoimDem::open(const QString &user, const QString &site, int year, int month)
{
    m_shell->login(user);
    auto *w = qobject_cast<TfrmGmNoimDem *>(m_shell->openFromMenu(QStringLiteral("TfrmGmNoimDem")));
    if (!w)
        return nullptr;
    // The month is chosen before the site.
    w->period->setPeriod(year, month);
    // A site-bound login has a fixed selector already set to its own site, so the site argument is
    // ignored for it.
    if (!w->site->isFixed())
        w->site->setSite(site, QString::fromStdString(scalar(
                                   "select sname from site where scode = '" + site.toStdString() +
                                   "'")));
    return w;
}

void TestGmNoimDem::aggregate(TfrmGmNoimDem *w, const QList<int> &boxes, bool resetYes)
{
    // The execute button only shows the panel; the run itself starts from the panel's own button.
    w->btnExe->click();
    QVERIFY(w->aggregation->isVisible());
    // Boxes are addressed by their position in the panel, so index 0 is the reset box.
    const QList<QCheckBox *> all = w->aggregation->boxes();
    for (int i : boxes)
        all.at(i)->setChecked(true);
    PromptScript prompts;
    // The panel's confirmation comes first and is answered Yes.
    prompts.expectMessage(AggregationPanel::kQuestion, Prompter::Yes, AggregationPanel::kCaption);
    // Only the reset box raises the window's own reset question.
    if (boxes.contains(0))
        prompts.expectMessage(TfrmGmNoimDem::kResetQuestion, resetYes ? Prompter::Yes : Prompter::No,
                              TfrmGmNoimDem::kResetTitle);
    prompts.expectMessage(kDone);
    // Clicked after the script is set up, because the prompts appear during this click.
    w->aggregation->btnRun->click();
}

std::string TestGmNoimDem::claimsOfKind(const std::string &kind, const std::string &extra)
{
    // Collects the distinct claims of the site's kMonth lines whose account has the given
    // incbgubn1, counting a null claim as 0, and joins them with commas. extra can narrow the
    // lines further. Lines that agree give one figure: two lines of 500 give "500", lines of 500
    // and 0 give both values, and no matching line gives an empty string.
    return scalar("select coalesce(string_agg(distinct coalesce(d.ndkumk, 0)::text, ','), '') "
                  "from gmnoimdem d join gmitemncb b on b.member_mid = d.member_mid and "
                  "b.incbcode = d.ndbcode where d.ndscode = '" + std::string(kSite) +
                  "' and d.nddate = '" + kMonth + "' and b.incbgubn1 = '" + kind + "'" + extra);
}

// ---- lines
// ----------------------------------------------------------------------------------------------

void TestGmNoimDem::firstVisitMakesTheLinesOnce()
{
    // January 2027 has no lines for the site when the case starts, so the window's first visit is
    // what creates them.
    const std::string month = " and nddate = '20270101' and ndscode = 'S25101'";
    QCOMPARE(scalar("select count(*) from gmnoimdem where true" + month), std::string("0"));
    TfrmGmNoimDem *w = open(QStringLiteral("PARKJS"), kSite, 2027, 1);
    QVERIFY(w);
    // One line is expected per account whose incbgubn1 is neither '00' nor '11', null included,
    // and each such line has contractor code '#'.
    const std::string ordinary =
        scalar("select count(*) from gmitemncb where coalesce(incbgubn1, '') not in ('00', '11')");
    // Accounts of kind '00' get one line for each distinct pair of account and non-empty
    // gslsucodeup among the site's gmsubconst rows.
    const std::string partial = scalar(
        "select count(*) from (select distinct b.incbcode, s.gslsucodeup from gmitemncb b "
        "join gmsubconst s on s.member_mid = b.member_mid and s.gsscode = 'S25101' "
        "where b.incbgubn1 = '00' and coalesce(s.gslsucodeup, '') <> '') x");
    // Accounts of kind '11' get one line for each gmitemncv row of the site.
    const std::string head = scalar(
        "select count(*) from gmitemncv v join gmitemncb b on b.member_mid = v.member_mid and "
        "b.incbgubn1 = '11' where v.incvscode = 'S25101'");
    // The three counts are joined into one "a/b/c" text, so a single comparison covers all three.
    QCOMPARE(scalar("select count(*) filter (where ndccode = '#') || '/' || count(*) filter "
                    "(where ndbcode in (select incbcode from gmitemncb where incbgubn1 = '00')) "
                    "|| '/' || count(*) filter (where ndbcode in (select incbcode from gmitemncb "
                    "where incbgubn1 = '11')) from gmnoimdem where true" + month),
             ordinary + "/" + partial + "/" + head);
    // Both special kinds must exist in the demo data; otherwise their counts would match at zero
    // without testing anything.
    QVERIFY(std::stoi(partial) > 0 && std::stoi(head) > 0);
    // Exactly one memo row for the site and month comes with the lines.
    QCOMPARE(scalar("select count(*) from gmnoimmeno where nmscode = 'S25101' and nmdate = "
                    "'20270101'"),
             std::string("1"));
    const std::string total = scalar("select count(*) from gmnoimdem where true" + month);
    // Every line is on one of the three tabs.
    QCOMPARE(std::to_string(w->cdsGmNoimDem1->recordCount() + w->cdsGmNoimDem2->recordCount() +
                            w->cdsGmNoimDem3->recordCount()),
             total);
    QVERIFY(w->cdsGmNoimDem2->recordCount() > 0 && w->cdsGmNoimDem3->recordCount() > 0);
    // Choosing it again makes nothing new; the previous months count as earlier claims.
    w->period->setPeriod(2026, 12);
    // Moving to December and back reloads January, and the count must stay the same, so lines are
    // made only once.
    w->period->setPeriod(2027, 1);
    QCOMPARE(scalar("select count(*) from gmnoimdem where true" + month), total);
    // The earlier claims of account A00300 are the sum of its lines in every month before January
    // 2027.
    const QString prev = QString::fromStdString(
        scalar("select sum(ndkumk) from gmnoimdem where ndscode = 'S25101' and nddate < '20270101' "
               "and ndbcode = 'A00300'"));
    // That account's ordinary line, with contractor '#', is on the first tab.
    QVERIFY(w->cdsGmNoimDem1->locate(QStringLiteral("ndbcode;ndccode"),
                                     QVariantList{QStringLiteral("A00300"), QStringLiteral("#")}));
    QCOMPARE(w->cdsGmNoimDem1->fieldByName(QStringLiteral("prekumk")).asDecimal().toPlainString(),
             prev);
    // Editing the progress rate keeps it in the month's memo row.
    w->edtRate->setText(QStringLiteral("12.5"));
    // setText does not emit editingFinished, so the signal is sent by hand, as leaving the field
    // would send it.
    emit w->edtRate->editingFinished();
    // Cast to one decimal place so the stored rate reads back as "12.5".
    QCOMPARE(scalar("select nmrate::numeric(9,1) from gmnoimmeno where nmscode = 'S25101' and "
                    "nmdate = '20270101'"),
             std::string("12.5"));
}

// ---- aggregation
// ----------------------------------------------------------------------------------------

void TestGmNoimDem::aggregationAgreesWithTheLedgers()
{
    TfrmGmNoimDem *w = open(QStringLiteral("PARKJS"), kSite, 2026, 11);
    QVERIFY(w);
    // Ticks all nine boxes, the reset at index 0 included, so every claim is recomputed from zero.
    aggregate(w, {0, 1, 2, 3, 4, 5, 6, 7, 8});

    const std::string site = std::string(" = '") + kSite + "'";
    // Pay plus the three extra-pay columns of the month's payroll rows, joined to their
    // occupation. The text stops at "o.ooption1 = " and each case appends the option value. Each
    // column is summed and coalesced on its own, so a column that is null on every row adds 0
    // instead of making the total null.
    const std::string pay = "select coalesce(sum(w.wmkum), 0) + coalesce(sum(w.wmsd1), 0) + "
                            "coalesce(sum(w.wmsd2), 0) + coalesce(sum(w.wmsd3), 0) from workmon w "
                            "join gmocctype o on o.member_mid = w.member_mid and o.ocode = "
                            "w.wmocode where w.wmscode" + site + " and w.wmnal = '" + kMonth +
                            "' and o.ooption1 = ";
    // The five amount columns of the site's gmetcdetail rows for the month. The text stops at
    // "edccode " so a case can append "= ..." or "in (...)".
    const std::string detail = "select coalesce(sum(coalesce(edkumk1, 0) + coalesce(edkumk2, 0) "
                               "+ coalesce(edkumk3, 0) + coalesce(edkumk4, 0) + "
                               "coalesce(edkumk5, 0)), 0) from gmetcdetail where edscode" + site +
                               " and eddate = '" + kMonth + "' and edccode ";
    // Builds two coalesced sums: the twelve emkumk columns, and emvat plus the twelve emvat
    // columns.
    std::string masterCells, vatCells = "coalesce(emvat, 0)";
    for (const char *c : {"11", "12", "13", "14", "21", "22", "23", "24", "31", "32", "33", "34"}) {
        masterCells += std::string(masterCells.empty() ? "" : " + ") + "coalesce(emkumk" + c + ", 0)";
        vatCells += std::string(" + coalesce(emvat") + c + ", 0)";
    }
    const std::string masters = " from gmetcmast where emscode" + site + " and emdate = '" +
                                kMonth + "'";
    // The site's advance-fund payouts in November 2026, matched by the "202611" date prefix.
    const std::string fund = "select coalesce(sum(k.dkoutpt), 0) from gmdkumk k where k.dkscode" +
                             site + " and k.dkdate like '202611%'";
    // Restricts the payouts to items whose gmitemp row has the ipccode a case appends; the case
    // also closes the parenthesis.
    const std::string fundOf = fund + " and k.dkiacode in (select a.iacode from gmitema a join "
                                      "gmitemp p on p.ipmid = a.iamid and p.ipcode = a.iapcode "
                                      "where p.ipccode = ";
    // what names the case in failure messages, kind is the incbgubn1 of the lines checked, source
    // is the SQL for the expected figure, and extra narrows the lines when one kind holds several.
    struct Case
    {
        const char *what, *kind;
        std::string source, extra;
    };
    // The two VAT cases share kind '11'. Their extra keeps only the lines whose contractor code is
    // a gmitemncv entry of the site, with incvgubn '1' for meals or '4' for lodging.
    const std::vector<Case> cases = {
        {"site manager's pay", "01", pay + "'1'"},
        {"contract office staff's pay", "02", pay + "'3'"},
        {"contract works staff's pay", "09", pay + "'5'"},
        {"management meals with dinners and snacks", "03",
         "select (select coalesce(sum(" + masterCells + "), 0)" + masters +
             " and emccode = 'Z001') + (" + detail + "= 'Z001')"},
        {"office staff meals", "04", detail + "in ('Z002', 'Z003')"},
        {"other staff meals", "05", detail + "in ('Z004', 'Z005')"},
        {"meals on the company card", "22",
         "select coalesce(sum(coalesce(emkumk12, 0) + coalesce(emkumk22, 0) + "
         "coalesce(emkumk32, 0)), 0)" + masters},
        {"meal VAT", "11", "select coalesce(sum(" + vatCells + "), 0)" + masters,
         " and d.ndccode in (select incvbcode from gmitemncv where incvscode" + site +
             " and incvgubn = '1')"},
        {"lodging VAT", "11",
         "select coalesce(sum(coalesce(rvat2, 0) + coalesce(rvat3, 0) + coalesce(rvat4, 0) + "
         "coalesce(rvat5, 0)), 0) from gmworkroom where rscode" + site + " and rdate = '" +
             kMonth + "'",
         " and d.ndccode in (select incvbcode from gmitemncv where incvscode" + site +
             " and incvgubn = '4')"},
        {"site advance fund", "08", fundOf + "'0')"},
        {"head-office advance fund", "12", fundOf + "'1')"},
        {"advance fund paid out in the month", "23", fund},
        {"payroll taxes and insurance", "21",
         "select coalesce(sum(coalesce(wmgab, 0) + coalesce(wmju, 0) + coalesce(wmbkum, 0) + "
         "coalesce(wmykum, 0) + coalesce(wmgkum, 0) + coalesce(wmgj1, 0) + coalesce(wmgj2, 0) + "
         "coalesce(wmgj3, 0)), 0) from workmon where wmscode" + site + " and wmnal = '" + kMonth +
             "'"},
    };
    int nonZero = 0;
    // trim_scale drops trailing zeros, so 30000.00 from one source and 30000 from another give the
    // same text.
    for (const Case &c : cases) {
        // The same figure, whatever scale the source's columns have.
        const std::string expected = scalar("select trim_scale((" + c.source + ")::numeric)");
        const std::string claims = claimsOfKind(c.kind, c.extra);
        // An empty result means no line of this kind exists for the month.
        QVERIFY2(!claims.empty(), c.what);
        // The case name is appended to both sides so a mismatch shows which case failed. claims
        // equals expected only when every line of the kind holds that same figure.
        QCOMPARE(QString::fromStdString(claims + " " + c.what),
                 QString::fromStdString(expected + " " + c.what));
        // Counts the cases whose expected figure is not zero.
        nonZero += expected != "0";
    }
    QVERIFY(nonZero >= 9); // the demo month gives most kinds something to sum

    // Each subcontractor's line is what it was paid this month, with the items in the remark.
    const std::string teams = scalar(
        "select string_agg(d.ndccode || '=' || coalesce(d.ndkumk, 0)::text || '|' || "
        "coalesce(d.ndbigo, ''), ';' order by d.ndccode) from gmnoimdem d where d.ndscode" + site +
        " and d.nddate = '" + kMonth + "' and d.ndccode in (select beccode from gmbuexe where "
        "bescode" + site + " and bedate = '" + kMonth + "' and beupr <> 0)");
    // teams lists "code=amount|remark" for each line whose contractor was billed a nonzero amount
    // this month, in code order. billed rebuilds those entries from gmbuexe: the amount is the sum
    // of the nonzero beupr, and the remark lists "name:amount " in item-code order for each item
    // whose ibugubn is not '01'. An item of 1500000, for example, adds "name:1,500,000 ". Only
    // contractors that have a line on the sheet are compared.
    const std::string billed = scalar(
        "select string_agg(t.beccode || '=' || t.kumk::text || '|' || t.bigo, ';' order by "
        "t.beccode) from (select e.beccode, sum(e.beupr) kumk, coalesce(string_agg(i.ibubname "
        "|| ':' || trim(to_char(e.beupr, '999,999,999,999,999')) || ' ', '' order by i.ibubcode) "
        "filter (where i.ibugubn <> '01'), '') bigo from gmbuexe e left join gmitembu i on "
        "i.member_mid = e.member_mid and i.ibuscode = e.bescode and i.ibubcode = e.bebcode "
        "where e.bescode" + site + " and e.bedate = '" + kMonth + "' and e.beupr <> 0 group by "
        "e.beccode) t where t.beccode in (select ndccode from gmnoimdem where ndscode" + site +
        " and nddate = '" + kMonth + "')");
    // At least one billed contractor must be present, or the comparison proves nothing.
    QVERIFY(!billed.empty());
    QCOMPARE(QString::fromStdString(teams), QString::fromStdString(billed));

    // The screen shows what the database holds, and its totals follow.
    QVERIFY(w->cdsGmNoimDem1->locate(QStringLiteral("ndbcode;ndccode"),
                                     QVariantList{QStringLiteral("C00100"), QStringLiteral("#")}) ||
            w->cdsGmNoimDem3->locate(QStringLiteral("ndbcode;ndccode"),
                                     QVariantList{QStringLiteral("C00100"), QStringLiteral("#")}));
    // The ordinary C00100 line is on the first or the third tab. sumsOf totals the first tab's
    // record set, and its current claims must equal the database sum over lines whose account
    // class has incagubn '0'.
    const auto sums = TfrmGmNoimDem::sumsOf(*w->cdsGmNoimDem1);
    QCOMPARE(sums.now.toPlainString().toStdString(),
             scalar("select sum(coalesce(d.ndkumk, 0)) from gmnoimdem d join gmitemncb b on "
                    "b.incbcode = d.ndbcode join gmitemnca a on a.incacode = b.incacode where "
                    "a.incagubn = '0' and d.ndscode" + site + " and d.nddate = '" + kMonth + "'"));
    // The footer's first row, fifth column, shows that sum with the grouping mask.
    QCOMPARE(w->dgrdFoot->item(0, 4)->text(), FormatMask(sums.now, u"###,###,###,###"));
}

void TestGmNoimDem::resetAnsweredNoRunsNothingButReportsDone()
{
    TfrmGmNoimDem *w = open(QStringLiteral("PARKJS"), kSite, 2026, 10);
    QVERIFY(w);
    // A fingerprint of October's lines: their codes and claims in a fixed order, hashed so a
    // change in any line shows.
    const std::string sheet = "select md5(string_agg(ndbcode || ndccode || coalesce(ndkumk, 0), ',' "
                              "order by ndbcode, ndccode)) from gmnoimdem where ndscode = 'S25101' "
                              "and nddate = '20261001'";
    const std::string before = scalar(sheet);
    // Declining the reset leaves every line as it was, yet the run still reports completion and
    // closes the panel.
    aggregate(w, {0}, false);
    QCOMPARE(scalar(sheet), before);
    QVERIFY(!w->aggregation->isVisible());
    // Yes: every claim of the month is 0, other months keep theirs.
    aggregate(w, {0}, true);
    // Answering Yes sets every claim of October to zero.
    QCOMPARE(scalar("select count(*) from gmnoimdem where ndscode = 'S25101' and nddate = "
                    "'20261001' and coalesce(ndkumk, 0) <> 0"),
             std::string("0"));
    // The reset is limited to its month: September still has nonzero claims.
    QVERIFY(scalar("select count(*) from gmnoimdem where ndscode = 'S25101' and nddate = "
                   "'20260901' and ndkumk <> 0") != "0");
}

void TestGmNoimDem::nothingTickedIsRefused()
{
    TfrmGmNoimDem *w = open(QStringLiteral("PARKJS"), kSite, 2026, 11);
    QVERIFY(w);
    // Opens the panel, which is then run with no box ticked.
    w->btnExe->click();
    {
        PromptScript prompts;
        // The refusal is answered with OK, and no confirmation is asked first.
        prompts.expectMessage(AggregationPanel::kNothingTicked, Prompter::Ok,
                              AggregationPanel::kCaption);
        w->aggregation->btnRun->click();
    }
    QVERIFY(w->aggregation->isVisible()); // the panel stays
    // Cancel hides the panel and makes the execute button usable again.
    w->aggregation->btnCancel->click();
    QVERIFY(!w->aggregation->isVisible());
    QVERIFY(w->btnExe->isEnabled());
}

void TestGmNoimDem::refusedStatementLeavesTheSheetAsItWas()
{
    // A different site, so the constraint below hits only this case's lines.
    TfrmGmNoimDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S25102"), 2026, 11);
    QVERIFY(w);
    // The fingerprint includes remarks, since aggregation writes them too.
    const std::string sheet = "select md5(string_agg(ndbcode || ndccode || coalesce(ndkumk, 0) || "
                              "coalesce(ndbigo, ''), ',' order by ndbcode, ndccode)) from gmnoimdem "
                              "where ndscode = 'S25102' and nddate = '20261101'";
    const std::string before = scalar(sheet);
    // The last box's update breaks a rule of the database: the reset and the boxes before it
    // must not stay.
    m_shell->exec("alter table gmnoimdem add constraint tst_no_tax check (ndbcode <> 'C00100' "
                  "or coalesce(ndkumk, 0) <= 0 or ndscode <> 'S25102') not valid");
    // The constraint was added NOT VALID, so stored rows are not checked. Only writes made during
    // the run are tested, and any positive C00100 claim for S25102 is refused.
    w->btnExe->click();
    // Every box is ticked, so the reset and all other boxes run before the refused one.
    for (QCheckBox *box : w->aggregation->boxes())
        box->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage(AggregationPanel::kQuestion, Prompter::Yes,
                              AggregationPanel::kCaption);
        prompts.expectMessage(TfrmGmNoimDem::kResetQuestion, Prompter::Yes,
                              TfrmGmNoimDem::kResetTitle);
        // The server's message, not the completion.
        prompts.expectMessage(QString(), Prompter::Ok, AggregationPanel::kCaption);
        // Expects the server's error message under the panel's caption, answered with OK.
        w->aggregation->btnRun->click();
    }
    // The constraint is dropped before the checks, so later cases can write freely.
    m_shell->exec("alter table gmnoimdem drop constraint tst_no_tax");
    // Nothing remains of the reset or of the boxes that succeeded before the refusal.
    QCOMPARE(scalar(sheet), before);
    // The panel stays open after the error.
    QVERIFY(w->aggregation->isVisible());
}

void TestGmNoimDem::equipmentLineSetsItsHeadOfficeVat()
{
    // A site-bound login, whose selector is fixed to its own site.
    TfrmGmNoimDem *w = open(QStringLiteral("LEESH"), kSite, 2026, 12);
    QVERIFY(w);
    QVERIFY(w->site->isFixed());
    QCOMPARE(w->site->siteCode(), QString::fromLatin1(kSite));
    // December 2026 is open, so the site user may edit.
    QVERIFY(w->isEditable());
    // The line whose account kind is '06'.
    QVERIFY(w->cdsGmNoimDem1->locate(QStringLiteral("incbgubn1"), QStringLiteral("06")));
    w->cdsGmNoimDem1->edit();
    w->cdsGmNoimDem1->fieldByName(QStringLiteral("ndkumk")).setAsDecimal(Decimal(12345));
    // Posting the claim stores it and sets its VAT line in the same step.
    w->cdsGmNoimDem1->post();
    // Selects the claim of the kind '11' VAT line whose contractor code is a gmitemncv entry of
    // the site; each check appends the incvgubn.
    const std::string vat =
        "select d.ndkumk from gmnoimdem d join gmitemncv v on v.incvscode = d.ndscode and "
        "v.incvbcode = d.ndccode join gmitemncb b on b.incbcode = d.ndbcode and b.incbgubn1 = "
        "'11' where d.ndscode = 'S25101' and d.nddate = '20261201' and v.incvgubn = ";
    // A tenth of 12,345 is 1,234.5, cut to 1,234.
    QCOMPARE(scalar(vat + "'2'"), std::string("1234"));
    // The posted claim itself is stored unchanged.
    QCOMPARE(scalar("select d.ndkumk from gmnoimdem d join gmitemncb b on b.incbcode = d.ndbcode "
                    "where d.ndscode = 'S25101' and d.nddate = '20261201' and b.incbgubn1 = '06'"),
             std::string("12345"));
    // Rental equipment carries its tenth, cut to the won, on the other VAT line.
    QVERIFY(w->cdsGmNoimDem1->locate(QStringLiteral("incbgubn1"), QStringLiteral("07")));
    w->cdsGmNoimDem1->edit();
    w->cdsGmNoimDem1->fieldByName(QStringLiteral("ndkumk")).setAsDecimal(Decimal(99999));
    w->cdsGmNoimDem1->post();
    // A tenth of 99,999 is 9,999.9, cut to 9,999.
    QCOMPARE(scalar(vat + "'3'"), std::string("9999"));
}

void TestGmNoimDem::monthLockBindsSiteUsersOnly_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("editable");
    // March 2026 is closed and November is open; only the site-bound login is held by the closed
    // month.
    QTest::newRow("site user, closed month") << "LEESH" << 3 << false;
    QTest::newRow("site user, open month") << "LEESH" << 11 << true;
    QTest::newRow("head office, closed month") << "PARKJS" << 3 << true;
}

void TestGmNoimDem::monthLockBindsSiteUsersOnly()
{
    QFETCH(QString, user);
    QFETCH(int, month);
    QFETCH(bool, editable);
    TfrmGmNoimDem *w = open(user, kSite, 2026, month);
    QVERIFY(w);
    // Lines are still loaded in a locked month; only editing stops.
    QVERIFY(w->cdsGmNoimDem1->recordCount() > 0);
    // Every edit control follows the same flag: the execute button, the rate field and all three
    // grids.
    QCOMPARE(w->isEditable(), editable);
    QCOMPARE(w->btnExe->isEnabled(), editable);
    QCOMPARE(w->edtRate->isReadOnly(), !editable);
    for (RecordSetGrid *g : {w->dgrdGmNoimDem1, w->dgrdGmNoimDem2, w->dgrdGmNoimDem3})
        QCOMPARE(g->isReadOnly(), !editable);
    // Print and workbook stay.
    QVERIFY(w->btnPrt->isEnabled() && w->btnExcel->isEnabled());
    Q_UNUSED(kClosed);
}

void TestGmNoimDem::viewOnlyUserReadsWithoutMakingLines()
{
    // Sets this login's limit on the menu to '1' before opening; the checks below show the window
    // then opens read-only.
    m_shell->exec("update menulimit set mnlimit = '1' where puser_puid = 'CHOIMJ' and "
                  "mncode = 'GmNoimDem'");
    // February 2027 has no lines for site S26001.
    const std::string month = " from gmnoimdem where ndscode = 'S26001' and nddate = '20270201'";
    TfrmGmNoimDem *w = open(QStringLiteral("CHOIMJ"), QStringLiteral("S26001"), 2027, 2);
    QVERIFY(w);
    QVERIFY(!w->isEditable());
    QVERIFY(!w->btnExe->isEnabled());
    // Opening a month without lines under this limit creates none.
    QCOMPARE(scalar("select count(*)" + month), std::string("0"));
    // A stored month reads as it is.
    w->period->setPeriod(2026, 11);
    // After moving to November, all of a stored month's lines appear across the three tabs.
    QCOMPARE(std::to_string(w->cdsGmNoimDem1->recordCount() + w->cdsGmNoimDem2->recordCount() +
                            w->cdsGmNoimDem3->recordCount()),
             scalar("select count(*) from gmnoimdem where ndscode = 'S26001' and nddate = "
                    "'20261101'"));
    // Sets the limit to '2' again so later cases do not inherit the read-only one.
    m_shell->exec("update menulimit set mnlimit = '2' where puser_puid = 'CHOIMJ' and "
                  "mncode = 'GmNoimDem'");
}

// ---- output
// ---------------------------------------------------------------------------------------------

void TestGmNoimDem::printedRowsCarryTheTotals()
{
    TfrmGmNoimDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S26001"), 2026, 11);
    QVERIFY(w);
    // Building the report context fills cdstWork with the print rows, so it must run before those
    // rows are read.
    const reports::GMQ21010Context context = w->reportContext();
    const data::RecordSet &rows = *w->cdstWork;
    // More than eight rows, so both ordinary lines and total rows are present.
    QVERIFY(rows.recordCount() > 8);
    // The total rows, in print order, after their lines.
    QStringList totals;
    QString lastClass;
    // Rows come grouped by ascending incagubn class. The ZZZZ rows are the totals, recorded as
    // their label and calcsum. Once a total row has appeared, no ordinary line of class '0' may
    // follow.
    for (int r = 0; r < rows.recordCount(); ++r) {
        const data::Record row = rows.record(r);
        const QString cls = row.value(QStringLiteral("incagubn")).toString();
        QVERIFY(cls >= lastClass);
        lastClass = cls;
        if (row.value(QStringLiteral("ndbcode")).toString() == u"ZZZZ")
            totals << row.value(QStringLiteral("name1")).toString() + u' ' +
                          row.fieldByName(QStringLiteral("calcsum")).asDecimal().toPlainString();
        else
            QVERIFY(totals.isEmpty() || cls != u"0");
    }
    // Each tab's sums, which the total rows combine: (1) and (2) come from the first two tabs, (3)
    // from the third.
    const auto s0 = TfrmGmNoimDem::sumsOf(*w->cdsGmNoimDem1);
    const auto s1 = TfrmGmNoimDem::sumsOf(*w->cdsGmNoimDem2);
    const auto s2 = TfrmGmNoimDem::sumsOf(*w->cdsGmNoimDem3);
    // With tab sums of 100, 50 and 30, for example, the totals read (1) 100, (2) 50, (1+2) 150,
    // (3) 30 and (1+2-3) 120.
    QCOMPARE(totals, QStringList({"(1) " + s0.sum.toPlainString(), "(2) " + s1.sum.toPlainString(),
                                  "(1+2) " + (s0.sum + s1.sum).toPlainString(),
                                  "(3) " + s2.sum.toPlainString(),
                                  "(1+2-3) " + (s0.sum + s1.sum - s2.sum).toPlainString()}));
    // The footer's fifth row, sixth column, shows the same net figure.
    QCOMPARE(w->dgrdFoot->item(4, 5)->text(),
             FormatMask(s0.sum + s1.sum - s2.sum, u"###,###,###,###"));
    // An optional screenshot at a fixed size; nothing checks it.
    if (!qEnvironmentVariableIsEmpty("QX_WINDOW_PNG")) {
        w->window()->resize(1400, 800);
        w->grab().save(qEnvironmentVariable("QX_WINDOW_PNG"));
    }

    const reports::ReportLayout layout =
        reports::ReportRegistry::instance().create("GMQ21010", context.arguments());
    // A title and a fixed print date keep the pages identical on every run.
    const reports::PageModel model =
        reports::layoutReport(layout, {QStringLiteral("2026년 11월 노임청구"), {}, {},
                                       QStringLiteral("20261130")});
    QVERIFY(!model.pages.isEmpty());
    const reports::Page &page = model.pages.first();
    // The site label starts with the code in brackets.
    QVERIFY(page.find("qrlSite")->text().startsWith(QStringLiteral("[S26001] ")));
    QVERIFY(page.find("qrlPeriod")->text().contains(u'~'));
    // The mask ends in 0, so a zero figure prints "0" rather than nothing.
    QCOMPARE(page.find("qrlAggee")->text(), FormatMask(s0.ee, u"###,###,###,##0"));
    QStringList printed;
    // Gathers the name2 items of every page.
    for (const reports::Page &p : model.pages)
        for (const reports::PageItem *item : p.findAll(QStringLiteral("name2")))
            printed << item->text();
    QVERIFY(printed.contains(QStringLiteral("실행 합계")));
    QVERIFY(printed.contains(QStringLiteral("실집행금액")));
    // One printed name2 per print row, so no line or total row is lost or doubled.
    QCOMPARE(printed.size(), rows.recordCount());
}

void TestGmNoimDem::printPanelPreviewsToPdf()
{
    TfrmGmNoimDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S26001"), 2026, 11);
    QVERIFY(w);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gmq21010.pdf"));
    reports::ShowReportOptions options;
    options.output = reports::ReportOutput::Pdf;
    options.pdfPath = path;
    w->print->setShowOptions(options);
    w->btnPrt->click();
    // The print button shows the panel first.
    QVERIFY(!w->pnlPrint->isHidden());
    QCOMPARE(w->pnlPrint->reportTitle(), QStringLiteral("2026년 11월 노임청구"));
    // The report has exactly one print-option row, and that row holds its title.
    QCOMPARE(scalar("select count(*) || '/' || max(potitle) from prtopt where pogubn = '61' and "
                    "popcode = '21010'"),
             std::string("1/노임청구"));
    // BitBtn8 writes the PDF and hides the panel.
    w->pnlPrint->BitBtn8->click();
    QVERIFY(w->pnlPrint->isHidden());
    QVERIFY(QFile::exists(path));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    // Keeps only letters and digits, so the layout's spacing and punctuation do not matter.
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(other);
    // Each expected text is stripped the same way before it is searched for.
    for (QString expected : {QStringLiteral("2026년 11월 노임청구"), QStringLiteral("현장명"),
                             QStringLiteral("공사기간"), QStringLiteral("전회기성누계"),
                             QStringLiteral("(1+2-3)"), QStringLiteral("실집행금액"),
                             QStringLiteral("총합계금액")})
        QVERIFY2(text.contains(expected.remove(other)), qPrintable(expected + " in " + text));
    // Renders PNG files only when the variable names an output prefix; nothing checks them.
    if (!qEnvironmentVariableIsEmpty("QX_REPORT_PNG"))
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), path,
                           qEnvironmentVariable("QX_REPORT_PNG")});
}

void TestGmNoimDem::workbookOfThePrintQuery()
{
    TfrmGmNoimDem *w = open(QStringLiteral("PARKJS"), QStringLiteral("S26001"), 2026, 11);
    QVERIFY(w);
    // The base name ends with the month and the report's title.
    const QString base = w->excelBaseName();
    QVERIFY(base.endsWith(QStringLiteral("_2026년 11월_노임청구")));
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        // The save question is answered Yes, and the completion message is expected after it.
        PromptScript prompts;
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) +
                                  QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QStringList titles;
    // Reads the header cells A1 through H1.
    for (QChar c = u'A'; c <= u'H'; c = QChar(c.unicode() + 1))
        titles << sheet.text(QString(c) + u'1');
    QCOMPARE(titles, QStringList({"공종명", "세부공종", "실행금액", "집행금액", "전회기성",
                                  "금회기성", "기성누계", "비고"}));
    // Runs the print query again so cdstWork holds the rows the workbook was written from.
    w->reportContext(); // the same query
    const int n = w->cdstWork->recordCount();
    QVERIFY(n > 8);
    const data::Record last = w->cdstWork->record(n - 1);
    // Row 1 is the header, so the last of n records sits in row n + 1, and that record is the
    // final total.
    QCOMPARE(sheet.text("B" + QString::number(n + 1)), QStringLiteral("실집행금액"));
    // Column G of that row holds the final total's calcsum.
    QCOMPARE(qint64(sheet.number("G" + QString::number(n + 1))),
             last.fieldByName(QStringLiteral("calcsum")).asInteger());
    // No row follows the last record.
    QVERIFY(!sheet.cells.contains("B" + QString::number(n + 2)));

    // Nothing read, nothing written.
    m_shell->logout();
    // A fresh login and window with nothing searched, so no rows have been read.
    m_shell->login(QStringLiteral("PARKJS"));
    auto *empty =
        qobject_cast<TfrmGmNoimDem *>(m_shell->openFromMenu(QStringLiteral("TfrmGmNoimDem")));
    QVERIFY(empty);
    PromptScript prompts;
    // Exporting with no rows shows this message instead of the save question.
    prompts.expectMessage(TfrmGmNoimDem::kNoExcelData);
    empty->btnExcel->click();
}

// Builds the application and runs every private slot. The moc include below supplies the class's
// meta-object code.
QTEST_MAIN(TestGmNoimDem)
#include "tst_gmnoimdem.moc"
