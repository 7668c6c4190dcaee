#include "runnel45/pipe/schematicpipe.h"

#include "../frame/loaded_module.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/tables/fixtureunittable.h"
#include "support/drawing.h"
#include "support/drawone.h"
#include "support/filing.h"
#include "tessaly45/frame/services.h"
#include "tevbase/impobj.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/geo.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/layouttool.h"
#include "tevbase/objectcheck.h"
#include "tevbase/units.h"
#include "tevdisplay/display.h"
#include "zk/gi/recorder.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/filer/dxffiler.h"

#include "support/placements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace pipe_schematicpipe_test {

namespace {

const ZkGeVector3d kUp(0.0, 0.0, 1.0);

std::unique_ptr<ZkGeCurve3d> line(double x0, double y0, double x1, double y1) {
    return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(x0, y0, 0), ZkGePoint3d(x1, y1, 0));
}

class SchematicPipeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(runnelLoadedApp(), nullptr); }

    // A pipe of straight segments through the points, in model space.
    ZkDbObjectId addPipe(const std::vector<ZkGePoint3d>& points) {
        auto* pipe = new TevbDbSchematicPipe;
        for (size_t i = 1; i < points.size(); ++i) {
            std::unique_ptr<ZkGeCurve3d> seg =
                std::make_unique<ZkGeLineSeg3d>(points[i - 1], points[i]);
            EXPECT_EQ(pipe->appendSegment(seg, kUp), Zkad::eOk);
        }
        return drawing.appendToModelSpace(pipe);
    }

    TestDrawing drawing;
};

} // namespace

TEST_F(SchematicPipeTest, RefusedSegmentsAppendNothing) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    struct Case {
        const char* what;
        std::unique_ptr<ZkGeCurve3d> curve;
        int32_t index;
        Zkad::ErrorStatus want;
        int32_t count;
    };
    Case cases[] = {
        {"no curve, far index", nullptr, 5, Zkad::eInvalidInput, 1},
        {"unbounded line",
         std::make_unique<ZkGeLine3d>(ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0)), 3,
         Zkad::eInvalidInput, 1},
        {"index above the count", line(10, 0, 20, 0), 2, Zkad::eInvalidInput, 1},
        {"negative index", line(10, 0, 20, 0), -1, Zkad::eInvalidInput, 1},
        {"index equal to the count appends", line(10, 0, 20, 0), 1, Zkad::eOk, 2},
        {"an index inside replaces", line(0, 0, 5, 0), 0, Zkad::eOk, 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool had = c.curve != nullptr;
        EXPECT_EQ(pipe->setSegment(c.curve, kUp, c.index), c.want);
        EXPECT_EQ(pipe->segmentCount(), c.count);
        // The pipe takes a curve only when it keeps it.
        EXPECT_EQ(c.curve == nullptr, had && c.want == Zkad::eOk ? true : !had);
    }
    EXPECT_TRUE(pipe->needsUpdate());
    ZkGePoint3d start;
    ASSERT_EQ(pipe->getStartPoint(start), Zkad::eOk);
    EXPECT_TRUE(start.isEqualTo(ZkGePoint3d(0, 0, 0)));
    double length = 0;
    ASSERT_EQ(pipe->getTrueLength(length), Zkad::eOk);
    EXPECT_NEAR(length, 15.0, 1e-9);
}

TEST_F(SchematicPipeTest, ParametersDistancesAndPointsAcrossTheJoint) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}),
                                                ZkDb::kForRead);
    ASSERT_TRUE(pipe);
    double start = -1, end = -1;
    ASSERT_EQ(pipe->getStartParam(start), Zkad::eOk);
    ASSERT_EQ(pipe->getEndParam(end), Zkad::eOk);
    EXPECT_NEAR(start, 0.0, 1e-9);
    struct Case {
        double dist;
        ZkGePoint3d point;
    };
    const Case cases[] = {{0.0, {0, 0, 0}},
                          {4.0, {4, 0, 0}},
                          {10.0, {10, 0, 0}},
                          {12.0, {10, 2, 0}},
                          {15.0, {10, 5, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dist);
        double param = 0, dist = -1;
        ZkGePoint3d point;
        ASSERT_EQ(pipe->getParamAtDist(c.dist, param), Zkad::eOk);
        ASSERT_EQ(pipe->getPointAtParam(param, point), Zkad::eOk);
        EXPECT_TRUE(point.isEqualTo(c.point, ZkGeTol(1e-9, 1e-9)));
        ASSERT_EQ(pipe->getDistAtParam(param, dist), Zkad::eOk);
        EXPECT_NEAR(dist, c.dist, 1e-9);
        double back = -1;
        ASSERT_EQ(pipe->getParamAtPoint(c.point, back), Zkad::eOk);
        EXPECT_NEAR(back, param, 1e-9);
    }
    ZkGePoint3d point;
    EXPECT_EQ(pipe->getPointAtParam(end + 1.0, point), Zkad::eInvalidInput);
    EXPECT_EQ(pipe->getParamAtDist(16.0, start), Zkad::eInvalidInput);
    ZkGePoint3d closest;
    ASSERT_EQ(pipe->getClosestPointTo(ZkGePoint3d(12, 3, 0), closest), Zkad::eOk);
    EXPECT_TRUE(closest.isEqualTo(ZkGePoint3d(10, 3, 0)));
    // Seen from above, a point high over the pipe picks the segment under it.
    const struct {
        ZkGePoint3d given, want;
    } along[] = {{{12, 3, 9}, {10, 3, 0}}, {{4, -2, 5}, {4, 0, 0}}, {{13, 9, -4}, {10, 5, 0}}};
    for (const auto& c : along) {
        ASSERT_EQ(pipe->getClosestPointTo(c.given, ZkGeVector3d::kZAxis, closest), Zkad::eOk);
        EXPECT_TRUE(closest.isEqualTo(c.want)) << closest.x << "," << closest.y << "," << closest.z;
    }
    closest = ZkGePoint3d(7, 7, 7);
    EXPECT_EQ(pipe->getClosestPointTo(ZkGePoint3d(1, 1, 1), ZkGeVector3d(0, 0, 0), closest),
              Zkad::eInvalidInput);
    EXPECT_TRUE(closest.isEqualTo(ZkGePoint3d(7, 7, 7)));
}

// A pipe's parameters are its segments' own: each line runs from 0 to 1 whatever its length
// (distances and points at distances do not depend on that). A parameter before the start
// holds no segment, and a line's second derivative is its own zero vector.
TEST_F(SchematicPipeTest, ParametersAreTheSegmentsOwn) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}),
                                                ZkDb::kForRead);
    ASSERT_TRUE(pipe);
    double end = -1;
    ASSERT_EQ(pipe->getEndParam(end), Zkad::eOk);
    EXPECT_NEAR(end, 2.0, 1e-12);
    const struct Case {
        double param;
        Zkad::ErrorStatus want;
        double dist;
    } cases[] = {{0.5, Zkad::eOk, 5.0}, {1.5, Zkad::eOk, 12.5}, {-0.5, Zkad::eInvalidInput, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        double dist = -1.0;
        EXPECT_EQ(pipe->getDistAtParam(c.param, dist), c.want);
        EXPECT_NEAR(dist, c.dist, 1e-9);
        ZkGePoint3d atParam(9, 9, 9), atDist(9, 9, 9);
        EXPECT_EQ(pipe->getPointAtParam(c.param, atParam), c.want);
        if (c.want != Zkad::eOk) {
            EXPECT_TRUE(atParam.isEqualTo(ZkGePoint3d(9, 9, 9)));
            continue;
        }
        ASSERT_EQ(pipe->getPointAtDist(c.dist, atDist), Zkad::eOk);
        EXPECT_TRUE(atParam.isEqualTo(atDist, ZkGeTol(1e-9, 1e-9)));
        double back = -1.0;
        ASSERT_EQ(pipe->getDistAtPoint(atParam, back), Zkad::eOk);
        EXPECT_NEAR(back, c.dist, 1e-9);
    }
    ZkGeVector3d second(9, 9, 9);
    ASSERT_EQ(pipe->getSecondDeriv(0.5, second), Zkad::eOk);
    EXPECT_TRUE(second.isZeroLength());
}

