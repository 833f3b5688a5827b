// The advance-fund cash book driven offscreen as a user would, against a real tenant server over
// a copy of the demo member: the main window logs in, the menu's rights and the month lock come
// from the server, and every table is checked in the database afterwards.
#include "AdvanceWindows.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "ExcelExport.h"
#include "FindCode.h"
#include "PageModel.h"
#include "PeriodSelector.h"
#include "PgConn.h"
#include "PgTestDb.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportEngine.h"
#include "ServerProcess.h"
#include "Session.h"
#include "SiteSelector.h"
#include "TfrmGmJunInOut.h"
#include "TfrmHlpOne.h"
#include "TfrmMain.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qx;
using namespace qx::app;
using namespace qx::test;
using qx::modules::TfrmGmJunInOut;
using data::RecordSet;

namespace {

// Member id given to the server's tenant map and to each login; the fixture SQL writes the same id
// as a literal.
const QString kMember = QStringLiteral("QVDEMO");
// A user not fixed to one site: closedMonth expects its site selector to be free and closed months
// to stay editable for it.
const QString kHeadOffice = QStringLiteral("PARKJS");
const QString kSiteUser = QStringLiteral("LEESH"); // bound to S25101
const QString kOwn = QStringLiteral("##########");
// A site of the demo whose lines the fixtures may replace.
const QString kSite = QStringLiteral("S25095");
// The cash book window's caption; the give-up question and the server's month-closed message are
// expected under it.
const QString kCaption = QStringLiteral("전도금 입력");

// Renders an amount through the same mask the window's totals use, so expected label texts can be
// built from sums read from the database, e.g. 1300000 becomes 1,300,000.
QString amount(qint64 value)
{
    return FormatMask(static_cast<long long>(value), u"###,###,###,##0");
}

// One fixture row for replaceLines: the stored date text (valid or deliberately malformed), the
// receipt and payment amounts, and the kind stored in dkgubun.
struct Line
{
    QString date;
    qint64 in = 0;
    qint64 out = 0;
    // "0", "1" and "2" are the kinds that new lines get under the Cash, PersonalCard and
    // CorporateCard filters.
    QString kind = QStringLiteral("0");
};

} // namespace

// Lets QList<Line> be used as a QTest data column in the data-driven tests.
Q_DECLARE_METATYPE(Line)

class TestGmJunInOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void balanceRow_data();
    void balanceRow();
    void firstLineOfAMonthGetsOneAndOtherMonthsAreRefused();
    void newLinesFollowTheKindFilter_data();
    void newLinesFollowTheKindFilter();
    void lineChecks_data();
    void lineChecks();
    void takenSequenceNumberShowsTheDuplicateMessage();
    void receiptImageAttachedShownAndDeletedWithItsLine_data();
    void receiptImageAttachedShownAndDeletedWithItsLine();
    void closedMonth_data();
    void closedMonth();
    void readOnlyRightBlocksLinesAndImages();
    void malformedDatesDeletedAfterTheQuestionWithTheirImages();
    void cashBookReportOfADemoMonth();
    void spreadsheetWrittenAfterTheStaleFilterCheck();
    void theKeyboardAloneTypesAndDeletesLines();
    void aWholeMonthTypedFromTheKeyboardAlone();
    void refusedChangeGivenUpWithEsc_data();
    void refusedChangeGivenUpWithEsc();
    void closingAsksToGiveUpARefusedLine();
    void storedNullsEditWithoutAFalseConflict_data();
    void storedNullsEditWithoutAFalseConflict();
    void newDateTakesTheReceiptAlong();
    void orderAndKindStayAsAppliedWhenTheLineIsRefused();
    void corporateCardTypedInCountsAsAReceipt();
    void monthClosedWhileOpenRefusesTheWrite();

private:
    TfrmGmJunInOut *open(const QString &user);
    void search(TfrmGmJunInOut *w, const QString &site, int year, int month);
    void replaceLines(const QString &site, const QList<Line> &lines);
    // Both helpers open their own connection straight to the test database, bypassing the tenant
    // server the window talks to.
    std::string scalar(const std::string &sql) { return db::PgConn(m_db->dsn()).scalar(sql); }
    void exec(const std::string &sql) { db::PgConn(m_db->dsn()).exec(sql); }
    // Appends a line and gives it the account through the lookup, then leaves the code column
    // the way the user does (which numbers the new line).
    void newLineWithAccount(TfrmGmJunInOut *w, const QString &account);

    // Holds the home folder and the settings file for the whole test case; must stay valid as long
    // as any main window exists.
    QTemporaryDir m_dir;
    // The database and server are created once in initTestCase and shared by every test, so each
    // test first sets up the lines it relies on.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<QSettings> m_settings;
    // Replaced by every open() and dropped in cleanup, so each test starts from a freshly
    // logged-in main window.
    std::unique_ptr<TfrmMain> m_main;
};

void TestGmJunInOut::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before any main window is built, so the program's home folder lies inside the temporary
    // folder.
    qputenv("QORVANEX_HOME", m_dir.filePath("home").toUtf8());
    // One copy of the demo template, shared by all tests in this case; tests that depend on exact
    // lines reset them with replaceLines.
    m_db = std::make_unique<TestDatabase>("qx_tmpl_demo_qvdemo", "advance");
    // Every test logs in afresh; the server's login throttle is not under test here.
    auto tenant = ServerProcess::tenant({{kMember.toStdString(), m_db->name()}});
    // The login burst is raised because open() logs in again for every test and every data row.
    tenant.settings["login_burst"] = "1000";
    m_server = std::make_unique<ServerProcess>(tenant);
    m_settings = std::make_unique<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    // Registers the advance windows, which open() needs before it can ask the main window for
    // TfrmGmJunInOut by class name.
    modules::registerAdvanceWindows(qx::WindowRegistry::instance());
}

// QTest runs this after each test function, including failed ones, so the month lock inserted by
// monthClosedWhileOpenRefusesTheWrite never outlives its test.
void TestGmJunInOut::cleanup()
{
    // A month a test closed while its window was open.
    exec("delete from sitemagam where scode = 'S25101' and menucode = 'GMJUNINOUT' and "
         "yyyymm = '202610'");
    // The main window goes before the session is cleared, so its child windows still see the
    // session while they close.
    m_main.reset();
    Session::current().clear();
}

// Builds a new main window, logs it in to the tenant server as `user`, fills the Session the way
// the login dialog does, applies the menu rights and opens the cash book. Returns nullptr when the
// login fails or when the opened form is not a TfrmGmJunInOut.
TfrmGmJunInOut *TestGmJunInOut::open(const QString &user)
{
    // Any earlier main window, with its open cash book, is destroyed before the new one is built.
    m_main.reset();
    TfrmMain::Environment env;
    env.settings = m_settings.get();
    env.folders = WorkFolders{m_dir.filePath("home")};
    m_main = std::make_unique<TfrmMain>(env);
    m_main->sckiTotal.setAddress(QString::fromStdString(m_server->address()));
    const data::LoginResult r =
        m_main->sckiTotal.login(kMember, QStringLiteral("demo1234"), user, QStringLiteral("pass1234"));
    if (!r.ok())
        return nullptr;
    Session &s = Session::current();
    s.clear();
    s.memberId = kMember;
    s.userId = user;
    s.userName = r.session.userName;
    s.siteCode = r.session.siteCode;
    s.siteName = r.session.siteName;
    s.businessUnitCode = r.session.businessUnitCode;
    // today is fixed rather than read with ServerToday, so whatever the window derives from it
    // does not depend on the real date.
    s.today = QStringLiteral("20261115");
    // As the login does: the lookups read through this main window's connection.
    SetLookupEnvironment({&m_main->sckiTotal, false});
    // Rights are read here, after the session is filled; readOnlyRightBlocksLinesAndImages removes
    // its right row right after open() and still expects the window to be read-only.
    m_main->pMenuChk();
    return qobject_cast<TfrmGmJunInOut *>(m_main->OpenChildForm(
        QStringLiteral("TfrmGmJunInOut"), QStringLiteral("frmGmJunInOut"), QStringLiteral("전도금 입력")));
}

// Chooses the site and month, then presses the search button as a user would. A fixed selector (a
// site user's) is left as it is, so for such users `site` is ignored.
void TestGmJunInOut::search(TfrmGmJunInOut *w, const QString &site, int year, int month)
{
    if (!w->site->isFixed())
        w->site->setSite(site, QString::fromStdString(scalar(
                                   "select sname from site where member_mid = 'QVDEMO' and scode = '" +
                                   site.toStdString() + "'")));
    w->period->setPeriod(year, month);
    w->btnExe->click();
}

