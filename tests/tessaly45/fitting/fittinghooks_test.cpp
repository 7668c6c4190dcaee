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
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/profiledef.h"
#include "zk/ge/line3d.h"
#include "zk/db/database.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "zk/ge/boundblock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fitting_fittinghooks_test {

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
    // The tee has no style: the net length loses the extent less the first of its segments,
    // which is the run's own.
    bool styled = true;
    double dimension = 0.0, first = 0.0;
    tevbFittingDefStyleDimension(tee, styled, dimension);
    ASSERT_FALSE(styled);
    ASSERT_EQ(tevbFittingDefFirstSegmentLength(tee, first), Zkad::eOk);
    EXPECT_GT(first, 0.0);
    EXPECT_DOUBLE_EQ(run->getNetLength(), run->getLength() - (extent - first));
    // A definition the id does not name takes up nothing.
    const ZkDbObjectId other = d.appendToModelSpace(new TevbDbFitting);
    EXPECT_EQ(run->setEndFittingDefId(other), Zkad::eWrongObjectType);
}

// A fitting definition of straight pieces along +X, one after another from the origin, and,
// for a dimension of 0 or more, a fitting style of that dimension 1 whose one record gives the
// definition's connections the profile `profile`.
ZkDbObjectId addStraightDefinition(TestDrawing& d, const std::string& name,
                                   const std::vector<double>& lengths, double dimension1,
                                   const ZkDbObjectId& profile = ZkDbObjectId()) {
    ZkDbObjectId styleId;
    if (dimension1 >= 0.0) {
        auto* style = new TevbDbFittingStyle;
        EXPECT_EQ(style->setDimension1(dimension1), Zkad::eOk);
        auto* record = new TevbPartStyleData;
        EXPECT_EQ(record->setStartProfileId(profile), Zkad::eOk);
        EXPECT_EQ(style->getImpForWrite()->addPartStyleData(record), Zkad::eOk);
        styleId = d.addToNamedObjects(name + " style", style);
    }
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId id;
    EXPECT_EQ(TevbDictFittingDef(d.get()).add(name, def, id), Zkad::eOk);
    double x = 0.0;
    for (double length : lengths) {
        auto square = std::make_unique<TevProfile>();
        EXPECT_EQ(square->makeRectangle(4.0, 4.0), Zkad::eOk);
        EXPECT_EQ(def->addSegmentWithProfile(
                      ZkGeLineSeg3d(ZkGePoint3d(x, 0, 0), ZkGePoint3d(x + length, 0, 0)),
                      ZkGeVector3d::kZAxis, std::move(square), 0.0),
                  Zkad::eOk);
        x += length;
    }
    if (!styleId.isNull()) {
        EXPECT_EQ(def->setFittingStyleId(styleId), Zkad::eOk);
    }
    def->close();
    return id;
}

// A duct 100 long with the definition at its start, joined there with the connection type.
ZkDbObjectId addRunWithStartDefinition(TestDrawing& d, const ZkDbObjectId& def, int32_t type) {
    auto* duct = new TevbDbDuct;
    duct->syncConnectionComponents(ZkDbObjectId(), 0);
    const ZkDbObjectId id = d.appendToModelSpace(duct);
    ZkDbObjectPointer<TevbDbDuct> run(id, ZkDb::kForWrite);
    EXPECT_EQ(run->setLineLength(100.0), Zkad::eOk);
    EXPECT_EQ(run->setStartFittingDefId(def), Zkad::eOk);
    TevbConnectionComponentMember* start = run->getImpForWrite()->findConnectionComponent(1);
    EXPECT_NE(start, nullptr);
    if (start) {
        EXPECT_EQ(start->setConnectionType(type), Zkad::eOk);
    }
    return id;
}

