// The duct and pipe custom fittings: defaults, audit repairs, copying, listings, the sample
// fitting, classification, and their display (component brackets, the hatch turned over for a
// fitting seen from below).

#include "tessaly45/flex/customfittings.h"

#include "support/drawing.h"
#include "support/drawone.h"
#include "support/turnedviews.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/family/runprops.h"
#include "tessaly45/schedule/flexqueries.h"
#include "tevbase/collection.h"
#include "tevbase/impobj.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace flex_customfittings_test {

namespace {

template <class Dict> ZkDbObjectId defaultOf(ZkDbDatabase* db) {
    Dict dict(db);
    return dict.TevDict::getDefaultId();
}

// A custom fitting of the family: two lines, (0,0,0) to (30,0,0) and on to (60,30,0), with
// 10 x 6 rectangular profiles.
template <class Fitting> Fitting* twoLineFitting() {
    auto* fitting = new Fitting;
    const ZkGePoint3d p[] = {{0, 0, 0}, {30, 0, 0}, {60, 30, 0}};
    for (int32_t i = 0; i < 2; ++i) {
        std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(p[i], p[i + 1]);
        EXPECT_EQ(fitting->setSegmentCurve(c, ZkGeVector3d::kZAxis, i), Zkad::eOk);
        auto profile = std::make_unique<TevProfile>();
        EXPECT_EQ(profile->makeRectangle(10.0, 6.0), Zkad::eOk);
        EXPECT_EQ(fitting->getImpForWrite()->setStartProfile(std::move(profile), i), Zkad::eOk);
    }
    EXPECT_EQ(fitting->updateJointCuts(), Zkad::eOk);
    return fitting;
}

std::string listing(const TevImpObj& imp) {
    TevListWriter out;
    imp.list(out);
    std::string text;
    for (const std::string& line : out.lines())
        text += line + "\n";
    return text;
}

} // namespace

// Defaults: a new fitting takes the drawing's default custom fitting style and system
// definition of its domain; a style already set stays; without a drawing nothing is set.
TEST(CustomFittings, DefaultsWithAndWithoutADrawing) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    auto* duct = twoLineFitting<TevbDbDuctCustomFitting>();
    duct->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(duct, db);
    EXPECT_FALSE(duct->getStyleId().isNull());
    EXPECT_EQ(duct->getStyleId(), defaultOf<TevbDictDuctCustomFittingStyle>(db));
    EXPECT_EQ(duct->getSystemId(), defaultOf<TevbDictDuctSystemDef>(db));
    delete duct;

    auto* pipe = twoLineFitting<TevbDbPipeCustomFitting>();
    const ZkDbObjectId flexStyle = defaultOf<TevbDictPipeFlexStyle>(db);
    ASSERT_EQ(pipe->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(flexStyle),
              Zkad::eOk);
    pipe->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(pipe, db);
    EXPECT_EQ(pipe->getStyleId(), flexStyle);
    EXPECT_EQ(pipe->getSystemId(), defaultOf<TevbDictPipeSystemDef>(db));
    delete pipe;

    auto* alone = twoLineFitting<TevbDbDuctCustomFitting>();
    alone->getImpForWrite()->setDatabaseDefaults(nullptr);
    tevSetDefaultsIfWritable(alone, nullptr);
    EXPECT_TRUE(alone->getStyleId().isNull());
    delete alone;
}

