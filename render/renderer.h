#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "render/frame_builder.h"
#include "render/painter.h"
#include "render/text.h"

namespace arena {
class World;
}

namespace arena::render {

struct LightSettings {
    Vector3 direction{-0.35f, -1.0f, 0.45f};  // the way the light travels
    Color color{1.0f, 0.96f, 0.88f};
    Color ambient{0.36f, 0.4f, 0.48f};
    Color fill{0.3f, 0.3f, 0.32f};  // from the side away from the light
    Color clear{0.46f, 0.63f, 0.82f};
};

struct RenderStats {
    int drawCalls = 0;      // every draw call of the frame
    int meshDrawCalls = 0;  // of which meshes: one per primitive kind and pass
    int paintDrawCalls = 0;
    int instances = 0;
    int culled = 0;
    std::int64_t triangles = 0;
    double buildMicros = 0.0;   // CPU: finding and packing the meshes
    double submitMicros = 0.0;  // CPU: uploading and issuing the mesh draws
};

// Draws worlds with OpenGL ES 3.0. Needs the GL context current; destroy it before the
// context. One frame is BeginFrame, DrawWorld (3D), painting through Paint(), EndFrame.
class Renderer {
public:
    static std::unique_ptr<Renderer> Create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void BeginFrame(int width, int height);
    // Every active mesh renderer of the world, from `camera`.
    void DrawWorld(const World& world, const CameraView& camera);
    // The GL half alone, for a frame built elsewhere.
    void DrawBuilt(const FrameBuilder& frame);
    // 2D over the scene; starts in screen mode at the frame's size.
    Painter& Paint();
    void EndFrame();
    // Waits until the GPU has drawn everything issued.
    void Finish();

    // The window's pixels of the current frame, bars included, rows top-down.
    std::vector<std::uint8_t> ReadPixels() const;

    // Draws the frame at this fraction of the window's size and stretches it onto the window
    // (battery mode): fewer pixels to shade. 1 draws at full size; kept within [0.25, 1].
    void SetRenderScale(float scale);
    float RenderScale() const;

    // Where in the window the next frames go: the rectangle (x, y from the window's bottom
    // left, in pixels) of BeginFrame's size, inside a window of `windowWidth` x `windowHeight`
    // whose rest is cleared black (bars around a picture of another aspect). Until called,
    // or with x = y = 0 and the window's size equal to the frame's, frames fill the window.
    void SetFrameArea(int x, int y, int windowWidth, int windowHeight);

    // The size of the current frame (whatever the render scale).
    int Width() const;
    int Height() const;
    // The size of what ReadPixels returns: the whole window, bars included.
    int PictureWidth() const;
    int PictureHeight() const;
    LightSettings& Light();
    TextCache& Text();
    // The frame that was last drawn by DrawWorld (its matrices place labels in 3D).
    const FrameBuilder& LastFrame() const;
    const RenderStats& Stats() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::render