TEST_F(SchematicPipeTest, ExtendingGrowsOnlyTheEndSegment) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}),
                                                ZkDb::kForWrite);
    double end = 0;
    ASSERT_EQ(pipe->getEndParam(end), Zkad::eOk);
    // Inside the pipe: nothing changes.
    ASSERT_EQ(pipe->extendToParam(end / 2.0), Zkad::eOk);
    std::vector<ZkGePoint3d> vertices;
    pipe->getVertices(vertices);
    ASSERT_EQ(vertices.size(), 3u);
    // Past the end: the last segment (5 long, its own parameters 0 to 1) grows by 2, the first
    // stays.
    ASSERT_EQ(pipe->extendToParam(end + 0.4), Zkad::eOk);
    vertices.clear();
    pipe->getVertices(vertices);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_TRUE(vertices[0].isEqualTo(ZkGePoint3d(0, 0, 0)));
    EXPECT_TRUE(vertices[1].isEqualTo(ZkGePoint3d(10, 0, 0)));
    EXPECT_TRUE(vertices[2].isEqualTo(ZkGePoint3d(10, 7, 0)));
    // Before the start: the first segment grows backwards.
    double start = 0;
    ASSERT_EQ(pipe->getStartParam(start), Zkad::eOk);
    ASSERT_EQ(pipe->extendToParam(start - 0.3), Zkad::eOk);
    vertices.clear();
    pipe->getVertices(vertices);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_TRUE(vertices[0].isEqualTo(ZkGePoint3d(-3, 0, 0)));
    EXPECT_TRUE(vertices[2].isEqualTo(ZkGePoint3d(10, 7, 0)));
    ZkGePoint3d v;
    EXPECT_EQ(pipe->getVertexAt(3, v), Zkad::eNotApplicable);
}

TEST_F(SchematicPipeTest, ElevationTrueLengthAndRises) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
    pipe->setElevation(5.0);
    pipe->setSlope(0.02);
    double z = 0;
    ASSERT_EQ(pipe->elevationAtPoint(ZkGePoint3d(5, 3, 0), z, true), Zkad::eOk);
    EXPECT_NEAR(z, 5.1, 1e-12);
    double length = 0;
    ASSERT_EQ(pipe->getTrueLength(length), Zkad::eOk);
    EXPECT_NEAR(length, std::sqrt(0.2 * 0.2 + 100.0), 1e-12);

    pipe->setRise(true, true, false);
    pipe->setRiseElevation(8.0, true);
    ASSERT_EQ(pipe->elevationAtPoint(ZkGePoint3d(-1, 0, 0), z, true), Zkad::eOk);
    EXPECT_EQ(z, 8.0);
    ASSERT_EQ(pipe->elevationAtPoint(ZkGePoint3d(-1, 0, 0), z, false), Zkad::eOk);
    EXPECT_EQ(z, 5.0);
    ASSERT_EQ(pipe->getTrueLength(length), Zkad::eOk);
    EXPECT_NEAR(length, std::sqrt(0.2 * 0.2 + 100.0) + 3.0, 1e-12);
    EXPECT_TRUE(pipe->hasAnyRise());
    EXPECT_FALSE(pipe->hasRiseAt(false));
}

TEST_F(SchematicPipeTest, AFlatPipesBoxIsOneUnitThick) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 4, 0}}),
                                                ZkDb::kForRead);
    ZkGePoint3d lo;
    ZkGeVector3d size;
    ASSERT_EQ(pipe->getOwnBox(lo, size), Zkad::eOk);
    EXPECT_NEAR(size.x, 10.0, 1e-9);
    EXPECT_NEAR(size.y, 4.0, 1e-9);
    EXPECT_EQ(size.z, 1.0);
}

TEST_F(SchematicPipeTest, JoinsAndCopiesComeOutUnjoined) {
    ZkDbObjectId other = addPipe({{10, 0, 0}, {20, 0, 0}});
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
    EXPECT_EQ(pipe->setJoined(true), Zkad::eInvalidInput); // no joint member
    ASSERT_EQ(pipe->setEndJoint(other, 1), Zkad::eOk);
    ASSERT_EQ(pipe->setJoined(true), Zkad::eOk);
    uint32_t index = 0;
    EXPECT_EQ(pipe->getEndJoint(index), other);
    EXPECT_EQ(index, 1u);

    RoundTrip copy = dwgRoundTrip(*pipe.object(), ZkDb::kCopyFiler);
    ASSERT_EQ(copy.status, Zkad::eOk) << copy.failedStep;
    TevbDbSchematicPipe clone;
    ASSERT_EQ(readDwgBytes(clone, copy.bytes, ZkDb::kCopyFiler, drawing.get()), Zkad::eOk);
    EXPECT_FALSE(clone.isJoined());
    EXPECT_TRUE(clone.getEndJoint(index).isNull());
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(clone.segmentCount(), 1);

    // The file keeps the joint.
    RoundTrip file = dwgRoundTrip(*pipe.object(), ZkDb::kFileFiler);
    EXPECT_EQ(file.status, Zkad::eOk);

    ASSERT_EQ(pipe->setJoined(false), Zkad::eOk);
    EXPECT_TRUE(pipe->getEndJoint(index).isNull());
    EXPECT_EQ(pipe->setJoined(true), Zkad::eInvalidInput);
}

TEST_F(SchematicPipeTest, RatesFollowTheUnitCodesInTheirOrder) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
    pipe->setRate1(10.0);
    pipe->setRate2(10.0);
    pipe->setElevation(2.0);
    TevScaleData unchanged(1.0);
    unchanged.firstUnit = 4;
    unchanged.secondUnit = kTevUnitFeet;
    ASSERT_EQ(pipe->getImpForWrite()->convertUnits(unchanged), Zkad::eOk);
    EXPECT_EQ(pipe->rate1(), 10.0);
    EXPECT_EQ(pipe->rate2(), 10.0);
    TevScaleData toMetric(304.8);
    toMetric.firstUnit = kTevUnitFeet;
    toMetric.secondUnit = 4;
    ASSERT_EQ(pipe->getImpForWrite()->convertUnits(toMetric), Zkad::eOk);
    EXPECT_NEAR(pipe->rate1(), 10.0 * 3.785411784 / 60.0, 1e-12);
    EXPECT_NEAR(pipe->rate2(), 3.048, 1e-12);
    EXPECT_NEAR(pipe->elevation(), 609.6, 1e-9);
}

// The lengths the pipe keeps scale only with a request that carries a scale; its segments
// convert with every request, so the path and its box follow the drawing either way.
TEST_F(SchematicPipeTest, SegmentsConvertWhetherOrNotTheRequestScalesLengths) {
    struct Case {
        bool hasScale;
        double elevation, riseElevation, annotation;
    };
    const Case cases[] = {{true, 4.0, 6.0, 1.0}, {false, 2.0, 3.0, 0.5}};
    for (const Case& c : cases) {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}),
                                                    ZkDb::kForWrite);
        pipe->setElevation(2.0);
        pipe->setAnnotationValue(0.5);
        pipe->setRise(true, true, false);
        pipe->setRiseElevation(3.0, true);
        TevScaleData twice(2.0);
        twice.hasScale = c.hasScale;
        ASSERT_EQ(pipe->getImpForWrite()->convertUnits(twice), Zkad::eOk);
        EXPECT_DOUBLE_EQ(pipe->elevation(), c.elevation) << c.hasScale;
        EXPECT_DOUBLE_EQ(pipe->getRiseElevation(true), c.riseElevation) << c.hasScale;
        EXPECT_DOUBLE_EQ(pipe->annotationValue(), c.annotation) << c.hasScale;
        ZkGePoint3d end;
        ASSERT_EQ(pipe->getEndPoint(end), Zkad::eOk);
        EXPECT_TRUE(end.isEqualTo({20, 10, 0})) << c.hasScale << " " << end.x << "," << end.y;
        // The box: the path's, grown by the end marks beside it (three quarters of the drawing
        // scale).
        const double reach = 0.75 * tevDrawingScale(drawing.get());
        ZkDbExtents box;
        ASSERT_EQ(pipe->getGeomExtents(box), Zkad::eOk);
        EXPECT_NEAR(box.maxPoint.x, 20.0 + reach, 1e-9) << c.hasScale;
        EXPECT_NEAR(box.maxPoint.y, 10.0 + reach, 1e-9) << c.hasScale;
    }
}

