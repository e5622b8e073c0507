// Structured values from a fuzzer's bytes for the state-machine targets: names, arguments and
// whole messages that pass the wire's limits often enough to reach deep states.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/wire/limits.h"
#include "platform/net/wire/messages.h"

namespace arena::fuzz {

// Picks a fixed name half of the time, so that names recur between messages and lookups by name
// can succeed; otherwise it takes up to 80 fuzzed characters.
inline std::string Name(FuzzedDataProvider& in) {
    static const char* const kNames[] = {"SetSkin", "Tertembak", "Room1", "GameOnline",
                                         "Player",  "a",         "",      "x.y z"};
    // The upper bound 7 is the last index of kNames and has to change with the list.
    if (in.ConsumeBool()) return kNames[in.ConsumeIntegralInRange<size_t>(0, 7)];
    return in.ConsumeRandomLengthString(80);
}

// One draw in four gives a moderate number, one gives exact zero and two span the whole finite
// range of float. NaN and infinity do not come from here.
inline float Number(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            return in.ConsumeFloatingPointInRange<float>(-100.0f, 100.0f);
        case 1:
            return 0.0f;
        default:
            return in.ConsumeFloatingPoint<float>();  // huge, tiny, negative
    }
}

// Builds up to 18 arguments, each of a freshly drawn type, so lists mix types and can be empty.
inline net::RoomArgs Args(FuzzedDataProvider& in) {
    net::RoomArgs args;
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, 18);
    for (size_t i = 0; i < n; ++i) {
        switch (in.ConsumeIntegralInRange<int>(0, 6)) {
            case 0:
                args.emplace_back(in.ConsumeIntegral<int32_t>());
                break;
            case 1:
                args.emplace_back(Number(in));
                break;
            case 2:
                args.emplace_back(in.ConsumeBool());
                break;
            case 3:
                args.emplace_back(in.ConsumeRandomLengthString(600));
                break;
            case 4:
                args.emplace_back(Vector3{Number(in), Number(in), Number(in)});
                break;
            case 5:
                args.emplace_back(Quaternion{Number(in), Number(in), Number(in), Number(in)});
                break;
            default:
                // ConsumeBytes hands over what is left when the input runs short, so the array may
                // be smaller than the length drawn.
                args.emplace_back(in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 1100)));
        }
    }
    return args;
}

// Mixes four sources so that an id often hits something: the caller's recent object, a small
// number from 0 to 8, one of the 4,097 ids from kFirstNetworkedObjectId on, or any value at all.
inline net::ObjectId Id(FuzzedDataProvider& in, net::ObjectId recent) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            return recent;
        case 1:
            return in.ConsumeIntegralInRange<net::ObjectId>(0, 8);
        case 2:
            return net::wire::kFirstNetworkedObjectId +
                   in.ConsumeIntegralInRange<uint32_t>(0, 4096);
        default:
            return in.ConsumeIntegral<net::ObjectId>();
    }
}

// Every frame a well-behaved side sends decodes cleanly on the other side.
template <class Message, class Decode>
void MustDecode(const std::vector<uint8_t>& frame, size_t limit, Decode decode) {
    // An abort is what the fuzzer records as a crash, together with the input that led to it. An
    // empty frame counts as a failure too.
    if (frame.empty() || frame.size() > limit) std::abort();
    net::wire::FrameReader reader(frame);
    std::span<const uint8_t> body;
    Message m;
    while (reader.Next(body)) {
        if (decode(body, m) != net::wire::WireError::kNone) std::abort();
    }
    // The loop also ends when the reader meets a malformed frame, so the error has to be asked for
    // to tell that from a clean end.
    if (reader.error() != net::wire::WireError::kNone) std::abort();
}

}  // namespace arena::fuzz
