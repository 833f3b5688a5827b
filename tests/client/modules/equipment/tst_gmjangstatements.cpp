// The three statements over the equipment and outsourcing claims of a month, driven offscreen
// against a real tenant server over a copy of the demo member: the three levels of total rows
// and their colours, the figures agreeing with the claim window site by site, the typed cells
// written to their claim line (and not the derived or total ones), the work names of a supplier
// added together in "청구금액1" and "청구금액2", the columns per site and per payment date, the
// paged print (15 − k sites a page) and the reports and workbooks.
#include "EquipmentWindows.h"
#include "equipment/EquipmentReports.h"
#include "ExcelExport.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "ReportRegistry.h"
#include "ReportRows.h"
#include "ShowReport.h"
#include "SiteSelector.h"
#include "TfrmGmJangDem.h"
#include "TfrmGmJangDem1.h"
#include "TfrmGmJangDem2.h"
#include "TfrmGmJangDemSel.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGmJangDem;
using qx::modules::TfrmGmJangDem1;
using qx::modules::TfrmGmJangDem2;
using qx::modules::TfrmGmJangDemSel;
using qx::test::ModuleShell;

namespace {

// Returns the readOnly flag of the first grid column bound to the field. A field with no column
// gives false, which reads as editable.
bool columnReadOnly(const RecordSetGrid *grid, const QString &field)
{
    for (const GridColumn &c : grid->columns())
        if (c.fieldName == field)
            return c.readOnly;
    return false;
}

} // namespace

// Every test function starts from the restored contracts, claims and rights, and reads November
// 2026 through search.
class TestGmJangStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statementHasThreeLevelsOfTotals();
    void statementsAgreeWithTheClaimWindow();
    void typedClaimIsWrittenToItsLine();
    void workNamesOfASupplierAddUp();
    void deductionTypedInClaimAmounts1();
    void readOnlyRightTypesNothing();
    void siteUserSeesTheOwnSite();
    void columnsPerSiteAndPaymentDate();
    void printGoesFifteenLessKSitesAPage();
    void reportsAndWorkbooks();

private:
    template <typename W> W *open(const QString &windowClass, const QString &user = "PARKJS");
    // Opens the statement window, sets November 2026 and reads; every test here works on that
    // month.
    template <typename W> W *search(const QString &windowClass, const QString &user = "PARKJS");
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    // Parses a scalar as Decimal; text that does not parse gives the default Decimal.
    Decimal number(const std::string &sql)
    {
        return Decimal::fromString(QString::fromStdString(scalar(sql))).value_or(Decimal());
    }
    QLineEdit *editor(RecordSetGrid *grid);

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmJangStatements::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmjangstatements");
    modules::registerEquipmentWindows(qx::WindowRegistry::instance());
    // The keep_ copies are taken once; init restores all three tables before every test function.
    m_shell->exec("create table keep_agr as select * from gmjangagr");
    m_shell->exec("create table keep_dem as select * from gmjangdem");
    m_shell->exec("create table keep_limit as select * from menulimit");
}

void TestGmJangStatements::init()
{
    // The trigger is off only for the wholesale restore of the contracts; no test in this file
    // adds a trigger, so cleanup only logs out.
    m_shell->exec("alter table gmjangagr disable trigger gmjangagr_keeps_claims");
    m_shell->exec("delete from gmjangagr; insert into gmjangagr select * from keep_agr");
    m_shell->exec("alter table gmjangagr enable trigger gmjangagr_keeps_claims");
    m_shell->exec("delete from gmjangdem; insert into gmjangdem select * from keep_dem");
    m_shell->exec("delete from menulimit; insert into menulimit select * from keep_limit");
}

void TestGmJangStatements::cleanup()
{
    m_shell->logout();
}

template <typename W> W *TestGmJangStatements::open(const QString &windowClass, const QString &user)
{
    m_shell->login(user);
    return qobject_cast<W *>(m_shell->openFromMenu(windowClass));
}

template <typename W>
W *TestGmJangStatements::search(const QString &windowClass, const QString &user)
{
    W *w = open<W>(windowClass, user);
    if (!w)
        return nullptr;
    w->period->setPeriod(2026, 11);
    w->btnExe->click();
    return w;
}

QLineEdit *TestGmJangStatements::editor(RecordSetGrid *grid)
{
    for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
        if (open->isVisible())
            return open;
    return nullptr;
}

