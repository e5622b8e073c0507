#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/renderer.h"
#include "render/window.h"

namespace arena::render {

// Drawing with no display: a hidden window of SDL's offscreen video driver, its GL ES
// context and a renderer. Tests, benchmarks and `arena --screenshot` use it.
class Offscreen {
public:
    // Null with the reason when no GL ES 3.0 context can be made on this machine.
    static std::unique_ptr<Offscreen> Open(int width, int height, std::string& error);
    ~Offscreen();

    Window& GetWindow() { return *window_; }
    Renderer& GetRenderer() { return *renderer_; }
    int Width() const { return window_->Width(); }
    int Height() const { return window_->Height(); }

    // The current frame's pixels, rows top-down.
    std::vector<std::uint8_t> Capture() const { return renderer_->ReadPixels(); }
    // Writes the current frame as a PNG.
    bool SavePng(const std::string& path, std::string& error) const;

private:
    Offscreen() = default;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;  // before the window goes: it holds GL objects
};

}  // namespace arena::render
