// The fitting display representations: the per-draw data, the fixed draw order with its
// component brackets, refusals, grips, the tray pattern's strokes, the haloed lines the fitting
// keeps, and a small duct network with fittings drawn through every view kind.

#include "tessaly45/run/familydisplayfixture.h"

#include "kit.h"
#include "samples.h"
#include "support/carried.h"
#include "support/dependentboxes.h"
#include "support/drawing.h"
#include "support/drawone.h"
#include "support/filing.h"
#include "support/placements.h"

#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingdisplays.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/outlinecache.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/family/runprops.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/runsupport.h"
#include "tessaly45/run/segment.h"
#include "tevbase/dependents.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/objectcheck.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/blockreference.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/gi/recorder.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace fitting_fittingdisplays_test {

namespace fs = std::filesystem;

namespace {

const ZkGeVector3d kOblique(1.0, -1.0, 1.0);

class FittingDisplayTest : public FamilyDisplayTest {
protected:
    // The fitting views size what they draw by the drawing's display scale, never by its
    // annotation scale: the two are kept apart in every test here.
    void SetUp() override {
        FamilyDisplayTest::SetUp();
        ASSERT_EQ(db->setAnnotationScale(7.0), Zkad::eOk);
    }
    // The polylines the duct fitting's 1-line representation draws seen along +Z.
    size_t oneLinePolylinesAlongZ(const ZkDbObjectId& id) {
        EXPECT_EQ(draw(TevbDbDispRepDuctFitting1Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
        size_t n = 0;
        for (const ZkGiPrimitive& p : recorder.primitives())
            n += p.kind == ZkGiPrimitiveKind::kPolyline;
        return n;
    }
    // A definition of the curves (definition coordinates), each swept with a width x height
    // rectangle centred on its path (the end profile of a segment: endWidth when given), as the
    // drawing's default definitions are built.
    ZkDbObjectId addDefinition(const std::string& name,
                               const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                               double width = 20.0, double height = 10.0, double endWidth = 0.0) {
        TevbDictFittingDef dict(db.get());
        auto* def = new TevbDbFittingDef;
        ZkDbObjectId id;
        EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
        for (const auto& curve : curves) {
            std::unique_ptr<ZkGeCurve3d> path = curve->copy();
            auto sweep = std::make_unique<TevbGeCurveSweep>();
            EXPECT_EQ(sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
            auto profile = std::make_unique<TevProfile>();
            EXPECT_EQ(profile->makeRectangle(width, height), Zkad::eOk);
            EXPECT_EQ(sweep->setStartProfile(std::move(profile)), Zkad::eOk);
            if (endWidth > 0.0) {
                auto end = std::make_unique<TevProfile>();
                EXPECT_EQ(end->makeRectangle(endWidth, height), Zkad::eOk);
                EXPECT_EQ(sweep->setEndProfile(std::move(end)), Zkad::eOk);
            }
            sweep->setStartRotation(0.0);
            sweep->setEndRotation(kTevbSweepUnsetRotation);
            // The definition takes the sweep.
            EXPECT_EQ(def->addSegment(sweep.release()), Zkad::eOk);
        }
        def->close();
        return id;
    }

    // A fitting of the family on a definition, with the drawing's defaults, moved to `at` and
    // turned by `angle` about Z.
    template <class Fitting>
    ZkDbObjectId addFitting(const ZkDbObjectId& def, const ZkGePoint3d& at = {0, 0, 0},
                            double angle = 0.0, const ZkDbObjectId& block = ZkDbObjectId()) {
        auto* fitting = new Fitting;
        EXPECT_EQ(fitting->setDatabaseDefaults(db.get()), Zkad::eOk);
        EXPECT_EQ(tevSetDefaultsIfWritable(fitting, db.get()), Zkad::eOk);
        EXPECT_EQ(fitting->setFittingDefId(def), Zkad::eOk);
        TevbImpFitting* imp = fitting->getImpForWrite();
        imp->setLocation(at);
        imp->setRotation(angle);
        {
            // The definition builds its bodies with the fitting's style.
            ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
            if (open && open->getImpForRead()->getFittingStyleId().isNull()) {
                EXPECT_EQ(open->getImpForWrite()->setFittingStyleId(imp->getStyleId()), Zkad::eOk);
            }
        }
        return testAppendToBlock(block.isNull() ? db->modelSpaceId() : block, fitting);
    }

    // A fitting whose first end lies at `from`, turned about Z so that its path leaves that end
    // along `along`; `to` is its other end.
    template <class Fitting>
    ZkDbObjectId fittingFrom(const ZkDbObjectId& def, const ZkGePoint3d& from,
                             const ZkGeVector3d& along, ZkGePoint3d& to) {
        const ZkDbObjectId id = addFitting<Fitting>(def);
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        TevbImpFitting* imp = fitting->getImpForWrite();
        std::vector<ZkGePoint3d> ends;
        EXPECT_EQ(sampleTurnFittingToLeave(imp, along, ends), Zkad::eOk);
        if (ends.size() != 2) return id;
        const ZkGeVector3d shift = from - ends[0];
        imp->setLocation(imp->location() + shift);
        to = ends[1] + shift;
        return id;
    }

    // An elbow: a quarter arc of radius 20 from the origin along +X turning to +Y.
    ZkDbObjectId elbowDef(const std::string& name = "ELBOW") {
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        curves.push_back(
            std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 20, 0), ZkGeVector3d::kZAxis,
                                            ZkGeVector3d(0, -1, 0), 20.0, 0.0, M_PI / 2));
        return addDefinition(name, curves);
    }
    // A straight piece of length along +X.
    ZkDbObjectId straightDef(const std::string& name, double length, double width = 20.0,
                             double endWidth = 0.0) {
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        curves.push_back(
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(length, 0, 0)));
        return addDefinition(name, curves, width, 10.0, endWidth);
    }

    // Appends a run of the profile and style from `at` along direction, length long.
    ZkDbObjectId appendRun(TevbDbSegment* run, const ZkDbObjectId& profile, const ZkGePoint3d& at,
                           double length, const ZkGeVector3d& direction,
                           const ZkDbObjectId& style) {
        TevbImpSegment* imp = run->getImpForWrite();
        imp->setLocation(at);
        imp->setStyleId(style);
        EXPECT_EQ(imp->setProfile(profile), Zkad::eOk);
        EXPECT_EQ(imp->setPathDirection(direction), Zkad::eOk);
        EXPECT_EQ(imp->setLineLength(length), Zkad::eOk);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
        run->close();
        return id;
    }

    // The points of the duct hatch the fitting draws in its 2-line view seen along view.
    std::vector<ZkGePoint3d> ductHatchPoints(const ZkDbObjectId& id, const ZkGeVector3d& view) {
        EXPECT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), id, view), Zkad::eOk);
        return pointsOn("HATCH");
    }

    // The same points in the same order, each within 1e-9.
    static void expectSamePoints(const std::vector<ZkGePoint3d>& got,
                                 const std::vector<ZkGePoint3d>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_LT(got[i].distanceTo(want[i]), 1e-9) << i;
    }

    // A change of the definition, which ends every outline kept from it.
    void touchDefinition(const ZkDbObjectId& def) {
        ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
        open->recordModified();
    }

    // Draws the fitting through the representation: the begin's answer; the recording is kept.
    Zkad::ErrorStatus draw(ZkRxClass* repClass, const ZkDbObjectId& id, const ZkGeVector3d& view,
                           TevDrawContextClass cls = TevDrawContextClass::kViewportDraw,
                           bool reduced = false, bool proxy = false) {
        recorder.clear();
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), repClass, true),
                                            ZkDb::kForRead);
        EXPECT_TRUE(rep);
        OneDraw draw(recorder, db.get(),
                     DrawOptions().view(view).drawClass(cls).reduced(reduced).proxy(proxy));
        std::unique_ptr<ZkRxObject> made(rep->getDrawDataClass()->create());
        auto* data = TevbDispRepTDataFitting::cast(made.get());
        EXPECT_NE(data, nullptr);
        const Zkad::ErrorStatus es = draw.representation(rep.object(), id, *data, [&] {
            last = Seen{data->orientation, data->drawMode, data->viewIndex, data->usePlanGraphics,
                        data->usesTakeoff};
        });
        EXPECT_TRUE(draw.opened());
        EXPECT_EQ(draw.context().componentDepth(), 0u);
        EXPECT_EQ(draw.context().transformDepth(), 0u);
        EXPECT_EQ(data->style, nullptr);
        EXPECT_EQ(data->displayProps, nullptr);
        return es;
    }

    struct Seen {
        int orientation = -1, drawMode = -1, viewIndex = -1;
        bool usePlanGraphics = false, usesTakeoff = false;
    } last;
};

} // namespace

// The per-draw data across view directions and context kinds: a flat fitting seen from above
// lies with its normal along the view (0) and draws through its plan lines; seen from the side
// its normal runs across the view (2); seen along its start it is 1; an oblique view is 3.
TEST_F(FittingDisplayTest, BeginFillsTheDrawDataForEachViewAndContext) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef());
    struct Case {
        ZkGeVector3d view;
        TevDrawContextClass cls;
        int orientation, drawMode, viewIndex;
        bool plan;
    } cases[] = {
        {ZkGeVector3d::kZAxis, TevDrawContextClass::kViewportDraw, 0, 0, 0, true},
        {-ZkGeVector3d::kZAxis, TevDrawContextClass::kViewportDraw, 0, 0, 1, false},
        {-ZkGeVector3d::kYAxis, TevDrawContextClass::kViewportDraw, 2, 0, 2, false},
        {ZkGeVector3d::kXAxis, TevDrawContextClass::kViewportDraw, 1, 0, 5, false},
        {kOblique, TevDrawContextClass::kViewportDraw, 3, 0, 6, false},
        {ZkGeVector3d::kZAxis, TevDrawContextClass::kExplode, 0, 2, 0, true},
        {ZkGeVector3d::kZAxis, TevDrawContextClass::kStream, 0, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewIndex);
        ASSERT_EQ(draw(TevbDbDispRepFitting2Line::desc(), elbow, c.view, c.cls), Zkad::eOk);
        EXPECT_EQ(last.orientation, c.orientation);
        EXPECT_EQ(last.drawMode, c.drawMode);
        EXPECT_EQ(last.viewIndex, c.viewIndex);
        EXPECT_EQ(last.usePlanGraphics, c.plan);
    }
    // The members' override: draw mode 3 and no plan lines.
    tevbServiceState()->drawModeOverride = true;
    ASSERT_EQ(draw(TevbDbDispRepFitting2Line::desc(), elbow, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(last.drawMode, 3);
    EXPECT_FALSE(last.usePlanGraphics);
}

// Draw mode 3: the silhouettes, and the solid in colour 255 set back along the view by twice the
// drawing's offset distance. Streamed out as proxy graphics the solid is a host solid: the
// elbow's top face (10 high, centred on its path) seen from above lies 0.02 below z 5. On screen
// a solid shows its silhouettes, so the colour-255 copy is silhouettes too.
TEST_F(FittingDisplayTest, DrawModeThreeSetsTheSolidBackBehindItsSilhouettes) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef());
    tevbServiceState()->drawModeOverride = true;
    struct Case {
        const char* name;
        TevDrawContextClass cls;
        bool proxy;
    } cases[] = {{"proxy stream", TevDrawContextClass::kStream, true},
                 {"on screen", TevDrawContextClass::kViewportDraw, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(draw(TevbDbDispRepFitting2Line::desc(), elbow, ZkGeVector3d::kZAxis, c.cls, false,
                       c.proxy),
                  Zkad::eOk);
        EXPECT_EQ(last.drawMode, 3);
        double solidTop = -1e9;
        size_t others = 0, setBack = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.traits.color != 255) {
                ++others;
                continue;
            }
            ++setBack;
            for (const ZkGePoint3d& q : p.worldPoints())
                solidTop = std::max(solidTop, q.z);
        }
        EXPECT_GT(others, 0u); // the silhouettes
        EXPECT_GT(setBack, 0u);
        if (c.proxy) EXPECT_NEAR(solidTop, 5.0 - 2.0 * tevDrawingOffset(db.get()), 1e-9);
    }
}

// 3 for a style that does not open, 151 for a context with no graphics back end and for a
// drawing whose open has not completed; nothing stays open after a refusal.
TEST_F(FittingDisplayTest, RefusedBeginsCloseWhatTheyOpened) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef());
    const ZkDbObjectId styleless = addFitting<TevbDbDuctFitting>(elbowDef("E2"));
    {
        // Its style goes: the id no longer opens.
        auto* style = new TevbDbDuctFittingStyle;
        ZkDbObjectId gone;
        ASSERT_EQ(TevbDictDuctFittingStyle(db.get()).add("GONE", style, gone), Zkad::eOk);
        style->close();
        ZkDbObjectPointer<TevbDbFitting> fitting(styleless, ZkDb::kForWrite);
        fitting->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(gone);
        ZkDbObjectPointer<ZkDbObject> erased(gone, ZkDb::kForWrite);
        ASSERT_EQ(erased->erase(), Zkad::eOk);
    }
    EXPECT_EQ(draw(TevbDbDispRepFitting2Line::desc(), styleless, kOblique), Zkad::eInvalidInput);
    EXPECT_TRUE(recorder.primitives().empty());

    services->getDatabaseData(db.get())->openProcessed = false;
    EXPECT_EQ(draw(TevbDbDispRepFitting2Line::desc(), elbow, kOblique), Zkad::eIndexOutOfRange);
    services->getDatabaseData(db.get())->openProcessed = true;
    {
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(db.get(), TevbDbDispRepFitting2Line::desc(), true),
            ZkDb::kForRead);
        ZkDbObjectPointer<ZkDbEntity> entity(elbow, ZkDb::kForRead);
        TevDrawContext ctx(nullptr, db.get(), kOblique);
        TevbDispRepTDataFitting data;
        data.entity = entity.object();
        EXPECT_EQ(tevBeginDisplayRep(rep.object(), &ctx, &data), Zkad::eIndexOutOfRange);
        EXPECT_EQ(data.style, nullptr);
        EXPECT_EQ(data.systemDefinition, nullptr);
        tevEndDisplayRep(rep.object(), &ctx, &data);
    }
    // The style is free again: it opens for write.
    ZkDbObjectId style;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(elbow, ZkDb::kForRead);
        style = fitting->getImpForRead()->getStyleId();
    }
    ZkDbObject* open = nullptr;
    ASSERT_EQ(zkdbOpenObject(open, style, ZkDb::kForWrite), Zkad::eOk);
    open->close();
}

// The fixed order: custom blocks, segments, fitting, body, symbol, hatch, pattern; each step in
// its component. A duct fitting's 2-line kind draws its whole body in 0, its insulation in 4
// and its lining in 5 only with a thickness, the outline in 3, the hatch last.
TEST_F(FittingDisplayTest, DuctTwoLineBracketsEachStepInOrder) {
    layeredProps(TevbDbDispRepDuctFitting2Line::desc());
    const ZkDbObjectId plain = addFitting<TevbDbDuctFitting>(elbowDef());
    const ZkDbObjectId wrapped = addFitting<TevbDbDuctFitting>(elbowDef("E2"), {0, 100, 0});
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(wrapped, ZkDb::kForWrite);
        ASSERT_EQ(fitting->getImpForWrite()->setInsulationThickness(1.0), Zkad::eOk);
        ASSERT_EQ(fitting->getImpForWrite()->setLiningThickness(0.5), Zkad::eOk);
    }
    ASSERT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), plain, kOblique), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C3", "HATCH"}));
    ASSERT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), wrapped, kOblique), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C4", "C5", "C3", "HATCH"}));
    // A hidden component skips its step only.
    showComponent(TevbDbDispRepDuctFitting2Line::desc(), 4, false);
    ASSERT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), wrapped, kOblique), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C5", "C3", "HATCH"}));
}

