// The overall-execution window driven offscreen against a real tenant server over a copy of the
// demo member: the lines it makes and removes, the subtotals it keeps, the amounts it computes,
// the contract pull and the aggregation transaction, the team summary, and what it prints and
// exports: the page model, a PDF read back as text and a workbook read back cell by cell.
#include "AggregationPanel.h"
#include "BudgetWindows.h"
#include "ExcelExport.h"
#include "ModuleShell.h"
#include "OutputActions.h"
#include "PageModel.h"
#include "PrintPanel.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "SiteSelector.h"
#include "SubtotalRows.h"
#include "TfrmGmDemExe.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QHeaderView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmDemExe;
using qx::test::ModuleShell;

namespace {

// Tests open the overall-execution window as PARKJS through a ModuleShell and set site S25101 on
// its site selector, after which cdsGmDemExe holds the site's lines together with one subtotal row
// per level-1 work type. Each test then checks the record set, the grids, the labels and panels,
// and the gmdemexe table through scalar SQL, and most expected values are computed from the
// database rather than written out. Lines are reached by their three work codes through gotoLine,
// and subtotal rows by the code ZZZZZZ. Messages the window shows are scripted with PromptScript
// inside braces, with the answers given in order. The output tests read back the page model from
// layoutReport, a PDF through pdftotext and a workbook through readXlsx.
const QString kHeadOffice = QStringLiteral("PARKJS");
const QString kSite = QStringLiteral("S25101");
// The same code quoted for SQL, so it can be joined straight into a where clause.
const std::string kSiteSql = "'S25101'";

QString lettersOf(QString text)
{
    // Removes every character that is not a Unicode letter or digit. The pattern is static so it
    // is compiled once.
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    return text.remove(other);
}

// The letters and digits of a PDF's text: blanks come back from the embedded fonts as blanks
// or as unknown characters, so only those are compared.
QString pdfLetters(const QString &path)
{
    // pdftotext with "-" writes the text to standard output. The call waits up to 60 seconds; if
    // the tool cannot run, the text is empty and every contains check fails.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return lettersOf(QString::fromUtf8(p.readAllStandardOutput()));
}

} // namespace

class TestGmDemExe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void keyRowsCompletedAndOrphansRemoved();
    void amountIsQuantityTimesPriceTruncated_data();
    void amountIsQuantityTimesPriceTruncated();
    void subtotalFollowsThePostedLineAndRefusesEditing();
    void contractPullOnlyByWorkType();
    void aggregationRunsAllOrNothing();
    void reportOfADemoSite();
    void printWritesTheReportOfTheSite();
    void spreadsheetOfTheGridInScreenOrder();
    void teamSummaryMatchesTheDatabase();
    void keysMoveAndEditButNeverAddOrRemoveLines();
    void remarkEditAfterEscLeavesTheAmounts();
    void editorsStartWithTheEditFormats();
    void figuresAreNeverShownCut();

private:
    // Logs in as the head office and puts the window on S25101.
    TfrmGmDemExe *open();
    // Finds the line of the three codes in the window's list and makes it current.
    bool gotoLine(TfrmGmDemExe *w, const QString &c1, const QString &c2, const QString &c3);
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmDemExe::initTestCase()
{
    m_shell = std::make_unique<ModuleShell>("gmdemexe");
    modules::registerBudgetWindows(qx::WindowRegistry::instance());
    // The report layouts register at program start; the shell starts no program.
    reports::registerBudgetReports(reports::ReportRegistry::instance());
}

void TestGmDemExe::cleanup()
{
    m_shell->logout();
}

TfrmGmDemExe *TestGmDemExe::open()
{
    m_shell->login(kHeadOffice);
    // The site name comes from the site table and is passed with the code to the selector. The
    // tests expect cdsGmDemExe to be active once this has run.
    auto *w = qobject_cast<TfrmGmDemExe *>(m_shell->openFromMenu(QStringLiteral("TfrmGmDemExe")));
    if (w) {
        const QString name = QString::fromStdString(
            scalar("select sname from site where scode = " + kSiteSql + " limit 1"));
        w->site->setSite(kSite, name);
    }
    return w;
}

bool TestGmDemExe::gotoLine(TfrmGmDemExe *w, const QString &c1, const QString &c2,
                            const QString &c3)
{
    // The three key fields are joined with semicolons and the values are given in the same order.
    // Subtotal rows match ZZZZZZ for the second and third codes.
    return w->cdsGmDemExe->locate(QStringLiteral("desucode1;desucode2;desucode3"),
                                  QVariantList{c1, c2, c3});
}

