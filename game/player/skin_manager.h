#pragma once

#include <cstdint>
#include <vector>

#include "game/common/room_path.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/net/engine/network_identity.h"

namespace arena::game {

// Dresses the character in the player's chosen skin; in a room the owner's copy tells every
// player's copy (buffered, so late joiners see it too).
class SkinManager : public Component {
public:
    Ref<graphics::MeshRenderer> renderer;
    std::vector<graphics::Material> KumpulanSkin;

    // Room message handler and direct call; an index outside KumpulanSkin is refused.
    void SetSkin(int id);

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    Ref<net::NetworkIdentity> view;
    // Only the character's owner speaks for its look.
    RoomMessage<std::int32_t> setSkin_{"SetSkin", net::Sender::Owner};
};

}  // namespace arena::game
