#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace arena::render {

// A line (or lines) of text drawn in white, ready to be tinted.
struct TextImage {
    std::uint32_t texture = 0;  // GL texture name; 0 when nothing could be drawn
    int width = 0;
    int height = 0;
};

// Where the lines of a text of several lines sit against the widest one.
enum class LineAlign : std::uint8_t { Left, Centre, Right };

// Text drawn by SDL2_ttf into textures, one per distinct (text, size, wrap width, line
// alignment), kept
// while it is used and dropped some frames after it was last drawn. Text that changes every
// frame (a timer) costs one small upload per change.
class TextCache {
public:
    // The font this game ships with (DejaVu Sans); ARENA_FONT overrides it.
    static std::string DefaultFontPath();

    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False (with the reason) when the font cannot be opened; text is then skipped.
    bool Open(const std::string& fontPath, std::string& error);
    bool IsOpen() const;

    // Size in pixels of the text as drawn; false when there is no font. Needs no GL.
    bool Measure(std::string_view text, int pixelSize, int& width, int& height);
    // Line height at that size.
    int LineHeight(int pixelSize);

    // The texture of `text`; `wrapWidth` > 0 breaks lines at that width, and '\n' always does.
    // A broken text's image is as wide as the wrap width, its lines set in it by `lines`.
    // Needs the GL context. Empty or oversized text gives an empty image.
    TextImage Get(std::string_view text, int pixelSize, int wrapWidth = 0,
                  LineAlign lines = LineAlign::Left);

    // Once a frame: frees textures not drawn for a while.
    void EndFrame();
    int CachedCount() const;
    int UploadsSinceStart() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arena::render
