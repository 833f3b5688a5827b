#pragma once

#include <chrono>
#include <string>

namespace qx::server {

// One line on stderr, with a timestamp. Callers pass names and counts only: never a password,
// a token or a parameter value.
void logLine(const std::string &text);

// The one line every request leaves: method, provider, duration, rows, outcome. The line is
// written when the object goes out of scope, so that early returns are logged too.
class RequestLog
{
public:
    explicit RequestLog(std::string method, std::string provider = {});
    ~RequestLog();
    RequestLog(const RequestLog &) = delete;
    RequestLog &operator=(const RequestLog &) = delete;

    void setProvider(std::string provider) { m_provider = std::move(provider); }
    void setMember(std::string member) { m_member = std::move(member); }
    void setRows(long long rows) { m_rows = rows; }
    void addRows(long long rows) { m_rows += rows; }
    void setOutcome(std::string outcome) { m_outcome = std::move(outcome); }
    std::chrono::steady_clock::time_point started() const { return m_start; }

private:
    std::string m_method, m_provider, m_member, m_outcome = "ok";
    long long m_rows = 0;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace qx::server
