// The run display representations: which component brackets which drawing step, the per-draw
// data they work from, and a small network of every family drawn through them.

#include "tessaly45/run/familydisplayfixture.h"
#include "support/currentdrawing.h"
#include "support/drawone.h"
#include "support/placements.h"
#include "support/rigidmotions.h"

#include "samples.h"

#include "host/host.h"
#include "platform/zk/gi/xmlreader.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/run/runbody.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/family/runprops.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/base/settingsaccess.h"
#include "tevbase/cachecell.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/objectcheck.h"
#include "tevbase/units.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace run_rundisplays_test {

namespace fs = std::filesystem;

namespace {

class RunDisplayTest : public FamilyDisplayTest {
protected:
    void SetUp() override {
        FamilyDisplayTest::SetUp();
        conduitStyle = addStyle<TevbDbConduitStyle, TevbDictConduitStyle>(rectId);
        pipeStyle = addStyle<TevbDbPipeStyle, TevbDictPipeStyle>(rectId);
    }

    // A run of the class from `at` along direction, length long; flow >= 0 gives it connectors
    // with that flow at its start.
    template <class Run>
    ZkDbObjectId addRun(const ZkDbObjectId& style, const ZkGePoint3d& at, double length,
                        const ZkGeVector3d& direction = ZkGeVector3d::kXAxis, int flow = -1,
                        double insulation = 0.0, double lining = 0.0) {
        auto* run = new Run;
        TevbImpSegment* imp = run->getImpForWrite();
        imp->setLocation(at);
        imp->setStyleId(style);
        EXPECT_EQ(imp->setProfile(rectId), Zkad::eOk);
        EXPECT_EQ(imp->setPathDirection(direction), Zkad::eOk);
        EXPECT_EQ(imp->setLineLength(length), Zkad::eOk);
        imp->setInsulationThickness(insulation);
        imp->setLiningThickness(lining);
        if (flow >= 0) {
            imp->setSystemId(ductSystem);
            run->syncConnectionComponents(styleId, 0);
            if (auto* c = imp->findConnectionComponent(1)) c->setFlowDirection(flow);
        }
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
        run->close();
        return id;
    }

    // Appends entity to model space and closes it.
    ZkDbObjectId appendEntity(ZkDbEntity* entity) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> model(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(model->appendZkDbEntity(id, entity), Zkad::eOk);
        entity->close();
        return id;
    }

    // Draws the run through the representation: the begin's answer; the recording is kept.
    Zkad::ErrorStatus draw(ZkRxClass* repClass, const ZkDbObjectId& id, const ZkGeVector3d& view,
                           bool reduced = false,
                           TevDrawContextClass cls = TevDrawContextClass::kViewportDraw,
                           int viewKind = kTevViewKindModel) {
        recorder.clear();
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), repClass, true),
                                            ZkDb::kForRead);
        EXPECT_TRUE(rep);
        OneDraw draw(recorder, db.get(),
                     DrawOptions().view(view).drawClass(cls).reduced(reduced).viewKind(viewKind));
        std::unique_ptr<ZkRxObject> made(rep->getDrawDataClass()->create());
        auto* data = TevbDispRepTDataSegment::cast(made.get());
        EXPECT_NE(data, nullptr);
        const Zkad::ErrorStatus es =
            draw.representation(rep.object(), id, *data, nullptr, [&] { last = *data; });
        EXPECT_TRUE(draw.opened());
        EXPECT_EQ(draw.context().componentDepth(), 0u);
        return es;
    }

    // A round duct `diameter` across along an arc of radius `radius` about the origin, from +X
    // through `angle` about +Z (about -Z, turning right, when right is set), drawn where m
    // carries it.
    ZkDbObjectId addArcDuct(double diameter, double radius, double angle, bool right,
                            const ZkGeMatrix3d& m = ZkGeMatrix3d::kIdentity) {
        // One definition of a size in a drawing: the first duct of the size adds it.
        ZkDbObjectId& round = roundProfiles[diameter];
        if (round.isNull())
            EXPECT_EQ(tevbAddSizedProfileDef(round, db.get(), kTevbShapeRound, diameter, diameter,
                                             diameter, diameter),
                      Zkad::eOk);
        const ZkGeVector3d normal = right ? -ZkGeVector3d::kZAxis : ZkGeVector3d::kZAxis;
        auto arc = std::make_unique<ZkGeCircArc3d>(ZkGePoint3d::kOrigin, normal,
                                                   ZkGeVector3d::kXAxis, radius, 0.0, angle);
        arc->transformBy(m);
        auto* run = new TevbDbDuct;
        TevbImpSegment* imp = run->getImpForWrite();
        imp->setStyleId(ductStyle);
        EXPECT_EQ(imp->setProfile(round), Zkad::eOk);
        EXPECT_EQ(run->rebuildOnCurve(std::move(arc), m * normal), Zkad::eOk);
        return appendEntity(run);
    }

    // The area of the loops drawn on the layer by the last draw, each loop's own (the length
    // of its vector area, whatever plane it lies in), summed.
    double loopAreaOn(const std::string& layer) const {
        double area = 0.0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.traits.layer != layer) continue;
            const std::vector<ZkGePoint3d> loop = p.worldPoints();
            if (loop.size() < 3) continue;
            ZkGeVector3d sum;
            for (size_t i = 0; i < loop.size(); ++i)
                sum += (loop[i] - loop.front())
                           .crossProduct(loop[(i + 1) % loop.size()] - loop.front());
            area += sum.length() / 2.0;
        }
        return area;
    }

    ZkDbObjectId conduitStyle, pipeStyle;
    std::map<double, ZkDbObjectId> roundProfiles;
    // What the last draw's begin filled.
    struct Seen {
        int orientation = -1, drawMode = -1, viewIndex = -1;
        bool usePlanGraphics = false, showEndGraphics = false;
        Seen& operator=(const TevbDispRepTDataSegment& d) {
            orientation = d.orientation;
            drawMode = d.drawMode;
            viewIndex = d.viewIndex;
            usePlanGraphics = d.usePlanGraphics;
            showEndGraphics = d.showEndGraphics;
            return *this;
        }
    } last;
};

