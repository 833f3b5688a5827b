// The site-execution list driven offscreen against a real tenant server over a copy of the demo
// member: its figures against the execution basis and the claims in the database, the ratio of
// a row and of the totals, a site without a budget, the PM filter, the draft it prints (page
// model and a PDF read back as text) and the workbook it writes from the same rows.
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
#include "TfrmGmExeInput.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"
#include "labour/GMQ44010.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmExeInput;
using qx::test::ModuleShell;
using Kind = qx::modules::ReportListWindow::Kind;

namespace {

// Formats a sum that the server returns as text with the grouping mask the window's total boxes
// use, so that the two can be compared as text. If the text does not parse, it is formatted as a
// zero Decimal.
QString amount(const std::string &value)
{
    return FormatMask(Decimal::fromString(QString::fromStdString(value)).value_or(Decimal()),
                      u"###,###,###,###");
}

// Removes every character that is not a Unicode letter or digit, so "합   계" becomes "합계". Text
// read back from a PDF is compared in this form because its spacing and line breaks depend on the
// layout.
QString lettersOf(QString text)
{
    // Static, so the pattern is compiled once and reused by every call.
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    return text.remove(other);
}

// Runs pdftotext with -layout, writing to standard output ("-"). The wait is capped at 60 seconds.
// If the tool cannot run, the output is empty and every containment check on it fails instead of
// hanging.
QString pdfLetters(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return lettersOf(QString::fromUtf8(p.readAllStandardOutput()));
}

// The budget and the claims up to a month of one site (or of all), over the site accounts.
const std::string kBudget = "select coalesce(sum(neekumk), 0) from gmnoimexe e "
                            "join gmitemncb b on b.member_mid = e.member_mid and "
                            "b.incbcode = e.nebcode join gmitemnca a on a.member_mid = "
                            "b.member_mid and a.incacode = b.incacode and a.incagubn = '0' "
                            "where e.member_mid = 'QVDEMO'";
// Like kBudget, this query ends inside its where clause, so every caller appends a condition that
// starts with " and ". coalesce makes a site with no matching claims read "0" rather than null.
const std::string kClaims = "select coalesce(sum(ndkumk), 0) from gmnoimdem n "
                            "join gmitemncb b on b.member_mid = n.member_mid and "
                            "b.incbcode = n.ndbcode join gmitemnca a on a.member_mid = "
                            "b.member_mid and a.incacode = b.incacode and a.incagubn = '0' "
                            "where n.member_mid = 'QVDEMO'";

} // namespace

// All tests share one ModuleShell over the database copy. Each test logs in through open(), and
// cleanup() logs out afterwards, so no test inherits another's session.
class TestGmExeInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void ratioText_data();
    void ratioText();
    void figuresAreTheBudgetAndTheClaimsUpToTheMonth();
    void siteWithoutBudget();
    void pmFilterAndTitles();
    void draftOfTheRowsOnScreen();
    void printAndWorkbook();

private:
    TfrmGmExeInput *open(const QString &user = QStringLiteral("PARKJS"));
    void search(TfrmGmExeInput *w, int year, int month, Kind kind = Kind::All);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmExeInput::initTestCase()
{
    // Created once for the whole run, and the labour windows are registered with the window
    // registry before any test opens one.
    m_shell = std::make_unique<ModuleShell>("gmexeinput");
    modules::registerLabourWindows(qx::WindowRegistry::instance());
}

void TestGmExeInput::cleanup()
{
    // Runs after every test function and after each data row, so the next open() starts from a
    // fresh login.
    m_shell->logout();
}

TfrmGmExeInput *TestGmExeInput::open(const QString &user)
{
    // The login comes first because the window opens for that user; the drafts below name the
    // default user as drafter. qobject_cast yields null if the menu opens nothing of this type,
    // which every test checks with QVERIFY(w).
    m_shell->login(user);
    return qobject_cast<TfrmGmExeInput *>(m_shell->openFromMenu(QStringLiteral("TfrmGmExeInput")));
}

void TestGmExeInput::search(TfrmGmExeInput *w, int year, int month, Kind kind)
{
    // Period and kind are set before the click because btnExe searches with whatever the controls
    // hold at that moment.
    w->period->setPeriod(year, month);
    w->setKind(kind);
    w->btnExe->click();
}

// Rows are given as comma-grouped amounts. A whole percentage keeps no decimal. An empty amount
// counts as zero. A zero budget gives "0 %" rather than a division. -1,000 of 3,000 is -33.33…,
// shown as "-33.3 %".
void TestGmExeInput::ratioText_data()
{
    QTest::addColumn<QString>("claimed");
    QTest::addColumn<QString>("budget");
    QTest::addColumn<QString>("text");
    QTest::addRow("a tenth cut, not rounded") << "1,234,999" << "10,000,000" << "12.3 %";
    QTest::addRow("whole, in its shortest form") << "5,000" << "10,000" << "50 %";
    QTest::addRow("over the budget") << "15,000" << "10,000" << "150 %";
    QTest::addRow("claims empty (zero)") << "" << "10,000" << "0 %";
    QTest::addRow("budget empty (zero)") << "5,000" << "" << "0 %";
    QTest::addRow("negative budget left") << "-1,000" << "3,000" << "-33.3 %";
}