// Deletes every line and receipt image of the site, in all months, then inserts `lines` in order,
// all with account 201 and proof 1.
void TestGmJunInOut::replaceLines(const QString &site, const QList<Line> &lines)
{
    exec("delete from gmdkumkphoto where dkpscode = '" + site.toStdString() + "'");
    exec("delete from gmdkumk where dkscode = '" + site.toStdString() + "'");
    // One counter across the whole list, regardless of date: lines in different months still get
    // 1, 2, 3 in list order.
    int seq = 0;
    for (const Line &l : lines)
        exec(QStringLiteral("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, "
                            "dkjukyo, dkinput, dkoutpt, dkgubun1, dkgubun) values ('QVDEMO', '%1', "
                            "'##########', '%2', %3, '201', 'fixture', %4, %5, '1', '%6')")
                 .arg(site, l.date)
                 .arg(++seq)
                 .arg(l.in)
                 .arg(l.out)
                 .arg(l.kind)
                 .toStdString());
}

// The account goes through the real lookup dialog, scripted below, rather than being written into
// the field.
void TestGmJunInOut::newLineWithAccount(TfrmGmJunInOut *w, const QString &account)
{
    w->appendLine();
    // The callers work on the new row, so appendLine must have left the record set inserting.
    QCOMPARE(w->cdstGmJunInOut->state(), RecordSet::State::Insert);
    PromptScript prompts;
    // When frmHlpOne opens, the script moves its list to the account, selects that row and accepts
    // the dialog.
    prompts.expectDialog("frmHlpOne", [account](QDialog &dialog) {
        auto &lookup = static_cast<TfrmHlpOne &>(dialog);
        lookup.cdstOne->locate(QStringLiteral("iacode"), account);
        lookup.selectRow();
        return int(QDialog::Accepted);
    });
    // chooseAccount reports whether the lookup gave an account.
    QVERIFY(w->chooseAccount());
    QAbstractItemModel *model = w->dgrdList->model();
    const int row = w->cdstGmJunInOut->currentRow();
    // Putting the cursor on the code column first and then on the description is what counts as
    // leaving the code column; callers check dkseq right after this.
    w->dgrdList->setCurrentIndex(
        model->index(row, w->dgrdList->modelColumnOf(QStringLiteral("dkiacode"))));
    w->dgrdList->setCurrentIndex(
        model->index(row, w->dgrdList->modelColumnOf(QStringLiteral("dkjukyo"))));
}

// ---- balance -----------------------------------------------------------------------------

void TestGmJunInOut::balanceRow_data()
{
    QTest::addColumn<QList<Line>>("lines");
    // The month searched in 2028; every row's lines start in January 2028.
    QTest::addColumn<int>("month"); // of 2028
    QTest::addColumn<QStringList>("balance"); // brought forward, receipts, payments, balance
    QTest::addColumn<QStringList>("totals");  // 수입, 당월출금, 잔액 (trimmed)
    QTest::addColumn<int>("rows");

    // January has +1,000,000 and -300,000, and March is searched: 700,000 is brought forward,
    // March has no lines, and its balance stays 700,000.
    QTest::addRow("lines only in earlier months")
        << QList<Line>{{"20280105", 1000000, 0}, {"20280120", 0, 300000}} << 3
        << QStringList{"700,000", "0", "0", "700,000"} << QStringList{"0", "0", "0"} << 0;
    // A corporate-card payment of 50,000 in February counts both as a receipt and as a payment in
    // the labels, so 1,000,000 + 50,000 - 50,000 leaves the balance at 1,000,000. The totals row
    // shows receipts 0 and margin 0.
    QTest::addRow("a corporate-card payment leaves the balance")
        << QList<Line>{{"20280105", 1000000, 0}, {"20280210", 0, 50000, "2"}} << 2
        << QStringList{"1,000,000", "50,000", "50,000", "1,000,000"}
        << QStringList{"0", "50,000", "0"} << 1;
    // February: 1,000,000 brought forward, +500,000, and payments of 120,000 (personal card) and
    // 80,000 (cash), so the balance is 1,000,000 + 500,000 - 200,000 = 1,300,000. The totals
    // margin is 200,000 paid less 500,000 received, giving -300,000.
    QTest::addRow("receipts and payments")
        << QList<Line>{{"20280105", 1000000, 0},
                       {"20280201", 500000, 0},
                       {"20280203", 0, 120000, "1"},
                       {"20280227", 0, 80000}}
        << 2 << QStringList{"1,000,000", "500,000", "200,000", "1,300,000"}
        << QStringList{"500,000", "200,000", "-300,000"} << 3;
}

void TestGmJunInOut::balanceRow()
{
    QFETCH(QList<Line>, lines);
    QFETCH(int, month);
    QFETCH(QStringList, balance);
    QFETCH(QStringList, totals);
    QFETCH(int, rows);
    // The fixture lines are written before the window opens, so its first search reads them from
    // the database.
    replaceLines(kSite, lines);
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, month);

    QCOMPARE(QStringList({w->lblPreKumk->text(), w->lblMInkk->text(), w->lblMoutkk->text(),
                          w->lblJkumk->text()}),
             balance);
    QCOMPARE(w->dgrdList->model()->rowCount(), rows);
    QCOMPARE(QStringList({w->edtTotalIn->text().trimmed(), w->edtTotalOut->text().trimmed(),
                          w->edtTotalMargin->text().trimmed()}),
             totals);
    // The margin field is padded to a width of 19 characters, which the trimmed comparison above
    // hides.
    QCOMPARE(w->edtTotalMargin->text().size(), 19);
    // The corporate-card line carries its payment as a receipt for the print's balance.
    for (int i = 0; i < w->cdstGmJunInOut->recordCount(); ++i) {
        const data::Record r = w->cdstGmJunInOut->record(i);
        const bool card = r.value("dkgubun").toString() == u"2";
        QCOMPARE(r.fieldByName("dkinput2").asDecimal(),
                 card ? r.fieldByName("dkoutpt").asDecimal() : Decimal());
    }
}

// ---- lines -------------------------------------------------------------------------------

void TestGmJunInOut::firstLineOfAMonthGetsOneAndOtherMonthsAreRefused()
{
    // Only a January line exists, so February starts empty.
    replaceLines(kSite, {{"20280105", 1000000, 0}});
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    QCOMPARE(w->cdstGmJunInOut->recordCount(), 0);

    newLineWithAccount(w, QStringLiteral("201"));
    RecordSet *rs = w->cdstGmJunInOut;
    // The first line of an empty February 2028 gets the month's last day, 29 (2028 is a leap
    // year), and number 1.
    QCOMPARE(rs->fieldByName("dkdate").asString(), QStringLiteral("20280229"));
    QCOMPARE(rs->fieldByName("dkseq").asInteger(), 1);
    rs->fieldByName("dkjukyo").setAsString(QStringLiteral("현장 간식대"));
    rs->fieldByName("dkoutpt").setAsString(QStringLiteral("30000"));
    // postPending sends the pending line to the server and returns whether it was stored.
    QVERIFY(w->dgrdList->postPending());
    QCOMPARE(scalar("select dkseq || ' ' || dkiacode || ' ' || dkoutpt from gmdkumk where dkscode = "
                    "'S25095' and dkdate like '202802%'"),
             std::string("1 201 30000"));
    // The month's payment label updates after the post, without a new search.
    QCOMPARE(w->lblMoutkk->text(), QStringLiteral("30,000"));

    // Another month's date on the next line is refused, and the line stays as typed.
    newLineWithAccount(w, QStringLiteral("201"));
    // The next new line takes the number after the stored one.
    QCOMPARE(rs->fieldByName("dkseq").asInteger(), 2);
    rs->fieldByName("dkdate").setAsString(QStringLiteral("20280301"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDateOtherMonth);
        // The date check refuses the line before anything is sent; the query below shows that
        // March received nothing.
        QVERIFY(!w->dgrdList->postPending());
    }
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    QCOMPARE(rs->fieldByName("dkdate").asString(), QStringLiteral("20280301"));
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25095' and dkdate like '202803%'"),
             std::string("0"));
    w->deleteLine(); // a line the server never saw goes without a question
    // Only the stored February line is left.
    QCOMPARE(rs->recordCount(), 1);
}

