#pragma once

// Objects seen through block references: the objects of a block, referenced at the origin, away
// from it and turned, each reference drawn through the display system; each reference's drawing
// must be the origin reference's drawing moved by that reference's transform.
//
// Header-only, as support/drawone.h, which it draws with.

#include "support/drawone.h"

#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A reference the views are drawn through: where it is inserted and how far it is turned about Z.
struct ViewedReference {
    const char* name;
    ZkGePoint3d at;
    double rotation;
    ZkGeMatrix3d transform() const {
        return ZkGeMatrix3d::translation(at.asVector()) *
               ZkGeMatrix3d::rotation(rotation, ZkGeVector3d::kZAxis);
    }
};

// The origin, 100 along X, and a quarter turn at 100 along Y.
inline std::vector<ViewedReference> viewedReferences() {
    return {{"at the origin", ZkGePoint3d::kOrigin, 0.0},
            {"away", ZkGePoint3d(100, 0, 0), 0.0},
            {"turned", ZkGePoint3d(0, 100, 0), 1.5707963267948966}};
}

// Appends a reference of block to the drawing's model space; its id.
inline ZkDbObjectId appendViewedReference(ZkDbDatabase* db, const ZkDbObjectId& block,
                                          const ViewedReference& where) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    auto* ref = new ZkDbBlockReference(where.at, block);
    ref->setRotation(where.rotation);
    ZkDbObjectId id;
    EXPECT_EQ(space->appendZkDbEntity(id, ref), Zkad::eOk);
    ref->close();
    return id;
}

// The places a drawing puts its primitives, in world coordinates and in drawing order: each
// polyline's and polygon's points, four quarters along each circle and arc, each text's position
// and the point one unit along its direction.
inline std::vector<ZkGePoint3d> drawnPlaces(const std::vector<ZkGiPrimitive>& prims) {
    std::vector<ZkGePoint3d> out;
    for (const ZkGiPrimitive& p : prims) {
        std::vector<ZkGePoint3d> places;
        switch (p.kind) {
        case ZkGiPrimitiveKind::kPolyline:
        case ZkGiPrimitiveKind::kPolygon:
            places = p.worldPoints();
            break;
        case ZkGiPrimitiveKind::kCircle:
        case ZkGiPrimitiveKind::kCircularArc:
            places = p.worldSamples(4);
            break;
        case ZkGiPrimitiveKind::kText:
            places = {p.worldCenter(), p.transform * (p.center + p.startVector.normal())};
            break;
        }
        out.insert(out.end(), places.begin(), places.end());
    }
    return out;
}

// What a block reference draws through the display system (the draw context's entity draw,
// which draws the block's objects under the reference's transform).
inline std::vector<ZkGiPrimitive> drawnThroughReference(ZkDbDatabase* db, const ZkDbObjectId& ref,
                                                        const DrawOptions& options) {
    OneDraw draw(db, options);
    draw.context().drawEntity(ref);
    return draw.primitives();
}

// Passes when actual is expected moved by m, point by point.
inline ::testing::AssertionResult placedBy(const std::vector<ZkGePoint3d>& expected,
                                           const ZkGeMatrix3d& m,
                                           const std::vector<ZkGePoint3d>& actual) {
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << actual.size() << " places drawn where " << expected.size() << " were expected";
    for (size_t i = 0; i < expected.size(); ++i) {
        const ZkGePoint3d want = m * expected[i];
        if (want.distanceTo(actual[i]) > 1e-6)
            return ::testing::AssertionFailure()
                   << "place " << i << " drawn at (" << actual[i].x << ", " << actual[i].y << ", "
                   << actual[i].z << ") where (" << want.x << ", " << want.y << ", " << want.z
                   << ") was expected";
    }
    return ::testing::AssertionSuccess();
}
