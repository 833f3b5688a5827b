// The remaining input plan of a site and month driven offscreen against a real tenant server
// over a copy of the demo member: the lines it makes, the figures of a line and the totals
// agreeing with the basis and the cover sheet, the month-titled column, the memo of the month
// (kept, and refused in a closed month), the printed plan and the workbook with its total and
// memo rows, and the users who may only look or who are bound to their site.
#include "ExcelExport.h"
#include "LabourWindows.h"
#include "ModuleShell.h"
#include "OutputActions.h"
#include "PeriodSelector.h"
#include "PrintPanel.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "SiteSelector.h"
#include "TfrmGmNoimPlan.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QDir>
#include <QToolButton>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmNoimPlan;
using qx::test::ModuleShell;

namespace {

// The site every test chooses, and the same code already quoted for SQL so it can be joined
// straight into statements.
const QString kSite = QStringLiteral("S25101");
const std::string kSiteSql = "'S25101'";

// Removes every character that is not a Unicode letter or digit, so comparisons ignore spacing,
// punctuation and line breaks; "현  장 : [S25101]" becomes "현장S25101".
QString lettersOf(QString text)
{
    // Static, so the pattern is built once for the whole run.
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    return text.remove(other);
}

// Runs pdftotext with the layout option and "-" as the target, so the text arrives on standard
// output, then reduces it to letters and digits. If the tool is missing or fails, the result is
// empty and every later contains() check fails.
QString pdfLetters(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most 60 seconds; the result of the wait is not checked, and whatever output arrived
    // is used.
    p.waitForFinished(60000);
    return lettersOf(QString::fromUtf8(p.readAllStandardOutput()));
}

// Formats a decimal given as text through the mask the test expects in the totals boxes, so
// comparisons are made against display text rather than numbers. Text that does not parse falls
// back to a default-constructed Decimal.
QString money(const std::string &v)
{
    return FormatMask(Decimal::fromString(QString::fromStdString(v)).value_or(Decimal()),
                      u"###,###,###,###");
}

} // namespace

// Every case shares one ModuleShell made in initTestCase; each case logs in through open() and is
// logged out again by cleanup().
class TestGmNoimPlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void monthTitle_data();
    void monthTitle();
    void linesAreMadeOnceAndShowTheirFigures();
    void totalsAgreeWithBasisAndCoverSheet();
    void memoIsKeptPerMonth();
    void memoOfAClosedMonthIsRefused();
    void printOfTheMonth();
    void workbookWithTotalAndMemoRows();
    void viewOnlyUserChangesNothing();
    void siteUserGetsTheOwnSite();
    void titlesAndFiguresAreShownWhole();

private:
    TfrmGmNoimPlan *open(const QString &user = QStringLiteral("PARKJS"), int year = 2026,
                         int month = 11, bool chooseSite = true);
    // Runs the query on the shell's connection and returns the first value as text; the callers
    // compare it with string literals.
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmNoimPlan::initTestCase()
{
    // One shell for the whole run. Registering the labour windows lets openFromMenu create the
    // window from its class name.
    m_shell = std::make_unique<ModuleShell>("gmnoimplan");
    modules::registerLabourWindows(qx::WindowRegistry::instance());
}

void TestGmNoimPlan::cleanup()
{
    // Logging out after each case makes the next open() log in fresh, possibly as a different
    // user.
    m_shell->logout();
    // Removes the view-only limit that viewOnlyUserChangesNothing inserts, so later cases see that
    // user without it.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmNoimPlan'");
}

// Logs in, opens the window from the menu, sets the period and, unless told not to, the test site.
// Returns null when the window cannot be opened; callers check for that with QVERIFY.
TfrmGmNoimPlan *TestGmNoimPlan::open(const QString &user, int year, int month, bool chooseSite)
{
    m_shell->login(user);
    auto *w =
        qobject_cast<TfrmGmNoimPlan *>(m_shell->openFromMenu(QStringLiteral("TfrmGmNoimPlan")));
    if (!w)
        return w;
    // The period is set before the site. With chooseSite false, a user bound to a site gets it
    // from the window itself, and any other user is left with no site and no data.
    w->period->setPeriod(year, month);
    if (chooseSite)
        w->site->setSite(kSite, QStringLiteral("현장"));
    return w;
}

void TestGmNoimPlan::monthTitle_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("title");
    // The title is the month padded to two digits, so March reads "03" and December stays "12".
    QTest::addRow("March") << 3 << "03월 투입";
    QTest::addRow("December") << 12 << "12월 투입";
}