void TestGmJangStatements::statementHasThreeLevelsOfTotals()
{
    auto *w = search<TfrmGmJangDemSel>("TfrmGmJangDemSel");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmGmJangDemSel::kCaption);
    RecordSet *rs = w->cdsGmJangDemSel;
    const std::string month = " from gmjangdem where jdddate = '20261101'";
    const int lines = std::stoi(scalar("select count(*)" + month));
    // Counts the distinct site and kind pairs, which is the number of subtotal rows.
    const int kinds = std::stoi(scalar("select count(distinct (jdscode, jdgubn))" + month));
    const int sites = std::stoi(scalar("select count(distinct jdscode)" + month));
    QVERIFY(sites >= 4);
    QVERIFY(kinds > sites); // both kinds at some sites
    // One row per line, one subtotal per site and kind, one total per site and one grand total.
    // For example, 30 lines, 6 pairs and 4 sites give 41 rows.
    QCOMPARE(rs->recordCount(), lines + kinds + sites + 1);
    // Each site: its lines, a subtotal per kind, the site total; the grand total last.
    const QColor light(0xEE, 0xF7, 0xFF), face = QApplication::palette().color(QPalette::Button),
                 silver(0xC0, 0xC0, 0xC0);
    QString site;
    int subtotals = 0, siteTotals = 0;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record row = rs->record(r);
        const QString code = row.value("jdccode").toString();
        const QColor bg = w->grid->cellStyle(r, 0).background;
        // Code ZZZZ marks a total row. Site ZZZZZZZZZZ among those is the grand total, kind Z a
        // site total, and any other kind a subtotal.
        if (code != u"ZZZZ") {
            QVERIFY(!bg.isValid());
            QCOMPARE(row.value("calcname").toString(),
                     row.value("jdgubn").toString() == u"0" ? QStringLiteral("외주공사비")
                                                            : QStringLiteral("장비비"));
        } else if (row.value("jdscode").toString() == u"ZZZZZZZZZZ") {
            QCOMPARE(r, rs->recordCount() - 1);
            QCOMPARE(bg, silver);
            QCOMPARE(row.value("calcsname").toString(), QStringLiteral("합계"));
        } else if (row.value("jdgubn").toString() == u"Z") {
            ++siteTotals;
            QCOMPARE(bg, face);
            QCOMPARE(row.value("calcname").toString(), QStringLiteral("현장계"));
            QVERIFY(row.value("calcsname").toString().isEmpty());
        } else {
            ++subtotals;
            QCOMPARE(bg, light);
            QCOMPARE(row.value("calccname").toString(), QStringLiteral("소계"));
        }
        // The site codes never go down; the grand total's marker sorts after every real site.
        QVERIFY(row.value("jdscode").toString() >= site);
        site = row.value("jdscode").toString();
    }
    QCOMPARE(subtotals, kinds);
    QCOMPARE(siteTotals, sites);
    rs->last();
    QCOMPARE(rs->fieldByName("jddemkumk").asDecimal(),
             number("select sum(coalesce(jddemkumk, 0))" + month));
}