void TestGmJunInOut::newLinesFollowTheKindFilter_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("kind");
    // AllKinds and Cash both give new lines kind 0.
    QTest::addRow("전체") << int(TfrmGmJunInOut::AllKinds) << "0";
    QTest::addRow("현금") << int(TfrmGmJunInOut::Cash) << "0";
    QTest::addRow("개인카드") << int(TfrmGmJunInOut::PersonalCard) << "1";
    QTest::addRow("법인카드") << int(TfrmGmJunInOut::CorporateCard) << "2";
    QTest::addRow("카드(전체) makes personal-card lines") << int(TfrmGmJunInOut::AnyCard) << "1";
}

void TestGmJunInOut::newLinesFollowTheKindFilter()
{
    QFETCH(int, filter);
    QFETCH(QString, kind);
    // One February line of each kind, with payments 0, 1,000 and 2,000, so the shown payment total
    // differs with every filter.
    replaceLines(kSite, {{"20280201", 500000, 0, "0"},
                         {"20280202", 0, 1000, "1"},
                         {"20280203", 0, 2000, "2"}});
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    w->setKindFilter(TfrmGmJunInOut::KindFilter(filter));
    const int shown = w->cdstGmJunInOut->recordCount();
    // The totals follow the filter too.
    qint64 out = 0;
    // Sums only the rows the filter lets through; under PersonalCard that is just the 1,000 line,
    // so the field must read 1,000.
    for (int i = 0; i < shown; ++i)
        out += w->cdstGmJunInOut->record(i).fieldByName("dkoutpt").asInteger();
    QCOMPARE(w->edtTotalOut->text(), amount(out));

    newLineWithAccount(w, QStringLiteral("201"));
    QCOMPARE(w->cdstGmJunInOut->fieldByName("dkgubun").asString(), kind);
    w->cdstGmJunInOut->fieldByName("dkoutpt").setAsString(QStringLiteral("700"));
    QVERIFY(w->dgrdList->postPending());
    // The new line matches the filter it was made under, so it stays visible and the count grows
    // by one.
    QCOMPARE(w->cdstGmJunInOut->recordCount(), shown + 1);
    // The payment 700 appears on no fixture line, so it picks out the new row.
    QCOMPARE(scalar("select dkgubun from gmdkumk where dkscode = 'S25095' and dkoutpt = 700"),
             kind.toStdString());
}

void TestGmJunInOut::lineChecks_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("proof");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");

    // An empty caption is passed where the row does not pin the caption down.
    const QString any;
    QTest::addRow("date blank") << "" << "201" << "1" << "0" << TfrmGmJunInOut::kDateBlank << any;
    // Seven characters, one short of a date.
    QTest::addRow("date too short") << "2028021" << "201" << "1" << "0"
                                    << TfrmGmJunInOut::kDateInvalid << any;
    // February 2028 has 29 days, so the 30th is refused as invalid, not as another month.
    QTest::addRow("no 30th of February") << "20280230" << "201" << "1" << "0"
                                         << TfrmGmJunInOut::kDateInvalid << any;
    // A valid January date while February is searched.
    QTest::addRow("other month") << "20280131" << "201" << "1" << "0"
                                 << TfrmGmJunInOut::kDateOtherMonth << any;
    QTest::addRow("account blank") << "20280210" << "" << "1" << "0"
                                   << TfrmGmJunInOut::kCodeBlank << any;
    QTest::addRow("proof 4") << "20280210" << "201" << "4" << "0"
                             << TfrmGmJunInOut::kProofInvalid << TfrmGmJunInOut::kInputError;
    // The proof here is a single space, and the message expected is still the kind's.
    QTest::addRow("kind 3") << "20280210" << "201" << " " << "3" << TfrmGmJunInOut::kKindInvalid
                            << TfrmGmJunInOut::kInputError;
    QTest::addRow("kind blank") << "20280210" << "201" << "2" << "" << TfrmGmJunInOut::kKindInvalid
                                << TfrmGmJunInOut::kInputError;
}

void TestGmJunInOut::lineChecks()
{
    QFETCH(QString, date);
    QFETCH(QString, code);
    QFETCH(QString, proof);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    // No lines at all, so the count below must stay 0.
    replaceLines(kSite, {});
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    // appendLine without the lookup; every checked field is then written directly.
    w->appendLine();
    RecordSet *rs = w->cdstGmJunInOut;
    rs->fieldByName("dkdate").setAsString(date);
    rs->fieldByName("dkiacode").setAsString(code);
    rs->fieldByName("dkgubun1").setAsString(proof);
    rs->fieldByName("dkgubun").setAsString(kind);
    {
        PromptScript prompts;
        prompts.expectMessage(message, Prompter::Ok, caption);
        QVERIFY(!w->dgrdList->postPending());
    }
    // The refused line stays in insert state with what was typed.
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    // The refusal happens before anything reaches the database.
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25095'"), std::string("0"));
}

void TestGmJunInOut::takenSequenceNumberShowsTheDuplicateMessage()
{
    replaceLines(kSite, {{"20280201", 500000, 0}});
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    newLineWithAccount(w, QStringLiteral("201"));
    RecordSet *rs = w->cdstGmJunInOut;
    QCOMPARE(rs->fieldByName("dkseq").asInteger(), 2);
    // Someone else takes the same number meanwhile.
    exec("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, dkoutpt, "
         "dkgubun) values ('QVDEMO', 'S25095', '##########', '20280229', 2, '101', 9, '0')");
    rs->fieldByName("dkoutpt").setAsString(QStringLiteral("4000"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDuplicate);
        QVERIFY(!w->dgrdList->postPending());
    }
    // The typed line is kept for another try, and the other line is untouched.
    QVERIFY(rs->state() != RecordSet::State::Browse);
    QCOMPARE(rs->fieldByName("dkoutpt").asInteger(), 4000);
    QCOMPARE(scalar("select dkoutpt from gmdkumk where dkscode = 'S25095' and dkseq = 2"),
             std::string("9"));
}

// ---- receipt images ----------------------------------------------------------------------

void TestGmJunInOut::receiptImageAttachedShownAndDeletedWithItsLine_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("flag");
    // Only the JPEG row expects dkpmflag to be M; the others store none, shown as empty by the
    // coalesce.
    QTest::addRow("JPEG") << "JPG" << "jpg" << "M";
    QTest::addRow("PNG") << "PNG" << "png" << "";
    QTest::addRow("bitmap") << "BMP" << "bmp" << "";
}

void TestGmJunInOut::receiptImageAttachedShownAndDeletedWithItsLine()
{
    QFETCH(QString, format);
    QFETCH(QString, suffix);
    QFETCH(QString, flag);
    replaceLines(kSite, {{"20280201", 500000, 0}, {"20280202", 0, 3000}});
    // A solid 64x48 image saved in the row's format, so the size of the shown photo can be
    // checked.
    const QString file = m_dir.filePath("receipt." + suffix);
    QImage scan(64, 48, QImage::Format_RGB32);
    scan.fill(Qt::darkGreen);
    QVERIFY(scan.save(file, qPrintable(format)));

    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    // The receipt goes on the payment line, number 2.
    QVERIFY(w->cdstGmJunInOut->locate(QStringLiteral("dkseq"), 2));
    {
        PromptScript prompts;
        // The attach action opens a file dialog, answered with this file, and then reports that
        // the receipt was saved.
        prompts.expectOpenFile(file);
        prompts.expectMessage(TfrmGmJunInOut::kPhotoSaved);
        w->actAttach->trigger();
    }
    QVERIFY(w->isPhotoPaneOpen());
    // The show action's text changes while the receipt pane is open.
    QCOMPARE(w->actShowPhoto->text(), QStringLiteral("영수증닫기"));
    QCOMPARE(w->photo().size(), QSize(64, 48));
    QCOMPARE(scalar("select dkpseq || '/' || coalesce(dkpmflag, '') from gmdkumkphoto where "
                    "dkpscode = 'S25095'"),
             ("2/" + flag).toStdString());
    // Enlarged on a double click, closed by a click.
    QTest::mouseDClick(w->imgPhoto, Qt::LeftButton);
    QVERIFY(!w->pnlZoom->isHidden());
    QTest::mouseClick(w->pnlZoom, Qt::LeftButton);
    QVERIFY(w->pnlZoom->isHidden());

    // Moving to the other line shows nothing; back again shows the receipt.
    w->cdstGmJunInOut->locate(QStringLiteral("dkseq"), 1);
    QVERIFY(w->photo().isNull());
    w->cdstGmJunInOut->locate(QStringLiteral("dkseq"), 2);
    QVERIFY(!w->photo().isNull());
    {
        PromptScript prompts;
        // A second attach on a line that already has a receipt gives this message instead.
        prompts.expectMessage(TfrmGmJunInOut::kPhotoExists);
        w->actAttach->trigger();
    }

    // The line goes only after the question, and its receipt with it.
    {
        PromptScript prompts;
        // Answering No keeps both the line and its receipt.
        prompts.expectMessage(TfrmGmJunInOut::kDeleteQuestion, Prompter::No);
        w->deleteLine();
    }
    QCOMPARE(scalar("select count(*) from gmdkumkphoto where dkpscode = 'S25095'"), std::string("1"));
    QCOMPARE(w->cdstGmJunInOut->recordCount(), 2);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDeleteQuestion, Prompter::Yes);
        w->deleteLine();
    }
    // Yes removes the line and its receipt together.
    QCOMPARE(scalar("select count(*) from gmdkumkphoto where dkpscode = 'S25095'"), std::string("0"));
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25095'"), std::string("1"));
    QCOMPARE(w->cdstGmJunInOut->recordCount(), 1);
    // With the 3,000 payment gone, only the receipt remains, so the month's payment label reads 0.
    QCOMPARE(w->lblMoutkk->text(), QStringLiteral("0"));
}

