/*
 * Plays one clip at a time: Play selects an index and rewinds, then each Advance fires the events
 * it passes, moves the clock and stops a clip that has ended. Play and Stop bump a serial that
 * Advance reads up front and hands to Fire; when Fire returns false, Advance leaves at once and
 * doesn't touch the clock.
 */
#include "platform/anim/clip_player.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace arena {
namespace {
// CurrentClip returns a reference, so its empty answer needs storage that outlives the call.
const std::string kNoClip;
}

AnimationClip& AnimationClip::Event(float time, std::string eventName, int argument) {
    // Clamped without a message, against the duration the clip has at this moment.
    if (time < 0.0f) time = 0.0f;
    if (time > duration) time = duration;
    InsertEventSorted(events, {time, std::move(eventName), argument});
    return *this;
}

AnimationClip& ClipPlayer::AddClip(std::string name, float duration, bool loop) {
    if (!(duration > 0.0f)) {
        GetWorld().GetLog().Error("ClipPlayer on '" + Object().Name() + "': clip '" + name +
                                  "' has a duration of " + std::to_string(duration) +
                                  " s; it gets 1 s");
        duration = 1.0f;
    }
    AnimationClip* clip = nullptr;
    for (std::size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) {
            // Stops before the contents change, so playback doesn't carry on in a different clip
            // at the old time.
            if (current_ == static_cast<int>(i)) Stop();
            // Overwritten in place: the other clips keep their indices, and current_ stays right
            // for them.
            clip = &clips_[i];
            *clip = AnimationClip{};
            break;
        }
    if (!clip) clip = &clips_.emplace_back();
    clip->name = std::move(name);
    clip->duration = duration;
    clip->loop = loop;
    return *clip;
}

const AnimationClip* ClipPlayer::FindClip(std::string_view name) const {
    for (const AnimationClip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

bool ClipPlayer::Play(std::string_view name) {
    int found = -1;
    for (std::size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) found = static_cast<int>(i);
    if (found < 0) {
        if (FirstWarning('c', name)) Warn("no clip '" + std::string(name) + "'");
        return false;
    }
    if (!IsActiveAndEnabled()) return false;
    current_ = found;
    time_ = 0.0;
    entryPending_ = true;
    BumpSerial();
    return true;
}

void ClipPlayer::Stop() {
    if (current_ < 0) return;
    current_ = -1;
    time_ = 0.0;
    entryPending_ = false;
    BumpSerial();
}

const std::string& ClipPlayer::CurrentClip() const {
    return current_ >= 0 ? Clip().name : kNoClip;
}

float ClipPlayer::NormalizedTime() const {
    // Not wrapped for a looping clip: 2.5 s into a 1 s loop gives 2.5.
    return current_ >= 0 ? static_cast<float>(time_ / Clip().duration) : 0.0f;
}

const Pose* ClipPlayer::CurrentPose() const {
    if (current_ < 0 || Clip().pose.Empty()) return nullptr;
    return &Clip().pose;
}

float ClipPlayer::PoseTime() const {
    if (current_ < 0) return 0.0f;
    return detail::TimelineFraction(time_, Clip().duration, Clip().loop);
}

void ClipPlayer::OnEnable() {
    // Read before the base class runs, so it tells whether the player had woken before this call.
    bool first = !HasWoken();
    AnimatedComponent::OnEnable();
    if (first && !playOnStart.empty() && current_ < 0) Play(playOnStart);
}

void ClipPlayer::Advance(float dt) {
    if (current_ < 0) return;
    const unsigned serial = Serial();
    const AnimationClip& clip = Clip();
    if (entryPending_) {
        // Cleared before firing, so that a handler calling Play can set it again for the new
        // start.
        entryPending_ = false;
        for (const AnimationEvent& e : clip.events) {
            if (e.time > 0.0f) break;
            if (!Fire(e, serial, "clip", clip.name)) return;
        }
    }
    // At zero speed the clip holds its place, though its entry events have fired by now.
    if (!(clip.speed > 0.0f)) return;
    const double from = time_;
    double to = from + static_cast<double>(dt) * clip.speed;
    // From 0.9 with a step of 0.2, a 1 s clip is cut to 1.0 and ends; a looping one goes on to
    // 1.1.
    const bool ends = !clip.loop && to >= clip.duration;
    if (ends) to = clip.duration;
    bool whole = detail::FireEventsInSpan(
        clip.events, clip.duration, clip.loop, from, to,
        [&](const AnimationEvent& e) { return Fire(e, serial, "clip", clip.name); });
    if (!whole) return;
    // Written after the events, so handlers still see the time from before this step.
    time_ = to;
    if (ends) Stop();
}

}  // namespace arena
