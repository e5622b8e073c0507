/*
 * Adds up frame time while a game is active and, once the sum reaches the interval for the
 * GameSystem's level, creates a random enemy at a random point with an effect and a sound. The
 * lists are checked once at creation, and a component with an empty one is switched off.
 */
#include "game/tap_arena/game_spawner.h"

#include "game/tap_arena/designer_lists.h"
#include "game/tap_arena/game_system.h"
#include "game/ui/kumpulan_suara.h"
#include "platform/core/world.h"

namespace arena::game {

void GameSpawner::OnCreate() {
    bool ok = designer::Require(*this, "GameSpawner", "ObjMusuh", ObjMusuh.size());
    // The call stands before "&& ok" so that a list is still checked, and its error logged, after
    // an earlier one has failed.
    ok = designer::Require(*this, "GameSpawner", "S_OnSpawnEnemy", S_OnSpawnEnemy.size()) && ok;
    ok = designer::Require(*this, "GameSpawner", "PosSpawn", PosSpawn.size()) && ok;
    ok = designer::Require(*this, "GameSpawner", "WaktuSpawn", WaktuSpawn.size()) && ok;
    if (!ok) SetEnabled(false);
}

float GameSpawner::Interval() const {
    if (WaktuSpawn.empty()) return 0.0f;
    const GameSystem* gs = GameSystem::instance.In(GetWorld()).Get();
    const int level = gs ? gs->IDLevel : 0;
    const std::size_t last = WaktuSpawn.size() - 1;
    // With three intervals, level 1 reads entry 1 and level 7 reads entry 2; a negative level
    // reads entry 0.
    const std::size_t i = level < 0 ? 0 : static_cast<std::size_t>(level);
    return WaktuSpawn[i < last ? i : last];
}

void GameSpawner::OnFrame() {
    // A pause keeps the time counted so far.
    if (!GameSystem::IsGameActive.Get() || !GameSystem::instance.Get()) return;
    s += GetWorld().DeltaTime();
    if (s >= Interval()) {
        SpawnMusuh();
        s = 0.0f;  // the overshoot of this frame is dropped
    }
}

void GameSpawner::SpawnMusuh() {
    if (PosSpawn.empty() || ObjMusuh.empty()) return;
    World& w = GetWorld();
    SceneObject* titik =
        PosSpawn[static_cast<std::size_t>(designer::Pick(w, PosSpawn.size()))].Get();
    const std::string& musuh =
        ObjMusuh[static_cast<std::size_t>(designer::Pick(w, ObjMusuh.size()))];
    // An empty point reference skips this spawn, and OnFrame still waits a whole interval before
    // the next try.
    if (!titik) return;
    const Vector3 p = titik->Position();
    // Facing the world's -z, the way the field runs towards the defended spot.
    w.Instantiate(musuh, p, Quaternion::AngleAxis(180.0f, Vector3::Up()));
    if (GameSystem* gs = GameSystem::instance.Get().Get(); gs && gs->Partikel.size() > 1)
        w.Instantiate(gs->Partikel[1], p, Quaternion::Identity());
    KumpulanSuara::Play(SuaraSpawn());
}

audio::ClipPtr GameSpawner::SuaraSpawn() {
    return designer::PickClip(GetWorld(), S_OnSpawnEnemy);
}

void GameSpawner::WriteFields(FieldWriter& out) const {
    out.Field("s", s);
    out.Field("Interval", Interval());
}

}  // namespace arena::game
