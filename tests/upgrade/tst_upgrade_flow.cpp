// The upgrade program end to end: its two windows offscreen, releases made by the release tool,
// served by a local HTTP server, with a prompt and an opener that record instead of showing or
// starting anything (except in the one test that runs a real package).
#include "PackageOpener.h"
#include "QtTranslations.h"
#include "TestHttpServer.h"
#include "TfrmClientMain.h"
#include "TfrmUpmain.h"
#include "UpgradeJob.h"
#include "UpgradePrompt.h"
#include "UpgradeTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace qx::upgrade;
using Stage = UpgradeJob::Stage;

namespace {

// A shell script, so realPackageRuns can really run it. Its name also builds the expected request
// paths.
const QString packageName = QStringLiteral("qorvanex-setup.sh");
// Written as the installed program. Later checks look for these bytes under the program or backup
// name to see which of the two the program ended up under.
const QByteArray installedProgram = "installed main program";
// A release package that leaves a mark beside itself when it runs.
const QByteArray packageScript = "#!/bin/sh\n"
                                 "echo installed > \"$(dirname \"$0\")/installed.marker\"\n";

// Collects each message instead of showing it, so tests can count the messages and compare their
// text.
class RecordingPrompt : public UpgradePrompt
{
public:
    struct Message
    {
        Kind kind;
        QString text;
    };
    QList<Message> messages;
    void message(Kind kind, const QString &text) override { messages.append({kind, text}); }
};

// Records each path it is asked to open. It runs whileOpening at that moment and reports failure
// with an error text when succeed is false.
class RecordingOpener : public PackageOpener
{
public:
    QStringList opened;
    bool succeed = true;
    std::function<void()> whileOpening;
    bool open(const QString &path, QString *error) override
    {
        opened << path;
        if (whileOpening)
            whileOpening();
        // The error text is written only when the open fails.
        if (!succeed)
            *error = QStringLiteral("refused by the test");
        return succeed;
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure, QVERIFY inside this void helper returns only from the helper. The test is still
// recorded as failed.
void writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Runs the release tool; returns its standard output, empty when it failed.
QString releaseTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(QX_RELEASE_TOOL), arguments);
    // Returns empty on a timeout, a crash or a nonzero exit, after logging the tool's error
    // output. Callers treat empty as failure.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        qWarning() << "qorvanex-release" << arguments << tool.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// One installation, one download server and one signing key in a temporary folder.
struct Installation
{
    // Every path below lives in this folder, which is removed when the Installation is destroyed.
    QTemporaryDir temp;
    // Created in setUp, because its root depends on the temporary folder.
    std::unique_ptr<TestHttpServer> server;
    UpgradePaths paths;
    QString keyFile;
    QString publicKey;
    RecordingPrompt prompt;
    RecordingOpener opener;
    QNetworkAccessManager network;

    // Returns false when the folder is unusable, keygen failed or the server could not listen.
    bool setUp()
    {
        if (!temp.isValid())
            return false;
        paths = UpgradePaths::make(temp.filePath(QStringLiteral("install/exe")),
                                   temp.filePath(QStringLiteral("home/Temp")));
        // Redirects user-scope ini settings into the temporary folder. The file check in
        // missingSettingsStopBeforeDownloading relies on this location.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           temp.filePath(QStringLiteral("settings")));
        keyFile = temp.filePath(QStringLiteral("keys/release.key"));
        publicKey = releaseTool({QStringLiteral("keygen"), keyFile});
        server = std::make_unique<TestHttpServer>(temp.filePath(QStringLiteral("served")));
        return !publicKey.isEmpty() && server->start();
    }

    // Lies under the server root "served", so its files are requested as "/upgrade/...".
    QString releaseDir() const { return temp.filePath(QStringLiteral("served/upgrade")); }
    QString releaseFile(const QString &name) const { return releaseDir() + u'/' + name; }
    QString serverDir() const { return server->url(QStringLiteral("upgrade/")); }

