#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

inline constexpr const char* kMainMenuScene = "MainMenu";
// Coins a watched advertisement pays from the menu.
inline constexpr int kKoinGratis = 50;

// The main menu, where a run starts. Objects, for the tests and the input scripts:
//   "SystemMainMenu"     the menu's controller
//   "TeksDuit", "TeksGem", "TeksNamaPlayer"   the balances and the name
//   "Btn_Login"          sign-in; "InfoLoginGagal" the notice of a failed one
//   "Btn_MainSendiri", "Btn_MainOnline", "Btn_MainCepat", "Btn_TapArena"   play
//   "Btn_KoinGratis", "Btn_Pengaturan", "Btn_Rate", "Btn_Keluar", "Btn_GantiNama"
//   "DropDownSkin"       the skin choice
//   "TeksStatus"         quick play's notice
//   "Gui_Nama"           the name panel: "InputNama", "Btn_SimpanNama" (first naming),
//                        "Btn_GantiNamaIklan" (rename), "Btn_TutupNama"
//   "Gui_Pengaturan"     the settings panel
//   "Transisi"           the transition overlay
void RegisterMainMenu(World& world);

}  // namespace arena::scenes