void TestGmNoimPlan::monthTitle()
{
    QFETCH(int, month);
    QFETCH(QString, title);
    TfrmGmNoimPlan *w = open(QStringLiteral("PARKJS"), 2026, month);
    QVERIFY(w);
    QVERIFY(w->cdsGmNoimPlan->isActive());
    // The header of the column bound to ndkumk carries the title of the chosen month.
    QCOMPARE(w->dgrdGmNoimPlan->model()->headerData(w->dgrdGmNoimPlan->modelColumnOf("ndkumk"),
                                                   Qt::Horizontal)
                 .toString(),
             title);
}

void TestGmNoimPlan::linesAreMadeOnceAndShowTheirFigures()
{
    // A team's line: budget 1,000, claimed 300 before November and 200 in it, 600 expected.
    m_shell->exec("insert into gmnoimexe (member_mid, nescode, nebcode, neccode, neekumk, neakumk) "
                  "values ('QVDEMO', " + kSiteSql + ", 'A00100', 'X911', 1000, 0)");
    // With these rows the expected figures are: claimed so far 300 + 200 = 500, budget left 1000 −
    // 500 = 500, total with the plan 500 + 600 = 1100, and left after the plan 1000 − 1100 = −100.
    m_shell->exec("insert into gmnoimdem (member_mid, ndscode, nddate, ndbcode, ndccode, ndkumk) "
                  "values ('QVDEMO', " + kSiteSql + ", '20261001', 'A00100', 'X911', 300), "
                  "('QVDEMO', " + kSiteSql + ", '20261101', 'A00100', 'X911', 200)");
    m_shell->exec("insert into gmnoimplan (member_mid, npscode, npdate, npbcode, npccode, npkumk) "
                  "values ('QVDEMO', " + kSiteSql + ", '20261101', 'A00100', 'X911', 600)");
    // Removes the month's "#" lines so the window has to make them when it opens.
    m_shell->exec("delete from gmnoimplan where npscode = " + kSiteSql +
                  " and npdate = '20261101' and npccode = '#'");
    TfrmGmNoimPlan *w = open();
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmNoimPlan;
    QVERIFY(rs->locate(QStringLiteral("npccode"), QStringLiteral("X911")));
    QCOMPARE(rs->fieldByName("calcsum").asDecimal().toPlainString(), QStringLiteral("500"));
    QCOMPARE(rs->fieldByName("calcexejan").asDecimal().toPlainString(), QStringLiteral("500"));
    QCOMPARE(rs->fieldByName("calctotalnpkumk").asDecimal().toPlainString(),
             QStringLiteral("1100"));
    QCOMPARE(rs->fieldByName("calctotalkumk").asDecimal().toPlainString(), QStringLiteral("-100"));

    // The "#" lines came back once, without the head-office accounts.
    const std::string wanted = scalar(
        "select count(*) from gmitemncb b join gmitemnca a on a.member_mid = b.member_mid and "
        "a.incacode = b.incacode where a.incagubn = '0' and coalesce(b.incbgubn1, '') not in "
        "('00', '11')");
    const std::string made = "select count(*) from gmnoimplan where npscode = " + kSiteSql +
                             " and npdate = '20261101' and npccode = '#'";
    // The count of accounts comes from the item tables, so the check holds whatever accounts the
    // demo member has.
    QCOMPARE(scalar(made), wanted);
    // Switching to October and back reloads November; an unchanged count shows the lines are not
    // made a second time.
    w->period->setPeriod(2026, 10);
    w->period->setPeriod(2026, 11);
    QCOMPARE(scalar(made), wanted);

    // The expected input is typed and sent; the figures follow.
    QVERIFY(rs->locate(QStringLiteral("npccode"), QStringLiteral("X911")));
    // After the plan changes to 400, the total becomes 500 + 400 = 900, and what is left becomes
    // 1000 − 900 = 100.
    rs->edit();
    rs->fieldByName("npkumk").setAsString("400");
    rs->post();
    QCOMPARE(rs->fieldByName("calctotalkumk").asDecimal().toPlainString(), QStringLiteral("100"));
    QCOMPARE(scalar("select npkumk from gmnoimplan where npccode = 'X911'"), std::string("400"));
    // Removes the rows this case added, so the site totals compared in
    // totalsAgreeWithBasisAndCoverSheet stay those of the demo data.
    m_shell->exec("delete from gmnoimplan where npccode = 'X911'");
    m_shell->exec("delete from gmnoimdem where ndccode = 'X911'");
    m_shell->exec("delete from gmnoimexe where neccode = 'X911'");
}