    void installProgram() { writeAll(paths.program, installedProgram); }

    // Copies the package into "build/" and publishes it over any earlier release in releaseDir.
    // Calling it twice replaces the first release, which the older-package scenario uses.
    bool publish(const QString &version, const QByteArray &package = packageScript)
    {
        const QString source = temp.filePath(QStringLiteral("build/") + packageName);
        writeAll(source, package);
        return !releaseTool({QStringLiteral("publish"), QStringLiteral("--key"), keyFile,
                             QStringLiteral("--version"), version, QStringLiteral("--server-dir"),
                             serverDir(), QStringLiteral("--dest"), releaseDir(), source})
                    .isEmpty();
    }

    // The settings file with exactly these values (it exists afterwards even when empty).
    void writeSettings(const QList<QPair<QString, QString>> &values)
    {
        // Clears the file, then always writes ID=QVDEMO. Even writeSettings({}) therefore leaves a
        // file with only ID. missingSettingsStopBeforeDownloading writes no file at all.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qorvanex"),
                           QStringLiteral("qorvanex"));
        settings.clear();
        settings.setValue(QStringLiteral("ID"), QStringLiteral("QVDEMO"));
        for (const auto &[key, value] : values)
            settings.setValue(key, value);
        settings.sync();
    }

    void writeUsualSettings(const QString &installed)
    {
        // The four values the upgrade reads: installed version, download folder, ini name and
        // public key.
        writeSettings({{QStringLiteral("Ver"), installed},
                       {QStringLiteral("ServerDir"), serverDir()},
                       {QStringLiteral("InfoFName"), QStringLiteral("newqorvanex.ini")},
                       {QStringLiteral("UpdatePublicKey"), publicKey}});
    }

    UpgradeContext context(PackageOpener *packageOpener = nullptr)
    {
        UpgradeContext c;
        c.paths = paths;
        // The default download folder points at a port nothing listens on, so a job that falls
        // back to it cannot reach the test server. Tests that want defaults replace it.
        c.defaultServerDir = QStringLiteral("http://127.0.0.1:%1/upgrade/").arg(closedLoopbackPort());
        c.prompt = &prompt;
        c.opener = packageOpener ? packageOpener : &opener;
        c.network = &network;
        // No pause before opening the package; realPackageRuns sets 500 ms.
        c.settleDelay = std::chrono::milliseconds(0);
        return c;
    }

    QStringList requested() const { return server->requestedPaths(); }
};

struct Outcome
{
    bool ended = false;        // the job finished and its windows are as it left them
    Stage stage = Stage::Created;
    bool startWindowOpen = false;
};

// What main() does: create the start window (which prepares), show it, and let the event loop
// carry the hand-over to the upgrade window and its action.
Outcome runUpgrade(const UpgradeContext &context)
{
    // The job is declared before the window, so the window, which holds a pointer to it, is
    // destroyed first.
    UpgradeJob job(context);
    TfrmClientMain start(&job);
    start.show();
    Outcome outcome;
    // Processes events until the predicate holds or 60 s pass; on a timeout ended stays false.
    outcome.ended = QTest::qWaitFor(
        [&] {
            if (!job.isFinished())
                return false;
            if (job.stage() == Stage::NoSettings)
                return true; // this window stays for the user to close
            // Any other finished job has to have closed the start window and left no upgrade
            // window.
            return !start.isVisible() && !start.upgradeWindow();
        },
        60000);
    outcome.stage = job.stage();
    outcome.startWindowOpen = start.isVisible();
    return outcome;
}

} // namespace

class TestUpgradeFlow : public QObject
{
    Q_OBJECT
private slots:
    void windowsLookTheirPart();
    void newerVersionIsVerifiedAndOpened();
    void missingSettingsValuesFallBackToDefaults();
    void realPackageRuns();
    void nothingOpenedAndBackupRestored_data();
    void nothingOpenedAndBackupRestored();
    void noInstalledProgramStopsBeforeDownloading();
    void leftoverBackupIsNotThrownAway();
    void missingSettingsStopBeforeDownloading();
    void qtsOwnTextsInKorean();
};

