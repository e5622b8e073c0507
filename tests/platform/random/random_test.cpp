/*
 * Checks a seeded random generator from fixed seeds: equal seeds must give equal sequences, and
 * ranges and list picks must stay within their bounds yet reach out to them.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/random/random.h"

namespace arena {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        std::uint32_t x = a.NextU32();
        EXPECT_EQ(x, b.NextU32());
        differs |= x != c.NextU32();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, IntegerRangeExcludesUpperEndAndCoversTheRest) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // An empty range and a reversed one have nothing to choose from, so the first argument comes
    // back.
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(4, 1), 4);
}

TEST(Random, RealRangeIncludesBothEnds) {
    Random r(9);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Uniform draws would put about 20 of the 200000 within 1e-4 of each end, so missing an end by
    // chance is very unlikely.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);
    for (int i = 0; i < 1000; ++i) {
        float v = r.Range(2.0f, 4.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 4.0f);
    }
}

TEST(Random, DesignerListPicksNeverChooseTheLastEntry) {
    Random r(3);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(r.PickExcludingLast(4));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    // Dropping the last entry of a one-entry list would leave none, so index 0 is still expected.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.PickExcludingLast(1), 0);
    std::set<int> all;
    for (int i = 0; i < 1000; ++i) all.insert(r.PickAny(4));
    EXPECT_EQ(all, (std::set<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace arena
