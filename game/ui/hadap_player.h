#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

// A billboard: keeps its object turned toward the main camera, without roll.
class HadapPlayer : public Component {
public:
    bool lookToCamera = true;
    Ref<SceneObject> cameraMain;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace arena::game
