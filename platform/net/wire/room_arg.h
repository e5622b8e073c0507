#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/small_vector.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/wire/byte_io.h"

namespace arena::net {

using Bytes = std::vector<uint8_t>;

// One typed argument of a room message or of a networked creation.
using RoomArg = std::variant<int32_t, float, bool, std::string, Vector3, Quaternion, Bytes>;
// Room messages carry a few arguments: those are held in the list itself, so making, sending,
// receiving and handing one on allocates nothing; a longer list (up to kMaxRoomArgs) goes to
// the heap.
inline constexpr std::size_t kInlineRoomArgs = 4;
using RoomArgs = SmallVector<RoomArg, kInlineRoomArgs>;

namespace wire {

// The type tag that precedes each argument on the wire; the order of RoomArg's alternatives.
enum class ArgType : uint8_t {
    kInt32 = 0,
    kFloat = 1,
    kBool = 2,
    kString = 3,
    kVector3 = 4,
    kQuaternion = 5,
    kBytes = 6,
};

// False when an argument list breaks a limit (count, string or blob length, bad text or a
// non-finite number): such a list is never put on the wire.
bool ArgsAreValid(const RoomArgs& args);
void WriteArgs(ByteWriter& w, const RoomArgs& args);
bool ReadArgs(ByteReader& r, RoomArgs& args);

}  // namespace wire
}  // namespace arena::net
