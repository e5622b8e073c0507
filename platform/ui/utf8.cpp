/*
 * Reads strings one code point at a time through a strict decoder. On malformed input callers step
 * a single byte, so reading resumes at the very next one.
 */
#include "platform/ui/utf8.h"

namespace arena::utf8 {

namespace {

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed sequence at the start of `s`, 0 when malformed; `cp` gets its
// code point.
std::size_t Decode(std::string_view s, char32_t& cp) {
    // `s` must not be empty: the first byte is read before any length check.
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    std::size_t len;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if (!Continuation(b(i))) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 130, then 8364 (0x20AC).
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // `min` rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence must
    // reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool Control(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

}  // namespace

std::size_t CountCodePoints(std::string_view s) {
    std::size_t n = 0;
    while (!s.empty()) {
        char32_t cp;
        std::size_t len = Decode(s, cp);
        s.remove_prefix(len ? len : 1);
        ++n;
    }
    return n;
}

std::size_t AppendClean(std::string& out, std::string_view in, std::size_t maxCodePoints) {
    // Counting the existing text is needed only when there is a limit.
    std::size_t have = maxCodePoints ? CountCodePoints(out) : 0;
    std::size_t added = 0;
    while (!in.empty() && (!maxCodePoints || have < maxCodePoints)) {
        char32_t cp;
        std::size_t len = Decode(in, cp);
        if (len && !Control(cp)) {
            out.append(in.substr(0, len));
            ++have;
            ++added;
        }
        in.remove_prefix(len ? len : 1);
    }
    return added;
}

void PopBack(std::string& s) {
    if (s.empty()) return;
    // Steps back over at most three continuation bytes, the most a sequence can have. For "a"
    // followed by a stray 0x80, the tail decodes to length 1 of 2, so only the stray byte is
    // erased.
    std::size_t i = s.size() - 1;
    while (i > 0 && Continuation(static_cast<unsigned char>(s[i])) && s.size() - i < 4) --i;
    char32_t cp;
    std::string_view tail(s.data() + i, s.size() - i);
    // A lead byte whose sequence does not reach the end is not the last code point.
    if (Decode(tail, cp) != tail.size()) i = s.size() - 1;
    s.erase(i);
}

}  // namespace arena::utf8