TEST_F(SchematicPipeTest, ClosingMarksTheChainsOpenEnds) {
    ZkDbObjectId id = addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
    ZkDbObjectPointer<TevbDbSchematicPipe> opened(id, ZkDb::kForRead);
    // Open for read, the segments are reached through the reading form.
    const TevbDbSchematicPipe& pipe = *opened.object();
    ASSERT_EQ(pipe.segmentCount(), 2);
    ASSERT_NE(pipe.getSegment(0), nullptr);
    ASSERT_NE(pipe.getSegment(1), nullptr);
    EXPECT_TRUE(pipe.getSegment(0)->hasStartFlag());
    EXPECT_FALSE(pipe.getSegment(0)->hasEndFlag());
    EXPECT_FALSE(pipe.getSegment(1)->hasStartFlag());
    EXPECT_TRUE(pipe.getSegment(1)->hasEndFlag());
}

// An arc that runs against the chain's index order is turned round when the pipe closes, and
// its open-end mark follows the end it names.
TEST_F(SchematicPipeTest, ClosingTurnsAnArcThatRunsAgainstTheChain) {
    struct Case {
        const char* name;
        int arcIndex;          // where the arc sits; the line takes the other place
        ZkGePoint3d arc[3];    // start, middle, end as drawn (counter-clockwise about +Z)
        ZkGePoint3d line[2];   // the line's start and end
        ZkGePoint3d arcNow[2]; // the arc's start and end after the close
        bool arcStartOpen;
    };
    const Case cases[] = {
        // The later line meets the arc's start.
        {"first arc",
         0,
         {{10, 0, 0}, {5, 5, 0}, {0, 0, 0}},
         {{10, 0, 0}, {20, 0, 0}},
         {{0, 0, 0}, {10, 0, 0}},
         true},
        // The earlier line meets the arc's end.
        {"last arc",
         1,
         {{20, 0, 0}, {15, 5, 0}, {10, 0, 0}},
         {{0, 0, 0}, {10, 0, 0}},
         {{10, 0, 0}, {20, 0, 0}},
         false},
        // Already in the chain's order: it stays.
        {"arc in order",
         1,
         {{10, 0, 0}, {15, 5, 0}, {20, 0, 0}},
         {{0, 0, 0}, {10, 0, 0}},
         {{10, 0, 0}, {20, 0, 0}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto arc = std::make_unique<ZkGeCircArc3d>();
        ZkGe::ErrorCondition error = ZkGe::kOk;
        arc->set(c.arc[0], c.arc[1], c.arc[2], error);
        ASSERT_EQ(error, ZkGe::kOk);
        std::unique_ptr<ZkGeCurve3d> arcCurve = std::move(arc);
        std::unique_ptr<ZkGeCurve3d> lineCurve =
            std::make_unique<ZkGeLineSeg3d>(c.line[0], c.line[1]);
        auto* pipe = new TevbDbSchematicPipe;
        ASSERT_EQ(pipe->appendSegment(c.arcIndex == 0 ? arcCurve : lineCurve, kUp), Zkad::eOk);
        ASSERT_EQ(pipe->appendSegment(c.arcIndex == 0 ? lineCurve : arcCurve, kUp), Zkad::eOk);
        const ZkDbObjectId id = drawing.appendToModelSpace(pipe);

        ZkDbObjectPointer<TevbDbSchematicPipe> read(id, ZkDb::kForRead);
        ASSERT_TRUE(read);
        const std::unique_ptr<ZkGeCurve3d> now = read->getSegmentCurve(c.arcIndex);
        ASSERT_TRUE(now);
        ASSERT_EQ(now->type(), ZkGe::kCircArc3d);
        const ZkGeTol tol(1e-9, 1e-9);
        EXPECT_TRUE(tevbCurveStartPoint(*now).isEqualTo(c.arcNow[0], tol));
        EXPECT_TRUE(tevbCurveEndPoint(*now).isEqualTo(c.arcNow[1], tol));
        EXPECT_TRUE(tevbCurveMidPoint(*now).isEqualTo(c.arc[1], tol));
        const TevbDbSchematicPipe& reading = *read.object();
        const TevbGeCurve* record = reading.getSegment(c.arcIndex);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->hasStartFlag(), c.arcStartOpen);
        EXPECT_EQ(record->hasEndFlag(), !c.arcStartOpen);
    }
}

TEST_F(SchematicPipeTest, ArcSegmentsKeepTheirPoints) {
    auto* pipe = new TevbDbSchematicPipe;
    std::unique_ptr<ZkGeCurve3d> first = line(0, 0, 10, 0);
    // A quarter circle from (10, 0) to (15, 5) about (10, 5), running counter-clockwise.
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(10, 5, 0), kUp, ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2.0);
    ASSERT_EQ(pipe->appendSegment(first, kUp), Zkad::eOk);
    ASSERT_EQ(pipe->appendSegment(arc, kUp), Zkad::eOk);
    ZkDbObjectId id = drawing.appendToModelSpace(pipe);
    ZkDbObjectPointer<TevbDbSchematicPipe> read(id, ZkDb::kForRead);
    ZkGePoint3d end;
    ASSERT_EQ(read->getEndPoint(end), Zkad::eOk);
    EXPECT_TRUE(end.isEqualTo(ZkGePoint3d(15, 5, 0), ZkGeTol(1e-9, 1e-9)));
    double length = 0;
    ASSERT_EQ(read->getTrueLength(length), Zkad::eOk);
    EXPECT_NEAR(length, 10.0 + 5.0 * M_PI / 2.0, 1e-9);
}

TEST_F(SchematicPipeTest, ADrawingOfPipesAndTablesReopensEqual) {
    ZkDbObjectId pipeId = addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(pipeId, ZkDb::kForWrite);
        pipe->setElevation(3.0);
        pipe->setSlope(0.01);
        pipe->setRise(true, false, true);
        pipe->setRiseElevation(1.0, false);
    }
    drawing.addToNamedObjects("STYLE", new TevbDbSchematicPipeStyle);
    ZkDbObjectId table = drawing.addToNamedObjects("TABLE", new TevbDbFixtureUnitTableDef);
    {
        ZkDbObjectPointer<TevbDbFixtureUnitTableDef> t(table, ZkDb::kForWrite);
        t->setRecord("wc", 1, 4.0, 3.0, 2.0);
    }
    std::vector<uint8_t> bytes = dwgBytesOf(pipeId);
    {
        ZkDbObjectPointer<ZkDbObject> obj(pipeId, ZkDb::kForRead);
        for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kUndoFiler})
            EXPECT_TRUE(givesBack(dwgRoundTrip(*obj.object(), type), bytes));
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*obj.object()), bytes));
        ZkDbDxfFiler file(ZkDb::kFileFiler, drawing.get());
        EXPECT_NE(obj->dxfOutFields(&file), Zkad::eOk);
    }
    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    EXPECT_EQ(describeDrawing(*reopened.db), describeDrawing(drawing.db()));
}

