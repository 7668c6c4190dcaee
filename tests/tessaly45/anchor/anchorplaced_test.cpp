// An entity anchored to a curve anywhere answers as the one anchored to the curve at the origin,
// carried there.

#include "tessaly45/anchor/anchors.h"

#include "support/anchoring.h"
#include "support/drawing.h"
#include "support/linefittings.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include "support/rigidmotions.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace anchor_anchorplaced_test {

namespace {

using namespace anchoring;

std::string describe(const ZkGeMatrix3d& m) {
    std::ostringstream out;
    out.precision(12);
    const ZkGePoint3d o = m.getCsOrigin();
    const ZkGeVector3d x = m.getCsXAxis().normal(), y = m.getCsYAxis().normal();
    out << "origin (" << o.x << ", " << o.y << ", " << o.z << ") x (" << x.x << ", " << x.y << ", "
        << x.z << ") y (" << y.x << ", " << y.y << ", " << y.z << ")";
    return out.str();
}

struct Placement {
    const char* name;
    ZkGeMatrix3d m;
};

std::vector<Placement> placements() {
    const ZkGeVector3d slant = ZkGeVector3d(1, 2, 3).normal();
    return {
        {"at the origin", ZkGeMatrix3d()},
        {"(5000,3000,0) turned 0.7 about Z",
         ZkGeMatrix3d::translation({5000, 3000, 0}) * ZkGeMatrix3d::rotation(0.7, {0, 0, 1})},
        {"upright at (0,1e6,0)",
         ZkGeMatrix3d::translation({0, 1e6, 0}) * ZkGeMatrix3d::rotation(M_PI / 2, {1, 0, 0})},
        {"upside down (normal -Z) at (1e6,0,0)",
         ZkGeMatrix3d::translation({1e6, 0, 0}) * ZkGeMatrix3d::rotation(M_PI, {1, 0, 0})},
        {"(1e6,-2e6,3e5) turned 1.1 about (1,2,3)",
         ZkGeMatrix3d::translation({1e6, -2e6, 3e5}) * ZkGeMatrix3d::rotation(1.1, slant)},
    };
}

// A half arc of radius 6 about the origin in XY turning left, from (6,0,0), carried by m.
ZkDbArc* arcPlaced(const ZkGeMatrix3d& m) {
    auto* arc = new ZkDbArc(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, 6.0, 0.0, M_PI);
    EXPECT_EQ(arc->transformBy(m), Zkad::eOk);
    return arc;
}

// A line from (-6,0,0) to (6,0,0), carried by m.
ZkDbLine* linePlaced(const ZkGeMatrix3d& m) {
    return new ZkDbLine(m * ZkGePoint3d(-6, 0, 0), m * ZkGePoint3d(6, 0, 0));
}

} // namespace

// A bar anchored to an arc or a line in any plane, anywhere, by any reference point and from
// either end, turned or flipped, is placed as the bar anchored to the curve at the origin,
// carried there.
TEST(TevbAnchorPlaced, AnAnchoredEntityIsPlacedAsTheCanonicalOneCarried) {
    const Anchoring cases[] = {
        {0, 0, 4.0, 0.0, false, false},    {0, 1, 4.0, 0.4, false, false},
        {1, 2, -3.0, 0.0, true, false},    {2, 0, 1.0, 0.0, false, true},
        {0, 2, 5.0, M_PI / 2, true, true},
    };
    for (const bool onArc : {true, false}) {
        for (const Anchoring& a : cases) {
            SCOPED_TRACE(std::string(onArc ? "arc" : "line") + " reference point " +
                         std::to_string(a.referencePoint) + " from " +
                         std::to_string(a.measureFrom) + " flips " + std::to_string(a.flipX) +
                         std::to_string(a.flipY));
            ZkGeMatrix3d canonical;
            bool haveCanonical = false;
            for (const Placement& p : placements()) {
                SCOPED_TRACE(p.name);
                // A line has no plane of its own: its frame is the world's up about it, so
                // only a plan turn carries it.
                if (!onArc && !(p.m * ZkGeVector3d::kZAxis).isEqualTo(ZkGeVector3d::kZAxis))
                    continue;
                TestDrawing d;
                const ZkGePoint3d centre = p.m * ZkGePoint3d::kOrigin;
                const ZkDbObjectId curve = d.appendToModelSpace(
                    onArc ? static_cast<ZkDbCurve*>(arcPlaced(p.m)) : linePlaced(p.m));
                const ZkDbObjectId bar = addBar(d, p.m * ZkGePoint3d(0, 0, 20), 2.0);
                ASSERT_EQ(anchor(bar, curve, a), Zkad::eOk);
                const ZkGeMatrix3d placed = ecsOf(bar);
                if (!haveCanonical) {
                    canonical = placed;
                    haveCanonical = true;
                    // The reference is placed on the curve, not where the bar stood.
                    ASSERT_LT(placed.getCsOrigin().z, 1.0) << describe(placed);
                    continue;
                }
                const ZkGeMatrix3d want = p.m * canonical;
                EXPECT_LT(frameDifference(placed, want, 10.0),
                          1e-9 * 10 + 1e-14 * centre.asVector().length() * 64)
                    << describe(placed) << " where " << describe(want);
            }
        }
    }
}

