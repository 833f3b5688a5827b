/*
 * Serves the files below one folder to tests over loopback HTTP and records each request. start()
 * listens on a port the system picks. Each accepted connection gets its own heap buffer that
 * gathers bytes until the blank line ending the request head. serve() then parses the request line
 * and headers, appends the request to m_requests, and answers with the file or a 404 before
 * closing the connection. A buffer lives exactly as long as its socket, and a socket is deleted
 * once it disconnects. Request bodies are never read.
 */
#include "TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QUrl>

TestHttpServer::TestHttpServer(const QString &root, QObject *parent)
    : QObject(parent), m_root(QDir(root).absolutePath())
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
}

bool TestHttpServer::start()
{
    // Port 0 lets the system choose a free port, so port() and url() only hold a real port after
    // this returns true.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString TestHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port()) + path;
}

QStringList TestHttpServer::requestedPaths() const
{
    QStringList paths;
    for (const Request &r : m_requests)
        paths << r.path;
    return paths;
}

void TestHttpServer::accept()
{
    // Drains every queued connection, since several can arrive before one newConnection signal is
    // handled.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto *buffer = new QByteArray;
        // The buffer is freed when its socket is destroyed, which the deleteLater above schedules
        // on disconnect.
        connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // Only the first complete head is served; the buffer is cleared, so bytes after the
            // blank line are dropped.
            if (end >= 0) {
                const QByteArray head = buffer->left(end);
                buffer->clear();
                serve(socket, head);
            }
        });
    }
}

void TestHttpServer::serve(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = first.value(0);
    QString target = QUrl::fromPercentEncoding(first.value(1));
    // Cuts the query after percent-decoding: "/a/b?x=1" becomes "/a/b".
    target = target.left(target.indexOf(u'?') < 0 ? target.size() : target.indexOf(u'?'));
    request.path = target;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A colon at position 0 or none at all skips the line, so empty and malformed header lines
        // record nothing.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
    }
    m_requests.append(request);

    const QString local = QDir::cleanPath(m_root + u'/' + target);
    QByteArray status = "404 Not Found";
    QByteArray body = "not found\n";
    // cleanPath folds "..", so with root "/r" the target "/../s" becomes "/s", fails the "/r/"
    // prefix and gets 404.
    if (request.method == "GET" && local.startsWith(m_root + u'/') && QFileInfo(local).isFile()) {
        QFile file(local);
        if (file.open(QIODevice::ReadOnly)) {
            status = "200 OK";
            body = file.readAll();
        }
    }
    // The Connection: close header and disconnectFromHost together keep to one request per
    // connection.
    QByteArray response = "HTTP/1.1 " + status + "\r\n" +
                          "Content-Type: application/octet-stream\r\n" +
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\n" +
                          "Connection: close\r\n\r\n" + body;
    socket->write(response);
    socket->disconnectFromHost();
}

quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
