// The lodging master driven offscreen against a real tenant server over a copy of the demo
// member, with its attachments on a real FTP server this test starts on loopback (refused
// logins, uploads cut off halfway and hostile stored names included), and the postal-code
// search against a page served on loopback.
#include "AttachmentStore.h"
#include "CommonProcs.h"
#include "FindCode.h"
#include "LodgingWindows.h"
#include "PgConn.h"
#include "PgTestDb.h"
#include "PromptScript.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ServerProcess.h"
#include "Session.h"
#include "SiteSelector.h"
#include "TfrmBaseRoom.h"
#include "TfrmMain.h"
#include "TfrmZipHelp.h"
#include "WindowRegistry.h"
#include "WorkFolders.h"
#include "WorkRoot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace qx;
using namespace qx::app;
using namespace qx::test;
using qx::modules::AttachmentSettings;
using qx::modules::AttachmentStore;
using qx::modules::TfrmBaseRoom;
using qx::modules::TfrmZipHelp;
using data::RecordSet;

namespace {

// The member whose copy of the demo database the tenant server serves.
const QString kMember = QStringLiteral("QVDEMO");
const QString kSite = QStringLiteral("S25101"); // lodgings R001 and R002
const QString kEmptySite = QStringLiteral("S25095"); // no lodging
// The interpreter that runs both loopback servers: the FTP script and Python's http.server.
const QString kPython = QStringLiteral("/usr/bin/python3");

// A process that prints its port on the first line of its output, stopped with the test.
struct LoopbackServer
{
    // Owned by the server object; the destructor kills it.
    std::unique_ptr<QProcess> process;
    int port = 0;

    // Without a pattern, the whole first line of output must be the port. With a pattern, its
    // first capture is the port, so "port (\\d+)" finds 40123 in a line such as "... port 40123
    // ...".
    bool start(const QStringList &arguments, const QString &portPattern = QString())
    {
        process = std::make_unique<QProcess>();
        // Standard error is merged in, so the port is found whichever stream prints it.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(kPython, arguments);
        if (!process->waitForStarted(10000))
            return false;
        QByteArray out;
        // Polls up to 100 times, 200 ms each (about 20 seconds), and stops as soon as a port has
        // been read.
        for (int i = 0; i < 100 && port == 0; ++i) {
            process->waitForReadyRead(200);
            out += process->readAll();
            if (portPattern.isEmpty()) {
                if (out.contains('\n'))
                    port = out.left(out.indexOf('\n')).trimmed().toInt();
            } else {
                const QRegularExpressionMatch m =
                    QRegularExpression(portPattern).match(QString::fromUtf8(out));
                if (m.hasMatch())
                    port = m.captured(1).toInt();
            }
        }
        // A line that is not a number gives 0 here, and so does no output at all; both count as
        // failure.
        return port > 0;
    }
    ~LoopbackServer()
    {
        if (process) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

} // namespace

class TestBaseRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void newSiteDefaultsAndNamesForEveryLodging();
    void savingWritesEveryFieldAsBoundValues();
    void businessNumberChecks();
    void advanceFundAccountsInsertedThenUpdated();
    void uploadSizeLimit_data();
    void uploadSizeLimit();
    void uploadReplaceDownloadViewDelete();
    void brokenUploadAndRefusedLoginLoseNothing();
    void hostileStoredNameStaysInTheDownloadFolder();
    void readOnlyRightMayOnlyLook();
    void postalCodeReadFromTheAddressPage();
    void unreachableAddressPageIsSaid();

private:
    TfrmBaseRoom *open(const QString &user, const QString &site);
    QString makeFile(const QString &name, qint64 size, const QByteArray &fill = "x");
    AttachmentSettings ftp(const QString &password = QStringLiteral("attach-pass")) const;
    // Each call opens its own connection to the test database, going past the tenant server.
    std::string scalar(const std::string &sql) { return db::PgConn(m_db->dsn()).scalar(sql); }
    void exec(const std::string &sql) { db::PgConn(m_db->dsn()).exec(sql); }
    // Where the FTP server keeps this member's lodging attachments: under the FTP root given to
    // the script, the "attach" folder, the member and "_room".
    QString stored(const QString &name) const
    {
        return m_dir.filePath(QStringLiteral("ftp/attach/QVDEMO/_room/") + name);
    }

