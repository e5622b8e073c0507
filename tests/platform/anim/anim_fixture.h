#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/core/world.h"

namespace arena::test {

using Journal = std::vector<std::string>;

// The receiving end of animation events: writes each call into a journal.
class EventSink : public Component {
public:
    explicit EventSink(Journal* journal) : journal_(journal) {}
    void Hit(int id) { journal_->push_back("Hit:" + std::to_string(id)); }
    void End() { journal_->push_back("End"); }
    void Toggle(bool on) { journal_->push_back(on ? "Toggle:on" : "Toggle:off"); }

private:
    Journal* journal_;
};

class AnimWorld : public ::testing::Test {
protected:
    static constexpr float kDt = 0.25f;  // exact in binary, so event times land where intended

    AnimWorld() { world.AddSystem<AnimationSystem>(); }

    // An object with an animator on `controller` and a sink bound to "Hit" and "End".
    Animator& Actor(std::shared_ptr<const AnimatorController> controller) {
        SceneObject& o = world.BuildObject("actor", [&](SceneObject& s) {
            auto& sink = s.AddComponent<EventSink>(&journal);
            auto& a = s.AddComponent<Animator>(std::move(controller));
            a.BindEvent("Hit", &sink, &EventSink::Hit);
            a.BindEvent("End", &sink, &EventSink::End);
        });
        return *o.GetComponent<Animator>();
    }

    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : journal) n += e == entry;
        return n;
    }

    Journal journal;  // outlives the world, whose teardown may still report
    World world{7};
};

}  // namespace arena::test
