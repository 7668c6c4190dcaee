// Members of every run and fitting family seen through block references that are moved, turned,
// tilted and mirrored, from five directions, in the view kinds their drawings configure: each
// draws what the same member draws when it is placed in model space with the reference's
// transform. Every draw step that compares the view with the member's geometry takes the view in
// the member's own frame; one that took the world's view drew hatches beside the body, lost or
// changed 1-line lines and took the plan path through a tilted reference.

#include "support/drawing.h"
#include "support/sampleclasses.h"
#include "support/turnedviews.h"

#include "samples/samples.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "zk/db/blockreference.h"
#include "zk/db/drawingfile.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/db/xref.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/spline3d.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace family_turnedmemberviews_test {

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
    // The representations in whose views the member shows a hatch: the placed copy's covers an
    // area.
    std::vector<std::string> hatched = {};
    // Set when the hatches differ for a known cause mended elsewhere: the rows compare the rest of
    // the draws and report the hatches with the cause.
    const char* fillCause = nullptr;
    // Differences the rows found that are reported, not failed, with their causes: the edit
    // field names the reference, the variant the representation, the query the view direction
    // (support/sampleclasses.h).
    std::vector<KnownRow> known = {};
    // Compared in the first check only, not again after a first unmoved draw: its haloed-line
    // draws seen obliquely take seconds each (the flexible runs), and it keeps no lines that
    // the unmoved draw would build in the wrong frame.
    bool firstCheckOnly = false;
};

// The flexible member made smooth as a user draws one: a spline through its vertices written as
// its path, every segment round of the radius, its joints cut again.
ZkDbObjectId smoothed(const ZkDbObjectId& id, double radius) {
    ZkDbObjectPointer<TevbDbMultiSegment> chain(id, ZkDb::kForWrite);
    EXPECT_TRUE(chain);
    if (!chain) return id;
    std::vector<ZkGePoint3d> vertices, fit;
    EXPECT_EQ(chain->getImpForRead()->getVertices(vertices, false), Zkad::eOk);
    for (const ZkGePoint3d& p : vertices)
        if (fit.empty() || !fit.back().isEqualTo(p)) fit.push_back(p);
    EXPECT_GE(fit.size(), 3u);
    if (fit.size() < 3) return id;
    std::unique_ptr<ZkGeCurve3d> spline = std::make_unique<ZkGeNurbCurve3d>(
        fit, (fit[1] - fit[0]).normal(), (fit.back() - fit[fit.size() - 2]).normal());
    EXPECT_EQ(chain->setSmoothPath(spline, ZkGeVector3d::kZAxis), Zkad::eOk);
    TevbImpMultiSegment* imp = chain->getImpForWrite();
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
        auto profile = std::make_unique<TevProfile>();
        EXPECT_EQ(profile->makeCircle(radius), Zkad::eOk);
        EXPECT_EQ(imp->setStartProfile(std::move(profile), i), Zkad::eOk);
    }
    EXPECT_EQ(chain->updateJointCuts(), Zkad::eOk);
    EXPECT_TRUE(imp->isSmoothPath());
    return id;
}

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
    // The flexible runs, as drawn and smooth: a duct's hatch shows in its 2-line and haloed-line
    // views; a pipe has none.
    {"flexible duct",
     [](ZkDbDatabase* db) { return sampleBuildFlexRuns(db).flex; },
     kRunViews,
     {"2Line", "HaloedLine"},
     nullptr,
     {},
     true},
    {"smooth flexible duct",
     [](ZkDbDatabase* db) { return smoothed(sampleBuildFlexRuns(db).flex, 1.0); },
     kRunViews,
     {"2Line", "HaloedLine"},
     nullptr,
     {},
     true},
    {"flexible pipe",
     [](ZkDbDatabase* db) { return sampleBuildFlexRuns(db).pipe; },
     kRunViews,
     {},
     nullptr,
     {},
     true},
    {"smooth flexible pipe",
     [](ZkDbDatabase* db) { return smoothed(sampleBuildFlexRuns(db).pipe, 0.5); },
     kRunViews,
     {},
     nullptr,
     {},
     true},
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

// The area the hatch of the block's member covers in the view kind seen from above, its copy
// placed where the moved reference shows it.
double hatchAreaOfPlacedCopy(ZkDbDatabase* db, const ZkDbObjectId& block, int kind) {
    const std::vector<ZkDbObjectId> copies =
        placeCopiesInModelSpace(db, block, turnedReferenceTransform(turnedReferences().front()));
    const double area = filledArea(
        drawnObjects(db, copies, DrawOptions().viewKind(kind).view(ZkGeVector3d::kZAxis)),
        ZkGeVector3d::kZAxis);
    setErased(copies, true);
    return area;
}

