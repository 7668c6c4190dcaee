// The flexible-run display representations: which component brackets which step per family and
// view kind, the flexible pattern (codes per view, pitches, elevation), the plain display, the
// duct hatch, and the haloed lines a run gives other displays.

#include "tessaly45/graph/graphfixture.h"
#include "support/drawone.h"
#include "support/generated.h"
#include "support/turnedviews.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/family/fakelabels.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodymakers.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/family/runprops.h"
#include "tevbase/dependents.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace flex_flexdisplays_test {

namespace {

const ZkGeVector3d kOblique(1.0, -1.0, 1.0);

std::string layerOf(int index) {
    return "C" + std::to_string(index);
}

class FlexDisplayTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        services->getDatabaseData(db.get())->openProcessed = true;
        tevDisplayConfigId(db.get(), true);
        ASSERT_EQ(tevbSetSettingsBit14(db.get(), false, false), Zkad::eOk);
    }
    void TearDown() override {
        if (TevbServiceState* state = tevbServiceState()) {
            state->drawModeOverride = false;
            state->deferringUpdates = false;
            state->planCacheInUse = false;
        }
        GraphDrawingTest::TearDown();
    }

    // A flexible run of the family along X from `from`, `length` long, with a 10 x 6 rectangular
    // profile, in model space or in the block given.
    template <class Flex>
    ZkDbObjectId addFlex(double length, const ZkGePoint3d& from = ZkGePoint3d(0, 0, 0),
                         double insulation = 0.0, double lining = 0.0,
                         const ZkDbObjectId& owner = ZkDbObjectId()) {
        auto* flex = new Flex;
        std::unique_ptr<ZkGeCurve3d> c =
            std::make_unique<ZkGeLineSeg3d>(from, from + ZkGeVector3d(length, 0, 0));
        EXPECT_EQ(flex->setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        auto p = std::make_unique<TevProfile>();
        EXPECT_EQ(p->makeRectangle(10.0, 6.0), Zkad::eOk);
        TevbImpMultiSegment* imp = flex->getImpForWrite();
        EXPECT_EQ(imp->setStartProfile(std::move(p), 0), Zkad::eOk);
        imp->TevbImpBuildingServiceMember::setStyleId(styleId);
        EXPECT_EQ(imp->setInsulationThickness(insulation), Zkad::eOk);
        EXPECT_EQ(imp->setLiningThickness(lining), Zkad::eOk);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(owner.isNull() ? db->modelSpaceId() : owner,
                                                      ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, flex), Zkad::eOk);
        flex->close();
        return id;
    }

    // A smooth flexible duct round `diameter` through the fit points (its end tangents along the
    // first and last legs) with the insulation, made and then carried by `at`.
    ZkDbObjectId addSmoothDuct(const std::vector<ZkGePoint3d>& fit, double diameter,
                               double insulation, const ZkGeMatrix3d& at) {
        return addSmoothRun<TevbDbDuctFlex>(fit, diameter, insulation, at);
    }
    // The same, a smooth flexible run of the family.
    template <class Flex>
    ZkDbObjectId addSmoothRun(const std::vector<ZkGePoint3d>& fit, double diameter,
                              double insulation, const ZkGeMatrix3d& at) {
        auto* flex = new Flex;
        std::unique_ptr<ZkGeCurve3d> spline = std::make_unique<ZkGeNurbCurve3d>(
            fit, fit[1] - fit[0], fit.back() - fit[fit.size() - 2]);
        EXPECT_EQ(flex->setSmoothPath(spline, ZkGeVector3d::kZAxis), Zkad::eOk);
        TevbImpMultiSegment* imp = flex->getImpForWrite();
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
            auto p = std::make_unique<TevProfile>();
            EXPECT_EQ(p->makeCircle(diameter / 2), Zkad::eOk);
            EXPECT_EQ(imp->setStartProfile(std::move(p), i), Zkad::eOk);
        }
        imp->TevbImpBuildingServiceMember::setStyleId(styleId);
        EXPECT_EQ(imp->setInsulationThickness(insulation), Zkad::eOk);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, flex), Zkad::eOk);
        flex->close();
        if (!at.isEqualTo(ZkGeMatrix3d::kIdentity)) {
            ZkDbObjectPointer<Flex> placed(id, ZkDb::kForWrite);
            EXPECT_EQ(placed->transformBy(at), Zkad::eOk);
        }
        return id;
    }

    // The filled outlines drawn on the hatch's layer, seen from above (x and y).
    std::vector<std::vector<ZkGePoint3d>> hatchOutlines() const {
        std::vector<std::vector<ZkGePoint3d>> out;
        for (const ZkGiPrimitive& p : recorder.primitives())
            if (p.traits.layer == "HATCH" && p.isFilled()) out.push_back(p.worldPoints());
        return out;
    }

    // The outlines of the run's solid cut by the plane z = height (the plane its path lies in),
    // sampled to the tolerance: a round section's body seen from above.
    std::vector<std::vector<ZkGePoint3d>> bodyOutlinesAt(const ZkDbObjectId& id, double height,
                                                         double tolerance) {
        std::vector<std::vector<ZkGePoint3d>> out;
        ZkDbObjectPointer<TevbDbMultiSegment> member(id, ZkDb::kForWrite);
        TevbAcisBody solid;
        if (member.openStatus() != Zkad::eOk ||
            member->getImpForWrite()->getSolid(solid) != Zkad::eOk)
            return out;
        std::unique_ptr<TevProfile> cut(solid.sliceByPlane(
            ZkGePlane(ZkGePoint3d(0, 0, height), ZkGeVector3d::kZAxis), ZkGeMatrix3d::kIdentity));
        for (size_t i = 0; cut && i < cut->numLoops(); ++i) {
            out.emplace_back();
            for (const ZkGePoint2d& p : cut->getLoop(i)->outline(tolerance))
                out.back().emplace_back(p.x, p.y, height);
        }
        return out;
    }

    // A 46-long run of the family at (5,3,1) in the block, with the arcs pattern (2) in its
    // 1-line view and the wave (5) in its 2-line view, 10 apart.
    template <class Flex> ZkDbObjectId patternedFlex(const ZkDbObjectId& block) {
        const ZkDbObjectId id = addFlex<Flex>(46, {5, 3, 1}, 0.0, 0.0, block);
        ZkDbObjectPointer<Flex> flex(id, ZkDb::kForWrite);
        EXPECT_EQ(flex->setSingleLinePattern(2), Zkad::eOk);
        EXPECT_EQ(flex->setSingleLineSpacing(10.0), Zkad::eOk);
        EXPECT_EQ(flex->setDoubleLinePattern(5), Zkad::eOk);
        EXPECT_EQ(flex->setDoubleLineSpacing(10.0), Zkad::eOk);
        return id;
    }

    // The default properties of a representation class, their components on the layers C0,
    // C1, ... and the hatch on "HATCH".
    ZkDbObjectId layeredProps(ZkRxClass* repClass) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), repClass, true),
                                            ZkDb::kForRead);
        EXPECT_TRUE(rep);
        const ZkDbObjectId id = tevDefaultDisplayPropsId(db.get(), rep.object(), true);
        ZkDbObjectPointer<TevDbDispProps> props(id, ZkDb::kForWrite);
        EXPECT_TRUE(props);
        TevImpDispProps* imp = props->propsForWrite();
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i) {
            imp->component(i)->setLayer(layerOf(i));
            imp->component(i)->setVisible(true);
        }
        if (imp->hatchComponent(0)) imp->hatchComponent(0)->setLayer("HATCH");
        return id;
    }
    // Only the hatch shown (on "HATCH"): a draw then builds nothing else.
    void onlyTheHatch(ZkRxClass* repClass) {
        ZkDbObjectPointer<TevDbDispProps> props(layeredProps(repClass), ZkDb::kForWrite);
        TevImpDispProps* imp = props->propsForWrite();
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
            imp->component(i)->setVisible(false);
    }
    // Every component shown but this one as given.
    void showComponent(ZkRxClass* repClass, int index, bool shown) {
        ZkDbObjectPointer<TevDbDispProps> props(layeredProps(repClass), ZkDb::kForWrite);
        props->propsForWrite()->component(index)->setVisible(shown);
    }

    Zkad::ErrorStatus draw(ZkRxClass* repClass, const ZkDbObjectId& id, const ZkGeVector3d& view,
                           TevDrawContextClass cls = TevDrawContextClass::kViewportDraw,
                           bool proxy = false) {
        recorder.clear();
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), repClass, true),
                                            ZkDb::kForRead);
        OneDraw draw(recorder, db.get(), DrawOptions().view(view).drawClass(cls).proxy(proxy));
        TevbDispRepTDataMultiSegment data;
        const Zkad::ErrorStatus es = draw.representation(rep.object(), id, data);
        EXPECT_TRUE(rep && draw.opened());
        EXPECT_EQ(draw.context().componentDepth(), 0u);
        EXPECT_EQ(draw.context().transformDepth(), 0u);
        return es;
    }

    std::vector<std::string> layers() const {
        std::vector<std::string> out;
        for (const ZkGiPrimitive& p : recorder.primitives())
            if (out.empty() || out.back() != p.traits.layer) out.push_back(p.traits.layer);
        return out;
    }
    size_t countOn(const std::string& layer) const {
        size_t n = 0;
        for (const ZkGiPrimitive& p : recorder.primitives())
            n += p.traits.layer == layer;
        return n;
    }
    // The z of every point drawn on a layer.
    std::vector<double> heightsOn(const std::string& layer) const {
        std::vector<double> out;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.traits.layer != layer) continue;
            if (p.kind == ZkGiPrimitiveKind::kPolyline || p.kind == ZkGiPrimitiveKind::kPolygon) {
                for (const ZkGePoint3d& q : p.worldPoints())
                    out.push_back(q.z);
            } else {
                out.push_back(p.worldCenter().z);
            }
        }
        return out;
    }

    ZkGiRecorder recorder;
};

} // namespace

