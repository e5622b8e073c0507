#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace arena::net {

class NetworkIdentity;

// Keeps the other players' copies of an object where its owner moves it: the owner sends its
// pose (and any extra state, such as animation parameters) unreliably at a steady rate; the
// other copies play the poses back a little late, interpolating between two of them, so one
// lost packet does not show.
class NetworkTransform : public Component {
public:
    float sendRate = 20.0f;           // sends per second
    float interpolationDelay = 0.1f;  // seconds behind the newest pose
    // Two poses farther apart than this are a teleport (a respawn): the copy holds the older
    // pose, then appears at the newer one, instead of gliding across the arena and touching
    // everything on the way. 0: always glide.
    float snapDistance = 0.0f;
    // Extra state after the pose: written by the owner, read on the other copies. The reader
    // checks everything before it applies anything, and returns false for an update it
    // refuses; the pose that came with it is dropped too.
    std::function<void(std::vector<std::uint8_t>& out)> writeExtra;
    std::function<bool(std::span<const std::uint8_t> extra)> readExtra;

    // The byte layout of the pose, for writers of the extra state: little-endian IEEE floats.
    static void PutFloat(std::vector<std::uint8_t>& out, float f);
    static float GetFloat(const std::uint8_t* p);

    int SnapshotCount() const { return count_; }
    // Updates refused: too short, not finite, outside the bounds, or refused by readExtra.
    std::uint64_t Refused() const { return refused_; }
    std::uint64_t Sent() const { return sent_; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    struct Snapshot {
        double senderTime = 0.0;
        Vector3 position;
        Quaternion rotation;
    };
    void Receive(std::span<const std::uint8_t> payload);
    bool Remote() const;

    NetworkIdentity* identity_ = nullptr;
    std::array<Snapshot, 16> ring_{};
    int head_ = 0;  // index of the newest
    int count_ = 0;
    double offset_ = 0.0;  // local time minus sender time, smallest seen
    double sinceSend_ = 0.0;
    std::uint64_t sent_ = 0;
    bool heldKinematic_ = false;  // made kinematic as another player's copy
    std::uint64_t refused_ = 0;
};

}  // namespace arena::net
