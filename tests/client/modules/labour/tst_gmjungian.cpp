// The advance-fund payment list driven offscreen against a real tenant server over a copy of the
// demo member: its figures against the cash book in the database, the sites it leaves out, the
// PM and team filters with their lookups, the client-side order, the draft it prints (page model
// and a PDF read back as text) and the workbook it writes from the same rows.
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
#include "TfrmGmJunGian.h"
#include "TfrmHlpOne.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmJunGian;
using qx::test::ModuleShell;
using Kind = qx::modules::ReportListWindow::Kind;

namespace {

// Formats a sum that the server returns as text with the mask of the total boxes. Text that does
// not parse counts as a zero Decimal.
QString amount(const std::string &value)
{
    return FormatMask(Decimal::fromString(QString::fromStdString(value)).value_or(Decimal()),
                      u"###,###,###,###");
}

// Keeps only Unicode letters and digits, so "합   계" compares as "합계" whatever spacing the PDF's
// text has.
QString lettersOf(QString text)
{
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    return text.remove(other);
}

// The letters and digits of a PDF's text.
QString pdfLetters(const QString &path)
{
    QProcess p;
    // pdftotext with -layout writes the text to standard output ("-"). The wait is capped at 60
    // seconds, and a process that never starts gives empty text, so the checks fail rather than
    // hang.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return lettersOf(QString::fromUtf8(p.readAllStandardOutput()));
}

} // namespace

// All tests share one ModuleShell over the database copy. Each test opens the window through
// open(), which logs in, and cleanup() logs out after every test and data row.
class TestGmJunGian : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void figuresOfAMonthAreTheCashBooks();
    void cardCashAndReceiptsOfOneSite();
    void sitesLeftOut_data();
    void sitesLeftOut();
    void pmAndTeamFilters_data();
    void pmAndTeamFilters();
    void filterWithoutItsChoiceSearchesNothing_data();
    void filterWithoutItsChoiceSearchesNothing();
    void lookupsOfferThePmsAndTeamsOfTheSites();
    void orderSortsTheRowsOnScreen();
    void draftOfTheRowsOnScreen();
    void printSearchesTheMonthOnScreenFirst();
    void workbookOfTheSameRows();
    void titlesAndFiguresAreShownWhole();
    void onlyHeadOfficeOpensIt();

private:
    TfrmGmJunGian *open(const QString &user = QStringLiteral("PARKJS"));
    void search(TfrmGmJunGian *w, int year, int month, Kind kind = Kind::All);
    QStringList column(TfrmGmJunGian *w, const char *field) const;
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmJunGian::initTestCase()
{
    // Created once for the whole run, and the labour windows are registered with the window
    // registry before any test opens one.
    m_shell = std::make_unique<ModuleShell>("gmjungian");
    modules::registerLabourWindows(qx::WindowRegistry::instance());
}

void TestGmJunGian::cleanup()
{
    m_shell->logout();
}

TfrmGmJunGian *TestGmJunGian::open(const QString &user)
{
    // The login comes first because the window opens for that user. The result is null if the menu
    // opens no TfrmGmJunGian, which every test checks.
    m_shell->login(user);
    return qobject_cast<TfrmGmJunGian *>(m_shell->openFromMenu(QStringLiteral("TfrmGmJunGian")));
}

void TestGmJunGian::search(TfrmGmJunGian *w, int year, int month, Kind kind)
{
    // Period and kind are set before the click because btnExe searches with what the controls hold
    // at that moment.
    w->period->setPeriod(year, month);
    w->setKind(kind);
    w->btnExe->click();
}

// Reads one field of every row as text in screen order, so comparisons see the order the window
// sorted the rows into.
QStringList TestGmJunGian::column(TfrmGmJunGian *w, const char *field) const
{
    QStringList values;
    for (int r = 0; r < w->list->recordCount(); ++r)
        values << w->list->record(r).fieldByName(QString::fromLatin1(field)).asString();
    return values;
}

// ---- figures
// -------------------------------------------------------------------------------------

