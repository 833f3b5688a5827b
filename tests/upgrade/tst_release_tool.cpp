// qorvanex-release as the people who ship a release use it, checked with the upgrade program's
// own reading of what it writes.
#include "UpdateSignature.h"
#include "VersionIni.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qx::upgrade;

namespace {

// The outcome of one release tool run, as the tests compare it.
struct Run
{
    // Stays -1 when the tool did not finish within a minute or crashed, so comparisons with 0 or 1
    // both fail then.
    int exitCode = -1;
    QString out;
    QString err;
};

Run tool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(QX_RELEASE_TOOL), arguments);
    Run run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    // Standard output is trimmed because tests compare it whole with a public key. Standard error
    // is only searched, so it is kept as is.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    // Parent folders are created first, so paths like "build/..." need no preparation.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

bool signatureValid(const QString &file, const QString &publicKey)
{
    // Checks the file against the detached ".sig" beside it with the upgrade's own decoding and
    // verification. A missing file or signature is read as an empty byte array.
    return verifyDetached(readAll(file), decodeSignatureFile(readAll(file + ".sig")),
                          decodePublicKey(publicKey));
}

} // namespace

class TestReleaseTool : public QObject
{
    Q_OBJECT
private slots:
    void keygenKeepsTheSecretPrivate();
    void signAndVerify();
    void publishWritesWhatTheUpgradeReads();
    void publishRefuses_data();
    void publishRefuses();
};

void TestReleaseTool::keygenKeepsTheSecretPrivate()
{
    QTemporaryDir dir;
    // The "secrets" folder does not exist yet, so keygen has to create it before writing the key.
    const QString key = dir.filePath(QStringLiteral("secrets/release.key"));
    const Run made = tool({QStringLiteral("keygen"), key});
    QCOMPARE(made.exitCode, 0);
    // Keygen prints the public key, which has to decode to 32 bytes.
    QCOMPARE(decodePublicKey(made.out).size(), 32);
    // Masking out the current-user bits leaves exactly owner read and write: no execute bit and
    // nothing for group or others.
    QCOMPARE(QFile::permissions(key) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Pubkey has to derive the same public key from the saved secret.
    QCOMPARE(tool({QStringLiteral("pubkey"), key}).out, made.out);

    // A second keygen must not replace the key every installation trusts.
    const QByteArray secret = readAll(key);
    const Run again = tool({QStringLiteral("keygen"), key});
    // The refusal exits with 1, and the key file keeps its bytes.
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(readAll(key), secret);

    // A key that others can read is not used.
    QVERIFY(QFile::setPermissions(key, QFile::permissions(key) | QFile::ReadOther));
    const Run exposed = tool({QStringLiteral("pubkey"), key});
    QCOMPARE(exposed.exitCode, 1);
    // The error names the mode 600 the key file is expected to have.
    QVERIFY2(exposed.err.contains(QStringLiteral("600")), qPrintable(exposed.err));
}

void TestReleaseTool::signAndVerify()
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("release.key"));
    const QString publicKey = tool({QStringLiteral("keygen"), key}).out;
    const QString file = dir.filePath(QStringLiteral("setup.exe"));
    QVERIFY(writeAll(file, QByteArray(100000, 'x')));

    QCOMPARE(tool({QStringLiteral("sign"), key, file}).exitCode, 0);
    QVERIFY(signatureValid(file, publicKey));
    QCOMPARE(tool({QStringLiteral("verify"), publicKey, file}).exitCode, 0);

    // One appended byte makes the earlier signature stale. Both the library check and the tool's
    // verify have to reject it.
    QVERIFY(writeAll(file, QByteArray(100000, 'x') + 'y'));
    QVERIFY(!signatureValid(file, publicKey));
    QCOMPARE(tool({QStringLiteral("verify"), publicKey, file}).exitCode, 1);
}

