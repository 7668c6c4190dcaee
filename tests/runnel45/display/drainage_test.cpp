#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/definitions/risedropstyle.h"
#include "runnel45/display/fittingdisp.h"
#include "runnel45/display/pipedisp.h"
#include "runnel45/display/pipeprops.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"
#include "runnel45/tables/fixtureunittable.h"
#include "runnel45/tables/sanitarytable.h"

#include "../frame/loaded_module.h"
#include "samples.h"
#include "support/drawing.h"
#include "support/partviews.h"
#include "support/drawone.h"
#include "support/filing.h"
#include "support/ownedlists.h"
#include "support/turnedviews.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/dbrecord.h"
#include "tevbase/dependents.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevbase/textdefaults.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"
#include "zk/db/blockreference.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace display_drainage_test {

namespace {

const ZkGeVector3d kUp(0.0, 0.0, 1.0);
constexpr double kPi = 3.14159265358979323846;

class DrainageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(runnelLoadedApp(), nullptr);
        if (TessalyServices* tessaly = TessalyServices::instance())
            if (TevbDatabaseDataTessaly* data = tessaly->getDatabaseData(drawing.get()))
                data->openProcessed = true;
        tevDisplayConfigId(drawing.get(), true);
        tevSetDrawingScale(drawing.get(), 8.0);
    }

    // The drawing's member index hears the pipes, as in a drawing the module opened.
    void trackPipes() {
        ASSERT_NE(tevDbManager()->addRecord(drawing.get()), nullptr);
        TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(drawing.get());
        ASSERT_NE(data, nullptr);
        data->getMessageObject()->subscribeClasses({TevbDbSchematicPipe::desc()});
        data->getMessageObject()->setGraphTracking(true);
    }

    // A drain of the sample's style and system (samples/drainage.cpp).
    ZkDbObjectId addPipe(const std::vector<ZkGePoint3d>& points, double slope, double elevation,
                         const std::vector<std::string>& fixtures) {
        return sampleAddDrain(drawing.get(), sample, points, slope, elevation, fixtures);
    }

    // The drainage sample (samples/drainage.cpp): tables, a sanitary system with chamfered
    // corners and bend marks, three sloped drains joined by two fittings; with the vent, a vent
    // pipe below the second drain, which hops over it.
    void build(bool withVent = false) {
        const int refused = sampleRefusedSteps();
        sample = sampleBuildDrainage(drawing.get(), withVent);
        EXPECT_EQ(sampleRefusedSteps(), refused);
        system = sample.system;
        pipeStyle = sample.pipeStyle;
        pipes = sample.pipes;
        fittings = sample.fittings;
        vent = sample.vent;
    }

    // Into the block: a drain of the sample's style and system, 30 along X and 20 along Y at a
    // slope of 0.02, and an elbow of the sample's at (32,22,0).
    void addDrainAndElbow(const ZkDbObjectId& block, ZkDbObjectId& pipe, ZkDbObjectId& elbow) {
        auto* p = new TevbDbSchematicPipe;
        for (auto [a, b] : {std::pair<ZkGePoint3d, ZkGePoint3d>{{0, 0, 0}, {30, 0, 0}},
                            {{30, 0, 0}, {30, 20, 0}}}) {
            std::unique_ptr<ZkGeCurve3d> seg = std::make_unique<ZkGeLineSeg3d>(a, b);
            ASSERT_EQ(p->appendSegment(seg, kUp), Zkad::eOk);
        }
        p->setStyleId(pipeStyle);
        p->setSlope(0.02);
        pipe = drawing.appendToBlock(block, p);
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> open(pipe, ZkDb::kForWrite);
            open->setSystemId(system);
        }
        auto* f = new TevbDbSchematicPipeFitting;
        f->getImpForWrite()->setLocation({32, 22, 0});
        f->getImpForWrite()->setStyleId(sample.elbowStyle);
        elbow = drawing.appendToBlock(block, f);
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> open(elbow, ZkDb::kForWrite);
        open->getImpForWrite()->syncConnectionComponents(ZkDbObjectId(), 0);
        open->setSystemId(system);
    }

    // Gives the pipe a riser at one end only, at the elevation given.
    void setOnlyRiser(const ZkDbObjectId& id, bool atStart, double elevation) {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForWrite);
        pipe->setRise(false, true, true);
        pipe->setRise(true, atStart, !atStart);
        pipe->setRiseElevation(elevation, atStart);
    }

    // The world points drawn for one object in plan.
    std::vector<ZkGePoint3d> drawn(const ZkDbObjectId& id,
                                   TevDrawContextClass kind = TevDrawContextClass::kViewportDraw) {
        std::vector<ZkGePoint3d> points;
        for (const ZkGiPrimitive& p : drawnPrimitives(
                 drawing.get(), id, DrawOptions().drawClass(kind).viewKind(kTevViewKindPlan)))
            for (const ZkGePoint3d& q : p.worldPoints())
                points.push_back(q);
        return points;
    }

    TestDrawing drawing;
    SampleDrainage sample;
    ZkDbObjectId system, pipeStyle;
    std::vector<ZkDbObjectId> pipes, fittings;
    ZkDbObjectId vent;
};

bool hasPoint(const std::vector<ZkGePoint3d>& points, const ZkGePoint3d& p, double tol = 1e-6) {
    for (const ZkGePoint3d& q : points)
        if (q.distanceTo(p) <= tol) return true;
    return false;
}

} // namespace

TEST(PipeDisplayRules, SlopeTextIsAPercentage) {
    struct Case {
        double ratio;
        const char* text;
    };
    const Case cases[] = {{0.02, "2.00%"}, {-0.0125, "-1.25%"}, {0.5, "50.00%"}};
    for (const Case& c : cases)
        EXPECT_EQ(TevbDbDispRepSchematicPipe::slopeText(c.ratio), c.text) << c.ratio;
}

namespace {

RunnelCurveList linesThrough(const std::vector<ZkGePoint3d>& points) {
    RunnelCurveList list;
    for (size_t i = 1; i < points.size(); ++i)
        list.push_back(std::make_unique<ZkGeLineSeg3d>(points[i - 1], points[i]));
    return list;
}

} // namespace

// Corners are cut by c = 1 from both lines; a first or last line shorter than the cut is
// removed instead and the chamfer runs to its far end; a short line between two corners (under
// twice the cut) leaves both corners sharp.
TEST(PipeDisplayRules, ChamfersRemoveALineShorterThanTheCut) {
    struct Case {
        const char* name;
        std::vector<ZkGePoint3d> points;
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> want;
    };
    const Case cases[] = {
        {"a short last line",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10.5, 10, 0}},
         {{{0, 0, 0}, {9, 0, 0}},
          {{9, 0, 0}, {10, 1, 0}},
          {{10, 1, 0}, {10, 9, 0}},
          {{10, 9, 0}, {10.5, 10, 0}}}},
        {"a short first line",
         {{0, 0, 0}, {0.5, 0, 0}, {0.5, 10, 0}},
         {{{0, 0, 0}, {0.5, 1, 0}}, {{0.5, 1, 0}, {0.5, 10, 0}}}},
        {"a short line between two corners",
         {{0, 0, 0}, {10, 0, 0}, {10, 1.5, 0}, {20, 1.5, 0}},
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 1.5, 0}}, {{10, 1.5, 0}, {20, 1.5, 0}}}},
    };
    for (const Case& c : cases) {
        RunnelCurveList out;
        ASSERT_EQ(TevbDbDispRepSchematicPipe::chamferCorners(linesThrough(c.points), out, 1.0),
                  Zkad::eOk)
            << c.name;
        ASSERT_EQ(out.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_TRUE(tevbCurveStartPoint(*out[i]).isEqualTo(c.want[i].first))
                << c.name << " " << i;
            EXPECT_TRUE(tevbCurveEndPoint(*out[i]).isEqualTo(c.want[i].second))
                << c.name << " " << i;
        }
    }
    RunnelCurveList single = linesThrough({{0, 0, 0}, {10, 0, 0}});
    RunnelCurveList out;
    EXPECT_EQ(TevbDbDispRepSchematicPipe::chamferCorners(single, out, 1.0), Zkad::eInvalidInput);
}

