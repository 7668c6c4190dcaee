// What follows the modifiers: reference work planes placed by offset and on a modifier's face,
// blocks of plain entities on a face or a work plane, layout points and segments, and
// connectors at the ends of runs.
#include "structure_support.h"
#include "support/filing.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/block.h"
#include "zelcor45/objects/connector.h"
#include "zelcor45/objects/layoutdata.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modpath.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplaneref.h"
#include "zk/db/database.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace objects_placement_test {

using namespace structure;

namespace {

constexpr double kPi = 3.14159265358979323846;

// One run 4 x 2 x 10 up the z axis from the XY plane.
struct Placement : ::testing::Test, ParametricDrawing {
    // The drawing's graph exists before the first object, as in a drawing the host opened.
    TevbDatabaseDataZelcor* ready = data();
    ZkDbObjectId plane = addPlane(drawing);
    ZkDbObjectId profile = addRectangle(drawing, plane, {-2, -1}, 4, 2);
    ZkDbObjectId run = addExtrusion(drawing, profile, 10);

    void setLength(double length) {
        ZkDbObjectPointer<TevbDbColModExtrusion> e(run, ZkDb::kForWrite);
        e->setLength(length);
    }
    ZkDbObjectId addReference(const ZkDbObjectId& modifier, bool along) {
        auto* ref = new TevbDbColWorkPlaneRef;
        ref->setReferenceWorkPlaneId(plane);
        ref->setAlongNormal(along);
        ref->setModifierId(modifier);
        return drawing.appendToModelSpace(ref);
    }
    // A unit square (or a rectangle width wide) at the elevation given, at (x, y) in the XY
    // plane.
    ZkDbObjectId addSquare(double x, double y, double elevation, double width = 1.0) {
        auto* square = new ZkDbPolyline;
        const ZkGePoint2d p[4] = {{x, y}, {x + width, y}, {x + width, y + 1}, {x, y + 1}};
        for (unsigned i = 0; i < 4; ++i)
            square->addVertexAt(i, p[i]);
        square->setClosed(true);
        square->setElevation(elevation);
        return drawing.appendToModelSpace(square);
    }
    ZkDbExtents recordBox(const ZkDbObjectId& record) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> open(record, ZkDb::kForRead);
        ZkDbExtents box;
        EXPECT_EQ(open->getGeomExtents(box), Zkad::eOk);
        return box;
    }
    ZkDbExtents blockBox(const ZkDbObjectId& block) {
        ZkDbObjectPointer<TevbDbColBlock> b(block, ZkDb::kForRead);
        return recordBox(b->blockId());
    }
};

} // namespace

TEST_F(Placement, AReferencePlaneByOffsetTakesTheReferenceOutline) {
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForWrite);
        p->setCorners({{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {0, 3, 0}});
    }
    auto* ref = new TevbDbColWorkPlaneRef;
    ref->setReferenceWorkPlaneId(plane);
    const ZkDbObjectId id = drawing.appendToModelSpace(ref);
    ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(id, ZkDb::kForWrite);
    EXPECT_EQ(r->setOffset(-99999.0), Zkad::eOk) << "the current offset places nothing";
    ASSERT_EQ(r->setOffset(10.0), Zkad::eOk);
    EXPECT_TRUE(r->plane().pointOnPlane().isEqualTo({0, 0, 10}));
    const std::vector<ZkGePoint3d> expected{{0, 0, 10}, {5, 0, 10}, {5, 3, 10}, {0, 3, 10}};
    const std::vector<ZkGePoint3d> corners = r->corners();
    ASSERT_EQ(corners.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(corners[i].isEqualTo(expected[i])) << i;
    // A reference plane is placed only from its references.
    EXPECT_EQ(r->setPlane(ZkGePlane::kXYPlane), Zkad::eInvalidInput);
    EXPECT_EQ(r->setMatrix(ZkGeMatrix3d::kIdentity), Zkad::eInvalidInput);
    EXPECT_TRUE(r->plane().pointOnPlane().isEqualTo({0, 0, 10}));
}

