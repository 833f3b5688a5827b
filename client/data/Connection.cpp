/*
 * Client side of the gRPC link to the server. Connection builds its channel and its three stubs
 * (Directory, Session, Provider) lazily through impl() on the first call; each call then sets a
 * deadline and the bearer token with wire::prepare, sends its request and turns any failing status
 * into the program's exception types through wire::raise. Changing the host, the port or the CA
 * file drops the channel, so the next call reconnects. login stores the token that later calls
 * carry, and logout forgets it.
 */
#include "Connection.h"

#include "ConnectionImpl.h"
#include "DataErrors.h"

#include <QFile>
#include <QHostAddress>

namespace qx::data {

namespace pb = qorvanex::v1;

namespace {

// toStdString and fromStdString convert through UTF-8, the encoding protobuf strings carry.
std::string utf8(const QString &s) { return s.toStdString(); }
QString qs(const std::string &s) { return QString::fromStdString(s); }

// An unparsable server time throws RemoteError that quotes the text, rather than returning an
// invalid QDateTime.
QDateTime parseServerTime(const std::string &text)
{
    QDateTime t = values::parseTimestamp(text.data(), qsizetype(text.size()));
    if (!t.isValid())
        throw RemoteError(QStringLiteral("the server sent an unreadable time: %1").arg(qs(text)));
    return t;
}

} // namespace

namespace wire {

// The deadline is computed from callTimeout on every call; the token is attached only when
// non-empty, so locateMember and login go out without one.
void prepare(Connection &connection, grpc::ClientContext &context)
{
    context.set_deadline(std::chrono::system_clock::now() + connection.callTimeout());
    if (!connection.token().isEmpty())
        context.AddMetadata("authorization", "Bearer " + utf8(connection.token()));
}

// Never returns: every path throws. The server's DbError message, when present, replaces gRPC's
// own text.
void raise(Connection &connection, const grpc::Status &status)
{
    const QString where = connection.address();
    QString text = qs(status.error_message());
    pb::DbError error;
    // The details hold a serialized DbError; if they are absent or do not parse, detailed stays
    // false and only gRPC's code and text are used.
    const bool detailed =
        !status.error_details().empty() && error.ParseFromString(status.error_details());
    if (detailed && !error.message().empty())
        text = qs(error.message());
    switch (status.error_code()) {
    case grpc::StatusCode::UNAVAILABLE:
        // A server that answers with its own code is there: it has no database connection free
        // for us (all in use by other requests, or the database coming back). That passes by
        // itself like any busy moment; the link and the session are fine.
        if (detailed && error.sqlstate() == "QX020")
            throw ServerBusyError(kServerBusyText, text, qs(error.sqlstate()), qs(error.hint()));
        // The server unreachable: nothing can be done here until the link is back.
        throw ConnectionLostError(
            QStringLiteral("the server at %1 cannot be reached: %2").arg(where, text));
    case grpc::StatusCode::UNAUTHENTICATED:
        throw SessionExpiredError(QStringLiteral("the session at %1 has ended: %2").arg(where, text));
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
        // The database's own resource limits (SQLSTATE class 53: a query's temporary files)
        // are no matter of waiting; they fall through to the plain refusal below.
        if (detailed && !error.sqlstate().starts_with("53"))
            throw ServerBusyError(text, qs(error.detail()), qs(error.sqlstate()), qs(error.hint()));
        if (!detailed) {
            // gRPC's own refusal of a message over the server's size bound (its words: "Received
            // message larger than max") will not pass on a second try either.
            if (text.contains(QLatin1String("larger than max")))
                throw RemoteError(QStringLiteral("보내는 자료가 서버가 한 번에 받는 크기를 "
                                                 "넘습니다. 나누어 저장하십시오."),
                                  text);
            throw ServerBusyError(kServerBusyText, text);
        }
        // Detailed exhaustion of the database's own resources reaches the RemoteError below.
        break;
    default:
        break;
    }
    // Every detailed status not thrown above ends here with its detail, sqlstate and hint.
    if (detailed)
        throw RemoteError(text, qs(error.detail()), qs(error.sqlstate()), qs(error.hint()));
    // A timeout is judged by the channel only when the server sent no details.
    if (status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED) {
        // No answer while the channel is not even connected is a lost server; a connected
        // server that is merely slow is a refusal of this one request.
        auto *channel = connection.impl().channel.get();
        // GetState(false) reads the state without starting a connection attempt.
        if (!channel || channel->GetState(false) != GRPC_CHANNEL_READY)
            throw ConnectionLostError(
                QStringLiteral("the server at %1 does not answer: %2").arg(where, text));
        throw RemoteError(QStringLiteral("the server did not answer in time: %1").arg(text));
    }
    // With no text the numeric gRPC code is shown, e.g. PERMISSION_DENIED gives "code 7".
    throw RemoteError(text.isEmpty() ? QStringLiteral("the server refused the request (code %1)")
                                           .arg(int(status.error_code()))
                                     : text);
}

// Invalid and null values travel as is_null, byte arrays as binary, and every other type as its
// SQL text from values::toSqlText.
void toValue(const QVariant &value, pb::Value *out)
{
    if (!value.isValid() || value.isNull()) {
        out->set_is_null(true);
        return;
    }
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        out->set_binary(bytes.constData(), size_t(bytes.size()));
        return;
    }
    out->set_text(utf8(values::toSqlText(value)));
}

// Any column type not listed falls back to Text, so the value is still read as a string.
FieldType fieldType(pb::Column::Type type)
{
    switch (type) {
    case pb::Column::INTEGER: return FieldType::Integer;
    case pb::Column::NUMERIC: return FieldType::Numeric;
    case pb::Column::FLOAT: return FieldType::Float;
    case pb::Column::BOOLEAN: return FieldType::Boolean;
    case pb::Column::DATE: return FieldType::Date;
    case pb::Column::TIMESTAMP: return FieldType::Timestamp;
    case pb::Column::TIME: return FieldType::Time;
    case pb::Column::BYTES: return FieldType::Bytes;
    default: return FieldType::Text;
    }
}

} // namespace wire

