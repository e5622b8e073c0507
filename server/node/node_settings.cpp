/*
 * Turns settings text, from a file or from flags, into a NodeSettings. One table pairs each key
 * with a help line and a setter, and both sources go through the same lookup, so a key means the
 * same in either. ParseFlags sets the order: it collects the flags, applies the config file,
 * applies the flags over it, then derives and cross-checks what depends on several keys. The file
 * readers alone skip that last step, so their caller has to run it. The first error ends the work,
 * and values applied before it stay in the struct.
 */
#include "server/node/node_settings.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <type_traits>

#include "platform/net/wire/names.h"

namespace arena::server {
namespace {

namespace wire = net::wire;

// The result is a view into the caller's text, so it lives only as long as that text does.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // A carriage return is cut only at the end, where a file with CRLF line ends leaves one after
    // the split on '\n'.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The whole text, finite and within [min, max]; "nan" and "inf" parse as doubles and pass a
// plain range check, so the test is written to fail for them.
template <class T>
bool ParseNumber(std::string_view v, T& out, T min, T max) {
    T value{};
    // from_chars ignores the locale and takes neither leading blanks nor a '+'. A number too big
    // for T is an error, not a wrap: "70000" for a uint16_t is refused.
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The end must be the end of the text: "7000x" parses as 7000 but stops at the x, so it is
    // refused.
    if (ec != std::errc() || end != v.data() + v.size()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return false;
    }
    if (!(value >= min && value <= max)) return false;
    // Written only after every check, so a refused value leaves the previous setting or default in
    // place.
    out = value;
    return true;
}

// Takes only the first line and trims it, so the line end an editor adds is no part of the key. A
// file that cannot be opened leaves `key` as it was; a blank first line empties it and fails.
bool ReadKeyFile(const std::string& path, std::string& key) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, key);
    key = std::string(Trim(key));
    return !key.empty();
}

// redis://HOST[:PORT][/DATABASE]. A password in the address would be seen by `ps` and in
// logs: it belongs in redis_password_file.
bool ParseRedisUrl(std::string_view v, NodeSettings& s) {
    constexpr std::string_view kScheme = "redis://";
    if (!v.starts_with(kScheme)) return false;
    v.remove_prefix(kScheme.size());
    if (v.find('@') != std::string_view::npos) return false;
    std::string_view database;
    if (const size_t slash = v.find('/'); slash != std::string_view::npos) {
        database = v.substr(slash + 1);
        v = v.substr(0, slash);
    }
    uint16_t port = 6379;
    if (const size_t colon = v.rfind(':'); colon != std::string_view::npos) {
        if (!ParseNumber<uint16_t>(v.substr(colon + 1), port, 1, 65535)) return false;
        v = v.substr(0, colon);
    }
    int db = 0;
    // No slash, or nothing after it, means database 0.
    if (!database.empty() && !ParseNumber(database, db, 0, 15)) return false;
    if (v.empty() || !wire::IsValidHost(v)) return false;
    // Nothing is stored until the whole address has passed. Port and database are written even
    // when the address omits them, so a redis_port applied before redis_url goes back to 6379,
    // while one applied after it holds.
    s.redisHost = std::string(v);
    s.redisPort = port;
    s.redisDatabase = db;
    return true;
}

// One setting. `key` is spelled with '_', as in the file. `set` gets the trimmed value and returns
// false to refuse it; some setters have stored the value by then, so a NodeSettings is not to be
// used after an error.
struct Option {
    const char* key;
    const char* help;
    std::function<bool(NodeSettings&, std::string_view)> set;
};

