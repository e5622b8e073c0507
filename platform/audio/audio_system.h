#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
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

}  // namespace arena::audio