// Every member of the table, in each of its view kinds, through every turned reference from
// every direction against its placed copy. With firstUnmoved, the member is first seen through a
// reference that leaves the block where it is: members that keep lines then build them in their
// own frame for every reference after it, and not in the reference's.
void expectMemberDrawsAsPlacedCopies(const TurnedMember& m, bool firstUnmoved) {
    {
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
            // Something to compare: the member draws in the view kind, and shows its hatch
            // where it has one.
            EXPECT_TRUE(
                drawnOnceThrough(drawing.get(), block, turnedReferences().front(), view.kind));
            if (view.representation && std::find(m.hatched.begin(), m.hatched.end(),
                                                 view.representation) != m.hatched.end())
                EXPECT_GT(hatchAreaOfPlacedCopy(drawing.get(), block, view.kind), 0.0);
            const std::string rep = view.representation ? view.representation : "";
            expectTurnedReferencesDrawAsPlacedCopies(
                drawing.get(), block, DrawOptions().viewKind(view.kind), nullptr, true, m.fillCause,
                [&](const std::string& where, const ZkGeVector3d& v) -> const char* {
                    const KnownRow* k = knownRowOf(m.known, "", where, rep, describeDirection(v));
                    return k ? k->cause : nullptr;
                });
        }
    }
}

} // namespace

// One case a member of the table, so that the members spread over the test program's shards.
class TurnedFamily : public ::testing::TestWithParam<size_t> {};

TEST_P(TurnedFamily, DrawsThroughTurnedReferencesAsItsPlacedCopy) {
    expectMemberDrawsAsPlacedCopies(kMembers[GetParam()], false);
}

TEST_P(TurnedFamily, FirstSeenUnmovedDrawsThroughTurnedReferencesAsItsPlacedCopy) {
    const TurnedMember& m = kMembers[GetParam()];
    if (m.firstCheckOnly) GTEST_SKIP() << m.name << " takes part in the first check only";
    expectMemberDrawsAsPlacedCopies(m, true);
}

INSTANTIATE_TEST_SUITE_P(TurnedMemberViews, TurnedFamily,
                         ::testing::Range(size_t(0), std::size(kMembers)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name;
                             for (const char* c = kMembers[info.param].name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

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

// The whole building, each member haloed against the members it finds in front of it: through a
// moved, a quarter-turned and a tilted reference its haloed view is that of its placed copies,
// whose neighbours stand in model space. (The turns of 0.7 and a half add no direction these
// leave out, and the building's draws are the slowest of the table: left out for time.)
TEST(TurnedMemberViews, TheBuildingsHaloedViewThroughTurnedReferencesIsThatOfItsPlacedCopies) {
    const TurnedGroup building[] = {{"building",
                                     [](ZkDbDatabase* db) {
                                         sampleBuildBuilding(db);
                                         ZkDbObjectPointer<ZkDbBlockTableRecord> space(
                                             db->modelSpaceId(), ZkDb::kForRead);
                                         return space->entityIds();
                                     },
                                     {kHaloed},
                                     {"turned 0.7", "turned a half"}}};
    expectGroupsDrawAsTheirPlacedCopies(building);
}

namespace {

// The building sample made in a new drawing set up as the host sets one up, copied into a block
// and model space cleared (blockOfMembers); the block's id.
ZkDbObjectId buildingInABlock(ZkDbDatabase* db) {
    EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    sampleBuildBuilding(db);
    tevbFinishPendingUpdates();
    std::vector<ZkDbObjectId> members;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        members = space->entityIds();
    }
    const ZkDbObjectId block = blockOfMembers(db, members);
    tevbFinishPendingUpdates();
    return block;
}

} // namespace

// The building copied into a block and seen through a reference at the origin and through one
// far from it: each view through the far reference is the view through the near one carried by
// the move, the haloed view most of all (each member halos its lines against the members it
// finds in front of it, wherever the drawing stands).
TEST(TurnedMemberViews, TheBuildingThroughAFarReferenceDrawsAsThroughOneAtTheOriginCarried) {
    const ZkGeVector3d away(500, 0, 0);
    // The building in a block of a new drawing, shown by one reference placed at a point.
    struct Shown {
        TestDrawing drawing;
        ZkDbObjectId ref;
    };
    const auto show = [](Shown& s, const ZkGePoint3d& at) {
        ZkDbDatabase* db = s.drawing.get();
        const ZkDbObjectId block = buildingInABlock(db);
        s.ref = appendTurnedReference(
            db, block, {"shown", at, 0.0, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)});
        tevbFinishPendingUpdates();
    };
    Shown near;
    show(near, ZkGePoint3d::kOrigin);
    Shown far;
    show(far, ZkGePoint3d::kOrigin + away);
    const ZkGeMatrix3d move = ZkGeMatrix3d::translation(away);
    for (int kind : {kPlan, kHaloed, kTwoLine}) {
        for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1).normal()}) {
            SCOPED_TRACE("view kind " + std::to_string(kind) + " seen along " +
                         describeDirection(view));
            const DrawOptions options = DrawOptions().viewKind(kind).view(view);
            zkdbSetWorkingDatabase(near.drawing.get());
            std::vector<ZkGiPrimitive> carried =
                drawnThroughReference(near.drawing.get(), near.ref, options);
            zkdbSetWorkingDatabase(far.drawing.get());
            const std::vector<ZkGiPrimitive> seen =
                drawnThroughReference(far.drawing.get(), far.ref, options);
            // The reference shows the building: its ducts' lines, at the least.
            ASSERT_GT(carried.size(), 20u);
            for (ZkGiPrimitive& p : carried)
                p.transform = move * p.transform;
            EXPECT_TRUE(sameShapes(carried, seen, 1e-6, view));
        }
    }
}

