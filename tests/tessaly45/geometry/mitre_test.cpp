// Mitre normals of two swept segments meeting end to end.

#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/mitre.h"

#include "support/placements.h"
#include "tevbase/profile.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace geometry_mitre_test {

namespace {

// A line sweep from `from` to `to`, up +Z unless given, with a centred width x width square.
void lineSweep(TevbGeCurveSweep& s, const ZkGePoint3d& from, const ZkGePoint3d& to, double width,
               const ZkGeVector3d& up = ZkGeVector3d::kZAxis) {
    std::unique_ptr<ZkGeCurve3d> seg = std::make_unique<ZkGeLineSeg3d>(from, to);
    ASSERT_EQ(s.setPathFromCurve(seg, up), Zkad::eOk);
    auto p = std::make_unique<TevProfile>();
    ASSERT_EQ(p->makeRectangle(width, width), Zkad::eOk);
    ASSERT_EQ(s.setStartProfile(std::move(p)), Zkad::eOk);
}

// An arc sweep about centre from angle a0 to a1 (radians) in the XY plane carried by m, up m·Z,
// with a centred width x width square.
void arcSweep(TevbGeCurveSweep& s, const ZkGeMatrix3d& m, const ZkGePoint3d& centre, double radius,
              double a0, double a1, double width) {
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        centre, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, radius, a0, a1);
    arc->transformBy(m);
    ASSERT_EQ(s.setPathFromCurve(arc, m * ZkGeVector3d::kZAxis), Zkad::eOk);
    auto p = std::make_unique<TevProfile>();
    ASSERT_EQ(p->makeRectangle(width, width), Zkad::eOk);
    ASSERT_EQ(s.setStartProfile(std::move(p)), Zkad::eOk);
}

} // namespace