void TestGmDemExe::keyRowsCompletedAndOrphansRemoved()
{
    // The number of lines the site should have: one per level-1 row of its breakdown, repeated for
    // each matching detail row. The left joins keep a level-1 row with no matches, so it counts
    // once.
    const std::string wanted = scalar(
        "select count(*) from gmsubconstup m left join gmsubconst s on m.member_mid = "
        "s.member_mid and m.gsuscode = s.gsscode and m.gsusucode = s.gslsucode left join "
        "gmsubconstup m3 on s.member_mid = m3.member_mid and s.gsscode = m3.gsuscode and "
        "s.gssucode = m3.gsusucodeup and m3.gsugubn = '3' where m.gsuscode = " +
        kSiteSql + " and m.gsugubn = '1'");
    // Two lines gone, one line of a work type that no longer exists, one amount typed.
    m_shell->exec("delete from gmdemexe where descode = " + kSiteSql +
                  " and desucode2 in ('0201', '0601')");
    // A line under work type 99, which the breakdown does not have, so the window must remove it.
    m_shell->exec("insert into gmdemexe (member_mid, descode, decode, desucode1, desucode2, "
                  "desucode3, dekumk) values ('QVDEMO', " +
                  kSiteSql + ", 'T001', '99', '9901', '#', 5)");
    m_shell->exec("update gmdemexe set dekumk = 777 where descode = " + kSiteSql +
                  " and desucode2 = '0701'");

    TfrmGmDemExe *w = open();
    QVERIFY(w);
    QVERIFY(w->cdsGmDemExe->isActive());
    const std::string where = "from gmdemexe where descode = " + kSiteSql;
    // Opening alone rebuilds the list: the two deleted lines come back and the orphan is gone, so
    // the count equals the breakdown's.
    QCOMPARE(scalar("select count(*) " + where), wanted);
    QCOMPARE(scalar("select count(*) " + where + " and desucode1 = '99'"), std::string("0"));
    // A recreated line takes its code from the breakdown and has no amount.
    QCOMPARE(scalar("select decode || '/' || coalesce(dekumk::text, 'null') " + where +
                    " and desucode2 = '0201'"),
             std::string("T011/null"));
    QCOMPARE(scalar("select count(*) " + where + " and desucode2 = '0601'"), std::string("1"));
    // The typed amount of a line that already existed survives the rebuild.
    QCOMPARE(scalar("select dekumk " + where + " and desucode2 = '0701'"), std::string("777"));

    // Reading again makes nothing twice; the list shows every line and one subtotal per type.
    w->setOrder(TfrmGmDemExe::ByTeam);
    // Two changes of order read the list twice more, and the count must still be unchanged.
    w->setOrder(TfrmGmDemExe::ByWorkType);
    QCOMPARE(scalar("select count(*) " + where), wanted);
    // Work types whose code starts with A are left out, since they get no subtotal row.
    const int types = std::stoi(scalar(
        "select count(distinct desucode1) " + where + " and desucode1 not like 'A%'"));
    // Each line plus one subtotal per counted work type.
    QCOMPARE(w->cdsGmDemExe->recordCount(), std::stoi(wanted) + types);
}

void TestGmDemExe::amountIsQuantityTimesPriceTruncated_data()
{
    QTest::addColumn<QString>("qtyField");
    QTest::addColumn<QString>("priceField");
    QTest::addColumn<QString>("amountField");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addRow("execution 1.15 x 100") << "deqty" << "deupr" << "dekumk" << "1.15" << "100"
                                          << "115";
    // 2.5 × 1001 is 2502.5, stored as 2502 because the fraction is cut, not rounded.
    QTest::addRow("execution 2.5 x 1001") << "deqty" << "deupr" << "dekumk" << "2.5" << "1001"
                                          << "2502";
    // 0.333 × 10 is 3.33, and the partial amount becomes 3.
    QTest::addRow("partial 0.333 x 10") << "debqty" << "debupr" << "debkumk" << "0.333" << "10"
                                        << "3";
}

void TestGmDemExe::amountIsQuantityTimesPriceTruncated()
{
    QFETCH(QString, qtyField);
    QFETCH(QString, priceField);
    QFETCH(QString, amountField);
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    QVERIFY(gotoLine(w, "02", "0201", "#"));
    data::RecordSet *rs = w->cdsGmDemExe;
    rs->edit();
    rs->fieldByName(qtyField).setAsString(qty);
    rs->fieldByName(priceField).setAsString(price);
    // The amount is already computed once the price is set, before anything is posted.
    QCOMPARE(rs->fieldByName(amountField).asDecimal().toPlainString(), amount);
    rs->post();
    // No changes left after post means the line went to the server, which the query below
    // confirms.
    QVERIFY(!rs->hasChanges());
    QCOMPARE(QString::fromStdString(scalar("select " + amountField.toStdString() +
                                           " from gmdemexe where descode = " + kSiteSql +
                                           " and desucode2 = '0201'")),
             amount);
}

