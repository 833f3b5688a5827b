/*
 * Wraps the server's Directory, Session and Provider gRPC stubs over one channel for tests. login
 * keeps the returned token when the call succeeds with a non-empty token, and each later call adds
 * it through authorize as a bearer header, so calls that need a session must follow a successful
 * login. read drains the server stream into a ReadResult. It keeps the first columns seen, every
 * row, and each message's row count. Small helpers build text, null and change-set field values.
 */
#pragma once

// A small gRPC client of the application server for the tests: stubs, the session token, and
// reads collected into memory.

#include "qorvanex.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <string>
#include <vector>

namespace qx::test {

namespace pb = qorvanex::v1;

inline pb::Value text(const std::string &v)
{
    pb::Value out;
    out.set_text(v);
    return out;
}

inline pb::Value null()
{
    pb::Value out;
    out.set_is_null(true);
    return out;
}

// The DbError carried in a failed status's binary details.
inline pb::DbError errorOf(const grpc::Status &status)
{
    pb::DbError e;
    e.ParseFromString(status.error_details());
    return e;
}

struct ReadResult
{
    grpc::Status status;
    std::vector<pb::Column> columns;
    std::vector<std::vector<pb::Value>> rows;
    std::vector<int> batchSizes; // rows per streamed message
    pb::DbError error() const { return errorOf(status); }
    // Text of a cell; "<null>" for NULL.
    std::string at(size_t row, size_t col) const
    {
        const auto &v = rows.at(row).at(col);
        // Text is preferred over binary; a Value with neither set, such as one from null(), reads
        // as "<null>".
        return v.has_text() ? v.text() : (v.has_binary() ? v.binary() : "<null>");
    }
};

class ServerClient
{
public:
    // A plain-text channel without TLS; the delegating constructor builds all three stubs on it.
    explicit ServerClient(const std::string &address)
        : ServerClient(grpc::CreateChannel(address, grpc::InsecureChannelCredentials()))
    {}
    explicit ServerClient(std::shared_ptr<grpc::Channel> ch)
        : channel(std::move(ch)), directory(pb::Directory::NewStub(channel)),
          session(pb::Session::NewStub(channel)), provider(pb::Provider::NewStub(channel))
    {}

    pb::LoginResponse login(const std::string &member, const std::string &memberPassword,
                            const std::string &user, const std::string &userPassword,
                            grpc::Status *status = nullptr)
    {
        pb::LoginRequest req;
        req.set_member_id(member);
        req.set_member_password(memberPassword);
        req.set_user_id(user);
        req.set_user_password(userPassword);
        pb::LoginResponse resp;
        grpc::ClientContext ctx;
        grpc::Status st = session->Login(&ctx, req, &resp);
        // The status is copied out only when the caller passes a pointer; otherwise a failed call
        // shows only through the returned response.
        if (status)
            *status = st;
        // A failed or tokenless login leaves any earlier token in place, so the client keeps using
        // its previous session.
        if (st.ok() && !resp.token().empty())
            token = resp.token();
        return resp;
    }

    void authorize(grpc::ClientContext &ctx) const
    {
        // With no token no header is sent, so the call reaches the server unauthenticated.
        if (!token.empty())
            ctx.AddMetadata("authorization", "Bearer " + token);
    }

    ReadResult read(const std::string &sql, const std::vector<pb::Value> &params = {},
                    uint32_t batchRows = 0, const std::string &providerName = "dstpFind1")
    {
        pb::ReadRequest req;
        req.set_provider(providerName);
        req.set_command_text(sql);
        req.set_batch_rows(batchRows);
        for (const auto &p : params)
            *req.add_params() = p;
        grpc::ClientContext ctx;
        authorize(ctx);
        ReadResult out;
        auto reader = provider->Read(&ctx, req);
        pb::ReadResponse msg;
        while (reader->Read(&msg)) {
            // Columns come from the first message that carries any; later messages' columns are
            // ignored.
            if (out.columns.empty())
                out.columns.assign(msg.columns().begin(), msg.columns().end());
            // One entry per message, empty ones included: if the server sent 2, 2 and 1 rows,
            // batchSizes holds {2, 2, 1} and rows holds 5 entries.
            out.batchSizes.push_back(msg.rows_size());
            for (const auto &r : msg.rows())
                out.rows.emplace_back(r.values().begin(), r.values().end());
        }
        // Finish runs only after the stream ends, so status reports an error raised mid-stream
        // while the rows already received stay in the result.
        out.status = reader->Finish();
        return out;
    }

    grpc::Status execute(const std::vector<std::pair<std::string, std::vector<pb::Value>>> &stmts,
                         pb::ExecuteResponse *resp = nullptr)
    {
        pb::ExecuteRequest req;
        req.set_provider("dstpFind1");
        // Each pair becomes one statement with its own parameters, all sent in a single request in
        // the given order.
        for (const auto &[sql, params] : stmts) {
            auto *s = req.add_statements();
            s->set_command_text(sql);
            for (const auto &p : params)
                *s->add_params() = p;
        }
        pb::ExecuteResponse local;
        grpc::ClientContext ctx;
        authorize(ctx);
        // When the caller passes no response, the local one receives the reply and is discarded.
        return provider->Execute(&ctx, req, resp ? resp : &local);
    }

    grpc::Status apply(const pb::ApplyUpdatesRequest &req, pb::ApplyUpdatesResponse *resp)
    {
        grpc::ClientContext ctx;
        authorize(ctx);
        return provider->ApplyUpdates(&ctx, req, resp);
    }

    grpc::Status keepAlive()
    {
        pb::Empty req;
        pb::KeepAliveResponse resp;
        grpc::ClientContext ctx;
        authorize(ctx);
        return session->KeepAlive(&ctx, req, &resp);
    }

    // The administrator's password check of the unlocking windows; true when it matched.
    bool checkAdmin(const std::string &adminId, const std::string &password)
    {
        pb::CheckAdminRequest req;
        req.set_admin_id(adminId);
        req.set_admin_password(password);
        pb::CheckAdminResponse resp;
        grpc::ClientContext ctx;
        authorize(ctx);
        // Both the call and the server's ok flag must succeed; a transport or authorization
        // failure counts as no match.
        return session->CheckAdmin(&ctx, req, &resp).ok() && resp.ok();
    }

    grpc::Status logout()
    {
        pb::Empty req, resp;
        grpc::ClientContext ctx;
        authorize(ctx);
        // The stored token is not cleared, so later calls on this client still send it.
        return session->Logout(&ctx, req, &resp);
    }

    // Declared before the stubs because members initialize in declaration order and the
    // constructor builds the stubs from this channel.
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<pb::Directory::Stub> directory;
    std::unique_ptr<pb::Session::Stub> session;
    std::unique_ptr<pb::Provider::Stub> provider;
    std::string token;
};

// A field of a change-set row.
inline pb::FieldValue field(const std::string &column, const pb::Value &value)
{
    pb::FieldValue f;
    f.set_column(column);
    *f.mutable_value() = value;
    return f;
}

} // namespace qx::test
