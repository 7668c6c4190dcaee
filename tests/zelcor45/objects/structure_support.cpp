#include "structure_support.h"

#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/lineseg2d.h"

#include <gtest/gtest.h>

namespace structure {

ZkDbObjectId addPlane(TestDrawing& d, const ZkGeMatrix3d& placement) {
    auto* plane = new TevbDbColWorkPlane;
    plane->setMatrix(placement);
    return d.appendToModelSpace(plane);
}

namespace {
ZkDbObjectId onPlane(TestDrawing& d, TevbDbColGeometry* g, const ZkDbObjectId& plane) {
    g->setWorkPlaneId(plane);
    return d.appendToModelSpace(g);
}
} // namespace

ZkDbObjectId addLine(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& from,
                     const ZkGePoint2d& to) {
    auto* line = new TevbDbColLine2d;
    line->setSegment(ZkGeLineSeg2d(from, to));
    return onPlane(d, line, plane);
}

ZkDbObjectId addArc(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& centre,
                    double radius, double a0, double a1) {
    const ZkGeCircArc2d shape(centre, radius, a0, a1);
    // An arc is open once its ends are points.
    ZkDbObjectId ends[2];
    const ZkGePoint2d at[2] = {shape.startPoint(), shape.endPoint()};
    for (int i = 0; i < 2; ++i) {
        auto* point = new TevbDbColPoint2d;
        point->setPoint(at[i]);
        ends[i] = onPlane(d, point, plane);
    }
    auto* arc = new TevbDbColCircArc2d;
    arc->setArc(shape);
    arc->setStartPointId(ends[0]);
    arc->setEndPointId(ends[1]);
    return onPlane(d, arc, plane);
}

ZkDbObjectId addRectangle(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& corner,
                          double width, double height) {
    const ZkGePoint2d p[4] = {corner, corner + ZkGeVector2d(width, 0),
                              corner + ZkGeVector2d(width, height),
                              corner + ZkGeVector2d(0, height)};
    // A side is part of an outline once its ends are points.
    ZkDbObjectId corners[4];
    for (int i = 0; i < 4; ++i) {
        auto* point = new TevbDbColPoint2d;
        point->setPoint(p[i]);
        corners[i] = onPlane(d, point, plane);
    }
    std::vector<ZkDbObjectId> sides;
    for (int i = 0; i < 4; ++i) {
        sides.push_back(addLine(d, plane, p[i], p[(i + 1) % 4]));
        ZkDbObjectPointer<TevbDbColLine2d> side(sides.back(), ZkDb::kForWrite);
        side->setPointIds(corners[i], corners[(i + 1) % 4]);
    }
    auto* profile = new TevbDbColProfile;
    profile->setWorkPlaneId(plane);
    const ZkDbObjectId id = d.appendToModelSpace(profile);
    EXPECT_EQ(tevbAddToProfile(sides, id), Zkad::eOk);
    return id;
}

ZkDbObjectId addExtrusion(TestDrawing& d, const ZkDbObjectId& profile, double length) {
    auto* e = new TevbDbColModExtrusion;
    e->setProfileId(profile);
    e->setLength(length);
    return d.appendToModelSpace(e);
}

ZkGeMatrix3d uprightPlane(const ZkGePoint3d& origin) {
    ZkGeMatrix3d m;
    m.setCoordSystem(origin, ZkGeVector3d::kXAxis, ZkGeVector3d::kZAxis, -ZkGeVector3d::kYAxis);
    return m;
}

Measure measure(const ZelcorAcisBody* body) {
    Measure m;
    ZkGeBoundBlock3d box;
    if (!body || body->getBoundingBox(box) != Zkad::eOk) return m;
    m.built = true;
    m.volume = body->getVolume();
    m.lo = box.getMinPoint();
    m.hi = box.getMaxPoint();
    return m;
}

Measure measure(const ZkDbObjectId& modifier) {
    ZkDbObjectPointer<TevbDbColModifier> m(modifier, ZkDb::kForRead);
    if (!m) return Measure();
    std::unique_ptr<ZelcorAcisBody> body = m->body();
    return measure(body.get());
}

::testing::AssertionResult boxIs(const Measure& m, const ZkGePoint3d& lo, const ZkGePoint3d& hi,
                                 double tol) {
    if (!m.built) return ::testing::AssertionFailure() << "no body";
    if (m.lo.distanceTo(lo) <= tol && m.hi.distanceTo(hi) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "box (" << m.lo.x << ", " << m.lo.y << ", " << m.lo.z << ") - (" << m.hi.x << ", "
           << m.hi.y << ", " << m.hi.z << ")";
}

int visibilityOf(const ZkDbObjectId& entity) {
    ZkDbObjectPointer<ZkDbEntity> e(entity, ZkDb::kForRead);
    return e ? e->visibility() : -1;
}

} // namespace structure
