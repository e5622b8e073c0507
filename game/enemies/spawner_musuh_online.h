#pragma once

#include <string>
#include <vector>

#include "game/common/room_path.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/world_local.h"
#include "platform/net/engine/network_identity.h"

namespace arena::game {

// The arena's wave spawner: an enemy at a spawn point every few seconds while the enemies
// stay within a limit per player (by the master client in a room, by the one player in
// single-player play); every kill is counted on every player and raises the level, whose
// templates the next spawns use.
class SpawnerMusuhOnline : public Component {
public:
    // The enemy templates of one level, by name.
    struct LevelGame {
        std::vector<std::string> ObjMusuh;
    };

    static inline WorldLocal<Ref<SpawnerMusuhOnline>> instance;

    int IDLevel = 0;
    int DataMusuhterbunuh = 0;
    std::vector<int> DataNaikLevel;
    std::vector<LevelGame> GameLevel;
    std::vector<std::string> ObjMusuh;
    std::vector<std::string> ObjMusuh_Partikel;  // spawn effects; the first is used
    std::vector<audio::ClipPtr> S_OnSpawnEnemy;
    std::vector<Ref<SceneObject>> PosSpawn;
    std::vector<float> WaktuSpawn;  // the first entry is the interval
    int BatasMusuh = 3;
    std::vector<Ref<SceneObject>> MusuhTerspawn;

    void MusuhMati();
    void TambahMusuhMati();
    void SpawnMusuh();
    void CheckLevelUp();
    audio::ClipPtr SuaraSpawn();

    int DataSementara() const { return dataSementara_; }
    // Spawn points that passed the check against the navigation mesh.
    const std::vector<Ref<SceneObject>>& UsablePoints() const { return usable_; }

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool Spawns() const;
    void ShowLabels();
    void CheckPoints();
    // The entry for the current level: past the end of a list the last entry holds.
    int LevelIndex(std::size_t count) const;

    // Kills are reported by the master client, which removes the enemies it drives.
    RoomMessage<> tambahMusuhMati_{"TambahMusuhMati", net::Sender::Master};
    int dataSementara_ = 0;
    float s = 0.0f;
    Ref<net::NetworkIdentity> view;
    std::vector<Ref<SceneObject>> usable_;
    bool checked_ = false;
    std::vector<SceneObject*> scratch_;
};

}  // namespace arena::game
