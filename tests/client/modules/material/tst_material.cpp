// The material windows driven offscreen against a real tenant server over a copy of the demo
// member: the per-supplier claim summary, the supplier/site claim cross table and the site cross
// table of material costs agree with the material costs and claims entered for the same month;
// the site cross table follows the material closing (orders before, costs after); the paged
// prints carry every site column; the spreadsheets carry their total rows.
#include "DataErrors.h"
#include "ExcelExport.h"
#include "MaterialWindows.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "PagedColumns.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "ReportRegistry.h"
#include "ReportRows.h"
#include "TfrmGmJJCust.h"
#include "TfrmGmJJInDem.h"
#include "TfrmGmJJInDemInq.h"
#include "TfrmGmJJInDemInq1.h"
#include "TfrmGmJJSite.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"
#include "material/MaterialReports.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <map>
#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGmJJCust;
using qx::modules::TfrmGmJJInDem;
using qx::modules::TfrmGmJJInDemInq;
using qx::modules::TfrmGmJJInDemInq1;
using qx::modules::TfrmGmJJSite;
using qx::test::ModuleShell;

// Each private slot is a QtTest case, run in declaration order. init runs before each case and
// restores the four snapshot tables, and cleanup runs after each case and logs out, so every case
// starts logged out over the same data. The one shared state is m_shell, the session every helper
// goes through.
class TestMaterial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void costEntryShowsTheMonthBySupplierSiteAndInvoice();
    void closedMonthIsReadOnlyButReopening();
    void seedingFromOrdersReplacesTheMonthInOneTransaction();
    void seedingThatFailsChangesNothing();
    void invoiceTotalBecomesTheSiteCost();
    void invoiceNumbersContinueFromTheLargest();
    void supplierWithSitesIsNotDeleted();
    void siteTwiceForOneSupplierIsRefused();
    void typedCostIsPostedWhenLeavingTheGrid();
    void closingAndReopeningWithTheAdministratorPassword();
    void readOnlyRightWritesNothing();

    void claimShowsLinesScheduleAndTotals();
    void pullCarriesUnpaidLinesAndTheMonthsCosts();
    void pullThatFailsChangesNothing();
    void balanceGoesToPaymentOneEverywhere();
    void clearedPaymentDateIsClearedOnEveryLine();
    void claimReadOnlyRight();

    void summaryAgreesWithCostsAndClaims();
    void summaryWorkbookEndsWithItsTotalRow();
    void summaryPrintsItsRows();
    void searchBoxFindsTheNearestSupplier();

    void siteTableFollowsTheMaterialClosing();
    void siteTableTotalsAreEarlierPlusThisMonth();
    void monthWithoutSitesHasNoTable();

    void claimCrossTableAgreesWithTheSummary();
    void paymentSlotWithoutDateOrKindHasNoColumn();
    void claimCrossTablePrintsEverySitePaged_data();
    void claimCrossTablePrintsEverySitePaged();
    void siteTablePrintsSeventeenSitesAPage();

private:
    // Defaults to the user with full rights; cases that need the read-only user pass it
    // explicitly.
    template <typename W> W *open(const QString &windowClass, const QString &user = "PARKJS");
    void search(QWidget *w, int year, int month);
    // Returns the query's result as text, so assertions compare against the server's own text
    // form, such as "0" or "2500000", rather than against numbers.
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    // Reads a field as a double; used for stored amounts and for calculated fields such as calcjan
    // and calcsil alike.
    static double number(const data::Record &row, const QString &field)
    {
        return row.fieldByName(field).asFloat();
    }

    // Created once in initTestCase and kept for the whole run; every query, login and window goes
    // through it.
    std::unique_ptr<ModuleShell> m_shell;
};

void TestMaterial::initTestCase()
{
    // The shell is created before the windows are registered and before the snapshots are taken,
    // because both of those steps use it.
    m_shell = std::make_unique<ModuleShell>("material");
    modules::registerMaterialWindows(qx::WindowRegistry::instance());
    // Copies the four tables into keep_ tables once, so that init can put them back before every
    // case whatever the previous case wrote.
    for (const char *t : {"gmjjinput", "gmjjindem", "gmmagam", "ordmast"})
        m_shell->exec(std::string("create table keep_") + t + " as select * from " + t);
}

void TestMaterial::init()
{
    // Delete and re-insert are sent as one two-statement string per table, so each table ends up
    // with exactly its keep_ copy's rows.
    for (const char *t : {"gmjjinput", "gmjjindem", "gmmagam", "ordmast"})
        m_shell->exec(std::string("delete from ") + t + "; insert into " + t +
                      " select * from keep_" + t);
}

void TestMaterial::cleanup()
{
    // Logging out here makes the next open() log in afresh, possibly as a different user.
    m_shell->logout();
}

template <typename W> W *TestMaterial::open(const QString &windowClass, const QString &user)
{
    // Logs in first, because the menu and the rights it grants depend on the user.
    m_shell->login(user);
    // qobject_cast yields null when the opened window is not a W, which is why the first open in a
    // case is followed by QVERIFY(w).
    return qobject_cast<W *>(m_shell->openFromMenu(windowClass));
}

void TestMaterial::search(QWidget *w, int year, int month)
{
    // Relies on the window having a PeriodSelector child and a button named btnExe. The period is
    // set before the click, so the search runs on the new month.
    w->findChild<modules::PeriodSelector *>()->setPeriod(year, month);
    w->findChild<QPushButton *>("btnExe")->click();
}

// ---- material cost entry ----------------------------------------------------------------------

void TestMaterial::costEntryShowsTheMonthBySupplierSiteAndInvoice()
{
    // Opens the material cost entry window through the menu, the way a user would.
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("자재비 관리"));
    // November 2026 is an open month in the demo data, as the button checks below confirm.
    search(w, 2026, 11);
    // In an open month seeding, closing and aggregating are allowed and reopening is not; the
    // closed-month case checks the mirror image.
    QVERIFY(!w->monthClosed());
    QVERIFY(w->btnOrder->isEnabled() && w->btnMagam->isEnabled() && w->btnAgg->isEnabled());
    QVERIFY(!w->btnMagamClear->isEnabled());
    // The supplier list has one row per distinct cjccode of the month; months are stored as
    // first-of-month date strings, such as '20261101'.
    QCOMPARE(w->cdsSelect->recordCount(),
             std::stoi(scalar("select count(distinct cjccode) from gmjjinput where cjdate = '20261101'")));
    // Moving the supplier cursor reloads the site rows in cdsGmJJCust for that supplier only.
    QVERIFY(w->cdsSelect->locate("cjccode", QStringLiteral("M002")));
    QCOMPARE(w->cdsGmJJCust->recordCount(),
             std::stoi(scalar("select count(*) from gmjjinput where cjdate = '20261101' "
                              "and cjccode = 'M002'")));
    // If the sum is null the parse fails and value_or falls back to Decimal(). The mask inserts
    // thousands separators, so a sum of 1234567 shows as "1,234,567".
    QCOMPARE(w->edtAggKum->text(),
             FormatMask(Decimal::fromString(QString::fromStdString(scalar(
                            "select sum(cjkumk) from gmjjinput where cjdate = '20261101' "
                            "and cjccode = 'M002'"))).value_or(Decimal()),
                        u"###,###,###,###"));
    // Moving the site cursor reloads the invoice rows in cdsGmJJCustD, keyed by month, supplier
    // and site.
    QVERIFY(w->cdsGmJJCust->locate("cjscode", QStringLiteral("S25095")));
    QCOMPARE(w->cdsGmJJCustD->recordCount(),
             std::stoi(scalar("select count(*) from gmjjinputd where cjdate = '20261101' "
                              "and cjccode = 'M002' and cjscode = 'S25095'")));
    QCOMPARE(w->dgrdGmJJCust->columns().at(2).title, QStringLiteral("자재비"));
}

void TestMaterial::closedMonthIsReadOnlyButReopening()
{
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    // September 2026 is closed in the demo data.
    search(w, 2026, 9);
    QVERIFY(w->monthClosed());
    QVERIFY(w->dgrdGmJJCust->isReadOnly());
    QVERIFY(!w->btnOrder->isEnabled() && !w->btnMagam->isEnabled() && !w->btnAgg->isEnabled());
    QVERIFY(w->btnMagamClear->isEnabled());
    // No row can be started in a closed month.
    const int before = w->cdsGmJJCustD->recordCount();
    // addInvoice reports the refusal through its return value, and the unchanged count shows that
    // no half-started row was left behind.
    QVERIFY(!w->addInvoice());
    QCOMPARE(w->cdsGmJJCustD->recordCount(), before);
}