void TestGmJunGian::figuresOfAMonthAreTheCashBooks()
{
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    w->setOrder(1); // 현장코드순
    search(w, 2026, 10);
    // In site-code order, the six demo sites with October lines come sorted by code.
    QCOMPARE(column(w, "scode"),
             QStringList({"S25095", "S25101", "S25102", "S26001", "S26002", "S26003"}));
    // The month's cash-book lines are those whose dkdate starts with 202610. Each per-site query
    // below appends its own dkscode condition.
    const std::string lines = " from gmdkumk where dkmid = 'QVDEMO' and dkdate like '202610%'";
    for (int r = 0; r < w->list->recordCount(); ++r) {
        const data::Record row = w->list->record(r);
        const std::string site =
            " and dkscode = '" + row.value("scode").toString().toStdString() + "'";
        // kumk1 is every payment (dkoutpt), kumk2 only the payments with dkgubun '2', and kumk3
        // the receipts (dkinput).
        const std::string paid = scalar("select coalesce(sum(dkoutpt), 0)" + lines + site);
        const std::string card =
            scalar("select coalesce(sum(dkoutpt), 0)" + lines + site + " and dkgubun = '2'");
        const std::string received = scalar("select coalesce(sum(dkinput), 0)" + lines + site);
        QCOMPARE(row.fieldByName("kumk1").asString(), QString::fromStdString(paid));
        QCOMPARE(row.fieldByName("kumk2").asString(), QString::fromStdString(card));
        QCOMPARE(row.fieldByName("kumk3").asString(), QString::fromStdString(received));
        // The settlement column is payments minus card payments minus receipts, compared as
        // Decimals.
        QCOMPARE(row.fieldByName("kumk4").asDecimal(), row.fieldByName("kumk1").asDecimal() -
                                                           row.fieldByName("kumk2").asDecimal() -
                                                           row.fieldByName("kumk3").asDecimal());
    }
    // "합계" under the columns, and the month in the title of the payments.
    QCOMPARE(w->subkumk1->text(), amount(scalar("select sum(dkoutpt)" + lines)));
    // The totals are compared with the sums over all the month's lines, without a site condition,
    // so lines of a site missing from the list would make them differ.
    QCOMPARE(w->subkumk3->text(), amount(scalar("select sum(dkinput)" + lines)));
    // The fourth column's title carries the searched month with two digits: "10월", and "03월" for
    // March.
    QCOMPARE(w->grid->columns().at(3).title, QStringLiteral("10월 전도금"));
    search(w, 2026, 3);
    QCOMPARE(w->grid->columns().at(3).title, QStringLiteral("03월 전도금"));
}

void TestGmJunGian::cardCashAndReceiptsOfOneSite()
{
    // A corporate-card payment of 100,000 and a cash payment of 50,000 in a month without
    // receipts.
    m_shell->exec("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, "
                  "dkoutpt, dkinput, dkgubun) values "
                  "('QVDEMO', 'S25095', '##########', '20280205', 1, '201', 100000, 0, '2'), "
                  "('QVDEMO', 'S25095', '##########', '20280210', 2, '201', 50000, 0, '0')");
    // One row is expected, so the two inserted lines are the month's only ones and the figures
    // below come from them alone.
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    search(w, 2028, 2);
    QCOMPARE(w->list->recordCount(), 1);
    // displayText shows the zero receipts as an empty cell. The settlement is 150,000 − 100,000 −
    // 0 = 50,000.
    QCOMPARE(QStringList({w->list->fieldByName("kumk1").displayText(),
                          w->list->fieldByName("kumk2").displayText(),
                          w->list->fieldByName("kumk3").displayText(),
                          w->list->fieldByName("kumk4").displayText()}),
             QStringList({"150,000", "100,000", "", "50,000"}));
    // Removes both inserted lines by site and year.
    m_shell->exec("delete from gmdkumk where dkscode = 'S25095' and dkdate like '2028%'");
}

// Each row applies one change to S25095 before October is searched. A missing sitenote keeps the
// site listed, while an nhgubn of '1' or of empty text removes it.
void TestGmJunGian::sitesLeftOut_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("listed");
    QTest::addRow("in progress, printed") << "" << true;
    QTest::addRow("closed site") << "update site set seuse = '1' where scode = 'S25095'" << false;
    QTest::addRow("not on approval lists")
        << "update sitenote set nhgubn = '1' where scode = 'S25095'" << false;
    QTest::addRow("print flag empty text")
        << "update sitenote set nhgubn = '' where scode = 'S25095'" << false;
    QTest::addRow("no site note at all") << "delete from sitenote where scode = 'S25095'" << true;
}

