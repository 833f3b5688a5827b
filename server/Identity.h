#pragma once

#include "Pg.h"
#include "Sessions.h"

#include <map>
#include <mutex>
#include <string>

namespace qx::server {

// The identity the database's rules read for a request: a JSON text naming member, user, site,
// administrator and whether the administrator's password was confirmed in the session, and its
// HMAC-SHA256 under the database's identity key (tenant migration 0902). The server binds both
// to each request's transaction; a command cannot forge them without the key, which only the
// server's login role and the database's definer functions can read.
//
// How a service uses it: pass identitySettings(...) as the LocalSettings of every Transaction
// that runs on a user or administrator connection.
class IdentityKeys
{
public:
    // The key of a database, read once through the server's own login and kept.
    std::string keyOf(Pools &pools, const std::string &database, int statementTimeoutMs);

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_keys;
};

// The signed identity of a session for one request, made at `epochSeconds`.
LocalSettings signedIdentity(const SessionState &s, const std::string &key, long long epochSeconds);

// JSON string literal of a text, with every character JSON needs escaped.
std::string jsonString(const std::string &text);

} // namespace qx::server
