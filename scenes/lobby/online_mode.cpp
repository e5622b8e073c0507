#include "scenes/lobby/online_mode.h"

#include <charconv>
#include <string_view>

#include "game/player/spawn_char.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"

namespace arena::scenes {

bool GoOnline(World& world, const std::string& hostPort, std::string* error) {
    auto colon = hostPort.rfind(':');
    unsigned port = 0;
    // The port is the whole text after the colon: "80abc" is refused, not read as 80.
    bool whole = false;
    if (colon != std::string::npos) {
        const std::string_view text = std::string_view(hostPort).substr(colon + 1);
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
        whole = ec == std::errc() && end == text.data() + text.size();
    }
    if (!whole || port == 0 || port > 65535) {
        *error = "--online wants HOST:PORT, got '" + hostPort + "'";
        return false;
    }
    auto* net = world.GetSystem<net::NetworkSystem>();
    net::NetworkSettings s = net::NetworkSettings::Load({}, nullptr);
    s.host = hostPort.substr(0, colon);
    s.port = static_cast<std::uint16_t>(port);
    if (s.appKey.empty()) {
        *error = "no application key: set ARENA_APP_KEY (or app_key in the network settings)";
        return false;
    }
    net->SetSettings(s);
    // As the menu's online switch: the arena then plays in the room instead of alone.
    game::SpawnChar::Offline.In(world) = false;
    return true;
}

}  // namespace arena::scenes
