// Members of every run and fitting family seen through block references that are moved, turned,
// tilted and mirrored, from five directions, in the view kinds their drawings configure: each
// draws what the same member draws when it is placed in model space with the reference's
// transform. Every draw step that compares the view with the member's geometry takes the view in
// the member's own frame; one that took the world's view drew hatches beside the body, lost or
// changed 1-line lines and took the plan path through a tilted reference.

#include "support/drawing.h"
#include "support/turnedviews.h"

#include "samples/samples.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/services.h"
#include "tevbase/objectdefaults.h"
#include "tevdisplay/display.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A fitting of the family with the drawing's defaults, on the definition of the fitting given.
template <class Fitting> ZkDbObjectId addFittingLike(ZkDbDatabase* db, const ZkDbObjectId& like) {
    ZkDbObjectId def;
    {
        ZkDbObjectPointer<TevbDbFitting> other(like, ZkDb::kForRead);
        if (other) def = other->getImpForRead()->getFittingDefId();
    }
    auto* fitting = new Fitting;
    EXPECT_EQ(fitting->setDatabaseDefaults(db), Zkad::eOk);
    EXPECT_EQ(tevSetDefaultsIfWritable(fitting, db), Zkad::eOk);
    EXPECT_EQ(fitting->setFittingDefId(def), Zkad::eOk);
    fitting->setLocation(ZkGePoint3d(40, 30, 0));
    return testAppendToBlock(db->modelSpaceId(), fitting);
}

constexpr int kPlan = kTevViewKindPlan, kModel = kTevViewKindModel, kOneLine = 11;

struct TurnedMember {
    const char* name;
    // Builds the drawing the member stands in and answers the member.
    std::function<ZkDbObjectId(ZkDbDatabase*)> build;
    // The view kinds compared (of plan, model and 1-line).
    std::vector<int> kinds;
};

const TurnedMember kMembers[] = {
    {"duct run", [](ZkDbDatabase* db) { return sampleBuildBuilding(db).duct; }, {kModel, kOneLine}},
    {"pipe run",
     [](ZkDbDatabase* db) { return sampleBuildBuilding(db).pipe; },
     {kPlan, kModel, kOneLine}},
    {"cable tray",
     [](ZkDbDatabase* db) { return sampleBuildBuilding(db).tray; },
     {kModel, kOneLine}},
    {"conduit",
     [](ZkDbDatabase* db) { return sampleBuildBuilding(db).conduit; },
     {kPlan, kModel, kOneLine}},
    {"riser", [](ZkDbDatabase* db) { return sampleBuildBuilding(db).riser; }, {kModel, kOneLine}},
    {"duct fitting", [](ZkDbDatabase* db) { return sampleBuildBuilding(db).tee; }, {kModel}},
    {"cable tray fitting",
     [](ZkDbDatabase* db) { return sampleBuildNetwork(db).trayElbow; },
     {kModel}},
    {"pipe fitting",
     [](ZkDbDatabase* db) {
         return addFittingLike<TevbDbPipeFitting>(db, sampleBuildBuilding(db).tee);
     },
     {kModel}},
    {"conduit fitting",
     [](ZkDbDatabase* db) {
         return addFittingLike<TevbDbConduitFitting>(db, sampleBuildBuilding(db).tee);
     },
     {kModel}},
    {"custom duct fitting",
     [](ZkDbDatabase* db) { return sampleBuildFlexRuns(db).custom; },
     {kModel}},
};

// The member alone in a block of the drawing: copied into it, and everything of model space
// erased, so that the references and the copies the check places are all model space shows.
ZkDbObjectId blockOfMember(ZkDbDatabase* db, const ZkDbObjectId& member) {
    ZkDbObjectId block;
    EXPECT_EQ(zkdbCreateBlock(db, "SEEN", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    ZkDbIdMapping mapping;
    EXPECT_EQ(db->deepCloneObjects({member}, block, mapping), Zkad::eOk);
    std::vector<ZkDbObjectId> shown;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        shown = space->entityIds();
    }
    for (const ZkDbObjectId& id : shown) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        if (e) EXPECT_EQ(e->erase(), Zkad::eOk);
    }
    return block;
}

} // namespace

TEST(TurnedMemberViews, EveryFamilyDrawsThroughTurnedReferencesAsItsPlacedCopy) {
    for (const TurnedMember& m : kMembers) {
        SCOPED_TRACE(m.name);
        TestDrawing drawing;
        const ZkDbObjectId member = m.build(drawing.get());
        tevbFinishPendingUpdates();
        // Drawn as the host draws a drawing it has opened.
        TessalyServices::instance()->getDatabaseData(drawing.get())->openProcessed = true;
        ASSERT_FALSE(member.isNull());
        const ZkDbObjectId block = blockOfMember(drawing.get(), member);
        for (int kind : m.kinds) {
            SCOPED_TRACE("view kind " + std::to_string(kind));
            {
                // Something to compare: the member draws in the view kind.
                const ZkDbObjectId ref =
                    appendTurnedReference(drawing.get(), block, turnedReferences().front());
                EXPECT_FALSE(drawnThroughReference(drawing.get(), ref, DrawOptions().viewKind(kind))
                                 .empty());
                ZkDbObjectPointer<ZkDbEntity> r(ref, ZkDb::kForWrite);
                EXPECT_EQ(r->erase(), Zkad::eOk);
            }
            expectTurnedReferencesDrawAsPlacedCopies(drawing.get(), block,
                                                     DrawOptions().viewKind(kind), nullptr, true);
        }
    }
}
