/*
 * Checks planes, intervals and bounding blocks through small cases whose results can be followed
 * by hand. The plane tests cover how the in-plane axes are chosen or kept, which side of the plane
 * a point is on, and intersection with lines and segments. The block tests follow a box as it is
 * extended, swollen and transformed, including the point where rotation turns it into a block that
 * is no longer aligned with the axes. Steps within a test often build on the object left by
 * earlier ones, so their order matters; the tests themselves are independent.
 */
#include "zk/ge/boundblock.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ge_plane_boundblock_test {

namespace {

const double kPi = 3.141592653589793;
const ZkGeTol kTight(1e-9, 1e-9);

} // namespace

TEST(GePlane, AxesFollowThePerpendicularRuleAndFormARightHandedFrame) {
    // The normal is given with length 7 and is stored as a unit vector; signed distances rely on
    // that.
    ZkGePlane plane({1, 2, 3}, {0, 0, 7});
    EXPECT_EQ(plane.normal(), ZkGeVector3d(0, 0, 1));
    ZkGePoint3d o;
    ZkGeVector3d a1, a2;
    plane.getCoordSystem(o, a1, a2);
    EXPECT_EQ(o, ZkGePoint3d(1, 2, 3));
    EXPECT_TRUE(a1.isEqualTo({1, 0, 0}));
    EXPECT_TRUE(a2.isEqualTo({0, 1, 0}));
    EXPECT_TRUE(a1.crossProduct(a2).isEqualTo(plane.normal()));
}

// A plane set from two axes keeps them (not made unit, not turned to the rule's) through a
// transform; set from a normal again it follows the rule; parallel axes give no plane of theirs.
TEST(GePlane, APlaneSetFromTwoAxesKeepsThem) {
    ZkGePlane plane({0, 30, 0}, {2, 0, 0}, {0, -1, 0});
    // The normal comes from the cross product of the axes, (2, 0, 0) x (0, -1, 0) = (0, 0, -2),
    // made unit. The axes themselves keep their lengths.
    EXPECT_TRUE(plane.normal().isEqualTo({0, 0, -1}));
    ZkGePoint3d o;
    ZkGeVector3d u, v;
    plane.getCoordSystem(o, u, v);
    EXPECT_EQ(o, ZkGePoint3d(0, 30, 0));
    EXPECT_EQ(u, ZkGeVector3d(2, 0, 0));
    EXPECT_EQ(v, ZkGeVector3d(0, -1, 0));

    // The quarter turn takes (x, y) to (-y, x), so the origin (0, 30) goes to (-30, 0) and the
    // axes to (0, 2) and (1, 0). Their cross product still points down, in step with the normal.
    plane.transformBy(ZkGeMatrix3d::rotation(kPi / 2, {0, 0, 1}, {0, 0, 0}));
    plane.getCoordSystem(o, u, v);
    EXPECT_TRUE(o.isEqualTo({-30, 0, 0}));
    EXPECT_TRUE(u.isEqualTo({0, 2, 0}));
    EXPECT_TRUE(v.isEqualTo({1, 0, 0}));
    EXPECT_TRUE(plane.normal().isEqualTo({0, 0, -1}));

    // Setting from a normal must drop the stored axes; otherwise u would still have length 2.
    plane.set({0, 0, 0}, {0, 0, 1});
    plane.getCoordSystem(o, u, v);
    EXPECT_TRUE(u.isEqualTo({1, 0, 0}));
    EXPECT_TRUE(v.isEqualTo({0, 1, 0}));

    // Opposite directions have a zero cross product, so no normal can be made from them; the plane
    // ends up with the z normal and its rule-based axes.
    plane.set({1, 1, 1}, {1, 0, 0}, {-3, 0, 0});
    EXPECT_EQ(plane.normal(), ZkGeVector3d(0, 0, 1));
    plane.getCoordSystem(o, u, v);
    EXPECT_TRUE(u.isEqualTo({1, 0, 0}));
    EXPECT_TRUE(v.isEqualTo({0, 1, 0}));
}

