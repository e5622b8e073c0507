/*
 * Checks the easing curves by number and by name, then the function that turns elapsed time into a
 * place within a repeating tween. Sweeps over curve numbers test what groups of curves share, such
 * as end points, mirror images and symmetry, while a short table of worked values pins exact
 * shapes. Several sweeps write curve numbers as plain integers or step from one to the next, so
 * they depend on the order of the Easing enumerators. The loop tests call PhaseAt, and one of them
 * feeds its progress into Ease.
 */
#include "platform/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace arena::tween {
namespace {

constexpr float kTolerance = 1e-5f;

TEST(Easing, EveryNumberStartsAtZeroAndEndsAtOne) {
    for (int n = 0; n < kEasingCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(Ease(n, 0.0f), 0.0f, kTolerance);
        EXPECT_NEAR(Ease(n, 1.0f), 1.0f, kTolerance);
        // No jump just inside the ends either: a curve that is only right at the end points
        // would snap the tweened value on its first or last frame.
        EXPECT_NEAR(Ease(n, 1e-6f), 0.0f, 1e-2f);
        EXPECT_NEAR(Ease(n, 1.0f - 1e-6f), 1.0f, 1e-2f);
    }
}

TEST(Easing, NoneChosenAndOutOfRangeUseOutQuad) {
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) {
        // At t = 0.25 this gives 1 - 0.75 * 0.75 = 0.4375. Of the numbers tried below,
        // kEasingCount is the first past the high end, where an off-by-one in the range test would
        // show.
        float outQuad = 1.0f - (1.0f - t) * (1.0f - t);
        EXPECT_NEAR(Ease(0, t), outQuad, kTolerance);
        EXPECT_NEAR(Ease(-1, t), outQuad, kTolerance);
        EXPECT_NEAR(Ease(kEasingCount, t), outQuad, kTolerance);
        EXPECT_NEAR(Ease(1000, t), outQuad, kTolerance);
    }
}

TEST(Easing, TimeOutsideTheSpanIsClamped) {
    for (int n = 0; n < kEasingCount; ++n) {
        EXPECT_EQ(Ease(n, -0.5f), Ease(n, 0.0f)) << n;
        EXPECT_EQ(Ease(n, 3.0f), Ease(n, 1.0f)) << n;
        // NaN compares false with everything, so clamping by ordinary comparisons can let it
        // through. A NaN result would fail here too, since NaN is not equal to itself.
        EXPECT_EQ(Ease(n, NAN), Ease(n, 0.0f)) << n;
    }
}

TEST(Easing, KnownValues) {
    struct Case {
        Easing easing;
        float t;
        float expected;
    };
    // The power curves give 0.5 raised to their degree, so InQuint is 1/32. InExpo reaches the
    // same number by another route: 2^(10 * (0.5 - 1)) = 2^-5.
    const Case cases[] = {
        {Easing::Linear, 0.3f, 0.3f},
        {Easing::InQuad, 0.5f, 0.25f},
        {Easing::InCubic, 0.5f, 0.125f},
        {Easing::InQuart, 0.5f, 0.0625f},
        {Easing::InQuint, 0.5f, 0.03125f},
        {Easing::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
        {Easing::InExpo, 0.5f, 0.03125f},
        {Easing::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Easing::OutBounce, 1.0f / 2.75f, 1.0f},  // first landing
        {Easing::Flash, 1.0f / 7.0f, 1.0f},       // first blink reaches the end value
        {Easing::Flash, 2.0f / 7.0f, 0.0f},       // and drops back to the start
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Ease(c.easing, c.t), c.expected, kTolerance)
            << static_cast<int>(c.easing) << " at " << c.t;
    }
}

// Families whose out curve is the mirror image of their in curve.
constexpr Easing kMirroredIns[] = {
    Easing::InSine, Easing::InQuad, Easing::InCubic,   Easing::InQuart, Easing::InQuint,
    Easing::InExpo, Easing::InCirc, Easing::InElastic, Easing::InBack,  Easing::InBounce};

