// The version check at the main window's first show, against a local HTTP server that serves a
// signed version ini and a signed upgrade program, and a real member server for the session end.
#include "AppErrors.h"
#include "PromptScript.h"
#include "Session.h"
#include "TestHttpServer.h"
#include "TfrmMain.h"
#include "UpdateSignature.h"
#include "UpgradeSettings.h"
#include "VersionCheck.h"
#include "WorkFolders.h"

#include "PgConn.h"
#include "PgTestDb.h"
#include "ServerProcess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

#include <memory>

using namespace qx::app;
using qx::PromptScript;
using qx::test::ServerProcess;
using qx::test::TestDatabase;
using Decision = VersionCheck::Decision;

namespace {

// Raw libsodium signing key pair as byte arrays; the test makes two, and only the first one's
// public key goes into the settings.
struct KeyPair
{
    QByteArray publicKey, secretKey;
};

// Sizes both arrays to libsodium's fixed key lengths before crypto_sign_keypair writes into them;
// sodium_init must already have succeeded, which initTestCase checks before its first call here.
KeyPair makeKeyPair()
{
    KeyPair k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                        reinterpret_cast<unsigned char *>(k.secretKey.data()));
    return k;
}

// Makes a detached signature of the message and returns it in signature-file form through
// encodeSignatureFile, so the result can be written as the .sig file that sits next to the signed
// data.
QByteArray sign(const QByteArray &message, const QByteArray &secretKey)
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    // The length output may be null because a detached signature always fills exactly
    // crypto_sign_BYTES bytes.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         quint64(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return qx::upgrade::encodeSignatureFile(signature);
}

// Truncates, so a republished file never keeps the tail of a longer earlier one; a failed open
// records the failure and returns from this helper only, leaving the caller to run on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A missing or unreadable file gives an empty array, so a comparison against expected bytes fails
// instead of aborting.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The two upgrade programs differ only in their text, so their SHA-256 digests differ even when
// both carry a valid signature of the same key.
const QByteArray kUpgrader = "#!/bin/sh\necho the upgrade program of release 5\n";
const QByteArray kOlderUpgrader = "#!/bin/sh\necho the upgrade program of release 4\n";

// Lowercase hex, the form written after ExeDirUpSha256= in the published version ini.
QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace

// Tests share one local HTTP server and two key pairs made once in initTestCase; init rebuilds the
// settings, the per-test home and the web root's upgrade folder, so no test sees another's files.
class TestShellVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void decisions_data();
    void decisions();
    void newerVersionHandsOverAfterEndingTheSession();
    void staleUpgradeProgramInTempIsReplaced();
    void upgradeProgramThatDoesNotVerifyIsNotStarted();
    void olderSignedUpgradeProgramIsNotThisRelease_data();
    void olderSignedUpgradeProgramIsNotThisRelease();
    void negativeVersionStopsTheProgram();
    void noSettingsNoDownload();
    void statusBarFilledWhenTheCheckFails();
    void productVersionIsWritten();
    void productVersionThatCannotBeReadBackIsNotWritten_data();
    void productVersionThatCannotBeReadBackIsNotWritten();

private:
    // Publishes a version ini (signed with `signer`) and the upgrade program on the web root.
    // The ini names the upgrade program by its SHA-256 unless `withDigest` is false.
    void publish(const QString &version, const QByteArray &signer,
                 const QByteArray &upgrader = kUpgrader, bool signUpgrader = true,
                 bool withDigest = true);
    // Runs one version check synchronously against the per-test settings, home folder and network
    // manager; an empty productVersion passes as empty.
    VersionCheck::Result check(const QString &productVersion = {});
    // The main window's program start only records the path in m_started and reports success, and
    // opening a URL does nothing, so no process is launched.
    std::unique_ptr<TfrmMain> makeMain(const QString &productVersion = {});

    // Holds the redirected user config, the web root and one home folder per test function.
    QTemporaryDir m_dir;
    QString m_root, m_home;
    std::unique_ptr<TestHttpServer> m_http;
    KeyPair m_key, m_otherKey;
    std::unique_ptr<QSettings> m_settings;
    QNetworkAccessManager m_network;
    // Paths the main window asked to start, in order; cleared in init.
    QStringList m_started;
};

