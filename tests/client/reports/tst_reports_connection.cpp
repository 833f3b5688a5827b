/*
 * Checks that a registered report layout reads its own data through the connection passed in its
 * arguments. siteSheet builds a layout whose prepare hook queries the site row with bound
 * parameters and adds a note source read from a command taken from the parameters. initTestCase
 * registers it under code TEST61 against a demo tenant. Each data row runs ShowReport to a PDF
 * and, when the site exists, lays the same layout out again to compare the page model and the
 * PDF's first-page text with the name read straight from the database.
 */
#include "ConnectionReportData.h"
#include "DemoTenant.h"
#include "PromptScript.h"
#include "ReportEngine.h"
#include "ReportTestSupport.h"
#include "ShowReport.h"
#include "Sql.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;
using namespace qx::reports;
using namespace qx::reports::test;

namespace {

// The site input comparison's header line: the layout reads the site's row itself, from the
// code the window passes, through the window's connection.
ReportLayout siteSheet(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = QStringLiteral("TEST61");
    L.title = QStringLiteral("현장별 투입금액 대비표");
    L.bind(arguments);
    L.columnSets = {{QString(),
                     {{QStringLiteral("site"), ColumnKind::Name},
                      {QStringLiteral("equip"), ColumnKind::Text}}}};
    Band line(QStringLiteral("DetailBand1"), BandKind::Detail);
    // The note4 element looks up the siteNote source by matching the current row's scode with the
    // source's scode.
    line.elements << field(QStringLiteral("sname")).at(QStringLiteral("site"))
                  << field(QStringLiteral("note4"))
                         .named(QStringLiteral("note4"))
                         .at(QStringLiteral("equip"))
                         .from(QStringLiteral("siteNote"), {QStringLiteral("scode")},
                               {QStringLiteral("scode")});
    L.bands << line;
    // The hook returns false when the site query gives no source or no row, which the not-found
    // case relies on; otherwise the site row becomes the main data. The note source is added
    // whatever its read returns, so a failing note command still lets the site print, with its
    // note column empty.
    L.hooks.prepare = [](ReportPreparation &p) {
        const DataSourcePtr site =
            p.read(QStringLiteral("dstpGmBuDemFind1"),
                   data::Sql("select scode, sname from site where member_mid = :mid and "
                             "scode = :site")
                       .bind(QStringLiteral("mid"), p.param(QStringLiteral("member")))
                       .bind(QStringLiteral("site"), p.param(QStringLiteral("site.code"))));
        if (!site || site->rowCount() == 0)
            return false;
        p.setData(site);
        p.addSource(QStringLiteral("siteNote"),
                    p.read(QStringLiteral("dstpGmBuDemFind1"),
                           data::Sql(p.param(QStringLiteral("noteCommand")).toString())
                               .bind(QStringLiteral("mid"), p.param(QStringLiteral("member")))));
        return true;
    };
    return L;
}

} // namespace

class TestReportConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layoutReadsTheSiteItself_data();
    void layoutReadsTheSiteItself();

private:
    std::unique_ptr<qx::test::DemoTenant> m_tenant;
};

void TestReportConnection::initTestCase()
{
    // One tenant serves every row of the data table and is owned by the test object.
    m_tenant = std::make_unique<qx::test::DemoTenant>("reportconnection");
    // Registering maps the code TEST61 to siteSheet, so ShowReport can build the layout from the
    // code alone.
    ReportRegistry::instance().add(QStringLiteral("TEST61"), QStringLiteral("TfrmTEST61"),
                                   &siteSheet);
}

void TestReportConnection::layoutReadsTheSiteItself_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("noteCommand");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("equipment");
    const QString notes =
        QStringLiteral("select scode, note4 from sitenote where member_mid = :mid");
    QTest::addRow("site with its note")
        << "S25101" << notes << true << "타워크레인 1대, 호이스트 2대";
    // A quote in a value is a character of the value, not of the command: no such site.
    QTest::addRow("quote in the code") << "S25101' or '1' = '1" << notes << false << QString();
    // The notes cannot be read: the site prints, its note column stays empty.
    QTest::addRow("note read fails")
        << "S25102"
        << "select nothing from nowhere where :mid = ''" << true << QString();
}

void TestReportConnection::layoutReadsTheSiteItself()
{
    QFETCH(QString, site);
    QFETCH(QString, noteCommand);
    QFETCH(bool, found);
    QFETCH(QString, equipment);
    ReportArguments a;
    a.access = std::make_shared<ConnectionReportData>(m_tenant->connection);
    a.params.insert(QStringLiteral("member"), qx::test::DemoTenant::member);
    a.params.insert(QStringLiteral("site.code"), site);
    a.params.insert(QStringLiteral("noteCommand"), noteCommand);
    // The code is passed as a positional parameter, so the quoted code matches no site, and
    // coalesce turns a missing site into an empty string.
    const QString expectedName = QString::fromStdString(m_tenant->scalar(
        "select coalesce(max(sname), '') from site where member_mid = 'QVDEMO' and scode = $1",
        {site.toStdString()}));

    QTemporaryDir dir;
    ShowReportOptions options;
    options.output = ReportOutput::Pdf;
    options.pdfPath = dir.filePath(QStringLiteral("site.pdf"));
    qx::PromptScript prompts;
    // The prompt is scripted before ShowReport runs, because a site that is not found must end in
    // the no-data message instead of a written PDF.
    if (!found)
        prompts.expectMessage(noReportDataText, qx::Prompter::Ok, noReportDataCaption);
    QCOMPARE(ShowReport(QStringLiteral("TEST61"), a, ReportHeaderInfo(), options),
             found ? ShowReportResult::Written : ShowReportResult::NoData);
    if (!found)
        return;

    // ShowReport returns only a result code, so the layout is rebuilt from the same arguments to
    // inspect its page model.
    const ReportLayout L = siteSheet(a);
    const PageModel model = layoutReport(L);
    // An empty expected name would mean the demo tenant lacks the site, and the comparisons below
    // would prove nothing.
    QVERIFY(!expectedName.isEmpty());
    QCOMPARE(textsNamed(model, QStringLiteral("sname")), QStringList{expectedName});
    QCOMPARE(textsNamed(model, QStringLiteral("note4")), QStringList{equipment});
    // Whitespace and \x01 characters are stripped from the PDF text, and spaces from the name, so
    // pdftotext's layout spacing cannot break the match.
    const QString text =
        pdfPageText(options.pdfPath, 1).remove(QRegularExpression(QStringLiteral("[\\s\\x{1}]")));
    QVERIFY2(text.contains(QString(expectedName).remove(u' ')), qPrintable(text));
}

QTEST_MAIN(TestReportConnection)
#include "tst_reports_connection.moc"
