#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/graphics/mesh_renderer.h"

namespace arena::game {

// Gives every mesh of an enemy one material, its skin, when the enemy is created.
class MusuhAutoSkin : public Component {
public:
    graphics::Material Mat;
    std::vector<Ref<graphics::MeshRenderer>> Renderer;

protected:
    void OnCreate() override;
};

}  // namespace arena::game