// Mirrored on its own (the curve staying) and mirrored back, an anchored bar stands where it
// stood; mirrored once its origin is the mirrored origin (the mirror takes the arc onto itself).
TEST(TevbAnchorPlaced, MirroredOnItsOwnAndBackItStandsWhereItStood) {
    const Anchoring cases[] = {
        {0, 0, 4.0, 0.0, false, false},
        {0, 0, 4.0, 0.4, false, false},
        {0, 1, 4.0, 0.0, true, false},
        {1, 0, -5.0, 0.0, false, true},
    };
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        for (const Anchoring& a : cases) {
            SCOPED_TRACE("reference point " + std::to_string(a.referencePoint) + " z turn " +
                         std::to_string(a.zRotation) + " flips " + std::to_string(a.flipX) +
                         std::to_string(a.flipY));
            TestDrawing d;
            const ZkGePoint3d centre = p.m * ZkGePoint3d::kOrigin;
            const ZkDbObjectId arc = d.appendToModelSpace(arcPlaced(p.m));
            const ZkDbObjectId bar = addBar(d, p.m * ZkGePoint3d(0, 0, 20), 2.0);
            ASSERT_EQ(anchor(bar, arc, a), Zkad::eOk);
            const ZkGeMatrix3d placed = ecsOf(bar);
            // The mirror across the plane through the arc's centre, its normal and its middle:
            // it takes the arc onto itself.
            ZkGePoint3d start, end;
            {
                ZkDbObjectPointer<ZkDbArc> open(arc, ZkDb::kForRead);
                open->getStartPoint(start);
                open->getEndPoint(end);
            }
            const ZkGeVector3d across = (end - start).normal();
            const ZkGeMatrix3d mirror = ZkGeMatrix3d::mirroring(ZkGePlane(centre, across));
            const double tolerance = 1e-8 * 10 + 1e-14 * centre.asVector().length() * 64;
            transformEntity(bar, mirror);
            const ZkGeMatrix3d once = ecsOf(bar);
            EXPECT_LT(once.getCsOrigin().distanceTo(mirror * placed.getCsOrigin()), tolerance)
                << describe(once) << " where the mirrored origin of " << describe(placed);
            EXPECT_LT((once.getCsXAxis().normal() - mirror * placed.getCsXAxis().normal()).length(),
                      1e-7)
                << "X once " << describe(once) << " where mirrored " << describe(mirror * placed);
            transformEntity(bar, mirror);
            EXPECT_LT(frameDifference(ecsOf(bar), placed, 10.0), tolerance)
                << describe(ecsOf(bar)) << " where " << describe(placed);
        }
    }
}

// Mirrored on its own across the plane that takes its arc onto itself, an anchored entity (on an
// arc of any radius turning either way, in any plane, out to a million, by any reference point,
// turned, flipped) stands as its mirror image along X, and mirrored back where it stood.
RC_GTEST_PROP(TevbAnchorPlaced, MirroredOnItsOwnAnywhereItIsItsMirrorImageAndComesBack, ()) {
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    const double radius = *rc::gen::element(4.0, 6.0, 15.0);
    const bool right = *rc::gen::arbitrary<bool>();
    Anchoring a;
    a.referencePoint = *rc::gen::inRange(0, 3);
    a.measureFrom = *rc::gen::inRange(0, 2);
    const double along = *rc::gen::element(0.3, 0.4, 0.6);
    const double length = M_PI * radius;
    a.distance = a.measureFrom == 0 ? along * length : (along - 1.0) * length;
    a.zRotation = *rc::gen::element(0.0, 0.4, M_PI / 2);
    a.flipX = *rc::gen::arbitrary<bool>();
    a.flipY = *rc::gen::arbitrary<bool>();
    const ZkGeMatrix3d placement =
        right ? m * ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kXAxis) : m;
    TestDrawing d;
    auto* arc = new ZkDbArc(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, radius, 0.0, M_PI);
    RC_ASSERT(arc->transformBy(placement) == Zkad::eOk);
    const ZkDbObjectId arcId = d.appendToModelSpace(arc);
    const ZkDbObjectId bar = addBar(d, placement * ZkGePoint3d(0, 0, 3 * radius), 2.0);
    RC_ASSERT(anchor(bar, arcId, a) == Zkad::eOk);
    const ZkGeMatrix3d placed = ecsOf(bar);
    const ZkGePoint3d centre = placement * ZkGePoint3d::kOrigin;
    const ZkGeMatrix3d mirror =
        ZkGeMatrix3d::mirroring(ZkGePlane(centre, (placement * ZkGeVector3d::kXAxis).normal()));
    const double tolerance = 1e-7 * radius + 1e-14 * 64 * zkgeMagnitude(centre);
    transformEntity(bar, mirror);
    const ZkGeMatrix3d once = ecsOf(bar);
    RC_ASSERT((once.getCsXAxis().normal() - mirror * placed.getCsXAxis().normal()).length() < 1e-7);
    RC_ASSERT(once.getCsOrigin().distanceTo(mirror * placed.getCsOrigin()) < tolerance);
    transformEntity(bar, mirror);
    RC_ASSERT(frameDifference(ecsOf(bar), placed, radius) < tolerance);
}

} // namespace anchor_anchorplaced_test