void TestMaterial::seedingFromOrdersReplacesTheMonthInOneTransaction()
{
    // A December invoice numbered 9 is inserted first, so the case can check afterwards that
    // seeding leaves invoices alone.
    m_shell->exec("insert into gmjjinputd (cjmid, cjdate, cjscode, cjccode, cjtdate, cjkumk) "
                  "values ('QVDEMO', '20261201', 'S25101', 'M001', 9, 1234)");
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    search(w, 2026, 12);
    {
        // Each PromptScript scripts the message boxes raised inside its scope. Here the reseed
        // question is answered Yes under its caption, and it is asked because December already has
        // rows.
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJCust::kReseed, Prompter::Yes, QStringLiteral("삭제후 집계"));
        // Returns true only when the month was actually re-seeded.
        QVERIFY(w->seedFromOrders());
    }
    // One row per site and supplier with the order sum; the costs wait to be entered.
    QCOMPARE(scalar("select count(*) from gmjjinput where cjdate = '20261201'"),
             scalar("select count(*) from (select distinct site_scode, omccode from ordmast "
                    "where omdate like '202612%') o"));
    // Each seeded row's cjekumk takes the order amount omkumk, so the month totals must agree.
    // Orders are matched to the month by the '202612' prefix of omdate.
    QCOMPARE(scalar("select sum(cjekumk) from gmjjinput where cjdate = '20261201'"),
             scalar("select sum(omkumk) from ordmast where omdate like '202612%'"));
    QCOMPARE(scalar("select count(*) from gmjjinput where cjdate = '20261201' and cjkumk is not null"),
             std::string("0"));
    // The invoices stay.
    QCOMPARE(scalar("select count(*) from gmjjinputd where cjdate = '20261201' and cjtdate = 9"),
             std::string("1"));
    // No is no.
    const std::string rows = scalar("select count(*) from gmjjinput where cjdate = '20261201'");
    // Setting every cjkumk to 5 makes a re-seed visible, because re-seeding would leave cjkumk
    // null.
    m_shell->exec("update gmjjinput set cjkumk = 5 where cjdate = '20261201'");
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJCust::kReseed, Prompter::No, QStringLiteral("삭제후 집계"));
        // Answering No returns false without touching the rows.
        QVERIFY(!w->seedFromOrders());
    }
    QCOMPARE(scalar("select count(*) from gmjjinput where cjdate = '20261201' and cjkumk = 5"), rows);
    // A month with neither costs nor orders seeds without a question and stays empty.
    search(w, 2025, 5);
    // No PromptScript scope is open here, yet the call still succeeds, although nothing is
    // inserted for May 2025.
    QVERIFY(w->seedFromOrders());
    QCOMPARE(scalar("select count(*) from gmjjinput where cjdate = '20250501'"), std::string("0"));
}

void TestMaterial::seedingThatFailsChangesNothing()
{
    // A statement trigger that raises on any insert into gmjjinput makes the seed fail after its
    // delete has already run.
    m_shell->exec("create function refuse_seed() returns trigger language plpgsql as $$ begin "
                  "raise exception 'seed refused'; end $$");
    m_shell->exec("create trigger refuse after insert on gmjjinput for each statement "
                  "execute function refuse_seed()");
    // The fingerprint is an md5 over every December row's text, sorted, so any changed column,
    // added row or removed row changes it.
    const std::string before = scalar("select md5(string_agg(t::text, ';' order by t::text)) "
                                      "from gmjjinput t where cjdate = '20261201'");
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    search(w, 2026, 12);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJCust::kReseed, Prompter::Yes, QStringLiteral("삭제후 집계"));
        // The failure is reported in a second box under the window caption; its text is left empty
        // in the script.
        prompts.expectMessage({}, Prompter::Ok, TfrmGmJJCust::kCaption);
        QVERIFY(!w->seedFromOrders());
    }
    // The trigger and function are dropped before comparing, because init restores rows only and
    // would leave the trigger to break later cases.
    m_shell->exec("drop trigger refuse on gmjjinput; drop function refuse_seed()");
    // An equal fingerprint shows that the delete was undone together with the failed insert.
    QCOMPARE(scalar("select md5(string_agg(t::text, ';' order by t::text)) from gmjjinput t "
                    "where cjdate = '20261201'"),
             before);
}

void TestMaterial::invoiceTotalBecomesTheSiteCost()
{
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    search(w, 2026, 11);
    QVERIFY(w->cdsSelect->locate("cjccode", QStringLiteral("M001")));
    QVERIFY(w->cdsGmJJCust->locate("cjscode", QStringLiteral("S25101")));
    // Aggregation writes the sum of the site's invoices into the site's cjkumk.
    w->btnAgg->click();
    QCOMPARE(scalar("select cjkumk from gmjjinput where cjdate = '20261101' and cjccode = 'M001' "
                    "and cjscode = 'S25101'"),
             scalar("select sum(cjkumk) from gmjjinputd where cjdate = '20261101' and "
                    "cjccode = 'M001' and cjscode = 'S25101'"));
    // After aggregating, the supplier cursor is still on M001 rather than reset to the first row.
    QCOMPARE(w->cdsSelect->currentRecord().value("cjccode").toString(), QStringLiteral("M001"));
    // Without invoices the site's cost becomes 0.
    m_shell->exec("delete from gmjjinputd where cjdate = '20261101' and cjccode = 'M001' "
                  "and cjscode = 'S25101'");
    // The invoices were deleted behind the window's back, so it must reload them before
    // aggregating again.
    w->readInvoices();
    w->btnAgg->click();
    // A sum over no invoices is stored as 0, not null.
    QCOMPARE(scalar("select cjkumk from gmjjinput where cjdate = '20261101' and cjccode = 'M001' "
                    "and cjscode = 'S25101'"),
             std::string("0"));
}

void TestMaterial::invoiceNumbersContinueFromTheLargest()
{
    // The site's invoices are cleared and replaced by numbers 1 and 3, leaving a gap at 2.
    m_shell->exec("delete from gmjjinputd where cjdate = '20261101' and cjccode = 'M003' "
                  "and cjscode = 'S26001'");
    m_shell->exec("insert into gmjjinputd (cjmid, cjdate, cjscode, cjccode, cjtdate, cjkumk) "
                  "values ('QVDEMO', '20261101', 'S26001', 'M003', 1, 10), "
                  "('QVDEMO', '20261101', 'S26001', 'M003', 3, 30)");
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    search(w, 2026, 11);
    QVERIFY(w->cdsSelect->locate("cjccode", QStringLiteral("M003")));
    QVERIFY(w->cdsGmJJCust->locate("cjscode", QStringLiteral("S26001")));
    QCOMPARE(w->cdsGmJJCustD->recordCount(), 2);
    // The new invoice is numbered max+1 = 4, not count+1 = 3, so it cannot collide with the
    // existing 3.
    QVERIFY(w->addInvoice());
    QCOMPARE(w->cdsGmJJCustD->fieldByName("cjtdate").asInteger(), 4);
    w->cdsGmJJCustD->fieldByName("cjkumk").setAsInteger(40);
    // post() writes the new invoice to the server; the string_agg below reads it back in number
    // order.
    w->cdsGmJJCustD->post();
    QCOMPARE(scalar("select string_agg(cjtdate::text || ':' || cjkumk, ',' order by cjtdate) "
                    "from gmjjinputd where cjdate = '20261101' and cjccode = 'M003' and "
                    "cjscode = 'S26001'"),
             std::string("1:10,3:30,4:40"));
    // 10 + 30 + 40 = 80; the total is below a thousand, so no separator appears.
    QCOMPARE(w->edtAggKumD->text(), QStringLiteral("80"));
}

