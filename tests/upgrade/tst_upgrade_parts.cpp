// The pieces the upgrade program and the main program's version check share: versions, the
// version ini, signatures, settings, paths and the no-cache download.
#include "NoCacheDownload.h"
#include "PackageOpener.h"
#include "TestHttpServer.h"
#include "UpdateSignature.h"
#include "UpgradeJob.h"
#include "UpgradePaths.h"
#include "UpgradePrompt.h"
#include "UpgradeSettings.h"
#include "UpgradeVersion.h"
#include "VersionIni.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

using namespace qx::upgrade;

// Qt test class whose private slots are the test functions; each slot ending in _data fills the
// table that the slot of the same name reads row by row through QFETCH, running once per row.
class TestUpgradeParts : public QObject
{
    Q_OBJECT
private slots:
    void versionOrder_data();
    void versionOrder();
    void versionNotANumber_data();
    void versionNotANumber();
    void versionIniReadLikeProfileFunctions();
    void versionIniMissingKeys();
    void signature_data();
    void signature();
    void packageSignatureHoldsOnItsOwn_data();
    void packageSignatureHoldsOnItsOwn();
    void settingsDefaultsAndCase();
    void pathsFollowEnvironment_data();
    void pathsFollowEnvironment();
    void joinUrl_data();
    void joinUrl();
    void fetchAsksPastEveryCache();
    void fetchFailures_data();
    void fetchFailures();
};

void TestUpgradeParts::versionOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // sign of a <=> b

    // The rows treat a version as one decimal number, not as dotted parts: 1.10 equals 1.1 and so
    // sorts below 1.9, and leading zeros, trailing zeros and blanks around the text leave the
    // value unchanged.
    QTest::addRow("smaller") << "1" << "2" << -1;
    QTest::addRow("decimal, not dotted: 1.10 is 1.1") << "1.10" << "1.9" << -1;
    QTest::addRow("fraction digits") << "1.05" << "1.5" << -1;
    QTest::addRow("longer fraction") << "1.1" << "1.12" << -1;
    QTest::addRow("trailing zeros") << "2.50" << "2.5" << 0;
    QTest::addRow("leading zeros") << "007" << "7.0" << 0;
    QTest::addRow("integer digits count") << "9.99" << "10" << -1;
    QTest::addRow("blank is zero") << "" << "0" << 0;
    QTest::addRow("blanks around") << "  3.2 " << "3.2" << 0;
    QTest::addRow("negative below zero") << "-1" << "0" << -1;
    QTest::addRow("negatives reversed") << "-2.5" << "-1" << -1;
    QTest::addRow("minus zero is zero") << "-0.0" << "0" << 0;
    // Both numbers have 21 significant digits and differ by 0.1; a double keeps about 16 digits
    // and would make them equal, so this row expects the comparison to keep every digit.
    QTest::addRow("big numbers") << "123456789012345678901" << "123456789012345678900.9" << 1;
}

void TestUpgradeParts::versionOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const auto va = VersionNumber::parse(a);
    const auto vb = VersionNumber::parse(b);
    // Every row must parse; a failed parse ends the row here, before the results are dereferenced.
    QVERIFY(va && vb);
    const auto cmp = *va <=> *vb;
    // The three-way result is folded to -1, 0 or 1 so it can be matched against the sign column of
    // the table.
    QCOMPARE(cmp < 0 ? -1 : cmp > 0 ? 1 : 0, order);
    const auto reverse = *vb <=> *va;
    // Checking the reverse order as well catches an ordering that is not antisymmetric, for
    // example one that gives -1 both ways.
    QCOMPARE(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -order);
}

void TestUpgradeParts::versionNotANumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("dotted") << "1.0.0.0";
    QTest::addRow("letters") << "v2";
    QTest::addRow("comma") << "1,5";
    QTest::addRow("point only") << ".";
    QTest::addRow("sign only") << "-";
    QTest::addRow("inner blank") << "1 2";
}