    // Holds the home folder, the settings file, the FTP root, the password files and the made
    // files. It is declared first, so it is destroyed last, after the servers that use it.
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<TfrmMain> m_main;
    // Declared last, so the FTP process is killed before anything else is torn down.
    LoopbackServer m_ftp;
};

void TestBaseRoom::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before anything reads the home folder.
    qputenv("QORVANEX_HOME", m_dir.filePath("home").toUtf8());
    m_db = std::make_unique<TestDatabase>("qx_tmpl_demo_qvdemo", "baseroom");
    auto tenant = ServerProcess::tenant({{kMember.toStdString(), m_db->name()}});
    // Raises the server's login_burst setting, since every case logs in again.
    tenant.settings["login_burst"] = "1000";
    m_server = std::make_unique<ServerProcess>(tenant);
    m_settings = std::make_unique<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    modules::registerLodgingWindows(qx::WindowRegistry::instance());

    // The password the FTP server accepts, which ftp() points to by default.
    QFile pw(m_dir.filePath("ftp-password"));
    QVERIFY(pw.open(QIODevice::WriteOnly));
    pw.write("attach-pass\n");
    pw.close();
    // The script gets its root folder, user name and password file; QX_SOURCE_DIR locates it.
    QVERIFY(m_ftp.start({qEnvironmentVariable("QX_SOURCE_DIR") + QStringLiteral("/tools/attach_ftp.py"),
                         m_dir.filePath("ftp"), QStringLiteral("qvattach"),
                         m_dir.filePath("ftp-password")}));
    AttachmentSettings::setCurrent(ftp());
}

void TestBaseRoom::cleanup()
{
    exec("delete from menulimit where puser_puid = 'CHOIMJ' and mncode = 'BaseRoom'");
    // A case that failed halfway may have left the flag file that breaks uploads.
    QFile::remove(m_dir.filePath("ftp/.break"));
    // Undoes a wrong password or a changed address page set by a case.
    AttachmentSettings::setCurrent(ftp());
    // Clears the hooks, so no lambda that captures a finished case's locals, such as the opened
    // path, runs again.
    TfrmBaseRoom::chooseUploadFile = {};
    TfrmBaseRoom::openExternally = {};
    // Closing the main window closes the lodging window with it; the session is cleared after it.
    m_main.reset();
    Session::current().clear();
}

AttachmentSettings TestBaseRoom::ftp(const QString &password) const
{
    AttachmentSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_ftp.port;
    s.user = QStringLiteral("qvattach");
    s.folder = QStringLiteral("attach");
    // The right password uses the file written in initTestCase. Any other goes into a separate
    // file, rewritten on each call, so the right file is never overwritten.
    s.passwordFile = m_dir.filePath(password == u"attach-pass" ? QStringLiteral("ftp-password")
                                                                : QStringLiteral("wrong-password"));
    if (password != u"attach-pass") {
        QFile f(s.passwordFile);
        f.open(QIODevice::WriteOnly);
        f.write(password.toUtf8());
    }
    return s;
}

TfrmBaseRoom *TestBaseRoom::open(const QString &user, const QString &site)
{
    // The previous main window goes first, so only one is open at a time.
    m_main.reset();
    TfrmMain::Environment env;
    env.settings = m_settings.get();
    env.folders = WorkFolders{m_dir.filePath("home")};
    m_main = std::make_unique<TfrmMain>(env);
    m_main->sckiTotal.setAddress(QString::fromStdString(m_server->address()));
    // Member password and user password; a failed login gives null, which callers check.
    const data::LoginResult r = m_main->sckiTotal.login(kMember, QStringLiteral("demo1234"), user,
                                                        QStringLiteral("pass1234"));
    if (!r.ok())
        return nullptr;
    // The session is filled from the login result, with today fixed to 20261115, so date-dependent
    // behaviour does not change from day to day.
    Session &s = Session::current();
    s.clear();
    s.memberId = kMember;
    s.userId = user;
    s.userName = r.session.userName;
    s.siteCode = r.session.siteCode;
    s.siteName = r.session.siteName;
    s.today = QStringLiteral("20261115");
    SetLookupEnvironment({&m_main->sckiTotal, false});
    m_main->pMenuChk();
    auto *w = qobject_cast<TfrmBaseRoom *>(m_main->OpenChildForm(
        QStringLiteral("TfrmBaseRoom"), QStringLiteral("frmBaseRoom"), TfrmBaseRoom::kCaption));
    // A site is only set when the window has not fixed one for a user bound to a site.
    if (w && !w->site->isFixed())
        w->site->setSite(site, QStringLiteral("현장"));
    return w;
}