// The building in a block, two references of it appended in one command (at the origin and far
// from it), the far one erased; the near one drawn; the far one brought back and the near one
// erased; the far one drawn: the far reference draws the haloed plan the near one drew, carried by
// the move, before the command's end and after it (its members halo against one another as they
// do through a reference the index took up at once).
TEST(TurnedMemberViews, AReferenceErasedAndBroughtBackInItsCommandDrawsItsHalos) {
    const ZkGeVector3d away(500, 0, 0);
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const ZkDbObjectId block = buildingInABlock(db);
    const ZkDbObjectId near = appendTurnedReference(
        db, block, {"near", ZkGePoint3d::kOrigin, 0.0, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)});
    const ZkDbObjectId far = appendTurnedReference(
        db, block,
        {"far", ZkGePoint3d::kOrigin + away, 0.0, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)});
    const DrawOptions options = DrawOptions().viewKind(kHaloed);
    setErased({far}, true);
    std::vector<ZkGiPrimitive> carried = drawnThroughReference(db, near, options);
    // The reference shows the building: its ducts' lines, at the least.
    ASSERT_GT(carried.size(), 20u);
    for (ZkGiPrimitive& p : carried)
        p.transform = ZkGeMatrix3d::translation(away) * p.transform;
    setErased({far}, false);
    setErased({near}, true);
    EXPECT_TRUE(
        sameShapes(carried, drawnThroughReference(db, far, options), 1e-6, ZkGeVector3d::kZAxis))
        << "in the command";
    tevbFinishPendingUpdates();
    EXPECT_TRUE(
        sameShapes(carried, drawnThroughReference(db, far, options), 1e-6, ZkGeVector3d::kZAxis))
        << "after the command";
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

// The plan and schematic kinds of runs and fittings (the run's end symbols and ticks, the
// fitting's legs along the view) through turned references and through a reference nested in
// another.
namespace {

constexpr int kSegmentPlan = 14, kSegmentSchematic = 15;

// A member of a sample, alone in a block of the drawing as the host opened it, and the view kinds
// of the sample's plan and schematic representations.
struct PlanMember {
    TestDrawing drawing;
    ZkDbObjectId member, block;
    explicit PlanMember(const std::function<ZkDbObjectId(ZkDbDatabase*)>& build) {
        member = build(drawing.get());
        tevbFinishPendingUpdates();
        TessalyServices::instance()->getDatabaseData(drawing.get())->openProcessed = true;
        EXPECT_FALSE(member.isNull());
        block = blockOfMember(drawing.get(), member);
    }
};

// The 2-point lines of a draw: what the end symbols are made of.
std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>
drawnLines(const std::vector<ZkGiPrimitive>& prims) {
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> out;
    for (const ZkGiPrimitive& p : prims) {
        if (p.kind != ZkGiPrimitiveKind::kPolyline) continue;
        const std::vector<ZkGePoint3d> points = p.worldPoints();
        if (points.size() == 2) out.emplace_back(points[0], points[1]);
    }
    return out;
}

// True when the draw holds a line of the length given whose middle lies on the run's path, as
// seen along view: an end symbol (set off its end by the end's engagement).
bool hasTickOnRun(const std::vector<ZkGiPrimitive>& prims, const ZkDbObjectId& run, double length,
                  const ZkGeVector3d& view) {
    ZkDbObjectPointer<TevbDbSegment> open(run, ZkDb::kForRead);
    std::unique_ptr<ZkGeCurve3d> path = open ? open->getImpForRead()->getPathCurve() : nullptr;
    if (!path) return false;
    const ZkGePoint3d start = path->evalPoint(path->interval().lowerBound());
    const ZkGePoint3d end = path->evalPoint(path->interval().upperBound());
    auto seen = [&](const ZkGePoint3d& q) { return q - view * q.asVector().dotProduct(view); };
    const ZkGePoint3d s = seen(start);
    const ZkGeVector3d along = (seen(end) - s).normal();
    for (const auto& [a, b] : drawnLines(prims)) {
        const ZkGeVector3d off = seen(a + (b - a) / 2.0) - s;
        if ((off - along * off.dotProduct(along)).length() < 1e-6 &&
            std::fabs(a.distanceTo(b) - length) < 1e-6)
            return true;
    }
    return false;
}

} // namespace

namespace {

// The sample duct with a profile at its flanged start: the flange's definition gets a duct
// fitting style whose part record holds an 8 x 8 profile definition, as a user gives one, so that
// its connections have a profile and the duct's schematic view ticks that end, 8 long.
ZkDbObjectId sampleDuctWithProfiledFlange(ZkDbDatabase* db) {
    const ZkDbObjectId duct = sampleBuildBuilding(db).duct;
    ZkDbObjectId flange;
    {
        ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForRead);
        EXPECT_TRUE(run);
        if (run) flange = run->getImpForRead()->getStartFittingDefId();
    }
    EXPECT_FALSE(flange.isNull());
    std::string name;
    ZkDbObjectId profile, style;
    EXPECT_EQ(tevbAddNamedProfileDef(name, profile, db, 0, 8, 8, 0, 0), Zkad::eOk);
    std::unique_ptr<TevbPartStyleData> record;
    EXPECT_EQ(tevbCreatePartStyleDataStart(record, 1.0, name, db), Zkad::eOk);
    EXPECT_EQ(tevbCreateDuctFittingStyle(db, style, "Flange 8x8", 1, {record.get()}, 0.0, 8.0, 8.0,
                                         0.0, 0.0),
              Zkad::eOk);
    ZkDbObjectPointer<TevbDbFittingDef> def(flange, ZkDb::kForWrite);
    EXPECT_TRUE(def);
    if (def) EXPECT_EQ(def->setFittingStyleId(style), Zkad::eOk);
    return duct;
}

