/*
 * Runs a vector of strings with room for three inside itself through growth, copying, moving,
 * building, resizing and erasing. Make fills a list by push_back and ExpectHolds compares it with
 * the same Long(i) values, so a test often needs to state only a count. Sizes are picked on both
 * sides of three, so that inline and heap storage both take part.
 */
#include "platform/core/small_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace arena {
namespace {

// Strings long enough to live on the heap, so a lost or doubled element shows under the
// sanitizers, not only in the values.
std::string Long(int i) {
    return "a string well past the small-string buffer #" + std::to_string(i);
}

using List = SmallVector<std::string, 3>;

List Make(int n) {
    List l;
    for (int i = 0; i < n; ++i) l.push_back(Long(i));
    return l;
}

// ASSERT_EQ returns from this helper alone: on a wrong size the reads below are skipped, but the
// calling test goes on.
void ExpectHolds(const List& l, int n) {
    ASSERT_EQ(l.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(l[static_cast<std::size_t>(i)], Long(i)) << i;
}

TEST(SmallVector, HoldsItsFirstElementsInItselfAndTheRestOnTheHeap) {
    List l = Make(3);
    EXPECT_TRUE(l.IsInline());
    ExpectHolds(l, 3);
    l.push_back(Long(3));
    EXPECT_FALSE(l.IsInline());
    EXPECT_GE(l.capacity(), 4u);
    ExpectHolds(l, 4);
    // An element of its own, added as the list grows, is read before the move.
    l.push_back(l[0]);
    l.push_back(l[1]);
    l.push_back(l[2]);
    // Four elements and three appended copies make seven, so index 6 is the copy of element 2.
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[6], Long(2));
    l.clear();
    EXPECT_TRUE(l.empty());
    EXPECT_FALSE(l.IsInline());  // keeps its room
}

TEST(SmallVector, CopiesAndMovesInlineAndHeapListsAlike) {
    // 0, 2 and 3 elements fit inline and 5 do not.
    for (int n : {0, 2, 3, 5}) {
        SCOPED_TRACE(n);
        List source = Make(n);
        List copy(source);
        ExpectHolds(copy, n);
        ExpectHolds(source, n);
        List moved(std::move(copy));
        ExpectHolds(moved, n);
        EXPECT_TRUE(copy.empty());
        EXPECT_TRUE(copy.IsInline());

        // The list assigned to starts inline (0, 1) or on the heap (4), so assignment has to cope
        // with old storage of either kind.
        for (int m : {0, 1, 4}) {
            SCOPED_TRACE(m);
            List target = Make(m);
            target = source;
            ExpectHolds(target, n);
            List other = Make(m);
            other = std::move(target);
            ExpectHolds(other, n);
            EXPECT_TRUE(target.empty());
            // The const reference selects copy assignment from the same object.
            const List& itself = other;
            other = itself;  // a list assigned to itself keeps what it holds
            ExpectHolds(other, n);
        }
        EXPECT_TRUE(source == Make(n));
        EXPECT_FALSE(source == Make(n + 1));
    }
}

TEST(SmallVector, BuildsResizesAndErasesAsAVector) {
    const List counted(5, Long(1));
    ASSERT_EQ(counted.size(), 5u);
    EXPECT_EQ(counted.back(), Long(1));
    List listed{Long(0), Long(1)};
    ExpectHolds(listed, 2);
    const std::string raw[] = {Long(0), Long(1), Long(2), Long(3)};
    List ranged(std::begin(raw), std::end(raw));
    ExpectHolds(ranged, 4);
    ranged.erase(ranged.begin() + 1);
    ASSERT_EQ(ranged.size(), 3u);
    // Erasing index 1 of 0, 1, 2, 3 leaves 0, 2, 3.
    EXPECT_EQ(ranged[1], Long(2));
    ranged.erase(ranged.begin(), ranged.end());
    EXPECT_TRUE(ranged.empty());
    List sized(4);
    EXPECT_EQ(sized.size(), 4u);
    EXPECT_TRUE(sized[3].empty());
    sized.resize(1);
    EXPECT_EQ(sized.size(), 1u);
    sized.pop_back();
    EXPECT_TRUE(sized.empty());
    // Five elements do not fit where two were held inline, so this assignment has to grow the
    // list.
    listed = {Long(0), Long(1), Long(2), Long(3), Long(4)};
    ExpectHolds(listed, 5);
    EXPECT_EQ(listed.at(4), Long(4));
}

}  // namespace
}  // namespace arena
