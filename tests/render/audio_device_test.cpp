// The sound card's side of the mixer: with SDL's dummy driver (as in CI) the device's thread
// pulls the mixer, so a one-shot is started and played to its end by the device alone.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "render/audio_device.h"

namespace arena::render {
namespace {

TEST(AudioDeviceTest, TheDevicePullsTheMixerAndPlaysAOneShotToItsEndUntilDetached) {
    AudioDevice device;
    std::string error;
    if (!device.Open(error)) GTEST_SKIP() << "no audio device here: " << error;
    audio::Mixer mixer;  // not headless: only the device mixes
    audio::ClipPtr clip = audio::SynthesizeFeedbackSound("jump");
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(mixer.PlayOneShot(clip));
    device.Attach(&mixer);

    // The game thread only releases finished clips; a generous bound for a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mixer.Stats().finished == 0 && std::chrono::steady_clock::now() < deadline) {
        mixer.Advance(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    audio::MixerStats s = mixer.Stats();
    EXPECT_EQ(s.started, 1u);
    EXPECT_EQ(s.finished, 1u) << "played to its end by the device (" << device.DriverName() << ")";
    EXPECT_GE(mixer.Now(), clip->Seconds());
    ASSERT_EQ(mixer.Record().size(), 1u);
    EXPECT_EQ(mixer.Record()[0].framesPlayed, clip->Frames());

    // Detached, the device pulls silence and the mixer's clock stands still.
    device.Attach(nullptr);
    const double at = mixer.Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(mixer.Now(), at);
    device.Close();
}

}  // namespace
}  // namespace arena::render
