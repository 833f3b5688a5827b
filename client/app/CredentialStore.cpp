/*
 * Keeps one secret per key, either in the operating system's store through QtKeychain or in a hash
 * in memory. The keychain store starts one self-deleting job per call and returns at once. Every
 * job shares one availability flag with the store, and the first job that ends with an error
 * counted as a missing store clears it. From then on, read answers nullopt at once, and write and
 * remove do nothing; nothing here sets the flag back.
 */
#include "CredentialStore.h"

#include <QObject>
#include <QPointer>

#include <memory>

#include <qt6keychain/keychain.h>

namespace qx::app {

namespace {

bool storeIsMissing(QKeychain::Error error)
{
    // OtherError counts as a missing store too, so any such failure turns the store off for the
    // rest of the object's life.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::AccessDeniedByUser || error == QKeychain::AccessDenied ||
           error == QKeychain::OtherError;
}

// Starts a job and returns; the job deletes itself when it finishes. A plain file is never a
// fallback: a password the store cannot keep is not kept at all.
void start(QKeychain::Job *job, const std::shared_ptr<bool> &available,
           std::function<void(QKeychain::Job &)> finished = {})
{
    // The lambda holds its own copy of the shared flag, so a job finishing after the store is
    // destroyed still writes to live memory; using the job as context ties the connection to the
    // job.
    QObject::connect(job, &QKeychain::Job::finished, job, [available, finished](QKeychain::Job *j) {
        if (storeIsMissing(j->error()))
            *available = false;
        if (finished)
            finished(*j);
    });
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->start();
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &service) : m_service(service) {}

void KeychainCredentialStore::read(const QString &key, QObject *context, Answer answer)
{
    if (!*m_available) {
        answer(std::nullopt);
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    // The QPointer drops the answer when context is destroyed before the job ends; any error,
    // including an absent entry, answers nullopt.
    start(job, m_available, [guard = QPointer<QObject>(context), answer](QKeychain::Job &j) {
        if (!guard)
            return;
        auto &read = static_cast<QKeychain::ReadPasswordJob &>(j);
        answer(j.error() == QKeychain::NoError ? std::optional<QString>(read.textData())
                                               : std::nullopt);
    });
}

void KeychainCredentialStore::write(const QString &key, const QString &secret)
{
    if (!*m_available)
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    start(job, m_available);
}

void KeychainCredentialStore::remove(const QString &key)
{
    if (!*m_available)
        return; // nothing can have been stored
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    start(job, m_available);
}

void MemoryCredentialStore::read(const QString &key, QObject *, Answer answer)
{
    // Answers synchronously through the const overload, before read returns; context is not used.
    answer(read(key));
}

std::optional<QString> MemoryCredentialStore::read(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return std::nullopt;
    return *it;
}

void MemoryCredentialStore::write(const QString &key, const QString &secret)
{
    // Writing an existing key replaces its secret.
    m_entries.insert(key, secret);
}

void MemoryCredentialStore::remove(const QString &key)
{
    m_entries.remove(key);
}

} // namespace qx::app
