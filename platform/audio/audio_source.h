#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace arena::audio {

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