// ---- lock and right ----------------------------------------------------------------------

void TestGmJunInOut::closedMonth_data()
{
    QTest::addColumn<QString>("user");
    // The rows expect March 2026 of S25101 to be closed in the demo data and November to be open,
    // with lines in both.
    QTest::addColumn<int>("month"); // of 2026, site S25101
    QTest::addColumn<bool>("editable");
    QTest::addRow("site user, closed month") << kSiteUser << 3 << false;
    QTest::addRow("site user, open month") << kSiteUser << 11 << true;
    // The head-office user may edit even a closed month.
    QTest::addRow("head office, closed month") << kHeadOffice << 3 << true;
}

void TestGmJunInOut::closedMonth()
{
    QFETCH(QString, user);
    QFETCH(int, month);
    QFETCH(bool, editable);
    TfrmGmJunInOut *w = open(user);
    QVERIFY(w);
    // Only the site user's selector comes fixed.
    QCOMPARE(w->site->isFixed(), user == kSiteUser);
    search(w, QStringLiteral("S25101"), 2026, month);
    QVERIFY(w->cdstGmJunInOut->recordCount() > 0);
    QCOMPARE(w->isEditable(), editable);
    QCOMPARE(w->dgrdList->isReadOnly(), !editable);
    // The window says why nothing can be typed.
    QVERIFY(w->lblMonthClosed);
    QCOMPARE(!w->lblMonthClosed->isHidden(), !editable);
    if (!editable)
        QCOMPARE(w->lblMonthClosed->text(),
                 QStringLiteral("2026년 %1월은 마감되어 입력, 수정, 삭제할 수 없습니다.")
                     .arg(month, 2, 10, QLatin1Char('0')));
    QCOMPARE(w->actAttach->isEnabled(), editable);
    const int before = w->cdstGmJunInOut->recordCount();
    // When the month is not editable, appendLine adds nothing and leaves the record set browsing.
    w->appendLine();
    QCOMPARE(w->cdstGmJunInOut->state() == RecordSet::State::Insert, editable);
    QCOMPARE(w->cdstGmJunInOut->recordCount(), before + (editable ? 1 : 0));
    if (!editable) {
        // Nothing is asked and nothing goes.
        PromptScript prompts;
        // The PromptScript expects nothing, so a delete question here would fail the test.
        w->deleteLine();
        QCOMPARE(w->cdstGmJunInOut->recordCount(), before);
    }
}

void TestGmJunInOut::readOnlyRightBlocksLinesAndImages()
{
    replaceLines(kSite, {{"20280201", 500000, 0}});
    // The head-office user's right for this menu is replaced by one with limit 1, which this test
    // expects to mean read-only.
    exec("delete from menulimit where puser_puid = 'PARKJS' and lower(mncode) = 'gmjuninout'");
    exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, mncode, "
         "mnlimit) values ('QVDEMO', '61', 'PARKJS', 'GmJunInOut', '1')");
    TfrmGmJunInOut *w = open(kHeadOffice);
    // Removed as soon as the window is open; the window keeps the right it read while opening.
    exec("delete from menulimit where puser_puid = 'PARKJS' and mncode = 'GmJunInOut'");
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    // Read-only does not limit looking: the site can still be chosen.
    QVERIFY(w->site->isEnabled()); // looking is allowed: a head-office reader picks any site
    search(w, kSite, 2028, 2);
    QCOMPARE(w->cdstGmJunInOut->recordCount(), 1);
    QVERIFY(w->dgrdList->isReadOnly());
    QVERIFY(!w->actAttach->isEnabled());
    QVERIFY(!w->actDeletePhoto->isEnabled());
    // Showing receipts stays allowed.
    QVERIFY(w->actShowPhoto->isEnabled());
    PromptScript prompts; // nothing may be asked
    // Each edit entry point is called directly, not through its disabled action, and each must do
    // nothing and ask nothing.
    w->appendLine();
    w->deleteLine();
    w->attachPhoto();
    w->deletePhoto();
    QCOMPARE(w->cdstGmJunInOut->state(), RecordSet::State::Browse);
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25095'"), std::string("1"));
}

void TestGmJunInOut::malformedDatesDeletedAfterTheQuestionWithTheirImages()
{
    // Two lines dated "202802 5" and one in month 13; with 20280201 that makes four stored lines,
    // three of them with bad dates.
    replaceLines(kSite, {{"20280201", 500000, 0}, {"202802 5", 0, 700}, {"202802 5", 0, 800},
                         {"20281301", 0, 900}});
    // A receipt for the second line, whose date is malformed.
    exec("insert into gmdkumkphoto (dkpmid, dkpscode, dkpsucode, dkpdate, dkpseq, dkpphoto) "
         "values ('QVDEMO', 'S25095', '##########', '202802 5', 2, '\\x00')");
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    // The error panel opens and the main grid is disabled while it is open.
    w->btnDateError->click();
    QVERIFY(!w->pnlError->isHidden());
    QVERIFY(!w->dgrdList->isEnabled());
    QCOMPARE(w->cdstGmJunInOuterror->recordCount(), 3);
    QVERIFY(w->cdstGmJunInOuterror->locate(QStringLiteral("dkdate"), QStringLiteral("202802 5")));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDeleteQuestion, Prompter::No);
        // No keeps all four lines.
        w->actErrorDelete->trigger();
    }
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25095'"), std::string("4"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDeleteQuestion, Prompter::Yes);
        // One Yes removes both lines dated "202802 5" and their receipt; only 20281301 is left in
        // the error list.
        w->actErrorDelete->trigger();
    }
    QCOMPARE(w->cdstGmJunInOuterror->recordCount(), 1);
    QCOMPARE(scalar("select string_agg(dkdate, ',' order by dkdate) from gmdkumk where dkscode = "
                    "'S25095'"),
             std::string("20280201,20281301"));
    QCOMPARE(scalar("select count(*) from gmdkumkphoto where dkpscode = 'S25095'"), std::string("0"));
    // Closing the panel gives the main grid back.
    w->btnErrorClose->click();
    QVERIFY(w->pnlError->isHidden());
    QVERIFY(w->dgrdList->isEnabled());
}

// ---- output ------------------------------------------------------------------------------