void TestGmDemExe::subtotalFollowsThePostedLineAndRefusesEditing()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmDemExe;
    // Level 1 "05" has two lines; its subtotal follows a change of one of them at once.
    QVERIFY(gotoLine(w, "05", "0502", "#"));
    rs->edit();
    rs->fieldByName("deqty").setAsString("10");
    rs->fieldByName("deupr").setAsString("1000");
    rs->post();
    QCOMPARE(rs->fieldByName("desucode2").asString(), QStringLiteral("0502")); // row restored
    // The server sums with three decimals, such as "10.000/…". The replace strips ".000" from a
    // whole quantity so it matches toPlainString.
    const std::string sums = scalar(
        "select sum(deqty)::numeric(15,3) || '/' || sum(dekumk) from gmdemexe where descode = " +
        kSiteSql + " and desucode1 = '05'");
    // The subtotal of level 1 "05" is the row coded ZZZZZZ under that type.
    QVERIFY(gotoLine(w, "05", "ZZZZZZ", "ZZZZZZ"));
    QCOMPARE(rs->fieldByName("suname2").asString(), QStringLiteral("소계"));
    QCOMPARE(rs->fieldByName("deqty").asDecimal().toPlainString() + "/" +
                 rs->fieldByName("dekumk").asDecimal().toPlainString(),
             QString::fromStdString(sums).replace(".000/", "/"));
    QVERIFY(!rs->hasChanges()); // shown, not sent
    const std::string total = scalar("select sum(dekumk) from gmdemexe where descode = " + kSiteSql);
    // The label shows the site's total amount with thousands separators, which are removed before
    // comparing.
    QCOMPARE(w->aggexesum->text().remove(u','), QString::fromStdString(total));

    // A key on the subtotal row is refused with the message; nothing changes.
    const int row = rs->currentRow();
    // The cursor goes onto the subtotal row's quantity cell, the row gotoLine just made current.
    w->dgrdGmDemExe->setCurrentIndex(
        w->dgrdGmDemExe->model()->index(row, w->dgrdGmDemExe->modelColumnOf("deqty")));
    w->dgrdGmDemExe->setFocus();
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmDemExe::kSubtotalRefused);
        // A digit typed there must bring up kSubtotalRefused and open no editor.
        QTest::keyClick(w->dgrdGmDemExe, Qt::Key_5);
    }
    QVERIFY(!w->dgrdGmDemExe->isEditingCell());
    QCOMPARE(rs->state(), data::RecordSet::State::Browse);
}

void TestGmDemExe::contractPullOnlyByWorkType()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    // The partial figures are cleared first, so any non-null debkumk afterwards comes from the
    // pull.
    m_shell->exec("update gmdemexe set debqty = null, debupr = null, debkumk = null where "
                  "descode = " + kSiteSql);
    // In team order, the execute button only shows kOnlyByWorkType and writes nothing.
    w->setOrder(TfrmGmDemExe::ByTeam);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmDemExe::kOnlyByWorkType);
        w->btnExe->click();
    }
    QCOMPARE(scalar("select count(debkumk) from gmdemexe where descode = " + kSiteSql),
             std::string("0"));
    w->setOrder(TfrmGmDemExe::ByWorkType);
    {
        PromptScript prompts;
        // In work-type order, the pull asks first and, when answered Yes, ends with kDone.
        prompts.expectMessage(TfrmGmDemExe::kPullQuestion, Prompter::Yes,
                              TfrmGmDemExe::kPullCaption);
        prompts.expectMessage(TfrmGmDemExe::kDone);
        w->btnExe->click();
    }
    // The contract amounts of the lines, matched on member, site, code and the three work codes.
    const std::string contracted = scalar(
        "select sum(bckumk) from gmbucon b join gmdemexe d on d.member_mid = b.member_mid and "
        "d.descode = b.bcscode and d.decode = b.bccode and d.desucode1 = b.bcsucode1 and "
        "d.desucode2 = b.bcsucode2 and d.desucode3 = b.bcsucode3 where b.bcscode = " + kSiteSql);
    QCOMPARE(scalar("select coalesce(sum(debkumk), 0) from gmdemexe where descode = " + kSiteSql),
             contracted);
    // The pulled total also shows in the aggsum label.
    QCOMPARE(w->aggsum->text().remove(u','), QString::fromStdString(contracted));
}