void TestMaterial::supplierWithSitesIsNotDeleted()
{
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    search(w, 2026, 11);
    QVERIFY(w->cdsSelect->locate("cjccode", QStringLiteral("M001")));
    {
        PromptScript prompts;
        // Only the text is scripted, so the box is answered with the script's default.
        prompts.expectMessage(TfrmGmJJCust::kHasSites);
        bool refused = false;
        // The refusal arrives as a qx::data::Abort thrown from deleteRecord rather than as a
        // return value, so the case catches it.
        try {
            w->cdsSelect->deleteRecord();
        } catch (const qx::data::Abort &) {
            refused = true;
        }
        QVERIFY(refused);
    }
    // A supplier added by hand has only its placeholder row, and goes again.
    QVERIFY(w->addSupplier(QStringLiteral("E002")));
    QCOMPARE(scalar("select count(*) from gmjjinput where cjdate = '20261101' and "
                    "cjccode = 'E002' and cjscode = ''"),
             std::string("1"));
    // After adding, the cursor sits on the new supplier, with its name looked up.
    QCOMPARE(w->cdsSelect->currentRecord().value("cname").toString(), QStringLiteral("서울중기"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJCust::kSupplierExists);
        // A second add of the same supplier in the same month is refused with kSupplierExists.
        QVERIFY(!w->addSupplier(QStringLiteral("E002")));
    }
    QVERIFY(w->cdsSelect->locate("cjccode", QStringLiteral("E002")));
    // No prompt is scripted, because a supplier with only its placeholder row is deleted without
    // the sites question.
    w->cdsSelect->deleteRecord();
    QCOMPARE(scalar("select count(*) from gmjjinput where cjdate = '20261101' and cjccode = 'E002'"),
             std::string("0"));
}

void TestMaterial::siteTwiceForOneSupplierIsRefused()
{
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    search(w, 2026, 11);
    // addSite puts the site under the supplier currently selected, here the one just added.
    QVERIFY(w->addSupplier(QStringLiteral("E003")));
    QVERIFY(w->addSite(QStringLiteral("S26002")));
    // The cost is set on the current site row and posted straight to the server.
    w->cdsGmJJCust->fieldByName("cjkumk").setAsInteger(2500000);
    w->cdsGmJJCust->post();
    QCOMPARE(scalar("select cjkumk from gmjjinput where cjdate = '20261101' and "
                    "cjccode = 'E003' and cjscode = 'S26002'"),
             std::string("2500000"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJCust::kSiteExists);
        QVERIFY(!w->addSite(QStringLiteral("S26002")));
    }
    QCOMPARE(scalar("select count(*) from gmjjinput where cjdate = '20261101' and cjccode = 'E003' "
                    "and cjscode = 'S26002'"),
             std::string("1"));
    // A site row goes with its invoices, from the keyboard after the question.
    m_shell->exec("insert into gmjjinputd (cjmid, cjdate, cjscode, cjccode, cjtdate, cjkumk) "
                  "values ('QVDEMO', '20261101', 'S26002', 'E003', 1, 10)");
    QVERIFY(w->cdsGmJJCust->locate("cjscode", QStringLiteral("S26002")));
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("삭제하시겠습니까?"), Prompter::Yes,
                              QStringLiteral("삭제"));
        // Ctrl+Delete on the site grid raises the delete question, answered Yes, and removes the
        // site row and its invoices together.
        QTest::keyClick(w->dgrdGmJJCust, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(scalar("select count(*) from gmjjinputd where cjdate = '20261101' and cjccode = 'E003'"),
             std::string("0"));
    QCOMPARE(scalar("select count(*) from gmjjinput where cjdate = '20261101' and cjccode = 'E003' "
                    "and cjscode = 'S26002'"),
             std::string("0"));
    // Without a supplier there is no site to add.
    search(w, 2025, 5);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJCust::kSupplierFirst);
        QVERIFY(!w->addSite(QStringLiteral("S26002")));
    }
}

void TestMaterial::typedCostIsPostedWhenLeavingTheGrid()
{
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    // The window must be shown and active, or the focus changes below would not deliver focus-out
    // events.
    w->window()->show();
    QApplication::setActiveWindow(w->window());
    QVERIFY(QTest::qWaitForWindowActive(w->window()));
    search(w, 2026, 11);
    QVERIFY(w->cdsSelect->locate("cjccode", QStringLiteral("M004")));
    QVERIFY(w->cdsGmJJCust->locate("cjscode", QStringLiteral("S25101")));
    // Focus starts in the site grid, so moving it to the supplier grid counts as leaving the site
    // grid.
    w->dgrdGmJJCust->setFocus();
    w->cdsGmJJCust->edit();
    // The value is edited but not posted; the case relies on the focus change alone to post it.
    w->cdsGmJJCust->fieldByName("cjkumk1").setAsInteger(777000);
    w->dgrdSelect->setFocus();
    // Delivers the pending focus events before the server is queried.
    QApplication::processEvents();
    QCOMPARE(scalar("select cjkumk1 from gmjjinput where cjdate = '20261101' and "
                    "cjccode = 'M004' and cjscode = 'S25101'"),
             std::string("777000"));
}

void TestMaterial::closingAndReopeningWithTheAdministratorPassword()
{
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust");
    search(w, 2026, 11);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJCust::kClose, Prompter::Yes, QStringLiteral("마감"));
        // Closing asks for confirmation under its caption and returns true once the month is
        // closed.
        QVERIFY(w->closeMonth());
    }
    QVERIFY(w->monthClosed());
    QVERIFY(w->btnMagamClear->isEnabled());
    // The reopen button only shows the administrator panel; the month stays closed until
    // confirmReopen succeeds.
    w->btnMagamClear->click();
    QVERIFY(w->pnlAdmin->isVisibleTo(w));
    // Each Try holds the typed id and password, and the message and caption expected for them.
    struct Try
    {
        QString id, password, message, caption;
    };
    // The cases are an empty id, a password of spaces only (so blanks count as missing), a valid
    // user id that is not the administrator's, and the administrator with a wrong password.
    const Try tries[] = {
        {QString(), QStringLiteral("x"), TfrmGmJJCust::kIdMissing, TfrmGmJJCust::kCaption},
        {QStringLiteral("ADMIN"), QStringLiteral("  "), TfrmGmJJCust::kPasswordMissing,
         TfrmGmJJCust::kCaption},
        // A wrong id is told before the password is looked at; the user's own id is not enough.
        {QStringLiteral("PARKJS"), QStringLiteral("pass1234"), TfrmGmJJCust::kIdWrong,
         QStringLiteral("입력 값 확인")},
        {QStringLiteral("ADMIN"), QStringLiteral("wrong"), TfrmGmJJCust::kPasswordWrong,
         QStringLiteral("입력 값 확인")},
    };
    for (const Try &t : tries) {
        w->edtAdminId->setText(t.id);
        w->edtAdminPw->setText(t.password);
        PromptScript prompts;
        prompts.expectMessage(t.message, Prompter::Ok, t.caption);
        // Every bad entry returns false and leaves the month closed.
        QVERIFY(!w->confirmReopen());
        QVERIFY(w->monthClosed());
    }
    // The administrator credentials come from ModuleShell, which sets up the server.
    w->edtAdminId->setText(ModuleShell::adminId);
    w->edtAdminPw->setText(ModuleShell::adminPassword);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJCust::kReopen, Prompter::Yes, QStringLiteral("해지"));
        // After the credentials pass, the reopen itself still asks for confirmation.
        QVERIFY(w->confirmReopen());
    }
    QVERIFY(!w->monthClosed());
    QVERIFY(!w->pnlAdmin->isVisibleTo(w));
    // The month's gmmagam row now has gmgubn '2', followed by the id of the logged-in user, not
    // the administrator's id.
    QCOMPARE(scalar("select string_agg(gmgubn || coalesce(gmuidclear, ''), ',') from gmmagam "
                    "where gmnal = '20261101'"),
             std::string("2PARKJS"));
    // Closing again turns the re-opened mark back and adds a further one.
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJCust::kClose, Prompter::Yes, QStringLiteral("마감"));
        QVERIFY(w->closeMonth());
    }
    // string_agg has no order here, but both rows have gmgubn '1', so the result is "11" either
    // way.
    QCOMPARE(scalar("select string_agg(gmgubn, '') from gmmagam where gmnal = '20261101'"),
             std::string("11"));
}