// The kinds draw what their names say: the model kind facet bodies; 2-line the solid's lines;
// the plan and schematic kinds the path; a 1-line view end symbols where nothing is joined.
TEST_F(FittingDisplayTest, EveryGenericKindDrawsTheFitting) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef());
    for (ZkRxClass* kind :
         {TevbDbDispRepFitting1Line::desc(), TevbDbDispRepFitting2Line::desc(),
          TevbDbDispRepFittingHaloedLine::desc(), TevbDbDispRepFittingModel::desc(),
          TevbDbDispRepFittingPlan::desc(), TevbDbDispRepFittingSchematic::desc()}) {
        SCOPED_TRACE(kind->name());
        for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, kOblique}) {
            ASSERT_EQ(draw(kind, elbow, view), Zkad::eOk);
            EXPECT_FALSE(recorder.primitives().empty());
        }
    }
}

// A riser seen from above: the plan kind draws its start profile, the schematic kind a circle.
TEST_F(FittingDisplayTest, RiserShowsItsProfileInPlanAndACircleInSchematic) {
    // A straight piece whose X axis is turned up.
    const ZkDbObjectId riser = addFitting<TevbDbDuctFitting>(straightDef("RISER", 30.0));
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(riser, ZkDb::kForWrite);
        ASSERT_EQ(fitting->getImpForWrite()->setCoordSystem(ZkGePoint3d(), ZkGeVector3d::kZAxis,
                                                            -ZkGeVector3d::kYAxis),
                  Zkad::eOk);
    }
    ASSERT_EQ(draw(TevbDbDispRepFittingPlan::desc(), riser, ZkGeVector3d::kZAxis), Zkad::eOk);
    bool closedLoop = false;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        const std::vector<ZkGePoint3d> points = p.worldPoints();
        if (points.size() >= 4 && points.front().isEqualTo(points.back())) closedLoop = true;
    }
    EXPECT_TRUE(closedLoop);
    // The circle's radius is half the drawing's display scale, not its annotation scale.
    ASSERT_EQ(tevSetDrawingScale(db.get(), 3.0), Zkad::eOk);
    ASSERT_EQ(db->setAnnotationScale(7.0), Zkad::eOk);
    ASSERT_EQ(draw(TevbDbDispRepFittingSchematic::desc(), riser, ZkGeVector3d::kZAxis), Zkad::eOk);
    bool circle = false;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        if (p.kind != ZkGiPrimitiveKind::kCircle) continue;
        circle = true;
        EXPECT_NEAR(p.radius, 1.5, 1e-9);
    }
    EXPECT_TRUE(circle);
}

// Moving grips by a zero vector answers 157 and leaves the fitting in place; a real move
// moves its location.
TEST_F(FittingDisplayTest, ZeroGripMoveIsRefused) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef(), {5, 5, 0});
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepFitting2Line::desc(), true),
        ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbFitting> fitting(elbow, ZkDb::kForWrite);
    EXPECT_EQ(rep->moveGripPointsAt(fitting.object(), {0}, ZkGeVector3d()),
              Zkad::eDegenerateGeometry);
    EXPECT_TRUE(fitting->getLocation().isEqualTo({5, 5, 0}));
    EXPECT_EQ(rep->moveStretchPointsAt(fitting.object(), {0}, ZkGeVector3d(1, 2, 0)), Zkad::eOk);
    EXPECT_TRUE(fitting->getLocation().isEqualTo({6, 7, 0}));
    std::vector<ZkGePoint3d> grips;
    EXPECT_EQ(rep->getGripPoints(fitting.object(), grips), Zkad::eOk);
    EXPECT_EQ(grips.size(), 2u);
}

// The haloed-line drawing answers 3 after drawing and tells the services that haloed lines
// were drawn; a second plan request hands back the cached lines.
TEST_F(FittingDisplayTest, HaloedLinesDrawAndStayCachedStraightDown) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef());
    ZkDbObjectPointer<TevbDbFitting> fitting(elbow, ZkDb::kForWrite);
    TevbImpFitting* imp = fitting->getImpForWrite();
    TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                       TevDrawContextClass::kViewportDraw);
    ASSERT_FALSE(services->isPlanCacheInUse());
    EXPECT_EQ(imp->drawHaloedLines(&ctx, 1, false, 0.0), Zkad::eInvalidInput);
    EXPECT_FALSE(recorder.primitives().empty());
    EXPECT_TRUE(services->isPlanCacheInUse());
    bool cached = false;
    TevbHaloedLines* first =
        imp->buildHaloedLineGraphics(&ctx, ZkGeVector3d::kZAxis, 1, ZkGeMatrix3d(), cached, 0.0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(cached);
    TevbHaloedLines* second =
        imp->buildHaloedLineGraphics(&ctx, ZkGeVector3d::kZAxis, 1, ZkGeMatrix3d(), cached, 0.0);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(cached);
    // An oblique view is built every time (the caller's).
    TevbHaloedLines* oblique =
        imp->buildHaloedLineGraphics(&ctx, kOblique, 1, ZkGeMatrix3d(), cached, 0.0);
    ASSERT_NE(oblique, nullptr);
    EXPECT_FALSE(cached);
    delete oblique;
}

// Under the members' draw-mode override the haloed lines, built on the view plane, are lifted
// back to the fitting's depth along the view: from above and from below the elbow at z 7 draws
// its visible lines 7 higher than without the override, its hidden ones a unit tolerance more.
TEST_F(FittingDisplayTest, DrawModeOverrideLiftsHaloedLinesToTheFittingsDepth) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef(), {0, 0, 7});
    ZkDbObjectPointer<TevbDbFitting> fitting(elbow, ZkDb::kForWrite);
    TevbImpFitting* imp = fitting->getImpForWrite();
    auto drawnPoints = [&](const ZkGeVector3d& view, bool hidden, bool lifted) {
        tevbServiceState()->drawModeOverride = lifted;
        recorder.clear();
        TevDrawContext ctx(&recorder, db.get(), view, TevDrawContextClass::kViewportDraw);
        imp->drawHaloedLines(&ctx, 1, hidden, 0.0);
        tevbServiceState()->drawModeOverride = false;
        std::vector<ZkGePoint3d> points;
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (const ZkGePoint3d& q : p.worldPoints())
                points.push_back(q);
        return points;
    };
    const double nudge = tevbUnitToleranceFactor(db.get());
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis}) {
        for (bool hidden : {false, true}) {
            SCOPED_TRACE(testing::Message() << view.z << (hidden ? " hidden" : " visible"));
            const std::vector<ZkGePoint3d> plain = drawnPoints(view, hidden, false);
            const std::vector<ZkGePoint3d> lifted = drawnPoints(view, hidden, true);
            if (!hidden) EXPECT_FALSE(plain.empty());
            ASSERT_EQ(lifted.size(), plain.size());
            const ZkGeVector3d rise(0, 0, hidden ? 7.0 + nudge : 7.0);
            for (size_t i = 0; i < plain.size(); ++i)
                EXPECT_TRUE(lifted[i].isEqualTo(plain[i] + rise)) << i;
        }
    }
}

// Without lines to draw, the fittings' modes other than the plain body, and a pipe fitting's
// plain body, draw the outline curves instead: the fitting's own curves when the outline
// operation works (0; it needs a dependent), else the definition's placed segment paths with
// the operation's 3. The plain body's insulation of a duct fitting, and a pipe fitting's other
// modes, draw nothing and answer 0. (Seen from above a flat elbow is built piece by piece, and
// its pieces take any thickness asked: the insulation is asked in an oblique view, where the
// fitting's own insulation, none, is built.)
TEST_F(FittingDisplayTest, WithoutHaloedLinesTheOutlineCurvesAreDrawnInstead) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef(), {100, 0, 0});
    const ZkDbObjectId pipe = addFitting<TevbDbPipeFitting>(elbowDef("PIPE ELBOW"), {100, 0, 0});
    // The elbow's path placed: the quarter arc about (100, 0) from (100, 20) to (80, 0).
    auto drawsThePath = [&] {
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            const std::vector<ZkGePoint3d> points =
                p.kind == ZkGiPrimitiveKind::kCircularArc ? p.worldSamples(16) : p.worldPoints();
            if (points.size() < 2) continue;
            const bool forward =
                points.front().isEqualTo({100, 20, 0}) && points.back().isEqualTo({80, 0, 0});
            const bool backward =
                points.back().isEqualTo({100, 20, 0}) && points.front().isEqualTo({80, 0, 0});
            if (forward || backward) return true;
        }
        return false;
    };
    auto drawHaloed = [&](const ZkDbObjectId& id, int mode, double t,
                          const ZkGeVector3d& view = ZkGeVector3d::kZAxis) {
        recorder.clear();
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        TevDrawContext ctx(&recorder, db.get(), view, TevDrawContextClass::kViewportDraw);
        return fitting->getImpForWrite()->drawHaloedLines(&ctx, mode, false, t);
    };
    // Kind 2 (the marked segments): the definition marks none.
    EXPECT_EQ(drawHaloed(elbow, 2, 0.0), Zkad::eInvalidInput);
    EXPECT_TRUE(drawsThePath());
    ZkDbObjectId other;
    {
        auto* line = new ZkDbLine(ZkGePoint3d(0, 50, 0), ZkGePoint3d(10, 50, 0));
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(other, line), Zkad::eOk);
        line->close();
    }
    ASSERT_EQ(tevbDrawingPart<TevDependencyService>(db.get())->addDependent(elbow, other),
              Zkad::eOk);
    EXPECT_EQ(drawHaloed(elbow, 2, 0.0), Zkad::eOk);
    EXPECT_TRUE(drawsThePath());
    // No insulation: the shell is not built and nothing falls back.
    EXPECT_EQ(drawHaloed(elbow, 0, 1.0, kOblique), Zkad::eOk);
    EXPECT_TRUE(recorder.primitives().empty());
    EXPECT_EQ(drawHaloed(pipe, 2, 0.0), Zkad::eOk);
    EXPECT_TRUE(recorder.primitives().empty());
}

// A duct passing over a fitting breaks the fitting's lines where it crosses them, and the
// pieces under it are drawn as hidden lines. The fitting is drawn as the display draws it: open
// for read (the neighbour search opens it again), with the duct's haloed-line representation
// in the drawing (the duct offers its lines through it).
TEST_F(FittingDisplayTest, ARunPassingOverAFittingBreaksItsLines) {
    const ZkDbObjectId piece = addFitting<TevbDbDuctFitting>(straightDef("STRAIGHT", 60.0));
    ASSERT_FALSE(
        tevRepresentationObjectId(db.get(), TevbDbDispRepDuctHaloedLine::desc(), true).isNull());
    // A narrow duct 40 above, across the fitting's middle.
    ZkDbObjectId narrow;
    ASSERT_EQ(tevbAddSizedProfileDef(narrow, db.get(), 0, 4, 4, 4, 4), Zkad::eOk);
    const ZkDbObjectId duct =
        appendRun(new TevbDbDuct, narrow, {30, -40, 40}, 80, ZkGeVector3d::kYAxis, ductStyle);
    services->processMemberUpdates(db.get(), 0);
    std::vector<TevObjectPath> found;
    ASSERT_EQ(tevbFindHaloNeighbours(found, piece, ZkGeVector3d::kZAxis, ZkGeMatrix3d()),
              Zkad::eOk);
    EXPECT_EQ(found, std::vector<TevObjectPath>{TevObjectPath(duct)});

    ZkDbObjectPointer<TevbDbFitting> fitting(piece, ZkDb::kForRead);
    auto* imp = const_cast<TevbImpFitting*>(fitting->getImpForRead());
    // Its own lines, without neighbours.
    bool cached = false;
    TevbHaloedLines* own =
        imp->buildTwoLineGraphics(ZkGeVector3d::kZAxis, cached, 1, ZkGeMatrix3d(), false, 0.0);
    ASSERT_NE(own, nullptr);
    const auto plain = static_cast<size_t>(own->lineCount());
    if (!cached) delete own;
    auto polylines = [&](bool hidden) {
        recorder.clear();
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        EXPECT_EQ(fitting->drawHaloedUnmarkedBody(&ctx, hidden), Zkad::eInvalidInput);
        return recorder.primitives().size();
    };
    EXPECT_GT(polylines(false), plain);
    EXPECT_GT(polylines(true), 0u);
}

// A fitting seen through two block references keeps no plan lines: every request builds them
// again (the counter counts both references); seen through one reference they are cached.
TEST_F(FittingDisplayTest, AFittingSeenThroughTwoBlockReferencesRebuildsEveryTime) {
    const ZkDbObjectId def = straightDef("STRAIGHT", 40.0);
    ZkDbObjectId twice, once;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "TWICE", ZkGePoint3d::kOrigin, twice), Zkad::eOk);
    ASSERT_EQ(zkdbCreateBlock(db.get(), "ONCE", ZkGePoint3d::kOrigin, once), Zkad::eOk);
    const ZkDbObjectId shared = addFitting<TevbDbDuctFitting>(def, {0, 0, 0}, 0.0, twice);
    const ZkDbObjectId single = addFitting<TevbDbDuctFitting>(def, {0, 0, 0}, 0.0, once);
    for (const auto& [block, at] : {std::pair<ZkDbObjectId, ZkGePoint3d>{twice, {100, 0, 0}},
                                    {twice, {200, 0, 0}},
                                    {once, {300, 0, 0}}}) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* ref = new ZkDbBlockReference(at, block);
        ZkDbObjectId id;
        ASSERT_EQ(space->appendZkDbEntity(id, ref), Zkad::eOk);
        ref->close();
    }
    services->processMemberUpdates(db.get(), 0);
    struct Case {
        const char* name;
        ZkDbObjectId id;
        ZkGePoint3d at;
        int32_t count;
        bool cached;
    } cases[] = {
        {"two references", shared, {100, 0, 0}, 2, false},
        {"one reference", single, {300, 0, 0}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObjectPointer<TevbDbFitting> fitting(c.id, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpFitting*>(fitting->getImpForRead());
        imp->enablePlanCache();
        const ZkGeMatrix3d m = ZkGeMatrix3d::translation(c.at.asVector());
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        const TevbHaloedLines* previous = nullptr;
        for (int round = 0; round < 2; ++round) {
            bool cached = false;
            TevbHaloedLines* lines =
                imp->buildHaloedLineGraphics(&ctx, ZkGeVector3d::kZAxis, 1, m, cached, 0.0);
            ASSERT_NE(lines, nullptr);
            EXPECT_GT(lines->lineCount(), 0);
            EXPECT_EQ(cached, c.cached);
            if (round == 1 && c.cached) {
                EXPECT_EQ(lines, previous);
            }
            previous = lines;
            if (!cached) delete lines;
        }
        EXPECT_EQ(imp->planCacheCounter(), c.count);
        EXPECT_EQ(imp->cell(13).get() != nullptr, c.cached);
    }
}

// A fitting records the neighbours its plan lines were haloed against; once it changes, its
// next haloed draw queues them, and itself, for redrawing and its graphics are current again.
TEST_F(FittingDisplayTest, AChangedFittingQueuesItsNeighbours) {
    const ZkDbObjectId piece = addFitting<TevbDbDuctFitting>(straightDef("STRAIGHT", 60.0));
    ZkDbObjectId narrow;
    ASSERT_EQ(tevbAddSizedProfileDef(narrow, db.get(), 0, 4, 4, 4, 4), Zkad::eOk);
    const ZkDbObjectId duct =
        appendRun(new TevbDbDuct, narrow, {30, -40, 40}, 80, ZkGeVector3d::kYAxis, ductStyle);
    services->processMemberUpdates(db.get(), 0);
    services->setCurrentDatabase(db.get());
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(piece, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpFitting*>(fitting->getImpForRead());
        // Through the member's own operation, as the drawing's events reach every member.
        TevbImpBuildingServiceMember* member = imp;
        member->updatePlanCache(ZkGeVector3d::kZAxis, TevObjectPath(), 0);
        std::vector<TevObjectPath> recorded{TevObjectPath(duct), TevObjectPath(piece)};
        std::sort(recorded.begin(), recorded.end());
        ASSERT_EQ(imp->dependentPaths().count(TevObjectPath()), 1u);
        EXPECT_EQ(imp->dependentPaths().at(TevObjectPath()), recorded);
    }
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(piece, ZkDb::kForWrite);
        fitting->getImpForWrite()->setLocation({0, 1, 0});
    }
    data()->pendingPaths.clear();
    data()->pendingObjects.clear();
    ZkDbObjectPointer<TevbDbFitting> fitting(piece, ZkDb::kForRead);
    auto* imp = const_cast<TevbImpFitting*>(fitting->getImpForRead());
    ASSERT_TRUE(imp->graphicsStale());
    TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                       TevDrawContextClass::kViewportDraw);
    EXPECT_EQ(imp->drawHaloedLines(&ctx, 1, false, 0.0), Zkad::eInvalidInput);
    EXPECT_FALSE(imp->graphicsStale());
    const auto& queued = data()->pendingPaths;
    EXPECT_NE(std::find(queued.begin(), queued.end(), TevObjectPath(duct)), queued.end());
    EXPECT_NE(std::find(data()->pendingObjects.begin(), data()->pendingObjects.end(),
                        TevObjectPath(piece)),
              data()->pendingObjects.end());
}