void TestGmJunGian::sitesLeftOut()
{
    QFETCH(QString, change);
    QFETCH(bool, listed);
    // "if not exists" makes the copy once, on the first data row, and keeps it for the rows that
    // follow. Each restore therefore starts from the untouched note, even after a row deleted it.
    m_shell->exec("create table if not exists keep_note as "
                  "select * from sitenote where scode = 'S25095'");
    if (!change.isEmpty())
        m_shell->exec(change.toStdString());
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    search(w, 2026, 10);
    QCOMPARE(column(w, "scode").contains(QStringLiteral("S25095")), listed);
    // Six rows with the site, five without it.
    QCOMPARE(w->list->recordCount(), listed ? 6 : 5);
    // Runs even when no change was applied. It resets seuse to '0' and replaces the site's note
    // with the kept copy.
    m_shell->exec("update site set seuse = '0' where scode = 'S25095'; "
                  "delete from sitenote where scode = 'S25095'; "
                  "insert into sitenote select * from keep_note");
}

// ---- PM and team -------------------------------------------------------------------------------

void TestGmJunGian::pmAndTeamFilters_data()
{
    // The kind travels as an int and is cast back to Kind in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pm");
    QTest::addColumn<QString>("team");
    QTest::addColumn<QStringList>("sites");
    const QStringList parkjs{"S25095", "S25101", "S26001"};
    const QStringList choimj{"S25102", "S26002", "S26003"};
    // An empty PM or team text leaves that box unset. The expected sites are compared after
    // sorting.
    QTest::addRow("one PM") << int(Kind::Pm) << "CHOIMJ"
                            << "" << choimj;
    QTest::addRow("a PM and a team") << int(Kind::Pm) << "PARKJS"
                                     << "CHOIMJ" << parkjs;
    // A team that covers none of the PM's sites gives an empty list, so the two conditions apply
    // together.
    QTest::addRow("a PM and another's team") << int(Kind::Pm) << "PARKJS"
                                             << "PARKJS" << QStringList();
    QTest::addRow("one team") << int(Kind::Team) << ""
                              << "CHOIMJ" << parkjs;
    QStringList all = parkjs + choimj;
    all.sort();
    // With Kind::All the PM and team boxes are ignored and all six sites are listed.
    QTest::addRow("everything, whatever is in the boxes") << int(Kind::All) << "PARKJS"
                                                          << "PARKJS" << all;
}

void TestGmJunGian::pmAndTeamFilters()
{
    QFETCH(int, kind);
    QFETCH(QString, pm);
    QFETCH(QString, team);
    QFETCH(QStringList, sites);
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    w->setOrder(1);
    w->setKind(Kind(kind));
    // The PM panel shows only for the PM kind, the team panel for both the PM and team kinds.
    QCOMPARE(w->pnlPm->isVisibleTo(w), Kind(kind) == Kind::Pm);
    QCOMPARE(w->pnlTeam->isVisibleTo(w), Kind(kind) != Kind::All);
    if (!pm.isEmpty())
        w->setPm(pm, QStringLiteral("피엠"));
    if (!team.isEmpty())
        w->setTeam(team, QStringLiteral("팀장"));
    search(w, 2026, 10, Kind(kind));
    QStringList listed = column(w, "scode");
    listed.sort();
    QCOMPARE(listed, sites);
    // For a PM with a team, clearing the team with sbTeamClear and searching again leaves only the
    // PM condition, which gives that PM's three sites.
    if (!team.isEmpty() && Kind(kind) == Kind::Pm) {
        // "X" takes the team's condition away.
        w->findChild<QToolButton *>("sbTeamClear")->click();
        QVERIFY(w->teamCode().isEmpty());
        w->btnExe->click();
        QCOMPARE(w->list->recordCount(), 3);
    }
}

void TestGmJunGian::filterWithoutItsChoiceSearchesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addRow("PM") << int(Kind::Pm) << TfrmGmJunGian::kChoosePm;
    QTest::addRow("team") << int(Kind::Team) << TfrmGmJunGian::kChooseTeam;
}

void TestGmJunGian::filterWithoutItsChoiceSearchesNothing()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    // October is searched first, so the refused search can be seen to leave its rows in place.
    search(w, 2026, 10);
    QCOMPARE(w->list->recordCount(), 6);
    w->period->setPeriod(2026, 9);
    {
        PromptScript prompts;
        prompts.expectMessage(message, Prompter::Ok, TfrmGmJunGian::kCaption);
        // A search with the PM or team kind but no choice shows the message under the window's
        // caption and reads nothing.
        search(w, 2026, 9, Kind(kind));
    }
    // The rows on screen are still October's.
    QCOMPARE(w->searchedYyyymm(), QStringLiteral("202610"));
    QCOMPARE(w->list->recordCount(), 6);
}