TEST_F(SchematicPipeTest, EndsFollowTheirJointsAndArcsKeepTheirBulge) {
    ZkDbObjectId member = addPipe({{-10, 0, 0}, {0, 0, 0}});
    // Node 2 of the member is its open end at (0, 0).
    // The first segment runs from (0, 0) to (10, 0): a line, or an arc through a middle point
    // below the chord; a moved end keeps the arc's sagitta (its middle point's depth), also for
    // an arc over half a circle.
    struct Case {
        const char* name;
        double middleY; // 0: a line
    };
    const Case cases[] = {
        {"line", 0.0},
        {"half circle", -5.0},
        {"240 degrees", -5.0 * std::sqrt(3.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool arcFirst = c.middleY != 0.0;
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> m(member, ZkDb::kForWrite);
            std::unique_ptr<ZkGeCurve3d> back = line(-10, 0, 0, 0);
            ASSERT_EQ(m->setSegment(back, kUp, 0), Zkad::eOk);
        }
        auto* pipe = new TevbDbSchematicPipe;
        std::unique_ptr<ZkGeCurve3d> first;
        if (arcFirst) {
            auto arc = std::make_unique<ZkGeCircArc3d>();
            ZkGe::ErrorCondition error = ZkGe::kOk;
            arc->set(ZkGePoint3d(0, 0, 0), ZkGePoint3d(5, c.middleY, 0), ZkGePoint3d(10, 0, 0),
                     error);
            ASSERT_EQ(error, ZkGe::kOk);
            first = std::move(arc);
        } else {
            first = line(0, 0, 10, 0);
        }
        std::unique_ptr<ZkGeCurve3d> second = line(10, 0, 10, 10);
        ASSERT_EQ(pipe->appendSegment(first, kUp), Zkad::eOk);
        ASSERT_EQ(pipe->appendSegment(second, kUp), Zkad::eOk);
        ZkDbObjectId id = drawing.appendToModelSpace(pipe);
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForWrite);
            ASSERT_EQ(p->setStartJoint(member, 2), Zkad::eOk);
            ASSERT_EQ(p->setJoined(true), Zkad::eOk);
        }
        {
            // The member's end moves 1 along the pipe.
            ZkDbObjectPointer<TevbDbSchematicPipe> m(member, ZkDb::kForWrite);
            std::unique_ptr<ZkGeCurve3d> moved = line(-10, 0, 1, 0);
            ASSERT_EQ(m->setSegment(moved, kUp, 0), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForWrite);
        ASSERT_EQ(p->updateFromJoints(), Zkad::eOk);
        EXPECT_FALSE(p->needsUpdate());
        std::unique_ptr<ZkGeCurve3d> c0 = p->getSegmentCurve(0);
        std::unique_ptr<ZkGeCurve3d> c1 = p->getSegmentCurve(1);
        ASSERT_TRUE(c0 && c1);
        const ZkGeTol tol(1e-9, 1e-9);
        EXPECT_TRUE(tevbCurveStartPoint(*c0).isEqualTo(ZkGePoint3d(1, 0, 0), tol));
        EXPECT_TRUE(tevbCurveEndPoint(*c0).isEqualTo(ZkGePoint3d(10, 0, 0), tol));
        EXPECT_TRUE(tevbCurveStartPoint(*c1).isEqualTo(ZkGePoint3d(10, 0, 0), tol));
        EXPECT_TRUE(tevbCurveEndPoint(*c1).isEqualTo(ZkGePoint3d(10, 10, 0), tol));
        if (arcFirst) {
            ASSERT_EQ(c0->type(), ZkGe::kCircArc3d);
            const ZkGePoint3d mid = tevbCurveMidPoint(*c0);
            EXPECT_NEAR(mid.x, 5.5, 1e-7);
            EXPECT_NEAR(mid.y, c.middleY, 1e-7);
        }
    }
}

// A pipe joined to a member follows the member's own change notice, at its next close, without
// being asked; an unjoined one stays.
TEST_F(SchematicPipeTest, AJoinedPipeFollowsItsMembersChangeNotice) {
    // The drawing's events reach the notices, as in a drawing the module set up.
    ASSERT_NE(TessalyServices::instance()->getDatabaseData(drawing.get()), nullptr);
    const ZkDbObjectId member = addPipe({{-10, 0, 0}, {0, 0, 0}});
    const ZkDbObjectId id = addPipe({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForWrite);
        ASSERT_EQ(p->setStartJoint(member, 2), Zkad::eOk);
        ASSERT_EQ(p->setJoined(true), Zkad::eOk);
    }
    auto moveMemberEndTo = [&](double x) {
        ZkDbObjectPointer<TevbDbSchematicPipe> m(member, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> moved = line(-10, 0, x, 0);
        ASSERT_EQ(m->setSegment(moved, kUp, 0), Zkad::eOk);
    };
    auto start = [&] {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForRead);
        ZkGePoint3d s;
        EXPECT_EQ(p->getStartPoint(s), Zkad::eOk);
        EXPECT_FALSE(p->needsUpdate());
        return s;
    };
    moveMemberEndTo(1.0);
    EXPECT_TRUE(start().isEqualTo(ZkGePoint3d(1, 0, 0), ZkGeTol(1e-9, 1e-9)));
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForWrite);
        ASSERT_EQ(p->setJoined(false), Zkad::eOk);
    }
    moveMemberEndTo(3.0);
    EXPECT_TRUE(start().isEqualTo(ZkGePoint3d(1, 0, 0), ZkGeTol(1e-9, 1e-9)));
}

// The same in a drawing whose per-drawing data the module never made (a new drawing never made
// working): the member's change notice reaches the pipe joined to it all the same.
TEST_F(SchematicPipeTest, AJoinedPipeFollowsInADrawingWithoutPerDrawingData) {
    TestDrawing other(false);
    auto add = [&](const std::vector<ZkGePoint3d>& points) {
        auto* pipe = new TevbDbSchematicPipe;
        for (size_t i = 1; i < points.size(); ++i) {
            std::unique_ptr<ZkGeCurve3d> seg =
                std::make_unique<ZkGeLineSeg3d>(points[i - 1], points[i]);
            EXPECT_EQ(pipe->appendSegment(seg, kUp), Zkad::eOk);
        }
        return other.appendToModelSpace(pipe);
    };
    const ZkDbObjectId member = add({{-10, 0, 0}, {0, 0, 0}});
    const ZkDbObjectId id = add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForWrite);
        ASSERT_EQ(p->setStartJoint(member, 2), Zkad::eOk);
        ASSERT_EQ(p->setJoined(true), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> m(member, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> moved = line(-10, 0, 1, 0);
        ASSERT_EQ(m->setSegment(moved, kUp, 0), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForRead);
    ZkGePoint3d s;
    ASSERT_EQ(p->getStartPoint(s), Zkad::eOk);
    EXPECT_NEAR(s.distanceTo(ZkGePoint3d(1, 0, 0)), 0.0, 1e-9);
}

// A pipe that followed its joint keeps its open ends where its segments now end: its layout
// nodes name the moved end, and a pipe joined at that node follows it through the notices. Both
// ends: the member at the first pipe's start, or at its end.
TEST_F(SchematicPipeTest, APipeThatFollowedKeepsItsOpenEndsForThePipesJoinedToIt) {
    ASSERT_NE(TessalyServices::instance()->getDatabaseData(drawing.get()), nullptr);
    struct Case {
        const char* name;
        std::vector<ZkGePoint3d> member; // its node 1 or 2 lies on the first pipe's joined end
        uint32_t memberNode;
        bool atStart;                  // the member is joined at the first pipe's start
        std::vector<ZkGePoint3d> next; // joined at the first pipe's same end, by its other end
        ZkGePoint3d moved;             // where the member's node goes, and the ends with it
    };
    const Case cases[] = {
        {"start", {{-10, 0, 0}, {0, 0, 0}}, 2, true, {{0, -10, 0}, {0, 0, 0}}, {1, 0, 0}},
        {"end", {{10, 10, 0}, {10, 20, 0}}, 1, false, {{10, 10, 0}, {20, 10, 0}}, {10, 12, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId member = addPipe(c.member);
        const ZkDbObjectId id = addPipe({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        const ZkDbObjectId next = addPipe(c.next);
        const uint32_t node = c.atStart ? 1 : 2;
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForWrite);
            if (c.atStart)
                ASSERT_EQ(p->setStartJoint(member, c.memberNode), Zkad::eOk);
            else
                ASSERT_EQ(p->setEndJoint(member, c.memberNode), Zkad::eOk);
            ASSERT_EQ(p->setJoined(true), Zkad::eOk);
        }
        {
            // The next pipe's start is on the first pipe's end, its end on the first's start.
            ZkDbObjectPointer<TevbDbSchematicPipe> n(next, ZkDb::kForWrite);
            if (c.atStart)
                ASSERT_EQ(n->setEndJoint(id, node), Zkad::eOk);
            else
                ASSERT_EQ(n->setStartJoint(id, node), Zkad::eOk);
            ASSERT_EQ(n->setJoined(true), Zkad::eOk);
        }
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> m(member, ZkDb::kForWrite);
            const ZkGePoint3d& a = c.member.front();
            const ZkGePoint3d& b = c.member.back();
            std::unique_ptr<ZkGeCurve3d> moved = c.memberNode == 1
                                                     ? line(c.moved.x, c.moved.y, b.x, b.y)
                                                     : line(a.x, a.y, c.moved.x, c.moved.y);
            ASSERT_EQ(m->setSegment(moved, kUp, 0), Zkad::eOk);
        }
        const ZkGeTol tol(1e-9, 1e-9);
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForRead);
            ZkGePoint3d end;
            ASSERT_EQ(c.atStart ? p->getStartPoint(end) : p->getEndPoint(end), Zkad::eOk);
            EXPECT_TRUE(end.isEqualTo(c.moved, tol)) << end.x << "," << end.y;
            ZkGePoint3d at;
            ASSERT_EQ(tevGetLayoutPoint(p.object(), static_cast<int32_t>(node), at), Zkad::eOk);
            EXPECT_TRUE(at.isEqualTo(c.moved, tol)) << at.x << "," << at.y;
        }
        ZkDbObjectPointer<TevbDbSchematicPipe> n(next, ZkDb::kForRead);
        ZkGePoint3d joined;
        ASSERT_EQ(c.atStart ? n->getEndPoint(joined) : n->getStartPoint(joined), Zkad::eOk);
        EXPECT_TRUE(joined.isEqualTo(c.moved, tol)) << joined.x << "," << joined.y;
    }
}

