#pragma once

#include "UpgradeVersion.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace qx::upgrade {

inline const QString kDefaultInfoFileName = QStringLiteral("newqorvanex.ini");

// The per-user settings both programs share: on Windows the registry key
// HKEY_CURRENT_USER\Software\qorvanex itself, elsewhere the ini file of organisation and
// application "qorvanex" in the user's configuration folder (QSettings::setPath moves it).
std::unique_ptr<QSettings> openQorvanexSettings();

// Whether the settings are there at all: the registry key exists or the ini file does. Reading
// never creates them.
bool qorvanexSettingsExist(const QSettings &settings);

// A top-level value by name, ignoring case: the registry ignores it, so the main program's
// "VER" and the upgrade program's "Ver" are one value there and must be one in the ini file too.
QVariant readSetting(const QSettings &settings, const QString &name);

// What the upgrade program reads from the settings, defaults applied.
struct UpgradeSettings
{
    VersionNumber installed;  // Ver, "0" when empty
    QString serverDir;        // ServerDir, the default download folder when empty
    QString infoFileName;     // InfoFName, "newqorvanex.ini" when empty
    QString publicKey;        // UpdatePublicKey, base64; the built-in key when empty

    static UpgradeSettings read(const QSettings &settings, const QString &defaultServerDir,
                                const QString &builtinPublicKey);
};

} // namespace qx::upgrade
