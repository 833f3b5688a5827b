#include "CredentialStore.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

#include <qt6keychain/keychain.h>

namespace qx::app {

namespace {

struct JobResult
{
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs a job to its end and takes its answer. The job deletes itself when it finishes, so a
// store that does not answer in time (counted as no store) cannot leave it dangling here.
JobResult runJob(QKeychain::Job *job)
{
    auto result = std::make_shared<JobResult>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job *j) {
        result->finished = true;
        result->error = j->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            result->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // Never fall back to a plain file: a password the store cannot keep is not kept at all.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->start();
    if (!result->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *result;
}

bool storeIsMissing(const JobResult &r)
{
    return !r.finished || r.error == QKeychain::NoBackendAvailable ||
           r.error == QKeychain::NotImplemented || r.error == QKeychain::AccessDeniedByUser ||
           r.error == QKeychain::AccessDenied || r.error == QKeychain::OtherError;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &service) : m_service(service) {}

std::optional<QString> KeychainCredentialStore::read(const QString &key)
{
    if (!m_available)
        return std::nullopt;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobResult r = runJob(job);
    if (r.finished && r.error == QKeychain::NoError)
        return r.text;
    if (storeIsMissing(r))
        m_available = false;
    return std::nullopt;
}

bool KeychainCredentialStore::write(const QString &key, const QString &secret)
{
    if (!m_available)
        return false;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    const JobResult r = runJob(job);
    if (r.finished && r.error == QKeychain::NoError)
        return true;
    if (storeIsMissing(r))
        m_available = false;
    return false;
}

bool KeychainCredentialStore::remove(const QString &key)
{
    if (!m_available)
        return true; // nothing can have been stored
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobResult r = runJob(job);
    if (r.finished && (r.error == QKeychain::NoError || r.error == QKeychain::EntryNotFound))
        return true;
    if (storeIsMissing(r)) {
        m_available = false;
        return true;
    }
    return false;
}

std::optional<QString> MemoryCredentialStore::read(const QString &key)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return std::nullopt;
    return *it;
}

bool MemoryCredentialStore::write(const QString &key, const QString &secret)
{
    m_entries.insert(key, secret);
    return true;
}

bool MemoryCredentialStore::remove(const QString &key)
{
    m_entries.remove(key);
    return true;
}

} // namespace qx::app
