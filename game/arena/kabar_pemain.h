#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/net/engine/network_system.h"

namespace arena::game {

// Tells the players of a room who comes and who goes: a notice on the arena's display when a
// player enters the room or leaves it. A newcomer's name may arrive a moment after the player
// does, so the notice waits for it a little (`TungguNama` seconds) before it goes without.
class KabarPemain : public Component, public net::NetworkCallbacks {
public:
    std::string TeksMasuk = " bergabung";  // after the player's name
    std::string TeksKeluar = " keluar";
    float TungguNama = 2.0f;

    void OnPlayerEnteredRoom(const net::PlayerInfo& player) override;
    void OnPlayerLeftRoom(const net::PlayerInfo& player) override;

protected:
    void OnFrame() override;

private:
    struct Menunggu {
        net::ActorNumber actor = 0;
        double sejak = 0.0;
    };
    std::string NamaDari(net::ActorNumber actor, const std::string& nickname) const;
    void Kabar(const std::string& nama, const std::string& teks);

    std::vector<Menunggu> menunggu_;
    std::map<net::ActorNumber, std::string> nama_;  // the names told, for the leaving notice
};

}  // namespace arena::game
