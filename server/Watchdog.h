#pragma once

// Deadlines of running requests, kept by one thread of the server. A request's own thread cannot
// watch the clock while it waits in libpq for the database or in a gRPC write for the client;
// the watchdog's thread cancels for it.
//
// A handler opens a RequestWatch over its connection just before its transaction. From then on
// the request is cancelled (statement, transaction and all) when it runs past request_timeout or
// the client's own deadline, whichever comes first; and a streamed read sends its messages
// through watch.write(), which cuts off a client that takes no message for stall_timeout, so
// that a client that stops reading gives back its connection and its locks. The watch ends
// after the transaction: the rollback of a stopped request is not cancelled again, since the
// connection stops cancelling once the request has seen why it was stopped.

#include "Config.h"
#include "Pg.h"

#include <grpcpp/grpcpp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace qx::server {

class Watchdog
{
public:
    using Clock = std::chrono::steady_clock;
    // Runs on the watchdog's thread when its time has come; returns when to run it again, if
    // ever. It must be short: every other timer waits for it.
    using Action = std::function<std::optional<Clock::duration>()>;

    Watchdog();
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    uint64_t arm(Clock::time_point when, Action action);
    // After this returns the action is not running and will not run again.
    void disarm(uint64_t id);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::multimap<Clock::time_point, uint64_t> m_due;
    std::unordered_map<uint64_t, std::pair<Clock::time_point, Action>> m_actions;
    uint64_t m_next = 1;
    uint64_t m_running = 0;
    bool m_stop = false;
    std::thread m_thread;
};

class RequestWatch
{
public:
    // `started` is when the request arrived: the wait for a connection counts too.
    RequestWatch(Watchdog &watchdog, const Config &config, grpc::ServerContext *context,
                 Connection &conn, Watchdog::Clock::time_point started);
    ~RequestWatch();
    RequestWatch(const RequestWatch &) = delete;
    RequestWatch &operator=(const RequestWatch &) = delete;

    // Writes one message of a stream; false when the client went away or stopped reading.
    template <class Writer, class Message> bool write(Writer *writer, const Message &message)
    {
        beginWrite();
        const bool ok = writer->Write(message);
        m_writingSince.store(0);
        return ok;
    }

    // The client stopped taking the stream and was cut off.
    bool stalled() const { return m_stalled.load(); }

private:
    void beginWrite();

    Watchdog &m_watchdog;
    grpc::ServerContext *m_context;
    Connection &m_conn;
    const std::chrono::milliseconds m_stallTimeout;
    uint64_t m_deadlineTimer = 0, m_stallTimer = 0;
    std::atomic<Watchdog::Clock::rep> m_writingSince{0}; // 0 while no write waits
    std::atomic<bool> m_stalled{false};
};

} // namespace qx::server
