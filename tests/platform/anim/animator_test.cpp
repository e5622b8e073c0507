/*
 * Checks the animator's state machine: when states change, which events fire and in what order,
 * and how parameters, speed, enabling and pose data affect it. Most tests build a controller, put
 * it on an object through the shared fixture, step the world by chosen frame lengths, and compare
 * the current state and the journal of received events. The controller can be shared by several
 * animators, while state, time and parameters belong to each animator. Frame lengths are mostly
 * quarter seconds, so sums are exact and an event or exit falls on a known frame. Event timing and
 * transition conditions are tabulated as parameterized cases; the rest are single scenarios.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "anim_fixture.h"

namespace arena {
namespace {

using test::AnimWorld;
using test::EventSink;
using test::Journal;

// --- events fire once per pass at their time ---------------------------------------------

struct PassCase {
    // Also becomes the generated test's name, so it must be unique in the table and use only
    // characters GoogleTest accepts there.
    const char* name;
    float duration;
    bool loop;
    std::vector<float> eventTimes;  // event i is "Hit" with argument i
    float exitTime;                 // below 0: no transition out
    // One world step per entry, in seconds; a single long entry tests a pass that crosses several
    // event times or loops.
    std::vector<float> frames;
    // The whole journal in order, so a missing, repeated or misplaced event fails the case.
    Journal expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the case type. Without it, a failure would print the raw bytes of the case.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<float> Frames(int n, float dt) {
    return std::vector<float>(std::size_t(n), dt);
}

// Combines the fixture's world and journal with one table row per test.
class EventPasses : public AnimWorld, public ::testing::WithParamInterface<PassCase> {};

TEST_P(EventPasses, FireOncePerPassAtTheirTime) {
    const PassCase& c = GetParam();
    auto ctl = std::make_shared<AnimatorController>();
    // The first state added is the one an animator starts in, so A must be added before B.
    auto a = ctl->AddState("A", c.duration, c.loop);
    for (std::size_t i = 0; i < c.eventTimes.size(); ++i)
        a.Event(c.eventTimes[i], "Hit", static_cast<int>(i));
    // B carries no events, so whatever the journal holds came from A.
    ctl->AddState("B", 1.0f, true);
    if (c.exitTime >= 0.0f) ctl->AddTransition("A", "B").ExitTime(c.exitTime);
    // A controller with mistakes has its faulty parts altered or left out, which would make the
    // timing results below meaningless.
    ASSERT_TRUE(ctl->Errors().empty());
    Actor(ctl);
    for (float dt : c.frames) world.Step(dt);
    EXPECT_EQ(journal, c.expected);
}

// Worked rows: 14 frames of 0.25 s make 3.5 s, so an event at 0.5 in a one-second loop fires at
// 0.5, 1.5, 2.5 and 3.5. With a 0.5 s loop and an event at zero, one second fires it at 0, 0.5 and
// 1. One frame of 2.25 s runs events 0, 1, 2 twice and then 0 again at 2 s, since an end event
// comes before the next loop's start event. An exit at 0.5 lets the event at 0.25 fire but not the
// one at 0.75, even inside a three-second frame.
INSTANTIATE_TEST_SUITE_P(
    Table, EventPasses,
    ::testing::Values(
        PassCase{"AtZeroOnEntering", 1, false, {0}, -1, Frames(8, 0.25f), {"Hit:0"}},
        PassCase{"AtTheEndNotYetReached", 1, false, {1}, -1, Frames(3, 0.25f), {}},
        PassCase{"AtTheEndOnce", 1, false, {1}, -1, Frames(8, 0.25f), {"Hit:0"}},
        PassCase{"AtTheEndBeforeAnExitAtTheEnd", 1, false, {1}, 1, Frames(8, 0.25f), {"Hit:0"}},
        PassCase{"LoopingEachLoop",
                 1,
                 true,
                 {0.5f},
                 -1,
                 Frames(14, 0.25f),
                 {"Hit:0", "Hit:0", "Hit:0", "Hit:0"}},
        PassCase{"LoopingAtZeroOnEnteringAndEachLoopStart",
                 0.5f,
                 true,
                 {0},
                 -1,
                 Frames(4, 0.25f),
                 {"Hit:0", "Hit:0", "Hit:0"}},
        PassCase{"LongFrameSpanningTwoLoops", 1, true, {0.5f}, -1, {2.25f}, {"Hit:0", "Hit:0"}},
        PassCase{"LongFrameKeepsTimeOrderAcrossLoops",
                 1,
                 true,
                 {0, 0.5f, 1},
                 -1,
                 {2.25f},
                 {"Hit:0", "Hit:1", "Hit:2", "Hit:0", "Hit:1", "Hit:2", "Hit:0"}},
        PassCase{"ExitBeforeTheEventTime", 1, false, {0.8f}, 0.5f, Frames(8, 0.25f), {}},
        PassCase{"ExitInsideALongFrameEndsTheStatesEvents",
                 1,
                 true,
                 {0.25f, 0.75f},
                 0.5f,
                 {3.0f},
                 {"Hit:0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimWorld, ExitTimeSwitchesAtItsMomentAndSpendsTheRestInTheNextState) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("A", 1.0f);
    ctl->AddState("B", 2.0f).Event(0.0f, "Hit", 7);
    // Exit time is a fraction of the state's length; A lasts one second, so here it is also 0.75
    // s.
    ctl->AddTransition("A", "B").ExitTime(0.75f);
    Animator& an = Actor(ctl);

    world.Step(0.5f);
    EXPECT_EQ(an.CurrentStateName(), "A");
    EXPECT_FLOAT_EQ(an.NormalizedTime(), 0.5f);
    world.Step(0.5f);  // reaches 0.75 a quarter second in
    EXPECT_EQ(an.CurrentStateName(), "B");
    // The two steps make 1.0 s and the exit took place at 0.75 s, so the remaining 0.25 s was
    // spent in B rather than lost.
    EXPECT_FLOAT_EQ(an.CurrentStateTime(), 0.25f);
    EXPECT_EQ(journal, Journal{"Hit:7"});  // B's entry event, in the same pass
}

TEST_F(AnimWorld, ExitTimeWithAConditionWaitsForIt) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddBool("go");
    ctl->AddState("Once", 1.0f);
    ctl->AddState("Loop", 1.0f, true);
    ctl->AddState("B", 1.0f, true);
    // The same condition is put on a state that ends and on one that loops, because a missed exit
    // time behaves differently in the two.
    ctl->AddTransition("Once", "B").ExitTime(1.0f).WhenBool("go", true);
    ctl->AddTransition("Loop", "B").ExitTime(0.5f).WhenBool("go", true);

    // Past the end of a state that does not loop, the transition stays open.
    Animator& once = Actor(ctl);
    // Two seconds, twice the state's length, so the exit time has long passed when the condition
    // turns true.
    world.RunFrames(8, kDt);
    EXPECT_EQ(once.CurrentStateName(), "Once");
    once.SetBool("go", true);
    world.Step(kDt);
    EXPECT_EQ(once.CurrentStateName(), "B");

    // On a looping state it is tried at that fraction of each loop only.
    Animator& loop = Actor(ctl);
    // A new animator starts in "Once", so it has to be moved to the looping state by hand.
    loop.Play("Loop");
    world.RunFrames(3, kDt);  // 0.75 into the first loop
    // Set after the 0.5 mark of this loop has gone by. The next chance is at 1.5 s, three steps
    // on, at times 1.0, 1.25 and 1.5.
    loop.SetBool("go", true);
    world.Step(kDt);
    EXPECT_EQ(loop.CurrentStateName(), "Loop");
    world.Step(kDt);  // 1.25: not yet
    EXPECT_EQ(loop.CurrentStateName(), "Loop");
    world.Step(kDt);  // 1.5
    EXPECT_EQ(loop.CurrentStateName(), "B");
}

// --- triggers ----------------------------------------------------------------------------

TEST_F(AnimWorld, TriggerThatFiresATransitionIsConsumed) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddTrigger("Attack");
    ctl->AddTrigger("Knocked");
    ctl->AddState("Idle", 1.0f, true);
    ctl->AddState("Swing", 0.5f).Event(0.25f, "Hit", 0);
    // The event sits at the state's very end, at the same moment as its exit below, so it must
    // fire before the state is left.
    ctl->AddState("Knock", 0.5f).Event(0.5f, "End");
    ctl->AddTransition("Idle", "Swing").WhenTrigger("Attack");
    ctl->AddTransition("Swing", "Idle").ExitTime(1.0f);
    ctl->AddTransition("Knock", "Idle").ExitTime(1.0f);
    // No source state is named, so this can be taken from whichever state is current; the test
    // takes it from Idle.
    ctl->AddAnyStateTransition("Knock").WhenTrigger("Knocked");
    Animator& an = Actor(ctl);

    an.SetTrigger("Attack");
    world.Step(kDt);
    EXPECT_EQ(an.CurrentStateName(), "Swing");
    EXPECT_FALSE(an.GetTrigger("Attack"));
    world.Step(kDt);
    EXPECT_EQ(journal, Journal{"Hit:0"});
    world.Step(kDt);  // swing over, back to idle; one press, one swing
    EXPECT_EQ(an.CurrentStateName(), "Idle");
    // A full second in Idle would start a second swing if the trigger were still set.
    world.RunFrames(4, kDt);
    EXPECT_EQ(an.CurrentStateName(), "Idle");

    an.SetTrigger("Knocked");  // from any state
    world.Step(kDt);
    EXPECT_EQ(an.CurrentStateName(), "Knock");
    EXPECT_FALSE(an.GetTrigger("Knocked"));
    world.RunFrames(2, kDt);
    EXPECT_EQ(journal, (Journal{"Hit:0", "End"}));
    EXPECT_EQ(an.CurrentStateName(), "Idle");
}

TEST_F(AnimWorld, TriggerWithNoTransitionStaysSetUntilReset) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddTrigger("Attack");
    ctl->AddTrigger("Both");
    ctl->AddTrigger("Other");
    ctl->AddState("Busy", 1.0f, true);
    ctl->AddState("Idle", 1.0f, true);
    ctl->AddState("Swing", 1.0f);
    ctl->AddTransition("Idle", "Swing").WhenTrigger("Attack");
    // Both triggers must be set for this one to pass, and they are consumed together when it does.
    ctl->AddTransition("Busy", "Swing").WhenTrigger("Both").WhenTrigger("Other");
    Animator& an = Actor(ctl);  // starts in Busy, where "Attack" leads nowhere

    an.SetTrigger("Attack");
    an.SetTrigger("Both");  // half of a pair: the transition does not pass, nothing is used up
    world.RunFrames(10, kDt);
    EXPECT_EQ(an.CurrentStateName(), "Busy");
    EXPECT_TRUE(an.GetTrigger("Attack"));
    EXPECT_TRUE(an.GetTrigger("Both"));

    an.ResetTrigger("Attack");
    EXPECT_FALSE(an.GetTrigger("Attack"));
    an.SetTrigger("Other");
    world.Step(kDt);
    // The pair is now complete, so one step takes the transition and clears both triggers.
    EXPECT_EQ(an.CurrentStateName(), "Swing");
    EXPECT_FALSE(an.GetTrigger("Both"));
    EXPECT_FALSE(an.GetTrigger("Other"));
}

TEST_F(AnimWorld, AnyStateTransitionDoesNotRestartItsOwnTargetUnlessAllowed) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddBool("walk");
    ctl->AddTrigger("again");
    ctl->AddState("Idle", 1.0f, true);
    // The event at time zero marks each entry. The test keeps the state time below one second,
    // because a new loop would fire it as well.
    ctl->AddState("Walk", 1.0f, true).Event(0.0f, "Hit", 1);
    // The bool stays true after the move, so this transition's conditions keep holding while Walk
    // is current; only the rule against re-entering the target stops a restart on every frame.
    ctl->AddAnyStateTransition("Walk").WhenBool("walk", true);
    ctl->AddAnyStateTransition("Walk").WhenTrigger("again").AllowSelf();
    Animator& an = Actor(ctl);
    an.SetBool("walk", true);
    world.RunFrames(3, kDt);  // entered once, not re-entered every frame
    EXPECT_EQ(journal, Journal{"Hit:1"});
    EXPECT_FLOAT_EQ(an.CurrentStateTime(), 0.75f);
    an.SetTrigger("again");
    world.Step(kDt);
    EXPECT_EQ(journal, (Journal{"Hit:1", "Hit:1"}));
    // Without a restart the time would be 0.75 + 0.25 = 1.0; 0.25 shows that Walk began again and
    // then used the whole frame.
    EXPECT_FLOAT_EQ(an.CurrentStateTime(), 0.25f);
}

// --- conditions --------------------------------------------------------------------------

struct ConditionCase {
    const char* name;
    // Adds the conditions under test to the transition from From to To.
    std::function<void(AnimatorController::TransitionBuilder&)> condition;
    // Changes parameters on the live animator before the step; an empty function leaves the
    // defaults to decide.
    std::function<void(Animator&)> set;
    // Whether the animator must be in To after a single step.
    bool taken;
};

// Same purpose as the other PrintTo: failures name the case, which holds functions that cannot be
// printed usefully.
void PrintTo(const ConditionCase& c, std::ostream* os) {
    *os << c.name;
}

// A separate fixture type from the event table, since each one is tied to its own parameter type.
class Conditions : public AnimWorld, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(Conditions, DecideTheTransition) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddBool("b");
    // The table relies on these defaults, 0.5 here and 2 for the integer below; changing either
    // one changes which untouched cases pass.
    ctl->AddFloat("f", 0.5f);
    ctl->AddInt("i", 2);
    ctl->AddState("From", 1.0f, true);
    ctl->AddState("To", 1.0f, true);
    auto t = ctl->AddTransition("From", "To");
    GetParam().condition(t);
    // A misspelled or wrongly typed parameter would drop the transition and make the cases that
    // expect no move pass for the wrong reason.
    ASSERT_TRUE(ctl->Errors().empty());
    Animator& an = Actor(ctl);
    GetParam().set(an);
    world.Step(kDt);
    EXPECT_EQ(an.CurrentStateName(), GetParam().taken ? "To" : "From");
}

using TB = AnimatorController::TransitionBuilder;
// Comparisons are strict: with f at its default of 0.5, "greater than 0.5" does not pass.
// Conditions on one transition are joined by "and": i set to 4 lies between 3 and 6 and passes,
// while b being true is not enough when i is 2 and 9 is asked for.
INSTANTIATE_TEST_SUITE_P(
    Table, Conditions,
    ::testing::Values(
        ConditionCase{"BoolTrue", [](TB& t) { t.WhenBool("b", true); },
                      [](Animator& a) { a.SetBool("b", true); }, true},
        ConditionCase{"BoolTrueUnset", [](TB& t) { t.WhenBool("b", true); }, [](Animator&) {},
                      false},
        ConditionCase{"BoolFalseByDefault", [](TB& t) { t.WhenBool("b", false); }, [](Animator&) {},
                      true},
        ConditionCase{"FloatGreater", [](TB& t) { t.WhenFloatGreater("f", 0.6f); },
                      [](Animator& a) { a.SetFloat("f", 0.61f); }, true},
        ConditionCase{"FloatGreaterNotAtEqual", [](TB& t) { t.WhenFloatGreater("f", 0.5f); },
                      [](Animator&) {}, false},
        ConditionCase{"FloatLess", [](TB& t) { t.WhenFloatLess("f", 0.0f); },
                      [](Animator& a) { a.SetFloat("f", -0.1f); }, true},
        ConditionCase{"FloatLessNotAbove", [](TB& t) { t.WhenFloatLess("f", 0.5f); },
                      [](Animator& a) { a.SetFloat("f", 0.7f); }, false},
        ConditionCase{"IntEqualsDefault", [](TB& t) { t.WhenInt("i", 2); }, [](Animator&) {}, true},
        ConditionCase{"IntEqualsOther", [](TB& t) { t.WhenInt("i", 3); }, [](Animator&) {}, false},
        ConditionCase{"IntNot", [](TB& t) { t.WhenIntNot("i", 2); },
                      [](Animator& a) { a.SetInteger("i", 5); }, true},
        ConditionCase{"IntGreaterAndLess",
                      [](TB& t) { t.WhenIntGreater("i", 3).WhenIntLess("i", 6); },
                      [](Animator& a) { a.SetInteger("i", 4); }, true},
        ConditionCase{"AllMustHold", [](TB& t) { t.WhenBool("b", true).WhenInt("i", 9); },
                      [](Animator& a) { a.SetBool("b", true); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- play, enable, time ------------------------------------------------------------------

TEST_F(AnimWorld, PlayJumpsToTheStateAtTimeZero) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("Idle", 1.0f, true);
    ctl->AddState("end", 1.0f).Event(0.0f, "Hit", 1).EventAtFraction(1.0f, "End");
    Animator& an = Actor(ctl);
    world.RunFrames(2, kDt);
    an.Play("end");
    // The state changes inside the call, without waiting for a step; only the events wait.
    EXPECT_EQ(an.CurrentStateName(), "end");
    EXPECT_EQ(an.CurrentStateTime(), 0.0f);
    EXPECT_TRUE(journal.empty());  // events belong to the animation pass
    world.Step(kDt);
    EXPECT_EQ(journal, Journal{"Hit:1"});
    // Three more quarters bring the time to 1.0, the fraction at which the end event sits.
    world.RunFrames(3, kDt);
    EXPECT_EQ(journal, (Journal{"Hit:1", "End"}));

    an.Play("end");  // again from the start, also when already there
    world.RunFrames(4, kDt);
    EXPECT_EQ(journal, (Journal{"Hit:1", "End", "Hit:1", "End"}));

    an.Play("Nowhere");
    an.Play("Nowhere");
    EXPECT_EQ(an.CurrentStateName(), "end");
    // An unknown name leaves the current state alone, and repeating it adds no second log line.
    EXPECT_EQ(world.GetLog().Count("Animator on 'actor': no state 'Nowhere'"), 1u);
}

TEST_F(AnimWorld, PlayFromAnEventEndsThePassOfTheOldState) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("A", 1.0f).Event(0.25f, "Jump").Event(0.5f, "Hit", 1);
    ctl->AddState("B", 1.0f).Event(0.0f, "Hit", 2);
    Animator& an = Actor(ctl);
    // An event can also be bound to a plain callable with no target component; the captured
    // animator must then still exist when the event fires.
    an.BindEvent("Jump", [&an](int) { an.Play("B"); });
    // The jump happens at 0.25 s, and the remaining 0.75 s is not spent in B. An exit-time
    // transition differs, as it carries the rest of the frame into the next state.
    world.Step(1.0f);  // A's later event is not reached
    EXPECT_EQ(an.CurrentStateName(), "B");
    EXPECT_TRUE(journal.empty());
    world.Step(kDt);
    EXPECT_EQ(journal, Journal{"Hit:2"});
}

TEST_F(AnimWorld, DisabledAnimatorFiresNothing) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddTrigger("go");
    ctl->AddState("Loop", 0.5f, true).Event(0.0f, "Hit", 0).Event(0.25f, "Hit", 1);
    ctl->AddState("Other", 1.0f, true);
    ctl->AddTransition("Loop", "Other").WhenTrigger("go");
    Animator& an = Actor(ctl);
    an.SetEnabled(false);
    // Set while disabled; if conditions were still evaluated, the animator would move to Other.
    an.SetTrigger("go");
    world.RunFrames(8, kDt);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(an.CurrentStateName(), "Loop");
    // Still zero after two seconds of frames, so neither time nor the event at time zero was
    // processed.
    EXPECT_EQ(an.CurrentStateTime(), 0.0f);
    an.Play("Other");  // ignored while disabled
    EXPECT_EQ(an.CurrentStateName(), "Loop");

    // An inactive object holds its animator still too.
    an.SetEnabled(true);
    an.Object().SetActive(false);
    world.RunFrames(4, kDt);
    EXPECT_TRUE(journal.empty());
}

TEST_F(AnimWorld, OverlayRestingInactivePlaysNothingUntilActivated) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("Idle", 1.0f, true);
    ctl->AddState("end", 0.5f).EventAtFraction(1.0f, "End");
    SceneObject& overlay = world.BuildObject("overlay", [&](SceneObject& s) {
        s.AddComponent<EventSink>(&journal);
        s.AddComponent<Animator>(ctl);
        // Set inactive inside the build callback, so the object does not become active first and
        // then get switched off.
        s.SetActive(false);  // never woken yet
    });
    auto& an = *overlay.GetComponent<Animator>();
    an.BindEvent("End", overlay.GetComponent<EventSink>(), &EventSink::End);
    // Ignored because the object is inactive, and not saved for later: after activation the
    // animator is in Idle, its first state.
    an.Play("end");
    world.RunFrames(4, kDt);
    overlay.SetActive(true);
    EXPECT_EQ(an.CurrentStateName(), "Idle");
    world.RunFrames(4, kDt);
    EXPECT_TRUE(journal.empty());
    an.Play("end");  // activated first, then played
    // Two quarter-second frames cover the 0.5 s state and reach its end event.
    world.RunFrames(2, kDt);
    EXPECT_EQ(journal, Journal{"End"});
}

TEST_F(AnimWorld, EnablingAgainStartsOverUnlessTheStateIsKept) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddBool("b");
    ctl->AddState("Idle", 1.0f, true);
    ctl->AddState("Run", 1.0f, true);
    Animator& an = Actor(ctl);
    an.Play("Run");
    an.SetBool("b", true);
    world.Step(kDt);
    // Disabling and enabling with no frame in between is enough to return to the first state and
    // reset parameters to their defaults.
    an.SetEnabled(false);
    an.SetEnabled(true);
    EXPECT_EQ(an.CurrentStateName(), "Idle");
    EXPECT_FALSE(an.GetBool("b"));

    an.keepStateOnDisable = true;
    an.Play("Run");
    an.SetBool("b", true);
    world.Step(kDt);
    // This half switches the object instead of the component; the flag must keep state, time and
    // parameters in that case too.
    an.Object().SetActive(false);
    an.Object().SetActive(true);
    EXPECT_EQ(an.CurrentStateName(), "Run");
    EXPECT_FLOAT_EQ(an.CurrentStateTime(), 0.25f);
    EXPECT_TRUE(an.GetBool("b"));
}

TEST_F(AnimWorld, BoundEventWhoseTargetWasDestroyedIsSkipped) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("Loop", 0.5f, true).Event(0.25f, "Hit", 3);
    Animator& an = Actor(ctl);
    // A separate journal, so calls to the extra target can be told apart from calls to the
    // animator's own sink.
    Journal other;
    SceneObject& target = world.CreateObject("target");
    auto& sink = target.AddComponent<EventSink>(&other);
    // Binding adds a receiver and does not replace one: "Hit" now calls both the actor's sink and
    // this one.
    an.BindEvent("Hit", &sink, &EventSink::Hit);
    world.Step(kDt);
    EXPECT_EQ(other, Journal{"Hit:3"});
    world.Destroy(target);
    world.Step(0.5f);  // destroyed at the end of this frame; its call still runs in it
    world.RunFrames(4, kDt);
    EXPECT_EQ(other, (Journal{"Hit:3", "Hit:3"}));
    // The event falls at 0.25 s in each 0.5 s loop. The steps total 1.75 s, which gives calls at
    // 0.25, 0.75, 1.25 and 1.75.
    EXPECT_EQ(journal, Journal(4, "Hit:3"));  // the animator's own sink goes on
    // A destroyed target is skipped without a message, and the event still has the actor's own
    // sink to receive it.
    EXPECT_FALSE(world.GetLog().HasFragment("has no receiver"));
}

TEST_F(AnimWorld, EventOperationsTakeNothingAnIntOrAValueMadeFromIt) {
    auto ctl = std::make_shared<AnimatorController>();
    // The integer argument is turned into the receiver's parameter type: 1 arrives as true and 0
    // as false.
    ctl->AddState("S", 1.0f).Event(0.0f, "Toggle", 1).Event(0.5f, "Toggle", 0).Event(0.5f, "Lost");
    Animator& an = Actor(ctl);
    auto* sink = an.GetComponent<EventSink>();
    an.BindEvent("Toggle", sink, &EventSink::Toggle);
    // A second binding on the same event, to a method with no parameter; receivers run in the
    // order they were bound, which the expected journal shows.
    an.BindEvent("Toggle", sink, &EventSink::End);
    world.RunFrames(2, kDt);
    EXPECT_EQ(journal, (Journal{"Toggle:on", "End", "Toggle:off", "End"}));
    // An event nobody is bound to is reported by object, event and state, and does not stop the
    // others.
    EXPECT_TRUE(
        world.GetLog().Has("Animator on 'actor': event 'Lost' of state 'S' has no receiver"));
}

TEST_F(AnimWorld, TimeScaleZeroFreezesAndUnscaledAnimatorsGoOn) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddTrigger("go");
    ctl->AddState("Loop", 0.5f, true).Event(0.25f, "Hit", 0);
    ctl->AddState("Other", 1.0f, true);
    ctl->AddTransition("Loop", "Other").WhenTrigger("go");
    Animator& paused = Actor(ctl);
    Animator& menu = Actor(ctl);
    menu.useUnscaledTime = true;
    world.SetTimeScale(0.0f);
    // The trigger is set on the paused animator only; the two share a controller but not
    // parameters.
    paused.SetTrigger("go");
    world.RunFrames(4, kDt);
    EXPECT_EQ(paused.CurrentStateName(), "Loop");
    EXPECT_EQ(paused.CurrentStateTime(), 0.0f);
    // Four steps give 1.0 s in a 0.5 s loop: state time keeps growing across loops and does not
    // wrap. The event therefore fired at 0.25 and 0.75, twice in all.
    EXPECT_FLOAT_EQ(menu.CurrentStateTime(), 1.0f);
    EXPECT_EQ(journal, Journal(2, "Hit:0"));  // the unscaled one only

    world.SetTimeScale(1.0f);
    world.Step(kDt);
    // The trigger set during the pause was kept and takes effect on the first step after time
    // resumes.
    EXPECT_EQ(paused.CurrentStateName(), "Other");
}

TEST_F(AnimWorld, AnimatorAndStateSpeedsScaleTime) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("Fast", 1.0f, true).Speed(2.0f);
    // At speed zero the time left over after the exit adds nothing, so the state's time can be
    // compared exactly with zero.
    ctl->AddState("Still", 1.0f, true).Speed(0.0f);
    ctl->AddTransition("Fast", "Still").ExitTime(3.0f);
    Animator& an = Actor(ctl);
    an.speed = 0.5f;
    world.Step(1.0f);
    // Both speeds multiply the frame: 1 s x 0.5 x 2 = 1 s of state time.
    EXPECT_FLOAT_EQ(an.CurrentStateTime(), 1.0f);
    an.speed = 2.0f;
    world.Step(1.0f);  // 4 s of state time: the exit at 3 s is reached half way
    EXPECT_EQ(an.CurrentStateName(), "Still");
    EXPECT_EQ(an.CurrentStateTime(), 0.0f);
}

TEST_F(AnimWorld, UnknownParametersAreLoggedOnceAndReadAsDefaults) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddFloat("X");
    ctl->AddState("Idle", 1.0f);
    Animator& an = Actor(ctl);
    an.SetBool("Jalan", true);
    an.SetBool("Jalan", true);
    EXPECT_FALSE(an.GetBool("Jalan"));
    // X exists but is a float, so this write is refused with a message of its own, and the float
    // can still be used afterwards.
    an.SetBool("X", true);
    an.SetFloat("X", 0.25f);
    EXPECT_EQ(an.GetFloat("X"), 0.25f);
    EXPECT_EQ(world.GetLog().Count("Animator on 'actor': no parameter 'Jalan'"), 1u);
    EXPECT_TRUE(world.GetLog().Has("Animator on 'actor': parameter 'X' is a float, not a bool"));
}

// Five mistakes follow: a state of zero length, a missing target state, a bool tested as a
// trigger, an unknown parameter, and an event past its state's end.
TEST_F(AnimWorld, ControllerMistakesAreReportedOnceAndTheFaultyPartIsLeftOut) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddBool("b");
    ctl->AddState("A", 1.0f, true);
    ctl->AddState("B", 0.0f);
    ctl->AddTransition("A", "Missing");
    ctl->AddTransition("A", "B").WhenTrigger("b");  // a bool tested as a trigger
    ctl->AddTransition("A", "B").WhenFloatGreater("nope", 1.0f);
    ctl->EditState("A").Event(2.0f, "Hit", 0);
    EXPECT_EQ(ctl->Errors().size(), 5u);
    // States are kept in the order they were added, so index 1 is B; its zero length was replaced
    // by one second.
    EXPECT_EQ(ctl->States()[1].duration, 1.0f);

    // Two animators share the faulty controller and both objects are named "actor", so a count of
    // one proves that the second did not repeat the report.
    Animator& first = Actor(ctl);
    Actor(ctl);
    for (const std::string& e : ctl->Errors())
        EXPECT_EQ(world.GetLog().Count("animator controller of 'actor': " + e), 1u) << e;
    // Makes the wrongly tested bool true, to show that its transition is out of use and not merely
    // waiting.
    first.SetBool("b", true);
    world.RunFrames(8, kDt);  // neither broken transition is taken
    EXPECT_EQ(first.CurrentStateName(), "A");
    // Eight frames are two loops of A. The event placed at 2.0 now fires at 1.0, the end of each
    // loop, and two actors times two loops make four.
    EXPECT_EQ(journal, Journal(4, "Hit:0"));  // the event moved to the end of A
}

TEST(AnimatorSystem, MissingSystemIsLoggedOnceAndNothingMoves) {
    // A bare world instead of the fixture's, because the fixture adds the animation system.
    World world;
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddState("A", 1.0f, true);
    auto& a = world.CreateObject("a").AddComponent<Animator>(ctl);
    world.CreateObject("b").AddComponent<Animator>(ctl);
    world.RunFrames(3, 0.25f);
    EXPECT_EQ(a.CurrentStateTime(), 0.0f);
    EXPECT_EQ(
        world.GetLog().Count("Animator on 'a': the world has no AnimationSystem; nothing animates"),
        1u);
    // The message names the first animator only; the second one in the same world stays silent.
    EXPECT_FALSE(world.GetLog().HasFragment("Animator on 'b'"));
}

// --- pose data ---------------------------------------------------------------------------

TEST(Pose, TracksInterpolateBetweenKeysAndHoldPastTheEnds) {
    // The keys start after 0 and stop before 1, so both ends can be tested: outside them the
    // nearest key's value holds. At 0.5, half way between the keys, (0, 0, 0) and (0, 2, 4) give
    // (0, 1, 2).
    PoseTrack t{"", PoseChannel::LocalPosition, {{0.25f, {0, 0, 0}}, {0.75f, {0, 2, 4}}}};
    EXPECT_EQ(EvaluateTrack(t, 0.0f), Vector3(0, 0, 0));
    EXPECT_EQ(EvaluateTrack(t, 0.5f), Vector3(0, 1, 2));
    EXPECT_EQ(EvaluateTrack(t, 1.0f), Vector3(0, 2, 4));
    // A track with no keys gives the zero vector.
    EXPECT_EQ(EvaluateTrack(PoseTrack{}, 0.5f), Vector3());
}

TEST_F(AnimWorld, StatePoseIsDataTheWindowAppliesAndLogicLeavesAlone) {
    auto ctl = std::make_shared<AnimatorController>();
    Pose swing;
    swing.Swing("arm", PoseChannel::LocalEulerAngles, {0, 0, 0}, {90, 0, 0});
    ctl->AddState("Swing", 1.0f, true).WithPose(swing);
    Animator& an = Actor(ctl);
    // The child's name has to match the one given in the pose, which is how the track finds its
    // object.
    SceneObject& arm = world.CreateObject("arm", &an.Object());
    world.RunFrames(6, kDt);  // 1.5 s into a looping state
    // Stepping the world does not move the arm; the pose takes effect only through the ApplyPose
    // call below.
    EXPECT_EQ(arm.LocalRotation(), Quaternion::Identity());
    ASSERT_NE(an.CurrentPose(), nullptr);
    // Pose time is the fraction within the current loop: 1.5 s in a one-second state gives 0.5,
    // and half of the 90 degree swing is 45.
    EXPECT_FLOAT_EQ(an.PoseTime(), 0.5f);
    ApplyPose(*an.CurrentPose(), an.Object(), an.PoseTime());
    EXPECT_NEAR(arm.LocalEulerAngles().x, 45.0f, 1e-3f);
}

}  // namespace
}  // namespace arena
