/*
 * Invokes the action list at a given index, after checking its bounds.
 */
#include "game/ui/aksi_animasi.h"

namespace arena::game {

void AksiAnimasi::Fungsi(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= Aksi.size()) return;
    Aksi[static_cast<std::size_t>(id)].Invoke();
}

}  // namespace arena::game
