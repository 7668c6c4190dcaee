#include "tessaly45/run/runbody.h"
#include "tessaly45/run/flangedefinitions.h"
#include "tessaly45/fitting/fittinghooks.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/member/connectioncomponent.h"

#include "solidkernel/api.h"
#include "solidkernel/outcome.h"
#include "support/profileshapes.h"
#include "support/dependentboxes.h"
#include "support/drawing.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/definitions/profileshape.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/run/runsupport.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/impobj.h"
#include "tevbase/registries.h"
#include "zk/filer/dxffiler.h"
#include "tevbase/dependents.h"
#include "tevbase/profile.h"
#include "zk/ui/output.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "tevdisplay/facetstorage.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/solid3d.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace run_runbody_test {

namespace {

constexpr double kVolumeTol = 1e-6;

// Counts the sweeps the run asks for, and fails them on request; the cuts are recorded.
struct Calls {
    int sweeps = 0;
    double lastOffset = 0.0;
    double lastPathLength = 0.0;
    Zkad::ErrorStatus sweepAnswer = Zkad::eOk;
    int cuts = 0;
    int secondCuts = 0;
    const ZkDbObject* cutOwner = nullptr;
    Zkad::ErrorStatus cutAnswer = Zkad::eOk;
};
Calls gCalls;

Zkad::ErrorStatus countingSweep(void* target, int kind, ZkDbDatabase* db,
                                const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                double offset) {
    ++gCalls.sweeps;
    gCalls.lastOffset = offset;
    gCalls.lastPathLength = sweep.getLength();
    if (gCalls.sweepAnswer != Zkad::eOk) return gCalls.sweepAnswer;
    return tevbRouteSweepBody(target, kind, db, sweep, transform, offset);
}
Zkad::ErrorStatus recordingCut(TevbAcisBody&, const ZkDbObject* owner, bool) {
    ++gCalls.cuts;
    gCalls.cutOwner = owner;
    return gCalls.cutAnswer;
}
Zkad::ErrorStatus recordingSecondCut(TevbAcisBody&, const ZkDbObject* owner, bool) {
    ++gCalls.secondCuts;
    gCalls.cutOwner = owner;
    return Zkad::eOk;
}

// The runs' kind with the counting sweep and the recording cuts.
class CountingRunKind : public TevbRunKind {
public:
    Zkad::ErrorStatus addSweepBody(void* target, int kind, ZkDbDatabase* db,
                                   const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                   double offset) const override {
        return countingSweep(target, kind, db, sweep, transform, offset);
    }
    Zkad::ErrorStatus cutDependentBodies(TevbAcisBody& solid, const ZkDbObject* owner,
                                         bool requireAny, bool second) const override {
        return second ? recordingSecondCut(solid, owner, requireAny)
                      : recordingCut(solid, owner, requireAny);
    }
};
const CountingRunKind kCountingRunKind;

// Registers the counting kind for the runs for one test and puts back the kind registered
// before it (the one the fitting family registers when the module is loaded).
class RunBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls = Calls();
        saved_ = tevbRegisterMemberKind(TevbDbSegment::desc(), &kCountingRunKind);
    }
    void TearDown() override { moduleRunKind(); }
    // Puts back the runs' kind the module registered.
    void moduleRunKind() { tevbRegisterMemberKind(TevbDbSegment::desc(), saved_); }

    // A run of model space from (0, 0, 0) to (10, 0, 0) with the profile, placed by location.
    ZkDbObjectId addRun(std::unique_ptr<TevProfile> profile,
                        const ZkGePoint3d& location = ZkGePoint3d::kOrigin) {
        auto* run = new TevbDbSegment;
        TevbImpSegment* imp = run->getImpForWrite();
        EXPECT_EQ(imp->setStartProfile(std::move(profile)), Zkad::eOk);
        imp->setLocation(location);
        return drawing.appendToModelSpace(run);
    }

    // A 4 x 2 run whose end has the fitting definition, its connector taking the whole fitting
    // length (type 2), so that the run builds its end part.
    ZkDbObjectId addRunWithEndPart(const ZkDbObjectId& definition) {
        EXPECT_FALSE(definition.isNull());
        const ZkDbObjectId id = addRun(rectangleProfile(4, 2));
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        EXPECT_TRUE(run);
        if (!run) return id;
        EXPECT_EQ(run->getImpForWrite()->setEndFittingDefId(definition), Zkad::eOk);
        auto* end = new TevbConnectionComponentMember;
        EXPECT_EQ(end->setConnectorIndex(2), Zkad::eOk);
        end->setConnectionType(2);
        EXPECT_EQ(run->addConnectionComponent(end), Zkad::eOk);
        return id;
    }

    TestDrawing drawing;

private:
    const TevbMemberKind* saved_ = nullptr;
};

double volumeOf(const Facetmodeler::Body& body) {
    return body.isEmpty() ? 0.0 : body.volume();
}

// Without fitting definitions the whole body and the run's own body are one body, and the
// end parts are none: facet bodies and solids alike.
TEST_F(RunBodyTest, KindsZeroAndOneAgreeWithoutFittingDefinitionsAndKindTwoIsEmpty) {
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2), {5, 1, 0}),
                                         ZkDb::kForWrite);
    ASSERT_TRUE(run);
    Facetmodeler::Body whole, own, ends = Facetmodeler::Body::box({0, 0, 0}, {1, 1, 1});
    ASSERT_EQ(run->getBody(whole), Zkad::eOk);
    ASSERT_EQ(run->getRunBody(own), Zkad::eOk);
    EXPECT_EQ(run->getEndFittingBody(ends), Zkad::eOk);
    EXPECT_NEAR(volumeOf(whole), 80.0, kVolumeTol);
    EXPECT_NEAR(volumeOf(own), 80.0, kVolumeTol);
    ZkGePoint3d lo1, hi1, lo2, hi2;
    ASSERT_TRUE(whole.extents(lo1, hi1));
    ASSERT_TRUE(own.extents(lo2, hi2));
    EXPECT_TRUE(lo1.isEqualTo(lo2) && hi1.isEqualTo(hi2));
    // The placement carries the body: the path runs from x = 5 to 15.
    EXPECT_NEAR(lo1.x, 5.0, 1e-9);
    EXPECT_NEAR(hi1.x, 15.0, 1e-9);
    // Kind 2 is empty: the caller's body is filled, not added to.
    EXPECT_TRUE(ends.isEmpty());

    auto solidWhole = std::make_unique<TevbAcisBody>();
    auto solidOwn = std::make_unique<TevbAcisBody>();
    auto solidEnds = std::make_unique<TevbAcisBody>();
    ASSERT_EQ(solidEnds->createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    ASSERT_EQ(run->getSolid(solidWhole.get()), Zkad::eOk);
    ASSERT_EQ(run->getRunSolid(solidOwn.get()), Zkad::eOk);
    EXPECT_EQ(run->getEndFittingSolid(solidEnds.get()), Zkad::eOk);
    EXPECT_NEAR(solidWhole->getVolume(), 80.0, kVolumeTol);
    EXPECT_NEAR(solidOwn->getVolume(), 80.0, kVolumeTol);
    EXPECT_TRUE(solidEnds->isNull());
    // Kind 2 sweeps nothing.
    EXPECT_EQ(gCalls.sweeps, 4);
    EXPECT_EQ(run->getSolid(nullptr), Zkad::eInvalidInput);
}

