// The plumbing members seen through block references that are moved, turned, tilted and
// mirrored, from five directions: the drains, the vent they hop over, the fittings that join them
// and a drain that rises at its end each draw what the same members draw when they are placed in
// model space together with the reference's transform. The drawing is set up as the host sets one
// up, so that the members enter its member index and a drain finds the vent it crosses.

#include "runnel45/pipe/schematicpipe.h"

#include "runnel45/display/pipedisp.h"
#include "runnel45/pipe/pipestyle.h"

#include "../frame/loaded_module.h"
#include "samples.h"
#include "support/drawing.h"
#include "support/turnedviews.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/corners.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/services.h"
#include "tevbase/objectcheck.h"
#include "tevbase/spatialindex.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace display_turnedpipeviews_test {

namespace {

struct TurnedPlumbing {
    const char* name;
    // Builds the drainage sample's members in the drawing and answers those the block holds.
    std::function<std::vector<ZkDbObjectId>(ZkDbDatabase*)> build;
    // The members hold the vent, which the second drain crosses once and hops over.
    bool hopsOverTheVent = false;
};

std::vector<ZkDbObjectId> drainsAndFittings(const SampleDrainage& d) {
    std::vector<ZkDbObjectId> all = d.pipes;
    all.insert(all.end(), d.fittings.begin(), d.fittings.end());
    return all;
}

const TurnedPlumbing kPlumbing[] = {
    {"drains and fittings",
     [](ZkDbDatabase* db) { return drainsAndFittings(sampleBuildDrainage(db, false)); }},
    {"drains hopping over the vent",
     [](ZkDbDatabase* db) {
         const SampleDrainage d = sampleBuildDrainage(db, true);
         std::vector<ZkDbObjectId> all = drainsAndFittings(d);
         all.push_back(d.vent);
         return all;
     },
     true},
    {"a drain rising at its end",
     [](ZkDbDatabase* db) {
         const SampleDrainage d = sampleBuildDrainage(db, false);
         const ZkDbObjectId drain =
             sampleAddDrain(db, d, {{0, -40, 0}, {25, -40, 0}, {25, -60, 0}}, 0.02, 0.0, {"WC"});
         ZkDbObjectPointer<TevbDbSchematicPipe> pipe(drain, ZkDb::kForWrite);
         EXPECT_EQ(pipe->setRise(true, false, true), Zkad::eOk);
         EXPECT_EQ(pipe->setRiseElevation(12.0, false), Zkad::eOk);
         return std::vector<ZkDbObjectId>{drain};
     }},
    // The part's view blocks are chosen by the view seen in its frame, and the drain is cut at the
    // outline of those it shows.
    {"a drain with a part laid on it",
     [](ZkDbDatabase* db) {
         const SampleDrainage d = sampleBuildDrainage(db, false);
         const ZkDbObjectId drain =
             sampleAddDrain(db, d, {{0, -40, 0}, {40, -40, 0}}, 0.0, 0.0, {"WC"});
         const ZkDbObjectId part = sampleBuildParts(db).part;
         auto* anchor = new TevbDbAnchorEntToCurve;
         EXPECT_EQ(anchor->setReferenceId(drain), Zkad::eOk);
         anchor->getPosition()->setDistance(20.0);
         ZkDbObjectPointer<TevDbEntity> entity(part, ZkDb::kForWrite);
         EXPECT_EQ(entity->setAnchor(anchor), Zkad::eOk);
         return std::vector<ZkDbObjectId>{drain, part};
     }},
};

// The vent among the objects: the pipe whose style draws no crossings (the drains hop over it).
ZkDbObjectId ventAmong(const std::vector<ZkDbObjectId>& ids) {
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForRead);
        if (!pipe) continue;
        ZkDbObjectPointer<TevbDbSchematicPipeStyle> style(pipe->getStyleId(), ZkDb::kForRead);
        if (style && style->crossingMode() == 0) return id;
    }
    return ZkDbObjectId();
}