// The 2-point lines of a draw as long as length (in space).
size_t linesOfLength(const std::vector<ZkGiPrimitive>& prims, double length) {
    size_t n = 0;
    for (const auto& [a, b] : drawnLines(prims))
        n += std::fabs(a.distanceTo(b) - length) < 1e-6;
    return n;
}

} // namespace

// A duct with no fitting joined, its flanged start's definition with a profile, in the sample's
// plan and schematic kinds through every turned reference: its end symbols and its schematic
// tick lie as its placed copy's do (the perpendicular of the view, and of the run's direction,
// taken by the host's rule in the world, not in the block's frame). Seen from plan through a
// reference tilted 0.5 about X, the tick lay across the run in the block's frame, 7.02 long as
// seen where the placed copy's is 8.
TEST(TurnedMemberViews, RunEndSymbolsInPlanAndSchematicAreThoseOfThePlacedCopy) {
    PlanMember duct(sampleDuctWithProfiledFlange);
    ZkDbDatabase* db = duct.drawing.get();
    {
        const ZkDbObjectId ref = appendTurnedReference(
            db, duct.block,
            {"tilted 0.5 about X", ZkGePoint3d(300, 200, 10), 0.0,
             ZkGeVector3d(0, -std::sin(0.5), std::cos(0.5)), ZkGeScale3d(1, 1, 1)});
        const DrawOptions plan =
            DrawOptions().viewKind(kSegmentSchematic).view(ZkGeVector3d::kZAxis);
        const std::vector<ZkGiPrimitive> seen = drawnThroughReference(db, ref, plan);
        // The reference shows the tick the comparison is about, and so does the placed copy.
        EXPECT_EQ(linesOfLength(seen, 8.0), 1u);
        const ZkGeMatrix3d m = referenceTransform(ref);
        setErased({ref}, true);
        const std::vector<ZkDbObjectId> copies = placeCopiesInModelSpace(db, duct.block, m);
        ASSERT_EQ(copies.size(), 1u);
        const std::vector<ZkGiPrimitive> placed = drawnObjects(db, copies, plan);
        EXPECT_TRUE(hasTickOnRun(placed, copies[0], 8.0, ZkGeVector3d::kZAxis));
        EXPECT_TRUE(sameShapes(placed, seen, 1e-6, ZkGeVector3d::kZAxis));
        setErased(copies, true);
    }
    for (const int kind : {kSegmentPlan, kSegmentSchematic}) {
        SCOPED_TRACE("view kind " + std::to_string(kind));
        expectTurnedReferencesDrawAsPlacedCopies(db, duct.block, DrawOptions().viewKind(kind),
                                                 nullptr, true);
    }
}

// Through a reference tilted 0.5 about X inside a reference turned 0.7, seen from plan and from
// (1,-1,1), the duct's plan end symbols are the placed copy's (ticks 20 long on the run): seen
// from plan the reference drew them turned with the run, where the copy has them along the
// world's X.
TEST(TurnedMemberViews, RunEndSymbolsThroughNestedReferencesAreThoseOfThePlacedCopy) {
    PlanMember duct([](ZkDbDatabase* db) { return sampleBuildBuilding(db).duct; });
    ZkDbDatabase* db = duct.drawing.get();
    ZkDbObjectId outerBlock, inner;
    ASSERT_EQ(zkdbCreateBlock(db, "OUTER", ZkGePoint3d::kOrigin, outerBlock), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> outer(outerBlock, ZkDb::kForWrite);
        auto* ref = new ZkDbBlockReference(ZkGePoint3d(10, -5, 2), duct.block);
        ref->setNormal(ZkGeVector3d(0, -std::sin(0.5), std::cos(0.5)));
        ASSERT_EQ(outer->appendZkDbEntity(inner, ref), Zkad::eOk);
        ref->close();
    }
    const ZkDbObjectId outerRef = appendTurnedReference(
        db, outerBlock,
        {"turned 0.7", ZkGePoint3d(300, 200, 10), 0.7, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)});
    const ZkGeMatrix3d m = referenceTransform(outerRef) * referenceTransform(inner);
    setErased({outerRef}, true);
    const std::vector<ZkDbObjectId> copies = placeCopiesInModelSpace(db, duct.block, m);
    ASSERT_EQ(copies.size(), 1u);
    const std::vector<ZkGeVector3d> views = {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1).normal()};
    std::vector<std::vector<ZkGiPrimitive>> placed;
    for (const ZkGeVector3d& view : views)
        placed.push_back(drawnObjects(db, copies, DrawOptions().viewKind(kSegmentPlan).view(view)));
    // The placed copy shows the tick the comparison is about.
    EXPECT_TRUE(hasTickOnRun(placed[0], copies[0], 20.0, views[0]));
    setErased(copies, true);
    setErased({outerRef}, false);
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE("seen along " + describeDirection(views[i]));
        EXPECT_TRUE(
            sameShapes(placed[i],
                       drawnThroughReference(db, outerRef,
                                             DrawOptions().viewKind(kSegmentPlan).view(views[i])),
                       1e-6, views[i]));
    }
}

