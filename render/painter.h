#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "render/frame_builder.h"

namespace arena::render {

class TextCache;

struct Rect {
    float x = 0.0f;  // left
    float y = 0.0f;  // top
    float width = 0.0f;
    float height = 0.0f;
};

enum class Align : std::uint8_t { Start, Center, End };

struct PaintStats {
    int drawCalls = 0;
    int quads = 0;
};

// Flat drawing in batches: rectangles, procedural sprites, text. Coordinates are pixels of
// a surface with the origin at the top left and y down: the window in screen mode, or a
// canvas placed in the world by a matrix (depth tested against the scene). Quads that share
// a texture go out in one draw call; the batch is flushed when the texture or the surface
// changes, and at the end of the frame.
class Painter {
public:
    Painter(TextCache& text, std::string& error);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    bool Ok() const;

    // Screen pixels of a surface of that size, drawn over everything.
    void BeginScreen(int width, int height);
    // Canvas pixels through `canvasToClip` (world matrix of the canvas, with its y flipped,
    // then view and projection); tested against the scene's depth, writing none.
    void BeginWorld(const Matrix4& canvasToClip);

    void FillRect(Rect r, Color color);
    // A procedural sprite (see sprites.h) or, for another name, a filled rectangle.
    void DrawSprite(Rect r, std::string_view sprite, Color color);
    // Text laid out in `box`, aligned on both axes. Returns the drawn text's size. `scale`
    // is surface units per pixel of the drawn text (canvases in the world are not in pixels).
    Vector2 DrawText(std::string_view text, Rect box, int pixelSize, Color color,
                     Align horizontal = Align::Start, Align vertical = Align::Start,
                     bool wrap = false, float scale = 1.0f);
    // Text with its top-left corner at `at`.
    Vector2 DrawText(std::string_view text, Vector2 at, int pixelSize, Color color);

    void Flush();
    // Counts since the last reset (the renderer resets them each frame).
    const PaintStats& Stats() const;
    void ResetStats();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::render
