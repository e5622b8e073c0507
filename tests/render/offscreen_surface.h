#pragma once

#include <string>

#include "render/offscreen.h"

namespace arena::render::test {

// One offscreen surface for the whole test program, opened on first use and kept to the end.
// Opening and closing a context per test would load and unload Mesa's driver each time, and
// its compiler keeps a few blocks past unloading that the leak checker then reports from code it
// cannot name. Null (with the reason) when this machine has no GL ES 3.0 context; every test
// of a program must ask for the same size.
inline Offscreen* SharedOffscreen(int width, int height, std::string& error) {
    static std::string failure;
    static Offscreen* surface = [&]() -> Offscreen* {
        auto s = Offscreen::Open(width, height, failure);
        return s.release();  // kept to the end on purpose
    }();
    error = failure;
    if (surface && (surface->Width() != width || surface->Height() != height)) {
        error = "the shared surface has another size";
        return nullptr;
    }
    return surface;
}

}  // namespace arena::render::test