// Which component brackets which step, per family and view kind: an insulated and lined run,
// each component on its own layer. The duct draws its lining (5) and hatch, the pipe neither;
// the model kind draws no pattern.
TEST_F(FlexDisplayTest, EachStepDrawsInItsComponentPerFamilyAndView) {
    const ZkDbObjectId duct = addFlex<TevbDbDuctFlex>(60, {0, 0, 0}, 1.0, 0.5);
    const ZkDbObjectId pipe = addFlex<TevbDbPipeFlex>(60, {0, 100, 0}, 1.0, 0.5);
    struct Case {
        const char* name;
        ZkRxClass* rep;
        ZkDbObjectId id;
        ZkGeVector3d view;
        std::vector<std::string> layers;
    } cases[] = {
        {"duct 1-line",
         TevbDbDispRepDuctFlex1Line::desc(),
         duct,
         ZkGeVector3d::kZAxis,
         {"C0", "C3", "C2"}},
        {"pipe 1-line",
         TevbDbDispRepPipeFlex1Line::desc(),
         pipe,
         ZkGeVector3d::kZAxis,
         {"C0", "C3", "C2"}},
        {"duct 2-line",
         TevbDbDispRepDuctFlex2Line::desc(),
         duct,
         kOblique,
         {"C0", "C4", "C5", "HATCH", "C3", "C2"}},
        {"pipe 2-line",
         TevbDbDispRepPipeFlex2Line::desc(),
         pipe,
         kOblique,
         {"C0", "C4", "C3", "C2"}},
        {"duct model",
         TevbDbDispRepDuctFlexModel::desc(),
         duct,
         kOblique,
         {"C0", "C4", "C5", "C3"}},
        {"pipe model", TevbDbDispRepPipeFlexModel::desc(), pipe, kOblique, {"C0", "C4", "C3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layeredProps(c.rep);
        ASSERT_EQ(draw(c.rep, c.id, c.view), Zkad::eOk);
        EXPECT_EQ(layers(), c.layers);
    }
    // A hidden component skips its step only.
    showComponent(TevbDbDispRepDuctFlex2Line::desc(), 4, false);
    ASSERT_EQ(draw(TevbDbDispRepDuctFlex2Line::desc(), duct, kOblique), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C5", "HATCH", "C3", "C2"}));
}

// Haloed lines: the body pair 0/1, insulation 8/9 and (duct) lining 10/11, the outline 6/7 and
// the pattern 4/5; the duct's hatch only seen along +Z or -Z.
TEST_F(FlexDisplayTest, HaloedLineComponentsAndTheHatchOnlyAlongZ) {
    const ZkDbObjectId duct = addFlex<TevbDbDuctFlex>(60, {0, 0, 0}, 1.0, 0.5);
    const ZkDbObjectId pipe = addFlex<TevbDbPipeFlex>(60, {0, 100, 0}, 1.0, 0.5);
    layeredProps(TevbDbDispRepDuctFlexHaloedLine::desc());
    layeredProps(TevbDbDispRepPipeFlexHaloedLine::desc());
    struct Case {
        const char* name;
        ZkRxClass* rep;
        ZkDbObjectId id;
        ZkGeVector3d view;
        bool lining, hatch;
    } cases[] = {
        {"duct top", TevbDbDispRepDuctFlexHaloedLine::desc(), duct, ZkGeVector3d::kZAxis, true,
         true},
        {"duct bottom", TevbDbDispRepDuctFlexHaloedLine::desc(), duct, -ZkGeVector3d::kZAxis, true,
         true},
        {"duct side", TevbDbDispRepDuctFlexHaloedLine::desc(), duct, -ZkGeVector3d::kYAxis, true,
         false},
        {"pipe top", TevbDbDispRepPipeFlexHaloedLine::desc(), pipe, ZkGeVector3d::kZAxis, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(draw(c.rep, c.id, c.view), Zkad::eOk);
        EXPECT_GT(countOn("C0"), 0u);
        EXPECT_GT(countOn("C8"), 0u);
        EXPECT_EQ(countOn("C10") > 0, c.lining);
        EXPECT_EQ(countOn("HATCH") > 0, c.hatch);
        EXPECT_GT(countOn("C4"), 0u);
        const std::vector<std::string> seen = layers();
        // Body before insulation before the pattern.
        const auto at = [&seen](const char* l) {
            return std::find(seen.begin(), seen.end(), l) - seen.begin();
        };
        EXPECT_LT(at("C0"), at("C8"));
        EXPECT_LT(at("C8"), at("C4"));
    }
}

// Under the services' draw-mode override the haloed-line view keeps its pattern pair (4/5): only
// a reduced draw and the plain display hold it back there. The 1-line and 2-line patterns are
// left out under the override. Runs at the origin, far out on a tilted plane and a million out.
TEST_F(FlexDisplayTest, TheHaloedPatternStaysUnderTheDrawModeOverride) {
    layeredProps(TevbDbDispRepDuctFlexHaloedLine::desc());
    layeredProps(TevbDbDispRepPipeFlexHaloedLine::desc());
    layeredProps(TevbDbDispRepDuctFlex2Line::desc());
    struct Case {
        const char* name;
        ZkRxClass* rep;
        bool duct;
        ZkGePoint3d from;
        ZkGeMatrix3d placed;
    } cases[] = {
        {"duct at the origin", TevbDbDispRepDuctFlexHaloedLine::desc(), true, {0, 0, 0}, {}},
        {"pipe at the origin", TevbDbDispRepPipeFlexHaloedLine::desc(), false, {0, 100, 0}, {}},
        {"duct far out, tilted",
         TevbDbDispRepDuctFlexHaloedLine::desc(),
         true,
         {0, 0, 0},
         ZkGeMatrix3d::translation({5000, 3000, 0}) *
             ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3).normal())},
        {"pipe a million out",
         TevbDbDispRepPipeFlexHaloedLine::desc(),
         false,
         {0, 0, 0},
         ZkGeMatrix3d::translation({1e6, -1e6, 2e3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId id =
            c.duct ? addFlex<TevbDbDuctFlex>(60, c.from) : addFlex<TevbDbPipeFlex>(60, c.from);
        if (!c.placed.isEqualTo(ZkGeMatrix3d::kIdentity)) {
            ZkDbObjectPointer<TevbDbMultiSegment> flex(id, ZkDb::kForWrite);
            ASSERT_EQ(flex->transformBy(c.placed), Zkad::eOk);
        }
        ZkGeVector3d view = ZkGeVector3d::kZAxis;
        view.transformBy(c.placed);
        // The reference: without the override the pattern pair is drawn.
        ASSERT_EQ(draw(c.rep, id, view), Zkad::eOk);
        const size_t pattern = countOn("C4");
        ASSERT_GT(pattern, 0u);
        ASSERT_GT(countOn("C0"), 0u);
        if (c.duct) {
            ASSERT_EQ(draw(TevbDbDispRepDuctFlex2Line::desc(), id, view), Zkad::eOk);
            ASSERT_GT(countOn("C2"), 0u);
        }
        tevbServiceState()->drawModeOverride = true;
        ASSERT_EQ(draw(c.rep, id, view), Zkad::eOk);
        EXPECT_EQ(countOn("C4"), pattern);
        EXPECT_GT(countOn("C0"), 0u);
        if (c.duct) {
            // The 2-line pattern is one the override does leave out.
            ASSERT_EQ(draw(TevbDbDispRepDuctFlex2Line::desc(), id, view), Zkad::eOk);
            EXPECT_EQ(countOn("C2"), 0u);
        }
        tevbServiceState()->drawModeOverride = false;
    }
}

// The single-line pattern code -1 leaves the 1-line view without a pattern, every other 1-line
// component still drawn, and the 2-line pattern in place; a plain display suppresses the
// patterns and the 2-line flagged step, and the pipe's 1-line outline.
TEST_F(FlexDisplayTest, NoPatternInOneViewLeavesTheOtherAndPlainDisplaySuppresses) {
    const ZkDbObjectId duct = addFlex<TevbDbDuctFlex>(60);
    const ZkDbObjectId pipe = addFlex<TevbDbPipeFlex>(60, {0, 100, 0});
    layeredProps(TevbDbDispRepDuctFlex1Line::desc());
    layeredProps(TevbDbDispRepDuctFlex2Line::desc());
    layeredProps(TevbDbDispRepPipeFlex1Line::desc());
    {
        ZkDbObjectPointer<TevbDbDuctFlex> flex(duct, ZkDb::kForWrite);
        ASSERT_EQ(flex->setSingleLinePattern(-1), Zkad::eOk);
    }
    ASSERT_EQ(draw(TevbDbDispRepDuctFlex1Line::desc(), duct, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C3"}));
    ASSERT_EQ(draw(TevbDbDispRepDuctFlex2Line::desc(), duct, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_GT(countOn("C2"), 0u);

    for (const ZkDbObjectId& id : {duct, pipe}) {
        ZkDbObjectPointer<TevbDbMultiSegment> flex(id, ZkDb::kForWrite);
        ASSERT_EQ(flex->getImpForWrite()->setPlainDisplay(true), Zkad::eOk);
    }
    ASSERT_EQ(draw(TevbDbDispRepDuctFlex2Line::desc(), duct, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(countOn("C2"), 0u);
    EXPECT_GT(countOn("C0"), 0u);
    // The duct's 1-line outline stays, the pipe's goes; both keep their centre lines.
    ASSERT_EQ(draw(TevbDbDispRepDuctFlex1Line::desc(), duct, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C3"}));
    ASSERT_EQ(draw(TevbDbDispRepPipeFlex1Line::desc(), pipe, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0"}));
}

// Pitches: a run 2.6 spacings long shows three pitches, one 2.4 long two, one shorter than a
// spacing none; a zero spacing takes the drawing's annotation scale (not its display scale).
TEST_F(FlexDisplayTest, PitchesFollowSpacingRemainderAndAnnotationScale) {
    ASSERT_EQ(db->setAnnotationScale(10.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(db.get(), 2.0), Zkad::eOk);
    layeredProps(TevbDbDispRepDuctFlex1Line::desc());
    // Code 0: a line across at every station.
    auto linesAcross = [this](double length, double spacing) {
        const ZkDbObjectId id = addFlex<TevbDbDuctFlex>(length, {0, 0, 0});
        {
            ZkDbObjectPointer<TevbDbDuctFlex> flex(id, ZkDb::kForWrite);
            EXPECT_EQ(flex->setSingleLinePattern(0), Zkad::eOk);
            EXPECT_EQ(flex->setSingleLineSpacing(spacing), Zkad::eOk);
        }
        EXPECT_EQ(draw(TevbDbDispRepDuctFlex1Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
        return countOn("C2");
    };
    const size_t three = linesAcross(26.0, 10.0);
    const size_t two = linesAcross(24.0, 10.0);
    EXPECT_GT(three, 0u);
    EXPECT_EQ(three, two + 1);
    EXPECT_EQ(linesAcross(9.0, 10.0), 0u);
    EXPECT_EQ(linesAcross(26.0, 0.0), three);
}

// A run seen along its own path has no sampled path in the view (it is one spot there): the
// pattern is drawn along the run itself, at the stations along its length.
TEST_F(FlexDisplayTest, ARunSeenAlongItsOwnPathDrawsThePatternAlongItself) {
    struct Case {
        const char* name;
        ZkRxClass* rep;
        ZkGeVector3d view;
    } cases[] = {
        {"1-line seen along +X", TevbDbDispRepDuctFlex1Line::desc(), {1, 0, 0}},
        {"1-line seen along -X", TevbDbDispRepDuctFlex1Line::desc(), {-1, 0, 0}},
        {"2-line seen along +X", TevbDbDispRepDuctFlex2Line::desc(), {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layeredProps(c.rep);
        const ZkDbObjectId id = addFlex<TevbDbDuctFlex>(26.0, {0, 0, 0});
        {
            ZkDbObjectPointer<TevbDbDuctFlex> flex(id, ZkDb::kForWrite);
            ASSERT_EQ(flex->setSingleLinePattern(0), Zkad::eOk);
            ASSERT_EQ(flex->setSingleLineSpacing(10.0), Zkad::eOk);
            ASSERT_EQ(flex->setDoubleLinePattern(0), Zkad::eOk);
            ASSERT_EQ(flex->setDoubleLineSpacing(10.0), Zkad::eOk);
        }
        ASSERT_EQ(draw(c.rep, id, c.view), Zkad::eOk);
        // Lines across the run at its stations, each drawn where the run is, between x = 0 and
        // x = 26.
        const size_t across = countOn("C2");
        ASSERT_GT(across, 0u);
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.traits.layer != "C2") continue;
            for (const ZkGePoint3d& q : p.worldPoints()) {
                EXPECT_GE(q.x, -1e-9);
                EXPECT_LE(q.x, 26.0 + 1e-9);
            }
        }
        // Seen from above the same run draws the same stations along its sampled path.
        ASSERT_EQ(draw(c.rep, id, ZkGeVector3d::kZAxis), Zkad::eOk);
        EXPECT_EQ(countOn("C2"), across);
    }
}

// The pattern follows the member's path laid in the view plane through the origin: an explode
// toward a plan view lays both patterns at z = 0; draw type 1 seen along +Z raises the 2-line
// pattern by the profile height (6), the 1-line pattern not.
TEST_F(FlexDisplayTest, PatternElevationFollowsTheDrawMode) {
    const ZkDbObjectId id = addFlex<TevbDbDuctFlex>(60, {0, 0, 50});
    layeredProps(TevbDbDispRepDuctFlex1Line::desc());
    layeredProps(TevbDbDispRepDuctFlex2Line::desc());
    struct Case {
        const char* name;
        ZkRxClass* rep;
        TevDrawContextClass cls;
        bool proxy;
        double z;
    } cases[] = {
        {"1-line explode", TevbDbDispRepDuctFlex1Line::desc(), TevDrawContextClass::kExplode, false,
         0.0},
        {"2-line explode", TevbDbDispRepDuctFlex2Line::desc(), TevDrawContextClass::kExplode, false,
         0.0},
        {"1-line draw type 1", TevbDbDispRepDuctFlex1Line::desc(), TevDrawContextClass::kStream,
         true, 0.0},
        {"2-line draw type 1", TevbDbDispRepDuctFlex2Line::desc(), TevDrawContextClass::kStream,
         true, 6.0},
        {"2-line viewport", TevbDbDispRepDuctFlex2Line::desc(), TevDrawContextClass::kViewportDraw,
         false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(draw(c.rep, id, ZkGeVector3d::kZAxis, c.cls, c.proxy), Zkad::eOk);
        const std::vector<double> z = heightsOn("C2");
        ASSERT_FALSE(z.empty());
        for (double h : z)
            EXPECT_NEAR(h, c.z, 1e-9);
    }
}

// The haloed lines a flexible run gives other displays follow the truth table of its
// haloed-line properties; none while the configuration does not use the representation and
// the body cache is on.
TEST_F(FlexDisplayTest, DisplayHaloedLinesFollowTheirTruthTable) {
    const ZkDbObjectId id = addFlex<TevbDbDuctFlex>(60, {0, 0, 0}, 1.5);
    ZkRxClass* rep = TevbDbDispRepDuctFlexHaloedLine::desc();
    layeredProps(rep);
    auto lines = [&](double* width) {
        ZkDbObjectPointer<TevbDbMultiSegment> flex(id, ZkDb::kForWrite);
        bool cached = false;
        TevbHaloedLines* got = flex->getImpForWrite()->getDisplayHaloedLines(
            ZkGeVector3d::kZAxis, cached, ZkGeMatrix3d(), 0);
        if (!got) return false;
        if (width) {
            double lo = 1e9, hi = -1e9;
            for (int i = 0; i < got->lineCount(); ++i)
                for (const ZkGePoint3d& q : got->lineAt(i)->points()) {
                    lo = std::min(lo, q.y);
                    hi = std::max(hi, q.y);
                }
            *width = hi - lo;
        }
        if (!cached) delete got;
        return true;
    };
    struct Case {
        const char* name;
        bool body, pattern, insulation;
        bool lines;
        double width; // across the run: 6 body, 6 + 2 * 1.5 with insulation
    } cases[] = {
        {"all on", true, true, true, true, 13.0},
        {"body only", true, false, false, true, 10.0},
        {"pattern only", false, true, false, true, 10.0},
        {"insulation only", false, false, true, true, 13.0},
        {"none", false, false, false, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ZkDbObjectPointer<TevDbDispProps> props(layeredProps(rep), ZkDb::kForWrite);
            TevImpDispProps* imp = props->propsForWrite();
            imp->component(0)->setVisible(c.body);
            imp->component(4)->setVisible(c.pattern);
            imp->component(8)->setVisible(c.insulation);
        }
        double width = 0.0;
        EXPECT_EQ(lines(&width), c.lines);
        if (c.lines) {
            EXPECT_NEAR(width, c.width, 1e-6);
        }
    }
    // The body cache on: the configuration draws flexible ducts with their 2-line kind only.
    showComponent(rep, 0, true);
    tevbServiceState()->deferringUpdates = true;
    EXPECT_FALSE(lines(nullptr));
    tevbServiceState()->drawModeOverride = true;
    EXPECT_TRUE(lines(nullptr));
}

// The properties that choose a flexible run's haloed lines are looked up for the run and its
// system definition only: an override on its style that hides everything changes nothing.
TEST_F(FlexDisplayTest, DisplayHaloedLinesLeaveTheStylesOverrideOut) {
    const ZkDbObjectId id = addFlex<TevbDbDuctFlex>(60);
    ZkRxClass* rep = TevbDbDispRepDuctFlexHaloedLine::desc();
    layeredProps(rep);
    ZkDbObjectId style;
    {
        ZkDbObjectPointer<TevbDbMultiSegment> flex(id, ZkDb::kForRead);
        style = flex->getImpForRead()->getStyleId();
    }
    ASSERT_FALSE(style.isNull());
    auto* hidden = new TevbDbDispPropsDuctHaloedLine;
    TevImpDispProps* imp = hidden->propsForWrite();
    for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
        imp->component(i)->setVisible(false);
    ASSERT_EQ(tevSetDisplayPropsOverride(style, rep, hidden), Zkad::eOk);
    hidden->close();
    ZkDbObjectPointer<TevbDbMultiSegment> flex(id, ZkDb::kForWrite);
    bool cached = false;
    TevbHaloedLines* got = flex->getImpForWrite()->getDisplayHaloedLines(ZkGeVector3d::kZAxis,
                                                                         cached, ZkGeMatrix3d(), 0);
    ASSERT_NE(got, nullptr);
    EXPECT_GT(got->lineCount(), 0);
    if (!cached) delete got;
}

// A flexible run that gives no lines of its own outline (it has no profile, so no body) draws
// its outline graphics instead, cut where a label lies on it: no drawn line crosses the label.
TEST_F(FlexDisplayTest, WithoutOutlineLinesTheOutlineIsDrawnCutAtItsLabels) {
    auto* flex = new TevbDbDuctFlex;
    std::unique_ptr<ZkGeCurve3d> c =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(60, 0, 0));
    ASSERT_EQ(flex->setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    flex->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(styleId);
    ZkDbObjectId id, label;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(id, flex), Zkad::eOk);
        flex->close();
        auto* mark = new ZkDbLine(ZkGePoint3d(30, 5, 0), ZkGePoint3d(30, 6, 0));
        ASSERT_EQ(space->appendZkDbEntity(label, mark), Zkad::eOk);
        mark->close();
    }
    FakeLabelCurves fake;
    fake.labels[label] = fakeTextLabelAt(ZkGePoint3d(30, 0, 0));
    ASSERT_EQ(tevbDrawingPart<TevDependencyService>(db.get())->addDependent(id, label), Zkad::eOk);
    struct AccessRestore {
        const TevbLabelCurveAccess* previous = tevbLabelCurveAccess();
        ~AccessRestore() { tevbSetLabelCurveAccess(previous); }
    } restore;
    tevbSetLabelCurveAccess(&fake);

    recorder.clear();
    {
        ZkDbObjectPointer<TevbDbMultiSegment> open(id, ZkDb::kForWrite);
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        EXPECT_EQ(open->getImpForWrite()->drawOwnHaloedLines(&ctx, false), Zkad::eOk);
    }
    size_t drawn = 0;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        const std::vector<ZkGePoint3d> points = p.worldPoints();
        drawn += points.size();
        for (size_t i = 1; i < points.size(); ++i) {
            const double lo = std::min(points[i - 1].x, points[i].x);
            const double hi = std::max(points[i - 1].x, points[i].x);
            EXPECT_FALSE(lo < 30.0 && hi > 30.0) << lo << " to " << hi;
        }
    }
    EXPECT_GT(drawn, 0u);
}

TEST(FlexDisplayClasses, NamesClassesAndCompatibleLists) {
    struct Case {
        ZkRxClass* cls;
        const char* dxf;
        const char* props;
        const char* flex;
    } cases[] = {
        {TevbDbDispRepDuctFlex1Line::desc(), "TEVB_DISP_REP_DUCTFLEX_1LINE", "TevbDbDispPropsDuct",
         "TevbDbDuctFlex"},
        {TevbDbDispRepDuctFlexHaloedLine::desc(), "TEVB_DISP_REP_DUCTFLEX_HALOEDLINE",
         "TevbDbDispPropsDuctHaloedLine", "TevbDbDuctFlex"},
        {TevbDbDispRepPipeFlex2Line::desc(), "TEVB_DISP_REP_PIPEFLEX_2LINE", "TevbDbDispPropsPipe",
         "TevbDbPipeFlex"},
        {TevbDbDispRepPipeFlexModel::desc(), "TEVB_DISP_REP_PIPEFLEX_MODEL", "TevbDbDispPropsPipe",
         "TevbDbPipeFlex"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.cls, nullptr);
        EXPECT_EQ(c.cls->dxfName(), c.dxf);
        std::unique_ptr<ZkRxObject> made(c.cls->create());
        auto* rep = TevDbDispRep::cast(made.get());
        ASSERT_NE(rep, nullptr);
        EXPECT_STREQ(rep->getDisplayPropsClass()->name().c_str(), c.props);
        EXPECT_STREQ(rep->getObjectClass()->name().c_str(), c.flex);
    }
    // The plan list on the duct's 2-line and the pipe's 1-line representation.
    TevbDbDispRepDuctFlex2Line duct2;
    TevbDbDispRepPipeFlex1Line pipe1;
    TevbDbDispRepDuctFlex1Line duct1;
    EXPECT_FALSE(duct2.getImpForRead()->compatibleReps().empty());
    EXPECT_FALSE(pipe1.getImpForRead()->compatibleReps().empty());
    EXPECT_TRUE(duct1.getImpForRead()->compatibleReps().empty());
}

// Flexible ducts and pipes seen through block references moved, turned, tilted and mirrored,
// from five directions, in the 1-line view and in the 2-line view showing its pattern alone:
// each draws, as seen along the view, what the same run placed in model space with the
// reference's transform draws. The pattern is laid along the run's path in the view plane of the
// run's own frame, where its strokes lie.
TEST_F(FlexDisplayTest, RunsThroughTurnedReferencesDrawAsPlacedInModelSpace) {
    struct Case {
        const char* name;
        const char* memberClass;
        ZkRxClass* oneLine;
        ZkRxClass* twoLine;
        std::function<ZkDbObjectId(const ZkDbObjectId&)> add; // into the block given
    } cases[] = {
        {"flexible duct", "TevbDbDuctFlex", TevbDbDispRepDuctFlex1Line::desc(),
         TevbDbDispRepDuctFlex2Line::desc(),
         [&](const ZkDbObjectId& block) { return patternedFlex<TevbDbDuctFlex>(block); }},
        {"flexible pipe", "TevbDbPipeFlex", TevbDbDispRepPipeFlex1Line::desc(),
         TevbDbDispRepPipeFlex2Line::desc(),
         [&](const ZkDbObjectId& block) { return patternedFlex<TevbDbPipeFlex>(block); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layeredProps(c.oneLine);
        {
            ZkDbObjectPointer<TevDbDispProps> props(layeredProps(c.twoLine), ZkDb::kForWrite);
            TevImpDispProps* imp = props->propsForWrite();
            for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
                imp->component(i)->setVisible(i == 2);
            if (imp->hatchComponent(0)) imp->hatchComponent(0)->setVisible(false);
        }
        {
            ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db.get(), true),
                                                         ZkDb::kForWrite);
            config->configForWrite()->setRepresentation(kTevViewKindPlan, c.memberClass,
                                                        c.oneLine->name());
            config->configForWrite()->setRepresentation(kTevViewKindReflected, c.memberClass,
                                                        c.twoLine->name());
        }
        ZkDbObjectId block;
        ASSERT_EQ(
            zkdbCreateBlock(db.get(), std::string("TURNED ") + c.name, ZkGePoint3d::kOrigin, block),
            Zkad::eOk);
        c.add(block);
        for (int kind : {kTevViewKindPlan, kTevViewKindReflected}) {
            SCOPED_TRACE(kind);
            expectTurnedReferencesDrawAsPlacedCopies(db.get(), block, DrawOptions().viewKind(kind),
                                                     nullptr, true);
        }
    }
}

namespace {

// Whether the outlines got are those want carried by the turn and move m about Z, seen from
// above: as many, each with as many points, every point within tol of one carried.
::testing::AssertionResult sameOutlinesCarried(const std::vector<std::vector<ZkGePoint3d>>& want,
                                               const std::vector<std::vector<ZkGePoint3d>>& got,
                                               const ZkGeMatrix3d& m, double tol) {
    if (want.size() != got.size())
        return ::testing::AssertionFailure() << got.size() << " outlines where " << want.size();
    for (size_t k = 0; k < want.size(); ++k) {
        if (want[k].size() != got[k].size())
            return ::testing::AssertionFailure() << "outline " << k << " of " << got[k].size()
                                                 << " points where " << want[k].size();
        for (const ZkGePoint3d& p : want[k]) {
            const ZkGePoint3d q = m * p;
            const bool found = std::any_of(got[k].begin(), got[k].end(), [&](const ZkGePoint3d& g) {
                return std::hypot(g.x - q.x, g.y - q.y) <= tol;
            });
            if (!found)
                return ::testing::AssertionFailure()
                       << "outline " << k << " has no point at (" << q.x << "," << q.y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// A smooth insulated duct round 0.25 through (0,0,0), (0.762,0.762,0) and (-0.554,2.350,0),
// turned 0.844 about Z and moved to (5149205,-4020588,1357939.24): its hatch seen from above is
// the hatch of the duct made at the origin carried there, point for point (49 points: traced on
// its solid placed there and carried back it came out with 63, and swept in its own frame along
// end tangents a rounding off the canonical ones its points lay elsewhere).
TEST_F(FlexDisplayTest, ASmoothDuctTurnedFarOutHatchesTheCanonicalOutlineCarried) {
    onlyTheHatch(TevbDbDispRepDuctFlex2Line::desc());
    const std::vector<ZkGePoint3d> fit{{0, 0, 0},
                                       {0.76186939628335459, 0.76186939628335448, 0},
                                       {-0.55383529788500618, 2.3498738564414725, 0}};
    const ZkGeMatrix3d at =
        ZkGeMatrix3d::translation(ZkGeVector3d(5149205, -4020588, 1357939.2433166504)) *
        ZkGeMatrix3d::rotation(0.84357817549133818, ZkGeVector3d::kZAxis);
    const ZkDbObjectId canonical =
        addSmoothDuct(fit, 0.25, 0.03651800150983036, ZkGeMatrix3d::kIdentity);
    const ZkDbObjectId placed = addSmoothDuct(fit, 0.25, 0.03651800150983036, at);
    ASSERT_EQ(draw(TevbDbDispRepDuctFlex2Line::desc(), canonical, ZkGeVector3d::kZAxis), Zkad::eOk);
    const std::vector<std::vector<ZkGePoint3d>> want = hatchOutlines();
    ASSERT_EQ(want.size(), 1u);
    ASSERT_GT(want[0].size(), 8u);
    ASSERT_EQ(draw(TevbDbDispRepDuctFlex2Line::desc(), placed, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_TRUE(sameOutlinesCarried(want, hatchOutlines(), at, 1e-6));
}

namespace {

// The distance seen from above (x and y) from p to the segment from a to b.
double distanceToSegment(const ZkGePoint3d& p, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double along = (p.x - a.x) * dx + (p.y - a.y) * dy;
    const double t = length2 > 0 ? std::clamp(along / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The distance seen from above from p to the outline's nearest edge: negative inside the
// outline, positive outside it.
double distanceOutside(const ZkGePoint3d& p, const std::vector<ZkGePoint3d>& outline) {
    double nearest = 1e300;
    bool inside = false;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const ZkGePoint3d& a = outline[j];
        const ZkGePoint3d& b = outline[i];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
        nearest = std::min(nearest, distanceToSegment(p, a, b));
    }
    return inside ? -nearest : nearest;
}

// What the strokes drawn on a layer reach, seen from above: how many points they have and how
// far the farthest stands outside all the outlines (0 when every point lies within one).
struct Overreach {
    size_t points = 0;
    double past = 0.0;
};
Overreach overreachOn(const ZkGiRecorder& recorder, const std::string& layer,
                      const std::vector<std::vector<ZkGePoint3d>>& outlines) {
    Overreach out;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        if (p.traits.layer != layer || p.kind == ZkGiPrimitiveKind::kText) continue;
        const bool curved =
            p.kind == ZkGiPrimitiveKind::kCircle || p.kind == ZkGiPrimitiveKind::kCircularArc;
        for (const ZkGePoint3d& q : curved ? p.worldSamples(32) : p.worldPoints()) {
            double d = 1e300;
            for (const std::vector<ZkGePoint3d>& outline : outlines)
                d = std::min(d, distanceOutside(q, outline));
            out.past = std::max(out.past, d);
            ++out.points;
        }
    }
    return out;
}

} // namespace

// A smooth flexible duct or pipe round 2 through (0,0), (10,0) and (20,3), seen from above: every
// stroke of its pattern 2 apart, 2-line and haloed, lies within the outline its body shows (its
// solid cut through the plane of its path). Drawn along the spline sampled at the drawing's
// tolerance (1), in place of the path the body is swept along (chords within a twentieth of the
// section), its hexagons stood 0.22 past one side. The ribs stand square across the path at its
// stations and keep within the outline to the last digits; a hexagon's strokes on to the next
// station keep the station's own side, which leans off the end run by the last chord's turn
// (0.009 past the end face here).
TEST_F(FlexDisplayTest, ASmoothRunsPatternLiesWithinItsBodysOutline) {
    const std::vector<ZkGePoint3d> fit{{0, 0, 0}, {10, 0, 0}, {20, 3, 0}};
    const ZkDbObjectId duct = addSmoothRun<TevbDbDuctFlex>(fit, 2.0, 0.0, ZkGeMatrix3d::kIdentity);
    const ZkDbObjectId pipe = addSmoothRun<TevbDbPipeFlex>(fit, 2.0, 0.0, ZkGeMatrix3d::kIdentity);
    auto setPattern = [&](const ZkDbObjectId& id, int32_t pattern) {
        ZkDbObjectPointer<TevbDbMultiSegment> chain(id, ZkDb::kForWrite);
        auto* flex = dynamic_cast<TevbImpFlexRun*>(chain->getImpForWrite());
        ASSERT_NE(flex, nullptr);
        EXPECT_EQ(flex->setDoubleLinePattern(pattern), Zkad::eOk);
        EXPECT_EQ(flex->setDoubleLineSpacing(2.0), Zkad::eOk);
    };
    // The reference: the outline of each body, cut through the plane of the path.
    const std::vector<std::vector<ZkGePoint3d>> ductOutlines = bodyOutlinesAt(duct, 0.0, 1e-4);
    ASSERT_EQ(ductOutlines.size(), 1u);
    ASSERT_GT(ductOutlines[0].size(), 8u);
    const std::vector<std::vector<ZkGePoint3d>> pipeOutlines = bodyOutlinesAt(pipe, 0.0, 1e-4);
    ASSERT_EQ(pipeOutlines.size(), 1u);
    struct Case {
        const char* name;
        ZkRxClass* rep;
        ZkDbObjectId id;
        const char* layer;
        int32_t pattern;
        double past; // the most a stroke may stand outside the outline
    } cases[] = {
        {"duct 2-line ribs", TevbDbDispRepDuctFlex2Line::desc(), duct, "C2", 0, 1e-9},
        {"duct 2-line hexagons", TevbDbDispRepDuctFlex2Line::desc(), duct, "C2", 4, 0.02},
        {"pipe 2-line hexagons", TevbDbDispRepPipeFlex2Line::desc(), pipe, "C2", 4, 0.02},
        {"duct haloed ribs", TevbDbDispRepDuctFlexHaloedLine::desc(), duct, "C4", 0, 1e-9},
        {"pipe haloed hexagons", TevbDbDispRepPipeFlexHaloedLine::desc(), pipe, "C4", 4, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPattern(c.id, c.pattern);
        layeredProps(c.rep);
        ASSERT_EQ(draw(c.rep, c.id, ZkGeVector3d::kZAxis), Zkad::eOk);
        const Overreach pattern =
            overreachOn(recorder, c.layer, c.id == duct ? ductOutlines : pipeOutlines);
        ASSERT_GT(pattern.points, 20u);
        EXPECT_LE(pattern.past, c.past);
    }
}

// The same runs' 1-line line, seen from above, keeps within a twentieth of the section (0.1)
// of the spline through their vertices, as their body's path does. Drawn along the segments
// the path was cut into at the drawing's tolerance (1), it ran straight from (0,0) to (10,0)
// where the spline passes 0.217 off it.
TEST_F(FlexDisplayTest, ASmoothRunsLineKeepsAsNearItsSplineAsItsBody) {
    const std::vector<ZkGePoint3d> fit{{0, 0, 0}, {10, 0, 0}, {20, 3, 0}};
    const ZkGeNurbCurve3d spline(fit, fit[1] - fit[0], fit[2] - fit[1]);
    struct Case {
        const char* name;
        ZkRxClass* rep;
        ZkDbObjectId id;
    } cases[] = {
        {"duct", TevbDbDispRepDuctFlex1Line::desc(),
         addSmoothRun<TevbDbDuctFlex>(fit, 2.0, 0.0, ZkGeMatrix3d::kIdentity)},
        {"pipe", TevbDbDispRepPipeFlex1Line::desc(),
         addSmoothRun<TevbDbPipeFlex>(fit, 2.0, 0.0, ZkGeMatrix3d::kIdentity)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layeredProps(c.rep);
        ASSERT_EQ(draw(c.rep, c.id, ZkGeVector3d::kZAxis), Zkad::eOk);
        double farthest = 0.0;
        size_t points = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.traits.layer != "C0" || p.kind != ZkGiPrimitiveKind::kPolyline) continue;
            const std::vector<ZkGePoint3d> line = p.worldPoints();
            for (size_t i = 0; i + 1 < line.size(); ++i)
                for (int k = 0; k <= 16; ++k) {
                    const ZkGePoint3d q = line[i] + (line[i + 1] - line[i]) * (k / 16.0);
                    farthest = std::max(farthest, spline.closestPointTo(q).distanceTo(q));
                    ++points;
                }
        }
        // What the case is about: the line is drawn, and reaches along the whole run.
        ASSERT_GT(points, 16u);
        EXPECT_LE(farthest, 0.1 + 1e-6);
    }
}

namespace {

// The distance seen from above from p to the polyline through the points.
double distanceToPolyline(const ZkGePoint3d& p, const std::vector<ZkGePoint3d>& points) {
    double nearest = 1e300;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        nearest = std::min(nearest, distanceToSegment(p, points[i], points[i + 1]));
    return nearest;
}

} // namespace

// Over generated smooth ducts: round 0.1 to 50 (against the drawing's tolerance of 1), through
// one to two turns of legs 4 to 20 diameters long turning up to a right angle, ribbed at a
// pitch of a quarter to two diameters, turned about Z and moved anywhere out to 1e6: every rib
// of the 2-line pattern (a stroke square across the path at each station), seen from above,
// lies within the section's half width of the path the duct's solid is swept along, its ends
// on that width. Only the pattern is drawn (the solid itself is cut in the case above).
RC_GTEST_FIXTURE_PROP(FlexDisplayTest, ASmoothDuctsRibsStandAcrossItsBodysPathWherever, ()) {
    const double diameter = *roundOr({1.0, 2.0}, between(0.1, 50.0, true));
    const auto legs = *rc::gen::container<std::vector<std::pair<double, double>>>(
        static_cast<std::size_t>(*anyIn(2, 4)),
        rc::gen::pair(between(4 * diameter, 20 * diameter),
                      roundOr({0.0, M_PI / 4, -M_PI / 2}, between(-M_PI / 2, M_PI / 2))));
    std::vector<ZkGePoint3d> fit{ZkGePoint3d::kOrigin};
    double heading = 0.0, length = 0.0;
    for (const auto& [leg, turn] : legs) {
        heading += turn;
        fit.push_back(fit.back() + ZkGeVector3d(std::cos(heading), std::sin(heading), 0) * leg);
        length += leg;
    }
    const double spacing = diameter * *roundOr({1.0, 0.5}, between(0.25, 2.0));
    const ZkGeVector3d to(*coordinate(1e6), *coordinate(1e6), *coordinate(1e3));
    const double turn = *roundOr({0.0, M_PI / 2}, between(-M_PI, M_PI));
    const ZkGeMatrix3d at =
        ZkGeMatrix3d::translation(to) * ZkGeMatrix3d::rotation(turn, ZkGeVector3d::kZAxis);
    for (const ZkGePoint3d& p : fit)
        RC_LOG() << "through (" << p.x << "," << p.y << ")\n";
    RC_LOG() << "round " << diameter << ", ribs " << spacing << " apart, turned " << turn
             << ", moved to (" << to.x << "," << to.y << "," << to.z << ")\n";
    const ZkDbObjectId id = addSmoothRun<TevbDbDuctFlex>(fit, diameter, 0.0, at);
    std::vector<ZkGePoint3d> swept;
    {
        ZkDbObjectPointer<TevbDbDuctFlex> flex(id, ZkDb::kForWrite);
        RC_ASSERT(flex->setDoubleLinePattern(0) == Zkad::eOk);
        RC_ASSERT(flex->setDoubleLineSpacing(spacing) == Zkad::eOk);
        // The path the solid is swept along, in the chain's own frame, carried into the world.
        const TevbImpMultiSegment* imp = flex->getImpForRead();
        std::vector<std::vector<ZkGePoint3d>> paths;
        double reach = 0.0;
        RC_ASSERT(imp->getSmoothSweepPaths(0, 0.0, paths, reach));
        for (const ZkGePoint3d& p : paths.back())
            swept.push_back(imp->placement() * p);
    }
    {
        ZkDbObjectPointer<TevDbDispProps> props(layeredProps(TevbDbDispRepDuctFlex2Line::desc()),
                                                ZkDb::kForWrite);
        TevImpDispProps* imp = props->propsForWrite();
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
            imp->component(i)->setVisible(i == 2);
        if (imp->hatchComponent(0)) imp->hatchComponent(0)->setVisible(false);
    }
    RC_ASSERT(draw(TevbDbDispRepDuctFlex2Line::desc(), id, ZkGeVector3d::kZAxis) == Zkad::eOk);
    const double tol = 1e-9 * (diameter + length) + 1e-12 * to.length();
    size_t ends = 0;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        if (p.traits.layer != "C2") continue;
        for (const ZkGePoint3d& q : p.worldPoints()) {
            const double d = distanceToPolyline(q, swept);
            if (!(d <= diameter / 2 + tol))
                RC_FAIL("a rib stands " + std::to_string(d - diameter / 2) +
                        " past the body's half width");
            ends += std::fabs(d - diameter / 2) <= tol;
        }
    }
    // The ribs reach the body's sides (an end may lie nearer another stretch of the path where
    // it bends).
    RC_ASSERT(ends > 0u);
}

// The area a closed outline of the XY plane covers.
double coveredArea(const std::vector<ZkGePoint3d>& loop) {
    double twice = 0.0;
    for (size_t k = 0; k < loop.size(); ++k) {
        const ZkGePoint3d& p = loop[k];
        const ZkGePoint3d& q = loop[(k + 1) % loop.size()];
        twice += (p.x - loop[0].x) * (q.y - loop[0].y) - (q.x - loop[0].x) * (p.y - loop[0].y);
    }
    return std::fabs(twice) / 2;
}

// The spline a smooth duct through the fit points follows.
ZkGeNurbCurve3d smoothDuctSpline(const std::vector<ZkGePoint3d>& fit) {
    return ZkGeNurbCurve3d(fit, fit[1] - fit[0], fit.back() - fit[fit.size() - 2]);
}

// The area a smooth duct round `diameter` through the fit points covers in plan: its spline's
// length times its diameter.
double smoothDuctPlanArea(const std::vector<ZkGePoint3d>& fit, double diameter) {
    const ZkGeNurbCurve3d spline = smoothDuctSpline(fit);
    ZkGeInterval range;
    spline.getInterval(range);
    return spline.length(range.lowerBound(), range.upperBound()) * diameter;
}

// Whether a smooth duct round `diameter` through the fit points (bending gently, in the XY
// plane) hatches in plan the area it covers: one outline, no point of it further from the
// spline than half the diameter and the chords' sampling tolerance, covering the spline's length times the
// diameter to 3%.
::testing::AssertionResult hatchesWhatItCovers(const std::vector<ZkGePoint3d>& fit,
                                                double diameter,
                                                const std::vector<std::vector<ZkGePoint3d>>& hatch) {
    if (hatch.size() != 1)
        return ::testing::AssertionFailure() << hatch.size() << " hatch outlines where 1";
    const ZkGeNurbCurve3d spline = smoothDuctSpline(fit);
    ZkGeInterval range;
    spline.getInterval(range);
    const double length = spline.length(range.lowerBound(), range.upperBound());
    const double want = length * diameter;
    const double area = coveredArea(hatch[0]);
    if (std::fabs(area - want) > 0.03 * want)
        return ::testing::AssertionFailure() << "the hatch covers " << area << " where the duct "
                                             << want << " (" << length << " long)";
    // The body follows chords of the spline within the sampling tolerance of its section.
    const double reach = diameter / 2 + tevbCoveredSweepTolerance(nullptr, diameter);
    const int n = 2000;
    for (const ZkGePoint3d& p : hatch[0]) {
        double off = HUGE_VAL;
        for (int i = 0; i <= n; ++i)
            off = std::min(off, p.distanceTo(spline.evalPoint(range.lowerBound() +
                                                              range.length() * i / n)));
        if (off > reach + length / n)
            return ::testing::AssertionFailure()
                   << "the hatch reaches (" << p.x << "," << p.y << "), " << off
                   << " from the duct's path";
    }
    return ::testing::AssertionSuccess();
}

// A smooth duct hatches in plan the area it covers. Seen from above, the silhouette of its swept
// body's side lies along a line of the parameter grid the kernel traces silhouettes on, where
// the normal's component along the view is a rounding either side of zero: the silhouette came
// back in fragments turned either way, and the hatch traced round them filled a sliver at the
// start or a slab across the bends.
TEST_F(FlexDisplayTest, ASmoothDuctHatchesInPlanTheAreaItCovers) {
    onlyTheHatch(TevbDbDispRepDuctFlex2Line::desc());
    const std::vector<std::vector<ZkGePoint3d>> paths{
        {{0, 0, 0}, {3, 4, 0}, {20, 4, 0}},
        {{0, 0, 0}, {10, 0, 0}, {20, 3, 0}},
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {25, 12, 0}},
    };
    for (const auto& fit : paths) {
        SCOPED_TRACE(::testing::Message() << fit.size() << " points to (" << fit.back().x << ","
                                          << fit.back().y << ")");
        const ZkDbObjectId duct = addSmoothDuct(fit, 2.0, 0.0, ZkGeMatrix3d::kIdentity);
        // The reference: the duct's body, cut through the plane of its path, is one outline
        // covering its length times its diameter.
        const std::vector<std::vector<ZkGePoint3d>> body = bodyOutlinesAt(duct, 0.0, 1e-4);
        ASSERT_EQ(body.size(), 1u);
        const double area = smoothDuctPlanArea(fit, 2.0);
        ASSERT_NEAR(coveredArea(body[0]), area, 0.03 * area);
        ASSERT_EQ(draw(TevbDbDispRepDuctFlex2Line::desc(), duct, ZkGeVector3d::kZAxis), Zkad::eOk);
        EXPECT_TRUE(hatchesWhatItCovers(fit, 2.0, hatchOutlines()));
    }
}

// The same for any smooth duct bending gently through three points in plan. Half its legs run
// along an axis of the plan (+X, +Y, -X or -Y, to the last digit: there the body's side lies
// along a line of the kernel's silhouette grid, square to the view to a rounding), the others
// any way.
RC_GTEST_FIXTURE_PROP(FlexDisplayTest, AnySmoothDuctHatchesInPlanTheAreaItCovers, ()) {
    onlyTheHatch(TevbDbDispRepDuctFlex2Line::desc());
    // (A thinner duct, or one of more bends, samples its path finer and costs more a case under
    // the sanitizers: the fixed cases above hold the S of three legs.)
    const double diameter = *rc::gen::element(2.0, 3.7);
    const int legs = 2;
    std::vector<ZkGePoint3d> fit{ZkGePoint3d::kOrigin};
    double heading = *rc::gen::element(0.0, M_PI / 2, M_PI, -M_PI / 2, 0.3, -2.0);
    const ZkGeVector3d axes[] = {ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                                 -ZkGeVector3d::kXAxis, -ZkGeVector3d::kYAxis};
    for (int k = 0; k < legs; ++k) {
        // Legs of at least five diameters, each turning less than 50 degrees from the last: an
        // axis leg runs along the axis nearest the last heading (at most 45 degrees off it).
        const double leg = diameter * (5 + *rc::gen::inRange(0, 100) / 10.0);
        ZkGeVector3d along;
        if (*rc::gen::arbitrary<bool>()) {
            const long quarter = std::lround(heading / (M_PI / 2));
            heading = static_cast<double>(quarter) * M_PI / 2;
            along = axes[((quarter % 4) + 4) % 4];
        } else {
            if (k > 0) heading += (*rc::gen::inRange(-50, 51)) * M_PI / 180;
            along = ZkGeVector3d(std::cos(heading), std::sin(heading), 0);
        }
        fit.push_back(fit.back() + along * leg);
    }
    const ZkDbObjectId duct = addSmoothDuct(fit, diameter, 0.0, ZkGeMatrix3d::kIdentity);
    RC_ASSERT(draw(TevbDbDispRepDuctFlex2Line::desc(), duct, ZkGeVector3d::kZAxis) == Zkad::eOk);
    const ::testing::AssertionResult covered =
        hatchesWhatItCovers(fit, diameter, hatchOutlines());
    if (!covered) RC_FAIL(covered.message());
}

} // namespace flex_flexdisplays_test