void TestUpgradeFlow::windowsLookTheirPart()
{
    Installation inst;
    QVERIFY(inst.setUp());
    UpgradeJob job(inst.context());
    TfrmClientMain start(&job); // nothing installed: it only says so
    QCOMPARE(start.windowTitle(), QStringLiteral("자동 업그레이드"));
    // Both windows have exact fixed sizes, 342 by 75 here and 342 by 72 below.
    QCOMPARE(start.size(), QSize(342, 75));

    TfrmUpmain upmain(&job);
    QCOMPARE(upmain.windowTitle(), QStringLiteral(" 자동업그레이드"));
    QCOMPARE(upmain.size(), QSize(342, 72));
    QCOMPARE(upmain.minimumSize(), upmain.maximumSize()); // a dialog frame does not resize
    QCOMPARE(upmain.lblState->text(), QStringLiteral("업그레이드 준비중 입니다."));
    QVERIFY(upmain.lblState->alignment() & Qt::AlignHCenter);
    QVERIFY(upmain.lblCnt->text().isEmpty());
    QCOMPARE(upmain.progressBar->value(), 0);
    // The button lies wholly outside the window's rectangle, so it is never seen.
    QVERIFY(!upmain.rect().intersects(upmain.btnUp->geometry()));
}

void TestUpgradeFlow::newerVersionIsVerifiedAndOpened()
{
    Installation inst;
    QVERIFY(inst.setUp());
    inst.installProgram();
    writeAll(inst.paths.backup, "backup of an earlier upgrade");
    inst.writeUsualSettings(QStringLiteral("1.5"));
    QVERIFY(inst.publish(QStringLiteral("2")));

    QStringList labelsWhileOpening;
    inst.opener.whileOpening = [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *upmain = qobject_cast<TfrmUpmain *>(w); upmain && upmain->isVisible())
                labelsWhileOpening << upmain->lblState->text() << upmain->lblName->text()
                                   << upmain->lblCnt->text();
        }
    };
    const Outcome outcome = runUpgrade(inst.context());
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.stage, Stage::Opened);

    // The package is downloaded into paths.workDir under its published name.
    const QString local = inst.paths.workDir + packageName;
    QCOMPARE(inst.opener.opened, QStringList{local});
    QCOMPARE(readAll(local), packageScript);
    QCOMPARE(labelsWhileOpening,
             (QStringList{QStringLiteral("다운로드가 완료 되었습니다. 잠시만 기다려 주세요..."),
                          packageName, QString()}));
    QVERIFY(inst.prompt.messages.isEmpty());

    // The package installs the new program; until then the old one waits under the backup name.
    QVERIFY(!QFile::exists(inst.paths.program));
    QCOMPARE(readAll(inst.paths.backup), installedProgram);
    // The downloaded version ini is kept in the work folder, byte for byte as published.
    QCOMPARE(readAll(inst.paths.workDir + QStringLiteral("newqorvanex.ini")),
             readAll(inst.releaseFile(QStringLiteral("newqorvanex.ini"))));

    // Exactly four requests in this order: ini, its signature, package, its signature.
    QCOMPARE(inst.requested(),
             (QStringList{"/upgrade/newqorvanex.ini", "/upgrade/newqorvanex.ini.sig",
                          "/upgrade/" + packageName, "/upgrade/" + packageName + ".sig"}));
    // Every request carried "Cache-Control: no-cache".
    for (const auto &request : inst.server->requests())
        QCOMPARE(request.headers.value("cache-control"), QByteArray("no-cache"));
}

