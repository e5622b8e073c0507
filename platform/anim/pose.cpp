/*
 * Samples pose tracks and writes them to transforms. ApplyPose works in list order, so of two
 * tracks on the same target and channel the later one wins.
 */
#include "platform/anim/pose.h"

#include "platform/core/scene_object.h"

namespace arena {

Vector3 EvaluateTrack(const PoseTrack& track, float t) {
    const auto& keys = track.keys;
    if (keys.empty()) return {};
    // The two end checks also cover a single key and leave the loop only times between two keys.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const PoseKey& b = keys[i];
        if (t > b.time) continue;
        const PoseKey& a = keys[i - 1];
        float span = b.time - a.time;
        if (span <= 0.0f) return b.value;
        // With keys at 0.2 and 0.6, time 0.3 gives 0.1 / 0.4, a quarter of the way.
        return LerpUnclamped(a.value, b.value, (t - a.time) / span);
    }
    return keys.back().value;
}

void ApplyPose(const Pose& pose, SceneObject& root, float t) {
    for (const PoseTrack& track : pose.tracks) {
        SceneObject* target = track.target.empty() ? &root : root.FindChild(track.target);
        if (!target) continue;
        Vector3 v = EvaluateTrack(track, t);
        switch (track.channel) {
            case PoseChannel::LocalPosition:
                target->SetLocalPosition(v);
                break;
            case PoseChannel::LocalEulerAngles:
                target->SetLocalEulerAngles(v);
                break;
            case PoseChannel::LocalScale:
                target->SetLocalScale(v);
                break;
        }
    }
}

}  // namespace arena
