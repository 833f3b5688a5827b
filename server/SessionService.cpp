#include "SessionService.h"

#include "Log.h"
#include "PasswordHash.h"

#include <future>

namespace qx::server {

using qorvanex::v1::LoginResponse;

std::string trimBlanks(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

std::string upperAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

namespace {

std::string value(const Result &res, int row, int col)
{
    return PQgetisnull(res.get(), row, col) ? std::string() : PQgetvalue(res.get(), row, col);
}

bool verify(Backend &backend, const std::string &hash, const std::string &password)
{
    // No hash means no password that can be typed: nobody logs in with it.
    if (hash.empty())
        return false;
    // Each check takes about 64 MB for its moment: only a few at a time (busy otherwise).
    auto permit = backend.passwordChecks.acquire();
    return db::verifyPassword(hash, password);
}

// The member's and the user's password of one login. Each check keeps a core busy for most of
// a login's time, so the two run side by side when a second check slot is free, and one after
// the other (the user's only after a right member password) when it is not. The user's result
// counts only with the right member password either way.
struct LoginChecks
{
    bool member = false;
    bool user = false;
};

LoginChecks verifyLogin(Backend &backend, const std::string &memberHash,
                        const std::string &memberPassword, const std::string &userHash,
                        const std::string &userPassword)
{
    if (memberHash.empty())
        return {};
    if (userHash.empty())
        return {verify(backend, memberHash, memberPassword), false};
    auto first = backend.passwordChecks.acquire();
    auto second = backend.passwordChecks.tryAcquire();
    if (!second) {
        if (!db::verifyPassword(memberHash, memberPassword))
            return {};
        return {true, db::verifyPassword(userHash, userPassword)};
    }
    auto user = std::async(std::launch::async,
                           [&] { return db::verifyPassword(userHash, userPassword); });
    const bool member = db::verifyPassword(memberHash, memberPassword);
    const bool userOk = user.get();
    return {member, member && userOk};
}

grpc::Status rateLimited(RequestLog &log)
{
    log.setOutcome("rate-limited");
    return statusOf(serverError(state::kTooManyAttempts,
                                "로그인 시도가 너무 잦습니다. 잠시 후 다시 시도하십시오.")
                        .failure());
}

// The Session fields as the login has always read them: the member's company name, the user's
// row with its site, and the business unit name only when the member has business units (and
// then, as before, only through the user's site of that business unit).
void fillSessionInfo(Backend &backend, const SessionState &s, const std::string &typedUserId,
                     qorvanex::v1::SessionInfo *info)
{
    auto lease = backend.pools.get(s.database, s.isAdmin ? DbRole::Admin : DbRole::User, s.memberId)
                     .acquire();
    Transaction tx(*lease, backend.config.statementTimeoutMs, identitySettings(backend, s));
    Result m =
        lease->exec("select e.ename, m.mmsid, "
                    "       exists (select 1 from company c where c.member_mid = m.mid), "
                    "       to_char(current_date, 'YYYYMMDD') "
                    "from member m left join enter e on e.member_mid = m.mid where m.mid = $1",
                    {Param::text(s.memberId)});
    info->set_member_id(s.memberId);
    info->set_user_id(trimBlanks(typedUserId));
    info->set_is_admin(s.isAdmin);
    if (PQntuples(m.get()) > 0) {
        info->set_member_name(value(m, 0, 0));
        info->set_admin_id(value(m, 0, 1));
        info->set_has_business_units(value(m, 0, 2) == "t");
        info->set_server_today(value(m, 0, 3));
    }
    if (s.isAdmin) {
        info->set_user_name("관리자");
    } else {
        const char *sql =
            info->has_business_units()
                ? "select t.puname, t.puscode, t.pcomcode, t.ppuse, sc.sname, sc.comname "
                  "from puser t left join ("
                  "  select s.member_mid, s.scode, s.sname, c.comcode, c.comname "
                  "  from site s, company c "
                  "  where s.member_mid = $1 and s.member_mid = c.member_mid) sc "
                  "  on t.puscode = sc.scode and t.pcomcode = sc.comcode "
                  "     and t.member_mid = sc.member_mid "
                  "where t.member_mid = $1 and t.puid = $2"
                : "select p.puname, p.puscode, p.pcomcode, p.ppuse, s.sname, ''::text "
                  "from puser p left join site s "
                  "  on p.member_mid = s.member_mid and s.scode = p.puscode "
                  "where p.member_mid = $1 and p.puid = $2";
        Result u = lease->exec(sql, {Param::text(s.memberId), Param::text(s.userId)});
        if (PQntuples(u.get()) > 0) {
            info->set_user_name(value(u, 0, 0));
            info->set_site_code(value(u, 0, 1));
            info->set_business_unit_code(value(u, 0, 2));
            info->set_show_full_resident_no(value(u, 0, 3) == "1");
            info->set_site_name(value(u, 0, 4));
            if (info->has_business_units())
                info->set_business_unit_name(value(u, 0, 5));
        }
    }
    tx.commit();
}

} // namespace

void clearSessionMarkers(Backend &backend, const SessionState &s)
{
    try {
        auto lease = backend.pools.get(s.database, DbRole::Auth).acquire();
        Transaction tx(*lease, backend.config.statementTimeoutMs);
        if (s.isAdmin)
            lease->exec("update member set mauthkey = '' where mid = $1",
                        {Param::text(s.memberId)});
        else
            lease->exec("update puser set puauthkey = '', pustate = '1' "
                        "where member_mid = $1 and puid = $2",
                        {Param::text(s.memberId), Param::text(s.userId)});
        tx.commit();
    } catch (const DbException &e) {
        logLine("session end of member " + s.memberId + ": " + e.failure().sqlstate + " " +
                e.failure().message);
    }
}

grpc::Status SessionService::Login(grpc::ServerContext *context,
                                   const qorvanex::v1::LoginRequest *req, LoginResponse *response)
{
    RequestLog log("Session.Login");
    log.setMember(req->member_id());
    auto outcome = [&](LoginResponse::Outcome o, const char *text) {
        response->set_outcome(o);
        log.setOutcome(text);
        return grpc::Status::OK;
    };
    if (auto bad = checkValues(*req, size_t(m_backend.config.maxValueBytes)))
        return refused(*bad, log);
    // The administrator id compares trimmed: blanks around an id must not buy fresh attempts.
    if (!m_backend.loginLimiter.allow(req->member_id() + '\n' +
                                      upperAscii(trimBlanks(req->user_id()))))
        return rateLimited(log);
    // An id with a control character in it is nobody's; letting it on would let it be cut or
    // trimmed into someone's id further on.
    if (auto bad = checkId(req->member_id(), "회원 ID"))
        return refused(*bad, log);
    if (auto bad = checkId(req->user_id(), "사용자 ID"))
        return refused(*bad, log);

    // Failures count against the client's address whatever it tries, and a wrong member
    // password against the member whatever user id comes with it: neither a new user id nor a
    // new member id buys a guesser fresh attempts.
    const std::string peer = peerAddress(context->peer());
    if (!m_backend.peerFailures.hasRoom(peer))
        return rateLimited(log);
    auto failed = [&](LoginResponse::Outcome o, const char *text) {
        m_backend.peerFailures.charge(peer);
        if (o == LoginResponse::WRONG_MEMBER_PASSWORD)
            m_backend.memberFailures.charge(req->member_id());
        return outcome(o, text);
    };

    const std::string database = m_backend.databaseOf(req->member_id());
    if (database.empty())
        return failed(LoginResponse::NO_SUCH_MEMBER, "no-such-member");
    if (!m_backend.memberFailures.hasRoom(req->member_id()))
        return rateLimited(log);

    try {
        // Read what the checks need, and let the connection go before the slow hash checks.
        std::string mmsid, mpwHash, mmspwHash, puid, pupwHash;
        bool memberFound = false, userFound = false;
        {
            auto lease = m_backend.pools.get(database, DbRole::Auth).acquire();
            Transaction tx(*lease, m_backend.config.statementTimeoutMs);
            Result m = lease->exec("select m.mmsid, s.mpw_hash, s.mmspw_hash from member m "
                                   "left join member_secret s on s.mid = m.mid "
                                   "where m.mid = $1 and m.mid > '0'",
                                   {Param::text(req->member_id())});
            if (PQntuples(m.get()) > 0) {
                memberFound = true;
                mmsid = value(m, 0, 0);
                mpwHash = value(m, 0, 1);
                mmspwHash = value(m, 0, 2);
            }
            // The user id is looked up as typed; only the Session keeps it trimmed.
            Result u = lease->exec("select p.puid, s.pupw_hash from puser p "
                                   "left join puser_secret s "
                                   "  on s.member_mid = p.member_mid and s.puid = p.puid "
                                   "where p.member_mid = $1 and p.puid = $2",
                                   {Param::text(req->member_id()), Param::text(req->user_id())});
            if (PQntuples(u.get()) > 0) {
                userFound = true;
                puid = value(u, 0, 0);
                pupwHash = value(u, 0, 1);
            }
            tx.commit();
        }
        if (!memberFound)
            return failed(LoginResponse::NO_SUCH_MEMBER, "no-such-member");
        // A user row wins over the administrator account of the same id; the administrator's
        // password is compared as the login always did, in capitals without blanks around.
        const bool asAdmin = !userFound && !mmsid.empty() && mmsid == trimBlanks(req->user_id());
        const LoginChecks checks =
            userFound ? verifyLogin(m_backend, mpwHash, req->member_password(), pupwHash,
                                    req->user_password())
            : asAdmin ? verifyLogin(m_backend, mpwHash, req->member_password(), mmspwHash,
                                    upperAscii(trimBlanks(req->user_password())))
                      : LoginChecks{verify(m_backend, mpwHash, req->member_password()), false};
        if (!checks.member)
            return failed(LoginResponse::WRONG_MEMBER_PASSWORD, "wrong-member-password");

        SessionState session;
        session.memberId = req->member_id();
        session.database = database;
        if (userFound) {
            if (!checks.user)
                return failed(LoginResponse::WRONG_USER_PASSWORD, "wrong-user-password");
            session.userId = puid;
        } else {
            if (!asAdmin || !checks.user)
                return failed(LoginResponse::NO_SUCH_USER_OR_ADMIN, "no-such-user-or-admin");
            session.userId = mmsid;
            session.isAdmin = true;
        }

        // The row's session marker: a random key of its own, never the token.
        {
            auto lease = m_backend.pools.get(database, DbRole::Auth).acquire();
            Transaction tx(*lease, m_backend.config.statementTimeoutMs);
            const std::string marker = randomKey(10);
            if (session.isAdmin)
                lease->exec("update member set mauthkey = $2 where mid = $1",
                            {Param::text(session.memberId), Param::text(marker)});
            else
                lease->exec("update puser set puauthkey = $3, pustate = '0' "
                            "where member_mid = $1 and puid = $2",
                            {Param::text(session.memberId), Param::text(session.userId),
                             Param::text(marker)});
            tx.commit();
        }

        fillSessionInfo(m_backend, session, req->user_id(), response->mutable_session());
        session.siteCode = response->session().site_code();
        session.seesPersonalData = !session.isAdmin && response->session().show_full_resident_no();
        response->set_token(m_backend.sessions.create(session));
        return outcome(session.isAdmin ? LoginResponse::OK_ADMIN : LoginResponse::OK_USER,
                       session.isAdmin ? "ok-admin" : "ok-user");
    } catch (const DbException &e) {
        log.setOutcome("error " + e.failure().sqlstate);
        return statusOf(e.failure());
    }
}

grpc::Status SessionService::Logout(grpc::ServerContext *context, const qorvanex::v1::Empty *,
                                    qorvanex::v1::Empty *)
{
    RequestLog log("Session.Logout");
    auto session = m_backend.sessions.remove(bearerToken(context));
    if (!session) {
        // Ending a session that is already gone is not worth an error: the client is leaving.
        log.setOutcome("no-session");
        return grpc::Status::OK;
    }
    log.setMember(session->memberId);
    clearSessionMarkers(m_backend, *session);
    return grpc::Status::OK;
}

grpc::Status SessionService::KeepAlive(grpc::ServerContext *context, const qorvanex::v1::Empty *,
                                       qorvanex::v1::KeepAliveResponse *response)
{
    RequestLog log("Session.KeepAlive");
    grpc::Status denied;
    auto session = authenticate(m_backend, context, log, &denied);
    if (!session)
        return denied;
    try {
        auto lease = m_backend.pools
                         .get(session->database, session->isAdmin ? DbRole::Admin : DbRole::User,
                              session->memberId)
                         .acquire();
        Transaction tx(*lease, m_backend.config.statementTimeoutMs,
                       identitySettings(m_backend, *session));
        Result r = lease->exec("select to_char(now(), 'YYYY-MM-DD HH24:MI:SS')");
        tx.commit();
        response->set_server_now(value(r, 0, 0));
        return grpc::Status::OK;
    } catch (const DbException &e) {
        log.setOutcome("error " + e.failure().sqlstate);
        return statusOf(e.failure());
    }
}

grpc::Status SessionService::CheckAdmin(grpc::ServerContext *context,
                                        const qorvanex::v1::CheckAdminRequest *request,
                                        qorvanex::v1::CheckAdminResponse *response)
{
    RequestLog log("Session.CheckAdmin");
    grpc::Status denied;
    auto session = authenticate(m_backend, context, log, &denied);
    if (!session)
        return denied;
    if (auto bad = checkValues(*request, size_t(m_backend.config.maxValueBytes)))
        return refused(*bad, log);
    if (!m_backend.loginLimiter.allow("admin-check\n" + session->memberId))
        return rateLimited(log);
    try {
        std::string mmsid, hash;
        {
            auto lease = m_backend.pools.get(session->database, DbRole::Auth).acquire();
            Transaction tx(*lease, m_backend.config.statementTimeoutMs);
            Result r = lease->exec("select m.mmsid, s.mmspw_hash from member m "
                                   "left join member_secret s on s.mid = m.mid where m.mid = $1",
                                   {Param::text(session->memberId)});
            tx.commit();
            if (PQntuples(r.get()) > 0) {
                mmsid = value(r, 0, 0);
                hash = value(r, 0, 1);
            }
        }
        bool ok = !mmsid.empty() && mmsid == trimBlanks(request->admin_id()) &&
                  verify(m_backend, hash, upperAscii(trimBlanks(request->admin_password())));
        if (ok)
            m_backend.sessions.setAdminUnlocked(bearerToken(context));
        response->set_ok(ok);
        log.setOutcome(ok ? "ok" : "refused");
        return grpc::Status::OK;
    } catch (const DbException &e) {
        log.setOutcome("error " + e.failure().sqlstate);
        return statusOf(e.failure());
    }
}

} // namespace qx::server
