// The print panel and the print options behind it, against a real tenant server over a copy of
// the demo member: the options row of a report printed for the first time, the signing line
// chosen through the (scripted) lookup and remembered, the approvers read in their order, and
// the refusal of empty data.
#include "CommonProcs.h"
#include "DemoTenant.h"
#include "FindCode.h"
#include "PrintPanel.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "TfrmHlpOne.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using namespace qx;

namespace {

// Every prtopt query in these tests filters on this member, and every panel is connected with it.
const QString kMember = QStringLiteral("QVDEMO");

// A printing window: a top part the panel disables, the window's data and the panel.
struct PrintingWindow
{
    // cdsData starts with one posted record, so by default there is data to print; nothingToPrint
    // removes it in three ways. The preview handler only stores the header, so header stays empty
    // unless a print reaches preview.
    explicit PrintingWindow(data::Connection &connection, const QString &name = "frmPrintTest")
    {
        window.setObjectName(name);
        pnlTop = new QWidget(&window);
        cdsData = new data::RecordSet("cdsData", &window);
        cdsData->addField("code", data::FieldType::Text);
        cdsData->createDataSet();
        cdsData->append();
        cdsData->fieldByName("code").setAsString("1");
        cdsData->post();
        panel = new PrintPanel(&window);
        panel->setConnection(&connection, kMember);
        // pnlTop is the part the panel disables while it is open and enables again when it closes.
        panel->setWindowParts({pnlTop});
        panel->setDataSet(cdsData);
        // The lambda captures this, so a PrintingWindow must not be copied or moved once built.
        // The panel belongs to window and is destroyed with it.
        panel->setPreviewHandler([this](const PrintHeader &h) { header = h; });
    }

    QWidget window;
    QWidget *pnlTop;
    data::RecordSet *cdsData;
    PrintPanel *panel;
    std::optional<PrintHeader> header;
};

void type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Answers the signing-line lookup by typing the code and choosing the row found.
ScriptedPrompter::DialogAction chooseLine(const QString &code, QStringList *listed = nullptr)
{
    // Collects the offered sicode values first when listed is given. It then clears the search
    // box, so text preset by the lookup cannot prefix the code, types the code and presses select.
    // The dialog's result becomes the recorded answer.
    return [code, listed](QDialog &dialog) {
        auto &d = static_cast<TfrmHlpOne &>(dialog);
        if (listed) {
            for (int r = 0; r < d.cdstOne->recordCount(); ++r)
                *listed << d.cdstOne->record(r).value("sicode").toString();
        }
        d.edtSearch->clear();
        type(d.edtSearch, code);
        d.sbtnSelect->click();
        return dialog.result();
    };
}

} // namespace

class TestPrintPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void firstPrintCreatesTheOptions_data();
    void firstPrintCreatesTheOptions();
    void signLineChosenIsRemembered();
    void cancelledLookupKeepsTheLine();
    void sameWindowNameTwice();
    void approversInTheirOrder_data();
    void approversInTheirOrder();
    void nothingToPrint_data();
    void nothingToPrint();
    void cancelClosesThePanel();

private:
    // coalesce turns SQL null into "<null>", so an unset line and an empty one can be told apart.
    // The column name is spliced into the SQL; the report code is bound as $1.
    std::string option(const std::string &code, const std::string &column) const
    {
        return m_tenant->scalar(
            "select coalesce(" + column +
                "::text, '<null>') from prtopt "
                "where member_mid = 'QVDEMO' and pogubn = '61' and popcode = $1",
            {code});
    }
    // Returns how many option rows the report has, as text; the tests expect "0" or "1".
    std::string optionRows(const std::string &code) const
    {
        return m_tenant->scalar("select count(*) from prtopt where member_mid = 'QVDEMO' "
                                "and pogubn = '61' and popcode = $1",
                                {code});
    }

    std::unique_ptr<test::DemoTenant> m_tenant;
};

void TestPrintPanel::initTestCase()
{
    m_tenant = std::make_unique<test::DemoTenant>("printpanel");
    SetLookupEnvironment({&m_tenant->connection, false});
    // A signing line whose approvers were entered out of order, with a two-digit position.
    m_tenant->exec("insert into sign values ('QVDEMO', '00000009', '임원 결재', '0');"
                   "insert into signdetail values ('QVDEMO', '00000009', 10, '전무'),"
                   " ('QVDEMO', '00000009', 2, ' 과장 '), ('QVDEMO', '00000009', 1, '담당')");
}

