#pragma once

#include <memory>

#include "render/frame_builder.h"

namespace arena {
class Camera;
class World;
}  // namespace arena

namespace arena::render {

class Renderer;

struct GameViewStats {
    bool overview = false;  // no main camera: the debug overview was used
    int worldLabels = 0;    // 3D texts and pop-ups drawn
    int screenPopups = 0;   // pop-ups drawn on the display (placed under a screen canvas)
    int widgets = 0;        // interface objects visited
};

// One frame of the game as the player sees it, in this order: the main camera's view of the
// meshes (the debug overview when the scene has no camera), 3D texts and floating pop-ups,
// world-space canvases, the hit flash, screen canvases scaled to the window, then the open
// dropdown's list. The window's size must be the input system's screen size, so what is drawn
// is where the interface takes its presses. Camera shake needs nothing here: it moves the
// camera's object.
class GameView {
public:
    GameView();
    ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    // Between Renderer::BeginFrame and EndFrame.
    void Draw(Renderer& renderer, World& world);

    // The view of the last camera in drawing order (the main camera when it is the only
    // one), or the overview; `overview` says which.
    static CameraView ChooseCamera(World& world, bool& overview);
    static CameraView ViewOf(const Camera& camera);

    const GameViewStats& Stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::render
