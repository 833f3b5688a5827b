/*
 * Makes random session tokens and row keys with libsodium, and keeps two locked in-memory stores:
 * sessions keyed by token with an idle limit, and token-bucket rate limiters keyed by arbitrary
 * strings. Each session call updates or reads its entry under the store's mutex, while expire and
 * removeAll hand back the removed states. Limiter calls refill the key's bucket before they test
 * or spend it.
 */
#include "Sessions.h"

#include <sodium.h>

namespace qx::server {

std::string randomHex(size_t bytes)
{
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // One extra byte for the terminator sodium_bin2hex writes; pop_back drops it, so 32 bytes give
    // 64 hex characters.
    std::string out(bytes * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), raw.data(), raw.size());
    out.pop_back();
    return out;
}

std::string randomKey(size_t length)
{
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (size_t i = 0; i < length; ++i)
        out += alphabet[randombytes_uniform(sizeof alphabet - 1)];
    return out;
}

std::string SessionStore::create(SessionState state)
{
    state.lastUse = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    std::string token;
    // Redraws on the rare clash so an existing session is never overwritten.
    do
        token = randomHex(32);
    while (m_sessions.count(token));
    m_sessions.emplace(token, std::move(state));
    return token;
}

std::optional<SessionState> SessionStore::touch(const std::string &token)
{
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return std::nullopt;
    // An idle session is refused here but left in the map, so whatever removes it still receives
    // its state.
    if (now - it->second.lastUse > m_idle)
        return std::nullopt; // the sweeper ends it properly
    it->second.lastUse = now;
    // Returns a copy, so callers never hold a reference into the map after the lock is released.
    return it->second;
}

void SessionStore::setAdminUnlocked(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(token);
    if (it != m_sessions.end())
        it->second.adminUnlocked = true;
}

std::optional<SessionState> SessionStore::remove(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return std::nullopt;
    SessionState s = std::move(it->second);
    m_sessions.erase(it);
    return s;
}

std::vector<SessionState> SessionStore::expire()
{
    auto now = std::chrono::steady_clock::now();
    std::vector<SessionState> out;
    std::lock_guard lock(m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (now - it->second.lastUse > m_idle) {
            out.push_back(std::move(it->second));
            it = m_sessions.erase(it);
        }
        else
            ++it;
    }
    return out;
}

std::vector<SessionState> SessionStore::removeAll()
{
    std::vector<SessionState> out;
    std::lock_guard lock(m_mutex);
    for (auto &[token, s] : m_sessions)
        out.push_back(std::move(s));
    m_sessions.clear();
    return out;
}

// Callers must hold m_mutex. Tokens grow by m_rate per second up to m_burst, and a new key starts
// full.
RateLimiter::Bucket &RateLimiter::refilled(const std::string &key)
{
    auto now = std::chrono::steady_clock::now();
    if (m_buckets.size() > 10000) {
        // Forget full buckets so that guessing many keys cannot grow the map without bound.
        for (auto it = m_buckets.begin(); it != m_buckets.end();) {
            double age = std::chrono::duration<double>(now - it->second.last).count();
            // A bucket that would be full by now behaves exactly like a new key, so dropping it
            // loses nothing.
            if (it->second.tokens + age * m_rate >= m_burst)
                it = m_buckets.erase(it);
            else
                ++it;
        }
    }
    auto [it, fresh] = m_buckets.try_emplace(key, Bucket{double(m_burst), now});
    Bucket &b = it->second;
    double elapsed = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(double(m_burst), b.tokens + elapsed * m_rate);
    b.last = now;
    return b;
}

bool RateLimiter::allow(const std::string &key)
{
    std::lock_guard lock(m_mutex);
    Bucket &b = refilled(key);
    if (b.tokens < 1)
        return false;
    b.tokens -= 1;
    return true;
}

bool RateLimiter::hasRoom(const std::string &key)
{
    std::lock_guard lock(m_mutex);
    return refilled(key).tokens >= 1;
}

void RateLimiter::charge(const std::string &key)
{
    std::lock_guard lock(m_mutex);
    Bucket &b = refilled(key);
    // Spending can go below zero, down to -m_burst. With a burst of 5, ten charges leave -5, so
    // hasRoom waits 6/m_rate seconds.
    b.tokens = std::max(b.tokens - 1, -double(m_burst));
}

} // namespace qx::server
