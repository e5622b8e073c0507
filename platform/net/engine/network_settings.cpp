/*
 * Builds the room service settings in layers: built-in defaults, then a key=value file, then
 * environment variables, each overriding the one before. A number that does not parse or is out of
 * range leaves the earlier layer's value in place, and reading goes on. The caller gets the first
 * problem found as text. The time-outs come only from the file, and their order is checked at the
 * very end.
 */
#include "platform/net/engine/network_settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace arena::net {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The back also loses '\r', so a file with Windows line ends reads the same.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Takes the whole text or nothing: 7350 passes, while 7350x, 0 and 70000 fail. `out` is written
// only on success, which is what keeps the earlier value.
bool ParsePort(std::string_view text, std::uint16_t& out) {
    unsigned value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size() || value == 0 || value > 65535)
        return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

bool ParsePortCount(std::string_view text, std::uint16_t& out) {
    unsigned value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size() || value == 0 || value > 256)
        return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

// Both limits are themselves accepted; `out` stays as it was on failure, as with the ports.
bool ParseTimeout(std::string_view text, std::uint32_t& out) {
    std::uint32_t value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size() || value < 200 || value > 600000)
        return false;
    out = value;
    return true;
}

// An empty variable counts as unset. With none of the three set the result is empty, and Load then
// reads no file.
std::string DefaultPath() {
    if (const char* p = std::getenv("ARENA_NETWORK_CONFIG"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/arena/network.conf";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.config/arena/network.conf";
    return {};
}

// Keeps the first problem only, so `error` has to come in empty to receive one.
void Note(std::string* error, const std::string& text) {
    if (error && error->empty()) *error = text;
}

}  // namespace

NetworkSettings NetworkSettings::Load(const std::string& path, std::string* error) {
    NetworkSettings s;
    std::string file = path.empty() ? DefaultPath() : path;
    if (!file.empty()) {
        std::ifstream in(file);
        std::string line;
        int number = 0;
        // A file that cannot be opened leaves the stream failed, so the loop does not run and the
        // defaults stay.
        while (in && std::getline(in, line)) {
            ++number;
            std::string_view l = Trim(line);
            // A '#' counts only at the start of a line; inside a value it is kept as text.
            if (l.empty() || l.front() == '#') continue;
            // The first '=' splits the line, so app_key=a=b gives the value a=b.
            std::size_t eq = l.find('=');
            if (eq == std::string_view::npos) {
                Note(error, file + ":" + std::to_string(number) + ": expected key=value");
                continue;
            }
            std::string_view key = Trim(l.substr(0, eq));
            std::string_view value = Trim(l.substr(eq + 1));
            if (key == "host") {
                s.host = value;
            } else if (key == "port") {
                if (!ParsePort(value, s.port))
                    Note(error, file + ":" + std::to_string(number) + ": bad port");
            } else if (key == "port_count") {
                if (!ParsePortCount(value, s.portCount))
                    Note(error, file + ":" + std::to_string(number) + ": bad port_count");
            } else if (key == "app_key") {
                s.appKey = value;
            } else if (key == "peer_timeout_min_ms" || key == "peer_timeout_max_ms") {
                std::uint32_t& field =
                    key == "peer_timeout_min_ms" ? s.peerTimeoutMinMs : s.peerTimeoutMaxMs;
                if (!ParseTimeout(value, field))
                    Note(error, file + ":" + std::to_string(number) + ": bad " + std::string(key));
            } else {
                Note(error, file + ":" + std::to_string(number) + ": unknown key");
            }
        }
    }
    if (const char* h = std::getenv("ARENA_ROOM_HOST"); h && *h) s.host = h;
    if (const char* p = std::getenv("ARENA_ROOM_PORT"); p && *p)
        if (!ParsePort(p, s.port)) Note(error, "ARENA_ROOM_PORT: bad port");
    if (const char* n = std::getenv("ARENA_ROOM_PORT_COUNT"); n && *n)
        if (!ParsePortCount(n, s.portCount)) Note(error, "ARENA_ROOM_PORT_COUNT: bad port_count");
    if (const char* k = std::getenv("ARENA_APP_KEY"); k && *k) s.appKey = k;
    // Checked after the whole file, as the two keys may come in either order. A file with only a
    // minimum of 40000 is above the default maximum of 30000, so both return to 10000 and 30000.
    if (s.peerTimeoutMinMs > s.peerTimeoutMaxMs) {
        Note(error, "peer_timeout_min_ms is above peer_timeout_max_ms: using the defaults");
        s.peerTimeoutMinMs = NetworkSettings{}.peerTimeoutMinMs;
        s.peerTimeoutMaxMs = NetworkSettings{}.peerTimeoutMaxMs;
    }
    return s;
}

}  // namespace arena::net
