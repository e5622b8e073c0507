#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace arena::utf8 {

// Code points of `s`, counting each malformed byte as one.
std::size_t CountCodePoints(std::string_view s);

// Appends the well-formed code points of `in` to `out` while `out` holds fewer than
// `maxCodePoints` (0: no limit). Malformed sequences, overlong forms, surrogates and control
// characters are dropped; a code point is never split. Returns the code points appended.
std::size_t AppendClean(std::string& out, std::string_view in, std::size_t maxCodePoints);

// Removes the last code point of `s` (nothing when empty).
void PopBack(std::string& s);

}  // namespace arena::utf8