// The audit reports a style of another family once and, fixing, points the fitting at its
// family's default style; the system definition likewise.
TEST(CustomFittings, AuditRepairsStyleAndSystem) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    auto* made = twoLineFitting<TevbDbDuctCustomFitting>();
    made->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(made, db);
    const ZkDbObjectId id = d.appendToModelSpace(made);
    {
        ZkDbObjectPointer<TevbDbDuctCustomFitting> open(id, ZkDb::kForWrite);
        TevbImpDuctCustomFitting* imp = open->getImpForWrite();
        ASSERT_EQ(imp->TevbImpBuildingServiceMember::setStyleId(
                      defaultOf<TevbDictPipeCustomFittingStyle>(db)),
                  Zkad::eOk);
    }
    for (bool fix : {false, true}) {
        SCOPED_TRACE(fix);
        ZkDbObjectPointer<TevbDbDuctCustomFitting> open(id, ZkDb::kForWrite);
        TevAuditInfo info(fix);
        ASSERT_EQ(open->getImpForWrite()->audit(&info), Zkad::eOk);
        EXPECT_EQ(info.numErrors(), 1);
        EXPECT_EQ(info.numFixes(), fix ? 1 : 0);
    }
    ZkDbObjectPointer<TevbDbDuctCustomFitting> open(id, ZkDb::kForRead);
    EXPECT_EQ(open->getStyleId(), defaultOf<TevbDictDuctCustomFittingStyle>(db));
}

// Copying from a flexible duct answers 3; from its own family 0 with the chain's data.
TEST(CustomFittings, CopyingFromAFlexibleRunAnswers3) {
    TevbImpDuctFlex flex;
    TevbImpDuctCustomFitting fitting;
    EXPECT_EQ(fitting.copyFrom(&flex), Zkad::eInvalidInput);
    ASSERT_EQ(fitting.setInsulationThickness(2.0), Zkad::eOk);
    TevbImpDuctCustomFitting other;
    EXPECT_EQ(other.copyFrom(&fitting), Zkad::eOk);
    EXPECT_DOUBLE_EQ(other.getInsulationThickness(), 2.0);
    TevbImpPipeCustomFitting pipe;
    EXPECT_EQ(pipe.copyFrom(&fitting), Zkad::eInvalidInput);
}

// Listings: the fitting lists its system definition and style after the chain; the style adds
// one line, its record count.
TEST(CustomFittings, ListingsShowSystemStyleAndTheRecordCount) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    auto* made = twoLineFitting<TevbDbDuctCustomFitting>();
    made->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(made, db);
    const ZkDbObjectId id = d.appendToModelSpace(made);
    ZkDbObjectPointer<TevbDbDuctCustomFitting> open(id, ZkDb::kForRead);
    const std::string text = listing(*open->getImpForRead());
    EXPECT_NE(text.find("System definition"), std::string::npos) << text;

    ZkDbObjectId styleId;
    TevbPartStyleData record;
    ASSERT_EQ(tevbCreateDuctCustomFittingStyle(db, styleId, "Two", {&record, &record}),
              Zkad::eOk);
    ZkDbObjectPointer<TevbDbDuctCustomFittingStyle> style(styleId, ZkDb::kForRead);
    TevbImpDuctCustomFittingStyle* imp =
        const_cast<TevbImpDuctCustomFittingStyle*>(style->getImpForRead());
    const std::string styleText = listing(*imp);
    TevListWriter base;
    imp->TevbImpDictRecord::list(base);
    TevListWriter own;
    imp->list(own);
    EXPECT_EQ(own.lines().size(), base.lines().size() + 1);
    EXPECT_NE(styleText.find("Part style records"), std::string::npos) << styleText;
    EXPECT_NE(styleText.find("2"), std::string::npos) << styleText;
}

