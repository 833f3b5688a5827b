/*
 * Fetches files into memory while bypassing every cache, and can save them so that a file is
 * either whole or absent. fetchUrl builds its request with noCacheRequest, waits for the reply in
 * a nested event loop and sorts the outcome into a FetchResult; downloadFile adds saveFile when
 * the fetch succeeded.
 */
#include "NoCacheDownload.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

namespace qx::upgrade {

QUrl joinUrl(const QString &folder, const QString &name)
{
    QString address = folder.trimmed();
    if (!address.isEmpty() && !address.endsWith(u'/'))
        address += u'/';
    return QUrl(address + name.trimmed());
}

QNetworkRequest noCacheRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // These headers ask caches between here and the server not to answer from a stored copy
    // either.
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    return request;
}

FetchResult fetchUrl(QNetworkAccessManager &network, const QUrl &url,
                     std::chrono::milliseconds stallTimeout)
{
    FetchResult result;
    if (!url.isValid() || url.scheme().isEmpty()) {
        result.error = QStringLiteral("잘못된 주소입니다: %1").arg(url.toString());
        return result;
    }
    QNetworkRequest request = noCacheRequest(url);
    // Qt aborts the transfer only when no data moves for this long, so a slow download that keeps
    // progressing continues.
    request.setTransferTimeout(int(stallTimeout.count()));
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished has already emitted finished, so waiting for it would
    // never end; user input is held back during the wait.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.httpStatus = status.isValid() ? status.toInt() : 0;
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (result.httpStatus != 0 && (result.httpStatus < 200 || result.httpStatus > 299)) {
        result.error = QStringLiteral("HTTP %1").arg(result.httpStatus);
    } else {
        result.data = reply->readAll();
        result.ok = true;
    }
    reply->deleteLater();
    return result;
}

bool saveFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // Each step must succeed; without commit, QSaveFile discards its temporary file and leaves any
    // existing file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

FetchResult downloadFile(QNetworkAccessManager &network, const QUrl &url, const QString &localPath,
                         std::chrono::milliseconds stallTimeout)
{
    FetchResult result = fetchUrl(network, url, stallTimeout);
    if (result.ok && !saveFile(localPath, result.data, &result.error))
        result.ok = false;
    return result;
}

} // namespace qx::upgrade