void TestGmDemExe::aggregationRunsAllOrNothing()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    const std::string before =
        scalar("select count(*) from gmdemexe where descode = " + kSiteSql + " and debigo = 'X'");
    // The panel runs the statements of every ticked box. Each box supplies its statements through
    // a function called at execution.
    modules::AggregationPanel panel(w, w);
    panel.setDoneText(TfrmGmDemExe::kDone);
    auto *first = panel.addBox(QStringLiteral("비고"), [] {
        return QList<data::Sql>{data::Sql("update gmdemexe set debigo = 'X' where descode = :s")
                                    .bind("s", kSite)};
    });
    auto *second = panel.addBox(QStringLiteral("수량"), [] {
        // A quantity that does not fit the column: the server refuses the statement.
        return QList<data::Sql>{
            data::Sql("update gmdemexe set deqty = 1e20 where descode = :s").bind("s", kSite)};
    });
    {
        PromptScript prompts;
        prompts.expectMessage(modules::AggregationPanel::kNothingTicked);
        // With no box ticked, the panel says so and runs nothing.
        QVERIFY(!panel.execute());
    }
    first->setChecked(true);
    second->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage(modules::AggregationPanel::kQuestion, Prompter::Yes);
        prompts.expectMessage(QString()); // the server's message
        QVERIFY(!panel.execute());
    }
    // The first box's update was undone along with the failing second one, so the count of 'X'
    // remarks is as before.
    QCOMPARE(scalar("select count(*) from gmdemexe where descode = " + kSiteSql +
                    " and debigo = 'X'"),
             before);
    second->setChecked(false);
    {
        PromptScript prompts;
        prompts.expectMessage(modules::AggregationPanel::kQuestion, Prompter::Yes);
        prompts.expectMessage(TfrmGmDemExe::kDone);
        // With only the first box ticked, every line of the site gets remark 'X'.
        QVERIFY(panel.execute());
    }
    QCOMPARE(scalar("select count(*) from gmdemexe where descode = " + kSiteSql +
                    " and coalesce(debigo, '') <> 'X'"),
             std::string("0"));
}

void TestGmDemExe::reportOfADemoSite()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    const std::string where = " from gmdemexe where descode = " + kSiteSql;
    // lines counts stored lines and rows also counts subtotal rows, so rows − lines is the number
    // of subtotals.
    const int lines = std::stoi(scalar("select count(*)" + where));
    const int rows = w->cdsGmDemExe->recordCount();
    // The layout is built from the window's report arguments, so it reports the same site as the
    // screen.
    const reports::ReportLayout layout =
        reports::TfrmGMQ11010::create(w->reportContext().arguments());
    const reports::PageModel model =
        reports::layoutReport(layout, {reports::TfrmGMQ11010::title, {}, {}, "20261115"});
    QStringList names2, summary;
    int silver = 0;
    for (const reports::Page &page : model.pages) {
        // suname2 is gathered across all pages, one per list row, subtotals included.
        for (const reports::PageItem *item : page.findAll(QStringLiteral("suname2")))
            names2 << item->text();
        // Each subtotal row shades its ten cells silver.
        for (const reports::PageItem &item : page.items)
            if (item.band == QStringLiteral("DetailBand1") &&
                item.kind == reports::PageItem::Kind::Box && item.fill == QColor(0xC0, 0xC0, 0xC0))
                ++silver;
        // The summary texts are taken from a page whose summary band is not empty.
        if (!page.textsOf(QStringLiteral("SummaryBand1")).isEmpty())
            summary = page.textsOf(QStringLiteral("SummaryBand1"));
    }
    QCOMPARE(names2.size(), rows);
    QCOMPARE(names2.count(QStringLiteral("소계")), rows - lines);
    // Ten shaded cells per subtotal row; for example, four subtotals give 40.
    QCOMPARE(silver, (rows - lines) * 10);
    QCOMPARE(summary.value(0), QStringLiteral("합   계"));
    // Figures are formatted with the report's own mask, so the summary holds them exactly as
    // printed.
    const auto amount = [](const std::string &v) {
        return FormatMask(Decimal::fromString(QString::fromStdString(v)).value_or(Decimal()),
                          u"###,###,###,##0");
    };
    QVERIFY(summary.contains(amount(scalar("select coalesce(sum(dekumk), 0)" + where))));
    QVERIFY(summary.contains(amount(scalar("select coalesce(sum(debkumk), 0)" + where))));
    // The site heading joins the bracketed code and the site's name.
    QCOMPARE(model.pages.first().find(QStringLiteral("qrlSite"))->text(),
             "[S25101] " + w->site->siteName());
}

