#pragma once

namespace arena {
class World;
}

namespace arena::scenes {

// The player's character: one template for every player, created locally in single-player
// play and as a networked object in a room.
inline constexpr const char* kKarakter = "KarakterOnline";
// The melee blow's effect, dropped where the swing lands (also a networked template).
inline constexpr const char* kEfekSerangan = "EfekSerangan";
// The tag the blow's effect carries, for what it hits to recognise.
inline constexpr const char* kTagSerangan = "SeranganPlayer";

// Tags of the surfaces a jump lands on.
inline constexpr const char* kTagLantai = "Lantai";
inline constexpr const char* kTagRintangan = "Rintangan";

void RegisterCharacterTemplates(World& world);

}  // namespace arena::scenes
