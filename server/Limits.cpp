/*
 * Implements the request limits declared with it. A reflection walk checks every set string and
 * bytes field, and ids are checked for control characters. Malformed UTF-8 is repaired, and gRPC
 * peers are reduced to an address. Counters bound concurrent password checks and requests, and
 * Permit and Slot give their counts back from their destructors, so a moved-from object releases
 * nothing. Read objects track large streamed reads and trim the allocator when the last one ends.
 */
#include "Limits.h"

#include <malloc.h>

#include <google/protobuf/descriptor.h>

namespace qx::server {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace {

std::string bytesText(size_t n)
{
    // 1234567 -> 1,234,567
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, that digit included, are a multiple of
        // three, and never before the first digit.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Walks every set field of a request; stops at the first value that breaks a rule.
class ValueWalk
{
public:
    explicit ValueWalk(size_t maxBytes) : m_maxBytes(maxBytes) {}

    std::optional<DbFailure> failure;

    void message(const Message &m, const std::string &where)
    {
        const Reflection *r = m.GetReflection();
        std::vector<const FieldDescriptor *> fields;
        // ListFields gives only the fields that are set (non-empty ones, for repeated fields), so
        // default values are never walked.
        r->ListFields(m, &fields);
        // A change-set field names its column: that is what the user can find again.
        std::string place = where;
        if (const FieldDescriptor *column = m.GetDescriptor()->FindFieldByName("column");
            column && column->type() == FieldDescriptor::TYPE_STRING && !column->is_repeated())
            place.append("(").append(r->GetString(m, column)).append(")");
        for (const FieldDescriptor *f : fields) {
            if (failure)
                return;
            // Paths join with dots and index repeated items. For example, changes[2](price).value
            // is the value of the third change whose column is price.
            const std::string name = (place.empty() ? "" : place + ".") + f->name();
            if (f->is_repeated()) {
                const int n = r->FieldSize(m, f);
                for (int i = 0; i < n && !failure; ++i) {
                    const std::string item = name + "[" + std::to_string(i) + "]";
                    if (f->type() == FieldDescriptor::TYPE_MESSAGE)
                        message(r->GetRepeatedMessage(m, f, i), item);
                    else if (isText(f)) {
                        // The reflection may return a reference into scratch, so scratch must
                        // outlive the call to value.
                        std::string scratch;
                        value(r->GetRepeatedStringReference(m, f, i, &scratch), f, item);
                    }
                }
            } else if (f->type() == FieldDescriptor::TYPE_MESSAGE)
                message(r->GetMessage(m, f), name);
            else if (isText(f)) {
                std::string scratch;
                value(r->GetStringReference(m, f, &scratch), f, name);
            }
        }
    }

private:
    static bool isText(const FieldDescriptor *f)
    {
        return f->type() == FieldDescriptor::TYPE_STRING ||
               f->type() == FieldDescriptor::TYPE_BYTES;
    }

    void value(const std::string &v, const FieldDescriptor *f, const std::string &where)
    {
        // Size is checked first, so an oversized value that also holds a NUL is reported as too
        // large.
        if (v.size() > m_maxBytes) {
            failure = DbFailure{"값이 너무 큽니다 (" + bytesText(v.size()) + "바이트, 최대 " +
                                    bytesText(m_maxBytes) + "바이트).",
                                where,
                                state::kTooLarge,
                                {}};
            return;
        }
        // Bytes (an image) may hold any byte; a text never holds a NUL.
        if (f->type() == FieldDescriptor::TYPE_STRING && v.find('\0') != std::string::npos)
            failure = DbFailure{"값에 NUL 문자가 들어 있어 요청을 처리하지 않았습니다.",
                                where,
                                state::kNulInValue,
                                {}};
    }

    size_t m_maxBytes;
};

// Length of the valid UTF-8 sequence at s[i], or 0 when none starts there.
size_t sequenceLength(const std::string &s, size_t i)
{
    // This requires i < s.size(). The lead bytes C0, C1 and F5..FF, and stray continuation bytes
    // 80..BF, start no sequence; C0 and C1 could only begin overlong two-byte forms.
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    const size_t left = s.size() - i;
    auto cont = [&](size_t k) { return k < s.size() && (at(k) & 0xC0) == 0x80; };
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(i + 1) || !cont(i + 2))
            return 0;
        const unsigned char d = at(i + 1);
        // No overlong forms, no UTF-16 surrogates.
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F))
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3))
            return 0;
        const unsigned char d = at(i + 1);
        // F0 followed by a byte below 90 would be overlong, and F4 followed by a byte above 8F
        // would go past U+10FFFF. For example, F4 90 80 80 gives 0.
        if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

std::optional<DbFailure> checkValues(const Message &request, size_t maxValueBytes)
{
    ValueWalk walk(maxValueBytes);
    walk.message(request, {});
    return walk.failure;
}

std::optional<DbFailure> checkId(const std::string &id, const std::string &what)
{
    for (size_t i = 0; i < id.size(); ++i) {
        const auto c = static_cast<unsigned char>(id[i]);
        // C0 controls and DEL, and the C1 controls U+0080..U+009F (C2 80 .. C2 9F).
        const bool control =
            c < 0x20 || c == 0x7F ||
            (c == 0xC2 && i + 1 < id.size() && static_cast<unsigned char>(id[i + 1]) <= 0x9F &&
             static_cast<unsigned char>(id[i + 1]) >= 0x80);
        // The scan returns at the first control byte. The failure names no field, only `what`.
        if (control)
            return DbFailure{
                what + "에 쓸 수 없는 문자(제어 문자)가 있습니다.", {}, state::kBadId, {}};
    }
    return std::nullopt;
}