// The sample: two segments, (0,0,0)-(30,0,0) and (30,0,0)-(60,30,0), round profiles of
// diameter 10, mitred where they meet, on the family's layer key, with this style.
TEST(CustomFittings, TheSampleHasTwoMitredSegments) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    struct Case {
        Zkad::ErrorStatus (*create)(ZkDbDatabase*, ZkDbObjectId&, const std::string&,
                                    const std::vector<const TevbPartStyleData*>&);
        bool duct;
    } cases[] = {{&tevbCreateDuctCustomFittingStyle, true},
                 {&tevbCreatePipeCustomFittingStyle, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duct);
        ZkDbObjectId styleId;
        ASSERT_EQ(c.create(db, styleId, "Sample", {}), Zkad::eOk);
        ZkDbObjectPointer<TevbDbMultiSegmentStyle> style(styleId, ZkDb::kForRead);
        std::unique_ptr<TevbDbMultiSegment> sample;
        if (c.duct)
            sample.reset(TevbDbDuctCustomFittingStyle::cast(style.object())->createSampleEntity());
        else
            sample.reset(TevbDbPipeCustomFittingStyle::cast(style.object())->createSampleEntity());
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->getStyleId(), styleId);
        EXPECT_EQ(sample->defaultLayerKey(), c.duct ? "DUCTCUSTOMFITTING" : "PIPECUSTOMFITTING");
        const TevbImpMultiSegment* imp = sample->getImpForRead();
        ASSERT_EQ(imp->getSegmentCount(), 2);
        const ZkGePoint3d ends[] = {{0, 0, 0}, {30, 0, 0}, {60, 30, 0}};
        for (int32_t i = 0; i < 2; ++i) {
            std::unique_ptr<ZkGeCurve3d> curve = imp->getSegmentGeCurve(i);
            ASSERT_TRUE(curve);
            const ZkGeInterval range = curve->interval();
            EXPECT_TRUE(curve->evalPoint(range.lowerBound()).isEqualTo(ends[i]));
            EXPECT_TRUE(curve->evalPoint(range.upperBound()).isEqualTo(ends[i + 1]));
            const TevProfile* profile = imp->getStartProfile(i);
            ASSERT_NE(profile, nullptr);
            EXPECT_NEAR(profile->width(), 10.0, 1e-9);
        }
        EXPECT_TRUE(imp->getSegment(0)->isEndMitre());
        EXPECT_TRUE(imp->getSegment(1)->isStartMitre());
    }
}

// Classification 0 answers 335 and still marks the style modified; a value the enumeration
// library does not name answers 3. The family's manager is made on first use, not registered.
TEST(CustomFittings, ClassificationZeroAnswers335) {
    TestDrawing d;
    ZkDbObjectId styleId;
    ASSERT_EQ(tevbCreateDuctCustomFittingStyle(d.get(), styleId, "C", {}), Zkad::eOk);
    ZkDbObjectPointer<TevbDbDuctCustomFittingStyle> style(styleId, ZkDb::kForWrite);
    EXPECT_EQ(style->getImpForWrite()->setClassification(0),
              static_cast<Zkad::ErrorStatus>(335));
    EXPECT_TRUE(style->isModified());
    EXPECT_EQ(style->getImpForWrite()->setClassification(0x7fffffff), Zkad::eInvalidInput);
    const TevClassificationManager& manager =
        TevbClassificationManagerDuctCustomFittingStyle::instance();
    EXPECT_EQ(manager.styleClass(), TevbDbDuctCustomFittingStyle::desc());
    EXPECT_EQ(manager.classificationText(), "DuctCustomFitting Type");
    for (TevClassificationManager* m : tevClassificationManagers())
        EXPECT_NE(m, &manager);
}

