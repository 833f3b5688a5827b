/*
 * Serves the tenant's data calls: streamed reads, batches of statements, change sets and the
 * server's clock, each for an authenticated session holding a request slot. Every call takes a
 * pooled connection for the session's database, role and member and runs its work in one
 * transaction opened with signed identity settings. A read goes through a command check and a
 * personal-data search check. It then runs in libpq single-row mode: RowBatch turns each row into
 * protobuf values, masking personal columns for users who may not see them. A message is sent
 * whenever a row or byte limit is reached. Database failures become gRPC statuses through
 * statusOf.
 */
#include "ProviderService.h"

#include "ChangeSet.h"
#include "CommandCheck.h"
#include "Log.h"
#include "SessionService.h"

#include <algorithm>
#include <cctype>

namespace qx::server {

// Type OIDs are fixed by PostgreSQL; the client library does not ship the catalog header.
namespace {
enum : Oid
{
    BOOLOID = 16,
    BYTEAOID = 17,
    INT8OID = 20,
    INT2OID = 21,
    INT4OID = 23,
    OIDOID = 26,
    FLOAT4OID = 700,
    FLOAT8OID = 701,
    BPCHAROID = 1042,
    VARCHAROID = 1043,
    DATEOID = 1082,
    TIMEOID = 1083,
    TIMESTAMPOID = 1114,
    TIMESTAMPTZOID = 1184,
    TIMETZOID = 1266,
    NUMERICOID = 1700
};
} // namespace

namespace pb = qorvanex::v1;
using qorvanex::v1::Column;
using qorvanex::v1::ReadResponse;

namespace {

// A message stays well below the 4 MB a gRPC client accepts by default, whatever the rows hold.
constexpr size_t kMaxBatchBytes = 1 << 20;
// Upper bound on a requested batch size, whatever the client or the configuration asks for.
constexpr uint32_t kMaxBatchRows = 50000;

// Turns a refused command check into the failure the client sees, adding where the parser stopped;
// a position of 0 adds no detail.
DbFailure refusal(const CommandCheck &check)
{
    DbFailure f{check.message, {}, check.sqlstate, {}};
    if (check.position > 0)
        f.detail = "at character " + std::to_string(check.position);
    return f;
}

// Only admin sessions get an admin connection; every other session runs as an ordinary user.
DbRole roleOf(const SessionState &s)
{
    return s.isAdmin ? DbRole::Admin : DbRole::User;
}

// Fills one column description of the result's column i; -1 in length, precision or scale means
// the type has no such modifier.
void describeColumn(const PGresult *res, int i, Backend &backend, const std::string &database,
                    Column *col)
{
    col->set_name(PQfname(res, i));
    const Oid type = PQftype(res, i);
    const int mod = PQfmod(res, i);
    col->set_type_oid(type);
    col->set_length(-1);
    col->set_precision(-1);
    col->set_scale(-1);
    // Types not listed, including varchar and char, are sent as text.
    switch (type) {
    case INT2OID:
    case INT4OID:
    case INT8OID:
    case OIDOID:
        col->set_type(Column::INTEGER);
        break;
    case NUMERICOID:
        col->set_type(Column::NUMERIC);
        // A numeric typmod is ((precision << 16) | scale) + 4, and a plain numeric has -1;
        // numeric(10,2) gives 655366, so 655362 yields precision 10 and scale 2.
        if (mod >= 4) {
            col->set_precision(((mod - 4) >> 16) & 0xffff);
            col->set_scale((mod - 4) & 0xffff);
        }
        break;
    case FLOAT4OID:
    case FLOAT8OID:
        col->set_type(Column::FLOAT);
        break;
    case BOOLOID:
        col->set_type(Column::BOOLEAN);
        break;
    case DATEOID:
        col->set_type(Column::DATE);
        break;
    case TIMESTAMPOID:
    case TIMESTAMPTZOID:
        col->set_type(Column::TIMESTAMP);
        break;
    case TIMEOID:
    case TIMETZOID:
        col->set_type(Column::TIME);
        break;
    case BYTEAOID:
        col->set_type(Column::BYTES);
        break;
    default:
        col->set_type(Column::TEXT);
        // For varchar and char the typmod is the declared length plus 4: varchar(20) has 24 and
        // reports 20.
        if ((type == VARCHAROID || type == BPCHAROID) && mod >= 4)
            col->set_length(mod - 4);
        break;
    }
    const Oid table = PQftable(res, i);
    // Columns of expressions have no table; a table missing from the name cache leaves the name
    // empty, which Read treats as a stale cache.
    if (table != InvalidOid)
        col->set_table(backend.tableNames.name(database, table));
}

// The rows of one streamed message. The message is kept from batch to batch and its rows and
// values are overwritten in place, so that after the first batch a row costs no allocation:
// a text value reuses the string it held in the previous batch.
class RowBatch
{
public:
    // The message is held by reference and must outlive the batch; Read declares it first.
    explicit RowBatch(ReadResponse &message) : m_message(message) {}