const ZkGeVector3d kOblique(1.0, -1.0, 1.0);

} // namespace

// The 2-line duct: the run in component 0, insulation 4 and lining 5 only when they have a
// thickness, the centreline 3, the hatch in its own component; the family's steps in the
// segment's order.
TEST_F(RunDisplayTest, DuctTwoLineBracketsEachStepInOrder) {
    layeredProps(TevbDbDispRepDuct2Line::desc());
    const ZkDbObjectId plain = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60);
    const ZkDbObjectId wrapped =
        addRun<TevbDbDuct>(ductStyle, {0, 50, 0}, 60, ZkGeVector3d::kXAxis, -1, 1.0, 0.5);
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), plain, kOblique), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C3", "HATCH"}));
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), wrapped, kOblique), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C4", "C5", "C3", "HATCH"}));
}

// A hidden component skips its step; the others still draw.
TEST_F(RunDisplayTest, HiddenComponentSkipsItsStep) {
    const ZkDbObjectId id =
        addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60, ZkGeVector3d::kXAxis, -1, 1.0);
    showComponent(TevbDbDispRepDuct2Line::desc(), 4, false);
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, kOblique), Zkad::eOk);
    EXPECT_EQ(countOn("C4"), 0u);
    EXPECT_GT(countOn("C0"), 0u);
    EXPECT_GT(countOn("C3"), 0u);
}

// The services' draw-mode override: silhouettes and the solid in colour 255, no centreline,
// no pattern.
TEST_F(RunDisplayTest, DrawModeOverrideDrawsSilhouettesInColour255WithoutOutline) {
    layeredProps(TevbDbDispRepCableTray2Line::desc());
    const ZkDbObjectId id = addRun<TevbDbCableTray>(trayStyle, {0, 0, 0}, 60);
    tevbServiceState()->drawModeOverride = true;
    ASSERT_EQ(draw(TevbDbDispRepCableTray2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(last.drawMode, 3);
    EXPECT_FALSE(last.usePlanGraphics);
    EXPECT_EQ(countOn("C3"), 0u);
    EXPECT_EQ(countOn("C2"), 0u);
    EXPECT_GT(countOn("C0"), 0u);
    bool in255 = false;
    for (const ZkGiPrimitive& p : recorder.primitives())
        in255 = in255 || p.traits.color == 255;
    EXPECT_TRUE(in255);
}

// How the run lies to the view, and the plan graphics straight down.
TEST_F(RunDisplayTest, OrientationFollowsTheView) {
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60);
    struct Case {
        ZkGeVector3d view;
        int orientation, viewIndex;
        bool plan;
    } cases[] = {
        {ZkGeVector3d::kZAxis, 0, 0, true},
        {ZkGeVector3d::kXAxis, 1, 5, false},
        {-ZkGeVector3d::kYAxis, 2, 2, false},
        {kOblique, 3, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewIndex);
        ASSERT_EQ(draw(TevbDbDispRepDuct1Line::desc(), id, c.view), Zkad::eOk);
        EXPECT_EQ(last.orientation, c.orientation);
        EXPECT_EQ(last.viewIndex, c.viewIndex);
        EXPECT_EQ(last.usePlanGraphics, c.plan);
    }
}

// A 2-line view straight down draws the run through its plan lines (hidden lines removed, the
// lines the plan caches), in the plan and in the 2-line view kind alike; the model kind draws the
// run's solid instead.
TEST_F(RunDisplayTest, TwoLineViewStraightDownDrawsTheRunsPlanLines) {
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60);
    layeredProps(TevbDbDispRepDuct2Line::desc());
    // The run's plan lines as the run draws them into a plan.
    std::vector<std::vector<ZkGePoint3d>> planLines;
    {
        ZkGiRecorder planRecorder;
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpSegment*>(run->getImpForRead());
        TevDrawContext plan(&planRecorder, db.get());
        plan.setViewKind(kTevViewKindPlan);
        ASSERT_EQ(imp->drawRunSolid(&plan), Zkad::eOk);
        for (const ZkGiPrimitive& p : planRecorder.primitives())
            planLines.push_back(p.worldPoints());
    }
    ASSERT_FALSE(planLines.empty());
    // The polylines drawn in the run's own bracket (component 0).
    auto runLines = [&] {
        std::vector<std::vector<ZkGePoint3d>> out;
        for (const ZkGiPrimitive& p : recorder.primitives())
            if (p.traits.layer == familyLayerOf(0)) out.push_back(p.worldPoints());
        return out;
    };
    auto same = [](const std::vector<std::vector<ZkGePoint3d>>& a,
                   const std::vector<std::vector<ZkGePoint3d>>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].size() != b[i].size()) return false;
            for (size_t j = 0; j < a[i].size(); ++j)
                if (!a[i][j].isEqualTo(b[i][j])) return false;
        }
        return true;
    };
    struct Case {
        const char* name;
        int viewKind;
        bool planLines;
    } cases[] = {
        {"plan", kTevViewKindPlan, true},
        {"2-line view kind", 12, true},
        {"model", kTevViewKindModel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, ZkGeVector3d::kZAxis, false,
                       TevDrawContextClass::kViewportDraw, c.viewKind),
                  Zkad::eOk);
        EXPECT_TRUE(last.usePlanGraphics);
        const auto drawn = runLines();
        EXPECT_FALSE(drawn.empty());
        EXPECT_EQ(same(drawn, planLines), c.planLines) << drawn.size() << " " << planLines.size();
    }
    // The plan lines were kept by the run.
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    EXPECT_TRUE(run->getImpForRead()->isPlanGraphicsStored());
}