void TestGmDemExe::printWritesTheReportOfTheSite()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    // The directory and the PDF in it are removed when the test ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gmq11010.pdf"));
    reports::ShowReportOptions options;
    options.output = reports::ReportOutput::Pdf;
    options.pdfPath = path;
    // The report is sent to a PDF file at this path instead of a printer.
    w->print->setShowOptions(options);

    // "출력" opens the panel over the print options of "11010" (made on the first print) and
    // keeps the grid out of reach until the panel closes.
    w->btnPrt->click();
    QVERIFY(!w->pnlPrint->isHidden());
    QVERIFY(!w->dgrdGmDemExe->isEnabled());
    // Opening the panel left exactly one set of print options for program 61 and report 11010.
    QCOMPARE(scalar("select count(*) || '/' || max(potitle) from prtopt where pogubn = '61' and "
                    "popcode = '11010'"),
             std::string("1/기성현황보고"));
    // BitBtn8 prints and closes the panel, which gives the grid back.
    w->pnlPrint->BitBtn8->click();
    QVERIFY(w->pnlPrint->isHidden());
    QVERIFY(w->dgrdGmDemExe->isEnabled());
    QVERIFY(QFile::exists(path));

    const std::string where = " from gmdemexe where descode = " + kSiteSql;
    const auto amount = [](const std::string &v) {
        return FormatMask(Decimal::fromString(QString::fromStdString(v)).value_or(Decimal()),
                          u"###,###,###,##0");
    };
    // Only letters and digits are compared on both sides, so the blanks the fonts return make no
    // difference.
    const QString text = pdfLetters(path);
    for (const QString &expected :
         {reports::TfrmGMQ11010::title, QStringLiteral("현  장 : [S25101] ") + w->site->siteName(),
          QStringLiteral("합   계"), amount(scalar("select coalesce(sum(dekumk), 0)" + where)),
          amount(scalar("select coalesce(sum(debkumk), 0)" + where))})
        QVERIFY2(text.contains(lettersOf(expected)), qPrintable(expected + " missing in: " + text));

    // A site without lines prints nothing and says so.
    m_shell->exec("delete from gmsubconstup where gsuscode = 'S26003'");
    w->site->setSite(QStringLiteral("S26003"), QStringLiteral("수원 광교 근린생활시설 신축공사"));
    QVERIFY(w->cdsGmDemExe->isActive());
    QCOMPARE(w->cdsGmDemExe->recordCount(), 0);
    // The file is removed first, so its absence afterwards shows that nothing was printed.
    QFile::remove(path);
    w->btnPrt->click();
    QVERIFY(!w->pnlPrint->isHidden());
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("출력할 데이터가 없습니다."));
        w->pnlPrint->BitBtn8->click();
    }
    QVERIFY(!QFile::exists(path));
}