// Writes the file in 64 KiB blocks of the fill's first byte, with the last block cut to size.
// 5,000,001 bytes is 76 full blocks (4,980,736) plus 19,265. A size of 0 leaves an empty file.
QString TestBaseRoom::makeFile(const QString &name, qint64 size, const QByteArray &fill)
{
    const QString path = m_dir.filePath(QStringLiteral("files/") + name);
    QDir().mkpath(m_dir.filePath("files"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(64 * 1024, fill.at(0));
    for (qint64 left = size; left > 0; left -= block.size())
        f.write(block.constData(), std::min<qint64>(left, block.size()));
    return path;
}

// ---- the list and the detail -----------------------------------------------------------------

void TestBaseRoom::newSiteDefaultsAndNamesForEveryLodging()
{
    // The site then has no lodging, so the grid starts empty and shows the defaults of a new site.
    exec("delete from roomadmin where rscode = 'S25095'");
    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kEmptySite);
    QVERIFY(w);
    QCOMPARE(w->cdstGmRoom->recordCount(), 0);
    QCOMPARE(w->itemCaptions(),
             QStringList({"보증금", "월세", "관리비", "전기요금", "가스요금 "}));
    // The item labels are numbered like rpay1 to rpay5, so index 5 is the fifth item and index 2
    // the second.
    QCOMPARE(w->lblRpay[5]->text(), QStringLiteral("가스요금 "));

    // A code with a character that is neither a letter nor a digit is refused.
    w->appendLine();
    w->cdstGmRoom->fieldByName("rrcode").setAsString(QStringLiteral("a-1"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kCodeInvalid, Prompter::Ok, TfrmBaseRoom::kInputError);
        // Posting is refused and the line stays unsaved.
        QVERIFY(!w->dgrdRoom->postPending());
    }
    // A lower-case code is accepted and stored in upper case, as the expected "A1" shows.
    w->cdstGmRoom->fieldByName("rrcode").setAsString(QStringLiteral("a1"));
    w->cdstGmRoom->fieldByName("rname").setAsString(QStringLiteral("신규 숙소"));
    QVERIFY(w->dgrdRoom->postPending());
    // The defaults of a new lodging: the head count, the sum and payment choices, the five item
    // names, and both codes filled with '#'.
    QCOMPARE(scalar("select rrcode || '|' || rinwon || rgubnsum || rgubnpay1 || '|' || rpname1 || "
                    "rpname2 || rpname3 || rpname4 || rpname5 || '|' || rsucode || rccode "
                    "from roomadmin where rscode = 'S25095'"),
             std::string("A1|001|보증금월세관리비전기요금가스요금|##############"));
    // A second lodging, so that the renaming must reach more than one row.
    w->appendLine();
    w->cdstGmRoom->fieldByName("rrcode").setAsString(QStringLiteral("B2"));
    QVERIFY(w->dgrdRoom->postPending());

    // "명칭" renames the items of every lodging of the site.
    w->btnNames->click();
    QVERIFY(!w->pnlNames->isHidden());
    const QStringList names{"월 임대료", "공용관리비", "전기", "가스/수도"};
    for (int i = 0; i < 4; ++i)
        w->edtName[i]->setText(names[i]);
    w->btnNamesSave->click();
    QVERIFY(w->pnlNames->isHidden());
    // "distinct" gives a single value only if both lodgings got the same names.
    QCOMPARE(scalar("select string_agg(distinct rpname2 || rpname3 || rpname4 || rpname5, ',') "
                    "from roomadmin where rscode = 'S25095'"),
             std::string("월 임대료공용관리비전기가스/수도"));
    // The first item keeps its name; the four boxes rename items 2 to 5.
    QCOMPARE(w->itemCaptions(), QStringList{"보증금"} + names);
    QCOMPARE(w->lblRpay[2]->text(), names[0]);
}

void TestBaseRoom::savingWritesEveryFieldAsBoundValues()
{
    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kSite);
    QVERIFY(w);
    QVERIFY(w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R002")));
    QVERIFY(!w->edtRjuno->text().isEmpty());
    // Quotes and a comment marker in the text must be stored exactly as typed.
    w->edtRowner->setText(QStringLiteral("O'Brien'); delete from roomadmin; --"));
    // Thousands separators are dropped before saving, so "1,234,000" is stored as 1234000.
    w->edtRpay[2]->setText(QStringLiteral("1,234,000"));
    w->edtRvat->setText(QStringLiteral("880000"));
    w->rbSum1->setChecked(true);
    w->rbInwon1->setChecked(true);
    w->rbPay0->setChecked(true);
    w->edtRcdate1->setText(QStringLiteral("20270101"));
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("저장하시겠습니까?"), Prompter::Yes);
        prompts.expectMessage(TfrmBaseRoom::kSaved);
        QVERIFY(w->save());
    }
    // "110" is the sum, head-count and payment choices in that order, from the three radio buttons
    // checked above; the row count afterwards shows the table was not touched by the text.
    QCOMPARE(scalar("select rowner || '|' || rpay2 || '|' || rvat || '|' || rgubnsum || rinwon || "
                    "rgubnpay1 || '|' || rcdate1 from roomadmin where rscode = 'S25101' and "
                    "rrcode = 'R002'"),
             std::string("O'Brien'); delete from roomadmin; --|1234000|880000|110|20270101"));
    QVERIFY(std::stoi(scalar("select count(*) from roomadmin")) > 2);

    // Without a business number nothing is written.
    w->edtRjuno->clear();
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kNoBizNo, Prompter::Ok, TfrmBaseRoom::kInputError);
        QVERIFY(!w->save());
    }
}