    // masks: per column, the personal data kind to mask (PersonalColumns::None: none).
    void append(const PGresult *res, int row, const std::vector<bool> &isBytes,
                const std::vector<PersonalColumns::Kind> &masks)
    {
        const int n = PQnfields(res);
        auto *rows = m_message.mutable_rows();
        qorvanex::v1::Row *out =
            m_used < rows->size() ? rows->Mutable(m_used) : m_message.add_rows();
        ++m_used;
        auto *values = out->mutable_values();
        // A reused row has the width of this result: every message of a read has its columns.
        while (values->size() < n)
            values->Add();
        for (int i = 0; i < n; ++i) {
            auto *v = values->Mutable(i);
            // A null sets only the flag; a reused value's earlier content is replaced because the
            // null flag takes its place.
            if (PQgetisnull(res, row, i)) {
                v->set_is_null(true);
                continue;
            }
            const char *text = PQgetvalue(res, row, i);
            const int len = PQgetlength(res, row, i);
            // Bytea comes in libpq's text escape form and is decoded here; if decoding fails, an
            // empty value is sent.
            if (isBytes[size_t(i)]) {
                size_t size = 0;
                unsigned char *raw =
                    PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
                if (raw)
                    v->set_binary(reinterpret_cast<const char *>(raw), size);
                else
                    v->set_binary(std::string());
                PQfreemem(raw);
                // The decoded size counts, not the escaped text: the hex text \x0102 is 6
                // characters but adds 2.
                m_bytes += size;
            } else if (masks[size_t(i)] != PersonalColumns::None) {
                // The mask is applied to the whole text; the byte count still adds the unmasked
                // length.
                const std::string whole(text, size_t(len));
                v->set_text(masks[size_t(i)] == PersonalColumns::Resident
                                ? maskResidentNumber(whole)
                                : maskAccountNumber(whole));
                m_bytes += size_t(len);
            } else {
                v->set_text(text, size_t(len));
                m_bytes += size_t(len);
            }
        }
    }

    // Rows appended since the last sent message.
    int rows() const { return m_used; }
    // Sum of value sizes in this batch, used against kMaxBatchBytes; row and message overhead is
    // not counted.
    size_t bytes() const { return m_bytes; }

    // The message as it goes out: exactly the rows appended since the last one.
    const ReadResponse &message()
    {
        auto *rows = m_message.mutable_rows();
        // Rows beyond those used are left from a fuller earlier batch; with 100 rows kept and 30
        // appended, 70 are removed so stale rows never go out.
        while (rows->size() > m_used)
            rows->RemoveLast();
        return m_message;
    }