// A tray elbow (a quarter arc) in the sample's plan and schematic kinds through every turned
// reference: the leg that runs along the view shows its profile (plan) or its circle
// (schematic) turned as its placed copy's; the arc's bend was taken from the placed path and its
// direction from the fitting's own frame, and through a quarter turn seen along +X the profile
// lay across the other way.
TEST(TurnedMemberViews, LegsOfAnArcFittingAlongTheViewAreThoseOfThePlacedCopy) {
    PlanMember elbow([](ZkDbDatabase* db) { return sampleBuildNetwork(db).trayElbow; });
    ZkDbDatabase* db = elbow.drawing.get();
    // The placed copy through a quarter turn, seen along +X, has a leg along the view: its
    // profile in plan (a closed outline), its circle in the schematic.
    {
        const ZkGeMatrix3d m = turnedReferenceTransform(turnedReferences()[2]);
        const std::vector<ZkDbObjectId> copies = placeCopiesInModelSpace(db, elbow.block, m);
        ASSERT_EQ(copies.size(), 1u);
        bool outline = false, circle = false;
        for (const ZkGiPrimitive& p : drawnObjects(
                 db, copies, DrawOptions().viewKind(kSegmentPlan).view(ZkGeVector3d::kXAxis)))
            outline = outline || (p.kind == ZkGiPrimitiveKind::kPolyline && p.points.size() >= 4);
        for (const ZkGiPrimitive& p : drawnObjects(
                 db, copies, DrawOptions().viewKind(kSegmentSchematic).view(ZkGeVector3d::kXAxis)))
            circle = circle || p.kind == ZkGiPrimitiveKind::kCircle;
        EXPECT_TRUE(outline);
        EXPECT_TRUE(circle);
        setErased(copies, true);
    }
    for (const int kind : {kSegmentPlan, kSegmentSchematic}) {
        SCOPED_TRACE("view kind " + std::to_string(kind));
        expectTurnedReferencesDrawAsPlacedCopies(db, elbow.block, DrawOptions().viewKind(kind),
                                                 nullptr, true);
    }
}

// Streamed draws (draw kind 2) of parts and schematic symbols through a reference tilted 0.5
// about X: what the reference draws is what the block's objects stream when seen along the view
// carried into the block, moved by the reference's transform. Seen from above, a streamed part
// lies at height 0 of the frame it is seen in; the plan was judged by the world's view while the
// height was dropped along the block's Z, so a part 5 above the block's base landed 5 sin 0.5
// off through the reference seen from +Z, and kept its height seen along the block's own Z.
namespace {

void expectStreamedAsTheBlockThroughATiltedReference(ZkDbDatabase* db, const ZkDbObjectId& block,
                                                     int kind) {
    const ZkDbObjectId ref = appendTurnedReference(
        db, block,
        {"tilted 0.5 about X", ZkGePoint3d(300, 200, 10), 0.0,
         ZkGeVector3d(0, -std::sin(0.5), std::cos(0.5)), ZkGeScale3d(1, 1, 1)});
    const ZkGeMatrix3d m = referenceTransform(ref);
    std::vector<ZkDbObjectId> ids;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
        ASSERT_TRUE(b);
        ids = b->entityIds();
    }
    const DrawOptions streamed =
        DrawOptions().drawClass(TevDrawContextClass::kStream).viewKind(kind);
    ZkGeVector3d blockUp = ZkGeVector3d::kZAxis;
    blockUp.transformBy(m);
    for (const ZkGeVector3d& view :
         {ZkGeVector3d::kZAxis, blockUp.normal(), ZkGeVector3d(1, -1, 1).normal()}) {
        SCOPED_TRACE("seen along " + describeDirection(view));
        ZkGeVector3d carried = view;
        carried.transformBy(m.inverse());
        const std::vector<ZkGePoint3d> expected =
            drawnPlaces(drawnObjects(db, ids, DrawOptions(streamed).view(carried.normal())));
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(placedBy(
            expected, m,
            drawnPlaces(drawnThroughReference(db, ref, DrawOptions(streamed).view(view)))));
    }
    setErased({ref}, true);
}

} // namespace

TEST(TurnedMemberViews, StreamedPartsAndSymbolsDropTheirHeightInTheFrameTheyAreSeenIn) {
    {
        SCOPED_TRACE("part 5 above the block's base");
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        const ZkDbObjectId part = sampleBuildParts(db).part;
        tevbFinishPendingUpdates();
        {
            ZkDbObjectPointer<ZkDbEntity> e(part, ZkDb::kForWrite);
            ASSERT_TRUE(e);
            ASSERT_EQ(e->transformBy(ZkGeMatrix3d::translation({0, 0, 5})), Zkad::eOk);
        }
        tevbFinishPendingUpdates();
        const ZkDbObjectId block = blockOfMembers(db, {part});
        for (const int kind : {kTevViewKindPlan, kTevViewKindModel})
            expectStreamedAsTheBlockThroughATiltedReference(db, block, kind);
    }
    {
        SCOPED_TRACE("valve symbols of the isometric riser");
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        std::vector<ZkDbObjectId> symbols;
        for (const SampleIsoRiser::Valve& valve : sampleBuildIsoRiser(db).valves)
            symbols.push_back(valve.symbol);
        ASSERT_FALSE(symbols.empty());
        tevbFinishPendingUpdates();
        const ZkDbObjectId block = blockOfMembers(db, symbols);
        tevbFinishPendingUpdates();
        expectStreamedAsTheBlockThroughATiltedReference(db, block, kTevViewKindPlan);
    }
}

