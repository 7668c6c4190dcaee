// The keyed accumulators of a walk: the first of equally placed items stays, and a walk that
// takes nothing past the bounds leaves the bounds and the starting items.

#include "tessaly45/base/extremes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace base_extremes_test {

TEST(KeyedExtremes, TheFirstOfEquallyLowOrHighKeysStays) {
    struct Case {
        double lowBound, highBound;
        std::vector<std::pair<double, int>> walk;
        int low, high;
        double lowKey, highKey;
    };
    const Case cases[] = {
        {10, -10, {{3, 1}, {1, 2}, {5, 3}}, 2, 3, 1, 5},
        {10, -10, {{2, 1}, {2, 2}, {2, 3}}, 1, 1, 2, 2},
        {10, -10, {{4, 1}, {9, 2}, {9, 3}, {0, 4}, {0, 5}}, 4, 2, 0, 9},
        // Keys that do not pass the bounds are never taken: the starting items stay.
        {-5, 5, {{0, 1}, {5, 2}, {-5, 3}}, 0, 0, -5, 5},
        {10, -10, {}, 0, 0, 10, -10},
        // Only the low side passes its bound.
        {-5, 5, {{-6, 1}, {4, 2}}, 1, 0, -6, 5},
    };
    for (const Case& c : cases) {
        TevbKeyedExtremes<int> e{c.lowBound, c.highBound};
        for (const auto& [key, item] : c.walk)
            e.take(key, item);
        EXPECT_EQ(e.low, c.low);
        EXPECT_EQ(e.high, c.high);
        EXPECT_EQ(e.lowKey, c.lowKey);
        EXPECT_EQ(e.highKey, c.highKey);
    }
}

TEST(KeyedExtremes, TheLowestSaysWhetherAnyWasTaken) {
    TevbLowest<int> none{1.0};
    none.take(1.0, 7); // not below the bound
    none.take(2.0, 8);
    EXPECT_FALSE(none.taken);
    EXPECT_EQ(none.item, 0);

    TevbLowest<int> some{1.0};
    some.take(0.5, 7);
    some.take(0.5, 8); // as low, not lower: the first stays
    some.take(0.7, 9);
    EXPECT_TRUE(some.taken);
    EXPECT_EQ(some.item, 7);
    EXPECT_EQ(some.key, 0.5);
}

} // namespace base_extremes_test