namespace {

// The filled triangles of a recording.
std::vector<std::vector<ZkGePoint3d>> arrows(const ZkGiRecorder& recorder) {
    std::vector<std::vector<ZkGePoint3d>> out;
    for (const ZkGiPrimitive& p : recorder.primitives())
        if (p.kind == ZkGiPrimitiveKind::kPolygon && p.points.size() == 3)
            out.push_back(p.worldPoints());
    return out;
}

} // namespace

// The flow arrow: k = 0.25 of the drawing (display) scale wide at the middle, whatever the
// annotation scale, pointing along the flow, turned by flow 2; none on a run shorter than 3k or
// without flow.
TEST_F(RunDisplayTest, FlowArrowSizedByTheDrawingScaleAndTurnedByFlow) {
    ASSERT_EQ(tevSetDrawingScale(db.get(), 40.0), Zkad::eOk);
    ASSERT_EQ(db->setAnnotationScale(8.0), Zkad::eOk);
    ASSERT_EQ(tevbSetSettingsBit14(db.get(), true, false), Zkad::eOk);
    const ZkDbObjectId forward =
        addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60, ZkGeVector3d::kXAxis, 1);
    const ZkDbObjectId backward =
        addRun<TevbDbDuct>(ductStyle, {0, 100, 0}, 60, ZkGeVector3d::kXAxis, 2);
    const ZkDbObjectId shortRun =
        addRun<TevbDbDuct>(ductStyle, {0, 200, 0}, 29, ZkGeVector3d::kXAxis, 1);
    const ZkDbObjectId still =
        addRun<TevbDbDuct>(ductStyle, {0, 300, 0}, 60, ZkGeVector3d::kXAxis, 0);
    ASSERT_EQ(draw(TevbDbDispRepSegment1Line::desc(), forward, ZkGeVector3d::kZAxis), Zkad::eOk);
    std::vector<std::vector<ZkGePoint3d>> got = arrows(recorder);
    ASSERT_EQ(got.size(), 1u);
    // The tip C = M + h d with M = (30, 0, 0), k = 10, h = 5.
    EXPECT_TRUE(got[0][2].isEqualTo(ZkGePoint3d(35, 0, 0))) << got[0][2].x;
    EXPECT_NEAR(got[0][0].distanceTo(got[0][1]), 10.0, 1e-9);
    ASSERT_EQ(draw(TevbDbDispRepSegment1Line::desc(), backward, ZkGeVector3d::kZAxis), Zkad::eOk);
    got = arrows(recorder);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0][2].isEqualTo(ZkGePoint3d(25, 100, 0))) << got[0][2].x;
    ASSERT_EQ(draw(TevbDbDispRepSegment1Line::desc(), shortRun, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_TRUE(arrows(recorder).empty());
    ASSERT_EQ(draw(TevbDbDispRepSegment1Line::desc(), still, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_TRUE(arrows(recorder).empty());
    // Reduced detail leaves it out.
    ASSERT_EQ(draw(TevbDbDispRepSegment1Line::desc(), forward, ZkGeVector3d::kZAxis, true),
              Zkad::eOk);
    EXPECT_TRUE(arrows(recorder).empty());
}

// The arrow stands in the run's own plane: each kind of run placed anywhere (in a wall's plane,
// turned about a slanted axis, far from the origin) draws the arrow of the same run at the origin
// carried by the placement, seen along the carried view.
TEST_F(RunDisplayTest, FlowArrowIsTheCanonicalArrowCarriedWhereverPlaced) {
    ASSERT_EQ(tevSetDrawingScale(db.get(), 40.0), Zkad::eOk);
    ASSERT_EQ(tevbSetSettingsBit14(db.get(), true, false), Zkad::eOk);
    // Each kind's run 60 along X from the origin with flow 1.
    const struct {
        const char* name;
        std::function<ZkDbObjectId()> add;
    } kinds[] = {
        {"duct",
         [&] {
             return addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60, ZkGeVector3d::kXAxis, 1);
         }},
        {"pipe",
         [&] {
             return addRun<TevbDbPipe>(pipeStyle, {0, 0, 0}, 60, ZkGeVector3d::kXAxis, 1);
         }},
        {"conduit",
         [&] {
             return addRun<TevbDbConduit>(conduitStyle, {0, 0, 0}, 60, ZkGeVector3d::kXAxis, 1);
         }},
        {"cable tray",
         [&] {
             return addRun<TevbDbCableTray>(trayStyle, {0, 0, 0}, 60, ZkGeVector3d::kXAxis, 1);
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The run moved by place, drawn along the carried view.
        auto arrowsOf = [&](const ZkGeMatrix3d& place) {
            const ZkDbObjectId id = kind.add();
            {
                ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
                EXPECT_EQ(run->transformBy(place), Zkad::eOk);
            }
            EXPECT_EQ(draw(TevbDbDispRepSegment1Line::desc(), id, place * ZkGeVector3d::kZAxis),
                      Zkad::eOk);
            return arrows(recorder);
        };
        const auto canonical = arrowsOf(ZkGeMatrix3d());
        // One filled arrow: its base of k = 10 across the path at 25, its tip at 35 on it, so an
        // area of 50.
        ASSERT_EQ(canonical.size(), 1u);
        const std::vector<ZkGePoint3d>& t = canonical[0];
        ASSERT_NEAR(t[0].distanceTo(t[1]), 10.0, 1e-9);
        ASSERT_TRUE(t[2].isEqualTo(ZkGePoint3d(35, 0, 0)));
        ASSERT_NEAR((t[1] - t[0]).crossProduct(t[2] - t[0]).length() / 2.0, 50.0, 1e-9);
        for (const Placement& p : placements()) {
            SCOPED_TRACE(p.name);
            const auto got = arrowsOf(p.xform);
            ASSERT_EQ(got.size(), 1u);
            for (size_t k = 0; k < 3; ++k) {
                const ZkGePoint3d want = p.xform * canonical[0][k];
                EXPECT_NEAR(got[0][k].distanceTo(want), 0.0, 1e-6)
                    << "corner " << k << ": (" << got[0][k].x << "," << got[0][k].y << ","
                    << got[0][k].z << ") where (" << want.x << "," << want.y << "," << want.z
                    << ")";
            }
        }
    }
}

namespace {

// The red lines of a recording, by their midpoints' x.
std::vector<double> redTickPositions(const ZkGiRecorder& recorder) {
    std::vector<double> xs;
    for (const ZkGiPrimitive& p : recorder.primitives())
        if (p.traits.color == 1 && p.kind == ZkGiPrimitiveKind::kPolyline) {
            const std::vector<ZkGePoint3d> w = p.worldPoints();
            if (w.size() == 2) xs.push_back((w[0].x + w[1].x) / 2.0);
        }
    return xs;
}

} // namespace

// A 2-line duct in reduced draw with USERR5 = -10: three red ticks at 10, 20 and 30 along a
// 35 long run, each as long as the profile is wide, twice; none otherwise.
TEST_F(RunDisplayTest, DuctTicksFollowUserR5InReducedDraw) {
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 35);
    ASSERT_EQ(db->setUserReal(5, -10.0), Zkad::eOk);
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, kOblique, true), Zkad::eOk);
    EXPECT_EQ(redTickPositions(recorder), (std::vector<double>{10, 20, 30}));
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, kOblique, false), Zkad::eOk);
    EXPECT_TRUE(redTickPositions(recorder).empty());
    for (double value : {0.0, 10.0}) {
        ASSERT_EQ(db->setUserReal(5, value), Zkad::eOk);
        ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, kOblique, true), Zkad::eOk);
        EXPECT_TRUE(redTickPositions(recorder).empty()) << value;
    }
}

