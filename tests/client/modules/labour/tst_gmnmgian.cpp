// The labour payment list driven offscreen against a real tenant server over a copy of the demo
// member: its figures against the month's payroll, lodging and meal sheets, the average box, the
// costs it leaves out (corporate-card meals, lodging charged to the advance fund, another
// business unit's payroll), the draft it prints and the workbook it writes from the same rows.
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
#include "TfrmGmNmGian.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"
#include "labour/GMQ45010.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qx;
using qx::modules::TfrmGmNmGian;
using qx::test::ModuleShell;
using Kind = qx::modules::ReportListWindow::Kind;

namespace {

// Parses the text a database scalar returns into a Decimal, falling back to a default Decimal when
// it does not parse (an empty result, for one). It then formats the value with the digit-grouping
// mask the total boxes use, so the two can be compared as text.
QString amount(const std::string &value)
{
    return FormatMask(Decimal::fromString(QString::fromStdString(value)).value_or(Decimal()),
                      u"###,###,###,###");
}

// Removes every character that is not a Unicode letter or digit, so text pulled from a PDF
// compares equal however the layout spaced or broke it. The argument is taken by value, which
// leaves the caller's string as it was.
QString lettersOf(QString text)
{
    // Static, so the pattern is compiled once and shared by every call.
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    return text.remove(other);
}

// Extracts the PDF's text with pdftotext, writing to standard output through the "-" target, and
// reduces it to letters and digits. If the tool is missing or does not finish within 60 seconds,
// the output read is empty and every later containment check fails.
QString pdfLetters(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return lettersOf(QString::fromUtf8(p.readAllStandardOutput()));
}

// Subquery of the demo member's occupation codes whose ooption1 is set. Payroll rows with these
// codes count as staff and all others as workers. The coalesce turns a null option into an empty
// one, so those rows fall among the workers.
const std::string kManagement = "(select ocode from gmocctype where member_mid = 'QVDEMO' and "
                                "coalesce(ooption1, '') <> '')";
// The eight deduction columns of a payroll row, summed as one expression for each site's kumk4 and
// for the deduction total under the grid.
const std::string kDeductions = "wmgj1 + wmgj2 + wmgj3 + wmgab + wmju + wmbkum + wmykum + wmgkum";

} // namespace

// Each private slot is one Qt Test case, and all of them share one ModuleShell. cleanup logs out
// after every case, so each case logs in again through open.
class TestGmNmGian : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void averageText_data();
    void averageText();
    void figuresAreThePayrollLodgingAndMeals();
    void costsLeftOut();
    void draftAndWorkbook();
    void titlesAndNoteAreShownWhole();

private:
    // Logs in as the given user and opens the window the way its menu entry would.
    TfrmGmNmGian *open(const QString &user = QStringLiteral("PARKJS"));
    void search(TfrmGmNmGian *w, int year, int month, Kind kind = Kind::All);
    // Runs a query on the tenant server and returns its single value as text; every expected
    // figure below comes through it.
    std::string scalar(const std::string &sql) { return m_shell->scalar(sql); }

    std::unique_ptr<ModuleShell> m_shell;
};

void TestGmNmGian::initTestCase()
{
    // Created once for all cases, so the whole class works against this one session.
    m_shell = std::make_unique<ModuleShell>("gmnmgian");
    // The labour windows must be registered before openFromMenu can build one by its class name.
    modules::registerLabourWindows(qx::WindowRegistry::instance());
}

void TestGmNmGian::cleanup()
{
    // Ends the session after every case, so the next case's login starts fresh.
    m_shell->logout();
}

TfrmGmNmGian *TestGmNmGian::open(const QString &user)
{
    m_shell->login(user);
    // qobject_cast yields nullptr when the menu opened something other than this window, and each
    // caller catches that with QVERIFY.
    return qobject_cast<TfrmGmNmGian *>(m_shell->openFromMenu(QStringLiteral("TfrmGmNmGian")));
}

void TestGmNmGian::search(TfrmGmNmGian *w, int year, int month, Kind kind)
{
    // Period and kind are set first because the click runs the query with whatever the controls
    // hold at that moment.
    w->period->setPeriod(year, month);
    w->setKind(kind);
    w->btnExe->click();
}

