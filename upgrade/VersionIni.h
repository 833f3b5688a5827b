#pragma once

#include "UpgradeVersion.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qx::upgrade {

// An ini text read the way the Windows profile functions read it: section and key names are
// case-insensitive, the first occurrence of a key wins, blanks around names and values are
// dropped, a value in double quotes loses its quotes, lines starting with ';' or '#' are
// comments. QSettings is not used on purpose: it would split values at commas and treat
// backslashes as escapes, and the release notes and addresses may contain both.
class IniDocument
{
public:
    static IniDocument parse(const QByteArray &utf8);

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;

private:
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };
    const Entry *find(const QString &section, const QString &key) const;

    QList<Entry> m_entries;
};

// The version ini on the download server ("newqorvanex.ini"), which the main program reads to
// decide whether to hand over to the upgrade program and which the upgrade program reads again
// to find the release package.
struct VersionInfo
{
    static inline const QString infoSection = QStringLiteral("QORVANEX_INFO");
    static inline const QString pcSection = QStringLiteral("QORVANEX_INFO_PC");

    VersionNumber version;       // VER, 0 when missing or not a number
    QString infoFileName;        // InfoFName
    QString serverDir;           // ServerDir: base address of the release folder
    QString infoText;            // Infotxt
    QString localAlias;          // LocalAlias
    QString package;             // ExeDir: the release package in ServerDir
    QString packageSignature;    // ExeDirSig: its detached signature in ServerDir
    QString packageSha256;       // ExeDirSha256: its SHA-256 in hex
    QString upgradeProgram;      // ExeDirUp: qorvanexup itself
    QString upgradeProgramSignature; // ExeDirUpSig
    QString upgradeProgramSha256;    // ExeDirUpSha256

    static VersionInfo fromIni(const IniDocument &ini);
    // Whether the downloaded bytes are the file this (signed) ini names by its digest. A file
    // with a valid signature of its own can still be an older release's; only the digest in the
    // ini ties it to this version. No digest in the ini: nothing matches.
    static bool matchesDigest(const QByteArray &data, const QString &sha256Hex);
    static VersionInfo parse(const QByteArray &utf8) { return fromIni(IniDocument::parse(utf8)); }
};

} // namespace qx::upgrade