void TestGmJunGian::lookupsOfferThePmsAndTeamsOfTheSites()
{
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    w->setKind(Kind::Pm);
    QStringList offered;
    {
        PromptScript prompts;
        // The dialog's records are collected to see which codes it offers. locate makes one of
        // them current, and accepting the dialog hands that record to the window.
        prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
            auto &d = static_cast<qx::TfrmHlpOne &>(dialog);
            for (int r = 0; r < d.cdstOne->recordCount(); ++r)
                offered << d.cdstOne->record(r).value("puid").toString();
            d.cdstOne->locate("puid", "CHOIMJ");
            return int(QDialog::Accepted);
        });
        // sbPm opens the lookup, and pmCode and pmName are then taken from the chosen record.
        w->sbPm->click();
    }
    offered.sort();
    // Only the two PM codes of the listed sites are offered.
    QCOMPARE(offered, QStringList({"CHOIMJ", "PARKJS"}));
    QCOMPARE(w->pmCode(), QStringLiteral("CHOIMJ"));
    QCOMPARE(w->pmName(), QStringLiteral("최민지"));
    {
        PromptScript prompts;
        prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
            static_cast<qx::TfrmHlpOne &>(dialog).cdstOne->locate("puid", "PARKJS");
            return int(QDialog::Accepted);
        });
        // The team lookup works the same way, through sbTeam.
        w->sbTeam->click();
    }
    QCOMPARE(w->teamCode(), QStringLiteral("PARKJS"));
    search(w, 2026, 10, Kind::Pm);
    // The chosen PM and team together leave three sites.
    QCOMPARE(w->list->recordCount(), 3);
    // Both titles carry the PM's display name taken from the lookup.
    QCOMPARE(w->reportTitle(), QStringLiteral("2026년 10월 전도금 기안지(최민지)"));
    QCOMPARE(w->excelBaseName(), QStringLiteral("2026년 10월_전도금기안지(최민지)"));
}

void TestGmJunGian::orderSortsTheRowsOnScreen()
{
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    // Without setOrder the rows come in the window's default order, sorted by the spm code.
    search(w, 2026, 10); // "PM순"
    const QStringList pms = column(w, "spm");
    QStringList sorted = pms;
    sorted.sort();
    QCOMPARE(pms, sorted);
    // The total is kept to show that re-sorting reads nothing new.
    const QString before = w->subkumk1->text();
    // A line booked after the search does not show: the order only sorts what was read.
    m_shell->exec("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, "
                  "dkoutpt, dkgubun) values ('QVDEMO', 'S25095', '##########', '20261031', 999, "
                  "'201', 12345, '0')");
    // Index 2 re-sorts the rows already read by site name. The line inserted above stays out of
    // both the rows and the total until btnExe reads again.
    w->cbOrder->setCurrentIndex(2); // "현장명칭순"
    QStringList names = column(w, "sname");
    QStringList byName = names;
    byName.sort();
    QCOMPARE(names, byName);
    QCOMPARE(w->subkumk1->text(), before);
    w->btnExe->click();
    QVERIFY(w->subkumk1->text() != before);
    // Removes the inserted line by its seq 999 and its date.
    m_shell->exec("delete from gmdkumk where dkseq = 999 and dkdate = '20261031'");
}

// ---- output ------------------------------------------------------------------------------------

