#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace arena::audio {

inline constexpr int kSampleRate = 44100;
// Ten minutes: far beyond any one-shot, small enough that frame counts fit an int.
inline constexpr int kMaxClipFrames = kSampleRate * 600;

// Mono PCM at kSampleRate, immutable once made, so the game and the mixer can share it
// without locks.
class AudioClip {
public:
    // Non-finite samples become silence and the rest are clamped to [-1, 1], so no clip can
    // poison the mix. Returns null for a clip longer than kMaxClipFrames.
    static std::shared_ptr<const AudioClip> Make(std::string name, std::vector<float> samples);

    const std::string& Name() const { return name_; }
    std::span<const float> Samples() const { return samples_; }
    int Frames() const { return static_cast<int>(samples_.size()); }
    double Seconds() const { return static_cast<double>(samples_.size()) / kSampleRate; }

private:
    AudioClip(std::string name, std::vector<float> samples);

    std::string name_;
    std::vector<float> samples_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace arena::audio
