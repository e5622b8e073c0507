// Whole-text number parsing for the apps' command lines and scripts: the text must be the
// number and nothing else ("12x" and "" are rejected), in the C locale.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace arena::apps {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace arena::apps