void TestGmExeInput::ratioText()
{
    QFETCH(QString, claimed);
    QFETCH(QString, budget);
    QFETCH(QString, text);
    // The helper is called directly, without a window, on the same grouped texts the total boxes
    // hold.
    QCOMPARE(reports::claimRatioText(claimed, budget), text);
}

void TestGmExeInput::figuresAreTheBudgetAndTheClaimsUpToTheMonth()
{
    TfrmGmExeInput *w = open();
    QVERIFY(w);
    // A fixed order is set, so the row sequence does not depend on the window's default.
    w->setOrder(1);
    search(w, 2026, 10);
    QVERIFY(w->list->recordCount() > 0);
    // Each row is checked against the database by its own site code: the budget has no date
    // condition, the claims are limited by date, and gkumk comes from the site's sitenote sakumk.
    for (int r = 0; r < w->list->recordCount(); ++r) {
        const data::Record row = w->list->record(r);
        const std::string site = row.value("scode").toString().toStdString();
        const std::string budget = scalar(kBudget + " and e.nescode = '" + site + "'");
        // The October search counts claims dated up to and including '20261001', the first day of
        // the searched month.
        const std::string claims =
            scalar(kClaims + " and n.ndscode = '" + site + "' and n.nddate <= '20261001'");
        QCOMPARE(row.fieldByName("ekumk").asString(), QString::fromStdString(budget));
        QCOMPARE(row.fieldByName("ndkumk").asString(), QString::fromStdString(claims));
        QCOMPARE(row.fieldByName("gkumk").asString(),
                 QString::fromStdString(scalar("select coalesce(sakumk, 0) from sitenote where "
                                               "member_mid = 'QVDEMO' and scode = '" + site + "'")));
        // The remainder is budget minus claims, compared as Decimals so formatting plays no part.
        QCOMPARE(row.fieldByName("jkumk").asDecimal(),
                 row.fieldByName("ekumk").asDecimal() - row.fieldByName("ndkumk").asDecimal());
        // The row's share: cut to a tenth, always with its one decimal.
        const QString ratio = reports::claimRatioText(
            row.fieldByName("ndkumk").asString(), row.fieldByName("ekumk").asString());
        // claimRatioText shortens a whole percentage, but the row always keeps one decimal. "50 %"
        // is chopped of " %" to "50", gains ".0" and is expected as "50.0 %"; "12.3 %" stays as it
        // is.
        QString expected = ratio.chopped(2);
        if (!expected.contains(u'.'))
            expected += QStringLiteral(".0");
        QCOMPARE(row.value("endper").toString(), expected + QStringLiteral(" %"));
    }
    // The totals are those of the listed sites' ledgers; the ratio box is of the totals.
    QStringList sites;
    // The codes on screen are quoted and joined into an in-list such as ('S25095','S25101'), so
    // the expected totals cover exactly the listed sites.
    for (int r = 0; r < w->list->recordCount(); ++r)
        sites << u'\'' + w->list->record(r).value("scode").toString() + u'\'';
    const std::string in = " in (" + sites.join(u',').toStdString() + ")";
    const std::string budget = scalar(kBudget + " and e.nescode" + in);
    const std::string claims = scalar(kClaims + " and n.nddate <= '20261001' and n.ndscode" + in);
    QCOMPARE(w->subekumk->text(), amount(budget));
    QCOMPARE(w->subndkumk->text(), amount(claims));
    // The expected ratio is computed from the formatted totals, so claimRatioText must accept
    // comma-grouped amounts.
    QCOMPARE(w->edtRatio->text(), reports::claimRatioText(amount(claims), amount(budget)));
    // Guards against the demo data giving zero totals, which would make the ratio comparison above
    // meaningless.
    QVERIFY(w->edtRatio->text() != QStringLiteral("0 %"));
    // A later month's claims count, an earlier month holds fewer.
    const QString october = w->subndkumk->text();
    // March counts fewer claims, so the claims total changes. The budget total has no date
    // condition and stays the same.
    search(w, 2026, 3);
    QVERIFY(w->subndkumk->text() != october);
    QCOMPARE(w->subekumk->text(), amount(budget));
}

