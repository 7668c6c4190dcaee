/*
 * Builds parametric geometry in a test drawing and reduces modifier bodies to numbers a test can
 * compare. The add functions each make a short-lived sample builder bound to the drawing, and the
 * ids they return are chained: a plane's id goes into a profile, the profile's id into an
 * extrusion, the extrusion's id into measure(). Measuring opens the modifier, asks it for a body
 * and keeps only volume and box, which boxIs() then checks.
 */
#include "structure_support.h"

#include "samples/colbuild.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/modifier.h"
#include "zk/db/database.h"
#include "zk/ge/boundblock.h"

#include <gtest/gtest.h>

namespace structure {

namespace {
// The sample builder, appending to the test's drawing; a refused step fails the test.
SampleColBuilder builder(TestDrawing& d) {
    // The drawing is captured by reference, so a builder must not outlive it.
    return {[&d](ZkDbEntity* e) { return d.appendToModelSpace(e); },
            [](Zkad::ErrorStatus es, const char* what) {
                // The refusal is recorded without ending the test, and the builder gets false to
                // act on.
                EXPECT_EQ(es, Zkad::eOk) << what;
                return es == Zkad::eOk;
            }};
}
} // namespace

ZkDbObjectId addPlane(TestDrawing& d, const ZkGeMatrix3d& placement) {
    return builder(d).plane(placement);
}

ZkDbObjectId addLine(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& from,
                     const ZkGePoint2d& to) {
    return builder(d).line(plane, from, to);
}

ZkDbObjectId addArc(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& centre,
                    double radius, double a0, double a1) {
    return builder(d).arc(plane, centre, radius, a0, a1);
}

ZkDbObjectId addRectangle(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& corner,
                          double width, double height) {
    return builder(d).rectangle(plane, corner, width, height);
}

ZkDbObjectId addPolygon(TestDrawing& d, const ZkDbObjectId& plane,
                        const std::vector<ZkGePoint2d>& corners) {
    // As the sample builder draws a rectangle: corner points first, then the sides ending on
    // them, gathered into a profile.
    const SampleColBuilder b = builder(d);
    // The points are appended first because each side needs the ids of both its ends; points[i]
    // belongs to corners[i].
    std::vector<ZkDbObjectId> points, sides;
    for (const ZkGePoint2d& p : corners) {
        auto* point = new TevbDbColPoint2d;
        point->setPoint(p);
        points.push_back(b.onPlane(point, plane));
    }
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        auto* side = new TevbDbColLine2d;
        // The modulo closes the outline: with four corners, side 3 runs from corner 3 back to
        // corner 0.
        side->setSegment(ZkGeLineSeg2d(corners[i], corners[(i + 1) % n]));
        side->setPointIds(points[i], points[(i + 1) % n]);
        sides.push_back(b.onPlane(side, plane));
    }
    auto* profile = new TevbDbColProfile;
    profile->setWorkPlaneId(plane);
    const ZkDbObjectId id = b.append(profile);
    b.check(tevbAddToProfile(sides, id), "polygon profile");
    return id;
}

ZkDbObjectId addExtrusion(TestDrawing& d, const ZkDbObjectId& profile, double length) {
    return builder(d).extrusion(profile, length);
}

ZkGeMatrix3d uprightPlane(const ZkGePoint3d& origin) {
    ZkGeMatrix3d m;
    // A local point (1, 2, 3) lands at origin + (1, -3, 2).
    m.setCoordSystem(origin, ZkGeVector3d::kXAxis, ZkGeVector3d::kZAxis, -ZkGeVector3d::kYAxis);
    return m;
}

Measure measure(const ZelcorAcisBody* body) {
    Measure m;
    ZkGeBoundBlock3d box;
    // A null body and a body without a box both give built = false, so callers need no null check.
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
    // The tolerance bounds the distance between corners, not each coordinate: an offset of 0.8 tol
    // along all three axes is about 1.39 tol and fails.
    if (m.lo.distanceTo(lo) <= tol && m.hi.distanceTo(hi) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "box (" << m.lo.x << ", " << m.lo.y << ", " << m.lo.z << ") - (" << m.hi.x << ", "
           << m.hi.y << ", " << m.hi.z << ")";
}

int visibilityOf(const ZkDbObjectId& entity) {
    ZkDbObjectPointer<ZkDbEntity> e(entity, ZkDb::kForRead);
    // -1 tells an entity that could not be opened from a visible or hidden one.
    return e ? e->visibility() : -1;
}

} // namespace structure
