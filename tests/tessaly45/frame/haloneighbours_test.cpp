/*
 * Checks which members count as halo neighbours of a member: those whose boxes, projected along
 * the view direction, overlap its own. Tests place ducts directly or inside blocks shown by
 * references, bring the member index up to date with processMemberUpdates, and then query through
 * tevbFindHaloNeighbours. A result is a path: the leaf is the member found and the containers are
 * the block references it is seen through. Other tests look at the projected box itself, from
 * tevbProjectedViewBox, to pin its size, its status codes and the drawing it reports. A query that
 * finds no neighbour is expected to return eInvalidInput, not eOk with an empty list.
 */
#include "tessaly45/frame/haloneighbours.h"

#include "support/currentdrawing.h"
#include "support/drawing.h"
#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/member/haloroutines.h"
#include "tessaly45/run/runs.h"
#include "tevdisplay/display.h"
#include "zk/db/blockreference.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"

#include <algorithm>

namespace frame_haloneighbours_test {

namespace {

class HaloNeighbourTest : public GraphDrawingTest {
protected:
    // A duct from `at` along the x axis turned by `rotation` about z, in model space or the
    // block given.
    ZkDbObjectId addDuct(const ZkGePoint3d& at, double rotation = 0.0,
                         const ZkDbObjectId& block = ZkDbObjectId()) {
        auto* run = new TevbDbDuct;
        run->getImpForWrite()->setLocation(at);
        run->getImpForWrite()->setRotation(rotation);
        return testAppendToBlock(block.isNull() ? db->modelSpaceId() : block, run);
    }
    // The member comes back as a raw open pointer, so it is closed by hand before the extents are
    // returned.
    ZkDbExtents extentsOf(const ZkDbObjectId& id) {
        TevbDbBuildingServiceMember* m = nullptr;
        ZkDbExtents e;
        EXPECT_EQ(TevbDbBuildingServiceMember::openAndCast(m, id, ZkDb::kForRead), Zkad::eOk);
        m->getOuterExtents(e);
        m->close();
        return e;
    }
    // Keeps the leaf of each path and drops the containers, so tests about block references call
    // the search directly. Tests that expect no neighbour have to pass eInvalidInput as the
    // status.
    std::vector<ZkDbObjectId> neighbours(const ZkDbObjectId& id,
                                         const ZkGeMatrix3d& xform = ZkGeMatrix3d::kIdentity,
                                         Zkad::ErrorStatus expected = Zkad::eOk) {
        // Ducts and layers changed since the last query reach the member index here; without this
        // the search could answer from an older state.
        services->processMemberUpdates(db.get(), 0);
        std::vector<TevObjectPath> paths;
        EXPECT_EQ(tevbFindHaloNeighbours(paths, id, ZkGeVector3d::kZAxis, xform), expected);
        std::vector<ZkDbObjectId> ids;
        for (const TevObjectPath& p : paths)
            ids.push_back(p.leaf);
        return ids;
    }
};

TEST_F(HaloNeighbourTest, CrossingDuctsAreNeighboursAndDistantOnesAreNot) {
    const ZkDbObjectId a = addDuct({0, 0, 0});
    // Turned a quarter, this duct runs along y at x = 5 and passes 3 above the first one. They
    // cross in plan at (5,0), and the difference in height does not keep them apart.
    const ZkDbObjectId b = addDuct({5, -5, 3}, 1.5707963267948966);
    const ZkDbObjectId far = addDuct({100, 100, 0});
    EXPECT_EQ(neighbours(a), std::vector<ZkDbObjectId>{b});
    EXPECT_EQ(neighbours(far, ZkGeMatrix3d::kIdentity, Zkad::eInvalidInput),
              std::vector<ZkDbObjectId>{});
    // The packed form answers the same.
    std::vector<TevObjectPath> paths;
    // The view direction and transform are left at the query's own defaults, which have to give
    // the same answer as the z axis and identity used above.
    TevbHaloNeighbourQuery q;
    q.paths = &paths;
    q.id = a;
    EXPECT_EQ(tevbFindHaloNeighboursPacked(q), Zkad::eOk);
    EXPECT_EQ(paths.size(), 1u);
}

TEST_F(HaloNeighbourTest, RectanglesThatOnlyTouchAreNotNeighbours) {
    const ZkDbObjectId a = addDuct({0, 0, 0});
    const ZkDbExtents e = extentsOf(a);
    // The offsets are taken from the measured width, so the test does not depend on the default
    // duct size. Shifted by the full width, the rectangles share an edge; shifted by half of it,
    // they overlap by half.
    const double width = e.maxPoint.y - e.minPoint.y;
    ASSERT_GT(width, 0.0);
    addDuct({0, width, 0}); // side by side, sharing an edge in plan
    EXPECT_TRUE(neighbours(a, ZkGeMatrix3d::kIdentity, Zkad::eInvalidInput).empty());
    const ZkDbObjectId overlapping = addDuct({0, width * 0.5, 2});
    // The touching duct is still in the drawing, so a result with one id also shows that it stays
    // excluded when a true neighbour is found.
    EXPECT_EQ(neighbours(a), std::vector<ZkDbObjectId>{overlapping});
}

// A neighbour's box is drawn in by a part of each side, not by a length: a duct seen through a
// block reference that draws it a millionth of its size keeps nearly all of its box, as it does
// at its own size, its thin side (a duct without a profile) too.
TEST_F(HaloNeighbourTest, ANeighbourBoxIsDrawnInByAPartOfItsSize) {
    const ZkDbObjectId a = addDuct({0, 0, 0});
    // The small scale is what tells a proportion from a length. A side 10 long becomes 1e-5 long,
    // and a fixed inset of 1e-6 would then take a tenth of it, while at full size it would pass
    // unnoticed.
    for (double scale : {1.0, 1e-6}) {
        SCOPED_TRACE(scale);
        const ZkGeMatrix3d drawn = ZkGeMatrix3d::scaling(scale);
        ZkGeBoundBlock3d whole, drawnIn;
        ZkDbDatabase* boxDb = nullptr;
        uint8_t cache = 0;
        // The last argument selects the box: 0 gives the whole one, 1 the one drawn in.
        ASSERT_EQ(tevbProjectedViewBox(a, ZkGeVector3d::kZAxis, drawn, whole, boxDb, cache, 0),
                  Zkad::eOk);
        ASSERT_EQ(tevbProjectedViewBox(a, ZkGeVector3d::kZAxis, drawn, drawnIn, boxDb, cache, 1),
                  Zkad::eOk);
        for (auto side : {&ZkGeBoundBlock3d::getDirection1, &ZkGeBoundBlock3d::getDirection2}) {
            const double full = (whole.*side)().length();
            ASSERT_GT(full, 0.0);
            // Projects the drawn-in side onto the whole one and divides by the squared length,
            // which gives the fraction kept. For a side of 10 cut to 9.99995 this is 99.9995 / 100
            // = 0.999995, between the two limits below.
            const double kept = (drawnIn.*side)().dotProduct((whole.*side)()) / (full * full);
            EXPECT_LT(kept, 1.0) << "drawn in";
            EXPECT_GT(kept, 1.0 - 1e-5) << "by a part of its size, " << full << " long";
        }
    }
}

TEST_F(HaloNeighbourTest, MembersOnHiddenLayersTakeNoPart) {
    const ZkDbObjectId a = addDuct({0, 0, 0});
    const ZkDbObjectId b = addDuct({5, -5, 3}, 1.5707963267948966);
    ZkDbObjectId layerId;
    {
        auto* layer = new ZkDbLayerTableRecord;
        layer->setName("HIDDEN");
        ZkDbObjectPointer<ZkDbLayerTable> table(db->layerTableId(), ZkDb::kForWrite);
        ASSERT_EQ(table->add(layerId, layer), Zkad::eOk);
        layer->setIsOff(true);
        layer->close();
    }
    {
        ZkDbObjectPointer<ZkDbEntity> eb(b, ZkDb::kForWrite);
        // The layer is assigned by name, so it has to be in the layer table already.
        ASSERT_EQ(eb->setLayer("HIDDEN"), Zkad::eOk);
    }
    EXPECT_TRUE(neighbours(a, ZkGeMatrix3d::kIdentity, Zkad::eInvalidInput).empty());
    ZkGeBoundBlock3d box;
    ZkDbDatabase* boxDb = nullptr;
    uint8_t cache = 0;
    // The box of the hidden member is refused with a status of its own, while the search above
    // just leaves the member out.
    EXPECT_EQ(tevbProjectedViewBox(b, ZkGeVector3d::kZAxis, ZkGeMatrix3d::kIdentity, box, boxDb,
                                   cache, 0),
              Zkad::eLayerNotDisplayed);
    // Frozen counts the same; switched on again it is a neighbour.
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layerId, ZkDb::kForWrite);
        // Off is cleared in the same step that sets frozen, so the next query tests the frozen
        // flag alone.
        layer->setIsOff(false);
        layer->setIsFrozen(true);
    }
    EXPECT_TRUE(neighbours(a, ZkGeMatrix3d::kIdentity, Zkad::eInvalidInput).empty());
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layerId, ZkDb::kForWrite);
        layer->setIsFrozen(false);
    }
    EXPECT_EQ(neighbours(a), std::vector<ZkDbObjectId>{b});
}