void TestGmDemExe::spreadsheetOfTheGridInScreenOrder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The workbook goes under QORVANEX_HOME. Pointing it into a temporary directory keeps the file
    // there, and the guard puts the old value back however the test ends.
    const QByteArray previousHome = qgetenv("QORVANEX_HOME");
    qputenv("QORVANEX_HOME", home.filePath(QStringLiteral("QORVANEX")).toUtf8());
    auto restore = qScopeGuard([&previousHome] { qputenv("QORVANEX_HOME", previousHome); });

    TfrmGmDemExe *w = open();
    QVERIFY(w);
    const QString base = w->site->siteName() + QStringLiteral("_기성현황보고");
    // The base name is the site name with the report's suffix.
    QCOMPARE(w->excelBaseName(), base);
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    QVERIFY(file.startsWith(home.path()));
    {
        PromptScript prompts;
        // The question names the file, then two carriage returns, then the full path with native
        // separators.
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) + QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    // readXlsx gives the cells keyed by address, such as "A1", each with a value, a kind and a
    // format.
    const QJsonObject cells = qx::test::readXlsx(file).cells;
    QVERIFY(!cells.isEmpty());
    const auto cell = [&cells](int column, int row) {
        // Turns a column index into its letter by adding to 'A', so column 4, row 2 is "E2". This
        // covers only columns A to Z, enough for these eleven.
        return cells.value(QChar(u'A' + column) + QString::number(row)).toObject();
    };

    // The titles as on screen, left to right, and nothing beyond them.
    const QStringList fields = {"suname1", "suname2", "suname3", "gsunit", "deqty", "deupr",
                                "dekumk",  "debqty",  "debupr",  "debkumk", "debigo"};
    QStringList titles;
    // The loop runs one past the last field, so the twelfth header cell must be empty.
    for (int c = 0; c <= fields.size(); ++c)
        titles << cell(c, 1).value("value").toString();
    QCOMPARE(titles, QStringList({"공종명", "세부공종", "상세공종", "단위", "실행 수량",
                                  "실행 단가", "실행 금액", "직영 / 부분수량", "직영/ 부분단가",
                                  "    직영/ 부분금액", "비고", ""}));

    // Every row of the list in its order, the subtotals with it; amounts and quantities as
    // numbers in the grid's formats, the names as texts.
    const QString qtyFormat = ExcelNumberFormat(QStringLiteral("###,###,###,###.##"));
    const QString amountFormat = QStringLiteral("#,###;-#,###;");
    const data::RecordSet *rs = w->cdsGmDemExe;
    QVERIFY(rs->recordCount() > 10);
    int subtotals = 0;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const data::Record record = rs->record(r);
        for (int c = 0; c < fields.size(); ++c) {
            // Sheet rows start at 2 because row 1 holds the titles.
            const QString where = QStringLiteral("row %1 %2").arg(r + 2).arg(fields[c]);
            const QJsonObject x = cell(c, r + 2);
            const QVariant value = record.value(fields[c]);
            const int at = fields[c].indexOf(QStringLiteral("qty"));
            // Columns 4 to 9 are the quantities, unit prices and amounts; the rest must be texts.
            const bool number = c >= 4 && c <= 9;
            if (!number) {
                QCOMPARE_NE(x.value("kind").toString(), QStringLiteral("number"));
                QVERIFY2(x.value("value").toString() == value.toString(), qPrintable(where));
                continue;
            }
            if (value.isNull()) {
                // An empty figure may be left blank, but never written as text.
                QVERIFY2(x.value("kind").toString() != QStringLiteral("text"), qPrintable(where));
                continue;
            }
            QVERIFY2(x.value("kind").toString() == QStringLiteral("number"), qPrintable(where));
            // Adding 1.0 on both sides lets qFuzzyCompare cope with zero values.
            QVERIFY2(qFuzzyCompare(1.0 + x.value("value").toDouble(),
                                   1.0 + record.fieldByName(fields[c]).asDecimal().toDouble()),
                     qPrintable(where));
            // Fields whose name contains "qty" take the quantity format; the other figures take
            // the amount format.
            QVERIFY2(x.value("format").toString() == (at >= 0 ? qtyFormat : amountFormat),
                     qPrintable(where + ": " + x.value("format").toString()));
        }
        // Subtotal rows are recognised by their level-2 code, and their second column reads "소계".
        if (record.value("desucode2").toString() == TfrmGmDemExe::kSubtotalCode) {
            ++subtotals;
            QCOMPARE(cell(1, r + 2).value("value").toString(), QStringLiteral("소계"));
        }
    }
    QVERIFY(subtotals > 0);
    // The row after the last list row must be empty in every column.
    for (int c = 0; c < fields.size(); ++c)
        QVERIFY(!cells.contains(QChar(u'A' + c) + QString::number(rs->recordCount() + 2)));
}

void TestGmDemExe::teamSummaryMatchesTheDatabase()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    // The team summary starts hidden.
    QVERIFY(w->dgrdGmDemSum->isHidden());

    // Per team of the level-2 types the six sums, the unit prices the truncated quotient of
    // amount by quantity; lines without team summed as "간접비"; teams in code order.
    const QString rows = QString::fromStdString(scalar(
        "select string_agg(concat(name, '|', deqty, '|', deupr, '|', dekumk, '|', debqty, '|', "
        "debupr, '|', debkumk), ';' order by team nulls last) from (select s.gslsucodeup team, "
        "coalesce(nullif(s.gssunameup, ''), '간접비') name, sum(d.deqty) deqty, "
        "case when sum(d.deqty) > 0 then trunc(sum(d.dekumk) / sum(d.deqty)) else 0 end deupr, "
        "sum(d.dekumk) dekumk, sum(d.debqty) debqty, "
        "case when sum(d.debqty) > 0 then trunc(sum(d.debkumk) / sum(d.debqty)) else 0 end "
        "debupr, sum(d.debkumk) debkumk from gmdemexe d left join gmsubconst s on "
        "s.member_mid = d.member_mid and s.gsscode = d.descode and s.gslsucode = d.desucode1 "
        "and s.gssucode = d.desucode2 where d.descode = " +
        kSiteSql + " group by s.gslsucodeup, s.gssunameup) t"));
    QStringList expected;
    for (const QString &row : rows.split(u';')) {
        QStringList parts = row.split(u'|');
        // Quantities (parts 1 and 4) use the mask with two decimals; prices and amounts use the
        // whole-number mask, as the grid shows them.
        for (int i = 1; i < parts.size(); ++i)
            parts[i] = FormatMask(Decimal::fromString(parts[i]).value_or(Decimal()),
                                  i == 1 || i == 4 ? u"###,###,###,###.##" : u"###,###,###,###");
        expected << parts.join(u'|');
    }
    QVERIFY(expected.size() > 2);
    QVERIFY(expected.last().startsWith(TfrmGmDemExe::kIndirect + u'|'));

    // Reads the summary grid's display texts, joined in the same order as the expected rows.
    const auto shown = [w] {
        QStringList out;
        const QAbstractItemModel *model = w->dgrdGmDemSum->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList parts;
            for (const QString &f : {"gssunameup", "deqty", "deupr", "dekumk", "debqty", "debupr",
                                     "debkumk"})
                parts << model->index(r, w->dgrdGmDemSum->modelColumnOf(f)).data().toString();
            out << parts.join(u'|');
        }
        return out;
    };

    w->btnSum->click();
    // The button toggles the summary, and its text switches between kSumClose and kSumShow.
    QCOMPARE(w->btnSum->text(), TfrmGmDemExe::kSumClose);
    QVERIFY(!w->dgrdGmDemSum->isHidden());
    QCOMPARE(shown(), expected);
    // Reading the list again with the summary open reads the summary again, as it was shown.
    w->setOrder(TfrmGmDemExe::ByTeam);
    QCOMPARE(shown(), expected);

    w->btnSum->click();
    QCOMPARE(w->btnSum->text(), TfrmGmDemExe::kSumShow);
    QVERIFY(w->dgrdGmDemSum->isHidden());
    // Opening the summary again reads it again and shows the same rows.
    w->btnSum->click();
    QVERIFY(!w->dgrdGmDemSum->isHidden());
    QCOMPARE(shown(), expected);
}

