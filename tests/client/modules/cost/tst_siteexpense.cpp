// The two site-expense windows driven offscreen against a real tenant server over a copy of the
// demo member: the input sheet (its lines, the amount typed, the insurance items filled from the
// payroll for every site or one, all or nothing, a read-only right) and the cross table (its
// columns from the item catalogue without a cap, its totals, an empty catalogue), and GMQ61020
// as each window prints its own rows, every item included.
#include "CostWindows.h"
#include "ExcelExport.h"
#include "ModuleShell.h"
#include "PageModel.h"
#include "PeriodSelector.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "ReportRegistry.h"
#include "TfrmGmInputKyung.h"
#include "TfrmGmInputKyungW.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::data::RecordSet;
using qx::modules::TfrmGmInputKyung;
using qx::modules::TfrmGmInputKyungW;
using qx::test::ModuleShell;

class TestSiteExpense : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sheetListsTheMonthsSiteExpenseLines();
    void amountTypedGoesToItsLineAtOnce();
    void insuranceFromThePayroll_data();
    void insuranceFromThePayroll();
    void insuranceOfAllSitesIsAllOrNothing();
    void readOnlyRightNeitherTypesNorAggregates();
    void sheetPrintsItsOwnLines();

    void crossTableHasAColumnPerItem();
    void itemsPastTheTwentiethAreNotDropped();
    void noItemsNoTable();
    void crossTableWorkbook();

private:
    template <typename W> W *open(const QString &windowClass, const QString &user = "PARKJS");
    void search(QWidget *w, int year, int month);
    // Forwards to the shell, which runs the SQL on the same database the windows use; each call
    // site reads the result as a single value in string form.
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }
    // Parses the text as a Decimal, using a default Decimal when parsing fails, and formats it
    // with the grouping mask; it is applied to the window's own sum, so the printed total can be
    // compared as text.
    QString amount(const std::string &v) const
    {
        return FormatMask(Decimal::fromString(QString::fromStdString(v)).value_or(Decimal()),
                          u"###,###,###,###");
    }

    // Created once in initTestCase and shared by every test; init, cleanup and open all act
    // through it.
    std::unique_ptr<ModuleShell> m_shell;
};

void TestSiteExpense::initTestCase()
{
    // The shell is made before the cost windows are registered, and both happen before any test
    // calls openFromMenu.
    m_shell = std::make_unique<ModuleShell>("siteexpense");
    modules::registerCostWindows(qx::WindowRegistry::instance());
    // The copies are taken once, before any test runs, so they hold the demo rows that no later
    // test has changed.
    m_shell->exec("create table keep_inpd as select * from gminpd");
    m_shell->exec("create table keep_items as select * from gmitems");
}

void TestSiteExpense::init()
{
    // Each test starts from the copies, so amounts, inserted items or deleted catalogue rows from
    // an earlier test do not carry over.
    m_shell->exec("delete from gminpd; insert into gminpd select * from keep_inpd");
    m_shell->exec("delete from gmitems; insert into gmitems select * from keep_items");
}

void TestSiteExpense::cleanup()
{
    // The trigger is created only by insuranceOfAllSitesIsAllOrNothing; "if exists" lets every
    // other test pass through this cleanup unharmed.
    m_shell->logout();
    m_shell->exec("drop trigger if exists refuse on gminpd");
}

template <typename W> W *TestSiteExpense::open(const QString &windowClass, const QString &user)
{
    // The login has to come first, since the menu is opened as that user; qobject_cast returns
    // null when the window is not a W, and each caller checks that with QVERIFY.
    m_shell->login(user);
    return qobject_cast<W *>(m_shell->openFromMenu(windowClass));
}

void TestSiteExpense::search(QWidget *w, int year, int month)
{
    // Relies on the window having one PeriodSelector and a button named "btnExe"; the period is
    // set before the click, so the search reads it.
    w->findChild<modules::PeriodSelector *>()->setPeriod(year, month);
    w->findChild<QPushButton *>("btnExe")->click();
}

// ---- the input sheet -------------------------------------------------------------------------

