/*
 * Checks, writes and reads lists of typed arguments. A list is written as a count byte, then a tag
 * byte and a value for each argument, and the reader takes them in the same order. The tag is the
 * index of the value's alternative in RoomArg, which the reader interprets as an ArgType. The
 * writer tests no limit, so a list has to pass ArgsAreValid first. The reader applies the count,
 * string and blob limits itself.
 */
#include "platform/net/wire/room_arg.h"

#include <cmath>
#include <type_traits>

#include "platform/net/wire/limits.h"
#include "platform/net/wire/names.h"

namespace arena::net::wire {
namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

}  // namespace

bool ArgsAreValid(const RoomArgs& args) {
    if (args.size() > kMaxRoomArgs) return false;
    for (const RoomArg& a : args) {
        const bool ok = std::visit(
            [](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, float>) {
                    return Finite(v);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return v.size() <= kMaxArgStringBytes && IsCleanText(v);
                } else if constexpr (std::is_same_v<T, Vector3>) {
                    return Finite(v.x) && Finite(v.y) && Finite(v.z);
                } else if constexpr (std::is_same_v<T, Quaternion>) {
                    return Finite(v.x) && Finite(v.y) && Finite(v.z) && Finite(v.w);
                } else if constexpr (std::is_same_v<T, Bytes>) {
                    // Bytes may hold anything, so only their length is limited.
                    return v.size() <= kMaxArgBlobBytes;
                } else {
                    return true;
                }
            },
            a);
        if (!ok) return false;
    }
    return true;
}

void WriteArgs(ByteWriter& w, const RoomArgs& args) {
    // The count has to fit one byte: 256 arguments would be written as 0, with their tags and
    // values still following.
    w.U8(static_cast<uint8_t>(args.size()));
    for (const RoomArg& a : args) {
        // Moving an alternative in RoomArg changes this number, so ArgType has to change with it.
        // A Vector3 has index 4 and is read back as kVector3.
        w.U8(static_cast<uint8_t>(a.index()));
        std::visit(
            [&w](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>) {
                    w.I32(v);
                } else if constexpr (std::is_same_v<T, float>) {
                    w.F32(v);
                } else if constexpr (std::is_same_v<T, bool>) {
                    w.Bool(v);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    w.String(v);
                } else if constexpr (std::is_same_v<T, Vector3>) {
                    w.Vec3(v);
                } else if constexpr (std::is_same_v<T, Quaternion>) {
                    w.Quat(v);
                } else {
                    w.Blob(v);
                }
            },
            a);
    }
}

// Replaces whatever args held. On false, args keeps the arguments read before the failure, so the
// caller must not take it for a whole list.
bool ReadArgs(ByteReader& r, RoomArgs& args) {
    args.clear();
    uint8_t count = 0;
    if (!r.U8(count)) return false;
    // Tested before the reserve, so the count byte can't ask for more room than the limit allows.
    if (count > kMaxRoomArgs) {
        r.Fail(WireError::kTooMany);
        return false;
    }
    args.reserve(count);
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t tag = 0;
        if (!r.U8(tag)) return false;
        switch (static_cast<ArgType>(tag)) {
            case ArgType::kInt32: {
                int32_t v = 0;
                if (!r.I32(v)) return false;
                args.emplace_back(v);
                break;
            }
            case ArgType::kFloat: {
                float v = 0;
                if (!r.F32(v)) return false;
                args.emplace_back(v);
                break;
            }
            case ArgType::kBool: {
                bool v = false;
                if (!r.Bool(v)) return false;
                args.emplace_back(v);
                break;
            }
            case ArgType::kString: {
                std::string v;
                if (!r.String(v, kMaxArgStringBytes)) return false;
                // The same text rule as in ArgsAreValid, so text that passes there is not refused
                // here.
                if (!IsCleanText(v)) {
                    r.Fail(WireError::kBadText);
                    return false;
                }
                args.emplace_back(std::move(v));
                break;
            }
            case ArgType::kVector3: {
                Vector3 v;
                if (!r.Vec3(v)) return false;
                args.emplace_back(v);
                break;
            }
            case ArgType::kQuaternion: {
                Quaternion v;
                if (!r.Quat(v)) return false;
                args.emplace_back(v);
                break;
            }
            case ArgType::kBytes: {
                Bytes v;
                if (!r.Blob(v, kMaxArgBlobBytes)) return false;
                args.emplace_back(std::move(v));
                break;
            }
            // A tag of 7 or more gives no way to tell how long its value is, so the next argument
            // can't be found and reading stops.
            default:
                r.Fail(WireError::kBadValue);
                return false;
        }
    }
    return true;
}

}  // namespace arena::net::wire
