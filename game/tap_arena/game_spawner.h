#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

// Brings the tap arena's enemies in: one at a random spawn point each time the current level's
// interval of active play has passed. One per scene.
class GameSpawner : public Component {
public:
    std::vector<std::string> ObjMusuh;  // enemy templates
    std::vector<audio::ClipPtr> S_OnSpawnEnemy;
    std::vector<Ref<SceneObject>> PosSpawn;
    std::vector<float> WaktuSpawn;  // seconds between spawns, per level

    void SpawnMusuh();
    audio::ClipPtr SuaraSpawn();
    // The current level's interval; past the end of the list the last level's holds.
    float Interval() const;
    float Counted() const { return s; }

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    float s = 0.0f;
};

}  // namespace arena::game
