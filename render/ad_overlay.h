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

// The local advertising client's advertisement in the window: a full-screen overlay of its
// own over the game, with its countdown and a close button. The game and its room connection
// run on under it; only its input stops.
class AdOverlay {
public:
    // Where the close button is on a surface of that size (pixels, top-left origin).
    static Rect CloseButton(int width, int height);

    // Call before the window's events reach the game. While an advertisement is up it takes
    // every press (see ModalInput): one on the close button, or Escape, closes it.
    void Filter(World& world, std::vector<WindowEvent>& events, int width, int height);

    // Draws the advertisement on screen, if any, over everything drawn so far.
    void Draw(Renderer& renderer, const World& world) const;

    bool Covering() const { return modal_.Covering(); }

private:
    ModalInput modal_;
};

}  // namespace arena::render
