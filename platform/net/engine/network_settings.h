#pragma once

#include <cstdint>
#include <string>

namespace arena::net {

// Where the room service is and the application key it asks for. Kept outside the code: read
// from a settings file and the environment (the environment wins), so every player's build
// can point at any service.
struct NetworkSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7350;
    // How many ports from `port` the service listens on (its workers): the first connection
    // of a session goes to one of them at random.
    std::uint16_t portCount = 1;
    std::string appKey;
    // ENet's peer time-outs (see EnetClientSettings): long enough for a phone's hand-over.
    std::uint32_t peerTimeoutMinMs = 10000;
    std::uint32_t peerTimeoutMaxMs = 30000;

    // `path` empty: $ARENA_NETWORK_CONFIG, else $XDG_CONFIG_HOME/arena/network.conf, else
    // ~/.config/arena/network.conf. A missing file is not an error. Lines are key=value with
    // keys host, port, port_count (1..256), app_key, peer_timeout_min_ms, peer_timeout_max_ms
    // (200..600000, min not above max); '#' starts a comment. Environment: ARENA_ROOM_HOST,
    // ARENA_ROOM_PORT, ARENA_ROOM_PORT_COUNT, ARENA_APP_KEY. `error` gets a message for a bad
    // line or value.
    static NetworkSettings Load(const std::string& path = {}, std::string* error = nullptr);
};

}  // namespace arena::net
