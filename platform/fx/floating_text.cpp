/*
 * Moves short texts up, fades them and removes their objects at the end, and spawns such texts by
 * template name. The effects system drives Tick, which adds to the age; CurrentColor derives the
 * alpha from that age on demand and stores nothing. The Spawn with a text and SpawnNumber both
 * build on the plain Spawn, which sees to it that the object it returns has a FloatingText, so
 * they can set the text without a null check.
 */
#include "platform/fx/floating_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/core/world.h"

namespace arena {
namespace {
WorldLocal<std::vector<std::string>> g_missingTemplates;
}

// --- FloatingText ------------------------------------------------------------------------

void FloatingText::OnEnable() {
    FxComponent::OnEnable();
    MarkStarted();
}

Color FloatingText::CurrentColor() const {
    Color c = color;
    if (fade) {
        // A lifetime of 0 or less gives alpha 0 instead of a division by it. With color.a 0.8,
        // lifetime 2 and age 0.5, left is 0.75 and the alpha 0.6.
        float left = lifetime > 0.0f ? 1.0f - age_ / lifetime : 0.0f;
        c.a = color.a * std::clamp(left, 0.0f, 1.0f);
    }
    return c;
}

void FloatingText::Tick(float dt, float /*realDt*/) {
    SceneObject& o = Object();
    if (o.IsDestroyPending()) return;
    age_ += dt;
    if (dt > 0.0f) o.SetLocalPosition(o.LocalPosition() + Vector3::Up() * (riseSpeed * dt));
    if (age_ >= lifetime - kFxEndTolerance) {
        // The last frame usually oversteps the end or stops just short of it; pinning the age
        // makes Age() report exactly the lifetime.
        age_ = lifetime;
        GetWorld().Destroy(o);
    }
}

// --- Popups ------------------------------------------------------------------------------

SceneObject& Popups::Spawn(World& world, std::string_view name, Vector3 position) {
    if (world.HasTemplate(name)) {
        SceneObject* o = world.Instantiate(name, position);
        if (!o->GetComponent<FloatingText>()) {
            world.GetLog().Warning("pop-up template '" + std::string(name) +
                                   "' has no FloatingText; one with default values is added");
            o->AddComponent<FloatingText>();
        }
        return *o;
    }
    auto& missing = g_missingTemplates.In(world);
    if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
        missing.emplace_back(name);
        world.GetLog().Warning("no pop-up template named '" + std::string(name) +
                               "'; a plain pop-up stands in");
    }
    SceneObject& o =
        world.BuildObject("Popup", [](SceneObject& s) { s.AddComponent<FloatingText>(); });
    o.SetPosition(position);
    return o;
}

SceneObject& Popups::Spawn(World& world, std::string_view name, Vector3 position,
                           std::string text) {
    SceneObject& o = Spawn(world, name, position);
    o.GetComponent<FloatingText>()->text = std::move(text);
    return o;
}

SceneObject& Popups::SpawnNumber(World& world, std::string_view name, Vector3 position,
                                 double value) {
    return Spawn(world, name, position, FormatNumber(value));
}

std::string Popups::FormatNumber(double value) {
    if (value == 0.0) return "0";  // no "-0"
    char buf[64];
    std::to_chars_result r;
    // Whole numbers below 1e15 fit a long long and are exact in a double, so they print every
    // digit: as a float, 16777217 would turn into 16777216 and 100000 would print as 1e+05.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    else  // the game's numbers are single precision: 0.1 reads "0.1", not 0.100000001
        r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
    return std::string(buf, r.ptr);
}

}  // namespace arena