void TestGmJunInOut::cashBookReportOfADemoMonth()
{
    // A demo month of the site user's own site, used as it is.
    TfrmGmJunInOut *w = open(kSiteUser);
    QVERIFY(w);
    search(w, QStringLiteral("S25101"), 2026, 10);
    // Restricts the database sums to the same dksucode as the window's lines.
    const std::string where = "from gmdkumk where dkscode = 'S25101' and dksucode = '##########' ";
    const int lines = std::stoi(scalar("select count(*) " + where + "and dkdate like '202610%'"));
    const qint64 in = std::stoll(scalar("select sum(dkinput) " + where + "and dkdate like '202610%'"));
    const qint64 out = std::stoll(scalar("select sum(dkoutpt) " + where + "and dkdate like '202610%'"));
    const qint64 card = std::stoll(scalar("select coalesce(sum(dkoutpt), 0) " + where +
                                          "and dkdate like '202610%' and dkgubun = '2'"));
    // Balance before October as the window computes it: receipts less payments, with
    // corporate-card payments added back, so a 50,000 card payment nets to 0.
    const qint64 before = std::stoll(scalar(
        "select sum(coalesce(dkinput, 0) - coalesce(dkoutpt, 0) + "
        "case when dkgubun = '2' then coalesce(dkoutpt, 0) else 0 end) " +
        where + "and dkdate < '20261001'"));
    QVERIFY(lines > 0);

    // The report is built from the same arguments the window would hand it, with today fixed as in
    // open().
    const reports::ReportLayout layout =
        reports::TfrmGMQ31010::create(w->reportContext().arguments());
    const reports::PageModel model = reports::layoutReport(
        layout, {reports::TfrmGMQ31010::title(2026, 10), {}, {}, QStringLiteral("20261115")});
    QStringList dates, balances, group, summary;
    for (const reports::Page &page : model.pages) {
        for (const reports::PageItem *item : page.findAll(QStringLiteral("DKDATE")))
            dates << item->text();
        for (const reports::PageItem *item : page.findAll(QStringLiteral("qrlBalance")))
            balances << item->text();
        // The group band is taken from the first page that has one; the summary is taken from the
        // last page that has it.
        if (group.isEmpty())
            group = page.textsOf(QStringLiteral("QRGroup1"));
        if (!page.textsOf(QStringLiteral("SummaryBand1")).isEmpty())
            summary = page.textsOf(QStringLiteral("SummaryBand1"));
    }
    QCOMPARE(dates.size(), lines);
    QVERIFY(dates.first().startsWith(QStringLiteral("2026/10/")));
    // Item 3 of the group band is the amount brought forward.
    QCOMPARE(group.value(3), amount(before));
    QCOMPARE(w->lblPreKumk->text(), amount(before));
    QVERIFY(card > 0);
    // On paper 이월 + 입금 - 출금 is the last balance: the card payments are receipts there too.
    QCOMPARE(summary.value(1), amount(in + card));
    QCOMPARE(summary.value(2), amount(out));
    // The last printed balance is the brought-forward amount plus receipts and card payments, less
    // all payments.
    QCOMPARE(balances.last(), amount(before + in + card - out));
    QCOMPARE(balances.last(), w->lblJkumk->text());
    QCOMPARE(model.pages.first().find(QStringLiteral("qrlSite"))->text(),
             "[S25101] " + w->site->siteName());

    // Only the corporate-card lines: their sums, and no balance (they are not the fund).
    w->setKindFilter(TfrmGmJunInOut::CorporateCard);
    const reports::PageModel cards = reports::layoutReport(
        reports::TfrmGMQ31010::create(w->reportContext().arguments()),
        {reports::TfrmGMQ31010::title(2026, 10), {}, {}, QStringLiteral("20261115")});
    QStringList cardBalances, cardGroup, cardSummary;
    for (const reports::Page &page : cards.pages) {
        for (const reports::PageItem *item : page.findAll(QStringLiteral("qrlBalance")))
            cardBalances << item->text();
        if (cardGroup.isEmpty())
            cardGroup = page.textsOf(QStringLiteral("QRGroup1"));
        if (!page.textsOf(QStringLiteral("SummaryBand1")).isEmpty())
            cardSummary = page.textsOf(QStringLiteral("SummaryBand1"));
    }
    QVERIFY(!cardBalances.isEmpty());
    // Every balance on the card report is blank.
    for (const QString &balance : std::as_const(cardBalances))
        QCOMPARE(balance, QString());
    QCOMPARE(cardGroup.value(3), QString());
    // On the card report, receipts and payments both equal the card total.
    QCOMPARE(cardSummary.value(1), amount(card));
    QCOMPARE(cardSummary.value(2), amount(card));
}

void TestGmJunInOut::spreadsheetWrittenAfterTheStaleFilterCheck()
{
    TfrmGmJunInOut *w = open(kSiteUser);
    QVERIFY(w);
    search(w, QStringLiteral("S25101"), 2026, 9);
    // Only the period changes; the window still holds September's lines.
    w->period->setPeriod(2026, 10); // not searched yet
    // The file name joins the site name, the month and a fixed suffix; it goes to the report
    // folder as .xlsx.
    const QString base = w->site->siteName() + QStringLiteral("_2026년 10월_전도금출납관리");
    const QString file = ReportFolderPath() + u'/' + base + QStringLiteral(".xlsx");
    QCOMPARE(w->excelBaseName(), base);
    {
        // In order: the notice that a search comes first, the save question answered Yes with the
        // native path, and the completion notice.
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral(" 조회 작업 후 엑셀저장 합니다. "));
        prompts.expectMessage(base + QStringLiteral("를 EXCEL 로 저장하시겠습니까?\r\r") +
                                  QDir::toNativeSeparators(file) + QStringLiteral(" 로 저장됩니다."),
                              Prompter::Yes);
        prompts.expectMessage(QStringLiteral(" 저장작업이 완료되었습니다. "));
        w->btnExcel->click();
    }
    // Pressing export ran the search for October before writing.
    QCOMPARE(w->searchedMonth(), QStringLiteral("202610"));
    const qx::test::Sheet sheet = qx::test::readXlsx(file);
    QVERIFY(!sheet.cells.isEmpty());
    QStringList titles;
    // The header row spans A to L.
    for (QChar c = u'A'; c <= u'L'; c = QChar(c.unicode() + 1))
        titles << sheet.text(QString(c) + u'1');
    QCOMPARE(titles, QStringList({"날짜", "적요", "코드", "전도금계정", "수입금액", "지출금액",
                                  "지출자", "상호", "영수증", "구분", "카드번호", "비고"}));
    const int lines = w->cdstGmJunInOut->recordCount();
    // One data row per line below the header: rows 2 to lines + 1, and nothing after them.
    QVERIFY(sheet.cells.contains("A" + QString::number(lines + 1)));
    QVERIFY(!sheet.cells.contains("A" + QString::number(lines + 2)));
    const data::Record first = w->cdstGmJunInOut->record(0);
    // Column A holds the date text as stored; F holds the payment as a number.
    QCOMPARE(sheet.text("A2"), first.value("dkdate").toString());
    QCOMPARE(qint64(sheet.number("F2")), first.fieldByName("dkoutpt").asInteger());
}

// ---- keyboard ----------------------------------------------------------------------------

void TestGmJunInOut::theKeyboardAloneTypesAndDeletesLines()
{
    replaceLines(kSite, {{"20280201", 500000, 0}, {"20280203", 0, 7000}});
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    // Keys and focus need a visible window, so the main window is shown and exposure is awaited.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    search(w, kSite, 2028, 2);
    RecordSet *rs = w->cdstGmJunInOut;
    QCOMPARE(rs->recordCount(), 2);
    RecordSetGrid *grid = w->dgrdList;
    QAbstractItemModel *model = grid->model();
    // Model index of the cell for `field` in `row`, looked up by field name, so column order does
    // not matter.
    auto cell = [&](int row, const char *field) {
        return model->index(row, grid->modelColumnOf(QString::fromLatin1(field)));
    };
    // The cell editor open now (closed ones linger hidden until they are deleted).
    auto editor = [&]() -> QLineEdit * {
        for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
            if (open->isVisible())
                return open;
        return nullptr;
    };
    grid->setFocus();
    QVERIFY(rs->locate(QStringLiteral("dkseq"), 2));
    const int row = rs->currentRow();

    // Enter goes on to the next cell with its editor open: a payment typed straight in.
    grid->setCurrentIndex(cell(row, "ianame"));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex(), cell(row, "dkinput"));
    QVERIFY(grid->isEditingCell());
    QVERIFY(editor());
    QTest::keyClick(editor(), Qt::Key_Return); // the receipt stays as it is
    QCOMPARE(grid->currentIndex(), cell(row, "dkoutpt"));
    QVERIFY(editor());
    // Selecting everything first makes the typed digits replace the old value.
    editor()->selectAll();
    QTest::keyClicks(editor(), "9100");
    QTest::keyClick(editor(), Qt::Key_Return);
    // Entering the value only changes the record; it is not posted yet.
    QCOMPARE(rs->state(), RecordSet::State::Edit);
    QCOMPARE(rs->fieldByName("dkoutpt").asInteger(), 9100);
    // Esc leaves the cell editor, a second Esc gives the stored row back.
    QTest::keyClick(editor(), Qt::Key_Escape);
    QVERIFY(!grid->isEditingCell());
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(rs->state(), RecordSet::State::Browse);
    QCOMPARE(rs->fieldByName("dkoutpt").asInteger(), 7000);

    // Enter on the last cell of the last row starts a new line, its first cell being edited.
    rs->last();
    grid->setCurrentIndex(cell(rs->currentRow(), "dkrem"));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    QCOMPARE(rs->recordCount(), 3);
    QCOMPARE(grid->currentIndex(), cell(rs->currentRow(), "dkdate"));
    QVERIFY(grid->isEditingCell());
    // Esc and Esc: the new line goes again.
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(rs->recordCount(), 2);
    QCOMPARE(rs->state(), RecordSet::State::Browse);

    // Insert adds a line as well.
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    QCOMPARE(rs->recordCount(), 3);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(rs->recordCount(), 2);

    // Ctrl+Delete from an open cell editor asks, and the answer decides.
    QVERIFY(rs->locate(QStringLiteral("dkseq"), 1));
    grid->setCurrentIndex(cell(rs->currentRow(), "dkdate"));
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(grid->isEditingCell());
    QCOMPARE(rs->fieldByName("dkseq").asInteger(), 1);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDeleteQuestion, Prompter::No);
        // Ctrl+Delete typed in the open editor reaches the window's delete; No closes the editor
        // and keeps both lines.
        QTest::keyClick(editor(), Qt::Key_Delete, Qt::ControlModifier);
    }
    QVERIFY(!grid->isEditingCell());
    QCOMPARE(scalar("select count(*) from gmdkumk where dkscode = 'S25095'"), std::string("2"));
    grid->setCurrentIndex(cell(rs->currentRow(), "dkdate"));
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(grid->isEditingCell());
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDeleteQuestion, Prompter::Yes);
        QTest::keyClick(editor(), Qt::Key_Delete, Qt::ControlModifier);
    }
    // Only number 2 is left; the remaining line is not renumbered.
    QCOMPARE(scalar("select string_agg(dkseq::text, ',') from gmdkumk where dkscode = 'S25095'"),
             std::string("2"));
    QCOMPARE(rs->recordCount(), 1);
}

