#include "game/lobby/connect_to_server.h"

#include "platform/core/world.h"

namespace arena::game {

void ConnectToServer::OnFirstFrame() {
    if (auto* net = GetWorld().GetSystem<net::NetworkSystem>()) net->ConnectUsingSettings();
}

void ConnectToServer::OnConnectedToMaster() {
    GetWorld().LoadScene("JoinRoom");
}

}  // namespace arena::game
