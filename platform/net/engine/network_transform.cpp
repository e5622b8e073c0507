/*
 * Sends the pose of an object this client drives and replays the poses that arrive for objects
 * driven elsewhere. OnCreate hooks Receive to the identity's state callback; Receive checks each
 * payload, files it in a 16-entry ring and tracks the offset between the two clocks. OnFrame then
 * either writes and sends the pose at sendRate or places the object from the ring at a slightly
 * past moment of the sender's clock. Outside an online room OnFrame does neither.
 */
#include "platform/net/engine/network_transform.h"

#include "platform/core/world.h"
#include "platform/net/engine/network_identity.h"
#include "platform/net/engine/network_system.h"
#include "platform/net/engine/pose_payload.h"
#include "platform/physics/collider.h"

namespace arena::net {
void NetworkTransform::PutFloat(std::vector<std::uint8_t>& out, float f) {
    // The net:: qualifier matters: an unqualified call would find this member and recurse.
    net::PutFloat(out, f);
}

float NetworkTransform::GetFloat(const std::uint8_t* p) {
    return net::GetFloat(p);
}

bool NetworkTransform::Remote() const {
    if (!identity_ || !identity_->IsNetworked()) return false;
    auto* sys = GetWorld().GetSystem<NetworkSystem>();
    return sys && !sys->OfflineMode() && sys->Client() && sys->Client()->InRoom() &&
           !identity_->IsMine();
}

void NetworkTransform::OnCreate() {
    identity_ = Object().GetComponent<NetworkIdentity>();
    if (!identity_) {
        GetWorld().GetLog().Error("NetworkTransform on '" + Object().Name() +
                                  "' needs a NetworkIdentity on the same object");
        return;
    }
    identity_->OnState([this](std::span<const std::uint8_t> p) { Receive(p); });
}

void NetworkTransform::OnFirstFrame() {
    // Another player's copy is placed by its owner, not pushed around by our physics.
    if (Remote())
        if (auto* rb = Object().GetComponent<Rigidbody>()) {
            // Set only when the body was dynamic, so a handover does not release one that was
            // kinematic already.
            heldKinematic_ = !rb->isKinematic;
            rb->SetKinematic(true);
        }
}

void NetworkTransform::Receive(std::span<const std::uint8_t> p) {
    // Another player's numbers: whatever is not finite, or outside the arena, never reaches
    // the transform (a NaN angle or a position of 3e38 would).
    auto* sys = GetWorld().GetSystem<NetworkSystem>();
    Pose pose;
    if (!sys || !ReadPose(p, sys->BoundsMin(), sys->BoundsMax(), pose)) {
        ++refused_;
        return;
    }
    Snapshot s;
    s.senderTime = pose.time;
    s.position = pose.position;
    s.rotation = pose.rotation;
    // Unreliable updates can arrive late or twice. Dropping them keeps the ring's times strictly
    // rising, and doing so before readExtra keeps stale extra state from being applied.
    if (count_ > 0 && s.senderTime <= ring_[static_cast<std::size_t>(head_)].senderTime) return;
    if (readExtra && p.size() > kPoseBytes && !readExtra(p.subspan(kPoseBytes))) {
        ++refused_;
        return;
    }
    head_ = (head_ + 1) % static_cast<int>(ring_.size());
    ring_[static_cast<std::size_t>(head_)] = s;
    if (count_ < static_cast<int>(ring_.size())) ++count_;
    // Local 100.0 with sender 40.0 gives 60.0; a packet delayed 0.05 longer gives 60.05 and leaves
    // 60.0 standing, so jitter does not shift playback.
    double local = GetWorld().GetTime().realtime;
    double off = local - s.senderTime;
    // The smallest offset is the least delayed packet; forget it if the clocks jumped.
    if (count_ == 1 || off < offset_ || off - offset_ > 1.0) offset_ = off;
}

void NetworkTransform::OnFrame() {
    if (!identity_ || !identity_->IsNetworked()) return;
    auto* sys = GetWorld().GetSystem<NetworkSystem>();
    if (!sys || sys->OfflineMode() || !sys->Client() || !sys->Client()->InRoom()) return;
    const double now = GetWorld().GetTime().realtime;
    if (identity_->IsMine()) {
        if (heldKinematic_) {
            // Handed over from a player who left: this copy drives it now, under physics again.
            heldKinematic_ = false;
            count_ = 0;
            if (auto* rb = Object().GetComponent<Rigidbody>()) rb->SetKinematic(false);
        }
        sinceSend_ += GetWorld().GetTime().unscaledDeltaTime;
        // At 20 sends a second the interval is 0.05; the tiny allowance lets a sum of frame times
        // that rounds just short of it still send.
        if (sendRate <= 0.0f || sinceSend_ + 1e-9 < 1.0 / sendRate) return;
        sinceSend_ = 0.0;
        // One buffer for every copy of this thread: a new object's first send allocates nothing.
        static thread_local std::vector<std::uint8_t> scratch_;
        scratch_.clear();
        Vector3 pos = Object().Position();
        Quaternion rot = Object().Rotation();
        WritePose(scratch_, {static_cast<float>(now), pos, rot});
        if (writeExtra) writeExtra(scratch_);
        if (identity_->SendState(scratch_)) ++sent_;
        return;
    }
    if (count_ == 0) return;
    // With now 100.2, delay 0.1 and offset 60.0, the copy shows sender time 40.1.
    const double t = now - interpolationDelay - offset_;
    const auto size = static_cast<int>(ring_.size());
    const Snapshot* newer = &ring_[static_cast<std::size_t>(head_)];
    // At or past the newest pose the copy holds it; nothing is extrapolated.
    if (t >= newer->senderTime || count_ == 1) {
        Object().SetPositionAndRotation(newer->position, newer->rotation);
        return;
    }
    for (int i = 1; i < count_; ++i) {
        // Adding size keeps the index from going negative: one step back from head 0 is slot 15.
        const Snapshot* older = &ring_[static_cast<std::size_t>((head_ - i + size) % size)];
        if (older->senderTime <= t) {
            double span = newer->senderTime - older->senderTime;
            // Poses at 40.00 and 40.05 with t at 40.02 give k = 0.4.
            float k = span > 0 ? static_cast<float>((t - older->senderTime) / span) : 1.0f;
            if (snapDistance > 0.0f &&
                (newer->position - older->position).SqrMagnitude() > snapDistance * snapDistance)
                k = 0.0f;
            Object().SetPositionAndRotation(LerpUnclamped(older->position, newer->position, k),
                                            Lerp(older->rotation, newer->rotation, k));
            return;
        }
        newer = older;
    }
    Object().SetPositionAndRotation(newer->position, newer->rotation);  // older than we keep
}

}  // namespace arena::net
