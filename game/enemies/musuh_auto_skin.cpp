#include "game/enemies/musuh_auto_skin.h"

#include "platform/core/scene_object.h"

namespace arena::game {

void MusuhAutoSkin::OnCreate() {
    // The engine's meshes are all of one kind; there are no skinned ones to cover apart.
    std::vector<graphics::MeshRenderer*> found;
    Object().GetComponentsInChildren(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        Renderer.emplace_back(found[i]);
        if (graphics::MeshRenderer* r = Renderer[i].Get()) r->material = Mat;
    }
}

}  // namespace arena::game
