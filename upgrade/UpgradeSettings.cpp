/*
 * Opens the per-user settings, tells whether they exist, and reads the upgrade values with
 * case-insensitive names. Missing or blank values fall back to defaults.
 */
#include "UpgradeSettings.h"

#include <QFileInfo>

namespace qx::upgrade {

std::unique_ptr<QSettings> openQorvanexSettings()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\qorvanex"),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("qorvanex"), QStringLiteral("qorvanex"));
#endif
}

bool qorvanexSettingsExist(const QSettings &settings)
{
#ifdef Q_OS_WIN
    if (settings.format() == QSettings::NativeFormat) {
        const QSettings software(QStringLiteral("HKEY_CURRENT_USER\\Software"),
                                 QSettings::NativeFormat);
        // Opening a key never shows whether it exists, so the parent key is asked for a child
        // group of that name, ignoring case as the registry does.
        return software.childGroups().contains(QStringLiteral("qorvanex"), Qt::CaseInsensitive);
    }
#endif
    // For the ini format the settings exist exactly when the file does.
    return QFileInfo(settings.fileName()).isFile();
}

QVariant readSetting(const QSettings &settings, const QString &name)
{
    // An exact match is tried first; otherwise the first top-level key equal to the name ignoring
    // case wins, in the order childKeys() returns them.
    if (settings.contains(name))
        return settings.value(name);
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return settings.value(key);
    }
    // An invalid QVariant converts to an empty string, which textOr() below turns into the
    // fallback.
    return {};
}

namespace {

QString textOr(const QVariant &value, const QString &fallback)
{
    const QString text = value.toString().trimmed();
    // Whitespace-only text counts as blank, so "  " gives the fallback too.
    return text.isEmpty() ? fallback : text;
}

} // namespace

UpgradeSettings UpgradeSettings::read(const QSettings &settings, const QString &defaultServerDir,
                                      const QString &builtinPublicKey)
{
    UpgradeSettings s;
    // A missing or unreadable Ver reads as 0, so any positive server version is newer.
    s.installed = VersionNumber::parseOrZero(readSetting(settings, QStringLiteral("Ver")).toString());
    s.serverDir = textOr(readSetting(settings, QStringLiteral("ServerDir")), defaultServerDir);
    s.infoFileName = textOr(readSetting(settings, QStringLiteral("InfoFName")),
                            kDefaultInfoFileName);
    s.publicKey = textOr(readSetting(settings, QStringLiteral("UpdatePublicKey")),
                         builtinPublicKey.trimmed());
    return s;
}

} // namespace qx::upgrade
