#pragma once

#include "platform/core/component.h"
#include "platform/net/engine/network_system.h"

namespace arena::game {

// In the scene the menu opens for online play: connects with the stored settings and, once
// the service's master server answers, goes to the lobby.
class ConnectToServer : public Component, public net::NetworkCallbacks {
protected:
    void OnFirstFrame() override;

public:
    void OnConnectedToMaster() override;
};

}  // namespace arena::game
