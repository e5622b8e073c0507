#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/vector.h"

namespace arena {
class Rigidbody;
namespace audio {
class AudioSource;
}
}  // namespace arena

namespace arena::game {

class PlayerControl;

// Footsteps of the player's own character: one `Clip` every `Langkah` metres walked on the
// ground, so the pace follows the speed (a run in the melee stance steps faster than a walk with
// a gun). Nothing while standing, in the air, falling or knocked back. Played on the
// character's audio source by the copy that the local player drives.
class LangkahKaki : public Component {
public:
    audio::ClipPtr Clip;
    float Langkah = 1.9f;  // metres between two steps

    int Steps() const { return steps_; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    // Found once: the character's own parts, asked for every frame.
    Ref<PlayerControl> pc_;
    Ref<Rigidbody> body_;
    Ref<audio::AudioSource> source_;
    Vector3 last_;
    float walked_ = 0.0f;
    int steps_ = 0;
};

}  // namespace arena::game