void TestPrintPanel::firstPrintCreatesTheOptions_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("left");

    // Only the left margin default varies per row. The top and bottom margins are expected to be
    // 10 in every row.
    QTest::addRow("margins 10, 10, 10") << "33010"
                                        << "전도금출납장"
                                        << "10";
    // A quote in the title must be stored as given.
    QTest::addRow("a title with a quote") << "99001"
                                          << "O'Brien 현장 보고"
                                          << "10";
    QTest::addRow("a report of its own left margin") << "22010"
                                                     << "잔여예상투입"
                                                     << "0";
}

void TestPrintPanel::firstPrintCreatesTheOptions()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, left);
    const std::string c = code.toStdString();

    QCOMPARE(optionRows(c), std::string("0"));
    PrintingWindow w(m_tenant->connection);
    PrintOptionDefaults defaults;
    defaults.left = left;
    // The first open inserts the options row: the given title, margins of 10, 10 and the left
    // default, an empty popic, four zero flags and a null signing line.
    QVERIFY(w.panel->open(code, title, defaults));
    QCOMPARE(optionRows(c), std::string("1"));
    QCOMPARE(option(c, "potitle"), title.toStdString());
    // The three margins are joined as text. For the last row this gives "10" + "10" + "0" =
    // "10100".
    QCOMPARE(option(c, "potop") + option(c, "pobottom") + option(c, "poleft"),
             "1010" + left.toStdString());
    QCOMPARE(option(c, "popic"), std::string(""));
    QCOMPARE(option(c, "poisopos") + option(c, "popaperpos") + option(c, "poofficepos") +
                 option(c, "pochk"),
             std::string("0000"));
    QCOMPARE(option(c, "posign1"), std::string("<null>"));
    // While open, the panel is shown and the window's top part is disabled.
    QVERIFY(!w.panel->isHidden());
    QVERIFY(!w.pnlTop->isEnabled());
    QCOMPARE(w.panel->edtSign1->text(), QString());

    // The second time the row is there: read, not inserted again, not overwritten.
    m_tenant->exec("update prtopt set posign1 = '00000001' where popcode = '" + c + "'");
    w.panel->closePanel();
    QVERIFY(w.pnlTop->isEnabled());
    // This open passes a different title and no defaults, yet the stored title is left unchanged.
    QVERIFY(w.panel->open(code, "다른 제목"));
    QCOMPARE(optionRows(c), std::string("1"));
    QCOMPARE(option(c, "potitle"), title.toStdString());
    QCOMPARE(w.panel->edtSign1->text(), QString("00000001"));
}

void TestPrintPanel::signLineChosenIsRemembered()
{
    QStringList listed;
    {
        PrintingWindow w(m_tenant->connection);
        QVERIFY(w.panel->open("99002", "결재선 시험"));
        PromptScript prompts;
        // The scripted lookup picks 00000002 and records every code it was offered.
        prompts.expectDialog("frmHlpOne", chooseLine("00000002", &listed));
        w.panel->sbSign1->click();
        QCOMPARE(w.panel->edtSign1->text(), QString("00000002"));
        // The choice is written to prtopt at once, without waiting for a print.
        QCOMPARE(option("99002", "posign1"), std::string("00000002"));
    }
    // Only the lines in use are offered.
    listed.sort();
    // 00000009 comes from initTestCase; the others are already in the tenant.
    QCOMPARE(listed, (QStringList{"00000001", "00000002", "00000009", "99999999"}));

    // Another window printing the same report starts from the remembered line.
    PrintingWindow again(m_tenant->connection);
    QVERIFY(again.panel->open("99002", "결재선 시험"));
    QCOMPARE(again.panel->edtSign1->text(), QString("00000002"));
    // "clear" forgets it the same way.
    again.panel->sbSignClear->click();
    QCOMPARE(again.panel->edtSign1->text(), QString());
    // Clearing stores an empty string, not null, as the "<null>" convention of option shows.
    QCOMPARE(option("99002", "posign1"), std::string(""));
}

void TestPrintPanel::cancelledLookupKeepsTheLine()
{
    PrintingWindow w(m_tenant->connection);
    m_tenant->exec("insert into prtopt (member_mid, pogubn, popcode, potitle, posign1) values "
                   "('QVDEMO', '61', '99003', '취소 시험', '00000001')");
    QVERIFY(w.panel->open("99003", "취소 시험"));
    QString searched;
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
        auto &d = static_cast<TfrmHlpOne &>(dialog);
        searched = d.edtSearch->text(); // the lookup starts at the current line
        // Escape rejects the lookup.
        QTest::keyClick(&d, Qt::Key_Escape);
        return dialog.result();
    });
    w.panel->sbSign1->click();
    // Both the box and the stored line keep the earlier value after the rejection.
    QCOMPARE(searched, QString("00000001"));
    QCOMPARE(w.panel->edtSign1->text(), QString("00000001"));
    QCOMPARE(option("99003", "posign1"), std::string("00000001"));
}