// The primitives the drains' hops over the vent add to a plan draw of the objects seen from
// above: the objects drawn together, less the vent drawn alone and the others drawn with the vent
// erased. A hop is no arc here: the drain is drawn in more pieces, broken around the gap.
long hopPiecesOverTheVent(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& ids) {
    const ZkDbObjectId vent = ventAmong(ids);
    EXPECT_FALSE(vent.isNull()) << "no vent among the objects";
    if (vent.isNull()) return 0;
    std::vector<ZkDbObjectId> others = ids;
    others.erase(std::find(others.begin(), others.end(), vent));
    const DrawOptions plan = DrawOptions().viewKind(kTevViewKindPlan);
    const long together = static_cast<long>(drawnObjects(db, ids, plan).size());
    const long ventAlone = static_cast<long>(drawnObjects(db, {vent}, plan).size());
    setErased({vent}, true);
    tevbFinishPendingUpdates();
    const long apart = static_cast<long>(drawnObjects(db, others, plan).size());
    setErased({vent}, false);
    tevbFinishPendingUpdates();
    return together - ventAlone - apart;
}

} // namespace

TEST(TurnedPlumbingViews, PipesAndFittingsDrawThroughTurnedReferencesAsTheirPlacedCopies) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    for (const TurnedPlumbing& p : kPlumbing) {
        SCOPED_TRACE(p.name);
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        runnelSetUpDrawingAsTheHost(db);
        tevDisplayConfigId(db, true);
        tevSetDrawingScale(db, 8.0);
        const std::vector<ZkDbObjectId> members = p.build(db);
        tevbFinishPendingUpdates();
        const ZkDbObjectId block = blockOfMembers(db, members);
        tevbFinishPendingUpdates();
        // The copies placed for each reference, drawn as the reference's side of the comparison;
        // with the vent, they show the hop the comparison is about (one crossing: the drain
        // drawn in two more pieces).
        const PlaceGroup placeCopies = [&](const ZkGeMatrix3d& m, int& refused) {
            std::vector<ZkDbObjectId> copies = placeGroupInModelSpace(db, block, m, refused);
            tevbFinishPendingUpdates();
            if (p.hopsOverTheVent && refused == 0) EXPECT_EQ(hopPiecesOverTheVent(db, copies), 2);
            return copies;
        };
        for (int kind : {kTevViewKindPlan, kTevViewKindModel}) {
            SCOPED_TRACE("view kind " + std::to_string(kind));
            expectTurnedGroupDrawsAsPlaced(db, block, DrawOptions().viewKind(kind), placeCopies);
        }
    }
}

namespace {

// The drainage sample with its vent, in a drawing set up as the host sets one up, drawn at scale
// 8: its drains and fittings, then the vent.
std::vector<ZkDbObjectId> drainageWithItsVent(ZkDbDatabase* db) {
    runnelSetUpDrawingAsTheHost(db);
    tevDisplayConfigId(db, true);
    tevSetDrawingScale(db, 8.0);
    const SampleDrainage d = sampleBuildDrainage(db, true);
    std::vector<ZkDbObjectId> members = drainsAndFittings(d);
    members.push_back(d.vent);
    tevbFinishPendingUpdates();
    return members;
}

} // namespace

// Paper space is a layout as model space is: the member index holds its pipes as they stand, and
// a drain copied there with the vent hops over it as in model space.
TEST(TurnedPlumbingViews, DrainsInPaperSpaceHopOverTheVent) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const std::vector<ZkDbObjectId> members = drainageWithItsVent(db);
    ASSERT_EQ(hopPiecesOverTheVent(db, members), 2);
    ZkDbIdMapping mapping;
    ASSERT_EQ(db->deepCloneObjects(members, db->paperSpaceId(), mapping), Zkad::eOk);
    std::vector<ZkDbObjectId> copies;
    for (const ZkDbObjectId& member : members) {
        ZkDbIdPair pair(member, ZkDbObjectId(), false);
        if (mapping.compute(pair)) copies.push_back(pair.value());
    }
    ASSERT_EQ(copies.size(), members.size());
    setErased(members, true);
    tevbFinishPendingUpdates();
    EXPECT_EQ(hopPiecesOverTheVent(db, copies), 2);
}

