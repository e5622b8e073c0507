/*
 * Turns one-shot requests into interleaved stereo. PlayOneShot writes a command and a play record
 * under the mutex; the next Mix moves the commands onto voices, sums their samples with the mutex
 * released, then locks again to publish progress and retire finished voices. The id handed out by
 * PlayOneShot ties command, voice and record together. Retired clips wait in a ring until
 * PlayOneShot or Advance drops them through ReleaseRetired.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace arena::audio {
namespace {

constexpr int kHeadlessChunkFrames = 512;
// A stalled game can ask for minutes at once; the headless clock never mixes more per call.
constexpr double kMaxAdvanceSeconds = 10.0;

float Clamp01(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}  // NaN gives 0

int ClampInt(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}

}  // namespace

// The rings get their full size here and are not resized later, so Mix needs no allocation.
// retired_ is sized from voices_ and queue_, which are declared before it and so already built;
// the defaults give 32 + 64 = 96 slots.
Mixer::Mixer(const MixerConfig& config)
    : voices_(ClampInt(config.voices, 1, 256)),
      queue_(ClampInt(config.queueCapacity, 1, 4096)),
      retired_(voices_.size() + queue_.size()),
      record_(ClampInt(config.recordCapacity, 0, 4096)),
      headless_(config.headless) {
    if (headless_) scratch_.resize(2 * kHeadlessChunkFrames);
}

Mixer::~Mixer() = default;

bool Mixer::PlayOneShot(ClipPtr clip, float volume, float pan) {
    if (!clip || clip->Frames() == 0) return false;
    volume = Clamp01(volume);
    pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;

    // The record entry is built outside the lock so the audio thread never waits on a copy.
    PlayRecord entry;
    entry.name = clip->Name();
    entry.clipFrames = clip->Frames();
    entry.volume = volume;
    entry.pan = pan;

    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        entry.id = nextId_++;
        ++stats_.requested;
        if (queueSize_ < queue_.size()) {
            Command& command = queue_[(queueHead_ + queueSize_) % queue_.size()];
            // Panning lowers only the far side: pan 0.5 gives left min(1, 0.5) = 0.5 and right
            // min(1, 1.5) = 1, each times the volume.
            command.gainLeft = volume * std::min(1.0f, 1.0f - pan);
            command.gainRight = volume * std::min(1.0f, 1.0f + pan);
            command.id = entry.id;
            command.clip = std::move(clip);
            ++queueSize_;
            queued = true;
        } else {
            entry.state = PlayState::Dropped;
            ++stats_.dropped;
        }
        if (!record_.empty()) std::swap(record_[(entry.id - 1) % record_.size()], entry);
    }
    // `entry` now holds the overwritten record, freed here, outside the lock.
    ReleaseRetired();
    return queued;
}

void Mixer::Mix(float* stereoOut, int frames) {
    if (stereoOut == nullptr || frames <= 0) return;
    std::fill(stereoOut, stereoOut + 2 * static_cast<std::size_t>(frames), 0.0f);
    // Voices are read and moved without the mutex while samples are summed, so two calls must not
    // overlap. The late caller leaves with its buffer already zeroed and does not move the clock.
    if (mixing_.test_and_set(std::memory_order_acquire)) return;

    const std::int64_t startFrame = mixedFrames_.load(std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        StartQueuedLocked(startFrame);
    }

    const float master = master_.load(std::memory_order_relaxed);
    for (Voice& voice : voices_) {
        if (!voice.active) continue;
        // A clip that ends inside this buffer adds only its remaining frames.
        const int n = std::min(frames, voice.frames - voice.position);
        const float* in = voice.samples + voice.position;
        const float left = voice.gainLeft * master;
        const float right = voice.gainRight * master;
        float* out = stereoOut;
        for (int i = 0; i < n; ++i) {
            out[0] += in[i] * left;
            out[1] += in[i] * right;
            out += 2;
        }
        voice.position += n;
    }
    // Clamped after the sum, not per voice: two voices at 0.8 add up to 1.6 and come out as 1.
    for (std::size_t i = 0, end = 2 * static_cast<std::size_t>(frames); i < end; ++i) {
        stereoOut[i] = std::clamp(stereoOut[i], -1.0f, 1.0f);
    }

    {
        std::lock_guard lock(mutex_);
        for (Voice& voice : voices_) {
            if (!voice.active) continue;
            PlayRecord* record = RecordFor(voice.id);
            if (record) record->framesPlayed = voice.position;
            if (voice.position < voice.frames) continue;
            if (record) record->state = PlayState::Finished;
            ++stats_.finished;
            RetireLocked(voice);
        }
    }
    mixedFrames_.store(startFrame + frames, std::memory_order_relaxed);
    mixing_.clear(std::memory_order_release);
}

// Needs mutex_ held and runs only inside Mix. The whole queue is drained in order, so with more
// commands than voices a later one can steal a voice started earlier in this same loop, whose
// record then ends as Stolen with no frames played.
void Mixer::StartQueuedLocked(std::int64_t startFrame) {
    const double startSeconds = static_cast<double>(startFrame) / kSampleRate;
    for (; queueSize_ > 0; --queueSize_, queueHead_ = (queueHead_ + 1) % queue_.size()) {
        Command& command = queue_[queueHead_];
        Voice* voice = nullptr;
        for (Voice& candidate : voices_) {
            if (!candidate.active) {
                voice = &candidate;
                break;
            }
            if (!voice || candidate.order < voice->order) voice = &candidate;
        }
        if (voice->active) {
            if (PlayRecord* record = RecordFor(voice->id)) record->state = PlayState::Stolen;
            ++stats_.stolen;
            RetireLocked(*voice);
        }
        voice->clip = std::move(command.clip);
        voice->samples = voice->clip->Samples().data();
        voice->frames = voice->clip->Frames();
        voice->position = 0;
        voice->gainLeft = command.gainLeft;
        voice->gainRight = command.gainRight;
        voice->id = command.id;
        voice->order = nextOrder_++;
        voice->active = true;
        ++activeVoices_;
        ++stats_.started;
        if (PlayRecord* record = RecordFor(command.id)) {
            record->state = PlayState::Playing;
            record->startSeconds = startSeconds;
        }
    }
    queueHead_ = 0;
}

void Mixer::RetireLocked(Voice& voice) {
    voice.active = false;
    --activeVoices_;
    // The ring holds a voice per voice and per queued one-shot, and PlayOneShot empties it
    // after every call, so it only fills if nobody plays or advances for a long time; then the
    // reference is dropped here, which frees nothing while the game still holds the clip.
    if (retiredSize_ < retired_.size()) {
        retired_[(retiredHead_ + retiredSize_) % retired_.size()] = std::move(voice.clip);
        ++retiredSize_;
    } else {
        voice.clip.reset();
    }
    voice.samples = nullptr;
}

// Needs mutex_ held. Slots are reused, so the stored id is compared: with 64 slots, id 65
// overwrites id 1, and asking for id 1 then gives null. Callers must expect null while the voice
// is still playing.
PlayRecord* Mixer::RecordFor(std::uint64_t id) {
    if (record_.empty() || id < firstKeptId_) return nullptr;
    PlayRecord& entry = record_[(id - 1) % record_.size()];
    return entry.id == id ? &entry : nullptr;
}

void Mixer::ReleaseRetired() {
    // Taken in small batches so the lock is held for a few moves, and the clips are
    // destroyed after it is released.
    std::array<ClipPtr, 16> batch;
    for (;;) {
        std::size_t taken = 0;
        {
            std::lock_guard lock(mutex_);
            // Each batch slot is empty when assigned, because the loop below resets it, so no clip
            // is destroyed under the lock.
            for (; taken < batch.size() && retiredSize_ > 0; ++taken, --retiredSize_) {
                batch[taken] = std::move(retired_[retiredHead_]);
                retiredHead_ = (retiredHead_ + 1) % retired_.size();
            }
        }
        if (taken == 0) return;
        for (std::size_t i = 0; i < taken; ++i) batch[i].reset();
    }
}

void Mixer::Advance(double seconds) {
    if (headless_ && seconds > 0.0 && std::isfinite(seconds)) {
        // A frame of 1/60 s adds 735 frames, mixed as 512 and then 223. The fraction left over is
        // carried, so rounding down does not make the clock lag.
        pendingFrames_ += std::min(seconds, kMaxAdvanceSeconds) * kSampleRate;
        auto frames = static_cast<std::int64_t>(std::floor(pendingFrames_));
        pendingFrames_ -= static_cast<double>(frames);
        while (frames > 0) {
            const int n = static_cast<int>(std::min<std::int64_t>(frames, kHeadlessChunkFrames));
            Mix(scratch_.data(), n);
            frames -= n;
        }
    }
    ReleaseRetired();
}

void Mixer::SetMasterVolume(float volume) {
    master_.store(Clamp01(volume), std::memory_order_relaxed);
}

double Mixer::Now() const {
    return static_cast<double>(mixedFrames_.load(std::memory_order_relaxed)) / kSampleRate;
}

int Mixer::ActiveVoices() const {
    std::lock_guard lock(mutex_);
    return activeVoices_;
}

MixerStats Mixer::Stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

std::vector<PlayRecord> Mixer::Record() const {
    std::lock_guard lock(mutex_);
    std::vector<PlayRecord> out;
    if (record_.empty()) return out;
    // Ids are consecutive: after 100 requests with 64 slots and no clear, nextId_ is 101 and ids
    // 37 to 100 are copied.
    const std::uint64_t kept = std::min<std::uint64_t>(nextId_ - firstKeptId_, record_.size());
    out.reserve(kept);
    for (std::uint64_t id = nextId_ - kept; id < nextId_; ++id) {
        out.push_back(record_[(id - 1) % record_.size()]);
    }
    return out;
}

void Mixer::ClearRecord() {
    std::lock_guard lock(mutex_);
    // The entries stay in the ring, but Record and RecordFor pass over ids below this mark. Voices
    // already playing go on sounding, without a record to update.
    firstKeptId_ = nextId_;
}

}  // namespace arena::audio