void TestBaseRoom::businessNumberChecks()
{
    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kSite);
    QVERIFY(w);
    // The number of a lodging on another site of the same member.
    const QString other = QString::fromStdString(
        scalar("select rjuno from roomadmin where rscode = 'S26001' and rrcode = 'S001'"));
    QVERIFY(w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001")));
    const QString own = w->edtRjuno->text();
    // Its own number is no duplicate.
    {
        PromptScript prompts;
        w->checkBizNo();
    }
    QCOMPARE(w->edtRjuno->text(), own);
    // Another lodging's number of the member is.
    w->edtRjuno->setText(other);
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kBizNoDuplicate, Prompter::Ok,
                              TfrmBaseRoom::kInputError);
        w->checkBizNo();
    }
    // After the duplicate the box is emptied; the separators and placeholders the box keeps are
    // removed before checking.
    QVERIFY(w->edtRjuno->text().remove(u'-').remove(u'_').trimmed().isEmpty());

    // A new lodging's number is checked for validity first; Yes empties it.
    exec("update roomadmin set rjuno = null where rscode = 'S25101' and rrcode = 'R002'");
    w->search();
    QVERIFY(w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R002")));
    w->edtRjuno->setText(QStringLiteral("123-45-67890"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kBizNoWrong, Prompter::Yes,
                              QStringLiteral("사업자등록번호 오류"));
        w->checkBizNo();
    }
    QVERIFY(w->edtRjuno->text().remove(u'-').remove(u'_').trimmed().isEmpty());
}