// While the host's undo restores a pipe's joined member, opening the member answers 84: the
// pipe then takes the joint's position from the member in the undo's hands, as it is being put
// back. A reactor that hears the member come back from erasure (inside its restore) asks the
// pipe to follow its joints there. The undo has not put the pipe back yet: it still holds the
// state its last follow left, whose open ends must be where its segments end.
TEST_F(SchematicPipeTest, APipeFollowsAMemberTheUndoIsPuttingBack) {
    ASSERT_NE(TessalyServices::instance()->getDatabaseData(drawing.get()), nullptr);
    const ZkDbObjectId member = addPipe({{-10, 0, 0}, {0, 0, 0}});
    const ZkDbObjectId id = addPipe({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    ASSERT_LT(member.handle(), id.handle()); // the undo puts the member back first
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForWrite);
        ASSERT_EQ(p->setStartJoint(member, 2), Zkad::eOk);
        ASSERT_EQ(p->setJoined(true), Zkad::eOk);
    }
    auto startOf = [](const TevbDbSchematicPipe& p) {
        ZkGePoint3d s;
        EXPECT_EQ(p.getStartPoint(s), Zkad::eOk);
        return s;
    };
    ZkDbDatabase* db = drawing.get();
    db->setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> m(member, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> moved = line(-10, 0, 3, 0);
        ASSERT_EQ(m->setSegment(moved, kUp, 0), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForRead);
        ASSERT_TRUE(startOf(*p.object()).isEqualTo(ZkGePoint3d(3, 0, 0), ZkGeTol(1e-9, 1e-9)));
    }
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> m(member, ZkDb::kForWrite);
        ASSERT_EQ(m->erase(), Zkad::eOk);
    }

    struct Follower : ZkDbDatabaseReactor {
        ZkDbObjectId member, pipe;
        Zkad::ErrorStatus memberOpen = Zkad::eOk;
        bool heard = false;
        ZkGePoint3d start;
        void objectErased(const ZkDbDatabase*, const ZkDbObject* obj, bool erased) override {
            if (erased || obj->objectId() != member) return;
            heard = true;
            ZkDbObject* opened = nullptr;
            memberOpen = zkdbOpenObject(opened, member, ZkDb::kForRead);
            if (opened) opened->close();
            {
                ZkDbObjectPointer<TevbDbSchematicPipe> p(pipe, ZkDb::kForWrite);
                if (p) p->updateFromJoints();
            }
            ZkDbObjectPointer<TevbDbSchematicPipe> p(pipe, ZkDb::kForRead);
            if (p) p->getStartPoint(start);
        }
    } follower;
    follower.member = member;
    follower.pipe = id;
    db->addReactor(&follower);
    const Zkad::ErrorStatus undone = db->undo();
    db->removeReactor(&follower);
    ASSERT_EQ(undone, Zkad::eOk);
    ASSERT_TRUE(follower.heard);
    EXPECT_EQ(follower.memberOpen, Zkad::eWasOpenedForUndo);
    // The member's end is back at (0, 0), and so is the pipe's start that followed it.
    EXPECT_TRUE(follower.start.isEqualTo(ZkGePoint3d(0, 0, 0), ZkGeTol(1e-9, 1e-9)))
        << follower.start.x << "," << follower.start.y;
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForRead);
        EXPECT_TRUE(startOf(*p.object()).isEqualTo(ZkGePoint3d(0, 0, 0), ZkGeTol(1e-9, 1e-9)));
    }
    // Redo puts back what the undo replaced: the pipe as it was before the undo began, not as
    // the follow inside the undo left it.
    ASSERT_EQ(db->redo(), Zkad::eOk);
    ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForRead);
    const ZkGePoint3d redone = startOf(*p.object());
    EXPECT_TRUE(redone.isEqualTo(ZkGePoint3d(3, 0, 0), ZkGeTol(1e-9, 1e-9)))
        << redone.x << "," << redone.y;
}

// The box in the pipe's own coordinates is kept from close to close and follows every change:
// the elevation, the slope, the rises and the segments.
TEST_F(SchematicPipeTest, TheKeptBoxFollowsTheChanges) {
    const ZkDbObjectId id = addPipe({{0, 0, 0}, {10, 0, 0}});
    auto box = [&] {
        ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForRead);
        ZkGePoint3d lo;
        ZkGeVector3d size;
        EXPECT_EQ(p->getOwnBox(lo, size), Zkad::eOk);
        return std::make_pair(lo, size);
    };
    EXPECT_NEAR(box().second.x, 10.0, 1e-9);
    EXPECT_NEAR(box().second.z, 1.0, 1e-9);
    struct Case {
        const char* name;
        void (*change)(TevbDbSchematicPipe&);
        double x, minZ, sizeZ;
    };
    const Case cases[] = {
        {"elevation", [](TevbDbSchematicPipe& p) { p.setElevation(2.0); }, 10.0, 2.0, 1.0},
        {"slope", [](TevbDbSchematicPipe& p) { p.setSlope(0.1); }, 10.0, 2.0, 1.0},
        {"a rise at the end",
         [](TevbDbSchematicPipe& p) {
             p.setRise(true, false, true);
             p.setRiseElevation(7.0, false);
         },
         10.0, 2.0, 5.0},
        {"a longer segment",
         [](TevbDbSchematicPipe& p) {
             std::unique_ptr<ZkGeCurve3d> longer = line(0, 0, 20, 0);
             p.setSegment(longer, kUp, 0);
         },
         20.0, 2.0, 5.0},
    };
    for (const Case& c : cases) {
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForWrite);
            c.change(*p.object());
        }
        const auto [lo, size] = box();
        EXPECT_NEAR(size.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(lo.z, c.minZ, 1e-9) << c.name;
        EXPECT_NEAR(size.z, c.sizeZ, 1e-9) << c.name;
    }
}