void TestGmJunGian::draftOfTheRowsOnScreen()
{
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    w->setOrder(1);
    search(w, 2026, 10);
    // The layout is built from the window's report arguments, so the draft holds the rows the
    // search read.
    const reports::ReportLayout layout =
        reports::ReportRegistry::instance().create("GMQ46010", w->reportContext().arguments());
    const reports::PageModel model =
        reports::layoutReport(layout, {w->reportTitle(), {}, {}, QStringLiteral("20261115")});
    QVERIFY(!model.pages.isEmpty());
    const reports::Page &page = model.pages.first();
    QCOMPARE(page.find("qrlDrafter")->text(), QStringLiteral("기안자 : 박준서 (인)"));
    QCOMPARE(page.find("qrlSubject")->text(),
             QStringLiteral("제  목 : 2026년 10월분 전도금 지급 승인 요청건"));
    QCOMPARE(page.find("qrlH1")->text(), QStringLiteral("10월 전도금"));
    // Sites, row numbers and summary are gathered across all pages. qrlNo numbers run on from page
    // to page, 1 to 6 for the six rows.
    QStringList sites, numbers, summary;
    for (const reports::Page &p : model.pages) {
        for (const reports::PageItem *item : p.findAll(QStringLiteral("sname")))
            sites << item->text();
        for (const reports::PageItem *item : p.findAll(QStringLiteral("qrlNo")))
            numbers << item->text();
        if (!p.textsOf(QStringLiteral("SummaryBand1")).isEmpty())
            summary = p.textsOf(QStringLiteral("SummaryBand1"));
    }
    QCOMPARE(sites, column(w, "sname"));
    QCOMPARE(numbers, QStringList({"1", "2", "3", "4", "5", "6"}));
    QCOMPARE(summary.value(0), QStringLiteral("합   계"));
    const std::string lines = " from gmdkumk where dkmid = 'QVDEMO' and dkdate like '202610%'";
    // The summary formats its total with a mask ending in 0, unlike amount(), so the expected sum
    // is formatted here with that mask.
    QVERIFY(summary.contains(FormatMask(
        Decimal::fromString(QString::fromStdString(scalar("select sum(dkoutpt)" + lines)))
            .value_or(Decimal()),
        u"###,###,###,##0")));
}

void TestGmJunGian::printSearchesTheMonthOnScreenFirst()
{
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gmq46010.pdf"));
    reports::ShowReportOptions options;
    options.output = reports::ReportOutput::Pdf;
    options.pdfPath = path;
    w->print->setShowOptions(options);
    search(w, 2026, 9);
    // September is searched and October only set, so printing must run the October search first.
    w->period->setPeriod(2026, 10); // not searched yet
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral(" 조회 작업 후 출력합니다. "));
        w->btnPrint->click();
    }
    QCOMPARE(w->searchedYyyymm(), QStringLiteral("202610"));
    // While the print panel is open the grid is disabled, and pressing BitBtn8 hides the panel
    // again.
    QVERIFY(!w->pnlPrint->isHidden());
    QVERIFY(!w->grid->isEnabled());
    // Exactly one print-option row exists for this report, carrying its title.
    QCOMPARE(scalar("select count(*) || '/' || max(potitle) from prtopt where pogubn = '61' and "
                    "popcode = '46010'"),
             std::string("1/전도금 기안지"));
    QCOMPARE(w->pnlPrint->reportTitle(), QStringLiteral("2026년 10월 전도금 기안지"));
    w->pnlPrint->BitBtn8->click();
    QVERIFY(w->pnlPrint->isHidden());
    QVERIFY(QFile::exists(path));
    const QString text = pdfLetters(path);
    for (const QString &expected :
         {QStringLiteral("2026년 10월 전도금 기안지"), QStringLiteral("기안자 : 박준서 (인)"),
          QStringLiteral("10월 전도금"), QStringLiteral("합   계"),
          w->list->record(0).value("sname").toString()})
        QVERIFY2(text.contains(lettersOf(expected)), qPrintable(expected + " missing in: " + text));
    // Setting QX_REPORT_PNG renders the PDF's pages as 60 dpi PNGs under that prefix.
    if (!qEnvironmentVariableIsEmpty("QX_REPORT_PNG"))
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), path,
                           qEnvironmentVariable("QX_REPORT_PNG")});

    // A month without lines prints nothing and says so.
    search(w, 2031, 1);
    // January 2031 lists no rows. The PDF is removed first so an earlier file cannot pass the
    // final check.
    QCOMPARE(w->list->recordCount(), 0);
    QFile::remove(path);
    // The period on screen was the one searched, so the panel opens without the search-first
    // message, and its button reports that there is no data.
    w->btnPrint->click();
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("출력할 데이터가 없습니다."));
        w->pnlPrint->BitBtn8->click();
    }
    QVERIFY(!QFile::exists(path));
}

