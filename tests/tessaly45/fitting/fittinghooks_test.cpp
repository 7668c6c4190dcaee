#include "tessaly45/fitting/fittinghooks.h"

#include "support/drawing.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/family/endgap.h"
#include "solidkernel/outcome.h"
#include "tessaly45/run/runbody.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/runsupport.h"
#include "zk/db/database.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "zk/ge/boundblock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A run's end takes off what the fitting definition there takes up: the X extent of its bound
// block, counted whole for connection types 2 to 6 (the module installed the answer).
TEST(FittingHooks, RunEndTakesOffWhatTheDefinitionTakesUp) {
    ASSERT_NE(tevbFindMemberKind(TevbDbFittingDef::desc()), nullptr);
    TestDrawing d;
    const ZkDbObjectId tee = TevbDictFittingDef(d.get()).getDefaultId();
    ASSERT_FALSE(tee.isNull());
    double extent = 0.0;
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(tee, ZkDb::kForRead);
        ZkGeBoundBlock3d block;
        ASSERT_EQ(def->getBoundBlock(block), Zkad::eOk);
        extent = block.getMaxPoint().x - block.getMinPoint().x;
    }
    ASSERT_GT(extent, 0.0);
    auto* duct = new TevbDbDuct;
    duct->syncConnectionComponents(ZkDbObjectId(), 0);
    const ZkDbObjectId id = d.appendToModelSpace(duct);
    ZkDbObjectPointer<TevbDbDuct> run(id, ZkDb::kForWrite);
    ASSERT_EQ(run->setStartFittingDefId(tee), Zkad::eOk);
    TevbConnectionComponentMember* start = run->getImpForWrite()->findConnectionComponent(1);
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->setConnectionType(3), Zkad::eOk);
    EXPECT_DOUBLE_EQ(run->getStartFittingLength(false), extent);
    EXPECT_DOUBLE_EQ(run->getNetLength(), run->getLength() - extent);
    // A definition the id does not name takes up nothing.
    const ZkDbObjectId other = d.appendToModelSpace(new TevbDbFitting);
    EXPECT_EQ(run->setEndFittingDefId(other), Zkad::eWrongObjectType);
}

// The end-gap questions: only fittings are fittings; a fitting without takeoff definition
// leaves a run's path as it is.
TEST(FittingHooks, EndGapQuestionsAreAnsweredByFittings) {
    ASSERT_NE(tevbFindMemberKind(TevbDbFitting::desc()), nullptr);
    TestDrawing d;
    const ZkDbObjectId fitting = d.appendToModelSpace(new TevbDbFitting);
    const ZkDbObjectId duct = d.appendToModelSpace(new TevbDbDuct);
    EXPECT_TRUE(tevbIsFitting(fitting));
    EXPECT_FALSE(tevbIsFitting(duct));
    bool usesTakeoff = true;
    double gap = 1.0;
    EXPECT_EQ(tevbFittingTakeoffGap(fitting, ZkGePoint3d::kOrigin, usesTakeoff, gap), Zkad::eOk);
    EXPECT_FALSE(usesTakeoff);
    EXPECT_EQ(gap, 0.0);
    EXPECT_EQ(tevbFittingTakeoffGap(duct, ZkGePoint3d::kOrigin, usesTakeoff, gap),
              Zkad::eWrongObjectType);
    // The tee's connections have the default profile only through a style: none here.
    const ZkDbObjectId tee = TevbDictFittingDef(d.get()).getDefaultId();
    ZkDbObjectId profile;
    EXPECT_NE(tevbFittingDefConnectionProfile(tee, 9, profile), Zkad::eOk);
}

// A duct with the styled default tee at both ends (connection type 3: the whole X extent is
// taken off each end), the fitting family's answers installed.
class FittingEndParts : public ::testing::Test {
protected:
    void SetUp() override {
        tevbRegisterFittingKinds();
        const ZkDbObjectId style = d_.addToNamedObjects("Style", new TevbDbFittingStyle);
        tee_ = TevbDictFittingDef(d_.get()).getDefaultId();
        ASSERT_FALSE(tee_.isNull());
        {
            ZkDbObjectPointer<TevbDbFittingDef> def(tee_, ZkDb::kForWrite);
            ASSERT_EQ(def->setFittingStyleId(style), Zkad::eOk);
        }
        auto* duct = new TevbDbDuct;
        duct->syncConnectionComponents(ZkDbObjectId(), 0);
        id_ = d_.appendToModelSpace(duct);
        run_ = std::make_unique<ZkDbObjectPointer<TevbDbDuct>>(id_, ZkDb::kForWrite);
        ASSERT_EQ(run()->setLineLength(100.0), Zkad::eOk);
        auto profile = std::make_unique<TevProfile>();
        ASSERT_EQ(profile->makeCircle(2.0), Zkad::eOk);
        ASSERT_EQ(run()->setStartProfile(std::move(profile)), Zkad::eOk);
        ASSERT_EQ(run()->setStartFittingDefId(tee_), Zkad::eOk);
        ASSERT_EQ(run()->setEndFittingDefId(tee_), Zkad::eOk);
        for (int32_t end : {1, 2}) {
            TevbConnectionComponentMember* c = run()->getImpForWrite()->findConnectionComponent(end);
            ASSERT_NE(c, nullptr);
            ASSERT_EQ(c->setConnectionType(3), Zkad::eOk);
        }
        ASSERT_GT(run()->getNetLength(), 0.0);
    }
    // The module's answers stay installed for the tests after these.
    void TearDown() override { tevbRegisterFittingKinds(); }
    TevbDbDuct* run() { return run_->object(); }

