#pragma once

#include <cstdint>
#include <string>

namespace arena {
class World;
}

namespace arena::scenes {

struct GameWorldOptions {
    // Store: a file (empty: the user's data folder, or ARENA_PROFILE_PATH), or memory only.
    bool inMemoryStore = false;
    std::string storePath;
    bool headlessAudio = true;  // the window opens a device and pulls the mixer itself
    float screenWidth = 1280.0f;
    float screenHeight = 720.0f;
};

// Adds every facility the game's scenes use, in the order their frame phases need: the
// networking layer and input first, then UI routing, physics, navigation, animation, tweens,
// effects, sound, the advertising and game-services clients and the store. Registers every scene
// and template.
void SetUpGameWorld(World& world, const GameWorldOptions& options = {});

}  // namespace arena::scenes
