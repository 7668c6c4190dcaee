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
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/services.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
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

// A custom fitting of the family of two straight segments, round, with the drawing's defaults.
template <class Fitting> ZkDbObjectId addCustomFitting(ZkDbDatabase* db) {
    auto* fitting = new Fitting;
    EXPECT_EQ(fitting->setDatabaseDefaults(db), Zkad::eOk);
    EXPECT_EQ(tevSetDefaultsIfWritable(fitting, db), Zkad::eOk);
    const ZkGePoint3d p[] = {{0, -12, 0}, {10, -12, 0}, {18, -6, 0}};
    for (int32_t i = 0; i < 2; ++i) {
        std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(p[i], p[i + 1]);
        EXPECT_EQ(fitting->setSegmentCurve(c, ZkGeVector3d::kZAxis, i), Zkad::eOk);
        auto profile = std::make_unique<TevProfile>();
        EXPECT_EQ(profile->makeCircle(1.5), Zkad::eOk);
        EXPECT_EQ(fitting->getImpForWrite()->setStartProfile(std::move(profile), i), Zkad::eOk);
    }
    EXPECT_EQ(fitting->updateJointCuts(), Zkad::eOk);
    return testAppendToBlock(db->modelSpaceId(), fitting);
}

constexpr int kPlan = kTevViewKindPlan, kModel = kTevViewKindModel, kOneLine = 11, kTwoLine = 12,
              kHaloed = 13;

// A view kind compared, and the representation the member's class is drawn with in it: the
// suffix of its class name after the member's family ("1Line" for a duct: TevbDbDispRepDuct1Line),
// or none for the one the drawing configures.
struct TurnedView {
    int kind;
    const char* representation = nullptr;
};

// The plan in 1-line and in 2-line, the 1-line, 2-line and haloed-line kinds and the model.
const std::vector<TurnedView> kRunViews = {{kPlan, "1Line"},        {kPlan, "2Line"},
                                           {kOneLine, "1Line"},     {kTwoLine, "2Line"},
                                           {kHaloed, "HaloedLine"}, {kModel, "Model"}};

struct TurnedMember {
    const char* name;
    // Builds the drawing the member stands in and answers the member.
    std::function<ZkDbObjectId(ZkDbDatabase*)> build;
    // The view kinds compared.
    std::vector<TurnedView> views;
};

const TurnedMember kMembers[] = {
    {"duct run", [](ZkDbDatabase* db) { return sampleBuildBuilding(db).duct; }, kRunViews},
    {"pipe run", [](ZkDbDatabase* db) { return sampleBuildBuilding(db).pipe; }, kRunViews},
    {"cable tray", [](ZkDbDatabase* db) { return sampleBuildBuilding(db).tray; }, kRunViews},
    {"conduit", [](ZkDbDatabase* db) { return sampleBuildBuilding(db).conduit; }, kRunViews},
    {"riser", [](ZkDbDatabase* db) { return sampleBuildBuilding(db).riser; }, kRunViews},
    {"duct fitting", [](ZkDbDatabase* db) { return sampleBuildBuilding(db).tee; }, kRunViews},
    {"cable tray fitting", [](ZkDbDatabase* db) { return sampleBuildNetwork(db).trayElbow; },
     kRunViews},
    {"pipe fitting",
     [](ZkDbDatabase* db) {
         return addFittingLike<TevbDbPipeFitting>(db, sampleBuildBuilding(db).tee);
     },
     kRunViews},
    {"conduit fitting",
     [](ZkDbDatabase* db) {
         return addFittingLike<TevbDbConduitFitting>(db, sampleBuildBuilding(db).tee);
     },
     kRunViews},
    {"custom duct fitting", [](ZkDbDatabase* db) { return sampleBuildFlexRuns(db).custom; },
     kRunViews},
    {"custom pipe fitting",
     [](ZkDbDatabase* db) { return addCustomFitting<TevbDbPipeCustomFitting>(db); }, kRunViews},
};

// Has the member class cls ("TevbDbDuct") drawn in the view's kind with the view's
// representation, if it names one.
void configureView(ZkDbDatabase* db, const std::string& cls, const TurnedView& view) {
    if (!view.representation) return;
    const std::string family = cls.substr(std::string("TevbDb").size());
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->configForWrite()->setRepresentation(
                  view.kind, cls, "TevbDbDispRep" + family + view.representation),
              Zkad::eOk);
}

ZkDbObjectId blockOfMember(ZkDbDatabase* db, const ZkDbObjectId& member) {
    return blockOfMembers(db, {member});
}

// Draws the block once through a reference of its own, in the view kind, and erases the
// reference again: what the drawing answers (a draw was made).
bool drawnOnceThrough(ZkDbDatabase* db, const ZkDbObjectId& block, const TurnedReference& where,
                      int kind) {
    const ZkDbObjectId ref = appendTurnedReference(db, block, where);
    const bool drawn = !drawnThroughReference(db, ref, DrawOptions().viewKind(kind)).empty();
    ZkDbObjectPointer<ZkDbEntity> r(ref, ZkDb::kForWrite);
    EXPECT_EQ(r->erase(), Zkad::eOk);
    return drawn;
}