TEST(GePlane, ClosestPointDistanceAndProjection) {
    ZkGePlane plane({0, 0, 2}, {0, 0, -1});
    ZkGePoint3d p(3, 4, 5);
    EXPECT_EQ(plane.closestPointTo(p), ZkGePoint3d(3, 4, 2));
    // The normal points down, so a point 3 above the plane has distance -3; distanceTo() drops the
    // sign.
    EXPECT_EQ(plane.signedDistanceTo(p), -3.0);
    EXPECT_EQ(plane.distanceTo(p), 3.0);
    EXPECT_TRUE(plane.isOn({9, 9, 2}));
    ZkGePoint3d projected;
    // Going from z = 5 to z = 2 takes 3 steps along (1, 0, -1), which moves x from 3 to 6. A
    // direction lying in the plane never reaches it, hence the failure below.
    ASSERT_TRUE(plane.projectPoint(p, {1, 0, -1}, projected));
    EXPECT_TRUE(projected.isEqualTo({6, 4, 2}));
    EXPECT_FALSE(plane.projectPoint(p, {1, 1, 0}, projected));
}

TEST(GePlane, IntersectionWithLinesAndSegments) {
    ZkGePlane plane({0, 0, 1}, {0, 0, 1});
    struct Case {
        const char* what;
        ZkGeLineSeg3d seg;
        // Selects whether the two end points stand for a segment or for the endless line through
        // them; the same short segment misses as one and hits as the other.
        bool infinite;
        bool hits;
        ZkGePoint3d at;
    };
    const Case cases[] = {
        {"segment crossing", ZkGeLineSeg3d({1, 1, 0}, {1, 1, 4}), false, true, {1, 1, 1}},
        {"segment ending on the plane",
         ZkGeLineSeg3d({0, 0, 0}, {2, 0, 1}),
         false,
         true,
         {2, 0, 1}},
        {"segment stopping short", ZkGeLineSeg3d({0, 0, -3}, {0, 0, 0.5}), false, false, {}},
        {"line through the short segment",
         ZkGeLineSeg3d({0, 0, -3}, {0, 0, 0.5}),
         true,
         true,
         {0, 0, 1}},
        {"parallel", ZkGeLineSeg3d({0, 0, 0}, {5, 5, 0}), false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a point that is no expected answer, so a call that reports a hit without
        // writing one is noticed.
        ZkGePoint3d hit(-1, -1, -1);
        bool found =
            c.infinite ? plane.intersectWith(ZkGeLine3d(c.seg.startPoint(), c.seg.endPoint()), hit)
                       : plane.intersectWith(c.seg, hit);
        EXPECT_EQ(found, c.hits);
        if (c.hits) {
            EXPECT_TRUE(hit.isEqualTo(c.at, kTight));
        }
    }
}

TEST(GePlane, TransformingByAMirrorKeepsPointsOnTheirSide) {
    ZkGePlane plane({0, 0, 1}, {0, 0, 1});
    ZkGeMatrix3d mirror = ZkGeMatrix3d::mirroring(ZkGePlane::kXYPlane);
    ZkGePoint3d above(0, 0, 2);
    EXPECT_GT(plane.signedDistanceTo(above), 0.0);
    plane.transformBy(mirror);
    EXPECT_TRUE(plane.pointOnPlane().isEqualTo({0, 0, -1}));
    // The plane moves to z = -1 and the point to z = -2. The distance stays positive only if the
    // normal is mirrored too and now points down.
    EXPECT_GT(plane.signedDistanceTo(mirror * above), 0.0);
}

TEST(GeInterval, ContainsWithinItsToleranceAndKnowsUnboundedEnds) {
    // The ends are given in descending order and are swapped, so the length is 1, not -1.
    ZkGeInterval range(2.0, 1.0);
    EXPECT_EQ(range.lowerBound(), 1.0);
    EXPECT_EQ(range.upperBound(), 2.0);
    EXPECT_EQ(range.length(), 1.0);
    // The two probes, 0.5e-12 and 2e-12 past the end, put the interval's default tolerance between
    // them.
    EXPECT_TRUE(range.contains(2.0 + 0.5e-12));
    EXPECT_FALSE(range.contains(2.0 + 2e-12));
    range.setUnbounded();
    EXPECT_FALSE(range.isBounded());
    EXPECT_TRUE(range.contains(1e300));
}

TEST(GeBoundBlock3d, BoxExtendsContainsAndTestsDisjointness) {
    // The corners come in reverse order; the block sorts them per coordinate.
    ZkGeBoundBlock3d box({2, 2, 2}, {0, 0, 0});
    EXPECT_TRUE(box.isBox());
    EXPECT_EQ(box.getMinPoint(), ZkGePoint3d(0, 0, 0));
    EXPECT_EQ(box.getMaxPoint(), ZkGePoint3d(2, 2, 2));
    // Each coordinate grows on its own: x reaches down to -1, y up to 3, and z = 1 is already
    // inside.
    box.extend({-1, 3, 1});
    EXPECT_EQ(box.getMinPoint(), ZkGePoint3d(-1, 0, 0));
    EXPECT_EQ(box.getMaxPoint(), ZkGePoint3d(2, 3, 2));
    EXPECT_TRUE(box.contains({2, 3, 2}));
    EXPECT_FALSE(box.contains({2.001, 3, 2}));

    struct Case {
        ZkGeBoundBlock3d other;
        bool disjoint;
    };
    // The box now spans x -1 to 2, y 0 to 3 and z 0 to 2. One separated axis is enough to be
    // disjoint, as in the last case, where z ends at -0.5.
    const Case cases[] = {
        {{{3, 0, 0}, {4, 1, 1}}, true},
        {{{2, 0, 0}, {4, 1, 1}}, false}, // touching faces meet
        {{{0, 0, 0}, {1, 1, 1}}, false},
        {{{0, 0, -5}, {1, 1, -0.5}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.isDisjoint(c.other), c.disjoint);

    box.swell(1.0);
    EXPECT_EQ(box.getMinPoint(), ZkGePoint3d(-2, -1, -1));
}

TEST(GeBoundBlock3d, TransformKeepsABoxOnlyWhileItsEdgesStayOnTheAxes) {
    ZkGeBoundBlock3d box({0, 0, 0}, {2, 1, 1});
    ZkGeBoundBlock3d quarter = box;
    // The quarter turn maps x 0 to 2, y 0 to 1 onto x -1 to 0, y 0 to 2. The cosine of the rounded
    // angle is not exactly 0, so staying a box depends on a tolerance.
    quarter.transformBy(ZkGeMatrix3d::rotation(kPi / 2, {0, 0, 1}));
    EXPECT_TRUE(quarter.isBox());
    EXPECT_TRUE(quarter.getMinPoint().isEqualTo({-1, 0, 0}, kTight));
    EXPECT_TRUE(quarter.getMaxPoint().isEqualTo({0, 2, 1}, kTight));

    ZkGeBoundBlock3d turned = box;
    turned.transformBy(ZkGeMatrix3d::rotation(kPi / 4, {0, 0, 1}));
    EXPECT_FALSE(turned.isBox());
    // Sine and cosine of 45 degrees. The corners (0, 1), (2, 0) and (2, 1) go to (-r, r), (2r, 2r)
    // and (r, 3r), which give the extents below.
    double r = std::sqrt(0.5);
    EXPECT_TRUE(turned.getMinPoint().isEqualTo({-r, 0, 0}, kTight));
    EXPECT_TRUE(turned.getMaxPoint().isEqualTo({2 * r, 3 * r, 1}, kTight));
    // The corner of the extents lies outside the turned block, its centre inside.
    EXPECT_FALSE(turned.contains({-r, 0, 0.5}));
    EXPECT_TRUE(turned.contains({r / 2, 3 * r / 2, 0.5}));
    // Replaces the turned block by its extents, so the corner rejected above now counts as inside.
    turned.setToBox(true);
    EXPECT_TRUE(turned.isBox());
    EXPECT_TRUE(turned.contains({-r, 0, 0.5}));
}

} // namespace ge_plane_boundblock_test
