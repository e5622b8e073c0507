#pragma once

#include "platform/math/vector.h"

namespace arena {
class SceneObject;
class World;
namespace game {
class WeaponManager;
}
}  // namespace arena

namespace arena::scenes {

// Bullet templates; each bullet's tag is its template's name, so an enemy's damage list names
// the gun that hurt it. Both are networked templates in a room.
inline constexpr const char* kPeluruPistol = "PeluruPistol";
inline constexpr const char* kPeluruSenapan = "PeluruSenapan";
// Rounds fly on a physics layer of their own (colliding with everything as the default layer
// does), which the look for a round's landing passes through.
inline constexpr int kLapisanPeluru = 8;
// Pop-ups: the reload notice and the short info line of the heads-up display.
inline constexpr const char* kTeksReload = "TeksReload";
inline constexpr const char* kTeksInfoKecil = "TeksInfoKecil";
// A plain, short-lived spark (L_AutoDestroy) for impacts and attack effects.
inline constexpr const char* kSerpihan = "Serpihan";
// A shot's effects, drawn by every player's game from the round it sees: the flash at the
// muzzle (a part of the round's template) and the mark where the round lands (a template).
inline constexpr const char* kKilatTembakan = "KilatTembakan";
inline constexpr const char* kBekasPeluru = "BekasPeluru";

// The guns in weapon-manager order.
inline constexpr int kJumlahSenjata = 2;

void RegisterWeaponTemplates(World& world);

// Where the weapon models sit on a character, in its local space (a body about 2 units tall
// facing +z).
struct WeaponAnchors {
    Vector3 hand{0.42f, 1.0f, 0.35f};
    Vector3 back{0.0f, 1.3f, -0.32f};
    Vector3 hip{-0.42f, 0.85f, 0.0f};
};

// Puts the two guns (in the hand and on the back), the melee weapon (wielded and carried),
// the WeaponHolder with its "putar1f" clip and a WeaponManager with the guns' data on
// `character`. Call it from the character template's builder; the template also carries the
// network identity and the audio source the manager uses.
game::WeaponManager& AddWeapons(SceneObject& character, const WeaponAnchors& anchors = {});

}  // namespace arena::scenes
