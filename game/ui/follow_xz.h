#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

// Follows the player's character on x and z with a lag, holding its own height.
class FollowXZ : public Component {
public:
    Ref<SceneObject> CharPos;
    float FollowSpeed = 0.0f;
    float SaveY = 0.0f;

protected:
    void OnFirstFrame() override;
    void OnAfterFrame() override;
};

}  // namespace arena::game
