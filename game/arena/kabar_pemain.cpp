/*
 * Queues each arriving player with the time of entry, and announces the player from the frame step
 * once a nickname is known or the wait has run out. A departure is announced at once. Names told
 * on entry are kept by actor number, so a player who leaves without a nickname can still be named.
 */
#include "game/arena/kabar_pemain.h"

#include "game/arena/game_system_online.h"
#include "platform/core/world.h"

namespace arena::game {

void KabarPemain::OnPlayerEnteredRoom(const net::PlayerInfo& player) {
    menunggu_.push_back({player.actor, GetWorld().GetTime().realtime});
}

void KabarPemain::OnFrame() {
    if (menunggu_.empty()) return;
    auto* net = GetWorld().GetSystem<net::NetworkSystem>();
    const double now = GetWorld().GetTime().realtime;
    for (std::size_t i = 0; i < menunggu_.size();) {
        const Menunggu m = menunggu_[i];
        std::string nama = net ? net->NicknameOf(m.actor) : std::string();
        if (nama.empty() && now - m.sejak < TungguNama) {
            ++i;
            continue;
        }
        // Erasing moves the next entry into slot i, so the index advances only for an entry that
        // keeps waiting.
        menunggu_.erase(menunggu_.begin() + static_cast<std::ptrdiff_t>(i));
        nama = NamaDari(m.actor, nama);
        nama_[m.actor] = nama;
        Kabar(nama, TeksMasuk);
    }
}

void KabarPemain::OnPlayerLeftRoom(const net::PlayerInfo& player) {
    // A player who leaves while still waiting gets no entry notice afterwards, only the leaving
    // one.
    std::erase_if(menunggu_, [&](const Menunggu& m) { return m.actor == player.actor; });
    std::string nama = player.nickname;
    if (nama.empty())
        if (auto it = nama_.find(player.actor); it != nama_.end()) nama = it->second;
    nama_.erase(player.actor);
    Kabar(NamaDari(player.actor, nama), TeksKeluar);
}

std::string KabarPemain::NamaDari(net::ActorNumber actor, const std::string& nickname) const {
    // A player without a name is still somebody coming or going.
    return nickname.empty() ? "Pemain " + std::to_string(actor) : nickname;
}

void KabarPemain::Kabar(const std::string& nama, const std::string& teks) {
    if (GameSystemOnline* gso = GameSystemOnline::instance.In(GetWorld()).Get())
        gso->SpawnTulisanInfo(nama + teks);
}

}  // namespace arena::game