void TestSiteExpense::sheetListsTheMonthsSiteExpenseLines()
{
    auto *w = open<TfrmGmInputKyungW>("TfrmGmInputKyungW");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmGmInputKyungW::kCaption);
    search(w, 2026, 10);
    // The same filter the sheet should apply for October 2026, reused below for both the count and
    // the sum.
    const std::string where = " from gminpd d join gmitems s on s.ismid = d.idmid and "
                              "s.iscode = d.idiscode where s.ispcode = '99' and "
                              "d.iddate = '20261001' and d.idsucode = '##########'";
    RecordSet *rs = w->cdsGmInptW;
    QCOMPARE(rs->recordCount(), std::stoi(scalar("select count(*)" + where)));
    // Guards against a vacuous pass, where an empty sheet would match an empty query.
    QVERIFY(rs->recordCount() > 0);
    // Read by name, after the search.
    QCOMPARE(w->cbOrder->currentIndex(), 1);
    QStringList names;
    for (int r = 0; r < rs->recordCount(); ++r)
        names << rs->record(r).value("sname").toString();
    // Sorting a copy and comparing it with the original proves that the rows came back in name
    // order.
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);
    // The sheet's sum has to match the database sum exactly as text.
    QCOMPARE(rs->sum("idkumkr").toPlainString(),
             QString::fromStdString(scalar("select sum(idkumkr)" + where)));
    // The nearest-match box by code.
    w->cbOrder->setCurrentIndex(0);
    // With index 0 (code order), the prefix "S26" is expected to land on the first matching code,
    // S26001.
    w->searchNearest(QStringLiteral("S26"));
    QCOMPARE(rs->fieldByName("idscode").asString(), QStringLiteral("S26001"));
}

void TestSiteExpense::amountTypedGoesToItsLineAtOnce()
{
    auto *w = open<TfrmGmInputKyungW>("TfrmGmInputKyungW");
    QVERIFY(w);
    search(w, 2026, 10);
    RecordSet *rs = w->cdsGmInptW;
    // Moves the current row to S25102; the grid cell chosen next is on that row.
    QVERIFY(rs->locate("idscode", "S25102"));
    const int rows = rs->recordCount();
    RecordSetGrid *grid = w->dgrdInptW;
    grid->setFocus();
    // The test starts on the name column, because Return is what moves on to the amount column and
    // opens its editor.
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf("isname")));
    QTest::keyClick(grid, Qt::Key_Return); // on to the amount, its editor open
    QLineEdit *editor = nullptr;
    // Of the line edits under the viewport, only a visible one counts as the open editor; hidden
    // ones are skipped.
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "1234567");
    QTest::keyClick(editor, Qt::Key_Return);
    // The amount is read straight from the table after posting, so the check shows it reached its
    // line without the window closing.
    QVERIFY(grid->postPending());
    QCOMPARE(scalar("select idkumkr from gminpd where idscode = 'S25102' and iddate = '20261001' "
                    "and idiscode = '401' and idsucode = '##########'"),
             std::string("1234567"));
    // The lines are the input management's: none is added or removed here.
    {
        // Insert and Ctrl+Delete are pressed with a PromptScript in scope; the unchanged row count
        // and the Browse state afterwards show neither key added or removed a line.
        PromptScript prompts;
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(rs->recordCount(), rows);
    QCOMPARE(rs->state(), RecordSet::State::Browse);
}

void TestSiteExpense::insuranceFromThePayroll_data()
{
    // The answer to the aggregate question decides which sites get filled: Yes fills all six, No
    // fills only the current row's site, and Cancel fills none.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("filled"); // sites whose insurance lines get the payroll's
    const QStringList all{"S25095", "S25101", "S25102", "S26001", "S26002", "S26003"};
    QTest::addRow("every site") << int(Prompter::Yes) << all;
    QTest::addRow("the current row's site") << int(Prompter::No) << QStringList{"S25102"};
    QTest::addRow("cancel") << int(Prompter::Cancel) << QStringList();
}

