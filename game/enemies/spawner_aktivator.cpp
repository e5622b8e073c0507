/*
 * Turns a number from scene data into a message, and the message into a CheckNull on the area with
 * that number. Spawn only sends; Prune does the work on arrival.
 */
#include "game/enemies/spawner_aktivator.h"

#include "platform/core/world.h"

namespace arena::game {
namespace {
SistemSpawnArea* AreaNamed(World& world, const char* name) {
    // A missing object or component gives null, and Prune then does nothing for that id.
    SceneObject* o = world.Find(name);
    return o ? o->GetComponent<SistemSpawnArea>() : nullptr;
}
}  // namespace

void SpawnerAktivator::OnCreate() {
    spawn_.Declare(*this, [this](std::int32_t id) { Prune(id); });
}

void SpawnerAktivator::OnFirstFrame() {
    World& world = GetWorld();
    Spawn_Gem = Ref<SistemSpawnArea>(AreaNamed(world, "SpawnerGem"));
    Spawn_Peluru = Ref<SistemSpawnArea>(AreaNamed(world, "SpawnerPeluru"));
    Spawn_Darah = Ref<SistemSpawnArea>(AreaNamed(world, "SpawnerDarah"));
}

void SpawnerAktivator::Spawn(int id) {
    if (id < 0 || id > 2) return;
    spawn_.Send(static_cast<std::int32_t>(id));
}

void SpawnerAktivator::Prune(std::int32_t id) {
    // From another player's machine in a room: only the three ids mean anything.
    SistemSpawnArea* area = id == 0   ? Spawn_Gem.Get()
                            : id == 1 ? Spawn_Peluru.Get()
                            : id == 2 ? Spawn_Darah.Get()
                                      : nullptr;
    // The area prunes after a delay, which gives the taken pick-up time to be destroyed.
    if (area) area->CheckNull();
}

}  // namespace arena::game
