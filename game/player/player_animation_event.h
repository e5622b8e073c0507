#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/vector.h"
#include "platform/net/engine/network_identity.h"

namespace arena::game {

// The sounds one attack may make.
struct SuaraSerangan {
    std::vector<audio::ClipPtr> Clip;

    // Designer lists never yield their last entry (see the game's random-pick convention).
    audio::ClipPtr RandomClip() const;
};

// Answers the attack animations' impact events: drops the blow's effect at its anchor, plays
// one of its sounds, and clears "Attack" so that one press gives one swing.
class PlayerAnimationEvent : public Component {
public:
    std::vector<std::string> SpawnObject;  // effect templates, also their networked names
    std::vector<Ref<SceneObject>> SpawnPos;
    std::vector<SuaraSerangan> SpawnClip;
    std::vector<Vector3> SpawnAngle;
    std::vector<Vector3> SpawnPosTambahan;
    std::vector<ActionList> OnAnimation;

    void PlayAnim(int id);
    void PlayAnimFunction(int id);

protected:
    void OnFirstFrame() override;

private:
    Ref<net::NetworkIdentity> view;
};

}  // namespace arena::game