// QSettings user-scope ini files are redirected into the temporary folder before any settings
// object opens, so the test reads and writes none of the real user's configuration; the upgrade
// folder must exist before the server serves it.
void TestShellVersion::initTestCase()
{
    QVERIFY(sodium_init() >= 0);
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
    m_root = m_dir.filePath("web");
    QDir().mkpath(m_root + "/upgrade");
    m_http = std::make_unique<TestHttpServer>(m_root);
    QVERIFY(m_http->start());
    m_key = makeKeyPair();
    m_otherKey = makeKeyPair();
}

// The global session is cleared because tests fill it; naming the home after the current test
// function keeps one test's temp files from another, and removing it first covers data-driven
// tests, which share one function name across rows.
void TestShellVersion::init()
{
    Session::current().clear();
    m_started.clear();
    m_home = m_dir.filePath(QStringLiteral("home-%1").arg(QTest::currentTestFunction()));
    QDir(m_home).removeRecursively();
    for (const QString &name : QDir(m_root + "/upgrade").entryList(QDir::Files))
        QFile::remove(m_root + "/upgrade/" + name);
    // Deleting the settings file and then reopening it starts each test from exactly these values:
    // installed version 3, the local server's upgrade folder, the ini name and the base64 public
    // key of m_key.
    QFile::remove(qx::upgrade::openQorvanexSettings()->fileName());
    m_settings = qx::upgrade::openQorvanexSettings();
    m_settings->setValue("Ver", "3");
    m_settings->setValue("ServerDir", m_http->url("upgrade/"));
    m_settings->setValue("InfoFName", "newqorvanex.ini");
    m_settings->setValue("UpdatePublicKey", QString::fromLatin1(m_key.publicKey.toBase64()));
    // Written to disk before the check opens the settings; the request log is cleared so
    // requests() holds only this test's traffic.
    m_settings->sync();
    m_http->clearRequests();
}

// Releasing the settings here lets the next init delete their file and reopen them fresh.
void TestShellVersion::cleanup()
{
    m_settings.reset();
}

// The ini uses CRLF lines; the digest is computed from the same upgrader bytes that are served, so
// it matches unless a test overwrites the program afterwards.
void TestShellVersion::publish(const QString &version, const QByteArray &signer,
                               const QByteArray &upgrader, bool signUpgrader, bool withDigest)
{
    QByteArray ini =
        "[QORVANEX_INFO]\r\nVER=" + version.toUtf8() +
        "\r\nInfoFName=newqorvanex.ini\r\nServerDir=" + m_http->url("upgrade/").toUtf8() +
        "\r\n\r\n[QORVANEX_INFO_PC]\r\nExeDir=release.pkg\r\n"
        "ExeDirSig=release.pkg.sig\r\nExeDirUp=qorvanexup\r\n"
        "ExeDirUpSig=qorvanexup.sig\r\n";
    if (withDigest)
        ini += "ExeDirUpSha256=" + sha256Hex(upgrader) + "\r\n";
    writeFile(m_root + "/upgrade/newqorvanex.ini", ini);
    // The ini is signed with `signer`, so passing m_otherKey's secret key yields a well-formed
    // signature that the configured public key does not accept.
    writeFile(m_root + "/upgrade/newqorvanex.ini.sig", sign(ini, signer));
    writeFile(m_root + "/upgrade/qorvanexup", upgrader);
    // The program's signature always uses m_key, but when signUpgrader is false it signs other
    // bytes, so it is valid in form yet does not match the file.
    writeFile(m_root + "/upgrade/qorvanexup.sig",
              sign(signUpgrader ? upgrader : QByteArray("something else"), m_key.secretKey));
}

VersionCheck::Result TestShellVersion::check(const QString &productVersion)
{
    VersionCheckContext context;
    context.settings = m_settings.get();
    context.folders = WorkFolders{m_home};
    context.network = &m_network;
    context.productVersion = productVersion;
    context.stallTimeout = std::chrono::seconds(10);
    return VersionCheck(context).run();
}

