#pragma once

namespace arena {
class World;
namespace game {
class UI_Control;
}
}  // namespace arena

namespace arena::scenes {

// Seconds the covering state "end" takes before it loads the next scene.
inline constexpr float kLamaTransisi = 0.45f;
// Drawn above every other canvas of a scene, and taking every touch while it covers.
inline constexpr int kUrutanTransisi = 100;

// The scene's transition overlay "Transisi": a canvas of its own with UI_Control and an
// animator whose state "end" pulls a curtain over the screen and, at its end, calls
// WhereToMove. `aktif` leaves it active (the reward screen restarts through it); otherwise it
// waits inactive until a button moves on. It runs on real time, so a paused game still leaves.
game::UI_Control& BuildTransisi(World& world, bool aktif);

}  // namespace arena::scenes