// The ticks follow USERR5 of the run's own drawing whichever drawing the host works in: another
// one with its own USERR5, or none.
TEST_F(RunDisplayTest, DuctTicksFollowTheRunsOwnDrawingsUserR5) {
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 35);
    ASSERT_EQ(db->setUserReal(5, -10.0), Zkad::eOk);
    TestDrawing other(false);
    ASSERT_EQ(other.db().setUserReal(5, -5.0), Zkad::eOk);
    ScopedWorkingDrawing working;
    for (const DrawingInForce& c : workingDrawingCases(db.get(), other.get())) {
        SCOPED_TRACE(c.what);
        working.set(c.drawing);
        ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, kOblique, true), Zkad::eOk);
        EXPECT_EQ(redTickPositions(recorder), (std::vector<double>{10, 20, 30}));
    }
}

// Ticks are bounded: a spacing below the scalar tolerance, or one that would take more than
// kTevbMaxRunTicks ticks, gives none (a stored -1e-12 would otherwise ask for 3.5e13 lines).
TEST_F(RunDisplayTest, TickCountIsBounded) {
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 35);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    struct Case {
        double spacing;
        size_t ticks;
    } cases[] = {{10.0, 3}, {35.0, 1},  {36.0, 0}, {35.0 / kTevbMaxRunTicks, kTevbMaxRunTicks},
                 {1e-3, 0}, {1e-12, 0}, {-1.0, 0}, {std::nan(""), 0}};
    for (const Case& c : cases) {
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> ticks;
        tevbRunLengthTicks(run.object(), c.spacing, ticks);
        EXPECT_EQ(ticks.size(), c.ticks) << c.spacing;
        if (!ticks.empty()) {
            EXPECT_NEAR(ticks[0].first.distanceTo(ticks[0].second), 40.0, 1e-9);
        }
    }
}

// A run a whole number of spacings long ticks its end wherever it stands: far from the origin
// and turned its measured length comes out a few units of the last place short.
TEST_F(RunDisplayTest, ARunOfWholeSpacingsTicksItsEndWhereverItStands) {
    struct Case {
        ZkGePoint3d at;
        ZkGeVector3d along;
        double length, spacing;
        size_t ticks;
    } cases[] = {
        {{0, 0, 0}, ZkGeVector3d::kXAxis, 9, 3, 3},
        {{5000, 3000, 0}, {0.6, 0.8, 0}, 9, 3, 3},
        {{1e6, 1e6, 0}, {0.6, 0.8, 0}, 9, 3, 3},
        {{1e6, -7e5, 30}, {0.36, 0.48, 0.8}, 7.7, 1.1, 7},
        {{-3e5, 2e5, 0}, {0.8, -0.6, 0}, 10.5, 0.35, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " spacing " << c.spacing);
        const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, c.at, c.length, c.along);
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> ticks;
        tevbRunLengthTicks(run.object(), c.spacing, ticks);
        EXPECT_EQ(ticks.size(), c.ticks);
    }
}