void TestGmNoimPlan::totalsAgreeWithBasisAndCoverSheet()
{
    TfrmGmNoimPlan *w = open();
    QVERIFY(w);
    // Only accounts whose group is '0' count towards the totals; every sum is limited to them.
    const std::string accounts =
        " and b in (select incbcode from gmitemncb n join gmitemnca a on a.member_mid = "
        "n.member_mid and a.incacode = n.incacode where a.incagubn = '0')";
    // Each select yields an account b and an amount v. "where true" lets the account filter begin
    // with "and", and coalesce turns an empty set into 0.
    const auto sum = [&](const std::string &select) {
        return scalar("select coalesce(sum(v), 0) from (" + select + ") x where true" + accounts);
    };
    const std::string ee =
        sum("select nebcode b, neekumk v from gmnoimexe where nescode = " + kSiteSql);
    const std::string pre = sum("select ndbcode b, ndkumk v from gmnoimdem where ndscode = " +
                                kSiteSql + " and nddate < '20261101'");
    const std::string nd = sum("select ndbcode b, ndkumk v from gmnoimdem where ndscode = " +
                               kSiteSql + " and nddate = '20261101'");
    const std::string np = sum("select npbcode b, npkumk v from gmnoimplan where npscode = " +
                               kSiteSql + " and npdate = '20261101'");
    // Makes sure the month has claims, so the comparisons below are not all zeros.
    QVERIFY(std::stoll(nd) > 0); // the demo's cover sheet of November
    QCOMPARE(w->aggee->text(), money(ee));
    QCOMPARE(w->aggpre->text(), money(pre));
    QCOMPARE(w->aggndkumk->text(), money(nd));
    QCOMPARE(w->aggnpkumk->text(), money(np));
    const long long e = std::stoll(ee), p = std::stoll(pre), n = std::stoll(nd),
                    f = std::stoll(np);
    // Claimed so far is the sum of earlier claims and this month's. With the numbers from the
    // lines case (budget 1000, earlier 300, month 200, plan 600), the four boxes would read 500,
    // 500, 1,100 and −100.
    QCOMPARE(w->aggsum->text(), money(std::to_string(p + n)));
    QCOMPARE(w->aggexejan->text(), money(std::to_string(e - p - n)));
    QCOMPARE(w->aggtotal1->text(), money(std::to_string(p + n + f)));
    QCOMPARE(w->aggtotal2->text(), money(std::to_string(e - p - n - f)));
}

void TestGmNoimPlan::memoIsKeptPerMonth()
{
    TfrmGmNoimPlan *w = open();
    QVERIFY(w);
    w->DBMemo1->setPlainText(QStringLiteral("12월 준공 예정\n잔여 인원 철수"));
    // Leaving the memo keeps it.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // The focus-out event is sent straight to the memo; it is this event, not a button, that saves
    // the text.
    QApplication::sendEvent(w->DBMemo1, &out);
    QCOMPARE(scalar("select nmmemo1 from gmnoimmeno where nmscode = " + kSiteSql +
                    " and nmdate = '20261101'"),
             std::string("12월 준공 예정\n잔여 인원 철수"));
    // Another month has its own memo; back in November the memo is there again.
    w->DBMemo1->setPlainText(QStringLiteral("11월만"));
    // Changing the month saves the November text that was typed but not yet saved, before December
    // is loaded.
    w->period->setPeriod(2026, 12);
    QCOMPARE(scalar("select nmmemo1 from gmnoimmeno where nmscode = " + kSiteSql +
                    " and nmdate = '20261101'"),
             std::string("11월만"));
    // December shows whatever the table holds for it, or nothing when there is no row;
    // coalesce(max()) gives '' in that case.
    QCOMPARE(w->DBMemo1->toPlainText(),
             QString::fromStdString(scalar("select coalesce(max(nmmemo1), '') from gmnoimmeno "
                                           "where nmscode = " + kSiteSql +
                                           " and nmdate = '20261201'")));
    w->period->setPeriod(2026, 11);
    QCOMPARE(w->DBMemo1->toPlainText(), QStringLiteral("11월만"));
}