// No network work here: the channel is first built when a call reaches impl().
Connection::Connection(const QString &name) : m_name(name), d(std::make_unique<Impl>()) {}

Connection::~Connection() = default;

// Every server call passes here, so a dropped channel is rebuilt on demand; a missing address
// throws from connectChannel.
Connection::Impl &Connection::impl()
{
    if (!d->channel)
        connectChannel();
    return *d;
}

void Connection::connectChannel()
{
    // A port of 0 comes, among others, from setAddress text that is not a number.
    if (m_port <= 0 || m_host.isEmpty())
        throw ConnectionLostError(
            QStringLiteral("%1: no server address set").arg(m_name.isEmpty() ? "connection"
                                                                              : m_name));
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    // TLS is used for every host but localhost and loopback addresses; with no CA file gRPC's
    // default roots are used.
    if (usesTls()) {
        grpc::SslCredentialsOptions options;
        if (!m_caFile.isEmpty()) {
            QFile file(m_caFile);
            // An unreadable CA file is reported as a lost connection, so the call stops before any
            // request is sent.
            if (!file.open(QIODevice::ReadOnly))
                throw ConnectionLostError(
                    QStringLiteral("the CA file %1 cannot be read").arg(m_caFile));
            options.pem_root_certs = file.readAll().toStdString();
        }
        credentials = grpc::SslCredentials(options);
    } else {
        credentials = grpc::InsecureChannelCredentials();
    }
    grpc::ChannelArguments args;
    // -1 removes the client's size limits in both directions; a bound the server keeps is still
    // reported through raise.
    args.SetMaxReceiveMessageSize(-1);
    args.SetMaxSendMessageSize(-1);
    // A dead server is found by the next call, not by waiting on a silent socket.
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 60000);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 20000);
    // Reconnect attempts back off between 200 ms and 2 s.
    args.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 200);
    args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 2000);
    // The channel is created without waiting for a connection; connect() is the call that waits.
    d->channel = grpc::CreateCustomChannel(utf8(address()), credentials, args);
    // All three stubs share the channel, and disconnect() resets them together with it.
    d->directory = pb::Directory::NewStub(d->channel);
    d->session = pb::Session::NewStub(d->channel);
    d->provider = pb::Provider::NewStub(d->channel);
}

