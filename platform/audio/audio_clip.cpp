/*
 * Makes clips with clean samples: Make returns null above kMaxClipFrames, and the constructor
 * limits the rest to -1 to 1.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>
#include <utility>

namespace arena::audio {

AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), samples_(std::move(samples)) {
    for (float& s : samples_) {
        // NaN would slip through both comparisons below. Infinities become silence, not full
        // volume.
        if (!std::isfinite(s)) s = 0.0f;
        s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    }
}

std::shared_ptr<const AudioClip> AudioClip::Make(std::string name, std::vector<float> samples) {
    if (samples.size() > static_cast<std::size_t>(kMaxClipFrames)) return nullptr;
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(name), std::move(samples)));
}

}  // namespace arena::audio