// Catalog data answering any part subtype directly, named or not (a catalog's own field is
// turned into the code by the part-type names: setStyleCatalogPartType below).
class SubtypedCatalogData : public TevbPartCatalogData {
public:
    explicit SubtypedCatalogData(int32_t subtype) : subtype_(subtype) {}
    int32_t getPartType() const override { return subtype_; }

private:
    int32_t subtype_;
};

// The part subtype of a fitting's style.
void setStyleSubtype(const ZkDbObjectId& fittingId, int32_t subtype) {
    ZkDbObjectId styleId;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(fittingId, ZkDb::kForRead);
        ASSERT_TRUE(fitting);
        styleId = fitting->getImpForRead()->getStyleId();
    }
    TevbDbFittingStyle* style = nullptr;
    ASSERT_EQ(TevbDbFittingStyle::openAndCast(style, styleId, ZkDb::kForWrite), Zkad::eOk);
    EXPECT_EQ(style->getImpForWrite()->setPartCatalogData(new SubtypedCatalogData(subtype)),
              Zkad::eOk);
    style->close();
}

// A fitting style's own catalog data, its part-type field (801) holding text as a catalog
// stores it.
void setStyleCatalogPartType(const ZkDbObjectId& fittingId, const std::string& text) {
    ZkDbObjectId styleId;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(fittingId, ZkDb::kForRead);
        ASSERT_TRUE(fitting);
        styleId = fitting->getImpForRead()->getStyleId();
    }
    auto* data = new TevbPartCatalogData;
    auto* field = new TevbPartCatalogDataField;
    field->setPropertyId(801);
    field->setStringValue(text);
    EXPECT_EQ(data->addField(field), Zkad::eOk);
    TevbDbFittingStyle* style = nullptr;
    ASSERT_EQ(TevbDbFittingStyle::openAndCast(style, styleId, ZkDb::kForWrite), Zkad::eOk);
    EXPECT_EQ(style->getImpForWrite()->setPartCatalogData(data), Zkad::eOk);
    style->close();
}

// The connection marker of a fitting's two-line haloed lines is its definition's anchor point,
// placed by the fitting; a fitting whose style names part type 300 takes the point nine tenths
// of the way from the definition's origin to that anchor instead.
TEST_F(FittingDisplayTest, TheConnectionMarkerIsTheDefinitionsAnchorPoint) {
    auto markerOf = [&](const char* name) {
        const ZkDbObjectId def = straightDef(name, 40.0);
        {
            ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
            EXPECT_EQ(open->getImpForWrite()->setAnchorPoint({20, 5, 0}), Zkad::eOk);
        }
        const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(def, {100, 50, 0});
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpFitting*>(fitting->getImpForRead());
        bool cached = false;
        TevbHaloedLines* lines =
            imp->buildTwoLineGraphics(ZkGeVector3d::kZAxis, cached, 1, ZkGeMatrix3d(), false, 0.0);
        EXPECT_NE(lines, nullptr);
        if (!lines) return ZkGePoint3d(-1, -1, -1);
        EXPECT_EQ(lines->pointCount(), 1);
        const ZkGePoint3d marker = lines->pointCount() > 0 ? lines->pointAt(0) : ZkGePoint3d();
        if (!cached) delete lines;
        return marker;
    };
    EXPECT_TRUE(markerOf("PLAIN").isEqualTo({120, 55, 0}));
    const ZkDbObjectId probe = addFitting<TevbDbDuctFitting>(straightDef("PROBE", 40.0));
    setStyleSubtype(probe, 300);
    EXPECT_TRUE(markerOf("SUBTYPED").isEqualTo({118, 54.5, 0}));
}

// A straight piece 30 long from a round end (diameter 20) to a 20 x 10 rectangular one.
ZkDbObjectId roundToRectDef(ZkDbDatabase* db, const std::string& name) {
    TevbDictFittingDef dict(db);
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId id;
    EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
    std::unique_ptr<ZkGeCurve3d> path =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(30, 0, 0));
    auto sweep = std::make_unique<TevbGeCurveSweep>();
    EXPECT_EQ(sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
    auto round = std::make_unique<TevProfile>();
    EXPECT_EQ(round->makeCircle(10.0), Zkad::eOk);
    auto rect = std::make_unique<TevProfile>();
    EXPECT_EQ(rect->makeRectangle(20.0, 10.0), Zkad::eOk);
    EXPECT_EQ(sweep->setStartProfile(std::move(round)), Zkad::eOk);
    EXPECT_EQ(sweep->setEndProfile(std::move(rect)), Zkad::eOk);
    sweep->setStartRotation(0.0);
    sweep->setEndRotation(0.0);
    EXPECT_EQ(def->addSegment(sweep.release()), Zkad::eOk);
    def->close();
    return id;
}

struct CurvedResult {
    Zkad::ErrorStatus es = Zkad::eOk;
    int32_t solidMade = 0, bodyMade = 0;
    std::vector<ZkGePoint3d> points;
};

CurvedResult buildCurved(const ZkDbObjectId& id, int mode, double t) {
    CurvedResult out;
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
    auto* imp = const_cast<TevbImpFitting*>(fitting->getImpForRead());
    TevbAcisBody solid;
    Facetmodeler::Body body;
    out.es = imp->buildCurvedGraphics(&solid, out.solidMade, body, out.bodyMade, out.points, mode,
                                      t, false);
    if (!out.solidMade) {
        EXPECT_TRUE(solid.isNull());
    }
    return out;
}

// A duct transition (part subtype 306) from a round end to a rectangular one is built piece by
// piece and gets its four transition lines as five points, placed with the fitting: the round
// end, a quarter of its width to each side, and the rectangular end's two corners. The points
// come back from the fitting's cell the second time. Mode 0 and a pipe fitting of the same
// subtype get no points; a fitting without a style gets 3.
TEST_F(FittingDisplayTest, DuctTransitionGetsItsTransitionLines) {
    const ZkDbObjectId def = roundToRectDef(db.get(), "ROUNDTORECT");
    const ZkDbObjectId duct = addFitting<TevbDbDuctFitting>(def, {100, 50, 0}, M_PI / 2);
    setStyleSubtype(duct, 306);
    std::vector<ZkGePoint3d> ends;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(duct, ZkDb::kForRead);
        ASSERT_EQ(fitting->getImpForRead()->getEndPoints(ends), Zkad::eOk);
    }
    ASSERT_EQ(ends.size(), 2u);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const CurvedResult got = buildCurved(duct, 1, 0.0);
        EXPECT_EQ(got.es, Zkad::eOk);
        EXPECT_EQ(got.bodyMade, 1); // a straight piece is a facet body
        ASSERT_EQ(got.points.size(), 5u);
        EXPECT_TRUE(got.points[2].isEqualTo(ends[0]));
        EXPECT_NEAR(got.points[0].distanceTo(got.points[2]), 5.0, 1e-9);
        EXPECT_NEAR(got.points[4].distanceTo(got.points[2]), 5.0, 1e-9);
        EXPECT_NEAR(got.points[1].distanceTo(got.points[3]), 20.0, 1e-9);
        EXPECT_NEAR((got.points[1] + (got.points[3] - got.points[1]) * 0.5).distanceTo(ends[1]),
                    0.0, 1e-9);
    }
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(duct, ZkDb::kForRead);
        EXPECT_EQ(fitting->getImpForRead()->cell(12).getState(), TevCacheCell::kCurrent);
    }
    EXPECT_TRUE(buildCurved(duct, 0, 0.0).points.empty());

    const ZkDbObjectId pipe = addFitting<TevbDbPipeFitting>(def, {0, 0, 0});
    setStyleSubtype(pipe, 306);
    const CurvedResult piped = buildCurved(pipe, 1, 0.0);
    EXPECT_EQ(piped.es, Zkad::eOk);
    EXPECT_TRUE(piped.points.empty());

    // Without a style: 3, the caller's solid kept, and the cells stay as they were.
    TevbDbDuctFitting loose;
    TevbImpFitting* imp = loose.getImpForWrite();
    ASSERT_TRUE(imp->getStyleId().isNull());
    TevbAcisBody solid;
    Facetmodeler::Body body;
    std::vector<ZkGePoint3d> points;
    int32_t solidMade = 0, bodyMade = 0;
    EXPECT_EQ(imp->buildCurvedGraphics(&solid, solidMade, body, bodyMade, points, 1, 0.0, true),
              Zkad::eInvalidInput);
    EXPECT_EQ(solidMade + bodyMade, 0);
    for (int c : {6, 9, 12})
        EXPECT_EQ(imp->cell(c).getState(), TevCacheCell::kEmpty) << c;
}

// The curved graphics' facet pieces have the members that depend on the fitting cut out before
// they are kept, as the solid pieces have: a box across the straight transition piece takes
// its slice out of the body, which the cell then gives back.
TEST_F(FittingDisplayTest, CurvedFacetPiecesCutTheMembersThatDependOnTheFitting) {
    SolidBoxKindScope solidBoxes;
    const ZkDbObjectId duct = addFitting<TevbDbDuctFitting>(roundToRectDef(db.get(), "RTRCUT"));
    setStyleSubtype(duct, 306);
    auto curvedBody = [&](Zkad::ErrorStatus& es) {
        ZkDbObjectPointer<TevbDbFitting> fitting(duct, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpFitting*>(fitting->getImpForRead());
        TevbAcisBody solid;
        Facetmodeler::Body body;
        std::vector<ZkGePoint3d> points;
        int32_t solidMade = 0, bodyMade = 0;
        es = imp->buildCurvedGraphics(&solid, solidMade, body, bodyMade, points, 1, 0.0, false);
        EXPECT_EQ(bodyMade, 1);
        return body;
    };
    Zkad::ErrorStatus es = Zkad::eInvalidInput;
    const Facetmodeler::Body plain = curvedBody(es);
    ASSERT_EQ(es, Zkad::eOk);
    const ZkGePoint3d lo(10, -30, -30), hi(11, 30, 30);
    ZkDbObjectId across;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDb3dSolid* box = boxSolid(lo, hi);
        ASSERT_EQ(space->appendZkDbEntity(across, box), Zkad::eOk);
        box->close();
    }
    ASSERT_EQ(tevbDrawingPart<TevDependencyService>(db.get())->addDependent(duct, across),
              Zkad::eOk);
    Facetmodeler::Body expected = plain;
    ASSERT_TRUE(expected.subtract(Facetmodeler::Body::box(lo, hi - lo)));
    ASSERT_LT(expected.volume(), plain.volume() - 1.0);
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(duct, ZkDb::kForWrite);
        fitting->getImpForWrite()->invalidateCache();
    }
    for (int pass = 0; pass < 2; ++pass) { // built, then from the cell
        SCOPED_TRACE(pass);
        const Facetmodeler::Body cut = curvedBody(es);
        EXPECT_EQ(es, Zkad::eOk);
        EXPECT_NEAR(cut.volume(), expected.volume(), 1e-6);
    }
}

// Seen along an axis, the 1-line view of a duct transition (306) draws the fitting's haloed
// lines in place of its path: the outline of its body, not one line.
TEST_F(FittingDisplayTest, OneLineDuctTransitionShowsItsHaloedLines) {
    const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(roundToRectDef(db.get(), "RTR"));
    auto polylines = [&]() { return oneLinePolylinesAlongZ(id); };
    const size_t plain = polylines();
    setStyleSubtype(id, 306);
    EXPECT_GE(polylines(), plain + 3);
}

// The same picture from catalog data as a catalog stores it: the part-type field's text (or
// its key), turned into the subtype by the enumeration names, makes the duct transition draw its
// outline; the part type "Transition" (a kind of part, no subtype) and an unknown text do not.
TEST_F(FittingDisplayTest, CatalogPartTypeTextSelectsTheOneLinePicture) {
    const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(roundToRectDef(db.get(), "RTRC"));
    auto polylines = [&]() { return oneLinePolylinesAlongZ(id); };
    const size_t plain = polylines();
    struct Case {
        const char* stored;
        int32_t subtype;
    } cases[] = {{"Transition Fitting", 306},
                 {"TransitionFitting", 306},
                 {"Transition", 7},
                 {"No Such Fitting", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        setStyleCatalogPartType(id, c.stored);
        {
            ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
            TevbDbFittingStyle* style = nullptr;
            ASSERT_EQ(TevbDbFittingStyle::openAndCast(style, fitting->getImpForRead()->getStyleId(),
                                                      ZkDb::kForRead),
                      Zkad::eOk);
            EXPECT_EQ(style->getImpForRead()->getPartSubtype(), c.subtype);
            style->close();
        }
        if (c.subtype == 306)
            EXPECT_GE(polylines(), plain + 3);
        else
            EXPECT_EQ(polylines(), plain);
    }
}

// The placed 2-point lines of the last draw.
std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> drawnLines(const ZkGiRecorder& recorder) {
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> lines;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        const std::vector<ZkGePoint3d> points = p.worldPoints();
        if (p.kind == ZkGiPrimitiveKind::kPolyline && points.size() == 2)
            lines.emplace_back(points[0], points[1]);
    }
    return lines;
}

