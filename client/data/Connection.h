#pragma once

#include "RecordSet.h"
#include "Sql.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qx::data {

class DataError;

enum class LocateOutcome { Ok, NoSuchMember, WrongPassword };

struct LocateResult
{
    LocateOutcome outcome = LocateOutcome::NoSuchMember;
    QString tenantHost;    // the member's server host, as the member row names it
    QString tenantAddress; // host:port to connect to
};

enum class LoginOutcome {
    OkUser,
    OkAdmin,
    NoSuchMember,
    WrongMemberPassword,
    WrongUserPassword,
    NoSuchUserOrAdmin
};

struct SessionInfo
{
    QString memberId, memberName;
    QString businessUnitCode, businessUnitName;
    QString userId, userName;
    QString siteCode, siteName;
    bool isAdmin = false;
    bool showFullResidentNo = false;
    QString adminId;
    QString serverToday; // yyyymmdd
    bool hasBusinessUnits = false;
};

struct LoginResult
{
    LoginOutcome outcome = LoginOutcome::NoSuchMember;
    SessionInfo session; // filled for OkUser and OkAdmin
    bool ok() const { return outcome == LoginOutcome::OkUser || outcome == LoginOutcome::OkAdmin; }
};

// One row of a change set as it is sent: the values that locate it and the values written.
struct ChangeRequest
{
    ChangeKind kind = ChangeKind::Modify;
    QList<QPair<QString, QVariant>> original;
    QList<QPair<QString, QVariant>> current;
};

// A connection to one application server: the channel, the session token after login and the
// deadlines of the calls. The main window owns two, the base server's (member lookup at login)
// and the member's own server's (everything after login). Plain text only to a loopback
// address; any other host is reached over TLS, checked against the CA file when one is set and
// against the system's CAs otherwise.
//
// Every call blocks until the server answers. A server that cannot be reached raises
// ConnectionLostError; a refusal by the server or the database raises RemoteError.
class Connection
{
public:
    explicit Connection(const QString &name = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &name() const { return m_name; }

    // "host:port", or the two parts. Changing the address disconnects.
    void setAddress(const QString &hostAndPort);
    void setHost(const QString &host);
    void setPort(int port);
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString address() const;
    void setCaFile(const QString &pemFile);
    bool usesTls() const;

    // How long one call may take (reads of many rows included), and how long connect() waits.
    void setCallTimeout(std::chrono::milliseconds timeout) { m_callTimeout = timeout; }
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }
    std::chrono::milliseconds callTimeout() const { return m_callTimeout; }

    // Opens the channel and waits until the server answers; ConnectionLostError when it does
    // not within the connect timeout. Calls on a connection not yet connected connect first.
    void connect();
    void disconnect();
    bool isConnected() const;

    // ---- directory (base server) -----------------------------------------------------------
    LocateResult locateMember(const QString &memberId, const QString &memberPassword);

    // ---- session (member's server) ---------------------------------------------------------
    // On success the token is kept for every later call.
    LoginResult login(const QString &memberId, const QString &memberPassword,
                      const QString &userId, const QString &userPassword);
    void logout();
    // Keeps the session from expiring; returns the server's time.
    QDateTime keepAlive();
    bool checkAdmin(const QString &adminId, const QString &adminPassword);
    const QString &token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }

    // ---- providers -------------------------------------------------------------------------
    // Runs the statements in one transaction; returns the rows each one affected.
    QList<qint64> execute(const QString &provider, const QList<Sql::Compiled> &statements);
    // One answer per request, in order; failed is false for the rows applied.
    QList<RowError> applyUpdates(const QString &provider, const QString &table,
                                 const QStringList &keyColumns,
                                 const QList<ChangeRequest> &changes);
    // The database server's current date and time, read now.
    QDateTime serverDate();

    // ---- what the shell shows and keeps ----------------------------------------------------
    // Receives the command text of each read that OpenRemote could not open (the main window's
    // command memo).
    void setCommandMemo(std::function<void(const QString &)> memo) { m_memo = std::move(memo); }
    void writeCommandMemo(const QString &text);
    const QString &lastFailedCommand() const { return m_lastFailedCommand; }
    // Tells the user of a read the server refused (OpenRemote): the shell shows the server's
    // message, so that a refused read does not pass for an empty list. Without one the refusal
    // is left in the command memo only.
    void setReadRefusalReport(std::function<void(const DataError &)> report)
    {
        m_readRefusal = std::move(report);
    }
    void reportReadRefusal(const DataError &error);

    // The server date as first read in this run (ServerToday); reset by disconnect().
    std::optional<QDateTime> &cachedServerDate() { return m_cachedServerDate; }

    struct Impl;
    Impl &impl();

private:
    void connectChannel();

    QString m_name;
    QString m_host = QStringLiteral("127.0.0.1");
    int m_port = 0;
    QString m_caFile;
    QString m_token;
    std::chrono::milliseconds m_callTimeout{std::chrono::minutes(5)};
    std::chrono::milliseconds m_connectTimeout{std::chrono::seconds(10)};
    std::function<void(const QString &)> m_memo;
    std::function<void(const DataError &)> m_readRefusal;
    QString m_lastFailedCommand;
    std::optional<QDateTime> m_cachedServerDate;
    std::unique_ptr<Impl> d;
};

} // namespace qx::data