void TestGmDemExe::keysMoveAndEditButNeverAddOrRemoveLines()
{
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmDemExe;
    RecordSetGrid *grid = w->dgrdGmDemExe;
    const int rows = rs->recordCount();
    QVERIFY(gotoLine(w, "02", "0201", "#"));
    const int row = rs->currentRow();
    const QString stored = rs->fieldByName("debigo").asString();
    grid->setFocus();
    // The cursor starts on the partial amount, the column just before the remark.
    grid->setCurrentIndex(grid->model()->index(row, grid->modelColumnOf("debkumk")));
    // Enter goes on to the remark with its editor open.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), grid->modelColumnOf("debigo"));
    QVERIFY(grid->isEditingCell());
    QLineEdit *editor = nullptr;
    // Keeps the last visible line edit among the viewport's children, which is the open remark
    // editor.
    for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
        if (open->isVisible())
            editor = open;
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "keyboard");
    // Escape in the editor drops the typed text, and Escape on the grid cancels the row's edit, so
    // the stored remark is unchanged.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(rs->fieldByName("debigo").asString(), stored);
    // The lines are the breakdown's: Insert and Ctrl+Delete change nothing, and ask nothing.
    {
        // No messages are scripted, and neither key may add or remove a line.
        PromptScript prompts;
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(rs->recordCount(), rows);
    QCOMPARE(rs->state(), data::RecordSet::State::Browse);
    QCOMPARE(scalar("select count(*) from gmdemexe where descode = " + kSiteSql + " and "
                    "desucode2 = '0201'"),
             std::string("1"));
}

// The cell editor open in the grid now.
static QLineEdit *openEditor(RecordSetGrid *grid)
{
    for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
        if (open->isVisible())
            return open;
    return nullptr;
}

void TestGmDemExe::remarkEditAfterEscLeavesTheAmounts()
{
    // A lump sum (no quantity, no price) and an amount typed by hand over quantity × price.
    m_shell->exec("update gmdemexe set deqty = 0, deupr = 0, dekumk = 5000000, debqty = 0, "
                  "debupr = 0, debkumk = 4000000 where descode = " + kSiteSql +
                  " and desucode2 = '0201'");
    m_shell->exec("update gmdemexe set deqty = 2, deupr = 100, dekumk = 999 where descode = " +
                  kSiteSql + " and desucode2 = '0601'");
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmDemExe;
    RecordSetGrid *grid = w->dgrdGmDemExe;
    grid->setFocus();

    // An edit of a quantity given up with Esc.
    QVERIFY(gotoLine(w, "06", "0601", "#"));
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf("deqty")));
    // The digit opens the quantity editor with 7 in it, and the Escapes below abandon it.
    QTest::keyClick(grid, Qt::Key_7);
    QLineEdit *editor = openEditor(grid);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(rs->state(), data::RecordSet::State::Browse);

    // Then only the remarks of both lines: their amounts stay as stored.
    for (const char *line : {"0201", "0601"}) {
        // The level-1 code is the first two characters of the level-2 code, so "0601" gives "06".
        QVERIFY(gotoLine(w, QString(line).left(2), line, "#"));
        grid->setCurrentIndex(
            grid->model()->index(rs->currentRow(), grid->modelColumnOf("debigo")));
        // The key opens the remark editor holding "a", and "bc" makes it "abc".
        QTest::keyClick(grid, Qt::Key_A);
        editor = openEditor(grid);
        QVERIFY(editor);
        QTest::keyClicks(editor, "bc");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(grid->postPending());
    }
    const std::string where = " from gmdemexe where descode = " + kSiteSql + " and desucode2 = ";
    // Only the remark changes: 0201 keeps its lump sums and 0601 keeps 999 rather than 200.
    QCOMPARE(scalar("select dekumk || '/' || debkumk || '/' || debigo" + where + "'0201'"),
             std::string("5000000/4000000/abc"));
    QCOMPARE(scalar("select dekumk || '/' || debigo" + where + "'0601'"), std::string("999/abc"));

    // A changed quantity still recomputes.
    QVERIFY(gotoLine(w, "06", "0601", "#"));
    grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf("deqty")));
    QTest::keyClick(grid, Qt::Key_3);
    QTest::keyClick(openEditor(grid), Qt::Key_Return);
    QVERIFY(grid->postPending());
    // A new quantity of 3 at price 100 gives 300.
    QCOMPARE(scalar("select dekumk" + where + "'0601'"), std::string("300"));
}