TEST(Easing, OutIsTheMirrorOfIn) {
    for (Easing in : kMirroredIns) {
        int n = static_cast<int>(in);
        for (int i = 0; i <= 20; ++i) {
            float t = i / 20.0f;
            // n + 1 relies on each out curve directly following its in curve in the enum. For
            // InQuad at t = 0.25 the right side is 1 - 0.75 * 0.75 = 0.4375.
            EXPECT_NEAR(Ease(n + 1, t), 1.0f - Ease(n, 1.0f - t), kTolerance) << n << " at " << t;
        }
    }
}

TEST(Easing, InOutPassesHalfwayAtTheMiddleAndIsPointSymmetric) {
    // In-out curves sit three apart up to 31; the last step is four because the flash family has a
    // plain curve as well.
    for (int n : {4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 35}) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(Ease(n, 0.5f), 0.5f, kTolerance);
        for (int i = 0; i <= 10; ++i) {
            float t = i / 20.0f;
            EXPECT_NEAR(Ease(n, t) + Ease(n, 1.0f - t), 1.0f, 1e-4f) << "at " << t;
        }
    }
}

TEST(Easing, SmoothFamiliesNeverGoBackward) {
    // The bound relies on the curves that may turn back (elastic, back, bounce, flash) being
    // numbered after InOutCirc. Number 0 takes part through its out-quad fallback.
    for (int n = 0; n <= static_cast<int>(Easing::InOutCirc); ++n) {
        float previous = Ease(n, 0.0f);
        for (int i = 1; i <= 1000; ++i) {
            float value = Ease(n, i / 1000.0f);
            ASSERT_GE(value, previous - 1e-6f) << n << " at " << i / 1000.0f;
            previous = value;
        }
    }
}

TEST(Easing, ElasticAndBackOvershootWhereExpected) {
    // Starting from the end values 0 and 1 means that only a real undershoot or overshoot moves
    // these.
    float minIn = 0.0f, maxOut = 1.0f, minElasticIn = 0.0f, maxElasticOut = 1.0f;
    for (int i = 0; i <= 1000; ++i) {
        float t = i / 1000.0f;
        minIn = std::min(minIn, Ease(Easing::InBack, t));
        maxOut = std::max(maxOut, Ease(Easing::OutBack, t));
        minElasticIn = std::min(minElasticIn, Ease(Easing::InElastic, t));
        maxElasticOut = std::max(maxElasticOut, Ease(Easing::OutElastic, t));
    }
    // The standard back overshoot is about 10% of the span.
    EXPECT_NEAR(minIn, -0.1f, 0.01f);
    EXPECT_NEAR(maxOut, 1.1f, 0.01f);
    EXPECT_LT(minElasticIn, -0.1f);
    EXPECT_GT(maxElasticOut, 1.1f);
}

TEST(Easing, BounceAndFlashStayWithinTheSpan) {
    for (int n : {29, 30, 31, 32, 33, 34, 35}) {
        for (int i = 0; i <= 1000; ++i) {
            float v = Ease(n, i / 1000.0f);
            ASSERT_GE(v, -kTolerance) << n;
            ASSERT_LE(v, 1.0f + kTolerance) << n;
        }
    }
}

TEST(Easing, FlashCurvesBlinkFourTimes) {
    for (int n : {32, 33, 34, 35}) {
        int peaks = 0;
        bool high = false;
        for (int i = 0; i <= 4000; ++i) {
            float v = Ease(n, i / 4000.0f);
            // Must come before the flag is set on the next line, or no peak would be counted. The
            // flag clears only below 0.01, so many samples near one top still count as one blink.
            if (!high && v > 0.99f) ++peaks;
            if (v > 0.99f) high = true;
            if (v < 0.01f) high = false;
        }
        EXPECT_EQ(peaks, 4) << n;
    }
    // The plain curve peaks first at 1/7; in reaches that peak later (quad-in time), out sooner.
    EXPECT_NEAR(Ease(Easing::InFlash, std::sqrt(1.0f / 7.0f)), 1.0f, 1e-4f);
    // Quad-out time is 1 - (1 - t)^2, which equals 1/7 at t = 1 - sqrt(6/7), about 0.074.
    EXPECT_NEAR(Ease(Easing::OutFlash, 1.0f - std::sqrt(6.0f / 7.0f)), 1.0f, 1e-4f);
    EXPECT_LT(Ease(Easing::InFlash, 1.0f / 7.0f), 0.5f);
}