void TestGmJangStatements::statementsAgreeWithTheClaimWindow()
{
    // The claim window's totals, site by site.
    const std::string sites = scalar("select string_agg(distinct jdscode, ',') from gmjangdem "
                                     "where jdddate = '20261101'");
    struct Totals
    {
        Decimal claimed, paidBefore, unpaidBefore, contract, payments, balance;
    };
    QHash<QString, Totals> bySite;
    Totals all;
    m_shell->login("PARKJS");
    // Opens the claim window for each site in turn and reads November. The site-total row of its
    // totals (kind Z) gives the figures to compare.
    for (const QString &site : QString::fromStdString(sites).split(u',')) {
        auto *c = qobject_cast<TfrmGmJangDem *>(m_shell->openFromMenu("TfrmGmJangDem"));
        QVERIFY(c);
        c->site->setSite(site, QString());
        c->period->setPeriod(2026, 11);
        c->btnExe->click();
        QVERIFY(c->cdsGmJangDemT->locate("jdgubn", "Z"));
        auto f = [c](const char *name) { return c->cdsGmJangDemT->fieldByName(name).asDecimal(); };
        Decimal payments;
        // The month's payments are the sum of slots 0 to 10.
        for (int i = 0; i <= 10; ++i)
            payments += f(QStringLiteral("jdkumk%1").arg(i).toLatin1().constData());
        const Totals t{f("jddemkumk"), f("prekumk"),  f("calcpremi"),
                       f("jakumk"),    payments,      f("calcjan")};
        bySite.insert(site, t);
        all.claimed += t.claimed;
        all.payments += t.payments;
        all.balance += t.balance;
        // Each claim window is closed before the next one is opened.
        QVERIFY(ModuleShell::closeWindow(c));
    }
    QVERIFY(all.claimed > Decimal());

    // The statement: each site total, and the grand total.
    auto *w = qobject_cast<TfrmGmJangDemSel *>(m_shell->openFromMenu("TfrmGmJangDemSel"));
    QVERIFY(w);
    w->period->setPeriod(2026, 11);
    w->btnExe->click();
    RecordSet *rs = w->cdsGmJangDemSel;
    for (auto it = bySite.cbegin(); it != bySite.cend(); ++it) {
        // The statement's site-total row is found by the same markers: kind Z and code ZZZZ.
        QVERIFY(rs->locate("jdscode;jdgubn;jdccode", QVariantList{it.key(), "Z", "ZZZZ"}));
        QCOMPARE(rs->fieldByName("jddemkumk").asDecimal(), it->claimed);
        QCOMPARE(rs->fieldByName("prekumk").asDecimal(), it->paidBefore);
        QCOMPARE(rs->fieldByName("calcpremi").asDecimal(), it->unpaidBefore);
        QCOMPARE(rs->fieldByName("jakumk").asDecimal(), it->contract);
    }
    rs->last();
    QCOMPARE(rs->fieldByName("jddemkumk").asDecimal(), all.claimed);

    // "청구금액1": the same claims, and what is left to pay.
    auto *one = qobject_cast<TfrmGmJangDem1 *>(m_shell->openFromMenu("TfrmGmJangDem1"));
    QVERIFY(one);
    one->period->setPeriod(2026, 11);
    one->btnExe->click();
    one->cdsGmJangDem1->last();
    QCOMPARE(one->cdsGmJangDem1->fieldByName("calcsname").asString(), QStringLiteral("합계"));
    QCOMPARE(one->cdsGmJangDem1->fieldByName("jddemkumk").asDecimal(), all.claimed);
    // The grand total of statement 1 must equal the sum of calcsumtt over every row above it.
    Decimal rows;
    for (int r = 0; r < one->cdsGmJangDem1->recordCount() - 1; ++r)
        rows += one->cdsGmJangDem1->record(r).fieldByName("calcsumtt").asDecimal();
    QCOMPARE(one->cdsGmJangDem1->fieldByName("calcsumtt").asDecimal(), rows);

    // "청구금액2": the month's payments in their columns and in the total.
    auto *two = qobject_cast<TfrmGmJangDem2 *>(m_shell->openFromMenu("TfrmGmJangDem2"));
    QVERIFY(two);
    two->period->setPeriod(2026, 11);
    two->btnExe->click();
    // The grand-total row of statement 2 is found by the site marker alone.
    QVERIFY(two->cdsGmJangDem2->locate("jdscode", "ZZZZZZZZZZ"));
    Decimal paid;
    for (int i = 0; i <= 10; ++i)
        paid += two->cdsGmJangDem2->fieldByName(QStringLiteral("jdkumk%1").arg(i)).asDecimal();
    QCOMPARE(paid, all.payments);
}

