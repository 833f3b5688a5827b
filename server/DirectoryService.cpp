/*
 * Answers where a member's tenant server is, only to a caller who proves the member's password.
 * The request passes the value and id checks, the per-member attempt limiter and the per-address
 * failure bucket, then the member's host and hash are read from the base database under the
 * server's own login. An unknown member and a wrong password each charge the caller's address and
 * come back as an OK status with their own outcome. Database errors become a gRPC status.
 */
#include "DirectoryService.h"

#include "Log.h"
#include "PasswordHash.h"

namespace qx::server {

using qorvanex::v1::LocateMemberResponse;

grpc::Status DirectoryService::LocateMember(grpc::ServerContext *context,
                                            const qorvanex::v1::LocateMemberRequest *request,
                                            LocateMemberResponse *response)
{
    RequestLog log("Directory.LocateMember");
    log.setMember(request->member_id());
    if (auto bad = checkValues(*request, size_t(m_backend.config.maxValueBytes)))
        return refused(*bad, log);
    if (auto bad = checkId(request->member_id(), "회원 ID"))
        return refused(*bad, log);
    // Every attempt counts against the member, failures also against the client's address.
    const std::string peer = peerAddress(context->peer());
    // The member limiter counts every attempt. The address bucket is only checked here and is
    // charged below on failures, so a refusal comes before any database work or hash check.
    if (!m_backend.loginLimiter.allow("directory:" + request->member_id()) ||
        !m_backend.peerFailures.hasRoom(peer)) {
        log.setOutcome("rate-limited");
        return statusOf(serverError(state::kTooManyAttempts,
                                    "로그인 시도가 너무 잦습니다. 잠시 후 다시 시도하십시오.")
                            .failure());
    }
    try {
        auto lease = m_backend.pools.get(m_backend.config.baseDatabase, DbRole::Auth).acquire();
        Transaction tx(*lease, m_backend.config.statementTimeoutMs);
        // "mid > '0'" keeps the directory's own placeholder rows out, as the login always did.
        Result res = lease->exec("select m.mserver, s.mpw_hash from member m "
                                 "left join member_secret s on s.mid = m.mid "
                                 "where m.mid = $1 and m.mid > '0'",
                                 {Param::text(request->member_id())});
        tx.commit();
        // No row means the id is unknown, or it names a placeholder row that the query filters
        // out.
        if (PQntuples(res.get()) == 0) {
            m_backend.peerFailures.charge(peer);
            response->set_outcome(LocateMemberResponse::NO_SUCH_MEMBER);
            log.setOutcome("no-such-member");
            return grpc::Status::OK;
        }
        std::string host = PQgetvalue(res.get(), 0, 0);
        // The left join gives a null hash for a member without a secret, which libpq reads as an
        // empty string. Such a member, like one with an empty hash, never verifies and is answered
        // as a wrong password.
        bool hasHash = !PQgetisnull(res.get(), 0, 1);
        std::string hash = PQgetvalue(res.get(), 0, 1);
        bool ok = false;
        if (hasHash && !hash.empty()) {
            // About 64 MB for the moment of the check: only a few at a time (busy otherwise).
            auto permit = m_backend.passwordChecks.acquire();
            ok = db::verifyPassword(hash, request->member_password());
        }
        if (!ok) {
            m_backend.peerFailures.charge(peer);
            response->set_outcome(LocateMemberResponse::WRONG_PASSWORD);
            log.setOutcome("wrong-password");
            return grpc::Status::OK;
        }
        response->set_outcome(LocateMemberResponse::OK);
        response->set_tenant_host(host);
        // The configured tenant port is appended to the member's host, so host db7 with port 50216
        // gives db7:50216.
        response->set_tenant_address(host + ":" + m_backend.config.tenantPort);
        log.setRows(1);
        return grpc::Status::OK;
    } catch (const DbException &e) {
        log.setOutcome("error " + e.failure().sqlstate);
        return statusOf(e.failure());
    }
}

} // namespace qx::server
