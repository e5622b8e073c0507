#pragma once

#include <cstddef>
#include <cstdint>

namespace arena::net::wire {

// Raised whenever a message's layout changes. The service speaks every version from
// kOldestProtocolVersion up to its own, each session in the version its client said.
// 2: `RoomMessage` ends with the sender's roles, stamped by the service.
inline constexpr uint16_t kProtocolVersion = 2;
inline constexpr uint16_t kOldestProtocolVersion = 1;

// Hard limits shared by the encoder, the decoder and the service. ENet's own limits are set
// just above kMaxFrameBytes so an oversized packet never reaches the decoder.
inline constexpr size_t kMaxFrameBytes = 8192;    // one transport packet: several messages
inline constexpr size_t kMaxMessageBytes = 4096;  // one message, kind byte included
// Client messages stay a little under, so the service's relay with the sender stamped on it
// always fits in kMaxMessageBytes.
inline constexpr size_t kMaxClientMessageBytes = kMaxMessageBytes - 64;
inline constexpr size_t kMaxUnreliableFrameBytes = 1200;  // stays under one datagram
inline constexpr size_t kMaxRoomArgs = 16;
inline constexpr size_t kMaxArgStringBytes = 512;
inline constexpr size_t kMaxArgBlobBytes = 1024;
inline constexpr size_t kMaxStatePayloadBytes = 256;
inline constexpr size_t kMaxNicknameBytes = 32;
inline constexpr size_t kMaxRoomNameBytes = 32;
inline constexpr size_t kMaxTemplateNameBytes = 64;
inline constexpr size_t kMaxMessageNameBytes = 64;
inline constexpr size_t kMaxSceneNameBytes = 64;
inline constexpr size_t kMaxAppKeyBytes = 128;
inline constexpr size_t kMaxReasonBytes = 256;
inline constexpr size_t kMaxHostBytes = 253;  // a DNS name at its longest
inline constexpr size_t kMaxPlayersPerRoom = 5;

// Object ids below this are scene objects: built by the scene on every player's game, never
// created through the service, and answered for by the master client.
inline constexpr uint32_t kFirstNetworkedObjectId = 1u << 20;

}  // namespace arena::net::wire