// The net length takes off, at an end with a definition, the definition's length there less
// its style's engagement (dimension 1); without a style answer that leaves something, the whole
// X extent, less the first of several segments for connection types 2 to 6 but 4. The
// engagement is the style's dimension 1, or else the fitting length less that first segment.
TEST(FittingHooks, NetLengthAndEngagementFollowTheStylesDimensionAndTheSegments) {
    TestDrawing d;
    // E is the definition's X extent, F its first segment's path length (10 of 10 + 6).
    enum Rule { kStyleOff, kWhole, kFirstOff, kDimension };
    struct Case {
        const char* name;
        std::vector<double> lengths;
        double dimension1; // negative: no style
        int32_t type;
        Rule net;        // 100 less: E - 3, E, E - F, 3
        Rule engagement; // 3, or the fitting length (E, or 0 for type 1) less F when several
    } cases[] = {
        {"style, type 3", {10, 6}, 3.0, 3, kStyleOff, kDimension},
        {"style of dimension 0, type 3", {10, 6}, 0.0, 3, kWhole, kFirstOff},
        {"style, other type", {10, 6}, 3.0, 1, kDimension, kDimension},
        {"no style, type 3", {10, 6}, -1.0, 3, kFirstOff, kFirstOff},
        {"no style, type 4", {10, 6}, -1.0, 4, kWhole, kFirstOff},
        {"no style, other type", {10, 6}, -1.0, 1, kWhole, kFirstOff},
        {"no style, one segment", {16}, -1.0, 3, kWhole, kWhole},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId def =
            addStraightDefinition(d, "DEF" + std::to_string(n++), c.lengths, c.dimension1);
        double extent = 0.0, first = 0.0;
        ASSERT_EQ(tevbFittingDefExtent(def, extent), Zkad::eOk);
        ASSERT_GT(extent, 0.0);
        ASSERT_EQ(tevbFittingDefFirstSegmentLength(def, first), Zkad::eOk);
        EXPECT_NEAR(first, c.lengths.size() > 1 ? 10.0 : 0.0, 1e-9);
        const double length = c.type == 1 ? 0.0 : extent;
        const double net[] = {extent - 3.0, extent, extent - first, 3.0};
        const double engagement[] = {3.0, length, length - first, 3.0};
        const ZkDbObjectId id = addRunWithStartDefinition(d, def, c.type);
        ZkDbObjectPointer<TevbDbDuct> run(id, ZkDb::kForRead);
        EXPECT_NEAR(run->getNetLength(), 100.0 - net[c.net], 1e-9);
        EXPECT_NEAR(run->getStartFittingEngagement(false), engagement[c.engagement], 1e-9);
        // The trimmed path still takes off the fitting length alone.
        EXPECT_NEAR(run->getStartFittingLength(false), length, 1e-9);
    }
}

