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

#include <algorithm>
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

// The members alone in a block of the drawing: copied into it together, and everything of model
// space erased, so that the references and the copies the check places are all model space shows.
ZkDbObjectId blockOfMembers(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& members) {
    ZkDbObjectId block;
    EXPECT_EQ(zkdbCreateBlock(db, "SEEN", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    ZkDbIdMapping mapping;
    EXPECT_EQ(db->deepCloneObjects(members, block, mapping), Zkad::eOk);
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

ZkDbObjectId blockOfMember(ZkDbDatabase* db, const ZkDbObjectId& member) {
    return blockOfMembers(db, {member});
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

// Members of the part, wiring, schematic, labelling and space families, each with what it draws
// from (a label's curve, a wire's devices, a symbol's line, a space's zone): the group is copied
// into a block and, for each reference, into model space together, so that the copies refer to
// one another as the objects in the block do, and each copy is moved by the reference's
// transform.
namespace {

struct TurnedGroup {
    const char* name;
    // Builds the drawing and answers the objects of the group.
    std::function<std::vector<ZkDbObjectId>(ZkDbDatabase*)> build;
    // The view kinds compared.
    std::vector<int> kinds;
    // The references not compared.
    std::vector<std::string> leftOut = {};
};

const TurnedGroup kGroups[] = {
    {"part",
     [](ZkDbDatabase* db) { return std::vector{sampleBuildParts(db).part}; },
     {1, 2, 4, 11, 15}},
    {"device",
     [](ZkDbDatabase* db) { return std::vector{sampleBuildParts(db).device}; },
     {1, 2, 4, 11, 15}},
    {"panel",
     [](ZkDbDatabase* db) { return std::vector{sampleBuildParts(db).panel}; },
     {1, 2, 4, 11, 15}},
    {"label curves and their curves",
     [](ZkDbDatabase* db) {
         const SampleLabelling l = sampleBuildLabelling(db);
         return std::vector{l.duct, l.ductLabels, l.steepLine, l.steep,   l.downLine,
                            l.down, l.offLine,    l.off,       l.isoLine, l.iso};
     },
     {1, 2}},
    // Not through the tilted reference: a zone's outline is the plan footprint of its members,
    // taken in the frame it is drawn in, so a tilted zone has no outline its placed copy shares.
    {"spaces and their zone",
     [](ZkDbDatabase* db) {
         const SampleSpaces s = sampleBuildSpaces(db);
         return std::vector{s.zone, s.a, s.b};
     },
     {kPlan, kModel},
     {"tilted"}},
};

// The objects of the block, copied into model space as one group and each copy moved by m; the
// copies, refused counting those that refuse the move (a mirror).
std::vector<ZkDbObjectId> placeGroupInModelSpace(ZkDbDatabase* db, const ZkDbObjectId& block,
                                                 const ZkGeMatrix3d& m, int& refused) {
    std::vector<ZkDbObjectId> sources;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
        sources = b->entityIds();
    }
    ZkDbIdMapping mapping;
    EXPECT_EQ(db->deepCloneObjects(sources, db->modelSpaceId(), mapping), Zkad::eOk);
    std::vector<ZkDbObjectId> copies;
    for (const ZkDbObjectId& source : sources) {
        ZkDbIdPair pair(source, ZkDbObjectId(), false);
        if (mapping.compute(pair)) copies.push_back(pair.value());
    }
    for (const ZkDbObjectId& id : copies) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        if (!e) continue;
        // A member that lies on another (a label on its curve) is not moved itself: it follows.
        const Zkad::ErrorStatus es = e->transformBy(m);
        if (es != Zkad::eOk && es != Zkad::eNotApplicable) ++refused;
    }
    return copies;
}

void eraseAll(const std::vector<ZkDbObjectId>& ids) {
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        if (e) e->erase();
    }
}

} // namespace

TEST(TurnedMemberViews, EveryGroupDrawsThroughTurnedReferencesAsItsPlacedCopies) {
    for (const TurnedGroup& g : kGroups) {
        SCOPED_TRACE(g.name);
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        const std::vector<ZkDbObjectId> members = g.build(db);
        tevbFinishPendingUpdates();
        TessalyServices::instance()->getDatabaseData(db)->openProcessed = true;
        const ZkDbObjectId block = blockOfMembers(db, members);
        tevbFinishPendingUpdates();
        for (int kind : g.kinds) {
            SCOPED_TRACE("view kind " + std::to_string(kind));
            const DrawOptions options = DrawOptions().viewKind(kind);
            for (const TurnedReference& where : turnedReferences()) {
                if (std::find(g.leftOut.begin(), g.leftOut.end(), where.name) != g.leftOut.end())
                    continue;
                SCOPED_TRACE(where.name);
                const ZkDbObjectId ref = appendTurnedReference(db, block, where);
                int refused = 0;
                const std::vector<ZkDbObjectId> copies =
                    placeGroupInModelSpace(db, block, referenceTransform(ref), refused);
                tevbFinishPendingUpdates();
                if (refused == 0) {
                    for (const ZkGeVector3d& view : turnedViewDirections()) {
                        SCOPED_TRACE("seen along " + describeDirection(view));
                        DrawOptions seen = options;
                        seen.view(view);
                        const std::vector<ZkGiPrimitive> placed = drawnObjects(db, copies, seen);
                        EXPECT_TRUE(
                            sameShapes(placed, drawnThroughReference(db, ref, seen), 1e-6, view));
                        if (where.rotation == 0.0 && view.isEqualTo(ZkGeVector3d::kZAxis))
                            EXPECT_FALSE(placed.empty());
                    }
                }
                eraseAll(copies);
                eraseAll({ref});
            }
        }
    }
}
