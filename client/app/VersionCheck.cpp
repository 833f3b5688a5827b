/*
 * Runs the start-up check that decides whether the program goes on, stops or hands over to a
 * verified upgrade program. run writes the running product version to Ver when it is usable, then
 * reads the upgrade settings. It calls readIni to fetch and verify the version ini, and then
 * compares the installed and server versions. When the server's version is newer,
 * prepareUpgradeProgram reuses or downloads the upgrade program, accepting it only when both its
 * signature and its digest match. Every step fills the shared Result, whose problem field holds
 * the reason for the latest failure.
 */
#include "VersionCheck.h"

#include "NoCacheDownload.h"
#include "UpdateSignature.h"
#include "UpgradeJob.h"
#include "UpgradeSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace qx::app {

using namespace qx::upgrade;

namespace {

bool isDefaultProductVersion(const QString &version)
{
    const QString v = version.trimmed();
    return v.isEmpty() || v == QStringLiteral("1.0.0.0");
}

// Ver is read back as a decimal number. A version that would not come back as itself ("1.2.0.0"
// reads as 0) is not written: below every release, it would hand each start over to the
// upgrade. The build refuses such a version; this keeps a wrong one from doing harm anyway.
bool readsBackAsItself(const QString &version)
{
    // The version is accepted only when it parses as a version number that is neither negative nor
    // zero.
    const auto number = VersionNumber::parse(version);
    return number && !number->isNegative() && !number->isZero();
}

QString settingName(const QSettings &settings, const QString &name)
{
    // The existing key's own spelling is reused, so writing "VER" updates a stored "Ver" instead
    // of adding a second key. An unknown name is returned unchanged.
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return name;
}

} // namespace

VersionCheck::Result VersionCheck::run()
{
    Result result;
    QSettings &settings = *m_context.settings;
    // EnsureFolder throws WorkFolderError when temp cannot be made, so run then returns no Result.
    EnsureFolder(m_context.folders.temp());

    QString serverDir;
    if (qorvanexSettingsExist(settings)) {
        const QString productVersion = m_context.productVersion.trimmed();
        if (!isDefaultProductVersion(productVersion)) {
            if (readsBackAsItself(productVersion)) {
                // Ver is written before the settings are read below, so that read sees the new
                // value.
                settings.setValue(settingName(settings, QStringLiteral("VER")), productVersion);
                settings.sync();
            } else {
                result.problem = QStringLiteral("product version \"%1\" is not a decimal "
                                                "number; Ver is left as it is")
                                     .arg(productVersion);
            }
        }
        const UpgradeSettings s =
            UpgradeSettings::read(settings, m_context.defaultServerDir, m_context.builtinPublicKey);
        result.installed = s.installed;
        serverDir = s.serverDir;
        const QByteArray key = decodePublicKey(s.publicKey);
        // An ini that gives no file name or no server folder leaves the values from the settings
        // in place. A server folder that the ini does give is used for the upgrade download.
        if (readIni(result, s.serverDir, s.infoFileName, key)) {
            result.info.infoFileName =
                result.info.infoFileName.isEmpty() ? s.infoFileName : result.info.infoFileName;
            if (!result.info.serverDir.trimmed().isEmpty())
                serverDir = result.info.serverDir;
        }
        // When the ini is unread, server keeps its default value, which passes the <= test, and
        // iniRead is false, so the result is GoOn. A read ini that says 0 also gives GoOn, and one
        // that says a negative number gives Stop. A negative installed version enters this branch
        // too, and the same test on the ini decides the outcome.
        if (result.installed.isNegative() || result.server <= VersionNumber()) {
            // Only a version ini that was read and says a negative number stops the program.
            result.decision =
                result.iniRead && !result.server.isZero() ? Decision::Stop : Decision::GoOn;
            return result;
        }
        if (result.installed >= result.server) {
            // When the installation is up to date, the copy of the ini that readIni saved in temp
            // is removed.
            const QString local = localFileName(s.infoFileName);
            if (!local.isEmpty())
                QFile::remove(m_context.folders.tempFile(local));
            result.decision = Decision::GoOn;
            return result;
        }
        result.decision = prepareUpgradeProgram(result, serverDir, key)
                              ? Decision::Upgrade
                              : Decision::UpgradeUnavailable;
        return result;
    }
    result.problem = QStringLiteral("no settings: the version ini is not read");
    return result;
}