void TestGmNmGian::averageText_data()
{
    // Each row gives the man-day and labour-cost texts as the total boxes show them, with the
    // expected average text.
    QTest::addColumn<QString>("manDays");
    QTest::addColumn<QString>("labour");
    QTest::addColumn<QString>("text");
    // 4,567,000 / 30 = 152,233.3, and cutting that to whole thousands gives 152,000.
    QTest::addRow("cut down to thousands") << "30" << "4,567,000" << "152,000";
    QTest::addRow("exactly a thousand more") << "2" << "304,000" << "152,000";
    // 300,000 / 1.5 = 200,000, so fractional man-days are divided as they are.
    QTest::addRow("half man-days") << "1.5" << "300,000" << "200,000";
    // An empty or zero operand gives "0" instead of a division.
    QTest::addRow("no man-days") << "" << "4,567,000" << "0";
    QTest::addRow("no labour") << "30" << "" << "0";
    QTest::addRow("zero man-days") << "0" << "100" << "0";
    // 9,000 / 10 = 900, which the cut to thousands reduces to nothing, so the box stays empty
    // rather than showing "0".
    QTest::addRow("below a thousand shows empty") << "10" << "9,000" << "";
}

void TestGmNmGian::averageText()
{
    QFETCH(QString, manDays);
    QFETCH(QString, labour);
    QFETCH(QString, text);
    // The rule is tested on the free function alone, with no window or database.
    QCOMPARE(reports::averageUnitPriceText(manDays, labour), text);
}

void TestGmNmGian::figuresAreThePayrollLodgingAndMeals()
{
    TfrmGmNmGian *w = open();
    QVERIFY(w);
    // The order is chosen before the search, since search sets only period and kind.
    w->setOrder(1);
    search(w, 2026, 10);
    // At least one site must come back, or the per-row checks below would pass without checking
    // anything.
    QVERIFY(w->list->recordCount() > 0);
    // The filter every payroll query here shares: the month's rows of the demo member in business
    // unit '00' only. costsLeftOut shows that a row of another unit is left out.
    const std::string month = " wmnal = '20261001' and member_mid = 'QVDEMO' and wmcomcode = '00'";
    for (int r = 0; r < w->list->recordCount(); ++r) {
        const data::Record row = w->list->record(r);
        // Each grid row is one site, and its code narrows every expected sum to that site.
        const std::string site = row.value("scode").toString().toStdString();
        const std::string pay = " from workmon where" + month + " and wmscode = '" + site + "'";
        // workers and staff split the site's payroll by kManagement, while pay covers both, as the
        // deductions do.
        const std::string workers = pay + " and wmocode not in " + kManagement;
        const std::string staff = pay + " and wmocode in " + kManagement;
        // kumk1 is the workers' man-days, the sum of the eight wmtwor columns. An unparsable
        // result becomes -1 so it cannot match by accident.
        QCOMPARE(row.fieldByName("kumk1").asDecimal(),
                 Decimal::fromString(QString::fromStdString(scalar(
                                         "select coalesce(sum(wmtwor1 + wmtwor2 + wmtwor3 + "
                                         "wmtwor4 + wmtwor5 + wmtwor6 + wmtwor7 + wmtwor8), 0)" +
                                         workers)))
                     .value_or(Decimal(-1)));
        // kumk2 is the workers' pay only; the staff's pay goes into kumk3 instead.
        QCOMPARE(row.fieldByName("kumk2").asString(),
                 QString::fromStdString(scalar("select coalesce(sum(wmkum), 0)" + workers)));
        // kumk3 adds three parts: the workers' extra-pay columns, the staff's full pay with its
        // extra columns, and lodging. Lodging counts only the rooms whose roomadmin entry has
        // rgubnsum '0', taken from the month's gmworkroom rows that carry the placeholder codes.
        const std::string other = scalar(
            "select (select coalesce(sum(wmsd1 + wmsd2 + wmsd3), 0)" + workers +
            ") + (select coalesce(sum(wmkum + wmsd1 + wmsd2 + wmsd3), 0)" + staff +
            ") + (select coalesce(sum(r.rpay2 + r.rpay3 + r.rpay4 + r.rpay5), 0) from gmworkroom r "
            "join roomadmin a on a.member_mid = r.member_mid and a.rscode = r.rscode and "
            "a.rrcode = r.rrcode and a.rgubnsum = '0' where r.member_mid = 'QVDEMO' and "
            "r.rdate = '20261001' and r.rccode = '####' and r.rsucode = '##########' and "
            "r.rscode = '" + site + "')");
        QCOMPARE(row.fieldByName("kumk3").asString(), QString::fromStdString(other));
        // kumk4 is the deductions of every payroll row of the site, staff included.
        QCOMPARE(row.fieldByName("kumk4").asString(),
                 QString::fromStdString(scalar("select coalesce(sum(" + kDeductions + "), 0)" + pay)));
        // Net pay: kumk5 = kumk2 + kumk3 - kumk4.
        QCOMPARE(row.fieldByName("kumk5").asDecimal(), row.fieldByName("kumk2").asDecimal() +
                                                           row.fieldByName("kumk3").asDecimal() -
                                                           row.fieldByName("kumk4").asDecimal());
        // kumk7 adds the meals in kumk6 to the net pay; costsLeftOut checks kumk6 itself.
        QCOMPARE(row.fieldByName("kumk7").asDecimal(),
                 row.fieldByName("kumk5").asDecimal() + row.fieldByName("kumk6").asDecimal());
        // The per-site average kumk8 is always in whole thousands, as the averageText rule cuts
        // it.
        QCOMPARE(row.fieldByName("kumk8").asString().toLongLong() % 1000, 0LL);
    }
    // The totals under the grid are the month's payroll of the listed sites, and the average box
    // follows from them.
    QStringList sites;
    // Quotes each listed site code so the list can be spliced into an SQL in (...) clause.
    for (int r = 0; r < w->list->recordCount(); ++r)
        sites << u'\'' + w->list->record(r).value("scode").toString() + u'\'';
    const std::string in = " and wmscode in (" + sites.join(u',').toStdString() + ")";
    // Worker pay over all listed sites, formatted like the box.
    QCOMPARE(w->subkumk2->text(),
             amount(scalar("select sum(wmkum) from workmon where" + month + in +
                           " and wmocode not in " + kManagement)));
    // Deductions over every payroll row of the listed sites, staff included.
    QCOMPARE(w->subkumk4->text(),
             amount(scalar("select sum(" + kDeductions + ") from workmon where" + month + in)));
    // The average box is the shared rule applied to the displayed man-day and pay totals, so it
    // depends on how those boxes format their text.
    QCOMPARE(w->edtAverage->text(),
             reports::averageUnitPriceText(w->subkumk1->text(), w->subkumk2->text()));
    // The average is neither empty nor "0", so the demo month really exercises the division.
    QVERIFY(!w->edtAverage->text().isEmpty() && w->edtAverage->text() != QStringLiteral("0"));
    QVERIFY(!w->subkumk6->text().isEmpty()); // meals are on the demo sheets
}