// A fillet of radius 1 at a right angle cuts 1 from both lines; a last line shorter than that
// is removed and the arc, tangent to the line before it, ends at the removed line's far end
// (moved 1e-6 towards the corner).
TEST(PipeDisplayRules, FilletsRemoveALineShorterThanTheCut) {
    RunnelCurveList filleted;
    ASSERT_EQ(TevbDbDispRepSchematicPipe::filletCorners(
                  linesThrough({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10.5, 10, 0}}), filleted, 1.0,
                  2.0, kUp),
              Zkad::eOk);
    ASSERT_EQ(filleted.size(), 4u);
    EXPECT_TRUE(filleted[1]->isKindOf(ZkGe::kCircArc3d));
    EXPECT_TRUE(tevbCurveStartPoint(*filleted[1]).isEqualTo({9, 0, 0}));
    EXPECT_TRUE(tevbCurveEndPoint(*filleted[1]).isEqualTo({10, 1, 0}));
    ASSERT_TRUE(filleted[3]->isKindOf(ZkGe::kCircArc3d));
    EXPECT_TRUE(tevbCurveStartPoint(*filleted[3]).isEqualTo({10, 9, 0}));
    EXPECT_NEAR(tevbCurveEndPoint(*filleted[3]).distanceTo({10.5 - 1e-6, 10, 0}), 0.0, 1e-9);
    // Tangent to the line it follows: its centre lies level with the line's new end.
    const auto& arc = static_cast<const ZkGeCircArc3d&>(*filleted[3]);
    EXPECT_NEAR(arc.center().y, 9.0, 1e-9);

    // A short first line: the arc starts at its far end and meets the second line's new start
    // tangent to it.
    RunnelCurveList first;
    ASSERT_EQ(TevbDbDispRepSchematicPipe::filletCorners(
                  linesThrough({{0, 0, 0}, {0.5, 0, 0}, {0.5, 10, 0}}), first, 1.0, 2.0, kUp),
              Zkad::eOk);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_TRUE(first[0]->isKindOf(ZkGe::kCircArc3d));
    EXPECT_NEAR(tevbCurveStartPoint(*first[0]).distanceTo({1e-6, 0, 0}), 0.0, 1e-9);
    EXPECT_TRUE(tevbCurveEndPoint(*first[0]).isEqualTo({0.5, 1, 0}));
    EXPECT_TRUE(tevbCurveStartPoint(*first[1]).isEqualTo({0.5, 1, 0}));
    EXPECT_NEAR(static_cast<const ZkGeCircArc3d&>(*first[0]).center().y, 1.0, 1e-9);
}

TEST_F(DrainageTest, SampleDrainageSystemDrawsSizesAndReopens) {
    trackPipes();
    build(true);
    // Sizes from the tables by the fixture units carried: 4, 7 and 10 units.
    const std::vector<double> want = sampleDrainageSizes();
    ASSERT_EQ(want, (std::vector<double>{2.0, 3.0, 3.0}));
    for (size_t i = 0; i < pipes.size(); ++i) {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(pipes[i], ZkDb::kForRead);
        EXPECT_DOUBLE_EQ(pipe->annotationValue(), want[i]) << i;
    }
    // The first pipe's corner at (60, 0) is chamfered by 0.5625 s (s = 8): the line stops at
    // (55.5, 0) and the chamfer runs on to (60, -4.5).
    const std::vector<ZkGePoint3d> first = drawn(pipes[0]);
    EXPECT_TRUE(hasPoint(first, {55.5, 0, 0}));
    EXPECT_TRUE(hasPoint(first, {60, -4.5, 0}));
    EXPECT_FALSE(hasPoint(first, {60, 0, 0}));
    for (const ZkDbObjectId& id : fittings)
        EXPECT_FALSE(drawn(id).empty()) << id.handle();
    // The second drain hops over the vent below it: a gap of the crossing width, 4.
    const std::vector<ZkGePoint3d> second = drawn(pipes[1]);
    EXPECT_TRUE(hasPoint(second, {88, -44, 0}));
    EXPECT_TRUE(hasPoint(second, {92, -44, 0}));
    EXPECT_FALSE(drawn(vent).empty());
    // The drains slope the same way and their slope marks (3 high, the drawing's point size)
    // stand beside their pipes, 6 to 18 off them, clear of the vent at x = 90: each reads a
    // percentage without a sign.
    for (const ZkDbObjectId& id : pipes) {
        bool drew = false;
        const std::vector<ZkGiPrimitive> primitives =
            drawnPrimitives(drawing.get(), id, DrawOptions(), &drew);
        ASSERT_TRUE(drew);
        size_t texts = 0;
        for (const ZkGiPrimitive& p : primitives) {
            if (p.kind != ZkGiPrimitiveKind::kText) continue;
            ++texts;
            EXPECT_NE(p.string.front(), '-') << p.string;
            EXPECT_EQ(p.string.back(), '%') << p.string;
        }
        EXPECT_EQ(texts, 1u) << id.handle();
    }
    for (const ZkGePoint3d& p : drawn(pipes[1]))
        if (p.y > -44 + 5) EXPECT_GT(std::fabs(p.x - 90), 2.0) << p.x << " " << p.y;

    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    for (size_t i = 0; i < pipes.size(); ++i) {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(reopened.idOf(pipes[i]), ZkDb::kForRead);
        ASSERT_TRUE(pipe);
        EXPECT_DOUBLE_EQ(pipe->annotationValue(), want[i]) << i;
    }
}

