/*
 * Converts level names and writes log lines. Logf drops a line below the logger's threshold before
 * formatting it, builds the rest in a fixed stack buffer and passes it to Write. StderrLogger then
 * takes the UTC time and prints the finished line under its mutex, so lines from several threads
 * do not mix.
 */
#include "server/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace arena::server {

bool ParseLogLevel(std::string_view s, LogLevel& out) {
    if (s == "error")
        out = LogLevel::kError;
    else if (s == "warn")
        out = LogLevel::kWarn;
    else if (s == "info")
        out = LogLevel::kInfo;
    else if (s == "debug")
        out = LogLevel::kDebug;
    else
        return false;
    return true;
}

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::kError:
            return "error";
        case LogLevel::kWarn:
            return "warn";
        case LogLevel::kInfo:
            return "info";
        case LogLevel::kDebug:
            return "debug";
    }
    return "?";
}

void StderrLogger::Write(LogLevel level, std::string_view line) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm utc{};
    gmtime_r(&ts.tv_sec, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "%s.%03ldZ %-5s %.*s\n", stamp, ts.tv_nsec / 1000000,
                 ToString(level).data(), static_cast<int>(line.size()), line.data());
}

void Logf(Logger* logger, LogLevel level, const char* format, ...) {
    if (!logger || !logger->Enabled(level)) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length it wanted, not what it wrote: a line of 1500 characters is cut
    // to the 1023 that fit before the terminator.
    const size_t length = static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1;
    logger->Write(level, std::string_view(buffer, length));
}

}  // namespace arena::server
