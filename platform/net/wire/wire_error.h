#pragma once

#include <cstdint>
#include <string_view>

namespace arena::net::wire {

enum class WireError : uint8_t {
    kNone = 0,
    kTruncated,      // a field runs past the end of the message or frame
    kTrailingBytes,  // a message is longer than its fields
    kUnknownKind,    // a kind byte this side does not accept
    kTooLong,        // a string, blob, message or frame above its limit
    kTooMany,        // more arguments or players than allowed
    kBadValue,       // a value outside its range: non-finite float, bad bool, bad tag
    kBadName,        // a name that is empty where it may not be, or holds forbidden bytes
    kBadText,        // text that is not valid UTF-8 or holds control characters
};

std::string_view ToString(WireError e);

}  // namespace arena::net::wire