// The hatch: in 2-line views from any direction, in haloed-line views only along +Z or -Z.
TEST_F(RunDisplayTest, HatchInTwoLineViewsAndHaloedOnlyAlongZ) {
    layeredProps(TevbDbDispRepDuct2Line::desc());
    layeredProps(TevbDbDispRepDuctHaloedLine::desc());
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60);
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, kOblique, -ZkGeVector3d::kYAxis}) {
        ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, view), Zkad::eOk);
        EXPECT_GT(countOn("HATCH"), 0u) << view.x << " " << view.y << " " << view.z;
    }
    ASSERT_EQ(draw(TevbDbDispRepDuctHaloedLine::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_GT(countOn("HATCH"), 0u);
    ASSERT_EQ(draw(TevbDbDispRepDuctHaloedLine::desc(), id, -ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_GT(countOn("HATCH"), 0u);
    ASSERT_EQ(draw(TevbDbDispRepDuctHaloedLine::desc(), id, kOblique), Zkad::eOk);
    EXPECT_EQ(countOn("HATCH"), 0u);
    // Conduits have no hatch at all.
    const ZkDbObjectId conduit = addRun<TevbDbConduit>(conduitStyle, {0, 50, 0}, 60);
    ASSERT_EQ(draw(TevbDbDispRepConduit2Line::desc(), conduit, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(countOn("HATCH"), 0u);
}

// The hatch's outline is kept in the run's cell for the view it was seen along: a second draw
// takes it from there and draws the same hatch, point for point; another view keeps its own;
// an edit of the run's path or placement empties the cell, so the next draw shows the run as it
// is now.
TEST_F(RunDisplayTest, HatchOutlineKeptPerViewUntilTheRunChanges) {
    layeredProps(TevbDbDispRepDuct2Line::desc());
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60);
    auto hatchPoints = [&] { return pointsOn("HATCH"); };
    auto kept = [&] {
        ZkDbObjectPointer<TevbDbDuct> run(id, ZkDb::kForRead);
        const TevCacheCell& cell = run->getImpForRead()->cell(kTevbRunHatchOutlineCell);
        return cell.getState() == TevCacheCell::kCurrent && cell.get() != nullptr;
    };
    auto spanX = [](const std::vector<ZkGePoint3d>& points) {
        double lo = 1e300, hi = -1e300;
        for (const ZkGePoint3d& p : points) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        return std::make_pair(lo, hi);
    };

    EXPECT_FALSE(kept());
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    const std::vector<ZkGePoint3d> first = hatchPoints();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(kept());
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    const std::vector<ZkGePoint3d> again = hatchPoints();
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(again[i] == first[i]) << i;
    EXPECT_NEAR(spanX(first).first, 0.0, 1e-9);
    EXPECT_NEAR(spanX(first).second, 60.0, 1e-9);

    // Another view: its own outline, and back to the first view the same hatch again.
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, kOblique), Zkad::eOk);
    const std::vector<ZkGePoint3d> oblique = hatchPoints();
    ASSERT_FALSE(oblique.empty());
    EXPECT_FALSE(oblique.size() == first.size() &&
                 std::equal(oblique.begin(), oblique.end(), first.begin()));
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, kOblique), Zkad::eOk);
    EXPECT_EQ(hatchPoints().size(), oblique.size());
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    const std::vector<ZkGePoint3d> back = hatchPoints();
    ASSERT_EQ(back.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(back[i] == first[i]) << i;

    // A longer run: the cell is emptied and the hatch runs the new length.
    {
        ZkDbObjectPointer<TevbDbDuct> run(id, ZkDb::kForWrite);
        ASSERT_EQ(run->getImpForWrite()->setLineLength(100), Zkad::eOk);
    }
    EXPECT_FALSE(kept());
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_NEAR(spanX(hatchPoints()).second, 100.0, 1e-9);
    EXPECT_TRUE(kept());

    // Moved: emptied again, the hatch drawn where the run is.
    {
        ZkDbObjectPointer<TevbDbDuct> run(id, ZkDb::kForWrite);
        ASSERT_EQ(run->getImpForWrite()->setLocation({25, 0, 0}), Zkad::eOk);
    }
    EXPECT_FALSE(kept());
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_NEAR(spanX(hatchPoints()).first, 25.0, 1e-9);
    EXPECT_NEAR(spanX(hatchPoints()).second, 125.0, 1e-9);
}

// A round duct along an arc hatches, seen from plan, the area the same duct hatches at the
// origin (about the arc's length times its diameter) wherever it stands: 1 across on a radius of
// 43.65 through 4.5 at (-583479,254906,737930), the outline traced on the solid placed there
// hatched nothing (an area of 3e-12 where 185.1); it is traced in the run's own frame.
TEST_F(RunDisplayTest, ARoundDuctOnAnArcFarAwayHatchesTheAreaItCovers) {
    layeredProps(TevbDbDispRepDuct2Line::desc());
    struct Case {
        double diameter, radius, angle;
        ZkGeVector3d at;
        double turn;
    } cases[] = {
        {1.0,
         43.648496460006447,
         4.4999790847166042,
         {-583478.93133759499, 254906.20732307434, 737930.08178472519},
         0.0},
        {6.0, 20.0, 0.5, {1e5, -7e4, 30}, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.diameter) + " across, radius " + std::to_string(c.radius));
        const double covered = c.diameter * c.radius * c.angle;
        const ZkDbObjectId here = addArcDuct(c.diameter, c.radius, c.angle, false);
        ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), here, ZkGeVector3d::kZAxis), Zkad::eOk);
        const double canonical = loopAreaOn("HATCH");
        EXPECT_NEAR(canonical, covered, 0.1 * covered);
        const ZkGeMatrix3d far =
            ZkGeMatrix3d::translation(c.at) * ZkGeMatrix3d::rotation(c.turn, ZkGeVector3d::kZAxis);
        const ZkDbObjectId there = addArcDuct(c.diameter, c.radius, c.angle, false, far);
        ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), there, ZkGeVector3d::kZAxis), Zkad::eOk);
        EXPECT_NEAR(loopAreaOn("HATCH"), canonical, 1e-6 * covered);
    }
}

