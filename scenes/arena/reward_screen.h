#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

struct ArenaHud;

// Canvases above the heads-up display, each taking every touch while it is up:
inline constexpr int kUrutanSelesai = 10;  // the reward screen
inline constexpr int kUrutanJeda = 20;     // the pause
inline constexpr int kUrutanKoneksi = 30;  // the lost connection's notice, over everything

// The arena's end of a game and its pause, on canvases of their own above the display, so no
// button of the display draws over them or takes a touch under them:
//   "Ui_Selesai"   the reward screen (CanvasSelesai), inactive until the character dies:
//                  "Teks_Score", "Teks_Highscore", "Teks_Koin_Bonus", "Teks_Koin_Double";
//                  "Btn_Claim" pays and goes to the menu, "Btn_Double" doubles after an
//                  advertisement, "Btn_Restart" brings the character back without paying
//   "Btn_Jeda"     the display's pause button; "Ui_Jeda" the pause panel with "Btn_Lanjut"
//                  and "Btn_KeMenu"
//   "Transisi"     the arena's transition overlay, active (the reward screen restarts
//                  through it)
//   "TombolKembali" the back key: closes the pause, pauses otherwise
void BuildRewardScreenAndPause(World& world, const ArenaHud& hud);

}  // namespace arena::scenes
