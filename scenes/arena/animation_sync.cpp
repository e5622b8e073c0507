/*
 * Hooks an animator to a network transform through two callbacks, one that appends the owner's
 * parameters and state to an outgoing pose and one that checks and applies them on a copy. Both
 * share one list of names, whose order alone says which float or bit is which, so the two ends
 * must call this with the same lists.
 */
#include "scenes/arena/animation_sync.h"

#include <cstdint>
#include <memory>
#include <span>

#include "platform/anim/animator.h"
#include "platform/core/ref.h"
#include "platform/net/engine/network_transform.h"
#include "scenes/arena/animation_payload.h"

namespace arena::scenes {

void SyncAnimation(net::NetworkTransform& nt, Animator& animator, std::vector<std::string> floats,
                   std::vector<std::string> bools) {
    // The bools share one byte. Cutting the list here, before both callbacks capture it, keeps
    // every shift below 8.
    if (bools.size() > 8) bools.resize(8);
    Ref<Animator> anim(&animator);
    auto names =
        std::make_shared<const std::pair<std::vector<std::string>, std::vector<std::string>>>(
            std::move(floats), std::move(bools));
    // Time from the last applied state, to notice a restart: after 0.40, a time of 0.05 in the
    // same state plays it again, while an equal time does not.
    auto lastTime = std::make_shared<float>(0.0f);
    // Kept between updates, so that sending and reading allocate nothing.
    auto sent = std::make_shared<AnimationPayload>();
    auto read = std::make_shared<AnimationPayload>();
    nt.writeExtra = [anim, names, sent](std::vector<std::uint8_t>& out) {
        const Animator* a = anim.Get();
        if (!a) return;
        AnimationPayload& p = *sent;
        p.floats.clear();
        p.bits = 0;
        for (const std::string& f : names->first) p.floats.push_back(a->GetFloat(f));
        for (std::size_t i = 0; i < names->second.size(); ++i)
            if (a->GetBool(names->second[i])) p.bits |= static_cast<std::uint8_t>(1u << i);
        p.state = static_cast<std::uint8_t>(a->CurrentState() < 0 ? 255 : a->CurrentState());
        p.time = a->CurrentStateTime();
        WriteAnimationPayload(out, p);
    };
    // Anything out of bounds (NaN and infinities included) refuses the whole update.
    nt.readExtra = [anim, names, lastTime, read](std::span<const std::uint8_t> in) {
        Animator* a = anim.Get();
        if (!a || !a->Controller()) return true;  // nothing here to animate
        // The state count bounds the received index, so the lookup for Play stays inside the list.
        const auto& states = a->Controller()->States();
        AnimationPayload& p = *read;
        if (!ReadAnimationPayload(in, names->first.size(), names->second.size(), states.size(), p))
            return false;
        for (std::size_t i = 0; i < p.floats.size(); ++i) a->SetFloat(names->first[i], p.floats[i]);
        for (std::size_t i = 0; i < names->second.size(); ++i)
            a->SetBool(names->second[i], (p.bits >> i) & 1u);
        // The parameters are already applied; without a state there is nothing to play, and the
        // last time is kept.
        if (p.state == 255) return true;
        // A different state, or the same one begun again since the last update.
        if (p.state != a->CurrentState() || p.time + 1e-4f < *lastTime)
            a->Play(states[std::size_t(p.state)].name);
        *lastTime = p.time;
        return true;
    };
}

}  // namespace arena::scenes
