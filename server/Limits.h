#pragma once

// What one request or one client may take of the server, checked before the request costs
// anything: the values it carries, the ids it logs in with, how many of its requests run at
// once, and how many password hashes (about 64 MB of memory each) are computed at once.
//
// A handler calls checkValues() on its request first, then takes a RequestSlots::Slot for the
// session (or a PasswordChecks::Permit around a hash check) and keeps it until it answers.

#include "Pg.h"

#include <google/protobuf/message.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace qx::server {

// Every text and bytes value of the request, at any depth: no text may hold a NUL byte
// (libpq would send it cut short at the NUL, so that "QVDEMO\0x" would be stored or found as
// "QVDEMO"), and no value or command text may be longer than maxValueBytes.
std::optional<DbFailure> checkValues(const google::protobuf::Message &request,
                                     size_t maxValueBytes);

// A member or user id as the login takes it: no control characters anywhere (blanks around it
// are trimmed later where the login always trimmed them). `what` names the id in the message.
std::optional<DbFailure> checkId(const std::string &id, const std::string &what);

// The text with every malformed UTF-8 sequence replaced by U+FFFD: whatever the server says
// goes into protobuf strings, which the client cannot parse otherwise.
std::string validUtf8(const std::string &text);

// The address of a gRPC peer ("ipv4:10.0.0.5:53122" -> "10.0.0.5", "ipv6:[::1]:5" -> "::1"):
// the port changes with every connection and must not buy fresh login attempts.
std::string peerAddress(const std::string &grpcPeer);

// The "busy, try again" refusal.
DbFailure busyFailure();

// A bounded number of password hash checks at a time. A check waits a short while for a free
// slot and is refused as busy after that, so that a crowd of logins costs bounded memory and
// the ones that wait get an answer they can act on.
class PasswordChecks
{
public:
    PasswordChecks(int slots, std::chrono::milliseconds wait) : m_free(slots), m_wait(wait) {}

    class Permit
    {
    public:
        explicit Permit(PasswordChecks *owner) : m_owner(owner) {}
        Permit(Permit &&other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)) {}
        Permit(const Permit &) = delete;
        Permit &operator=(const Permit &) = delete;
        Permit &operator=(Permit &&) = delete;
        ~Permit();

    private:
        PasswordChecks *m_owner;
    };

    // A slot, waited for at most the configured time; throws DbException (busy) otherwise.
    Permit acquire();
    // A slot if one is free now; nothing otherwise (never waits).
    std::optional<Permit> tryAcquire();

private:
    void release();

    std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_free;
    std::chrono::milliseconds m_wait;
};

// Requests running at the same time, per session and per member. A session over its share is
// refused at once (it is one user clicking faster than the answers come); so is a member over
// its share, so that one member's crowd cannot take the threads and connections of the others.
class RequestSlots
{
public:
    RequestSlots(int perSession, int perMember) : m_perSession(perSession), m_perMember(perMember)
    {
    }

    class Slot
    {
    public:
        Slot(RequestSlots *owner, std::string session, std::string member)
            : m_owner(owner), m_session(std::move(session)), m_member(std::move(member))
        {
        }
        Slot(Slot &&other) noexcept
            : m_owner(std::exchange(other.m_owner, nullptr)), m_session(std::move(other.m_session)),
              m_member(std::move(other.m_member))
        {
        }
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;
        Slot &operator=(Slot &&) = delete;
        ~Slot();

    private:
        RequestSlots *m_owner;
        std::string m_session, m_member;
    };

    // A slot of the session (its token) and of its member, or nothing when either is full.
    std::optional<Slot> enter(const std::string &session, const std::string &member);

private:
    void leave(const std::string &session, const std::string &member);

    const int m_perSession, m_perMember;
    std::mutex m_mutex;
    std::unordered_map<std::string, int> m_sessions, m_members;
};

// Memory the large reads leave behind goes back to the system once the last of them ends. The
// allocator keeps the freed buffers of a stream of 100,000 rows (one arena per thread that
// served one), so a server would otherwise keep the peak of its busiest moment for good.
class MemoryRelease
{
public:
    // A read in flight: `grew` once it has sent enough to count as large; the memory is given
    // back when it ends and no other large read is still running.
    class Read
    {
    public:
        explicit Read(MemoryRelease &owner) : m_owner(owner) {}
        Read(const Read &) = delete;
        Read &operator=(const Read &) = delete;
        ~Read();
        void sent(size_t bytes);

    private:
        MemoryRelease &m_owner;
        size_t m_bytes = 0;
        bool m_large = false;
    };

    // What a read must have sent to count as large.
    static constexpr size_t kLargeBytes = 4u << 20;

    // How often memory was given back (for tests and the log).
    long releases() const { return m_releases.load(); }

private:
    std::atomic<int> m_largeInFlight{0};
    std::atomic<long> m_releases{0};
};

} // namespace qx::server
