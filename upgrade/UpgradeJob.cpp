#include "UpgradeJob.h"

#include "NoCacheDownload.h"
#include "PackageOpener.h"
#include "UpdateSignature.h"
#include "UpgradePrompt.h"
#include "UpgradeTexts.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace qx::upgrade {

using Kind = UpgradePrompt::Kind;

QString localFileName(const QString &name)
{
    QString file = name.trimmed();
    const qsizetype cut = std::max(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
    file = file.mid(cut + 1);
    if (file == QStringLiteral(".") || file == QStringLiteral(".."))
        return {};
    return file;
}

UpgradeJob::UpgradeJob(const UpgradeContext &context, QObject *parent)
    : QObject(parent), m_context(context)
{
    Q_ASSERT(m_context.prompt && m_context.opener && m_context.network);
}

void UpgradeJob::settle()
{
    if (m_context.settleDelay.count() <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(m_context.settleDelay, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool UpgradeJob::makeBackup()
{
    const UpgradePaths &paths = m_context.paths;
    // The old backup goes only when there is a program to take its place: after an upgrade that
    // broke off it may be the one copy left.
    const bool haveProgram = QFileInfo(paths.program).isFile();
    if (haveProgram && QFileInfo::exists(paths.backup))
        QFile::remove(paths.backup);
    settle();
    if (QFile::rename(paths.program, paths.backup)) {
        m_backupMade = true;
        return true;
    }
    if (!haveProgram && QFileInfo(paths.backup).isFile())
        QFile::rename(paths.backup, paths.program);
    return false;
}

bool UpgradeJob::restoreBackup()
{
    if (!m_backupMade)
        return true;
    const UpgradePaths &paths = m_context.paths;
    // A program that is there again (put back by hand, say) is newer than our backup.
    if (QFileInfo::exists(paths.program)) {
        m_backupMade = false;
        return true;
    }
    if (!QFile::rename(paths.backup, paths.program))
        return false;
    m_backupMade = false;
    return true;
}

UpgradeJob::Stage UpgradeJob::finish(Stage stage)
{
    m_stage = stage;
    emit finished(stage);
    return stage;
}

UpgradeJob::Stage UpgradeJob::fail(const QString &text)
{
    QString message = text;
    if (!restoreBackup()) {
        message += QStringLiteral("\n\n") + texts::backupNotRestored + u'\n' +
                   QDir::toNativeSeparators(m_context.paths.backup);
    }
    m_context.prompt->message(Kind::Warning, message);
    return finish(Stage::Failed);
}

bool UpgradeJob::verify(const QString &folder, const QString &signatureName,
                        const QByteArray &data, QString *problem)
{
    if (signatureName.trimmed().isEmpty()) {
        *problem = QStringLiteral("서명 파일이 지정되어 있지 않습니다.");
        return false;
    }
    const QUrl url = joinUrl(folder, signatureName);
    const FetchResult signature = fetchUrl(*m_context.network, url, m_context.stallTimeout);
    if (!signature.ok) {
        *problem = url.toString() + u'\n' + signature.error;
        return false;
    }
    if (!verifyDetached(data, decodeSignatureFile(signature.data), m_publicKey)) {
        *problem = url.toString();
        return false;
    }
    return true;
}

UpgradeJob::Stage UpgradeJob::prepare()
{
    if (m_stage != Stage::Created)
        return m_stage;
    const UpgradePaths &paths = m_context.paths;

    if (!makeBackup()) {
        m_context.prompt->message(Kind::Warning, texts::backupImpossible);
        return finish(Stage::BackupFailed);
    }

    if (!QDir().mkpath(paths.workDir)) {
        return fail(texts::workFolderImpossible + u'\n' +
                    QDir::toNativeSeparators(paths.workDir));
    }

    const std::unique_ptr<QSettings> settings = openQorvanexSettings();
    if (!qorvanexSettingsExist(*settings)) {
        const bool restored = restoreBackup();
        m_context.prompt->message(Kind::Warning,
                                  restored ? texts::noSettings
                                           : texts::noSettings + QStringLiteral("\n\n") +
                                                 texts::backupNotRestored);
        return finish(Stage::NoSettings);
    }
    m_settings = UpgradeSettings::read(*settings, m_context.defaultServerDir,
                                       m_context.builtinPublicKey);

    // Without a key nothing could be verified: better to say so before downloading anything.
    m_publicKey = decodePublicKey(m_settings.publicKey);
    if (m_publicKey.isEmpty())
        return fail(texts::signatureInvalid + u'\n' + texts::noPublicKey);

    const QString infoName = localFileName(m_settings.infoFileName);
    const QUrl infoUrl = joinUrl(m_settings.serverDir, m_settings.infoFileName);
    const FetchResult info = fetchUrl(*m_context.network, infoUrl, m_context.stallTimeout);
    if (!info.ok || infoName.isEmpty()) {
        return fail(texts::versionInfoUnavailable + u'\n' + infoUrl.toString() + u'\n' +
                    info.error);
    }
    // The version ini says where the package is and which version it is; a forged one could
    // send us to an older, once genuinely signed package.
    QString problem;
    if (!verify(m_settings.serverDir, signatureFileName(m_settings.infoFileName), info.data,
                &problem))
        return fail(texts::signatureInvalid + u'\n' + problem);

    QString error;
    if (!saveFile(paths.workDir + infoName, info.data, &error))
        return fail(texts::versionInfoUnavailable + u'\n' + error);
    m_serverInfo = VersionInfo::parse(info.data);
    m_stage = Stage::Ready;
    return m_stage;
}

UpgradeJob::Stage UpgradeJob::runAction()
{
    if (m_stage != Stage::Ready)
        return m_stage;

    // The main program hands over only for a newer version; anything else here is a stale or
    // wrong version ini, and there is nothing to install.
    if (!(m_settings.installed < m_serverInfo.version)) {
        const bool restored = restoreBackup();
        m_context.prompt->message(restored ? Kind::Information : Kind::Warning,
                                  restored ? texts::alreadyCurrent
                                           : texts::alreadyCurrent + QStringLiteral("\n\n") +
                                                 texts::backupNotRestored);
        return finish(Stage::UpToDate);
    }

    const QString packageName = localFileName(m_serverInfo.package);
    if (packageName.isEmpty())
        return fail(texts::packageNotNamed);
    emit packageNameChanged(packageName);
    emit countChanged(QString());
    emit stateChanged(texts::downloading);

    const QString folder =
        m_serverInfo.serverDir.isEmpty() ? m_settings.serverDir : m_serverInfo.serverDir;
    const QUrl url = joinUrl(folder, m_serverInfo.package);
    const FetchResult package = fetchUrl(*m_context.network, url, m_context.stallTimeout);
    if (!package.ok)
        return fail(texts::packageUnavailable + u'\n' + url.toString() + u'\n' + package.error);

    QString problem;
    if (!verify(folder, m_serverInfo.packageSignature, package.data, &problem))
        return fail(texts::signatureInvalid + u'\n' + problem);
    // The package's own signature says it was released once, not that it is this release: an
    // older, genuinely signed package could be served in its place. The digest in the signed
    // version ini says which bytes this version is.
    if (!VersionInfo::matchesDigest(package.data, m_serverInfo.packageSha256))
        return fail(texts::signatureInvalid + u'\n' + texts::notThisRelease + u'\n' +
                    url.toString());

    // Only a verified package is written where it could be opened.
    const QString local = m_context.paths.workDir + packageName;
    QString error;
    if (!saveFile(local, package.data, &error))
        return fail(texts::packageUnavailable + u'\n' + QDir::toNativeSeparators(local) + u'\n' +
                    error);
    m_packagePath = local;
    emit stateChanged(texts::downloaded);

    if (!m_context.opener->open(local, &error))
        return fail(texts::packageNotOpened + u'\n' + QDir::toNativeSeparators(local) + u'\n' +
                    error);
    return finish(Stage::Opened);
}

} // namespace qx::upgrade
