// The engine log: every diagnostic the game means a person to read goes here. Lines go to stderr and
// into an in-memory ring that an on-screen console (and the run report) can list. This is the log that
// speaks; the game's Logger facade deliberately writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zemba {

enum class LogType : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
    LogType type = LogType::Info;
    std::uint64_t frame = 0;  // frame counter when the line was written
    std::string text;
};

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void Write(LogType type, std::string_view text);

    // Oldest first; at most RingCapacity() entries are kept.
    static std::vector<LogEntry> Entries();
    static std::size_t Count(LogType type);  // written since the last Clear, ring or not
    static void Clear();
    static std::size_t RingCapacity();

    // stderr echo, on by default. Tests that provoke warnings on purpose turn it off.
    static void SetEchoToStderr(bool echo);
    // The frame counter stamped on each entry; the world installs it.
    static void SetFrameSource(std::function<std::uint64_t()> source);
};

}  // namespace zemba
