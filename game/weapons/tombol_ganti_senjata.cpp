/*
 * Recolours the weapon bar's backgrounds and forwards ammunition counts, ignoring indices outside
 * the lists it is given.
 */
#include "game/weapons/tombol_ganti_senjata.h"

#include <cstddef>

namespace arena::game {

void TombolGantiSenjata::OnFirstFrame() {
    GantiWarna(0);
}

void TombolGantiSenjata::GantiWarna(int ID) {
    if (Warna.size() < 2) return;
    for (const Ref<Image>& gambar : GambarBelakang)
        if (Image* image = gambar.Get()) image->color = Warna[0];
    // The reset above has already run, so an index outside the list, such as -1, leaves no button
    // in the selected colour.
    if (ID < 0 || static_cast<std::size_t>(ID) >= GambarBelakang.size()) return;
    if (Image* image = GambarBelakang[static_cast<std::size_t>(ID)].Get()) image->color = Warna[1];
}

void TombolGantiSenjata::SetInfoPeluru(int id, int Peluru, int maxpeluru) {
    if (id < 0 || static_cast<std::size_t>(id) >= InfoSenjata.size()) return;
    if (TombolSenjataInfo* info = InfoSenjata[static_cast<std::size_t>(id)].Get())
        info->SetTeks(Peluru, maxpeluru);
}

}  // namespace arena::game
