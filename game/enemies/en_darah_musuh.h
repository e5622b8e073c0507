#pragma once

#include <string>
#include <vector>

#include "game/common/room_path.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/engine/network_identity.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace arena::game {

// An enemy's health bar in the world: a fill whose width follows health and a name label.
// Shown by every hit, hidden 5 s of showing later for every player.
class En_DarahMusuh : public Component {
public:
    Ref<RectTransform> Darah;
    // The identity the bar speaks through: its own, or the enemy's it belongs to (the
    // networking layer gives one identity per networked object).
    Ref<net::NetworkIdentity> view;
    Ref<Text> TeksNamaMusuh;
    std::vector<std::string> KumpulanNamaMusuh;

    void SetDarah(int darah, int maxdarah);
    float Shown() const { return ss; }

    void WriteFields(FieldWriter& out) const override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void SetBar(int darah, int maxdarah);
    void CloseUI();

    // Only the latest closing of a bar matters to a player who joins later.
    RoomMessage<> closeUI_{"CloseUI", net::Sender::Anyone, {.buffered = true, .replaces = true}};
    float ss = 0.0f;
};

}  // namespace arena::game
