// A list holding its first entries inside itself: every change answers what a std::vector
// answers, inside its room and beyond it, and every block it takes goes back, at its size.

#include "tessaly45/base/inlinelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace base_inlinelist_test {

namespace {

// Counts the blocks taken and given back; a block given back must be one taken, at its size.
struct Blocks {
    static std::map<const void*, size_t>& live() {
        static std::map<const void*, size_t> blocks;
        return blocks;
    }
    static inline int taken = 0;
    static inline int mismatched = 0;
};

template <class T> struct CountingAllocator {
    using value_type = T;
    CountingAllocator() = default;
    template <class U> CountingAllocator(const CountingAllocator<U>&) {}
    T* allocate(size_t n) {
        T* p = std::allocator<T>().allocate(n);
        Blocks::live()[p] = n;
        ++Blocks::taken;
        return p;
    }
    void deallocate(T* p, size_t n) {
        auto it = Blocks::live().find(p);
        if (it == Blocks::live().end() || it->second != n)
            ++Blocks::mismatched;
        else
            Blocks::live().erase(it);
        std::allocator<T>().deallocate(p, n);
    }
};

using List = TevbInlineList<int, 3, CountingAllocator<int>>;

std::vector<int> values(const List& list) {
    return std::vector<int>(list.begin(), list.end());
}

List filled(int n, int first = 0) {
    List list;
    for (int i = 0; i < n; ++i)
        list.push_back(first + i);
    return list;
}

class InlineList : public ::testing::Test {
protected:
    void SetUp() override {
        Blocks::live().clear();
        Blocks::taken = 0;
        Blocks::mismatched = 0;
    }
    // Every block went back, each at the size it was taken at.
    void TearDown() override {
        EXPECT_TRUE(Blocks::live().empty());
        EXPECT_EQ(Blocks::mismatched, 0);
    }
};

} // namespace

TEST_F(InlineList, GrowsPastItsRoomKeepingOrderAndDoublingWhatItTakes) {
    List list;
    std::vector<int> model;
    const std::vector<size_t> capacities{3, 3, 3, 6, 6, 6, 12, 12, 12, 12, 12, 12, 24};
    for (size_t i = 0; i < capacities.size(); ++i) {
        list.push_back(static_cast<int>(i) * 10);
        model.push_back(static_cast<int>(i) * 10);
        EXPECT_EQ(values(list), model) << i;
        EXPECT_EQ(list.capacity(), capacities[i]) << i;
        EXPECT_EQ(list.spilled(), i >= 3) << i;
    }
    EXPECT_EQ(Blocks::taken, 3); // 6, 12, 24: nothing while the values fit inside
    EXPECT_EQ(Blocks::live().size(), 1u);
    EXPECT_EQ(list.front(), 0);
    EXPECT_EQ(list.back(), 120);
    list.reserve(4); // less than it has: nothing changes
    EXPECT_EQ(list.capacity(), 24u);
}

TEST_F(InlineList, InsertsAndErasesAtBothEndsAndInTheMiddleAsAVectorDoes) {
    // Each case: a list of n, then an insert (value >= 0) or an erase (value < 0) at a position.
    struct Step {
        size_t at;
        int value;
    };
    struct Case {
        int n;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {0, {{0, 7}, {0, 8}, {2, 9}}},                     // into an empty list, at both ends
        {2, {{1, 7}}},                                     // fills the room exactly
        {3, {{0, 7}}},                                     // spills on an insert at the front
        {3, {{3, 7}}},                                     // spills on an insert at the end
        {3, {{1, 7}, {1, 8}, {5, 9}, {2, 10}}},            // spills in the middle, grows again
        {3, {{0, -1}}},                                    // erases inside the room
        {3, {{2, -1}, {1, -1}, {0, -1}}},                  // down to nothing
        {7, {{0, -1}, {5, -1}, {2, -1}, {0, 4}, {3, -1}}}, // spilled: front, back, middle
        {6, {{3, -1}, {3, 5}, {3, -1}, {2, -1}, {0, -1}, {0, -1}, {0, -1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        List list = filled(c.n);
        std::vector<int> model = values(list);
        for (const Step& s : c.steps) {
            if (s.value >= 0) {
                const int* at = list.insert(list.begin() + s.at, s.value);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(s.at), s.value);
                EXPECT_EQ(*at, s.value);
                EXPECT_EQ(at, list.begin() + s.at);
            } else {
                const int* next = list.erase(list.begin() + s.at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(s.at));
                EXPECT_EQ(next, list.begin() + s.at);
            }
            ASSERT_EQ(values(list), model) << c.n << " at " << s.at;
            EXPECT_EQ(list.size(), model.size());
        }
    }
}

TEST_F(InlineList, ErasesARangeAsTheRemoveIdiomWants) {
    for (int n : {3, 9}) {
        List list = filled(n);
        list.erase(std::remove_if(list.begin(), list.end(), [](int v) { return v % 2 == 1; }),
                   list.end());
        std::vector<int> expected;
        for (int i = 0; i < n; i += 2)
            expected.push_back(i);
        EXPECT_EQ(values(list), expected);
        list.erase(list.begin(), list.begin()); // an empty range changes nothing
        EXPECT_EQ(values(list), expected);
        list.erase(list.begin(), list.end());
        EXPECT_TRUE(list.empty());
    }
}

TEST_F(InlineList, ClearKeepsTheRoomAndTheListGivesItBackWhenItGoes) {
    {
        List list = filled(5);
        const int taken = Blocks::taken;
        list.clear();
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.capacity(), 6u);
        for (int i = 0; i < 6; ++i)
            list.push_back(i);
        EXPECT_EQ(Blocks::taken, taken); // the room kept took all six again
        EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        list.pop_back();
        EXPECT_EQ(list.back(), 4);
    }
    EXPECT_TRUE(Blocks::live().empty());
}

TEST_F(InlineList, CopiesAndMovesInsideAndBeyondTheRoom) {
    for (int n : {0, 2, 3, 4, 13}) {
        const List source = filled(n, 100);
        List copy(source);
        EXPECT_EQ(values(copy), values(source)) << n;
        EXPECT_EQ(copy.spilled(), n > 3);
        if (n > 0) {
            copy[0] = -1; // the copy is its own
            EXPECT_EQ(source[0], 100);
        }

        // Assigned over lists smaller, equal and larger, inside or beyond their room.
        for (int m : {0, 3, 5, 13, 20}) {
            List target = filled(m);
            target = source;
            EXPECT_EQ(values(target), values(source)) << n << " over " << m;
            const List& itself = target;
            target = itself; // assigned to itself, nothing changes
            EXPECT_EQ(values(target), values(source));

            List moveTarget = filled(m);
            List moving(source);
            moveTarget = std::move(moving);
            EXPECT_EQ(values(moveTarget), values(source)) << n << " moved over " << m;
            EXPECT_TRUE(moving.empty()); // NOLINT: the moved-from list is empty and usable
            EXPECT_FALSE(moving.spilled());
            moving.push_back(1);
            EXPECT_EQ(values(moving), std::vector<int>{1});
        }

        List moved{List(source)};
        List constructed(std::move(moved));
        EXPECT_EQ(values(constructed), values(source));
        EXPECT_TRUE(moved.empty()); // NOLINT
    }
}

} // namespace base_inlinelist_test