void TestGmJunGian::workbookOfTheSameRows()
{
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    w->setOrder(1);
    search(w, 2026, 10);
    const QString base = QStringLiteral("2026년 10월_전도금기안지");
    // The workbook goes under ReportFolderPath with the base name, and the question shows that
    // path with native separators.
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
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
    // Steps a QChar from A to G by code point to read the heading row.
    for (QChar c = u'A'; c <= u'G'; c = QChar(c.unicode() + 1))
        titles << sheet.text(QString(c) + u'1');
    // The fourth heading carries the searched month, like the grid's column title.
    QCOMPARE(titles, QStringList({"현장코드", "현장명", "소장", "10월 전도금", "법인카드",
                                  "선지급금", "전도금정산"}));
    for (int r = 0; r < w->list->recordCount(); ++r) {
        const data::Record row = w->list->record(r);
        const QString n = QString::number(r + 2);
        QCOMPARE(sheet.cells.value("A" + n).toObject().value("kind").toString(),
                 QStringLiteral("text"));
        QCOMPARE(sheet.text("A" + n), row.value("scode").toString());
        // Column G holds the settlement as a number, compared with kumk4's integer value.
        QCOMPARE(qint64(sheet.number("G" + n)), row.fieldByName("kumk4").asInteger());
    }
    // No cell in column A follows the last row, so the sheet holds exactly the list's rows.
    QVERIFY(!sheet.cells.contains("A" + QString::number(w->list->recordCount() + 2)));

    // Nothing read, nothing written.
    search(w, 2031, 1);
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("작업할 내용이 없습니다."));
        w->btnExcel->click();
    }
}

void TestGmJunGian::titlesAndFiguresAreShownWhole()
{
    TfrmGmJunGian *w = open();
    QVERIFY(w);
    search(w, 2026, 10);
    // The header and the cells are measured in the fonts they are drawn in.
    const QFontMetrics titles(w->grid->horizontalHeader()->font());
    const QFontMetrics cells(w->grid->font());
    // Only visible columns are checked, in the order shown on screen.
    for (int column : w->grid->visibleColumnsInScreenOrder()) {
        const QString title = w->grid->model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(titles.horizontalAdvance(title) < w->grid->columnWidth(column), qPrintable(title));
        for (int r = 0; r < w->list->recordCount(); ++r) {
            const QString text = w->grid->model()->index(r, column).data().toString();
            // A cell's text needs a margin of at least 4 pixels, and a title must be strictly
            // narrower than its column.
            QVERIFY2(cells.horizontalAdvance(text) + 4 <= w->grid->columnWidth(column),
                     qPrintable(text));
        }
    }
    QCoreApplication::processEvents(); // the layout of the totals settles
    // Each total box must be wider than its text.
    for (QLineEdit *total : {w->subkumk1, w->subkumk2, w->subkumk3, w->subkumk4})
        QVERIFY2(total->fontMetrics().horizontalAdvance(total->text()) < total->width(),
                 qPrintable(total->text()));
    // Setting QX_WINDOW_PNG saves a grab of the window to that path.
    if (!qEnvironmentVariableIsEmpty("QX_WINDOW_PNG"))
        w->grab().save(qEnvironmentVariable("QX_WINDOW_PNG"));
}

void TestGmJunGian::onlyHeadOfficeOpensIt()
{
    // A site-bound user has no approval lists (their menu "결재및투입갑지" is hidden); a user
    // with the read-only right reads them.
    m_shell->login(QStringLiteral("LEESH"));
    // For the site-bound user, the N37 menu action is hidden.
    QVERIFY(!m_shell->main->menuAction(QStringLiteral("N37"))->isVisible());
    m_shell->logout();
    m_shell->login(QStringLiteral("PARKJS"));
    QVERIFY(m_shell->main->menuAction(QStringLiteral("N37"))->isVisible());
    // For the default user, both the N37 menu and this window's action are available.
    QVERIFY(m_shell->main->menuAction(QStringLiteral("mitmGmJunGian"))->isEnabled());
    m_shell->logout();

    // Any earlier limit row for this user and menu is deleted first so the insert cannot collide
    // with it, and it is deleted again at the end.
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmJunGian'");
    m_shell->exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, "
                  "mncode, mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'GmJunGian', '1')");
    TfrmGmJunGian *w = open(QStringLiteral("CHOIMJ"));
    QVERIFY(w);
    // With that row in place, the window opens for this user with the read-only right and still
    // lists all six sites.
    QVERIFY(w->hasReadOnlyRight());
    search(w, 2026, 10);
    QCOMPARE(w->list->recordCount(), 6);
    m_shell->exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'GmJunGian'");
}

QTEST_MAIN(TestGmJunGian)
#include "tst_gmjungian.moc"
