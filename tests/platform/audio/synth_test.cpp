/*
 * Checks the built-in feedback sounds as sample data, then plays two of them through a headless
 * mixer. Each listed name is turned into a clip and measured for length, loudness and quiet ends,
 * and compared with a second rendering and with the other sounds. The final test follows the clips
 * into the mixer's play record.
 */
#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/audio/mixer.h"

namespace arena::audio {
namespace {

TEST(Synth, EveryFeedbackSoundIsShortAudibleBoundedAndFaded) {
    ASSERT_EQ(FeedbackSoundNames().size(), 17u);
    for (std::string_view name : FeedbackSoundNames()) {
        SCOPED_TRACE(std::string(name));
        ClipPtr clip = SynthesizeFeedbackSound(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), name);
        EXPECT_GE(clip->Seconds(), 0.05);
        EXPECT_LE(clip->Seconds(), 1.0);

        std::span<const float> s = clip->Samples();
        double peak = 0.0, energy = 0.0;
        for (float x : s) {
            peak = std::max(peak, double(std::abs(x)));
            energy += double(x) * x;
        }
        // The peak alone could come from one loud sample; the root mean square shows that the
        // sound carries on.
        double rms = std::sqrt(energy / s.size());
        EXPECT_LT(peak, 0.9);
        EXPECT_GT(peak, 0.5);
        EXPECT_GT(rms, 0.03);  // more than a blip at the start

        // Starting or stopping away from zero is heard as a click.
        EXPECT_LT(std::abs(s.front()), 1e-3f);
        EXPECT_LT(std::abs(s.back()), 1e-3f);
        // The first and last eight frames must stay quiet too, so a zero end sample next to a
        // sudden jump does not pass.
        for (int i = 0; i < 8; ++i) {
            EXPECT_LT(std::abs(s[i]), 0.05f) << "frame " << i;
            EXPECT_LT(std::abs(s[s.size() - 1 - i]), 0.05f) << "frame from end " << i;
        }
    }
}

TEST(Synth, SameNameGivesTheSameSamplesAndNamesGiveDifferentSounds) {
    // The set compares whole sample vectors, so two names with identical sound would merge and
    // leave it smaller than the name list.
    std::set<std::vector<float>> distinct;
    for (std::string_view name : FeedbackSoundNames()) {
        ClipPtr a = SynthesizeFeedbackSound(name);
        ClipPtr b = SynthesizeFeedbackSound(name);
        ASSERT_TRUE(a && b);
        // Passing both end iterators makes a difference in length count as a mismatch.
        EXPECT_TRUE(std::equal(a->Samples().begin(), a->Samples().end(), b->Samples().begin(),
                               b->Samples().end()))
            << name;
        distinct.emplace(a->Samples().begin(), a->Samples().end());
    }
    EXPECT_EQ(distinct.size(), FeedbackSoundNames().size());
}

TEST(Synth, BankOrderAndUnknownNames) {
    const char* first[] = {"click", "defeat", "success", "failure", "jump"};
    // Fixes the order of the first five names, so new names can't be put in front of or between
    // them.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FeedbackSoundNames()[i], first[i]);
    EXPECT_EQ(SynthesizeFeedbackSound("nope"), nullptr);
    EXPECT_EQ(SynthesizeFeedbackSound(""), nullptr);
}

TEST(Synth, HeadlessRecordShowsTheFeedbackSoundsThatPlayed) {
    Mixer mixer({.headless = true});
    ClipPtr jump = SynthesizeFeedbackSound("jump");
    ClipPtr coin = SynthesizeFeedbackSound("coin");
    mixer.PlayOneShot(jump);
    mixer.Advance(0.1);
    mixer.PlayOneShot(coin, 0.5f, 0.25f);
    // The second 0.1 s brings the jump to 8820 frames and the coin, started at 0.1 s, to 4410.
    mixer.Advance(0.1);

    std::vector<PlayRecord> record = mixer.Record();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].name, "jump");
    EXPECT_EQ(record[0].startSeconds, 0.0);
    EXPECT_EQ(record[0].state, PlayState::Playing);  // 0.25 s long, 0.2 s in
    EXPECT_EQ(record[0].framesPlayed, 8820);
    EXPECT_EQ(record[1].name, "coin");
    EXPECT_DOUBLE_EQ(record[1].startSeconds, 0.1);
    EXPECT_EQ(record[1].volume, 0.5f);
    EXPECT_EQ(record[1].pan, 0.25f);
    EXPECT_EQ(record[1].framesPlayed, 4410);

    mixer.Advance(1.0);
    // Record returns a snapshot, so it has to be fetched again after the clock moves.
    record = mixer.Record();
    EXPECT_EQ(record[0].state, PlayState::Finished);
    // The extra second covers what is left of both clips, and each count ends at the clip's own
    // length.
    EXPECT_EQ(record[0].framesPlayed, jump->Frames());
    EXPECT_EQ(record[1].state, PlayState::Finished);
    EXPECT_EQ(record[1].framesPlayed, coin->Frames());
}

}  // namespace
}  // namespace arena::audio