    // After a message went out: the columns are sent once, the rows are kept for reuse.
    void sent()
    {
        // Column descriptions go only in the first message of a read.
        m_message.clear_columns();
        m_used = 0;
        m_bytes = 0;
    }

private:
    ReadResponse &m_message;
    // Count of rows filled in this batch; rows past it are kept only for reuse.
    int m_used = 0;
    size_t m_bytes = 0;
};

// Drains a single-row read after the client went away, stopping the query on the server.
void cancelRead(Connection &conn)
{
    // The cancel request goes over a separate connection; its error text is not used.
    if (PGcancel *c = PQgetCancel(conn.raw())) {
        char err[256];
        PQcancel(c, err, sizeof err);
        PQfreeCancel(c);
    }
    // Every pending result is read and freed so nothing of the cancelled statement stays on the
    // connection.
    while (Result r{PQgetResult(conn.raw())})
        ;
}

} // namespace

// Its sqlstate maps to PERMISSION_DENIED in statusOf.
static DbFailure personalSearchRefused()
{
    return DbFailure{"주민등록번호와 계좌번호는 볼 수 있는 사용자만 검색할 수 있습니다.",
                     {},
                     state::kPersonalSearch,
                     {}};
}

// One parameter per value, in order, so the n-th value binds to $n; a value with neither text nor
// binary set becomes SQL null.
std::vector<Param> toParams(const google::protobuf::RepeatedPtrField<qorvanex::v1::Value> &values)
{
    std::vector<Param> out;
    out.reserve(values.size());
    for (const auto &v : values) {
        switch (v.kind_case()) {
        case qorvanex::v1::Value::kText:
            out.push_back(Param::text(v.text()));
            break;
        case qorvanex::v1::Value::kBinary:
            out.push_back(Param::binary(v.binary()));
            break;
        default:
            out.push_back(Param::null());
            break;
        }
    }
    return out;
}

// Streams a query's rows in batches; the first message carries the column descriptions and every
// read sends at least one message.
grpc::Status ProviderService::Read(grpc::ServerContext *context,
                                   const qorvanex::v1::ReadRequest *request,
                                   grpc::ServerWriter<ReadResponse> *writer)
{
    RequestLog log("Provider.Read", request->provider());
    grpc::Status denied;
    auto session = authenticate(m_backend, context, log, &denied);
    // Authentication failure returns before any request slot is taken.
    if (!session)
        return denied;
    // The slot stays held until this method returns.
    auto slot = admit(m_backend, context, *request, *session, log, &denied);
    if (!slot)
        return denied;

    std::string sql = request->command_text();
    bool readOnly = true; // the provider's own query reads the clock only
    std::vector<std::string> computedColumns;
    // A command of only blanks counts as empty.
    if (trimBlanks(sql).empty()) {
        // A provider's own query: the only one the client relies on is the server's clock.
        if (request->provider() != "dstpServerDate") {
            log.setOutcome("error " + std::string(state::kEmptyCommand));
            return statusOf(DbFailure{"조회 명령이 없습니다 (" + request->provider() + ")",
                                      {},
                                      state::kEmptyCommand,
                                      {}});
        }
        // readOnly stays true for this clock query, and it passes no command check.
        sql = "select localtimestamp(0) as servernow";
    } else {
        // The check runs before a connection is taken, so a refused command costs no database
        // work.
        CommandCheck check = m_backend.commandVerdicts.check(sql);
        if (!check.ok) {
            log.setOutcome("refused " + check.kind);
            return statusOf(refusal(check));
        }
        // readOnly and computedColumns come from the check; computedColumns feed the
        // personal-search refusal below.
        readOnly = check.readOnly;
        computedColumns = check.computedColumns;
    }

    // A batch size of 0 in the request means the configured default; a request for 100000 rows is
    // cut to 50000.
    uint32_t batchRows =
        request->batch_rows() ? request->batch_rows() : uint32_t(m_backend.config.batchRows);
    batchRows = std::min(batchRows, kMaxBatchRows);
    // Ends after everything below: the connection, the batch and the results are freed first.
    MemoryRelease::Read memory(m_backend.memory);

    try {
        // The connection is chosen by the session's database, role and member.
        auto lease =
            m_backend.pools.get(session->database, roleOf(*session), session->memberId).acquire();
        Connection &conn = *lease;
        // Both caches are loaded before the first result is described, since describe looks up
        // table names and personal column kinds.
        m_backend.tableNames.ensureLoaded(session->database, conn);
        m_backend.personalColumns.ensureLoaded(session->database, conn);
        // A user who may not see personal data is refused if the command's computed columns draw
        // on personal columns, before the command runs.
        if (!session->seesPersonalData &&
            m_backend.personalColumns.searchesAny(session->database, computedColumns))
            throw DbException(personalSearchRefused());
        const std::vector<Param> params = toParams(request->params());
        // Watched from before the transaction opens: the statement is sent with the opening,
        // and its first results (those of the opening too) come only once it produces rows.
        RequestWatch watch(m_backend.watchdog, m_backend.config, context, conn, log.started());
        Transaction tx(conn, m_backend.config.statementTimeoutMs,
                       identitySettings(m_backend, *session),
                       Transaction::FirstStatement{sql, params, true, readOnly});

        ReadResponse message;
        RowBatch batch(message);
        // described makes describe run only once; unknownTable records a table OID the name cache
        // lacked; wroteAny records that a message already went out.
        bool described = false, unknownTable = false, wroteAny = false;
        std::vector<bool> isBytes;
        std::vector<PersonalColumns::Kind> masks;
        long long total = 0;
        // Only the first database failure is kept.
        std::optional<DbFailure> failure;

        // Masks apply only to columns taken straight from a table; computed columns have no table
        // and stay unmasked.
        auto describe = [&](const PGresult *res) {
            const int n = PQnfields(res);
            isBytes.assign(size_t(n), false);
            masks.assign(size_t(n), PersonalColumns::None);
            for (int i = 0; i < n; ++i) {
                auto *col = message.add_columns();
                describeColumn(res, i, m_backend, session->database, col);
                isBytes[size_t(i)] = PQftype(res, i) == BYTEAOID;
                if (!session->seesPersonalData && PQftable(res, i) != InvalidOid)
                    masks[size_t(i)] = m_backend.personalColumns.kindOf(
                        session->database, PQftable(res, i), PQftablecol(res, i));
                if (PQftable(res, i) != InvalidOid && col->table().empty())
                    unknownTable = true;
            }
            described = true;
        };

        // Appends the rows of one result, sending a message whenever a batch is full; false
        // when the client went away.
        auto take = [&](const PGresult *res) {
            // The first result is described even if it holds no rows, so an empty read still
            // reports its columns.
            if (!described)
                describe(res);
            const int n = PQntuples(res);
            for (int row = 0; row < n; ++row) {
                batch.append(res, row, isBytes, masks);
                ++total;
                // Either limit sends the batch: with values of 3000 bytes per row and batchRows
                // 500, the 1 MiB bound is reached at row 350 (1050000 bytes).
                if (uint32_t(batch.rows()) >= batchRows || batch.bytes() >= kMaxBatchBytes) {
                    wroteAny = true;
                    // Recorded before sent() resets the byte count.
                    memory.sent(batch.bytes());
                    // A failed write means the client is gone; the lambda returns false and the
                    // loop below cancels the statement.
                    if (!watch.write(writer, batch.message()))
                        return false;
                    batch.sent();
                }
            }
            return true;
        };

        // Results are read until libpq returns none, so the connection is drained before the
        // transaction ends.
        while (Result res{PQgetResult(conn.raw())}) {
            const auto st = PQresultStatus(res.get());
            // Single-row mode gives one row per result and ends with an empty TUPLES_OK; a whole
            // result comes when libpq refused single-row mode.
            if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
                if (!take(res.get())) {
                    cancelRead(conn);
                    log.setRows(total);
                    log.setOutcome(watch.stalled() ? "stalled" : "cancelled");
                    return grpc::Status(grpc::StatusCode::CANCELLED, "client went away");
                }
            } else if (!failure) {
                failure = conn.failureOf(res.get());
            }
        }
        // The name cache is dropped so the next load of this database picks up the new table.
        if (unknownTable)
            m_backend.tableNames.markStale(session->database);
        log.setRows(total);
        if (failure) {
            log.setOutcome("error " + failure->sqlstate);
            return statusOf(*failure);
        }
        // The transaction is committed only when no result failed.
        tx.commit();
        // Always at least one message, even for a command that returns no columns.
        if (!wroteAny || batch.rows() > 0)
            watch.write(writer, batch.message());
        return grpc::Status::OK;
    } catch (const DbException &e) {
        log.setOutcome("error " + e.failure().sqlstate);
        return statusOf(e.failure());
    }
}

