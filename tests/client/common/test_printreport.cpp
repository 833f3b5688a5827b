// From the print panel to the printed page: the signing lines read through a real tenant server
// end up as approval boxes in the report's page header, written as a PDF and read back as text.
#include "DemoTenant.h"
#include "PrintPanel.h"
#include "PrintReport.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "ReportFormat.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qx;
using namespace qx::reports;

namespace {

const QString kCode = QStringLiteral("TST99");

// Builds the report layout for kCode: the title, the data source handed over in the arguments, one
// text column "name", a page header band 90 px tall (given in millimetres through pxToMm), and a
// detail band that prints "name" once per row. The header band gets no elements here.
ReportLayout expenseList(const ReportArguments &arguments)
{
    ReportLayout L;
    L.title = QStringLiteral("경비 목록");
    L.data = arguments.data;
    L.columnSets = {{QString(), {{QStringLiteral("name"), ColumnKind::Text}}}};
    Band header(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(90));
    Band detail(QStringLiteral("DetailBand1"), BandKind::Detail);
    detail.elements << field(QStringLiteral("name")).at(QStringLiteral("name"));
    L.bands << header << detail;
    return L;
}

// Runs the external pdftotext tool with -layout and "-" so the text goes to standard output,
// waiting at most 60 s. If the tool is missing or times out, the result is empty or partial, and
// the test's contains checks fail rather than crash.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestPrintReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void previewPrintsTheApprovers();
    void emptyWindowDataPrintsNothing();

private:
    std::unique_ptr<test::DemoTenant> m_tenant;
    QTemporaryDir m_dir;
};

void TestPrintReport::initTestCase()
{
    // One demo tenant serves every test in this class; the panels below connect to it as member
    // QVDEMO.
    m_tenant = std::make_unique<test::DemoTenant>("printreport");
    // The code must be registered, with its form class name and layout builder, before any panel
    // opens it.
    ReportRegistry::instance().add(kCode, QStringLiteral("TfrmTST99"), expenseList);
    // The print option row for member QVDEMO and code TST99. Its posign1 value is the signing-line
    // setting the panel reads from the server.
    m_tenant->exec("insert into prtopt (member_mid, pogubn, popcode, potitle, posign1) values "
                   "('QVDEMO', '61', 'TST99', '경비 목록', '00000001')");
}

void TestPrintReport::previewPrintsTheApprovers()
{
    QWidget window;
    window.setObjectName("frmPrintReportTest");
    auto *cdsData = new data::RecordSet("cdsData", &window);
    cdsData->addField("name", data::FieldType::Text);
    cdsData->createDataSet();
    for (const char *name : {"현장 경비 하나", "현장 경비 둘"}) {
        cdsData->append();
        cdsData->fieldByName("name").setAsString(QString::fromUtf8(name));
        cdsData->post();
    }
    auto *panel = new PrintPanel(&window);
    panel->setConnection(&m_tenant->connection, "QVDEMO");
    panel->setDataSet(cdsData);
    const QString path = m_dir.filePath("approvers.pdf");
    ShowReportOptions options;
    options.output = ReportOutput::Pdf;
    options.pdfPath = path;
    // The lambda copies every row of cdsData into a fresh MemoryDataSource each time it runs, so
    // the report prints the rows as they stand at print time.
    ConnectPrintPanel(
        *panel, kCode,
        [cdsData] {
            auto rows = std::make_shared<MemoryDataSource>(
                QList<MemoryDataSource::Field>{{QStringLiteral("name"), FieldType::Text}});
            for (int r = 0; r < cdsData->recordCount(); ++r)
                rows->addRow({cdsData->record(r).value("name")});
            ReportArguments arguments;
            arguments.data = rows;
            return arguments;
        },
        options);

    // open must succeed before the title can be changed; the changed title is what the PDF is
    // checked for.
    QVERIFY(panel->open(kCode, "경비 목록"));
    panel->setReportTitle("2026년 01월 경비 목록");
    // Clicking this button prints; the options send the output to the PDF at path.
    panel->BitBtn8->click();

    QVERIFY(QFile::exists(path));
    // Blanks come back from the embedded fonts as blanks or as unknown characters: compare the
    // letters and digits only.
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]"));
    // The same filter is applied to every expected string below, so blanks never decide a match.
    const QString text = pdfText(path).remove(other);
    for (const QString &expected :
         {QStringLiteral("2026년 01월 경비 목록"), QStringLiteral("현장 경비 하나"),
          QStringLiteral("담당"), QStringLiteral("공무"), QStringLiteral("소장"),
          QStringLiteral("검토"), QStringLiteral("승인")})
        QVERIFY2(text.contains(QString(expected).remove(other)),
                 qPrintable(expected + " missing in: " + text));
}

void TestPrintReport::emptyWindowDataPrintsNothing()
{
    QWidget window;
    window.setObjectName("frmPrintReportTest");
    auto *panel = new PrintPanel(&window);
    panel->setConnection(&m_tenant->connection, "QVDEMO");
    // The panel sees no data to print, whatever its data set holds.
    panel->setHasData([] { return false; });
    const QString path = m_dir.filePath("empty.pdf");
    ShowReportOptions options;
    options.output = ReportOutput::Pdf;
    options.pdfPath = path;
    // Stays false unless the argument builder runs, which shows that the report was never built.
    bool asked = false;
    ConnectPrintPanel(
        *panel, kCode,
        [&asked] {
            asked = true;
            return ReportArguments();
        },
        options);
    QVERIFY(panel->open(kCode, "경비 목록"));
    PromptScript prompts;
    // The panel has to show this notice; the script answers it so the click does not block.
    prompts.expectMessage("출력할 데이터가 없습니다.");
    panel->BitBtn8->click();
    QVERIFY(!asked);
    // No data means no PDF file is written at all.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestPrintReport)
#include "test_printreport.moc"