// A round duct along an arc (turning either way) placed anywhere, turned about any axis, seen
// along the view carried with it (its plan from above or below), hatches the area the same duct
// hatches at the origin.
RC_GTEST_FIXTURE_PROP(RunDisplayTest, ARoundArcDuctHatchesTheSameAreaWhereverItStands, ()) {
    const double diameter = *roundOrBetween({1.0, 2.0, 6.0, 0.5}, 0.2, 10.0);
    const double radius = diameter * *roundOrBetween({1.0, 2.0, 4.0, 10.0}, 0.75, 50.0);
    const double angle = *roundOrBetween({M_PI / 2, 0.5, 1.0, M_PI}, 0.1, 1.5 * M_PI);
    const bool right = *rc::gen::arbitrary<bool>();
    // Turned about any axis (tilted out of its plan as often as turned in it) and moved anywhere
    // out to 1e6.
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    // Seen along the arc's normal, from either side: an oblique view of a curved run rests on
    // the kernel's silhouettes of its torus face, which do not yet follow the face wherever it
    // stands.
    const ZkGeVector3d view = *rc::gen::element(ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis);
    RC_TAG(right ? "turning right" : "turning left");
    RC_LOG() << "placed by " << describeMatrix(m) << ", seen along " << view.z << "\n";
    layeredProps(TevbDbDispRepDuct2Line::desc());
    const ZkDbObjectId here = addArcDuct(diameter, radius, angle, right);
    RC_ASSERT(draw(TevbDbDispRepDuct2Line::desc(), here, view) == Zkad::eOk);
    const double canonical = loopAreaOn("HATCH");
    // The duct at the origin shows a hatch, about as much as it covers (its torus face's
    // outline comes as chords).
    RC_ASSERT(canonical > 0.5 * diameter * radius * angle);
    const ZkDbObjectId there = addArcDuct(diameter, radius, angle, right, m);
    RC_ASSERT(draw(TevbDbDispRepDuct2Line::desc(), there, m * view) == Zkad::eOk);
    const double placed = loopAreaOn("HATCH");
    RC_LOG() << "canonical " << canonical << ", placed " << placed << "\n";
    RC_ASSERT(std::fabs(placed - canonical) <= 1e-6 * canonical + 1e-9 * diameter * diameter);
}

// The tray pattern: in the pattern component, only seen along the tray's normal and for a kind
// other than -1.
TEST_F(RunDisplayTest, TrayPatternOnlyFromAboveAndForAKind) {
    layeredProps(TevbDbDispRepCableTray2Line::desc());
    const ZkDbObjectId id = addRun<TevbDbCableTray>(trayStyle, {0, 0, 0}, 60);
    {
        ZkDbObjectPointer<TevbDbCableTray> tray(id, ZkDb::kForWrite);
        ASSERT_EQ(tray->setPatternKind(0), Zkad::eOk);
        ASSERT_EQ(tray->setPatternSpacing(10.0), Zkad::eOk);
    }
    ASSERT_EQ(draw(TevbDbDispRepCableTray2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_GT(countOn("C2"), 0u);
    ASSERT_EQ(draw(TevbDbDispRepCableTray2Line::desc(), id, ZkGeVector3d::kXAxis), Zkad::eOk);
    EXPECT_EQ(countOn("C2"), 0u);
    {
        ZkDbObjectPointer<TevbDbCableTray> tray(id, ZkDb::kForWrite);
        ASSERT_EQ(tray->setPatternKind(-1), Zkad::eOk);
    }
    ASSERT_EQ(draw(TevbDbDispRepCableTray2Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(countOn("C2"), 0u);
}

// The 1-line: the rise and drop component's visibility decides whether end outlines are built;
// the centreline is left out in reduced draw.
TEST_F(RunDisplayTest, OneLineRiseDropComponentSetsEndGraphicsAndReducedDrawDropsCentreline) {
    layeredProps(TevbDbDispRepDuct1Line::desc());
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60);
    ASSERT_EQ(draw(TevbDbDispRepDuct1Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_TRUE(last.showEndGraphics);
    EXPECT_GT(countOn("C3"), 0u);
    EXPECT_GT(countOn("C0"), 0u);
    ASSERT_EQ(draw(TevbDbDispRepDuct1Line::desc(), id, ZkGeVector3d::kZAxis, true), Zkad::eOk);
    EXPECT_EQ(countOn("C3"), 0u);
    showComponent(TevbDbDispRepDuct1Line::desc(), 6, false);
    ASSERT_EQ(draw(TevbDbDispRepDuct1Line::desc(), id, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_FALSE(last.showEndGraphics);
}

// An insulated pipe in 2-line with its insulation component hidden: the run and its outline
// are drawn, the insulation is not.
TEST_F(RunDisplayTest, PipeInsulationHiddenKeepsRunAndOutline) {
    layeredProps(TevbDbDispRepPipe2Line::desc());
    const ZkDbObjectId id =
        addRun<TevbDbPipe>(pipeStyle, {0, 0, 0}, 60, ZkGeVector3d::kXAxis, -1, 0.5);
    ASSERT_EQ(draw(TevbDbDispRepPipe2Line::desc(), id, kOblique), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C4", "C3"}));
    showComponent(TevbDbDispRepPipe2Line::desc(), 4, false);
    ASSERT_EQ(draw(TevbDbDispRepPipe2Line::desc(), id, kOblique), Zkad::eOk);
    EXPECT_EQ(layers(), (std::vector<std::string>{"C0", "C3"}));
}

// A draw refused while the drawing is being opened leaves nothing open: the style opens for
// write at once, whether or not the end follows.
TEST_F(RunDisplayTest, RefusedBeginLeavesNothingOpen) {
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60);
    services->getDatabaseData(db.get())->openProcessed = false;
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepDuct2Line::desc(), true), ZkDb::kForRead);
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
    TevDrawContext ctx(&recorder, db.get());
    TevbDispRepTDataSegment data;
    data.entity = entity.object();
    EXPECT_EQ(tevBeginDisplayRep(rep.object(), &ctx, &data), Zkad::eIndexOutOfRange);
    EXPECT_EQ(data.style, nullptr);
    EXPECT_EQ(data.systemDefinition, nullptr);
    EXPECT_EQ(data.displayProps, nullptr);
    {
        ZkDbObjectPointer<ZkDbObject> style(ductStyle, ZkDb::kForWrite);
        EXPECT_TRUE(style);
    }
    tevEndDisplayRep(rep.object(), &ctx, &data);
    services->getDatabaseData(db.get())->openProcessed = true;
    // Without a style: 3.
    const ZkDbObjectId bare = addRun<TevbDbDuct>(ZkDbObjectId(), {0, 50, 0}, 60);
    EXPECT_EQ(draw(TevbDbDispRepDuct2Line::desc(), bare, kOblique), Zkad::eInvalidInput);
}

// Node snaps: the model representation takes the run's own points, the others the path.
TEST_F(RunDisplayTest, NodeSnapsOfTheRun) {
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60);
    ZkDbObjectPointer<ZkDbEntity> run(id, ZkDb::kForRead);
    for (ZkRxClass* cls : {TevbDbDispRepDuctModel::desc(), TevbDbDispRepDuct1Line::desc()}) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), cls, true),
                                            ZkDb::kForRead);
        std::vector<ZkGePoint3d> points;
        EXPECT_EQ(rep->getOsnapPoints(run.object(), 4, points), Zkad::eOk);
        ASSERT_EQ(points.size(), 3u);
        EXPECT_TRUE(points[0].isEqualTo({0, 0, 0}));
        EXPECT_TRUE(points[1].isEqualTo({60, 0, 0}));
        EXPECT_TRUE(points[2].isEqualTo({30, 0, 0}));
        std::vector<ZkGePoint3d> none;
        EXPECT_EQ(rep->getOsnapPoints(run.object(), 1, none), Zkad::eOk);
        EXPECT_TRUE(none.empty());
    }
}