TEST_F(SchematicPipeTest, ChainOrderIsRebuiltWithinItsPasses) {
    struct Case {
        const char* what;
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> segments;
        std::vector<ZkGePoint3d> vertices; // after the rebuild
    };
    const Case cases[] = {
        {"B before A",
         {{{10, 0, 0}, {20, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}},
         {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}},
        {"a segment touching nothing waits",
         {{{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {30, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}},
         {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
        {"a segment running the other way is turned",
         {{{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {10, 0, 0}}},
         {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}},
        {"apart for good: the passes end",
         {{{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {30, 0, 0}}},
         {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* pipe = new TevbDbSchematicPipe;
        for (const auto& seg : c.segments) {
            std::unique_ptr<ZkGeCurve3d> curve =
                std::make_unique<ZkGeLineSeg3d>(seg.first, seg.second);
            ASSERT_EQ(pipe->appendSegment(curve, kUp), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbSchematicPipe> p(drawing.appendToModelSpace(pipe), ZkDb::kForWrite);
        ASSERT_EQ(p->rebuildChain(), Zkad::eOk);
        std::vector<ZkGePoint3d> vertices;
        ASSERT_EQ(p->getVertices(vertices), Zkad::eOk);
        ASSERT_EQ(vertices.size(), c.vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
            EXPECT_TRUE(vertices[i].isEqualTo(c.vertices[i], ZkGeTol(1e-9, 1e-9))) << i;
    }
}

TEST_F(SchematicPipeTest, OffsetClonesDropAVanishingArc) {
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}),
                                                    ZkDb::kForRead);
        std::vector<std::unique_ptr<TevbDbSchematicPipe>> clones;
        ASSERT_EQ(pipe->getOffsetCurves(2.0, clones), Zkad::eOk);
        ASSERT_EQ(clones.size(), 1u);
        ASSERT_EQ(clones[0]->segmentCount(), 1);
        ZkGePoint3d s, e;
        ASSERT_EQ(clones[0]->getStartPoint(s), Zkad::eOk);
        ASSERT_EQ(clones[0]->getEndPoint(e), Zkad::eOk);
        EXPECT_NEAR(std::fabs(s.y), 2.0, 1e-9);
        EXPECT_NEAR(s.y, e.y, 1e-9);
        EXPECT_NEAR(s.x, 0.0, 1e-9);
        EXPECT_NEAR(e.x, 10.0, 1e-9); // the same orientation
    }
    auto* pipe = new TevbDbSchematicPipe;
    std::unique_ptr<ZkGeCurve3d> first = line(0, 0, 10, 0);
    // A quarter circle of radius 2 about (10, 2), from (10, 0) to (12, 2).
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(10, 2, 0), kUp, ZkGeVector3d(0, -1, 0), 2.0, 0.0, M_PI / 2.0);
    std::unique_ptr<ZkGeCurve3d> last = line(12, 2, 12, 10);
    ASSERT_EQ(pipe->appendSegment(first, kUp), Zkad::eOk);
    ASSERT_EQ(pipe->appendSegment(arc, kUp), Zkad::eOk);
    ASSERT_EQ(pipe->appendSegment(last, kUp), Zkad::eOk);
    ZkDbObjectPointer<TevbDbSchematicPipe> p(drawing.appendToModelSpace(pipe), ZkDb::kForRead);
    const TevbDbSchematicPipe& source = *p.object();
    for (double distance : {3.0, -3.0}) {
        SCOPED_TRACE(distance);
        std::vector<std::unique_ptr<TevbDbSchematicPipe>> clones;
        ASSERT_EQ(source.getOffsetCurves(distance, clones), Zkad::eOk);
        ASSERT_EQ(clones.size(), 1u);
        const TevbDbSchematicPipe& clone = *clones[0];
        int arcs = 0;
        for (int32_t i = 0; i < clone.segmentCount(); ++i) {
            std::unique_ptr<ZkGeCurve3d> c = clone.getSegmentCurve(i);
            ASSERT_NE(c, nullptr);
            if (c->type() == ZkGe::kCircArc3d) {
                ++arcs;
                EXPECT_NEAR(static_cast<const ZkGeCircArc3d&>(*c).radius(), 5.0, 1e-9);
            }
        }
        // The arc survives the offset away from its centre and vanishes towards it.
        EXPECT_EQ(clone.segmentCount(), distance > 0 ? 3 : 2);
        EXPECT_EQ(arcs, distance > 0 ? 1 : 0);
    }
}

TEST_F(SchematicPipeTest, SplittingAtPointsCutsEachSegmentInPipeOrder) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}),
                                                ZkDb::kForWrite);
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    EXPECT_EQ(pipe->splitCurveAtPoints({}, curves), Zkad::eInvalidInput);
    EXPECT_TRUE(curves.empty());
    // Given out of order, a point off the pipe among them.
    ASSERT_EQ(pipe->splitCurveAtPoints({{10, 2, 0}, {50, 50, 0}, {4, 0, 0}}, curves), Zkad::eOk);
    const std::pair<ZkGePoint3d, ZkGePoint3d> want[] = {{{0, 0, 0}, {4, 0, 0}},
                                                        {{4, 0, 0}, {10, 0, 0}},
                                                        {{10, 0, 0}, {10, 2, 0}},
                                                        {{10, 2, 0}, {10, 5, 0}}};
    ASSERT_EQ(curves.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(tevbCurveStartPoint(*curves[i]).isEqualTo(want[i].first, ZkGeTol(1e-9, 1e-9)));
        EXPECT_TRUE(tevbCurveEndPoint(*curves[i]).isEqualTo(want[i].second, ZkGeTol(1e-9, 1e-9)));
    }
}

// The pipe's listing names its system by its handle, as every id is written (hexadecimal).
TEST_F(SchematicPipeTest, ListingsNameTheSystemByItsHandle) {
    ZkDbObjectId system;
    while (system.isNull() || system.handle() < 0x1A)
        system = drawing.addToNamedObjects("SYSTEM" + std::to_string(system.handle()),
                                           new TevbDbPlumbingSystemDef);
    const std::string want = "System: " + system.asString();
    ASSERT_NE(system.asString(), std::to_string(system.handle()));
    auto lists = [&want](const TevListWriter& out) {
        return std::find(out.lines().begin(), out.lines().end(), want) != out.lines().end();
    };
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
    ASSERT_EQ(pipe->setSystemId(system), Zkad::eOk);
    TevListWriter pipeLines;
    pipe->getImpForRead()->list(pipeLines);
    EXPECT_TRUE(lists(pipeLines));
    // (The fitting's listing: DrainageTest.FittingsListTheirSystemByItsHandle.)
}

TEST_F(SchematicPipeTest, ListingNamesValuesAndTheStyle) {
    ZkDbObjectId style = drawing.addToNamedObjects("PIPESTYLE", new TevbDbSchematicPipeStyle);
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
    pipe->setElevation(2.5);
    pipe->setSlope(0.25);
    TevListWriter out;
    pipe->getImpForRead()->list(out);
    auto has = [&](const std::string& text) {
        for (const std::string& line : out.lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Elevation: "));
    EXPECT_TRUE(has("Slope: 0.25"));
    ASSERT_EQ(pipe->setStyleId(style), Zkad::eOk);
    TevListWriter styled;
    pipe->getImpForRead()->list(styled);
    bool named = false;
    for (const std::string& line : styled.lines())
        named =
            named || (line.rfind("Style: ", 0) == 0 && line.find("PIPESTYLE") != std::string::npos);
    EXPECT_TRUE(named);
}

// Validation with repair: a joint member that names no entity of the drawing (a style record, an
// erased line) is cleared and counted; the plain deep check refuses it first and passes after.
// An implementation that belongs to no entity is refused.
TEST_F(SchematicPipeTest, RepairingValidationClearsAndCountsBadJointMembers) {
    const ZkDbObjectId style = TevbDictSchematicPipeStyle::getDefaultStyleId(drawing.get());
    ASSERT_FALSE(style.isNull());
    const ZkDbObjectId erased =
        drawing.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0)));
    {
        ZkDbObjectPointer<ZkDbEntity> line(erased, ZkDb::kForWrite);
        ASSERT_EQ(line->erase(true), Zkad::eOk);
    }
    const ZkDbObjectId good = addPipe({{10, 0, 0}, {20, 0, 0}});
    struct Case {
        const char* name;
        ZkDbObjectId start, end;
        int fixes;
    };
    const Case cases[] = {
        {"both bad", style, erased, 2},
        {"start bad", style, good, 1},
        {"both good", good, good, 0},
        {"none", ZkDbObjectId(), ZkDbObjectId(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}),
                                                    ZkDb::kForWrite);
        ASSERT_EQ(pipe->setStyleId(style), Zkad::eOk);
        ASSERT_EQ(pipe->setStartJoint(c.start, 1), Zkad::eOk);
        ASSERT_EQ(pipe->setEndJoint(c.end, 2), Zkad::eOk);
        TevbImpSchematicPipe* imp = pipe->getImpForWrite();
        EXPECT_EQ(imp->validate(true), c.fixes ? Zkad::eReferenceInvalid : Zkad::eOk);
        for (bool deep : {false, true}) {
            int fixes = 0;
            EXPECT_EQ(imp->validate(fixes, deep), Zkad::eOk) << deep;
            EXPECT_EQ(fixes, deep ? 0 : c.fixes) << deep;
        }
        uint32_t index = 0;
        EXPECT_EQ(pipe->getStartJoint(index), c.start == style ? ZkDbObjectId() : c.start);
        EXPECT_EQ(pipe->getEndJoint(index), c.end == erased ? ZkDbObjectId() : c.end);
        EXPECT_EQ(imp->validate(true), Zkad::eOk);
    }
    TevbImpSchematicPipe loose;
    int fixes = 0;
    EXPECT_EQ(loose.validate(fixes, false), Zkad::eReferenceInvalid);
}

// A fixing audit that lets go of both joint members leaves the pipe unjoined and marked to
// follow its joints again; one that lets go of one of them leaves it joined to the other.
TEST_F(SchematicPipeTest, AnAuditThatLetsGoOfBothJointMembersUnjoinsThePipe) {
    const ZkDbObjectId style = TevbDictSchematicPipeStyle::getDefaultStyleId(drawing.get());
    const ZkDbObjectId good = addPipe({{10, 0, 0}, {20, 0, 0}});
    struct Case {
        const char* name;
        ZkDbObjectId end;
        bool joined;
    };
    for (const Case& c : {Case{"both bad", style, false}, Case{"the end good", good, true}}) {
        SCOPED_TRACE(c.name);
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}),
                                                    ZkDb::kForWrite);
        ASSERT_EQ(pipe->setStyleId(style), Zkad::eOk);
        ASSERT_EQ(pipe->setStartJoint(style, 1), Zkad::eOk);
        ASSERT_EQ(pipe->setEndJoint(c.end, 2), Zkad::eOk);
        ASSERT_EQ(pipe->setJoined(true), Zkad::eOk);
        TevbImpSchematicPipe* imp = pipe->getImpForWrite();
        imp->clearNeedsUpdate();
        TevAuditInfo info(true);
        ASSERT_EQ(imp->audit(&info), Zkad::eOk);
        EXPECT_EQ(pipe->isJoined(), c.joined);
        EXPECT_TRUE(imp->needsUpdate());
        uint32_t index = 7;
        EXPECT_TRUE(pipe->getStartJoint(index).isNull());
        EXPECT_EQ(index, 0u);
    }
}