void TestGmNmGian::costsLeftOut()
{
    // A month of one site with: a meal sheet with 100,000 on the corporate card and 50,000 +
    // 5,000 VAT otherwise, a lodging charged to labour (30,000) and one charged to the advance
    // fund (70,000), and a worker of another business unit.
    m_shell->exec(
        "insert into gmetcmast (member_mid, emdate, emscode, emccode, emrest, emkumk, emvat, "
        "emkumk12, emvat12) values ('QVDEMO', '20280201', 'S25095', 'Z001', 'R1', 50000, "
        "5000, 100000, 10000)");
    // Room X1 is billed with rgubnsum '0' and X2 with '1'; only rooms with '0' count as labour.
    m_shell->exec("insert into roomadmin (member_mid, rscode, rrcode, rsucode, rccode, rgubnsum) "
                  "values ('QVDEMO', 'S25095', 'X1', '##########', '####', '0'), "
                  "('QVDEMO', 'S25095', 'X2', '##########', '####', '1')");
    // X1's 20,000 + 10,000 = 30,000 reaches kumk3, while X2's 70,000 does not.
    m_shell->exec("insert into gmworkroom (member_mid, rdate, rscode, rrcode, rsucode, rccode, "
                  "rpay2, rpay3) values ('QVDEMO', '20280201', 'S25095', 'X1', '##########', "
                  "'####', 20000, 10000), ('QVDEMO', '20280201', 'S25095', 'X2', "
                  "'##########', '####', 70000, 0)");
    // Two identical workers of the same site, each with 30 man-days and 4,567,000, one in business
    // unit '01' and one in '00'.
    m_shell->exec("insert into workmon (member_mid, wmnal, wmscode, wmcomcode, wmjuno, wmsucode, "
                  "wmccode, wmocode, wmtwor1, wmkum) values ('QVDEMO', '20280201', 'S25095', "
                  "'01', 'X0000001', '##########', '####', '010', 30, 4567000), "
                  "('QVDEMO', '20280201', 'S25095', '00', 'X0000002', '##########', '####', "
                  "'010', 30, 4567000)");
    TfrmGmNmGian *w = open();
    QVERIFY(w);
    search(w, 2028, 2);
    // Both payroll rows belong to one site, so exactly one row is listed.
    QCOMPARE(w->list->recordCount(), 1);
    // Only the unit '00' worker counts: 30 man-days and 4,567,000, not 60 and 9,134,000.
    QCOMPARE(w->list->fieldByName("kumk1").asDecimal(), Decimal(30));
    QCOMPARE(w->list->fieldByName("kumk2").asDecimal(), Decimal(4567000));
    // Only X1's lodging, since this month has no staff or extra pay.
    QCOMPARE(w->list->fieldByName("kumk3").asDecimal(), Decimal(30000));
    // 50,000 plus 5,000 VAT; the 100,000 on the card and its 10,000 VAT stay out.
    QCOMPARE(w->list->fieldByName("kumk6").asDecimal(), Decimal(55000));
    // 4,567,000 / 30 = 152,233.3, cut to 152,000, both in the field's value and in its display
    // text.
    QCOMPARE(w->list->fieldByName("kumk8").asDecimal(), Decimal(152000));
    QCOMPARE(w->list->fieldByName("kumk8").displayText(), QStringLiteral("152,000"));
    QCOMPARE(w->edtAverage->text(), QStringLiteral("152,000"));
    // Removes every row the case inserted, so nothing is left behind for other cases on the demo
    // member.
    m_shell->exec("delete from gmetcmast where emdate = '20280201'; "
                  "delete from gmworkroom where rdate = '20280201'; "
                  "delete from roomadmin where rrcode in ('X1', 'X2'); "
                  "delete from workmon where wmnal = '20280201'");
}

