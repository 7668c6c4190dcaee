// Spaces and a zone made into a block and seen through references at the origin, away from it
// and turned: every view kind, both draw orders, before and after an edit of the block's
// objects.
#include "samples.h"

#include "support/drawing.h"
#include "support/misc_blockviews.h"
#include "support/misc_drawsrecordnothing.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tevdisplay/dispconfig.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Draws every reference in the order given, each in its own draw of the view asked for, and
// checks each against the reference at the origin drawn in the same pass.
void expectEachReferencePlacesTheBlock(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& refs,
                                       const std::vector<ViewedReference>& where,
                                       const std::vector<size_t>& order,
                                       const DrawOptions& options) {
    std::vector<std::vector<ZkGePoint3d>> places(refs.size());
    for (size_t i : order)
        places[i] = drawnPlaces(drawnThroughReference(db, refs[i], options));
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