void TestGmJangStatements::typedClaimIsWrittenToItsLine()
{
    auto *w = search<TfrmGmJangDemSel>("TfrmGmJangDemSel");
    QVERIFY(w);
    RecordSet *rs = w->cdsGmJangDemSel;
    RecordSetGrid *grid = w->grid;
    QVERIFY(rs->locate("jdscode;jdccode", QVariantList{"S25101", "E003"}));
    const int row = rs->currentRow();
    // Derived columns and total rows are not typed.
    QVERIFY(columnReadOnly(grid, "prekumk"));
    QVERIFY(columnReadOnly(grid, "silkumk"));
    QVERIFY(!columnReadOnly(grid, "jddemkumk"));
    QVERIFY(grid->cellStyle(rs->recordCount() - 1, grid->modelColumnOf("jddemkumk")).readOnly);
    const Decimal total = rs->record(rs->recordCount() - 1).fieldByName("jddemkumk").asDecimal();
    const Decimal before = rs->fieldByName("jddemkumk").asDecimal();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, grid->modelColumnOf("jddemkumk")));
    // The digit that opens the editor is kept: 4 followed by 500000 stores 4500000.
    QTest::keyClick(grid, Qt::Key_4);
    QVERIFY(editor(grid));
    QTest::keyClicks(editor(grid), "500000");
    QTest::keyClick(editor(grid), Qt::Key_Return);
    QVERIFY(grid->postPending());
    // The typed figure lands on the one claim line of that site, supplier and work name.
    QCOMPARE(scalar("select jddemkumk from gmjangdem where jdddate = '20261101' and jdscode = "
                    "'S25101' and jdccode = 'E003' and jdgong = '지게차 임대'"),
             std::string("4500000"));
    // The statement is read again, its totals following, on the same line.
    QTRY_COMPARE(rs->record(rs->recordCount() - 1).fieldByName("jddemkumk").asDecimal(),
                 total + Decimal(4500000) - before);
    QCOMPARE(rs->fieldByName("jdccode").asString(), QStringLiteral("E003"));
}

void TestGmJangStatements::workNamesOfASupplierAddUp()
{
    // A second work of the same supplier, site and kind.
    m_shell->exec("insert into gmjangagr values ('QVDEMO', 'S25101', '1', 'E003', '지게차 추가 임대', "
                  "6000000, 0, null)");
    m_shell->exec("insert into gmjangdem (jdmid, jdddate, jdscode, jdgubn, jdccode, jdgong, "
                  "jddemkumk, jdgongkumk) values ('QVDEMO', '20261101', 'S25101', '1', 'E003', "
                  "'지게차 추가 임대', 1000000, 50000)");
    auto *sel = search<TfrmGmJangDemSel>("TfrmGmJangDemSel");
    QVERIFY(sel);
    int lines = 0;
    // The statement shows each work on its own row, so the supplier has two rows at this site.
    for (int r = 0; r < sel->cdsGmJangDemSel->recordCount(); ++r) {
        const data::Record row = sel->cdsGmJangDemSel->record(r);
        if (row.value("jdscode").toString() == u"S25101" && row.value("jdccode").toString() == u"E003")
            ++lines;
    }
    QCOMPARE(lines, 2);
    m_shell->logout();
    // search logs in again, hence the logout before it. Statement 1 sums both works into one row.
    auto *w = search<TfrmGmJangDem1>("TfrmGmJangDem1");
    QVERIFY(w);
    RecordSet *rs = w->cdsGmJangDem1;
    QVERIFY(rs->locate("jdscode;jdccode", QVariantList{"S25101", "E003"}));
    QCOMPARE(rs->fieldByName("jddemkumk").asDecimal(),
             number("select sum(jddemkumk) from gmjangdem where jdddate = '20261101' and "
                    "jdscode = 'S25101' and jdccode = 'E003'"));
    // Its figures belong to two claim lines: not typed.
    QVERIFY(w->grid->cellStyle(rs->currentRow(), w->grid->modelColumnOf("jdgongkumk")).readOnly);
    m_shell->logout();
    // Statement 2 also has a single row for the supplier at this site.
    auto *two = search<TfrmGmJangDem2>("TfrmGmJangDem2");
    QVERIFY(two);
    int rows = 0;
    for (int r = 0; r < two->cdsGmJangDem2->recordCount(); ++r) {
        const data::Record row = two->cdsGmJangDem2->record(r);
        if (row.value("jdscode").toString() == u"S25101" && row.value("jdccode").toString() == u"E003")
            ++rows;
    }
    QCOMPARE(rows, 1);
}