TEST_F(HaloNeighbourTest, AnObjectInABlockReferenceNeverHalosItself) {
    // The duct exists once, inside the block, and model space holds two references to it, 1 apart
    // along x and 5 apart in height, so its two appearances overlap in plan.
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "DUCTS", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    const ZkDbObjectId duct = addDuct({0, 0, 0}, 0.0, block);
    // Two references, one above the other: the duct seen through each sees itself through the
    // other only.
    ZkDbObjectId r1, r2;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* ref1 = new ZkDbBlockReference({1, 0, 0}, block);
        auto* ref2 = new ZkDbBlockReference({2, 0, 5}, block);
        ASSERT_EQ(space->appendZkDbEntity(r1, ref1), Zkad::eOk);
        ASSERT_EQ(space->appendZkDbEntity(r2, ref2), Zkad::eOk);
        ref1->close();
        ref2->close();
    }
    services->processMemberUpdates(db.get(), 0);
    std::vector<TevObjectPath> paths;
    // These repeat the positions of the references. The block's base point is the origin, so a
    // plain translation describes each appearance, and the transform tells the search which of
    // them is asking.
    const ZkGeMatrix3d first = ZkGeMatrix3d::translation({1, 0, 0});
    const ZkGeMatrix3d second = ZkGeMatrix3d::translation({2, 0, 5});
    ASSERT_EQ(tevbFindHaloNeighbours(paths, duct, ZkGeVector3d::kZAxis, second), Zkad::eOk);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].leaf, duct);
    // The leaf is the same duct in both queries; the container is what shows that it was found
    // through the other reference.
    EXPECT_EQ(paths[0].containers, std::vector<ZkDbObjectId>{r1});
    paths.clear();
    ASSERT_EQ(tevbFindHaloNeighbours(paths, duct, ZkGeVector3d::kZAxis, first), Zkad::eOk);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].containers, std::vector<ZkDbObjectId>{r2});
}