    TestDrawing d_;
    ZkDbObjectId tee_;
    ZkDbObjectId id_;
    std::unique_ptr<ZkDbObjectPointer<TevbDbDuct>> run_;
};

// The end parts are the definition's bodies: the whole solid is the run's own solid together
// with the two parts, and the facet end parts are a body of their own.
TEST_F(FittingEndParts, RunEndsCarryTheDefinitionsParts) {
    Facetmodeler::Body ends;
    ASSERT_EQ(run()->getEndFittingBody(ends), Zkad::eOk);
    ASSERT_FALSE(ends.isEmpty());
    EXPECT_GT(ends.volume(), 0.0);

    TevbAcisBody whole, own, parts;
    ASSERT_EQ(run()->getSolid(&whole), Zkad::eOk);
    ASSERT_EQ(run()->getRunSolid(&own), Zkad::eOk);
    ASSERT_EQ(run()->getEndFittingSolid(&parts), Zkad::eOk);
    ASSERT_TRUE(parts.isSolid());
    EXPECT_GT(parts.getVolume(), 0.0);
    EXPECT_LT(own.getVolume(), whole.getVolume());
    TevbAcisBody joined;
    ASSERT_EQ(joined.copyFrom(&own), Zkad::eOk);
    ASSERT_EQ(joined.unite(&parts), Zkad::eOk);
    EXPECT_NEAR(joined.getVolume(), whole.getVolume(), 1e-6 * whole.getVolume());
}

// A definition that gives no part leaves the caller's body and solid empty: here the object
// is no definition at all.
TEST_F(FittingEndParts, NoPartLeavesTheCallersBodyEmpty) {
    Facetmodeler::Body part = Facetmodeler::Body::box({0, 0, 0}, {1, 1, 1});
    TevbAcisBody solid;
    ASSERT_EQ(solid.createBlock(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 1, 1)), Zkad::eOk);
    EXPECT_NE(tevbRunEndPartBody(run(), 0.5, part), Zkad::eOk);
    EXPECT_NE(tevbRunEndPartSolid(run(), -0.5, solid), Zkad::eOk);
    EXPECT_TRUE(part.isEmpty());
    EXPECT_TRUE(solid.isNull());
    // The definition itself gives each of its three forms.
    ZkDbObjectPointer<TevbDbFittingDef> def(tee_, ZkDb::kForRead);
    for (double offset : {0.0, 0.5, -0.5}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(tevbRunEndPartBody(def.object(), offset, part), Zkad::eOk);
        EXPECT_FALSE(part.isEmpty());
        EXPECT_EQ(tevbRunEndPartSolid(def.object(), offset, solid), Zkad::eOk);
        EXPECT_TRUE(solid.isSolid());
    }
    // Still open for read only: the part was built without keeping it writable.
    EXPECT_FALSE(def->isWriteEnabled());
}

// Unloading takes the answers away: the run's ends have no parts.
TEST_F(FittingEndParts, UnloadLeavesRunsWithoutEndParts) {
    tevbUnregisterFittingKinds();
    EXPECT_EQ(tevbFindMemberKind(TevbDbFittingDef::desc()), nullptr);
    Facetmodeler::Body part = Facetmodeler::Body::box({0, 0, 0}, {1, 1, 1});
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(tee_, ZkDb::kForRead);
        EXPECT_NE(tevbRunEndPartBody(def.object(), 0.0, part), Zkad::eOk);
    }
    EXPECT_TRUE(part.isEmpty());
}

