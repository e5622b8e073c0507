#pragma once

#include <string>
#include <vector>

#include "game/enemies/en_control_online.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/net/engine/network_system.h"

namespace arena::game {

// Keeps up to BatasMusuh objects (enemies or pick-ups) alive around an area: fills it on its
// first frame, then makes one object every WaktuMuncul seconds while objects are missing. A
// destroyed object leaves an empty entry until CheckData prunes it. Single-player play makes
// the objects locally; in a room the master client makes them for the room, and when it
// leaves, the next master's area takes over the objects it made.
class SistemSpawnArea : public Component, public SpawnCheckerTarget, public net::NetworkCallbacks {
public:
    int BatasMusuh = 0;
    float WaktuMuncul = 1.0f;
    Ref<SceneObject> LokasiUtama;                    // parent of every object made
    std::vector<std::string> Musuh;                  // templates, by name; the last is never drawn
    std::vector<Ref<SceneObject>> TempatSpawnMusuh;  // spawn points; the last is never drawn
    // What this area made and still counts; a destroyed object reads empty until pruned.
    std::vector<Ref<SceneObject>> Object;
    std::vector<int> SaveDelete;

    // Forgets the destroyed objects half a second from now.
    void CheckNull() override;
    Routine CheckData();

    // The name every copy of an object of this area carries in its creation data.
    const std::string& AreaName() const;

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnMasterClientSwitched(net::ActorNumber newMaster) override;

private:
    int DrawTemplate();
    void Buat(int templateIndex);

    float s = 0.0f;
    Ref<SceneObject> GG;
};

}  // namespace arena::game