void TestUpgradeParts::versionNotANumber()
{
    QFETCH(QString, text);
    QVERIFY(!VersionNumber::parse(text));
    // parse refuses this text, while parseOrZero falls back to zero instead of failing; this is
    // how a VER value that is no number becomes 0 further below.
    QVERIFY(VersionNumber::parseOrZero(text).isZero());
}

void TestUpgradeParts::versionIniReadLikeProfileFunctions()
{
    // The bytes start with a UTF-8 byte order mark, mix CRLF and LF line ends, and hold ';' and
    // '#' comment lines and a line without '='. Section and key names vary in case, and blanks sit
    // around some keys and values; the reader is expected to cope with all of these.
    const QByteArray ini = "\xEF\xBB\xBF"
                           "; published by the release tool\r\n"
                           "[qorvanex_info]\r\n"
                           "ver = 12.5\r\n"
                           "VER=99\r\n"
                           "InfoFName=newqorvanex.ini\r\n"
                           "ServerDir=http://dl.example/upgrade/\r\n"
                           "Infotxt=\"속도 개선, 버그 수정 C:\\temp\"\r\n"
                           "\r\n"
                           "[QORVANEX_INFO_PC]\n"
                           "# comment\n"
                           "LocalAlias=QV\n"
                           "ExeDir = setup 12.5.exe \n"
                           "ExeDirSig=setup 12.5.exe.sig\n"
                           "ExeDirUp=qorvanexup.exe\n"
                           "ExeDirUpSig=qorvanexup.exe.sig\n"
                           "not a key line\n";
    const VersionInfo info = VersionInfo::parse(ini);
    QCOMPARE(info.version.toString(), QStringLiteral("12.5")); // the first VER wins
    QCOMPARE(info.infoFileName, QStringLiteral("newqorvanex.ini"));
    QCOMPARE(info.serverDir, QStringLiteral("http://dl.example/upgrade/"));
    // The surrounding double quotes are removed, but the backslash in C:\temp stays as written, so
    // values are not unescaped; the Korean text checks that the bytes are decoded as UTF-8.
    QCOMPARE(info.infoText, QStringLiteral("속도 개선, 버그 수정 C:\\temp"));
    QCOMPARE(info.localAlias, QStringLiteral("QV"));
    // The blanks at both ends of the value are trimmed, while the blank inside the file name is
    // kept.
    QCOMPARE(info.package, QStringLiteral("setup 12.5.exe"));
    QCOMPARE(info.packageSignature, QStringLiteral("setup 12.5.exe.sig"));
    QCOMPARE(info.upgradeProgram, QStringLiteral("qorvanexup.exe"));
    QCOMPARE(info.upgradeProgramSignature, QStringLiteral("qorvanexup.exe.sig"));
}

void TestUpgradeParts::versionIniMissingKeys()
{
    // A key of the wrong section does not count; a VER that is no number reads as 0.
    const VersionInfo info = VersionInfo::parse("[QORVANEX_INFO]\nVER=new\n"
                                                "[OTHER]\nExeDir=elsewhere.exe\n");
    QVERIFY(info.version.isZero());
    QVERIFY(info.package.isEmpty());
    QVERIFY(info.serverDir.isEmpty());
    // An empty document gives a zero version rather than an error.
    QVERIFY(VersionInfo::parse(QByteArray()).version.isZero());
}

