/*
 * Reads the shell's settings with fallbacks and keeps the remembered login. The IDs go into the
 * settings under whatever case their keys already have. The member password goes only to the
 * credential store, when one is given. A clear-text password key left in the settings is deleted
 * on every remember or forget.
 */
#include "ShellSettings.h"

#include "CredentialStore.h"
#include "UpgradeSettings.h"

#include <QSettings>

namespace qx::app {

using qx::upgrade::readSetting;

namespace {

QString textOr(const QSettings &settings, const QString &name, const QString &fallback)
{
    // A blank or all-whitespace value counts as absent, so BaseServer set to spaces gives the
    // default.
    const QString text = readSetting(settings, name).toString().trimmed();
    return text.isEmpty() ? fallback : text;
}

// The settings' spelling of a top-level key when it is there in another case, else `name`:
// the registry ignores case, the ini file of other systems does not.
QString keyName(const QSettings &settings, const QString &name)
{
    // An exact match wins; otherwise the first child key equal to the name ignoring case is used.
    // That way remember() overwrites an existing "id" instead of adding a second "ID" beside it.
    if (settings.contains(name))
        return name;
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return name;
}

} // namespace

ShellSettings ShellSettings::read(const QSettings &settings)
{
    ShellSettings s;
    s.baseServer = textOr(settings, QStringLiteral("BaseServer"), kDefaultBaseServer);
    // The backup falls back to the primary as read, not to the built-in default, so a configured
    // BaseServer alone serves for both.
    s.baseServerBackup = textOr(settings, QStringLiteral("BaseServerBackup"), s.baseServer);
    s.homePage = textOr(settings, QStringLiteral("HomePage"), kDefaultHomePage);
    s.caFile = textOr(settings, QStringLiteral("ServerCaFile"), {});
    bool ok = false;
    const int seconds = readSetting(settings, QStringLiteral("ConnectTimeout")).toInt(&ok);
    // A zero, negative or non-numeric value keeps the 10-second default.
    if (ok && seconds > 0)
        s.connectTimeoutSeconds = seconds;
    return s;
}

RememberedLogin LoginMemory::load() const
{
    RememberedLogin login;
    login.memberId = readSetting(m_settings, kMemberIdKey).toString();
    login.userId = readSetting(m_settings, kUserIdKey).toString();
    return login;
}

void LoginMemory::recallPassword(QObject *context,
                                 std::function<void(const QString &password)> found) const
{
    // Nothing is asked of the store when there is none or no member ID is remembered; found then
    // never runs.
    if (!m_store || readSetting(m_settings, kMemberIdKey).toString().isEmpty())
        return;
    m_store->read(kPasswordKey, context, [found](std::optional<QString> password) {
        // Found runs only for a password that is present and not empty.
        if (password && !password->isEmpty())
            found(*password);
    });
}

void LoginMemory::remember(const RememberedLogin &login)
{
    m_settings.setValue(keyName(m_settings, kMemberIdKey), login.memberId);
    m_settings.setValue(keyName(m_settings, kUserIdKey), login.userId);
    // The old clear-text key goes before the store is written, so the password never remains in
    // both places.
    dropPlainPassword();
    if (m_store) {
        // An empty password removes any stored one rather than storing an empty entry.
        if (login.memberPassword.isEmpty())
            m_store->remove(kPasswordKey);
        else
            m_store->write(kPasswordKey, login.memberPassword);
    }
    // Written to storage now instead of whenever QSettings would flush on its own.
    m_settings.sync();
}

void LoginMemory::forget()
{
    m_settings.setValue(keyName(m_settings, kMemberIdKey), QString());
    m_settings.setValue(keyName(m_settings, kUserIdKey), QString());
    dropPlainPassword();
    if (m_store)
        m_store->remove(kPasswordKey);
    m_settings.sync();
}

void LoginMemory::dropPlainPassword()
{
    // Installations of old kept the password in clear here; it must not stay behind.
    const QString key = keyName(m_settings, kPasswordKey);
    if (m_settings.contains(key))
        m_settings.remove(key);
}

} // namespace qx::app