// Built once, on the first call. An entry added here becomes a file key, a flag and a line of the
// help text, which lists them in this order.
const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        {"address", "IP address to bind (default 0.0.0.0)",
         [](NodeSettings& s, std::string_view v) {
             s.address = std::string(v);
             return !v.empty();
         }},
        {"port", "master UDP port; workers use the ports after it (default 7000)",
         [](NodeSettings& s, std::string_view v) {
             // Only the first port is checked here; whether the workers' ports fit above it is
             // known once their number is, when the node starts.
             return ParseNumber<uint16_t>(v, s.port, 1, 65535);
         }},
        {"workers", "worker threads, one ENet host each (default: one per core)",
         [](NodeSettings& s, std::string_view v) { return ParseNumber(v, s.workers, 0, 256); }},
        {"pin_workers",
         "1: worker k stays on the k-th core the process may use, as taskset allows (default 0)",
         [](NodeSettings& s, std::string_view v) {
             int pin = 0;
             // Parsed as a number within 0 and 1, so words such as "true" or "yes" are refused.
             if (!ParseNumber(v, pin, 0, 1)) return false;
             s.pinWorkers = pin == 1;
             return true;
         }},
        {"app_key_file", "file whose first line is the application key",
         [](NodeSettings& s, std::string_view v) {
             return ReadKeyFile(std::string(v), s.service.appKey);
         }},
        {"app_key", "the application key (prefer app_key_file or ARENA_APP_KEY)",
         [](NodeSettings& s, std::string_view v) {
             s.service.appKey = std::string(v);
             return !v.empty();
         }},
        {"log_level", "error, warn, info or debug (default info)",
         [](NodeSettings& s, std::string_view v) { return ParseLogLevel(v, s.logLevel); }},
        {"stats_interval", "seconds between figure lines (default 5; 0 for none)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber(v, s.statsIntervalSeconds, 0.0, 3600.0);
         }},
        {"max_rooms", "rooms in the process (default 10000)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber<size_t>(v, s.maxRooms, 1, 1000000);
         }},
        {"max_connections", "connections per worker (default 4000, at most 4079)",
         [](NodeSettings& s, std::string_view v) {
             // The bound is 4095 - 16 = 4079: the node adds the 16 spare peers back when it sizes
             // each host, and the sum must stay within ENet's limit.
             return ParseNumber<size_t>(v, s.service.limits.maxConnections, 1,
                                        kMaxConnectionsPerWorker);
         }},
        {"idle_timeout", "seconds a connection outside a room may stay silent (default 60)",
         [](NodeSettings& s, std::string_view v) {
             double seconds = 0;
             if (!ParseNumber(v, seconds, 1.0, 86400.0)) return false;
             // Seconds may have a fraction: 1.5 becomes 1500000 microseconds. The longest, 86400
             // s, is 8.64e10 and needs the 64-bit type.
             s.service.limits.idleTimeoutMicros = static_cast<int64_t>(seconds * 1e6);
             return true;
         }},
        {"peer_timeout_min_ms",
         "ms a reliable packet may stay unacknowledged once retries back off (default 10000)",
         [](NodeSettings& s, std::string_view v) {
             // Its relation to peer_timeout_max_ms is not checked here, since that key may be
             // applied later; FinishSettings compares the two.
             return ParseNumber<uint32_t>(v, s.peerTimeoutMinMs, 200, 600000);
         }},
        {"peer_timeout_max_ms", "ms a reliable packet may stay unacknowledged (default 30000)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber<uint32_t>(v, s.peerTimeoutMaxMs, 200, 600000);
         }},
        {"reliable_rate", "reliable messages a second per client (default 200)",
         [](NodeSettings& s, std::string_view v) {
             // The limits are doubles, so 1.5 a second is accepted; anything below 1 is refused.
             return ParseNumber(v, s.service.limits.reliableMessagesPerSecond, 1.0, 1e7);
         }},
        {"reliable_burst", "reliable message burst per client (default 600)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber(v, s.service.limits.reliableMessagesBurst, 1.0, 1e8);
         }},
        {"reliable_bytes_rate", "reliable bytes a second per client (default 65536)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber(v, s.service.limits.reliableBytesPerSecond, 1.0, 1e10);
         }},
        {"reliable_bytes_burst", "reliable byte burst per client (default 262144)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber(v, s.service.limits.reliableBytesBurst, 1.0, 1e10);
         }},
        {"unreliable_rate", "state updates a second per client (default 2500)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber(v, s.service.limits.unreliableMessagesPerSecond, 1.0, 1e7);
         }},
        {"unreliable_burst", "state update burst per client (default 5000)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber(v, s.service.limits.unreliableMessagesBurst, 1.0, 1e8);
         }},
        {"max_cached_messages", "buffered messages per room (default 20000)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber<size_t>(v, s.service.limits.maxCachedMessages, 1, 10000000);
         }},
        {"max_cached_objects", "networked objects per room (default 4096)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber<size_t>(v, s.service.limits.maxCachedObjects, 1, 1000000);
         }},
        {"max_cache_bytes", "event cache bytes per room (default 4 MiB)",
         [](NodeSettings& s, std::string_view v) {
             // From 1 KiB to 16 GiB. The shift is done in size_t because an int cannot hold 1 <<
             // 34.
             return ParseNumber<size_t>(v, s.service.limits.maxCacheBytes, 1024, size_t{1} << 34);
         }},
        {"max_client_cache_bytes",
         "event cache bytes of one player's objects and messages (default 1 MiB)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber<size_t>(v, s.service.limits.maxClientCacheBytes, 1024,
                                        size_t{1} << 34);
         }},
        {"max_process_cache_bytes",
         "event cache bytes of every room of the process (default 256 MiB)",
         [](NodeSettings& s, std::string_view v) {
             // From 1 MiB to 1 TiB, as this bound covers the rooms of all workers together.
             return ParseNumber<size_t>(v, s.service.limits.maxProcessCacheBytes, 1024 * 1024,
                                        size_t{1} << 40);
         }},
        {"redis_url",
         "redis://HOST[:PORT][/DB]: the room directory shared by several nodes (default: none)",
         [](NodeSettings& s, std::string_view v) { return ParseRedisUrl(v, s); }},
        {"redis_host", "Redis host, as in redis_url",
         [](NodeSettings& s, std::string_view v) {
             s.redisHost = std::string(v);
             return wire::IsValidHost(v);
         }},
        {"redis_port", "Redis port (default 6379)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber<uint16_t>(v, s.redisPort, 1, 65535);
         }},
        {"redis_database", "Redis database number (default 0)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber(v, s.redisDatabase, 0, 15);
         }},
        {"redis_password_file", "file whose first line is the Redis password",
         [](NodeSettings& s, std::string_view v) {
             return ReadKeyFile(std::string(v), s.redisPassword);
         }},
        {"node_id", "this node's name in the shared directory (default public_host:port)",
         [](NodeSettings& s, std::string_view v) {
             s.nodeId = std::string(v);
             // A node name has to meet the same rule as a room name.
             return wire::IsValidRoomName(v);
         }},
        {"public_host", "the address other nodes send clients to (default: address)",
         [](NodeSettings& s, std::string_view v) {
             s.publicHost = std::string(v);
             return wire::IsValidHost(v);
         }},
        {"max_backlog_bytes", "bytes queued to one client before it is cut (default 8 MiB)",
         [](NodeSettings& s, std::string_view v) {
             return ParseNumber<size_t>(v, s.service.limits.maxClientBacklogBytes, 1024,
                                        size_t{1} << 34);
         }},
    };
    return options;
}