namespace {

// Each Keys object makes its own random libsodium signing key pair, so two objects give the
// different keys that the refusal rows need.
struct Keys
{
    QByteArray publicKey, secretKey;
    // Both buffers are sized to libsodium's constants up front because crypto_sign_keypair writes
    // into the buffers it is given.
    Keys() : publicKey(crypto_sign_PUBLICKEYBYTES, 0), secretKey(crypto_sign_SECRETKEYBYTES, 0)
    {
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    QByteArray sign(const QByteArray &message) const
    {
        // A detached signature always has crypto_sign_BYTES bytes, so the length output is passed
        // as nullptr.
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             message.size(),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
};

} // namespace

void TestUpgradeParts::signature_data()
{
    // sodium_init must succeed before any key is made; it returns 0 on the first call, 1 if
    // already initialised and -1 on failure, hence the >= 0 check.
    QVERIFY(sodium_init() >= 0);
    const Keys keys, other;
    const QByteArray package = "#!/bin/sh\necho install\n";
    // The signature goes through encodeSignatureFile to take the file form the server serves, and
    // the public key becomes base64 text, the form the settings hold.
    const QByteArray goodFile = encodeSignatureFile(keys.sign(package));
    const QString goodKey = QString::fromLatin1(keys.publicKey.toBase64());

    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signatureFile");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<bool>("valid");

    QTest::addRow("genuine") << package << goodFile << goodKey << true;
    // Blanks and line ends around both the signature file and the key are accepted, so the
    // decoders trim before reading base64.
    QTest::addRow("blanks around the key and signature")
        << package << QByteArray("  " + goodFile + "\r\n") << QString(" " + goodKey + "\n")
        << true;
    QTest::addRow("package changed") << QByteArray(package + " ") << goodFile << goodKey << false;
    QTest::addRow("another key")
        << package << goodFile << QString::fromLatin1(other.publicKey.toBase64()) << false;
    QTest::addRow("signed by another key")
        << package << encodeSignatureFile(other.sign(package)) << goodKey << false;
    QTest::addRow("signature file is not base64") << package << QByteArray("!!!") << goodKey
                                                  << false;
    // 63 bytes is one short of a full signature and must be refused rather than padded.
    QTest::addRow("signature too short")
        << package << encodeSignatureFile(keys.sign(package).left(63)) << goodKey << false;
    QTest::addRow("empty signature file") << package << QByteArray() << goodKey << false;
    // 31 bytes is one short of a public key, so the decoded key must be refused.
    QTest::addRow("key too short") << package << goodFile
                                   << QString::fromLatin1(keys.publicKey.left(31).toBase64())
                                   << false;
    QTest::addRow("no key") << package << goodFile << QString() << false;
}

void TestUpgradeParts::signature()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signatureFile);
    QFETCH(QString, publicKey);
    QFETCH(bool, valid);
    // The signature file and the key are decoded separately and their results are passed to
    // verifyDetached; every row whose input cannot be decoded expects false.
    QCOMPARE(verifyDetached(message, decodeSignatureFile(signatureFile), decodePublicKey(publicKey)),
             valid);
}