TEST_F(DrainageTest, SlopeLabelsAndBendMarksFollowSlopeAndSwitch) {
    build();
    const ZkDbObjectId id = pipes[0];
    const size_t base = drawn(id).size();
    struct Case {
        double slope;
        bool bendMarks;
        bool fewer;
    };
    // A flat pipe has no slope annotation; without the switch no bend mark.
    const Case cases[] = {{0.0, true, true}, {0.02, false, true}, {0.02, true, false}};
    for (const Case& c : cases) {
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForWrite);
            pipe->setSlope(c.slope);
            ZkDbObjectPointer<TevbDbPlumbingSystemDef> def(system, ZkDb::kForWrite);
            def->setSwitch(c.bendMarks);
        }
        EXPECT_EQ(drawn(id).size() < base, c.fewer) << c.slope << " " << c.bendMarks;
    }
    // The sign of the slope puts the arrow on the other side of the pipe (the middle segment
    // runs down x = 60: its annotation stands left or right of it).
    auto arrowSide = [&](double slope) {
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForWrite);
            pipe->setSlope(slope);
        }
        double far = 0.0;
        for (const ZkGePoint3d& p : drawn(id))
            if (p.y < -5 && p.y > -35 && std::fabs(p.x - 60) > std::fabs(far)) far = p.x - 60;
        return far;
    };
    const double up = arrowSide(0.02);
    const double down = arrowSide(-0.02);
    // Both stand on the same side; a rising slope's arrow reaches further out than a falling one's.
    EXPECT_GT(up * down, 0.0);
    EXPECT_GT(std::fabs(up), std::fabs(down) + 1.0);
}

// The slope annotation reads from the left of the drawing's current coordinate system. A drain
// running along world -X points leftwards in world coordinates: the annotation is mirrored to
// the +Y side of the pipe, its text running along +X. In a coordinate system turned by 120
// degrees, whose x axis that drain runs 60 degrees from, it is drawn as it stands: on the -Y
// side, its text along the pipe (-X).
TEST_F(DrainageTest, TheSlopeAnnotationReadsFromTheLeftOfTheCurrentCoordinateSystem) {
    build();
    const ZkDbObjectId id = addPipe({{100, 0, 0}, {0, 0, 0}}, 0.02, 0.0, {});
    struct Case {
        const char* name;
        double turn; // of the coordinate system about Z, degrees
        double side; // the sign of Y where the annotation stands
        double textX;
    };
    const Case cases[] = {{"world", 0.0, 1.0, 1.0}, {"turned by 120 degrees", 120.0, -1.0, -1.0}};
    for (const Case& c : cases) {
        const double a = c.turn * M_PI / 180.0;
        ZkGeMatrix3d ucs;
        ucs.setCoordSystem(ZkGePoint3d::kOrigin, {std::cos(a), std::sin(a), 0},
                           {-std::sin(a), std::cos(a), 0}, ZkGeVector3d::kZAxis);
        ASSERT_EQ(drawing.get()->setUcs(ucs), Zkad::eOk) << c.name;
        bool drew = false;
        const std::vector<ZkGiPrimitive> primitives =
            drawnPrimitives(drawing.get(), id, DrawOptions(), &drew);
        ASSERT_TRUE(drew) << c.name;
        // The annotation stands 4 size units (the fixed unit 5 without a viewport) off the
        // pipe; nothing else of the drain reaches beyond the end marks (2 off it).
        size_t far = 0, texts = 0;
        for (const ZkGiPrimitive& p : primitives) {
            if (p.kind == ZkGiPrimitiveKind::kText) {
                ++texts;
                EXPECT_EQ(p.string, "2.00%") << c.name;
                EXPECT_NEAR((p.transform * p.startVector).normal().x, c.textX, 1e-9) << c.name;
                EXPECT_GT(p.worldCenter().y * c.side, 10.0) << c.name;
                continue;
            }
            for (const ZkGePoint3d& q : p.worldPoints())
                if (std::fabs(q.y) > 10.0) {
                    ++far;
                    EXPECT_GT(q.y * c.side, 0.0) << c.name;
                }
        }
        EXPECT_EQ(texts, 1u) << c.name;
        EXPECT_GT(far, 0u) << c.name;
    }
}

// A drain's box holds what it draws in every view: its line in its plane below the elevations
// it stands at, the end and bend marks beside it and its slope annotation, for the sample's
// drains and one far off at a steep slope and an elevation of its own, at the drawing's point
// size and at none (a draw without a viewport then takes its fixed unit).
TEST_F(DrainageTest, ADrainsBoxHoldsWhatItDraws) {
    build();
    std::vector<ZkDbObjectId> drains = pipes;
    drains.push_back(addPipe({{0, -40, 0}, {-30, -240, 0}}, 1.89, 10.0, {}));
    for (double pdsize : {3.0, 0.0}) {
        ASSERT_EQ(drawing.get()->setPdsize(pdsize), Zkad::eOk);
        for (const ZkDbObjectId& id : drains) {
            ZkDbExtents box;
            {
                ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForRead);
                ASSERT_EQ(pipe->getGeomExtents(box), Zkad::eOk);
            }
            const double tol = 1e-9 * (1.0 + box.minPoint.distanceTo(box.maxPoint));
            auto inside = [&](const ZkGePoint3d& p) {
                return p.x >= box.minPoint.x - tol && p.y >= box.minPoint.y - tol &&
                       p.z >= box.minPoint.z - tol && p.x <= box.maxPoint.x + tol &&
                       p.y <= box.maxPoint.y + tol && p.z <= box.maxPoint.z + tol;
            };
            size_t points = 0;
            for (int kind : {kTevViewKindPlan, kTevViewKindModel})
                for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1)})
                    for (const ZkGiPrimitive& p : drawnPrimitives(
                             drawing.get(), id, DrawOptions().viewKind(kind).view(view.normal())))
                        if (p.kind != ZkGiPrimitiveKind::kText)
                            for (const ZkGePoint3d& q : p.worldPoints()) {
                                ++points;
                                EXPECT_TRUE(inside(q))
                                    << "pdsize " << pdsize << ", drain " << id.handle()
                                    << ", view kind " << kind << ": (" << q.x << "," << q.y << ","
                                    << q.z << ") outside (" << box.minPoint.x << ","
                                    << box.minPoint.y << "," << box.minPoint.z << ")..("
                                    << box.maxPoint.x << "," << box.maxPoint.y << ","
                                    << box.maxPoint.z << ")";
                            }
            EXPECT_GT(points, 0u) << id.handle();
        }
    }
}

// The sample's fittings, their views scaled by the drawing's annotation scale 3 and each
// fitting by its own scale 2, with their blocks' base points where they are and moved by
// (5, 3, 0): each is drawn at six times its diamond (24 high), the fitting's scale on top of the
// view's, about its location less the moved base point; its box, as the member index takes it,
// holds all it draws in plan and model (the box held the diamond at three times its size).
TEST_F(DrainageTest, AFittingsBoxHoldsWhatItDrawsAtItsOwnScale) {
    build();
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(db->setAnnotationScale(3.0), Zkad::eOk);
    for (const ZkDbObjectId& id : fittings) {
        partviews::scaleViews(id, true, 1.0, false, ZkGeScale3d(1, 1, 1));
        partviews::setPartScale(id, ZkGeScale3d(2, 2, 2));
    }
    for (const ZkGeVector3d& base : {ZkGeVector3d(0, 0, 0), ZkGeVector3d(5, 3, 0)}) {
        SCOPED_TRACE("base points moved by (" + std::to_string(base.x) + ", " +
                     std::to_string(base.y) + ")");
        // The fittings' styles' blocks, moved once each.
        if (!base.isZeroLength())
            for (const ZkDbObjectId& id : {fittings.front(), fittings.back()})
                partviews::moveBasePoints(id, base);
        for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1).normal()})
            for (const ZkDbObjectId& id : fittings) {
                ZkGePoint3d at;
                {
                    ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForRead);
                    ASSERT_TRUE(fitting);
                    at = fitting->getImpForRead()->placement().getCsOrigin();
                }
                const partviews::Box plan =
                    partviews::boxOf(partviews::drawnPoints(db, id, kTevViewKindPlan));
                ASSERT_FALSE(plan.empty());
                // The reference shows the scale and the base point: the diamond's low corner
                // (its connector ticks, where the connectors stand, do not reach below it).
                EXPECT_TRUE(plan.min.isEqualTo(at - base * 6 - ZkGeVector3d(12, 12, 0),
                                               ZkGeTol(1e-9, 1e-9)))
                    << plan.describe();
                if (base.isZeroLength()) EXPECT_NEAR(plan.max.y - plan.min.y, 24.0, 1e-9);
                const partviews::Box box = partviews::geomBox(id);
                for (int kind : {kTevViewKindPlan, kTevViewKindModel})
                    EXPECT_TRUE(
                        partviews::allInside(partviews::drawnPoints(db, id, kind, view), box, 1e-9))
                        << "view kind " << kind;
            }
    }
}

