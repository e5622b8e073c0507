#include "game/player/random_posisi_karakter.h"

#include <cmath>
#include <vector>

#include "game/common/room_path.h"
#include "game/player/player_control.h"
#include "platform/core/world.h"
#include "platform/math/mathf.h"

namespace arena::game {

void RandomPosisiKarakter::OnCreate() {
    instance = Ref<RandomPosisiKarakter>(this);
}

void RandomPosisiKarakter::OnFirstFrame() {
    // Alone, SpawnChar has made the character already: it only moves to the point.
    if (!RoomPath::InRoom(GetWorld())) {
        SceneObject* karakter = GetWorld().Find(Karakter);
        if (SceneObject* point = Posisi(karakter)) {
            if (karakter) AcakPosisiTo(*karakter, *point);
        }
        return;
    }
    if (SceneObject* point = Posisi())
        if (SceneObject* made =
                RoomPath::Create(GetWorld(), Karakter, point->Position(), Object().Rotation()))
            HadapKeTengah(*made, point->Position());
}

bool RandomPosisiKarakter::InUse(const SceneObject& point, const SceneObject* except) const {
    // Every player's game has every character's copy and its synced pose, so the points
    // taken are known here without asking anyone.
    thread_local std::vector<PlayerControl*> characters;
    characters.clear();
    GetWorld().FindObjectsOfType(characters);
    const Vector3 at = point.Position();
    for (PlayerControl* pc : characters) {
        const SceneObject& o = pc->Object();
        if (&o == except || !o.ActiveInHierarchy()) continue;
        const Vector3 d = o.Position() - at;
        if (d.x * d.x + d.z * d.z < kJarakTerpakai * kJarakTerpakai) return true;
    }
    return false;
}

SceneObject* RandomPosisiKarakter::Posisi(const SceneObject* except) {
    if (Posis.empty()) return nullptr;
    const int n = static_cast<int>(Posis.size());
    // The designers' pick (never the last point) among the points no other character stands
    // on; the last point only when all of those are taken; the plain pick when all are.
    thread_local std::vector<int> free;
    free.clear();
    const int drawn = n > 1 ? n - 1 : 1;
    for (int i = 0; i < drawn; ++i) {
        const SceneObject* p = Posis[static_cast<std::size_t>(i)].Get();
        if (p && !InUse(*p, except)) free.push_back(i);
    }
    if (free.empty() && n > 1) {
        const SceneObject* last = Posis.back().Get();
        if (last && !InUse(*last, except)) return Posis.back().Get();
    }
    int i = 0;
    if (free.empty())
        i = GetWorld().GetRandom().PickExcludingLast(n);
    else
        i = free[static_cast<std::size_t>(
            GetWorld().GetRandom().Range(0, static_cast<int>(free.size())))];
    return Posis[static_cast<std::size_t>(i)].Get();
}

void RandomPosisiKarakter::AcakPosisi(SceneObject& Obj) {
    if (SceneObject* point = Posisi(&Obj)) AcakPosisiTo(Obj, *point);
}

void RandomPosisiKarakter::AcakPosisiTo(SceneObject& obj, const SceneObject& point) {
    obj.SetPosition(point.Position());
    HadapKeTengah(obj, point.Position());
}

void RandomPosisiKarakter::HadapKeTengah(SceneObject& obj, Vector3 at) const {
    PlayerControl* pc = obj.GetComponent<PlayerControl>();
    if (!pc || Posis.empty()) return;
    Vector3 tengah{};
    int n = 0;
    for (const Ref<SceneObject>& ref : Posis)
        if (const SceneObject* p = ref.Get()) {
            tengah = tengah + p->Position();
            ++n;
        }
    if (n == 0) return;
    Vector3 arah = tengah * (1.0f / static_cast<float>(n)) - at;
    arah.y = 0.0f;
    if (arah.SqrMagnitude() < 1.0f) return;  // on the middle itself: any way is into the arena
    // The character faces the camera's angle plus a half turn.
    pc->CameraAngle = std::atan2(arah.x, arah.z) * mathf::kRad2Deg - 180.0f;
}

}  // namespace arena::game
