#pragma once

#include <cstdint>

namespace arena {
class Button;
class Canvas;
class SceneObject;
class TouchDragField;
class VirtualJoystick;
class World;
namespace game {
class GameSystemOnline;
class TombolGantiSenjata;
}  // namespace game
}  // namespace arena

namespace arena::scenes {

// The heads-up display's own scene id in a room: the score message travels on it.
inline constexpr std::uint32_t kSceneIdGameSystemOnline = 100;

// Names of the display's objects, for the character's button functions and the tests:
//   "GameSystemOnline"  GameSystemOnline, TombolGantiSenjata and the network identity
//   "HUD"               the screen canvas (1280x720 reference); action buttons go under it
//   "TouchField", "TouchField2"        the camera drag areas (right half, upper left)
//   "JoystickKiri"      the movement stick, bottom left
//   "Btn_Melee", "Btn_Senjata0", "Btn_Senjata1"  the weapon bar, bottom centre; their
//                       presses are left unbound for the button functions to take
//   "Ui_Info_Peluru"    the no-ammunition notice, inactive
// and the reward screen, the pause and the transition overlay of reward_screen.h.
// The action buttons (jump, fire, stance) are not built here; bottom right is kept free for
// them (x 960..1280, y 0..360 in reference units).
struct ArenaHud {
    game::GameSystemOnline* gso = nullptr;
    game::TombolGantiSenjata* senjata = nullptr;
    SceneObject* canvas = nullptr;
    VirtualJoystick* joystick = nullptr;
    TouchDragField* touchField = nullptr;
    TouchDragField* touchField2 = nullptr;
    Button* btnMelee = nullptr;
    Button* btnSenjata[2] = {nullptr, nullptr};
};

// Builds the arena's heads-up display in the current scene. The pop-up templates it names
// come from RegisterWeaponTemplates.
ArenaHud BuildArenaHud(World& world);

}  // namespace arena::scenes