namespace {

std::vector<ZkGePoint3d> endsOf(const RunnelCurveList& curves) {
    std::vector<ZkGePoint3d> points;
    for (const std::unique_ptr<ZkGeCurve3d>& c : curves) {
        ZkGeInterval range;
        c->getInterval(range);
        points.push_back(c->evalPoint(range.lowerBound()));
        points.push_back(c->evalPoint(range.upperBound()));
    }
    return points;
}

} // namespace

TEST(PipeDisplayRules, CrossingsMakeGapsAndHopsAndDropWhatIsLeftTooShort) {
    using C = TevbPipeCrossing;
    struct Case {
        const char* name;
        ZkGePoint3d from, to;
        std::vector<C> crossings;
        double layoutScale;
        size_t pieces, hops;
        std::vector<ZkGePoint3d> ends; // piece ends expected among the output
    };
    const ZkGePoint3d a(0, 0, 0), b(20, 0, 0);
    const Case cases[] = {
        {"a break is a gap",
         a,
         b,
         {{{10, 0, 0}, 2.0, C::kBreak}},
         1.0,
         2,
         0,
         {{9, 0, 0}, {11, 0, 0}}},
        {"a hop is a gap and a half circle",
         a,
         b,
         {{{10, 0, 0}, 2.0, C::kHop}},
         1.0,
         3,
         1,
         {{9, 0, 0}, {11, 0, 0}}},
        {"the layout scale widens the gap",
         a,
         b,
         {{{10, 0, 0}, 2.0, C::kBreak}},
         2.0,
         2,
         0,
         {{8, 0, 0}, {12, 0, 0}}},
        {"a piece between close crossings goes",
         a,
         b,
         {{{10, 0, 0}, 1.0, C::kBreak}, {{11.5, 0, 0}, 1.0, C::kBreak}},
         1.0,
         2,
         0,
         {{9.5, 0, 0}, {12, 0, 0}}},
        {"a crossing off the curve changes nothing",
         a,
         b,
         {{{10, 3, 0}, 2.0, C::kHop}},
         1.0,
         1,
         0,
         {a, b}},
    };
    const ZkGeTol before = ZkGeContext::gTol;
    for (const Case& c : cases) {
        RunnelCurveList in, out;
        in.push_back(std::make_unique<ZkGeLineSeg3d>(c.from, c.to));
        ASSERT_EQ(TevbDbDispRepSchematicPipe::applyCrossings(in, out, c.crossings, c.layoutScale,
                                                             2.0, kUp, ZkGeVector3d::kXAxis),
                  Zkad::eOk)
            << c.name;
        EXPECT_EQ(out.size(), c.pieces) << c.name;
        size_t hops = 0;
        for (const std::unique_ptr<ZkGeCurve3d>& piece : out)
            if (piece->isKindOf(ZkGe::kCircArc3d)) {
                ++hops;
                const auto& arc = static_cast<const ZkGeCircArc3d&>(*piece);
                EXPECT_NEAR(arc.radius(), c.layoutScale * c.crossings.front().width / 2.0, 1e-9);
            }
        EXPECT_EQ(hops, c.hops) << c.name;
        const std::vector<ZkGePoint3d> ends = endsOf(out);
        for (const ZkGePoint3d& p : c.ends)
            EXPECT_TRUE(hasPoint(ends, p)) << c.name << " misses " << p.x;
        EXPECT_EQ(ZkGeContext::gTol.equalPoint(), before.equalPoint()) << c.name;
        EXPECT_EQ(ZkGeContext::gTol.equalVector(), before.equalVector()) << c.name;
    }
    // Hops bulge to the same side whichever way the pipe runs.
    for (const ZkGePoint3d& from : {a, b}) {
        RunnelCurveList in, out;
        in.push_back(std::make_unique<ZkGeLineSeg3d>(from, from == a ? b : a));
        ASSERT_EQ(TevbDbDispRepSchematicPipe::applyCrossings(in, out, {{{10, 0, 0}, 2.0, C::kHop}},
                                                             1.0, 2.0, kUp, ZkGeVector3d::kXAxis),
                  Zkad::eOk);
        bool topReached = false;
        for (const std::unique_ptr<ZkGeCurve3d>& piece : out)
            if (piece->isKindOf(ZkGe::kCircArc3d)) topReached = piece->isOn(ZkGePoint3d(10, 1, 0));
        EXPECT_TRUE(topReached) << from.x;
    }
}