void TestGmDemExe::editorsStartWithTheEditFormats()
{
    // 2.5 × 1,234,567 is 3,086,417.5, and the stored amount is its whole part.
    m_shell->exec("update gmdemexe set deqty = 2.5, deupr = 1234567, dekumk = 3086417, "
                  "debqty = 0.125 where descode = " + kSiteSql + " and desucode2 = '0201'");
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    data::RecordSet *rs = w->cdsGmDemExe;
    RecordSetGrid *grid = w->dgrdGmDemExe;
    QVERIFY(gotoLine(w, "02", "0201", "#"));
    grid->setFocus();
    struct Case
    {
        const char *field, *text;
    };
    // No separators, at most two decimals; a third decimal is kept whole rather than lost.
    for (const Case &c : {Case{"deqty", "2.5"}, Case{"deupr", "1234567"},
                          Case{"dekumk", "3086417"}, Case{"debqty", "0.125"}}) {
        grid->setCurrentIndex(grid->model()->index(rs->currentRow(), grid->modelColumnOf(c.field)));
        // F2 opens the editor on the stored value, which is then compared with the expected text.
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit *editor = openEditor(grid);
        QVERIFY2(editor, c.field);
        QCOMPARE(editor->text(), QString(c.text));
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(rs->state(), data::RecordSet::State::Browse);
}

void TestGmDemExe::figuresAreNeverShownCut()
{
    // The largest values the fields hold, so the widest figures the grid has to show.
    m_shell->exec("update gmdemexe set deqty = 41861.5, deupr = 1186100, dekumk = 49651238150, "
                  "debqty = 99999.25, debupr = 999999999, debkumk = 99999249999925 "
                  "where descode = " + kSiteSql + " and desucode2 = '0201'");
    TfrmGmDemExe *w = open();
    QVERIFY(w);
    RecordSetGrid *grid = w->dgrdGmDemExe;
    // The window opens with every column and a working number of rows in view.
    QVERIFY(grid->viewport()->height() >= 12 * grid->verticalHeader()->defaultSectionSize());
    const data::RecordSet *rs = w->cdsGmDemExe;
    int figures = 0;
    for (int row = 0; row < rs->recordCount(); ++row) {
        for (const char *field : {"deqty", "deupr", "dekumk", "debqty", "debupr", "debkumk"}) {
            const QModelIndex index = grid->model()->index(row, grid->modelColumnOf(field));
            const QString shown = index.data().toString();
            // Empty cells have nothing to be cut and are skipped.
            if (shown.isEmpty())
                continue;
            ++figures;
            // Compared with what the font needs for the whole figure, not with the grid's own
            // notion of a cut cell.
            const int room = grid->horizontalHeader()->sectionSize(index.column()) - 6;
            QVERIFY2(grid->fontMetrics().horizontalAdvance(shown) <= room,
                     qPrintable(QStringLiteral("%1 row %2: %3").arg(field).arg(row).arg(shown)));
            // The grid must report no cut text for the cell either.
            QVERIFY(grid->cutCellText(index).isEmpty());
        }
    }
    // More than six figures means figures from more than the one changed line were checked.
    QVERIFY(figures > 6);
    // The subtotal that sums the big line is as wide.
    QVERIFY(gotoLine(w, "02", "ZZZZZZ", "ZZZZZZ"));
}

QTEST_MAIN(TestGmDemExe)
#include "tst_gmdemexe.moc"