// The riser diagram's schematic lines through a reference nested in another: their block tilted
// 0.5 about x inside a block that each turned reference shows. A line running up the tilted plane
// meets the edge of the window that decides which way its hop bulges; it bulges as on the placed
// copies.
TEST(TurnedMemberViews, CrossingLinesDrawThroughNestedReferencesAsTheirPlacedCopies) {
    const TurnedReference tilted{"tilted 0.5 about x", ZkGePoint3d(20, -10, 5), 0.0,
                                 ZkGeVector3d(0, -std::sin(0.5), std::cos(0.5)),
                                 ZkGeScale3d(1, 1, 1)};
    {
        const TurnedGroup& g = kCrossingLineGroups[1];
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        const std::vector<ZkDbObjectId> members = g.build(db);
        tevbFinishPendingUpdates();
        const ZkDbObjectId inner = blockOfMembers(db, members);
        ZkDbObjectId outer;
        ASSERT_EQ(zkdbCreateBlock(db, "OUTER", ZkGePoint3d::kOrigin, outer), Zkad::eOk);
        const ZkDbObjectId nested = appendTurnedReference(db, inner, tilted, outer);
        ASSERT_FALSE(nested.isNull());
        const ZkGeMatrix3d innerPlacement = referenceTransform(nested);
        tevbFinishPendingUpdates();
        const PlaceGroup place = [&](const ZkGeMatrix3d& m, int& refused) {
            std::vector<ZkDbObjectId> copies =
                placeGroupInModelSpace(db, inner, m * innerPlacement, refused);
            tevbFinishPendingUpdates();
            return copies;
        };
        for (int kind : g.kinds) {
            SCOPED_TRACE("view kind " + std::to_string(kind));
            // What the rows compare is there: the lines hop where they cross.
            {
                const ZkDbObjectId ref = appendTurnedReference(db, outer, turnedReferences()[1]);
                EXPECT_GT(
                    primitivesOfKind(drawnThroughReference(db, ref, DrawOptions().viewKind(kind)),
                                     ZkGiPrimitiveKind::kCircularArc),
                    0u);
                setErased({ref}, true);
            }
            expectTurnedGroupDrawsAsPlaced(db, outer, DrawOptions().viewKind(kind), place,
                                           g.leftOut);
        }
    }
}

// The lines of a sample in a drawing shown as an external reference: the sample's drawing is
// saved and attached to a drawing that holds the same sample in a block of its own. Each turned
// reference of the external reference draws, from every direction, what the same reference of
// the block draws: the referenced drawing has been read, and its lines draw.
TEST(TurnedMemberViews, CrossingLinesDrawThroughAnExternalReferenceAsThroughABlock) {
    for (const TurnedGroup& g : kCrossingLineGroups) {
        SCOPED_TRACE(g.name);
        const std::string file =
            ::testing::TempDir() + "turned_xref_" + std::to_string(::getpid()) + ".vdw";
        {
            TestDrawing shown;
            ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, shown.get()), ZkRx::kRetOK);
            // The drawing keeps the group only, as the block below does.
            const std::vector<ZkDbObjectId> members = g.build(shown.get());
            std::vector<ZkDbObjectId> others;
            {
                ZkDbObjectPointer<ZkDbBlockTableRecord> space(shown.get()->modelSpaceId(),
                                                              ZkDb::kForRead);
                for (const ZkDbObjectId& id : space->entityIds())
                    if (std::find(members.begin(), members.end(), id) == members.end())
                        others.push_back(id);
            }
            setErased(others, true);
            tevbFinishPendingUpdates();
            ASSERT_EQ(zkdbSaveDrawingFile(shown.get(), file), Zkad::eOk);
        }
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        const std::vector<ZkDbObjectId> members = g.build(db);
        tevbFinishPendingUpdates();
        const ZkDbObjectId block = blockOfMembers(db, members);
        tevbFinishPendingUpdates();
        ZkDbObjectId xref;
        ASSERT_EQ(zkdbAttachXref(xref, db, file, "SHOWN"), Zkad::eOk);
        std::remove(file.c_str());
        for (int kind : g.kinds) {
            for (const TurnedReference& where : turnedReferences()) {
                SCOPED_TRACE("view kind " + std::to_string(kind) + ", through " + where.name);
                const ZkDbObjectId ofBlock = appendTurnedReference(db, block, where);
                const ZkDbObjectId ofXref = appendTurnedReference(db, xref, where);
                tevbFinishPendingUpdates();
                for (const ZkGeVector3d& view : turnedViewDirections()) {
                    SCOPED_TRACE("seen along " + describeDirection(view));
                    const DrawOptions options = DrawOptions().viewKind(kind).view(view);
                    setErased({ofXref}, true);
                    const std::vector<ZkGiPrimitive> expected =
                        drawnThroughReference(db, ofBlock, options);
                    setErased({ofXref}, false);
                    setErased({ofBlock}, true);
                    const std::vector<ZkGiPrimitive> seen =
                        drawnThroughReference(db, ofXref, options);
                    setErased({ofBlock}, false);
                    // What the row compares is there: the block's lines hop where they cross.
                    EXPECT_GT(primitivesOfKind(expected, ZkGiPrimitiveKind::kCircularArc), 0u);
                    EXPECT_TRUE(sameShapes(expected, seen, 1e-6, view));
                }
                setErased({ofBlock, ofXref}, true);
            }
        }
    }
}

