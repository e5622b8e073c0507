/*
 * Renders short sound effects from arithmetic alone, with no sound files. Each recipe function
 * creates a Builder of fixed duration, adds Tone and Noise layers that sum into one buffer of
 * doubles, and calls Finish to level and fade the result. A table pairs names with recipes;
 * SynthesizeFeedbackSound looks a name up there, runs its recipe and wraps the samples in an
 * AudioClip. Noise comes from fixed seeds, so a recipe repeats the same sequence on every call.
 * Nothing is cached here, so each call renders again.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace arena::audio {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Finish scales every clip to this peak, so amplitudes inside a recipe only set the balance
// between its layers.
constexpr double kPeak = 0.8;
constexpr double kFadeInSeconds = 0.002;
constexpr double kFadeOutSeconds = 0.008;

enum class Wave { Sine, Triangle, Square, Saw };

// Takes the phase in radians and gives a value of roughly -1 to 1. The shapes repeat every 2 pi,
// the saw too because its harmonics are whole multiples, so the caller may wrap the phase freely.
double Oscillate(Wave wave, double phase) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(phase);
        case Wave::Triangle:
            return 2.0 / std::numbers::pi * std::asin(std::sin(phase));
        // Softened and band-limited shapes: the naive ones alias into a harsh hiss.
        case Wave::Square:
            return std::tanh(4.0 * std::sin(phase)) / std::tanh(4.0);
        case Wave::Saw: {
            double sum = 0.0;
            // Stops at the sixth harmonic, so a 440 Hz saw reaches no higher than 2640 Hz.
            for (int k = 1; k <= 6; ++k) sum += std::sin(k * phase) / k;
            return sum * 0.6;
        }
    }
    return 0.0;
}

// Amplitude over one layer: linear attack, optional exponential decay (time constant `decay`),
// linear release over the layer's last `release` seconds.
struct Envelope {
    double attack = 0.002;
    double decay = 0.0;
    double release = 0.01;

    // Here t counts seconds from the layer's start. The factors multiply, so attack and release
    // may overlap in a short layer. With attack 0.002 and decay 0.008, the level at 0.010 s has
    // fallen to 1/e, about 0.37; a decay of 0 holds it level. With release 0.01, the level is
    // halved again when 0.005 s remain.
    double At(double t, double length) const {
        double a = attack > 0.0 && t < attack ? t / attack : 1.0;
        if (decay > 0.0) a *= std::exp(-std::max(0.0, t - attack) / decay);
        double left = length - t;
        if (release > 0.0 && left < release) a *= std::max(0.0, left / release);
        return a;
    }
};

// Both frequencies must be above zero, since the glide is built on their ratio. Layers are written
// with designated initializers, which must follow the order of these fields.
struct Tone {
    double start = 0.0;
    double length = 0.1;
    double fromHz = 440.0;
    double toHz = 440.0;  // glides exponentially from fromHz
    Wave wave = Wave::Sine;
    double amplitude = 1.0;
    Envelope envelope;
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0;  // fraction of the frequency
    double tremoloHz = 0.0;
    double tremoloDepth = 0.0;  // fraction of the amplitude
};

// As with Tone, both cutoffs must be above zero for the sweep's ratio to work.
struct Noise {
    double start = 0.0;
    double length = 0.1;
    double amplitude = 1.0;
    Envelope envelope;
    double fromCutoffHz = 4000.0;  // one-pole low-pass, swept exponentially
    double toCutoffHz = 4000.0;
    std::uint32_t seed = 1;
};

class Builder {
public:
    explicit Builder(double seconds)
        : samples_(static_cast<std::size_t>(std::lround(seconds * kSampleRate)), 0.0) {}

    // Pitch moves by equal ratios: 2000 to 1200 Hz passes about 1549 Hz halfway, the geometric
    // mean. The phase is added up frame by frame, because multiplying a changing frequency by t
    // would give the wrong pitch during a glide. The wave is read before the phase steps, so each
    // tone starts at phase 0.
    Builder& Add(const Tone& tone) {
        double phase = 0.0;
        ForEachFrame(tone.start, tone.length, [&](double t, double u) {
            double hz = tone.fromHz * std::pow(tone.toHz / tone.fromHz, u);
            if (tone.vibratoDepth > 0.0) {
                hz *= 1.0 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoHz * t);
            }
            double gain = tone.amplitude * tone.envelope.At(t, tone.length);
            if (tone.tremoloDepth > 0.0) {
                // The factor swings between 1 and 1 - tremoloDepth and starts at 1, so tremolo
                // only ever lowers the level: depth 0.4 dips to 0.6.
                gain *=
                    1.0 - tone.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * tone.tremoloHz * t));
            }
            double value = gain * Oscillate(tone.wave, phase);
            phase = std::fmod(phase + kTwoPi * hz / kSampleRate, kTwoPi);
            return value;
        });
        return *this;
    }

    Builder& Add(const Noise& noise) {
        std::uint32_t state = noise.seed;
        double filtered = 0.0;
        ForEachFrame(noise.start, noise.length, [&](double t, double u) {
            // A fixed LCG rather than the library's distributions, whose output may differ
            // between standard libraries.
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the state map to -1 up to just below 1. The low bits are dropped
            // because they repeat with short periods in this kind of generator.
            double white = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
            double cutoff = noise.fromCutoffHz * std::pow(noise.toCutoffHz / noise.fromCutoffHz, u);
            // Moves the output a fraction of the way to the new sample: about 0.43 at a 4000 Hz
            // cutoff, about 0.08 at 600 Hz. Low cutoffs therefore make the layer quieter as well
            // as duller.
            filtered += (1.0 - std::exp(-kTwoPi * cutoff / kSampleRate)) * (white - filtered);
            return noise.amplitude * noise.envelope.At(t, noise.length) * filtered;
        });
        return *this;
    }

    // Scales first and fades second, so a peak that falls inside a fade comes out below kPeak. The
    // Builder is left unchanged.
    std::vector<float> Finish() const {
        double peak = 0.0;
        for (double s : samples_) peak = std::max(peak, std::abs(s));
        // A silent buffer has no peak to divide by and stays silent.
        const double scale = peak > 0.0 ? kPeak / peak : 0.0;
        const std::size_t n = samples_.size();
        const double fadeIn = kFadeInSeconds * kSampleRate;
        const double fadeOut = kFadeOutSeconds * kSampleRate;
        std::vector<float> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            double w = 1.0;
            double fromStart = static_cast<double>(i);
            double fromEnd = static_cast<double>(n - 1 - i);
            // The raised-cosine fades cover about 88 frames at the start and 353 at the end. The
            // first and last samples become exactly 0, so the clip cannot click at its edges even
            // if a layer is cut off there.
            if (fromStart < fadeIn)
                w *= 0.5 - 0.5 * std::cos(std::numbers::pi * fromStart / fadeIn);
            if (fromEnd < fadeOut) w *= 0.5 - 0.5 * std::cos(std::numbers::pi * fromEnd / fadeOut);
            out[i] = static_cast<float>(samples_[i] * scale * w);
        }
        return out;
    }

private:
    // Calls the layer once per frame in rising order, which the running phase and filter state
    // depend on. It passes the time in seconds and the progress u, which starts at 0 and stops
    // just short of 1. Frames past the buffer's end are dropped, but u still follows the full
    // length, so a cut layer keeps its sweep speed.
    template <typename Layer>
    void ForEachFrame(double start, double length, Layer&& layer) {
        auto first = static_cast<std::size_t>(std::lround(start * kSampleRate));
        auto count = static_cast<std::size_t>(std::lround(length * kSampleRate));
        for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            samples_[first + i] += layer(t, static_cast<double>(i) / static_cast<double>(count));
        }
    }

    std::vector<double> samples_;
};

// For struck sounds: a 2 ms attack, then decay at once. The release brings what is left of the
// decay down to zero by the layer's end.
Envelope Plucked(double decay, double release = 0.01) {
    return {0.002, decay, release};
}

std::vector<float> Click() {
    return Builder(0.05)
        .Add(Tone{.length = 0.05, .fromHz = 2000, .toHz = 1200, .envelope = Plucked(0.008)})
        .Add(Noise{.length = 0.02,
                   .amplitude = 0.3,
                   .envelope = Plucked(0.003),
                   .fromCutoffHz = 6000,
                   .toCutoffHz = 6000,
                   .seed = 11})
        .Finish();
}

std::vector<float> Defeat() {
    // A falling minor figure, the last note sagging.
    Envelope note{0.01, 0.0, 0.05};
    // The notes meet edge to edge at 0.25 and 0.5 s. Each releases to zero before the next begins,
    // so the joins do not click.
    return Builder(1.0)
        .Add(Tone{.start = 0.0,
                  .length = 0.25,
                  .fromHz = 392,
                  .toHz = 392,
                  .wave = Wave::Saw,
                  .amplitude = 0.6,
                  .envelope = note})
        .Add(Tone{.start = 0.25,
                  .length = 0.25,
                  .fromHz = 311,
                  .toHz = 311,
                  .wave = Wave::Saw,
                  .amplitude = 0.6,
                  .envelope = note})
        .Add(Tone{.start = 0.5,
                  .length = 0.5,
                  .fromHz = 262,
                  .toHz = 233,
                  .wave = Wave::Saw,
                  .amplitude = 0.6,
                  .envelope = {0.01, 0.4, 0.15},
                  .vibratoHz = 5,
                  .vibratoDepth = 0.01})
        .Finish();
}

std::vector<float> Success() {
    Builder b(0.6);
    const double notes[] = {523.25, 659.25, 783.99};
    for (int i = 0; i < 3; ++i) {
        // Notes start every 0.08 s but last 0.12 s, so neighbours overlap by 0.04 s. The closing
        // note enters at 0.24 s, while the third still sounds until 0.28 s.
        b.Add(Tone{.start = 0.08 * i,
                   .length = 0.12,
                   .fromHz = notes[i],
                   .toHz = notes[i],
                   .wave = Wave::Triangle,
                   .amplitude = 0.7,
                   .envelope = Plucked(0.1)});
    }
    return b
        .Add(Tone{.start = 0.24,
                  .length = 0.36,
                  .fromHz = 1046.5,
                  .toHz = 1046.5,
                  .wave = Wave::Triangle,
                  .envelope = Plucked(0.15, 0.05)})
        .Finish();
}

std::vector<float> Failure() {
    Envelope note{0.005, 0.0, 0.03};
    // The first note ends at 0.18 s and the second starts at 0.2 s, leaving a 20 ms gap that keeps
    // them apart.
    return Builder(0.4)
        .Add(Tone{
            .length = 0.18, .fromHz = 220, .toHz = 220, .wave = Wave::Square, .envelope = note})
        .Add(Tone{.start = 0.2,
                  .length = 0.2,
                  .fromHz = 165,
                  .toHz = 160,
                  .wave = Wave::Square,
                  .envelope = note})
        .Finish();
}

std::vector<float> Jump() {
    // The second tone runs from twice 280 to twice 720 Hz, so it stays an octave above the first
    // through the whole glide. Its shorter decay makes the sound mellow as it rises.
    return Builder(0.25)
        .Add(Tone{.length = 0.25, .fromHz = 280, .toHz = 720, .envelope = Plucked(0.12, 0.04)})
        .Add(Tone{.length = 0.25,
                  .fromHz = 560,
                  .toHz = 1440,
                  .wave = Wave::Triangle,
                  .amplitude = 0.25,
                  .envelope = Plucked(0.08, 0.04)})
        .Finish();
}

std::vector<float> Shoot() {
    // The noise sweep passes about 2530 Hz halfway, so the bright start gives way quickly to the
    // low falling tone.
    return Builder(0.2)
        .Add(Noise{.length = 0.2,
                   .envelope = Plucked(0.04),
                   .fromCutoffHz = 8000,
                   .toCutoffHz = 800,
                   .seed = 23})
        .Add(Tone{
            .length = 0.2, .fromHz = 180, .toHz = 60, .amplitude = 0.8, .envelope = Plucked(0.05)})
        .Finish();
}

std::vector<float> Reload() {
    // Magazine out, a slide, magazine in.
    Builder b(0.45);
    for (double at : {0.0, 0.28}) {
        b.Add(Noise{.start = at,
                    .length = 0.05,
                    .envelope = Plucked(0.01),
                    .fromCutoffHz = 7000,
                    .toCutoffHz = 3000,
                    .seed = 31 + static_cast<std::uint32_t>(at * 100)});
        b.Add(Tone{.start = at,
                   .length = 0.06,
                   .fromHz = 2500,
                   .toHz = 2400,
                   .amplitude = 0.4,
                   .envelope = Plucked(0.015)});
    }
    // This layer runs from 0.07 to 0.23 s, between the two clicks. The last click ends at 0.34 s,
    // and the rest of the 0.45 s stays silent.
    return b
        .Add(Noise{.start = 0.07,
                   .length = 0.16,
                   .amplitude = 0.3,
                   .envelope = {0.03, 0.0, 0.05},
                   .fromCutoffHz = 1500,
                   .toCutoffHz = 2500,
                   .seed = 37})
        .Finish();
}

std::vector<float> Hit() {
    return Builder(0.15)
        .Add(Tone{.length = 0.15, .fromHz = 160, .toHz = 70, .envelope = Plucked(0.04)})
        .Add(Noise{.length = 0.1,
                   .amplitude = 0.6,
                   .envelope = Plucked(0.02),
                   .fromCutoffHz = 3000,
                   .toCutoffHz = 3000,
                   .seed = 41})
        .Finish();
}

std::vector<float> Coin() {
    // The first note holds its level and stops within 10 ms, just as the second starts at 0.07 s
    // and rings out.
    return Builder(0.3)
        .Add(Tone{.length = 0.07,
                  .fromHz = 987.77,
                  .toHz = 987.77,
                  .wave = Wave::Square,
                  .amplitude = 0.6,
                  .envelope = {0.002, 0.0, 0.01}})
        .Add(Tone{.start = 0.07,
                  .length = 0.23,
                  .fromHz = 1318.5,
                  .toHz = 1318.5,
                  .wave = Wave::Square,
                  .amplitude = 0.6,
                  .envelope = Plucked(0.08, 0.03)})
        .Finish();
}

std::vector<float> Gem() {
    // Three high notes, each with a slightly detuned twin for a shimmer.
    Builder b(0.5);
    const double notes[] = {1567.98, 2093.0, 2637.02};
    for (int i = 0; i < 3; ++i) {
        for (double detune : {1.0, 1.004}) {
            // The twin of the first note is about 6.3 Hz higher, so the pair beats at that rate.
            // Lengths shrink by each note's delay, so all the notes end together at 0.5 s.
            b.Add(Tone{.start = 0.06 * i,
                       .length = 0.5 - 0.06 * i,
                       .fromHz = notes[i] * detune,
                       .toHz = notes[i] * detune,
                       .amplitude = 0.4,
                       .envelope = Plucked(0.15, 0.05)});
        }
    }
    return b.Finish();
}

std::vector<float> Health() {
    // Both tones rise one octave and keep a 3:2 ratio throughout. Only the lower one pulses, six
    // times in its half second, while the upper stays steady.
    return Builder(0.5)
        .Add(Tone{.length = 0.5,
                  .fromHz = 440,
                  .toHz = 880,
                  .envelope = {0.05, 0.0, 0.15},
                  .tremoloHz = 12,
                  .tremoloDepth = 0.4})
        .Add(Tone{.length = 0.5,
                  .fromHz = 660,
                  .toHz = 1320,
                  .amplitude = 0.3,
                  .envelope = {0.08, 0.0, 0.15}})
        .Finish();
}

std::vector<float> Melee() {
    // A whoosh: noise swelling and brightening, then falling away.
    return Builder(0.2)
        .Add(Noise{.length = 0.2,
                   .envelope = {0.08, 0.0, 0.11},
                   .fromCutoffHz = 300,
                   .toCutoffHz = 3000,
                   .seed = 53})
        .Finish();
}

std::vector<float> Death() {
    // Vibrato at 18 Hz swings the pitch 3 percent either way, fast enough to sound rough. The
    // noise covers only the first half.
    return Builder(0.8)
        .Add(Tone{.length = 0.8,
                  .fromHz = 440,
                  .toHz = 90,
                  .wave = Wave::Saw,
                  .envelope = {0.005, 0.35, 0.1},
                  .vibratoHz = 18,
                  .vibratoDepth = 0.03})
        .Add(Noise{.length = 0.4,
                   .amplitude = 0.3,
                   .envelope = Plucked(0.12),
                   .fromCutoffHz = 1200,
                   .toCutoffHz = 300,
                   .seed = 59})
        .Finish();
}

std::vector<float> KillNotice() {
    return Builder(0.35)
        .Add(Tone{.length = 0.1,
                  .fromHz = 1174.66,
                  .toHz = 1174.66,
                  .wave = Wave::Triangle,
                  .envelope = {0.002, 0.0, 0.02}})
        .Add(Tone{.start = 0.1,
                  .length = 0.25,
                  .fromHz = 1567.98,
                  .toHz = 1567.98,
                  .wave = Wave::Triangle,
                  .envelope = Plucked(0.1, 0.04)})
        .Finish();
}

std::vector<float> Spawn() {
    // The 0.3 s attack and 0.2 s release fill the whole length, so the sound swells to a single
    // peak and falls without holding.
    return Builder(0.5)
        .Add(Tone{.length = 0.5,
                  .fromHz = 200,
                  .toHz = 1200,
                  .envelope = {0.3, 0.0, 0.2},
                  .vibratoHz = 9,
                  .vibratoDepth = 0.02})
        .Add(Tone{.length = 0.5,
                  .fromHz = 400,
                  .toHz = 2400,
                  .wave = Wave::Triangle,
                  .amplitude = 0.3,
                  .envelope = {0.3, 0.0, 0.2}})
        .Finish();
}

std::vector<float> Explosion() {
    // Noise and tone both sink in pitch while they decay; the tone drops exactly one octave, from
    // 60 to 30 Hz.
    return Builder(1.0)
        .Add(Noise{.length = 1.0,
                   .envelope = {0.003, 0.3, 0.2},
                   .fromCutoffHz = 2000,
                   .toCutoffHz = 200,
                   .seed = 67})
        .Add(Tone{.length = 1.0,
                  .fromHz = 60,
                  .toHz = 30,
                  .amplitude = 0.7,
                  .envelope = {0.003, 0.25, 0.2}})
        .Finish();
}

std::vector<float> Footstep() {
    // The 600 Hz cutoff weakens the noise a good deal, so the tone's 0.5 weighs more in the mix
    // than the number suggests.
    return Builder(0.08)
        .Add(Noise{.length = 0.08,
                   .envelope = Plucked(0.015),
                   .fromCutoffHz = 600,
                   .toCutoffHz = 600,
                   .seed = 71})
        .Add(Tone{
            .length = 0.08, .fromHz = 90, .toHz = 80, .amplitude = 0.5, .envelope = Plucked(0.02)})
        .Finish();
}

struct Recipe {
    std::string_view name;
    std::vector<float> (*build)();
};

// The size must match the list: an extra entry would not compile, and a short list would leave
// entries with a null build pointer.
constexpr std::array<Recipe, 17> kRecipes = {{
    {"click", Click},
    {"defeat", Defeat},
    {"success", Success},
    {"failure", Failure},
    {"jump", Jump},
    {"shoot", Shoot},
    {"reload", Reload},
    {"hit", Hit},
    {"coin", Coin},
    {"gem", Gem},
    {"health", Health},
    {"melee", Melee},
    {"death", Death},
    {"kill_notice", KillNotice},
    {"spawn", Spawn},
    {"explosion", Explosion},
    {"footstep", Footstep},
}};

// Built from the recipe table at compile time, so the public names cannot drift from what can be
// synthesized. Its static storage keeps the returned span valid for the whole run.
constexpr auto kNames = [] {
    std::array<std::string_view, kRecipes.size()> names{};
    for (std::size_t i = 0; i < kRecipes.size(); ++i) names[i] = kRecipes[i].name;
    return names;
}();

}  // namespace

std::span<const std::string_view> FeedbackSoundNames() {
    return kNames;
}

// Names must match exactly, including case; an unknown one gives null. Rendering does real work on
// the calling thread, so repeated use should go through AudioSystem::Clip, which keeps the result.
ClipPtr SynthesizeFeedbackSound(std::string_view name) {
    for (const Recipe& recipe : kRecipes) {
        if (recipe.name == name) return AudioClip::Make(std::string(name), recipe.build());
    }
    return nullptr;
}

}  // namespace arena::audio