// Through a tilted reference a pipe's crossing search asks the member index only about its own
// neighbourhood: the column over its plan box carried into the world (not the column itself
// carried, which tilted across the whole drawing and made every member a candidate), and the
// drain still hops over the vent it crosses.
TEST(TurnedPlumbingViews, ATiltedReferencesPipeAsksOnlyAboutItsNeighbourhoodAndStillHops) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const std::vector<ZkDbObjectId> members = drainageWithItsVent(db);
    const ZkDbObjectId block = blockOfMembers(db, members);
    const std::vector<TurnedReference> references = turnedReferences();
    const auto tilted =
        std::find_if(references.begin(), references.end(),
                     [](const TurnedReference& r) { return std::string(r.name) == "tilted"; });
    ASSERT_NE(tilted, references.end());
    const ZkDbObjectId ref = appendTurnedReference(db, block, *tilted);
    tevbFinishPendingUpdates();
    const ZkGeMatrix3d m = referenceTransform(ref);
    TevSpatialIndex* index = TessalyServices::instance()->getDatabaseData(db)->getMemberIndex();
    ASSERT_NE(index, nullptr);
    std::vector<ZkDbObjectId> inBlock;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
        inBlock = b->entityIds();
    }
    int pipes = 0;
    for (const ZkDbObjectId& id : inBlock) {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForRead);
        if (!pipe) continue;
        ++pipes;
        // The pipe's plan box (its segments' box in the block) carried through the reference:
        // the most its column may cover.
        TevbCorners plan;
        for (int32_t i = 0; i < pipe->segmentCount(); ++i) {
            ZkGePoint3d a, b;
            pipe->getSegmentCurve(i)->orthoBoundBlock().getMinMaxPoints(a, b);
            plan.take(a, b);
        }
        TevbCorners carried;
        for (int k = 0; k < 8; ++k) {
            ZkGePoint3d p((k & 1) ? plan.high.x : plan.low.x, (k & 2) ? plan.high.y : plan.low.y,
                          (k & 4) ? plan.high.z : plan.low.z);
            p.transformBy(m);
            carried.take(p, p);
        }
        ASSERT_TRUE(carried.any);
        std::vector<TevbPlanBox> boxes;
        TevbDbDispRepSchematicPipe::crossingQueryBoxes(*index, *pipe.object(), boxes);
        ASSERT_EQ(boxes.size(), 1u) << "one box for the one reference that shows the pipe";
        const double tol = 1e-6;
        EXPECT_GE(boxes[0].low.x, carried.low.x - tol);
        EXPECT_GE(boxes[0].low.y, carried.low.y - tol);
        EXPECT_LE(boxes[0].high.x, carried.high.x + tol);
        EXPECT_LE(boxes[0].high.y, carried.high.y + tol)
            << "the column reaches " << boxes[0].low.y << ".." << boxes[0].high.y << " where "
            << carried.low.y << ".." << carried.high.y;
    }
    EXPECT_GT(pipes, 1);
    // The hop: the reference drawn with the vent, less the vent drawn alone and the drains drawn
    // with the vent erased, leaves the drain's two extra pieces.
    const DrawOptions plan = DrawOptions().viewKind(kTevViewKindPlan);
    ZkDbObjectId vent = ventAmong(inBlock);
    ASSERT_FALSE(vent.isNull());
    std::vector<ZkDbObjectId> others = inBlock;
    others.erase(std::find(others.begin(), others.end(), vent));
    const long together = static_cast<long>(drawnThroughReference(db, ref, plan).size());
    setErased(others, true);
    tevbFinishPendingUpdates();
    const long ventAlone = static_cast<long>(drawnThroughReference(db, ref, plan).size());
    setErased(others, false);
    setErased({vent}, true);
    tevbFinishPendingUpdates();
    const long apart = static_cast<long>(drawnThroughReference(db, ref, plan).size());
    EXPECT_EQ(together - ventAlone - apart, 2);
}

} // namespace display_turnedpipeviews_test