// A site office's whole month, typed at the keyboard as its clerk types it: the demo's December
// of S25101 is taken away and typed in again line by line, every value by key strokes (the
// account through its lookup, the two kinds from their pick lists), and what the server keeps
// must be the demo's lines again, numbered as they were.
void TestGmJunInOut::aWholeMonthTypedFromTheKeyboardAlone()
{
    // The casts and coalesces make amounts and NULLs compare as plain text; trim drops blanks
    // around the proof.
    const char *kFields = "dkdate, dkjukyo, dkiacode, dkinput::bigint, dkoutpt::bigint, "
                          "coalesce(dkuser,''), coalesce(dksang,''), coalesce(trim(dkgubun1),''), "
                          "dkgubun, coalesce(dkcard,''), coalesce(dkrem,'')";
    const std::string kMonth = " from gmdkumk where dkmid = 'QVDEMO' and dkscode = 'S25101' "
                               "and dkdate like '202612%' ";
    // Each line of December as one string of its fields joined by '|', ordered by date and number,
    // read straight from the database.
    auto monthLines = [&] {
        QStringList lines;
        db::PgConn conn(m_db->dsn());
        db::PgResult r =
            conn.query(std::string("select ") + kFields + kMonth + " order by dkdate, dkseq");
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            QStringList values;
            for (int f = 0; f < PQnfields(r.get()); ++f)
                values << QString::fromUtf8(PQgetvalue(r.get(), i, f));
            lines << values.join(u'|');
        }
        return lines;
    };
    const QStringList typed = monthLines();
    // The demo's December must have at least 30 lines for the month to be worth typing.
    QVERIFY2(typed.size() >= 30, "the demo has a month of lines to type");
    // Receipts of the month are removed with the lines, so none is left without its line.
    exec("delete from gmdkumkphoto where dkpscode = 'S25101' and dkpdate like '202612%'");
    exec("delete" + kMonth);

    TfrmGmJunInOut *w = open(kSiteUser);
    QVERIFY(w);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    search(w, QStringLiteral("S25101"), 2026, 12);
    RecordSet *rs = w->cdstGmJunInOut;
    QVERIFY(rs->isActive());
    QCOMPARE(rs->recordCount(), 0);
    RecordSetGrid *grid = w->dgrdList;
    // The open editor is a visible direct child of the viewport: a line edit for typed cells, a
    // combo box for pick lists.
    auto editor = [&]() -> QWidget * {
        for (QWidget *open : grid->viewport()->findChildren<QWidget *>(
                 QString(), Qt::FindDirectChildrenOnly))
            if (open->isVisible() && (qobject_cast<QLineEdit *>(open) || qobject_cast<QComboBox *>(open)))
                return open;
        return nullptr;
    };
    // The current column's field name in lower case, compared with the names passed to `type`.
    auto field = [&] { return grid->columnAt(grid->currentIndex().column()).fieldName.toLower(); };
    // Key strokes go where the keyboard's focus is, as a person's do: on a cell without an editor
    // the first key opens it. (Korean letters are sent as the text of a key.)
    auto strike = [&](QChar c, QWidget *target = nullptr) {
        if (!target)
            target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        // ASCII characters go as key clicks; any other character is sent as a key event that
        // carries only its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(target, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    // Types into the current cell and goes on with Enter; a pick list takes the code's key.
    auto type = [&](const char *name, const QString &text) -> bool {
        // Returns false when the grid is not on the expected cell, so the QVERIFY2 around it fails
        // with the line being typed.
        if (field() != QLatin1String(name)) {
            qWarning() << "expected the cell" << name << "but it is" << field();
            return false;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor())) {
            // Selecting all, then Delete for an empty value, clears whatever the cell held before.
            line->selectAll();
            if (text.isEmpty())
                QTest::keyClick(line, Qt::Key_Delete);
        }
        for (QChar c : text)
            strike(c);
        // Typing may already have closed the editor (a pick list takes the key), so Enter then
        // goes to the grid.
        QWidget *target = editor() ? editor() : grid;
        QTest::keyClick(target, Qt::Key_Return);
        return true;
    };

    grid->setFocus();
    // Insert starts the first line, with its date cell up for editing.
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    for (int i = 0; i < typed.size(); ++i) {
        const QStringList v = typed.at(i).split(u'|');
        // The fields come in kFields order: 0 date, 1 description, 2 account, 3 receipt, 4
        // payment, 5 to 10 the remaining columns.
        QVERIFY2(type("dkdate", v[0]), qPrintable(typed.at(i)));
        // Enter from the description passes the code and the account's name, which only the
        // lookup fills: it opens by itself for a new line, and takes the code typed into it.
        bool looked = false;
        {
            PromptScript prompts;
            // The script types the account code into the lookup's search box and presses Enter;
            // the dialog's result after that Enter is returned.
            prompts.expectDialog("frmHlpOne", [&](QDialog &dialog) {
                auto &lookup = static_cast<TfrmHlpOne &>(dialog);
                looked = true;
                for (QChar c : v[2])
                    strike(c, lookup.edtSearch);
                QTest::keyClick(lookup.edtSearch, Qt::Key_Return);
                return dialog.result();
            });
            QVERIFY2(type("dkjukyo", v[1]), qPrintable(typed.at(i)));
            // The lookup may open only after `type` returns, so this waits for it.
            QTRY_VERIFY(looked);
        }
        QCOMPARE(rs->fieldByName("dkiacode").asString(), v[2]);
        // An amount of 0 is typed as an empty cell; the final comparison still expects 0 to be
        // stored.
        QVERIFY2(type("dkinput", v[3] == u"0" ? QString() : v[3]), qPrintable(typed.at(i)));
        QVERIFY2(type("dkoutpt", v[4] == u"0" ? QString() : v[4]), qPrintable(typed.at(i)));
        QVERIFY2(type("dkuser", v[5]), qPrintable(typed.at(i)));
        QVERIFY2(type("dksang", v[6]), qPrintable(typed.at(i)));
        // A new line has no proof until one is picked.
        QVERIFY2(type("dkgubun1", v[7]), qPrintable(typed.at(i)));
        QVERIFY2(type("dkgubun", v[8]), qPrintable(typed.at(i)));
        QVERIFY2(type("dkcard", v[9]), qPrintable(typed.at(i)));
        // Enter on the last cell saves the line and starts the next one.
        QVERIFY2(type("dkrem", v[10]), qPrintable(typed.at(i)));
        // Enter on dkrem saved the line and began the next, so the count is always one ahead of
        // the lines typed.
        QCOMPARE(rs->state(), RecordSet::State::Insert);
        QCOMPARE(rs->recordCount(), i + 2);
    }
    // The line after the last goes again with Esc, Esc.
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(rs->state(), RecordSet::State::Browse);
    QCOMPARE(rs->recordCount(), typed.size());

    QCOMPARE(monthLines(), typed);
    // The numbers must be 1 to n with no gaps, exactly like generate_series(1, n).
    QCOMPARE(scalar("select string_agg(dkseq::text, ',' order by dkseq)" + kMonth),
             scalar("select string_agg(g::text, ',') from generate_series(1, " +
                    std::to_string(typed.size()) + ") g"));
}

