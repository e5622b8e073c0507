/*
 * Fills an area with randomly drawn objects and replaces those that go. The list Object holds the
 * count: Buat adds to it, CheckData removes destroyed entries, and OnFrame compares its size with
 * BatasMusuh. When the master client changes, the new one rebuilds that list from the area name
 * stored in each object's creation data, so two areas must not share a name.
 */
#include "game/enemies/sistem_spawn_area.h"

#include <algorithm>

#include "game/common/room_path.h"
#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"

namespace arena::game {

const std::string& SistemSpawnArea::AreaName() const {
    // The field named Object hides the inherited method in this class, hence the qualified call.
    return Component::Object().Name();
}

int SistemSpawnArea::DrawTemplate() {
    return GetWorld().GetRandom().PickExcludingLast(static_cast<int>(Musuh.size()));
}

void SistemSpawnArea::Buat(int templateIndex) {
    World& world = GetWorld();
    if (Musuh.empty() || TempatSpawnMusuh.empty()) return;
    const int at = world.GetRandom().PickExcludingLast(static_cast<int>(TempatSpawnMusuh.size()));
    SceneObject* point = TempatSpawnMusuh[static_cast<std::size_t>(at)].Get();
    if (!point) return;
    const Vector3 local = point->Position();
    const Quaternion turn = Component::Object().Rotation();
    // The spawn point's position and the area's rotation become the object's pose under
    // LokasiUtama. It is made there already, so every player's copy starts where the master's
    // ends up.
    SceneObject* parent = LokasiUtama.Get();
    // With an unturned, unscaled parent at (10, 0, 0), a point at (2, 0, 3) gives the world
    // position (12, 0, 3); setting (2, 0, 3) as the local position below lands on the same place.
    const Vector3 position = parent ? parent->TransformPoint(local) : local;
    const Quaternion rotation = parent ? parent->Rotation() * turn : turn;
    const std::string& name = Musuh[static_cast<std::size_t>(templateIndex)];
    GG = Ref<SceneObject>(
        RoomPath::CreateForRoom(world, name, position, rotation, {net::RoomArg(AreaName())}));
    SceneObject* made = GG.Get();
    if (!made) return;
    if (parent) {
        made->SetParent(parent, false);
        made->SetLocalPosition(local);
        made->SetLocalRotation(turn);
    }
    // Pick-ups have no such component and are only counted.
    if (auto* enemy = made->GetComponent<En_Control_Online>())
        enemy->SpawnChecker = Ref<Component>(this);
    Object.push_back(GG);
}

void SistemSpawnArea::OnFirstFrame() {
    Object.clear();
    World& world = GetWorld();
    for (int i = 0; i < BatasMusuh; ++i) {
        // Drawn on every client, before the check of who makes the object.
        const int pick = DrawTemplate();
        if (RoomPath::MakesForRoom(world)) Buat(pick);
    }
}

void SistemSpawnArea::OnFrame() {
    // Destroyed objects still count here until pruned, so refilling waits for CheckNull.
    if (static_cast<int>(Object.size()) >= BatasMusuh) return;
    s += GetWorld().DeltaTime();
    if (s < WaktuMuncul) return;
    s = 0.0f;
    const int pick = DrawTemplate();
    if (RoomPath::MakesForRoom(GetWorld())) Buat(pick);
}

void SistemSpawnArea::CheckNull() {
    StartRoutine(CheckData());
}

Routine SistemSpawnArea::CheckData() {
    // Objects destroyed in the frame of the call are gone by then.
    co_await Seconds(0.5f);
    SaveDelete.clear();
    for (std::size_t i = 0; i < Object.size(); ++i)
        if (!Object[i]) SaveDelete.push_back(static_cast<int>(i));
    // Highest index first: with entries 1 and 3 empty, erasing 1 first would move entry 3 to 2 and
    // the second erase would hit the wrong one.
    std::reverse(SaveDelete.begin(), SaveDelete.end());
    for (int i : SaveDelete) Object.erase(Object.begin() + i);
}

void SistemSpawnArea::OnMasterClientSwitched(net::ActorNumber) {
    World& world = GetWorld();
    auto* net = world.GetSystem<net::NetworkSystem>();
    if (!net || !net->IsMasterClient()) return;
    // The last master's objects of this area are this player's now: the area counts them,
    // and the enemies among them report their removal here.
    Object.clear();
    std::vector<net::NetworkIdentity*> ids;
    world.FindObjectsOfType(ids);
    for (net::NetworkIdentity* id : ids) {
        const net::RoomArgs& data = id->InstantiationData();
        const auto* area = data.empty() ? nullptr : std::get_if<std::string>(&data.front());
        if (!area || *area != AreaName() || !id->IsMine()) continue;
        SceneObject& o = id->Component::Object();
        if (auto* enemy = o.GetComponent<En_Control_Online>())
            enemy->SpawnChecker = Ref<Component>(this);
        Object.emplace_back(&o);
    }
    // The new master waits a full WaktuMuncul before it makes its first object.
    s = 0.0f;
}

void SistemSpawnArea::WriteFields(FieldWriter& out) const {
    out.Field("BatasMusuh", BatasMusuh);
    out.Field("Object", static_cast<int>(Object.size()));
    int alive = 0;
    for (const auto& o : Object) alive += o ? 1 : 0;
    out.Field("ObjectHidup", alive);
}

}  // namespace arena::game