namespace {

class CustomFittingDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        TessalyServices::instance()->getDatabaseData(d.get())->openProcessed = true;
        tevDisplayConfigId(d.get(), true);
    }
    // The fitting in model space, or in the block given.
    ZkDbObjectId add(TevbDbMultiSegment* fitting, double insulation, double lining,
                     bool upsideDown = false, const ZkDbObjectId& block = ZkDbObjectId()) {
        fitting->setDatabaseDefaults(d.get());
        tevSetDefaultsIfWritable(fitting, d.get());
        TevbImpMultiSegment* imp = fitting->getImpForWrite();
        EXPECT_EQ(imp->setInsulationThickness(insulation), Zkad::eOk);
        EXPECT_EQ(imp->setLiningThickness(lining), Zkad::eOk);
        if (upsideDown) {
            // Turned over about the X axis: its z axis points down.
            EXPECT_EQ(fitting->transformBy(ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kXAxis)),
                      Zkad::eOk);
        }
        return block.isNull() ? d.appendToModelSpace(fitting) : d.appendToBlock(block, fitting);
    }
    void layered(ZkRxClass* repClass) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(d.get(), repClass, true),
                                            ZkDb::kForRead);
        ZkDbObjectPointer<TevDbDispProps> props(tevDefaultDisplayPropsId(d.get(), rep.object(), true),
                                                ZkDb::kForWrite);
        TevImpDispProps* imp = props->propsForWrite();
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
            imp->component(i)->setLayer("C" + std::to_string(i));
        if (imp->hatchComponent(0)) imp->hatchComponent(0)->setLayer("HATCH");
    }
    std::vector<std::string> draw(ZkRxClass* repClass, const ZkDbObjectId& id,
                                  const ZkGeVector3d& view, bool reduced = false) {
        recorder.clear();
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(d.get(), repClass, true),
                                            ZkDb::kForRead);
        OneDraw draw(recorder, d.get(), DrawOptions().view(view).reduced(reduced));
        TevbDispRepTDataMultiSegment data;
        draw.representation(rep.object(), id, data);
        EXPECT_EQ(draw.context().transformDepth(), 0u);
        std::vector<std::string> out;
        for (const ZkGiPrimitive& p : draw.primitives())
            if (out.empty() || out.back() != p.traits.layer) out.push_back(p.traits.layer);
        return out;
    }
    TestDrawing d;
    ZkGiRecorder recorder;
    ZkDbObjectId upId;
};

} // namespace