void TestSiteExpense::insuranceFromThePayroll()
{
    QFETCH(int, answer);
    QFETCH(QStringList, filled);
    // The four lines are zeroed first, so a site left untouched reads "0/0/0/0" and a filled site
    // differs from that.
    m_shell->exec("update gminpd set idkumkr = 0 where iddate = '20261001' and idiscode in "
                  "('501', '502', '503', '504')");
    auto *w = open<TfrmGmInputKyungW>("TfrmGmInputKyungW");
    QVERIFY(w);
    search(w, 2026, 10);
    // S25102 becomes the current row, which is the site the No answer applies to.
    QVERIFY(w->cdsGmInptW->locate("idscode", "S25102"));
    {
        PromptScript prompts;
        // The completion message is expected only when the question was not cancelled.
        prompts.expectMessage(TfrmGmInputKyungW::kAggregateQuestion, Prompter::Answer(answer),
                              TfrmGmInputKyungW::kAggregateCaption);
        if (answer != Prompter::Cancel)
            prompts.expectMessage(TfrmGmInputKyungW::kAggregated);
        w->btnAgg->click();
    }
    // Builds one "a/b/c/d" string per site from the payroll; the third sum takes whichever of
    // wmgj1–wmgj3 is flagged '3' in nmconf, and the site literal is appended at the call.
    const std::string payroll =
        "select coalesce(sum(wmykum), 0) || '/' || coalesce(sum(wmbkum), 0) || '/' || "
        "coalesce(sum(case when n.ncgj1kum = '3' then wmgj1 when n.ncgj2kum = '3' then wmgj2 "
        "when n.ncgj3kum = '3' then wmgj3 else 0 end), 0) || '/' || coalesce(sum(wmgkum), 0) "
        "from workmon w left join nmconf n on n.member_mid = w.member_mid "
        "where w.wmnal = '20261001' and w.wmscode = ";
    // Joins the site's four line amounts in idiscode order into the same slash form, so one string
    // comparison checks all four lines.
    const std::string lines = "select string_agg(coalesce(idkumkr, 0)::text, '/' order by "
                              "idiscode) from gminpd where iddate = '20261001' and idsucode = "
                              "'##########' and idiscode in ('501', '502', '503', '504') and "
                              "idscode = ";
    for (const char *site : {"S25095", "S25101", "S25102", "S26001", "S26002", "S26003"}) {
        const std::string s = std::string("'") + site + "'";
        // For example, a site outside "filled" must read "0/0/0/0" even though it has payroll.
        const std::string expected = filled.contains(site) ? scalar(payroll + s) : "0/0/0/0";
        QCOMPARE(scalar(lines + s), expected);
        if (filled.contains(site))
            QVERIFY(expected != "0/0/0/0"); // the demo has payroll at every site
    }
}

void TestSiteExpense::insuranceOfAllSitesIsAllOrNothing()
{
    m_shell->exec("update gminpd set idkumkr = 0 where iddate = '20261001' and idiscode in "
                  "('501', '502', '503', '504')");
    // The last site's update is refused.
    m_shell->exec("create or replace function refuse_gminpd() returns trigger language plpgsql "
                  "as $$ begin if new.idscode = 'S26003' then raise exception 'refused here'; "
                  "end if; return new; end $$");
    // Fires before every row update and fails only for S26003, so the aggregate over all sites
    // breaks partway through.
    m_shell->exec("create trigger refuse before update on gminpd for each row "
                  "execute function refuse_gminpd()");
    auto *w = open<TfrmGmInputKyungW>("TfrmGmInputKyungW");
    QVERIFY(w);
    search(w, 2026, 10);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmInputKyungW::kAggregateQuestion, Prompter::Yes,
                              TfrmGmInputKyungW::kAggregateCaption);
        // The expected error text is the window's fixed prefix, then "\r", then the server's
        // exception message.
        prompts.expectMessage(QStringLiteral("서버에서 작업이 거부되었습니다.\rrefused here"));
        w->btnAgg->click();
    }
    // No line is left non-zero, even for the sites updated before S26003 was refused.
    QCOMPARE(scalar("select count(*) from gminpd where iddate = '20261001' and idiscode in "
                    "('501', '502', '503', '504') and idkumkr <> 0"),
             std::string("0"));
}

void TestSiteExpense::readOnlyRightNeitherTypesNorAggregates()
{
    // Any earlier row is removed first so the insert cannot duplicate it; the row inserted is the
    // one the test expects to give CHOIMJ the read-only right checked below.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GMINPUTKYW'");
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GMINPUTKYW', '1')");
    auto *w = open<TfrmGmInputKyungW>("TfrmGmInputKyungW", "CHOIMJ");
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    search(w, 2026, 10);
    QVERIFY(w->cdsGmInptW->recordCount() > 0);
    // Search still works under the read-only right, but the grid refuses edits and the aggregate
    // button is disabled.
    QVERIFY(w->dgrdInptW->isReadOnly());
    QVERIFY(!w->btnAgg->isEnabled());
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GMINPUTKYW'");
}