void TestGmJangStatements::deductionTypedInClaimAmounts1()
{
    auto *w = search<TfrmGmJangDem1>("TfrmGmJangDem1");
    QVERIFY(w);
    RecordSet *rs = w->cdsGmJangDem1;
    QVERIFY(rs->locate("jdscode;jdccode", QVariantList{"S25101", "E001"}));
    // This supplier has one work at the site, so its row can be typed.
    QVERIFY(!w->grid->cellStyle(rs->currentRow(), w->grid->modelColumnOf("jdgongkumk")).readOnly);
    // The edit goes through the record set, not the keyboard; post writes the deduction and the
    // remark to the claim line.
    rs->edit();
    rs->fieldByName("jdgongkumk").setAsDecimal(Decimal(77000));
    rs->fieldByName("jdbigo").setAsString(QStringLiteral("수리비"));
    rs->post();
    QCOMPARE(scalar("select jdgongkumk || '|' || jdbigo from gmjangdem where jdddate = "
                    "'20261101' and jdscode = 'S25101' and jdccode = 'E001'"),
             std::string("77000|수리비"));
    // The grand total follows, and the total row is not typed.
    QTRY_COMPARE(rs->record(rs->recordCount() - 1).fieldByName("jdgongkumk").asDecimal(),
                 number("select sum(jdgongkumk) from gmjangdem where jdddate = '20261101'"));
    // The grand total is read again with the new deduction, and its remark cell cannot be typed.
    QVERIFY(w->grid->cellStyle(rs->recordCount() - 1, w->grid->modelColumnOf("jdbigo")).readOnly);
}

void TestGmJangStatements::readOnlyRightTypesNothing()
{
    // A right of '1' on this item makes both statements read-only for this user while still
    // showing rows.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GMJajaeDem'");
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GMJajaeDem', '1')");
    auto *w = search<TfrmGmJangDemSel>("TfrmGmJangDemSel", "CHOIMJ");
    QVERIFY(w);
    QVERIFY(w->cdsGmJangDemSel->recordCount() > 0);
    QVERIFY(w->grid->isReadOnly());
    m_shell->logout();
    auto *one = search<TfrmGmJangDem1>("TfrmGmJangDem1", "CHOIMJ");
    QVERIFY(one);
    QVERIFY(one->grid->isReadOnly());
}

// The statements ask for every site; the server's site rule gives a site-bound user the own.
void TestGmJangStatements::siteUserSeesTheOwnSite()
{
    auto *w = search<TfrmGmJangDemSel>("TfrmGmJangDemSel", "LEESH");
    QVERIFY(w);
    RecordSet *rs = w->cdsGmJangDemSel;
    QVERIFY(rs->recordCount() > 0);
    // Only that site's rows and the grand total, marked ZZZZZZZZZZ, appear.
    for (int r = 0; r < rs->recordCount(); ++r)
        QVERIFY(QStringList({"S25101", "ZZZZZZZZZZ"})
                    .contains(rs->record(r).value("jdscode").toString()));
    rs->last();
    // The grand total equals that one site's claims.
    QCOMPARE(rs->fieldByName("jddemkumk").asDecimal(),
             number("select sum(jddemkumk) from gmjangdem where jdddate = '20261101' and "
                    "jdscode = 'S25101'"));
}

void TestGmJangStatements::columnsPerSiteAndPaymentDate()
{
    // Slot 4 carries an amount at one line but neither date nor kind: no column.
    m_shell->exec("update gmjangdem set jdkumk4 = 1000 where jdddate = '20261101' and jdscode = "
                  "'S25101' and jdccode = 'E001'");
    // A direct payment at two sites.
    m_shell->exec("update gmjangdem set jdkumk0 = 300000 where jdddate = '20261101' and jdccode = "
                  "'E003' and jdscode in ('S25101', 'S26001')");
    auto *w = search<TfrmGmJangDem2>("TfrmGmJangDem2");
    QVERIFY(w);
    QStringList titles;
    for (const GridColumn &c : w->grid->columns())
        titles << c.title;
    // Three fixed titles come first, then one column per site in code order, then each payment
    // date with its kind, then the balance and the remark. The left join keeps a site without a
    // name as an empty title. Slot 4 adds no column, although it has an amount.
    QStringList expected{"업체명", "현장명", "합계"};
    const std::string names = scalar(
        "select string_agg(coalesce(s.sname, ''), '|' order by j.jdscode) from (select distinct "
        "jdscode from gmjangdem where jdddate = '20261101') j left join site s on s.scode = "
        "j.jdscode");
    expected << QString::fromStdString(names).split(u'|');
    expected << "2026-11-10 현금" << "2026-11-25 어음" << "잔액" << "비고";
    QCOMPARE(titles, expected);
    // A site's column holds the direct payments of its rows; "잔액" is what is left after them.
    RecordSet *rs = w->cdsGmJangDem2;
    QVERIFY(rs->locate("jdscode", "ZZZZZZZZZZ"));
    QCOMPARE(rs->fieldByName("cname").asString(), QStringLiteral("합계"));
    Decimal direct;
    // crossColumns are the site columns, and crossField gives the field of each. On the
    // grand-total row they add up to the month's direct payments (slot 0).
    for (int i = 0; i < w->crossColumns().size(); ++i)
        direct += rs->fieldByName(w->crossField(i)).asDecimal();
    QCOMPARE(direct, number("select sum(jdkumk0) from gmjangdem where jdddate = '20261101'"));
    QVERIFY(direct > Decimal());
    // The balance is the row's total less those direct payments.
    QCOMPARE(rs->fieldByName("jan").asDecimal(), rs->fieldByName("sumsum").asDecimal() - direct);
    // No claims in the month: nothing to show.
    w->period->setPeriod(2027, 5);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJangDem2::kNothing);
        w->btnExe->click();
    }
    QVERIFY(!rs->isActive());
}