namespace {

// Records every text the job shows the user, ignoring its kind, so the test can count the messages
// and read them.
class KeepMessages : public UpgradePrompt
{
public:
    QStringList texts;
    void message(Kind, const QString &text) override { texts << text; }
};

// Records each path it is asked to open and reports success, so no downloaded package is ever run.
class KeepOpened : public PackageOpener
{
public:
    QStringList opened;
    bool open(const QString &path, QString *) override
    {
        opened << path;
        return true;
    }
};

bool writeBytes(const QString &path, const QByteArray &data)
{
    // Missing parent folders are made first, because the test writes under web/upgrade/ and exe/
    // inside a fresh temporary folder; the result is true only if the file opens and every byte is
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

void TestUpgradeParts::packageSignatureHoldsOnItsOwn_data()
{
    QTest::addColumn<QString>("signature"); // of the package, as served
    QTest::addColumn<bool>("opened");
    // The row label chooses which signature file is served for setup.sh; "unnamed" serves a
    // genuine one but leaves ExeDirSig out of the ini, so the job has no signature to look for.
    QTest::addRow("its own, by the release key") << "genuine" << true;
    QTest::addRow("its own bytes, by another key") << "other key" << false;
    QTest::addRow("by the release key, of other bytes") << "other bytes" << false;
    QTest::addRow("a file that holds no signature") << "garbage" << false;
    QTest::addRow("none named in the version ini") << "unnamed" << false;
}

// The package's signature is checked on its own, apart from the release tool and from the
// digest in the version ini: here the ini, made and signed by hand, names the package by its
// true digest, so only the package's signature can refuse it.
void TestUpgradeParts::packageSignatureHoldsOnItsOwn()
{
    QFETCH(QString, signature);
    QFETCH(bool, opened);
    QVERIFY(sodium_init() >= 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Keys release, other;
    const QByteArray package = "#!/bin/sh\necho release 7\n";
    const QString folder = dir.filePath(QStringLiteral("web/upgrade/"));

    // The server serves the web folder, so files written under web/upgrade/ are found at upgrade/
    // on its address.
    TestHttpServer server(dir.filePath(QStringLiteral("web")));
    QVERIFY(server.start());
    // ExeDirSha256 carries the package's true SHA-256 as hex, so the digest check passes in every
    // row.
    QByteArray ini = "[QORVANEX_INFO]\r\nVER=7\r\n\r\n[QORVANEX_INFO_PC]\r\n"
                     "ExeDir=setup.sh\r\nExeDirSha256=" +
                     QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "\r\n";
    if (signature != QLatin1String("unnamed"))
        ini += "ExeDirSig=setup.sh.sig\r\n";
    QVERIFY(writeBytes(folder + "newqorvanex.ini", ini));
    // The ini's own signature is always genuine and made by the release key, so the job accepts
    // the ini in every row.
    QVERIFY(writeBytes(folder + "newqorvanex.ini.sig", encodeSignatureFile(release.sign(ini))));
    QVERIFY(writeBytes(folder + "setup.sh", package));
    QByteArray served;
    if (signature == QLatin1String("genuine") || signature == QLatin1String("unnamed"))
        served = encodeSignatureFile(release.sign(package));
    else if (signature == QLatin1String("other key"))
        served = encodeSignatureFile(other.sign(package));
    else if (signature == QLatin1String("other bytes"))
        served = encodeSignatureFile(release.sign(package + "echo more\n"));
    else
        served = "not a signature\n";
    QVERIFY(writeBytes(folder + "setup.sh.sig", served));

    // User-scope ini settings are pointed into the temporary folder, so the test neither reads nor
    // changes the real user's settings; the inner block ends this settings object's life before
    // the job opens the settings itself.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    {
        auto settings = openQorvanexSettings();
        // Installed version 6 is below the ini's 7, so the job finds an upgrade to offer.
        settings->setValue(QStringLiteral("Ver"), QStringLiteral("6"));
        settings->setValue(QStringLiteral("ServerDir"), server.url(QStringLiteral("upgrade/")));
        settings->setValue(QStringLiteral("UpdatePublicKey"),
                           QString::fromLatin1(release.publicKey.toBase64()));
    }
    KeepMessages prompt;
    KeepOpened opener;
    QNetworkAccessManager network;
    UpgradeContext context;
    context.paths = UpgradePaths::make(dir.filePath(QStringLiteral("exe")),
                                       dir.filePath(QStringLiteral("work")));
    context.prompt = &prompt;
    context.opener = &opener;
    context.network = &network;
    // A zero settle delay keeps the test from waiting.
    context.settleDelay = std::chrono::milliseconds(0);
    // A file must exist at the program path, because after a failure the test expects it back in
    // its place and no backup left.
    QVERIFY(writeBytes(context.paths.program, "the installed program"));

    UpgradeJob job(context);
    // prepare must reach Ready before runAction is called.
    QCOMPARE(job.prepare(), UpgradeJob::Stage::Ready);
    const UpgradeJob::Stage stage = job.runAction();
    const QString local = context.paths.workDir + QStringLiteral("setup.sh");
    if (opened) {
        QCOMPARE(stage, UpgradeJob::Stage::Opened);
        QCOMPARE(opener.opened, QStringList{local});
        QVERIFY(prompt.texts.isEmpty());
        return;
    }
    QCOMPARE(stage, UpgradeJob::Stage::Failed);
    QVERIFY(opener.opened.isEmpty());
    // After a failure the downloaded package is not left in the work folder, and the opener is
    // never called.
    QVERIFY(!QFile::exists(local));
    QCOMPARE(prompt.texts.size(), 1);
    // Exactly one message is shown, and it starts with the fixed Korean text saying the signature
    // of the upgrade file could not be checked.
    QVERIFY(
        prompt.texts[0].startsWith(QStringLiteral("업그레이드 파일의 서명을 확인할 수 없습니다.")));
    // The installed program is back in its place.
    QVERIFY(QFile::exists(context.paths.program));
    QVERIFY(!QFile::exists(context.paths.backup));
}

void TestUpgradeParts::settingsDefaultsAndCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    QSettings settings(file, QSettings::IniFormat);
    QVERIFY(!qorvanexSettingsExist(settings)); // reading does not create it

    settings.setValue(QStringLiteral("VER"), QStringLiteral("4.2")); // as the main program writes it
    // A ServerDir of only blanks counts as unset, so the default passed to read is used.
    settings.setValue(QStringLiteral("ServerDir"), QStringLiteral("   "));
    settings.sync();
    QVERIFY(qorvanexSettingsExist(settings));
    UpgradeSettings read = UpgradeSettings::read(settings, QStringLiteral("http://default/upgrade/"),
                                                 QStringLiteral("builtinkey"));
    // The key was written as VER yet is read as the installed version, so the lookup does not
    // depend on the case of the key.
    QCOMPARE(read.installed.toString(), QStringLiteral("4.2"));
    QCOMPARE(read.serverDir, QStringLiteral("http://default/upgrade/"));
    // With no InfoFName set, the file name falls back to newqorvanex.ini even though read was
    // given no default for it.
    QCOMPARE(read.infoFileName, QStringLiteral("newqorvanex.ini"));
    QCOMPARE(read.publicKey, QStringLiteral("builtinkey"));

    settings.setValue(QStringLiteral("ServerDir"), QStringLiteral("http://mine/up/"));
    settings.setValue(QStringLiteral("InfoFName"), QStringLiteral("other.ini"));
    settings.setValue(QStringLiteral("UpdatePublicKey"), QStringLiteral("settingkey"));
    read = UpgradeSettings::read(settings, QStringLiteral("http://default/upgrade/"),
                                 QStringLiteral("builtinkey"));
    QCOMPARE(read.serverDir, QStringLiteral("http://mine/up/"));
    QCOMPARE(read.infoFileName, QStringLiteral("other.ini"));
    QCOMPARE(read.publicKey, QStringLiteral("settingkey"));
}

void TestUpgradeParts::pathsFollowEnvironment_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("installDir");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("workDir");

