#pragma once

// The lodging attachments on the file server (FTP, with TLS when the server offers it), through
// libcurl. Files live at <folder>/<member>/_room/<lodging code><slot>; the folders are made when
// missing. Where the server is, whose account and which folder are settings of the machine
// (AttachmentSettings); the password is read from a file only its owner may read and is never
// written to a log, a message or the screen.
//
// A replaced file is uploaded under a temporary name first and renamed over the old one only
// after the whole upload arrived, so a failed upload leaves the earlier file as it was.

#include <QString>

#include <functional>
#include <optional>

class QSettings;

namespace qx::modules {

struct AttachmentSettings
{
    QString host;          // AttachFtpHost
    int port = 21;         // AttachFtpPort
    QString user;          // AttachFtpUser
    QString folder;        // AttachFtpFolder: the base folder on the server ("/" when empty)
    QString passwordFile;  // AttachFtpPasswordFile: a file holding the password
    bool requireTls = false; // AttachFtpRequireTls: refuse a server without TLS
    QString addressPage;   // AddressSearchPage: the address-search page of the postal-code dialog

    bool isConfigured() const { return !host.trimmed().isEmpty(); }

    // From the per-user settings of the program (names matched without regard to case).
    static AttachmentSettings read(const QSettings &settings);
    // The settings the lodging windows use: those installed by setCurrent (tests, the shell),
    // else the program's own settings file.
    static AttachmentSettings current();
    static void setCurrent(std::optional<AttachmentSettings> settings);
};

class AttachmentStore
{
public:
    enum class Result
    {
        Ok,
        NotConfigured, // no file server set up on this machine
        NoConnection,  // the server cannot be reached, or refuses the login
        Failed         // connected, but the transfer or the command failed
    };

    explicit AttachmentStore(AttachmentSettings settings);

    // The stored file's path below the base folder: <member>/_room/<name>.
    QString remotePath(const QString &member, const QString &storedName) const;

    // Puts `localFile` at the stored name, replacing what is there only once it all arrived.
    Result upload(const QString &localFile, const QString &member, const QString &storedName,
                  std::function<void(qint64 done, qint64 total)> progress = {});
    // Fetches the stored file into `localFile` (written to a temporary file first; the target is
    // replaced only by a complete download).
    Result download(const QString &member, const QString &storedName, const QString &localFile,
                    std::function<void(qint64 done, qint64 total)> progress = {});
    // Deletes the stored file; a file already gone counts as deleted.
    Result remove(const QString &member, const QString &storedName);

    // What the last failure said, for the developer (never the password, never the account).
    QString lastError() const { return m_lastError; }

private:
    QString baseUrl() const;
    Result deleteFile(const QString &member, const QString &name);
    QString password() const;

    AttachmentSettings m_settings;
    QString m_lastError;
};

// The last component of a stored file name, safe to put in the download folder: no folder
// parts, no "." or "..", no characters a file name cannot hold; empty when nothing is left.
QString SafeDownloadName(const QString &storedName);

} // namespace qx::modules
