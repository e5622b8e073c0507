#pragma once

#include <mutex>
#include <string_view>

namespace arena::server {

enum class LogLevel : int { kError = 0, kWarn = 1, kInfo = 2, kDebug = 3 };

bool ParseLogLevel(std::string_view s, LogLevel& out);
std::string_view ToString(LogLevel level);

class Logger {
public:
    explicit Logger(LogLevel level = LogLevel::kInfo) : level_(level) {}
    virtual ~Logger() = default;
    bool Enabled(LogLevel l) const { return static_cast<int>(l) <= static_cast<int>(level_); }
    void SetLevel(LogLevel l) { level_ = l; }
    virtual void Write(LogLevel level, std::string_view line) = 0;

private:
    LogLevel level_;
};

// One line per call to stderr, with a UTC time stamp; safe from several threads.
class StderrLogger final : public Logger {
public:
    using Logger::Logger;
    void Write(LogLevel level, std::string_view line) override;

private:
    std::mutex mutex_;
};

// printf-style; a null logger or a level below the threshold costs one branch.
void Logf(Logger* logger, LogLevel level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace arena::server
