#pragma once

#include "render/window.h"

namespace arena {
class World;
}

namespace arena::render {

class AudioDevice;

// What the app does when a phone sends it to the background and brings it back. Going away,
// the profile is made whole on disk (a phone may end a background app without a word) and the
// sound stops. While away the game's frames stop, but the loop calls ServiceWhileAway so a room
// keeps the player (a full-screen advertisement sends the app away too). Coming back, the
// game resumes where it was: the loop restarts its frame clock, so game time does not jump.
class AppLifecycle {
public:
    AppLifecycle(World& world, AudioDevice* device) : world_(world), device_(device) {}

    // Takes the window's events; acts on Background and Foreground only.
    void Handle(const WindowEvent& e);
    bool Away() const { return away_; }
    // True once after each return to the foreground: the loop restarts its frame clock.
    bool TakeReturned();
    void ServiceWhileAway();

private:
    World& world_;
    AudioDevice* device_;
    bool away_ = false;
    bool returned_ = false;
};

}  // namespace arena::render
