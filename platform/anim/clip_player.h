#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_system.h"
#include "platform/anim/pose.h"
#include "platform/core/recycled_memory.h"

namespace arena {

struct AnimationClip {
    std::string name;
    float duration = 1.0f;  // seconds at speed 1
    bool loop = false;
    float speed = 1.0f;
    std::vector<AnimationEvent> events;  // in time order
    Pose pose;

    // An event at `time` seconds, held inside the clip.
    AnimationClip& Event(float time, std::string eventName, int argument = 0);
    AnimationClip& WithPose(Pose p) {
        pose = std::move(p);
        return *this;
    }
};

// A simple player of named clips: one plays at a time, from its start, until it ends (a looping
// clip until Stop or another Play). Events fire as in an animator's states.
class ClipPlayer : public AnimatedComponent {
public:
    // Adds a clip, or replaces the one of the same name. The reference stays valid while the
    // player lives. A duration of 0 or less is logged and becomes 1 s.
    AnimationClip& AddClip(std::string name, float durationSeconds, bool loop = false);
    const AnimationClip* FindClip(std::string_view name) const;

    // Starts the clip from its beginning, also when it is already playing; its time-0 events
    // fire in the next animation pass. False for an unknown clip (logged once) or while the
    // player is not live (use playOnStart to start one as it first wakes).
    bool Play(std::string_view name);
    void Stop();
    bool IsPlaying() const { return current_ >= 0; }
    bool IsPlaying(std::string_view name) const { return IsPlaying() && CurrentClip() == name; }
    // The playing clip's name, empty when none plays.
    const std::string& CurrentClip() const;
    float CurrentTime() const { return static_cast<float>(time_); }
    float NormalizedTime() const;

    // For the window, as on Animator; null when nothing plays or the clip has no pose.
    const Pose* CurrentPose() const;
    float PoseTime() const;

    // A clip to start when the player first wakes (empty for none).
    std::string playOnStart;

protected:
    void OnEnable() override;

private:
    void Advance(float dt) override;
    const char* KindName() const override { return "ClipPlayer"; }
    const AnimationClip& Clip() const { return clips_[std::size_t(current_)]; }

    // Recycled blocks: template copies made again and again add their clips again.
    std::deque<AnimationClip, RecyclingAllocator<AnimationClip>> clips_;
    int current_ = -1;
    double time_ = 0.0;
    bool entryPending_ = false;
};

}  // namespace arena