void TestSiteExpense::sheetPrintsItsOwnLines()
{
    auto *w = open<TfrmGmInputKyungW>("TfrmGmInputKyungW");
    QVERIFY(w);
    search(w, 2026, 10);
    // The report is built from the window's own report context, so the printed rows come from this
    // window's search.
    const reports::ReportLayout layout =
        reports::ReportRegistry::instance().create("GMQ61020", w->reportContext().arguments());
    const reports::PageModel model =
        reports::layoutReport(layout, {w->reportTitle(), {}, {}, QStringLiteral("20261115")});
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 10현장별 현장경비 투입현황"));
    QStringList sites, titles;
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(QStringLiteral("sname")))
            sites << item->text();
    titles << model.pages.first().find(QStringLiteral("qrlH1"))->text();
    // Its own lines, not another window's: one row per site of the sheet, and the total.
    QCOMPARE(sites.size(), w->cdsGmInptW->recordCount() + 1);
    QCOMPARE(sites.last(), QStringLiteral("합계"));
    QCOMPARE(titles, QStringList{QStringLiteral("현장경비")});
    QStringList totals;
    for (const reports::PageItem *item : model.pages.last().findAll(QStringLiteral("qrlD10")))
        totals << item->text();
    // The last "qrlD10" on the last page is the grand total; the sheet's sum goes through
    // std::to_string and amount() to match the printed format.
    QCOMPARE(totals.last(), amount(std::to_string(w->cdsGmInptW->sum("idkumkr").toDouble())));
}

// ---- the cross table ---------------------------------------------------------------------------

void TestSiteExpense::crossTableHasAColumnPerItem()
{
    auto *w = open<TfrmGmInputKyung>("TfrmGmInputKyung");
    QVERIFY(w);
    search(w, 2026, 10);
    QStringList titles;
    for (const GridColumn &c : w->grid->columns())
        titles << c.title;
    // Three fixed columns, one per catalogue item in this demo, and the total.
    QCOMPARE(titles, QStringList({"현장코드", "현장명", "소장", "현장경비", "전도금", "국민연금",
                                  "건강보험", "장기요양", "고용보험", "합계"}));
    RecordSet *rs = w->cdstGmInputKyung;
    // Six sites plus the total row.
    QCOMPARE(rs->recordCount(), 7);
    // The total row last, in silver.
    rs->last();
    QCOMPARE(rs->fieldByName("sname").asString(), QStringLiteral("합계"));
    // The total row's first cell has a silver background (C0C0C0).
    QCOMPARE(w->grid->cellStyle(rs->currentRow(), 0).background, QColor(0xC0, 0xC0, 0xC0));
    w->cbOrder->setCurrentIndex(1); // 명칭순: the total stays last
    QCOMPARE(rs->record(rs->recordCount() - 1).value("sname").toString(), QStringLiteral("합계"));
    const std::string where = " from gminpd where iddate = '20261001' and idsucode = '##########'"
                              " and idiscode in ('401','402','501','502','503','504')";
    // The total row is skipped here; each site's "kum3" must equal its item '501' sum, and "hap"
    // must equal the sum over the six item codes.
    for (int r = 0; r < rs->recordCount() - 1; ++r) {
        const data::Record row = rs->record(r);
        const std::string site =
            " and idscode = '" + row.value("idscode").toString().toStdString() + "'";
        QCOMPARE(row.fieldByName("kum3").asString(),
                 QString::fromStdString(scalar("select coalesce(sum(idkumkr), 0)" + where + site +
                                               " and idiscode = '501'")));
        QCOMPARE(row.fieldByName("hap").asString(),
                 QString::fromStdString(scalar("select coalesce(sum(idkumkr), 0)" + where + site)));
    }
    // The total row's "hap" is the sum over every site.
    QCOMPARE(rs->record(rs->recordCount() - 1).fieldByName("hap").asString(),
             QString::fromStdString(scalar("select sum(idkumkr)" + where)));
}