void TestGmNoimPlan::memoOfAClosedMonthIsRefused()
{
    // A user bound to the site, in March, which is a closed month; the site is not chosen because
    // the window fixes it for this user.
    TfrmGmNoimPlan *w = open(QStringLiteral("LEESH"), 2026, 3, false);
    QVERIFY(w);
    const std::string before = scalar("select coalesce(max(nmmemo1), '<none>') from gmnoimmeno "
                                      "where nmscode = " + kSiteSql + " and nmdate = '20260301'");
    w->DBMemo1->setPlainText(QStringLiteral("마감된 달"));
    {
        PromptScript prompts;
        prompts.expectMessage(QString()); // the server's refusal
        // saveMemo reports the refusal by returning false, and the check that follows shows the
        // table is unchanged.
        QVERIFY(!w->saveMemo());
    }
    QCOMPARE(scalar("select coalesce(max(nmmemo1), '<none>') from gmnoimmeno where nmscode = " +
                    kSiteSql + " and nmdate = '20260301'"),
             before);
    w->DBMemo1->setPlainText(QString::fromStdString(before == "<none>" ? "" : before));
}

void TestGmNoimPlan::printOfTheMonth()
{
    TfrmGmNoimPlan *w = open();
    QVERIFY(w);
    w->DBMemo1->setPlainText(QStringLiteral("인쇄되는 비고"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gmq22010.pdf"));
    // These options send the report to a PDF file at the temporary path instead of a preview.
    reports::ShowReportOptions options;
    options.output = reports::ReportOutput::Pdf;
    options.pdfPath = path;
    w->print->setShowOptions(options);
    w->btnPrint->click();
    QVERIFY(!w->pnlPrint->isHidden());
    // The print options row of report 22010 gives the title and the top, bottom and left margins
    // the printed page uses.
    QCOMPARE(scalar("select potitle || '/' || potop || '/' || pobottom || '/' || poleft from "
                    "prtopt where pogubn = '61' and popcode = '22010'"),
             std::string("잔여예상투입/10/10/0"));
    // This button in the print panel produces the output.
    w->pnlPrint->BitBtn8->click();
    QVERIFY(QFile::exists(path));
    const QString text = pdfLetters(path);
    // The totals boxes are in the list too, so the printed figures must match the screen. Each
    // text is compared as letters and digits only, because the layout mode spreads words with
    // spaces.
    for (const QString &expected :
         {QStringLiteral("2026년 11월 잔여예상투입"), QStringLiteral("현  장 : [S25101]"),
          QStringLiteral("11월 투입"), QStringLiteral("합   계"), QStringLiteral("인쇄되는 비고"),
          QStringLiteral("e=(a-d)"), w->aggee->text(), w->aggndkumk->text(),
          w->aggtotal2->text()})
        QVERIFY2(text.contains(lettersOf(expected)), qPrintable(expected + " missing in: " + text));
}

void TestGmNoimPlan::workbookWithTotalAndMemoRows()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The home folder is moved to a temporary one for this case; the scope guard puts the old
    // value back on any return, including an early return from a failed QVERIFY.
    const QByteArray previousHome = qgetenv("QORVANEX_HOME");
    qputenv("QORVANEX_HOME", home.filePath(QStringLiteral("QORVANEX")).toUtf8());
    auto restore = qScopeGuard([&previousHome] { qputenv("QORVANEX_HOME", previousHome); });

    TfrmGmNoimPlan *w = open();
    QVERIFY(w);
    // A memo that looks like a number and a formula stays text.
    w->DBMemo1->setPlainText(QStringLiteral("=1+1"));
    const QString base = QStringLiteral("현장_2026년 11월_잔여예상투입");
    // The workbook is expected under the report folder, named from the site name, the year and
    // month, and the report title.
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        PromptScript prompts;
        // First the question before saving, answered Yes, then the notice that the save is done.
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) +
                                  QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    // Row 1 holds the titles; the record set's lines follow from row 2, so record r is on row r +
    // 2.
    QCOMPARE(sheet.text("A1"), QStringLiteral("공종명"));
    QCOMPARE(sheet.text("E1"), QStringLiteral("11월 투입"));
    const int lines = w->cdsGmNoimPlan->recordCount();
    for (int r = 0; r < lines; ++r) {
        const data::Record row = w->cdsGmNoimPlan->record(r);
        const QString n = QString::number(r + 2);
        QCOMPARE(sheet.text("A" + n), row.fieldByName("name1").asString());
        QCOMPARE(qint64(sheet.number("C" + n)), row.fieldByName("neekumk").asInteger());
    }
    // The site total row comes right after the last line, and the memo row right after that.
    const QString total = QString::number(lines + 2);
    const QString memo = QString::number(lines + 3);
    QCOMPARE(sheet.text("A" + total), QStringLiteral("현장계"));
    // Removes the thousands separators before converting, so "1,100" gives 1100.
    const auto number = [](const QLineEdit *box) { return box->text().remove(u',').toLongLong(); };
    QCOMPARE(qint64(sheet.number("C" + total)), number(w->aggee));
    QCOMPARE(qint64(sheet.number("D" + total)), number(w->aggpre));
    QCOMPARE(qint64(sheet.number("E" + total)), number(w->aggndkumk));
    QCOMPARE(qint64(sheet.number("F" + total)), number(w->aggsum));
    QCOMPARE(qint64(sheet.number("G" + total)), number(w->aggexejan));
    QCOMPARE(qint64(sheet.number("H" + total)), number(w->aggnpkumk));
    QCOMPARE(qint64(sheet.number("I" + total)), number(w->aggtotal1));
    QCOMPARE(qint64(sheet.number("J" + total)), number(w->aggtotal2));
    QCOMPARE(sheet.text("A" + memo), QStringLiteral("비고"));
    // The memo cell is stored as text, so "=1+1" is not evaluated.
    QCOMPARE(sheet.kind("B" + memo), QStringLiteral("text"));
    QCOMPARE(sheet.text("B" + memo), QStringLiteral("=1+1"));
    QVERIFY(sheet.text("C" + memo).isEmpty()); // no amounts on the memo row

    // Nothing read, nothing written.
    w = open(QStringLiteral("PARKJS"), 2026, 11, false);
    QVERIFY(w);
    // Without a site nothing is loaded, and the export has nothing to write.
    QVERIFY(!w->cdsGmNoimPlan->isActive());
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("작업할 내용이 없습니다."));
        w->btnExcel->click();
    }
}