// The path lengths of the sweeps a run asks for, passed on to the installed builder.
std::vector<double> gSweptLengths;
Zkad::ErrorStatus recordingSweep(void* target, int kind, ZkDbDatabase* db,
                                 const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                 double offset) {
    gSweptLengths.push_back(sweep.getLength());
    return tevbAddSweepBody(target, kind, db, sweep, transform, offset);
}
class RecordingRunKind : public TevbRunKind {
public:
    Zkad::ErrorStatus addSweepBody(void* target, int kind, ZkDbDatabase* db,
                                   const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                   double offset) const override {
        return recordingSweep(target, kind, db, sweep, transform, offset);
    }
};
const RecordingRunKind kRecordingRunKind;

// The insulation runs the whole path even with parts at both ends, and is no smaller than the
// plain solid; the plain solid's own sweep is shortened by both parts.
TEST_F(FittingEndParts, InsulationIsNotShortenedByEndParts) {
    EXPECT_NE(dynamic_cast<const TevbRunKind*>(tevbFindMemberKind(TevbDbSegment::desc())), nullptr);
    tevbRegisterMemberKind(TevbDbSegment::desc(), &kRecordingRunKind);
    ASSERT_EQ(run()->setInsulationThickness(0.1), Zkad::eOk);
    gSweptLengths.clear();
    TevbAcisBody plain, insulation;
    ASSERT_EQ(run()->getSolid(&plain), Zkad::eOk);
    ASSERT_EQ(run()->getInsulationSolid(&insulation), Zkad::eOk);
    ASSERT_EQ(gSweptLengths.size(), 2u);
    EXPECT_NEAR(gSweptLengths[0], run()->getNetLength(), 1e-9);
    EXPECT_NEAR(gSweptLengths[1], run()->getLength(), 1e-9);
    EXPECT_LT(gSweptLengths[0], gSweptLengths[1]);
    EXPECT_GT(insulation.getVolume(), plain.getVolume());
}

// A kernel failure at any call of a run's solid build (end parts included) or of a fitting
// definition's solid build leaves the caller's solid empty and frees whatever was built before
// it; the leak checker sees the rest.
TEST_F(FittingEndParts, KernelFailuresAnywhereLeaveNoLeak) {
    auto sweepFailures = [](const char* what, const std::function<Zkad::ErrorStatus(TevbAcisBody&)>& build,
                            const std::function<void()>& forget) {
        SCOPED_TRACE(what);
        long long calls = 0;
        {
            TevbAcisBody solid;
            forget();
            const long long before = sk_call_count();
            ASSERT_EQ(build(solid), Zkad::eOk);
            calls = sk_call_count() - before;
        }
        ASSERT_GT(calls, 0);
        int failures = 0;
        for (long long n = 1; n <= calls; ++n) {
            SCOPED_TRACE(n);
            TevbAcisBody solid;
            ASSERT_EQ(solid.createBlock(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 1, 1)), Zkad::eOk);
            forget();
            sk_fail_call(static_cast<int>(n), SK_KERNEL_FAILURE);
            const Zkad::ErrorStatus es = build(solid);
            sk_fail_call(0, 0);
            if (es != Zkad::eOk) {
                ++failures;
                EXPECT_TRUE(solid.isNull());
            }
        }
        EXPECT_GT(failures, 0);
    };
    sweepFailures(
        "run", [&](TevbAcisBody& s) { return run()->getSolid(&s); },
        [&] { run()->getImpForWrite()->invalidateCache(); });
    run_.reset();
    ZkDbObjectPointer<TevbDbFittingDef> def(tee_, ZkDb::kForWrite);
    sweepFailures(
        "definition", [&](TevbAcisBody& s) { return def->getSolid(&s); },
        [&] { def->getImpForWrite()->invalidateCache(); });
}

} // namespace

// A part's connector that names a fitting definition draws the definition's body: the answer
// is that body; an object of another class gets the open's status and an empty body.
TEST_F(FittingEndParts, DefinitionBodyIsTheDefinitionsOwnBody) {
    ASSERT_NE(tevbFindMemberKind(TevbDbFittingDef::desc()), nullptr);
    Facetmodeler::Body body, own;
    ASSERT_EQ(tevbFittingDefBody(tee_, body), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(tee_, ZkDb::kForWrite);
        ASSERT_EQ(def->getBody(own), Zkad::eOk);
    }
    ASSERT_FALSE(body.isEmpty());
    EXPECT_NEAR(body.volume(), own.volume(), 1e-9);
    run_.reset();
    Facetmodeler::Body other = Facetmodeler::Body::box(ZkGePoint3d::kOrigin, {1, 1, 1});
    EXPECT_EQ(tevbFittingDefBody(id_, other), Zkad::eWrongObjectType);
    EXPECT_TRUE(other.isEmpty());
}
