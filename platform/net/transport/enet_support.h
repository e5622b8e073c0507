#pragma once

#include <cstdint>

namespace arena::net {

// The data of a client's goodbye, so that the service tells a client that left from one that
// stopped answering (ENet reports a time-out with 0).
inline constexpr uint32_t kGoodbyeData = 0x4C454654;  // "LEFT"

// Peer time-outs of both sides: a reliable packet unacknowledged for `min` after ENet's
// retries have backed off, or for `max` in any case, ends the connection. Phones on mobile
// networks lose seconds at a time (a hand-over, a tunnel); see docs/room-service.md for the
// loss a connection survives with these.
inline constexpr uint32_t kDefaultPeerTimeoutMinMs = 10000;
inline constexpr uint32_t kDefaultPeerTimeoutMaxMs = 30000;

// Initialises the ENet library once per process (both sides call it); false if it failed.
bool EnsureEnetInitialized();

}  // namespace arena::net