// A copy into a block is shown at once: the riser diagram's lines copied into a block and drawn
// through a reference before anything processes the drawing's pending updates draw what the
// same reference draws once they are processed, the lines joined where they meet.
TEST(TurnedMemberViews, LinesCopiedIntoABlockDrawJoinedAtTheirFirstDraw) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    const SampleRiserDiagram r = sampleBuildRiserDiagram(db);
    tevbFinishPendingUpdates();
    const ZkDbObjectId block = blockOfMembers(db, {r.lower, r.upper, r.branch, r.crossing});
    const ZkDbObjectId ref = appendTurnedReference(db, block, turnedReferences().front());
    for (int kind : {1, 2}) {
        SCOPED_TRACE("view kind " + std::to_string(kind));
        const std::vector<ZkGiPrimitive> first =
            drawnThroughReference(db, ref, DrawOptions().viewKind(kind));
        tevbFinishPendingUpdates();
        const std::vector<ZkGiPrimitive> later =
            drawnThroughReference(db, ref, DrawOptions().viewKind(kind));
        ASSERT_FALSE(later.empty());
        EXPECT_EQ(first.size(), later.size());
        EXPECT_TRUE(sameShapes(later, first));
    }
}

// The comparison of two draws looks at what a filled outline covers, not only at its box: a
// hatch over the right box with the wrong area, or the right area elsewhere in the box, differs;
// the same outline drawn from another first point, far from the origin, is the same.
TEST(TurnedMemberViews, FilledOutlinesOverOneBoxDifferByAreaAndPlace) {
    auto filled = [](std::vector<ZkGePoint3d> points) {
        ZkGiPrimitive p;
        p.kind = ZkGiPrimitiveKind::kPolygon;
        p.traits.fillType = kZkGiFillAlways;
        p.points = std::move(points);
        return std::vector<ZkGiPrimitive>{p};
    };
    const ZkGePoint3d o(5000, 3000, 0);
    const auto square = filled(
        {o, o + ZkGeVector3d(4, 0, 0), o + ZkGeVector3d(4, 4, 0), o + ZkGeVector3d(0, 4, 0)});
    // The reference covers the area the comparison is about.
    ASSERT_NEAR(filledArea(square), 16.0, 1e-9);
    const auto turnedStart = filled(
        {o + ZkGeVector3d(4, 4, 0), o + ZkGeVector3d(0, 4, 0), o, o + ZkGeVector3d(4, 0, 0)});
    EXPECT_TRUE(sameShapes(square, turnedStart));
    // An L over the same box: 12 where 16.
    const auto ell =
        filled({o, o + ZkGeVector3d(4, 0, 0), o + ZkGeVector3d(4, 2, 0), o + ZkGeVector3d(2, 2, 0),
                o + ZkGeVector3d(2, 4, 0), o + ZkGeVector3d(0, 4, 0)});
    EXPECT_FALSE(sameShapes(square, ell));
    // The L turned over: 12 as well, its area in the box's other corner.
    const auto otherEll =
        filled({o, o + ZkGeVector3d(2, 0, 0), o + ZkGeVector3d(2, 2, 0), o + ZkGeVector3d(4, 2, 0),
                o + ZkGeVector3d(4, 4, 0), o + ZkGeVector3d(0, 4, 0)});
    EXPECT_NEAR(filledArea(otherEll), filledArea(ell), 1e-9);
    EXPECT_FALSE(sameShapes(ell, otherEll));
    EXPECT_FALSE(sameShapesInAnyOrder(ell, otherEll));
}