void TestBaseRoom::advanceFundAccountsInsertedThenUpdated()
{
    // Empty, so the first save inserts the member's row and the second updates it.
    exec("delete from roomitem where member_mid = 'QVDEMO'");
    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kSite);
    QVERIFY(w);
    w->btnAccounts->click();
    QVERIFY(!w->pnlAccounts->isHidden());
    QCOMPARE(w->pnlAccounts->findChild<QLabel *>(QStringLiteral("lblAccountTitle1"))->text(),
             QStringLiteral("월세"));
    // The boxes get "500" to "506"; the expected values show boxes 0 to 4 go to rpay1 to rpay5 and
    // box 6 goes to rpaytacode.
    for (int i = 0; i < 7; ++i)
        w->edtAccount[i]->setText(QStringLiteral("50%1").arg(i));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kAccountQuestion, Prompter::Yes,
                              QStringLiteral("전도금계정저장"));
        prompts.expectMessage(TfrmBaseRoom::kDone);
        w->btnAccountsSave->click();
    }
    QVERIFY(w->pnlAccounts->isHidden());
    QCOMPARE(scalar("select rpay1acode || rpay5acode || rpaytacode from roomitem"),
             std::string("500504506"));
    w->btnAccounts->click();
    QCOMPARE(w->edtAccount[6]->text(), QStringLiteral("506"));
    w->edtAccount[6]->clear();
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kAccountQuestion, Prompter::Yes,
                              QStringLiteral("전도금계정저장"));
        prompts.expectMessage(TfrmBaseRoom::kDone);
        w->btnAccountsSave->click();
    }
    // Still one row; the cleared box stores no code, either empty or null.
    QCOMPARE(scalar("select count(*) || ':' || coalesce(max(rpaytacode), '') from roomitem"),
             std::string("1:"));
}

// ---- attachments -----------------------------------------------------------------------------

void TestBaseRoom::uploadSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    // The limit is 5,000,000 bytes and it is inclusive; an empty file is allowed.
    QTest::addRow("exactly 5,000,000 bytes") << qint64(5000000) << true;
    QTest::addRow("one byte more") << qint64(5000001) << false;
    QTest::addRow("empty file") << qint64(0) << true;
}

void TestBaseRoom::uploadSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    exec("delete from roomusradd where ruscode = 'S25101'");
    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kSite);
    QVERIFY(w);
    QVERIFY(w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001")));
    const QString path = makeFile(QStringLiteral("계약서.pdf"), size);
    // Replaces the file dialog with the path made for this row.
    TfrmBaseRoom::chooseUploadFile = [path](QWidget *) { return path; };
    // The stored name is the lodging code followed by the slot number, R001 and slot 3 giving
    // R0013.
    QFile::remove(stored("R0013"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kUploadQuestion, Prompter::Yes,
                              QStringLiteral("발주품의서 첨부파일"));
        if (!accepted)
            prompts.expectMessage(TfrmBaseRoom::kTooLarge);
        // A file over the limit is refused after the question, with a message, and neither a file
        // nor a row is written.
        QCOMPARE(w->upload(3), accepted);
    }
    QCOMPARE(QFileInfo(stored("R0013")).exists(), accepted);
    if (accepted)
        QCOMPARE(QFileInfo(stored("R0013")).size(), size);
    QCOMPARE(scalar("select count(*) from roomusradd where ruscode = 'S25101'"),
             std::string(accepted ? "1" : "0"));
}

