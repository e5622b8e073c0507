#pragma once

#include <vector>

#include "render/modal_input.h"
#include "render/painter.h"
#include "render/window.h"

namespace arena {
class World;
}

namespace arena::render {

class Renderer;

// The local game-services client's sign-in dialogue in the window: the account and two
// buttons, over the whole game. Signing in succeeds with the local account; cancelling (the
// button or Escape) is a cancelled sign-in.
class SignInDialog {
public:
    // The two buttons on a surface of that size (pixels, top-left origin).
    static Rect SignInButton(int width, int height);
    static Rect CancelButton(int width, int height);

    // Call before the window's events reach the game (see ModalInput).
    void Filter(World& world, std::vector<WindowEvent>& events, int width, int height);
    void Draw(Renderer& renderer, const World& world) const;
    bool Covering() const { return modal_.Covering(); }

private:
    ModalInput modal_;
};

}  // namespace arena::render