// The flexible pipe of the flexible-runs sample, a zigzag of three lines, through a reference
// turned a half seen along +X (its path seen going back and forth, the wave's stations on the
// turns) and through one turned 0.7 seen from above and below (stations of the 2-line figures on
// its corners): each figure stands on the stretch after its station as in the placed copy,
// whatever the last digits of the station's distance along the turned path. Through the turned
// references the figures on the turns took the stretch before them: the wave bulged to the other
// side, the figures lay across the other line.
TEST(TurnedMemberViews, AFlexiblePipesPatternOnItsCornersIsThatOfThePlacedCopy) {
    struct Row {
        const char* representation;
        int kind;
        const char* where;
        ZkGeVector3d view;
        ZkGiPrimitiveKind figure; // what the pattern draws
        size_t figures;           // at least this many of them
    } rows[] = {
        {"1Line", kOneLine, "turned a half", ZkGeVector3d::kXAxis, ZkGiPrimitiveKind::kCircularArc,
         12},
        {"2Line", kTwoLine, "turned 0.7", ZkGeVector3d::kZAxis, ZkGiPrimitiveKind::kPolyline, 240},
        {"2Line", kTwoLine, "turned 0.7", -ZkGeVector3d::kZAxis, ZkGiPrimitiveKind::kPolyline, 240},
    };
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const ZkDbObjectId member = sampleBuildFlexRuns(db).pipe;
    tevbFinishPendingUpdates();
    TessalyServices::instance()->getDatabaseData(db)->openProcessed = true;
    const ZkDbObjectId block = blockOfMember(db, member);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.representation) + " through " + r.where + " seen along " +
                     describeDirection(r.view));
        configureView(db, "TevbDbPipeFlex", TurnedView{r.kind, r.representation});
        const std::vector<TurnedReference> all = turnedReferences();
        const auto where = std::find_if(all.begin(), all.end(), [&](const TurnedReference& t) {
            return std::string(t.name) == r.where;
        });
        ASSERT_NE(where, all.end());
        const ZkDbObjectId ref = appendTurnedReference(db, block, *where);
        const ZkGeMatrix3d m = referenceTransform(ref);
        setErased({ref}, true);
        const std::vector<ZkDbObjectId> copies = placeCopiesInModelSpace(db, block, m);
        const DrawOptions options = DrawOptions().viewKind(r.kind).view(r.view);
        const std::vector<ZkGiPrimitive> placed = drawnObjects(db, copies, options);
        setErased(copies, true);
        setErased({ref}, false);
        const std::vector<ZkGiPrimitive> seen = drawnThroughReference(db, ref, options);
        setErased({ref}, true);
        // The pattern shows in both.
        EXPECT_GE(primitivesOfKind(placed, r.figure), r.figures);
        EXPECT_GE(primitivesOfKind(seen, r.figure), r.figures);
        EXPECT_TRUE(sameShapes(placed, seen, 1e-6, r.view));
    }
}

// A flexible member's 2-line view seen edge-on (along the plane it lies in) draws, wherever it
// stands and however it is turned, the lines it draws standing in its own frame: a copy of the
// member as it stands in its block is drawn seen along the direction a turned reference shows it
// from, a copy placed as the reference places it is drawn seen along +X, and the second's lines
// are carried back. Seen so, edges of its body lie over one another or on the body's outline:
// the zigzag's parallel tubes, the smooth members' outline lines along their top and bottom and
// their end rings touching the outline. Which of them the hidden-line pass kept followed the last
// digits of the coordinates it was handed (the solid placed in the drawing): one outline line
// more or fewer, a line's visible end 0.1 off, a speck of an end ring drawn.
TEST(TurnedMemberViews, AFlexibleMembersTwoLineLinesSeenEdgeOnAreThoseOfItsOwnFrame) {
    struct Row {
        const char* name;
        const char* memberClass;
        std::function<ZkDbObjectId(ZkDbDatabase*)> build;
        const char* where;
    } rows[] = {
        {"flexible pipe", "TevbDbPipeFlex",
         [](ZkDbDatabase* db) { return sampleBuildFlexRuns(db).pipe; }, "turned a half"},
        {"smooth flexible pipe", "TevbDbPipeFlex",
         [](ZkDbDatabase* db) { return smoothed(sampleBuildFlexRuns(db).pipe, 0.5); }, "moved"},
        {"smooth flexible duct", "TevbDbDuctFlex",
         [](ZkDbDatabase* db) { return smoothed(sampleBuildFlexRuns(db).flex, 1.0); },
         "turned 0.7"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " placed as the reference " + r.where + " shows it");
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        const ZkDbObjectId member = r.build(db);
        tevbFinishPendingUpdates();
        TessalyServices::instance()->getDatabaseData(db)->openProcessed = true;
        configureView(db, r.memberClass, TurnedView{kTwoLine, "2Line"});
        const ZkDbObjectId block = blockOfMember(db, member);
        const std::vector<TurnedReference> all = turnedReferences();
        const auto where = std::find_if(all.begin(), all.end(), [&](const TurnedReference& t) {
            return std::string(t.name) == r.where;
        });
        ASSERT_NE(where, all.end());
        const ZkGeMatrix3d m = turnedReferenceTransform(*where);
        ZkGeVector3d ownView = ZkGeVector3d::kXAxis;
        ownView.transformBy(m.inverse());
        ownView = ownView.normal();
        // Drawn seen along the view, with a copy of the block's member placed by the transform,
        // carried back by it.
        auto drawnBack = [&](const ZkGeMatrix3d& placement, const ZkGeVector3d& view) {
            const std::vector<ZkDbObjectId> copies = placeCopiesInModelSpace(db, block, placement);
            std::vector<ZkGiPrimitive> drawn =
                drawnObjects(db, copies, DrawOptions().viewKind(kTwoLine).view(view));
            setErased(copies, true);
            const ZkGeMatrix3d back = placement.inverse();
            for (ZkGiPrimitive& p : drawn)
                p.transform = back * p.transform;
            return drawn;
        };
        const std::vector<ZkGiPrimitive> own = drawnBack(ZkGeMatrix3d::kIdentity, ownView);
        // The body's lines and the pattern's figures show.
        ASSERT_GE(primitivesOfKind(own, ZkGiPrimitiveKind::kPolyline), 40u);
        EXPECT_TRUE(sameShapes(own, drawnBack(m, ZkGeVector3d::kXAxis), 1e-6, ownView));
    }
}

} // namespace family_turnedmemberviews_test
