#include "game/player/langkah_kaki.h"

#include <cmath>

#include "game/player/player_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace arena::game {
namespace {
// Slower than this across the ground is standing; a vertical speed beyond this is a fall or a
// rise, not a walk; a move longer than this in one frame is a respawn, not a stride.
constexpr float kDiam = 0.5f;
constexpr float kTegak = 1.0f;
constexpr float kLompatan = 2.0f;
}  // namespace

void LangkahKaki::OnFirstFrame() {
    pc_ = Ref<PlayerControl>(GetComponent<PlayerControl>());
    body_ = Ref<Rigidbody>(GetComponent<Rigidbody>());
    source_ = Ref<audio::AudioSource>(GetComponent<audio::AudioSource>());
    last_ = Object().Position();
    walked_ = Langkah * 0.5f;
}

void LangkahKaki::OnFrame() {
    const Vector3 now = Object().Position();
    const Vector3 moved{now.x - last_.x, 0.0f, now.z - last_.z};
    last_ = now;
    const float dt = GetWorld().DeltaTime();
    PlayerControl* pc = pc_.Get();
    Rigidbody* body = body_.Get();
    if (!pc || !body || dt <= 0.0f || !pc->IsLocal()) return;
    // Physics steps at its own rate, so some frames move nothing: standing is read from the speed.
    const Vector3 v = body->Velocity();
    const float step = moved.Magnitude();
    const bool onGround = pc->BisaLoncat && std::fabs(v.y) < kTegak;
    const bool walking = v.x * v.x + v.z * v.z > kDiam * kDiam;
    if (!onGround || !walking || pc->IsKnock || step > kLompatan) {
        // The first step of the next walk comes half a stride in, not a whole one.
        walked_ = Langkah * 0.5f;
        return;
    }
    walked_ += step;
    if (walked_ < Langkah) return;
    walked_ -= Langkah;
    ++steps_;
    if (audio::AudioSource* source = source_.Get(); source && Clip) source->PlayOneShot(Clip);
}

}  // namespace arena::game
