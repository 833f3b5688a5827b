#include "Watchdog.h"

#include <cstdio>

namespace qx::server {

using Clock = Watchdog::Clock;

// ---- Watchdog -------------------------------------------------------------------------------

Watchdog::Watchdog() : m_thread([this] { run(); }) {}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

uint64_t Watchdog::arm(Clock::time_point when, Action action)
{
    std::lock_guard lock(m_mutex);
    const uint64_t id = m_next++;
    const bool first = m_due.empty() || when < m_due.begin()->first;
    m_actions.emplace(id, std::make_pair(when, std::move(action)));
    m_due.emplace(when, id);
    // Only a timer due before every other one changes how long the thread sleeps.
    if (first)
        m_wake.notify_one();
    return id;
}

void Watchdog::disarm(uint64_t id)
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_running != id; });
    auto it = m_actions.find(id);
    if (it == m_actions.end())
        return;
    auto [from, to] = m_due.equal_range(it->second.first);
    for (auto d = from; d != to; ++d) {
        if (d->second == id) {
            m_due.erase(d);
            break;
        }
    }
    m_actions.erase(it);
}

void Watchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_due.empty()) {
            m_wake.wait(lock);
            continue;
        }
        auto next = m_due.begin();
        if (next->first > Clock::now()) {
            m_wake.wait_until(lock, next->first);
            continue;
        }
        const uint64_t id = next->second;
        m_due.erase(next);
        auto it = m_actions.find(id);
        if (it == m_actions.end())
            continue;
        // disarm() waits while m_running names this timer, so the action stays where it is.
        Action &action = it->second.second;
        m_running = id;
        lock.unlock();
        const std::optional<Clock::duration> again = action();
        lock.lock();
        m_running = 0;
        if (again) {
            const auto when = Clock::now() + *again;
            it->second.first = when;
            m_due.emplace(when, id);
        } else
            m_actions.erase(it);
        m_done.notify_all();
    }
}

// ---- RequestWatch ---------------------------------------------------------------------------

namespace {

std::string secondsText(std::chrono::milliseconds ms)
{
    char buf[32];
    if (ms.count() % 1000 == 0)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(ms.count() / 1000));
    else
        std::snprintf(buf, sizeof buf, "%.1f", double(ms.count()) / 1000);
    return buf;
}

// How often a request past its deadline is cancelled again: a cancel that reached the database
// between two statements is dropped there.
constexpr auto kCancelAgain = std::chrono::milliseconds(200);

} // namespace

RequestWatch::RequestWatch(Watchdog &watchdog, const Config &config, grpc::ServerContext *context,
                           Connection &conn, Clock::time_point started)
    : m_watchdog(watchdog), m_context(context), m_conn(conn), m_stallTimeout(config.stallTimeoutMs)
{
    // The server's bound, or the client's when the client gives up sooner.
    auto limit = std::chrono::milliseconds(config.requestTimeoutMs);
    const auto clientLeft = context->deadline() - std::chrono::system_clock::now();
    const auto elapsed = Clock::now() - started;
    if (clientLeft + elapsed < limit)
        limit =
            std::max(std::chrono::milliseconds(0),
                     std::chrono::duration_cast<std::chrono::milliseconds>(clientLeft + elapsed));
    const DbFailure why{"요청이 제한 시간(" + secondsText(limit) +
                            "초)을 넘어 취소되었습니다. 변경된 내용은 없습니다.",
                        {},
                        state::kRequestTimeout,
                        {}};
    m_deadlineTimer = m_watchdog.arm(started + limit, [this, why]() {
        m_conn.interrupt(why);
        return std::optional<Clock::duration>(kCancelAgain);
    });
}

RequestWatch::~RequestWatch()
{
    m_watchdog.disarm(m_deadlineTimer);
    if (m_stallTimer)
        m_watchdog.disarm(m_stallTimer);
    // The connection goes back to the pool: the next request starts uninterrupted.
    m_conn.clearInterrupt();
}

void RequestWatch::beginWrite()
{
    m_writingSince.store(Clock::now().time_since_epoch().count());
    if (m_stallTimer)
        return;
    // One timer for the whole stream, looking now and then whether a write waits too long:
    // cheaper than a timer per message, and a stall is found within a quarter of the bound.
    const auto every = std::max<Clock::duration>(m_stallTimeout / 4, std::chrono::milliseconds(10));
    m_stallTimer = m_watchdog.arm(Clock::now() + every, [this, every]() {
        const auto since = m_writingSince.load();
        if (since == 0 || Clock::now() - Clock::time_point(Clock::duration(since)) < m_stallTimeout)
            return std::optional<Clock::duration>(every);
        m_stalled.store(true);
        // Cancelling the call ends the write that waits for the client; the statement behind
        // it is stopped so that its rows and locks are let go at once.
        m_context->TryCancel();
        m_conn.interrupt(DbFailure{
            "클라이언트가 조회 결과를 받지 않아 조회를 취소했습니다.", {}, state::kStalled, {}});
        return std::optional<Clock::duration>();
    });
}

} // namespace qx::server
