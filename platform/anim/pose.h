#pragma once

#include <string>
#include <vector>

#include "platform/core/recycled_memory.h"
#include "platform/math/vector.h"

namespace arena {

class SceneObject;

// What a pose track drives on its target object.
enum class PoseChannel : unsigned char { LocalPosition, LocalEulerAngles, LocalScale };

// A value at a normalised time of its state or clip (0 = start, 1 = end).
struct PoseKey {
    float time = 0.0f;
    Vector3 value;
};

// One curve: a channel of a named child (a path "a/b" below the animated object; empty for the
// object itself), linear between keys and held flat past the first and last key. Euler angles
// are interpolated as plain numbers, so 0 -> 720 about y is two full turns.
struct PoseTrack {
    std::string target;
    PoseChannel channel = PoseChannel::LocalEulerAngles;
    std::vector<PoseKey, RecyclingAllocator<PoseKey>> keys;  // in increasing time
};

// Procedural motion carried by a state or a clip for the window to show. Game logic never reads
// or waits on it; headless runs leave transforms alone.
// Its lists use recycled blocks: a clip's pose is built again with every copy of a template.
struct Pose {
    std::vector<PoseTrack, RecyclingAllocator<PoseTrack>> tracks;

    bool Empty() const { return tracks.empty(); }
    // A track from `from` to `to` over the whole state (the common swing or spin).
    Pose& Swing(std::string target, PoseChannel channel, Vector3 from, Vector3 to) {
        tracks.push_back({std::move(target), channel, {{0.0f, from}, {1.0f, to}}});
        return *this;
    }
};

// The track's value at `normalizedTime`; a track without keys gives zero.
Vector3 EvaluateTrack(const PoseTrack& track, float normalizedTime);

// Sets every track's channel on its target below `root`; missing targets are skipped.
void ApplyPose(const Pose& pose, SceneObject& root, float normalizedTime);

}  // namespace arena