// Runs every statement of the request in one transaction and returns each one's affected-row count
// in order.
grpc::Status ProviderService::Execute(grpc::ServerContext *context,
                                      const qorvanex::v1::ExecuteRequest *request,
                                      qorvanex::v1::ExecuteResponse *response)
{
    RequestLog log("Provider.Execute", request->provider());
    grpc::Status denied;
    auto session = authenticate(m_backend, context, log, &denied);
    if (!session)
        return denied;
    auto slot = admit(m_backend, context, *request, *session, log, &denied);
    if (!slot)
        return denied;
    // An empty statement list is refused before any connection is taken.
    if (request->statements_size() == 0) {
        log.setOutcome("error " + std::string(state::kEmptyCommand));
        return statusOf(DbFailure{"실행할 명령이 없습니다", {}, state::kEmptyCommand, {}});
    }
    // Every statement passes the check before the first one runs.
    std::vector<std::string> computedColumns;
    for (const auto &st : request->statements()) {
        CommandCheck check = m_backend.commandVerdicts.check(st.command_text());
        if (!check.ok) {
            log.setOutcome("refused " + check.kind);
            return statusOf(refusal(check));
        }
        // The computed columns of all statements are pooled for one personal-search check.
        computedColumns.insert(computedColumns.end(), check.computedColumns.begin(),
                               check.computedColumns.end());
    }
    try {
        auto lease =
            m_backend.pools.get(session->database, roleOf(*session), session->memberId).acquire();
        m_backend.personalColumns.ensureLoaded(session->database, *lease);
        if (!session->seesPersonalData &&
            m_backend.personalColumns.searchesAny(session->database, computedColumns))
            throw DbException(personalSearchRefused());
        RequestWatch watch(m_backend.watchdog, m_backend.config, context, *lease, log.started());
        Transaction tx(*lease, m_backend.config.statementTimeoutMs,
                       identitySettings(m_backend, *session));
        long long total = 0;
        for (const auto &st : request->statements()) {
            // A statement that fails throws, leaving the rest unrun and the transaction
            // uncommitted.
            Result r = lease->exec(st.command_text(), toParams(st.params()));
            // PQcmdTuples gives the count from the command tag, as 3 for UPDATE 3, and an empty
            // string for commands without one, which counts as 0.
            const char *n = PQcmdTuples(r.get());
            long long rows = (n && *n) ? std::atoll(n) : 0;
            response->add_rows_affected(rows);
            total += rows;
        }
        tx.commit();
        log.setRows(total);
        return grpc::Status::OK;
    } catch (const DbException &e) {
        // Counts already added are removed, so a failed request returns no partial results.
        response->Clear();
        log.setOutcome("error " + e.failure().sqlstate);
        return statusOf(e.failure());
    }
}