// A member's neighbours, and the references that show it, are those of its own drawing whichever
// drawing the host works in: another one, or none.
TEST_F(HaloNeighbourTest, NeighboursAreFoundInTheMembersOwnDrawing) {
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "DUCTS", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    const ZkDbObjectId a = addDuct({0, 0, 0});
    const ZkDbObjectId b = addDuct({5, -5, 3}, 1.5707963267948966);
    const ZkDbObjectId inBlock = addDuct({0, 0, 0}, 0.0, block);
    ZkDbObjectId reference;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        // Placed 40 along y, the copy in the block stays clear of the two crossing ducts, so each
        // of them still has a single neighbour.
        auto* ref = new ZkDbBlockReference({0, 40, 0}, block);
        ASSERT_EQ(space->appendZkDbEntity(reference, ref), Zkad::eOk);
        ref->close();
    }
    // Updates are processed once, before the working drawing is changed, so the loop tests the
    // lookups and not the indexing.
    services->processMemberUpdates(db.get(), 0);
    TestDrawing other(false);
    ScopedWorkingDrawing working;
    for (const DrawingInForce& c : workingDrawingCases(db.get(), other.get())) {
        SCOPED_TRACE(c.what);
        working.set(c.drawing);
        std::vector<TevObjectPath> paths;
        ASSERT_EQ(tevbFindHaloNeighbours(paths, a, ZkGeVector3d::kZAxis, ZkGeMatrix3d::kIdentity),
                  Zkad::eOk);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0].leaf, b);
        std::vector<TevObjectPath> shown;
        ASSERT_TRUE(tevbMemberHaloRoutines().blockReferencePaths(inBlock, shown));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].containers, std::vector<ZkDbObjectId>{reference});
    }
}

TEST_F(HaloNeighbourTest, ViewBoxOfAPlanMemberFollowsItsOwnExtents) {
    const ZkDbObjectId a = addDuct({0, 0, 0});
    ZkGeBoundBlock3d box;
    ZkDbDatabase* boxDb = nullptr;
    uint8_t cache = 0;
    ASSERT_EQ(tevbProjectedViewBox(a, ZkGeVector3d::kZAxis, ZkGeMatrix3d::kIdentity, box, boxDb,
                                   cache, 0),
              Zkad::eOk);
    const ZkDbExtents e = extentsOf(a);
    // The box starts at z = -1000000 and is 1e9 deep, so members at ordinary heights overlap along
    // the view and the plan rectangle decides.
    EXPECT_NEAR(box.getBasePoint().z, -1000000.0, 1e-6);
    EXPECT_NEAR(box.getDirection1().length(), e.maxPoint.x - e.minPoint.x, 1e-9);
    EXPECT_NEAR(box.getDirection3().length(), 1e9, 1);
    // The drawing comes back through the reference argument and must be the one that holds the
    // member.
    EXPECT_EQ(boxDb, db.get());
    // Not a member.
    ZkDbObjectId block;
    // A block's id names an object that does exist in the drawing, so the status reports its type
    // and not a failed open.
    ASSERT_EQ(zkdbCreateBlock(db.get(), "NOTHING", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    EXPECT_EQ(tevbProjectedViewBox(block, ZkGeVector3d::kZAxis, ZkGeMatrix3d::kIdentity, box, boxDb,
                                   cache, 0),
              Zkad::eWrongObjectType);
}

TEST_F(HaloNeighbourTest, ViewDirectionFollowsTheCurrentView) {
    // The current view is shared state outside the fixture, so it is reset before the test ends.
    // The checks use EXPECT, so a mismatch in the first one does not skip the reset.
    tevSetCurrentView({ZkGeVector3d(0, -1, 0), kTevViewKindPlan});
    EXPECT_EQ(tevbViewDirection(), ZkGeVector3d(0, -1, 0));
    tevResetCurrentView();
    EXPECT_EQ(tevbViewDirection(), ZkGeVector3d::kZAxis);
}

} // namespace

} // namespace frame_haloneighbours_test
