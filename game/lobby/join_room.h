#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/engine/network_system.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"

namespace arena::game {

// The lobby: joins a random room, or creates one under a random 15-character name, then
// stores the chosen skin, takes the stored name as nickname and enters the arena.
class JoinRoom : public Component, public net::NetworkCallbacks {
public:
    Ref<InputField> createInput;
    Ref<InputField> joinInput;
    Ref<InputField> namaInput;
    Ref<InputField> SkinInput;
    Ref<Dropdown> DropDownSkin;

    void Btn_CreateRoom();
    void Btn_Join();

    void OnJoinedRoom() override;
    void OnJoinRoomFailed(int code, const std::string& message) override;

    const std::string& RoomName() const { return randomtulisan; }

protected:
    void OnFirstFrame() override;

private:
    net::NetworkSystem* Net() const;
    std::string character = "abcdefghijklmnopqrstuvwxyz1234567890";
    std::string randomtulisan;
};

}  // namespace arena::game