// Display-property owners: a pipe gives itself and its style, a pipe system definition itself,
// an electrical system definition nothing through the duct representation.
TEST_F(RunDisplayTest, PropertyOwnersByFamily) {
    const ZkDbObjectId id = addRun<TevbDbPipe>(pipeStyle, {0, 0, 0}, 60);
    ZkDbObjectPointer<TevDbDispRep> pipeRep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepPipe1Line::desc(), true), ZkDb::kForRead);
    ZkDbObjectPointer<TevDbDispRep> ductRep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepDuct1Line::desc(), true), ZkDb::kForRead);
    std::vector<ZkDbObjectId> ids;
    std::vector<std::string> names;
    {
        ZkDbObjectPointer<ZkDbObject> pipe(id, ZkDb::kForRead);
        pipeRep->collectDisplayPropsOwners(pipe.object(), ids, names);
    }
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{id, pipeStyle}));
    EXPECT_EQ(names, (std::vector<std::string>{"TevbDbPipe", "TevbDbPipeStyle"}));
    ids.clear();
    names.clear();
    const ZkDbObjectId pipeSystem = TevbDictPipeSystemDef(db.get()).getDefaultId();
    const ZkDbObjectId elecSystem = TevbDictElecSystemDef(db.get()).getDefaultId();
    {
        ZkDbObjectPointer<ZkDbObject> system(pipeSystem, ZkDb::kForRead);
        pipeRep->collectDisplayPropsOwners(system.object(), ids, names);
    }
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{pipeSystem}));
    ids.clear();
    {
        ZkDbObjectPointer<ZkDbObject> system(elecSystem, ZkDb::kForRead);
        ductRep->collectDisplayPropsOwners(system.object(), ids, names);
    }
    EXPECT_TRUE(ids.empty());
}

// A custom segment block is drawn along the run in its own bracket, first of all (the block's
// line on its own layer "0"); hidden, it draws nothing.
TEST_F(RunDisplayTest, CustomSegmentBlockDrawsInItsOwnBracket) {
    ZkDbObjectId block;
    {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName("VALVE");
        ASSERT_EQ(table->add(block, record), Zkad::eOk);
        ZkDbObjectId id;
        auto* line = new ZkDbLine({0, -5, 0}, {4, 5, 0});
        ASSERT_EQ(record->appendZkDbEntity(id, line), Zkad::eOk);
        line->close();
        record->close();
    }
    const ZkDbObjectId propsId = layeredProps(TevbDbDispRepDuct2Line::desc());
    {
        ZkDbObjectPointer<TevbDbDispPropsDuct> props(propsId, ZkDb::kForWrite);
        auto* record = new TevbCustomSegmentBlock;
        ASSERT_EQ(record->setBlockId(block), Zkad::eOk);
        ASSERT_EQ(record->setPositionAlongRun(TevbCustomSegmentBlock::kAtMiddle), Zkad::eOk);
        ASSERT_EQ(props->appendCustomSegmentBlock(record), Zkad::eOk);
    }
    const ZkDbObjectId id = addRun<TevbDbDuct>(ductStyle, {0, 0, 0}, 60);
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, kOblique), Zkad::eOk);
    ASSERT_FALSE(layers().empty());
    EXPECT_EQ(layers().front(), "0") << ::testing::PrintToString(layers());
    {
        ZkDbObjectPointer<TevbDbDispPropsDuct> props(propsId, ZkDb::kForWrite);
        const_cast<TevDispComp*>(TevDispComp::cast(props->customSegmentBlocks().at(0)))
            ->setVisible(false);
    }
    ASSERT_EQ(draw(TevbDbDispRepDuct2Line::desc(), id, kOblique), Zkad::eOk);
    EXPECT_EQ(layers().front(), "C0");
}