// The run's own facet body and solid are kept in cells 18 and 19: a second request sweeps
// nothing, a change of the run empties them.
TEST_F(RunBodyTest, ARepeatRequestComesFromTheCellsUntilTheRunChanges) {
    ZkDbObjectPointer<TevbDbSegment> run(addRun(circleProfile(1)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    TevbImpSegment* imp = run->getImpForWrite();
    Facetmodeler::Body first, second;
    ASSERT_EQ(run->getRunBody(first), Zkad::eOk);
    EXPECT_EQ(gCalls.sweeps, 1);
    auto* stored = TevStorageFacetBody::cast(imp->cell(kTevbRunOwnFacetCell).get());
    ASSERT_TRUE(stored && stored->body());
    ASSERT_EQ(run->getRunBody(second), Zkad::eOk);
    EXPECT_EQ(gCalls.sweeps, 1);
    EXPECT_NEAR(volumeOf(second), volumeOf(first), kVolumeTol);

    auto solid = std::make_unique<TevbAcisBody>();
    ASSERT_EQ(run->getRunSolid(solid.get()), Zkad::eOk);
    EXPECT_EQ(gCalls.sweeps, 2);
    EXPECT_TRUE(TevbStorageAcisBody::cast(imp->cell(kTevbRunOwnSolidCell).get()));
    auto again = std::make_unique<TevbAcisBody>();
    ASSERT_EQ(run->getRunSolid(again.get()), Zkad::eOk);
    EXPECT_EQ(gCalls.sweeps, 2);
    EXPECT_NEAR(again->getVolume(), solid->getVolume(), kVolumeTol);

    // The cells hold copies: what the caller does with its body leaves them as they were.
    first.init();
    ASSERT_EQ(run->getRunBody(second), Zkad::eOk);
    EXPECT_NEAR(volumeOf(second), volumeOf(*stored->body()), kVolumeTol);

    // Kinds 0 and 2 and offset bodies are not cached.
    Facetmodeler::Body whole;
    ASSERT_EQ(run->getBody(whole), Zkad::eOk);
    ASSERT_EQ(run->getBody(whole), Zkad::eOk);
    EXPECT_EQ(gCalls.sweeps, 4);

    // Moving the run (which leaves its cells as they are) never answers the body kept for the
    // old place.
    ASSERT_EQ(imp->setLocation({0, 5, 0}), Zkad::eOk);
    ASSERT_EQ(run->getRunBody(second), Zkad::eOk);
    EXPECT_EQ(gCalls.sweeps, 5);
    ZkGePoint3d lo, hi;
    ASSERT_TRUE(second.extents(lo, hi));
    EXPECT_NEAR(lo.y, 4.0, 1e-6);
    ASSERT_EQ(run->getRunSolid(again.get()), Zkad::eOk);
    EXPECT_EQ(gCalls.sweeps, 6);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(again->getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMinPoint().y, 4.0, 1e-6);

    const double shortVolume = volumeOf(second);
    ASSERT_EQ(run->setLineLength(20), Zkad::eOk);
    EXPECT_EQ(imp->cell(kTevbRunOwnFacetCell).get(), nullptr);
    EXPECT_EQ(imp->cell(kTevbRunOwnSolidCell).get(), nullptr);
    ASSERT_EQ(run->getRunBody(second), Zkad::eOk);
    EXPECT_EQ(gCalls.sweeps, 7);
    EXPECT_NEAR(volumeOf(second), 2.0 * shortVolume, 1e-9 * shortVolume);
}

// Insulation grows and lining shrinks the whole path's body; zero thicknesses have no body.
TEST_F(RunBodyTest, OffsetBodiesRunTheWholePathGrownOrShrunk) {
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    Facetmodeler::Body body;
    auto solid = std::make_unique<TevbAcisBody>();
    EXPECT_EQ(run->getInsulationBody(body), Zkad::eInvalidInput);
    EXPECT_EQ(run->getLiningBody(body), Zkad::eInvalidInput);
    EXPECT_EQ(run->getInsulationSolid(solid.get()), Zkad::eInvalidInput);
    EXPECT_EQ(run->getLiningSolid(solid.get()), Zkad::eInvalidInput);
    EXPECT_EQ(gCalls.sweeps, 0);

    ASSERT_EQ(run->setInsulationThickness(0.5), Zkad::eOk);
    ASSERT_EQ(run->setLiningThickness(0.25), Zkad::eOk);
    struct Case {
        const char* name;
        Zkad::ErrorStatus (TevbDbSegment::*facet)(Facetmodeler::Body&);
        Zkad::ErrorStatus (TevbDbSegment::*kernel)(TevbAcisBody*);
        double offset;
    } cases[] = {
        {"insulation", &TevbDbSegment::getInsulationBody, &TevbDbSegment::getInsulationSolid, 0.5},
        {"lining", &TevbDbSegment::getLiningBody, &TevbDbSegment::getLiningSolid, -0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double volume = 10.0 * (4 + 2 * c.offset) * (2 + 2 * c.offset);
        ASSERT_EQ((run.object()->*c.facet)(body), Zkad::eOk);
        EXPECT_NEAR(volumeOf(body), volume, kVolumeTol);
        EXPECT_NEAR(gCalls.lastOffset, c.offset, 1e-12);
        EXPECT_NEAR(gCalls.lastPathLength, 10.0, 1e-9);
        auto s = std::make_unique<TevbAcisBody>();
        ASSERT_EQ((run.object()->*c.kernel)(s.get()), Zkad::eOk);
        EXPECT_NEAR(s->getVolume(), volume, kVolumeTol);
        EXPECT_NEAR(gCalls.lastOffset, c.offset, 1e-12);
        EXPECT_NEAR(gCalls.lastPathLength, 10.0, 1e-9);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(s->getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(box.getMaxPoint().x - box.getMinPoint().x, 10.0, 1e-6);
    }
}

// An oval run's body and shells are oval, and the second rectangular form takes its lining:
// 20 x 10 runs 10 long with insulation and lining 0.5.
TEST_F(RunBodyTest, OvalAndSecondRectangularRunsKeepTheirShapeInEveryShell) {
    const double pi = M_PI;
    struct Case {
        const char* name;
        int shape;
        double body, insulation, lining, tol;
    } cases[] = {
        {"oval", kTevbShapeOval, pi * 10 * 5 * 10, pi * 10.5 * 5.5 * 10, pi * 9.5 * 4.5 * 10, 1e-4},
        {"second rectangular", kTevbShapeRectangular2, 2000, 2310 - (4 - pi) * 0.501 * 0.501 * 10,
         1710, 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObjectPointer<TevbDbSegment> run(addRun(tevbMakeProfileShape(20, 10, c.shape)),
                                             ZkDb::kForWrite);
        ASSERT_TRUE(run);
        ASSERT_EQ(run->setInsulationThickness(0.5), Zkad::eOk);
        ASSERT_EQ(run->setLiningThickness(0.5), Zkad::eOk);
        auto whole = std::make_unique<TevbAcisBody>();
        auto insulation = std::make_unique<TevbAcisBody>();
        auto lining = std::make_unique<TevbAcisBody>();
        ASSERT_EQ(run->getSolid(whole.get()), Zkad::eOk);
        ASSERT_EQ(run->getInsulationSolid(insulation.get()), Zkad::eOk);
        ASSERT_EQ(run->getLiningSolid(lining.get()), Zkad::eOk);
        EXPECT_NEAR(whole->getVolume(), c.body, c.body * c.tol);
        EXPECT_NEAR(insulation->getVolume(), c.insulation, c.insulation * c.tol);
        EXPECT_NEAR(lining->getVolume(), c.lining, c.lining * c.tol);
        Facetmodeler::Body body;
        ASSERT_EQ(run->getLiningBody(body), Zkad::eOk);
        EXPECT_NEAR(volumeOf(body), c.lining, c.lining * c.tol);
    }
}

// The run's own profile shapes its solids, never its facet bodies.
TEST_F(RunBodyTest, TheOwnProfileShapesTheSolidsOnly) {
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->replaceOwnProfile(rectangleProfile(2, 2)), Zkad::eOk);
    ASSERT_EQ(run->setUsesOwnProfile(true), Zkad::eOk);
    Facetmodeler::Body body;
    auto solid = std::make_unique<TevbAcisBody>();
    ASSERT_EQ(run->getRunBody(body), Zkad::eOk);
    ASSERT_EQ(run->getRunSolid(solid.get()), Zkad::eOk);
    EXPECT_NEAR(volumeOf(body), 80.0, kVolumeTol);
    EXPECT_NEAR(solid->getVolume(), 40.0, kVolumeTol);
}

// A failing sweep or cut leaves the caller's body or solid empty and in the caller's hands,
// and the cell of the run's own body empty; the next request builds again.
TEST_F(RunBodyTest, AFailureLeavesTheCallersBodyEmptyAndTheCellEmpty) {
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    TevbImpSegment* imp = run->getImpForWrite();
    struct Case {
        const char* name;
        Zkad::ErrorStatus sweep;
        Zkad::ErrorStatus cut;
        Zkad::ErrorStatus expected;
    } cases[] = {
        {"the sweep fails", Zkad::eKernelFailure, Zkad::eOk, Zkad::eKernelFailure},
        {"the dependents' cut fails", Zkad::eOk, Zkad::eInvalidInput, Zkad::eInvalidInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.sweepAnswer = c.sweep;
        gCalls.cutAnswer = c.cut;
        auto solid = std::make_unique<TevbAcisBody>();
        ASSERT_EQ(solid->createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
        EXPECT_EQ(run->getRunSolid(solid.get()), c.expected);
        EXPECT_TRUE(solid->isNull());
        EXPECT_EQ(imp->cell(kTevbRunOwnSolidCell).get(), nullptr);
        if (c.sweep != Zkad::eOk) {
            Facetmodeler::Body body = Facetmodeler::Body::box({0, 0, 0}, {1, 1, 1});
            EXPECT_EQ(run->getBody(body), c.expected);
            EXPECT_TRUE(body.isEmpty());
            EXPECT_EQ(run->getRunBody(body), c.expected);
            EXPECT_EQ(imp->cell(kTevbRunOwnFacetCell).get(), nullptr);
        }
    }
    gCalls.sweepAnswer = gCalls.cutAnswer = Zkad::eOk;
    auto solid = std::make_unique<TevbAcisBody>();
    EXPECT_EQ(run->getRunSolid(solid.get()), Zkad::eOk);
    EXPECT_NEAR(solid->getVolume(), 80.0, kVolumeTol);
}

Zkad::ErrorStatus throwingSweep(void*, int, ZkDbDatabase*, const TevbGeCurveSweep&,
                                const ZkGeMatrix3d&, double) {
    throw std::runtime_error("no memory for the sweep");
}
class ThrowingRunKind : public TevbRunKind {
public:
    Zkad::ErrorStatus addSweepBody(void* target, int kind, ZkDbDatabase* db,
                                   const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                   double offset) const override {
        return throwingSweep(target, kind, db, sweep, transform, offset);
    }
};
const ThrowingRunKind kThrowingRunKind;

// An exception while a facet body is built is reported and answered with 3: the body is left
// empty, the own body's cell too, and nothing escapes.
TEST_F(RunBodyTest, AnExceptionWhileBuildingIsReportedAndAnswered) {
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    tevbRegisterMemberKind(TevbDbSegment::desc(), &kThrowingRunKind);
    Facetmodeler::Body body = Facetmodeler::Body::box({0, 0, 0}, {1, 1, 1});
    zkuiOutput()->clear();
    EXPECT_EQ(run->getRunBody(body), Zkad::eInvalidInput);
    EXPECT_TRUE(body.isEmpty());
    EXPECT_NE(zkuiOutput()->commandLine().find("no memory for the sweep"), std::string::npos);
    EXPECT_EQ(run->getImpForWrite()->cell(kTevbRunOwnFacetCell).get(), nullptr);
    // The runs' own kind builds it.
    moduleRunKind();
    EXPECT_EQ(run->getRunBody(body), Zkad::eOk);
    EXPECT_NEAR(volumeOf(body), 80.0, kVolumeTol);
}

// Any kernel call of a solid's build that fails leaves the caller's solid empty (never freed)
// or the build succeeds; a failure is never reported as success with a part of the body.
TEST_F(RunBodyTest, AKernelFailureAnywhereInTheBuildLeavesTheSolidEmpty) {
    moduleRunKind();
    ZkDbObjectPointer<TevbDbSegment> run(addRun(circleProfile(1)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    long long calls = 0;
    {
        auto solid = std::make_unique<TevbAcisBody>();
        const long long before = sk_call_count();
        ASSERT_EQ(run->getSolid(solid.get()), Zkad::eOk);
        calls = sk_call_count() - before;
    }
    ASSERT_GT(calls, 0);
    int failures = 0;
    for (long long n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        auto solid = std::make_unique<TevbAcisBody>();
        sk_fail_call(static_cast<int>(n), SK_KERNEL_FAILURE);
        const Zkad::ErrorStatus es = run->getSolid(solid.get());
        sk_fail_next_call(0);
        if (es == Zkad::eOk) {
            EXPECT_NEAR(solid->getVolume(), 10.0 * M_PI, 0.05 * 10.0 * M_PI);
            continue;
        }
        ++failures;
        EXPECT_TRUE(solid->isNull());
    }
    EXPECT_GT(failures, 0);
}

// Solids of kinds 0 and 1 have the dependents of their owner cut out, the end parts alone
// not; nothing is cut while the bodies of dependents are being built.
TEST_F(RunBodyTest, SolidsCutTheirDependentsOutUnlessVisitingThem) {
    const ZkDbObjectId id = addRun(rectangleProfile(4, 2));
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ASSERT_TRUE(run);
    struct Case {
        const char* name;
        Zkad::ErrorStatus (TevbDbSegment::*get)(TevbAcisBody*);
        bool visiting;
        int cuts;
    } cases[] = {
        {"kind 0", &TevbDbSegment::getSolid, false, 1},
        {"kind 1", &TevbDbSegment::getRunSolid, false, 1},
        {"kind 2", &TevbDbSegment::getEndFittingSolid, false, 0},
        {"kind 0 while visiting", &TevbDbSegment::getSolid, true, 0},
    };
    TevbImpSegment* imp = run->getImpForWrite();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.cuts = gCalls.secondCuts = 0;
        gCalls.cutOwner = nullptr;
        run->getImpForWrite()->invalidateCache();
        tevbServiceState()->visitingDependents = c.visiting;
        auto solid = std::make_unique<TevbAcisBody>();
        EXPECT_EQ((run.object()->*c.get)(solid.get()), Zkad::eOk);
        tevbServiceState()->visitingDependents = false;
        EXPECT_EQ(gCalls.cuts, c.cuts);
        EXPECT_EQ(gCalls.secondCuts, c.cuts);
        if (c.cuts) {
            EXPECT_EQ(gCalls.cutOwner, run.object());
        }
    }
    // The run's own solid built while visiting is not kept: it lacks its own dependents' cuts.
    imp->invalidateCache();
    tevbServiceState()->visitingDependents = true;
    auto solid = std::make_unique<TevbAcisBody>();
    Facetmodeler::Body body;
    EXPECT_EQ(run->getRunSolid(solid.get()), Zkad::eOk);
    EXPECT_EQ(run->getRunBody(body), Zkad::eOk);
    tevbServiceState()->visitingDependents = false;
    EXPECT_EQ(imp->cell(kTevbRunOwnSolidCell).get(), nullptr);
    EXPECT_EQ(imp->cell(kTevbRunOwnFacetCell).get(), nullptr);
    EXPECT_EQ(run->getRunSolid(solid.get()), Zkad::eOk);
    EXPECT_EQ(gCalls.cuts, 1);
    EXPECT_NE(imp->cell(kTevbRunOwnSolidCell).get(), nullptr);
}

// Asked with haloed lines, the solid's lines for the view come with it, and no dependents are
// cut (the lines are the run's own, worked against its neighbours later). The solid then holds
// the run's cap, a face on the view plane, not the run's volume.
TEST_F(RunBodyTest, ASolidAskedWithHaloedLinesComputesThemAndCutsNothing) {
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    TevbImpSegment* imp = run->getImpForWrite();
    TevbHaloedLines lines;
    auto solid = std::make_unique<TevbAcisBody>();
    ASSERT_EQ(imp->buildSolid(solid.get(), kTevbRunBodyWhole, 0.0, ZkGeVector3d::kZAxis, &lines),
              Zkad::eOk);
    EXPECT_FALSE(solid->isNull());
    EXPECT_NEAR(solid->getVolume(), 0.0, kVolumeTol);
    // Seen from above, the box shows its four outline edges.
    EXPECT_GE(lines.lineCount() + lines.otherLineCount(), 4);
    EXPECT_EQ(gCalls.cuts, 0);
    EXPECT_EQ(gCalls.secondCuts, 0);
    EXPECT_EQ(imp->buildSolid(solid.get(), 3, 0.0, ZkGeVector3d::kZAxis, nullptr),
              Zkad::eInvalidInput);
    EXPECT_EQ(imp->buildSolid(solid.get(), -1, 0.0, ZkGeVector3d::kZAxis, nullptr),
              Zkad::eInvalidInput);
}

// Facet bodies of kinds 0 and 1 have the owner's dependents of either query cut out.
TEST_F(RunBodyTest, FacetBodiesCutTheDependentsOfEitherQuery) {
    SolidBoxKindScope solidBoxes;
    // A 4 x 2 rectangle centred on the path.
    const ZkDbObjectId id = addRun(rectangleProfile(4, 2));
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ASSERT_TRUE(run);
    Facetmodeler::Body plain;
    ASSERT_EQ(run->getBody(plain), Zkad::eOk);
    ZkGePoint3d lo, hi;
    ASSERT_TRUE(plain.extents(lo, hi));
    // Two slices of the run, one x unit each, depend on it.
    const ZkDbObjectId a =
        drawing.appendToModelSpace(boxSolid({1, lo.y - 1, lo.z - 1}, {2, hi.y + 1, hi.z + 1}));
    const ZkDbObjectId b =
        drawing.appendToModelSpace(boxSolid({5, lo.y - 1, lo.z - 1}, {6, hi.y + 1, hi.z + 1}));
    auto* service = tevbDrawingPart<TevDependencyService>(drawing.get());
    ASSERT_TRUE(service);
    ASSERT_EQ(service->addDependent(id, a), Zkad::eOk);
    ASSERT_EQ(service->addSecondDependent(id, b), Zkad::eOk);
    run->getImpForWrite()->invalidateCache();
    Facetmodeler::Body whole, own, ends;
    EXPECT_EQ(run->getBody(whole), Zkad::eOk);
    EXPECT_EQ(run->getRunBody(own), Zkad::eOk);
    EXPECT_EQ(run->getEndFittingBody(ends), Zkad::eOk);
    EXPECT_NEAR(volumeOf(whole), 80.0 - 16.0, kVolumeTol);
    EXPECT_NEAR(volumeOf(own), 80.0 - 16.0, kVolumeTol);
    EXPECT_TRUE(ends.isEmpty());
}

// A run that depends on an object through either query is cut out of that object's facet body,
// whole.
TEST_F(RunBodyTest, ADependentRunIsCutOutOfTheObjectsFacetBody) {
    const ZkDbObjectId run = addRun(rectangleProfile(4, 2));
    const ZkDbObjectId first = drawing.appendToModelSpace(boxSolid({0, 20, 0}, {1, 21, 1}));
    const ZkDbObjectId second = drawing.appendToModelSpace(boxSolid({0, 30, 0}, {1, 31, 1}));
    auto* service = tevbDrawingPart<TevDependencyService>(drawing.get());
    ASSERT_TRUE(service);
    ASSERT_EQ(service->addDependent(first, run), Zkad::eOk);
    ASSERT_EQ(service->addSecondDependent(second, run), Zkad::eOk);
    // A box over the second half of the run (4 x 2 x 10, volume 80).
    const double boxVolume = 10.0 * 6.0 * 6.0;
    struct Case {
        const char* name;
        ZkDbObjectId owner;
        Zkad::ErrorStatus (*subtract)(Facetmodeler::Body&, const ZkDbObject*, bool);
        double expected;
    } cases[] = {
        {"first query", first, &tevbSubtractDependentBodies, boxVolume - 40.0},
        {"second query", second, &tevbSubtractSecondDependentBodies, boxVolume - 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObject* owner = nullptr;
        ASSERT_EQ(zkdbOpenObject(owner, c.owner, ZkDb::kForRead), Zkad::eOk);
        Facetmodeler::Body body = Facetmodeler::Body::box({5, -3, -3}, {10, 6, 6});
        EXPECT_EQ(c.subtract(body, owner, true), Zkad::eOk);
        owner->close();
        EXPECT_NEAR(volumeOf(body), c.expected, kVolumeTol);
    }
}

// A run draws its solid into the context as a host solid, or as the solid's silhouettes when
// the context draws proxy graphics, exactly as the solid itself draws; plan views draw its
// haloed lines.
TEST_F(RunBodyTest, ARunDrawsItsSolidAsAHostSolidOrAsSilhouettes) {
    ZkDbObjectPointer<TevbDbSegment> run(addRun(circleProfile(1)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    const ZkGeVector3d view(0, -1, 0);
    // Streamed as proxy graphics a solid is a host solid; any other draw shows its silhouettes.
    auto record = [&](bool proxy, auto draw) {
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, drawing.get(), view,
                               proxy ? TevDrawContextClass::kStream
                                     : TevDrawContextClass::kWorldDraw);
        context.setViewKind(kTevViewKindModel);
        context.setProxyGraphics(proxy);
        context.pushColor(4);
        draw(context);
        return recorder.primitives().size();
    };
    for (bool proxy : {false, true}) {
        SCOPED_TRACE(proxy ? "proxy graphics: host solid" : "on screen: silhouettes");
        const size_t drawn =
            record(proxy, [&](TevDrawContext& c) { EXPECT_EQ(run->drawRunSolid(&c), Zkad::eOk); });
        const size_t expected = record(proxy, [&](TevDrawContext& c) {
            auto solid = std::make_unique<TevbAcisBody>();
            ASSERT_EQ(run->getRunSolid(solid.get()), Zkad::eOk);
            tevbDrawAcisBody(&c, solid.release());
        });
        EXPECT_GT(drawn, 0u);
        EXPECT_EQ(drawn, expected);
    }
    // Silhouettes add the cylinder's two side lines to what the host solid draws.
    const size_t host = record(true, [&](TevDrawContext& c) { run->drawRunSolid(&c); });
    const size_t silhouettes = record(false, [&](TevDrawContext& c) { run->drawRunSolid(&c); });
    EXPECT_NE(host, silhouettes);

    // Zero insulation or lining draws nothing and succeeds; no end parts, nothing drawn.
    EXPECT_EQ(record(false,
                     [&](TevDrawContext& c) {
                         EXPECT_EQ(run->drawInsulationSolid(&c), Zkad::eOk);
                         EXPECT_EQ(run->drawLiningSolid(&c), Zkad::eOk);
                         EXPECT_EQ(run->drawEndFittingSolid(&c), Zkad::eOk);
                     }),
              0u);
    // A plan view draws the solid's plan haloed lines instead, as polylines.
    ZkGiRecorder recorder;
    TevDrawContext plan(&recorder, drawing.get());
    plan.setViewKind(kTevViewKindPlan);
    EXPECT_EQ(run->drawRunSolid(&plan), Zkad::eOk);
    EXPECT_FALSE(recorder.primitives().empty());
    for (const auto& p : recorder.primitives())
        EXPECT_EQ(p.kind, ZkGiPrimitiveKind::kPolyline);
    EXPECT_EQ(run->drawRunSolid(nullptr), Zkad::eInvalidInput);
}

// Facet bodies draw their edges (a box's twelve); the end parts alone are refused in a plan
// view, and without fitting definitions they draw nothing.
TEST_F(RunBodyTest, ARunDrawsItsFacetBodies) {
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    struct Case {
        const char* name;
        int viewKind;
        Zkad::ErrorStatus (TevbDbSegment::*draw)(TevDrawContext*);
        Zkad::ErrorStatus expected;
        size_t primitives;
    } cases[] = {
        {"whole body, model", kTevViewKindModel, &TevbDbSegment::drawBody, Zkad::eOk, 12},
        {"own body, plan", kTevViewKindPlan, &TevbDbSegment::drawRunBody, Zkad::eOk, 12},
        {"end parts, model", kTevViewKindModel, &TevbDbSegment::drawEndFittingBody, Zkad::eOk, 0},
        {"end parts, plan", kTevViewKindPlan, &TevbDbSegment::drawEndFittingBody,
         Zkad::eInvalidInput, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, drawing.get(), ZkGeVector3d(-1, -1, 1));
        context.setViewKind(c.viewKind);
        EXPECT_EQ((run.object()->*c.draw)(&context), c.expected);
        EXPECT_EQ(recorder.primitives().size(), c.primitives);
        EXPECT_EQ((run.object()->*c.draw)(nullptr), Zkad::eInvalidInput);
    }
}

// The member's body interface answers a run's facet bodies by type, on a run open for read.
TEST_F(RunBodyTest, TheMembersBodyInterfaceGivesTheRunsBodies) {
    const ZkDbObjectId id = addRun(rectangleProfile(4, 2));
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_EQ(run->setInsulationThickness(1.0), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForRead);
    ASSERT_TRUE(member);
    struct Case {
        int32_t type;
        Zkad::ErrorStatus expected;
        double volume;
    } cases[] = {
        {0, Zkad::eOk, 80.0},  {1, Zkad::eOk, 80.0},          {2, Zkad::eOk, 0.0},
        {3, Zkad::eOk, 240.0}, {4, Zkad::eInvalidInput, 0.0}, {-1, Zkad::eInvalidInput, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Facetmodeler::Body body;
        EXPECT_EQ(member->getFacetBody(body, c.type), c.expected);
        EXPECT_NEAR(volumeOf(body), c.volume, kVolumeTol);
    }
    // A member of no family has no body.
    TevbDbBuildingServiceMember plain;
    Facetmodeler::Body body;
    EXPECT_EQ(plain.getFacetBody(body, 0), Zkad::eInvalidInput);
}

// The fitting part at the start is placed by a point reflection of the run's frame, the one
// at the end by the run's own axes.
TEST(TevbRunEndPartFrame, TheStartReflectsTheRunsAxesTheEndKeepsThem) {
    ZkGeMatrix3d placement;
    placement.setCoordSystem({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    const ZkGePoint3d origin(4, 5, 6);
    const ZkGePoint3d p(1, 2, 3);
    const ZkGeVector3d mapped =
        ZkGeVector3d(0, 1, 0) * 1 + ZkGeVector3d(-1, 0, 0) * 2 + ZkGeVector3d(0, 0, 1) * 3;
    EXPECT_TRUE((tevbRunEndPartFrame(origin, placement, true) * p).isEqualTo(origin + mapped));
    EXPECT_TRUE((tevbRunEndPartFrame(origin, placement, false) * p).isEqualTo(origin - mapped));
}

// Given the path's direction at the end, the part's X axis is that direction and its Z axis the
// run's up made square to it (the Y axis between them); the start reflects all three. A direction
// along the run's X axis keeps the run's frame.
TEST(TevbRunEndPartFrame, ThePathsDirectionBecomesThePartsAxisAndTheUpIsKeptSquareToIt) {
    ZkGeMatrix3d placement;
    placement.setCoordSystem({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const ZkGePoint3d origin(4, 5, 6);
    struct Row {
        ZkGeVector3d along, x, y, z;
    };
    const double h = std::sqrt(0.5);
    for (const Row& r : {Row{{0, 2, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
                         Row{{1, 0, 1}, {h, 0, h}, {0, 1, 0}, {-h, 0, h}},
                         Row{{3, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}) {
        SCOPED_TRACE("along " + std::to_string(r.along.x) + ", " + std::to_string(r.along.y) +
                     ", " + std::to_string(r.along.z));
        for (const bool atEnd : {false, true}) {
            const ZkGeMatrix3d frame = tevbRunEndPartFrame(origin, placement, atEnd, r.along);
            const double s = atEnd ? 1.0 : -1.0;
            EXPECT_TRUE((frame * ZkGePoint3d(0, 0, 0)).isEqualTo(origin));
            EXPECT_TRUE((frame * ZkGePoint3d(1, 0, 0)).isEqualTo(origin + r.x * s));
            EXPECT_TRUE((frame * ZkGePoint3d(0, 1, 0)).isEqualTo(origin + r.y * s));
            EXPECT_TRUE((frame * ZkGePoint3d(0, 0, 1)).isEqualTo(origin + r.z * s));
        }
    }
}

} // namespace

// Asked with haloed lines, each piece (the run's own solid and the part at its end) gives its
// outline as a cap on the view plane; the solid holds the caps, and the lines on them carry the
// depths the pieces had: seen from above, the run's top at 1 and the flange's at 1.5.
TEST_F(RunBodyTest, HaloedLinesComeFromTheCapsOfThePiecesAtTheirDepths) {
    FlangeDefinitions flanges;
    const ZkDbObjectId definition = TevbDictFittingDef(drawing.get()).getDefaultId();
    ZkDbObjectPointer<TevbDbSegment> run(addRunWithEndPart(definition), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    TevbImpSegment* imp = run->getImpForWrite();
    ASSERT_EQ(imp->getEndFittingDefId(), definition);

    TevbHaloedLines lines;
    auto solid = std::make_unique<TevbAcisBody>();
    ASSERT_EQ(imp->buildSolid(solid.get(), kTevbRunBodyWhole, 0.0, ZkGeVector3d::kZAxis, &lines),
              Zkad::eOk);
    // The caps are faces on the view plane: no volume, nothing above or below it.
    EXPECT_NEAR(solid->getVolume(), 0.0, kVolumeTol);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(solid->getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMinPoint().z, 0.0, 1e-6);
    EXPECT_NEAR(box.getMaxPoint().z, 0.0, 1e-6);
    EXPECT_NEAR(box.getMaxPoint().x, 10.0, 1e-6);
    EXPECT_NEAR(box.getMaxPoint().y, 3.0, 1e-6);

    // The outline runs round the run (x 0 to 8, y -2 to 2) and the flange (x 8 to 10, y -3 to
    // 3); every point of it has the depth of the piece it bounds.
    ASSERT_GT(lines.otherLineCount(), 0);
    bool flangeCorner = false, runCorner = false;
    for (int i = 0; i < lines.otherLineCount(); ++i) {
        const TevbHaloedLine* line = lines.otherLineAt(i);
        ASSERT_EQ(line->depthCount(), line->pointCount());
        for (int k = 0; k < line->pointCount(); ++k) {
            const ZkGePoint3d p = line->getPointAt(k);
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            EXPECT_NEAR(p.z, 0.0, 1e-6);
            const bool onFlange = p.x > 8.0 + 1e-6 || std::fabs(p.y) > 2.0 + 1e-6;
            EXPECT_NEAR(line->getDepthAt(k), onFlange ? 1.5 : 1.0, 1e-6);
            flangeCorner |= p.isEqualTo(ZkGePoint3d(10, 3, 0));
            runCorner |= p.isEqualTo(ZkGePoint3d(0, 2, 0));
        }
    }
    EXPECT_TRUE(flangeCorner);
    EXPECT_TRUE(runCorner);
    // The first list's lines lie on the caps too, with the same depths.
    ASSERT_GT(lines.lineCount(), 0);
    for (int i = 0; i < lines.lineCount(); ++i)
        for (double depth : lines.lineAt(i)->depths())
            EXPECT_TRUE(std::fabs(depth - 1.0) < 1e-6 || std::fabs(depth - 1.5) < 1e-6) << depth;

    // The plain solid keeps the pieces themselves.
    ASSERT_EQ(imp->buildSolid(solid.get(), kTevbRunBodyWhole, 0.0, ZkGeVector3d(), nullptr),
              Zkad::eOk);
    EXPECT_NEAR(solid->getVolume(), 8.0 * 4.0 * 2.0 + 2.0 * 6.0 * 3.0, kVolumeTol);
}

// Seen through a block reference, the outline a run with an end part offers its neighbours (the
// outline of its whole solid, end part and all) lies where its lines lie: carried by the
// reference's transform, moved far from the origin or turned, never left where the block holds
// the run (neighbours seen through the reference would then halo against an outline elsewhere).
TEST_F(RunBodyTest, TheOutlineOfARunWithAnEndPartStandsWhereTheReferenceShowsItsLines) {
    FlangeDefinitions flanges;
    const ZkDbObjectId definition = TevbDictFittingDef(drawing.get()).getDefaultId();
    ZkDbObjectPointer<TevbDbSegment> run(addRunWithEndPart(definition), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    TevbImpSegment* imp = run->getImpForWrite();

    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    const ZkGeMatrix3d toPlane = ZkGeMatrix3d::worldToPlane(view);
    // The extents in the view plane of a list of lines.
    const auto planeBox = [&](const TevbHaloedLines& set, bool outline, ZkGePoint3d& lo,
                              ZkGePoint3d& hi) {
        lo = ZkGePoint3d(1e300, 1e300, 0);
        hi = ZkGePoint3d(-1e300, -1e300, 0);
        const int count = outline ? set.otherLineCount() : set.lineCount();
        for (int i = 0; i < count; ++i) {
            const TevbHaloedLine* line = outline ? set.otherLineAt(i) : set.lineAt(i);
            for (int k = 0; k < line->pointCount(); ++k) {
                const ZkGePoint3d p = toPlane * line->getPointAt(k);
                lo = ZkGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), 0);
                hi = ZkGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), 0);
            }
        }
    };
    const struct {
        const char* name;
        ZkGeMatrix3d m;
    } references[] = {
        {"moved far", ZkGeMatrix3d::translation(ZkGeVector3d(500, 0, 0))},
        {"moved and turned", ZkGeMatrix3d::translation(ZkGeVector3d(300, 200, 10)) *
                                 ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis)},
    };
    for (const auto& reference : references) {
        SCOPED_TRACE(reference.name);
        bool fromCache = false;
        std::unique_ptr<TevbHaloedLines> lines(
            imp->getHaloedLines(view, fromCache, kTevbRunBodyWhole, reference.m, true, 0.0));
        ASSERT_TRUE(lines);
        ASSERT_FALSE(fromCache) << "a view other than the plan is not cached";
        ASSERT_GT(lines->lineCount(), 0);
        ASSERT_GT(lines->otherLineCount(), 0);
        // The run and its flange reach 10 along the run: the lines span that much, where the
        // reference puts them.
        ZkGePoint3d lo, hi, outlineLo, outlineHi;
        planeBox(*lines, false, lo, hi);
        ASSERT_GT(lo.distanceTo(hi), 10.0);
        ZkGePoint3d placedStart = reference.m * ZkGePoint3d::kOrigin;
        placedStart.transformBy(toPlane);
        EXPECT_LT(lo.x, placedStart.x + 1e-6);
        EXPECT_GT(hi.x, placedStart.x - 1e-6);
        planeBox(*lines, true, outlineLo, outlineHi);
        EXPECT_LT(outlineLo.distanceTo(lo), 1e-6);
        EXPECT_LT(outlineHi.distanceTo(hi), 1e-6);
    }
}

// A face from a polygon lies in the plane of the given normal; too few points or no normal
// give no face.
TEST(TevbAcisBodyPlanarFace, APolygonBecomesAFaceInTheNormalsPlane) {
    TevbAcisBody face;
    const std::vector<ZkGePoint3d> square = {ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 0, 0),
                                             ZkGePoint3d(2, 0, 0), ZkGePoint3d(2, 3, 0.5),
                                             ZkGePoint3d(0, 3, 0), ZkGePoint3d(0, 0, 0)};
    ASSERT_EQ(face.createPlanarFace(square, ZkGeVector3d(0, 0, 2)), Zkad::eOk);
    EXPECT_FALSE(face.isSolid());
    ZkGeBoundBlock3d box;
    ASSERT_EQ(face.getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMaxPoint().z, 0.0, 1e-6);
    EXPECT_NEAR(box.getMaxPoint().x, 2.0, 1e-6);
    EXPECT_NEAR(box.getMaxPoint().y, 3.0, 1e-6);
    EXPECT_EQ(
        face.createPlanarFace({ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0), ZkGePoint3d(1, 0, 0)},
                              ZkGeVector3d::kZAxis),
        Zkad::eInvalidInput);
    EXPECT_EQ(face.createPlanarFace(square, ZkGeVector3d()), Zkad::eInvalidInput);
    // A failed call leaves the face built before.
    EXPECT_FALSE(face.isNull());
}

namespace {

// The listing names the run's end definitions by their display names and descriptions, the
// way styles are listed, not by their handles.
TEST_F(RunBodyTest, TheListingNamesTheEndDefinitions) {
    FlangeDefinitions flanges;
    const ZkDbObjectId definition = TevbDictFittingDef(drawing.get()).getDefaultId();
    ASSERT_FALSE(definition.isNull());
    {
        ZkDbObjectPointer<TevbDbDictRecord> record(definition, ZkDb::kForWrite);
        ASSERT_TRUE(record);
        ASSERT_EQ(record->setDisplayName("Flange"), Zkad::eOk);
        ASSERT_EQ(record->setDescription("bolted"), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    TevbImpSegment* imp = run->getImpForWrite();
    ASSERT_EQ(imp->setEndFittingDefId(definition), Zkad::eOk);
    ASSERT_EQ(imp->setThirdFittingDefId(definition), Zkad::eOk);
    auto* end = new TevbConnectionComponentMember;
    ASSERT_EQ(end->setConnectorIndex(2), Zkad::eOk);
    end->setConnectionType(2);
    ASSERT_EQ(run->addConnectionComponent(end), Zkad::eOk);

    TevListWriter out;
    imp->list(out);
    const std::vector<std::string>& lines = out.lines();
    const std::string endLine = tevbRunText(kTevbRunLabelEndFitting) + ": Flange (bolted)";
    const std::string thirdLine = tevbRunText(kTevbRunLabelThirdFitting) + ": Flange (bolted)";
    auto at = std::find(lines.begin(), lines.end(), endLine);
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), tevbRunText(kTevbRunLabelLength) + ": " + std::to_string(2.0));
    EXPECT_NE(std::find(lines.begin(), lines.end(), thirdLine), lines.end());
    for (const std::string& line : lines)
        EXPECT_NE(line, tevbRunText(kTevbRunLabelEndFitting) + ": " + definition.asString());
}

} // namespace

namespace {

// The run opens its main end definitions for read: an end without one, or with one that is
// erased, gives none quietly; an id that names no fitting definition gives none and is
// reported, and the net length then takes nothing off that end.
TEST_F(RunBodyTest, EndDefinitionsOpenOrReportWhyNot) {
    FlangeDefinitions flanges;
    const ZkDbObjectId definition = TevbDictFittingDef(drawing.get()).getDefaultId();
    ASSERT_FALSE(definition.isNull());
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    TevbImpSegment* imp = run->getImpForWrite();
    ASSERT_EQ(imp->setEndFittingDefId(definition), Zkad::eOk);

    tevClearReportedError();
    EXPECT_EQ(imp->openStartFittingDef(), nullptr);
    ZkDbObject* def = imp->openEndFittingDef();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->objectId(), definition);
    def->close();
    EXPECT_EQ(tevLastReportedError(), Zkad::eOk);

    // The start given an id of another class, through the run's DXF form (the setter refuses
    // it).
    {
        ZkDbDxfFiler out(ZkDb::kCopyFiler, drawing.get());
        ASSERT_EQ(imp->dxfOutFields(&out), Zkad::eOk);
        ZkDbDxfFiler in(ZkDb::kCopyFiler, drawing.get());
        bool given = false;
        for (ZkDbDxfItem item : out.items()) {
            if (item.groupCode == 343) {
                item.id = drawing.get()->namedObjectsDictionaryId();
                given = true;
            }
            in.writeItem(item);
        }
        ASSERT_TRUE(given);
        in.rewind();
        ASSERT_EQ(imp->dxfInFields(&in), Zkad::eOk);
    }
    EXPECT_EQ(imp->openStartFittingDef(), nullptr);
    EXPECT_EQ(tevLastReportedError(), Zkad::eWrongObjectType);
    tevClearReportedError();
    EXPECT_NEAR(imp->getNetLength(), 10.0, 1e-9);
    EXPECT_EQ(tevLastReportedError(), Zkad::eWrongObjectType);

    // An erased definition is quietly none.
    tevClearReportedError();
    {
        ZkDbObjectPointer<ZkDbObject> gone(definition, ZkDb::kForWrite);
        ASSERT_TRUE(gone);
        ASSERT_EQ(gone->erase(), Zkad::eOk);
    }
    EXPECT_EQ(imp->openEndFittingDef(), nullptr);
    EXPECT_EQ(tevLastReportedError(), Zkad::eOk);
}

} // namespace

namespace {

// The facet body opens the run's main end definitions as the run does: an id that names no
// fitting definition is reported (and leaves its end out of the body), while an end without a
// definition is quietly none.
TEST_F(RunBodyTest, TheFacetBodyReportsAnEndDefinitionThatDoesNotOpen) {
    FlangeDefinitions flanges;
    ZkDbObjectPointer<TevbDbSegment> run(addRun(rectangleProfile(4, 2)), ZkDb::kForWrite);
    ASSERT_TRUE(run);
    TevbImpSegment* imp = run->getImpForWrite();
    Facetmodeler::Body body;
    tevClearReportedError();
    ASSERT_EQ(imp->getBody(body), Zkad::eOk);
    EXPECT_EQ(tevLastReportedError(), Zkad::eOk);

    // The start given an id of another class, through the run's DXF form (the setter refuses
    // it).
    {
        ZkDbDxfFiler out(ZkDb::kCopyFiler, drawing.get());
        ASSERT_EQ(imp->dxfOutFields(&out), Zkad::eOk);
        ZkDbDxfFiler in(ZkDb::kCopyFiler, drawing.get());
        for (ZkDbDxfItem item : out.items()) {
            if (item.groupCode == 343) item.id = drawing.get()->namedObjectsDictionaryId();
            in.writeItem(item);
        }
        in.rewind();
        ASSERT_EQ(imp->dxfInFields(&in), Zkad::eOk);
    }
    for (auto build : {&TevbImpSegment::getBody, &TevbImpSegment::getRunBody,
                       &TevbImpSegment::getEndFittingBody}) {
        tevClearReportedError();
        EXPECT_EQ((imp->*build)(body), Zkad::eOk);
        EXPECT_EQ(tevLastReportedError(), Zkad::eWrongObjectType);
    }
    tevClearReportedError();
}

} // namespace

} // namespace run_runbody_test