// Applies a change set to one table in one transaction; rows refused one by one do not fail the
// request, and the transaction is committed with the accepted rows.
grpc::Status ProviderService::ApplyUpdates(grpc::ServerContext *context,
                                           const qorvanex::v1::ApplyUpdatesRequest *request,
                                           qorvanex::v1::ApplyUpdatesResponse *response)
{
    RequestLog log("Provider.ApplyUpdates", request->provider());
    grpc::Status denied;
    auto session = authenticate(m_backend, context, log, &denied);
    if (!session)
        return denied;
    auto slot = admit(m_backend, context, *request, *session, log, &denied);
    if (!slot)
        return denied;
    try {
        auto lease =
            m_backend.pools.get(session->database, roleOf(*session), session->memberId).acquire();
        RequestWatch watch(m_backend.watchdog, m_backend.config, context, *lease, log.started());
        Transaction tx(*lease, m_backend.config.statementTimeoutMs,
                       identitySettings(m_backend, *session));
        m_backend.personalColumns.ensureLoaded(session->database, *lease);
        // The table name is lowercased to look up its personal columns: Members and members find
        // the same set.
        std::string table = request->table();
        std::transform(table.begin(), table.end(), table.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // An empty set means no column is masked for users who may see personal data.
        const std::set<std::string> masked =
            session->seesPersonalData
                ? std::set<std::string>()
                : m_backend.personalColumns.columnsOf(session->database, table);
        applyChangeSet(*lease, *request, response, m_backend.passwordChecks, masked);
        tx.commit();
        long long ok = 0, refused = 0;
        for (const auto &r : response->results())
            (r.ok() ? ok : refused) += 1;
        log.setRows(ok);
        if (refused)
            log.setOutcome("ok refused=" + std::to_string(refused));
        return grpc::Status::OK;
    } catch (const DbException &e) {
        response->Clear();
        log.setOutcome("error " + e.failure().sqlstate);
        return statusOf(e.failure());
    } catch (const std::exception &e) {
        // Hashing a password can fail only for want of memory; the request fails whole.
        response->Clear();
        log.setOutcome("internal error");
        return grpc::Status(grpc::StatusCode::INTERNAL, e.what());
    }
}

// Returns the database's current time as text, formatted to the second.
grpc::Status ProviderService::ServerDate(grpc::ServerContext *context, const qorvanex::v1::Empty *,
                                         qorvanex::v1::ServerDateResponse *response)
{
    RequestLog log("Provider.ServerDate");
    grpc::Status denied;
    auto session = authenticate(m_backend, context, log, &denied);
    if (!session)
        return denied;
    auto slot = admit(m_backend, context, pb::Empty(), *session, log, &denied);
    if (!slot)
        return denied;
    try {
        auto lease =
            m_backend.pools.get(session->database, roleOf(*session), session->memberId).acquire();
        Transaction tx(*lease, m_backend.config.statementTimeoutMs,
                       identitySettings(m_backend, *session));
        // now() is the transaction's start time.
        Result r = lease->exec("select to_char(now(), 'YYYY-MM-DD HH24:MI:SS')");
        tx.commit();
        // The result set is held by the client, so it can still be read after commit.
        response->set_now(PQgetvalue(r.get(), 0, 0));
        log.setRows(1);
        return grpc::Status::OK;
    } catch (const DbException &e) {
        log.setOutcome("error " + e.failure().sqlstate);
        return statusOf(e.failure());
    }
}

} // namespace qx::server