// The 2-line kind's graphics built segment by segment: a duct transition (306) gets the piece's
// projected body and its four transition lines, from the round end and a quarter of its width
// to either side to the rectangular end's corners, placed with the fitting; kind 2 (the marked
// segments, of which there are none) takes no subtype and builds nothing, and with a value of 0
// the body outline stands in. The other view kinds draw nothing.
TEST_F(FittingDisplayTest, CurvedGraphicsDrawThePiecesAndTheTransitionLines) {
    const ZkDbObjectId id =
        addFitting<TevbDbDuctFitting>(roundToRectDef(db.get(), "CURVED"), {100, 50, 0});
    setStyleSubtype(id, 306);
    auto drawCurved = [&](ZkRxClass* repClass, int kind, double value) {
        recorder.clear();
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), repClass, true),
                                            ZkDb::kForRead);
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        EXPECT_TRUE(rep && entity);
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        std::unique_ptr<ZkRxObject> made(rep->getDrawDataClass()->create());
        auto* data = TevbDispRepTDataFitting::cast(made.get());
        EXPECT_NE(data, nullptr);
        data->entity = entity.object();
        if (tevBeginDisplayRep(rep.object(), &ctx, data) == Zkad::eOk)
            if (auto* fittingRep = TevbDbDispRepFitting::cast(rep.object()))
                fittingRep->drawCurvedGraphics(data, kind, value);
        tevEndDisplayRep(rep.object(), &ctx, data);
        return drawnLines(recorder);
    };
    using P = ZkGePoint3d;
    const std::vector<std::pair<P, P>> transition = {{P(100, 50, 0), P(130, 60, 0)},
                                                     {P(100, 55, 0), P(130, 60, 0)},
                                                     {P(100, 50, 0), P(130, 40, 0)},
                                                     {P(100, 45, 0), P(130, 40, 0)}};
    auto has = [](const std::vector<std::pair<P, P>>& lines, const std::pair<P, P>& l) {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& d) {
            return (d.first.isEqualTo(l.first) && d.second.isEqualTo(l.second)) ||
                   (d.first.isEqualTo(l.second) && d.second.isEqualTo(l.first));
        });
    };
    const auto full = drawCurved(TevbDbDispRepDuctFitting2Line::desc(), 1, 0.0);
    for (const auto& l : transition)
        EXPECT_TRUE(has(full, l)) << l.first.x << "," << l.first.y << " to " << l.second.x << ","
                                  << l.second.y;
    EXPECT_GT(full.size(), transition.size());
    const auto marked = drawCurved(TevbDbDispRepDuctFitting2Line::desc(), 2, 0.0);
    for (const auto& l : transition)
        EXPECT_FALSE(has(marked, l));
    EXPECT_FALSE(marked.empty()) << "the body outline stands in";
    EXPECT_TRUE(drawCurved(TevbDbDispRepDuctFitting2Line::desc(), 2, 1.0).empty());
    EXPECT_TRUE(drawCurved(TevbDbDispRepDuctFitting1Line::desc(), 1, 0.0).empty());
}

// The curved graphics count the takeoff segments' pieces first and then build one piece per
// definition segment: a takeoff piece that fails (a leg without a profile) stops only the
// takeoff pieces, and the elbow's arc is drawn as it is without the takeoff.
TEST_F(FittingDisplayTest, AFailedTakeoffPieceLeavesTheDefinitionsPieces) {
    const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(elbowDef(), {0, 0, 5});
    auto drawCurved = [&] {
        recorder.clear();
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(db.get(), TevbDbDispRepDuctFitting2Line::desc(), true),
            ZkDb::kForRead);
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        std::unique_ptr<ZkRxObject> made(rep->getDrawDataClass()->create());
        auto* data = TevbDispRepTDataFitting::cast(made.get());
        data->entity = entity.object();
        if (tevBeginDisplayRep(rep.object(), &ctx, data) == Zkad::eOk)
            TevbDbDispRepFitting::cast(rep.object())->drawCurvedGraphics(data, 1, 0.0);
        tevEndDisplayRep(rep.object(), &ctx, data);
        return recorder.primitives().size();
    };
    const size_t alone = drawCurved();
    ASSERT_GT(alone, 1u);
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        auto* leg = new TevbGeCurveSweep;
        std::unique_ptr<ZkGeCurve3d> path =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(40, 0, 5), ZkGePoint3d(50, 0, 5));
        ASSERT_EQ(leg->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
        ASSERT_EQ(fitting->addTakeoffSegment(leg), Zkad::eOk);
    }
    EXPECT_EQ(drawCurved(), alone);
}

// A conduit fitting of part subtype 1027 draws its solid in the 1-line view as any kernel solid
// is drawn, never by the 2-line draw modes: in draw mode 3 no copy set back in colour 255.
TEST_F(FittingDisplayTest, AConduitFittingOf1027DrawsItsSolidAsAKernelSolid) {
    const ZkDbObjectId id = addFitting<TevbDbConduitFitting>(elbowDef(), {0, 0, 5});
    setStyleSubtype(id, 1027);
    tevbServiceState()->drawModeOverride = true;
    ASSERT_EQ(draw(TevbDbDispRepConduitFitting1Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    tevbServiceState()->drawModeOverride = false;
    EXPECT_EQ(last.drawMode, 3);
    size_t setBack = 0;
    for (const ZkGiPrimitive& p : recorder.primitives())
        if (p.traits.color == 255) ++setBack;
    EXPECT_FALSE(recorder.primitives().empty());
    EXPECT_EQ(setBack, 0u);
}

// In a 1-line view the end that faces the viewer gets an outline (its connection's profile; a
// round one of the drawing scale without a profile definition) and the path, projected onto
// the view plane, stops at it. The elbow is placed as the quarter arc about the origin from
// (0, 20) along -X round to (-20, 0) along -Y: seen from -Y its second end faces the viewer,
// seen from +X its first. From above no end does and the arc is drawn whole; with the end
// graphics hidden no end gets an outline.
TEST_F(FittingDisplayTest, OneLinePathsStopAtTheOutlinesOfEndsFacingTheViewer) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef());
    const double r = 0.5 * tevDrawingScale(db.get());
    struct Case {
        ZkGeVector3d view;
        ZkGePoint3d from, to; // the projected path as it is drawn
    } cases[] = {
        {-ZkGeVector3d::kYAxis, {0, 0, 0}, {-20 + r, 0, 0}},
        {ZkGeVector3d::kXAxis, {0, 0, 0}, {0, 20 - r, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.x);
        ASSERT_EQ(draw(TevbDbDispRepFitting1Line::desc(), elbow, c.view), Zkad::eOk);
        bool found = false;
        for (const auto& [a, b] : drawnLines(recorder)) {
            if ((a.isEqualTo(c.from) && b.isEqualTo(c.to)) ||
                (a.isEqualTo(c.to) && b.isEqualTo(c.from)))
                found = true;
        }
        EXPECT_TRUE(found);
    }
    // From above: the whole arc.
    ASSERT_EQ(draw(TevbDbDispRepFitting1Line::desc(), elbow, ZkGeVector3d::kZAxis), Zkad::eOk);
    bool whole = false;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        if (p.kind != ZkGiPrimitiveKind::kCircularArc) continue;
        const std::vector<ZkGePoint3d> samples = p.worldSamples(8);
        whole = whole ||
                (samples.front().isEqualTo({0, 20, 0}) && samples.back().isEqualTo({-20, 0, 0}));
    }
    EXPECT_TRUE(whole);
    // A duct fitting's kind whose end-graphics component is hidden builds no outlines: seen
    // from -Y the path is the whole arc, not the line cut back at the outline.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        showComponent(TevbDbDispRepDuctFitting1Line::desc(), 6, shown);
        ASSERT_EQ(draw(TevbDbDispRepDuctFitting1Line::desc(), elbow, -ZkGeVector3d::kYAxis),
                  Zkad::eOk);
        const ZkGePoint3d end(-20 + r, 0, 0);
        const auto lines = drawnLines(recorder);
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(),
                              [&](const auto& l) {
                                  return (l.first.isEqualTo({0, 0, 0}) &&
                                          l.second.isEqualTo(end)) ||
                                         (l.second.isEqualTo({0, 0, 0}) && l.first.isEqualTo(end));
                              }),
                  shown);
        if (!shown) {
            bool arc = false;
            for (const ZkGiPrimitive& p : recorder.primitives()) {
                if (p.kind != ZkGiPrimitiveKind::kCircularArc) continue;
                const std::vector<ZkGePoint3d> samples = p.worldSamples(8);
                arc = arc || (samples.front().isEqualTo({0, 20, 0}) &&
                              samples.back().isEqualTo({-20, 0, 0}));
            }
            EXPECT_TRUE(arc);
        }
    }
}

// A duct fitting's 1-line kind draws its fitting graphics in the body component and again in
// the fittings component, where a fitting with pictures (takeoffs, subtypes 306 and 308) draws
// them instead: a plain elbow's path, cut back at the outline of the end facing the viewer, is
// drawn once in each of the two components, in every view; the centre line (component 3) is
// its own drawing.
TEST_F(FittingDisplayTest, OneLineFittingGraphicsDrawEachPathOncePerComponent) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef());
    layeredProps(TevbDbDispRepDuctFitting1Line::desc());
    const double r = 0.5 * tevDrawingScale(db.get());
    struct Case {
        ZkGeVector3d view;
        int32_t subtype;
        ZkGePoint3d from, to; // the projected path as it is drawn
        bool picture;         // the fittings component draws a picture of its own
    } cases[] = {
        {-ZkGeVector3d::kYAxis, 0, {0, 0, 0}, {-20 + r, 0, 0}, false},
        {ZkGeVector3d::kXAxis, 0, {0, 0, 0}, {0, 20 - r, 0}, false},
        {-ZkGeVector3d::kYAxis, 307, {0, 0, 0}, {-20 + r, 0, 0}, false},
        {-ZkGeVector3d::kYAxis, 308, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        SCOPED_TRACE(c.view.x);
        setStyleSubtype(elbow, c.subtype);
        ASSERT_EQ(draw(TevbDbDispRepDuctFitting1Line::desc(), elbow, c.view), Zkad::eOk);
        EXPECT_GT(countOn("C2"), 0);
        if (c.picture) continue;
        int onBody = 0, onFittings = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            if (p.kind != ZkGiPrimitiveKind::kPolyline || points.size() != 2) continue;
            if ((points[0].isEqualTo(c.from) && points[1].isEqualTo(c.to)) ||
                (points[0].isEqualTo(c.to) && points[1].isEqualTo(c.from))) {
                if (p.traits.layer == "C0") ++onBody;
                if (p.traits.layer == "C2") ++onFittings;
            }
        }
        EXPECT_EQ(onBody, 1);
        EXPECT_EQ(onFittings, 1);
    }
}

// Subtype 307 puts a bracket (a line across the end as wide as the segment's profile, legs of
// 0.06 x the drawing scale along the segment) at the start of segment 0; a first connection of
// type 7 on a definition of two segments puts it at the end of segment 1, legs pointing back.
// Other subtypes draw none.
TEST_F(FittingDisplayTest, SubtypeSevenHundredSevenDrawsItsEndBracket) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> two;
    two.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(30, 0, 0)));
    two.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(30, 0, 0), ZkGePoint3d(30, 40, 0)));
    const ZkDbObjectId single = addFitting<TevbDbDuctFitting>(straightDef("S307", 30.0));
    const ZkDbObjectId bent = addFitting<TevbDbDuctFitting>(addDefinition("B307", two));
    // The first connection's component: its type, and domain 1 (the start of segment 0).
    auto firstComponent = [&](const ZkDbObjectId& id, int32_t type) {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        auto* first = new TevbConnectionComponentMember;
        first->setKey(1);
        first->setConnectorIndex(1);
        first->setConnectionType(type);
        first->setDomain(1);
        EXPECT_EQ(fitting->addConnectionComponent(first), Zkad::eOk);
    };
    firstComponent(single, 2);
    firstComponent(bent, 7);
    const double leg = 0.06 * tevDrawingScale(db.get());
    struct Case {
        ZkDbObjectId id;
        int32_t subtype;
        ZkGePoint3d at; // the bracket's middle
        ZkGeVector3d across, along;
    } cases[] = {
        {single, 0, {}, {}, {}},
        {single, 304, {}, {}, {}},
        {single, 307, {0, 0, 0}, {0, 10, 0}, {leg, 0, 0}},
        {bent, 307, {30, 40, 0}, {10, 0, 0}, {0, -leg, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        setStyleSubtype(c.id, c.subtype);
        ASSERT_EQ(draw(TevbDbDispRepDuctFitting1Line::desc(), c.id, ZkGeVector3d::kZAxis),
                  Zkad::eOk);
        auto drawn = [&](const ZkGePoint3d& a, const ZkGePoint3d& b) {
            for (const auto& [p, q] : drawnLines(recorder))
                if ((p.isEqualTo(a) && q.isEqualTo(b)) || (p.isEqualTo(b) && q.isEqualTo(a)))
                    return true;
            return false;
        };
        if (c.subtype != 307) {
            // No leg of the bracket's length anywhere.
            for (const auto& [p, q] : drawnLines(recorder))
                EXPECT_GT(std::fabs(p.distanceTo(q) - leg), 1e-9);
            continue;
        }
        const ZkGePoint3d a = c.at + c.across, b = c.at - c.across;
        EXPECT_TRUE(drawn(a, b));
        EXPECT_TRUE(drawn(a, a + c.along));
        EXPECT_TRUE(drawn(b, b + c.along));
    }
}

// Oblique 1-line views of the pictured subtypes, on a straight piece 30 long from a round end
// (diameter 20) to a rectangular one (20 wide): 306 and 308 outline the segment (ends and sides
// half its width off the path), 306 adds the transition lines from the round end's middle to
// the rectangular corners; 304 draws the segment's chord and no outline; the generic subtype
// neither.
TEST_F(FittingDisplayTest, ObliqueOneLineViewsOutlineThePicturedSubtypes) {
    const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(roundToRectDef(db.get(), "OBL"));
    using P = ZkGePoint3d;
    const std::vector<std::pair<P, P>> outline = {{P(0, 10, 0), P(0, -10, 0)},
                                                  {P(0, -10, 0), P(30, -10, 0)},
                                                  {P(30, -10, 0), P(30, 10, 0)},
                                                  {P(30, 10, 0), P(0, 10, 0)}};
    const std::vector<std::pair<P, P>> transition = {{P(0, 0, 0), P(30, 10, 0)},
                                                     {P(0, 0, 0), P(30, -10, 0)}};
    const std::pair<P, P> chord = {P(0, 0, 0), P(30, 0, 0)};
    struct Case {
        int32_t subtype;
        bool outlined, transitions, chorded;
    } cases[] = {
        {0, false, false, false},
        {304, false, false, true},
        {306, true, true, false},
        {308, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        setStyleSubtype(id, c.subtype);
        ASSERT_EQ(draw(TevbDbDispRepDuctFitting1Line::desc(), id, kOblique), Zkad::eOk);
        const auto lines = drawnLines(recorder);
        auto drawn = [&](const std::pair<P, P>& l) {
            return std::any_of(lines.begin(), lines.end(), [&](const auto& d) {
                return (d.first.isEqualTo(l.first) && d.second.isEqualTo(l.second)) ||
                       (d.first.isEqualTo(l.second) && d.second.isEqualTo(l.first));
            });
        };
        for (const auto& l : outline)
            EXPECT_EQ(drawn(l), c.outlined);
        for (const auto& l : transition)
            EXPECT_EQ(drawn(l), c.transitions);
        if (c.chorded) {
            EXPECT_TRUE(drawn(chord));
        }
    }
}

// In an oblique view a 304 takeoff's side lines (half its width off its path in the
// definition's Y) run on to a duct related to the fitting and end on the duct's path: the
// takeoff rising from (15, 0, 0) to (15, 0, 20), 10 wide, under a duct along Y at height 30.
// Then the picture (the fittings component, 2) has neither the takeoff's centre line nor the
// segment's chord. Without the related duct it has those two and no side lines.
TEST_F(FittingDisplayTest, ObliqueTakeoffSideLinesEndOnTheRelatedDuct) {
    const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(straightDef("S304", 30.0));
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> path =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(15, 0, 0), ZkGePoint3d(15, 0, 20));
        auto sweep = std::make_unique<TevbGeCurveSweep>();
        ASSERT_EQ(sweep->setPathFromCurve(path, ZkGeVector3d::kXAxis), Zkad::eOk);
        for (const bool atEnd : {false, true}) {
            auto profile = std::make_unique<TevProfile>();
            ASSERT_EQ(profile->makeRectangle(10.0, 10.0), Zkad::eOk);
            ASSERT_EQ(atEnd ? sweep->setEndProfile(std::move(profile))
                            : sweep->setStartProfile(std::move(profile)),
                      Zkad::eOk);
        }
        ASSERT_EQ(fitting->addTakeoffSegment(sweep.release()), Zkad::eOk);
    }
    setStyleSubtype(id, 304);
    layeredProps(TevbDbDispRepDuctFitting1Line::desc());
    const ZkDbObjectId duct =
        appendRun(new TevbDbDuct, rectId, {15, -40, 30}, 80, ZkGeVector3d::kYAxis, ductStyle);
    using P = ZkGePoint3d;
    const std::vector<std::pair<P, P>> sides = {{P(15, -5, 0), P(15, -5, 30)},
                                                {P(15, 5, 30), P(15, 5, 0)}};
    const std::pair<P, P> centre = {P(15, 0, 0), P(15, 0, 20)};
    const std::pair<P, P> chord = {P(0, 0, 0), P(30, 0, 0)};
    for (const bool related : {false, true}) {
        SCOPED_TRACE(related);
        if (related) {
            auto* service = tevbDrawingPart<TevDependencyService>(db.get());
            ASSERT_NE(service, nullptr);
            ASSERT_EQ(service->addDependent(id, duct), Zkad::eOk);
        }
        ASSERT_EQ(draw(TevbDbDispRepDuctFitting1Line::desc(), id, kOblique), Zkad::eOk);
        auto drawn = [&](const std::pair<P, P>& l) {
            for (const ZkGiPrimitive& p : recorder.primitives()) {
                const std::vector<ZkGePoint3d> q = p.worldPoints();
                if (p.traits.layer != "C2" || p.kind != ZkGiPrimitiveKind::kPolyline ||
                    q.size() != 2)
                    continue;
                if ((q[0].isEqualTo(l.first) && q[1].isEqualTo(l.second)) ||
                    (q[0].isEqualTo(l.second) && q[1].isEqualTo(l.first)))
                    return true;
            }
            return false;
        };
        for (const auto& l : sides)
            EXPECT_EQ(drawn(l), related);
        EXPECT_EQ(drawn(centre), !related);
        EXPECT_EQ(drawn(chord), !related);
    }
}