// The building sample (samples/building.cpp: a network of every family, with a riser, a
// crossing, fittings, a circuit and spaces), drawn through every view kind, saved and opened
// again; the `samples` program writes the same drawing and renders it.
TEST_F(RunDisplayTest, SampleNetworkDrawsInEveryViewKind) {
    const int refused = sampleRefusedSteps();
    const SampleBuilding building = sampleBuildBuilding(db.get());
    EXPECT_EQ(sampleRefusedSteps(), refused);
    const ZkDbObjectId duct = building.duct, riser = building.riser, tray = building.tray,
                       conduit = building.conduit, pipe = building.pipe, lower = building.lower,
                       upper = building.upper;
    services->processMemberUpdates(db.get(), 0);
    // Every kind draws something of every run.
    for (const SampleRunViewKind& k : sampleBuildingViewKinds()) {
        SCOPED_TRACE(k.kind);
        for (const ZkDbObjectId& id : {duct, riser, tray, conduit, pipe, lower, upper}) {
            recorder.clear();
            OneDraw(
                recorder, db.get(),
                DrawOptions().view(k.kind == 2 ? kOblique : ZkGeVector3d::kZAxis).viewKind(k.kind))
                .object(id);
            if (k.kind != 13) {
                EXPECT_FALSE(recorder.primitives().empty()) << id.handle();
            }
        }
    }
    // The haloed-line view fills nothing of the ducts or of the lone tee: left as made, the
    // tee's hatch filled its outline solid black there.
    for (const ZkDbObjectId& id : {duct, lower, upper, building.tee}) {
        recorder.clear();
        OneDraw(recorder, db.get(), DrawOptions().viewKind(13)).object(id);
        size_t filled = 0;
        for (const ZkGiPrimitive& p : recorder.primitives())
            filled += p.isFilled() ? 1 : 0;
        EXPECT_EQ(filled, 0u) << id.handle();
        if (id == building.tee) {
            EXPECT_FALSE(recorder.primitives().empty());
        }
    }
    // The drawing keeps its cached plan graphics: opened again, it draws the same plan from
    // them.
    const std::vector<ZkDbObjectId> runs{duct, riser, tray, conduit, pipe, lower, upper};
    auto picture = [](ZkDbDatabase* drawing, const std::vector<ZkDbObjectId>& ids) {
        std::vector<std::vector<ZkGePoint3d>> out;
        for (int kind : {1, 12})
            for (const ZkDbObjectId& id : ids) {
                OneDraw draw(drawing, DrawOptions().viewKind(kind));
                draw.object(id);
                EXPECT_TRUE(draw.opened());
                for (const ZkGiPrimitive& p : draw.primitives())
                    out.push_back(p.worldPoints());
            }
        return out;
    };
    const auto before = picture(db.get(), runs);
    const fs::path dir = fs::path(::testing::TempDir()) / "run_display_sample_network";
    const std::string file = (dir / "runs.vdw").string();
    fs::create_directories(dir);
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    {
        zkdbSetWorkingDatabase(nullptr);
        std::unique_ptr<ZkDbDatabase> reopened;
        const Zkad::ErrorStatus es = zkdbOpenDrawingFile(file, reopened);
        zkdbSetWorkingDatabase(db.get());
        ASSERT_EQ(es, Zkad::eOk);
        // The host finishes the open before anything draws.
        services->getDatabaseData(reopened.get())->openProcessed = true;
        std::vector<ZkDbObjectId> again;
        for (const ZkDbObjectId& id : runs)
            again.push_back(reopened->getObjectId(id.handle()));
        {
            // The plan lines came from the file.
            ZkDbObjectPointer<TevbDbSegment> run(again[0], ZkDb::kForRead);
            ASSERT_TRUE(run);
            EXPECT_FALSE(run->getImpForRead()->isPlanGraphicsStored());
        }
        const auto after = picture(reopened.get(), again);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            ASSERT_EQ(after[i].size(), before[i].size()) << i;
            for (size_t j = 0; j < before[i].size(); ++j)
                EXPECT_TRUE(after[i][j].isEqualTo(before[i][j])) << i << " " << j;
        }
    }
    fs::remove_all(dir);
}

// The building sample's plan: its 2-line ducts draw their outlines, ends and centre lines before
// their hatches, its zone its hatch before its marker. In the picture every filled area lies
// behind every line and text, so that no hatch hides a line drawn before it.
TEST_F(RunDisplayTest, SamplePlanPaintsFilledAreasBehindTheLines) {
    sampleBuildBuilding(db.get());
    services->processMemberUpdates(db.get(), 0);
    std::ostringstream svg;
    ASSERT_EQ(vhRenderDrawing(db.get(), kTevViewKindPlan, ZkGeVector3d::kZAxis, svg), Zkad::eOk);
    std::vector<testxml::Element> elements;
    ASSERT_TRUE(testxml::parseXml(svg.str(), elements));
    std::size_t filled = 0, lines = 0, filledAfterLines = 0;
    for (const testxml::Element& e : elements) {
        // Drawn elements carry their layer; the background and the patterns' tiles do not.
        if (!e.attributes.count("data-layer")) continue;
        const bool isFilled = e.name != "text" && e.attributes.at("fill") != "none";
        if (isFilled) {
            ++filled;
            if (lines > 0) ++filledAfterLines;
        } else {
            ++lines;
        }
    }
    EXPECT_GT(filled, 2u); // the duct's and the riser's hatches at least
    EXPECT_GT(lines, 20u);
    EXPECT_EQ(filledAfterLines, 0u);
}

} // namespace run_rundisplays_test
