/*
 * Runs the waves on a timer and keeps the kill count that drives the level. OnFrame calls
 * SpawnMusuh at each interval, which checks the number of enemies against the number of players,
 * then draws a usable point and a template of the current level. Kills take another path:
 * MusuhMati sends a message, and its handler TambahMusuhMati counts, raises the level if due and
 * refreshes the labels. The two paths meet in IDLevel.
 */
#include "game/enemies/spawner_musuh_online.h"

#include <algorithm>
#include <functional>

#include "game/arena/game_system_online.h"
#include "game/enemies/kumbra_test_duduk.h"
#include "game/tap_arena/designer_lists.h"
#include "platform/anim/clip_player.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav_system.h"
#include "platform/ui/text.h"

namespace arena::game {
namespace {

// How far a spawn point may stand from the walkable mesh.
constexpr float kJarakKeMesh = 1.0f;

std::string Posisi(Vector3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

}  // namespace

bool SpawnerMusuhOnline::Spawns() const {
    // Single-player play spawns by the timer too: without it there would be no waves. In a
    // room the master client does, for the spawner belongs to no player.
    return RoomPath::Acts(GetWorld(), view.Get());
}

void SpawnerMusuhOnline::OnCreate() {
    instance = Ref<SpawnerMusuhOnline>(this);
    view = Ref<net::NetworkIdentity>(GetComponent<net::NetworkIdentity>());
    tambahMusuhMati_.Declare(*this, [this] { TambahMusuhMati(); });
    ShowLabels();
    if (auto* input = GetWorld().GetSystem<InputSystem>()) input->multiTouchEnabled = true;
}

void SpawnerMusuhOnline::OnFirstFrame() {
    CheckPoints();
}

void SpawnerMusuhOnline::CheckPoints() {
    // The mesh is baked once the scene has loaded, before any first frame.
    checked_ = true;
    usable_.clear();
    World& world = GetWorld();
    const auto* nav = world.GetSystem<NavSystem>();
    const NavMesh* mesh = nav ? nav->Mesh() : nullptr;
    for (const Ref<SceneObject>& ref : PosSpawn) {
        SceneObject* p = ref.Get();
        if (!p) continue;
        // Without a navigation mesh there is nothing to check against, and every existing point is
        // accepted.
        if (mesh && !mesh->SamplePosition(p->Position(), kJarakKeMesh)) {
            world.GetLog().Error("SpawnerMusuhOnline: spawn point '" + p->Name() + "' at " +
                                 Posisi(p->Position()) + " is off the navigation mesh");
            continue;
        }
        usable_.push_back(ref);
    }
}

void SpawnerMusuhOnline::OnFrame() {
    if (!Spawns()) return;
    s += GetWorld().DeltaTime();
    // An empty WaktuSpawn turns the timer's spawning off. The timer restarts even when SpawnMusuh
    // made nothing, so a try refused by the limit costs a whole interval.
    if (WaktuSpawn.empty() || s < WaktuSpawn.front()) return;
    SpawnMusuh();
    s = 0.0f;
}

int SpawnerMusuhOnline::LevelIndex(std::size_t count) const {
    if (count == 0) return -1;
    const int last = static_cast<int>(count) - 1;
    // For a list of 3, level 5 gives index 2 and level -1 gives 0; an empty list gives -1, which
    // callers must test before indexing.
    return IDLevel < 0 ? 0 : (IDLevel > last ? last : IDLevel);
}

void SpawnerMusuhOnline::SpawnMusuh() {
    if (!Spawns()) return;
    // SpawnMusuh is public and may be called before the first frame, when the points have not been
    // checked yet.
    if (!checked_) CheckPoints();
    World& world = GetWorld();
    std::vector<SceneObject*>& found = scratch_;
    found.clear();
    world.FindAllWithTag("Enemy", found);
    // Seats carry the tag too (they are found by it): they are not enemies.
    const int enemies =
        static_cast<int>(std::count_if(found.begin(), found.end(), [](SceneObject* o) {
            return !o->GetComponent<KumbraTestDuduk>();
        }));
    found.clear();
    world.FindAllWithTag("Player", found);
    const int players = static_cast<int>(found.size());
    // The limit itself still lets one more through: with BatasMusuh 3 and 2 players, 6 enemies
    // allow a seventh, and 7 stop the spawning.
    if (enemies > BatasMusuh * players) return;

    const int level = LevelIndex(GameLevel.size());
    if (usable_.empty() || level < 0) return;
    const std::vector<std::string>& templates = GameLevel[static_cast<std::size_t>(level)].ObjMusuh;
    if (templates.empty()) return;
    SceneObject* point =
        usable_[static_cast<std::size_t>(designer::Pick(world, usable_.size()))].Get();
    if (!point) return;
    const std::string& name =
        templates[static_cast<std::size_t>(designer::Pick(world, templates.size()))];
    const Vector3 at = point->Position();
    const Quaternion turned{0.0f, -1.0f, 0.0f, 0.0f};  // a half turn about up
    RoomPath::CreateForRoom(world, name, at, turned);
    if (!ObjMusuh_Partikel.empty())
        RoomPath::Create(world, ObjMusuh_Partikel.front(), at, Quaternion::Identity());
}

void SpawnerMusuhOnline::MusuhMati() {
    // Nothing is counted here; the count changes only when the message is handled.
    tambahMusuhMati_.Send();
}

void SpawnerMusuhOnline::TambahMusuhMati() {
    ++DataMusuhterbunuh;
    GameSystemOnline* gso = GameSystemOnline::instance->Get();
    if (Text* label = gso ? gso->Ui_Info_Musuh.Get() : nullptr)
        if (ClipPlayer* clip = label->Object().GetComponentInParent<ClipPlayer>())
            clip->Play("Info");
    // Kills since the last level-up, kept apart from the running total, which does not go back to
    // zero.
    ++dataSementara_;
    // Must come before ShowLabels, so that the kill that raises the level also shows the new one.
    CheckLevelUp();
    ShowLabels();
}

void SpawnerMusuhOnline::CheckLevelUp() {
    const int i = LevelIndex(DataNaikLevel.size());
    // With DataNaikLevel {5, 10}, level 0 ends after 5 kills and level 1 after 10 more; later
    // levels reuse the last entry, 10 each. IDLevel itself has no upper bound, since LevelIndex
    // clamps it for each list.
    if (i < 0 || dataSementara_ < DataNaikLevel[static_cast<std::size_t>(i)]) return;
    dataSementara_ = 0;
    ++IDLevel;
}

void SpawnerMusuhOnline::ShowLabels() {
    GameSystemOnline* gso = GameSystemOnline::instance->Get();
    if (!gso) return;
    if (Text* t = gso->Ui_Info_Musuh.Get()) t->text = std::to_string(DataMusuhterbunuh);
    // IDLevel counts from 0, the label from 1.
    if (Text* t = gso->Ui_Info_Level.Get()) t->text = "Level - " + std::to_string(IDLevel + 1);
}

audio::ClipPtr SpawnerMusuhOnline::SuaraSpawn() {
    return designer::PickClip(GetWorld(), S_OnSpawnEnemy);
}

void SpawnerMusuhOnline::WriteFields(FieldWriter& out) const {
    out.Field("IDLevel", IDLevel);
    out.Field("DataMusuhterbunuh", DataMusuhterbunuh);
    out.Field("DataSementara", dataSementara_);
    out.Field("s", s);
}

}  // namespace arena::game