TEST_F(Placement, AReferencePlaneOnAFaceFollowsTheModifier) {
    const ZkDbObjectId top = addReference(run, true);
    const ZkDbObjectId bottom = addReference(run, false);
    auto heightOf = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(id, ZkDb::kForRead);
        return r->plane().pointOnPlane().z;
    };
    EXPECT_NEAR(heightOf(top), 10.0, 1e-9);
    EXPECT_NEAR(heightOf(bottom), 0.0, 1e-9);
    setLength(20.0);
    EXPECT_NEAR(heightOf(top), 20.0, 1e-9) << "the dependency graph placed it again";
    EXPECT_NEAR(heightOf(bottom), 0.0, 1e-9);
    // Against the normal now: the opposite face.
    {
        ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(top, ZkDb::kForWrite);
        ASSERT_EQ(r->setAlongNormal(false), Zkad::eOk);
    }
    EXPECT_NEAR(heightOf(top), 0.0, 1e-9);
}

// Two unit squares one above the other make a unit cube of plain entities. With its top face
// (index 1) along the normal, it hangs from the run's top face, and follows it.
TEST_F(Placement, ABlockOnAModifierFaceMovesWithIt) {
    const ZkDbObjectId low = addSquare(5, 5, 0), high = addSquare(5, 5, 1);
    auto* block = new TevbDbColBlock;
    const ZkDbObjectId id = drawing.appendToModelSpace(block);
    {
        ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
        EXPECT_EQ(b->setBlockEntities({}, false), Zkad::eInvalidInput);
        EXPECT_EQ(b->setBlockEntities({run, plane}, false), Zkad::eInvalidInput);
        EXPECT_TRUE(b->blockId().isNull()) << "parametric objects only: no record";
        ASSERT_EQ(b->setBlockEntities({low, run, high}, true), Zkad::eOk);
        ASSERT_FALSE(b->blockId().isNull());
        b->setFaceIndex(1);
        b->setAlongNormal(true);
        b->setModifierId(run);
        ASSERT_EQ(b->setWorkPlaneId(plane), Zkad::eOk);
    }
    EXPECT_TRUE(isErased(low) && isErased(high)) << "the sources go";
    EXPECT_FALSE(isErased(run));
    ZkDbExtents box = blockBox(id);
    EXPECT_NEAR(box.maxPoint.z, 10.0, 1e-9);
    EXPECT_NEAR(box.minPoint.z, 9.0, 1e-9);
    setLength(20.0);
    box = blockBox(id);
    EXPECT_NEAR(box.maxPoint.z, 20.0, 1e-9);
    EXPECT_NEAR(box.minPoint.z, 19.0, 1e-9);
    ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForRead);
    // The top face, its axes along the cube's edges: origin (5, 5, 20), x then y.
    const ZkGePlane face = b->referencePlane();
    EXPECT_TRUE(face.normal().isEqualTo(ZkGeVector3d::kZAxis));
    ZkGePoint3d origin;
    ZkGeVector3d u, v;
    face.getCoordSystem(origin, u, v);
    EXPECT_TRUE(origin.isEqualTo({5, 5, 20}));
    EXPECT_TRUE(u.isEqualTo(ZkGeVector3d::kXAxis));
    EXPECT_TRUE(v.isEqualTo(ZkGeVector3d::kYAxis));
}

// Against the normal the block's bottom face (index 2, its first edge 2 long along x) goes
// onto the run's top face, turned over, at the point that face's plane takes for the bottom
// face's origin moved along that first edge, with its length, by the default plane size.
TEST_F(Placement, ABlockAgainstTheNormalMovesByItsFirstEdgeAsItIs) {
    auto* block = new TevbDbColBlock;
    const ZkDbObjectId id = drawing.appendToModelSpace(block);
    {
        ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
        ASSERT_EQ(b->setBlockEntities({addSquare(5, 5, 0, 2), addSquare(5, 5, 1, 2)}, false),
                  Zkad::eOk);
        b->setFaceIndex(2);
        b->setAlongNormal(false);
        b->setModifierId(run);
        ASSERT_EQ(b->setWorkPlaneId(plane), Zkad::eOk);
    }
    const double size = tevbDefaultPlaneSize(drawing.get());
    const ZkDbExtents box = blockBox(id);
    EXPECT_TRUE(box.minPoint.isEqualTo({5 + 2 * size, 6, 9})) << box.minPoint.x;
    EXPECT_TRUE(box.maxPoint.isEqualTo({7 + 2 * size, 7, 10})) << box.maxPoint.x;
}

