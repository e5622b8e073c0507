/*
 * Writes a gun's two counts as decimal text, skipping either one whose label is gone.
 */
#include "game/weapons/tombol_senjata_info.h"

#include <string>

namespace arena::game {

void TombolSenjataInfo::SetTeks(int peluru, int jumlahpeluru) {
    if (Text* t = TeksPeluru.Get()) t->text = std::to_string(peluru);
    if (Text* t = TeksMax.Get()) t->text = std::to_string(jumlahpeluru);
}

}  // namespace arena::game