// Each step in its component: the duct's lining (5) only with a thickness, its hatch; the pipe
// neither; no pattern. Reduced detail keeps the 2-line body but drops insulation, lining and
// the flagged step; the model view drops nothing.
TEST_F(CustomFittingDisplayTest, EachStepDrawsInItsComponent) {
    const ZkDbObjectId duct = add(twoLineFitting<TevbDbDuctCustomFitting>(), 1.0, 0.5);
    const ZkDbObjectId bare = add(twoLineFitting<TevbDbDuctCustomFitting>(), 1.0, 0.0);
    const ZkDbObjectId pipe = add(twoLineFitting<TevbDbPipeCustomFitting>(), 1.0, 0.5);
    const ZkGeVector3d oblique(1, -1, 1);
    struct Case {
        const char* name;
        ZkRxClass* rep;
        ZkDbObjectId id;
        bool reduced;
        std::vector<std::string> layers;
    } cases[] = {
        {"duct 2-line", TevbDbDispRepDuctCustomFitting2Line::desc(), duct, false,
         {"C0", "C4", "C5", "HATCH", "C3"}},
        {"duct 2-line without lining", TevbDbDispRepDuctCustomFitting2Line::desc(), bare, false,
         {"C0", "C4", "HATCH", "C3"}},
        {"duct 2-line reduced", TevbDbDispRepDuctCustomFitting2Line::desc(), duct, true,
         {"C0", "C3"}},
        {"pipe 2-line", TevbDbDispRepPipeCustomFitting2Line::desc(), pipe, false,
         {"C0", "C4", "C3"}},
        {"duct model", TevbDbDispRepDuctCustomFittingModel::desc(), duct, false,
         {"C0", "C4", "C5", "C3"}},
        {"duct 1-line", TevbDbDispRepDuctCustomFitting1Line::desc(), duct, false, {"C0", "C3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layered(c.rep);
        EXPECT_EQ(draw(c.rep, c.id, oblique, c.reduced), c.layers);
    }
}

// Duct and pipe custom fittings seen through block references moved, turned, tilted and
// mirrored, from five directions, in the 1-line and model views: each draws what the same
// fitting placed in model space with the reference's transform draws.
TEST_F(CustomFittingDisplayTest, FittingsThroughTurnedReferencesDrawAsPlacedInModelSpace) {
    struct Case {
        const char* name;
        const char* fittingClass;
        ZkRxClass* oneLine;
        ZkRxClass* model;
        std::function<TevbDbMultiSegment*()> make;
    } cases[] = {
        {"duct", "TevbDbDuctCustomFitting", TevbDbDispRepDuctCustomFitting1Line::desc(),
         TevbDbDispRepDuctCustomFittingModel::desc(),
         [] { return twoLineFitting<TevbDbDuctCustomFitting>(); }},
        {"pipe", "TevbDbPipeCustomFitting", TevbDbDispRepPipeCustomFitting1Line::desc(),
         TevbDbDispRepPipeCustomFittingModel::desc(),
         [] { return twoLineFitting<TevbDbPipeCustomFitting>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(d.get(), true),
                                                         ZkDb::kForWrite);
            config->configForWrite()->setRepresentation(kTevViewKindPlan, c.fittingClass,
                                                        c.oneLine->name());
            config->configForWrite()->setRepresentation(kTevViewKindModel, c.fittingClass,
                                                        c.model->name());
        }
        ZkDbObjectId block;
        ASSERT_EQ(
            zkdbCreateBlock(d.get(), std::string("TURNED ") + c.name, ZkGePoint3d::kOrigin, block),
            Zkad::eOk);
        add(c.make(), 1.0, 0.5, false, block);
        for (int kind : {kTevViewKindPlan, kTevViewKindModel}) {
            SCOPED_TRACE(kind);
            expectTurnedReferencesDrawAsPlacedCopies(d.get(), block, DrawOptions().viewKind(kind),
                                                     nullptr, true);
        }
    }
}

// The hatch of a duct custom fitting seen from below is turned over about the world Y axis:
// it still lies on the body's outline (the same points as the fitting seen from above, mirrored
// through the turned fitting), and the haloed-line kind hatches only along +Z or -Z.
TEST_F(CustomFittingDisplayTest, HatchOfAFittingSeenFromBelowLiesOnItsBody) {
    const ZkDbObjectId up = add(twoLineFitting<TevbDbDuctCustomFitting>(), 0.0, 0.0);
    const ZkDbObjectId down = add(twoLineFitting<TevbDbDuctCustomFitting>(), 0.0, 0.0, true);
    layered(TevbDbDispRepDuctCustomFitting2Line::desc());
    layered(TevbDbDispRepDuctCustomFittingHaloedLine::desc());
    // The hatch loops' points in world XY, seen along +Z.
    auto hatchBox = [this](const ZkDbObjectId& id, double& minY, double& maxY) {
        draw(TevbDbDispRepDuctCustomFitting2Line::desc(), id, ZkGeVector3d::kZAxis);
        minY = 1e9;
        maxY = -1e9;
        size_t n = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.traits.layer != "HATCH") continue;
            for (const ZkGePoint3d& q : p.worldPoints()) {
                minY = std::min(minY, q.y);
                maxY = std::max(maxY, q.y);
                ++n;
            }
        }
        return n;
    };
    double upMin, upMax, downMin, downMax;
    ASSERT_GT(hatchBox(up, upMin, upMax), 0u);
    ASSERT_GT(hatchBox(down, downMin, downMax), 0u);
    // Turned about X the fitting runs from y = 0 to y = -30 (up: 0 to 30), half width 5 out
    // (across the 45-degree second segment: 5 / sqrt 2 in y).
    EXPECT_NEAR(upMin, -5.0, 0.5);
    EXPECT_NEAR(upMax, 30.0 + 5.0 / std::sqrt(2.0), 0.5);
    EXPECT_NEAR(downMax, -upMin, 0.5);
    EXPECT_NEAR(downMin, -upMax, 0.5);

    auto hatched = [this](const ZkGeVector3d& view) {
        const std::vector<std::string> seen =
            draw(TevbDbDispRepDuctCustomFittingHaloedLine::desc(), upId, view);
        return std::find(seen.begin(), seen.end(), "HATCH") != seen.end();
    };
    upId = up;
    EXPECT_TRUE(hatched(ZkGeVector3d::kZAxis));
    EXPECT_TRUE(hatched(-ZkGeVector3d::kZAxis));
    EXPECT_FALSE(hatched(ZkGeVector3d::kXAxis));
}