void Connection::setAddress(const QString &hostAndPort)
{
    // Splitting at the last colon keeps a bracketed IPv6 host whole; no colon (-1) or an empty
    // host (0) throws.
    const qsizetype colon = hostAndPort.lastIndexOf(':');
    if (colon <= 0)
        throw DataError(QStringLiteral("'%1' is not host:port").arg(hostAndPort));
    QString host = hostAndPort.left(colon);
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    setHost(host);
    setPort(hostAndPort.mid(colon + 1).toInt());
}

void Connection::setHost(const QString &host)
{
    // Only a real change of the trimmed host drops the channel, so setting the same host again
    // keeps the link.
    if (host.trimmed() != m_host)
        disconnect();
    m_host = host.trimmed();
}

void Connection::setPort(int port)
{
    if (port != m_port)
        disconnect();
    m_port = port;
}

QString Connection::address() const
{
    // A host with a colon is IPv6 and gets its brackets back, so address() reads back in the form
    // setAddress accepts.
    const bool ipv6 = m_host.contains(':');
    return (ipv6 ? '[' + m_host + ']' : m_host) + ':' + QString::number(m_port);
}

void Connection::setCaFile(const QString &pemFile)
{
    if (pemFile != m_caFile)
        disconnect();
    m_caFile = pemFile;
}

