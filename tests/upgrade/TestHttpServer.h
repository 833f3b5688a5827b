#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.1 file server on 127.0.0.1 for the tests: GET of the files below one folder,
// 404 for anything else, one request per connection. It keeps every request it saw, so tests can
// tell what was downloaded, and whether anything was.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit TestHttpServer(const QString &root, QObject *parent = nullptr);

    bool start(); // on a free port
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path = {}) const; // "http://127.0.0.1:PORT/" + path

    const QList<Request> &requests() const { return m_requests; }
    QStringList requestedPaths() const;
    void clearRequests() { m_requests.clear(); }

private:
    void accept();
    void serve(QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
    QString m_root;
    QList<Request> m_requests;
};

// A loopback port that nothing listens on.
quint16 closedLoopbackPort();
