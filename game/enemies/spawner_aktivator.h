#pragma once

#include <cstdint>

#include "game/common/room_path.h"
#include "game/enemies/sistem_spawn_area.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

// Lets scene data tell one of the three pick-up areas to forget its taken pick-ups, so that it
// refills: Spawn(0) the gems, 1 the ammunition, 2 the health. The areas are found by name on
// the first frame. In a room the word goes to every player, so the master client's areas, the
// ones that make the pick-ups, hear it whoever took one.
class SpawnerAktivator : public Component {
public:
    Ref<SistemSpawnArea> Spawn_Gem;
    Ref<SistemSpawnArea> Spawn_Peluru;
    Ref<SistemSpawnArea> Spawn_Darah;

    void Spawn(int id);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void Prune(std::int32_t id);

    RoomMessage<std::int32_t> spawn_{"Spawn", net::Sender::Anyone, net::RpcOptions{false}};
};

}  // namespace arena::game