void TestGmJangStatements::printGoesFifteenLessKSitesAPage()
{
    // Twenty sites and three payment dates: twelve sites a page, two pages.
    for (int i = 1; i <= 14; ++i) {
        const std::string site = QStringLiteral("X%1").arg(i, 5, 10, QChar(u'0')).toStdString();
        m_shell->exec("insert into gmjangdem (jdmid, jdddate, jdscode, jdgubn, jdccode, jdgong, "
                      "jddemkumk, jdkumk0) values ('QVDEMO', '20261101', '" + site +
                      "', '1', 'E002', '임대', 1000000, " + std::to_string(i * 1000) + ")");
    }
    // A payment-3 date on every line makes three payment dates in the month.
    m_shell->exec("update gmjangdem set jddate3 = '20261130', jdgubn3 = '0' where jdddate = "
                  "'20261101'");
    auto *w = search<TfrmGmJangDem2>("TfrmGmJangDem2");
    QVERIFY(w);
    QCOMPARE(w->crossColumns().size(), 20);
    QCOMPARE(w->paymentColumns().size(), 3);
    // Three payment dates leave 15 − 3 = 12 sites a page, so 20 sites need two pages.
    QCOMPARE(w->printPages(), 2);
    const reports::GMQ56010Context context = w->reportContext();
    // The print set holds each row once per page, so twice as many rows as the screen.
    QCOMPARE(w->cdsGmJangDem2P->recordCount(), 2 * w->cdsGmJangDem2->recordCount());
    const reports::ReportLayout layout =
        reports::ReportRegistry::instance().create("GMQ56010", context.arguments());
    const reports::PageModel model =
        reports::layoutReport(layout, {w->reportTitle(), {}, {}, QStringLiteral("20261130")});
    // Two page groups (a wide month goes on to a further page for its last columns, with
    // the supplier and site repeated): the first shows sites 1 to 12, the second sites 13 to
    // 20 and, in the last three places, the payment dates.
    QList<QStringList> groups;
    // A page with across 0 starts a new group, and a continuation page adds its headers to the
    // same group. Only non-empty header texts qrlH1 to qrlH17 are collected.
    for (const reports::Page &page : model.pages) {
        if (page.across == 0)
            groups.append(QStringList());
        for (int i = 1; i <= 17; ++i) {
            const reports::PageItem *item = page.find(QStringLiteral("qrlH%1").arg(i));
            if (item && !item->text().isEmpty())
                groups.last() << item->text().simplified();
        }
    }
    QCOMPARE(groups.size(), 2);
    // Titles of site columns from to to, counted from 1, leaving out empty titles.
    auto sites = [w](int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            if (!w->crossColumns().at(i - 1).title.isEmpty())
                out << w->crossColumns().at(i - 1).title.simplified();
        return out;
    };
    // The first group holds sites 1 to 12 with the balance and remark. The second holds sites 13
    // to 20, the three dates in the last places and then the balance and remark.
    QCOMPARE(groups.at(0), sites(1, 12) + QStringList({"잔액", "비고"}));
    QCOMPARE(groups.at(1), sites(13, 20) + QStringList({"2026-11-10 현금", "2026-11-25 어음",
                                                        "2026-11-30 현금", "잔액", "비고"}));
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 11월 장비 외주공사비 청구 금액"));
    // Only when QX_REPORT_PNG is set is the report also written to a PDF in a temporary folder.
    // pdftoppm then turns it into PNG files at 50 dpi under that prefix.
    if (!qEnvironmentVariableIsEmpty("QX_REPORT_PNG")) {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("gmq56010.pdf");
        reports::ShowReportOptions options;
        options.output = reports::ReportOutput::Pdf;
        options.pdfPath = pdf;
        reports::ShowReport("GMQ56010", context.arguments(),
                            {w->reportTitle(), {}, {}, QStringLiteral("20261130")}, options);
        QProcess::execute("pdftoppm", {"-png", "-r", "50", pdf,
                                       qEnvironmentVariable("QX_REPORT_PNG") + "-56010"});
    }
}