void TestMaterial::readOnlyRightWritesNothing()
{
    // Opens as the user that has read right only on this window.
    auto *w = open<TfrmGmJJCust>("TfrmGmJJCust", "CHOIMJ");
    QVERIFY(w);
    search(w, 2026, 11);
    // Reading still works: the suppliers of the month load.
    QVERIFY(w->cdsSelect->recordCount() > 0);
    QVERIFY(w->dgrdGmJJCust->isReadOnly());
    QVERIFY(!w->btnOrder->isEnabled() && !w->btnMagam->isEnabled() && !w->btnAgg->isEnabled());
    // Seeding is refused by its return value, with no prompt scripted.
    QVERIFY(!w->seedFromOrders());
    QVERIFY(!w->addSupplier(QStringLiteral("E002")));
    // The count is not restricted to a month, so nothing for E002 was written in any month.
    QCOMPARE(scalar("select count(*) from gmjjinput where cjccode = 'E002'"), std::string("0"));
}

// ---- claims ----------------------------------------------------------------------------------

void TestMaterial::claimShowsLinesScheduleAndTotals()
{
    auto *w = open<TfrmGmJJInDem>("TfrmGmJJInDem");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("자재비 청구"));
    search(w, 2026, 11);
    // The demo data has six suppliers claiming in November, and M002 has six site lines.
    QCOMPARE(w->cdsSelect->recordCount(), 6);
    QVERIFY(w->cdsSelect->locate("cjdccode", QStringLiteral("M002")));
    QCOMPARE(w->cdsGmJJInDem->recordCount(), 6);
    // The stored schedule date is shown as yyyy/mm/dd in slot 1, along with that slot's payment
    // kind.
    QCOMPARE(w->edtDates.at(0)->text(), QStringLiteral("2026/12/10"));
    QCOMPARE(w->cbKinds.at(0)->currentText(), QStringLiteral("현금"));
    // modelColumnOf maps a field name to its grid column. Payment 1 has a schedule, so its column
    // shows; payment 2 has none, so its column is hidden.
    const int pay1 = w->dgrdGmJJInDem->modelColumnOf("cjdkumk1");
    const int pay2 = w->dgrdGmJJInDem->modelColumnOf("cjdkumk2");
    QVERIFY(!w->dgrdGmJJInDem->isColumnHidden(pay1));
    QVERIFY(w->dgrdGmJJInDem->isColumnHidden(pay2));
    // A deduction typed on a line goes to the server at once; the balances and the total follow.
    QVERIFY(w->cdsGmJJInDem->locate("cjdscode", QStringLiteral("S26001")));
    // The balance is read before the edit, so the drop can be checked exactly.
    const double before = number(w->cdsGmJJInDem->currentRecord(), "calcjan");
    w->cdsGmJJInDem->edit();
    // The deduction is posted at once, and the assertion below reads it back from the server.
    w->cdsGmJJInDem->fieldByName("cjdgongkumk").setAsInteger(300000);
    w->cdsGmJJInDem->post();
    QCOMPARE(scalar("select cjdgongkumk from gmjjindem where cjddate = '20261101' and "
                    "cjdccode = 'M002' and cjdscode = 'S26001'"),
             std::string("300000"));
    // calcjan is sum − cjdprekumk − cjdgongkumk − cjdyoukumk, so a 300000 deduction lowers it by
    // exactly 300000.
    QCOMPARE(number(w->cdsGmJJInDem->currentRecord(), "calcjan"), before - 300000);
    // cdsGmJJInDemSum holds one totals record, which follows the lines after the post.
    QCOMPARE(number(w->cdsGmJJInDemSum->currentRecord(), "cjdgongkumk"),
             w->cdsGmJJInDem->sum("cjdgongkumk").toDouble());
    QCOMPARE(w->cdsGmJJInDemSum->currentRecord().value("sname").toString(), QStringLiteral("합계"));
    // The same site twice for one supplier is refused.
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJInDem::kSiteExists);
        // Duplicate sites are refused with kSiteExists and a false return, as in the cost entry
        // window.
        QVERIFY(!w->addSite(QStringLiteral("S26001")));
    }
}

void TestMaterial::pullCarriesUnpaidLinesAndTheMonthsCosts()
{
    // November: M005 on S25101 still owes and has no December cost; M006 on S25101 was settled.
    m_shell->exec("delete from gmjjinput where cjdate = '20261201' and cjscode = 'S25101' "
                  "and cjccode in ('M005', 'M006')");
    // M006's November line gets cjdprekumk equal to everything owed: costs through November less
    // what was paid before. For example, 10,000,000 of costs and 6,000,000 paid gives 4,000,000.
    // With no deduction or retention this settles the line.
    m_shell->exec("update gmjjindem j set cjdprekumk = s.owed, cjdgongkumk = 0, cjdyoukumk = 0 "
                  "from (select coalesce(sum(case when cjdate <= '20261101' then cjkumk end), 0) - "
                  "  (select coalesce(sum(coalesce(cjdprekumk,0) + coalesce(cjdgongkumk,0) + "
                  "   coalesce(cjdkumk0,0) + coalesce(cjdkumk1,0) + coalesce(cjdkumk2,0)), 0) "
                  "   from gmjjindem where cjddate < '20261101' and cjdccode = 'M006' "
                  "   and cjdscode = 'S25101') owed "
                  "  from gmjjinput where cjccode = 'M006' and cjscode = 'S25101') s "
                  "where j.cjddate = '20261101' and j.cjdccode = 'M006' and j.cjdscode = 'S25101'");
    auto *w = open<TfrmGmJJInDem>("TfrmGmJJInDem");
    search(w, 2026, 12);
    {
        PromptScript prompts;
        // December already has lines, so the pull asks first.
        prompts.expectMessage(TfrmGmJJInDem::kReseed, Prompter::Yes, QStringLiteral("삭제후 집계"));
        QVERIFY(w->pullLines());
    }
    // Counts December lines on S25101 for one supplier; the result is "1" or "0" because a site
    // occurs once per supplier.
    auto has = [this](const char *supplier) {
        return scalar(std::string("select count(*) from gmjjindem where cjddate = '20261201' and "
                                  "cjdscode = 'S25101' and cjdccode = '") + supplier + "'");
    };
    // M005 still owes and is carried, M006 is settled and is not, and M001 keeps its December cost
    // line.
    QCOMPARE(has("M005"), std::string("1"));
    QCOMPARE(has("M006"), std::string("0"));
    QCOMPARE(has("M001"), std::string("1"));
    // The pulled lines carry no amounts, dates or kinds.
    QCOMPARE(scalar("select count(*) from gmjjindem where cjddate = '20261201' and "
                    "(cjdprekumk is not null or cjdkumk1 is not null or cjddate1 is not null)"),
             std::string("0"));
    // A carried line without a cost this month: 금회금액 0 (it has costs before), and nothing
    // owed once November's payment is counted.
    QVERIFY(w->cdsSelect->locate("cjdccode", QStringLiteral("M005")));
    QVERIFY(w->cdsGmJJInDem->locate("cjdscode", QStringLiteral("S25101")));
    // cjkumk1 is this month's cost and cjkumk what was owed before.
    QCOMPARE(number(w->cdsGmJJInDem->currentRecord(), "cjkumk1"), 0.0);
    QCOMPARE(number(w->cdsGmJJInDem->currentRecord(), "cjkumk"), 0.0);
    // The retention kept in earlier months is owed again: 전월미지급 of the rebar supplier.
    QVERIFY(w->cdsSelect->locate("cjdccode", QStringLiteral("M002")));
    QVERIFY(w->cdsGmJJInDem->locate("cjdscode", QStringLiteral("S25101")));
    // The expected value is the sum of earlier retentions alone, so in the demo data M002 on
    // S25101 owes nothing else from earlier months.
    QCOMPARE(number(w->cdsGmJJInDem->currentRecord(), "cjkumk"),
             std::stod(scalar("select sum(cjdyoukumk) from gmjjindem where cjddate < '20261201' "
                              "and cjdccode = 'M002' and cjdscode = 'S25101'")));
    // Guards against the comparison passing as 0 == 0.
    QVERIFY(number(w->cdsGmJJInDem->currentRecord(), "cjkumk") > 0);
}

