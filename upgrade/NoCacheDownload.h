#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

namespace qx::upgrade {

// Downloads of the version ini, the signatures and the release package. Every request goes to
// the network: a cached copy of the version ini would hide a new release, and a cached package
// could be an older one than the ini names.

struct FetchResult
{
    bool ok = false;
    QByteArray data;
    int httpStatus = 0;  // 0 for addresses that are not http(s)
    QString error;       // the transfer's own message when !ok
};

// "folder" + "name" as the settings and the version ini put them together; a folder written
// without its closing '/' still names the folder.
QUrl joinUrl(const QString &folder, const QString &name);

// A GET request that neither reads nor fills a cache, here or on the way.
QNetworkRequest noCacheRequest(const QUrl &url);

// Reads the whole file at `url` into memory. Blocks the caller but keeps the event loop running,
// so windows repaint. A transfer that makes no progress for `stallTimeout` is given up.
FetchResult fetchUrl(QNetworkAccessManager &network, const QUrl &url,
                     std::chrono::milliseconds stallTimeout = std::chrono::seconds(60));

// Writes `data` to `path` so that the file is either complete or not there.
bool saveFile(const QString &path, const QByteArray &data, QString *error = nullptr);

// fetchUrl, then saveFile to `localPath`.
FetchResult downloadFile(QNetworkAccessManager &network, const QUrl &url, const QString &localPath,
                         std::chrono::milliseconds stallTimeout = std::chrono::seconds(60));

} // namespace qx::upgrade