bool Connection::usesTls() const
{
    if (m_host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return false;
    // A host name does not parse as an address and is not loopback, so names other than localhost
    // use TLS.
    return !QHostAddress(m_host).isLoopback();
}

void Connection::connect()
{
    Impl &i = impl();
    const auto deadline = std::chrono::system_clock::now() + m_connectTimeout;
    // The wait is bounded by m_connectTimeout, not by callTimeout.
    if (!i.channel->WaitForConnected(deadline)) {
        throw ConnectionLostError(
            QStringLiteral("the server at %1 cannot be reached").arg(address()));
    }
}

// The token is kept, so calls over a rebuilt channel still carry the session; the cached server
// date is cleared because it came from the dropped server.
void Connection::disconnect()
{
    d->directory.reset();
    d->session.reset();
    d->provider.reset();
    d->channel.reset();
    m_cachedServerDate.reset();
}

// An idle or still-connecting channel counts as not connected.
bool Connection::isConnected() const
{
    return d->channel && d->channel->GetState(false) == GRPC_CHANNEL_READY;
}

void Connection::writeCommandMemo(const QString &text)
{
    // The command text is kept even when no memo callback is set.
    m_lastFailedCommand = text;
    if (m_memo)
        m_memo(text);
}

void Connection::reportReadRefusal(const DataError &error)
{
    if (m_readRefusal)
        m_readRefusal(error);
}

LocateResult Connection::locateMember(const QString &memberId, const QString &memberPassword)
{
    Impl &i = impl();
    grpc::ClientContext context;
    wire::prepare(*this, context);
    pb::LocateMemberRequest request;
    request.set_member_id(utf8(memberId));
    request.set_member_password(utf8(memberPassword));
    pb::LocateMemberResponse response;
    grpc::Status status = i.directory->LocateMember(&context, request, &response);
    if (!status.ok())
        wire::raise(*this, status);
    LocateResult out;
    switch (response.outcome()) {
    case pb::LocateMemberResponse::OK: out.outcome = LocateOutcome::Ok; break;
    case pb::LocateMemberResponse::WRONG_PASSWORD:
        out.outcome = LocateOutcome::WrongPassword;
        break;
    // Any outcome not listed counts as NoSuchMember; the tenant host and address are copied
    // whatever the outcome.
    default: out.outcome = LocateOutcome::NoSuchMember; break;
    }
    out.tenantHost = qs(response.tenant_host());
    out.tenantAddress = qs(response.tenant_address());
    return out;
}

LoginResult Connection::login(const QString &memberId, const QString &memberPassword,
                              const QString &userId, const QString &userPassword)
{
    Impl &i = impl();
    grpc::ClientContext context;
    // The old token is cleared before prepare, so the login request carries none, and a failed
    // login leaves none behind.
    m_token.clear();
    wire::prepare(*this, context);
    pb::LoginRequest request;
    request.set_member_id(utf8(memberId));
    request.set_member_password(utf8(memberPassword));
    request.set_user_id(utf8(userId));
    request.set_user_password(utf8(userPassword));
    pb::LoginResponse response;
    grpc::Status status = i.session->Login(&context, request, &response);
    if (!status.ok())
        wire::raise(*this, status);
    LoginResult out;
    switch (response.outcome()) {
    case pb::LoginResponse::OK_USER: out.outcome = LoginOutcome::OkUser; break;
    case pb::LoginResponse::OK_ADMIN: out.outcome = LoginOutcome::OkAdmin; break;
    case pb::LoginResponse::WRONG_MEMBER_PASSWORD:
        out.outcome = LoginOutcome::WrongMemberPassword;
        break;
    case pb::LoginResponse::WRONG_USER_PASSWORD:
        out.outcome = LoginOutcome::WrongUserPassword;
        break;
    case pb::LoginResponse::NO_SUCH_USER_OR_ADMIN:
        out.outcome = LoginOutcome::NoSuchUserOrAdmin;
        break;
    default: out.outcome = LoginOutcome::NoSuchMember; break;
    }
    // The token and the session fields are taken only on a successful outcome; otherwise
    // out.session stays empty.
    if (out.ok()) {
        m_token = qs(response.token());
        const pb::SessionInfo &s = response.session();
        SessionInfo &info = out.session;
        info.memberId = qs(s.member_id());
        info.memberName = qs(s.member_name());
        info.businessUnitCode = qs(s.business_unit_code());
        info.businessUnitName = qs(s.business_unit_name());
        info.userId = qs(s.user_id());
        info.userName = qs(s.user_name());
        info.siteCode = qs(s.site_code());
        info.siteName = qs(s.site_name());
        info.isAdmin = s.is_admin();
        info.showFullResidentNo = s.show_full_resident_no();
        info.adminId = qs(s.admin_id());
        info.serverToday = qs(s.server_today());
        info.hasBusinessUnits = s.has_business_units();
    }
    return out;
}

void Connection::logout()
{
    // Without a token there is no session to end and no request is sent.
    if (m_token.isEmpty())
        return;
    Impl &i = impl();
    grpc::ClientContext context;
    wire::prepare(*this, context);
    pb::Empty request, response;
    grpc::Status status = i.session->Logout(&context, request, &response);
    // The token is forgotten before the status is checked, so even a failed logout leaves the
    // client logged out.
    m_token.clear();
    if (!status.ok())
        wire::raise(*this, status);
}

QDateTime Connection::keepAlive()
{
    Impl &i = impl();
    grpc::ClientContext context;
    wire::prepare(*this, context);
    pb::Empty request;
    pb::KeepAliveResponse response;
    grpc::Status status = i.session->KeepAlive(&context, request, &response);
    if (!status.ok())
        wire::raise(*this, status);
    return parseServerTime(response.server_now());
}

bool Connection::checkAdmin(const QString &adminId, const QString &adminPassword)
{
    Impl &i = impl();
    grpc::ClientContext context;
    wire::prepare(*this, context);
    pb::CheckAdminRequest request;
    request.set_admin_id(utf8(adminId));
    request.set_admin_password(utf8(adminPassword));
    pb::CheckAdminResponse response;
    grpc::Status status = i.session->CheckAdmin(&context, request, &response);
    if (!status.ok())
        wire::raise(*this, status);
    return response.ok();
}

// Every statement travels in one request with its parameters in their compiled order; the counts
// are returned as the server lists them.
QList<qint64> Connection::execute(const QString &provider,
                                  const QList<Sql::Compiled> &statements)
{
    Impl &i = impl();
    grpc::ClientContext context;
    wire::prepare(*this, context);
    pb::ExecuteRequest request;
    request.set_provider(utf8(provider));
    for (const Sql::Compiled &s : statements) {
        pb::Statement *statement = request.add_statements();
        statement->set_command_text(utf8(s.text));
        for (const QVariant &p : s.params)
            wire::toValue(p, statement->add_params());
    }
    pb::ExecuteResponse response;
    grpc::Status status = i.provider->Execute(&context, request, &response);
    if (!status.ok())
        wire::raise(*this, status);
    QList<qint64> out;
    for (auto n : response.rows_affected())
        out.append(n);
    return out;
}

QList<RowError> Connection::applyUpdates(const QString &provider, const QString &table,
                                         const QStringList &keyColumns,
                                         const QList<ChangeRequest> &changes)
{
    Impl &i = impl();
    grpc::ClientContext context;
    wire::prepare(*this, context);
    pb::ApplyUpdatesRequest request;
    request.set_provider(utf8(provider));
    request.set_table(utf8(table));
    for (const QString &k : keyColumns)
        request.add_key_columns(utf8(k));
    for (const ChangeRequest &c : changes) {
        pb::RowChange *change = request.add_changes();
        // Any kind other than Insert and Delete is sent as MODIFY.
        change->set_kind(c.kind == ChangeKind::Insert   ? pb::RowChange::INSERT
                         : c.kind == ChangeKind::Delete ? pb::RowChange::DELETE
                                                        : pb::RowChange::MODIFY);
        for (const auto &[column, value] : c.original) {
            pb::FieldValue *f = change->add_original();
            f->set_column(utf8(column));
            wire::toValue(value, f->mutable_value());
        }
        for (const auto &[column, value] : c.current) {
            pb::FieldValue *f = change->add_current();
            f->set_column(utf8(column));
            wire::toValue(value, f->mutable_value());
        }
    }
    pb::ApplyUpdatesResponse response;
    grpc::Status status = i.provider->ApplyUpdates(&context, request, &response);
    if (!status.ok())
        wire::raise(*this, status);
    QList<RowError> out;
    // One RowError per result the server returns, in its order, with failed false for the rows
    // that were applied.
    for (const pb::RowResult &r : response.results()) {
        RowError e;
        e.failed = !r.ok();
        e.conflict = r.conflict();
        if (e.failed) {
            e.message = qs(r.error().message());
            e.detail = qs(r.error().detail());
            e.sqlstate = qs(r.error().sqlstate());
            // A conflict the server left without a message gets a readable one.
            if (e.message.isEmpty() && e.conflict)
                e.message = QStringLiteral("the row was changed or deleted by another user");
        }
        out.append(e);
    }
    return out;
}

QDateTime Connection::serverDate()
{
    // Each call asks the server again; the time is parsed by parseServerTime and throws if
    // unreadable.
    Impl &i = impl();
    grpc::ClientContext context;
    wire::prepare(*this, context);
    pb::Empty request;
    pb::ServerDateResponse response;
    grpc::Status status = i.provider->ServerDate(&context, request, &response);
    if (!status.ok())
        wire::raise(*this, status);
    return parseServerTime(response.now());
}

} // namespace qx::data
