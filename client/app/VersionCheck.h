#pragma once

#include "UpgradeVersion.h"
#include "VersionIni.h"
#include "WorkFolders.h"

#include <QString>

#include <chrono>

class QNetworkAccessManager;
class QSettings;

namespace qx::app {

// Everything the version check reaches outside itself, so that tests can point it at a
// temporary work root, their own settings and a local HTTP server.
struct VersionCheckContext
{
    QSettings *settings = nullptr; // Ver, ServerDir, InfoFName, UpdatePublicKey
    WorkFolders folders;
    QNetworkAccessManager *network = nullptr;
    QString defaultServerDir; // when the settings name no ServerDir
    QString builtinPublicKey; // when the settings name no UpdatePublicKey
    // The running program's product version; the default "1.0.0.0" (or empty) is not written.
    QString productVersion;
    std::chrono::milliseconds stallTimeout{std::chrono::seconds(30)};
};

// The start-up check against the download server's version ini. It decides; the main window
// ends the session and hands over.
//
// Nothing downloaded is trusted unsigned: the version ini counts as read only when its
// signature file beside it verifies, and an upgrade program only when ExeDirUpSig verifies
// it and its SHA-256 is the one the signed ini names (ExeDirUpSha256), so neither a forged ini,
// a forged program nor an older signed program can stop or replace the installation.
class VersionCheck
{
public:
    enum class Decision
    {
        GoOn,              // nothing newer (or nothing readable): work with this version
        Stop,              // the server's version is negative: every client stops at start
        Upgrade,           // a newer version; the verified upgrade program is ready
        UpgradeUnavailable // a newer version, but its upgrade program cannot be had verified
    };

    struct Result
    {
        Decision decision = Decision::GoOn;
        bool iniRead = false;
        qx::upgrade::VersionNumber installed;
        qx::upgrade::VersionNumber server;
        qx::upgrade::VersionInfo info;
        QString upgradeProgram; // Upgrade: the local path to start
        QString problem;        // why the ini was not read or the upgrade program is missing
    };

    explicit VersionCheck(const VersionCheckContext &context) : m_context(context) {}

    Result run();

private:
    bool readIni(Result &result, const QString &serverDir, const QString &infoFileName,
                 const QByteArray &publicKey);
    bool prepareUpgradeProgram(Result &result, const QString &serverDir,
                               const QByteArray &publicKey);

    VersionCheckContext m_context;
};

} // namespace qx::app