void TestBaseRoom::uploadReplaceDownloadViewDelete()
{
    exec("delete from roomusradd where ruscode = 'S25101'");
    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kSite);
    QVERIFY(w);
    QVERIFY(w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001")));

    // No answers "cancelled", nothing is sent.
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kUploadQuestion, Prompter::No,
                              QStringLiteral("발주품의서 첨부파일"));
        prompts.expectMessage(TfrmBaseRoom::kUploadCancelled);
        QVERIFY(!w->upload(1));
    }
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A name with a space and Korean letters checks that the original name survives in the row.
    const QString png = m_dir.filePath("files/영수증 사진.png");
    QDir().mkpath(m_dir.filePath("files"));
    QVERIFY(image.save(png));
    TfrmBaseRoom::chooseUploadFile = [png](QWidget *) { return png; };
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kUploadQuestion, Prompter::Yes,
                              QStringLiteral("발주품의서 첨부파일"));
        QVERIFY(w->upload(1));
    }
    QCOMPARE(w->attach[1].name->text(), QStringLiteral("영수증 사진.png"));
    // The upload time begins with the year.
    QVERIFY(w->attach[1].time->text().startsWith(QStringLiteral("20")));
    QCOMPARE(scalar("select rufname || '|' || rusendfname from roomusradd where ruscode = "
                    "'S25101' and rurcode = 'R001' and ruseq = '1'"),
             std::string("영수증 사진.png|R0011"));
    QVERIFY(QFileInfo(stored("R0011")).size() > 0);

    // Viewing an image shows it in the viewer.
    QVERIFY(w->view(1));
    auto *viewer = w->findChild<modules::TfrmGMworkPhoto *>();
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), modules::TfrmGMworkPhoto::kTitle);
    // A double click closes the viewer; QTRY waits until it is gone.
    QTest::mouseDClick(viewer, Qt::LeftButton);
    QTRY_VERIFY(!w->findChild<modules::TfrmGMworkPhoto *>());

    // Replacing: the new file takes the place of the old one and its row.
    const QString pdf = makeFile(QStringLiteral("임대차계약서.pdf"), 3000, "p");
    TfrmBaseRoom::chooseUploadFile = [pdf](QWidget *) { return pdf; };
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kReplaceQuestion, Prompter::Yes,
                              QStringLiteral("파일 업로드"));
        QVERIFY(w->upload(1));
    }
    // The replacement is stored under the same name, and only one row remains, with the new file
    // name.
    QCOMPARE(QFileInfo(stored("R0011")).size(), qint64(3000));
    QCOMPARE(scalar("select count(*) || rufname from roomusradd where ruscode = 'S25101' "
                    "group by rufname"),
             std::string("1임대차계약서.pdf"));

    // A PDF opens with the desktop's application.
    QString opened;
    // Records the path instead of launching an application.
    TfrmBaseRoom::openExternally = [&opened](const QString &p) { opened = p; return true; };
    QVERIFY(w->view(1));
    // Viewing first downloads the file under its original name into the download folder.
    QCOMPARE(opened, w->downloadFolder() + QStringLiteral("/임대차계약서.pdf"));

    // Download: asks, overwrites, says done.
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("임대차계약서.pdf 파일을 \r\r ") +
                                  QDir::toNativeSeparators(w->downloadFolder()) +
                                  QStringLiteral(" 에 저장하며 이미 존재할 경우 겹쳐 씁니다. "),
                              Prompter::Ok, QStringLiteral("다운로드"));
        prompts.expectMessage(TfrmBaseRoom::kDownloaded);
        QVERIFY(w->download(1));
    }
    // The downloaded copy has the replacement's size.
    QCOMPARE(QFileInfo(opened).size(), qint64(3000));

    // Only some kinds can be viewed.
    exec("update roomusradd set rufname = '내역.xlsx' where ruscode = 'S25101'");
    // Moving to another lodging and back reloads the slots, picking up the renamed file.
    w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R002"));
    w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001"));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kViewOnly);
        QVERIFY(!w->view(1));
    }

    // Deleting: an empty slot says so; the row and the file go after the question.
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kNothingToDelete);
        // Slot 2 never had a file.
        QVERIFY(!w->removeAttachment(2));
    }
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kDeleteQuestion, Prompter::Yes,
                              QStringLiteral("업로드파일 삭제"));
        QVERIFY(w->removeAttachment(1));
    }
    QCOMPARE(scalar("select count(*) from roomusradd where ruscode = 'S25101'"), std::string("0"));
    // The row and the stored file are both gone, and the slot's label is cleared.
    QVERIFY(!QFileInfo::exists(stored("R0011")));
    QVERIFY(w->attach[1].name->text().isEmpty());
}