void TestUpgradeFlow::missingSettingsValuesFallBackToDefaults()
{
    // Settings that hold none of the upgrade's values: version 0, the built-in download folder,
    // "newqorvanex.ini" and the built-in public key.
    Installation inst;
    QVERIFY(inst.setUp());
    inst.installProgram();
    // Only ID is written, so every upgrade value falls back to a default.
    inst.writeSettings({});
    // 0.1 is newer than the default installed version 0.
    QVERIFY(inst.publish(QStringLiteral("0.1")));

    UpgradeContext context = inst.context();
    // The defaults are pointed at the test server and key, since context() sets them elsewhere.
    context.defaultServerDir = inst.serverDir();
    context.builtinPublicKey = inst.publicKey;
    const Outcome outcome = runUpgrade(context);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.stage, Stage::Opened);
    // The first request uses the default ini name.
    QCOMPARE(inst.requested().value(0), QStringLiteral("/upgrade/newqorvanex.ini"));
    QCOMPARE(inst.opener.opened, QStringList{inst.paths.workDir + packageName});
}

void TestUpgradeFlow::realPackageRuns()
{
#ifdef Q_OS_WIN
    QSKIP("the package here is a shell script");
#endif
    Installation inst;
    QVERIFY(inst.setUp());
    inst.installProgram();
    inst.writeUsualSettings(QStringLiteral("1"));
    QVERIFY(inst.publish(QStringLiteral("2")));

    ShellPackageOpener shell;
    UpgradeContext context = inst.context(&shell);
    context.settleDelay = std::chrono::milliseconds(500); // as in the program
    const Outcome outcome = runUpgrade(context);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.stage, Stage::Opened);
    QVERIFY(inst.prompt.messages.isEmpty());
    const QString marker = inst.paths.workDir + QStringLiteral("installed.marker");
    // The script's marker is polled for up to 30 s rather than checked once.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(marker); }, 30000));
    QCOMPARE(readAll(marker), QByteArray("installed\n"));
}

void TestUpgradeFlow::nothingOpenedAndBackupRestored_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("message"); // what the one message starts with
    QTest::addColumn<QStringList>("requested");
    // How many times the opener is asked to open the package.
    QTest::addColumn<int>("openAttempts");

    const QString ini = QStringLiteral("/upgrade/newqorvanex.ini");
    const QString iniSig = ini + QStringLiteral(".sig");
    const QString pkg = QStringLiteral("/upgrade/") + packageName;
    const QString pkgSig = pkg + QStringLiteral(".sig");
    // Stages are stored as int to fit the int column.
    const int upToDate = int(Stage::UpToDate);
    const int failed = int(Stage::Failed);

    // Up-to-date rows stop after fetching the ini and its signature, without touching the package.
    QTest::addRow("equal version") << "equal" << upToDate << texts::alreadyCurrent
                                   << QStringList{ini, iniSig} << 0;
    QTest::addRow("lower version") << "lower" << upToDate << texts::alreadyCurrent
                                   << QStringList{ini, iniSig} << 0;
    QTest::addRow("1.10 is not newer than 1.9") << "decimal" << upToDate << texts::alreadyCurrent
                                                << QStringList{ini, iniSig} << 0;
    QTest::addRow("the main program's VER key") << "VER" << upToDate << texts::alreadyCurrent
                                                << QStringList{ini, iniSig} << 0;
    QTest::addRow("package changed after signing")
        << "tampered package" << failed << texts::signatureInvalid
        << QStringList{ini, iniSig, pkg, pkgSig} << 0;
    QTest::addRow("package signature missing")
        << "no package signature" << failed << texts::signatureInvalid
        << QStringList{ini, iniSig, pkg, pkgSig} << 0;
    QTest::addRow("an older release's package, signed as genuinely, slipped in")
        << "older package" << failed << texts::signatureInvalid
        << QStringList{ini, iniSig, pkg, pkgSig} << 0;
    QTest::addRow("version ini without the package's digest")
        << "no digest" << failed << texts::signatureInvalid << QStringList{ini, iniSig, pkg, pkgSig}
        << 0;
    // Without a package there is nothing to fetch a signature for, so the request list ends at the
    // package.
    QTest::addRow("package missing") << "no package" << failed << texts::packageUnavailable
                                     << QStringList{ini, iniSig, pkg} << 0;
    QTest::addRow("version ini changed after signing")
        << "tampered ini" << failed << texts::signatureInvalid << QStringList{ini, iniSig} << 0;
    QTest::addRow("version ini missing") << "no ini" << failed << texts::versionInfoUnavailable
                                         << QStringList{ini} << 0;
    QTest::addRow("signed with another key") << "other key" << failed << texts::signatureInvalid
                                             << QStringList{ini, iniSig} << 0;
    // With no key at all, not even the ini is requested.
    QTest::addRow("no public key anywhere") << "no key" << failed << texts::signatureInvalid
                                            << QStringList{} << 0;
    QTest::addRow("server unreachable") << "unreachable" << failed
                                        << texts::versionInfoUnavailable << QStringList{} << 0;
    QTest::addRow("package cannot be opened")
        << "open fails" << failed << texts::packageNotOpened
        << QStringList{ini, iniSig, pkg, pkgSig} << 1;
}

