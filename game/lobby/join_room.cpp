/*
 * Takes the player from the lobby into a room and on to the arena. The first frame draws a room
 * name and then creates or joins; the network callbacks do the rest, with OnJoinedRoom loading the
 * level and OnJoinRoomFailed creating a room instead.
 */
#include "game/lobby/join_room.h"

#include "game/arena/stored_profile.h"
#include "platform/core/world.h"
#include "platform/store/store_system.h"

namespace arena::game {

namespace {
constexpr int kRoomNameLength = 15;
constexpr int kMaxPlayers = 5;
}  // namespace

net::NetworkSystem* JoinRoom::Net() const {
    return GetWorld().GetSystem<net::NetworkSystem>();
}

void JoinRoom::OnFirstFrame() {
    // Not the world's seeded source: every game started with the same seed would draw the
    // same name, and all but the first would fail to create their room.
    Random random = Random::Unshared();
    // Drawn before any request goes out, since a failed join falls back on this same name.
    for (int i = 0; i < kRoomNameLength; ++i)
        randomtulisan += character[static_cast<std::size_t>(
            random.Range(0, static_cast<int>(character.size())))];
    net::NetworkSystem* net = Net();
    if (!net) return;
    // With no room counted there is nothing to join, so one is created directly.
    if (net->CountOfRooms() <= 0)
        Btn_CreateRoom();
    else
        net->JoinRandomRoom();
}

void JoinRoom::Btn_CreateRoom() {
    if (auto* net = Net()) net->CreateRoom(randomtulisan, kMaxPlayers, true);
}

void JoinRoom::Btn_Join() {
    if (auto* net = Net()) net->JoinRandomRoom();
    GetWorld().GetLog().Info(" Trying Join Room");
}

void JoinRoom::OnJoinedRoom() {
    World& w = GetWorld();
    w.GetLog().Info("Join Room");
    store::KeyValueStore* store = store::StoreSystem::Of(w);
    if (store) {
        if (Dropdown* d = DropDownSkin.Get()) profile::SetSavedSkin(*store, d->Value());
    }
    net::NetworkSystem* net = Net();
    if (!net) return;
    // The nickname is set before the level loads; without a store it is empty.
    net->SetNickName(store ? profile::SavedNama(*store) : std::string());
    net->LoadLevel("GameOnline");
}

void JoinRoom::OnJoinRoomFailed(int, const std::string&) {
    Btn_CreateRoom();
    GetWorld().GetLog().Info("Join Room Failed");
}

}  // namespace arena::game