// Seen from the side, subtype 304 with a takeoff draws the takeoff and its segments as one
// solid's visible lines: the takeoff rising 20 from the middle of a straight piece 10 high
// shows its top; other subtypes draw no solid.
TEST_F(FittingDisplayTest, SubtypeThreeHundredFourDrawsItsTakeoffSolidAlongAnAxis) {
    const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(straightDef("T304", 30.0));
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> path =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(15, 0, 0), ZkGePoint3d(15, 0, 20));
        auto sweep = std::make_unique<TevbGeCurveSweep>();
        ASSERT_EQ(sweep->setPathFromCurve(path, ZkGeVector3d::kYAxis), Zkad::eOk);
        auto profile = std::make_unique<TevProfile>();
        ASSERT_EQ(profile->makeRectangle(10.0, 10.0), Zkad::eOk);
        ASSERT_EQ(sweep->setStartProfile(std::move(profile)), Zkad::eOk);
        sweep->setStartRotation(0.0);
        ASSERT_EQ(fitting->addTakeoffSegment(sweep.release()), Zkad::eOk);
    }
    for (const int32_t subtype : {0, 304}) {
        SCOPED_TRACE(subtype);
        setStyleSubtype(id, subtype);
        ASSERT_EQ(draw(TevbDbDispRepDuctFitting1Line::desc(), id, -ZkGeVector3d::kYAxis),
                  Zkad::eOk);
        // The solid's top edge nearest the viewer, 5 off the takeoff's path towards -Y (the
        // connector marker at the takeoff's end lies on the path).
        bool top = false;
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (const ZkGePoint3d& q : p.worldPoints())
                top = top || (std::fabs(q.z - 20.0) < 1e-6 && std::fabs(q.y + 5.0) < 1e-6);
        EXPECT_EQ(top, subtype == 304);
    }
}

// The fitting entity draws its plan solids itself (through write access): the unmarked solid,
// and the outer and inner shells only with their thickness.
TEST_F(FittingDisplayTest, TheFittingEntityDrawsItsPlanSolids) {
    const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(elbowDef(), {0, 0, 5});
    using Draw = Zkad::ErrorStatus (TevbDbFitting::*)(TevDrawContext*);
    auto drawn = [&](Draw draw) {
        recorder.clear();
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        EXPECT_EQ((fitting.object()->*draw)(&ctx), Zkad::eOk);
        return recorder.primitives().size();
    };
    EXPECT_GT(drawn(&TevbDbFitting::drawUnmarkedSolid), 0u);
    EXPECT_EQ(drawn(&TevbDbFitting::drawShellSolid), 0u);
    EXPECT_EQ(drawn(&TevbDbFitting::drawLiningSolid), 0u);
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        ASSERT_EQ(fitting->setShellThickness(1.0), Zkad::eOk);
        ASSERT_EQ(fitting->setLiningThickness(0.5), Zkad::eOk);
    }
    EXPECT_GT(drawn(&TevbDbFitting::drawShellSolid), 0u);
    EXPECT_GT(drawn(&TevbDbFitting::drawLiningSolid), 0u);
}

// A curved elbow drawn for proxy graphics (context kind 1) draws its kernel piece as a body;
// a duct transition drawn so draws its facet piece and one polyline through the five
// transition points, flat (z 0) in a stream context.
TEST_F(FittingDisplayTest, CurvedPiecesDrawForProxyGraphics) {
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(elbowDef(), {0, 0, 5});
    const ZkDbObjectId transition =
        addFitting<TevbDbDuctFitting>(roundToRectDef(db.get(), "ROUNDTORECT"), {0, 80, 5});
    setStyleSubtype(transition, 306);
    for (const ZkDbObjectId& id : {elbow, transition}) {
        recorder.clear();
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis, TevDrawContextClass::kStream);
        ctx.setProxyGraphics(true);
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpFitting*>(fitting->getImpForRead());
        EXPECT_EQ(imp->drawUnmarkedSolid(&ctx), Zkad::eOk);
        EXPECT_FALSE(recorder.primitives().empty());
        size_t fivePoint = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.kind != ZkGiPrimitiveKind::kPolyline || p.points.size() != 5) continue;
            ++fivePoint;
            for (const ZkGePoint3d& q : p.worldPoints())
                EXPECT_NEAR(q.z, 0.0, 1e-9);
        }
        EXPECT_EQ(fivePoint, id == transition ? 1u : 0u);
    }
}

// The strokes of a tray pattern: n = L / s truncated, one more for a remainder above a half;
// none for n of 0, a spacing of no size, values that are not finite, or more strokes than the
// bound (a stored spacing just above the floor).
TEST(FittingTrayPattern, StrokeCountFollowsSpacingAndRemainder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double length, spacing;
        bool drawn;
        long count;
        double step;
    } cases[] = {
        {10.0, 3.0, true, 3, 10.0 / 3.0},
        {10.0, 4.0, true, 2, 5.0},
        {10.0, 2.9, true, 3, 10.0 / 3},
        {10.0, 12.0, false, 0, 0.0},
        {10.0, 0.0, false, 0, 0.0},
        {10.0, 1.1e-8, false, 0, 0.0},
        {10.0, nan, false, 0, 0.0},
        {0.0, 3.0, false, 0, 0.0},
        // Half a step over a few units of the last place long, as the length of a fitting
        // placed turned comes out: rounds down as the exact half does.
        {10.0 + 1e-11, 4.0, true, 2, (10.0 + 1e-11) / 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        long count = -1;
        double step = -1.0;
        EXPECT_EQ(tevbTrayPatternSteps(c.length, c.spacing, count, step), c.drawn);
        EXPECT_EQ(count, c.count);
        EXPECT_NEAR(step, c.step, 1e-12);
    }
}

// A straight cable tray fitting of length 10 with spacing 3 draws its rungs across the tray
// (from one width before its start to one after its end, cut to the outline: 3 inside), once
// for each end its curve touches (6); the diagonals of code 6 also cut the caps near the ends
// (4, twice: 8). Code -1, spacing 0 or a side view draw none.
TEST_F(FittingDisplayTest, TrayFittingPatternFollowsCodeSpacingAndView) {
    layeredProps(TevbDbDispRepCableTrayFitting2Line::desc());
    const ZkDbObjectId tray =
        addFitting<TevbDbCableTrayFitting>(straightDef("STRAIGHT", 10.0, 4.0));
    auto setPattern = [&](int32_t code, double spacing) {
        ZkDbObjectPointer<TevbDbCableTrayFitting> fitting(tray, ZkDb::kForWrite);
        ASSERT_EQ(fitting->setPatternCode(code), Zkad::eOk);
        ASSERT_EQ(fitting->setPatternSpacing(spacing), Zkad::eOk);
    };
    struct Case {
        int32_t code;
        double spacing;
        ZkGeVector3d view;
        size_t strokes;
    } cases[] = {
        {0, 3.0, ZkGeVector3d::kZAxis, 6},  {6, 3.0, ZkGeVector3d::kZAxis, 8},
        {-1, 3.0, ZkGeVector3d::kZAxis, 0}, {0, 0.0, ZkGeVector3d::kZAxis, 0},
        {0, 3.0, -ZkGeVector3d::kYAxis, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        setPattern(c.code, c.spacing);
        ASSERT_EQ(draw(TevbDbDispRepCableTrayFitting2Line::desc(), tray, c.view), Zkad::eOk);
        EXPECT_EQ(countOn("C2"), c.strokes);
    }
}

// A straight tray fitting 10 long with rungs every 4 (two and a half steps) draws the rungs of
// the fitting at the origin wherever it is placed, seen along the carried view.
TEST_F(FittingDisplayTest, TrayFittingPlacedAnywhereDrawsTheRungsOfTheCanonicalOne) {
    layeredProps(TevbDbDispRepCableTrayFitting2Line::desc());
    const ZkDbObjectId def = straightDef("STRAIGHT", 10.0, 4.0);
    auto rungsOf = [&](const ZkGeMatrix3d& m) {
        const ZkDbObjectId tray = addFitting<TevbDbCableTrayFitting>(def);
        {
            ZkDbObjectPointer<TevbDbCableTrayFitting> fitting(tray, ZkDb::kForWrite);
            EXPECT_EQ(fitting->setPatternCode(0), Zkad::eOk);
            EXPECT_EQ(fitting->setPatternSpacing(4.0), Zkad::eOk);
            EXPECT_EQ(fitting->transformBy(m), Zkad::eOk);
        }
        EXPECT_EQ(draw(TevbDbDispRepCableTrayFitting2Line::desc(), tray, m * ZkGeVector3d::kZAxis),
                  Zkad::eOk);
        return countOn("C2");
    };
    const size_t canonical = rungsOf(ZkGeMatrix3d());
    ASSERT_GT(canonical, 0u); // the reference draws its rungs
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(rungsOf(p.xform), canonical);
    }
    // Turned 0.7 and 0.3 about Z at (300,200,10), as a user places it.
    for (double angle : {0.7, 0.3}) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(rungsOf(ZkGeMatrix3d::translation(ZkGeVector3d(300, 200, 10)) *
                          ZkGeMatrix3d::rotation(angle, ZkGeVector3d::kZAxis)),
                  canonical);
    }
}

// A straight tray fitting 10 long and 4 wide with diagonal strokes every 2 (code 6) draws the
// strokes of the fitting at the origin, carried, wherever it is placed: the strokes through the
// tray's corners meet both outline pieces there, and which of the equal hits came first made
// the stroke (0,-2)-(4,2) a dot and the dot at (10,2) a stroke (6,-2)-(10,2) at some
// placements.
TEST_F(FittingDisplayTest, TrayFittingDiagonalsThroughTheCornersAreTheSameWhereverPlaced) {
    layeredProps(TevbDbDispRepCableTrayFitting2Line::desc());
    const ZkDbObjectId def = straightDef("STRAIGHT", 10.0, 4.0);
    using Stroke = std::pair<ZkGePoint3d, ZkGePoint3d>;
    // The strokes drawn, carried back into the fitting's frame, each from its lower end, in
    // order; dots (strokes of no length) left out and counted.
    auto strokesOf = [&](const ZkGeMatrix3d& m, size_t& dots) {
        const ZkDbObjectId tray = addFitting<TevbDbCableTrayFitting>(def);
        {
            ZkDbObjectPointer<TevbDbCableTrayFitting> fitting(tray, ZkDb::kForWrite);
            EXPECT_EQ(fitting->setPatternCode(6), Zkad::eOk);
            EXPECT_EQ(fitting->setPatternSpacing(2.0), Zkad::eOk);
            EXPECT_EQ(fitting->transformBy(m), Zkad::eOk);
        }
        EXPECT_EQ(draw(TevbDbDispRepCableTrayFitting2Line::desc(), tray, m * ZkGeVector3d::kZAxis),
                  Zkad::eOk);
        const ZkGeMatrix3d back = m.inverse();
        std::vector<Stroke> strokes;
        dots = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.traits.layer != "C2") continue;
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            if (points.size() != 2) continue;
            ZkGePoint3d a = back * points[0], b = back * points[1];
            if (a.distanceTo(b) < 1e-6) {
                ++dots;
                continue;
            }
            if (b.x < a.x - 1e-6 || (std::fabs(b.x - a.x) <= 1e-6 && b.y < a.y)) std::swap(a, b);
            strokes.emplace_back(a, b);
        }
        std::sort(strokes.begin(), strokes.end(), [](const Stroke& p, const Stroke& q) {
            if (std::fabs(p.first.x - q.first.x) > 1e-6) return p.first.x < q.first.x;
            return p.first.y < q.first.y;
        });
        return strokes;
    };
    auto holds = [](const std::vector<Stroke>& strokes, const Stroke& s) {
        return std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& t) {
            return t.first.distanceTo(s.first) < 1e-6 && t.second.distanceTo(s.second) < 1e-6;
        });
    };
    size_t canonicalDots = 0;
    const std::vector<Stroke> canonical = strokesOf(ZkGeMatrix3d(), canonicalDots);
    // The reference draws the strokes through the corners.
    ASSERT_TRUE(holds(canonical, {ZkGePoint3d(0, -2, 0), ZkGePoint3d(4, 2, 0)}));
    ASSERT_TRUE(holds(canonical, {ZkGePoint3d(6, -2, 0), ZkGePoint3d(10, 2, 0)}));
    std::vector<Placement> where = placements();
    where.push_back({"turned 0.7 about Z at (300,200,10)",
                     ZkGeMatrix3d::translation(ZkGeVector3d(300, 200, 10)) *
                         ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis)});
    where.push_back({"turned 2.1 about Z at (1e6,-7e5,30)",
                     ZkGeMatrix3d::translation(ZkGeVector3d(1e6, -7e5, 30)) *
                         ZkGeMatrix3d::rotation(2.1, ZkGeVector3d::kZAxis)});
    for (const Placement& p : where) {
        SCOPED_TRACE(p.name);
        size_t dots = 0;
        const std::vector<Stroke> placed = strokesOf(p.xform, dots);
        EXPECT_EQ(dots, canonicalDots);
        ASSERT_EQ(placed.size(), canonical.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_LT(placed[i].first.distanceTo(canonical[i].first), 1e-6) << i;
            EXPECT_LT(placed[i].second.distanceTo(canonical[i].second), 1e-6) << i;
        }
    }
}