// ---- a refused line never holds the window -------------------------------------------------

void TestGmJunInOut::refusedChangeGivenUpWithEsc_data()
{
    QTest::addColumn<bool>("newLine");
    QTest::addRow("a saved line moved onto a taken number") << false;
    QTest::addRow("a new line whose number was taken meanwhile") << true;
}

// The server refuses the line for good (the number is someone else's): every post and search
// sends it again and is refused again, until Esc gives the change up.
void TestGmJunInOut::refusedChangeGivenUpWithEsc()
{
    QFETCH(bool, newLine);
    replaceLines(kSite, {{"20280201", 500000, 0}, {"20280202", 0, 3000}});
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    search(w, kSite, 2028, 2);
    RecordSet *rs = w->cdstGmJunInOut;
    // A new line takes number 3 dated 20280229; a changed line is number 2 moved to 20280210.
    if (newLine) {
        newLineWithAccount(w, QStringLiteral("201"));
        QCOMPARE(rs->fieldByName("dkseq").asInteger(), 3);
        rs->fieldByName("dkoutpt").setAsString(QStringLiteral("4000"));
    } else {
        QVERIFY(rs->locate(QStringLiteral("dkseq"), 2));
        rs->edit();
        rs->fieldByName("dkdate").setAsString(QStringLiteral("20280210"));
    }
    // Someone else takes the key meanwhile.
    exec(QStringLiteral("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, "
                        "dkoutpt, dkgubun) values ('QVDEMO', 'S25095', '##########', '%1', %2, "
                        "'101', 9, '0')")
             .arg(newLine ? "20280229" : "20280210")
             .arg(newLine ? 3 : 2)
             .toStdString());
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDuplicate);
        QVERIFY(!w->dgrdList->postPending());
    }
    {
        // The search sends it first, and is refused with it.
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDuplicate);
        w->btnExe->click();
    }
    QVERIFY(rs->state() != RecordSet::State::Browse);
    // The refusal is kept on the row, which is still being edited.
    QVERIFY(rs->rowError().failed);

    w->dgrdList->setFocus();
    // Esc gives the change up without a question.
    QTest::keyClick(w->dgrdList, Qt::Key_Escape);
    QCOMPARE(rs->state(), RecordSet::State::Browse);
    // No change is left waiting to be sent.
    QCOMPARE(rs->changeCount(), 0);
    QCOMPARE(rs->recordCount(), 2); // a refused new line goes, a changed one is as stored
    QVERIFY(rs->locate(QStringLiteral("dkseq"), 2));
    QCOMPARE(rs->fieldByName("dkdate").asString(), QStringLiteral("20280202"));

    // Search, output and closing work again, asking nothing.
    PromptScript prompts;
    w->btnExe->click();
    QCOMPARE(rs->recordCount(), 3); // with the other user's line
    // With nothing pending, posting succeeds at once.
    QVERIFY(w->postPending());
    QCOMPARE(scalar("select string_agg(dkdate || '/' || dkseq || '/' || dkoutpt, ',' order by "
                    "dkdate, dkseq) from gmdkumk where dkscode = 'S25095'"),
             std::string(newLine ? "20280201/1/0,20280202/2/3000,20280229/3/9"
                                 : "20280201/1/0,20280202/2/3000,20280210/2/9"));
    QPointer<QWidget> window(w);
    w->btnClose->click();
    // The closed window is deleted later, so deferred deletes are run before the QPointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

void TestGmJunInOut::closingAsksToGiveUpARefusedLine()
{
    replaceLines(kSite, {{"20280201", 500000, 0}, {"20280202", 0, 3000}});
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    RecordSet *rs = w->cdstGmJunInOut;
    QVERIFY(rs->locate(QStringLiteral("dkseq"), 2));
    rs->edit();
    // The line moves onto a key that is taken just below, and its amount changes too.
    rs->fieldByName("dkdate").setAsString(QStringLiteral("20280210"));
    rs->fieldByName("dkoutpt").setAsString(QStringLiteral("3500"));
    exec("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, dkoutpt, "
         "dkgubun) values ('QVDEMO', 'S25095', '##########', '20280210', 2, '101', 9, '0')");
    QPointer<QWidget> window(w);
    {
        // Sent once more on the way out, refused, and the user keeps the window.
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDuplicate);
        // The give-up question comes under the window's caption; No keeps the window and the typed
        // change.
        prompts.expectMessage(modules::ChangeSetWriter::kGiveUpText, Prompter::No,
                              kCaption);
        w->btnClose->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.isNull());
    // Refusing to give up kept the typed amount.
    QCOMPARE(rs->fieldByName("dkoutpt").asInteger(), 3500);
    {
        // Yes: the stored line comes back and the window closes.
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDuplicate);
        // Yes gives the change up and lets the window close.
        prompts.expectMessage(modules::ChangeSetWriter::kGiveUpText, Prompter::Yes,
                              kCaption);
        w->btnClose->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    // The stored line is unchanged, and the other user's row stands.
    QCOMPARE(scalar("select string_agg(dkdate || '/' || dkseq || '/' || dkoutpt, ',' order by "
                    "dkdate, dkseq) from gmdkumk where dkscode = 'S25095'"),
             std::string("20280201/1/0,20280202/2/3000,20280210/2/9"));
}

// ---- stored NULLs --------------------------------------------------------------------------

void TestGmJunInOut::storedNullsEditWithoutAFalseConflict_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored"); // the field as the database has it afterwards
    // Two text fields and two amounts, each set on a line where all four are NULL.
    QTest::addRow("적요") << "dkjukyo" << "현장 간식대" << "현장 간식대";
    QTest::addRow("상호") << "dksang" << "한빛상회" << "한빛상회";
    QTest::addRow("수입금액") << "dkinput" << "12000" << "12000";
    QTest::addRow("지출금액") << "dkoutpt" << "3400" << "3400";
}

// Old lines may hold NULL in their text and amount columns. The change is sent with the value
// each changed field was read with, so the read must not make '' or 0 of NULL.
void TestGmJunInOut::storedNullsEditWithoutAFalseConflict()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    replaceLines(kSite, {});
    // The four checked columns are left out of the insert, so the stored line holds NULL in them.
    exec("insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, dkgubun) "
         "values ('QVDEMO', 'S25095', '##########', '20280205', 1, '201', '0')");
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    RecordSet *rs = w->cdstGmJunInOut;
    QCOMPARE(rs->recordCount(), 1);
    for (const char *name : {"dkjukyo", "dksang", "dkinput", "dkoutpt"})
        QVERIFY2(rs->fieldByName(QString::fromLatin1(name)).isNull(), name);
    rs->edit();
    rs->fieldByName(field).setAsString(value);
    {
        PromptScript prompts; // no conflict, no question
        // The post must go through with no conflict message.
        QVERIFY(w->dgrdList->postPending());
    }
    // No change is left waiting after the post.
    QCOMPARE(rs->changeCount(), 0);
    QCOMPARE(scalar("select " + field.toStdString() + "::text from gmdkumk where dkscode = 'S25095'"),
             stored.toStdString());
    // The texts not typed in stay NULL.
    for (const char *name : {"dkjukyo", "dksang"}) {
        if (field != QLatin1String(name))
            QCOMPARE(scalar(std::string("select ") + name +
                            " is null from gmdkumk where dkscode = 'S25095'"),
                     std::string("t"));
    }
}

// ---- the receipt follows its line ----------------------------------------------------------

void TestGmJunInOut::newDateTakesTheReceiptAlong()
{
    replaceLines(kSite, {{"20280201", 500000, 0}, {"20280202", 0, 3000}});
    exec("insert into gmdkumkphoto (dkpmid, dkpscode, dkpsucode, dkpdate, dkpseq, dkpphoto) "
         "values ('QVDEMO', 'S25095', '##########', '20280202', 2, '\\x0102')");
    const std::string receipts = "select string_agg(dkpdate || '/' || dkpseq, ',' order by dkpdate) "
                                 "from gmdkumkphoto where dkpscode = 'S25095'";
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    RecordSet *rs = w->cdstGmJunInOut;
    QVERIFY(rs->locate(QStringLiteral("dkseq"), 2));
    rs->edit();
    rs->fieldByName("dkdate").setAsString(QStringLiteral("20280215"));
    {
        PromptScript prompts;
        QVERIFY(w->dgrdList->postPending());
    }
    // The receipt moved to the new date with its line.
    QCOMPARE(scalar(receipts), std::string("20280215/2"));
    QCOMPARE(scalar("select dkdate from gmdkumk where dkscode = 'S25095' and dkseq = 2"),
             std::string("20280215"));

    // A receipt that cannot move refuses the line's change with it: both stay where they are.
    exec("insert into gmdkumkphoto (dkpmid, dkpscode, dkpsucode, dkpdate, dkpseq, dkpphoto) "
         "values ('QVDEMO', 'S25095', '##########', '20280220', 2, '\\x03')");
    QVERIFY(rs->locate(QStringLiteral("dkseq"), 2));
    rs->edit();
    rs->fieldByName("dkdate").setAsString(QStringLiteral("20280220"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kDuplicate);
        QVERIFY(!w->dgrdList->postPending());
    }
    QCOMPARE(scalar("select dkdate from gmdkumk where dkscode = 'S25095' and dkseq = 2"),
             std::string("20280215"));
    // Neither receipt moved.
    QCOMPARE(scalar(receipts), std::string("20280215/2,20280220/2"));
    // The receipt that stayed at 20280215 still holds its own bytes.
    QCOMPARE(scalar("select encode(dkpphoto, 'hex') from gmdkumkphoto where dkpscode = 'S25095' "
                    "and dkpdate = '20280215'"),
             std::string("0102"));
}