TEST_F(DrainageTest, CrossingsFollowTheModesAndTheElevations) {
    trackPipes();
    build();
    struct Case {
        const char* name;
        int modeA, modeB;
        double elevA, elevB;
        std::vector<int32_t> kinds;
        bool onB = false; // the records of B instead of A
    };
    // Pipe A runs along y = 200 from x = 0 to 40; pipe B, drawn after it, crosses it at x = 20.
    const Case cases[] = {
        {"mode 0 takes no crossing even below a breaking pipe", 0, 2, 0.0, 5.0, {}},
        {"a hopping pipe above hops", 1, 0, 5.0, 0.0, {TevbPipeCrossing::kHop}},
        {"a hopping pipe below does not hop", 1, 0, 0.0, 5.0, {}},
        {"a breaking pipe above breaks the one below", 2, 2, 0.0, 5.0, {TevbPipeCrossing::kBreak}},
        {"a pipe above a breaking one is not broken", 2, 2, 5.0, 0.0, {}},
        {"at one height the pipe drawn later hops", 0, 1, 0.0, 0.0, {TevbPipeCrossing::kHop}, true},
        {"at one height the pipe drawn earlier does not hop", 1, 1, 0.0, 0.0, {}},
        {"at one height a later breaking pipe breaks the earlier one",
         1,
         2,
         0.0,
         0.0,
         {TevbPipeCrossing::kBreak}},
    };
    for (const Case& c : cases) {
        ZkDbObjectId styleA, styleB;
        for (auto [mode, out] : {std::pair<int, ZkDbObjectId*>{c.modeA, &styleA},
                                 std::pair<int, ZkDbObjectId*>{c.modeB, &styleB}}) {
            auto* style = new TevbDbSchematicPipeStyle;
            style->setCrossingMode(mode);
            style->setCrossingWidth(3.0);
            ASSERT_EQ(TevbDictSchematicPipeStyle(drawing.get())
                          .add(std::string(c.name) + (out == &styleA ? " A" : " B"), style, *out),
                      Zkad::eOk);
            style->close();
        }
        const ZkDbObjectId a = addPipe({{0, 200, 0}, {40, 200, 0}}, 0.0, c.elevA, {});
        const ZkDbObjectId b = addPipe({{20, 180, 0}, {20, 220, 0}}, 0.0, c.elevB, {});
        for (auto [id, style] : {std::pair{a, styleA}, std::pair{b, styleB}}) {
            ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForWrite);
            pipe->setStyleId(style);
        }
        TevbDbDispRepSchematicPipe rep;
        TevbDispRepTDataSchematicPipe data;
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(c.onB ? b : a, ZkDb::kForRead);
        data.pipe = pipe.object();
        ASSERT_EQ(TevbDbSchematicPipeStyle::openAndCast(data.style, c.onB ? styleB : styleA,
                                                        ZkDb::kForRead),
                  Zkad::eOk);
        rep.computeCrossings(&data);
        std::vector<int32_t> kinds;
        for (const TevbPipeCrossing& r : data.crossings) {
            kinds.push_back(r.kind);
            EXPECT_NEAR(r.point.x, 20.0, 1e-9) << c.name;
            EXPECT_NEAR(r.point.y, 200.0, 1e-9) << c.name;
            EXPECT_EQ(r.width, 3.0) << c.name;
        }
        EXPECT_EQ(kinds, c.kinds) << c.name;
        data.release();
        pipe.close();
        for (const ZkDbObjectId& id : {a, b}) {
            ZkDbObjectPointer<TevbDbSchematicPipe> gone(id, ZkDb::kForWrite);
            ASSERT_TRUE(gone);
            gone->erase();
        }
    }
}

TEST_F(DrainageTest, GripsAndStretchPointsMoveThePointsTheyList) {
    build();
    // A line, an arc bulging to +y, a line.
    auto* pipe = new TevbDbSchematicPipe;
    std::unique_ptr<ZkGeCurve3d> first =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 300, 0), ZkGePoint3d(10, 300, 0));
    ASSERT_EQ(pipe->appendSegment(first, kUp), Zkad::eOk);
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set({10, 300, 0}, {15, 305, 0}, {20, 300, 0}, error);
    std::unique_ptr<ZkGeCurve3d> middle = std::move(arc);
    ASSERT_EQ(pipe->appendSegment(middle, kUp), Zkad::eOk);
    std::unique_ptr<ZkGeCurve3d> last =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(20, 300, 0), ZkGePoint3d(30, 300, 0));
    ASSERT_EQ(pipe->appendSegment(last, kUp), Zkad::eOk);
    pipe->setStyleId(pipeStyle);
    const ZkDbObjectId id = drawing.appendToModelSpace(pipe);
    TevbDbDispRepSchematicPipe rep;
    auto endsNow = [&] {
        ZkDbObjectPointer<TevbDbSchematicPipe> open(id, ZkDb::kForRead);
        std::vector<ZkGePoint3d> points;
        rep.getStretchPoints(open.object(), points);
        return points;
    };
    const ZkGeVector3d offset(0, -4, 0);
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> open(id, ZkDb::kForWrite);
        // Stretch point 2 is the arc's end (the stretch list has no arc middles).
        ASSERT_EQ(rep.moveStretchPointsAt(open.object(), {2}, offset), Zkad::eOk);
    }
    std::vector<ZkGePoint3d> ends = endsNow();
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_TRUE(ends[1].isEqualTo({10, 300, 0}));
    EXPECT_TRUE(ends[2].isEqualTo({20, 296, 0}));
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> open(id, ZkDb::kForRead);
        const std::unique_ptr<ZkGeCurve3d> tail = open->getSegmentCurve(2);
        ZkGeInterval range;
        tail->getInterval(range);
        EXPECT_TRUE(tail->evalPoint(range.lowerBound()).isEqualTo({20, 296, 0}));
    }
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> open(id, ZkDb::kForWrite);
        // Grip 1 is the first line's middle: the whole line moves, and the arc's start with it.
        ASSERT_EQ(rep.moveGripPointsAt(open.object(), {1}, offset), Zkad::eOk);
        // Nothing to move: no length, or straight along the pipe's normal.
        EXPECT_EQ(rep.moveGripPointsAt(open.object(), {0}, ZkGeVector3d(0, 0, 0)),
                  Zkad::eDegenerateGeometry);
        EXPECT_EQ(rep.moveGripPointsAt(open.object(), {0}, ZkGeVector3d(0, 0, 3)),
                  Zkad::eDegenerateGeometry);
    }
    ends = endsNow();
    EXPECT_TRUE(ends[0].isEqualTo({0, 296, 0}));
    EXPECT_TRUE(ends[1].isEqualTo({10, 296, 0}));
    EXPECT_TRUE(ends[3].isEqualTo({30, 300, 0}));
}

TEST_F(DrainageTest, ALineStopsShortOfItsOwnRiseOrDrop) {
    build();
    struct Case {
        const char* name;
        bool rise;
        double riseElevation;
        double lineStart; // x where the drawn line begins
    };
    // The rise/drop symbol is s/2 wide (s = 8): the line leaves half of it, 2, free.
    const Case cases[] = {
        {"no rise", false, 0.0, 0.0},
        {"a rise", true, 10.0, 2.0},
        {"a rise to its own elevation is none", true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const ZkDbObjectId id = addPipe({{0, 400, 0}, {40, 400, 0}}, 0.0, 0.0, {});
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForWrite);
            pipe->setRise(c.rise, true, false);
            pipe->setRiseElevation(c.riseElevation, true);
            pipe->getSegment(0)->setStartFlag(true);
            pipe->getSegment(0)->setEndFlag(true);
        }
        const std::vector<ZkGePoint3d> points = drawn(id);
        EXPECT_TRUE(hasPoint(points, {c.lineStart, 400, 0})) << c.name;
        if (c.lineStart > 0.0) {
            EXPECT_FALSE(hasPoint(points, {0, 400, 0})) << c.name;
        }
        EXPECT_TRUE(hasPoint(points, {40, 400, 0})) << c.name;
    }
}

