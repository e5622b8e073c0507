#include "render/sprites.h"

#include <algorithm>
#include <cmath>

namespace arena::render {
namespace {

constexpr std::string_view kNames[] = {"circle", "ring", "rounded", "glow", "knob", "arrow"};

// Coverage of a signed distance (negative inside), anti-aliased over about one pixel.
float Coverage(float distance, float pixel) {
    return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f);
}

float RoundedBoxDistance(float x, float y, float half, float radius) {
    float qx = std::fabs(x) - (half - radius), qy = std::fabs(y) - (half - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

}  // namespace

bool IsProceduralSprite(std::string_view name) {
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

SpriteImage MakeSprite(std::string_view name, int side) {
    SpriteImage image;
    if (!IsProceduralSprite(name)) return image;
    side = std::clamp(side, 8, 512);
    image.width = image.height = side;
    image.rgba.assign(static_cast<std::size_t>(side) * side * 4, 255);
    float pixel = 2.0f / static_cast<float>(side);
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            // Centre of the pixel in [-1, 1], y up.
            float x = (static_cast<float>(px) + 0.5f) * pixel - 1.0f;
            float y = 1.0f - (static_cast<float>(py) + 0.5f) * pixel;
            float r = std::hypot(x, y);
            float alpha = 1.0f, shade = 1.0f;
            if (name == "circle") {
                alpha = Coverage(r - 1.0f + pixel, pixel);
            } else if (name == "ring") {
                alpha = Coverage(std::fabs(r - 0.85f) - 0.12f, pixel);
            } else if (name == "rounded") {
                alpha = Coverage(RoundedBoxDistance(x, y, 1.0f - pixel, 0.35f), pixel);
            } else if (name == "glow") {
                float t = std::clamp(1.0f - r, 0.0f, 1.0f);
                alpha = t * t;
            } else if (name == "knob") {
                alpha = Coverage(r - 1.0f + pixel, pixel);
                shade = r > 0.8f ? 1.0f : 0.75f + 0.25f * std::clamp(y * 0.5f + 0.5f, 0.0f, 1.0f);
            } else if (name == "arrow") {
                // Inside when below both slanted edges and above the base.
                float d = std::max({-y - 0.7f, (std::fabs(x) * 2.0f + y - 0.9f) / 2.2361f});
                alpha = Coverage(d, pixel);
            }
            std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(py) * side + px) * 4];
            auto level = static_cast<std::uint8_t>(std::lround(255.0f * shade));
            p[0] = p[1] = p[2] = level;
            p[3] = static_cast<std::uint8_t>(std::lround(255.0f * alpha));
        }
    }
    return image;
}

}  // namespace arena::render
