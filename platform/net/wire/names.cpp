/*
 * Decides whether a piece of text may be used as a name by looking at its bytes alone, and answers
 * true or false without saying which rule failed. The room, host, template, scene and message
 * checks accept only listed ASCII characters, so a byte of 0x80 or above fails them. Nicknames go
 * through the UTF-8 check instead, which decodes one code point at a time. Lengths are counted in
 * bytes, not characters.
 */
#include "platform/net/wire/names.h"

#include <cstdint>

#include "platform/net/wire/limits.h"

namespace arena::net::wire {
namespace {

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsDesignerName(std::string_view s, size_t maxBytes) {
    if (s.empty() || s.size() > maxBytes) return false;
    if (s.front() == ' ' || s.back() == ' ') return false;
    // Single dots pass: "a.b" is accepted, "a..b" is not.
    if (s.find("..") != std::string_view::npos) return false;
    for (char c : s) {
        if (!(IsAlnum(c) || c == '_' || c == '-' || c == '.' || c == ' ')) return false;
    }
    return true;
}

}  // namespace

bool IsValidRoomName(std::string_view s) {
    if (s.empty() || s.size() > kMaxRoomNameBytes) return false;
    for (char c : s) {
        if (!(IsAlnum(c) || c == '_' || c == '-')) return false;
    }
    return true;
}

bool IsValidHost(std::string_view s) {
    if (s.empty() || s.size() > kMaxHostBytes) return false;
    for (char c : s) {
        if (!(IsAlnum(c) || c == '.' || c == '-' || c == ':')) return false;
    }
    return true;
}

bool IsValidTemplateName(std::string_view s) {
    return IsDesignerName(s, kMaxTemplateNameBytes);
}

bool IsValidSceneName(std::string_view s) {
    return IsDesignerName(s, kMaxSceneNameBytes);
}

bool IsValidMessageName(std::string_view s) {
    if (s.empty() || s.size() > kMaxMessageNameBytes) return false;
    if (s.front() >= '0' && s.front() <= '9') return false;
    for (char c : s) {
        if (!(IsAlnum(c) || c == '_')) return false;
    }
    return true;
}

bool IsValidNickname(std::string_view s) {
    if (s.size() > kMaxNicknameBytes) return false;
    // IsCleanText lets tab and newline through, so they have to be turned down here.
    for (char c : s) {
        if (c == '\t' || c == '\n') return false;
    }
    return IsCleanText(s);
}

bool IsCleanText(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<uint8_t>(s[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) return false;
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A continuation byte without a lead (0x80 to 0xbf) or a byte from 0xf8 up ends here.
            return false;
        }
        // Keeps s[i + k] inside the text when a sequence is cut short. i is below s.size(), so the
        // subtraction can't wrap.
        if (s.size() - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<uint8_t>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            // Each continuation byte adds six bits: for e2 82 ac, cp goes 0x2, 0x82, 0x20ac.
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) {
            return false;
        }
        i += len;
    }
    return true;
}

}  // namespace arena::net::wire
