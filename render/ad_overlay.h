#pragma once

#include <vector>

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
    // every press: one on the close button, or Escape, closes the advertisement; nothing
    // reaches the game. When one comes up the game's input is let go as at a focus loss, so
    // no finger or key stays held under it; when it goes, focus comes back (unless the
    // window itself lost it meanwhile).
    void Filter(World& world, std::vector<WindowEvent>& events, int width, int height);

    // Draws the advertisement on screen, if any, over everything drawn so far.
    void Draw(Renderer& renderer, const World& world) const;

    bool Covering() const { return covering_; }

private:
    bool covering_ = false;
    bool windowFocused_ = true;
};

}  // namespace arena::render
