// Feeds arbitrary bytes to the wire decoders. The first byte picks the direction; the rest is
// one transport frame. Anything decoded must encode again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/net/wire/messages.h"

using namespace arena::net::wire;

namespace {

template <class Message, class Decode>
void RoundTrip(std::span<const uint8_t> body, Decode decode) {
    Message m;
    if (decode(body, m) != WireError::kNone) return;
    std::vector<uint8_t> again;
    if (!Encode(m, again)) std::abort();  // decoded, so within every limit
    if (again.size() != body.size() + 2 ||
        !std::equal(body.begin(), body.end(), again.begin() + 2)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool fromService = data[0] & 1;
    FrameReader reader(std::span<const uint8_t>(data + 1, size - 1));
    std::span<const uint8_t> body;
    while (reader.Next(body)) {
        if (fromService) {
            RoundTrip<ServiceMessage>(body, DecodeServiceMessage);
        } else {
            RoundTrip<ClientMessage>(body, DecodeClientMessage);
        }
    }
    return 0;
}
