#pragma once

#include "UpgradePaths.h"
#include "UpgradeSettings.h"
#include "VersionIni.h"

#include <QObject>
#include <QString>

#include <chrono>

class QNetworkAccessManager;

namespace qx::upgrade {

class PackageOpener;
class UpgradePrompt;

// Everything the upgrade reaches outside itself, so that tests can point it at temporary
// folders, a local server, a recording opener and a prompt that never blocks.
struct UpgradeContext
{
    UpgradePaths paths;
    QString defaultServerDir;   // when the settings name no ServerDir
    QString builtinPublicKey;   // when the settings name no UpdatePublicKey (base64)
    UpgradePrompt *prompt = nullptr;
    PackageOpener *opener = nullptr;
    QNetworkAccessManager *network = nullptr;
    // The main program starts us just before it ends; give it time to let go of its file.
    std::chrono::milliseconds settleDelay{500};
    std::chrono::milliseconds stallTimeout{std::chrono::seconds(60)};
};

// The upgrade of the installed main program, in two halves: prepare() is what the start window
// does while it is created (backup, settings, version ini), runAction() is the action of the
// upgrade window (compare, download, verify, open).
//
// Nothing downloaded is used before its signature verifies against the configured public key:
// the version ini and the release package each have a signature file beside them, and the
// package must also be the one the signed ini names by its SHA-256. When a step
// after the backup fails, or there is nothing newer to install, the backup is renamed back, so
// the user is never left without a main program.
class UpgradeJob : public QObject
{
    Q_OBJECT
public:
    enum class Stage {
        Created,
        Ready,        // the version ini is read and verified; runAction() may follow
        BackupFailed, // the program could not be renamed: stopped before any download
        NoSettings,   // no settings on this machine: nothing more is done
        Failed,       // a step after the backup failed; the backup is back in place
        UpToDate,     // the server offers no newer version; the backup is back in place
        Opened        // the verified package was opened and installs the new program
    };
    Q_ENUM(Stage)

    explicit UpgradeJob(const UpgradeContext &context, QObject *parent = nullptr);

    Stage prepare();
    Stage runAction();

    Stage stage() const { return m_stage; }
    bool isFinished() const { return m_stage != Stage::Created && m_stage != Stage::Ready; }
    const UpgradeSettings &settings() const { return m_settings; }
    const VersionInfo &serverInfo() const { return m_serverInfo; }
    QString packagePath() const { return m_packagePath; }

signals:
    void stateChanged(const QString &text);
    void packageNameChanged(const QString &name);
    void countChanged(const QString &text);
    void finished(qx::upgrade::UpgradeJob::Stage stage);

private:
    void settle();
    bool makeBackup();
    bool restoreBackup();
    Stage finish(Stage stage);
    Stage fail(const QString &text);
    bool verify(const QString &folder, const QString &signatureName, const QByteArray &data,
                QString *problem);

    UpgradeContext m_context;
    Stage m_stage = Stage::Created;
    bool m_backupMade = false;
    UpgradeSettings m_settings;
    QByteArray m_publicKey;
    VersionInfo m_serverInfo;
    QString m_packagePath;
};

// The last part of a name taken from a downloaded file, as a local file name; empty when it
// names no file. Keeps what the server says from reaching outside the work folder.
QString localFileName(const QString &name);

} // namespace qx::upgrade
