/*
 * Moves lodging attachments between the local disk and an FTP server with libcurl, one easy handle
 * per request. AttachmentSettings come from the program's settings, or from an override installed
 * by setCurrent; each AttachmentStore copies one set when it is made. upload, download and remove
 * each build an Easy handle and apply the shared connection options through common. They then set
 * the URL and the transfer callbacks, and map the libcurl result to Ok, NoConnection or Failed,
 * keeping the failure text in m_lastError. Uploads go to a ".part" name and are renamed by FTP
 * commands after the transfer; deletions are a quoted DELE command sent on the server root.
 */
#include "AttachmentStore.h"

#include "UpgradeSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace qx::modules {

namespace {

// The override that setCurrent installs. It is a function-local static, so it is built on first
// use, and it stays empty until setCurrent gives it a value.
std::optional<AttachmentSettings> &installed()
{
    static std::optional<AttachmentSettings> settings;
    return settings;
}

// libcurl's global setup must run before any handle is made; call_once keeps each later
// AttachmentStore construction from running it again.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns one request's libcurl state: the easy handle, the command lists for before and after the
// transfer, and the buffer libcurl fills with a readable error. The destructor frees the lists and
// the handle, so every return path of a request releases them.
struct Easy
{
    CURL *h = curl_easy_init();
    curl_slist *quote = nullptr;
    curl_slist *postQuote = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Easy()
    {
        curl_slist_free_all(quote);
        curl_slist_free_all(postQuote);
        if (h)
            curl_easy_cleanup(h);
    }
};

// A path segment as a URL carries it.
QByteArray segment(const QString &s)
{
    // Percent-encodes every character outside the unreserved set, '/' included, so a member or
    // file name stays one segment of the URL; e.g. "a b" becomes "a%20b".
    return QUrl::toPercentEncoding(s);
}

// Read callback for uploads: hands libcurl up to size*n bytes of the open file. A return of 0 at
// end of file ends the upload, and a read error aborts it.
size_t readFile(char *buffer, size_t size, size_t n, void *user)
{
    auto *file = static_cast<QFile *>(user);
    const qint64 got = file->read(buffer, qint64(size * n));
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

// Write callback for downloads: any count other than size*n, a failed write's -1 included, makes
// libcurl end the transfer with an error.
size_t writeFile(char *buffer, size_t size, size_t n, void *user)
{
    auto *file = static_cast<QSaveFile *>(user);
    return size_t(file->write(buffer, qint64(size * n)));
}

// Reports upload counts once an upload total is known, otherwise download counts, to the
// std::function passed as user data. Returning 0 lets the transfer go on, so this callback never
// cancels one.
int onProgress(void *user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
               curl_off_t ulNow)
{
    auto *fn = static_cast<std::function<void(qint64, qint64)> *>(user);
    if (fn && *fn)
        (*fn)(qint64(ulTotal ? ulNow : dlNow), qint64(ulTotal ? ulTotal : dlTotal));
    return 0;
}

// A refused login comes back as 530 under more than one code.
bool isConnectionFailure(CURL *h, CURLcode rc)
{
    // The last FTP reply code; it stays 0 when no reply arrived.
    long response = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
    if (response == 530)
        return true;
    // Failures before or during login count as no connection: name lookup, connect, refused login,
    // timeout, TLS refused when required, an odd greeting and a malformed URL. Any other code is a
    // failed transfer.
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_USE_SSL_FAILED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_URL_MALFORMAT:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- settings --------------------------------------------------------------------------------

AttachmentSettings AttachmentSettings::read(const QSettings &settings)
{
    // Each setting is read by name through upgrade::readSetting and trimmed; a missing setting
    // gives an empty string.
    auto value = [&settings](const char *name) {
        return upgrade::readSetting(settings, QString::fromLatin1(name)).toString().trimmed();
    };
    AttachmentSettings s;
    s.host = value("AttachFtpHost");
    // toInt on an empty or non-numeric value gives 0, which fails the range check and keeps the
    // default port 21. For example "2121" is taken, while "70000" is not.
    const int port = value("AttachFtpPort").toInt();
    if (port > 0 && port < 65536)
        s.port = port;
    s.user = value("AttachFtpUser");
    s.folder = value("AttachFtpFolder");
    s.passwordFile = value("AttachFtpPasswordFile");
    const QString tls = value("AttachFtpRequireTls").toLower();
    // Only "1", "true" or "yes", in any case, make TLS a requirement; anything else, empty
    // included, leaves TLS optional.
    s.requireTls = tls == u"1" || tls == u"true" || tls == u"yes";
    s.addressPage = value("AddressSearchPage");
    return s;
}

AttachmentSettings AttachmentSettings::current()
{
    // An installed override wins over the settings file, so tests and the shell can point the
    // lodging windows elsewhere.
    if (installed())
        return *installed();
    // The settings file is read afresh on each call, so a changed file counts from the next store
    // that is made.
    const std::unique_ptr<QSettings> settings = upgrade::openQorvanexSettings();
    return read(*settings);
}

void AttachmentSettings::setCurrent(std::optional<AttachmentSettings> settings)
{
    // Passing std::nullopt removes the override, and current falls back to the settings file.
    installed() = std::move(settings);
}

// ---- the store -------------------------------------------------------------------------------

AttachmentStore::AttachmentStore(AttachmentSettings settings) : m_settings(std::move(settings))
{
    // Every store makes sure libcurl is set up before any of its requests builds a handle.
    initCurl();
}

QString AttachmentStore::remotePath(const QString &member, const QString &storedName) const
{
    // The path is not encoded, because deleteFile sends it in a raw FTP command; the URLs build
    // the same shape from encoded segments.
    return member + QStringLiteral("/_room/") + storedName;
}

QString AttachmentStore::baseUrl() const
{
    // Backslashes become slashes and empty parts are dropped, so "files\rooms\" and "/files/rooms"
    // both give "/files/rooms". An empty folder leaves the URL at the server root.
    QString folder = m_settings.folder;
    folder.replace(u'\\', u'/');
    QByteArray path;
    for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts))
        path += '/' + segment(part);
    return QStringLiteral("ftp://%1:%2").arg(m_settings.host.trimmed()).arg(m_settings.port) +
           QString::fromLatin1(path);
}

QString AttachmentStore::password() const
{
    // No password file means an empty password. The file is read again on every request, and only
    // its first line counts, trimmed of spaces and the line break.
    if (m_settings.passwordFile.isEmpty())
        return {};
    QFile f(m_settings.passwordFile);
    // A file that cannot be opened also gives an empty password rather than an error here.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

namespace {

// The connection options every request shares: the account, TLS when the server offers it
// (or always, when the settings ask for it), passive mode, no verbose output (it would carry
// the login), and bounded waits.
void common(Easy &e, const AttachmentSettings &s, const QByteArray &user, const QByteArray &pass)
{
    // libcurl writes its message into e.error, which the requests copy into m_lastError on
    // failure.
    curl_easy_setopt(e.h, CURLOPT_ERRORBUFFER, e.error);
    // The account is passed as options, not in the URLs that the requests build.
    curl_easy_setopt(e.h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(e.h, CURLOPT_PASSWORD, pass.constData());
    // CURLUSESSL_TRY goes on in plain text when the server offers no TLS, while CURLUSESSL_ALL
    // fails the request instead.
    curl_easy_setopt(e.h, CURLOPT_USE_SSL, long(s.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // Uploads create missing member and _room folders, trying the change of folder again if making
    // one fails. download and deleteFile switch this off.
    curl_easy_setopt(e.h, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(e.h, CURLOPT_CONNECTTIMEOUT, 15L);
    // A transfer that stalls for half a minute is a broken connection.
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_TIME, 30L);
    // With this set, libcurl never uses signals for its timeouts, which matters when a request
    // runs on a worker thread.
    curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e.h, CURLOPT_VERBOSE, 0L);
}

} // namespace

AttachmentStore::Result AttachmentStore::upload(const QString &localFile, const QString &member,
                                                const QString &storedName,
                                                std::function<void(qint64, qint64)> progress)
{
    // Cleared first, so lastError describes only this request.
    m_lastError.clear();
    // An empty host means no file server; no file is opened and no connection is tried.
    if (!m_settings.isConfigured())
        return Result::NotConfigured;
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = file.errorString();
        return Result::Failed;
    }
    Easy e;
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray pass = password().toUtf8();
    common(e, m_settings, user, pass);
    // The folder part is built from encoded segments: base folder, member, "_room". For example
    // member "M1" and name "A012" give ".../M1/_room/A012.part".
    const QByteArray dir = baseUrl().toUtf8() + '/' + segment(member) + "/_room/";
    const QByteArray temporary = segment(storedName) + ".part";
    const QByteArray url = dir + temporary;
    curl_easy_setopt(e.h, CURLOPT_URL, url.constData());
    curl_easy_setopt(e.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e.h, CURLOPT_READFUNCTION, readFile);
    curl_easy_setopt(e.h, CURLOPT_READDATA, &file);
    // The known size is passed to libcurl for the upload and gives the progress callback its
    // total.
    curl_easy_setopt(e.h, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    // After the whole file arrived: the temporary name takes the stored name's place (the
    // commands run in the upload's folder).
    const QByteArray from = "RNFR " + storedName.toUtf8() + ".part";
    const QByteArray to = "RNTO " + storedName.toUtf8();
    // The rename commands carry the plain, unencoded name. They run only after a successful
    // transfer, so a failed upload never reaches them.
    e.postQuote = curl_slist_append(e.postQuote, from.constData());
    e.postQuote = curl_slist_append(e.postQuote, to.constData());
    curl_easy_setopt(e.h, CURLOPT_POSTQUOTE, e.postQuote);
    if (progress) {
        curl_easy_setopt(e.h, CURLOPT_XFERINFOFUNCTION, onProgress);
        // The pointer is to this call's own progress function, which lives until upload returns,
        // after curl_easy_perform.
        curl_easy_setopt(e.h, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(e.h, CURLOPT_NOPROGRESS, 0L);
    }
    // Blocks until the transfer and the rename finish or fail; a refused RNFR or RNTO also makes
    // the result an error.
    const CURLcode rc = curl_easy_perform(e.h);
    if (rc == CURLE_OK)
        return Result::Ok;
    // libcurl's own message is preferred; when the buffer stayed empty, the generic text for the
    // code is used.
    m_lastError = QString::fromUtf8(e.error[0] ? e.error : curl_easy_strerror(rc));
    // On a connection failure the function returns here and tries no second connection to remove
    // the ".part" file.
    if (isConnectionFailure(e.h, rc))
        return Result::NoConnection;
    // What arrived of a broken upload is not left under its temporary name.
    deleteFile(member, storedName + QStringLiteral(".part"));
    return Result::Failed;
}

AttachmentStore::Result AttachmentStore::download(const QString &member, const QString &storedName,
                                                  const QString &localFile,
                                                  std::function<void(qint64, qint64)> progress)
{
    m_lastError.clear();
    if (!m_settings.isConfigured())
        return Result::NotConfigured;
    // QSaveFile writes to a temporary file beside localFile. The target appears only on commit,
    // and cancelWriting throws the partial data away.
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        return Result::Failed;
    }
    Easy e;
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray pass = password().toUtf8();
    common(e, m_settings, user, pass);
    // A download must not create folders on the server while looking for a file.
    curl_easy_setopt(e.h, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    const QByteArray url =
        baseUrl().toUtf8() + '/' + segment(member) + "/_room/" + segment(storedName);
    curl_easy_setopt(e.h, CURLOPT_URL, url.constData());
    curl_easy_setopt(e.h, CURLOPT_WRITEFUNCTION, writeFile);
    curl_easy_setopt(e.h, CURLOPT_WRITEDATA, &file);
    if (progress) {
        curl_easy_setopt(e.h, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(e.h, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(e.h, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode rc = curl_easy_perform(e.h);
    if (rc != CURLE_OK) {
        m_lastError = QString::fromUtf8(e.error[0] ? e.error : curl_easy_strerror(rc));
        file.cancelWriting();
        // The temporary file has been discarded, so any earlier localFile is left as it was.
        return isConnectionFailure(e.h, rc) ? Result::NoConnection : Result::Failed;
    }
    // commit puts the temporary file in localFile's place; a failure there is a local error,
    // reported as Failed.
    if (!file.commit()) {
        m_lastError = file.errorString();
        return Result::Failed;
    }
    return Result::Ok;
}

AttachmentStore::Result AttachmentStore::remove(const QString &member, const QString &storedName)
{
    m_lastError.clear();
    if (!m_settings.isConfigured())
        return Result::NotConfigured;
    // The configuration check is done here; deleteFile itself has none, and upload reaches it only
    // after its own check.
    return deleteFile(member, storedName);
}

AttachmentStore::Result AttachmentStore::deleteFile(const QString &member, const QString &name)
{
    Easy e;
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray pass = password().toUtf8();
    common(e, m_settings, user, pass);
    curl_easy_setopt(e.h, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    const QByteArray root =
        QStringLiteral("ftp://%1:%2/").arg(m_settings.host.trimmed()).arg(m_settings.port).toUtf8();
    curl_easy_setopt(e.h, CURLOPT_URL, root.constData());
    curl_easy_setopt(e.h, CURLOPT_NOBODY, 1L);
    // The path from the login folder; "*": a file already gone is no failure.
    QString path;
    // The path is rebuilt from the folder setting without encoding, because DELE takes it as text
    // relative to the login folder. For example folder "a\b", member "M1" and name "A012" give
    // "a/b/M1/_room/A012".
    for (const QString &part : QString(m_settings.folder).replace(u'\\', u'/').split(
             u'/', Qt::SkipEmptyParts))
        path += part + u'/';
    path += remotePath(member, name);
    // The leading "*" makes libcurl ignore this command's failure, so the request still ends in
    // CURLE_OK.
    const QByteArray dele = "*DELE " + path.toUtf8();
    e.quote = curl_slist_append(e.quote, dele.constData());
    curl_easy_setopt(e.h, CURLOPT_QUOTE, e.quote);
    const CURLcode rc = curl_easy_perform(e.h);
    if (rc == CURLE_OK)
        return Result::Ok;
    m_lastError = QString::fromUtf8(e.error[0] ? e.error : curl_easy_strerror(rc));
    return isConnectionFailure(e.h, rc) ? Result::NoConnection : Result::Failed;
}

QString SafeDownloadName(const QString &storedName)
{
    // Both separators count, so "x\y/z.pdf" keeps only "z.pdf".
    QString name = storedName;
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1);
    QString out;
    for (const QChar c : std::as_const(name)) {
        // Control characters and the characters Windows refuses in file names are dropped, not
        // replaced.
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c))
            continue;
        out += c;
    }
    out = out.trimmed();
    // Trailing dots are removed, so a name made only of dots ends up empty.
    while (out.endsWith(u'.'))
        out.chop(1);
    // An empty result means no usable name; the callers then try another name or give up.
    if (out.isEmpty() || out == u"." || out == u"..")
        return {};
    return out;
}

} // namespace qx::modules