void TestMaterial::pullThatFailsChangesNothing()
{
    // Same pattern as the seeding failure: any insert into gmjjindem raises, so the pull's insert
    // fails after its delete.
    m_shell->exec("create function refuse_pull() returns trigger language plpgsql as $$ begin "
                  "raise exception 'pull refused'; end $$");
    m_shell->exec("create trigger refuse after insert on gmjjindem for each statement "
                  "execute function refuse_pull()");
    const std::string before = scalar("select md5(string_agg(t::text, ';' order by t::text)) "
                                      "from gmjjindem t where cjddate = '20261201'");
    auto *w = open<TfrmGmJJInDem>("TfrmGmJJInDem");
    search(w, 2026, 12);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJInDem::kReseed, Prompter::Yes, QStringLiteral("삭제후 집계"));
        // The failure is reported under the window caption; its text is left empty in the script.
        prompts.expectMessage({}, Prompter::Ok, TfrmGmJJInDem::kCaption);
        QVERIFY(!w->pullLines());
    }
    // Dropped before comparing, because init does not remove triggers.
    m_shell->exec("drop trigger refuse on gmjjindem; drop function refuse_pull()");
    QCOMPARE(scalar("select md5(string_agg(t::text, ';' order by t::text)) from gmjjindem t "
                    "where cjddate = '20261201'"),
             before);
}

void TestMaterial::balanceGoesToPaymentOneEverywhere()
{
    auto *w = open<TfrmGmJJInDem>("TfrmGmJJInDem");
    search(w, 2026, 11);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJInDem::kBalanceToPayment, Prompter::No,
                              QStringLiteral("집계"));
        // Answering No returns false; the Yes run below then does the work.
        QVERIFY(!w->balanceToPayment());
    }
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJJInDem::kBalanceToPayment, Prompter::Yes,
                              QStringLiteral("집계"));
        QVERIFY(w->balanceToPayment());
    }
    // Every supplier's every line: 지급금액1 is the line's 잔액, so 실지급액 is 0 where nothing else
    // was paid.
    for (int r = 0; r < w->cdsSelect->recordCount(); ++r) {
        // setRecNo is 1-based, hence r + 1. Moving the supplier reloads cdsGmJJInDem with that
        // supplier's lines.
        w->cdsSelect->setRecNo(r + 1);
        for (int l = 0; l < w->cdsGmJJInDem->recordCount(); ++l) {
            const data::Record line = w->cdsGmJJInDem->record(l);
            // Payment 1 takes the whole balance, so it equals calcjan.
            QCOMPARE(number(line, "cjdkumk1"), number(line, "calcjan"));
        }
    }
}

void TestMaterial::clearedPaymentDateIsClearedOnEveryLine()
{
    auto *w = open<TfrmGmJJInDem>("TfrmGmJJInDem");
    search(w, 2026, 11);
    // The slot 1 amounts are kept, to show that applying a schedule changes only dates and kinds.
    const std::string amounts = scalar("select sum(cjdkumk1) from gmjjindem where cjddate = '20261101'");
    w->edtDates.at(0)->clear();
    w->cbKinds.at(0)->setCurrentIndex(2); // the empty entry
    // The date is typed without separators; the panel shows it back with slashes.
    w->edtDates.at(1)->setText(QStringLiteral("20261225"));
    w->cbKinds.at(1)->setCurrentIndex(1);
    // Applying writes the panel's schedule onto every line of the month.
    QVERIFY(w->applySchedule());
    QCOMPARE(scalar("select count(*) from gmjjindem where cjddate = '20261101' and "
                    "(coalesce(cjddate1, '') <> '' or coalesce(cjdgubn1, '') <> '')"),
             std::string("0"));
    // Every line gets the same slot 2 date and kind.
    QCOMPARE(scalar("select count(distinct cjddate2 || cjdgubn2) from gmjjindem "
                    "where cjddate = '20261101'"),
             std::string("1"));
    // "20261225" followed by kind "1" gives "202612251"; combo index 1 is stored as kind '1'.
    QCOMPARE(scalar("select max(cjddate2 || cjdgubn2) from gmjjindem where cjddate = '20261101'"),
             std::string("202612251"));
    QCOMPARE(scalar("select sum(cjdkumk1) from gmjjindem where cjddate = '20261101'"), amounts);
    // The panel shows the stored schedule; slot 1 has no column now, slot 2 has.
    QCOMPARE(w->edtDates.at(1)->text(), QStringLiteral("2026/12/25"));
    // With neither a date nor a kind, slot 1 has no column even though its amounts remain.
    QVERIFY(w->dgrdGmJJInDem->isColumnHidden(w->dgrdGmJJInDem->modelColumnOf("cjdkumk1")));
    QVERIFY(!w->dgrdGmJJInDem->isColumnHidden(w->dgrdGmJJInDem->modelColumnOf("cjdkumk2")));
}

void TestMaterial::claimReadOnlyRight()
{
    // Any earlier row is removed first, so the insert cannot leave two limits for the same user
    // and menu.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GMJajaeDem'");
    // The limit value '1' on menu GMJajaeDem is what makes the window read-only, as the assertions
    // show.
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GMJajaeDem', '1')");
    auto *w = open<TfrmGmJJInDem>("TfrmGmJJInDem", "CHOIMJ");
    QVERIFY(w);
    search(w, 2026, 11);
    QVERIFY(w->cdsGmJJInDem->recordCount() > 0);
    QVERIFY(w->dgrdGmJJInDem->isReadOnly());
    // All four writing actions are disabled on screen.
    for (QPushButton *b : {w->btnPull, w->btnDeleteAll, w->btnBalance, w->btnApply})
        QVERIFY(!b->isEnabled());
    // The fingerprint covers the whole table, so a write to any month would show.
    const std::string before = scalar("select md5(string_agg(t::text, ';' order by t::text)) "
                                      "from gmjjindem t");
    // Each action is also refused when called directly, not only through its disabled button.
    QVERIFY(!w->pullLines());
    QVERIFY(!w->deleteMonth());
    QVERIFY(!w->balanceToPayment());
    QVERIFY(!w->applySchedule());
    QCOMPARE(scalar("select md5(string_agg(t::text, ';' order by t::text)) from gmjjindem t"),
             before);
    // The row is removed again, because init does not restore menulimit.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GMJajaeDem'");
}

// ---- per-supplier summary ----------------------------------------------------------------------

// Every supplier's 금회금액 is its material cost of the month on the sites it claims, 전월미지급
// the earlier costs less what was paid before (retention owed again), and the balances follow.
void TestMaterial::summaryAgreesWithCostsAndClaims()
{
    // A retention in October is owed again in November; a deduction is not.
    m_shell->exec("update gmjjindem set cjdyoukumk = 5000000, cjdgongkumk = 1000000 "
                  "where cjddate = '20261001' and cjdccode = 'M001' and cjdscode = 'S25101'");
    // The rows checked below are computed with SQL straight from the tables, not from another
    // window.
    auto *w = open<TfrmGmJJInDemInq>("TfrmGmJJInDemInq");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("거래처별 자재비 청구"));
    search(w, 2026, 11);
    RecordSet *rs = w->cdsGmJJInDemInq;
    // One row per supplier with a November claim line.
    QCOMPARE(rs->recordCount(), std::stoi(scalar(
        "select count(distinct cjdccode) from gmjjindem where cjddate = '20261101'")));
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record row = rs->record(r);
        const std::string c = row.value("cjdccode").toString().toStdString();
        // Restricts costs and payments to the sites the supplier claims in November, because the
        // summary counts only those.
        const std::string sites = " and cjscode in (select cjdscode from gmjjindem where "
                                  "cjddate = '20261101' and cjdccode = '" + c + "')";
        const double now = std::stod(scalar(
            "select coalesce(sum(cjkumk), 0) from gmjjinput where cjdate = '20261101' "
            "and cjccode = '" + c + "'" + sites));
        const double before = std::stod(scalar(
            "select coalesce(sum(cjkumk), 0) from gmjjinput where cjdate < '20261101' "
            "and cjccode = '" + c + "'" + sites));
        // Paid counts cjdprekumk, cjdgongkumk and cjdkumk0 to cjdkumk3 on earlier lines but not
        // cjdyoukumk. With 30,000,000 earlier costs, 24,000,000 paid ahead and a 1,000,000
        // deduction, the 5,000,000 retention remains owed.
        const double paid = std::stod(scalar(
            "select coalesce(sum(coalesce(cjdprekumk,0) + coalesce(cjdgongkumk,0) + "
            "coalesce(cjdkumk0,0) + coalesce(cjdkumk1,0) + coalesce(cjdkumk2,0) + "
            "coalesce(cjdkumk3,0)), 0) from gmjjindem where cjddate < '20261101' and "
            "cjdccode = '" + c + "' and cjdscode in (select cjdscode from gmjjindem where "
            "cjddate = '20261101' and cjdccode = '" + c + "')"));
        QCOMPARE(number(row, "cjkumk1"), now);
        QCOMPARE(number(row, "cjkumk"), before - paid);
        // cjsum is what was owed before plus this month's cost.
        QCOMPARE(number(row, "cjsum"), before - paid + now);
        QCOMPARE(number(row, "calcjan"), number(row, "cjsum") - number(row, "cjdprekumk") -
                                             number(row, "cjdgongkumk") -
                                             number(row, "cjdyoukumk"));
        // The actual balance subtracts payment 0 and all ten scheduled payments.
        double payments = number(row, "cjdkumk0");
        for (int i = 1; i <= 10; ++i)
            payments += number(row, QStringLiteral("cjdkumk%1").arg(i));
        QCOMPARE(number(row, "calcsil"), number(row, "calcjan") - payments);
    }
    // The totals line sums the rows.
    QCOMPARE(w->findChild<QLineEdit *>("edtSum_cjkumk1")->text(),
             FormatMask(rs->sum("cjkumk1"), u"###,###,###,###"));
    // Guards against both sides being zero.
    QVERIFY(rs->sum("cjkumk1").toDouble() > 0);
}