TEST(MitreNormal, EqualSegmentsCutOnTheBisectorAndCollinearOnesAlongTheirDirection) {
    struct Case {
        const char* what;
        ZkGePoint3d a0, a1, b0, b1;
        ZkGeVector3d expected; // direction: B's way out of the joint less A's
    };
    const Case cases[] = {
        {"a right-angle turn", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {1, 1, 0}},
        {"collinear: A's direction away from the joint",
         {0, 0, 0},
         {10, 0, 0},
         {10, 0, 0},
         {20, 0, 0},
         {-1, 0, 0}},
        {"A's start meets B's end", {0, 0, 0}, {-10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {1, 1, 0}},
        // Start to start and end to end: cut across as above, not along the bisector.
        {"both starts", {0, 0, 0}, {-10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {1, 1, 0}},
        {"both ends", {-10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {0, 0, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevbGeCurveSweep a, b;
        lineSweep(a, c.a0, c.a1, 2.0);
        lineSweep(b, c.b0, c.b1, 2.0);
        ZkGeVector3d n;
        ASSERT_EQ(tevbComputeMitreNormal(&a, &b, n, 0.0), Zkad::eOk);
        EXPECT_TRUE(n.normal().isEqualTo(c.expected.normal())) << n.x << " " << n.y << " " << n.z;
    }
}

TEST(MitreNormal, AReducerCutsThroughTheNearerCornerOfItsSides) {
    // A 4 wide along +X meets B 2 wide going +Y: the sides meet at (9, 2) and (11, -2).
    TevbGeCurveSweep a, b;
    lineSweep(a, {0, 0, 0}, {10, 0, 0}, 4.0);
    lineSweep(b, {10, 0, 0}, {10, 10, 0}, 2.0);
    ZkGeVector3d n;
    ASSERT_EQ(tevbComputeMitreNormal(&a, &b, n, 0.0), Zkad::eOk);
    const ZkGeVector3d toJoint = ZkGeVector3d(10, 0, 0) - ZkGeVector3d(9, 2, 0);
    EXPECT_NEAR(n.dotProduct(toJoint.normal()), 0.0, 1e-9);
    EXPECT_GT(n.dotProduct(ZkGeVector3d::kXAxis), 0.0); // along A towards the joint
    EXPECT_NEAR(n.z, 0.0, 1e-12);

    // An offset on every side keeps the sizes different; equal sizes fall back to the bisector.
    ZkGeVector3d withOffset;
    ASSERT_EQ(tevbComputeMitreNormal(&a, &b, withOffset, 0.5), Zkad::eOk);
    const ZkGeVector3d toCorner = ZkGeVector3d(10, 0, 0) - ZkGeVector3d(8.5, 2.5, 0);
    EXPECT_NEAR(withOffset.dotProduct(toCorner.normal()), 0.0, 1e-9);
}

TEST(MitreNormal, MissingProfilesAreAnsweredWithoutANormal) {
    TevbGeCurveSweep a, b, bare;
    lineSweep(a, {0, 0, 0}, {10, 0, 0}, 2.0);
    lineSweep(b, {10, 0, 0}, {10, 10, 0}, 2.0);
    std::unique_ptr<ZkGeCurve3d> seg =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(10, 0, 0), ZkGePoint3d(20, 0, 0));
    ASSERT_EQ(bare.setPathFromCurve(seg, ZkGeVector3d::kZAxis), Zkad::eOk);
    ZkGeVector3d n(7, 7, 7);
    EXPECT_EQ(tevbComputeMitreNormal(&bare, &b, n, 0.0), Zkad::eInvalidInput);
    EXPECT_EQ(tevbComputeMitreNormal(&a, &bare, n, 0.0), Zkad::eOk);
    EXPECT_EQ(n, ZkGeVector3d(7, 7, 7));
    EXPECT_EQ(tevbComputeMitreNormal(nullptr, &b, n, 0.0), Zkad::eInvalidInput);
}

TEST(MitreNormal, AReducerPlacedAnywhereCutsAsTheCanonicalReducerCarriedThere) {
    // The canonical reducer joint: A 4 wide along +X meets B 2 wide going +Y, both up +Z; its
    // cut runs through the corner (9, 2) and the joint (10, 0).
    const ZkGePoint3d a0(0, 0, 0), a1(10, 0, 0), b1(10, 10, 0);
    auto normalOf = [&](const ZkGeMatrix3d& m, const ZkGeVector3d& up) {
        TevbGeCurveSweep a, b;
        lineSweep(a, m * a0, m * a1, 4.0, m * up);
        lineSweep(b, m * a1, m * b1, 2.0, m * up);
        ZkGeVector3d n;
        EXPECT_EQ(tevbComputeMitreNormal(&a, &b, n, 0.0), Zkad::eOk);
        return n.normal();
    };
    const ZkGeVector3d canonical = normalOf(ZkGeMatrix3d(), ZkGeVector3d::kZAxis);
    // The reference is the reducer's cut, not the equal-size bisector (1, 1, 0).
    ASSERT_TRUE(canonical.isEqualTo(ZkGeVector3d(2, 1, 0).normal()))
        << canonical.x << " " << canonical.y << " " << canonical.z;

    // Up vectors -Z give the same sides, so the same cut.
    const ZkGeVector3d downUp = normalOf(ZkGeMatrix3d(), -ZkGeVector3d::kZAxis);
    EXPECT_TRUE(downUp.isEqualTo(canonical)) << downUp.x << " " << downUp.y << " " << downUp.z;

    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        const ZkGeVector3d expected = p.xform * canonical;
        const ZkGeVector3d n = normalOf(p.xform, ZkGeVector3d::kZAxis);
        EXPECT_TRUE(n.isEqualTo(expected)) << n.x << " " << n.y << " " << n.z << " where "
                                           << expected.x << " " << expected.y << " " << expected.z;
    }
}

// The same with A an arc: a quarter about (0, 10) from (0, 0) to (10, 10), 4 wide, meets B 2 wide
// going on along +X. The arc's sides lie beside it in its own plane wherever it stands.
TEST(MitreNormal, AnArcReducerPlacedAnywhereCutsAsTheCanonicalOneCarriedThere) {
    auto normalOf = [&](const ZkGeMatrix3d& m) {
        TevbGeCurveSweep a, b;
        arcSweep(a, m, ZkGePoint3d(0, 10, 0), 10.0, 1.5 * M_PI, 2.0 * M_PI, 4.0);
        lineSweep(b, m * ZkGePoint3d(10, 10, 0), m * ZkGePoint3d(20, 10, 0), 2.0,
                  m * ZkGeVector3d::kZAxis);
        ZkGeVector3d n;
        EXPECT_EQ(tevbComputeMitreNormal(&a, &b, n, 0.0), Zkad::eOk);
        return n.normal();
    };
    const ZkGeVector3d canonical = normalOf(ZkGeMatrix3d());
    // The reference cut lies in the arc's plane and is no bisector of the two directions.
    ASSERT_NEAR(canonical.z, 0.0, 1e-12);
    ASSERT_FALSE(canonical.isEqualTo(ZkGeVector3d(1, 1, 0).normal()));
    ASSERT_FALSE(canonical.isEqualTo(ZkGeVector3d(-1, -1, 0).normal()));
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        const ZkGeVector3d expected = p.xform * canonical;
        const ZkGeVector3d n = normalOf(p.xform);
        EXPECT_TRUE(n.isEqualTo(expected)) << n.x << " " << n.y << " " << n.z << " where "
                                           << expected.x << " " << expected.y << " " << expected.z;
    }
}

} // namespace geometry_mitre_test
