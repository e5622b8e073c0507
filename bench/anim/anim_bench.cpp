// Cost of one frame of animation as the arena makes it: N characters whose controllers get their
// walk parameters set by name every frame, swing now and then (an event mid-swing, an exit back
// to idle), and a shake rig with a hit flash running. Allocations are counted per frame: the
// goal is none once warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/fx/shake_rig.h"

namespace {

using namespace arena;

std::shared_ptr<const AnimatorController> CharacterController() {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("X");
    c->AddFloat("Y");
    c->AddBool("Jalan");
    c->AddBool("IsTembak");
    c->AddBool("IsPakeSenjata");
    c->AddTrigger("Attack");
    c->AddTrigger("Knocked");
    c->AddState("Idle", 1.0f, true);
    c->AddState("Walk", 0.8f, true).Event(0.2f, "Step", 0).Event(0.6f, "Step", 1);
    c->AddState("Swing", 0.5f).Event(0.3f, "PlayAnim", 0);
    c->AddState("Knock", 0.4f).EventAtFraction(1.0f, "CheckKnock");
    c->AddTransition("Idle", "Walk").WhenBool("Jalan", true);
    c->AddTransition("Walk", "Idle").WhenBool("Jalan", false);
    c->AddTransition("Idle", "Swing").WhenTrigger("Attack");
    c->AddTransition("Walk", "Swing").WhenTrigger("Attack");
    c->AddTransition("Swing", "Idle").ExitTime(1.0f);
    c->AddTransition("Knock", "Idle").ExitTime(1.0f);
    c->AddAnyStateTransition("Knock").WhenTrigger("Knocked");
    return c;
}

void BM_AnimationFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World world(1);
    world.AddSystem<AnimationSystem>();
    world.AddSystem<FxSystem>();
    auto controller = CharacterController();
    long events = 0;
    std::vector<Animator*> animators;
    for (int i = 0; i < n; ++i) {
        auto& a = world.CreateObject("character").AddComponent<Animator>(controller);
        for (const char* e : {"Step", "PlayAnim", "CheckKnock"})
            a.BindEvent(e, [&events](int) { ++events; });
        animators.push_back(&a);
    }
    auto& rig = world.CreateObject("CameraRig").AddComponent<ShakeRig>();
    constexpr float kDt = 1.0f / 60.0f;
    for (int i = 0; i < 120; ++i) world.Step(kDt);  // warm up

    std::int64_t frame = 0;
    const arena::bench::AllocationScope scope;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < n; ++i) {
            Animator& a = *animators[std::size_t(i)];
            a.SetFloat("X", 0.5f);
            a.SetFloat("Y", -0.25f);
            a.SetBool("Jalan", (frame / 90 + i) % 2 == 0);
            if ((frame + i) % 120 == 0) a.SetTrigger("Attack");
            if ((frame + i) % 600 == 0) a.SetTrigger("Knocked");
        }
        if (frame % 60 == 0) {
            rig.Shake(0.2f, 0.1f);
            HitFlash::Flash(world, Color::Red(), 0.2f);
        }
        world.Step(kDt);
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(scope.Count()), benchmark::Counter::kAvgIterations);
    state.counters["events/frame"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnimationFrame)->ArgName("characters")->Arg(10)->Arg(60)->Arg(240);

}  // namespace

BENCHMARK_MAIN();