void TestMaterial::summaryWorkbookEndsWithItsTotalRow()
{
    auto *w = open<TfrmGmJJInDemInq>("TfrmGmJJInDemInq");
    search(w, 2026, 10);
    const QString base = QStringLiteral("2026년 10월_거래처별 자재비 청구");
    // The workbook name is built from the searched month.
    QCOMPARE(w->excelBaseName(), base);
    // Another month on screen than searched: told, searched again, then written.
    w->period->setPeriod(2026, 11);
    {
        // The window first tells the user it will search, then asks before saving, then reports
        // that the save is done.
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral(" 조회 작업 후 출력 합니다. "));
        prompts.expectMessage({}, Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    // The file carries November, the month searched again before writing.
    const QString file =
        ReportFolderPath() + QStringLiteral("/2026년 11월_거래처별 자재비 청구.xlsx");
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    const int n = w->cdsGmJJInDemInq->recordCount();
    QCOMPARE(sheet.text("C1"), QStringLiteral("업체명"));
    // Row 1 holds the headers and rows 2 to n+1 the suppliers, so the total lands on row n+2.
    QCOMPARE(sheet.text(QStringLiteral("C%1").arg(n + 2)), QStringLiteral("합계"));
    // Column B is written with the text kind rather than as a number.
    QCOMPARE(sheet.cells.value("B2").toObject().value("kind").toString(), QStringLiteral("text"));
    QCOMPARE(sheet.number(QStringLiteral("E%1").arg(n + 2)),
             w->cdsGmJJInDemInq->sum("cjkumk1").toDouble());
    // The screen keeps its rows: no total row among them.
    QCOMPARE(w->cdsGmJJInDemInq->recordCount(), n);
}

void TestMaterial::summaryPrintsItsRows()
{
    auto *w = open<TfrmGmJJInDemInq>("TfrmGmJJInDemInq");
    search(w, 2026, 11);
    reports::ReportArguments a;
    // The report is fed the window's own rows.
    a.data = modules::ReportRowsOf(*w->cdsGmJJInDemInq);
    // The layout arguments are the title, two empty values and the print date string.
    const reports::PageModel model = reports::layoutReport(
        reports::ReportRegistry::instance().create("GMQ52010", a),
        {w->reportTitle(), {}, {}, QStringLiteral("20261215")});
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 11월 자재비 청구"));
    QStringList names;
    // Every cname item on every page is collected, so a row dropped or repeated at a page break
    // would change the count.
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(QStringLiteral("cname")))
            names << item->text();
    QCOMPARE(names.size(), w->cdsGmJJInDemInq->recordCount());
}

void TestMaterial::searchBoxFindsTheNearestSupplier()
{
    auto *w = open<TfrmGmJJInDemInq>("TfrmGmJJInDemInq");
    search(w, 2026, 11);
    // Index 1 sorts by code, which makes the nearest-match search follow code order.
    w->cbOrder->setCurrentIndex(1); // 코드순
    QVERIFY(w->edtSearch->text().isEmpty());
    // A prefix lands on the first code at or after it, so "M00" finds M001.
    QTest::keyClicks(w->edtSearch, "M00");
    QCOMPARE(w->cdsGmJJInDemInq->currentRecord().value("cjdccode").toString(),
             QStringLiteral("M001"));
    w->edtSearch->clear();
    QTest::keyClicks(w->edtSearch, "M004");
    QCOMPARE(w->cdsGmJJInDemInq->currentRecord().value("cjdccode").toString(),
             QStringLiteral("M004"));
    // Past every code: the last supplier.
    w->edtSearch->clear();
    QTest::keyClicks(w->edtSearch, "Z");
    // recNo is 1-based, so the last record's recNo equals recordCount.
    QCOMPARE(w->cdsGmJJInDemInq->recNo(), w->cdsGmJJInDemInq->recordCount());
}

// ---- site cross table --------------------------------------------------------------------------

// Before the material cost window closes the month the table shows the month's orders; once
// closed, the entered costs; either way each supplier row agrees with its source.
void TestMaterial::siteTableFollowsTheMaterialClosing()
{
    auto *w = open<TfrmGmJJSite>("TfrmGmJJSite");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("현장별 자재비 집계"));
    // Each case gives a month, whether it is closed, and SQL that yields (supplier, site, amount)
    // rows from the source the table should follow.
    struct Case
    {
        int month;
        bool closed;
        std::string source;
    };
    // September is closed, so it reads gmjjinput costs; November is open, so it reads ordmast's
    // omtkumk.
    const Case cases[] = {
        {9, true,
         "select cjccode, cjscode, coalesce(cjkumk,0) from gmjjinput where cjdate = '20260901'"},
        {11, false,
         "select omccode, site_scode, omtkumk from ordmast where omdate like '202611%'"},
    };
    for (const Case &c : cases) {
        search(w, 2026, c.month);
        QCOMPARE(w->monthClosed(), c.closed);
        RecordSet *rs = w->cdsGmJJSite;
        // More than the three ZZZ total rows, so there is at least one supplier row to compare.
        QVERIFY(rs->recordCount() > 3);
        // crossColumns holds one entry per site, and crossField(i) names the field carrying site
        // i.
        for (int i = 0; i < w->crossColumns().size(); ++i) {
            const std::string site = w->crossColumns().at(i).code.toStdString();
            for (int r = 0; r < rs->recordCount(); ++r) {
                const data::Record row = rs->record(r);
                const std::string code = row.value("cjccode").toString().toStdString();
                // rfind with position 0 is a prefix test; the ZZZ rows are the totals, checked in
                // the next case.
                if (code.rfind("ZZZ", 0) == 0)
                    continue;
                // The source is aliased as s(c, st, k) so one query serves both sources, and
                // coalesce turns a missing pair into 0.
                QCOMPARE(number(row, w->crossField(i)),
                         std::stod(scalar("select coalesce(sum(k), 0) from (" + c.source +
                                          ") s(c, st, k) where c = '" + code + "' and st = '" +
                                          site + "'")));
            }
        }
    }
    // The costs of a closed month are the material cost entry's: closing November shows them.
    m_shell->exec("insert into gmmagam (member_mid, gmmenu, gmscode, gmnal, gmno, gmgubn) "
                  "values ('QVDEMO', 'GmJJCust', '##########', '20261101', '00', '1')");
    search(w, 2026, 11);
    QVERIFY(w->monthClosed());
    w->cdsGmJJSite->locate("cjccode", QStringLiteral("ZZZ2"));
    // The ZZZ2 row's kumksum is the month's cost on real sites; cjscode <> '' leaves out
    // suppliers' placeholder rows.
    QCOMPARE(number(w->cdsGmJJSite->currentRecord(), "kumksum"),
             std::stod(scalar("select sum(cjkumk) from gmjjinput where cjdate = '20261101' "
                              "and cjscode <> ''")));
}