// A placement depends on the modifier alone: the block placed again stays where it is, along
// the normal (top face hanging from the run's top face) and against it (bottom face turned
// over onto it, moved along its first edge), and follows the run's top face as it grows.
TEST_F(Placement, ABlockOnAModifierFaceStaysPutWhenPlacedAgain) {
    struct Case {
        bool along;
        int face;
        double minX;
    };
    const double size = tevbDefaultPlaneSize(drawing.get());
    for (const Case& c : {Case{true, 1, 5.0}, Case{false, 2, 5 + 2 * size}}) {
        setLength(10.0);
        const ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColBlock);
        {
            ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
            ASSERT_EQ(b->setBlockEntities({addSquare(5, 5, 0, 2), addSquare(5, 5, 1, 2)}, false),
                      Zkad::eOk);
            b->setFaceIndex(c.face);
            b->setAlongNormal(c.along);
            b->setModifierId(run);
            ASSERT_EQ(b->setWorkPlaneId(plane), Zkad::eOk);
        }
        const ZkDbExtents first = blockBox(id);
        ASSERT_NEAR(first.maxPoint.z, 10.0, 1e-9) << c.along << ": on the run's top face";
        ASSERT_NEAR(first.minPoint.x, c.minX, 1e-9) << c.along;
        for (int again = 0; again < 2; ++again) {
            {
                ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
                b->dependencyChanged();
            }
            const ZkDbExtents box = blockBox(id);
            EXPECT_TRUE(box.minPoint.isEqualTo(first.minPoint) &&
                        box.maxPoint.isEqualTo(first.maxPoint))
                << c.along << " placed again: (" << box.minPoint.x << ", " << box.minPoint.y << ", "
                << box.minPoint.z << ")";
        }
        setLength(20.0);
        const ZkDbExtents grown = blockBox(id);
        EXPECT_TRUE(grown.minPoint.isEqualTo(first.minPoint + ZkGeVector3d(0, 0, 10)) &&
                    grown.maxPoint.isEqualTo(first.maxPoint + ZkGeVector3d(0, 0, 10)))
            << c.along << " the run grown: (" << grown.minPoint.x << ", " << grown.minPoint.y
            << ", " << grown.minPoint.z << ")";
    }
}

TEST_F(Placement, ABlockOnAWorkPlaneMovesWithIt) {
    ZkGeMatrix3d at5;
    at5.setToTranslation({0, 0, 5});
    const ZkDbObjectId target = addPlane(drawing, at5);
    auto* block = new TevbDbColBlock;
    const ZkDbObjectId id = drawing.appendToModelSpace(block);
    {
        ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
        ASSERT_EQ(b->setBlockEntities({addSquare(5, 5, 0), addSquare(5, 5, 1)}, false), Zkad::eOk);
        b->setFaceIndex(1);
        b->setWorkPlaneId(target);
    }
    ZkDbExtents box = blockBox(id);
    EXPECT_TRUE(box.minPoint.isEqualTo({0, 0, 4}));
    EXPECT_TRUE(box.maxPoint.isEqualTo({1, 1, 5}));
    {
        ZkGeMatrix3d at8;
        at8.setToTranslation({0, 0, 8});
        ZkDbObjectPointer<TevbDbColWorkPlane> p(target, ZkDb::kForWrite);
        p->setMatrix(at8);
    }
    box = blockBox(id);
    EXPECT_TRUE(box.minPoint.isEqualTo({0, 0, 7}));
    EXPECT_TRUE(box.maxPoint.isEqualTo({1, 1, 8}));
}