std::unique_ptr<TfrmMain> TestShellVersion::makeMain(const QString &productVersion)
{
    TfrmMain::Environment env;
    env.productVersion = productVersion;
    env.settings = m_settings.get();
    env.folders = WorkFolders{m_home};
    env.network = &m_network;
    env.startProgram = [this](const QString &program) {
        m_started << program;
        return true;
    };
    env.openUrl = [](const QUrl &) { return true; };
    return std::make_unique<TfrmMain>(env);
}

// `installed` is written to Ver; an empty `server` publishes nothing; the decision is carried and
// compared as an int.
void TestShellVersion::decisions_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("server"); // empty: nothing published
    QTest::addColumn<bool>("signedWithOtherKey");
    QTest::addColumn<bool>("serverReachable");
    QTest::addColumn<int>("decision");
    QTest::addColumn<bool>("localIniKept");

    QTest::addRow("equal: no upgrade, local ini deleted")
        << "3"
        << "3" << false << true << int(Decision::GoOn) << false;
    QTest::addRow("equal written otherwise")
        << "3.0"
        << "3.00" << false << true << int(Decision::GoOn) << false;
    QTest::addRow("older on the server") << "3.5"
                                         << "3.25" << false << true << int(Decision::GoOn) << false;
    QTest::addRow("newer") << "3.9"
                           << "3.95" << false << true << int(Decision::Upgrade) << true;
    // Versions compare as decimal numbers: 3.10 reads as 3.1, which is below 3.9, so work goes on.
    QTest::addRow("decimals, not dotted: 3.10 is older than 3.9")
        << "3.9"
        << "3.10" << false << true << int(Decision::GoOn) << false;
    QTest::addRow("nothing installed yet")
        << ""
        << "1" << false << true << int(Decision::Upgrade) << true;
    QTest::addRow("negative stops") << "3"
                                    << "-1" << false << true << int(Decision::Stop) << true;
    // A server version of 0 leads to GoOn, yet the local copy of the ini is kept, unlike the equal
    // and older rows.
    QTest::addRow("server says 0") << "3"
                                   << "0" << false << true << int(Decision::GoOn) << true;
    QTest::addRow("no version ini on the server")
        << "3"
        << "" << false << true << int(Decision::GoOn) << false;
    QTest::addRow("download server unreachable")
        << "3"
        << "5" << false << false << int(Decision::GoOn) << false;
    QTest::addRow("ini signed with another key: newer is not believed")
        << "3"
        << "5" << true << true << int(Decision::GoOn) << false;
    QTest::addRow("ini signed with another key: negative is not believed")
        << "3"
        << "-1" << true << true << int(Decision::GoOn) << false;
}

// The unreachable row points ServerDir at a loopback port from closedLoopbackPort, so the download
// fails at connection rather than returning a missing file.
void TestShellVersion::decisions()
{
    QFETCH(QString, installed);
    QFETCH(QString, server);
    QFETCH(bool, signedWithOtherKey);
    QFETCH(bool, serverReachable);
    QFETCH(int, decision);
    QFETCH(bool, localIniKept);

    m_settings->setValue("Ver", installed);
    if (!serverReachable)
        m_settings->setValue(
            "ServerDir", QStringLiteral("http://127.0.0.1:%1/upgrade/").arg(closedLoopbackPort()));
    m_settings->sync();
    if (!server.isEmpty())
        publish(server, signedWithOtherKey ? m_otherKey.secretKey : m_key.secretKey);
    // A copy of an earlier check is in temp; only an equal or older version removes it.
    const QString localIni = WorkFolders{m_home}.tempFile("newqorvanex.ini");
    QDir().mkpath(WorkFolders{m_home}.temp());
    // A stale local ini with VER=1 is seeded in temp so the test can tell which outcomes delete
    // it.
    writeFile(localIni, "[QORVANEX_INFO]\r\nVER=1\r\n");
    // True only when a trusted ini was read and was not newer: for "older on the server" every
    // term holds and the stale copy must be gone; for "server says 0", the unreachable server or a
    // foreign key it is false and the copy must remain.
    const bool equalOrOlder = decision == int(Decision::GoOn) && !server.isEmpty() &&
                              serverReachable && !signedWithOtherKey && server != "0";
    const VersionCheck::Result result = check();
    QCOMPARE(int(result.decision), decision);
    QCOMPARE(QFile::exists(localIni), !equalOrOlder);
    // When kept and actually read, the local copy must equal the published ini byte for byte,
    // replacing the seeded VER=1 text.
    if (localIniKept && result.iniRead)
        QCOMPARE(readFile(localIni), readFile(m_root + "/upgrade/newqorvanex.ini"));
    // On Upgrade the program sits in temp under the ini's ExeDirUp name, holds this release's
    // bytes and is executable; every other decision leaves no program there.
    if (decision == int(Decision::Upgrade)) {
        QCOMPARE(result.upgradeProgram, WorkFolders{m_home}.tempFile("qorvanexup"));
        QCOMPARE(readFile(result.upgradeProgram), kUpgrader);
        QVERIFY(QFileInfo(result.upgradeProgram).isExecutable());
    } else {
        QVERIFY(!QFile::exists(WorkFolders{m_home}.tempFile("qorvanexup")));
    }
    // Every request went past the caches.
    for (const auto &request : m_http->requests())
        QCOMPARE(request.headers.value("cache-control"), QByteArray("no-cache"));
}

