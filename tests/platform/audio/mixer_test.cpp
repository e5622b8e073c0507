/*
 * Feeds known clips to the mixer and compares the interleaved stereo output, the play records and
 * the counters with values worked out by hand. PlayOneShot only queues a request; a later mix
 * turns it into a voice, so each test must mix before it looks for sound. A device mixer is driven
 * by calling Mix directly, while a headless one is driven by Advance, which turns seconds into
 * frames. One test runs both sides on separate threads and checks that the counters still add up.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace arena::audio {
namespace {

ClipPtr SineClip(const char* name, double hz, int frames, float amplitude = 0.5f) {
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i) {
        samples[i] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / kSampleRate));
    }
    return AudioClip::Make(name, std::move(samples));
}

// A constant level makes each output sample a plain sum of level times gain, so expected values
// can be worked out by hand.
ClipPtr ConstantClip(const char* name, float value, int frames) {
    return AudioClip::Make(name, std::vector<float>(frames, value));
}

// Mixes `frames` frames in device-sized blocks and returns the interleaved output.
std::vector<float> MixFrames(Mixer& mixer, int frames, int block = 512) {
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    for (int done = 0; done < frames; done += block) {
        // The offset is doubled because a frame holds two floats. The last block may be short:
        // 10000 frames are 19 blocks of 512 and one of 272.
        mixer.Mix(out.data() + 2 * done, std::min(block, frames - done));
    }
    return out;
}

double Energy(const std::vector<float>& stereo, int channel) {
    double sum = 0.0;
    // Starts at the channel's index, 0 for left and 1 for right, and steps over the other
    // channel's samples.
    for (std::size_t i = channel; i < stereo.size(); i += 2) sum += double(stereo[i]) * stereo[i];
    return sum;
}

double Energy(const AudioClip& clip) {
    double sum = 0.0;
    for (float s : clip.Samples()) sum += double(s) * s;
    return sum;
}

TEST(Mixer, TwoOneShotsInOneFrameBothPlayInFull) {
    Mixer mixer;
    // 440 and 660 Hz complete whole cycles in 0.2 s, so their energies simply add.
    ClipPtr a = SineClip("a", 440.0, 8820);
    ClipPtr b = SineClip("b", 660.0, 8820);
    ASSERT_TRUE(mixer.PlayOneShot(a));
    ASSERT_TRUE(mixer.PlayOneShot(b));
    std::vector<float> out = MixFrames(mixer, 10000);

    double expected = Energy(*a) + Energy(*b);
    EXPECT_NEAR(Energy(out, 0), expected, expected * 1e-3);
    EXPECT_NEAR(Energy(out, 1), expected, expected * 1e-3);
    for (int i = 0; i < 8820; i += 97) {
        ASSERT_NEAR(out[2 * i], a->Samples()[i] + b->Samples()[i], 1e-6f) << i;
    }

    std::vector<PlayRecord> record = mixer.Record();
    ASSERT_EQ(record.size(), 2u);
    for (const PlayRecord& r : record) {
        EXPECT_EQ(r.state, PlayState::Finished) << r.name;
        // The count stops at the clip's own length, although 10000 frames were mixed.
        EXPECT_EQ(r.framesPlayed, 8820) << r.name;
        EXPECT_EQ(r.startSeconds, 0.0) << r.name;
    }
    EXPECT_EQ(record[0].name, "a");
    EXPECT_EQ(record[1].name, "b");
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(Mixer, PanRoutesAMonoClipBetweenChannels) {
    struct Case {
        float pan;
        float left;
        float right;
    };
    // Centre plays at full level on both sides, and panning only lowers the far side: 0.5 leaves
    // the left at 1 - 0.5 = 0.5 and the right at 1. Values outside -1 to 1 are clamped, so -7 acts
    // as -1.
    for (Case c : {Case{-1.0f, 1.0f, 0.0f}, Case{0.0f, 1.0f, 1.0f}, Case{1.0f, 0.0f, 1.0f},
                   Case{0.5f, 0.5f, 1.0f}, Case{-7.0f, 1.0f, 0.0f}}) {
        Mixer mixer;
        mixer.PlayOneShot(ConstantClip("dc", 0.5f, 100), 0.8f, c.pan);
        std::vector<float> out = MixFrames(mixer, 100);
        // 0.5 sample level times 0.8 volume is 0.4 before panning.
        EXPECT_FLOAT_EQ(out[0], 0.4f * c.left) << c.pan;
        EXPECT_FLOAT_EQ(out[1], 0.4f * c.right) << c.pan;
    }
}

TEST(Mixer, OneShotsStartedInLaterFramesOverlapTheEarlierOnes) {
    Mixer mixer({.headless = true});
    ClipPtr clip = ConstantClip("step", 0.1f, 4410);  // 0.1 s
    for (int frame = 0; frame < 3; ++frame) {
        mixer.PlayOneShot(clip);
        mixer.Advance(1.0 / 60.0);  // 735 frames
    }
    // The first clip has played 3 x 735 = 2205 of its 4410 frames, so all three still overlap.
    EXPECT_EQ(mixer.ActiveVoices(), 3);
    std::vector<PlayRecord> record = mixer.Record();
    ASSERT_EQ(record.size(), 3u);
    EXPECT_DOUBLE_EQ(record[1].startSeconds, 735.0 / kSampleRate);
    EXPECT_DOUBLE_EQ(record[2].startSeconds, 1470.0 / kSampleRate);
    EXPECT_EQ(record[0].framesPlayed, 3 * 735);
    EXPECT_EQ(record[2].framesPlayed, 735);

    // 0.2 s is 8820 frames, more than the 3675 that the newest clip still needs.
    mixer.Advance(0.2);
    for (const PlayRecord& r : mixer.Record()) {
        EXPECT_EQ(r.state, PlayState::Finished);
        EXPECT_EQ(r.framesPlayed, 4410);
    }
}

TEST(Mixer, AFullMixerStealsTheOldestVoice) {
    Mixer mixer({.voices = 4});
    // One second long, so no voice ends by itself within the 768 frames mixed here and every free
    // slot comes from stealing.
    ClipPtr clip = ConstantClip("long", 0.01f, kSampleRate);
    for (int i = 0; i < 4; ++i) mixer.PlayOneShot(clip);
    MixFrames(mixer, 256);
    mixer.PlayOneShot(clip);
    MixFrames(mixer, 256);
    mixer.PlayOneShot(clip);
    mixer.PlayOneShot(clip);
    MixFrames(mixer, 256);

    EXPECT_EQ(mixer.ActiveVoices(), 4);
    MixerStats stats = mixer.Stats();
    EXPECT_EQ(stats.started, 7u);
    EXPECT_EQ(stats.stolen, 3u);
    std::vector<PlayRecord> record = mixer.Record();
    ASSERT_EQ(record.size(), 7u);
    // The first three started together; the oldest go first, in start order.
    EXPECT_EQ(record[0].state, PlayState::Stolen);
    // The fifth request took this voice at the start of the second mix, after one block of 256.
    // The next two requests took voices 1 and 2 after two blocks.
    EXPECT_EQ(record[0].framesPlayed, 256);
    EXPECT_EQ(record[1].state, PlayState::Stolen);
    EXPECT_EQ(record[1].framesPlayed, 512);
    EXPECT_EQ(record[2].state, PlayState::Stolen);
    EXPECT_EQ(record[3].state, PlayState::Playing);
    EXPECT_EQ(record[3].framesPlayed, 768);
    EXPECT_EQ(record[4].state, PlayState::Playing);
    EXPECT_EQ(record[6].state, PlayState::Playing);
    EXPECT_EQ(record[6].framesPlayed, 256);
}

TEST(Mixer, OutputIsClampedToFullScale) {
    Mixer mixer;
    for (int i = 0; i < 8; ++i) {
        mixer.PlayOneShot(ConstantClip("up", 0.9f, 100));
        mixer.PlayOneShot(ConstantClip("down", -0.9f, 200));
    }
    mixer.PlayOneShot(ConstantClip("alone", 0.3f, 300));
    std::vector<float> out = MixFrames(mixer, 300);
    // Eight clips at 0.9 and eight at -0.9 cancel, leaving 0.3. This needs all 17 voices sounding
    // at once.
    EXPECT_FLOAT_EQ(out[0], 0.3f);  // the sum is clamped, not each voice
    // By frame 150 the "up" clips have ended: 8 x -0.9 + 0.3 = -6.9, clamped to -1.
    EXPECT_EQ(out[2 * 150], -1.0f);
    EXPECT_FLOAT_EQ(out[2 * 250], 0.3f);

    for (int i = 0; i < 8; ++i) mixer.PlayOneShot(ConstantClip("up", 0.9f, 100), 1.0f, 0.5f);
    std::vector<float> loud = MixFrames(mixer, 100);
    // Pan 0.5 halves the left side, yet 8 x 0.9 x 0.5 = 3.6 is still far above full scale.
    EXPECT_EQ(loud[0], 1.0f);
    EXPECT_EQ(loud[1], 1.0f);
    for (const std::vector<float>* block : {&out, &loud}) {
        for (float s : *block) {
            ASSERT_GE(s, -1.0f);
            ASSERT_LE(s, 1.0f);
        }
    }
}

TEST(Mixer, VolumeAndMasterVolumeScaleTheOutput) {
    Mixer mixer;
    mixer.SetMasterVolume(0.5f);
    mixer.PlayOneShot(ConstantClip("dc", 0.8f, 10), 0.5f);
    // A NaN that reached the sum would make the whole output NaN, so this clip has to add silence.
    mixer.PlayOneShot(ConstantClip("nan", 0.8f, 10), NAN);
    mixer.PlayOneShot(ConstantClip("loud", 0.8f, 10), 9.0f, NAN);
    std::vector<float> out = MixFrames(mixer, 10);
    // 0.8 x 0.5 x 0.5, plus nothing for NaN volume, plus 0.8 x 1 x 0.5 centred for the loud one.
    EXPECT_FLOAT_EQ(out[0], 0.2f + 0.4f);
    EXPECT_FLOAT_EQ(out[1], 0.2f + 0.4f);
    mixer.SetMasterVolume(-3.0f);
    // A negative master volume is clamped to zero; it does not flip the signal.
    EXPECT_EQ(mixer.MasterVolume(), 0.0f);
}

TEST(Mixer, RejectsEmptyClipsAndDropsWhenTheQueueIsFull) {
    Mixer mixer({.queueCapacity = 2});
    EXPECT_FALSE(mixer.PlayOneShot(nullptr));
    EXPECT_FALSE(mixer.PlayOneShot(AudioClip::Make("empty", {})));
    ClipPtr clip = ConstantClip("c", 0.1f, 10);
    EXPECT_TRUE(mixer.PlayOneShot(clip));
    EXPECT_TRUE(mixer.PlayOneShot(clip));
    EXPECT_FALSE(mixer.PlayOneShot(clip));
    MixFrames(mixer, 10);
    EXPECT_TRUE(mixer.PlayOneShot(clip));  // the queue drained into voices

    MixerStats stats = mixer.Stats();
    // The null and empty clips are turned away before counting; the four calls with a real clip
    // count, including the dropped one.
    EXPECT_EQ(stats.requested, 4u);
    EXPECT_EQ(stats.dropped, 1u);
    std::vector<PlayRecord> record = mixer.Record();
    ASSERT_EQ(record.size(), 4u);
    // A dropped request keeps its place in the record, so the list shows what was asked for as
    // well as what was heard.
    EXPECT_EQ(record[2].state, PlayState::Dropped);
    EXPECT_EQ(record[3].state, PlayState::Queued);
}

TEST(Mixer, RecordKeepsOnlyTheLatestOneShots) {
    Mixer mixer({.recordCapacity = 4, .headless = true});
    for (int i = 0; i < 10; ++i) {
        mixer.PlayOneShot(ConstantClip(i % 2 ? "odd" : "even", 0.1f, 100));
        // 0.01 s is 441 frames, enough to finish a 100-frame clip before the next one starts.
        mixer.Advance(0.01);
    }
    std::vector<PlayRecord> record = mixer.Record();
    ASSERT_EQ(record.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(record[i].id, 7u + i);
        EXPECT_EQ(record[i].name, i % 2 ? "odd" : "even");  // ids 7..10 are calls 6..9
        EXPECT_EQ(record[i].state, PlayState::Finished);
    }
    mixer.ClearRecord();
    EXPECT_TRUE(mixer.Record().empty());
    mixer.PlayOneShot(ConstantClip("after", 0.1f, 100));
    mixer.Advance(0.01);
    ASSERT_EQ(mixer.Record().size(), 1u);
    EXPECT_EQ(mixer.Record()[0].name, "after");

    // Capacity 0 turns the record off but not playback: the one-shot is still accepted.
    Mixer silent({.recordCapacity = 0});
    EXPECT_TRUE(silent.PlayOneShot(ConstantClip("x", 0.1f, 10)));
    EXPECT_TRUE(silent.Record().empty());
}

TEST(Mixer, HeadlessClockKeepsFractionsOfAFrame) {
    Mixer mixer({.headless = true});
    for (int i = 0; i < 144; ++i) mixer.Advance(1.0 / 144.0);  // 306.25 frames each
    // Cutting each step to 306 frames would lose 0.25 x 144 = 36 frames by the end, well outside
    // this half-frame tolerance.
    EXPECT_NEAR(mixer.Now(), 1.0, 0.5 / kSampleRate);
    // Negative and NaN times leave the clock where it was.
    mixer.Advance(-1.0);
    mixer.Advance(NAN);
    EXPECT_NEAR(mixer.Now(), 1.0, 0.5 / kSampleRate);

    Mixer device;  // a device drives the clock; Advance must not mix as well
    device.Advance(1.0);
    EXPECT_EQ(device.Now(), 0.0);
}

TEST(Mixer, FinishedClipsAreReleasedOffTheMixingThread) {
    Mixer mixer;
    std::weak_ptr<const AudioClip> watch;
    {
        ClipPtr clip = ConstantClip("temp", 0.1f, 100);
        watch = clip;
        // Moved in, so the test keeps no reference of its own and the weak pointer follows the
        // mixer's ownership alone.
        mixer.PlayOneShot(std::move(clip));
    }
    MixFrames(mixer, 200);
    EXPECT_EQ(mixer.Record()[0].state, PlayState::Finished);
    EXPECT_FALSE(watch.expired());  // Mix handed it back instead of freeing it
    // On a device mixer Advance mixes nothing, but it does release the clips that Mix has handed
    // back.
    mixer.Advance(1.0 / 60.0);
    EXPECT_TRUE(watch.expired());
}

TEST(Mixer, GameThreadPlaysWhileTheDeviceThreadMixes) {
    Mixer mixer({.voices = 8, .queueCapacity = 16});
    ClipPtr clip = ConstantClip("tick", 0.05f, 300);
    std::atomic<bool> stop{false};
    std::atomic<double> peak{0.0};
    std::thread device([&] {
        std::vector<float> out(2 * 256);
        double localPeak = 0.0;
        // Ends with a mix that began after the last play: `stop` is read before each mix, so
        // however the threads are scheduled, every accepted one-shot has been started by a mix.
        for (bool last = false; !last;) {
            last = stop.load();
            mixer.Mix(out.data(), 256);
            for (float s : out) localPeak = std::max(localPeak, double(std::abs(s)));
        }
        peak = localPeak;
    });
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) {
        // The queue holds 16, so how many plays are accepted depends on thread timing. The checks
        // below compare counters with each other instead of with fixed numbers. The pan cycles
        // through -1, 0 and 1.
        accepted += mixer.PlayOneShot(clip, 1.0f, (i % 3) - 1.0f) ? 1 : 0;
        if (i % 64 == 0) std::this_thread::yield();
    }
    stop = true;
    device.join();
    // The device thread has been joined, so this thread may mix. 1024 frames outlast the 300-frame
    // clip and end every remaining voice.
    MixFrames(mixer, 1024);

    MixerStats stats = mixer.Stats();
    EXPECT_EQ(stats.requested, 5000u);
    EXPECT_EQ(stats.requested - stats.dropped, static_cast<std::uint64_t>(accepted));
    EXPECT_EQ(stats.started, stats.requested - stats.dropped);
    // Holds because nothing is left playing: each started voice either ran to its end or was
    // stolen.
    EXPECT_EQ(stats.started, stats.finished + stats.stolen);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    EXPECT_GT(peak.load(), 0.0);
    EXPECT_LE(peak.load(), 1.0);
}

}  // namespace
}  // namespace arena::audio
