#include "game/player/random_posisi_karakter.h"

#include "game/common/room_path.h"
#include "platform/core/world.h"

namespace arena::game {

void RandomPosisiKarakter::OnCreate() {
    instance = Ref<RandomPosisiKarakter>(this);
}

void RandomPosisiKarakter::OnFirstFrame() {
    SceneObject* point = Posisi();
    if (!point) return;
    // Alone, SpawnChar has made the character already: it only moves to the point.
    if (!RoomPath::InRoom(GetWorld())) {
        if (SceneObject* karakter = GetWorld().Find(Karakter)) AcakPosisiTo(*karakter, *point);
        return;
    }
    RoomPath::Create(GetWorld(), Karakter, point->Position(), Object().Rotation());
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