// A duct fitting whose symbol flag is clear draws no definition symbol; the flag set, its
// symbol component opens.
TEST_F(FittingDisplayTest, DuctSymbolFollowsTheSymbolFlag) {
    layeredProps(TevbDbDispRepDuctFitting2Line::desc());
    const ZkDbObjectId def = elbowDef();
    ZkDbObjectId block;
    {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName("SYMBOL");
        ASSERT_EQ(table->add(block, record), Zkad::eOk);
        ZkDbObjectId id;
        auto* line = new ZkDbLine({0, 0, 0}, {1, 1, 0});
        ASSERT_EQ(record->appendZkDbEntity(id, line), Zkad::eOk);
        line->close();
        record->close();
    }
    {
        ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
        open->getImpForWrite()->setSymbolId(block);
    }
    const ZkDbObjectId elbow = addFitting<TevbDbDuctFitting>(def);
    for (const bool shown : {false, true}) {
        {
            ZkDbObjectPointer<TevbDbDuctFitting> fitting(elbow, ZkDb::kForWrite);
            ASSERT_EQ(fitting->setSymbolShown(shown), Zkad::eOk);
        }
        ASSERT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), elbow, kOblique), Zkad::eOk);
        // The symbol block's line keeps its own layer ("0").
        EXPECT_EQ(countOn("0") > 0, shown);
    }
}

// The family representations carry their DXF names exactly as stored (the cable tray 2-line
// one without an underscore before "2LINE").
TEST(FittingDisplayClasses, DxfNamesAreRegisteredAsWritten) {
    struct Case {
        ZkRxClass* cls;
        const char* dxf;
    } cases[] = {
        {TevbDbDispRepCableTrayFitting2Line::desc(), "TEVB_DISP_REP_CABLETRAYFITTING2LINE"},
        {TevbDbDispRepCableTrayFitting1Line::desc(), "TEVB_DISP_REP_CABLETRAYFITTING_1LINE"},
        {TevbDbDispRepPipeFittingHaloedLine::desc(), "TEVB_DISP_REP_PIPEFITTING_HALOEDLINE"},
        {TevbDbDispRepDuctFittingModel::desc(), "TEVB_DISP_REP_DUCTFITTING_MODEL"},
        {TevbDbDispRepFittingSchematic::desc(), "TEVB_DISP_REP_FITTING_SCHEMATIC"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.cls, nullptr);
        EXPECT_EQ(c.cls->dxfName(), c.dxf);
    }
    // Every row of the table names a registered class.
    for (const TevbFittingRepShape& s : tevbFittingRepShapes())
        EXPECT_NE(zkrxClassDictionary()->at(s.className), nullptr) << s.className;
}

// What the neighbours' halo pass takes from a fitting follows its family's haloed-line
// components: ducts by body (0), component 2 and insulation (8); trays by 0 and 2.
TEST_F(FittingDisplayTest, DisplayHaloedLinesFollowTheHaloedLineComponents) {
    const ZkDbObjectId duct = addFitting<TevbDbDuctFitting>(elbowDef());
    const ZkDbObjectId tray = addFitting<TevbDbCableTrayFitting>(elbowDef("E2"));
    auto show = [&](ZkRxClass* rep, std::initializer_list<std::pair<int, bool>> shown) {
        ZkDbObjectPointer<TevDbDispRep> open(tevRepresentationObjectId(db.get(), rep, true),
                                             ZkDb::kForRead);
        ZkDbObjectPointer<TevDbDispProps> props(
            tevDefaultDisplayPropsId(db.get(), open.object(), true), ZkDb::kForWrite);
        for (auto [index, visible] : shown)
            props->propsForWrite()->component(index)->setVisible(visible);
    };
    auto choice = [&](const ZkDbObjectId& id, double insulation) {
        {
            ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
            fitting->getImpForWrite()->setInsulationThickness(insulation);
        }
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
        return tevbFittingHaloedLineChoice(*fitting->getImpForRead());
    };
    struct Case {
        bool body, second, insulationShown;
        double insulation;
        bool draw;
        int mode;
        double thickness;
    } ductCases[] = {
        {true, false, false, 0.0, true, 1, 0.0},
        {true, false, true, 2.0, true, 0, 2.0},
        {true, true, false, 2.0, true, 0, 0.0},
        {false, false, false, 2.0, false, 1, 0.0},
    };
    for (const Case& c : ductCases) {
        SCOPED_TRACE(c.insulation);
        show(TevbDbDispRepDuctFittingHaloedLine::desc(),
             {{0, c.body}, {2, c.second}, {8, c.insulationShown}});
        const TevbFittingHaloedLineChoice got = choice(duct, c.insulation);
        EXPECT_EQ(got.draw, c.draw);
        EXPECT_EQ(got.mode, c.mode);
        EXPECT_DOUBLE_EQ(got.thickness, c.thickness);
    }
    Case trayCases[] = {
        {true, true, false, 0.0, true, 0, 0.0},
        {true, false, false, 0.0, true, 1, 0.0},
        {false, false, false, 0.0, false, 1, 0.0},
    };
    for (const Case& c : trayCases) {
        show(TevbDbDispRepCableTrayFittingHaloedLine::desc(), {{0, c.body}, {2, c.second}});
        const TevbFittingHaloedLineChoice got = choice(tray, 0.0);
        EXPECT_EQ(got.draw, c.draw);
        EXPECT_EQ(got.mode, c.mode);
    }
}

// The duct hatch covers the fitting's body whichever way its Z axis points: seen from above, a
// fitting turned over (Z down) is hatched through the mirrored frame (which turns the pattern,
// not the outline) and still lies on its body.
// Equal fittings share their hatch outline: the second of two elbows of one definition, turned
// about Z and moved, draws from the first one's outline seen straight down the hatch it draws
// from its own body; seen along a slanted view the turn shows it another side, so it builds its
// own; a change of the definition drops the kept outlines.
TEST_F(FittingDisplayTest, DuctHatchOutlineIsSharedBetweenEqualFittings) {
    layeredProps(TevbDbDispRepDuctFitting2Line::desc());
    const ZkDbObjectId def = elbowDef("SHARED");
    const ZkDbObjectId first = addFitting<TevbDbDuctFitting>(def, {0, 0, 0});
    const ZkDbObjectId second = addFitting<TevbDbDuctFitting>(def, {130, -45, 0}, 1.0);
    auto dropDefinition = [&] {
        const std::size_t before = tevbKeptOutlineCount();
        touchDefinition(def);
        EXPECT_LT(tevbKeptOutlineCount(), before);
    };
    const struct {
        ZkGeVector3d view;
        bool shared;
    } views[] = {{ZkGeVector3d::kZAxis, true}, {ZkGeVector3d(-1, -1, 1).normal(), false}};
    for (const auto& [view, sharedOutline] : views) {
        SCOPED_TRACE(view.x);
        // Its own: the first draw after the definition changed keeps what it built.
        const std::vector<ZkGePoint3d> own = ductHatchPoints(second, view);
        ASSERT_FALSE(own.empty());
        dropDefinition();
        ASSERT_FALSE(ductHatchPoints(first, view).empty());
        const std::size_t kept = tevbKeptOutlineCount();
        const std::vector<ZkGePoint3d> shared = ductHatchPoints(second, view);
        // Found, not built again, where the two see the same side of the definition.
        EXPECT_EQ(tevbKeptOutlineCount(), sharedOutline ? kept : kept + 1);
        ASSERT_NO_FATAL_FAILURE(expectSamePoints(shared, own));
        dropDefinition();
    }
}

// A fitting only moved from an equal one sees its definition from the same side along every view,
// so it hatches from the outline the other kept: the hatch it draws so is the one it draws from
// its own body, seen straight down and along a slanted view. Seen from (-1,-1,1), an end of the
// elbow's outline lies as near to two others: the gap was bridged to whichever rounding made
// nearer, so that the moved fitting's own outline was traced through 224 points and the kept
// one, moved onto it, through 240.
TEST_F(FittingDisplayTest, AMovedFittingHatchesFromAKeptOutlineWhatItHatchesAlone) {
    layeredProps(TevbDbDispRepDuctFitting2Line::desc());
    const ZkDbObjectId def = elbowDef("MOVED");
    const ZkDbObjectId first = addFitting<TevbDbDuctFitting>(def, {0, 0, 0});
    const ZkDbObjectId second = addFitting<TevbDbDuctFitting>(def, {130, -45, 0});
    // The kept outlines go with a change of the definition.
    auto dropDefinition = [&] { touchDefinition(def); };
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(-1, -1, 1).normal()}) {
        SCOPED_TRACE(view.x);
        dropDefinition();
        const std::vector<ZkGePoint3d> alone = ductHatchPoints(second, view);
        ASSERT_FALSE(alone.empty());
        dropDefinition();
        ASSERT_FALSE(ductHatchPoints(first, view).empty());
        const std::size_t kept = tevbKeptOutlineCount();
        const std::vector<ZkGePoint3d> shared = ductHatchPoints(second, view);
        EXPECT_EQ(tevbKeptOutlineCount(), kept) << "the outline is found, not built again";
        ASSERT_NO_FATAL_FAILURE(expectSamePoints(shared, alone));
    }
}

// A fitting of a style of its own hatches what it hatches alone, also where an equal fitting of
// another style kept the outline first: seen straight down, the second of two elbows of one
// definition, its style a transition's, draws the hatch it draws from its own body, whichever of
// the two is drawn first. The outline is the definition's body, which the definition's style
// shapes, not the fitting's own.
TEST_F(FittingDisplayTest, ADuctHatchOutlineKeptByAFittingOfAnotherStyleIsTheOwnOne) {
    layeredProps(TevbDbDispRepDuctFitting2Line::desc());
    const ZkDbObjectId def = elbowDef("OWNSTYLE");
    const ZkDbObjectId first = addFitting<TevbDbDuctFitting>(def, {0, 0, 0});
    const ZkDbObjectId second = addFitting<TevbDbDuctFitting>(def, {130, -45, 0});
    {
        ZkDbObjectId styleOfFirst, dictionary, own;
        {
            ZkDbObjectPointer<TevbDbFitting> fitting(first, ZkDb::kForRead);
            styleOfFirst = fitting->getImpForRead()->getStyleId();
        }
        {
            ZkDbObjectPointer<ZkDbObject> style(styleOfFirst, ZkDb::kForRead);
            ASSERT_TRUE(style);
            dictionary = style->ownerId();
        }
        ZkDbObjectPointer<ZkDbDictionary> styles(dictionary, ZkDb::kForWrite);
        ASSERT_TRUE(styles);
        auto* style = new TevbDbFittingStyle;
        ASSERT_EQ(styles->setAt("OWN TRANSITION", style, own), Zkad::eOk);
        style->close();
        styles.close();
        ZkDbObjectPointer<TevbDbFitting> fitting(second, ZkDb::kForWrite);
        ASSERT_EQ(fitting->setStyleId(own), Zkad::eOk);
    }
    setStyleSubtype(second, 306);
    // The kept outlines go with a change of the definition.
    auto dropDefinition = [&] { touchDefinition(def); };
    const ZkGeVector3d view = ZkGeVector3d::kZAxis;
    for (const bool secondFirst : {true, false}) {
        SCOPED_TRACE(secondFirst);
        dropDefinition();
        const std::vector<ZkGePoint3d> alone[2] = {
            ductHatchPoints(first, view), (dropDefinition(), ductHatchPoints(second, view))};
        ASSERT_FALSE(alone[0].empty());
        ASSERT_FALSE(alone[1].empty());
        dropDefinition();
        const std::vector<ZkGePoint3d> drawnFirst =
            ductHatchPoints(secondFirst ? second : first, view);
        const std::vector<ZkGePoint3d> drawnSecond =
            ductHatchPoints(secondFirst ? first : second, view);
        const std::vector<ZkGePoint3d>& gotFirst = secondFirst ? drawnSecond : drawnFirst;
        const std::vector<ZkGePoint3d>& gotSecond = secondFirst ? drawnFirst : drawnSecond;
        for (const auto& [got, want] :
             {std::make_pair(&gotFirst, &alone[0]), std::make_pair(&gotSecond, &alone[1])}) {
            SCOPED_TRACE(got == &gotFirst ? "first" : "second");
            ASSERT_NO_FATAL_FAILURE(expectSamePoints(*got, *want));
        }
    }
}

// Equal fittings share their 2-line plan lines: the second of two elbows of one definition,
// turned about Z and moved, draws from the first one's lines what it draws from its own solid;
// moved, it draws them moved; a change of the definition drops the kept lines, and the fittings
// then draw the changed definition's lines, shared as before.
TEST_F(FittingDisplayTest, TwoLinePlanLinesAreSharedBetweenEqualFittings) {
    layeredProps(TevbDbDispRepDuctFitting2Line::desc());
    const ZkDbObjectId def = elbowDef("LINES");
    const ZkDbObjectId first = addFitting<TevbDbDuctFitting>(def, {0, 0, 0});
    const ZkDbObjectId second = addFitting<TevbDbDuctFitting>(def, {130, -45, 5}, 1.0);
    // Lines other drawings keep are not this test's.
    const std::size_t others = tevbKeptOutlineLinesCount();
    using Lines = std::vector<std::vector<ZkGePoint3d>>;
    auto planLines = [&](const ZkDbObjectId& id) {
        EXPECT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
        Lines lines;
        for (const ZkGiPrimitive& p : recorder.primitives())
            if (p.traits.layer != "HATCH" && p.kind == ZkGiPrimitiveKind::kPolyline)
                lines.push_back(p.worldPoints());
        return lines;
    };
    // The fitting moved by `by`; its graphics cells go with the move.
    auto move = [&](const ZkDbObjectId& id, const ZkGeVector3d& by) {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        TevbImpFitting* imp = fitting->getImpForWrite();
        EXPECT_EQ(imp->setLocation(imp->location() + by), Zkad::eOk);
    };
    // Drawn again from its own solid: the kept lines dropped, and its cells with a move there
    // and back.
    auto own = [&](const ZkDbObjectId& id) {
        {
            ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
            open->recordModified();
        }
        EXPECT_EQ(tevbKeptOutlineLinesCount(), others);
        move(id, {1, 0, 0});
        move(id, {-1, 0, 0});
        return planLines(id);
    };
    auto expectSame = [](const Lines& got, const Lines& want, const ZkGeVector3d& shift) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), want[i].size()) << i;
            for (std::size_t k = 0; k < got[i].size(); ++k)
                EXPECT_LT(got[i][k].distanceTo(want[i][k] + shift), 1e-9) << i << " " << k;
        }
    };
    const Lines alone = own(second);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(tevbKeptOutlineLinesCount(), others + 1);
    own(first);
    EXPECT_EQ(tevbKeptOutlineLinesCount(), others + 1);
    move(second, {1, 0, 0});
    move(second, {-1, 0, 0});
    // Found, not built again.
    const Lines shared = planLines(second);
    EXPECT_EQ(tevbKeptOutlineLinesCount(), others + 1);
    expectSame(shared, alone, ZkGeVector3d());
    move(second, {10, 0, 0});
    expectSame(planLines(second), alone, ZkGeVector3d(10, 0, 0));
    move(second, {-10, 0, 0});

    // The definition changes: the lines kept for it go, and both fittings draw the new ones.
    {
        ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
        ASSERT_EQ(open->trimSegmentByLength(false, 10.0, 0), Zkad::eOk);
    }
    EXPECT_EQ(tevbKeptOutlineLinesCount(), others);
    const Lines trimmed = own(second);
    ASSERT_FALSE(trimmed.empty());
    bool changed = trimmed.size() != alone.size();
    for (std::size_t i = 0; !changed && i < trimmed.size(); ++i)
        changed = trimmed[i].size() != alone[i].size() ||
                  trimmed[i].front().distanceTo(alone[i].front()) > 1e-6 ||
                  trimmed[i].back().distanceTo(alone[i].back()) > 1e-6;
    EXPECT_TRUE(changed);
    own(first);
    move(second, {1, 0, 0});
    move(second, {-1, 0, 0});
    expectSame(planLines(second), trimmed, ZkGeVector3d());
    EXPECT_EQ(tevbKeptOutlineLinesCount(), others + 1);
}

