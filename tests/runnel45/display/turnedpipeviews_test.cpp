// The plumbing members seen through block references that are moved, turned, tilted and
// mirrored, from five directions: the drains, the vent they hop over, the fittings that join them
// and a drain that rises at its end each draw what the same members draw when they are placed in
// model space together with the reference's transform.

#include "runnel45/pipe/schematicpipe.h"

#include "runnel45/frame/entry.h"
#include "tessaly45/frame/entry.h"

#include "../frame/loaded_module.h"
#include "samples.h"
#include "support/drawing.h"
#include "support/turnedviews.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/services.h"
#include "tevbase/objectcheck.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct TurnedPlumbing {
    const char* name;
    // Builds the drainage sample's members in the drawing and answers those the block holds.
    std::function<std::vector<ZkDbObjectId>(ZkDbDatabase*)> build;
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
     }},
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

} // namespace

TEST(TurnedPlumbingViews, PipesAndFittingsDrawThroughTurnedReferencesAsTheirPlacedCopies) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    for (const TurnedPlumbing& p : kPlumbing) {
        SCOPED_TRACE(p.name);
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        tevDisplayConfigId(db, true);
        tevSetDrawingScale(db, 8.0);
        // Drawn as the host draws a drawing it has opened.
        TessalyServices::instance()->getDatabaseData(db)->openProcessed = true;
        const std::vector<ZkDbObjectId> members = p.build(db);
        tevbFinishPendingUpdates();
        const ZkDbObjectId block = blockOfMembers(db, members);
        tevbFinishPendingUpdates();
        for (int kind : {kTevViewKindPlan, kTevViewKindModel}) {
            SCOPED_TRACE("view kind " + std::to_string(kind));
            expectTurnedGroupDrawsAsPlacedCopies(db, block, DrawOptions().viewKind(kind),
                                                 [] { tevbFinishPendingUpdates(); });
        }
    }
}

// The drainage sample with its vent, in a block, in a drawing the host has set up (its member
// index holds what each reference shows, in world coordinates): through references away from
// the origin the second drain hops over the vent as its placed copy does.
TEST(TurnedPlumbingViews, DrainsHopOverTheVentThroughReferencesAwayFromTheOrigin) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    ASSERT_EQ(runnelEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    tevDisplayConfigId(db, true);
    tevSetDrawingScale(db, 8.0);
    const SampleDrainage d = sampleBuildDrainage(db, true);
    std::vector<ZkDbObjectId> members = drainsAndFittings(d);
    members.push_back(d.vent);
    tevbFinishPendingUpdates();
    const ZkDbObjectId block = blockOfMembers(db, members);
    tevbFinishPendingUpdates();
    const DrawOptions plan = DrawOptions().viewKind(kTevViewKindPlan);
    // What the rows compare is there: the placed copies draw the hop.
    {
        int refused = 0;
        const std::vector<ZkDbObjectId> copies = placeGroupInModelSpace(
            db, block, turnedReferenceTransform(turnedReferences()[1]), refused);
        tevbFinishPendingUpdates();
        EXPECT_GT(primitivesOfKind(drawnObjects(db, copies, plan), ZkGiPrimitiveKind::kCircularArc),
                  0u);
        setErased(copies, true);
    }
    expectTurnedGroupDrawsAsPlacedCopies(db, block, plan, [] { tevbFinishPendingUpdates(); });
}
