#include "tessaly45/fitting/memberwalkers.h"

#include "support/currentdrawing.h"
#include "support/drawing.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/run/runsupport.h"
#include "tessaly45/run/runwalkers.h"
#include "tessaly45/run/segment.h"
#include "tevbase/dependents.h"
#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "tevmodeler/body.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace fitting_memberwalkers_test {

namespace {

constexpr double kVolumeTol = 1e-6;

// A run of model space of square w x w profile from `from`, 10 long along the angle's direction
// in the XY plane, with insulation.
ZkDbObjectId addRun(TestDrawing& d, const ZkGePoint3d& from, double angle, double w,
                    double insulation = 0.0) {
    auto profile = std::make_unique<TevProfile>();
    EXPECT_EQ(profile->makeRectangle(w, w), Zkad::eOk);
    auto* run = new TevbDbSegment;
    TevbImpSegment* imp = run->getImpForWrite();
    EXPECT_EQ(imp->setStartProfile(std::move(profile)), Zkad::eOk);
    imp->setLocation(from);
    imp->setRotation(angle);
    EXPECT_EQ(imp->setInsulationThickness(insulation), Zkad::eOk);
    return d.appendToModelSpace(run);
}

// A sweep along the line from a to b with a square w x w profile.
TevbGeCurveSweep* squareSweep(const ZkGePoint3d& a, const ZkGePoint3d& b, double w,
                              bool endPiece = false) {
    auto* sweep = new TevbGeCurveSweep;
    std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(a, b);
    EXPECT_EQ(sweep->setPathFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
    auto profile = std::make_unique<TevProfile>();
    EXPECT_EQ(profile->makeRectangle(w, w), Zkad::eOk);
    EXPECT_EQ(sweep->setStartProfile(std::move(profile)), Zkad::eOk);
    sweep->setFlagBit3(endPiece);
    return sweep;
}

// A fitting definition of square 2 x 2 segments: a body 4 long from x = from and, marked as an
// end piece (bit 3), one 1 long after it.
ZkDbObjectId addDefinition(TestDrawing& d, const std::string& name, double from = -4.0) {
    TevbDictFittingDef dict(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId id;
    EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
    EXPECT_EQ(def->appendSegment(squareSweep({from, 0, 0}, {from + 4, 0, 0}, 2)), Zkad::eOk);
    EXPECT_EQ(def->appendSegment(squareSweep({from + 4, 0, 0}, {from + 5, 0, 0}, 2, true)),
              Zkad::eOk);
    def->close();
    return id;
}

ZkDbObjectId addFitting(TestDrawing& d, const ZkDbObjectId& def, const ZkGePoint3d& at,
                        double angle = 0.0) {
    auto* fitting = new TevbDbFitting;
    TevbImpFitting* imp = fitting->getImpForWrite();
    EXPECT_EQ(imp->setFittingDefId(def), Zkad::eOk);
    imp->setLocation(at);
    imp->setRotation(angle);
    return d.appendToModelSpace(fitting);
}

// A fitting of a style (which its bodies need) on the definition.
ZkDbObjectId addStyledFitting(TestDrawing& d, const ZkDbObjectId& def, const ZkGePoint3d& at) {
    static int count = 0;
    const ZkDbObjectId style =
        d.addToNamedObjects("Style" + std::to_string(++count), new TevbDbFittingStyle);
    {
        ZkDbObjectPointer<TevbDbFittingDef> definition(def, ZkDb::kForWrite);
        EXPECT_EQ(definition->setFittingStyleId(style), Zkad::eOk);
    }
    const ZkDbObjectId fitting = addFitting(d, def, at);
    ZkDbObjectPointer<TevbDbFitting> f(fitting, ZkDb::kForWrite);
    EXPECT_EQ(f->setStyleId(style), Zkad::eOk);
    return fitting;
}

TevDependencyService& dependencies(TestDrawing& d) {
    return *tevbDrawingPart<TevDependencyService>(d.get());
}

double insulationVolume(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    TevbAcisBody solid;
    EXPECT_EQ(run->getInsulationSolid(&solid), Zkad::eOk);
    return solid.isNull() ? 0.0 : solid.getVolume();
}

// ---------------------------------------------------------------------------------------------
// Walkers

// A run's walk: its own sweep unless the filter asks for end pieces only; its end definitions'
// segments by the filter, standing at the ends of the path the run's solid is built on. The run's
// connectors take none of the definition's length, so its path keeps its 10 and the definition
// stands beyond its end.
TEST(MemberWalkers, ARunAddsItsSweepAndItsEndDefinitionsByTheFilter) {
    TestDrawing d;
    const ZkDbObjectId def = addDefinition(d, "End", 0.0);
    const ZkDbObjectId id = addRun(d, {0, 0, 0}, 0.0, 2);
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_EQ(run->setEndFittingDefId(def), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    const ZkGeMatrix3d at = tevbRunCoordSystem(*run.object());
    struct Case {
        int filter;
        Zkad::ErrorStatus status;
        double volume;
    } cases[] = {
        // The run's 2 x 2 x 10 sweep and the definition's 5 units beyond it.
        {0, Zkad::eOk, 60.0},
        {1, Zkad::eOk, 40.0},
        // Only the end piece, 1 long.
        {2, Zkad::eOk, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TevbAcisBody target;
        EXPECT_EQ(tevbAddRunBodies(target, c.filter, *run.object(), at, 0.0, d.get()), c.status);
        EXPECT_NEAR(target.isNull() ? 0.0 : target.getVolume(), c.volume, kVolumeTol);
    }
    // The definition (x from 0 to 5) lies from x = 10 to 15: its end piece 14 to 15.
    TevbAcisBody ends;
    ASSERT_EQ(tevbAddRunBodies(ends, 2, *run.object(), at, 0.0, d.get()), Zkad::eOk);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(ends.getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMinPoint().x, 14.0, 1e-6);
    EXPECT_NEAR(box.getMaxPoint().x, 15.0, 1e-6);
    // A run's own sweep is never an end piece.
    TevbAcisBody none;
    EXPECT_EQ(tevbAddRunSweepBodies(none, 2, *run.object(), at, 0.0, d.get()), Zkad::eInvalidInput);
    EXPECT_TRUE(none.isNull());
}

// A definition walked at one end of a run by itself (the walk a run no longer takes, still
// offered): at the end it stands over the run's last L (the definition 5 long on a run 10 long:
// x 5 to 10, its end piece 9 to 10); at the start over the first L, turned end for end (its end
// piece 0 to 1).
TEST(MemberWalkers, AnEndDefinitionStandsOverTheRunsLengthAtItsEnd) {
    TestDrawing d;
    const ZkDbObjectId def = addDefinition(d, "End", 0.0);
    ZkDbObjectPointer<TevbDbFittingDef> definition(def, ZkDb::kForRead);
    ASSERT_TRUE(definition);
    for (const bool atEnd : {true, false}) {
        SCOPED_TRACE(atEnd ? "at the end" : "at the start");
        TevbAcisBody piece;
        ASSERT_EQ(tevbAddEndFittingDefBodies(piece, 2, *definition.object(), atEnd, 10.0,
                                             ZkGeMatrix3d(), 0.0, d.get()),
                  Zkad::eOk);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(piece.getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(box.getMinPoint().x, atEnd ? 9.0 : 0.0, 1e-6);
        EXPECT_NEAR(box.getMaxPoint().x, atEnd ? 10.0 : 1.0, 1e-6);
    }
}

// Filter 2 on a run without definitions finds nothing to open: 3.
TEST(MemberWalkers, EndPiecesOfARunWithoutDefinitionsAreNone) {
    TestDrawing d;
    ZkDbObjectPointer<TevbDbSegment> run(addRun(d, {0, 0, 0}, 0.0, 2), ZkDb::kForRead);
    TevbAcisBody target;
    EXPECT_EQ(tevbAddRunBodies(target, 2, *run.object(), ZkGeMatrix3d(), 0.0, d.get()),
              Zkad::eInvalidInput);
    EXPECT_TRUE(target.isNull());
}

// A fitting's walk: its definition placed by the fitting, its takeoff segments unfiltered; the
// member list grows runs and fittings by their outer thickness in mode 3.
TEST(MemberWalkers, AMemberListUnitesRunsAndFittingsInTheirPlaces) {
    TestDrawing d;
    const ZkDbObjectId def = addDefinition(d, "Part");
    // The fitting at (20, 0, 0) turned a quarter: its body runs along y from -4 to 1 at x = 20.
    const ZkDbObjectId fitting = addFitting(d, def, {20, 0, 0}, M_PI / 2);
    const ZkDbObjectId run = addRun(d, {0, 0, 0}, 0.0, 2, 0.5);
    {
        ZkDbObjectPointer<TevbDbFitting> f(fitting, ZkDb::kForWrite);
        ASSERT_EQ(f->addTakeoffSegment(squareSweep({20, 0, 0}, {23, 0, 0}, 1)), Zkad::eOk);
    }
    TevbAcisBody plain;
    ASSERT_EQ(tevbAddMemberListBodies(plain, 0, {run, fitting}, d.get()), Zkad::eOk);
    // Run 40, definition 4 * 5 = 20, takeoff 3 of which 1 lies inside the definition.
    EXPECT_NEAR(plain.getVolume(), 40.0 + 20.0 + 3.0 - 1.0, kVolumeTol);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(plain.getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMaxPoint().x, 23.0, 1e-6);
    EXPECT_NEAR(box.getMinPoint().y, -4.0, 1e-6);

    TevbAcisBody grown;
    ASSERT_EQ(tevbAddMemberListBodies(grown, 3, {run}, d.get()), Zkad::eOk);
    EXPECT_NEAR(grown.getVolume(), 90.0, kVolumeTol);
    // Only the definitions' end pieces: the run has none (3), the fitting its marked piece.
    TevbAcisBody ends;
    EXPECT_EQ(tevbAddMemberListBodies(ends, 2, {run, fitting}, d.get()), Zkad::eInvalidInput);
    EXPECT_NEAR(ends.getVolume(), 4.0, kVolumeTol);
}

// The end filter picks segments; a definition's segment walk sorts them by how they are seen.
TEST(MemberWalkers, TheDefinitionWalkCountsSolidsAndFacetBodiesByTheView) {
    TestDrawing d;
    const ZkDbObjectId def = addDefinition(d, "Part");
    ZkDbObjectPointer<TevbDbFittingDef> definition(def, ZkDb::kForRead);
    TevbAcisBody solid;
    Facetmodeler::Body facets;
    int solids = 0, facetCount = 0;
    // Seen from above with a reference vector across: full solids.
    const int code = tevbAddFittingDefSegmentBodies(
        *definition.object(), &solid, solids, facets, facetCount, nullptr, ZkGeMatrix3d(),
        ZkGeVector3d::kXAxis, ZkGeVector3d(0.3, 0.2, 1).normal(), 0, d.get(), 0.0);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(solids, 2);
    EXPECT_EQ(facetCount, 0);
    EXPECT_NEAR(solid.getVolume(), 20.0, kVolumeTol);
    // Seen along x the straight segments are end-on: nothing is added.
    int more = 0;
    EXPECT_EQ(tevbAddFittingDefSegmentBodies(*definition.object(), &solid, more, facets, facetCount,
                                             nullptr, ZkGeMatrix3d(), ZkGeVector3d::kZAxis,
                                             ZkGeVector3d::kXAxis, 1, d.get(), 0.0),
              0);
    EXPECT_EQ(more, 0);
}

// ---------------------------------------------------------------------------------------------
// Dependent cuts

// A branch tied to the main run by its end connection is not cut out of the main run's
// insulation; one that merely touches it is, as is a run crossing it.
TEST(DependentCuts, ABranchJoinedAtItsEndStaysAndATouchingOneIsCut) {
    struct Case {
        const char* name;
        bool joined;
        double volume;
    } cases[] = {
        // Main: a 3 x 3 x 10 shell; the crossing run takes 3 of it, the branch 1.5.
        {"branch joined at its start", true, 90.0 - 3.0},
        {"branch merely touching", false, 90.0 - 3.0 - 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        // Main: 2 x 2 along x from 0 to 10, insulated by 0.5.
        const ZkDbObjectId main = addRun(d, {0, 0, 0}, 0.0, 2, 0.5);
        // A 1 x 1 branch leaving the main run's axis at x = 4 along +y: 1.5 inside the shell.
        const ZkDbObjectId branch = addRun(d, {4, 0, 0}, M_PI / 2, 1);
        // A 1 x 1 run crossing the shell at x = 8 from y = -5 to 5: 3 inside.
        const ZkDbObjectId crossing = addRun(d, {8, -5, 0}, M_PI / 2, 1);
        ASSERT_EQ(dependencies(d).addDependent(main, branch), Zkad::eOk);
        ASSERT_EQ(dependencies(d).addDependent(main, crossing), Zkad::eOk);
        if (c.joined) {
            ZkDbObjectPointer<TevbDbSegment> b(branch, ZkDb::kForWrite);
            ASSERT_EQ(b->setStartConnection(main, 1), Zkad::eOk);
            ASSERT_EQ(b->setConnected(true), Zkad::eOk);
        }
        EXPECT_NEAR(insulationVolume(main), c.volume, kVolumeTol);
    }
}

// Called directly: dependents required but none is a failure; without the requirement the solid
// is left as it is; no object is refused.
TEST(DependentCuts, AnObjectWithoutDependentsCutsNothing) {
    TestDrawing d;
    ZkDbObjectPointer<TevbDbSegment> lone(addRun(d, {0, 20, 0}, 0.0, 2), ZkDb::kForRead);
    TevbAcisBody solid;
    ASSERT_EQ(solid.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    EXPECT_EQ(tevbCutDependentEndBodies(solid, lone.object(), true), Zkad::eInvalidInput);
    EXPECT_EQ(tevbCutSecondDependentEndBodies(solid, lone.object(), true), Zkad::eInvalidInput);
    EXPECT_EQ(tevbCutDependentEndBodies(solid, lone.object(), false), Zkad::eOk);
    EXPECT_EQ(tevbCutSecondDependentEndBodies(solid, lone.object(), false), Zkad::eOk);
    EXPECT_NEAR(solid.getVolume(), 1.0, kVolumeTol);
    EXPECT_EQ(tevbCutDependentEndBodies(solid, nullptr, false), Zkad::eInvalidInput);
    EXPECT_EQ(tevbCutSecondDependentEndBodies(solid, nullptr, false), Zkad::eInvalidInput);
}

// A takeoff fitting on the run's side (second query) is cut out of the run's insulation unless
// it is one of the run's own end connections.
TEST(DependentCuts, ATakeoffFittingIsCutUnlessTheRunEndsAtIt) {
    for (const bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "the run ends at the fitting" : "a takeoff on the run's side");
        TestDrawing d;
        const ZkDbObjectId main = addRun(d, {0, 0, 0}, 0.0, 2, 0.5);
        const ZkDbObjectId def = addDefinition(d, "Takeoff");
        // Turned a quarter and placed at (5, 4, 0): its body runs along y from 0 to 5 at x = 5.
        const ZkDbObjectId takeoff = addFitting(d, def, {5, 4, 0}, M_PI / 2);
        if (joined) {
            ZkDbObjectPointer<TevbDbSegment> run(main, ZkDb::kForWrite);
            ASSERT_EQ(run->setEndConnection(takeoff, 1), Zkad::eOk);
            ASSERT_EQ(run->setConnected(true), Zkad::eOk);
        }
        const double before = insulationVolume(main);
        ASSERT_EQ(dependencies(d).addSecondDependent(main, takeoff), Zkad::eOk);
        // 2 x 2 x 1.5 of the fitting lies inside the shell.
        EXPECT_NEAR(insulationVolume(main), joined ? before : before - 6.0, kVolumeTol);
    }
}

// A fitting's own solid has the runs that depend on it cut out, except a run that ends at it.
TEST(DependentCuts, AFittingsSolidLosesTheRunsCrossingIt) {
    TestDrawing d;
    const ZkDbObjectId def = addDefinition(d, "Body");
    const ZkDbObjectId fitting = addStyledFitting(d, def, {0, 0, 0});
    // 1 x 1 runs across the fitting's 2 x 2 body along y at x = -3 and x = -1.
    const ZkDbObjectId crossing = addRun(d, {-3, -5, 0}, M_PI / 2, 1);
    const ZkDbObjectId ending = addRun(d, {-1, -5, 0}, M_PI / 2, 1);
    ASSERT_EQ(dependencies(d).addDependent(fitting, crossing), Zkad::eOk);
    ASSERT_EQ(dependencies(d).addDependent(fitting, ending), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbSegment> run(ending, ZkDb::kForWrite);
        ASSERT_EQ(run->setEndConnection(fitting, 1), Zkad::eOk);
        ASSERT_EQ(run->setConnected(true), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbFitting> f(fitting, ZkDb::kForWrite);
    TevbAcisBody solid;
    ASSERT_EQ(f->getSolid(&solid), Zkad::eOk);
    EXPECT_NEAR(solid.getVolume(), 20.0 - 2.0, kVolumeTol);
}

// A fitting is cut out of an object's facet body through the second dependents query only, and
// never out of its own fitting definition's.
TEST(DependentCuts, AFittingIsCutOutOfTheSecondQuerysBodiesButNotItsDefinitions) {
    TestDrawing d;
    const ZkDbObjectId def = addDefinition(d, "Body");
    const ZkDbObjectId fitting = addStyledFitting(d, def, {0, 0, 0});
    const ZkDbObjectId first = d.appendToModelSpace(new ZkDbLine({0, 9, 0}, {1, 9, 0}));
    const ZkDbObjectId second = d.appendToModelSpace(new ZkDbLine({0, 8, 0}, {1, 8, 0}));
    ASSERT_EQ(dependencies(d).addDependent(first, fitting), Zkad::eOk);
    ASSERT_EQ(dependencies(d).addSecondDependent(second, fitting), Zkad::eOk);
    ASSERT_EQ(dependencies(d).addSecondDependent(def, fitting), Zkad::eOk);
    // A box about the whole fitting (2 x 2 x 5 from x = -4).
    const double boxVolume = 7.0 * 4.0 * 4.0;
    struct Case {
        const char* name;
        ZkDbObjectId owner;
        Zkad::ErrorStatus (*subtract)(Facetmodeler::Body&, const ZkDbObject*, bool);
        double expected;
    } cases[] = {
        {"first query: fittings are no dependent bodies there", first, &tevbSubtractDependentBodies,
         boxVolume},
        {"second query", second, &tevbSubtractSecondDependentBodies, boxVolume - 20.0},
        {"its own definition", def, &tevbSubtractSecondDependentBodies, boxVolume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObject* owner = nullptr;
        ASSERT_EQ(zkdbOpenObject(owner, c.owner, ZkDb::kForRead), Zkad::eOk);
        Facetmodeler::Body body = Facetmodeler::Body::box({-5, -2, -2}, {7, 4, 4});
        EXPECT_EQ(c.subtract(body, owner, true), Zkad::eOk);
        owner->close();
        EXPECT_NEAR(body.volume(), c.expected, 1e-6);
    }
}

// ---------------------------------------------------------------------------------------------
// Interference search

// Runs whose bodies meet show their common part through the context; runs apart show none.
class InterferenceSearchTest : public GraphDrawingTest {
protected:
    ZkDbObjectId run(const ZkGePoint3d& from, double angle, ZkDbObjectId block = ZkDbObjectId()) {
        auto profile = std::make_unique<TevProfile>();
        EXPECT_EQ(profile->makeRectangle(2, 2), Zkad::eOk);
        auto* r = new TevbDbSegment;
        TevbImpSegment* imp = r->getImpForWrite();
        EXPECT_EQ(imp->setStartProfile(std::move(profile)), Zkad::eOk);
        imp->setLocation(from);
        imp->setRotation(angle);
        return testAppendToBlock(block.isNull() ? db->modelSpaceId() : block, r);
    }
    // What highlighting the object draws: its status and the primitives drawn.
    std::pair<Zkad::ErrorStatus, size_t> highlight(const ZkDbObjectId& id, bool reduced = false,
                                                   const ZkGeMatrix3d& through = ZkGeMatrix3d()) {
        services->processMemberUpdates(db.get(), 0);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, db.get(), ZkGeVector3d::kZAxis);
        context.setReducedDetail(reduced);
        context.pushModelTransform(through);
        ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForRead);
        const Zkad::ErrorStatus es = tevbHighlightInterferences(object.object(), &context, nullptr);
        return {es, recorder.primitives().size()};
    }
};

TEST_F(InterferenceSearchTest, OverlappingRunsAreDrawnAndRunsApartAreNot) {
    const ZkDbObjectId a = run({0, 0, 0}, 0.0);
    const ZkDbObjectId crossing = run({5, -5, 0}, M_PI / 2);
    const ZkDbObjectId apart = run({0, 20, 0}, 0.0);
    auto [status, drawn] = highlight(a);
    EXPECT_EQ(status, Zkad::eOk);
    EXPECT_GT(drawn, 0u);
    // A member of no family with a body (a bare member) on the run apart meets nothing.
    addMember({ZkGePoint3d(2, 20, 0), ZkGePoint3d(4, 20, 0)});
    std::tie(status, drawn) = highlight(apart);
    EXPECT_EQ(status, Zkad::eOk);
    EXPECT_EQ(drawn, 0u);
    // A reduced-detail draw looks for nothing.
    EXPECT_EQ(highlight(crossing, true).first, Zkad::eInvalidInput);
    EXPECT_EQ(tevbHighlightInterferences(nullptr, nullptr, nullptr), Zkad::eInvalidInput);

    // On a layer switched off the crossing run interferes with nothing.
    {
        auto* layer = new ZkDbLayerTableRecord;
        layer->setName("HIDDEN");
        ZkDbObjectPointer<ZkDbLayerTable> table(db->layerTableId(), ZkDb::kForWrite);
        ZkDbObjectId layerId;
        ASSERT_EQ(table->add(layerId, layer), Zkad::eOk);
        layer->setIsOff(true);
        layer->close();
    }
    {
        ZkDbObjectPointer<ZkDbEntity> entity(crossing, ZkDb::kForWrite);
        ASSERT_EQ(entity->setLayer("HIDDEN"), Zkad::eOk);
    }
    std::tie(status, drawn) = highlight(a);
    EXPECT_EQ(status, Zkad::eOk);
    EXPECT_EQ(drawn, 0u);
}

// The union of the facet bodies of runs: the insulation body in type 3, the plain body when a
// run has none, each carried by its transform.
TEST(UniteMemberBodies, Type3TakesInsulationOrThePlainBodyCarriedByTheTransform) {
    TestDrawing d;
    const ZkDbObjectId insulated = addRun(d, {0, 0, 0}, 0.0, 2, 0.5);
    const ZkDbObjectId bare = addRun(d, {0, 10, 0}, 0.0, 2);
    Facetmodeler::Body body;
    ASSERT_EQ(tevbUniteMemberBodies(body, 3, {insulated, bare},
                                    {ZkGeMatrix3d(), ZkGeMatrix3d::translation({0, 0, 5})},
                                    d.get()),
              Zkad::eOk);
    EXPECT_NEAR(body.volume(), 90.0 + 40.0, 1e-6);
    ZkGePoint3d low, high;
    ASSERT_TRUE(body.extents(low, high));
    EXPECT_NEAR(high.z, 6.0, 1e-6);
    Facetmodeler::Body none;
    EXPECT_EQ(tevbUniteMemberBodies(none, 7, {bare}, {}, d.get()), Zkad::eInvalidInput);

    // A fitting gives its facet bodies by type too; without insulation type 3 is its plain body.
    const ZkDbObjectId fitting = addStyledFitting(d, addDefinition(d, "Part"), {0, 40, 0});
    for (const int type : {0, 3}) {
        SCOPED_TRACE(type);
        Facetmodeler::Body part;
        ASSERT_EQ(tevbUniteMemberBodies(part, type, {fitting}, {}, d.get()), Zkad::eOk);
        EXPECT_NEAR(part.volume(), 20.0, 1e-6);
    }
}

// A run drawn through a block reference finds its own path there and does not meet itself; a
// run of model space crossing the reference's copy of it is found.
TEST_F(InterferenceSearchTest, ARunInsideABlockReferenceMeetsOthersButNotItself) {
    ZkDbObjectId blockId;
    {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* block = new ZkDbBlockTableRecord;
        block->setName("PLACED");
        ASSERT_EQ(table->add(blockId, block), Zkad::eOk);
        block->close();
    }
    data()->getMessageObject()->setGraphTracking(false);
    const ZkDbObjectId nested = run({0, 0, 0}, 0.0, blockId);
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* ref = new ZkDbBlockReference(ZkGePoint3d(0, 50, 0), blockId);
        ZkDbObjectId reference;
        ASSERT_EQ(space->appendZkDbEntity(reference, ref), Zkad::eOk);
        ref->close();
    }
    const ZkGeMatrix3d through = ZkGeMatrix3d::translation({0, 50, 0});
    auto [status, drawn] = highlight(nested, false, through);
    EXPECT_EQ(status, Zkad::eOk);
    EXPECT_EQ(drawn, 0u);
    run({5, 45, 0}, M_PI / 2);
    std::tie(status, drawn) = highlight(nested, false, through);
    EXPECT_EQ(status, Zkad::eOk);
    EXPECT_GT(drawn, 0u);
}

// Where a run meets another is found in the run's own drawing whichever drawing the host works
// in: another one, or none.
TEST_F(InterferenceSearchTest, RunsMeetInTheirOwnDrawing) {
    const ZkDbObjectId a = run({0, 0, 0}, 0.0);
    run({5, -5, 0}, M_PI / 2);
    const size_t expected = highlight(a).second;
    ASSERT_GT(expected, 0u);
    TestDrawing other(false);
    ScopedWorkingDrawing working;
    for (const DrawingInForce& c : workingDrawingCases(db.get(), other.get())) {
        SCOPED_TRACE(c.what);
        working.set(c.drawing);
        const auto [status, drawn] = highlight(a);
        EXPECT_EQ(status, Zkad::eOk);
        EXPECT_EQ(drawn, expected);
    }
}

} // namespace

} // namespace fitting_memberwalkers_test
