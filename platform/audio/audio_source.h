#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/core/component.h"
#include "platform/core/system.h"

namespace arena::audio {

// The world's sound output: one mixer, pulled by a device when the window opens one, or
// advanced by real frame time when there is none, so what played can always be read back.
class AudioSystem final : public System {
public:
    explicit AudioSystem(bool headless = true);

    Mixer& GetMixer() { return *mixer_; }
    bool Headless() const { return headless_; }
    // The synthesized clip of that name (see FeedbackSoundNames), made once per world.
    ClipPtr Clip(std::string_view name);

    // Sound goes on while game time is paused.
    void OnLateFrame(World& world, float dt) override;

private:
    bool headless_;
    std::unique_ptr<Mixer> mixer_;
    std::map<std::string, ClipPtr, std::less<>> clips_;
};

// Plays clips on the world's mixer. One-shots overlap and never cut each other off.
class AudioSource : public Component {
public:
    float volume = 1.0f;
    float pan = 0.0f;

    void PlayOneShot(const ClipPtr& clip, float volumeScale = 1.0f);
    int PlayedCount() const { return played_; }

private:
    int played_ = 0;
};

}  // namespace arena::audio
