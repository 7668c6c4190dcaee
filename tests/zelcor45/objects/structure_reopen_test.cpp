// A drawing that holds every kind of modifier, a length dimension, a reference plane, a block,
// layout data and a connector saves, reopens and builds the same bodies and placements.
#include "structure_support.h"
#include "support/filing.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/block.h"
#include "zelcor45/objects/connector.h"
#include "zelcor45/objects/layoutdata.h"
#include "zelcor45/objects/modcombine.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modellimits.h"
#include "zelcor45/objects/modpath.h"
#include "zelcor45/objects/workplaneref.h"
#include "zk/db/database.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <functional>

namespace objects_structure_reopen_test {

using namespace structure;

namespace {

constexpr double kPi = 3.14159265358979323846;

// What is compared across the reopening.
struct Snapshot {
    // One entry for each id in Ids::modifiers, in the same order.
    std::vector<Measure> bodies;
    double referenceHeight = 0.0;
    ZkDbExtents blockBox;
    double segmentLength = 0.0;
    ZkGePoint3d connectorPoint;
};

// Ids as they were in the drawing before saving. They are not looked up in the reopened drawing
// directly; take() passes each one through its map first.
struct Ids {
    std::vector<ZkDbObjectId> modifiers;
    ZkDbObjectId reference, block, layout, connector;
};

// Reads the drawing through map, so one list of ids serves both sides: the identity before saving,
// reopened.idOf afterwards. The inner braces close what one part opened before the next part
// starts.
Snapshot take(const Ids& ids, const std::function<ZkDbObjectId(const ZkDbObjectId&)>& map) {
    Snapshot s;
    for (const ZkDbObjectId& id : ids.modifiers)
        s.bodies.push_back(measure(map(id)));
    {
        ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(map(ids.reference), ZkDb::kForRead);
        s.referenceHeight = r->plane().pointOnPlane().z;
    }
    {
        ZkDbObjectPointer<TevbDbColBlock> b(map(ids.block), ZkDb::kForRead);
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(b->blockId(), ZkDb::kForRead);
        record->getGeomExtents(s.blockBox);
    }
    {
        ZkDbObjectPointer<TevbDbColLayoutData> l(map(ids.layout), ZkDb::kForRead);
        s.segmentLength = l->segment1Length();
    }
    ZkDbObjectPointer<TevbDbColConnector> c(map(ids.connector), ZkDb::kForRead);
    s.connectorPoint = c->location();
    return s;
}

// The object closes when open goes out of scope, so the edit is finished by the time change()
// returns. ASSERT_TRUE returns from this function only: a failed open is recorded and f is
// skipped, but the calling test runs on.
template <class T, class F> void change(const ZkDbObjectId& id, F f) {
    ZkDbObjectPointer<T> open(id, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    f(open.object());
}

} // namespace

TEST(StructureReopen, ADrawingOfEveryModifierBuildsTheSameAfterReopening) {
    zelcorLoadedApp();
    ParametricDrawing d;
    // data() is asked for before the first object is appended, so the drawing's graph exists when
    // the objects arrive.
    ASSERT_NE(d.data(), nullptr);
    TestDrawing& dr = d.drawing;
    const ZkDbObjectId plane = addPlane(dr);
    ZkGeMatrix3d up;
    up.setToTranslation({0, 0, 10});
    const ZkDbObjectId top = addPlane(dr, up);
    // Three modifiers share this profile: the run, the path and the transition.
    const ZkDbObjectId small = addRectangle(dr, plane, {-2, -1}, 4, 2);
    const ZkDbObjectId run = addExtrusion(dr, small, 10);
    const ZkDbObjectId other = addExtrusion(dr, addRectangle(dr, plane, {0, -1}, 4, 2), 10);

    auto* path = new TevbDbColModPath;
    path->setPathId(addArc(dr, plane, {0, 0}, 20.0, 0.0, kPi / 2));
    path->setStartProfileId(small);
    path->setSegmentCount(4);
    const ZkDbObjectId pathId = dr.appendToModelSpace(path);
    auto* transition = new TevbDbColModTransition;
    transition->setStartProfileId(small);
    transition->setEndProfileId(addRectangle(dr, top, {1, -1}, 4, 2));
    const ZkDbObjectId transitionId = dr.appendToModelSpace(transition);
    const ZkDbObjectId cut = dr.appendToModelSpace(new TevbDbColModCutPlane);
    change<TevbDbColModCutPlane>(cut, [&](TevbDbColModCutPlane* c) {
        c->setCutModifierId(other);
        c->setCutMode(2);
        // Each normal leans 45 degrees from the z axis, one towards x and one towards y, so the
        // two ends are not interchangeable.
        c->setStartNormal(ZkGeVector3d(1, 0, 1));
        c->setEndNormal(ZkGeVector3d(0, 1, 1));
    });
    const ZkDbObjectId sum = dr.appendToModelSpace(new TevbDbColModAdd);
    change<TevbDbColModAdd>(sum, [&](TevbDbColModAdd* a) { a->addChild(cut); });
    // The modifiers nest: the group holds the path and the transition, the sum holds the cut, and
    // the difference takes the group as its base and the sum as its child. A link lost on saving
    // can show in the bodies compared or in the visibility checked at the end.
    const ZkDbObjectId group = dr.appendToModelSpace(new TevbDbColModGroup);
    change<TevbDbColModGroup>(group, [&](TevbDbColModGroup* g) {
        g->addChild(pathId);
        g->addChild(transitionId);
    });
    const ZkDbObjectId difference = dr.appendToModelSpace(new TevbDbColModSubtract);
    change<TevbDbColModSubtract>(difference, [&](TevbDbColModSubtract* s) {
        s->setBaseModifierId(group);
        s->addChild(sum);
    });

    auto* length = new TevbDbColDimLength;
    length->setExtrusionId(run);
    const ZkDbObjectId lengthId = dr.appendToModelSpace(length);
    // Set once the dimension is tied to the run, this changes the run's length from 10 to 12. The
    // reference plane, block and connector are attached afterwards and so start from the longer
    // run.
    change<TevbDbColDimLength>(lengthId, [](TevbDbColDimLength* l) { l->setValue(12.0); });

    Ids ids;
    // The run must stay first: the volume check below reads bodies[0] as the run's.
    ids.modifiers = {run, pathId, transitionId, cut, sum, group, difference};
    auto* ref = new TevbDbColWorkPlaneRef;
    ref->setReferenceWorkPlaneId(plane);
    ref->setModifierId(run);
    ids.reference = dr.appendToModelSpace(ref);
    ids.block = dr.appendToModelSpace(new TevbDbColBlock);
    change<TevbDbColBlock>(ids.block, [&](TevbDbColBlock* b) {
        auto* square = new ZkDbPolyline;
        square->addVertexAt(0, {0, 0});
        square->addVertexAt(1, {1, 0});
        square->addVertexAt(2, {1, 1});
        const ZkDbObjectId s1 = dr.appendToModelSpace(square);
        auto* lifted = new ZkDbPolyline;
        lifted->addVertexAt(0, {0, 0});
        lifted->addVertexAt(1, {1, 1});
        lifted->setElevation(2.0);
        const ZkDbObjectId s2 = dr.appendToModelSpace(lifted);
        ASSERT_EQ(b->setBlockEntities({s1, s2}, true), Zkad::eOk);
        b->setFaceIndex(1);
        b->setAlongNormal(true);
        b->setModifierId(run);
        b->setWorkPlaneId(plane);
    });
    ids.layout = dr.appendToModelSpace(new TevbDbColLayoutData);
    change<TevbDbColLayoutData>(
        ids.layout, [](TevbDbColLayoutData* l) { ASSERT_EQ(l->setSegment1(1, 2), Zkad::eOk); });
    auto* connector = new TevbDbColConnector;
    connector->setModifierId(run);
    connector->setConnectionEnd(2);
    ids.connector = dr.appendToModelSpace(connector);

    const Snapshot before = take(ids, [](const ZkDbObjectId& id) { return id; });
    // A modifier that built nothing measures as zero volume and a default box, which is no
    // reference for the reopened one, so the test stops here.
    for (const Measure& m : before.bodies)
        ASSERT_TRUE(m.built);
    // The profile is 4 x 2, so the volume is 8 x 12 = 96. Had the dimension not driven the run, it
    // would be 8 x 10 = 80.
    EXPECT_NEAR(before.bodies[0].volume, 8.0 * 12.0, 1e-6) << "the length dimension's value";
    EXPECT_NEAR(before.referenceHeight, 12.0, 1e-9);
    EXPECT_NEAR(before.blockBox.maxPoint.z, 12.0, 1e-9);
    EXPECT_NEAR(before.segmentLength, 12.0, 1e-9);

    ReopenedDrawing reopened = saveAndReopen(*dr.get());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    ZkDbDatabase* raw = reopened.db.get();
    // The opening is announced by hand to the registered reactors, and the second snapshot waits
    // until both notifications have been sent.
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, "structure.drw"); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
    const Snapshot after = take(ids, [&](const ZkDbObjectId& id) { return reopened.idOf(id); });
    ASSERT_EQ(after.bodies.size(), before.bodies.size());
    for (size_t i = 0; i < before.bodies.size(); ++i) {
        // boxIs also fails when the reopened modifier gives no body. The volume is compared as
        // well because two different shapes can fill the same box.
        EXPECT_TRUE(boxIs(after.bodies[i], before.bodies[i].lo, before.bodies[i].hi, 1e-6)) << i;
        EXPECT_NEAR(after.bodies[i].volume, before.bodies[i].volume, 1e-6) << i;
    }
    EXPECT_NEAR(after.referenceHeight, before.referenceHeight, 1e-9);
    EXPECT_TRUE(after.blockBox.minPoint.isEqualTo(before.blockBox.minPoint));
    EXPECT_TRUE(after.blockBox.maxPoint.isEqualTo(before.blockBox.maxPoint));
    EXPECT_NEAR(after.segmentLength, before.segmentLength, 1e-9);
    EXPECT_TRUE(after.connectorPoint.isEqualTo(before.connectorPoint));
    // Membership survives: the members are still hidden, the roots shown.
    EXPECT_EQ(visibilityOf(reopened.idOf(cut)), ZkDb::kInvisible);
    // The group is hidden as the base of the difference, the cut as a child of the sum. The
    // difference belongs to no other modifier.
    EXPECT_EQ(visibilityOf(reopened.idOf(group)), ZkDb::kInvisible);
    EXPECT_EQ(visibilityOf(reopened.idOf(difference)), ZkDb::kVisible);
    // And the reopened drawing still follows its dimension.
    change<TevbDbColDimLength>(reopened.idOf(lengthId),
                               [](TevbDbColDimLength* l) { l->setValue(15.0); });
    // 8 x 15 = 120: the dimension still drives the run, so its link came back and not just the
    // last length. The reference plane then has to follow to z = 15.
    EXPECT_NEAR(measure(reopened.idOf(run)).volume, 8.0 * 15.0, 1e-6);
    ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(reopened.idOf(ids.reference), ZkDb::kForRead);
    EXPECT_NEAR(r->plane().pointOnPlane().z, 15.0, 1e-9);
}

} // namespace objects_structure_reopen_test