// The lines a fitting takes from an equal one stand on what that one's making read: an edit of
// the fittings' style, made in the style object, drops the lines the second fitting keeps in its
// own cells from them, as it drops the first one's.
TEST_F(FittingDisplayTest, LinesTakenFromAnEqualFittingFollowWhatTheyWereMadeFrom) {
    layeredProps(TevbDbDispRepDuctFitting2Line::desc());
    const ZkDbObjectId def = elbowDef("FOLLOWED");
    const ZkDbObjectId first = addFitting<TevbDbDuctFitting>(def, {0, 0, 0});
    const ZkDbObjectId second = addFitting<TevbDbDuctFitting>(def, {130, -45, 0}, 1.0);
    ZkDbObjectId style;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(second, ZkDb::kForRead);
        style = fitting->getImpForRead()->getStyleId();
    }
    ASSERT_FALSE(style.isNull());
    // The cells of the fitting that hold plan lines.
    auto heldLines = [&](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
        const TevbImpFitting* imp = fitting->getImpForRead();
        std::vector<int> held;
        for (int i = 0; i < TevbImpFitting::kCellCount; ++i)
            if (imp->cell(i).getState() == TevCacheCell::kCurrent &&
                TevbStorageHaloedLines::cast(imp->cell(i).get()))
                held.push_back(i);
        return held;
    };
    const std::size_t before = tevbKeptOutlineLinesCount();
    for (const ZkDbObjectId& id : {first, second})
        EXPECT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(tevbKeptOutlineLinesCount(), before + 1) << "the second takes the first's lines";
    ASSERT_FALSE(heldLines(second).empty());
    {
        ZkDbObjectPointer<ZkDbObject> open(style, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        open->recordModified();
    }
    EXPECT_TRUE(heldLines(first).empty());
    EXPECT_TRUE(heldLines(second).empty());
}

TEST_F(FittingDisplayTest, DuctHatchLiesOnTheBodyWhenTheFittingIsTurnedOver) {
    layeredProps(TevbDbDispRepDuctFitting2Line::desc());
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over);
        const ZkDbObjectId elbow =
            addFitting<TevbDbDuctFitting>(elbowDef(over ? "OVER" : "UP"), {50, 30, 0});
        ZkGePoint3d lo(1e9, 1e9, 0), hi(-1e9, -1e9, 0);
        {
            ZkDbObjectPointer<TevbDbFitting> fitting(elbow, ZkDb::kForWrite);
            if (over) {
                ASSERT_EQ(fitting->getImpForWrite()->setNormal(-ZkGeVector3d::kZAxis), Zkad::eOk);
            }
            std::unique_ptr<ZkGeCurve3d> path = fitting->getImpForRead()->getBoundCurve(0);
            ASSERT_TRUE(path);
            const ZkGeInterval range = path->interval();
            for (int i = 0; i <= 16; ++i) {
                const ZkGePoint3d p = path->evalPoint(
                    range.lowerBound() + (range.upperBound() - range.lowerBound()) * i / 16.0);
                lo = ZkGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), 0.0);
                hi = ZkGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), 0.0);
            }
        }
        ASSERT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), elbow, ZkGeVector3d::kZAxis),
                  Zkad::eOk);
        ASSERT_GT(countOn("HATCH"), 0u);
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.traits.layer != "HATCH") continue;
            for (const ZkGePoint3d& q : p.worldPoints()) {
                EXPECT_GE(q.x, lo.x - 15.0);
                EXPECT_LE(q.x, hi.x + 15.0);
                EXPECT_GE(q.y, lo.y - 15.0);
                EXPECT_LE(q.y, hi.y + 15.0);
            }
        }
    }
}

// A custom segment block is drawn along each segment of the definition in use, read from that
// same definition: a fitting whose takeoff definition has more segments than its own gets a
// block on every takeoff segment (none is read past the end of the fitting's definition); in
// the model the fitting's own definition counts.
TEST_F(FittingDisplayTest, CustomSegmentBlocksFollowTheDefinitionInUse) {
    ZkDbObjectId block;
    {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName("MARK");
        ASSERT_EQ(table->add(block, record), Zkad::eOk);
        ZkDbObjectId id;
        auto* line = new ZkDbLine({0, -1, 0}, {0, 1, 0});
        ASSERT_EQ(record->appendZkDbEntity(id, line), Zkad::eOk);
        line->close();
        record->close();
    }
    for (ZkRxClass* repClass :
         {TevbDbDispRepDuctFitting2Line::desc(), TevbDbDispRepDuctFittingModel::desc()}) {
        layeredProps(repClass);
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), repClass, true),
                                            ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbDispPropsDuct> props(
            tevDefaultDisplayPropsId(db.get(), rep.object(), true), ZkDb::kForWrite);
        auto* record = new TevbCustomSegmentBlock;
        record->setBlockId(block);
        record->setLayer("BLOCK");
        ASSERT_EQ(props->appendCustomSegmentBlock(record), Zkad::eOk);
    }
    std::vector<std::unique_ptr<ZkGeCurve3d>> three;
    for (int i = 0; i < 3; ++i)
        three.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(10.0 * i, 0, 0),
                                                        ZkGePoint3d(10.0 * (i + 1), 0, 0)));
    const ZkDbObjectId takeoff = addDefinition("TAKEOFF", three);
    const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(straightDef("ONE", 30.0));
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        // Setting the takeoff definition puts it in use.
        ASSERT_EQ(fitting->getImpForWrite()->setTakeoffDefinitionId(takeoff), Zkad::eOk);
    }
    ASSERT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_TRUE(last.usesTakeoff);
    const size_t inTwoLine = recorder.primitives().size() - countOn("C0") - countOn("C1") -
                             countOn("C2") - countOn("C3") - countOn("HATCH");
    ASSERT_EQ(draw(TevbDbDispRepDuctFittingModel::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    const size_t inModel = recorder.primitives().size() - countOn("C0") - countOn("C1") -
                           countOn("C2") - countOn("C3");
    EXPECT_EQ(inTwoLine, 3u);
    EXPECT_EQ(inModel, 1u);
}

// The duct network sample (samples/network.cpp) drawn through every view kind: a tee with three
// ducts, an elbow turning the run to +Y, a transition to a narrower duct, and a cable tray
// turning through a tray elbow with rungs. The view kinds are 1 (plan: 2-line ducts and trays),
// 2 (model), 11 (1-line), 12 (2-line), 13 (haloed line), 14 (the fittings' plan kind) and 15
// (schematic).
TEST_F(FittingDisplayTest, SampleNetworkDrawsInEveryViewKind) {
    const int refused = sampleRefusedSteps();
    const SampleNetwork sample = sampleBuildNetwork(db.get());
    EXPECT_EQ(sampleRefusedSteps(), refused);
    const std::vector<ZkDbObjectId>& ids = sample.members;
    ASSERT_EQ(ids.size(), 11u);
    ASSERT_EQ(sampleNetworkViewKinds().size(), 7u);
    services->processMemberUpdates(db.get(), 0);
    // Every kind draws something of every member.
    for (const SampleNetworkViewKind& k : sampleNetworkViewKinds()) {
        SCOPED_TRACE(k.kind);
        for (const ZkDbObjectId& id : ids) {
            recorder.clear();
            OneDraw(
                recorder, db.get(),
                DrawOptions().view(k.kind == 2 ? kOblique : ZkGeVector3d::kZAxis).viewKind(k.kind))
                .object(id);
            EXPECT_FALSE(recorder.primitives().empty()) << id.handle();
        }
    }
}

// The hatch of a round tee seen from above fills the T its legs cover: the outline holds the
// mitres where the legs meet and the legs' silhouettes, which no longer chain end to end, and
// the area is their outer boundary (the bar 2 legs long and the stem one leg less half a
// diameter), not the hexagon that is their convex hull.
TEST_F(FittingDisplayTest, RoundTeeHatchFillsTheTeeNotItsHull) {
    layeredProps(TevbDbDispRepDuctFitting2Line::desc());
    const ZkDbObjectId def = TevbDictFittingDef(db.get()).getDefaultId();
    ASSERT_FALSE(def.isNull());
    const ZkDbObjectId tee = addFitting<TevbDbDuctFitting>(def, {40, -30, 0});
    ASSERT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), tee, ZkGeVector3d::kZAxis), Zkad::eOk);
    std::vector<std::vector<ZkGePoint3d>> loops;
    for (const ZkGiPrimitive& p : recorder.primitives())
        if (p.traits.layer == "HATCH") loops.push_back(p.worldPoints());
    ASSERT_EQ(loops.size(), 1u);
    double area = 0.0;
    const std::vector<ZkGePoint3d>& loop = loops.front();
    for (size_t i = 0; i < loop.size(); ++i) {
        const ZkGePoint3d& a = loop[i];
        const ZkGePoint3d& b = loop[(i + 1) % loop.size()];
        area += (a.x * b.y - b.x * a.y) / 2.0;
    }
    const double d = tevbRunDefaultSize(db.get()), leg = 1.5 * d;
    const double covered = 2.0 * leg * d + (leg - d / 2.0) * d;
    const double hull = 2.0 * leg * d + (leg - d / 2.0) * (2.0 * leg + d) / 2.0;
    EXPECT_NEAR(std::fabs(area), covered, 1e-3 * covered) << "the hull's area is " << hull;
    // Nothing of the hatch lies beside the stem, where the hull would reach.
    for (const ZkGePoint3d& p : loop)
        if (p.y > -30.0 + d / 2.0 + 1e-6) EXPECT_LE(std::fabs(p.x - 40.0), d / 2.0 + 1e-6);
}

// An elbow's plan view far from the origin is its plan view at the origin carried there, its
// filled hatch included: small elbows turning right moved out to 1e7 (two equal definitions, so
// that neither fitting draws from the other's kept outline). The hatch's outline is traced in
// the fitting's own frame, as a run's is: traced on the body placed in the world, it follows
// the round-off of the world coordinates (the generated cases, shrunk, of a Release run).
TEST_F(FittingDisplayTest, ADuctHatchFarFromTheOriginIsItsHatchAtTheOriginCarried) {
    const struct {
        double width, height, radius, angle;
        ZkGeVector3d move;
    } cases[] = {{0.1, 0.1, 0.1, 0.5, ZkGeVector3d(-1e7, -1e7, 0)},
                 {2.0, 0.5, 2.0, 0.1, ZkGeVector3d(0, -1e7, -1e7)}};
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto elbow = [&] {
            // The arc leaves the origin along -Y and turns right (about -Z).
            std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
            curves.push_back(
                std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(c.radius, 0, 0), -ZkGeVector3d::kZAxis,
                                                -ZkGeVector3d::kXAxis, c.radius, 0.0, c.angle));
            return addDefinition("FAR ELBOW " + std::to_string(++made), curves, c.width, c.height);
        };
        auto hatchOf = [&](const ZkDbObjectId& id) {
            recorder.clear();
            OneDraw(recorder, db.get(),
                    DrawOptions().view(ZkGeVector3d::kZAxis).viewKind(kTevViewKindPlan))
                .object(id);
            return recorder.primitives();
        };
        const std::vector<ZkGiPrimitive> near =
            hatchOf(addFitting<TevbDbDuctFitting>(elbow(), ZkGePoint3d::kOrigin));
        ASSERT_FALSE(near.empty());
        ASSERT_TRUE(std::any_of(near.begin(), near.end(),
                                [](const ZkGiPrimitive& p) { return p.isFilled(); }));
        // Drawn at the origin and moved out, as a user moves it.
        const ZkDbObjectId moved = addFitting<TevbDbDuctFitting>(elbow(), ZkGePoint3d::kOrigin);
        {
            ZkDbObjectPointer<ZkDbEntity> e(moved, ZkDb::kForWrite);
            ASSERT_EQ(e->transformBy(ZkGeMatrix3d::translation(c.move)), Zkad::eOk);
        }
        const std::vector<ZkGiPrimitive> far = hatchOf(moved);
        const double size = c.radius + c.width;
        const double tol = 1e-6 * size + 1e-13 * c.move.length();
        EXPECT_TRUE(sameDrawCarried(near, far, ZkGeMatrix3d::translation(c.move),
                                    ZkGeVector3d::kZAxis, tol, size));
    }
}

// ---------------------------------------------------------------------------------------------
// A changed definition, and draws that change nothing

namespace {

// What a fitting answers about its shape, in its own coordinates (less its location): its
// unmarked solid, its insulation shell, its unmarked facet body, its extents, and the x span of
// what its 2-line representation draws seen from above.
struct FittingShape {
    ZkGePoint3d solidLo, solidHi, shellLo, shellHi, bodyLo, bodyHi, extentsLo, extentsHi;
    double drawnLo = 0.0, drawnHi = 0.0;
};

void expectSameShape(const FittingShape& a, const FittingShape& b) {
    const std::pair<const ZkGePoint3d*, const ZkGePoint3d*> points[] = {
        {&a.solidLo, &b.solidLo},     {&a.solidHi, &b.solidHi},    {&a.shellLo, &b.shellLo},
        {&a.shellHi, &b.shellHi},     {&a.bodyLo, &b.bodyLo},      {&a.bodyHi, &b.bodyHi},
        {&a.extentsLo, &b.extentsLo}, {&a.extentsHi, &b.extentsHi}};
    for (size_t i = 0; i < std::size(points); ++i)
        EXPECT_NEAR(points[i].first->distanceTo(*points[i].second), 0.0, 1e-6) << "value " << i;
    EXPECT_NEAR(a.drawnLo, b.drawnLo, 1e-6);
    EXPECT_NEAR(a.drawnHi, b.drawnHi, 1e-6);
}

} // namespace

