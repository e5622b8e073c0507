#include "game/player/random_posisi_karakter.h"

#include "game/player/spawn_char.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_system.h"

namespace arena::game {

void RandomPosisiKarakter::OnCreate() {
    instance = Ref<RandomPosisiKarakter>(this);
}

void RandomPosisiKarakter::OnFirstFrame() {
    SceneObject* point = Posisi();
    if (!point) return;
    if (SpawnChar::Offline) {
        if (SceneObject* karakter = GetWorld().Find(Karakter)) AcakPosisiTo(*karakter, *point);
        return;
    }
    if (auto* net = GetWorld().GetSystem<net::NetworkSystem>())
        net->Instantiate(Karakter, point->Position(), Object().Rotation());
}

SceneObject* RandomPosisiKarakter::Posisi() {
    if (Posis.empty()) return nullptr;
    const int i = GetWorld().GetRandom().PickExcludingLast(static_cast<int>(Posis.size()));
    return Posis[static_cast<std::size_t>(i)].Get();
}

void RandomPosisiKarakter::AcakPosisi(SceneObject& Obj) {
    if (SceneObject* point = Posisi()) AcakPosisiTo(Obj, *point);
}

void RandomPosisiKarakter::AcakPosisiTo(SceneObject& obj, const SceneObject& point) {
    obj.SetPosition(point.Position());
}

}  // namespace arena::game