// Every member of the table, in each of its view kinds, through every turned reference from
// every direction against its placed copy. With firstUnmoved, the member is first seen through a
// reference that leaves the block where it is: members that keep lines then build them in their
// own frame for every reference after it, and not in the reference's.
void expectMembersDrawAsPlacedCopies(bool firstUnmoved) {
    for (const TurnedMember& m : kMembers) {
        SCOPED_TRACE(m.name);
        TestDrawing drawing;
        const ZkDbObjectId member = m.build(drawing.get());
        tevbFinishPendingUpdates();
        // Drawn as the host draws a drawing it has opened.
        TessalyServices::instance()->getDatabaseData(drawing.get())->openProcessed = true;
        ASSERT_FALSE(member.isNull());
        std::string cls;
        {
            ZkDbObjectPointer<ZkDbObject> open(member, ZkDb::kForRead);
            ASSERT_TRUE(open);
            cls = open->isA()->name();
        }
        const ZkDbObjectId block = blockOfMember(drawing.get(), member);
        for (const TurnedView& view : m.views) {
            SCOPED_TRACE("view kind " + std::to_string(view.kind) + " " +
                         (view.representation ? view.representation : "as configured"));
            configureView(drawing.get(), cls, view);
            if (firstUnmoved) {
                const TurnedReference unmoved{"unmoved", ZkGePoint3d::kOrigin, 0.0,
                                              ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)};
                drawnOnceThrough(drawing.get(), block, unmoved, view.kind);
            }
            // Something to compare: the member draws in the view kind.
            EXPECT_TRUE(
                drawnOnceThrough(drawing.get(), block, turnedReferences().front(), view.kind));
            expectTurnedReferencesDrawAsPlacedCopies(
                drawing.get(), block, DrawOptions().viewKind(view.kind), nullptr, true);
        }
    }
}

} // namespace

TEST(TurnedMemberViews, EveryFamilyDrawsThroughTurnedReferencesAsItsPlacedCopy) {
    expectMembersDrawAsPlacedCopies(false);
}

TEST(TurnedMemberViews, MembersFirstSeenUnmovedDrawThroughTurnedReferencesAsTheirPlacedCopies) {
    expectMembersDrawAsPlacedCopies(true);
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
    // Through the tilted reference too: the zone's outline lies in the zone's own plane, so
    // a tilted zone and its tilted placed copy draw one outline.
    {"spaces and their zone",
     [](ZkDbDatabase* db) {
         const SampleSpaces s = sampleBuildSpaces(db);
         return std::vector{s.zone, s.a, s.b};
     },
     {kPlan, kModel}},
};

// For each group, in each of its view kinds, through every turned reference it is not left out
// of, from every direction: the block drawn through the reference against the group's placed
// copies.
template <class Groups> void expectGroupsDrawAsTheirPlacedCopies(const Groups& groups) {
    for (const TurnedGroup& g : groups) {
        SCOPED_TRACE(g.name);
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        // A new drawing as the host makes one: its graph follows every member added, so that
        // the placed copies join it as the objects in the block do.
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        const std::vector<ZkDbObjectId> members = g.build(db);
        tevbFinishPendingUpdates();
        const ZkDbObjectId block = blockOfMembers(db, members);
        tevbFinishPendingUpdates();
        for (int kind : g.kinds) {
            SCOPED_TRACE("view kind " + std::to_string(kind));
            expectTurnedGroupDrawsAsPlacedCopies(
                db, block, DrawOptions().viewKind(kind), [] { tevbFinishPendingUpdates(); },
                g.leftOut);
        }
    }
}

} // namespace

TEST(TurnedMemberViews, EveryGroupDrawsThroughTurnedReferencesAsItsPlacedCopies) {
    expectGroupsDrawAsTheirPlacedCopies(kGroups);
}

// Wires and schematic lines, the lines of a sample together: each line hops and is gapped where
// the others cross it, through the reference as in its placed copies.
namespace {

const TurnedGroup kCrossingLineGroups[] = {
    {"wires",
     [](ZkDbDatabase* db) {
         const SampleWiring w = sampleBuildWiring(db);
         return std::vector{w.home, w.between, w.crossing, w.gapping, w.feed, w.up, w.on};
     },
     {1, 2}},
    {"schematic lines",
     [](ZkDbDatabase* db) {
         const SampleRiserDiagram r = sampleBuildRiserDiagram(db);
         return std::vector{r.lower, r.upper, r.branch, r.crossing};
     },
     {1, 2}},
};

} // namespace

TEST(TurnedMemberViews, CrossingLinesDrawThroughTurnedReferencesAsTheirPlacedCopies) {
    expectGroupsDrawAsTheirPlacedCopies(kCrossingLineGroups);
}