void TestGmNmGian::draftAndWorkbook()
{
    TfrmGmNmGian *w = open();
    QVERIFY(w);
    w->setOrder(1);
    search(w, 2026, 10);
    // Builds the draft's layout from the registry under its report code, with the arguments the
    // window itself passes to the report.
    const reports::ReportLayout layout =
        reports::ReportRegistry::instance().create("GMQ45010", w->reportContext().arguments());
    // A fixed print date keeps the laid-out pages identical on every run.
    const reports::PageModel model =
        reports::layoutReport(layout, {w->reportTitle(), {}, {}, QStringLiteral("20261115")});
    QVERIFY(!model.pages.isEmpty());
    // The subject label carries the searched year and month.
    QCOMPARE(model.pages.first().find("qrlSubject")->text(),
             QStringLiteral("제  목 : 2026년 10월분 노무비 지급 승인 요청건"));
    // Keeps the summary band texts of the last page that has one, which is where the totals are
    // printed.
    QStringList summary;
    for (const reports::Page &p : model.pages)
        if (!p.textsOf(QStringLiteral("SummaryBand1")).isEmpty())
            summary = p.textsOf(QStringLiteral("SummaryBand1"));
    QCOMPARE(summary.value(0), QStringLiteral("합   계"));
    // Each total box's text appears unchanged in the printed summary.
    for (QLineEdit *box : {w->subkumk2, w->subkumk3, w->subkumk4, w->subkumk5, w->subkumk6,
                           w->subkumk7})
        QVERIFY2(summary.contains(box->text()), qPrintable(box->text()));
    // The average is the band's last text.
    QCOMPARE(summary.last(), w->edtAverage->text());

    // A zero man-day total prints "0" as the average.
    reports::GMQ45010Context none = w->reportContext();
    // Works on a copy of the window's context, so clearing its man-day total leaves the window
    // itself untouched.
    none.subkumk1.clear();
    const reports::PageModel zero = reports::layoutReport(
        reports::ReportRegistry::instance().create("GMQ45010", none.arguments()),
        {w->reportTitle(), {}, {}, QStringLiteral("20261115")});
    // Matches the "no man-days" row of averageText_data.
    QCOMPARE(zero.pages.last().find("qrlAverage")->text(), QStringLiteral("0"));

    // The directory and the PDF in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gmq45010.pdf"));
    reports::ShowReportOptions options;
    options.output = reports::ReportOutput::Pdf;
    options.pdfPath = path;
    // Sends the print panel's output to the PDF file instead of a preview.
    w->print->setShowOptions(options);
    // The print button only opens the panel; BitBtn8 on the panel produces the output.
    w->btnPrint->click();
    QCOMPARE(w->pnlPrint->reportTitle(), QStringLiteral("2026년 10월 노무비 기안지"));
    w->pnlPrint->BitBtn8->click();
    const QString text = pdfLetters(path);
    // Each expected text goes through lettersOf, like the extracted text, so spaces and brackets
    // on either side do not matter.
    for (const QString &expected : {QStringLiteral("노무비"), QStringLiteral("(지급액+식대)"),
                                    QStringLiteral("기안자 : 박준서 (인)"), w->subkumk7->text()})
        QVERIFY2(text.contains(lettersOf(expected)), qPrintable(expected + " missing in: " + text));
    // Renders the PDF to PNG files only when the variable names an output prefix; nothing checks
    // the images.
    if (!qEnvironmentVariableIsEmpty("QX_REPORT_PNG"))
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), path,
                           qEnvironmentVariable("QX_REPORT_PNG")});

    const QString base = QStringLiteral("2026년 10월_노무비기안지");
    // The workbook is written to the report folder under the base name with an .xlsx suffix.
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    {
        // The script answers the save question with Yes and then expects the completion message,
        // in that order. The braces limit it to this one click.
        PromptScript prompts;
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) +
                                  QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes, QStringLiteral("EXCEL 저장"));
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    // Read only after the click has written the file.
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QCOMPARE(sheet.text("A1"), QStringLiteral("현장코드"));
    // Records map one to one onto sheet rows below the header row: record r is row r + 2, so the
    // first record sits in row 2.
    for (int r = 0; r < w->list->recordCount(); ++r) {
        const data::Record row = w->list->record(r);
        const QString n = QString::number(r + 2);
        QCOMPARE(sheet.text("A" + n), row.value("scode").toString());
        // Column J holds kumk7, compared as a whole number.
        QCOMPARE(qint64(sheet.number("J" + n)), row.fieldByName("kumk7").asInteger());
    }
}