void TestGmExeInput::siteWithoutBudget()
{
    // A site whose budget is gone shows 0.0 % and, as 잔여금액, minus its claims.
    m_shell->exec("create table keep_exe as select * from gmnoimexe where nescode = 'S25095'");
    // The site's budget rows are first copied to keep_exe and put back at the end, because later
    // tests read the same database copy.
    m_shell->exec("delete from gmnoimexe where nescode = 'S25095'");
    TfrmGmExeInput *w = open();
    QVERIFY(w);
    search(w, 2026, 10);
    // locate makes the site the list's current record, which the fieldByName calls below then
    // read.
    QVERIFY(w->list->locate("scode", "S25095"));
    // With no budget the row still keeps its one decimal, "0.0 %", whereas claimRatioText gives "0
    // %" for a zero budget.
    QCOMPARE(w->list->fieldByName("endper").asString(), QStringLiteral("0.0 %"));
    QCOMPARE(w->list->fieldByName("ekumk").asDecimal(), Decimal());
    QVERIFY(w->list->fieldByName("ndkumk").asDecimal() > Decimal());
    // The remainder is 0 minus the claims.
    QCOMPARE(w->list->fieldByName("jkumk").asDecimal(), -w->list->fieldByName("ndkumk").asDecimal());
    // Restores the budget rows and drops the copy in one statement batch.
    m_shell->exec("insert into gmnoimexe select * from keep_exe; drop table keep_exe");
}

void TestGmExeInput::pmFilterAndTitles()
{
    TfrmGmExeInput *w = open();
    QVERIFY(w);
    // Choosing the PM kind without a PM makes the search stop with the kChoosePm message under the
    // window's caption, answered with Ok.
    w->setKind(Kind::Pm);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmExeInput::kChoosePm, Prompter::Ok, TfrmGmExeInput::kCaption);
        w->btnExe->click();
    }
    // The refused search leaves the list either unopened or empty.
    QVERIFY(!w->list->isActive() || w->list->recordCount() == 0);
    // The second argument is the display name that the titles below carry in parentheses.
    w->setPm(QStringLiteral("CHOIMJ"), QStringLiteral("최민지"));
    search(w, 2026, 10, Kind::Pm);
    QVERIFY(w->list->recordCount() > 0);
    // Every row must carry the chosen PM code.
    for (int r = 0; r < w->list->recordCount(); ++r)
        QCOMPARE(w->list->record(r).value("spm").toString(), QStringLiteral("CHOIMJ"));
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 10월 현장실행대비표(최민지)"));
    // The workbook's base name puts an underscore after the month where the title has a space.
    QCOMPARE(w->excelBaseName(), QStringLiteral("2026년 10월_현장실행대비표(최민지)"));
    // Searching again with Kind::All drops the PM's name from the title.
    search(w, 2026, 10, Kind::All);
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 10월 현장실행대비표"));
}

void TestGmExeInput::draftOfTheRowsOnScreen()
{
    TfrmGmExeInput *w = open();
    QVERIFY(w);
    w->setOrder(1);
    search(w, 2026, 10);
    // The layout is built from the window's own report arguments, so the draft holds the rows the
    // search read.
    const reports::ReportLayout layout =
        reports::ReportRegistry::instance().create("GMQ44010", w->reportContext().arguments());
    const reports::PageModel model =
        reports::layoutReport(layout, {w->reportTitle(), {}, {}, QStringLiteral("20261115")});
    QVERIFY(!model.pages.isEmpty());
    const reports::Page &page = model.pages.first();
    // The drafter line names the logged-in default user.
    QCOMPARE(page.find("qrlDrafter")->text(), QStringLiteral("기안자 : 박준서 (인)"));
    QCOMPARE(page.find("qrlSubject")->text(),
             QStringLiteral("제  목 : 2026년 10월분 현장실행대비표 승인 요청건"));
    QCOMPARE(page.find("qrlH1")->text(), QStringLiteral("10월 현장실행대비표"));
    QStringList sites, ratios, summary;
    // Rows may run over several pages, so names and ratios are collected from every page in order.
    // The summary band is taken from whichever page has one.
    for (const reports::Page &p : model.pages) {
        // Long names wrap in their cell.
        for (const reports::PageItem *item : p.findAll(QStringLiteral("sname")))
            sites << item->text().replace(u'\n', u' ');
        for (const reports::PageItem *item : p.findAll(QStringLiteral("endper")))
            ratios << item->text();
        if (!p.textsOf(QStringLiteral("SummaryBand1")).isEmpty())
            summary = p.textsOf(QStringLiteral("SummaryBand1"));
    }
    QStringList onScreen, ratiosOnScreen;
    for (int r = 0; r < w->list->recordCount(); ++r) {
        onScreen << w->list->record(r).value("sname").toString();
        ratiosOnScreen << w->list->record(r).value("endper").toString();
    }
    // The names match the list in the same order, so the draft follows the screen's order.
    QCOMPARE(sites, onScreen);
    QCOMPARE(ratios, ratiosOnScreen);
    QCOMPARE(summary.value(0), QStringLiteral("합   계"));
    // The sums of the amounts, and the ratio of the sums as the window's box shows it.
    for (QLineEdit *box : {w->subgkumk, w->subekumk, w->subndkumk, w->subjkumk})
        QVERIFY2(summary.contains(box->text()), qPrintable(box->text()));
    // The last text of the summary band is the ratio of the totals, matching the window's ratio
    // box.
    QCOMPARE(summary.last(), w->edtRatio->text());
}