void TestSiteExpense::itemsPastTheTwentiethAreNotDropped()
{
    // Twenty-two more expense items, each with an amount at one site.
    for (int i = 1; i <= 22; ++i) {
        // The codes run X01 to X22, zero-padded to two digits; ircode '40' is one of the groups
        // noItemsNoTable deletes to empty the catalogue.
        const std::string code = QStringLiteral("X%1").arg(i, 2, 10, QChar(u'0')).toStdString();
        m_shell->exec("insert into gmitems (ismid, iscode, isname, ircode) values ('QVDEMO', '" +
                      code + "', '추가" + std::to_string(i) + "', '40')");
        // Every amount sits at S25095 and equals i × 1000, so X22 carries 22000.
        m_shell->exec("insert into gminpd values ('QVDEMO', 'S25095', '##########', '20261001', '" +
                      code + "', " + std::to_string(i * 1000) + ")");
    }
    auto *w = open<TfrmGmInputKyung>("TfrmGmInputKyung");
    QVERIFY(w);
    search(w, 2026, 10);
    // 6 demo items plus 22 added gives 28 columns; the last column and "kum28" belong to X22.
    QCOMPARE(w->crossColumns().size(), 28);
    QCOMPARE(w->crossColumns().last().title, QStringLiteral("추가22"));
    RecordSet *rs = w->cdstGmInputKyung;
    QVERIFY(rs->locate("idscode", "S25095"));
    QCOMPARE(rs->fieldByName("kum28").asInteger(), 22000);
    // "합계" counts every item, the 28th too.
    QCOMPARE(rs->fieldByName("hap").asString(),
             QString::fromStdString(scalar(
                 "select sum(idkumkr) from gminpd where iddate = '20261001' and idscode = "
                 "'S25095' and idsucode = '##########' and idiscode in (select iscode from "
                 "gmitems s join gmitemb b on b.ibmid = s.ismid and b.ibcode = s.ircode where "
                 "b.ibrcode = '03')")));

    // The print carries every item, six to a page: five groups of pages.
    const reports::ReportLayout layout =
        reports::ReportRegistry::instance().create("GMQ61020", w->reportContext().arguments());
    const reports::PageModel model =
        reports::layoutReport(layout, {w->reportTitle(), {}, {}, QStringLiteral("20261115")});
    QStringList titles;
    // Collects the distinct, non-empty header titles from "qrlH1" to "qrlH6" over all pages; with
    // six items to a page, 28 items need ceil(28/6) = 5 groups.
    for (const reports::Page &page : model.pages)
        for (int i = 1; i <= 6; ++i)
            if (const reports::PageItem *item = page.find(QStringLiteral("qrlH%1").arg(i)))
                if (!item->text().isEmpty() && !titles.contains(item->text()))
                    titles << item->text();
    QCOMPARE(titles.size(), 28);
    QCOMPARE(titles.last(), QStringLiteral("추가22"));
    QVERIFY(model.pages.size() >= 5);
    bool printed = false;
    // The check passes if X22's 22000 appears formatted in any "qrlD4" cell on any page.
    for (const reports::Page &page : model.pages)
        for (const reports::PageItem *item : page.findAll(QStringLiteral("qrlD4")))
            printed = printed || item->text() == QStringLiteral("22,000");
    QVERIFY(printed);
    // Only when QX_REPORT_PNG is set: the report is written as a PDF in a temporary folder, and
    // its first two pages are rendered to PNG at 60 dpi under that prefix. Nothing here is
    // asserted.
    if (!qEnvironmentVariableIsEmpty("QX_REPORT_PNG")) {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("gmq61020.pdf");
        reports::ShowReportOptions options;
        options.output = reports::ReportOutput::Pdf;
        options.pdfPath = pdf;
        reports::ShowReport("GMQ61020", w->reportContext().arguments(),
                            {w->reportTitle(), {}, {}, QStringLiteral("20261115")}, options);
        QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "2", pdf,
                                       qEnvironmentVariable("QX_REPORT_PNG")});
    }
}

void TestSiteExpense::noItemsNoTable()
{
    auto *w = open<TfrmGmInputKyung>("TfrmGmInputKyung");
    QVERIFY(w);
    search(w, 2026, 10);
    // The table is active after the first search, and the catalogue is emptied only after that, so
    // the second search meets no items.
    QVERIFY(w->cdstGmInputKyung->isActive());
    m_shell->exec("delete from gmitems where ircode in ('40', '50')");
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmInputKyung::kNothing);
        w->btnExe->click();
    }
    // With no items, the second search closes the table and leaves the grid with no columns.
    QVERIFY(!w->cdstGmInputKyung->isActive());
    QVERIFY(w->grid->columns().isEmpty());
}

void TestSiteExpense::crossTableWorkbook()
{
    auto *w = open<TfrmGmInputKyung>("TfrmGmInputKyung");
    QVERIFY(w);
    search(w, 2026, 10);
    const QString base = QStringLiteral("2026년 10월_현장별 현장경비투입현황");
    // The base name depends on the searched period; the file is then looked for in
    // ReportFolderPath.
    QCOMPARE(w->excelBaseName(), base);
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        // The first prompt's text is not checked, only its caption, and it is answered Yes; a
        // completion message follows.
        prompts.expectMessage({}, Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.text("D1"), QStringLiteral("현장경비"));
    QCOMPARE(sheet.text("J1"), QStringLiteral("합계"));
    // Row 1 holds the headers, rows 2–7 the six sites and row 8 the total; A2's cell is stored as
    // text.
    QCOMPARE(sheet.cells.value("A2").toObject().value("kind").toString(), QStringLiteral("text"));
    QCOMPARE(sheet.text("B8"), QStringLiteral("합계"));
}

QTEST_MAIN(TestSiteExpense)
#include "tst_siteexpense.moc"
