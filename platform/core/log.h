#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/core/recycled_memory.h"

namespace arena {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The debug log of one world. Keeps the newest lines so tests can read what was said.
class Log {
public:
    // Recycled blocks: at the cap, the block of the oldest lines goes to the newest.
    using LineList = std::deque<LogLine, RecyclingAllocator<LogLine>>;
    static constexpr std::size_t kMaxLines = 4096;

    void Write(LogLevel level, std::string_view text);
    void Debug(std::string_view t) { Write(LogLevel::Debug, t); }
    void Info(std::string_view t) { Write(LogLevel::Info, t); }
    void Warning(std::string_view t) { Write(LogLevel::Warning, t); }
    void Error(std::string_view t) { Write(LogLevel::Error, t); }

    const LineList& Lines() const { return lines_; }
    // True when some kept line equals `text` exactly.
    bool Has(std::string_view text) const;
    // True when some kept line contains `fragment`.
    bool HasFragment(std::string_view fragment) const;
    std::size_t Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

    // Copies lines at or above `level` to stderr as well.
    void SetEcho(bool echo, LogLevel level = LogLevel::Info) {
        echo_ = echo;
        echoLevel_ = level;
    }

private:
    LineList lines_;
    bool echo_ = false;
    LogLevel echoLevel_ = LogLevel::Info;
};

}  // namespace arena