namespace {

// A 3 x 1 x 1 block of plain entities with its top face (index 1) laid on a work plane turned
// 0.7 about z at (5000, 3000, 0): its entities lie turned, so their world box is not the
// block's own box.
struct TurnedPlacement : Placement {
    static constexpr double kSize = 3.0;
    static constexpr double kTol = 1e-9 * kSize;
    const ZkGeMatrix3d turned = ZkGeMatrix3d::translation({5000, 3000, 0}) *
                                ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis);
    ZkDbObjectId target = addPlane(drawing, turned);
    ZkDbObjectId block = placeTurned();

    ZkDbObjectId placeTurned() {
        const ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColBlock);
        ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
        EXPECT_EQ(b->setBlockEntities({addSquare(0, 0, 0, kSize), addSquare(0, 0, 1, kSize)}, true),
                  Zkad::eOk);
        b->setFaceIndex(1);
        EXPECT_EQ(b->setWorkPlaneId(target), Zkad::eOk);
        return id;
    }
    // What the graph does when the plane or the modifier reports a change.
    static void placeAgain(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
        ASSERT_TRUE(b);
        b->dependencyChanged();
    }
    static void moveTarget(const ZkDbObjectId& plane, const ZkGeMatrix3d& to) {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForWrite);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->setMatrix(to), Zkad::eOk);
    }
    static ::testing::AssertionResult boxMovedBy(const ZkDbExtents& box, const ZkDbExtents& from,
                                                 const ZkGeVector3d& by) {
        const double off = std::max((box.minPoint - (from.minPoint + by)).length(),
                                    (box.maxPoint - (from.maxPoint + by)).length());
        if (off <= kTol) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "box (" << box.minPoint.x << ", " << box.minPoint.y << ", " << box.minPoint.z
               << ")..(" << box.maxPoint.x << ", " << box.maxPoint.y << ", " << box.maxPoint.z
               << ") is " << off << " off";
    }
    // The first placement shows the turn: the box is no 3 x 1 box and lies under the plane.
    void expectTurned(const ZkDbExtents& box) {
        ASSERT_FALSE(box.isEmpty());
        EXPECT_NEAR(box.maxPoint.z, 0.0, kTol);
        EXPECT_NEAR(box.minPoint.z, -1.0, kTol);
        EXPECT_NEAR(box.maxPoint.x - box.minPoint.x, kSize * std::cos(0.7) + std::sin(0.7), kTol);
        EXPECT_NEAR(box.maxPoint.y - box.minPoint.y, kSize * std::sin(0.7) + std::cos(0.7), kTol);
    }
};

} // namespace

// The reference face is the block's own top face wherever the block was turned: placing it
// again on the same plane moves nothing, and a moved plane carries it rigidly.
TEST_F(TurnedPlacement, ABlockOnATurnedWorkPlaneStaysPutAndFollowsRigidly) {
    const ZkDbExtents first = blockBox(block);
    expectTurned(first);
    placeAgain(block);
    EXPECT_TRUE(boxMovedBy(blockBox(block), first, {})) << "placed a second time";
    placeAgain(block);
    EXPECT_TRUE(boxMovedBy(blockBox(block), first, {})) << "placed a third time";
    moveTarget(target, ZkGeMatrix3d::translation({10, 0, 0}) * turned);
    EXPECT_TRUE(boxMovedBy(blockBox(block), first, {10, 0, 0})) << "the plane moved by 10 in x";
    moveTarget(target, turned);
    EXPECT_TRUE(boxMovedBy(blockBox(block), first, {})) << "the plane moved back";
}

// The frame the entities were placed by is kept with the drawing: the reopened block placed
// again stays, and follows its plane as before.
TEST_F(TurnedPlacement, ATurnedBlockStaysPutAfterReopening) {
    const ZkDbExtents first = blockBox(block);
    expectTurned(first);
    ReopenedDrawing reopened = saveAndReopen(*drawing.get());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    ZkDbDatabase* raw = reopened.db.get();
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, "turned.drw"); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
    const ZkDbObjectId again = reopened.idOf(block);
    EXPECT_TRUE(boxMovedBy(blockBox(again), first, {})) << "as saved";
    placeAgain(again);
    EXPECT_TRUE(boxMovedBy(blockBox(again), first, {})) << "placed again after reopening";
    moveTarget(reopened.idOf(target), ZkGeMatrix3d::translation({10, 0, 0}) * turned);
    EXPECT_TRUE(boxMovedBy(blockBox(again), first, {10, 0, 0})) << "the plane moved by 10 in x";
}