void TestGmNmGian::titlesAndNoteAreShownWhole()
{
    TfrmGmNmGian *w = open();
    QVERIFY(w);
    search(w, 2026, 10);
    // Showing the window and processing events lets the layout apply its real sizes before any
    // width is measured.
    w->show();
    QCoreApplication::processEvents();
    const QFontMetrics cells(w->grid->font());
    // Every figure whole (the names may run past their narrow column, as the list sets it).
    for (int n = 1; n <= 8; ++n) {
        // Only the eight figure columns kumk1 to kumk8 are checked. modelColumnOf returns a
        // negative value for an unknown field, which the next check catches.
        const int column = w->grid->modelColumnOf(QStringLiteral("kumk%1").arg(n));
        QVERIFY(column >= 0);
        for (int r = 0; r < w->list->recordCount(); ++r) {
            const QString text = w->grid->model()->index(r, column).data().toString();
            // Each cell must fit its text plus four pixels of room.
            QVERIFY2(cells.horizontalAdvance(text) + 4 <= w->grid->columnWidth(column),
                     qPrintable(text));
        }
    }
    // Each total whole: as wide as its text, and none squeezed by a window too narrow.
    for (QLineEdit *total : {w->subkumk1, w->subkumk2, w->subkumk3, w->subkumk4, w->subkumk5,
                             w->subkumk6, w->subkumk7, w->edtAverage}) {
        // Each box, in its own font, must be strictly wider than its own text.
        QVERIFY2(total->fontMetrics().horizontalAdvance(total->text()) < total->width(),
                 qPrintable(total->text()));
        // A width equal to the minimum width means the layout did not squeeze the box.
        QCOMPARE(total->width(), total->minimumWidth());
    }
    // ... and side by side, none covering the next.
    QList<QWidget *> boxes{w->subkumk1, w->subkumk2, w->subkumk3, w->subkumk4, w->subkumk5,
                           w->subkumk6, w->subkumk7, w->edtAverage};
    // Each box starts at or after the previous box's right edge.
    for (int i = 1; i < boxes.size(); ++i)
        QVERIFY(boxes.at(i)->x() >= boxes.at(i - 1)->geometry().right());
    // The last box, the average, ends inside the total panel, and the panel must fit in the
    // window.
    QVERIFY(w->edtAverage->geometry().right() < w->pnlTotal->width());
    QVERIFY(w->pnlTotal->width() <= w->width());
    QVERIFY(w->lblNote->text().contains(QStringLiteral("숙박비(숙소기초정보의 청구기준:노임인것) 집계")));
    // Saves a screenshot only when the variable names a file; nothing checks it.
    if (!qEnvironmentVariableIsEmpty("QX_WINDOW_PNG"))
        w->grab().save(qEnvironmentVariable("QX_WINDOW_PNG"));
}

// Builds the application and runs every private slot. The moc include below supplies the class's
// meta-object code.
QTEST_MAIN(TestGmNmGian)
#include "tst_gmnmgian.moc"