// Runs against a real database copied from a template and a tenant server process, so the session
// end can be seen in the puser row and in the session ini.
void TestShellVersion::newerVersionHandsOverAfterEndingTheSession()
{
    TestDatabase db("qx_tmpl_demo_qvdemo", "shell_version");
    ServerProcess tenant(ServerProcess::tenant({{"QVDEMO", db.name()}}));
    publish("5", m_key.secretKey);

    auto main = makeMain();
    main->sckiTotal.setAddress(QString::fromStdString(tenant.address()));
    QVERIFY(main->sckiTotal.login("QVDEMO", "demo1234", "PARKJS", "pass1234").ok());
    Session &s = Session::current();
    s.memberId = "QVDEMO";
    s.memberName = "한울종합건설(주)";
    s.userId = "PARKJS";
    s.userName = "박준서";
    s.today = "20261212";
    main->loginCompleted();
    SessionIni ini(WorkFolders{m_home}.sessionIni());
    QDir().mkpath(WorkFolders{m_home}.temp());
    ini.add(SessionIni::userSection, "PARKJS");
    qx::db::PgConn pg(db.dsn());
    // State 0 before the show makes the later change to 1 the effect of the hand-over.
    QCOMPARE(pg.scalar("select pustate from puser where puid = 'PARKJS'"), std::string("0"));

    main->show();
    // The first show runs after show() returns, so the test waits in the event loop until exactly
    // one program start is recorded.
    QTRY_COMPARE(m_started.size(), 1);
    QCOMPARE(m_started.first(), WorkFolders{m_home}.tempFile("qorvanexup"));
    QCOMPARE(s.upgradeProgram, m_started.first());
    QVERIFY(!main->isVisible());
    // Concatenating the auth key with the state and expecting "1" checks both at once: the key is
    // null or empty and the state is 1.
    QCOMPARE(
        pg.scalar("select coalesce(puauthkey, '') || pustate from puser where puid = 'PARKJS'"),
        std::string("1"));
    QVERIFY(!ini.contains(SessionIni::userSection, "PARKJS"));
    // The status bar was filled before the hand-over.
    QCOMPARE(main->statusPanelText(0), QStringLiteral(" 회원 : QVDEMO  [ 한울종합건설(주) ]"));
    QCOMPARE(main->statusPanelText(4), QStringLiteral(" 2026 년 12 월 12 일                 "));
    // Panel 3 is a single space because this session has no site, and the date panel is padded
    // with trailing spaces.
    QCOMPARE(main->statusPanelText(3), QStringLiteral(" "));
}

// A file of the same name but with other bytes in temp is replaced by the download; afterwards a
// second check finds the matching file and never requests the program again.
void TestShellVersion::staleUpgradeProgramInTempIsReplaced()
{
    publish("5", m_key.secretKey);
    QDir().mkpath(WorkFolders{m_home}.temp());
    const QString local = WorkFolders{m_home}.tempFile("qorvanexup");
    writeFile(local, "the upgrade program of an older release\n");
    const VersionCheck::Result result = check();
    QCOMPARE(result.decision, Decision::Upgrade);
    QCOMPARE(readFile(local), kUpgrader);

    // This release's program already there is used without a second download.
    m_http->clearRequests();
    QCOMPARE(check().decision, Decision::Upgrade);
    QVERIFY(!m_http->requestedPaths().contains("/upgrade/qorvanexup"));
}

