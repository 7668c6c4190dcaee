// Probe: a point projected from a point of another work plane lands where it does with both
// planes at the origin, whatever one placement carries both planes; the line's resolved
// segment follows its points.
#include "structure_support.h"

#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/solverutils.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

namespace objects_projectedplaced_test {

using namespace structure;

namespace {

// The point is appended before the assignment because tevbAssignToWorkPlane takes ids. A failed
// assignment is reported without stopping the test, and the id is still returned.
ZkDbObjectId addPoint(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& at) {
    auto* p = new TevbDbColPoint2d;
    p->setPoint(at);
    const ZkDbObjectId id = d.appendToModelSpace(p);
    EXPECT_EQ(tevbAssignToWorkPlane({id}, plane), Zkad::eOk);
    return id;
}

} // namespace

TEST(ProjectedPlaced, APointDropsOntoItsPlaneAsAtTheOrigin) {
    for (const ZkGeMatrix3d& m :
         {ZkGeMatrix3d(), ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0)),
          ZkGeMatrix3d::translation(ZkGeVector3d(1e6, 2e5, -3e5)) *
              ZkGeMatrix3d::rotation(0.9, ZkGeVector3d(1, 2, 3).normal()),
          ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kXAxis)}) {
        SCOPED_TRACE(m.getCsOrigin().x);
        ParametricDrawing d;
        d.data();
        const ZkDbObjectId flat = addPlane(d.drawing, m);
        // Multiplying by m on the left carries this plane rigidly along with the flat one, so
        // their relative position, and the expected result, is the same for every placement.
        const ZkDbObjectId upright = addPlane(d.drawing, m * uprightPlane({1, 2, -1}));
        const ZkDbObjectId source = addPoint(d.drawing, flat, {3, 4});
        // Starts at (7, 7), away from the expected result, so the checks fail if setSource leaves
        // the point where it was.
        const ZkDbObjectId point = addPoint(d.drawing, upright, {7, 7});
        ZkDbObjectPointer<TevbDbColPoint2d> p(point, ZkDb::kForWrite);
        ASSERT_EQ(p->setSource(source, 0), Zkad::eOk);
        // With m as identity the source is (3, 4, 0); less the upright origin (1, 2, -1) that is
        // (2, 2, 1). Dropping the 2 along y, the plane's normal, leaves (2, 1).
        EXPECT_NEAR(p->point().x, 2.0, 1e-6);
        EXPECT_NEAR(p->point().y, 1.0, 1e-6);
    }
}

TEST(ProjectedPlaced, ALinesSegmentFollowsItsPointsAndKeepsItsOwnWhenTheyMeet) {
    ParametricDrawing d;
    d.data();
    const ZkDbObjectId plane = addPlane(d.drawing);
    const ZkDbObjectId a = addPoint(d.drawing, plane, {1, 0});
    const ZkDbObjectId b = addPoint(d.drawing, plane, {5, 0});
    auto* l = new TevbDbColLine2d;
    l->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 0), ZkGePoint2d(1, 0)));
    const ZkDbObjectId line = d.drawing.appendToModelSpace(l);
    ZkDbObjectPointer<TevbDbColLine2d> open(line, ZkDb::kForWrite);
    // A start point on the stored end keeps the stored segment.
    ASSERT_EQ(open->setStartPointId(a), Zkad::eOk);
    // Taking the new start would give (1, 0) to (1, 0), a segment of no length.
    EXPECT_TRUE(open->rawSegment().startPoint().isEqualTo(ZkGePoint2d(0, 0)));
    EXPECT_TRUE(open->rawSegment().endPoint().isEqualTo(ZkGePoint2d(1, 0)));
    ASSERT_EQ(open->setEndPointId(b), Zkad::eOk);
    // With b at (5, 0) the points are apart again, so the stored segment follows them.
    EXPECT_TRUE(open->rawSegment().endPoint().isEqualTo(ZkGePoint2d(5, 0)));
    EXPECT_TRUE(open->segment().startPoint().isEqualTo(ZkGePoint2d(1, 0)));
    // The foot at x = 50 lies far past the end at x = 5: the line answers as unbounded, not
    // clamped to its segment.
    const ZkGePoint2d c = open->closestPointTo(ZkGePoint2d(50, 1));
    EXPECT_NEAR(c.x, 50.0, 1e-9);
    EXPECT_NEAR(c.y, 0.0, 1e-9);
}

} // namespace objects_projectedplaced_test