bool VersionCheck::readIni(Result &result, const QString &serverDir, const QString &infoFileName,
                           const QByteArray &publicKey)
{
    const QString localName = localFileName(infoFileName);
    const QUrl url = joinUrl(serverDir, infoFileName);
    const FetchResult ini = fetchUrl(*m_context.network, url, m_context.stallTimeout);
    // A name with no usable local file part also fails, because the verified ini could not be
    // saved anywhere. In that case the error text may be empty.
    if (!ini.ok || localName.isEmpty()) {
        result.problem = url.toString() + QStringLiteral(": ") + ini.error;
        return false;
    }
    if (publicKey.isEmpty()) {
        result.problem = QStringLiteral("no public key to check %1 with").arg(url.toString());
        return false;
    }
    // The signature file is fetched from the same server folder under a name derived from the
    // ini's name.
    const QUrl signatureUrl = joinUrl(serverDir, signatureFileName(infoFileName));
    const FetchResult signature =
        fetchUrl(*m_context.network, signatureUrl, m_context.stallTimeout);
    if (!signature.ok ||
        !verifyDetached(ini.data, decodeSignatureFile(signature.data), publicKey)) {
        result.problem = QStringLiteral("%1 does not verify").arg(url.toString());
        return false;
    }
    // Only bytes that passed verification reach temp and are parsed.
    saveFile(m_context.folders.tempFile(localName), ini.data);
    result.info = VersionInfo::parse(ini.data);
    result.server = result.info.version;
    result.iniRead = true;
    return true;
}

bool VersionCheck::prepareUpgradeProgram(Result &result, const QString &serverDir,
                                         const QByteArray &publicKey)
{
    const VersionInfo &info = result.info;
    const QString name = localFileName(info.upgradeProgram);
    // The program name, its signature file and its digest must all be present before anything is
    // fetched.
    if (name.isEmpty() || info.upgradeProgramSignature.trimmed().isEmpty() ||
        info.upgradeProgramSha256.trimmed().isEmpty()) {
        result.problem = QStringLiteral("the version ini names no signed upgrade program");
        return false;
    }
    // The signature is fetched once and checks both the cached copy and any fresh download.
    const QUrl signatureUrl = joinUrl(serverDir, info.upgradeProgramSignature);
    const FetchResult signatureFile =
        fetchUrl(*m_context.network, signatureUrl, m_context.stallTimeout);
    if (!signatureFile.ok) {
        result.problem = signatureUrl.toString() + QStringLiteral(": ") + signatureFile.error;
        return false;
    }
    const QByteArray signature = decodeSignatureFile(signatureFile.data);
    const QString local = m_context.folders.tempFile(name);

    // A signature alone says the program was released once, not that it is this release's: an
    // older, genuinely signed one could be served in its place. The digest in the signed ini
    // says which bytes this release's program is.
    const auto isThisRelease = [&](const QByteArray &data) {
        return verifyDetached(data, signature, publicKey) &&
               VersionInfo::matchesDigest(data, info.upgradeProgramSha256);
    };

    // A copy left in temp by an earlier attempt is used only when it is this release's program.
    bool ready = false;
    QFile existing(local);
    if (existing.open(QIODevice::ReadOnly)) {
        ready = isThisRelease(existing.readAll());
        existing.close();
        // A cached copy that fails either check is deleted, so the download below replaces it.
        if (!ready)
            QFile::remove(local);
    }
    if (!ready) {
        const QUrl url = joinUrl(serverDir, info.upgradeProgram);
        const FetchResult program = fetchUrl(*m_context.network, url, m_context.stallTimeout);
        if (!program.ok) {
            result.problem = url.toString() + QStringLiteral(": ") + program.error;
            return false;
        }
        if (!isThisRelease(program.data)) {
            result.problem = QStringLiteral("%1 does not verify").arg(url.toString());
            return false;
        }
        QString error;
        if (!saveFile(local, program.data, &error)) {
            result.problem = local + QStringLiteral(": ") + error;
            return false;
        }
    }
    // Owner execute and read permissions are added so that the saved program can be started.
    QFile::setPermissions(local, QFile::permissions(local) | QFileDevice::ExeOwner |
                                     QFileDevice::ExeUser | QFileDevice::ReadOwner);
    // upgradeProgram is set only on this successful path.
    result.upgradeProgram = local;
    return true;
}

} // namespace qx::app