TEST_F(DrainageTest, PartsLaidOnAPipeCutItsLineAndKeepItsEndMarksOut) {
    build();
    // Parts of type 1 (box) whose plan block is a 2 x 2 square.
    const ZkDbObjectId block = drawing.addBlock("SQUARE");
    const ZkGePoint3d c[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    for (int i = 0; i < 4; ++i)
        drawing.appendToBlock(block, new ZkDbLine(c[i], c[(i + 1) % 4]));
    auto* style = new TevbDbMvPartStyle;
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(block);
    view->setViewDirection(tevbViewIndexOfObject(nullptr, ZkGeMatrix3d()), true);
    style->addViewDef(view);
    style->setPartType(1);
    const ZkDbObjectId styleId = drawing.addToNamedObjects("SQUARE_STYLE", style);
    auto partAt = [&](const ZkGePoint3d& at) {
        auto* part = new TevbDbMvPart;
        part->setStyleId(styleId);
        part->getImpForWrite()->setLocation(at);
        return drawing.appendToModelSpace(part);
    };
    // A part anchored to the pipe at the distance of `at` from its start (the pipe runs along
    // X from x = 0).
    auto anchorTo = [&](const ZkDbObjectId& pipe, const ZkDbObjectId& part, const ZkGePoint3d& at) {
        auto* anchor = new TevbDbAnchorEntToCurve;
        EXPECT_EQ(anchor->setReferenceId(pipe), Zkad::eOk);
        anchor->getPosition()->setDistance(at.x);
        ZkDbObjectPointer<TevDbEntity> entity(part, ZkDb::kForWrite);
        return entity->setAnchor(anchor);
    };
    // The start's end mark runs across the pipe's start, s / 4 = 2 either side.
    struct Case {
        const char* name;
        ZkGePoint3d at;
        std::vector<ZkGePoint3d> drawnPoints, absent;
    };
    const Case cases[] = {
        {"a part in the middle cuts a gap",
         {20, 500, 0},
         {{19, 500, 0}, {21, 500, 0}, {0, 500, 0}, {40, 500, 0}, {0, 502, 0}},
         {}},
        {"a part at the start trims the start and takes its end mark",
         {0, 500, 0},
         {{1, 500, 0}, {40, 500, 0}},
         {{0, 500, 0}, {0, 502, 0}, {0, 498, 0}}},
    };
    for (const Case& k : cases) {
        const ZkDbObjectId id = addPipe({{0, 500, 0}, {40, 500, 0}}, 0.0, 0.0, {});
        EXPECT_FALSE(hasPoint(drawn(id), {19, 500, 0})) << k.name;
        ASSERT_EQ(anchorTo(id, partAt(k.at), k.at), Zkad::eOk);
        const std::vector<ZkGePoint3d> cut = drawn(id);
        for (const ZkGePoint3d& p : k.drawnPoints)
            EXPECT_TRUE(hasPoint(cut, p)) << k.name << " misses " << p.x << "," << p.y;
        for (const ZkGePoint3d& p : k.absent)
            EXPECT_FALSE(hasPoint(cut, p)) << k.name << " draws " << p.x << "," << p.y;
        ZkDbObjectPointer<TevbDbSchematicPipe> gone(id, ZkDb::kForWrite);
        gone->erase();
    }
}

TEST_F(DrainageTest, BrokenConnectionMarkersStandAtFreeEndsInWorldDraws) {
    build();
    ASSERT_EQ(tevbSetConnectionMarkerSize(drawing.get(), 1.5), Zkad::eOk);
    const ZkDbObjectId id = addPipe({{0, 600, 0}, {40, 600, 0}}, 0.0, 0.0, {});
    // A marker is a circle of the marker size about the free end and a slash through it from
    // lower right to upper left.
    const double w = 1.5 * std::cos(M_PI / 4);
    auto marked = [&](bool on, TevDrawContextClass kind) {
        EXPECT_EQ(tevbSetShowBrokenConnectionMarkers(drawing.get(), on), Zkad::eOk);
        const std::vector<ZkGePoint3d> points = drawn(id, kind);
        return hasPoint(points, {w, 600 - w, 0}) && hasPoint(points, {40 - w, 600 + w, 0});
    };
    struct Case {
        bool on;
        TevDrawContextClass kind;
        bool markers;
    };
    const Case cases[] = {{true, TevDrawContextClass::kWorldDraw, true},
                          {false, TevDrawContextClass::kWorldDraw, false},
                          {true, TevDrawContextClass::kViewportDraw, false}};
    for (const Case& c : cases)
        EXPECT_EQ(marked(c.on, c.kind), c.markers) << c.on << " " << static_cast<int>(c.kind);
}

TEST_F(DrainageTest, ARiserAtASlopedPipesOwnEndLevelDrawsAsNoRiser) {
    build();
    // The pipe falls from 10 at x = 0 to 8 at x = 40. A riser counts at an end only when it
    // leaves the pipe's elevation at that end: the line then stops s / 4 = 2 short of it and the
    // end mark (2 either side of the pipe) moves 0.75 s = 6 inward; otherwise the pipe draws as
    // it does without a riser (no drop symbol either).
    const ZkDbObjectId id = addPipe({{0, 700, 0}, {40, 700, 0}}, -0.05, 10.0, {});
    const std::vector<ZkGePoint3d> plain = drawn(id);
    ASSERT_TRUE(hasPoint(plain, {40, 702, 0}));
    ASSERT_TRUE(hasPoint(plain, {0, 702, 0}));
    struct Case {
        const char* name;
        bool atStart;
        double riseElevation;
        bool drawsAsPlain;
    };
    const Case cases[] = {
        {"a riser at 8 at the end", false, 8.0, true},
        {"a riser at 10 at the start", true, 10.0, true},
        {"a riser at 10 at the end", false, 10.0, false},
        {"a riser at 8 at the start", true, 8.0, false},
    };
    for (const Case& c : cases) {
        setOnlyRiser(id, c.atStart, c.riseElevation);
        const std::vector<ZkGePoint3d> points = drawn(id);
        if (c.drawsAsPlain) {
            EXPECT_EQ(points.size(), plain.size()) << c.name;
            for (const ZkGePoint3d& p : plain)
                EXPECT_TRUE(hasPoint(points, p)) << c.name << " misses " << p.x << "," << p.y;
            continue;
        }
        const double end = c.atStart ? 0.0 : 40.0, inward = c.atStart ? 1.0 : -1.0;
        EXPECT_TRUE(hasPoint(points, {end + 2 * inward, 700, 0})) << c.name;
        EXPECT_TRUE(hasPoint(points, {end + 6 * inward, 702, 0})) << c.name;
        EXPECT_FALSE(hasPoint(points, {end, 702, 0})) << c.name;
    }
}

// The symbol at an end whose riser leaves the pipe's elevation there: the rise view (a circle
// about the end, s / 4 = 2 in radius) for a riser above the pipe's end, the drop view (a line
// and an arc, no circle) for one below. The pipe falls from 10 at x = 0 to 8 at x = 40.
TEST_F(DrainageTest, ARiserAboveThePipesEndDrawsTheRiseSymbolAndOneBelowTheDrop) {
    build();
    const ZkDbObjectId id = addPipe({{0, 800, 0}, {40, 800, 0}}, -0.05, 10.0, {});
    struct Case {
        const char* name;
        bool atStart;
        double riseElevation;
        bool rise;
    };
    const Case cases[] = {
        {"a riser at 10 at the end, above 8: rise", false, 10.0, true},
        {"a riser at 12 at the start, above 10: rise", true, 12.0, true},
        {"a riser at 8 at the start, below 10: drop", true, 8.0, false},
        {"a riser at 6 at the end, below 8: drop", false, 6.0, false},
    };
    for (const Case& c : cases) {
        setOnlyRiser(id, c.atStart, c.riseElevation);
        const std::vector<ZkGiPrimitive> primitives =
            drawnPrimitives(drawing.get(), id, DrawOptions().viewKind(kTevViewKindPlan));
        const ZkGePoint3d end(c.atStart ? 0.0 : 40.0, 800, 0);
        size_t circles = 0, arcs = 0;
        for (const ZkGiPrimitive& p : primitives) {
            if (p.worldCenter().distanceTo(end) > 1e-6) continue;
            if (p.kind == ZkGiPrimitiveKind::kCircle) {
                ++circles;
                EXPECT_NEAR(p.radius * (p.transform * ZkGeVector3d::kXAxis).length(), 2.0, 1e-9)
                    << c.name;
            }
            if (p.kind == ZkGiPrimitiveKind::kCircularArc) ++arcs;
        }
        EXPECT_EQ(circles, c.rise ? 1u : 0u) << c.name;
        EXPECT_EQ(arcs, c.rise ? 0u : 1u) << c.name;
    }
}

// A fitting's listing names its system by its handle, as every id is written (hexadecimal).
TEST_F(DrainageTest, FittingsListTheirSystemByItsHandle) {
    build();
    ASSERT_GE(system.handle(), 10u); // its hexadecimal and decimal forms differ
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(fittings[0], ZkDb::kForRead);
    ASSERT_TRUE(fitting);
    TevListWriter out;
    fitting->getImpForRead()->list(out);
    const std::vector<std::string>& lines = out.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "System: " + system.asString()), lines.end())
        << ::testing::PrintToString(lines);
}

