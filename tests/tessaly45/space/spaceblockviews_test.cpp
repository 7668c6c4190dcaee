// Spaces and a zone made into a block and seen through references at the origin, away from it
// and turned: every view kind, both draw orders, before and after an edit of the block's
// objects.
#include "samples.h"

#include "support/drawing.h"
#include "support/misc_blockviews.h"
#include "support/misc_drawsrecordnothing.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tevbase/segment2d.h"
#include "tevdisplay/dispconfig.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace space_spaceblockviews_test {

namespace {

bool readsAlongWorldX(const ZkGiPrimitive& p) {
    if (p.kind != ZkGiPrimitiveKind::kText) return false;
    ZkGeVector3d along = p.startVector;
    along.transformBy(p.transform);
    return along.normal().isEqualTo(ZkGeVector3d::kXAxis);
}

// Draws every reference in the order given, each in its own draw of the view asked for, and
// checks each against the reference at the origin drawn in the same pass. What turns with the
// reference is checked: a tag kept upright reads along the world X through every reference, the
// turned one too, and is laid out by the world rather than moved with the reference (the table
// of turned references compares it with the tag of a copy placed in model space).
void expectEachReferencePlacesTheBlock(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& refs,
                                       const std::vector<ViewedReference>& where,
                                       const std::vector<size_t>& order,
                                       const DrawOptions& options) {
    std::vector<std::vector<ZkGiPrimitive>> drawn(refs.size());
    for (size_t i : order)
        drawn[i] = drawnThroughReference(db, refs[i], options);
    std::vector<std::vector<ZkGePoint3d>> places(refs.size());
    for (size_t i = 0; i < refs.size(); ++i) {
        std::vector<ZkGiPrimitive> turning;
        for (size_t j = 0; j < drawn[i].size(); ++j) {
            const bool upright = std::all_of(drawn.begin(), drawn.end(), [&](const auto& d) {
                return j < d.size() && readsAlongWorldX(d[j]);
            });
            if (!upright) turning.push_back(drawn[i][j]);
        }
        places[i] = drawnPlaces(turning);
    }
    ASSERT_FALSE(places[0].empty());
    for (size_t i = 1; i < refs.size(); ++i)
        EXPECT_TRUE(placedBy(places[0], where[i].transform(), places[i])) << where[i].name;
}

} // namespace

TEST(SpaceBlockViews, SpacesAndAZoneInABlockDrawWhereEachReferencePutsThem) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const SampleSpaces sample = sampleBuildSpaces(db);
    // The user makes a block of the two spaces and their zone.
    const ZkDbObjectId block = drawing.addBlock("ROOMS");
    ZkDbIdMapping mapping;
    ASSERT_EQ(db->deepCloneObjects({sample.zone, sample.a, sample.b}, block, mapping), Zkad::eOk);
    ZkDbIdPair pair(sample.zone, ZkDbObjectId(), false);
    ASSERT_TRUE(mapping.compute(pair));
    const ZkDbObjectId zone = pair.value();
    const std::vector<ViewedReference> where = viewedReferences();
    std::vector<ZkDbObjectId> refs;
    for (const ViewedReference& w : where)
        refs.push_back(appendViewedReference(db, block, w));

    auto expectAllViews = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int kind : {kTevViewKindPlan, kTevViewKindModel}) {
            for (const ZkGeVector3d& view :
                 {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1).normal()}) {
                SCOPED_TRACE(kind);
                const DrawOptions options = DrawOptions().viewKind(kind).view(view);
                expectEachReferencePlacesTheBlock(db, refs, where, {0, 1, 2}, options);
                expectEachReferencePlacesTheBlock(db, refs, where, {2, 1, 0}, options);
            }
        }
    };
    expectAllViews("as made");
    {
        ZkDbObjectPointer<TevbDbEZone> open(zone, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        ASSERT_EQ(open->getImpForWrite()->setLocation({6, 9, 0}), Zkad::eOk);
    }
    expectAllViews("after the zone moved");
}

// Spaces and zones drawn between an undo and a redo record no change.
TEST(SpaceBlockViews, SpacesAndZonesDrawnBetweenUndoAndRedoRecordNothing) {
    TestDrawing drawing;
    const SampleSpaces sample = sampleBuildSpaces(drawing.get());
    sampleAddMirroredZone(drawing.get());
    expectDrawsBetweenUndoAndRedoRecordNothing(drawing.get(), sample.a,
                                               {kTevViewKindPlan, kTevViewKindModel});
}

// After an edit and its undo, and after a second draw, the spaces and their zone draw as they
// did before the edit; the edit itself draws as the same spaces made anew with it.
TEST(SpaceBlockViews, AnUndoneEditDrawsAsBeforeAndAnEditAsMadeAnew) {
    auto drawnAll = [](ZkDbDatabase* db) {
        std::vector<ZkGePoint3d> out;
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        const std::vector<ZkDbObjectId> ids = space->entityIds();
        space.close();
        for (int kind : {kTevViewKindPlan, kTevViewKindModel})
            for (const ZkDbObjectId& id : ids) {
                const std::vector<ZkGePoint3d> places =
                    drawnPlaces(drawnPrimitives(db, id, DrawOptions().viewKind(kind)));
                out.insert(out.end(), places.begin(), places.end());
            }
        return out;
    };
    // Space b made 8 wide where it was 6; the zone's marker moved.
    auto edit = [](const SampleSpaces& sample) {
        {
            ZkDbObjectPointer<TevbDbESpace> b(sample.b, ZkDb::kForWrite);
            ASSERT_TRUE(b);
            TevSegmentProfile profile;
            ASSERT_EQ(
                profile.addRing(TevSegmentRing::fromPoints({{4, 0}, {12, 0}, {12, 4}, {4, 4}})),
                Zkad::eOk);
            ASSERT_EQ(b->getImpForWrite()->setProfile(profile, 3.0), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbEZone> zone(sample.zone, ZkDb::kForWrite);
        ASSERT_TRUE(zone);
        ASSERT_EQ(zone->getImpForWrite()->setLocation({6, 9, 0}), Zkad::eOk);
    };
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const SampleSpaces sample = sampleBuildSpaces(db);
    const std::vector<ZkGePoint3d> before = drawnAll(db);
    ASSERT_FALSE(before.empty());
    db->setUndoRecording(true);
    edit(sample);
    const std::vector<ZkGePoint3d> edited = drawnAll(db);
    EXPECT_TRUE(placedBy(edited, ZkGeMatrix3d::kIdentity, drawnAll(db))) << "a second draw";
    {
        TestDrawing fresh;
        const SampleSpaces made = sampleBuildSpaces(fresh.get());
        edit(made);
        EXPECT_TRUE(placedBy(drawnAll(fresh.get()), ZkGeMatrix3d::kIdentity, edited))
            << "as made anew";
    }
    ASSERT_EQ(db->undo(), Zkad::eOk);
    EXPECT_TRUE(placedBy(before, ZkGeMatrix3d::kIdentity, drawnAll(db))) << "after the undo";
    ASSERT_EQ(db->redo(), Zkad::eOk);
    EXPECT_TRUE(placedBy(edited, ZkGeMatrix3d::kIdentity, drawnAll(db))) << "after the redo";
    db->setUndoRecording(false);
}

} // namespace space_spaceblockviews_test
