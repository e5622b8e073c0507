#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/net/engine/network_system.h"

namespace arena {
class Text;
}

namespace arena::game {

// Keeps a player from waiting on the room service for ever: when the connection is lost, or
// the service does not get the player to the next step within `BatasTunggu` seconds, the
// notice panel opens with its text and its way back to the menu. The arena in a room has one
// with no time limit; the connect and lobby scenes have one with a limit.
class PenjagaKoneksi : public Component, public net::NetworkCallbacks {
public:
    Ref<SceneObject> Panel;    // the notice and its button, built hidden
    Ref<Text> TeksPesan;       // the notice's text
    float BatasTunggu = 0.0f;  // seconds of real time; 0 waits as long as the connection lasts
    std::string PesanPutus = "Connection to the room service lost";
    std::string PesanTidakMenjawab = "The room service did not answer";
    const char* SceneMenu = "MainMenu";

    // Opens the notice with `pesan` and leaves the room service (once).
    void Menyerah(const std::string& pesan);
    bool SudahMenyerah() const { return menyerah_; }
    // The notice's button: back to the menu in single-player mode.
    void Btn_KeMenu();

    void OnDisconnected(const std::string& reason) override;

protected:
    void OnFirstFrame() override;

private:
    Routine Tunggu();

    bool menyerah_ = false;
};

}  // namespace arena::game
