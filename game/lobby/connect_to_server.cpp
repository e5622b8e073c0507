/*
 * Starts the connection on the first frame and leaves the scene change to the callback; a start
 * that fails at once goes to the guard's notice.
 */
#include "game/lobby/connect_to_server.h"

#include "game/lobby/penjaga_koneksi.h"
#include "platform/core/world.h"

namespace arena::game {

void ConnectToServer::OnFirstFrame() {
    auto* net = GetWorld().GetSystem<net::NetworkSystem>();
    if (!net || net->ConnectUsingSettings()) return;
    if (auto* guard = GetWorld().FindObjectOfType<PenjagaKoneksi>())
        guard->Menyerah("The room service cannot be reached (no application key?)");
}

void ConnectToServer::OnConnectedToMaster() {
    GetWorld().LoadScene("JoinRoom");
}

}  // namespace arena::game
