#pragma once

#include <vector>

#include "platform/math/vector.h"
#include "render/painter.h"
#include "render/window.h"

namespace arena::render {

// The window's input for something drawn over the whole game (an advertisement, a sign-in
// dialogue): while it is up it takes every press, and the game gets none.
class ModalInput {
public:
    struct Taken {
        std::vector<Vector2> presses;  // left button or finger downs, window pixels
        bool escape = false;
    };

    // Call before the events reach the game. While `up`, removes everything but the window's
    // own matters (quit, resize, losing focus) and returns the presses. When it comes up the
    // game's input is let go as at a focus loss, so no finger or key stays held under it; when
    // it goes, focus comes back (unless the window itself lost it meanwhile).
    Taken Filter(bool up, std::vector<WindowEvent>& events);
    bool Covering() const { return covering_; }

private:
    bool covering_ = false;
    bool windowFocused_ = true;
};

// Whether a point of window pixels lies in `r` (edges included).
inline bool Contains(const Rect& r, Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace arena::render