// A joint index read from DXF outside what a file may give is refused as it is read.
TEST_F(SchematicPipeTest, FiledJointIndicesOutOfRangeAreRefused) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForRead);
    const TevbImpSchematicPipe* from = pipe->getImpForRead();
    struct Case {
        int group;
        uint32_t index;
        bool taken;
    };
    const Case cases[] = {{90, 5, true},
                          {91, 5, true},
                          {90, uint32_t(kTevMaxFiledIndex) + 1, false},
                          {91, 0xFFFFFFF0u, false}};
    for (const Case& c : cases) {
        ZkDbDxfFiler filer(ZkDb::kCopyFiler, drawing.get());
        ASSERT_EQ(from->dxfOutFields(&filer), Zkad::eOk);
        filer.writeUInt32(c.group, c.index);
        filer.rewind();
        TevbImpSchematicPipe into;
        EXPECT_EQ(into.dxfInFields(&filer) == Zkad::eOk, c.taken) << c.group << " " << c.index;
    }
}

// The elevation at a point is answered by a pipe implementation that belongs to no pipe, as by
// one that does.
TEST_F(SchematicPipeTest, ElevationAtAPointNeedsNoOwningPipe) {
    TevbDbSchematicPipe pipe;
    std::unique_ptr<ZkGeCurve3d> seg = line(0, 0, 10, 0);
    ASSERT_EQ(pipe.appendSegment(seg, kUp), Zkad::eOk);
    pipe.setElevation(5.0);
    pipe.setSlope(0.02);
    TevbImpSchematicPipe loose;
    ASSERT_EQ(loose.copyFrom(pipe.getImpForRead()), Zkad::eOk);
    double z = 0.0;
    EXPECT_EQ(loose.elevationAtPoint({5, 0, 0}, z, true), Zkad::eOk);
    EXPECT_NEAR(z, 5.1, 1e-9);
}

namespace {

// What a pipe shows: its box in the world and the points of its plan draw.
struct Shown {
    ZkGePoint3d min, max;
    std::vector<ZkGePoint3d> drawn;
};
Shown shownOf(ZkDbDatabase* db, const ZkDbObjectId& id) {
    Shown s;
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForRead);
        ZkDbExtents e;
        EXPECT_EQ(pipe->getGeomExtents(e), Zkad::eOk);
        s.min = e.minPoint;
        s.max = e.maxPoint;
    }
    for (const ZkGiPrimitive& p : drawnPrimitives(db, id, DrawOptions().viewKind(kTevViewKindPlan)))
        for (const ZkGePoint3d& q : p.worldPoints())
            s.drawn.push_back(q);
    return s;
}

} // namespace

// After each edit of a drawn and boxed pipe, and after its undo, the pipe shows what a new pipe
// of the same data shows: the box and the plan draw.
TEST_F(SchematicPipeTest, AfterEveryEditAndItsUndoAPipeShowsWhatANewOneShows) {
    tevDisplayConfigId(drawing.get(), true);
    const ZkDbObjectId id = addPipe({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForWrite);
        pipe->setObjectDefaults();
    }
    auto expectLikeANewOne = [&](const char* what) {
        ZkDbObjectId copy;
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForRead);
            auto* fresh = new TevbDbSchematicPipe;
            EXPECT_EQ(fresh->getImpForWrite()->copyFrom(pipe->getImpForRead()), Zkad::eOk);
            copy = drawing.appendToModelSpace(fresh);
        }
        const Shown got = shownOf(drawing.get(), id), want = shownOf(drawing.get(), copy);
        EXPECT_TRUE(got.min.isEqualTo(want.min)) << what;
        EXPECT_TRUE(got.max.isEqualTo(want.max)) << what;
        EXPECT_FALSE(got.drawn.empty()) << what;
        ASSERT_EQ(got.drawn.size(), want.drawn.size()) << what;
        for (size_t i = 0; i < got.drawn.size(); ++i)
            EXPECT_TRUE(got.drawn[i].isEqualTo(want.drawn[i])) << what << " " << i;
        ZkDbObjectPointer<ZkDbEntity> gone(copy, ZkDb::kForWrite);
        gone->erase();
    };
    struct Edit {
        const char* name;
        void (*apply)(TevbDbSchematicPipe&);
    };
    const Edit edits[] = {
        {"elevation", [](TevbDbSchematicPipe& p) { p.setElevation(4.0); }},
        {"slope", [](TevbDbSchematicPipe& p) { p.setSlope(0.25); }},
        {"rises",
         [](TevbDbSchematicPipe& p) {
             p.setRise(true, true, true);
             p.setRiseElevation(-6.0, true);
             p.setRiseElevation(9.0, false);
         }},
        {"a segment rewritten",
         [](TevbDbSchematicPipe& p) {
             std::unique_ptr<ZkGeCurve3d> c = line(10, 0, 30, 5);
             p.setSegment(c, kUp, 1);
         }},
        {"a segment removed", [](TevbDbSchematicPipe& p) { p.removeSegment(1); }},
        {"units",
         [](TevbDbSchematicPipe& p) { p.getImpForWrite()->convertUnits(TevScaleData(2.0)); }},
    };
    shownOf(drawing.get(), id);
    for (const Edit& e : edits) {
        drawing.db().setUndoRecording(true);
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForWrite);
            e.apply(*pipe.object());
            // Asked in the open that made the edit, too.
            ZkDbExtents inOpen, fresh;
            ASSERT_EQ(pipe->getGeomExtents(inOpen), Zkad::eOk);
            TevbDbSchematicPipe copy;
            ASSERT_EQ(copy.getImpForWrite()->copyFrom(pipe->getImpForRead()), Zkad::eOk);
            ASSERT_EQ(copy.getGeomExtents(fresh), Zkad::eOk);
            EXPECT_TRUE(inOpen.minPoint.isEqualTo(fresh.minPoint)) << e.name;
            EXPECT_TRUE(inOpen.maxPoint.isEqualTo(fresh.maxPoint)) << e.name;
        }
        expectLikeANewOne(e.name);
        ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
        drawing.db().setUndoRecording(false);
        expectLikeANewOne((std::string(e.name) + ", undone").c_str());
    }
}