TEST(LoopPhase, RestartYoyoAndIncrementalAtChosenTimes) {
    struct Case {
        LoopType type;
        float elapsed;
        std::int64_t loop;
        float t;
        int direction;
        float progress;
    };
    // At two seconds a pass, 5.0 is 2.5 passes: loop 2, t 0.5. On a backward yoyo pass progress is
    // 1 - t, so 2.5 gives t 0.25 but progress 0.75.
    const float d = 2.0f;
    const Case cases[] = {
        {LoopType::Restart, 0.0f, 0, 0.0f, 1, 0.0f},
        {LoopType::Restart, 0.5f, 0, 0.25f, 1, 0.25f},
        {LoopType::Restart, 2.0f, 1, 0.0f, 1, 0.0f},  // a boundary starts the next pass
        {LoopType::Restart, 5.0f, 2, 0.5f, 1, 0.5f},
        {LoopType::Yoyo, 0.5f, 0, 0.25f, 1, 0.25f},
        {LoopType::Yoyo, 2.5f, 1, 0.25f, -1, 0.75f},  // coming back
        {LoopType::Yoyo, 4.5f, 2, 0.25f, 1, 0.25f},   // out again
        {LoopType::Yoyo, 7.0f, 3, 0.5f, -1, 0.5f},
        {LoopType::Incremental, 2.5f, 1, 0.25f, 1, 0.25f},
        {LoopType::Incremental, 7.0f, 3, 0.5f, 1, 0.5f},
        {LoopType::Restart, -1.0f, 0, 0.0f, 1, 0.0f},  // before the start reads as the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.type) << " at " << c.elapsed);
        LoopPhase p = PhaseAt(c.elapsed, d, c.type);
        EXPECT_EQ(p.loop, c.loop);
        EXPECT_NEAR(p.t, c.t, kTolerance);
        EXPECT_EQ(p.direction, c.direction);
        EXPECT_NEAR(p.progress, c.progress, kTolerance);
    }
}

TEST(LoopPhase, YoyoIsContinuousAcrossTurns) {
    for (float turn : {2.0f, 4.0f, 6.0f}) {
        LoopPhase before = PhaseAt(turn - 1e-3f, 2.0f, LoopType::Yoyo);
        LoopPhase after = PhaseAt(turn + 1e-3f, 2.0f, LoopType::Yoyo);
        // t jumps from near 1 to near 0 at a turn, but the change of direction cancels that:
        // around 2.0, progress is 0.9995 on both sides.
        EXPECT_NEAR(before.progress, after.progress, 2e-3f) << turn;
        EXPECT_NE(before.direction, after.direction) << turn;
    }
}

TEST(LoopPhase, IncrementalValueKeepsGrowingFromWhereTheLastPassEnded) {
    // The runner's formula: value = loop + Ease(progress), for a span of 1 from 0.
    auto value = [](float elapsed) {
        LoopPhase p = PhaseAt(elapsed, 1.0f, LoopType::Incremental);
        // At 2.999 this is 2 + 0.999 and at 3.0 it is 3 + 0; without the loop count the value
        // would drop back to 0 there.
        return static_cast<float>(p.loop) + Ease(Easing::Linear, p.progress);
    };
    EXPECT_NEAR(value(0.5f), 0.5f, kTolerance);
    EXPECT_NEAR(value(2.999f), 2.999f, 1e-3f);
    EXPECT_NEAR(value(3.0f), 3.0f, kTolerance);
    EXPECT_NEAR(value(3.25f), 3.25f, kTolerance);
}

TEST(LoopPhase, BadDurationsReadAsFinished) {
    for (float d : {0.0f, -1.0f, NAN, INFINITY}) {
        LoopPhase p = PhaseAt(3.0f, d, LoopType::Yoyo);
        EXPECT_EQ(p.loop, 0) << d;
        EXPECT_EQ(p.progress, 1.0f) << d;
    }
    // About 1e36 passes, far more than a 64-bit integer holds, and converting such a float to one
    // is undefined in C++. The checks therefore ask for a valid range, not an exact pass.
    LoopPhase far = PhaseAt(1e30f, 1e-6f, LoopType::Restart);
    EXPECT_GE(far.loop, 0);
    EXPECT_GE(far.t, 0.0f);
    EXPECT_LT(far.t, 1.0f);
}

}  // namespace
}  // namespace arena::tween
