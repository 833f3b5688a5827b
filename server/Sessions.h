#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx::server {

// What a token stands for. The client never sees any of it but the token.
struct SessionState
{
    std::string memberId;
    std::string database;
    std::string userId; // trimmed puid, or the administrator id
    bool isAdmin = false;
    std::string siteCode;
    // The administrator's password was confirmed in this session (the code tables that the
    // windows unlock with it may then be written).
    bool adminUnlocked = false;
    // puser.ppuse is "1": resident and account numbers come back whole and may be searched.
    bool seesPersonalData = false;
    std::chrono::steady_clock::time_point lastUse;
};

// Tokens in memory: a restart of the server ends every session, which the client notices as an
// unauthenticated answer and handles like a lost connection.
class SessionStore
{
public:
    explicit SessionStore(std::chrono::seconds idleTimeout) : m_idle(idleTimeout) {}

    // A fresh random token (256 bits, hex) for the session.
    std::string create(SessionState state);
    // The session of a token, refreshing its idle time; nothing when unknown or expired.
    std::optional<SessionState> touch(const std::string &token);
    // Marks the session of a token as confirmed by the administrator's password.
    void setAdminUnlocked(const std::string &token);
    // Forgets the token; returns what it stood for.
    std::optional<SessionState> remove(const std::string &token);
    // Removes and returns the sessions idle for longer than the timeout.
    std::vector<SessionState> expire();
    std::vector<SessionState> removeAll();

private:
    std::chrono::seconds m_idle;
    std::mutex m_mutex;
    std::unordered_map<std::string, SessionState> m_sessions;
};

// Login attempts per key (member + user, member, client address): a token bucket, so that a
// person who mistypes gets through at once, and a program guessing passwords gets a few tries a
// second.
class RateLimiter
{
public:
    RateLimiter(double perSecond, int burst) : m_rate(perSecond), m_burst(burst) {}
    // Takes an attempt; false when none is left.
    bool allow(const std::string &key);
    // Whether an attempt is left, taking none: for limits that only failures count against,
    // looked at before the attempt and charged after it failed.
    bool hasRoom(const std::string &key);
    // Counts a failure. Failures that were already under way when the bucket ran dry still
    // count (down to one burst below empty), so a crowd of them waits longer, not less.
    void charge(const std::string &key);

private:
    struct Bucket
    {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    // The key's bucket, refilled up to now; the caller holds m_mutex.
    Bucket &refilled(const std::string &key);

    double m_rate;
    int m_burst;
    std::mutex m_mutex;
    std::map<std::string, Bucket> m_buckets;
};

// 2 * bytes hex characters of libsodium randomness.
std::string randomHex(size_t bytes);
// Letters and digits, for the session markers of the member and user rows.
std::string randomKey(size_t length);

} // namespace qx::server