// Pipe B's start is joined to pipe A's end (A's node 2). Moved by itself, B goes back to its
// joint; moved together with A, whichever first, it is moved once: its start ends on A's moved
// end. A move and a quarter turn about (5, 5, 0).
TEST_F(SchematicPipeTest, AJoinedPipeMovedEndsOnItsJointOnce) {
    ASSERT_NE(TessalyServices::instance()->getDatabaseData(drawing.get()), nullptr);
    const ZkGeMatrix3d move = ZkGeMatrix3d::translation(ZkGeVector3d(3, 2, 0));
    const ZkGeMatrix3d turn =
        ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kZAxis, ZkGePoint3d(5, 5, 0));
    const struct Case {
        const char* name;
        const ZkGeMatrix3d* m;
        bool movesA;
        bool aFirst;
    } cases[] = {
        {"B moved alone", &move, false, false}, {"B turned alone", &turn, false, false},
        {"A then B moved", &move, true, true},  {"B then A moved", &move, true, false},
        {"A then B turned", &turn, true, true}, {"B then A turned", &turn, true, false},
    };
    const ZkGeTol tol(1e-9, 1e-9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId a = addPipe({{0, 0, 0}, {10, 0, 0}});
        const ZkDbObjectId b = addPipe({{10, 0, 0}, {20, 0, 0}});
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> p(b, ZkDb::kForWrite);
            ASSERT_EQ(p->setStartJoint(a, 2), Zkad::eOk);
            ASSERT_EQ(p->setJoined(true), Zkad::eOk);
        }
        auto transform = [&](const ZkDbObjectId& id) {
            ZkDbObjectPointer<TevbDbSchematicPipe> p(id, ZkDb::kForWrite);
            ASSERT_EQ(p->transformBy(*c.m), Zkad::eOk);
        };
        if (c.movesA && c.aFirst) transform(a);
        transform(b);
        if (c.movesA && !c.aFirst) transform(a);
        const ZkGePoint3d node = c.movesA ? *c.m * ZkGePoint3d(10, 0, 0) : ZkGePoint3d(10, 0, 0);
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> pa(a, ZkDb::kForRead);
            ZkGePoint3d at;
            ASSERT_EQ(tevGetLayoutPoint(pa.object(), 2, at), Zkad::eOk);
            EXPECT_TRUE(at.isEqualTo(node, tol)) << at.x << "," << at.y;
        }
        ZkDbObjectPointer<TevbDbSchematicPipe> pb(b, ZkDb::kForRead);
        ZkGePoint3d start, end;
        ASSERT_EQ(pb->getStartPoint(start), Zkad::eOk);
        ASSERT_EQ(pb->getEndPoint(end), Zkad::eOk);
        EXPECT_TRUE(start.isEqualTo(node, tol)) << start.x << "," << start.y;
        // Its free end is where the transform put it.
        const ZkGePoint3d movedEnd = *c.m * ZkGePoint3d(20, 0, 0);
        EXPECT_TRUE(end.isEqualTo(movedEnd, tol)) << end.x << "," << end.y;
    }
}

// A pipe keeps its turn about its normal from none to a full turn however it came to point where
// it points: drawn there, or drawn along X and turned there, or turned away and back. (A drain
// drawn towards -Y listed -90 degrees, and 270 once turned away and back.)
TEST_F(SchematicPipeTest, TheRotationRunsFromNoTurnToAFullTurnHoweverThePipeCameToPoint) {
    auto rotationOf = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForRead);
        const auto* tool = pipe ? pipe->impForRead<TevImpLayoutTool>() : nullptr;
        EXPECT_NE(tool, nullptr);
        return tool ? tool->rotation() : -1.0;
    };
    auto turn = [](const ZkDbObjectId& id, double angle) {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForWrite);
        ASSERT_TRUE(pipe);
        ASSERT_EQ(pipe->transformBy(ZkGeMatrix3d::rotation(angle, kUp)), Zkad::eOk);
    };
    struct Case {
        double degrees; // the direction drawn, from +X
    };
    for (const Case c : {Case{0}, Case{90}, Case{180}, Case{270}, Case{315}}) {
        SCOPED_TRACE(c.degrees);
        const double a = c.degrees * kTevHalfTurn / 180.0;
        const ZkGePoint3d end(10 * std::cos(a), 10 * std::sin(a), 0);
        const ZkDbObjectId drawn = addPipe({{0, 0, 0}, end});
        const double r = rotationOf(drawn);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, kTevFullTurn);
        // Drawn along X and turned there, it answers the same turn.
        const ZkDbObjectId along = addPipe({{0, 0, 0}, {10, 0, 0}});
        turn(along, a);
        EXPECT_NEAR(std::remainder(rotationOf(along) - r, kTevFullTurn), 0.0, 1e-9);
        // Turned away and back, it answers the turn it had.
        turn(drawn, 0.7);
        turn(drawn, -0.7);
        EXPECT_NEAR(std::remainder(rotationOf(drawn) - r, kTevFullTurn), 0.0, 1e-9);
    }
}

// A pipe placed anywhere (far from the origin, turned, standing in a wall's plane) offsets to
// the canonical pipe's offset carried there, on either side, its arc kept or dropped alike, its
// segments still meeting where the offset arc touches its neighbours' offset lines.
TEST_F(SchematicPipeTest, OffsetsAreTheCanonicalOffsetsCarriedWhereverPlaced) {
    auto makePipe = [&](const ZkGeMatrix3d& place) {
        auto* pipe = new TevbDbSchematicPipe;
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        curves.push_back(line(0, 0, 10, 0));
        curves.push_back(std::make_unique<ZkGeCircArc3d>(
            ZkGePoint3d(10, 2, 0), kUp, ZkGeVector3d(0, -1, 0), 2.0, 0.0, M_PI / 2.0));
        curves.push_back(line(12, 2, 12, 10));
        const ZkGeVector3d up = place * kUp;
        for (auto& c : curves) {
            c->transformBy(place);
            EXPECT_EQ(pipe->appendSegment(c, up), Zkad::eOk);
        }
        return drawing.appendToModelSpace(pipe);
    };
    // Each segment of the offset clone as its start and end point.
    auto offsetEnds = [](const ZkDbObjectId& id, double distance) {
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> out;
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForRead);
        EXPECT_TRUE(pipe);
        std::vector<std::unique_ptr<TevbDbSchematicPipe>> clones;
        if (!pipe || pipe->getOffsetCurves(distance, clones) != Zkad::eOk || clones.size() != 1)
            return out;
        for (int32_t i = 0; i < clones[0]->segmentCount(); ++i)
            if (std::unique_ptr<ZkGeCurve3d> c = clones[0]->getSegmentCurve(i)) {
                ZkGePoint3d s, e;
                c->hasStartPoint(s);
                c->hasEndPoint(e);
                out.emplace_back(s, e);
            }
        return out;
    };
    const ZkDbObjectId canonicalPipe = makePipe(ZkGeMatrix3d());
    for (double distance : {1.0, -3.0}) {
        SCOPED_TRACE(distance);
        const auto canonical = offsetEnds(canonicalPipe, distance);
        // Away from the arc's centre it stays (3 segments); towards it by more than its radius
        // it goes (2).
        ASSERT_EQ(canonical.size(), distance > 0 ? 3u : 2u);
        for (const Placement& p : placements()) {
            SCOPED_TRACE(p.name);
            const auto got = offsetEnds(makePipe(p.xform), distance);
            ASSERT_EQ(got.size(), canonical.size());
            // The clone stays one chain: each segment starts where the one before it ends.
            for (size_t i = 0; i + 1 < got.size(); ++i)
                EXPECT_LT(got[i].second.distanceTo(got[i + 1].first), 1e-10) << "joint " << i;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i].first.distanceTo(p.xform * canonical[i].first), 0.0, 1e-8) << i;
                EXPECT_NEAR(got[i].second.distanceTo(p.xform * canonical[i].second), 0.0, 1e-8)
                    << i;
            }
        }
    }
}

} // namespace pipe_schematicpipe_test