void TestBaseRoom::brokenUploadAndRefusedLoginLoseNothing()
{
    exec("delete from roomusradd where ruscode = 'S25101'");
    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kSite);
    QVERIFY(w);
    QVERIFY(w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R002")));
    const QString first = makeFile(QStringLiteral("first.pdf"), 2000, "a");
    TfrmBaseRoom::chooseUploadFile = [first](QWidget *) { return first; };
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kUploadQuestion, Prompter::Yes,
                              QStringLiteral("발주품의서 첨부파일"));
        QVERIFY(w->upload(2));
    }
    // The stored bytes of the first upload, to compare after the failed replacements.
    const QByteArray before = [&] {
        QFile f(stored("R0022"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QCOMPARE(before.size(), 2000);

    // The connection breaks halfway through the replacement.
    QFile flag(m_dir.filePath("ftp/.break"));
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.close();
    const QString big = makeFile(QStringLiteral("second.pdf"), 400000, "b");
    TfrmBaseRoom::chooseUploadFile = [big](QWidget *) { return big; };
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kReplaceQuestion, Prompter::Yes,
                              QStringLiteral("파일 업로드"));
        prompts.expectMessage(TfrmBaseRoom::kUploadFailed);
        QVERIFY(!w->upload(2));
    }
    QFile::remove(m_dir.filePath("ftp/.break"));
    QFile after(stored("R0022"));
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The failed replacement leaves the stored file, the row and the label as they were.
    QCOMPARE(after.readAll(), before);
    QCOMPARE(scalar("select rufname from roomusradd where ruscode = 'S25101' and rurcode = 'R002'"),
             std::string("first.pdf"));
    QCOMPARE(w->attach[2].name->text(), QStringLiteral("first.pdf"));

    // A refused login: the same, and a download says it cannot connect.
    AttachmentSettings::setCurrent(ftp(QStringLiteral("wrong")));
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kReplaceQuestion, Prompter::Yes,
                              QStringLiteral("파일 업로드"));
        prompts.expectMessage(TfrmBaseRoom::kUploadFailed);
        QVERIFY(!w->upload(2));
    }
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("first.pdf 파일을 \r\r ") +
                                  QDir::toNativeSeparators(w->downloadFolder()) +
                                  QStringLiteral(" 에 저장하며 이미 존재할 경우 겹쳐 씁니다. "),
                              Prompter::Ok, QStringLiteral("다운로드"));
        prompts.expectMessage(TfrmBaseRoom::kNoConnection);
        QVERIFY(!w->download(2));
    }
    QCOMPARE(scalar("select rufname from roomusradd where ruscode = 'S25101' and rurcode = 'R002'"),
             std::string("first.pdf"));
    // Nothing the password file holds is ever shown.
    AttachmentStore store(ftp(QStringLiteral("wrong-secret-text")));
    QCOMPARE(store.upload(first, QStringLiteral("QVDEMO"), QStringLiteral("X1")),
             AttachmentStore::Result::NoConnection);
    QVERIFY(!store.lastError().contains(QStringLiteral("wrong-secret-text")));
    QCOMPARE(store.download(QStringLiteral("QVDEMO"), QStringLiteral("R0022"),
                            m_dir.filePath(QStringLiteral("never.pdf"))),
             AttachmentStore::Result::NoConnection);
}

void TestBaseRoom::hostileStoredNameStaysInTheDownloadFolder()
{
    exec("delete from roomusradd where ruscode = 'S25101'");
    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kSite);
    QVERIFY(w);
    QVERIFY(w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001")));
    const QString file = makeFile(QStringLiteral("x.pdf"), 500, "h");
    TfrmBaseRoom::chooseUploadFile = [file](QWidget *) { return file; };
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmBaseRoom::kUploadQuestion, Prompter::Yes,
                              QStringLiteral("발주품의서 첨부파일"));
        QVERIFY(w->upload(1));
    }
    // A row someone wrote with a path in the name.
    exec("update roomusradd set rufname = '../../..\\evil/..\\../escape.pdf' where ruscode = "
         "'S25101'");
    w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R002"));
    w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001"));
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("../../..\\evil/..\\../escape.pdf 파일을 \r\r ") +
                                  QDir::toNativeSeparators(w->downloadFolder()) +
                                  QStringLiteral(" 에 저장하며 이미 존재할 경우 겹쳐 씁니다. "),
                              Prompter::Ok, QStringLiteral("다운로드"));
        prompts.expectMessage(TfrmBaseRoom::kDownloaded);
        QVERIFY(w->download(1));
    }
    // Only the last part of the name is used, and the file is saved inside the download folder.
    QCOMPARE(QFileInfo(w->downloadFolder() + QStringLiteral("/escape.pdf")).size(), qint64(500));
    // Nothing lands above it, in the temporary root or in the work root.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("escape.pdf")));
    QVERIFY(!QFileInfo::exists(WorkRootPath() + QStringLiteral("/escape.pdf")));
    // A bare ".." gives no name. For "a/b\\c:d.pdf", everything up to the last separator of either
    // kind is dropped and the colon is removed, which leaves "cd.pdf".
    QCOMPARE(modules::SafeDownloadName(QStringLiteral("..")), QString());
    QCOMPARE(modules::SafeDownloadName(QStringLiteral("a/b\\c:d.pdf")), QStringLiteral("cd.pdf"));
}

