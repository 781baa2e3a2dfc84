/*
 * Keeps the latest log entries in a fixed ring, counts entries by type and can echo each one to
 * stderr. All writers go through Debug::Write, and one mutex guards the shared state, so readers
 * get copies instead of references into the ring.
 */
#include "engine/core/Log.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace zemba {
namespace {

constexpr std::size_t RING = 512;

struct LogState {
    std::mutex mutex;  // worker jobs may log an assertion; everything else is the main thread
    std::array<LogEntry, RING> ring;
    std::size_t next = 0;
    std::size_t stored = 0;
    std::array<std::size_t, 3> counts{};
    bool echo = true;
    std::function<std::uint64_t()> frame;
};

LogState& State() {
    // Built on first use, so logging also works while other static objects are still being
    // constructed.
    static LogState state;
    return state;
}

const char* Prefix(LogType type) {
    switch (type) {
        case LogType::Warning: return "warning: ";
        case LogType::Error: return "error: ";
        default: return "";
    }
}

}  // namespace

void Debug::Log(std::string_view text) { Write(LogType::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogType::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogType::Error, text); }

void Debug::Write(LogType type, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    LogEntry& e = s.ring[s.next];
    e.type = type;
    // The frame source runs with the mutex held, so it must not log or call back into Debug's
    // locking methods.
    e.frame = s.frame ? s.frame() : 0;
    e.text.assign(text);
    s.next = (s.next + 1) % RING;
    // Once the ring is full, `stored` stays at 512 and each write replaces the oldest entry. The
    // counts keep growing and so can exceed what Entries() returns.
    if (s.stored < RING) ++s.stored;
    ++s.counts[static_cast<std::size_t>(type)];
    // A string_view need not end in a null character, so the length is passed explicitly.
    if (s.echo) std::fprintf(stderr, "%s%.*s\n", Prefix(type), static_cast<int>(text.size()), text.data());
}

std::vector<LogEntry> Debug::Entries() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<LogEntry> out;
    out.reserve(s.stored);
    // Finds the oldest entry; adding RING keeps the unsigned subtraction from wrapping. With next
    // = 5 and stored = 5 it is slot 0; with a full ring and next = 3 it is slot 3.
    std::size_t first = (s.next + RING - s.stored) % RING;
    for (std::size_t i = 0; i < s.stored; ++i) out.push_back(s.ring[(first + i) % RING]);
    return out;
}

std::size_t Debug::Count(LogType type) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.counts[static_cast<std::size_t>(type)];
}

void Debug::Clear() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Old texts stay in their slots but can't be reached once `stored` is 0. The echo setting and
    // frame source are kept.
    s.next = 0;
    s.stored = 0;
    s.counts = {};
}

std::size_t Debug::RingCapacity() { return RING; }

void Debug::SetEchoToStderr(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Debug::SetFrameSource(std::function<std::uint64_t()> source) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.frame = std::move(source);
}

}  // namespace zemba
