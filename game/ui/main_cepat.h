#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/net/engine/network_system.h"
#include "platform/ui/text.h"

namespace arena::game {

class UI_Control;

// Quick play: one button that tries a room and, when no room service answers in time (or it
// refuses), says so and starts single-player play instead.
class MainCepat : public Component, public net::NetworkCallbacks {
public:
    Ref<Text> TeksStatus;
    Ref<UI_Control> Transisi;
    float BatasWaktu = 4.0f;  // seconds to wait for the service
    float LamaPesan = 1.5f;   // seconds the notice shows before single-player play starts
    const char* SceneLobby = "JoinRoom";
    const char* SceneArena = "GameOnline";

    static constexpr const char* kMencari = "Mencari room...";
    static constexpr const char* kTidakAda = "Server tidak menjawab: main sendiri";

    void Btn_MainCepat();

    bool Waiting() const { return menunggu_; }

    void OnConnectedToMaster() override;
    void OnDisconnected(const std::string& reason) override;

private:
    Routine Tunggu();
    void MainSendiri();
    void Tulis(const char* text);

    bool menunggu_ = false;
    RoutineId tunggu_;
};

}  // namespace arena::game
