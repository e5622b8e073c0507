/*
 * Stores log lines up to a fixed cap, optionally echoes them to stderr, and searches what is still
 * kept.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace arena {

void Log::Write(LogLevel level, std::string_view text) {
    // Dropping before adding keeps the count within kMaxLines.
    if (lines_.size() >= kMaxLines) lines_.pop_front();
    lines_.push_back({level, std::string(text)});
    if (echo_ && level >= echoLevel_) {
        static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
        // The precision bounds the print, since a string_view need not end in a null.
        std::fprintf(stderr, "[%s] %.*s\n", kNames[static_cast<int>(level)],
                     static_cast<int>(text.size()), text.data());
    }
}

bool Log::Has(std::string_view text) const {
    return Count(text) > 0;
}

bool Log::HasFragment(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t Log::Count(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& l : lines_) n += l.text == text;
    return n;
}

}  // namespace arena
