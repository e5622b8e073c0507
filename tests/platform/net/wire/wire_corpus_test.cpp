// Replays the fuzzer's seed corpus, and cheap deterministic mutations of it, through the same
// entry point the fuzzer drives. The entry aborts on any decode/encode disagreement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/net/wire/messages.h"

// The fuzzer's entry point, defined elsewhere and linked in; C linkage keeps its name as the
// fuzzer expects it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Reads each seed as raw bytes. Directory order is unspecified, so the tests treat every seed on
// its own.
std::vector<std::vector<uint8_t>> Corpus() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(WIRE_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

TEST(WireCorpus, SeedsDecodeAsTheirDirection) {
    const auto seeds = Corpus();
    // Without a minimum, an empty corpus directory would pass the test with nothing checked.
    ASSERT_GE(seeds.size(), 5u);
    int decoded = 0;
    for (const auto& s : seeds) {
        ASSERT_FALSE(s.empty());
        arena::net::wire::FrameReader reader(std::span<const uint8_t>(s).subspan(1));
        std::span<const uint8_t> body;
        while (reader.Next(body)) {
            arena::net::wire::WireError e;
            // The first byte picks the direction, odd for service messages and even for client
            // ones; the frame starts after it.
            if (s[0] & 1) {
                arena::net::wire::ServiceMessage m;
                e = arena::net::wire::DecodeServiceMessage(body, m);
            } else {
                arena::net::wire::ClientMessage m;
                e = arena::net::wire::DecodeClientMessage(body, m);
            }
            EXPECT_EQ(e, arena::net::wire::WireError::kNone);
            ++decoded;
        }
    }
    EXPECT_GE(decoded, 10);
}

TEST(WireCorpus, EveryByteFlipAndCutOfEverySeedIsSurvived) {
    for (auto s : Corpus()) {
        // Runs from no bytes up to and including the whole seed.
        for (size_t n = 0; n <= s.size(); ++n) LLVMFuzzerTestOneInput(s.data(), n);
        for (size_t i = 0; i < s.size(); ++i) {
            for (uint8_t flip : {0x01, 0x80, 0xff}) {
                s[i] ^= flip;
                LLVMFuzzerTestOneInput(s.data(), s.size());
                // The same XOR again restores the byte, so each input differs from the seed in one
                // place.
                s[i] ^= flip;
            }
        }
    }
}

}  // namespace