void TestUpgradeFlow::nothingOpenedAndBackupRestored()
{
    QFETCH(QString, scenario);
    QFETCH(int, stage);
    QFETCH(QString, message);
    QFETCH(QStringList, requested);
    QFETCH(int, openAttempts);

    Installation inst;
    QVERIFY(inst.setUp());
    inst.installProgram();
    inst.writeUsualSettings(QStringLiteral("1"));
    // The baseline is version 1 installed and 2 published; each scenario then changes one thing.
    QVERIFY(inst.publish(QStringLiteral("2")));
    UpgradeContext context = inst.context();

    const QString iniFile = inst.releaseFile(QStringLiteral("newqorvanex.ini"));
    if (scenario == "equal") {
        // "2.0" counts as equal to the published "2", so versions are compared as numbers, not as
        // text.
        inst.writeUsualSettings(QStringLiteral("2.0"));
    } else if (scenario == "lower") {
        inst.writeUsualSettings(QStringLiteral("3"));
    } else if (scenario == "decimal") {
        inst.writeUsualSettings(QStringLiteral("1.9"));
        QVERIFY(inst.publish(QStringLiteral("1.10")));
    } else if (scenario == "VER") {
        // Only the upper-case VER key gives version 2, equal to the published one. No InfoFName is
        // set, so the default ini name is used.
        inst.writeSettings({{QStringLiteral("VER"), QStringLiteral("2")},
                            {QStringLiteral("ServerDir"), inst.serverDir()},
                            {QStringLiteral("UpdatePublicKey"), inst.publicKey}});
    } else if (scenario == "tampered package") {
        // A line appended after signing makes the package signature fail.
        writeAll(inst.releaseFile(packageName), packageScript + "rm -rf \"$HOME\"\n");
    } else if (scenario == "no package signature") {
        QVERIFY(QFile::remove(inst.releaseFile(packageName + QStringLiteral(".sig"))));
    } else if (scenario == "older package") {
        // Release 1.5 as it was once published, then release 2 over it; the server then hands
        // out 1.5's package with 1.5's valid signature under 2's name.
        QVERIFY(inst.publish(QStringLiteral("1.5"), packageScript + "# release 1.5\n"));
        const QByteArray olderPackage = readAll(inst.releaseFile(packageName));
        const QByteArray olderSignature = readAll(inst.releaseFile(packageName + ".sig"));
        QVERIFY(inst.publish(QStringLiteral("2")));
        writeAll(inst.releaseFile(packageName), olderPackage);
        // Both files carry valid signatures of the same key. The version 2 ini, however, names the
        // SHA-256 of release 2's package, not 1.5's.
        writeAll(inst.releaseFile(packageName + ".sig"), olderSignature);
    } else if (scenario == "no digest") {
        QByteArray text = readAll(iniFile);
        const qsizetype at = text.indexOf("ExeDirSha256=");
        QVERIFY(at > 0);
        // Removes the digest line including its newline, then re-signs the ini, so only the
        // missing digest is wrong.
        text.remove(at, text.indexOf('\n', at) + 1 - at);
        writeAll(iniFile, text);
        QVERIFY(!releaseTool({QStringLiteral("sign"), inst.keyFile, iniFile}).isEmpty());
    } else if (scenario == "no package") {
        QVERIFY(QFile::remove(inst.releaseFile(packageName)));
    } else if (scenario == "tampered ini") {
        QByteArray text = readAll(iniFile);
        // The version is changed without re-signing, so the ini signature fails and nothing past
        // it is fetched.
        text.replace("VER=2", "VER=9");
        writeAll(iniFile, text);
    } else if (scenario == "no ini") {
        QVERIFY(QFile::remove(iniFile));
    } else if (scenario == "other key") {
        const QString otherKey = releaseTool(
            {QStringLiteral("keygen"), inst.temp.filePath(QStringLiteral("keys/other.key"))});
        QVERIFY(!otherKey.isEmpty());
        // The trusted key comes from a second keygen, so the published signatures do not match it.
        inst.writeSettings({{QStringLiteral("Ver"), QStringLiteral("1")},
                            {QStringLiteral("ServerDir"), inst.serverDir()},
                            {QStringLiteral("UpdatePublicKey"), otherKey}});
    } else if (scenario == "no key") {
        // No UpdatePublicKey is written, and context() sets no built-in key.
        inst.writeSettings({{QStringLiteral("Ver"), QStringLiteral("1")},
                            {QStringLiteral("ServerDir"), inst.serverDir()}});
    } else if (scenario == "unreachable") {
        // No Ver is written, and the download folder is a closed port.
        inst.writeSettings(
            {{QStringLiteral("ServerDir"),
              QStringLiteral("http://127.0.0.1:%1/upgrade/").arg(closedLoopbackPort())},
             {QStringLiteral("UpdatePublicKey"), inst.publicKey}});
    } else if (scenario == "open fails") {
        inst.opener.succeed = false;
    } else {
        QFAIL("unknown scenario");
    }

    const Outcome outcome = runUpgrade(context);
    QVERIFY(outcome.ended);
    QCOMPARE(int(outcome.stage), stage);
    QCOMPARE(inst.opener.opened.size(), openAttempts);
    // The exact request list, in order, as given by the row.
    QCOMPARE(inst.requested(), requested);
    QCOMPARE(inst.prompt.messages.size(), 1);
    QVERIFY2(inst.prompt.messages[0].text.startsWith(message),
             qPrintable(inst.prompt.messages[0].text));

    // The installation is as it was: its program in place, no backup beside it.
    QCOMPARE(readAll(inst.paths.program), installedProgram);
    QVERIFY(!QFile::exists(inst.paths.backup));
    // Nothing unverified was left where it could be opened by hand.
    if (openAttempts == 0)
        QVERIFY(!QFile::exists(inst.paths.workDir + packageName));
}