// Whether the hatch of a custom fitting turns over follows the hatch component's kind: seen
// from below, a pattern of any kind but a solid fill (3) is drawn through the turned frame with
// its angle counted back, a solid fill as from above; seen from above no kind turns over. The
// hatch's frame (the recorded transform) tells the two apart; its points lie on the body
// either way.
TEST_F(CustomFittingDisplayTest, HatchTurnsOverFromBelowUnlessItIsASolidFill) {
    const ZkDbObjectId up = add(twoLineFitting<TevbDbDuctCustomFitting>(), 0.0, 0.0);
    const ZkDbObjectId down = add(twoLineFitting<TevbDbDuctCustomFitting>(), 0.0, 0.0, true);
    ZkRxClass* rep = TevbDbDispRepDuctCustomFitting2Line::desc();
    layered(rep);
    auto setHatch = [&](int16_t kind) {
        ZkDbObjectPointer<TevDbDispRep> open(tevRepresentationObjectId(d.get(), rep, true),
                                             ZkDb::kForRead);
        ZkDbObjectPointer<TevDbDispProps> props(
            tevDefaultDisplayPropsId(d.get(), open.object(), true), ZkDb::kForWrite);
        TevDispCompHatch* hatch = props->propsForWrite()->hatchComponent(0);
        ASSERT_NE(hatch, nullptr);
        ASSERT_EQ(hatch->setKind(kind), Zkad::eOk);
        ASSERT_EQ(hatch->setPatternAngle(0.3), Zkad::eOk);
    };
    // The frame of the first hatch primitive drawn, seen along +Z.
    auto hatchFrame = [&](const ZkDbObjectId& id, ZkGeMatrix3d& frame) {
        draw(rep, id, ZkGeVector3d::kZAxis);
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.traits.layer != "HATCH") continue;
            frame = p.transform;
            return true;
        }
        return false;
    };
    ZkGeMatrix3d solidUp, solidDown;
    setHatch(kTevHatchSolidFill);
    ASSERT_TRUE(hatchFrame(up, solidUp));
    ASSERT_TRUE(hatchFrame(down, solidDown));
    struct Case {
        int16_t kind;
        bool turnsOver;
    } cases[] = {
        {kTevHatchPredefined, true},
        {kTevHatchUserLines, true},
        {kTevHatchCustom, true},
        {kTevHatchSolidFill, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        setHatch(c.kind);
        ZkGeMatrix3d fromAbove, fromBelow;
        ASSERT_TRUE(hatchFrame(up, fromAbove));
        ASSERT_TRUE(hatchFrame(down, fromBelow));
        EXPECT_TRUE(fromAbove.isEqualTo(solidUp));
        EXPECT_EQ(!fromBelow.isEqualTo(solidDown), c.turnsOver);
    }
}