    // With an empty install directory the program sits in exe/ under the home folder; the backup
    // is always the program path plus .OLD, and a trailing slash on home gives no double slash in
    // Temp/.
    QTest::addRow("work root only") << "/srv/qv" << ""
                                    << "/srv/qv/exe/qorvanex" << "/srv/qv/exe/qorvanex.OLD"
                                    << "/srv/qv/Temp/";
    QTest::addRow("program elsewhere") << "/srv/qv/" << "/opt/qorvanex/bin/"
                                       << "/opt/qorvanex/bin/qorvanex"
                                       << "/opt/qorvanex/bin/qorvanex.OLD" << "/srv/qv/Temp/";
}

void TestUpgradeParts::pathsFollowEnvironment()
{
#ifdef Q_OS_WIN
    QSKIP("the program's name carries .exe on Windows");
#endif
    QFETCH(QString, home);
    QFETCH(QString, installDir);
    // The variables are set only around fromEnvironment and unset before any check, so a failing
    // check cannot leave them set for later tests.
    qputenv("QORVANEX_HOME", home.toLocal8Bit());
    qputenv("QORVANEX_INSTALL_DIR", installDir.toLocal8Bit());
    const UpgradePaths paths = UpgradePaths::fromEnvironment();
    qunsetenv("QORVANEX_HOME");
    qunsetenv("QORVANEX_INSTALL_DIR");
    QTEST(paths.program, "program");
    QTEST(paths.backup, "backup");
    QTEST(paths.workDir, "workDir");
}