void TestGmNoimPlan::viewOnlyUserChangesNothing()
{
    // Limit '1' on this window for program '61' leaves the user able to look only; cleanup()
    // deletes the row again.
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmNoimPlan', '1')");
    TfrmGmNoimPlan *w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    QVERIFY(w->cdsGmNoimPlan->isActive());
    QVERIFY(w->dgrdGmNoimPlan->isReadOnly());
    QVERIFY(w->DBMemo1->isReadOnly());
    // Printing stays open to this user.
    QVERIFY(w->btnPrint->isEnabled());
}

void TestGmNoimPlan::siteUserGetsTheOwnSite()
{
    TfrmGmNoimPlan *w = open(QStringLiteral("LEESH"), 2026, 12, false);
    QVERIFY(w);
    // The user is bound to the test site: the selector shows it, cannot be changed, and lines load
    // without a site being chosen.
    QCOMPARE(w->site->siteCode(), kSite);
    QVERIFY(!w->site->sbSite->isEnabled());
    QVERIFY(w->cdsGmNoimPlan->isActive());
    QVERIFY(w->cdsGmNoimPlan->recordCount() > 0);
}

void TestGmNoimPlan::titlesAndFiguresAreShownWhole()
{
    TfrmGmNoimPlan *w = open();
    QVERIFY(w);
    RecordSetGrid *grid = w->dgrdGmNoimPlan;
    const QFontMetrics titles(grid->horizontalHeader()->font());
    const QFontMetrics cells(grid->font());
    for (int column : grid->visibleColumnsInScreenOrder()) {
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        // Titles must be strictly narrower than their column.
        QVERIFY2(titles.horizontalAdvance(title) < grid->columnWidth(column), qPrintable(title));
        for (int r = 0; r < w->cdsGmNoimPlan->recordCount(); ++r) {
            const QString text = grid->model()->index(r, column).data().toString();
            // Each cell's text plus 4 pixels must fit within the column width.
            QVERIFY2(cells.horizontalAdvance(text) + 4 <= grid->columnWidth(column),
                     qPrintable(text));
        }
    }
    // The totals boxes get their final widths only after pending layout events are processed.
    QCoreApplication::processEvents(); // the layout of the totals settles
    for (QLineEdit *total : {w->aggee, w->aggpre, w->aggndkumk, w->aggsum, w->aggexejan,
                             w->aggnpkumk, w->aggtotal1, w->aggtotal2})
        QVERIFY2(total->fontMetrics().horizontalAdvance(total->text()) < total->width(),
                 qPrintable(total->text()));
    // When QX_WINDOW_PNG is set, a picture of the window is saved to that path.
    if (!qEnvironmentVariableIsEmpty("QX_WINDOW_PNG"))
        w->grab().save(qEnvironmentVariable("QX_WINDOW_PNG"));
}

QTEST_MAIN(TestGmNoimPlan)
#include "tst_gmnoimplan.moc"