void TestGmJangStatements::reportsAndWorkbooks()
{
    auto *w = search<TfrmGmJangDemSel>("TfrmGmJangDemSel");
    QVERIFY(w);
    reports::ReportArguments a;
    // The report is fed with the statement's rows as they are on screen.
    a.data = modules::ReportRowsOf(*w->cdsGmJangDemSel);
    const reports::ReportLayout layout = reports::ReportRegistry::instance().create("GMQ54010", a);
    const reports::PageModel model =
        reports::layoutReport(layout, {w->reportTitle(), {}, {}, QStringLiteral("20261130")});
    const QString selTitle = w->reportTitle();
    QCOMPARE(selTitle,
             QStringLiteral("2026년 11월 장비 외주공사비 현장별 기성청구서 및 대금 지급 현황"));
    // The site's name on its first row only.
    QStringList names;
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(QStringLiteral("calcsname")))
            if (!item->text().isEmpty())
                names << item->text();
    const int sites = std::stoi(scalar("select count(distinct jdscode) from gmjangdem where "
                                       "jdddate = '20261101'"));
    // The site name is printed on each site's first row only, plus the grand-total label, so there
    // is one name per site and one more.
    QCOMPARE(names.size(), sites + 1); // and "합계"
    QCOMPARE(names.last(), QStringLiteral("합계"));
    const QString base = QStringLiteral("2026년 11월_장비외주공사비 기성청구대금지급");
    QCOMPARE(w->excelBaseName(), base);
    {
        PromptScript prompts;
        prompts.expectMessage({}, Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const qx::test::Sheet sheet =
        qx::test::readXlsx(ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx"));
    QCOMPARE(sheet.text("A1"), QStringLiteral("현장명"));
    // With headers in row 1, the last record, the grand total, lands on row recordCount + 1.
    QCOMPARE(sheet.text("A" + QString::number(w->cdsGmJangDemSel->recordCount() + 1)),
             QStringLiteral("합계"));
    // Another month on screen: the output searches again first.
    w->period->setPeriod(2026, 10);
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral(" 조회 작업 후 출력 합니다. "));
        prompts.expectMessage({}, Prompter::No, QStringLiteral("EXCEL 저장"));
        w->btnExcel->click();
    }
    // The read during the export moved the searched month to October.
    QCOMPARE(w->searchedYyyymm(), QStringLiteral("202610"));
    m_shell->logout();

    auto *one = search<TfrmGmJangDem1>("TfrmGmJangDem1");
    QVERIFY(one);
    reports::ReportArguments b;
    b.data = modules::ReportRowsOf(*one->cdsGmJangDem1);
    const reports::PageModel model1 = reports::layoutReport(
        reports::ReportRegistry::instance().create("GMQ55010", b),
        {one->reportTitle(), {}, {}, QStringLiteral("20261130")});
    QVERIFY(!model1.pages.isEmpty());
    QCOMPARE(one->excelBaseName(), QStringLiteral("2026년 11월_장비외주공사비 청구금액1"));
    if (!qEnvironmentVariableIsEmpty("QX_REPORT_PNG")) {
        QTemporaryDir dir;
        // Writes both reports to PDF and turns only their first pages into PNG.
        for (const auto &[code, args, title] :
             {std::tuple{QStringLiteral("GMQ54010"), a, selTitle},
              std::tuple{QStringLiteral("GMQ55010"), b, one->reportTitle()}}) {
            const QString pdf = dir.filePath(code + ".pdf");
            reports::ShowReportOptions options;
            options.output = reports::ReportOutput::Pdf;
            options.pdfPath = pdf;
            reports::ShowReport(code, args, {title, {}, {}, QStringLiteral("20261130")}, options);
            QProcess::execute("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", pdf,
                                           qEnvironmentVariable("QX_REPORT_PNG") + "-" + code});
        }
    }
}

QTEST_MAIN(TestGmJangStatements)
#include "tst_gmjangstatements.moc"
