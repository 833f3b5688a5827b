#pragma once

#include <QString>

#include <stdexcept>

namespace qx::data {

// Every error this layer raises derives from DataError, so that a window can catch the layer's
// failures without swallowing its own.
class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A value that does not fit its field: "abc" into an integer field, a malformed date text.
class ConversionError : public DataError
{
public:
    using DataError::DataError;
};

// A command text that cannot be sent as it stands: a placeholder without a value, a stray $1.
class SqlError : public DataError
{
public:
    using DataError::DataError;
};

// Raised by a before-post or before-delete hook to refuse the action. The hook has already told
// the user why; the record set stays in the state it was in, with the user's values.
class Abort : public DataError
{
public:
    explicit Abort(const QString &message = {}) : DataError(message) {}
};

// The server (or the database behind it) refused a request. message is the database's text,
// detail its detail line ("Key (member_mid, cccode)=(QVDEMO, 01) already exists."), sqlstate the
// five-character SQLSTATE or the server's own "QX..." code.
class RemoteError : public DataError
{
public:
    RemoteError(const QString &message, const QString &detail = {}, const QString &sqlstate = {},
                const QString &hint = {});

    QString detail() const { return m_detail; }
    QString sqlstate() const { return m_sqlstate; }
    // The message with its detail line, as the user is shown it (ServerText).
    QString text() const;
    QString hint() const { return m_hint; }
    // The windows recognise a duplicate key by the database's "Key (...)=(...)" text; the
    // SQLSTATE says the same without depending on the wording.
    bool isDuplicateKey() const;

private:
    QString m_detail, m_sqlstate, m_hint;
};

// What the program says when the server is busy and has no words of its own.
inline const QString kServerBusyText =
    QStringLiteral("서버가 바쁩니다. 잠시 후 다시 시도하십시오.");

// The server turned the request away for the moment: too many requests or password checks at
// once, too many login attempts, or no database connection free on its side. Nothing was done
// and the session is intact; the same request may go through a little later. The message is
// the server's, or kServerBusyText.
class ServerBusyError : public RemoteError
{
public:
    using RemoteError::RemoteError;
};

// The server cannot be reached (refused, gone, or no answer within the connect deadline). The
// application's handler shows the two connection messages for exactly this kind.
class ConnectionLostError : public DataError
{
public:
    using DataError::DataError;
};

// The server no longer knows the session (it expired while idle, or the server was restarted):
// like a lost connection, only a new login helps.
class SessionExpiredError : public ConnectionLostError
{
public:
    using ConnectionLostError::ConnectionLostError;
};

bool isConnectionLost(const std::exception &error);

// What the user is shown of a server's refusal, for whole requests and for single rows of a
// change set alike: the server's own Korean message with its detail line; for a database text
// in English, its meaning in Korean (by `sqlstate`, "이미 등록된 코드(키)입니다. ..." for a
// duplicate key) followed by the server's detail ("Key (member_mid, cccode)=(QVDEMO, 01) already
// exists."), or its message where it has no detail.
QString ServerText(const QString &message, const QString &detail, const QString &sqlstate = {});

} // namespace qx::data