// A sloped pipe along +X in a new drawing draws its slope text; so does one in a drawing saved
// before every drawing held the standard text style, opened again.
TEST_F(DrainageTest, ASlopedPipeInANewOrAnOldDrawingDrawsItsSlopeText) {
    const ZkDbObjectId style = drawing.addToNamedObjects("DRAIN", new TevbDbSchematicPipeStyle);
    auto* pipe = new TevbDbSchematicPipe;
    pipe->setStyleId(style);
    std::unique_ptr<ZkGeCurve3d> along =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(40, 0, 0));
    ASSERT_EQ(pipe->appendSegment(along, kUp), Zkad::eOk);
    pipe->setSlope(0.02);
    const ZkDbObjectId id = drawing.appendToModelSpace(pipe);
    ReopenedDrawing old = saveWithoutStandardTextStyleAndReopen(drawing.db());
    ASSERT_EQ(old.status, Zkad::eOk);
    const struct {
        const char* what;
        ZkDbDatabase* db;
        ZkDbObjectId pipe;
    } cases[] = {{"new drawing", drawing.get(), id}, {"old drawing", old.db.get(), old.idOf(id)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts;
        for (const ZkGiPrimitive& p : drawnPrimitives(c.db, c.pipe, DrawOptions()))
            if (p.kind == ZkGiPrimitiveKind::kText) texts.push_back(p.string);
        EXPECT_EQ(texts, std::vector<std::string>{"2.00%"});
    }
}

// The slope mark writes its text only in a drawing that has its default text style (every
// drawing has it, until its user erases it); without it the arrow alone is drawn.
TEST_F(DrainageTest, SlopeTextsNeedTheDefaultTextStyle) {
    build();
    auto count = [this](ZkGiPrimitiveKind kind) {
        size_t n = 0;
        for (const ZkGiPrimitive& p : drawnPrimitives(drawing.get(), pipes[0], DrawOptions()))
            if (p.kind == kind) ++n;
        return n;
    };
    const size_t lines = count(ZkGiPrimitiveKind::kPolyline);
    EXPECT_EQ(count(ZkGiPrimitiveKind::kText), 1u);
    testEraseStandardTextStyle(drawing.get());
    EXPECT_EQ(count(ZkGiPrimitiveKind::kText), 0u);
    EXPECT_EQ(count(ZkGiPrimitiveKind::kPolyline), lines);
}

// The schematic pipe's display properties file the base level, their own version word 45, the
// custom segment blocks, then the component list; the layout stored before (the list inside the
// base library's level) still reads. The module is loaded first: the DXF reads look the
// properties' classes up by name, so the test stands alone.
TEST(SchematicPipeDisplayProps, TheComponentsFollowTheCustomBlocksAndTheEarlierLayoutReads) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    ownedlists::expectListsAfterTheCustomBlocks<TevbDbDispPropsMvPartBase,
                                                TevbDbDispPropsSchematicPipe>(
        &tevbDxfOutCustomBlocks);
}

namespace {

// The points of every primitive drawn, in order.
std::vector<ZkGePoint3d> pointsOf(const std::vector<ZkGiPrimitive>& primitives) {
    std::vector<ZkGePoint3d> points;
    for (const ZkGiPrimitive& p : primitives)
        for (const ZkGePoint3d& q : p.worldPoints())
            points.push_back(q);
    return points;
}

} // namespace

// A drain and an elbow in a block, seen through a reference at the origin, one away from it and
// one turned, in every view kind, in both orders, drawn twice (whatever the members keep from
// the first draw), before and after an edit of both: every point lands where the member drawn
// alone, seen from the same side, lands once carried by that reference.
TEST_F(DrainageTest, MembersInABlockDrawWhereEachReferencePutsThem) {
    build();
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(drawing.get(), "DRAINS", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    ZkDbObjectId pipe, elbow;
    addDrainAndElbow(block, pipe, elbow);
    struct Placed {
        const char* name;
        ZkGePoint3d at;
        double rotation;
        ZkDbObjectId id;
        ZkGeMatrix3d xform;
    };
    std::vector<Placed> refs{{"at the origin", {0, 0, 0}, 0.0, {}, {}},
                             {"away", {100, 0, 0}, 0.0, {}, {}},
                             {"turned", {0, 100, 0}, kPi / 2, {}, {}}};
    for (Placed& r : refs) {
        auto* ref = new ZkDbBlockReference(r.at, block);
        ASSERT_EQ(ref->setRotation(r.rotation), Zkad::eOk);
        r.xform = ref->blockTransform();
        r.id = drawing.appendToModelSpace(ref);
    }
    struct View {
        const char* name;
        int kind;
        ZkGeVector3d direction;
    };
    const View views[] = {{"plan", kTevViewKindPlan, {0, 0, 1}},
                          {"model", kTevViewKindModel, {1, -1, 1}},
                          {"reflected", kTevViewKindReflected, {0, 0, -1}}};
    auto check = [&](const char* stage) {
        for (const View& v : views) {
            for (bool reversed : {false, true}) {
                std::vector<const Placed*> order;
                for (const Placed& r : refs)
                    order.push_back(&r);
                if (reversed) std::reverse(order.begin(), order.end());
                for (int round = 0; round < 2; ++round) {
                    for (const Placed* r : order) {
                        SCOPED_TRACE(std::string(stage) + ", " + v.name + ", " + r->name +
                                     (reversed ? ", reversed" : "") + ", round " +
                                     std::to_string(round));
                        const DrawOptions through =
                            DrawOptions().view(v.direction).viewKind(v.kind);
                        OneDraw seen(drawing.get(), through);
                        ASSERT_TRUE(seen.context().drawEntity(r->id));
                        // The members alone, seen from the side the reference shows them from,
                        // with the drawing's coordinate system (which the slope annotation reads
                        // from) as the reference shows it to them.
                        const ZkGeMatrix3d back = r->xform.inverse();
                        const ZkGeMatrix3d ucs = drawing.get()->ucs();
                        ASSERT_EQ(drawing.get()->setUcs(back * ucs), Zkad::eOk);
                        std::vector<ZkGePoint3d> want;
                        for (const ZkDbObjectId& member : {pipe, elbow}) {
                            const DrawOptions alone =
                                DrawOptions().view(back * v.direction).viewKind(v.kind);
                            for (ZkGePoint3d p :
                                 pointsOf(drawnPrimitives(drawing.get(), member, alone)))
                                want.push_back(r->xform * p);
                        }
                        ASSERT_EQ(drawing.get()->setUcs(ucs), Zkad::eOk);
                        const std::vector<ZkGePoint3d> got = pointsOf(seen.primitives());
                        ASSERT_FALSE(want.empty());
                        ASSERT_EQ(got.size(), want.size());
                        for (size_t i = 0; i < got.size(); ++i)
                            ASSERT_NEAR(got[i].distanceTo(want[i]), 0.0, 1e-6) << i;
                    }
                }
            }
        }
    };
    check("before an edit");
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(pipe, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> longer =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(30, 0, 0), ZkGePoint3d(30, 40, 0));
        ASSERT_EQ(p->setSegment(longer, kUp, 1), Zkad::eOk);
        p->setElevation(3.0);
    }
    {
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> f(elbow, ZkDb::kForWrite);
        ASSERT_EQ(f->getImpForWrite()->setLocation({32, 42, 0}), Zkad::eOk);
        ASSERT_EQ(f->getImpForWrite()->setRotation(kPi / 2), Zkad::eOk);
    }
    check("after an edit");
}