void TestMaterial::siteTableTotalsAreEarlierPlusThisMonth()
{
    auto *w = open<TfrmGmJJSite>("TfrmGmJJSite");
    search(w, 2026, 11);
    RecordSet *rs = w->cdsGmJJSite;
    // Returns the last row with the code, or row 0 when none matches.
    auto rowOf = [rs](const QString &code) {
        int found = 0;
        for (int r = 0; r < rs->recordCount(); ++r)
            if (rs->record(r).value("cjccode").toString() == code)
                found = r;
        return rs->record(found);
    };
    const data::Record earlier = rowOf("ZZZ1"), now = rowOf("ZZZ2"), total = rowOf("ZZZ3");
    QCOMPARE(earlier.value("cname").toString(), QStringLiteral("전회"));
    QCOMPARE(now.value("cname").toString(), QStringLiteral("금회"));
    QCOMPARE(total.value("cname").toString(), QStringLiteral("합계"));
    for (int i = 0; i < w->crossColumns().size(); ++i) {
        const QString f = w->crossField(i);
        // Per site, the total row is the earlier row plus this month's.
        QCOMPARE(number(total, f), number(earlier, f) + number(now, f));
    }
    QCOMPARE(number(total, "kumksum"),
             number(earlier, "kumksum") + number(now, "kumksum"));
    // The three rows last under the first order, silver and button-face.
    rs->last();
    // The total rows sort last because of their dumy3 key.
    QCOMPARE(rs->currentRecord().value("dumy3").toString(), QStringLiteral("ZZ"));
    // 0xC0C0C0 is silver, the background of the last, total row.
    QCOMPARE(w->grid->cellStyle(rs->recordCount() - 1, 0).background, QColor(0xC0, 0xC0, 0xC0));
    // Titles: 분류, 업체명, a site each, 합계.
    QCOMPARE(w->grid->columns().size(), w->crossColumns().size() + 3);
    QCOMPARE(w->grid->columns().last().title, QStringLiteral("합계"));
}

void TestMaterial::monthWithoutSitesHasNoTable()
{
    auto *w = open<TfrmGmJJSite>("TfrmGmJJSite");
    search(w, 2026, 11);
    QVERIFY(w->cdsGmJJSite->isActive());
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("작업된 내용이 없습니다."));
        // March 2025 has no sites; the window reports it and closes the record set.
        search(w, 2025, 3);
    }
    QVERIFY(!w->cdsGmJJSite->isActive());
    // The grid columns from November are cleared too, so no stale site columns remain.
    QVERIFY(w->grid->columns().isEmpty());
    auto *inq1 = open<TfrmGmJJInDemInq1>("TfrmGmJJInDemInq1");
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("작업된 내용이 없습니다."));
        // The supplier/site claim window behaves the same way for an empty month.
        search(inq1, 2025, 3);
    }
    QVERIFY(!inq1->cdsGmJJInDemInq1->isActive());
}

// ---- supplier/site cross table -----------------------------------------------------------------

void TestMaterial::claimCrossTableAgreesWithTheSummary()
{
    // Direct payments on two sites, and a second payment slot, so that the columns have figures.
    m_shell->exec("update gmjjindem set cjdkumk0 = 1500000 where cjddate = '20261101' "
                  "and cjdccode = 'M002' and cjdscode in ('S25101', 'S26001')");
    // Every November line gets a second scheduled payment, so a second payment column appears.
    m_shell->exec("update gmjjindem set cjddate2 = '20261220', cjdgubn2 = '1', "
                  "cjdkumk2 = 700000 where cjddate = '20261101'");
    auto *summary = open<TfrmGmJJInDemInq>("TfrmGmJJInDemInq");
    search(summary, 2026, 11);
    // The summary's figures, kept: opening the next window logs in anew and closes it.
    std::map<QString, std::map<QString, double>> bySupplier;
    for (int r = 0; r < summary->cdsGmJJInDemInq->recordCount(); ++r) {
        const data::Record row = summary->cdsGmJJInDemInq->record(r);
        for (const char *f : {"calcjan", "cjdkumk0", "calcsil"})
            bySupplier[row.value("cjdccode").toString()][QString::fromLatin1(f)] =
                number(row, QString::fromLatin1(f));
    }
    auto *w = open<TfrmGmJJInDemInq1>("TfrmGmJJInDemInq1");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("거래처/현장별 자재비 청구"));
    search(w, 2026, 11);
    RecordSet *rs = w->cdsGmJJInDemInq1;
    // One row per supplier of the summary, plus the total row.
    QCOMPARE(rs->recordCount(), int(bySupplier.size()) + 1);
    // Slot 1 is 2026-12-10 with kind 0 and slot 2 is 2026-12-20 with kind 1. Both titles follow
    // slotLabel's format.
    QCOMPARE(w->paymentTitles(),
             QStringList({QStringLiteral("2026-12-10 현금"), QStringLiteral("2026-12-20 어음")}));
    double totalBalance = 0;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record row = rs->record(r);
        // The total row is cjtype "ZZ". Its check relies on the row coming last, after every
        // supplier's balance has been added to totalBalance.
        if (row.value("cjtype").toString() == u"ZZ") {
            QCOMPARE(row.value("cname").toString(), QStringLiteral("합계"));
            QCOMPARE(number(row, "exkumk"), totalBalance);
            continue;
        }
        // Every cross-table supplier must also appear in the summary.
        QVERIFY(bySupplier.count(row.value("cjdccode").toString()));
        auto &s = bySupplier.at(row.value("cjdccode").toString());
        // 합계(잔액) is the summary's 잔액; the site columns its direct payments.
        QCOMPARE(number(row, "exkumk"), s.at("calcjan"));
        double direct = 0;
        for (int i = 0; i < w->crossColumns().size(); ++i)
            direct += number(row, w->crossField(i));
        QCOMPARE(direct, s.at("cjdkumk0"));
        double payments = 0;
        for (int i = 1; i <= 10; ++i)
            payments += number(row, QStringLiteral("cjdkumk%1").arg(i));
        // The remaining balance is the balance less the scheduled payments and the direct
        // payments.
        QCOMPARE(number(row, "jijan"), number(row, "exkumk") - payments - direct);
        QCOMPARE(number(row, "jijan"), s.at("calcsil"));
        totalBalance += number(row, "exkumk");
    }
    // The total row silver; the grid shows both payment columns, then 잔액 and 비고.
    rs->last();
    QCOMPARE(w->grid->cellStyle(rs->recordCount() - 1, 0).background, QColor(0xC0, 0xC0, 0xC0));
    QStringList tail;
    // Reads the last four column titles: the two payment columns, then the balance and the remark.
    for (int i = w->grid->columns().size() - 4; i < w->grid->columns().size(); ++i)
        tail << w->grid->columns().at(i).title;
    QCOMPARE(tail, QStringList({"2026-12-10 현금", "2026-12-20 어음", "잔액", "비고"}));
}

void TestMaterial::paymentSlotWithoutDateOrKindHasNoColumn()
{
    // The date is shown with dashes and the kind by name; either part alone still labels the slot.
    QCOMPARE(TfrmGmJJInDemInq1::slotLabel("20261210", "0"), QStringLiteral("2026-12-10 현금"));
    QCOMPARE(TfrmGmJJInDemInq1::slotLabel("", "1"), QStringLiteral("어음"));
    QCOMPARE(TfrmGmJJInDemInq1::slotLabel("20261210", ""), QStringLiteral("2026-12-10"));
    // Only an empty date together with an empty kind gives an empty label, which means the slot
    // gets no column.
    QCOMPARE(TfrmGmJJInDemInq1::slotLabel("", ""), QString());
    auto *w = open<TfrmGmJJInDemInq1>("TfrmGmJJInDemInq1");
    search(w, 2026, 12); // December has no payment dates yet
    QVERIFY(w->paymentFields().isEmpty());
    // Three leading columns, the sites, and the two trailing balance and remark columns, with no
    // payment column between them.
    QCOMPARE(w->grid->columns().size(), 3 + w->crossColumns().size() + 2);
}