// ---- order and kind ------------------------------------------------------------------------

void TestGmJunInOut::orderAndKindStayAsAppliedWhenTheLineIsRefused()
{
    // Dates run opposite to the numbers, so ordering by date differs from the order the lines were
    // entered in.
    replaceLines(kSite, {{"20280203", 500000, 0, "0"},
                         {"20280202", 0, 1000, "1"},
                         {"20280201", 0, 2000, "2"}});
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    search(w, kSite, 2028, 2);
    RecordSet *rs = w->cdstGmJunInOut;
    // The order in effect after the search, before any change.
    const QString inputOrder = rs->indexFieldNames();
    // A new line without its account: its check refuses it.
    w->appendLine();
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    {
        PromptScript prompts; // the check's message, and nothing else
        prompts.expectMessage(TfrmGmJunInOut::kCodeBlank);
        // Clicking Cash while the new line has no account runs the line's check first; it refuses,
        // and the filter stays on all kinds.
        QTest::mouseClick(w->rbCash, Qt::LeftButton);
    }
    QVERIFY(w->rbAll->isChecked());
    QCOMPARE(w->kindFilter(), TfrmGmJunInOut::AllKinds);
    QVERIFY(!rs->isFiltered());
    QCOMPARE(rs->state(), RecordSet::State::Insert);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmGmJunInOut::kCodeBlank);
        // Choosing another order is refused the same way, and the combo goes back to index 0.
        w->cbOrder->setCurrentIndex(2);
    }
    QCOMPARE(w->cbOrder->currentIndex(), 0);
    QCOMPARE(w->order(), 0);
    QCOMPARE(rs->indexFieldNames(), inputOrder);
    QCOMPARE(rs->state(), RecordSet::State::Insert);

    // Without the line both apply.
    w->dgrdList->setFocus();
    // Esc drops the unfinished line, after which filter and order are free to change.
    QTest::keyClick(w->dgrdList, Qt::Key_Escape);
    QCOMPARE(rs->recordCount(), 3);
    PromptScript prompts;
    QTest::mouseClick(w->rbCash, Qt::LeftButton);
    QVERIFY(w->rbCash->isChecked());
    // Only the cash line, kind 0, is shown.
    QCOMPARE(rs->recordCount(), 1);
    QTest::mouseClick(w->rbAll, Qt::LeftButton);
    w->cbOrder->setCurrentIndex(1);
    QCOMPARE(w->order(), 1);
    // Order index 1 sorts by dkdate, so the first row is 20280201, the line entered last.
    QCOMPARE(rs->indexFieldNames(), QStringLiteral("dkdate"));
    rs->first();
    QCOMPARE(rs->fieldByName("dkdate").asString(), QStringLiteral("20280201"));
}

// ---- money and lock rules, a second time by another way ---------------------------------------

// The corporate card as a receipt, on lines typed in the window (not a fixture): the month's
// balance and the next month's brought-forward leave the card payment out of the cash.
void TestGmJunInOut::corporateCardTypedInCountsAsAReceipt()
{
    replaceLines(kSite, {});
    TfrmGmJunInOut *w = open(kHeadOffice);
    QVERIFY(w);
    search(w, kSite, 2028, 2);
    RecordSet *rs = w->cdstGmJunInOut;
    struct Typed
    {
        const char *in, *out, *kind;
    };
    // +100,000 cash receipt, 30,000 corporate-card payment, 20,000 cash payment and 5,000
    // personal-card payment.
    for (const Typed &t : {Typed{"100000", "0", "0"}, Typed{"0", "30000", "2"},
                           Typed{"0", "20000", "0"}, Typed{"0", "5000", "1"}}) {
        newLineWithAccount(w, QStringLiteral("201"));
        rs->fieldByName("dkinput").setAsString(QString::fromLatin1(t.in));
        rs->fieldByName("dkoutpt").setAsString(QString::fromLatin1(t.out));
        rs->fieldByName("dkgubun").setAsString(QString::fromLatin1(t.kind));
        PromptScript prompts;
        QVERIFY(w->dgrdList->postPending());
    }
    // Receipts 100,000 + 30,000 card = 130,000; payments 30,000 + 20,000 + 5,000 = 55,000; balance
    // 130,000 - 55,000 = 75,000.
    QCOMPARE(QStringList({w->lblPreKumk->text(), w->lblMInkk->text(), w->lblMoutkk->text(),
                          w->lblJkumk->text()}),
             QStringList({"0", "130,000", "55,000", "75,000"}));
    // Read from the database, not from what the window holds.
    search(w, kSite, 2028, 3);
    // March has no lines, so 75,000 is brought forward and is also its balance.
    QCOMPARE(w->lblPreKumk->text(), QStringLiteral("75,000"));
    QCOMPARE(w->lblJkumk->text(), QStringLiteral("75,000"));
}

// The month closed by head office while a site user has it open: the window still looks
// editable, and the server refuses the write in Korean and keeps the line as stored.
void TestGmJunInOut::monthClosedWhileOpenRefusesTheWrite()
{
    TfrmGmJunInOut *w = open(kSiteUser);
    QVERIFY(w);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    search(w, QStringLiteral("S25101"), 2026, 10);
    // The month is still open when the window searches it.
    QVERIFY(w->isEditable());
    RecordSet *rs = w->cdstGmJunInOut;
    QVERIFY(rs->recordCount() > 0);
    rs->first();
    const QString date = rs->fieldByName("dkdate").asString();
    const qint64 seq = rs->fieldByName("dkseq").asInteger();
    // The first line's stored description, with NULL shown as <null> so that NULL and empty text
    // differ.
    const std::string stored = "select coalesce(dkjukyo, '<null>') from gmdkumk where dkscode = "
                               "'S25101' and dksucode = '##########' and dkdate = '" +
                               date.toStdString() + "' and dkseq = " + std::to_string(seq);
    const std::string before = scalar(stored);
    // Closes October 2026 for the site directly in the database, behind the open window.
    exec("insert into sitemagam (member_mid, scode, menucode, yyyymm, flag) values ('QVDEMO', "
         "'S25101', 'GMJUNINOUT', '202610', '1')");
    rs->edit();
    rs->fieldByName("dkjukyo").setAsString(QStringLiteral("마감 뒤에 고친 적요"));
    {
        PromptScript prompts;
        // The message text is left open here and checked afterwards through messageTexts.
        prompts.expectMessage({}, Prompter::Ok, kCaption);
        QVERIFY(!w->dgrdList->postPending());
        const QString said = prompts.messageTexts().value(0);
        QVERIFY2(said.contains(QStringLiteral("2026년 10월")) &&
                     said.contains(QStringLiteral("마감되어")),
                 qPrintable(said));
    }
    // The refused write left the stored line as it was.
    QCOMPARE(scalar(stored), before);
    w->dgrdList->setFocus();
    QTest::keyClick(w->dgrdList, Qt::Key_Escape);
    QCOMPARE(rs->state(), RecordSet::State::Browse);
    QCOMPARE(rs->changeCount(), 0);
    // After Esc the record shows the stored description again; NULL is mapped to the same marker
    // for the comparison.
    QCOMPARE(rs->fieldByName("dkjukyo").isNull() ? QStringLiteral("<null>")
                                                 : rs->fieldByName("dkjukyo").asString(),
             QString::fromStdString(before));
}

// Creates the application object the widget tests need and runs every private slot as a test.
QTEST_MAIN(TestGmJunInOut)
#include "test_gmjuninout.moc"