// The schedule queries: the pipe custom fitting answers its connection widths (1250) and
// refuses another object with 46; the duct custom fitting's query adds nothing of its own.
TEST(CustomFittingQueries, PipeAnswersConnectionWidthsOthersAre46) {
    TestDrawing d;
    TevbDbPipeCustomFitting* pipe = twoLineFitting<TevbDbPipeCustomFitting>();
    pipe->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(pipe, d.get());
    const ZkDbObjectId pipeId = d.appendToModelSpace(pipe);
    TevbDbDuctCustomFitting* duct = twoLineFitting<TevbDbDuctCustomFitting>();
    duct->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(duct, d.get());
    const ZkDbObjectId ductId = d.appendToModelSpace(duct);
    TevbQueryTevbDbPipeCustomFitting pipeQuery;
    TevbQueryTevbDbDuctCustomFitting ductQuery;
    EXPECT_EQ(pipeQuery.getQueriedClass(), TevbDbPipeCustomFitting::desc());
    EXPECT_EQ(ductQuery.getQueriedClass(), TevbDbDuctCustomFitting::desc());
    {
        ZkDbObjectPointer<ZkDbObject> open(pipeId, ZkDb::kForRead);
        TevScheduleValue v;
        EXPECT_EQ(pipeQuery.getPropertyValue(open.object(), 1250, v), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<ZkDbObject> open(ductId, ZkDb::kForRead);
        TevScheduleValue v;
        EXPECT_EQ(pipeQuery.getPropertyValue(open.object(), 1250, v), Zkad::eWrongObjectType);
    }
    TevbCompSpecPipeCustomFitting description;
    TevbCompSpecDuctCustomFitting ductDescription;
    EXPECT_NE(TevbCompSpecPipeCustomFitting::desc(), nullptr);
    EXPECT_NE(TevbCompSpecDuctCustomFitting::desc(), nullptr);
}

// The haloed lines a custom fitting gives other displays: none while neither the body (0), the
// insulation (8) nor component 2 shows; the body alone gives its own outline; a shown insulation
// of 2 grows the lines; component 2 alone gives the lines too (with no insulation to grow by).
TEST_F(CustomFittingDisplayTest, DisplayHaloedLinesFollowTheirComponents) {
    const ZkDbObjectId id = add(twoLineFitting<TevbDbDuctCustomFitting>(), 2.0, 0.0);
    ZkRxClass* repClass = TevbDbDispRepDuctCustomFittingHaloedLine::desc();
    layered(repClass);
    auto show = [&](bool body, bool other, bool insulation) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(d.get(), repClass, true),
                                            ZkDb::kForRead);
        ZkDbObjectPointer<TevDbDispProps> props(
            tevDefaultDisplayPropsId(d.get(), rep.object(), true), ZkDb::kForWrite);
        TevImpDispProps* imp = props->propsForWrite();
        imp->component(0)->setVisible(body);
        imp->component(2)->setVisible(other);
        imp->component(8)->setVisible(insulation);
    };
    // The lines' extent across Y, or -1 without lines.
    auto extent = [&]() {
        ZkDbObjectPointer<TevbDbMultiSegment> fitting(id, ZkDb::kForWrite);
        bool cached = false;
        TevbHaloedLines* lines = fitting->getImpForWrite()->getDisplayHaloedLines(
            ZkGeVector3d::kZAxis, cached, ZkGeMatrix3d(), 0);
        if (!lines) return -1.0;
        double lo = 1e9, hi = -1e9;
        for (int i = 0; i < lines->lineCount(); ++i)
            for (const ZkGePoint3d& q : lines->lineAt(i)->points()) {
                lo = std::min(lo, q.y);
                hi = std::max(hi, q.y);
            }
        if (!cached) delete lines;
        return hi - lo;
    };
    show(false, false, false);
    EXPECT_LT(extent(), 0.0);
    show(true, false, false);
    const double body = extent();
    EXPECT_GT(body, 0.0);
    show(true, false, true);
    EXPECT_GT(extent(), body + 1.0);
    show(false, true, false);
    EXPECT_NEAR(extent(), body, 1e-6);
}

// With no key given, each flexible run and custom fitting goes on the layer its type word names
// in the drawing's layer-key style.
TEST(FlexAndCustomFittingLayers, TheTypeWordIsTheDefaultLayerKey) {
    TestDrawing d;
    struct Case {
        const char* name;
        std::function<TevbDbMultiSegment*()> make;
        const char* layer;
    } cases[] = {
        {"flexible duct", [] { return new TevbDbDuctFlex; }, "M-Duct Flex"},
        {"flexible pipe", [] { return new TevbDbPipeFlex; }, "P-Pipe Flex"},
        {"duct custom fitting", [] { return new TevbDbDuctCustomFitting; },
         "M-Duct Custom Fitting"},
        {"pipe custom fitting", [] { return new TevbDbPipeCustomFitting; },
         "P-Pipe Custom Fitting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId id = d.appendToModelSpace(c.make());
        ZkDbObjectPointer<TevbDbMultiSegment> member(id, ZkDb::kForWrite);
        ASSERT_TRUE(member);
        EXPECT_EQ(tevbApplyLayerKey(member.object(), nullptr), Zkad::eOk);
        EXPECT_EQ(member->layer(), c.layer);
    }
}

} // namespace flex_customfittings_test