void TestUpgradeFlow::noInstalledProgramStopsBeforeDownloading()
{
    Installation inst;
    QVERIFY(inst.setUp());
    inst.writeUsualSettings(QStringLiteral("1"));
    QVERIFY(inst.publish(QStringLiteral("2")));

    const Outcome outcome = runUpgrade(inst.context());
    QVERIFY(outcome.ended);
    // Without a program no backup can be made, so the job stops before any request.
    QCOMPARE(outcome.stage, Stage::BackupFailed);
    // The start window closes after the message.
    QVERIFY(!outcome.startWindowOpen);
    QCOMPARE(inst.prompt.messages.size(), 1);
    QCOMPARE(inst.prompt.messages[0].text, QStringLiteral("백업화일을 만들 수 없습니다."));
    QVERIFY(inst.requested().isEmpty());
    QVERIFY(inst.opener.opened.isEmpty());
}

void TestUpgradeFlow::leftoverBackupIsNotThrownAway()
{
    // An earlier upgrade broke off after its backup: the backup is the only program left.
    Installation inst;
    QVERIFY(inst.setUp());
    // Only the backup exists, not the program.
    writeAll(inst.paths.backup, installedProgram);
    inst.writeUsualSettings(QStringLiteral("1"));
    QVERIFY(inst.publish(QStringLiteral("2")));

    const Outcome outcome = runUpgrade(inst.context());
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.stage, Stage::BackupFailed);
    QCOMPARE(inst.prompt.messages.size(), 1);
    QCOMPARE(inst.prompt.messages[0].text, texts::backupImpossible);
    // The backup is moved back under the program's name, not deleted.
    QCOMPARE(readAll(inst.paths.program), installedProgram);
    QVERIFY(!QFile::exists(inst.paths.backup));
    QVERIFY(inst.requested().isEmpty());
}

