#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace qx::app {

// Where the remembered member password lives: the system's credential store, never a plain
// setting. A machine without one simply does not remember the password.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // nullopt when there is no such entry or the store cannot be reached.
    virtual std::optional<QString> read(const QString &key) = 0;
    // False when the store cannot keep it.
    virtual bool write(const QString &key, const QString &secret) = 0;
    // True when the entry is gone (or was never there).
    virtual bool remove(const QString &key) = 0;
};

// The operating system's store (Windows Credential Manager, macOS Keychain, the Secret Service
// or KWallet on Linux) through QtKeychain, under the service name "qorvanex". Its calls are
// asynchronous; these wait for them. After the first "no store here" answer it stops asking,
// so a machine without one does not wait at every login.
class KeychainCredentialStore final : public CredentialStore
{
public:
    explicit KeychainCredentialStore(const QString &service = QStringLiteral("qorvanex"));

    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;

    bool isAvailable() const { return m_available; }

private:
    QString m_service;
    bool m_available = true;
};

// Kept in memory only; for tests and for running without any store.
class MemoryCredentialStore final : public CredentialStore
{
public:
    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;

    const QHash<QString, QString> &entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
};

} // namespace qx::app