// A run's connector profile at an end with a definition is the profile of the definition's
// connection 2; at an end without one, or when the definition names none, the run's style's.
TEST(FittingHooks, TheEndDefinitionGivesTheConnectorProfile) {
    TestDrawing d;
    ZkDbObjectId profile;
    ASSERT_EQ(tevbRunDefaultProfileDef(d.get(), true, profile), Zkad::eOk);
    const ZkDbObjectId def = addStraightDefinition(d, "CONNECTED", {16}, 0.0, profile);
    const ZkDbObjectId id = addRunWithStartDefinition(d, def, 3);
    {
        ZkDbObjectPointer<TevbDbDuct> run(id, ZkDb::kForRead);
        ZkDbObjectId got;
        ZkGeVector3d direction;
        EXPECT_EQ(run->getConnectorProfile(1, got, direction), Zkad::eOk);
        EXPECT_EQ(got, profile);
        // The end has no definition and the run no style: nothing answers.
        EXPECT_EQ(run->getConnectorProfile(2, got, direction), Zkad::eInvalidInput);
        EXPECT_TRUE(got.isNull());
    }
    // A definition whose style names no profile leaves the run's style to answer.
    const ZkDbObjectId style = TevbDictDuctStyle(d.get()).getDefaultId();
    ZkDbObjectId styleProfile;
    {
        ZkDbObjectPointer<TevbDbDictRecord> record(style, ZkDb::kForRead);
        ASSERT_TRUE(record);
        ASSERT_EQ(record->getProfileId(styleProfile), Zkad::eOk);
    }
    ASSERT_FALSE(styleProfile.isNull());
    const ZkDbObjectId bare = addStraightDefinition(d, "BARE", {16}, 0.0);
    const ZkDbObjectId other = addRunWithStartDefinition(d, bare, 3);
    ZkDbObjectPointer<TevbDbDuct> run(other, ZkDb::kForWrite);
    ASSERT_EQ(run->setStyleId(style), Zkad::eOk);
    ZkDbObjectId got;
    ZkGeVector3d direction;
    EXPECT_EQ(run->getConnectorProfile(1, got, direction), Zkad::eOk);
    EXPECT_EQ(got, styleProfile);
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
            TevbConnectionComponentMember* c =
                run()->getImpForWrite()->findConnectionComponent(end);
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
    auto sweepFailures = [](const char* what,
                            const std::function<Zkad::ErrorStatus(TevbAcisBody&)>& build,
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

// A definition's maker may ask for its end parts before adding it to a drawing: it gives them as
// one in a drawing, open, does (a 10 long, 2 x 2 straight piece of a style).
TEST(FittingHooks, ADefinitionInNoDrawingGivesItsEndParts) {
    tevbRegisterFittingKinds();
    for (const bool inDrawing : {true, false}) {
        SCOPED_TRACE(inDrawing ? "in a drawing" : "in no drawing");
        TestDrawing d;
        auto owned = std::make_unique<TevbDbFittingDef>();
        TevbDbFittingDef* def = owned.get();
        if (inDrawing) {
            ZkDbObjectId id;
            ASSERT_EQ(TevbDictFittingDef(d.get()).add("Piece", owned.release(), id), Zkad::eOk);
        }
        auto sweep = std::make_unique<TevbGeCurveSweep>();
        std::unique_ptr<ZkGeCurve3d> path =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        ASSERT_EQ(sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
        auto square = std::make_unique<TevProfile>();
        ASSERT_EQ(square->makeRectangle(2.0, 2.0), Zkad::eOk);
        ASSERT_EQ(sweep->setStartProfile(std::move(square)), Zkad::eOk);
        ASSERT_EQ(def->appendSegment(sweep.release()), Zkad::eOk);
        ASSERT_EQ(def->setFittingStyleId(d.addToNamedObjects("Style", new TevbDbFittingStyle)),
                  Zkad::eOk);
        const TevbMemberKind& kind = tevbMemberKindOf(*def);
        Facetmodeler::Body body, part;
        EXPECT_EQ(kind.definitionBody(*def, body), Zkad::eOk);
        EXPECT_NEAR(body.volume(), 40.0, 1e-6);
        EXPECT_EQ(kind.endPartBody(*def, 0.0, part), Zkad::eOk);
        EXPECT_NEAR(part.volume(), 40.0, 1e-6);
        TevbAcisBody solid;
        EXPECT_EQ(kind.endPartSolid(*def, 0.0, solid), Zkad::eOk);
        EXPECT_NEAR(solid.getVolume(), 40.0, 1e-6);
        if (inDrawing) def->close();
    }
}

// A part connector that names a fitting definition with two connections 2.5 apart lies 2.5
// along its direction from its stored place, and takes the profile of the definition's
// connection nearest that place; without the definition it answers what it stores.
TEST(FittingHooks, APartConnectorIsRefinedThroughItsFittingDefinition) {
    TestDrawing d;
    const ZkDbObjectId stored = d.add(new TevbDbProfileDef);
    const ZkDbObjectId fromStyle = d.add(new TevbDbProfileDef);
    const ZkDbObjectId twoEnds = addStraightDefinition(d, "Sleeve", {2.5}, 1.0, fromStyle);
    const ZkDbObjectId threeEnds = TevbDictFittingDef(d.get()).getDefaultId();
    ASSERT_FALSE(threeEnds.isNull());
    struct Case {
        const char* what;
        ZkDbObjectId definition;
        ZkGePoint3d position;
        ZkDbObjectId profile;
    } cases[] = {
        {"no definition", ZkDbObjectId(), {1, 0, 0}, stored},
        {"two connections", twoEnds, {1, 2.5, 0}, fromStyle},
        {"three connections", threeEnds, {1, 0, 0}, stored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevbMvPartConnector connector;
        ASSERT_EQ(connector.setPosition(ZkGePoint3d(1, 0, 0)), Zkad::eOk);
        ASSERT_EQ(connector.setDirection(ZkGeVector3d::kYAxis), Zkad::eOk);
        ASSERT_EQ(connector.setProfileId(stored), Zkad::eOk);
        ASSERT_EQ(connector.setFittingDefId(c.definition), Zkad::eOk);
        EXPECT_TRUE(connector.getPosition().isEqualTo(c.position));
        EXPECT_TRUE(connector.getStoredPosition().isEqualTo(ZkGePoint3d(1, 0, 0)));
        EXPECT_EQ(connector.getProfileId(), c.profile);
    }
}

} // namespace fitting_fittinghooks_test
