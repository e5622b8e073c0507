/*
 * Opens a hidden window, builds a renderer on its GL context and saves the renderer's picture as a
 * PNG. The window has to exist first and go last, since the renderer's GL objects live in its
 * context.
 */
#include "render/offscreen.h"

#include "render/image_file.h"

namespace arena::render {

std::unique_ptr<Offscreen> Offscreen::Open(int width, int height, std::string& error) {
    WindowConfig config;
    config.title = "arena offscreen";
    config.width = width;
    config.height = height;
    config.offscreen = true;
    config.resizable = false;
    config.vsync = false;
    std::unique_ptr<Offscreen> o(new Offscreen);
    o->window_ = Window::Open(config, error);
    if (!o->window_) return nullptr;
    o->renderer_ = Renderer::Create(error);
    if (!o->renderer_) return nullptr;
    return o;
}

Offscreen::~Offscreen() {
    renderer_.reset();
}

bool Offscreen::SavePng(const std::string& path, std::string& error) const {
    // Takes the size from the renderer, not the window, because it must match the pixels read or
    // WritePng refuses them.
    return WritePng(path, renderer_->PictureWidth(), renderer_->PictureHeight(),
                    renderer_->ReadPixels(), error);
}

}  // namespace arena::render
