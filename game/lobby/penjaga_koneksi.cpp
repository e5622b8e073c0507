#include "game/lobby/penjaga_koneksi.h"

#include "game/common/room_path.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"

namespace arena::game {

void PenjagaKoneksi::OnFirstFrame() {
    if (BatasTunggu > 0.0f) StartRoutine(Tunggu());
}

Routine PenjagaKoneksi::Tunggu() {
    // Real time: a paused game still gives up.
    co_await RealSeconds(BatasTunggu);
    Menyerah(PesanTidakMenjawab);
}

void PenjagaKoneksi::OnDisconnected(const std::string& reason) {
    if (RoomPath::Offline.In(GetWorld())) return;
    Menyerah(reason.empty() ? PesanPutus : PesanPutus + ": " + reason);
}

void PenjagaKoneksi::Menyerah(const std::string& pesan) {
    if (menyerah_) return;
    menyerah_ = true;
    StopAllRoutines();
    GetWorld().GetLog().Warning("net: " + pesan);
    // A late answer must not pull the player on into a room behind the notice.
    if (auto* net = GetWorld().GetSystem<net::NetworkSystem>()) net->Disconnect();
    if (Text* t = TeksPesan.Get()) t->text = pesan;
    if (SceneObject* panel = Panel.Get()) panel->SetActive(true);
}

void PenjagaKoneksi::Btn_KeMenu() {
    World& world = GetWorld();
    if (auto* net = world.GetSystem<net::NetworkSystem>()) net->SetOfflineMode(true);
    RoomPath::Offline.In(world) = true;
    world.SetTimeScale(1.0f);
    world.LoadScene(SceneMenu);
}

}  // namespace arena::game