void TestUpgradeFlow::missingSettingsStopBeforeDownloading()
{
    Installation inst;
    QVERIFY(inst.setUp());
    inst.installProgram();
    QVERIFY(inst.publish(QStringLiteral("2")));
    UpgradeContext context = inst.context();
    context.defaultServerDir = inst.serverDir();
    context.builtinPublicKey = inst.publicKey;

    const Outcome outcome = runUpgrade(context);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.stage, Stage::NoSettings);
    QVERIFY(outcome.startWindowOpen); // stays until the user closes it
    QCOMPARE(inst.prompt.messages.size(), 1);
    QCOMPARE(inst.prompt.messages[0].text,
             QStringLiteral("프로그램의 정보가 없습니다.\r\r업체에 문의 하여 주십시요"));
    QVERIFY(inst.requested().isEmpty());
    QVERIFY(inst.opener.opened.isEmpty());
    QCOMPARE(readAll(inst.paths.program), installedProgram);
    QVERIFY(!QFile::exists(inst.paths.backup));
    // Reading the settings did not create them.
    QVERIFY(!QFile::exists(inst.temp.filePath(QStringLiteral("settings/qorvanex/qorvanex.ini"))));
}

// The message boxes and file dialogs of both programs speak Korean, not Qt's English: Qt's own
// translations are installed at start.
void TestUpgradeFlow::qtsOwnTextsInKorean()
{
    // Any precomposed Hangul syllable.
    const QRegularExpression hangul(QStringLiteral("[가-힣]"));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes);
    // Before translations are installed, the button shows Qt's English text; "&" marks the
    // mnemonic and is removed.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Yes"));

    QVERIFY2(installQtTranslations(*QCoreApplication::instance()),
             "Qt's Korean translations are missing (Debian: qt6-translations-l10n)");
    QMessageBox korean;
    korean.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                              QMessageBox::Ok);
    QVERIFY2(korean.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("예")),
             qPrintable(korean.button(QMessageBox::Yes)->text()));
    QVERIFY2(korean.button(QMessageBox::No)->text().startsWith(QStringLiteral("아니요")),
             qPrintable(korean.button(QMessageBox::No)->text()));
    QVERIFY2(korean.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("취소")),
             qPrintable(korean.button(QMessageBox::Cancel)->text()));
    // Only some Hangul is required in the OK text, not a particular word.
    QVERIFY2(korean.button(QMessageBox::Ok)->text().contains(hangul),
             qPrintable(korean.button(QMessageBox::Ok)->text()));

    // The file dialog as the program shows it where the system has none of its own.
    QFileDialog dialog;
    // Qt's own dialog is used, so its button box exists as a child that findChild can reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    for (QAbstractButton *button : buttons->buttons())
        QVERIFY2(button->text().contains(hangul), qPrintable(button->text()));
}

QTEST_MAIN(TestUpgradeFlow)
#include "tst_upgrade_flow.moc"
