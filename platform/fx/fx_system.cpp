/*
 * Keeps the list of enabled effects and moves them on in the late phase, and holds the state of
 * the one full-screen flash. An FxComponent looks up the system and registers when enabled, and
 * unregisters through the same stored pointer when disabled. HitFlash is a static front that finds
 * the world's system for each call.
 */
#include "platform/fx/fx_system.h"

#include "platform/core/world.h"

namespace arena {
namespace {
WorldLocal<bool> g_missingReported{false};
}

namespace detail {
FxSystem* FindFxSystem(World& world, const char* who) {
    FxSystem* s = world.GetSystem<FxSystem>();
    if (!s) {
        bool& reported = g_missingReported.In(world);
        if (!reported) {
            reported = true;
            world.GetLog().Error(std::string(who) + ": the world has no FxSystem; no effects");
        }
    }
    return s;
}
}  // namespace detail

// --- FxComponent -------------------------------------------------------------------------

void FxComponent::OnEnable() {
    system_ = detail::FindFxSystem(GetWorld(), KindName());
    // Without a system the effect stays enabled but is never ticked; the lookup is made again only
    // at the next enable.
    if (system_) system_->Register(*this);
}

void FxComponent::MarkStarted() {
    startFrame_ = GetWorld().GetTime().frameCount;
}

void FxComponent::OnDisable() {
    if (system_) system_->Unregister(*this);
}

// --- FxSystem ----------------------------------------------------------------------------

void FxSystem::Register(FxComponent& c) {
    list_.Add(c);
}

void FxSystem::Unregister(FxComponent& c) {
    list_.Remove(c);
}

void FxSystem::OnLateFrame(World& world, float dt) {
    const float realDt = world.GetTime().unscaledDeltaTime;
    const std::int64_t frame = world.GetTime().frameCount;
    list_.Walk([&](FxComponent& c) {
        // Compared with the frame MarkStarted recorded, so an effect started earlier in this frame
        // does not lose a frame's time before it is first shown.
        if (c.startFrame_ == frame)
            c.Tick(0.0f, 0.0f);
        else
            c.Tick(dt, realDt);
    });

    // The flash has the same first-frame rule: one set off in frame 10 first loses time in frame
    // 11.
    if (flashLeft_ > 0.0f && flashFrame_ != world.GetTime().frameCount) {
        flashLeft_ -= realDt;
        if (flashLeft_ <= kFxEndTolerance) flashLeft_ = 0.0f;
    }
}

void FxSystem::Flash(Color color, float duration, std::int64_t frame) {
    // Written as a negation so that NaN is refused too. A flash that shows therefore has a
    // flashDuration_ above 0, which FlashColor divides by.
    if (!(duration > 0.0f)) return;
    flashColor_ = color;
    flashDuration_ = duration;
    flashLeft_ = duration;
    flashFrame_ = frame;
}

Color FxSystem::FlashColor() const {
    Color c = flashColor_;
    // With alpha 0.8, a duration of 0.5 and 0.25 left, the alpha is 0.4.
    c.a = flashLeft_ > 0.0f ? flashColor_.a * (flashLeft_ / flashDuration_) : 0.0f;
    return c;
}

// --- HitFlash ----------------------------------------------------------------------------

void HitFlash::Flash(World& world, Color color, float duration) {
    if (FxSystem* s = detail::FindFxSystem(world, "HitFlash"))
        s->Flash(color, duration, world.GetTime().frameCount);
}

Color HitFlash::Current(const World& world) {
    FxSystem* s = world.GetSystem<FxSystem>();
    return s ? s->FlashColor() : Color::Clear();
}

bool HitFlash::Active(const World& world) {
    FxSystem* s = world.GetSystem<FxSystem>();
    return s && s->Flashing();
}

}  // namespace arena