// A work plane whose axes are not at right angles does not shear the block: the block's top
// face lies on the plane with its first axis along the plane's first axis, and stays there.
TEST_F(Placement, ABlockOnASkewedWorkPlaneKeepsItsShape) {
    ZkGeMatrix3d skewed;
    skewed.setCoordSystem({0, 0, 5}, ZkGeVector3d::kXAxis, ZkGeVector3d(1, 1, 0),
                          ZkGeVector3d::kZAxis);
    const ZkDbObjectId target = addPlane(drawing, skewed);
    const ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColBlock);
    {
        ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
        ASSERT_EQ(b->setBlockEntities({addSquare(5, 5, 0), addSquare(5, 5, 1)}, false), Zkad::eOk);
        const ZkDbExtents cube = recordBox(b->blockId());
        ASSERT_TRUE(cube.minPoint.isEqualTo({5, 5, 0}) && cube.maxPoint.isEqualTo({6, 6, 1}));
        b->setFaceIndex(1);
        ASSERT_EQ(b->setWorkPlaneId(target), Zkad::eOk);
    }
    for (int placing = 0; placing < 2; ++placing) {
        const ZkDbExtents box = blockBox(id);
        EXPECT_TRUE(box.minPoint.isEqualTo({0, 0, 4})) << placing << ": " << box.minPoint.x;
        EXPECT_TRUE(box.maxPoint.isEqualTo({1, 1, 5})) << placing << ": " << box.maxPoint.x;
        ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
        b->dependencyChanged();
    }
}

TEST_F(Placement, LayoutPointsAndSegmentsFollowAnExtrusion) {
    const ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColLayoutData);
    auto layout = std::make_unique<ZkDbObjectPointer<TevbDbColLayoutData>>(id, ZkDb::kForWrite);
    EXPECT_EQ((*layout)->definedSegmentCount(), 0);
    EXPECT_EQ((*layout)->firstMissingSegment(), 1);
    EXPECT_EQ((*layout)->segment1Length(), 0.0);
    ZkGePoint3d anchor;
    EXPECT_EQ((*layout)->anchorPoint(anchor), Zkad::eNullObjectId);
    std::vector<ZkGePoint3d> points;
    (*layout)->layoutPoints(points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points[0].isEqualTo({0, 0, 5})) << "the centre of the bodies";
    EXPECT_TRUE(points[1].isEqualTo({0, 0, 0}));
    EXPECT_TRUE(points[2].isEqualTo({0, 0, 10}));
    EXPECT_EQ((*layout)->setSegment1(1, 3), Zkad::eInvalidIndex);
    ASSERT_EQ((*layout)->setSegment1(1, 2), Zkad::eOk);
    ASSERT_EQ((*layout)->setAnchor(0), Zkad::eOk);
    EXPECT_EQ((*layout)->firstMissingSegment(), 2);
    EXPECT_EQ((*layout)->definedSegmentCount(), 1);
    layout.reset();
    setLength(20.0);
    layout = std::make_unique<ZkDbObjectPointer<TevbDbColLayoutData>>(id, ZkDb::kForWrite);
    EXPECT_NEAR((*layout)->segment1Length(), 20.0, 1e-9);
    ASSERT_EQ((*layout)->anchorPoint(anchor), Zkad::eOk);
    EXPECT_TRUE(anchor.isEqualTo({0, 0, 10}));
    // A free anchor keeps its point.
    EXPECT_EQ((*layout)->setFreePoint({1, 2, 3}), Zkad::eOk);
    EXPECT_TRUE((*layout)->isFreePoint());
    EXPECT_TRUE((*layout)->freePoint().isEqualTo({1, 2, 3}));
    EXPECT_EQ((*layout)->clearSegment1(), Zkad::eOk);
    EXPECT_EQ((*layout)->definedSegmentCount(), 0);
}

