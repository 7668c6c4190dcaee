// Union, offset and clean-up of boundary regions given as point loops.
#include "tevbase/profileops.h"
#include "tevbase/segment2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace profileops_test {

namespace {

std::vector<ZkGePoint2d> rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double totalArea(const TevPointLoops& loops) {
    double a = 0;
    for (const auto& loop : loops)
        a += tevLoopDoubleArea(loop) / 2;
    return a;
}

} // namespace

TEST(ProfileOps, UnionKeepsOuterEdgesAndDropsCommonWalls) {
    struct Case {
        const char* name;
        TevPointLoops a, b;
        size_t loops;
        double area;
        size_t corners; // of the first loop after clean-up
    } cases[] = {
        {"side by side", {rect(0, 0, 4, 5)}, {rect(4, 0, 8, 5)}, 1, 40.0, 4},
        {"overlapping", {rect(0, 0, 4, 4)}, {rect(2, 2, 6, 6)}, 1, 28.0, 8},
        {"wall shorter on one side", {rect(0, 0, 4, 5)}, {rect(4, 1, 8, 3)}, 1, 28.0, 8},
        {"apart", {rect(0, 0, 1, 1)}, {rect(3, 0, 4, 1)}, 2, 2.0, 4},
        {"inside", {rect(0, 0, 10, 10)}, {rect(2, 2, 3, 3)}, 1, 100.0, 4},
        {"one empty", {}, {rect(0, 0, 2, 2)}, 1, 4.0, 4},
    };
    for (const Case& c : cases) {
        TevPointLoops out;
        ASSERT_EQ(tevUniteLoops(c.a, c.b, 1e-9, out), Zkad::eOk) << c.name;
        tevCleanUpLoops(out, 1e-9);
        EXPECT_EQ(out.size(), c.loops) << c.name;
        EXPECT_NEAR(totalArea(out), c.area, 1e-9) << c.name;
        if (!out.empty()) {
            EXPECT_EQ(out[0].size(), c.corners) << c.name;
        }
    }
}

TEST(ProfileOps, UnionRefusesMoreEdgesThanItsBound) {
    std::vector<ZkGePoint2d> many;
    for (size_t i = 0; i < kMaxUnionEdges + 1; ++i) {
        const double t = 2 * M_PI * static_cast<double>(i) / (kMaxUnionEdges + 1);
        many.emplace_back(std::cos(t), std::sin(t));
    }
    TevPointLoops out{rect(0, 0, 1, 1)};
    EXPECT_EQ(tevUniteLoops({many}, {rect(5, 5, 6, 6)}, 1e-9, out), Zkad::eInvalidInput);
    EXPECT_EQ(out.size(), 1u);
}

TEST(ProfileOps, OffsetGrowsAndShrinksAndRefusesToTurnOver) {
    struct Case {
        double distance;
        Zkad::ErrorStatus status;
        double area;
    } cases[] = {
        {1.0, Zkad::eOk, 6.0 * 7.0},
        {0.0, Zkad::eOk, 20.0},
        {-1.0, Zkad::eOk, 2.0 * 3.0},
        {-2.5, Zkad::eInvalidInput, 0.0}, // narrower than twice the distance
        {NAN, Zkad::eInvalidInput, 0.0},
    };
    for (const Case& c : cases) {
        TevPointLoops out;
        EXPECT_EQ(tevOffsetLoops({rect(0, 0, 4, 5)}, c.distance, out), c.status) << c.distance;
        if (c.status == Zkad::eOk) {
            EXPECT_NEAR(totalArea(out), c.area, 1e-9) << c.distance;
        }
    }
    // Growing the region shrinks its holes: 10 x 10 less a 3 x 3 hole, grown by 1, is 12 x 12
    // less 1 x 1.
    TevPointLoops holed{rect(0, 0, 10, 10), {{4, 4}, {4, 7}, {7, 7}, {7, 4}}};
    TevPointLoops grown;
    ASSERT_EQ(tevOffsetLoops(holed, 1.0, grown), Zkad::eOk);
    EXPECT_NEAR(totalArea(grown), 144.0 - 1.0, 1e-9);
}

TEST(ProfileOps, CleanUpDropsRepeatedAndStraightPointsAndEmptyLoops) {
    TevPointLoops loops{
        {{0, 0}, {2, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}},
        {{0, 0}, {1, 0}, {2, 0}}, // no area
    };
    tevCleanUpLoops(loops, 1e-9);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
    EXPECT_NEAR(totalArea(loops), 16.0, 1e-12);
}

TEST(ProfileOps, ProfilesGoToLoopsTurnedAndBack) {
    TevSegmentProfile profile;
    // Outer ring given clockwise, hole counter-clockwise: the loops turn them round.
    auto outer = rect(0, 0, 6, 6);
    std::reverse(outer.begin(), outer.end());
    ASSERT_EQ(profile.addRing(TevSegmentRing::fromPoints(outer)), Zkad::eOk);
    ASSERT_EQ(profile.addRing(TevSegmentRing::fromPoints(rect(2, 2, 3, 3))), Zkad::eOk);
    const TevPointLoops loops = tevProfileLoops(profile, 0.01);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_GT(tevLoopDoubleArea(loops[0]), 0);
    EXPECT_LT(tevLoopDoubleArea(loops[1]), 0);
    TevSegmentProfile back;
    tevProfileFromLoops(loops, back);
    EXPECT_EQ(back.numRings(), 2u);
    EXPECT_NEAR(back.area(), 35.0, 1e-9);
}

// A loop of 100,000 points, most of them on the sides of a square, is cleaned up in one pass
// over its points: each point taken out is looked at again only through its neighbours.
TEST(ProfileOps, CleanUpOfALargeLoopKeepsItsCornersInOrder) {
    constexpr int kPerSide = 25000;
    std::vector<ZkGePoint2d> loop;
    const ZkGePoint2d corners[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (int side = 0; side < 4; ++side) {
        const ZkGePoint2d a = corners[side], b = corners[(side + 1) % 4];
        for (int k = 0; k < kPerSide; ++k) {
            const double t = static_cast<double>(k) / kPerSide;
            loop.push_back(ZkGePoint2d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
        }
    }
    TevPointLoops loops{loop};
    tevCleanUpLoops(loops, 1e-9);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(loops[0][static_cast<size_t>(i)].isEqualTo(corners[i])) << i;
}

} // namespace profileops_test
