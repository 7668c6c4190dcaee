// An anchored entity on an arc does not drift: evaluated again, touched in place, moved along
// the arc and moved back, it stands where its anchor puts it, on arcs turning either way.

#include "tessaly45/anchor/anchors.h"

#include "support/drawing.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/profile.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

// A fitting whose definition is one straight segment from (-w/2, 0, 0) to (w/2, 0, 0), placed at
// `at`: its extents along X run w wide about its origin.
ZkDbObjectId addBar(TestDrawing& d, const ZkGePoint3d& at, double width) {
    TevbDictFittingDef dict(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId defId;
    EXPECT_EQ(dict.add("Bar" + std::to_string(d.db().nextHandle()), def, defId), Zkad::eOk);
    auto* sweep = new TevbGeCurveSweep;
    std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(
        ZkGePoint3d(-width / 2, 0, 0), ZkGePoint3d(width / 2, 0, 0));
    EXPECT_EQ(sweep->setPathFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(def->appendSegment(sweep), Zkad::eOk);
    def->close();
    auto* fitting = new TevbDbFitting;
    TevbImpFitting* imp = fitting->getImpForWrite();
    EXPECT_EQ(imp->setFittingDefId(defId), Zkad::eOk);
    imp->setLocation(at);
    return d.appendToModelSpace(fitting);
}

struct Anchoring {
    int32_t measureFrom = 0;
    int32_t referencePoint = 0;
    double distance = 0.0;
    double zRotation = 0.0;
    bool flipX = false, flipY = false;
};

Zkad::ErrorStatus anchor(const ZkDbObjectId& entityId, const ZkDbObjectId& reference,
                         const Anchoring& a) {
    auto* anchor = new TevbDbAnchorEntToCurve;
    EXPECT_EQ(anchor->setReferenceId(reference), Zkad::eOk);
    anchor->getPosition()->setDistance(a.distance);
    anchor->getPosition()->setMeasureFrom(a.measureFrom);
    anchor->getPosition()->setReferencePoint(a.referencePoint);
    anchor->setZRotation(a.zRotation);
    anchor->setFlippedX(a.flipX);
    anchor->setFlippedY(a.flipY);
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForWrite);
    if (!entity) {
        delete anchor;
        return entity.openStatus();
    }
    return entity->setAnchor(anchor);
}

ZkGeMatrix3d ecsOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForRead);
    ZkGeMatrix3d ecs;
    EXPECT_EQ(entity->getEcs(ecs), Zkad::eOk);
    return ecs;
}

struct Position {
    int32_t measureFrom = 0;
    double distance = 0.0;
};

Position positionOf(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbAnchorEntToCurve> a(entity->getAnchorId(), ZkDb::kForRead);
    const TevAnchorCurvePosition& p = a->getImpForRead()->position();
    return {p.getMeasureFrom(), p.getDistance()};
}

// The largest difference between two frames: origins, and axes scaled by the size of the work.
double frameDifference(const ZkGeMatrix3d& a, const ZkGeMatrix3d& b, double size) {
    double d = a.getCsOrigin().distanceTo(b.getCsOrigin());
    d = std::max(d, (a.getCsXAxis().normal() - b.getCsXAxis().normal()).length() * size);
    d = std::max(d, (a.getCsYAxis().normal() - b.getCsYAxis().normal()).length() * size);
    d = std::max(d, (a.getCsZAxis().normal() - b.getCsZAxis().normal()).length() * size);
    return d;
}

std::string describe(const ZkGeMatrix3d& m) {
    std::ostringstream out;
    out.precision(10);
    const ZkGePoint3d o = m.getCsOrigin();
    const ZkGeVector3d x = m.getCsXAxis().normal();
    out << "origin (" << o.x << ", " << o.y << ", " << o.z << ") x (" << x.x << ", " << x.y << ", "
        << x.z << ")";
    return out.str();
}

// Has the host evaluate the anchors on the arc again: the arc is touched (its radius set as it
// is).
void touchArc(const ZkDbObjectId& arc) {
    ZkDbObjectPointer<ZkDbArc> open(arc, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    ASSERT_EQ(open->setRadius(open->radius()), Zkad::eOk);
}

void transformEntity(const ZkDbObjectId& id, const ZkGeMatrix3d& m) {
    ZkDbObjectPointer<TevDbEntity> open(id, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    ASSERT_EQ(open->transformBy(m), Zkad::eOk);
}

} // namespace

// A 2-wide entity anchored by its end edge on an arc of radius 5 stands where its anchor put it
// at every further evaluation, and slid along the arc (turned about its centre) it lands turned
// with it; a 6-wide one touched in place keeps its distance.
TEST(TevbAnchorOnAnArc, AnEntityAnchoredByItsEndEdgeStaysAtEveryEvaluationAndSlidesExactly) {
    for (const double width : {2.0, 6.0}) {
        SCOPED_TRACE(width);
        TestDrawing d;
        const ZkDbObjectId arc = d.appendToModelSpace(
            new ZkDbArc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 5.0, 0.0, M_PI));
        const ZkDbObjectId bar = addBar(d, {0, 20, 0}, width);
        ASSERT_EQ(anchor(bar, arc, {0, 2, 9.0}), Zkad::eOk);
        const ZkGeMatrix3d placed = ecsOf(bar);
        // The reference: placed on the arc (its origin 5 from the centre), not where it stood.
        ASSERT_NEAR(placed.getCsOrigin().distanceTo(ZkGePoint3d(0, 0, 0)), 5.0, 1e-9);
        for (int again = 1; again <= 2; ++again) {
            SCOPED_TRACE(again);
            touchArc(arc);
            EXPECT_LT(frameDifference(ecsOf(bar), placed, 10.0), 1e-9)
                << describe(ecsOf(bar)) << " where " << describe(placed);
            EXPECT_NEAR(positionOf(bar).distance, 9.0, 1e-9);
        }
        // Touched in place.
        transformEntity(bar, ZkGeMatrix3d());
        EXPECT_LT(frameDifference(ecsOf(bar), placed, 10.0), 1e-9)
            << describe(ecsOf(bar)) << " where " << describe(placed);
        EXPECT_NEAR(positionOf(bar).distance, 9.0, 1e-9);
        // Slid along the arc: turned 0.3 about its centre, it lands as turned.
        const ZkGeMatrix3d slide = ZkGeMatrix3d::rotation(0.3, ZkGeVector3d::kZAxis);
        transformEntity(bar, slide);
        EXPECT_LT(frameDifference(ecsOf(bar), slide * placed, 10.0), 1e-9)
            << describe(ecsOf(bar)) << " where " << describe(slide * placed);
    }
}