// The one way a key reaches its setter, for the file and for flags alike. The key must match
// exactly, with '_' already in place of '-'. The value is trimmed here, so neither caller needs
// to.
bool Set(NodeSettings& s, std::string_view key, std::string_view value, std::string& error) {
    for (const Option& o : Options()) {
        if (key == o.key) {
            if (o.set(s, Trim(value))) return true;
            // Never echo the value: it may be the key.
            error = "bad value for " + std::string(key);
            return false;
        }
    }
    error = "unknown setting " + std::string(key);
    return false;
}

}  // namespace

// Applies the lines in order, so a key given twice keeps its last value. It stops at the first bad
// line, with the lines above it already applied.
bool ParseSettingsText(std::string_view text, NodeSettings& s, std::string& error) {
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without '\n' is still read: the rest becomes empty and the loop ends after
        // it.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number in an error is the one
        // an editor shows.
        ++lineNumber;
        // A '#' cuts the line wherever it stands, also inside a value. A key that contains one has
        // to come from app_key_file or a flag.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        line = Trim(line);
        if (line.empty()) continue;
        // Only the first '=' splits, so a value may contain more: "app_key = ab=" gives "ab=".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            error = "line " + std::to_string(lineNumber) + ": expected key = value";
            return false;
        }
        if (!Set(s, Trim(line.substr(0, eq)), line.substr(eq + 1), error)) {
            error = "line " + std::to_string(lineNumber) + ": " + error;
            return false;
        }
    }
    return true;
}

bool LoadSettingsFile(const std::string& path, NodeSettings& s, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    // An empty file gives empty text, which parses as no settings and succeeds.
    text << in.rdbuf();
    return ParseSettingsText(text.str(), s, error);
}

