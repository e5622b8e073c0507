#pragma once

#include <string_view>

namespace arena::net::wire {

// Checks shared by the client (before it sends) and the service (when it receives).

// Room names: 1 to kMaxRoomNameBytes of [A-Za-z0-9_-].
bool IsValidRoomName(std::string_view s);
// Template, scene and message names: 1 to their limit of [A-Za-z0-9_.-] and inner blanks
// (designers name templates freely, but never with control bytes or path tricks like "..").
bool IsValidTemplateName(std::string_view s);
bool IsValidSceneName(std::string_view s);
// Message names are identifiers: [A-Za-z0-9_], not starting with a digit.
bool IsValidMessageName(std::string_view s);
// Nicknames: up to kMaxNicknameBytes of UTF-8 without control characters; may be empty.
bool IsValidNickname(std::string_view s);
// A node's address for clients: 1 to kMaxHostBytes of [A-Za-z0-9.:-] (a name, IPv4 or IPv6).
bool IsValidHost(std::string_view s);
// UTF-8 without C0 controls other than tab and newline, and without DEL.
bool IsCleanText(std::string_view s);

}  // namespace arena::net::wire
