/*
 * Turns one press into a connection attempt that ends in the lobby or in single-player play.
 * menunggu_ is true from the press until the first outcome: connected, disconnected, time-out or
 * an attempt that could not start. That outcome clears it, so callbacks arriving later find it
 * false and return.
 */
#include "game/ui/main_cepat.h"

#include "game/ui/kumpulan_suara.h"
#include "game/ui/ui_control.h"
#include "platform/core/world.h"

namespace arena::game {

void MainCepat::Tulis(const char* text) {
    if (Text* t = TeksStatus.Get()) {
        t->text = text;
        t->Object().SetActive(true);
    }
}

void MainCepat::Btn_MainCepat() {
    if (menunggu_) return;
    KumpulanSuara::Panggil(suara::kKlik);
    auto* net = GetWorld().GetSystem<net::NetworkSystem>();
    menunggu_ = true;
    Tulis(kMencari);
    if (net) net->SetOfflineMode(false);
    if (!net || !net->ConnectUsingSettings()) {
        MainSendiri();
        return;
    }
    tunggu_ = StartRoutine(Tunggu());
}

Routine MainCepat::Tunggu() {
    co_await Seconds(BatasWaktu);
    // Clears its own id first, so the StopRoutine in MainSendiri does not target the routine that
    // is running it.
    tunggu_ = {};
    if (menunggu_) MainSendiri();
}

void MainCepat::OnConnectedToMaster() {
    if (!menunggu_) return;
    menunggu_ = false;
    StopRoutine(tunggu_);
    if (UI_Control* t = Transisi.Get()) {
        t->SetOnlineSystem(true);
        t->Btn_Pindah(SceneLobby);
    }
}

void MainCepat::OnDisconnected(const std::string&) {
    // A refused key or a closed port answers at once: no need to sit out the time-out.
    if (menunggu_) MainSendiri();
}

void MainCepat::MainSendiri() {
    // Lowered before Disconnect, so an OnDisconnected that follows cannot start single-player play
    // a second time.
    menunggu_ = false;
    StopRoutine(tunggu_);
    Tulis(kTidakAda);
    if (auto* net = GetWorld().GetSystem<net::NetworkSystem>()) net->Disconnect();
    UI_Control* t = Transisi.Get();
    if (!t) return;
    t->SetOnlineSystem(false);
    Ref<UI_Control> transisi(t);
    // Handed over as parameters, not captures: a coroutine copies its parameters into its frame,
    // while captures would die with the temporary lambda.
    const std::string arena = SceneArena;
    // The notice stays long enough to be read before the arena covers it.
    StartRoutine([](Ref<UI_Control> tr, std::string scene, float wait) -> Routine {
        co_await Seconds(wait);
        if (UI_Control* c = tr.Get()) c->Btn_Pindah(scene);
    }(transisi, arena, LamaPesan));
}

}  // namespace arena::game