void TestReleaseTool::publishWritesWhatTheUpgradeReads()
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("release.key"));
    const QString publicKey = tool({QStringLiteral("keygen"), key}).out;
    // A space in the name and a "build" subfolder: the published names drop the folder and keep
    // the space.
    const QString package = dir.filePath(QStringLiteral("build/qorvanex-setup 2.5.exe"));
    const QString upgrader = dir.filePath(QStringLiteral("build/qorvanexup.exe"));
    QVERIFY(writeAll(package, "package bytes"));
    QVERIFY(writeAll(upgrader, "upgrader bytes"));
    const QString dest = dir.filePath(QStringLiteral("download/upgrade"));

    const Run published =
        tool({QStringLiteral("publish"), QStringLiteral("--key"), key, QStringLiteral("--version"),
              QStringLiteral("2.5"), QStringLiteral("--server-dir"),
              QStringLiteral("https://dl.example/upgrade"), QStringLiteral("--dest"), dest,
              QStringLiteral("--info-text"), QStringLiteral("속도 개선,\n버그 수정"),
              QStringLiteral("--upgrader"), upgrader, package});
    QVERIFY2(published.exitCode == 0, qPrintable(published.err));
    // Publish reports the public key it signed with.
    QVERIFY(published.out.contains(publicKey));

    const QString ini = dest + QStringLiteral("/newqorvanex.ini");
    const VersionInfo info = VersionInfo::parse(readAll(ini));
    QCOMPARE(info.version.toString(), QStringLiteral("2.5"));
    QCOMPARE(info.infoFileName, QStringLiteral("newqorvanex.ini"));
    QCOMPARE(info.serverDir, QStringLiteral("https://dl.example/upgrade/"));
    QCOMPARE(info.infoText, QStringLiteral("속도 개선, 버그 수정"));
    QCOMPARE(info.package, QStringLiteral("qorvanex-setup 2.5.exe"));
    QCOMPARE(info.packageSignature, QStringLiteral("qorvanex-setup 2.5.exe.sig"));
    QCOMPARE(info.upgradeProgram, QStringLiteral("qorvanexup.exe"));
    QCOMPARE(info.upgradeProgramSignature, QStringLiteral("qorvanexup.exe.sig"));

    // The signed ini names both files by their SHA-256, tying this version to these bytes.
    const auto sha256 = [](const QByteArray &data) {
        return QString::fromLatin1(
            QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    };
    QCOMPARE(info.packageSha256, sha256("package bytes"));
    QCOMPARE(info.upgradeProgramSha256, sha256("upgrader bytes"));
    QVERIFY(VersionInfo::matchesDigest("package bytes", info.packageSha256));
    QVERIFY(!VersionInfo::matchesDigest("package bytes of another release", info.packageSha256));

    QCOMPARE(readAll(dest + u'/' + info.package), QByteArray("package bytes"));
    QVERIFY(signatureValid(dest + u'/' + info.package, publicKey));
    QVERIFY(signatureValid(dest + u'/' + info.upgradeProgram, publicKey));
    QVERIFY(signatureValid(ini, publicKey));
    // No ".part" file is left in the destination folder after publishing.
    QVERIFY(QDir(dest).entryList(QStringList{QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

void TestReleaseTool::publishRefuses_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("packageName"); // created unless empty
    // Each row describes a publish the tool has to refuse.
    QTest::addRow("dotted version") << "1.5.1" << "setup.exe";
    QTest::addRow("version with letters") << "v2" << "setup.exe";
    // An empty name means the package path "build/absent" is never written.
    QTest::addRow("package missing") << "2" << "";
    QTest::addRow("package named like the version ini") << "2" << "newqorvanex.ini";
}

void TestReleaseTool::publishRefuses()
{
    QFETCH(QString, version);
    QFETCH(QString, packageName);
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("release.key"));
    QCOMPARE(tool({QStringLiteral("keygen"), key}).exitCode, 0);
    const QString package =
        dir.filePath(QStringLiteral("build/") + (packageName.isEmpty() ? "absent" : packageName));
    if (!packageName.isEmpty())
        QVERIFY(writeAll(package, "bytes"));
    const QString dest = dir.filePath(QStringLiteral("download"));

    const Run run = tool({QStringLiteral("publish"), QStringLiteral("--key"), key,
                          QStringLiteral("--version"), version, QStringLiteral("--server-dir"),
                          QStringLiteral("http://h/upgrade/"), QStringLiteral("--dest"), dest,
                          package});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.err.isEmpty());
    // A refused publish leaves no version ini in the destination.
    QVERIFY(!QFile::exists(dest + QStringLiteral("/newqorvanex.ini")));
}

QTEST_GUILESS_MAIN(TestReleaseTool)
#include "tst_release_tool.moc"