TEST_F(Placement, AnArcPathOffersItsTangentCorner) {
    const ZkDbObjectId arc = addArc(drawing, plane, {0, 0}, 20.0, 0.0, kPi / 2);
    auto* path = new TevbDbColModPath;
    path->setPathId(arc);
    path->setStartProfileId(profile);
    drawing.appendToModelSpace(path);
    ZkDbObjectPointer<TevbDbColLayoutData> layout(
        drawing.appendToModelSpace(new TevbDbColLayoutData), ZkDb::kForRead);
    std::vector<ZkGePoint3d> points;
    layout->layoutPoints(points);
    ASSERT_EQ(points.size(), 6u) << "centre, the run's two ends, the arc's three points";
    EXPECT_TRUE(points[3].isEqualTo({20, 0, 0}));
    EXPECT_TRUE(points[4].isEqualTo({0, 20, 0}));
    EXPECT_TRUE(points[5].isEqualTo({20, 20, 0}));
}

// At both ends of a straight run the default direction points out of it; at both ends of an
// arc it points into the run.
TEST_F(Placement, ConnectorsSitAtTheEndsOfRunsWithTheirDirections) {
    const ZkDbObjectId arc = addArc(drawing, plane, {0, 0}, 20.0, 0.0, kPi / 2);
    auto* p = new TevbDbColModPath;
    p->setPathId(arc);
    p->setStartProfileId(profile);
    const ZkDbObjectId path = drawing.appendToModelSpace(p);
    int kind = 0;
    {
        ZkDbObjectPointer<TevbDbColProfile> open(profile, ZkDb::kForRead);
        kind = open->shapeKind();
    }
    struct Case {
        ZkDbObjectId modifier;
        int32_t end;
        ZkGePoint3d point;
        ZkGeVector3d direction;
    };
    const Case cases[] = {
        {run, 0, {0, 0, 0}, {0, 0, -1}},  {run, 2, {0, 0, 10}, {0, 0, 1}},
        {path, 0, {20, 0, 0}, {0, 1, 0}}, {path, 2, {0, 20, 0}, {1, 0, 0}},
        {path, -1, {0, 0, 0}, {0, 0, 0}}, {run, -1, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        auto* connector = new TevbDbColConnector;
        connector->setModifierId(c.modifier);
        connector->setConnectionEnd(c.end);
        const ZkDbObjectId id = drawing.appendToModelSpace(connector);
        ZkDbObjectPointer<TevbDbColConnector> open(id, ZkDb::kForRead);
        // The placement's point of the geometric base is the connection point.
        const TevDbGeo* geo = open.object();
        EXPECT_TRUE(geo->location().isEqualTo(c.point)) << c.end;
        EXPECT_TRUE(open->direction().isEqualTo(c.direction)) << c.end;
        // An extrusion has one profile at every end; a path has none for no end.
        const bool none = c.end == -1 && c.modifier == path;
        EXPECT_EQ(open->profileId(), none ? ZkDbObjectId() : profile);
        EXPECT_EQ(open->profileShapeKind(), none ? -2 : kind);
    }
    // A stored direction wins; a cut plane stands for the run it cuts.
    const ZkDbObjectId cut = drawing.appendToModelSpace(new TevbDbColModCutPlane);
    {
        ZkDbObjectPointer<TevbDbColModCutPlane> c(cut, ZkDb::kForWrite);
        c->setCutModifierId(run);
    }
    auto* connector = new TevbDbColConnector;
    connector->setModifierId(cut);
    connector->setDirection({1, 0, 0});
    connector->addReference(plane);
    connector->addReference(plane);
    const ZkDbObjectId id = drawing.appendToModelSpace(connector);
    ZkDbObjectPointer<TevbDbColConnector> open(id, ZkDb::kForRead);
    EXPECT_EQ(open->modifierId(), run);
    EXPECT_TRUE(open->direction().isEqualTo({1, 0, 0}));
    EXPECT_EQ(open->referenceCount(), 1);
    EXPECT_EQ(open->referenceAt(0), plane) << "read from a connector open for read";
    EXPECT_TRUE(open->referenceAt(1).isNull());
}

// A reference plane turned by a quarter against the run's box: the outline starts at the face
// corner lowest along the reference axes (x the world's y, y the world's -x) and its edge
// lengths follow the axes, so that it covers the face.
TEST_F(Placement, AFaceTurnedByAQuarterSwapsTheOutlinesEdges) {
    ZkGeMatrix3d turned;
    turned.setCoordSystem(ZkGePoint3d::kOrigin, ZkGeVector3d::kYAxis, -ZkGeVector3d::kXAxis,
                          ZkGeVector3d::kZAxis);
    const ZkDbObjectId reference = addPlane(drawing, turned);
    auto* ref = new TevbDbColWorkPlaneRef;
    ref->setReferenceWorkPlaneId(reference);
    ref->setModifierId(run);
    const ZkDbObjectId id = drawing.appendToModelSpace(ref);
    ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(id, ZkDb::kForRead);
    const std::vector<ZkGePoint3d> c = r->corners();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_NEAR(c[0].distanceTo(c[1]), 2.0, 1e-9) << "along the plane's x: the face's y edge";
    EXPECT_NEAR(c[0].distanceTo(c[3]), 4.0, 1e-9);
    EXPECT_TRUE((c[1] - c[0]).isCodirectionalTo(ZkGeVector3d::kYAxis));
    EXPECT_TRUE(c[0].isEqualTo({2, -1, 10})) << "of four equally near corners, the lowest";
    EXPECT_TRUE(c[2].isEqualTo({-2, 1, 10})) << "the outline is the face";
    for (const ZkGePoint3d& p : c)
        EXPECT_NEAR(p.z, 10.0, 1e-9);
}

// Only a new work plane places a block again; its other setters store.
TEST_F(Placement, OnlyANewWorkPlanePlacesABlockAgain) {
    auto* block = new TevbDbColBlock;
    const ZkDbObjectId id = drawing.appendToModelSpace(block);
    ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
    ASSERT_EQ(b->setBlockEntities({addSquare(5, 5, 0), addSquare(5, 5, 1)}, false), Zkad::eOk);
    const ZkDbExtents before = recordBox(b->blockId());
    b->setFaceIndex(1);
    b->setAlongNormal(true);
    b->setModifierId(run);
    EXPECT_TRUE(recordBox(b->blockId()).maxPoint.isEqualTo(before.maxPoint));
    for (int index : {0, 7, -1}) {
        b->setFaceIndex(index);
        const ZkGePlane face = b->referencePlane();
        EXPECT_TRUE(face.pointOnPlane().isEqualTo(ZkGePoint3d::kOrigin)) << index;
        EXPECT_TRUE(face.normal().isEqualTo(ZkGeVector3d::kZAxis)) << index;
    }
}

// Undo takes the frame back with the entities: after the plane's move is undone, the block
// placed again stays where it was, and follows the next move as before.
TEST_F(TurnedPlacement, AnUndoneMoveTakesTheFrameBackWithTheEntities) {
    const ZkDbExtents first = blockBox(block);
    expectTurned(first);
    ZkDbDatabase* db = drawing.get();
    db->setUndoRecording(true);
    moveTarget(target, ZkGeMatrix3d::translation({10, 0, 0}) * turned);
    ASSERT_TRUE(boxMovedBy(blockBox(block), first, {10, 0, 0}));
    ASSERT_EQ(db->undo(), Zkad::eOk);
    db->setUndoRecording(false);
    EXPECT_TRUE(boxMovedBy(blockBox(block), first, {})) << "undone";
    placeAgain(block);
    EXPECT_TRUE(boxMovedBy(blockBox(block), first, {})) << "placed again after the undo";
    moveTarget(target, ZkGeMatrix3d::translation({0, 10, 0}) * turned);
    EXPECT_TRUE(boxMovedBy(blockBox(block), first, {0, 10, 0})) << "the plane moved by 10 in y";
}

namespace {

// The placed frame in a block's file bytes: its origin and three axes, 4 items of a tag and 3
// doubles each, just before the two version words of the database levels at the end.
constexpr size_t kFrameItems = 4, kFrameItemBytes = 25, kTrailingBytes = 2 * 3;

size_t frameStart(const std::vector<uint8_t>& bytes) {
    return bytes.size() - kTrailingBytes - kFrameItems * kFrameItemBytes;
}

// The stream with double k of the frame (origin x, y, z, then each axis) set to value.
std::vector<uint8_t> withFrameDouble(std::vector<uint8_t> bytes, size_t k, double value) {
    const size_t at = frameStart(bytes) + (k / 3) * kFrameItemBytes + 1 + (k % 3) * 8;
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
}

} // namespace

// Data written before blocks kept their placed frame (the block's version word 45, no frame)
// reads with the frame as identity: the reference face is the face of the entities' world box,
// its first axis along the world's x, where the kept frame gives the block's own turned face.
TEST_F(TurnedPlacement, OlderDataReadsThePlacedFrameAsIdentity) {
    std::vector<uint8_t> bytes = dwgBytesOf(block, ZkDb::kFileFiler);
    const std::vector<std::string> items = dwgItemTexts(bytes);
    ASSERT_GE(items.size(), kFrameItems + 3);
    const size_t first = items.size() - 2 - kFrameItems;
    ASSERT_EQ(items[first].rfind("Point3d", 0), 0u) << items[first];
    ASSERT_EQ(items[first - 1].rfind("Bool", 0), 0u) << "the flag before the frame";
    const std::vector<size_t> words = int16ItemsHolding(bytes, 46);
    ASSERT_EQ(words.size(), 1u) << "the block's own version word";
    bytes = withInt16Item(bytes, words.front(), 45);
    bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(frameStart(bytes)),
                bytes.end() - static_cast<ptrdiff_t>(kTrailingBytes));
    ASSERT_EQ(dwgItemTexts(bytes).size(), items.size() - kFrameItems);

    auto older = std::make_unique<TevbDbColBlock>();
    ASSERT_EQ(readDwgBytes(*older, bytes, ZkDb::kFileFiler, drawing.get()), Zkad::eOk);
    const ZkDbObjectId read = drawing.appendToModelSpace(older.release());
    auto firstAxis = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForRead);
        ZkGePoint3d origin;
        ZkGeVector3d u, v;
        b->referencePlane().getCoordSystem(origin, u, v);
        return u;
    };
    const ZkGeVector3d kept = firstAxis(block);
    EXPECT_TRUE(kept.isCodirectionalTo({std::cos(0.7), std::sin(0.7), 0})) << "the own top face";
    EXPECT_TRUE(firstAxis(read).isCodirectionalTo(ZkGeVector3d::kXAxis)) << "the world box's";
}

