#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace arena::game {

class FungsiTombol;

// A keyboard and mouse's way into the arena, beside the touch controls (which stay as they
// are): Space jumps, 1 takes the melee weapon and 2, 3 the guns, R reloads the gun in hand,
// the left button fires while a gun is up (unless it presses a button of the display), and
// the right button held turns the camera with the mouse. It acts through the same calls as
// the on-screen buttons.
class KontrolDesktop : public Component {
public:
    Ref<FungsiTombol> Tombol;
    // Degrees of camera turn per pixel of mouse movement, across and up.
    float PutarX = 0.25f;
    float PutarY = 0.015f;

protected:
    void OnFrame() override;

private:
    bool firing_ = false;  // a left press that began a shot, until its release
};

}  // namespace arena::game
