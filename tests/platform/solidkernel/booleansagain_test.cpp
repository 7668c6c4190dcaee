// Booleans asked for again: the same blank and tool (or ones built again the same) give exactly
// what they gave, and a blank changed since (moved in place) gives its own answer, never the one
// it had.

#include "support.h"

#include "solidkernel/transf.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>

namespace booleansagain_test {

namespace {

struct Box {
    ZkGePoint3d lo, hi;
    double volume() const { return (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z); }
    Box moved(const ZkGeVector3d& d) const { return {lo + d, hi + d}; }
};

double overlap(const Box& a, const Box& b) {
    const double x = std::min(a.hi.x, b.hi.x) - std::max(a.lo.x, b.lo.x);
    const double y = std::min(a.hi.y, b.hi.y) - std::max(a.lo.y, b.lo.y);
    const double z = std::min(a.hi.z, b.hi.z) - std::max(a.lo.z, b.lo.z);
    return x > 0 && y > 0 && z > 0 ? x * y * z : 0.0;
}

// The volume of blank less tool, the blank made at `at` and moved by `by` in place first.
double subtracted(const Box& at, const ZkGeVector3d& by, const Box& tool) {
    BodyPtr blank = makeBlock(at.lo, at.hi);
    if (!by.isZeroLength()) EXPECT_TRUE(api_apply_transf(blank.get(), translate_transf(by)).ok());
    BodyPtr cutter = makeBlock(tool.lo, tool.hi);
    EXPECT_TRUE(api_subtract(cutter.release(), blank.get()).ok());
    return volumeOf(blank.get());
}

} // namespace

// A 10 x 10 x 10 block with a 4 x 4 x 20 bar through a corner (2 x 2 of it inside): cut again,
// the same; the block moved in place first, the bar cuts what it holds there (3 x 2, then
// nothing).
TEST(BooleansAgain, ABlankMovedInPlaceIsCutWhereItStands) {
    const Box block{{0, 0, 0}, {10, 10, 10}};
    const Box bar{{-2, -2, -5}, {2, 2, 15}};
    const double first = subtracted(block, {}, bar);
    ASSERT_NEAR(first, 1000 - 40, 1e-6);
    EXPECT_EQ(subtracted(block, {}, bar), first);
    EXPECT_NEAR(subtracted(block, {-1, 0, 0}, bar), 1000 - 60, 1e-6);
    EXPECT_NEAR(subtracted(block, {20, 0, 0}, bar), 1000, 1e-6);
}

// Over generated blocks and bars: cut again, exactly the same volume; the blank moved in place
// first, the volume of the moved blank less what the bar holds of it.
RC_GTEST_PROP(BooleansAgain, TheSameCutGivesTheSameAndAMovedBlankItsOwn, ()) {
    const auto corner = [] {
        return ZkGePoint3d(*between(-20, 20), *between(-20, 20), *between(-20, 20));
    };
    const auto size = [] {
        return ZkGeVector3d(*between(0.5, 20), *between(0.5, 20), *between(0.5, 20));
    };
    const ZkGePoint3d a = corner(), b = corner();
    const Box blank{a, a + size()};
    const Box tool{b, b + size()};
    const ZkGeVector3d by(*between(-10, 10), *between(-10, 10), *between(-10, 10));
    // The move changes what the tool holds of the blank by more than the kernel's rounding.
    const double held = overlap(blank, tool), heldMoved = overlap(blank.moved(by), tool);
    RC_PRE(std::fabs(held - heldMoved) > 1e-3 * blank.volume());

    const double first = subtracted(blank, {}, tool);
    RC_ASSERT(std::fabs(first - (blank.volume() - held)) <= 1e-6 * blank.volume());
    RC_ASSERT(subtracted(blank, {}, tool) == first);
    const double moved = subtracted(blank, by, tool);
    RC_ASSERT(std::fabs(moved - (blank.volume() - heldMoved)) <= 1e-6 * blank.volume());
}

} // namespace booleansagain_test
