#pragma once

#include <span>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace arena::audio {

// The game's feedback sounds, made from oscillators, filtered noise and envelopes. The order
// is fixed (click, defeat, success, failure, jump first), so a bank may index it.
std::span<const std::string_view> FeedbackSoundNames();

// A freshly synthesized clip named `name`, or null for a name not in FeedbackSoundNames().
// The same name always gives the same samples: 0.05 to 1 s long, peak 0.8, faded in and out
// so it starts and ends at silence.
ClipPtr SynthesizeFeedbackSound(std::string_view name);

}  // namespace arena::audio
