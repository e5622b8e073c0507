#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/slot_list.h"
#include "platform/core/system.h"
#include "platform/math/color.h"

namespace arena {

class FxSystem;

// An effect this close to its end counts as ended, so sums of frame times that fall a rounding
// error short do not keep it alive for one more frame.
inline constexpr float kFxEndTolerance = 1e-5f;

// A component the effects system moves in its late phase (pop-ups, shake rigs).
class FxComponent : public Component {
protected:
    void OnEnable() override;
    void OnDisable() override;

    // `dt` is the frame's game time, `realDt` its real time. An effect started during the frame
    // gets 0 for both, so its first frame shows it whole.
    virtual void Tick(float dt, float realDt) = 0;
    virtual const char* KindName() const = 0;
    // The effect starts now: it is not moved on in the rest of this frame.
    void MarkStarted();

private:
    friend class FxSystem;
    FxSystem* system_ = nullptr;
    int slot_ = -1;
    std::int64_t startFrame_ = -1;
};

// Screen and world effects in the frame's late phase, after the after-frame calls: floating text
// pop-ups, camera shake rigs and the full-screen hit flash. Headless; the window reads the
// state it leaves.
class FxSystem : public System {
public:
    void OnLateFrame(World& world, float dt) override;

    // The hit flash: `color` at its own alpha, fading to 0 over `duration` seconds of real time.
    // A new flash replaces the one showing.
    void Flash(Color color, float duration, std::int64_t frame);
    bool Flashing() const { return flashLeft_ > 0.0f; }
    // The colour with its alpha now; alpha 0 when no flash shows.
    Color FlashColor() const;

    std::size_t Count() const { return list_.Count(); }
    template <class T>
    void Collect(std::vector<T*>& out) const {
        for (FxComponent* c : list_.Items())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    // Calls `f` on each registered effect of type T, gathering nothing; `f` must not add or
    // remove effects.
    template <class T, class F>
    void ForEach(F&& f) const {
        for (FxComponent* c : list_.Items())
            if (auto* t = dynamic_cast<T*>(c)) f(*t);
    }

    void Register(FxComponent& c);
    void Unregister(FxComponent& c);

private:
    SlotList<FxComponent, &FxComponent::slot_> list_;
    Color flashColor_ = Color::Clear();
    float flashDuration_ = 0.0f;
    float flashLeft_ = 0.0f;
    std::int64_t flashFrame_ = -1;
};

// The full-screen coloured flash of a hit, through the world's FxSystem.
class HitFlash {
public:
    static void Flash(World& world, Color color, float duration);
    // The colour on screen now, alpha 0 when none.
    static Color Current(const World& world);
    static bool Active(const World& world);
};

namespace detail {
// Logs once per world that the effects system is missing; returns it or null.
FxSystem* FindFxSystem(World& world, const char* who);
}  // namespace detail

}  // namespace arena
