#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

inline constexpr const char* kTapArenaScene = "TapArena";

// Registers the tap arena and its templates. The scene's objects, for tests and scripts:
//   "Main Camera"   looks down the field from behind the defended spot
//   "GameSystem"    GameSystem; "GameSpawner" GameSpawner with "TitikSpawn0".."TitikSpawn4"
//   "Markas"        the defended spot, tagged "Player", a trigger on layer 2 (rays pass it)
//   "Teks_Score", "Teks_Level", "Ui_Slider" (inside "SliderLatar")  on the canvas "HUD"
//   "UI_Kalah"      the defeat screen, inactive; "Teks_Score", "Teks_BestScore",
//                   "Btn_MainLagi" (plays again), "Btn_Menu" (the main menu), both through
//                   the transition overlay "Transisi"
void RegisterTapArena(World& world);

}  // namespace arena::scenes
