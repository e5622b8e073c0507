#include "platform/tween/easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace arena::tween {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;             // about 10% overshoot
constexpr double kBackInOut = kBack * 1.525;  // the same overshoot over half the time
constexpr double kElastic = 2.0 * kPi / 3.0;  // period 0.3 of the whole span
constexpr double kElasticInOut = 2.0 * kPi / 4.5;

// Each family is written once as its "in" curve; "out" is the mirror 1 - in(1 - t) and
// "in-out" runs in over the first half and out over the second, so the three always agree.
using Curve = double (*)(double);

double SineIn(double t) {
    return 1.0 - std::cos(t * kPi / 2.0);
}
double QuadIn(double t) {
    return t * t;
}
double CubicIn(double t) {
    return t * t * t;
}
double QuartIn(double t) {
    return t * t * t * t;
}
double QuintIn(double t) {
    return t * t * t * t * t;
}
double ExpoIn(double t) {
    return t <= 0.0 ? 0.0 : std::exp2(10.0 * t - 10.0);
}
double CircIn(double t) {
    return 1.0 - std::sqrt(std::max(0.0, 1.0 - t * t));
}
double BackIn(double t) {
    return (kBack + 1.0) * t * t * t - kBack * t * t;
}

double ElasticIn(double t) {
    if (t <= 0.0 || t >= 1.0) return t <= 0.0 ? 0.0 : 1.0;
    return -std::exp2(10.0 * t - 10.0) * std::sin((t * 10.0 - 10.75) * kElastic);
}

double BounceOut(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}
double BounceIn(double t) {
    return 1.0 - BounceOut(1.0 - t);
}

double Out(Curve in, double t) {
    return 1.0 - in(1.0 - t);
}
double InOut(Curve in, double t) {
    return t < 0.5 ? in(2.0 * t) / 2.0 : 1.0 - in(2.0 - 2.0 * t) / 2.0;
}

// Elastic and back use a wider period and a larger overshoot in their in-out form, so the
// halves are not simply the squeezed in curve.
double ElasticInOut(double t) {
    if (t <= 0.0 || t >= 1.0) return t <= 0.0 ? 0.0 : 1.0;
    double s = std::sin((20.0 * t - 11.125) * kElasticInOut);
    return t < 0.5 ? -(std::exp2(20.0 * t - 10.0) * s) / 2.0
                   : std::exp2(-20.0 * t + 10.0) * s / 2.0 + 1.0;
}
double BackInOut(double t) {
    constexpr double c = kBackInOut;
    if (t < 0.5) return std::pow(2.0 * t, 2.0) * ((c + 1.0) * 2.0 * t - c) / 2.0;
    return (std::pow(2.0 * t - 2.0, 2.0) * ((c + 1.0) * (t * 2.0 - 2.0) + c) + 2.0) / 2.0;
}

// Flash: the value blinks between start and end four times and rests on the end, as
// sin^2(3.5 pi u). The in, out and in-out forms run the same blinks on quad-warped time, so
// the blinks quicken toward the end, slow toward the end, or slow at both ends.
double Blink(double u) {
    double s = std::sin(3.5 * kPi * u);
    return s * s;
}

double Evaluate(int number, double t) {
    switch (static_cast<Easing>(number)) {
        case Easing::Linear:
            return t;
        case Easing::InSine:
            return SineIn(t);
        case Easing::OutSine:
            return Out(SineIn, t);
        case Easing::InOutSine:
            return InOut(SineIn, t);
        case Easing::InQuad:
            return QuadIn(t);
        case Easing::OutQuad:
            return Out(QuadIn, t);
        case Easing::InOutQuad:
            return InOut(QuadIn, t);
        case Easing::InCubic:
            return CubicIn(t);
        case Easing::OutCubic:
            return Out(CubicIn, t);
        case Easing::InOutCubic:
            return InOut(CubicIn, t);
        case Easing::InQuart:
            return QuartIn(t);
        case Easing::OutQuart:
            return Out(QuartIn, t);
        case Easing::InOutQuart:
            return InOut(QuartIn, t);
        case Easing::InQuint:
            return QuintIn(t);
        case Easing::OutQuint:
            return Out(QuintIn, t);
        case Easing::InOutQuint:
            return InOut(QuintIn, t);
        case Easing::InExpo:
            return ExpoIn(t);
        case Easing::OutExpo:
            return Out(ExpoIn, t);
        case Easing::InOutExpo:
            return InOut(ExpoIn, t);
        case Easing::InCirc:
            return CircIn(t);
        case Easing::OutCirc:
            return Out(CircIn, t);
        case Easing::InOutCirc:
            return InOut(CircIn, t);
        case Easing::InElastic:
            return ElasticIn(t);
        case Easing::OutElastic:
            return Out(ElasticIn, t);
        case Easing::InOutElastic:
            return ElasticInOut(t);
        case Easing::InBack:
            return BackIn(t);
        case Easing::OutBack:
            return Out(BackIn, t);
        case Easing::InOutBack:
            return BackInOut(t);
        case Easing::InBounce:
            return BounceIn(t);
        case Easing::OutBounce:
            return BounceOut(t);
        case Easing::InOutBounce:
            return InOut(BounceIn, t);
        case Easing::Flash:
            return Blink(t);
        case Easing::InFlash:
            return Blink(QuadIn(t));
        case Easing::OutFlash:
            return Blink(Out(QuadIn, t));
        case Easing::InOutFlash:
            return Blink(InOut(QuadIn, t));
        case Easing::Default:
            break;
    }
    return Evaluate(static_cast<int>(kDefaultEasing), t);
}

}  // namespace

float Ease(int number, float t) {
    double x = t > 0.0f ? (t < 1.0f ? t : 1.0) : 0.0;  // also turns NaN into 0
    return static_cast<float>(Evaluate(number, x));
}

LoopPhase PhaseAt(float elapsed, float duration, LoopType type) {
    LoopPhase phase;
    if (!(duration > 0.0f) || !std::isfinite(duration)) {
        phase.t = 1.0f;
        phase.progress = 1.0f;
        return phase;
    }
    // Past 2^53 passes a double no longer tells one pass from the next; the loop then holds.
    constexpr double kMaxPasses = 9007199254740992.0;
    double passes = elapsed > 0.0f ? static_cast<double>(elapsed) / duration : 0.0;
    if (!(passes < kMaxPasses)) passes = kMaxPasses;
    double whole = std::floor(passes);
    double t = passes - whole;
    if (t >= 1.0) {
        whole += 1.0;
        t = 0.0;
    }
    phase.loop = static_cast<std::int64_t>(whole);
    phase.t = static_cast<float>(t);
    if (phase.t >= 1.0f) phase.t = std::nextafter(1.0f, 0.0f);
    phase.direction = (type == LoopType::Yoyo && phase.loop % 2 == 1) ? -1 : 1;
    phase.progress = phase.direction > 0 ? phase.t : 1.0f - phase.t;
    return phase;
}

}  // namespace arena::tween