// The program's signature does not match its bytes, so the first show reports the message, starts
// nothing, leaves no program in temp and records no upgrade program in the session.
void TestShellVersion::upgradeProgramThatDoesNotVerifyIsNotStarted()
{
    publish("5", m_key.secretKey, kUpgrader, false);
    auto main = makeMain();
    {
        PromptScript prompts;
        prompts.expectMessage("새 버전의 업그레이드 프로그램을 받지 못했습니다.\r"
                              "현재 버전으로 계속 작업합니다.");
        main->firstShow();
    }
    QVERIFY(m_started.isEmpty());
    QVERIFY(!QFile::exists(WorkFolders{m_home}.tempFile("qorvanexup")));
    QVERIFY(Session::current().upgradeProgram.isEmpty());
}

// In the first row the ini's digest names kUpgrader while kOlderUpgrader is served with a valid
// signature; in the second the current program is served and signed but the ini names no digest.
void TestShellVersion::olderSignedUpgradeProgramIsNotThisRelease_data()
{
    QTest::addColumn<bool>("olderServed");
    QTest::addColumn<bool>("withDigest");
    QTest::addRow("an older release's program served in place of this one's") << true << true;
    QTest::addRow("a version ini that names no digest") << false << false;
}

// The older release's upgrade program carries a valid signature of the same key; only the
// digest in the signed version ini tells it from this release's, and without a digest nothing
// is started.
void TestShellVersion::olderSignedUpgradeProgramIsNotThisRelease()
{
    QFETCH(bool, olderServed);
    QFETCH(bool, withDigest);
    publish("5", m_key.secretKey, kUpgrader, true, withDigest);
    if (olderServed) {
        writeFile(m_root + "/upgrade/qorvanexup", kOlderUpgrader);
        writeFile(m_root + "/upgrade/qorvanexup.sig", sign(kOlderUpgrader, m_key.secretKey));
    }
    const VersionCheck::Result result = check();
    // Either way the outcome is UpgradeUnavailable, not Upgrade, and no program is left in temp.
    QCOMPARE(result.decision, Decision::UpgradeUnavailable);
    QVERIFY(result.upgradeProgram.isEmpty());
    QVERIFY(!QFile::exists(WorkFolders{m_home}.tempFile("qorvanexup")));

    auto main = makeMain();
    {
        PromptScript prompts;
        prompts.expectMessage("새 버전의 업그레이드 프로그램을 받지 못했습니다.\r"
                              "현재 버전으로 계속 작업합니다.");
        main->firstShow();
    }
    QVERIFY(m_started.isEmpty());
}

// A server version of -1 hides the window and starts nothing; CheckVersion is still expected to
// return true afterwards.
void TestShellVersion::negativeVersionStopsTheProgram()
{
    publish("-1", m_key.secretKey);
    auto main = makeMain();
    main->show();
    QTRY_VERIFY(!main->isVisible());
    QVERIFY(m_started.isEmpty());
    QVERIFY(main->CheckVersion());
}