// Drawing and asking the drainage sample's pipes and fittings records no change: after an undo,
// draws in every view kind and the boxes leave what redo puts back, and mark no
// object of the drawing modified.
TEST_F(DrainageTest, DrawsAndQueriesBetweenAnUndoAndARedoChangeNothing) {
    build(true);
    trackPipes();
    std::vector<ZkDbObjectId> members = pipes;
    members.insert(members.end(), fittings.begin(), fittings.end());
    members.push_back(vent);
    // The drawing has been shown before: it holds the representations and their default
    // properties (which the display system makes at a first draw). Its sanitary system holds
    // no rise and drop style and the drawing has none yet.
    for (const ZkRxClass* rep :
         {TevbDbDispRepSchematicPipe::desc(), TevbDbDispRepSchematicPipeFitting::desc()}) {
        const ZkDbObjectId id = tevRepresentationObjectId(drawing.get(), rep, true);
        ZkDbObjectPointer<TevDbDispRep> open(id, ZkDb::kForRead);
        ASSERT_TRUE(open);
        ASSERT_FALSE(tevDefaultDisplayPropsId(drawing.get(), open.object(), true).isNull());
    }
    drawing.db().setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(pipes[1], ZkDb::kForWrite);
        p->setElevation(-2.0);
    }
    {
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> f(fittings[0], ZkDb::kForWrite);
        ASSERT_EQ(f->setLengthValue(9.0), Zkad::eOk);
    }
    ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
    const size_t redoStates = drawing.db().numRedoStates();
    ASSERT_GT(redoStates, 0u);
    drawing.db().clearModifiedMarks();
    for (int kind : {kTevViewKindPlan, kTevViewKindModel, kTevViewKindReflected})
        for (const ZkDbObjectId& id : members) {
            drawnPrimitives(drawing.get(), id, DrawOptions().viewKind(kind));
            drawnPrimitives(drawing.get(), id,
                            DrawOptions()
                                .viewKind(kind)
                                .view({1, -1, 1})
                                .drawClass(TevDrawContextClass::kWorldDraw));
        }
    for (const ZkDbObjectId& id : members) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
        ASSERT_TRUE(e);
        ZkDbExtents box;
        e->getGeomExtents(box);
    }
    EXPECT_EQ(drawing.db().numRedoStates(), redoStates);
    // The drawing's default rise and drop style is there now, for the symbols of the draws.
    EXPECT_FALSE(TevbDictPlumbingRiseDropStyle::getDefaultId(drawing.get()).isNull());
    std::vector<ZkDbObjectId> read = members;
    read.insert(read.end(), {system, pipeStyle, sample.elbowStyle, sample.teeStyle});
    for (const ZkDbObjectId& id : read) {
        ZkDbObjectPointer<ZkDbObject> o(id, ZkDb::kForRead);
        ASSERT_TRUE(o);
        EXPECT_FALSE(o->isModified()) << o->isA()->name();
    }
    ASSERT_EQ(drawing.db().redo(), Zkad::eOk);
    ZkDbObjectPointer<TevbDbSchematicPipe> p(pipes[1], ZkDb::kForRead);
    EXPECT_EQ(p->elevation(), -2.0);
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> f(fittings[0], ZkDb::kForRead);
    EXPECT_EQ(f->getLengthValue(), 9.0);
}

// The tick across each free connector of a fitting is half a unit of the annotation scale long
// on either side; the display scale (8 in these drawings) sizes nothing of it.
TEST_F(DrainageTest, FittingTicksFollowTheAnnotationScaleNotTheDisplayScale) {
    build();
    struct Case {
        double annotation, display, halfTick;
    };
    const Case cases[] = {{2.0, 8.0, 0.5}, {3.0, 8.0, 0.75}, {3.0, 1.0, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.annotation) + " " + std::to_string(c.display));
        ASSERT_EQ(drawing.db().setAnnotationScale(c.annotation), Zkad::eOk);
        ASSERT_EQ(tevSetDrawingScale(drawing.get(), c.display), Zkad::eOk);
        // The elbow at (62, -42) has its connectors at (60, -42) and (64, -42).
        int ticks = 0;
        for (const ZkGiPrimitive& p : drawnPrimitives(drawing.get(), fittings[0],
                                                      DrawOptions().viewKind(kTevViewKindPlan))) {
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            if (points.size() != 2 || std::fabs(points[0].x - points[1].x) > 1e-9) continue;
            EXPECT_TRUE(std::fabs(points[0].x - 60.0) < 1e-9 ||
                        std::fabs(points[0].x - 64.0) < 1e-9);
            EXPECT_NEAR(std::fabs(points[0].y - points[1].y), 2.0 * c.halfTick, 1e-9);
            EXPECT_NEAR((points[0].y + points[1].y) / 2.0, -42.0, 1e-9);
            ++ticks;
        }
        EXPECT_EQ(ticks, 2);
    }
}

// A sloped drain with its slope annotation and an elbow, in a block seen through references
// moved, turned (a quarter and a half turn among them), tilted and mirrored, from five
// directions: they draw what the same drain and elbow placed in model space with the
// reference's transform draw. The annotation reads from the left of the drawing's coordinate
// system as the drain is seen in the world, so a drain turned half about reads as the placed one.
TEST_F(DrainageTest, ADrainAndItsFittingThroughTurnedReferencesDrawAsPlacedInModelSpace) {
    build();
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(drawing.get(), "TURNED DRAINS", ZkGePoint3d::kOrigin, block),
              Zkad::eOk);
    ZkDbObjectId pipe, elbow;
    addDrainAndElbow(block, pipe, elbow);
    expectTurnedReferencesDrawAsPlacedCopies(drawing.get(), block,
                                             DrawOptions().viewKind(kTevViewKindPlan));
}

} // namespace display_drainage_test
