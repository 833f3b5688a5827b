/*
 * Builds the signed identity that the database's rules read for each request. keyOf reads a
 * database's HMAC key once, as hex through the Auth role, and caches it by database name.
 * signedIdentity writes the session as compact JSON through jsonString and signs it with that key.
 */
#include "Identity.h"

#include "SessionService.h"

#include <sodium.h>

#include <cstdio>

namespace qx::server {

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else
                out += char(c);
        }
    }
    return out + "\"";
}

std::string IdentityKeys::keyOf(Pools &pools, const std::string &database, int statementTimeoutMs)
{
    {
        // The lock covers only the cache lookup and the insertion, not the database read. Two
        // first calls may both read, and emplace keeps whichever entry was stored first.
        std::lock_guard lock(m_mutex);
        auto it = m_keys.find(database);
        if (it != m_keys.end())
            return it->second;
    }
    auto lease = pools.get(database, DbRole::Auth).acquire();
    Transaction tx(*lease, statementTimeoutMs);
    Result r = lease->exec("select encode(key, 'hex') from qx_guard.identity_key");
    tx.commit();
    if (PQntuples(r.get()) != 1)
        throw serverError(state::kUnavailable, "데이터베이스의 세션 키를 읽을 수 없습니다");
    const std::string hex = PQgetvalue(r.get(), 0, 0);
    std::string key(crypto_auth_hmacsha256_KEYBYTES, '\0');
    size_t length = 0;
    // Hex that does not decode to exactly KEYBYTES bytes is refused rather than used as a shorter
    // key.
    if (sodium_hex2bin(reinterpret_cast<unsigned char *>(key.data()), key.size(), hex.data(),
                       hex.size(), nullptr, &length, nullptr) != 0 ||
        length != key.size())
        throw serverError(state::kUnavailable, "데이터베이스의 세션 키가 올바르지 않습니다");
    std::lock_guard lock(m_mutex);
    m_keys.emplace(database, key);
    return key;
}

LocalSettings signedIdentity(const SessionState &s, const std::string &key, long long epochSeconds)
{
    // The signature covers these exact bytes, so field order and spelling are fixed, and an
    // administrator carries an empty site. For example, member M, user u, site S1 and time 123
    // give {"m":"M","p":"u","s":"S1","a":"0","u":"0","t":123}.
    const std::string payload =
        "{\"m\":" + jsonString(s.memberId) + ",\"p\":" + jsonString(s.userId) +
        ",\"s\":" + jsonString(s.isAdmin ? std::string() : trimBlanks(s.siteCode)) + ",\"a\":\"" +
        (s.isAdmin ? "1" : "0") + "\",\"u\":\"" + (s.adminUnlocked ? "1" : "0") +
        "\",\"t\":" + std::to_string(epochSeconds) + "}";
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char *>(payload.data()),
                           payload.size(), reinterpret_cast<const unsigned char *>(key.data()));
    // The 32 MAC bytes give 64 hex digits plus the terminating NUL.
    char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return {{"qx.identity", payload}, {"qx.identity_sig", hex}};
}

} // namespace qx::server
