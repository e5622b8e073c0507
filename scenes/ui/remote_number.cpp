#include "scenes/ui/remote_number.h"

#include <cstdlib>

#include "game/ui/ambil_data_nama.h"
#include "platform/core/world.h"

namespace arena::scenes {

std::string RemoteNumberUrl() {
    const char* url = std::getenv("ARENA_REMOTE_NUMBER_URL");
    return url ? url : "";
}

void PlaceRemoteNumber(World& world) {
    std::string url = RemoteNumberUrl();
    // Without an address there is nothing to fetch: no object, no error line each visit.
    if (url.empty()) return;
    auto& fetch = world.CreateObject("AmbilDataNama").AddComponent<game::AmbilDataNama>();
    fetch.url = url;
    fetch.BatasWaktu = 10.0f;
}

}  // namespace arena::scenes
