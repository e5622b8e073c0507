#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"

namespace arena::audio {

void AudioSource::PlayOneShot(const ClipPtr& clip, float volumeScale) {
    if (!clip) return;
    auto* system = GetWorld().GetSystem<AudioSystem>();
    if (!system) return;  // a world without sound output plays nothing
    if (system->GetMixer().PlayOneShot(clip, volume * volumeScale, pan)) ++played_;
}

}  // namespace arena::audio