void TestGmExeInput::printAndWorkbook()
{
    TfrmGmExeInput *w = open();
    QVERIFY(w);
    // The PDF goes to a temporary directory that is removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gmq44010.pdf"));
    reports::ShowReportOptions options;
    options.output = reports::ReportOutput::Pdf;
    options.pdfPath = path;
    w->print->setShowOptions(options);
    // September is searched, then the period moves to October without a search. Printing must
    // announce the search and run it first.
    search(w, 2026, 9);
    w->period->setPeriod(2026, 10);
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral(" 조회 작업 후 출력합니다. "));
        w->btnPrint->click();
    }
    // After the print click, the searched month is the one on screen.
    QCOMPARE(w->searchedYyyymm(), QStringLiteral("202610"));
    // Exactly one print-option row exists for this report, carrying its title.
    QCOMPARE(scalar("select count(*) || '/' || max(potitle) from prtopt where pogubn = '61' and "
                    "popcode = '44010'"),
             std::string("1/현장실행대비표"));
    QCOMPARE(w->pnlPrint->reportTitle(), QStringLiteral("2026년 10월 현장실행대비표"));
    // BitBtn8 produces the output set in the show options, here the PDF at path.
    w->pnlPrint->BitBtn8->click();
    QVERIFY(QFile::exists(path));
    const QString text = pdfLetters(path);
    for (const QString &expected :
         {QStringLiteral("2026년 10월 현장실행대비표"), QStringLiteral("기안자 : 박준서 (인)"),
          QStringLiteral("투입/실행금액"), QStringLiteral("합   계"), w->subndkumk->text(),
          w->list->record(0).value("smanager").toString()})
        QVERIFY2(text.contains(lettersOf(expected)), qPrintable(expected + " missing in: " + text));
    // Setting QX_REPORT_PNG renders the PDF's pages as 60 dpi PNGs, using the variable as the
    // output prefix.
    if (!qEnvironmentVariableIsEmpty("QX_REPORT_PNG"))
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), path,
                           qEnvironmentVariable("QX_REPORT_PNG")});

    const QString base = QStringLiteral("2026년 10월_현장실행대비표");
    // The workbook is written under ReportFolderPath with the base name, and the question shows
    // that path with native separators.
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        // The question is answered Yes under the "EXCEL 저장" caption, and the completion message
        // must follow.
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) +
                                  QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.text("H1"), QStringLiteral("투입/실행금액"));
    // Data start below the heading row, so list row r is sheet row r + 2.
    for (int r = 0; r < w->list->recordCount(); ++r) {
        const data::Record row = w->list->record(r);
        const QString n = QString::number(r + 2);
        // Column A is written as text rather than as a number, so site codes keep their form.
        QCOMPARE(sheet.cells.value("A" + n).toObject().value("kind").toString(),
                 QStringLiteral("text"));
        QCOMPARE(qint64(sheet.number("F" + n)), row.fieldByName("ndkumk").asInteger());
        QCOMPARE(sheet.text("H" + n), row.value("endper").toString());
    }

    // A month after every site was closed lists nothing: nothing printed, nothing written.
    m_shell->exec("create table keep_site as select scode, seuse from site");
    // Every site's seuse is set to '1'. The old values are kept in keep_site and restored by site
    // code at the end.
    m_shell->exec("update site set seuse = '1'");
    search(w, 2026, 10);
    QCOMPARE(w->list->recordCount(), 0);
    // With no rows both totals are zero and the ratio box shows "0 %", without a decimal.
    QCOMPARE(w->edtRatio->text(), QStringLiteral("0 %"));
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("작업할 내용이 없습니다."));
        w->btnExcel->click();
    }
    QFile::remove(path);
    // The period on screen was the one searched, so the panel opens without the search-first
    // message. Its button then reports that there is no data.
    w->btnPrint->click();
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("출력할 데이터가 없습니다."));
        w->pnlPrint->BitBtn8->click();
    }
    // The file was removed beforehand, so its absence shows nothing was written.
    QVERIFY(!QFile::exists(path));
    m_shell->exec("update site s set seuse = k.seuse from keep_site k where k.scode = s.scode; "
                  "drop table keep_site");
}

QTEST_MAIN(TestGmExeInput)
#include "tst_gmexeinput.moc"