// A frame read from a file drives the entities: one that is no rigid motion within the
// drawing's coordinates is refused as it is read.
TEST_F(TurnedPlacement, AFiledFrameThatIsNoRigidMotionIsRefused) {
    const std::vector<uint8_t> bytes = dwgBytesOf(block, ZkDb::kFileFiler);
    ASSERT_EQ(dwgItemTexts(bytes)[dwgItemTexts(bytes).size() - 2 - kFrameItems].rfind("Point3d", 0),
              0u);
    {
        TevbDbColBlock intact;
        ASSERT_EQ(readDwgBytes(intact, bytes, ZkDb::kFileFiler, drawing.get()), Zkad::eOk);
    }
    struct Case {
        size_t k;
        double value;
        const char* what;
    };
    const Case cases[] = {
        {0, std::nan(""), "an origin that is no number"},
        {1, 1e300, "an origin beyond the drawing's coordinates"},
        {3, 0.0, "a first axis that is no unit vector"},
        {11, -1.0, "a mirrored frame"},
    };
    for (const Case& c : cases) {
        TevbDbColBlock damaged;
        EXPECT_EQ(readDwgBytes(damaged, withFrameDouble(bytes, c.k, c.value), ZkDb::kFileFiler,
                               drawing.get()),
                  Zkad::eFilerError)
            << c.what;
    }
}

} // namespace objects_placement_test
