#include "scenes/arena/animation_sync.h"

#include <cstdint>
#include <memory>
#include <span>

#include "platform/anim/animator.h"
#include "platform/core/ref.h"
#include "platform/net/engine/network_transform.h"

namespace arena::scenes {
namespace {

using net::NetworkTransform;

// Another player's numbers, within what an owner writes: float parameters are blend axes
// (a joystick's -1..1, with room to spare) and a state's time is seconds into it.
constexpr float kMaxFloat = 4.0f;
constexpr float kMaxStateTime = 1e6f;

bool Within(float f, float lo, float hi) {
    return f >= lo && f <= hi;
}

}  // namespace

void SyncAnimation(net::NetworkTransform& nt, Animator& animator, std::vector<std::string> floats,
                   std::vector<std::string> bools) {
    if (bools.size() > 8) bools.resize(8);
    Ref<Animator> anim(&animator);
    auto names =
        std::make_shared<const std::pair<std::vector<std::string>, std::vector<std::string>>>(
            std::move(floats), std::move(bools));
    auto lastTime = std::make_shared<float>(0.0f);
    nt.writeExtra = [anim, names](std::vector<std::uint8_t>& out) {
        const Animator* a = anim.Get();
        if (!a) return;
        for (const std::string& f : names->first) NetworkTransform::PutFloat(out, a->GetFloat(f));
        std::uint8_t bits = 0;
        for (std::size_t i = 0; i < names->second.size(); ++i)
            if (a->GetBool(names->second[i])) bits |= static_cast<std::uint8_t>(1u << i);
        out.push_back(bits);
        out.push_back(static_cast<std::uint8_t>(a->CurrentState() < 0 ? 255 : a->CurrentState()));
        NetworkTransform::PutFloat(out, a->CurrentStateTime());
    };
    // Anything out of bounds (NaN and infinities included) refuses the whole update.
    nt.readExtra = [anim, names, lastTime](std::span<const std::uint8_t> in) {
        Animator* a = anim.Get();
        if (!a || !a->Controller()) return true;  // nothing here to animate
        const std::size_t nf = names->first.size();
        const std::size_t nb = names->second.size();
        if (in.size() < nf * 4 + 6) return false;
        for (std::size_t i = 0; i < nf; ++i)
            if (!Within(NetworkTransform::GetFloat(in.data() + 4 * i), -kMaxFloat, kMaxFloat))
                return false;
        const std::uint8_t bits = in[nf * 4];
        const int state = in[nf * 4 + 1];
        const float t = NetworkTransform::GetFloat(in.data() + nf * 4 + 2);
        const auto& states = a->Controller()->States();
        // 255: the owner's animator was in no state.
        const bool inState = static_cast<std::size_t>(state) < states.size();
        if ((nb < 8 && (bits >> nb) != 0) || !Within(t, 0.0f, kMaxStateTime) ||
            (!inState && state != 255))
            return false;
        for (std::size_t i = 0; i < nf; ++i)
            a->SetFloat(names->first[i], NetworkTransform::GetFloat(in.data() + 4 * i));
        for (std::size_t i = 0; i < nb; ++i) a->SetBool(names->second[i], (bits >> i) & 1u);
        if (!inState) return true;
        // A different state, or the same one begun again since the last update.
        if (state != a->CurrentState() || t + 1e-4f < *lastTime)
            a->Play(states[std::size_t(state)].name);
        *lastTime = t;
        return true;
    };
}

}  // namespace arena::scenes