// `args` must not include the program's name, which would be refused as an unexpected argument.
// Flags are gathered first and applied only after the whole list is read, because --config may
// stand anywhere among them.
bool ParseFlags(const std::vector<std::string>& args, NodeSettings& s, bool& help,
                std::string& error) {
    help = false;
    std::vector<std::pair<std::string, std::string>> flags;
    std::string config;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        if (a == "--help" || a == "-h") {
            // Returns before any file is read or flag applied, so `s` is untouched and the caller
            // has to look at `help` before using it.
            help = true;
            return true;
        }
        if (!a.starts_with("--")) {
            error = "unexpected argument " + std::string(a);
            return false;
        }
        a.remove_prefix(2);
        std::string key(a), value;
        // Both --port=7000 and --port 7000 work. Only the first '=' splits, so the value may hold
        // others.
        if (const size_t eq = key.find('='); eq != std::string::npos) {
            value = key.substr(eq + 1);
            key.resize(eq);
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like: in "--port --workers" the
            // port gets "--workers" and is refused later as a bad value.
            value = args[++i];
        } else {
            error = "missing value for --" + key;
            return false;
        }
        // Only the key is changed; dashes in the value, as in a path or host name, stay.
        for (char& c : key) {
            if (c == '-') c = '_';
        }
        // Not in the table, so a settings file cannot name another one. With several --config
        // flags the last is read.
        if (key == "config") {
            config = value;
        } else {
            flags.emplace_back(key, value);
        }
    }
    // The file must be applied before the flags, or it would overwrite them.
    if (!config.empty() && !LoadSettingsFile(config, s, error)) return false;
    // In the order given, so the last of a repeated flag wins.
    for (const auto& [key, value] : flags) {
        if (!Set(s, key, value, error)) return false;
    }
    return FinishSettings(s, error);
}

// Needs every key applied first: it compares pairs and fills in only what is still empty, so
// explicit values are kept.
bool FinishSettings(NodeSettings& s, std::string& error) {
    if (s.peerTimeoutMinMs > s.peerTimeoutMaxMs) {
        error = "peer_timeout_min_ms is above peer_timeout_max_ms";
        return false;
    }
    // The public host and node id serve the shared directory; a single node needs neither.
    if (s.redisHost.empty()) return true;
    if (s.publicHost.empty()) {
        // A wildcard address says where to listen, not where clients can be sent, so it cannot
        // stand in for the public host.
        if (s.address == "0.0.0.0" || s.address == "::") {
            error = "public_host is needed with redis_url when address is " + s.address;
            return false;
        }
        s.publicHost = s.address;
    }
    if (s.nodeId.empty()) {
        // Dots and colons become dashes and the port is added: host "game.example" with port 7000
        // gives "game-example-7000". The port keeps two nodes on one host apart.
        for (char c : s.publicHost) s.nodeId += (c == '.' || c == ':') ? '-' : c;
        s.nodeId += "-" + std::to_string(s.port);
    }
    return true;
}

std::string HelpText() {
    std::ostringstream out;
    out << "room-service: rooms, matchmaking and the event cache for the arena, over UDP.\n\n"
           "usage: room-service [--config FILE] [--KEY VALUE]...\n\n"
           "The settings file holds `key = value` lines; each key is also a flag with '-' for\n"
           "'_' (flags win). The application key comes from app_key_file, app_key or the\n"
           "ARENA_APP_KEY environment variable; the service does not start without one.\n\n";
    // Made from the same table the parser uses, so the list cannot drift from the keys accepted.
    for (const auto& o : Options()) {
        std::string flag = o.key;
        for (char& c : flag) {
            if (c == '_') c = '-';
        }
        // Pads names to a 22-character column: "port" gets 18 spaces. A name of 22 or more, such
        // as max-client-cache-bytes, still gets one.
        out << "  --" << flag << std::string(flag.size() < 22 ? 22 - flag.size() : 1, ' ') << o.help
            << "\n";
    }
    // These two are not in the table; their padding is set by hand to the same column, 6 + 16 and
    // 4 + 18.
    out << "  --config" << std::string(16, ' ') << "settings file to read first\n"
        << "  --help" << std::string(18, ' ') << "this text\n\n"
        << "SIGTERM or SIGINT: clients are told the service is closing, then it exits.\n";
    return out.str();
}

}  // namespace arena::server