// Site columns a page: 15 − k, k the payment columns shown (on the right of the last page).
void TestMaterial::claimCrossTablePrintsEverySitePaged_data()
{
    QTest::addColumn<int>("sites");
    QTest::addColumn<int>("payments");
    QTest::addColumn<int>("pages");
    // Worked through the rule: 20 sites over 15 columns a page needs 2 pages; 15 fit one; 14 sites
    // with 2 payments leave 13 site columns on the last page, so 2; 3 sites with 1 payment fit
    // one.
    QTest::newRow("20 sites, no payments") << 20 << 0 << 2;
    QTest::newRow("15 sites, no payments") << 15 << 0 << 1;
    QTest::newRow("14 sites, two payments") << 14 << 2 << 2;
    QTest::newRow("3 sites, one payment") << 3 << 1 << 1;
}

void TestMaterial::claimCrossTablePrintsEverySitePaged()
{
    QFETCH(int, sites);
    QFETCH(int, payments);
    QFETCH(int, pages);
    // The static count has to agree with the laid-out pages checked below.
    QCOMPARE(reports::TfrmGMQ53010::pageCount(sites, payments), pages);
    // The six fixed fields come first; the per-site kumN fields and the payment fields follow, in
    // the same order as the row values.
    QList<reports::MemoryDataSource::Field> fields{
        {"cjtype", reports::FieldType::Text}, {"cjtypedp", reports::FieldType::Text},
        {"cname", reports::FieldType::Text}, {"exkumk", reports::FieldType::Number},
        {"jijan", reports::FieldType::Number}, {"cjdbigo", reports::FieldType::Text}};
    reports::MaterialCrossContext c;
    for (int i = 1; i <= sites; ++i) {
        fields << reports::MemoryDataSource::Field{QStringLiteral("kum%1").arg(i),
                                                   reports::FieldType::Number};
        c.siteTitles << QStringLiteral("현장%1").arg(i);
        c.siteFields << QStringLiteral("kum%1").arg(i);
    }
    for (int i = 1; i <= payments; ++i) {
        fields << reports::MemoryDataSource::Field{QStringLiteral("cjdkumk%1").arg(i),
                                                   reports::FieldType::Number};
        c.paymentTitles << QStringLiteral("2026-12-%1 현금").arg(i + 10);
        c.paymentFields << QStringLiteral("cjdkumk%1").arg(i);
    }
    auto rows = std::make_shared<reports::MemoryDataSource>(fields);
    // One supplier row: the fixed values, then 1000, 2000, … per site and 7, 14, … per payment.
    QVariantList values{"01", "01", "가나자재", 100, 50, QString()};
    for (int i = 1; i <= sites; ++i)
        values << i * 1000;
    for (int i = 1; i <= payments; ++i)
        values << i * 7;
    rows->addRow(values);
    c.rows = rows;
    const reports::PageModel model = reports::layoutReport(
        reports::ReportRegistry::instance().create("GMQ53010", c.arguments()),
        {QStringLiteral("2026년 11월 자재비 청구"), {}, {}, QStringLiteral("20261215")});
    QCOMPARE(int(model.pages.size()), pages);
    // Every site title once, in order; the payment titles on the last page only.
    QStringList titles, cells;
    // Header labels qrlH1 up to columnSlots are read on every page, and empty slots are skipped.
    for (const reports::Page &page : model.pages)
        for (int i = 1; i <= reports::TfrmGMQ53010::columnSlots; ++i)
            if (const reports::PageItem *t = page.find(QStringLiteral("qrlH%1").arg(i)))
                if (!t->text().isEmpty())
                    titles << t->text();
    // Sites appear in order and each once across pages, followed by the payment titles.
    QCOMPARE(titles, c.siteTitles + c.paymentTitles);
    for (const reports::Page &page : model.pages)
        for (int i = 1; i <= reports::TfrmGMQ53010::columnSlots; ++i)
            if (const reports::PageItem *d = page.find(QStringLiteral("qrlD%1").arg(i)))
                if (!d->text().isEmpty())
                    cells << d->text();
    // One non-empty data cell per site and per payment.
    QCOMPARE(cells.size(), sites + payments);
    // qrlH16 lies outside the slots read above, so the balance title is not counted among the
    // titles.
    QCOMPARE(model.pages.last().find(QStringLiteral("qrlH16"))->text(), QStringLiteral("잔액"));
}

void TestMaterial::siteTablePrintsSeventeenSitesAPage()
{
    reports::PagedColumns paged;
    for (int i = 1; i <= 20; ++i) {
        paged.titles << QStringLiteral("현장%1").arg(i);
        paged.fields << QStringLiteral("kum%1").arg(i);
    }
    // Each page holds as many site columns as the report has slots.
    paged.perPage = reports::TfrmGMQ51010::columnSlots;
    // 20 sites over 17 a page make 2 pages.
    QCOMPARE(paged.pageCount(), 2);
    // The index is zero-based: page 2, slot 1 is (2−1)×17 + 0 = 17, the 18th site.
    QCOMPARE(paged.columnAt(2, 1), 17);
    // Page 2 holds only sites 18 to 20, so slot 4 is empty and gives -1.
    QCOMPARE(paged.columnAt(2, 4), -1);

    // The window's own rows of a month with six sites: one page group, "합계" over its total.
    auto *w = open<TfrmGmJJSite>("TfrmGmJJSite");
    // September has six sites, which fit in one page group.
    search(w, 2026, 9);
    const reports::PageModel model = reports::layoutReport(
        reports::ReportRegistry::instance().create("GMQ51010", w->reportContext().arguments()),
        {w->reportTitle(), {}, {}, QStringLiteral("20261015")});
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 09월 현장별 자재비집계"));
    // qrlH18 follows the 17 site slots; with a single group it is labelled "합계".
    QCOMPARE(model.pages.first().find(QStringLiteral("qrlH18"))->text(), QStringLiteral("합계"));
    QCOMPARE(model.pages.first().find(QStringLiteral("qrlH1"))->text(),
             w->crossColumns().first().title);
    QStringList names;
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(QStringLiteral("cname")))
            names << item->text();
    // One cname item per record, the total rows included.
    QCOMPARE(names.size(), w->cdsGmJJSite->recordCount());

    // Twenty sites: the second page group shows sites 18 to 20 and "합계"; the first "소계".
    QList<reports::MemoryDataSource::Field> fields{{"cjccode", reports::FieldType::Text},
                                                   {"cjtype", reports::FieldType::Text},
                                                   {"cname", reports::FieldType::Text},
                                                   {"kumksum", reports::FieldType::Number}};
    // The row's kumksum is 210000, the sum of the site values 1000 + 2000 + … + 20000.
    QVariantList values{"M001", "01", "가나자재", 210000};
    for (int i = 1; i <= 20; ++i) {
        fields << reports::MemoryDataSource::Field{paged.fields.at(i - 1),
                                                   reports::FieldType::Number};
        values << i * 1000;
    }
    auto rows = std::make_shared<reports::MemoryDataSource>(fields);
    rows->addRow(values);
    reports::MaterialCrossContext c;
    c.siteTitles = paged.titles;
    c.siteFields = paged.fields;
    c.rows = rows;
    const reports::PageModel twenty = reports::layoutReport(
        reports::ReportRegistry::instance().create("GMQ51010", c.arguments()),
        {QStringLiteral("t"), {}, {}, QStringLiteral("20261015")});
    QCOMPARE(int(twenty.pages.size()), 2);
    // The first group is followed by another, so its closing column reads "소계".
    QCOMPARE(twenty.pages.first().find(QStringLiteral("qrlH18"))->text(), QStringLiteral("소계"));
    QCOMPARE(twenty.pages.last().find(QStringLiteral("qrlH1"))->text(), QStringLiteral("현장18"));
    QCOMPARE(twenty.pages.last().find(QStringLiteral("qrlH3"))->text(), QStringLiteral("현장20"));
    QCOMPARE(twenty.pages.last().find(QStringLiteral("qrlH4"))->text(), QString());
    // Site 18 holds 18 × 1000, printed with a thousands separator.
    QCOMPARE(twenty.pages.last().find(QStringLiteral("qrlD1"))->text(), QStringLiteral("18,000"));
}

// Creates the application object and runs the slots; the .moc include is needed because Q_OBJECT
// is declared in this .cpp file.
QTEST_MAIN(TestMaterial)
#include "tst_material.moc"
