#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace qx::app {

// Where the remembered member password lives: the system's credential store, never a plain
// setting. A machine without one simply does not remember the password.
//
// Nothing here waits for the store: a store that is slow, asks its user for leave, or never
// answers at all must not hold up the login dialog, whose keys would otherwise go nowhere.
class CredentialStore
{
public:
    // The entry, or nullopt when there is none or the store cannot be reached.
    using Answer = std::function<void(std::optional<QString> secret)>;

    virtual ~CredentialStore() = default;

    // Asks for the entry and returns at once. `answer` runs when the store answers, in the
    // thread of `context` and only while `context` lives; a store that never answers never
    // runs it. A store that answers at once may run it before read() returns.
    virtual void read(const QString &key, QObject *context, Answer answer) = 0;
    // Hands the secret over and returns at once; the store keeps it when it can.
    virtual void write(const QString &key, const QString &secret) = 0;
    virtual void remove(const QString &key) = 0;
};

// The operating system's store (Windows Credential Manager, macOS Keychain, the Secret Service
// or KWallet on Linux) through QtKeychain, under the service name "qorvanex". Its jobs run in
// the background, one after another. After the first "no store here" answer it stops asking.
class KeychainCredentialStore final : public CredentialStore
{
public:
    explicit KeychainCredentialStore(const QString &service = QStringLiteral("qorvanex"));

    void read(const QString &key, QObject *context, Answer answer) override;
    void write(const QString &key, const QString &secret) override;
    void remove(const QString &key) override;

    bool isAvailable() const { return *m_available; }

private:
    QString m_service;
    // Shared with the jobs still running, which may finish after this object is gone.
    std::shared_ptr<bool> m_available = std::make_shared<bool>(true);
};

// Kept in memory only; for tests and for running without any store. It answers at once.
class MemoryCredentialStore final : public CredentialStore
{
public:
    void read(const QString &key, QObject *context, Answer answer) override;
    void write(const QString &key, const QString &secret) override;
    void remove(const QString &key) override;

    // The entry as it is now.
    std::optional<QString> read(const QString &key) const;
    const QHash<QString, QString> &entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
};

} // namespace qx::app
