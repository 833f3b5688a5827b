/*
 * Writes timestamped lines to stderr, each whole line under one process-wide mutex. RequestLog
 * gathers a request's fields and emits its single line from its destructor through logLine.
 */
#include "Log.h"

#include <ctime>
#include <iostream>
#include <mutex>
#include <sstream>

namespace qx::server {

namespace {
std::mutex logMutex;

std::string timestamp()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    // The milliseconds come from the same instant as the seconds, giving an ending such as
    // :30.042Z.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, int(ms));
    return out;
}

// Names come from the client (provider, member id): keep them on one line and short.
std::string clean(const std::string &s)
{
    std::string out;
    // Only the first 64 bytes are kept, and control bytes and spaces become '_', so a client value
    // cannot split the line or add key=value fields.
    for (char c : s.substr(0, 64))
        out += (static_cast<unsigned char>(c) < 0x20 || c == ' ') ? '_' : c;
    return out;
}
} // namespace

void logLine(const std::string &text)
{
    // The line is built before locking, so the lock covers only the write.
    std::string line = timestamp() + " " + text + "\n";
    std::lock_guard lock(logMutex);
    std::cerr << line << std::flush;
}

RequestLog::RequestLog(std::string method, std::string provider)
    : m_method(std::move(method)), m_provider(std::move(provider)),
      m_start(std::chrono::steady_clock::now())
{}

RequestLog::~RequestLog()
{
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::steady_clock::now() - m_start)
                  .count();
    std::ostringstream s;
    // The duration is printed in milliseconds with one decimal, so 12345 microseconds give
    // ms=12.3.
    s << m_method << " provider=" << (m_provider.empty() ? "-" : clean(m_provider))
      << " member=" << (m_member.empty() ? "-" : clean(m_member)) << " ms=" << us / 1000 << "."
      << (us % 1000) / 100 << " rows=" << m_rows << " outcome=" << m_outcome;
    logLine(s.str());
}

} // namespace qx::server