std::string validUtf8(const std::string &text)
{
    size_t i = 0;
    // The first pass finds the end of the valid prefix, so a fully valid text is returned without
    // building a copy.
    while (i < text.size()) {
        const size_t n = sequenceLength(text, i);
        if (n == 0)
            break;
        i += n;
    }
    if (i == text.size())
        return text; // the usual case: nothing to copy
    std::string out = text.substr(0, i);
    while (i < text.size()) {
        const size_t n = sequenceLength(text, i);
        // Each byte that starts no valid sequence becomes one U+FFFD, and the scan resumes at the
        // next byte. So ab FF c gives ab U+FFFD c, and a cut-off E4 B8 gives two replacements.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string peerAddress(const std::string &peer)
{
    const auto scheme = peer.find(':');
    if (scheme == std::string::npos || peer.compare(0, 4, "unix") == 0)
        return peer;
    std::string rest = peer.substr(scheme + 1);
    // Newer gRPC releases write "[::1]" as "%5B::1%5D".
    for (auto [from, to] : {std::pair{"%5B", "["}, std::pair{"%5D", "]"}}) {
        // Both encodings are three characters long, hence the fixed length. For example,
        // ipv6:%5B::1%5D:5 becomes [::1]:5 and then ::1.
        for (size_t at; (at = rest.find(from)) != std::string::npos;)
            rest.replace(at, 3, to);
    }
    if (!rest.empty() && rest[0] == '[') {
        const auto close = rest.find(']');
        return close == std::string::npos ? rest : rest.substr(1, close - 1);
    }
    // An unbracketed address loses everything after its last colon. An opening bracket with no
    // closing one returns the decoded text unchanged.
    const auto colon = rest.rfind(':');
    return colon == std::string::npos ? rest : rest.substr(0, colon);
}

DbFailure busyFailure()
{
    return DbFailure{"서버가 바쁩니다. 잠시 후 다시 시도하십시오.", {}, state::kBusy, {}};
}

// ---- PasswordChecks -------------------------------------------------------------------------

PasswordChecks::Permit::~Permit()
{
    if (m_owner)
        m_owner->release();
}

PasswordChecks::Permit PasswordChecks::acquire()
{
    std::unique_lock lock(m_mutex);
    // The predicate is rechecked after every wakeup, and the wait returns false only when time ran
    // out with no slot free. With 4 slots and 2000 ms, a fifth concurrent check waits up to 2 s
    // and is then refused as busy.
    if (!m_freed.wait_for(lock, m_wait, [&] { return m_free > 0; }))
        throw DbException(busyFailure());
    --m_free;
    return Permit(this);
}

std::optional<PasswordChecks::Permit> PasswordChecks::tryAcquire()
{
    std::lock_guard lock(m_mutex);
    if (m_free <= 0)
        return std::nullopt;
    --m_free;
    return Permit(this);
}

void PasswordChecks::release()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_free;
    }
    // One freed slot wakes one waiter, notified after the lock is dropped.
    m_freed.notify_one();
}

// ---- RequestSlots ---------------------------------------------------------------------------

RequestSlots::Slot::~Slot()
{
    if (m_owner)
        m_owner->leave(m_session, m_member);
}

std::optional<RequestSlots::Slot> RequestSlots::enter(const std::string &session,
                                                      const std::string &member)
{
    std::lock_guard lock(m_mutex);
    int &bySession = m_sessions[session];
    int &byMember = m_members[member];
    if (bySession >= m_perSession || byMember >= m_perMember) {
        // Entries live only while a request runs, so that the maps stay as small as the load.
        if (bySession == 0)
            m_sessions.erase(session);
        if (byMember == 0)
            m_members.erase(member);
        return std::nullopt;
    }
    // Both counters rise together here and fall together in leave. With 4 per session, a fifth
    // concurrent request of one session is refused, and its zero entries are erased first.
    ++bySession;
    ++byMember;
    return Slot(this, session, member);
}

void RequestSlots::leave(const std::string &session, const std::string &member)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_sessions.find(session); it != m_sessions.end() && --it->second <= 0)
        m_sessions.erase(it);
    if (auto it = m_members.find(member); it != m_members.end() && --it->second <= 0)
        m_members.erase(it);
}

void MemoryRelease::Read::sent(size_t bytes)
{
    m_bytes += bytes;
    // A read becomes large only once, at its first 4 MiB sent in total, and adds one to the
    // in-flight count only then.
    if (!m_large && m_bytes >= kLargeBytes) {
        m_large = true;
        m_owner.m_largeInFlight.fetch_add(1);
    }
}

MemoryRelease::Read::~Read()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last large read.
    // malloc_trim(0) then asks the allocator to return free heap memory to the system.
    if (m_large && m_owner.m_largeInFlight.fetch_sub(1) == 1) {
        malloc_trim(0);
        m_owner.m_releases.fetch_add(1);
    }
}

} // namespace qx::server
