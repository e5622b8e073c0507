/*
 * Pins down the sign and order conventions of the vector and quaternion maths: which way a
 * positive turn goes, how Euler angles combine and in which range they read back. Expected values
 * are written out by hand or built from single-axis turns, and most are compared within a
 * tolerance because the results carry rounding. The tests are independent of one another.
 */
#include <gtest/gtest.h>

#include "platform/math/mathf.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace arena {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathConventions, PositiveTurnAboutUpTakesForwardTowardRight) {
    ExpectNear(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(0, -90, 0) * Vector3::Forward(), Vector3::Left());
    // Pitch down: a positive turn about right takes forward toward down.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
}

TEST(MathConventions, EulerAppliesRollThenPitchThenYaw) {
    Quaternion q = Quaternion::Euler(30, 60, 45);
    // The rightmost factor acts on a vector first, so this product rolls 45 about forward, pitches
    // 30 about right and then yaws 60 about up.
    Quaternion byHand = Quaternion::AngleAxis(60, Vector3::Up()) *
                        Quaternion::AngleAxis(30, Vector3::Right()) *
                        Quaternion::AngleAxis(45, Vector3::Forward());
    // Compares the angle between the rotations rather than their components, since a quaternion
    // and its negation stand for the same rotation.
    EXPECT_NEAR(Angle(q, byHand), 0.0f, 1e-3f);
}

TEST(MathConventions, EulerAnglesRoundTripInto0To360) {
    // Angles come back wrapped: -10 reads as 350 and 450 as 90.
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 450, 0}, {0, 90, 0}},
        {{80, 190, 5}, {80, 190, 5}},
    };
    for (const auto& c : cases) ExpectNear(Quaternion::Euler(c.in).EulerAngles(), c.out, 1e-2f);
}

TEST(MathConventions, LookRotationPointsForwardAlongDirection) {
    // The last two directions are not unit length, hence the comparison with the normalised
    // vector.
    Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}};
    for (Vector3 d : dirs)
        ExpectNear(Quaternion::LookRotation(d) * Vector3::Forward(), d.Normalized());
    EXPECT_NEAR(Quaternion::LookRotation({1, 0, 0}).EulerAngles().y, 90.0f, 1e-3f);
    // Straight up has no defined yaw but must still point up.
    ExpectNear(Quaternion::LookRotation({0, 1, 0}) * Vector3::Forward(), Vector3::Up());
}

TEST(MathConventions, SignedAngleIsPositiveFromForwardToRightAboutUp) {
    EXPECT_NEAR(SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-3f);
    EXPECT_NEAR(SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90.0f, 1e-3f);
    // Opposite vectors have a zero cross product and so no side to take the sign from; the half
    // turn must read as +180.
    EXPECT_NEAR(SignedAngle(Vector3::Forward(), Vector3::Back(), Vector3::Up()), 180.0f, 1e-3f);
    EXPECT_NEAR(Angle(Vector3::Forward(), {1, 0, 1}), 45.0f, 1e-3f);
}

TEST(MathConventions, RotationLerpTakesTheShorterArcAndStaysNormalised) {
    // Yaw 350 and yaw 10 are 20 degrees apart through 0 but 340 the other way, so halfway along
    // the short arc is yaw 0, the identity.
    Quaternion a = Quaternion::Euler(0, 350, 0);
    Quaternion b = Quaternion::Euler(0, 10, 0);
    Quaternion mid = Lerp(a, b, 0.5f);
    EXPECT_NEAR(Dot(mid, mid), 1.0f, 1e-5f);
    EXPECT_NEAR(Angle(mid, Quaternion::Identity()), 0.0f, 1e-2f);
    // The same pair with one side negated (same rotation) still goes the short way.
    Quaternion bNeg{-b.x, -b.y, -b.z, -b.w};
    EXPECT_NEAR(Angle(Lerp(a, bNeg, 0.5f), Quaternion::Identity()), 0.0f, 1e-2f);
    EXPECT_NEAR(Angle(Lerp(a, b, 2.0f), b), 0.0f, 1e-2f);  // t is clamped
}

TEST(MathConventions, ClampAndAngleHelpers) {
    EXPECT_EQ(mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(mathf::Clamp(7, 1, 5), 5);
    EXPECT_NEAR(mathf::DeltaAngle(350, 10), 20.0f, 1e-4f);
    EXPECT_NEAR(mathf::DeltaAngle(10, 350), -20.0f, 1e-4f);
    EXPECT_NEAR(mathf::NormalizeAngle360(-90), 270.0f, 1e-4f);
    ExpectNear(MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // The step of 3 is longer than the 1 left to go, so the result stops on the target.
    ExpectNear(MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
}

}  // namespace
}  // namespace arena
