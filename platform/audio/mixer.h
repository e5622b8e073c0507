#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace arena::audio {

struct MixerConfig {
    int voices = 32;          // one-shots sounding at once, 1 to 256
    int queueCapacity = 64;   // one-shots waiting for the next Mix, 1 to 4096
    int recordCapacity = 64;  // latest one-shots kept in the play record, 0 to 4096
    // No device pulls: Advance mixes the frame's worth of audio into a scratch buffer, so
    // tests and the headless runner see the same voices a device would have played.
    bool headless = false;
};

enum class PlayState : std::uint8_t {
    Queued,    // accepted, waiting for the next Mix
    Playing,   // on a voice
    Finished,  // reached its last frame
    Stolen,    // cut off to free a voice for a newer one-shot
    Dropped,   // never started: the queue was full
};

struct PlayRecord {
    std::uint64_t id = 0;  // order of acceptance, from 1
    std::string name;
    double startSeconds = -1.0;  // mixer clock at the voice's first frame; negative until then
    int framesPlayed = 0;
    int clipFrames = 0;
    float volume = 0.0f;
    float pan = 0.0f;
    PlayState state = PlayState::Queued;
};

struct MixerStats {
    std::uint64_t requested = 0;  // accepted by PlayOneShot (started later or dropped)
    std::uint64_t started = 0;
    std::uint64_t finished = 0;
    std::uint64_t stolen = 0;
    std::uint64_t dropped = 0;
};

// Mixes one-shot clips into interleaved stereo at kSampleRate.
//
// Threads: PlayOneShot and the readers may be called from any thread, Advance from the game
// thread, Mix from one thread at a time (the device callback, or Advance when headless). Both
// sides share one mutex, held only to pass queued one-shots to the voices and to publish
// progress, never while mixing samples. Mix allocates and frees nothing: clips of finished voices
// are handed back and released by the next PlayOneShot or Advance.
class Mixer {
public:
    explicit Mixer(const MixerConfig& config = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Queues the clip to start at the beginning of the next Mix; every one-shot gets its own
    // voice, so several in one frame all play in full. When all voices are busy the oldest is
    // stolen. Volume is clamped to [0, 1]; pan runs from -1 (left only) through 0 (both at full
    // level) to +1 (right only). Returns false for a null or empty clip (nothing is recorded)
    // and when the queue is full (recorded as dropped).
    bool PlayOneShot(ClipPtr clip, float volume = 1.0f, float pan = 0.0f);

    // Overwrites `frames` frames of interleaved left/right samples, clamped to [-1, 1].
    void Mix(float* stereoOut, int frames);

    // Once per game frame. Headless, mixes `seconds` of audio (keeping the fraction of a frame
    // for the next call); with a device, only releases the clips of finished voices.
    void Advance(double seconds);

    void SetMasterVolume(float volume);  // clamped to [0, 1]
    float MasterVolume() const { return master_.load(std::memory_order_relaxed); }

    double Now() const;  // seconds of audio mixed so far
    int VoiceCount() const { return static_cast<int>(voices_.size()); }
    int ActiveVoices() const;
    MixerStats Stats() const;
    // The latest one-shots, oldest first, at most recordCapacity of them. For tests and debug
    // views: it copies under the lock, so it is not for every frame beside a device.
    std::vector<PlayRecord> Record() const;
    void ClearRecord();

private:
    struct Command {
        ClipPtr clip;
        float gainLeft = 0.0f;
        float gainRight = 0.0f;
        std::uint64_t id = 0;
    };
    struct Voice {
        ClipPtr clip;
        const float* samples = nullptr;
        int frames = 0;
        int position = 0;
        float gainLeft = 0.0f;
        float gainRight = 0.0f;
        std::uint64_t id = 0;
        std::uint64_t order = 0;  // start order, to find the oldest
        bool active = false;
    };

    void StartQueuedLocked(std::int64_t startFrame);
    void RetireLocked(Voice& voice);
    PlayRecord* RecordFor(std::uint64_t id);
    void ReleaseRetired();

    std::vector<Voice> voices_;  // touched only by the mixing thread
    std::atomic<std::int64_t> mixedFrames_{0};
    std::atomic<float> master_{1.0f};
    std::atomic_flag mixing_;  // set while a Mix runs, so a second caller mixes silence

    mutable std::mutex mutex_;  // guards everything below
    std::vector<Command> queue_;
    std::size_t queueHead_ = 0;
    std::size_t queueSize_ = 0;
    std::vector<ClipPtr> retired_;  // ring of clips waiting to be released off the audio thread
    std::size_t retiredHead_ = 0;
    std::size_t retiredSize_ = 0;
    std::vector<PlayRecord> record_;  // ring indexed by (id - 1) % capacity
    std::uint64_t nextId_ = 1;
    std::uint64_t nextOrder_ = 1;
    std::uint64_t firstKeptId_ = 1;  // ids below this were cleared
    int activeVoices_ = 0;
    MixerStats stats_;

    // Headless only, touched by the thread that calls Advance.
    bool headless_ = false;
    double pendingFrames_ = 0.0;
    std::vector<float> scratch_;
};

}  // namespace arena::audio
