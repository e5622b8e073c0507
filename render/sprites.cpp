#include "render/sprites.h"

#include <algorithm>
#include <cmath>

namespace arena::render {
namespace {

constexpr std::string_view kNames[] = {"circle",    "ring",     "rounded",  "glow",
                                       "knob",      "arrow",    "coin",     "gem",
                                       "crosshair", "joystick", "portrait", "hitmarker"};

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
            } else if (name == "coin") {
                // A disc with a darker inner rim, as a stamped coin.
                alpha = Coverage(r - 1.0f + pixel, pixel);
                shade = std::fabs(r - 0.7f) < 0.07f ? 0.7f : 1.0f;
            } else if (name == "gem") {
                // A diamond, its upper facets lighter.
                alpha = Coverage((std::fabs(x) * 0.8f + std::fabs(y) - 0.95f) / 1.28f, pixel);
                shade = y > 0.25f ? 1.0f : (x < 0.0f ? 0.85f : 0.7f);
            } else if (name == "crosshair") {
                // A thin ring and four ticks around an open middle.
                float ring = std::fabs(r - 0.6f) - 0.06f;
                float ax = std::fabs(x), ay = std::fabs(y);
                float tickH = std::max(ay - 0.06f, std::max(0.3f - ax, ax - 0.95f));
                float tickV = std::max(ax - 0.06f, std::max(0.3f - ay, ay - 0.95f));
                alpha = Coverage(std::min({ring, tickH, tickV}), pixel);
            } else if (name == "hitmarker") {
                // Four short strokes on the diagonals around an open middle: an X that leaves
                // the crosshair inside it free.
                float u = std::fabs(x + y) * 0.70710678f, v = std::fabs(x - y) * 0.70710678f;
                float along = std::max(0.42f - r, r - 0.98f);
                float stroke = std::min(u, v) - 0.075f;
                alpha = Coverage(std::max(stroke, along), pixel);
            } else if (name == "joystick") {
                // The stick's base: a faint disc inside a ring.
                float edge = Coverage(std::fabs(r - 0.9f) - 0.08f, pixel);
                float inside = r < 0.9f ? 0.35f : 0.0f;
                alpha = std::max(edge, inside);
            } else if (name == "portrait") {
                // Head and shoulders, lighter, on a darker rounded square of the tint.
                float head = std::hypot(x, y - 0.25f) - 0.36f;
                float shoulders = std::max(std::hypot(x * 0.75f, y + 1.0f) - 0.78f, -y - 1.0f);
                alpha = Coverage(RoundedBoxDistance(x, y, 1.0f - pixel, 0.2f), pixel);
                shade = std::min(head, shoulders) < 0.0f ? 1.0f : 0.6f;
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