// Two open windows of the same name: the line goes into the box of the panel that asked.
void TestPrintPanel::sameWindowNameTwice()
{
    PrintingWindow first(m_tenant->connection, "frmSame");
    PrintingWindow second(m_tenant->connection, "frmSame");
    QVERIFY(first.panel->open("99004", "같은 이름"));
    QVERIFY(second.panel->open("99004", "같은 이름"));
    PromptScript prompts;
    prompts.expectDialog("frmHlpOne", chooseLine("00000009"));
    second.panel->sbSign1->click();
    QCOMPARE(second.panel->edtSign1->text(), QString("00000009"));
    QCOMPARE(first.panel->edtSign1->text(), QString());
    // Both panels share the object name pnlPrint as well as the window name, yet only the panel
    // that asked receives the line.
    QCOMPARE(second.panel->objectName(), QString("pnlPrint"));
    QCOMPARE(option("99004", "posign1"), std::string("00000009"));
}

void TestPrintPanel::approversInTheirOrder_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("approvers");

    QTest::addRow("site line") << "00000001" << QStringList{"담당", "공무", "소장"};
    // The positions 1, 2 and 10 come back in numeric order, and the blanks around ' 과장 ' are
    // trimmed.
    QTest::addRow("entered out of order, trimmed")
        << "00000009" << QStringList{"담당", "과장", "전무"};
    // With no line chosen there are no approvers, and cdstSign1 is empty.
    QTest::addRow("no line chosen") << "" << QStringList{};
}

void TestPrintPanel::approversInTheirOrder()
{
    QFETCH(QString, line);
    QFETCH(QStringList, approvers);

    PrintingWindow w(m_tenant->connection);
    // Every data row reuses report 99005, so the old row is deleted first. The line is spliced
    // into the SQL, so an empty line is stored as ''.
    m_tenant->exec("delete from prtopt where popcode = '99005';"
                   "insert into prtopt (member_mid, pogubn, popcode, potitle, posign1) values "
                   "('QVDEMO', '61', '99005', '결재 순서', '" +
                   line.toStdString() + "')");
    QVERIFY(w.panel->open("99005", "결재 순서"));
    w.panel->setReportTitle("2026년 01월 결재 순서");
    // Printing builds the header, hands it to the preview handler and closes the panel.
    w.panel->BitBtn8->click();
    QVERIFY(w.header.has_value());
    QCOMPARE(w.header->approvers1, approvers);
    // In every row of this test the second approver list is 검토 then 승인, independent of the chosen
    // line.
    QCOMPARE(w.header->approvers2, (QStringList{"검토", "승인"}));
    QCOMPARE(w.header->title, QString("2026년 01월 결재 순서"));
    // The date is the session's today formatted through DateToYmd.
    QCOMPARE(w.header->today, DateToYmd(SessionToday()));
    QCOMPARE(w.panel->cdstSign1->recordCount(), int(approvers.size()));
    QCOMPARE(w.panel->cdstSign2->recordCount(), 2);
    QVERIFY(w.panel->isHidden());
    QVERIFY(w.pnlTop->isEnabled());
}

void TestPrintPanel::nothingToPrint_data()
{
    QTest::addColumn<QString>("data");

    QTest::addRow("empty") << "empty";
    QTest::addRow("closed") << "closed";
    QTest::addRow("none") << "none";
}

void TestPrintPanel::nothingToPrint()
{
    QFETCH(QString, data);

    PrintingWindow w(m_tenant->connection);
    // There are three ways to have nothing to print: the only record deleted, the data set closed,
    // or no data set at all.
    if (data == "empty")
        w.cdsData->deleteRecord();
    else if (data == "closed")
        w.cdsData->close();
    else
        w.panel->setDataSet(nullptr);
    // Open still succeeds without data; only printing refuses it.
    QVERIFY(w.panel->open("33010", "전도금출납장"));
    PromptScript prompts;
    // The refusal shows this message, stops before preview and still closes the panel.
    prompts.expectMessage("출력할 데이터가 없습니다.");
    w.panel->BitBtn8->click();
    QVERIFY(!w.header.has_value());
    QVERIFY(w.panel->isHidden());
    QVERIFY(w.pnlTop->isEnabled());
}

void TestPrintPanel::cancelClosesThePanel()
{
    PrintingWindow w(m_tenant->connection);
    QVERIFY(w.panel->open("33010", "전도금출납장"));
    QVERIFY(!w.pnlTop->isEnabled());
    // BitBtn12 cancels: the panel hides, the top part is enabled again, and nothing is previewed.
    w.panel->BitBtn12->click();
    QVERIFY(w.panel->isHidden());
    QVERIFY(w.pnlTop->isEnabled());
    QVERIFY(!w.header.has_value());
}

QTEST_MAIN(TestPrintPanel)
#include "test_printpanel.moc"