void TestBaseRoom::readOnlyRightMayOnlyLook()
{
    // Limit '1' on this window leaves the user able to look only; cleanup() deletes the row again.
    exec("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid, mncode, "
         "mnlimit) values ('QVDEMO', '61', 'CHOIMJ', 'BaseRoom', '1')");
    TfrmBaseRoom *w = open(QStringLiteral("CHOIMJ"), kSite);
    QVERIFY(w);
    QVERIFY(w->hasReadOnlyRight());
    QVERIFY(w->dgrdRoom->isReadOnly());
    QVERIFY(!w->btnSave->isEnabled());
    QVERIFY(!w->btnNames->isEnabled());
    QVERIFY(!w->btnAccounts->isEnabled());
    QVERIFY(!w->edtRowner->isEnabled());
    QVERIFY(!w->attach[1].upload->isEnabled());
    QVERIFY(!w->attach[1].remove->isEnabled());
    QVERIFY(!w->attach[1].download->isEnabled());
    // Viewing is the one attachment action left enabled.
    QVERIFY(w->attach[1].view->isEnabled());
    PromptScript prompts; // nothing may be asked
    // Each action returns false without asking anything.
    QVERIFY(!w->upload(1));
    QVERIFY(!w->removeAttachment(1));
    QVERIFY(!w->download(1));
}

// ---- postal code -----------------------------------------------------------------------------

void TestBaseRoom::postalCodeReadFromTheAddressPage()
{
    QDir().mkpath(m_dir.filePath("www"));
    QFile page(m_dir.filePath("www/juso.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // The page carries the fields the postal-code window reads, then closes itself after 300 ms,
    // which ends the search.
    page.write(QStringLiteral(
                   "<html><head><meta charset='utf-8'></head><body>"
                   "<input name='zipNo' value='07803'>"
                   "<input name='roadAddrPart1' value='서울특별시 강서구 마곡중앙로 161'>"
                   "<input id='addrDetail' value='8층 801호'>"
                   "<script>setTimeout(function() { window.close(); }, 300);</script>"
                   "</body></html>")
                   .toUtf8());
    page.close();
    LoopbackServer http;
    // Port 0 lets the system pick a free port, which the server then prints; -u keeps its output
    // unbuffered, so the port line arrives while start() is polling.
    QVERIFY(http.start({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                        QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--directory"), m_dir.filePath("www")},
                       QStringLiteral("port (\\d+)")));
    AttachmentSettings s = ftp();
    // The postal-code search opens this page instead of the public address service.
    s.addressPage = QStringLiteral("http://127.0.0.1:%1/juso.html").arg(http.port);
    AttachmentSettings::setCurrent(s);

    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kSite);
    QVERIFY(w);
    QVERIFY(w->cdstGmRoom->locate(QStringLiteral("rrcode"), QStringLiteral("R001")));
    QVERIFY(w->choosePostalCode());
    QCOMPARE(w->edtRzip->text(), QStringLiteral("07803"));
    QCOMPARE(w->edtRaddr1->text(), QStringLiteral("서울특별시 강서구 마곡중앙로 161"));
    QCOMPARE(w->edtRaddr2->text(), QStringLiteral("8층 801호"));
}

void TestBaseRoom::unreachableAddressPageIsSaid()
{
    // Nothing listens on the discard port of loopback.
    AttachmentSettings s = ftp();
    s.addressPage = QStringLiteral("http://127.0.0.1:9/juso.html");
    AttachmentSettings::setCurrent(s);
    TfrmBaseRoom *w = open(QStringLiteral("PARKJS"), kSite);
    QVERIFY(w);
    // The postal code before the failed search, which must stay unchanged.
    const QString zip = w->edtRzip->text();
    {
        PromptScript prompts;
        prompts.expectMessage(TfrmZipHelp::kUnreachable);
        QVERIFY(!w->choosePostalCode());
    }
    QCOMPARE(w->edtRzip->text(), zip);
}

int main(int argc, char **argv)
{
    // The embedded browser runs offscreen, without its sandbox (the tests may run as root).
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // Qt WebEngine needs shared OpenGL contexts set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestBaseRoom test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_baseroom.moc"