void TestUpgradeParts::joinUrl_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addRow("folder with slash") << "http://h/upgrade/" << "newqorvanex.ini"
                                       << "http://h/upgrade/newqorvanex.ini";
    QTest::addRow("folder without slash") << "http://h/upgrade" << "a.exe" << "http://h/upgrade/a.exe";
    // A blank in the name is percent-encoded as %20, and a folder without a trailing slash gets
    // one added instead of losing its last segment.
    QTest::addRow("blank in name") << "http://h/u/" << "setup 2.exe" << "http://h/u/setup%202.exe";
}

void TestUpgradeParts::joinUrl()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, url);
    QCOMPARE(qx::upgrade::joinUrl(folder, name).toString(QUrl::FullyEncoded), url);
}

void TestUpgradeParts::fetchAsksPastEveryCache()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QByteArray content("[QORVANEX_INFO]\nVER=3\n");
    QVERIFY(saveFile(root.filePath(QStringLiteral("newqorvanex.ini")), content));
    TestHttpServer server(root.path());
    QVERIFY(server.start());
    QNetworkAccessManager network;

    const QString local = root.filePath(QStringLiteral("copy.ini"));
    // The same address is fetched twice, and the request count below requires both fetches to
    // reach the server, so no cache may answer the second one.
    for (int i = 0; i < 2; ++i) { // the second request must reach the server too
        const FetchResult result =
            downloadFile(network, QUrl(server.url(QStringLiteral("newqorvanex.ini"))), local);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.httpStatus, 200);
        QCOMPARE(result.data, content);
    }
    // The downloaded bytes are both returned in result.data and written to the local path.
    QFile copy(local);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), content);

    QCOMPARE(server.requests().size(), 2);
    for (const auto &request : server.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.headers.value("cache-control"), QByteArray("no-cache"));
        QCOMPARE(request.headers.value("pragma"), QByteArray("no-cache"));
    }
}

void TestUpgradeParts::fetchFailures_data()
{
    QTest::addColumn<QString>("url"); // %1 = the server's port, %2 = a closed port
    QTest::addColumn<int>("httpStatus");
    QTest::addRow("missing file") << "http://127.0.0.1:%1/nothing.ini" << 404;
    QTest::addRow("server unreachable") << "http://127.0.0.1:%2/newqorvanex.ini" << 0;
    // An empty address must fail as well, with status 0.
    QTest::addRow("no address") << "" << 0;
}

void TestUpgradeParts::fetchFailures()
{
    QFETCH(QString, url);
    QFETCH(int, httpStatus);
    QTemporaryDir root;
    TestHttpServer server(root.path());
    QVERIFY(server.start());
    QNetworkAccessManager network;
    const QString local = root.filePath(QStringLiteral("out"));
    // The placeholders become real ports: the server's own port for the missing-file row, and the
    // one from closedLoopbackPort for the unreachable row.
    if (!url.isEmpty())
        url.replace(QStringLiteral("%1"), QString::number(server.port()))
            .replace(QStringLiteral("%2"), QString::number(closedLoopbackPort()));
    const FetchResult result = downloadFile(network, QUrl(url), local);
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    // A 404 reports its HTTP status, while a failure with no HTTP reply reports 0.
    QCOMPARE(result.httpStatus, httpStatus);
    // No local file may be left behind after any failure, including an HTTP error that came with a
    // body.
    QVERIFY(!QFile::exists(local));
}

// QTEST_GUILESS_MAIN provides main with a QCoreApplication, whose event loop the network tests
// use; the moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestUpgradeParts)
#include "tst_upgrade_parts.moc"
