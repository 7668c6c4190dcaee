// An entity anchored to a curve anywhere answers as the one anchored to the curve at the origin,
// carried there.

#include "tessaly45/anchor/anchors.h"

#include "support/drawing.h"
#include "support/linefittings.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace anchor_anchorplaced_test {

namespace {

ZkDbObjectId addBar(TestDrawing& d, const ZkGePoint3d& at, double width) {
    return addFittingOfLines(d, at,
                             {{ZkGePoint3d(-width / 2, 0, 0), ZkGePoint3d(width / 2, 0, 0)}});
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

double frameDifference(const ZkGeMatrix3d& a, const ZkGeMatrix3d& b, double size) {
    double d = a.getCsOrigin().distanceTo(b.getCsOrigin());
    d = std::max(d, (a.getCsXAxis().normal() - b.getCsXAxis().normal()).length() * size);
    d = std::max(d, (a.getCsYAxis().normal() - b.getCsYAxis().normal()).length() * size);
    d = std::max(d, (a.getCsZAxis().normal() - b.getCsZAxis().normal()).length() * size);
    return d;
}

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

} // namespace anchor_anchorplaced_test
