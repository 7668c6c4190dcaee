#pragma once

// Entities anchored to a curve, for the tests of anchors: a bar to anchor, the anchor set on it,
// and the frame it then stands in.

#include "support/drawing.h"
#include "support/linefittings.h"
#include "tessaly45/anchor/anchors.h"
#include "zk/db/database.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace anchoring {

// A fitting whose definition is one straight segment from (-w/2, 0, 0) to (w/2, 0, 0), placed at
// `at`: its extents along X run w wide about its origin.
inline ZkDbObjectId addBar(TestDrawing& d, const ZkGePoint3d& at, double width) {
    return addFittingOfLines(d, at,
                             {{ZkGePoint3d(-width / 2, 0, 0), ZkGePoint3d(width / 2, 0, 0)}});
}

// Where an anchor puts its entity along its curve, and how it turns and flips it there.
struct Anchoring {
    int32_t measureFrom = 0;
    int32_t referencePoint = 0;
    double distance = 0.0;
    double zRotation = 0.0;
    bool flipX = false, flipY = false;
};

// Anchors the entity to the reference curve with a new anchor of the kind given.
template <class Anchor = TevbDbAnchorEntToCurve>
Zkad::ErrorStatus anchor(const ZkDbObjectId& entityId, const ZkDbObjectId& reference,
                         const Anchoring& a) {
    auto* anchor = new Anchor;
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

inline ZkGeMatrix3d ecsOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForRead);
    ZkGeMatrix3d ecs;
    EXPECT_EQ(entity->getEcs(ecs), Zkad::eOk);
    return ecs;
}

// The largest difference between two frames: origins, and axes scaled by the size of the work.
inline double frameDifference(const ZkGeMatrix3d& a, const ZkGeMatrix3d& b, double size) {
    double d = a.getCsOrigin().distanceTo(b.getCsOrigin());
    d = std::max(d, (a.getCsXAxis().normal() - b.getCsXAxis().normal()).length() * size);
    d = std::max(d, (a.getCsYAxis().normal() - b.getCsYAxis().normal()).length() * size);
    d = std::max(d, (a.getCsZAxis().normal() - b.getCsZAxis().normal()).length() * size);
    return d;
}

inline void transformEntity(const ZkDbObjectId& id, const ZkGeMatrix3d& m) {
    ZkDbObjectPointer<TevDbEntity> open(id, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    ASSERT_EQ(open->transformBy(m), Zkad::eOk);
}

} // namespace anchoring
