/*
 * Owns the world's mixer, advances it each late frame with unscaled time, and caches synthesized
 * clips by name.
 */
#include "platform/audio/audio_system.h"

#include "platform/audio/synth.h"
#include "platform/core/world.h"

namespace arena::audio {

AudioSystem::AudioSystem(bool headless)
    : headless_(headless), mixer_(std::make_unique<Mixer>(MixerConfig{.headless = headless})) {}

ClipPtr AudioSystem::Clip(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    ClipPtr clip = SynthesizeFeedbackSound(name);
    // An unknown name stores a null clip too, so the recipes are searched for it only once.
    clips_.emplace(std::string(name), clip);
    return clip;
}

void AudioSystem::OnLateFrame(World& world, float) {
    mixer_->Advance(world.GetTime().unscaledDeltaTime);
}

}  // namespace arena::audio
