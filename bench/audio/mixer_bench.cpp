#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"

namespace {

using arena::audio::AudioClip;
using arena::audio::ClipPtr;
using arena::audio::kSampleRate;
using arena::audio::Mixer;

ClipPtr LongClip() {
    // A minute of noise-like samples: the voices never finish inside the timed loop's reach.
    std::vector<float> samples(static_cast<std::size_t>(kSampleRate) * 60);
    std::uint32_t state = 1;
    for (float& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
    return AudioClip::Make("noise", std::move(samples));
}

// Steady state: 16 (or 32) voices sounding, one 512-frame device block per iteration.
void BM_MixVoices512Frames(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    constexpr int kFrames = 512;
    ClipPtr clip = LongClip();
    Mixer mixer;
    std::vector<float> out(2 * kFrames);
    auto fill = [&] {
        while (mixer.ActiveVoices() < voices) {
            mixer.PlayOneShot(clip, 0.5f, 0.0f);
            mixer.Mix(out.data(), 1);  // start it now so the timed loop only mixes
        }
    };
    fill();
    std::uint64_t allocations = 0;
    std::int64_t mixes = 0;
    for (auto _ : state) {
        if (mixer.ActiveVoices() < voices) {
            state.PauseTiming();
            fill();
            state.ResumeTiming();
        }
        arena::bench::AllocationScope scope;
        mixer.Mix(out.data(), kFrames);
        allocations += scope.Count();
        ++mixes;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocs_per_mix"] =
        static_cast<double>(allocations) / static_cast<double>(mixes);
    state.counters["voices"] = voices;
    // Real-time budget: one 512-frame block lasts 11.6 ms of audio.
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(mixes) * kFrames / kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixVoices512Frames)->Arg(16)->Arg(32);

// A busy frame: two feedback one-shots queued before every block, so voices start, finish and
// get stolen inside the timed Mix.
void BM_MixWithTwoOneShotsPerBlock(benchmark::State& state) {
    constexpr int kFrames = 512;
    ClipPtr shoot = arena::audio::SynthesizeFeedbackSound("shoot");
    ClipPtr hit = arena::audio::SynthesizeFeedbackSound("hit");
    Mixer mixer;
    std::vector<float> out(2 * kFrames);
    std::uint64_t mixAllocations = 0;
    std::int64_t mixes = 0;
    for (auto _ : state) {
        mixer.PlayOneShot(shoot, 0.8f, -0.3f);
        mixer.PlayOneShot(hit, 0.8f, 0.3f);
        arena::bench::AllocationScope scope;
        mixer.Mix(out.data(), kFrames);
        mixAllocations += scope.Count();
        ++mixes;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocs_per_mix"] =
        static_cast<double>(mixAllocations) / static_cast<double>(mixes);
    state.counters["active_voices"] = mixer.ActiveVoices();
}
BENCHMARK(BM_MixWithTwoOneShotsPerBlock);

}  // namespace

BENCHMARK_MAIN();