// A definition shared by placed fittings is their shape at every moment: one leg made 25 long
// where it was 10, a fitting drawn and asked before answers its solid, its shell, its facet body,
// its extents and its plan lines as a fitting placed after the change does (the drawn one asked
// while held for read, as a draw holds it; the other fitting of the definition, never drawn,
// the same); the change undone, the fitting is its old shape again.
TEST_F(FittingDisplayTest, AChangedDefinitionChangesEveryCacheOfItsFittingsAtOnce) {
    const ZkDbObjectId def = straightDef("LEG", 10.0);
    auto placed = [&](const ZkGePoint3d& at) {
        const ZkDbObjectId id = addFitting<TevbDbDuctFitting>(def, at);
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        EXPECT_EQ(fitting->setShellThickness(0.5), Zkad::eOk);
        return id;
    };
    auto shapeOf = [&](const ZkDbObjectId& id, const ZkGePoint3d& at) {
        FittingShape s;
        {
            ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
            auto* imp = const_cast<TevbImpFitting*>(fitting->getImpForRead());
            const ZkGeVector3d back = -at.asVector();
            ZkGeBoundBlock3d box;
            TevbAcisBody solid, shell;
            EXPECT_EQ(imp->getSolid(&solid, 1), Zkad::eOk);
            EXPECT_EQ(solid.getBoundingBox(box), Zkad::eOk);
            s.solidLo = box.getMinPoint() + back;
            s.solidHi = box.getMaxPoint() + back;
            EXPECT_EQ(imp->getInsulationSolid(&shell), Zkad::eOk);
            EXPECT_EQ(shell.getBoundingBox(box), Zkad::eOk);
            s.shellLo = box.getMinPoint() + back;
            s.shellHi = box.getMaxPoint() + back;
            Facetmodeler::Body body;
            EXPECT_EQ(imp->getModelerBody(body, 1), Zkad::eOk);
            EXPECT_TRUE(body.extents(s.bodyLo, s.bodyHi));
            s.bodyLo = s.bodyLo + back;
            s.bodyHi = s.bodyHi + back;
            EXPECT_EQ(imp->getExtents(box), Zkad::eOk);
            s.extentsLo = box.getMinPoint();
            s.extentsHi = box.getMaxPoint();
        }
        EXPECT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
        s.drawnLo = std::numeric_limits<double>::max();
        s.drawnHi = -std::numeric_limits<double>::max();
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (const ZkGePoint3d& q : p.worldPoints()) {
                s.drawnLo = std::min(s.drawnLo, q.x - at.x);
                s.drawnHi = std::max(s.drawnHi, q.x - at.x);
            }
        return s;
    };
    const ZkGePoint3d drawnAt(0, 0, 0), otherAt(0, 60, 0), freshAt(0, 120, 0);
    const ZkDbObjectId drawn = placed(drawnAt);
    const ZkDbObjectId other = placed(otherAt);
    const FittingShape before = shapeOf(drawn, drawnAt);
    EXPECT_NEAR(before.solidHi.x, 10.0, 1e-6);
    db->setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
        ASSERT_EQ(open->extendSegmentToPoint(false, ZkGePoint3d(25, 0, 0), 0), Zkad::eOk);
    }
    const FittingShape fresh = shapeOf(placed(freshAt), freshAt);
    EXPECT_NEAR(fresh.solidHi.x, 25.0, 1e-6);
    EXPECT_NEAR(fresh.drawnHi, 25.0, 1e-6);
    {
        SCOPED_TRACE("drawn before the change");
        expectSameShape(shapeOf(drawn, drawnAt), fresh);
    }
    {
        SCOPED_TRACE("never drawn");
        expectSameShape(shapeOf(other, otherAt), fresh);
    }
    // Undone, the change goes from the fittings as well: 10 long again.
    ASSERT_EQ(db->undo(), Zkad::eOk);
    db->setUndoRecording(false);
    {
        SCOPED_TRACE("after the undo");
        expectSameShape(shapeOf(drawn, drawnAt), before);
    }
}

// A draw between an undo and a redo records no change: the fitting put back by the undo builds
// its bodies again for the draw from its definition, the ducts joined to it take their end
// parts from the fitting's definitions, every view kind draws every member of the network, and
// the redo still puts the move back; nothing the draws touched is marked modified.
TEST_F(FittingDisplayTest, ADrawBetweenUndoAndRedoRecordsNothing) {
    const SampleNetwork sample = sampleBuildNetwork(db.get());
    services->processMemberUpdates(db.get(), 0);
    ASSERT_FALSE(sample.tee.isNull());
    auto drawEveryKind = [&](const std::function<void(int)>& afterKind) {
        for (const SampleNetworkViewKind& k : sampleNetworkViewKinds()) {
            SCOPED_TRACE(k.kind);
            for (const ZkDbObjectId& id : sample.members) {
                recorder.clear();
                OneDraw(recorder, db.get(),
                        DrawOptions()
                            .view(k.kind == 2 ? kOblique : ZkGeVector3d::kZAxis)
                            .viewKind(k.kind))
                    .object(id);
            }
            afterKind(k.kind);
        }
    };
    // The drawing has been on screen in every view kind before the user's edit.
    drawEveryKind([](int) {});
    ZkGePoint3d at;
    {
        ZkDbObjectPointer<TevbDbFitting> tee(sample.tee, ZkDb::kForRead);
        ASSERT_TRUE(tee);
        at = tee->getImpForRead()->location();
    }
    db->setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbFitting> tee(sample.tee, ZkDb::kForWrite);
        ASSERT_EQ(tee->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(5, 0, 0))), Zkad::eOk);
    }
    ASSERT_EQ(db->undo(), Zkad::eOk);
    const size_t redo = db->numRedoStates();
    ASSERT_GT(redo, 0u);
    db->clearModifiedMarks();
    drawEveryKind([&](int) { EXPECT_EQ(db->numRedoStates(), redo); });
    for (const ZkDbObject* object : db->objectsInHandleOrder())
        EXPECT_FALSE(object->isModified())
            << object->objectId().handle() << " " << object->isA()->name();
    ASSERT_EQ(db->redo(), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbFitting> tee(sample.tee, ZkDb::kForRead);
        EXPECT_NEAR(tee->getImpForRead()->location().distanceTo(at + ZkGeVector3d(5, 0, 0)), 0.0,
                    1e-9);
    }
    db->setUndoRecording(false);
}

// A fitting in a block drawn through three references (at the origin, away from it, and turned
// a quarter at another place), in every view kind, the references in both orders, fresh, after
// its plan cache is switched on and after an edit of the fitting inside the block: every
// primitive lands where that reference places the fitting's model (its 40 x 20 x 10 box,
// grown by 3 for what a view adds around it), never where another reference or the block
// itself puts it.
TEST_F(FittingDisplayTest, EveryReferenceOfABlockDrawsItsFittingAtItsOwnPlace) {
    const ZkDbObjectId def = straightDef("INBLOCK", 40.0);
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "FITTINGS", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    const ZkDbObjectId fitting = addFitting<TevbDbDuctFitting>(def, {0, 0, 0}, 0.0, block);
    struct Reference {
        const char* name;
        ZkGePoint3d at;
        double rotation;
        ZkDbObjectId id;
    } references[] = {{"at the origin", {0, 0, 0}, 0.0, {}},
                      {"away", {100, 0, 0}, 0.0, {}},
                      {"turned", {0, 100, 0}, M_PI / 2, {}}};
    for (Reference& r : references) {
        auto* ref = new ZkDbBlockReference(r.at, block);
        ASSERT_EQ(ref->setRotation(r.rotation), Zkad::eOk);
        r.id = testAppendToBlock(db->modelSpaceId(), ref);
    }
    services->processMemberUpdates(db.get(), 0);
    double shift = 0.0; // the fitting's x in the block
    auto drawAll = [&](const char* state, bool awayFirst) {
        std::vector<const Reference*> order{&references[0], &references[1], &references[2]};
        if (awayFirst) std::reverse(order.begin(), order.end());
        for (const SampleNetworkViewKind& k : sampleNetworkViewKinds()) {
            for (const Reference* r : order) {
                SCOPED_TRACE(::testing::Message() << state << (awayFirst ? ", reversed" : "")
                                                  << ", view kind " << k.kind << ", " << r->name);
                recorder.clear();
                // As the host draws a reference: the block's entities under its transform.
                OneDraw(recorder, db.get(),
                        DrawOptions()
                            .view(k.kind == 2 ? kOblique : ZkGeVector3d::kZAxis)
                            .viewKind(k.kind))
                    .context()
                    .drawEntity(r->id);
                const ZkGeMatrix3d toBlock =
                    (ZkGeMatrix3d::translation(r->at.asVector()) *
                     ZkGeMatrix3d::rotation(r->rotation, ZkGeVector3d::kZAxis))
                        .inverse();
                size_t outside = 0, drawn = 0;
                for (const ZkGiPrimitive& p : recorder.primitives())
                    for (const ZkGePoint3d& q : p.worldPoints()) {
                        const ZkGePoint3d b = toBlock * q;
                        ++drawn;
                        outside += b.x < shift - 3.0 || b.x > shift + 43.0 ||
                                   std::fabs(b.y) > 13.0 || std::fabs(b.z) > 8.0;
                    }
                EXPECT_GT(drawn, 0u);
                EXPECT_EQ(outside, 0u) << "of " << drawn;
            }
        }
    };
    for (const bool awayFirst : {false, true}) {
        drawAll("fresh", awayFirst);
        {
            ZkDbObjectPointer<TevbDbFitting> open(fitting, ZkDb::kForRead);
            const_cast<TevbImpFitting*>(open->getImpForRead())->enablePlanCache();
        }
        drawAll("plan cache on", awayFirst);
        {
            ZkDbObjectPointer<TevbDbFitting> open(fitting, ZkDb::kForWrite);
            shift += 5.0;
            ASSERT_EQ(open->getImpForWrite()->setLocation({shift, 0, 0}), Zkad::eOk);
        }
        services->processMemberUpdates(db.get(), 0);
        drawAll("edited", awayFirst);
        drawAll("edited, drawn again", awayFirst);
    }
}

// The catalogue subtype set to a transition in the fitting's style, after the fitting built its
// curved graphics without one: the fitting's kept graphics follow the style, its transition
// points and its 2-line plan are those of a fitting made after the change.
TEST_F(FittingDisplayTest, ASubtypeSetInTheStyleReachesWhatTheFittingKept) {
    const ZkDbObjectId def = roundToRectDef(db.get(), "LATETRANSITION");
    const ZkDbObjectId drawn = addFitting<TevbDbDuctFitting>(def, {100, 50, 0});
    setStyleSubtype(drawn, 0);
    EXPECT_TRUE(buildCurved(drawn, 1, 0.0).points.empty());
    ASSERT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), drawn, ZkGeVector3d::kZAxis), Zkad::eOk);
    setStyleSubtype(drawn, 306);
    const ZkDbObjectId fresh = addFitting<TevbDbDuctFitting>(def, {100, 50, 0});
    EXPECT_EQ(buildCurved(drawn, 1, 0.0).points.size(), buildCurved(fresh, 1, 0.0).points.size());
    EXPECT_EQ(buildCurved(drawn, 1, 0.0).points.size(), 5u);
    auto drawnLinesOf = [&](const ZkDbObjectId& id) {
        EXPECT_EQ(draw(TevbDbDispRepDuctFitting2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
        return drawnLines(recorder);
    };
    const auto got = drawnLinesOf(drawn);
    const auto expected = drawnLinesOf(fresh);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i].first.isEqualTo(expected[i].first) &&
                    got[i].second.isEqualTo(expected[i].second))
            << "line " << i;
}

// A fitting of a block no reference shows, read from a drawing file with its extents, answers for
// its definition as it stands: the definition lengthened from 10 to 25 after the open, before
// anything asks the fitting, and the block inserted afterwards.
TEST_F(FittingDisplayTest, AReopenedFittingFollowsADefinitionEditedBeforeItIsAsked) {
    const ZkDbObjectId def = straightDef("REOPENED", 10.0);
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "UNSHOWN", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    const ZkDbObjectId fitting = addFitting<TevbDbDuctFitting>(def, {0, 0, 0}, 0.0, block);
    {
        ZkDbObjectPointer<TevbDbFitting> open(fitting, ZkDb::kForRead);
        ZkDbExtents extents;
        ASSERT_EQ(open->getGeomExtents(extents), Zkad::eOk);
        EXPECT_NEAR(extents.maxPoint.x, 10.0, 1e-6);
    }
    ReopenedDrawing reopened = saveAndReopen(*db);
    ASSERT_EQ(reopened.status, Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbFittingDef> open(reopened.idOf(def), ZkDb::kForWrite);
        ASSERT_TRUE(open);
        ASSERT_EQ(open->extendSegmentToPoint(false, ZkGePoint3d(25, 0, 0), 0), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbFitting> open(reopened.idOf(fitting), ZkDb::kForRead);
        ASSERT_TRUE(open);
        ZkDbExtents extents;
        ASSERT_EQ(open->getGeomExtents(extents), Zkad::eOk);
        EXPECT_NEAR(extents.minPoint.x, 0.0, 1e-6);
        EXPECT_NEAR(extents.maxPoint.x, 25.0, 1e-6);
    }
    auto* ref = new ZkDbBlockReference(ZkGePoint3d(300, 0, 0), reopened.idOf(block));
    const ZkDbObjectId refId = testAppendToBlock(reopened.db->modelSpaceId(), ref);
    ZkDbObjectPointer<ZkDbBlockReference> inserted(refId, ZkDb::kForRead);
    ASSERT_TRUE(inserted);
    ZkDbExtents box;
    ASSERT_EQ(inserted->getGeomExtents(box), Zkad::eOk);
    EXPECT_NEAR(box.minPoint.x, 300.0, 1e-6);
    EXPECT_NEAR(box.maxPoint.x, 325.0, 1e-6);
}

// A fitting in a block keeps its plan lines for the reference it is seen through (its plan cache
// on): the reference moved, every line of the 2-line and the haloed-line views is drawn at the
// reference's new place, none where it was.
TEST_F(FittingDisplayTest, AMovedReferenceDrawsTheFittingsKeptLinesAtItsNewPlace) {
    const ZkDbObjectId def = straightDef("MOVEDREF", 40.0);
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "MOVEDFITTING", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    const ZkDbObjectId fitting = addFitting<TevbDbDuctFitting>(def, {0, 0, 0}, 0.0, block);
    const ZkDbObjectId ref =
        testAppendToBlock(db->modelSpaceId(), new ZkDbBlockReference(ZkGePoint3d::kOrigin, block));
    services->processMemberUpdates(db.get(), 0);
    {
        ZkDbObjectPointer<TevbDbFitting> open(fitting, ZkDb::kForWrite);
        open->getImpForWrite()->enablePlanCache();
    }
    struct Span {
        double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
    };
    auto drawnSpan = [&](int kind) {
        recorder.clear();
        OneDraw(recorder, db.get(), DrawOptions().view(ZkGeVector3d::kZAxis).viewKind(kind))
            .context()
            .drawEntity(ref);
        Span s;
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (const ZkGePoint3d& q : p.worldPoints()) {
                s.lo = std::min(s.lo, q.x);
                s.hi = std::max(s.hi, q.x);
            }
        return s;
    };
    double at = 0.0;
    for (int kind : {12, 13}) {
        SCOPED_TRACE(::testing::Message() << "view kind " << kind);
        const Span before = drawnSpan(kind);
        ASSERT_LT(before.lo, before.hi);
        at += 100.0;
        {
            ZkDbObjectPointer<ZkDbBlockReference> open(ref, ZkDb::kForWrite);
            ASSERT_EQ(open->setPosition(ZkGePoint3d(at, 0, 0)), Zkad::eOk);
        }
        services->processMemberUpdates(db.get(), 0);
        for (int pass = 0; pass < 2; ++pass) {
            const Span after = drawnSpan(kind);
            EXPECT_NEAR(after.lo, before.lo + 100.0, 1e-6) << "draw " << pass;
            EXPECT_NEAR(after.hi, before.hi + 100.0, 1e-6) << "draw " << pass;
        }
    }
}

} // namespace fitting_fittingdisplays_test
