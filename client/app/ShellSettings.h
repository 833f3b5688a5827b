#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QSettings;

namespace qx::app {

class CredentialStore;

// What the shell reads from the per-user settings besides the remembered login. Names are
// matched without regard to case, as the registry does.
//   BaseServer, BaseServerBackup  host:port of the central base server and of its backup
//   HomePage                      the address "홈페이지" and the login banner open
//   ServerCaFile                  PEM file of the CA the servers' certificates are checked with
//   ConnectTimeout                seconds to wait for a server to answer a new connection
struct ShellSettings
{
    static inline const QString kDefaultBaseServer = QStringLiteral("127.0.0.1:50211");
    static inline const QString kDefaultHomePage = QStringLiteral("https://www.qorvanex.example/");

    QString baseServer = kDefaultBaseServer;
    QString baseServerBackup = kDefaultBaseServer;
    QString homePage = kDefaultHomePage;
    QString caFile;
    int connectTimeoutSeconds = 10;

    static ShellSettings read(const QSettings &settings);
};

// The remembered login: member ID and user ID as settings (ID, UID), the member password in
// the credential store. The user password is never remembered.
struct RememberedLogin
{
    QString memberId;
    QString memberPassword; // written by remember(); load() leaves it to recallPassword()
    QString userId;
};

class LoginMemory
{
public:
    static inline const QString kMemberIdKey = QStringLiteral("ID");
    static inline const QString kPasswordKey = QStringLiteral("PWD");
    static inline const QString kUserIdKey = QStringLiteral("UID");

    // store may be null: then no password is remembered.
    LoginMemory(QSettings &settings, CredentialStore *store) : m_settings(settings), m_store(store)
    {
    }

    // The IDs, at once.
    RememberedLogin load() const;
    // The password the store keeps for the remembered member, whenever the store answers (not
    // at all when it keeps none or never answers), while `context` lives.
    void recallPassword(QObject *context, std::function<void(const QString &password)> found) const;
    void remember(const RememberedLogin &login);
    // ID and UID written empty, the password taken out of the store.
    void forget();

private:
    void dropPlainPassword();

    QSettings &m_settings;
    CredentialStore *m_store;
};

} // namespace qx::app