// The status bar shows the session whatever the version check does, even when it cannot even
// make its temp folder. The names show as typed, never as markup.
void TestShellVersion::statusBarFilledWhenTheCheckFails()
{
    publish("5", m_key.secretKey);
    // A regular file placed where the temp folder belongs makes creating that folder fail, and the
    // message expected is "Cannot create " followed by the native path.
    QDir().mkpath(m_home);
    writeFile(WorkFolders{m_home}.temp(), "a file where the temp folder belongs");
    Session &s = Session::current();
    s.memberId = "QVDEMO";
    s.memberName = "<b>한울</b>종합건설(주)";
    s.userId = "PARKJS";
    s.userName = "박준서";
    s.siteCode = "S25101";
    s.siteName = "<i>마곡</i> 현장";
    auto main = makeMain();
    // Set only after the main window is built, so the date panel must come from the session as it
    // stands at first show, not at construction.
    s.today = "20261212"; // as the login sets it, after the main window is made
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("Cannot create ") +
                              QDir::toNativeSeparators(WorkFolders{m_home}.temp()));
        main->firstShow();
    }
    QVERIFY(m_started.isEmpty());
    QCOMPARE(main->statusPanelText(0),
             QStringLiteral(" 회원 : QVDEMO  [ <b>한울</b>종합건설(주) ]"));
    QCOMPARE(main->statusPanelText(2), QStringLiteral(" 사용자 : [PARKJS] 박준서"));
    QCOMPARE(main->statusPanelText(3), QStringLiteral(" 현장 : [S25101] <i>마곡</i> 현장"));
    QCOMPARE(main->statusPanelText(4), QStringLiteral(" 2026 년 12 월 12 일                 "));
    // Every one of the five panels, named stsbWorkPanel0 to stsbWorkPanel4, must exist and use
    // plain text, which is why the markup in the names shows literally above.
    for (int i = 0; i < 5; ++i) {
        auto *panel = main->stsbWork->findChild<QLabel *>(QStringLiteral("stsbWorkPanel%1").arg(i));
        QVERIFY(panel);
        QCOMPARE(panel->textFormat(), Qt::PlainText);
    }
}

// With the settings file deleted and reopened, none of the values init wrote exist, so the check
// makes no HTTP request at all, goes on, and still creates the temp folder.
void TestShellVersion::noSettingsNoDownload()
{
    publish("5", m_key.secretKey);
    QFile::remove(m_settings->fileName());
    m_settings = qx::upgrade::openQorvanexSettings();
    QCOMPARE(check().decision, Decision::GoOn);
    QVERIFY(m_http->requests().isEmpty());
    QVERIFY(QFileInfo(WorkFolders{m_home}.temp()).isDir()); // temp is made all the same
}

void TestShellVersion::productVersionIsWritten()
{
    publish("3.5", m_key.secretKey);
    QCOMPARE(check("1.0.0.0").decision, Decision::Upgrade); // the default version writes nothing
    QCOMPARE(qx::upgrade::readSetting(*m_settings, "VER").toString(), QStringLiteral("3"));
    QCOMPARE(check("3.5").decision, Decision::GoOn);
    QCOMPARE(qx::upgrade::readSetting(*m_settings, "Ver").toString(), QStringLiteral("3.5"));
    // One value, whatever the case it was written in.
    const QStringList keys = m_settings->childKeys();
    // Only one key may match "ver" ignoring case, so writing the version never adds a second key
    // beside one spelled differently.
    QCOMPARE(
        std::count_if(keys.cbegin(), keys.cend(),
                      [](const QString &k) { return k.compare("ver", Qt::CaseInsensitive) == 0; }),
        1);
}

// Each row is a product version that the check must not write into Ver, and result.problem must
// name it.
void TestShellVersion::productVersionThatCannotBeReadBackIsNotWritten_data()
{
    QTest::addColumn<QString>("product");
    QTest::addRow("dotted") << "1.2.0.0";
    QTest::addRow("three parts") << "3.0.1";
    QTest::addRow("letters") << "v3";
    QTest::addRow("negative") << "-3";
}

// The installed version 3 and the server's 3 are equal: work goes on. A product version written
// into Ver that reads back as 0 (or below) would make every start hand over to the upgrade.
void TestShellVersion::productVersionThatCannotBeReadBackIsNotWritten()
{
    QFETCH(QString, product);
    publish("3", m_key.secretKey);
    const VersionCheck::Result result = check(product);
    QCOMPARE(result.decision, Decision::GoOn);
    QCOMPARE(result.installed.toString(), QStringLiteral("3"));
    QCOMPARE(qx::upgrade::readSetting(*m_settings, "Ver").toString(), QStringLiteral("3"));
    QVERIFY2(result.problem.contains(product), qPrintable(result.problem));

    // The main window's first show with that version built in: nothing is started.
    auto main = makeMain(product);
    main->firstShow();
    QVERIFY(m_started.isEmpty());
    QCOMPARE(qx::upgrade::readSetting(*m_settings, "Ver").toString(), QStringLiteral("3"));
}

// Quitting on the last window closed is turned off so that a main window which goes away during
// one test does not end the application while later tests still need the event loop.
int main(int argc, char **argv)
{
    QxApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestShellVersion test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell_version.moc"
