// The stations of a flexible run's pattern are counted the same wherever the run is placed: a
// length of an exact whole or half number of strides, measured between placed points, comes out
// a few units of the last place longer or shorter, and must not change the count.

#include "support/drawing.h"

#include "tessaly45/base/strides.h"
#include "tessaly45/geometry/endsymbols.h"

#include "tevdisplay/drawcontext.h"
#include "zk/db/polyline3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace geometry_flexstations_test {

namespace {

// The stations of a straight run from the placed origin along the placed X, length long: the
// points where its cross lines (kind 0) cross its path, carried back into the run's frame.
std::vector<double> stationsAlong(const ZkGeMatrix3d& m, double length, double pitch,
                                  double width) {
    TestDrawing drawing;
    ZkDb3dPolyline path({m * ZkGePoint3d(0, 0, 0), m * ZkGePoint3d(length, 0, 0)});
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, drawing.get());
    tevbDrawFlexGraphics(&ctx, &path, m * ZkGeVector3d::kZAxis, &pitch, &width, 0, 0, 0, false, 0);
    const ZkGeMatrix3d back = m.inverse();
    std::vector<double> xs;
    for (const ZkGiPrimitive& p : rec.primitives())
        if (p.points.size() == 2) xs.push_back((back * p.points[0]).x);
    return xs;
}

ZkGeMatrix3d placedAt(const ZkGeVector3d& at, double angle, const ZkGeVector3d& axis) {
    return ZkGeMatrix3d::translation(at) * ZkGeMatrix3d::rotation(angle, axis);
}

} // namespace

// A flexible duct 10 long with pattern spacing 4 (two and a half strides) draws stations at
// 0, 5 and 10 at the origin, and the same turned 0.7 at (300,200,10) (it drew four there) or a
// million units away.
TEST(FlexStations, AHalfStrideOverRoundsDownWhereverTheRunIsPlaced) {
    const std::vector<double> canonical = stationsAlong(ZkGeMatrix3d(), 10.0, 4.0, 1.0);
    ASSERT_EQ(canonical.size(), 3u);
    EXPECT_NEAR(canonical[1], 5.0, 1e-9);
    const ZkGeMatrix3d where[] = {
        placedAt({300, 200, 10}, 0.7, ZkGeVector3d::kZAxis),
        placedAt({1e6, -7e5, 30}, 0.62, ZkGeVector3d::kZAxis),
        placedAt({256, 128, 8}, 0.9, ZkGeVector3d(1, 2, 3).normal()),
    };
    for (const ZkGeMatrix3d& m : where) {
        const std::vector<double> placed = stationsAlong(m, 10.0, 4.0, 1.0);
        ASSERT_EQ(placed.size(), canonical.size());
        for (size_t i = 0; i < placed.size(); ++i)
            EXPECT_NEAR(placed[i], canonical[i], 1e-6) << i;
    }
}

// Whole and half strides decided within the tolerance: a length a unit of the last place short
// of whole strides counts them, half a stride over by as little rounds down.
TEST(Strides, WholeAndHalfStridesAreDecidedWithinTheTolerance) {
    const double t = tevbLengthTolerance(10.0);
    struct Case {
        double length, stride;
        double whole, nearest;
    } cases[] = {
        {10.0, 4.0, 2, 2},        {10.0 + 1e-12, 4.0, 2, 2}, {10.0 - 1e-12, 4.0, 2, 2},
        {8.0 - 1e-12, 4.0, 2, 2}, {4.0 - 1e-12, 4.0, 1, 1},  {10.5, 4.0, 2, 3},
        {12.0, 4.0, 3, 3},        {3.9, 4.0, 0, 1},          {0.0, 4.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(tevbWholeStrides(c.length, c.stride, t), c.whole);
        EXPECT_EQ(tevbNearestStrides(c.length, c.stride, t), c.nearest);
    }
    EXPECT_TRUE(std::isnan(tevbWholeStrides(10.0, 0.0, t)));
    EXPECT_TRUE(std::isnan(tevbNearestStrides(NAN, 4.0, t)));
    // Far from the origin the tolerance grows with the coordinates.
    EXPECT_GT(tevbLengthTolerance(10.0, 1e7), tevbLengthTolerance(10.0));
}

// Placement: a straight run of a whole or half number of strides (round pitches as often as
// random ones) draws the stations of the run at the origin wherever it is placed, out to a
// million units and turned about any axis.
RC_GTEST_PROP(FlexStations, CountsAndStationsAreTheSameWhereverTheRunIsPlaced, ()) {
    const double pitch =
        *rc::gen::oneOf(rc::gen::element(0.5, 1.0, 2.0, 4.0, 2.5, 10.0),
                        rc::gen::map(rc::gen::inRange(1, 1000), [](int k) { return k / 100.0; }));
    const int halves = *rc::gen::inRange(2, 40);
    const double length = pitch * halves / 2.0;
    auto coordinate = [] {
        return *rc::gen::oneOf(
            rc::gen::element(0.0, 300.0, -200.0, 1e5, 1e6, -1e6),
            rc::gen::map(rc::gen::inRange(-1000000, 1000000), [](int v) { return v * 1.0; }));
    };
    const ZkGeVector3d at(coordinate(), coordinate(), coordinate());
    const double angle =
        *rc::gen::oneOf(rc::gen::element(0.0, 0.7, M_PI / 2, M_PI, -0.62),
                        rc::gen::map(rc::gen::inRange(-314, 314), [](int v) { return v / 100.0; }));
    const ZkGeVector3d axis =
        *rc::gen::element(ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis,
                          ZkGeVector3d(1, 2, 3).normal(), ZkGeVector3d(-1, 1, 0).normal());
    const std::vector<double> canonical = stationsAlong(ZkGeMatrix3d(), length, pitch, 1.0);
    RC_ASSERT(!canonical.empty());
    const std::vector<double> placed = stationsAlong(placedAt(at, angle, axis), length, pitch, 1.0);
    RC_ASSERT(placed.size() == canonical.size());
    for (size_t i = 0; i < placed.size(); ++i)
        RC_ASSERT(std::fabs(placed[i] - canonical[i]) < 1e-6 * std::max(1.0, length));
}

namespace {

// What a pattern of the kind draws along the path through the points placed by m, its up the
// placed Z: each primitive's kind, and the largest radius of its arcs.
struct DrawnPattern {
    std::vector<ZkGiPrimitiveKind> kinds;
    double largestArc = 0.0;
};

DrawnPattern patternAlong(const std::vector<ZkGePoint3d>& points, const ZkGeMatrix3d& m, int kind,
                          double pitch, double width) {
    TestDrawing drawing;
    std::vector<ZkGePoint3d> placed;
    for (const ZkGePoint3d& p : points)
        placed.push_back(m * p);
    ZkDb3dPolyline path(placed, false);
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, drawing.get());
    tevbDrawFlexGraphics(&ctx, &path, m * ZkGeVector3d::kZAxis, &pitch, &width, kind, 0, 0, false,
                         0);
    DrawnPattern out;
    for (const ZkGiPrimitive& p : rec.primitives()) {
        out.kinds.push_back(p.kind);
        if (p.kind == ZkGiPrimitiveKind::kCircularArc)
            out.largestArc = std::max(out.largestArc, p.radius);
    }
    return out;
}

} // namespace

// A wave 0.344 wide at a pitch of 1 along a path of three legs turning right angles: at the
// first corner a half wave starts on the leg before and bends into the next, where its three
// points lie on one line, and no arc goes through them. Placed at (0,-1e7,-1e7) and twice as
// far they came out a rounding off that line, and an arc of a radius of 3e7 was drawn through
// them, its centre following the rounding: it draws there what it draws at the origin.
TEST(FlexStations, AWaveAroundARightAngledCornerDrawsTheSameWhereverThePathIsPlaced) {
    const std::vector<ZkGePoint3d> points{ZkGePoint3d::kOrigin,
                                          ZkGePoint3d(1.7551651237807455, 0.95885107720840601, 0),
                                          ZkGePoint3d(2.4146122026098142, -0.24825870370734715, 0),
                                          ZkGePoint3d(1.2075023619857101, -0.90770581515523652, 0)};
    const double width = 0.34387356624189191;
    const DrawnPattern canonical = patternAlong(points, ZkGeMatrix3d(), 5, 1.0, width);
    ASSERT_GE(canonical.kinds.size(), 6u);
    ASSERT_LT(canonical.largestArc, 10.0);
    for (const ZkGeVector3d& to : {ZkGeVector3d(0, -1e7, -1e7), ZkGeVector3d(0, -2e7, -2e7)}) {
        SCOPED_TRACE(to.y);
        const DrawnPattern placed =
            patternAlong(points, ZkGeMatrix3d::translation(to), 5, 1.0, width);
        EXPECT_EQ(placed.kinds, canonical.kinds);
        EXPECT_NEAR(placed.largestArc, canonical.largestArc, 1e-5);
    }
}

// A wave 0.3 wide at a pitch of 1 along a leg of 1.5 and one of 2.5: its second station's
// second half starts on the corner, and where the corner is a right angle its three points lie
// on the leg after it, with no arc through them. A corner a hair off a right angle (1e-7, some
// 1e-8 of bulge over half a stride) is taken as one, at the origin as three million out: there
// it had no arc while at the origin an arc of a radius of 1.3e6 was drawn. A corner of 1e-5 off
// has its arc (of a radius of 13,333) both there and here.
TEST(FlexStations, ACornerAHairOffARightAngleDrawsTheSameWhereverPlaced) {
    const struct Case {
        double off;    // radians beyond a right angle
        size_t pieces; // drawn at the origin
    } cases[] = {{0.0, 7}, {1e-9, 7}, {1e-7, 7}, {-3e-8, 7}, {1e-5, 8}, {1e-3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off);
        const double a = M_PI / 2 + c.off;
        const std::vector<ZkGePoint3d> points{
            ZkGePoint3d(0, 0, 0), ZkGePoint3d(1.5, 0, 0),
            ZkGePoint3d(1.5 + 2.5 * std::cos(a), 2.5 * std::sin(a), 0)};
        const DrawnPattern canonical = patternAlong(points, ZkGeMatrix3d(), 5, 1.0, 0.3);
        EXPECT_EQ(canonical.kinds.size(), c.pieces);
        for (const ZkGeMatrix3d& m :
             {ZkGeMatrix3d::translation(ZkGeVector3d(3e6, -2e6, 1e6)),
              placedAt(ZkGeVector3d(-1e7, 0, 5e6), 0.7, ZkGeVector3d(1, 2, 3).normal())}) {
            const DrawnPattern placed = patternAlong(points, m, 5, 1.0, 0.3);
            EXPECT_EQ(placed.kinds, canonical.kinds);
            // A nearly flat arc's radius turns on the rounding of its points.
            EXPECT_NEAR(placed.largestArc, canonical.largestArc, 1e-2 * canonical.largestArc);
        }
    }
}

// Placement: a wave or the ribs with loops along a path of two to four legs that turn right
// angles (or a hair off them) as often as not, placed turned about any axis and moved out to 1e7,
// draws the pieces it draws at the origin, and no arc far wider than its widest there.
RC_GTEST_PROP(FlexStations, APatternsArcsAreTheSameWhereverThePathIsPlaced, ()) {
    const int legs = *rc::gen::inRange(2, 5);
    std::vector<ZkGePoint3d> points{ZkGePoint3d::kOrigin};
    double heading =
        *rc::gen::oneOf(rc::gen::element(0.0, 0.5, -M_PI / 2),
                        rc::gen::map(rc::gen::inRange(-314, 314), [](int v) { return v / 100.0; }));
    for (int k = 0; k < legs; ++k) {
        const double length = *rc::gen::oneOf(
            rc::gen::element(1.0, 2.0, 1.375),
            rc::gen::map(rc::gen::inRange(20, 400), [](int v) { return v / 100.0; }));
        points.push_back(points.back() +
                         ZkGeVector3d(std::cos(heading), std::sin(heading), 0) * length);
        heading += *rc::gen::oneOf(
            rc::gen::element(M_PI / 2, -M_PI / 2, 0.3, M_PI / 2 + 1e-7, -M_PI / 2 - 3e-8,
                             M_PI / 2 - 1e-5),
            rc::gen::map(rc::gen::inRange(-150, 150), [](int v) { return v / 100.0; }));
    }
    const int kind = *rc::gen::element(5, 2);
    const double pitch = *rc::gen::element(1.0, 0.5, 0.25);
    const double width =
        *rc::gen::oneOf(rc::gen::element(0.344, 1.0, 0.2),
                        rc::gen::map(rc::gen::inRange(10, 150), [](int v) { return v / 100.0; }));
    auto coordinate = [] {
        return *rc::gen::oneOf(
            rc::gen::element(0.0, -1e7, 1e7, 2e7),
            rc::gen::map(rc::gen::inRange(-10000000, 10000000), [](int v) { return v * 1.0; }));
    };
    const ZkGeVector3d at(coordinate(), coordinate(), coordinate());
    const double angle =
        *rc::gen::oneOf(rc::gen::element(0.0, 0.7, M_PI / 2, M_PI),
                        rc::gen::map(rc::gen::inRange(-314, 314), [](int v) { return v / 100.0; }));
    const ZkGeVector3d axis =
        *rc::gen::element(ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis,
                          ZkGeVector3d(1, 2, 3).normal(), ZkGeVector3d(-1, 1, 0).normal());
    const DrawnPattern canonical = patternAlong(points, ZkGeMatrix3d(), kind, pitch, width);
    const DrawnPattern placed = patternAlong(points, placedAt(at, angle, axis), kind, pitch, width);
    RC_ASSERT(placed.kinds == canonical.kinds);
    // A nearly flat loop's radius turns on the rounding of its points: only an arc that three
    // points on one line made would be wider by orders of magnitude.
    RC_ASSERT(placed.largestArc <= 10.0 * std::max(1.0, canonical.largestArc));
}

namespace {

// Every point a pattern of the kind draws along a straight path length long from the placed
// origin along the placed X (arcs by samples), carried back into the path's frame.
std::vector<ZkGePoint3d> drawnBack(const ZkGeMatrix3d& m, int kind, double length, double pitch,
                                   double width) {
    TestDrawing drawing;
    ZkDb3dPolyline path({m * ZkGePoint3d(0, 0, 0), m * ZkGePoint3d(length, 0, 0)});
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, drawing.get());
    tevbDrawFlexGraphics(&ctx, &path, m * ZkGeVector3d::kZAxis, &pitch, &width, kind, 0, 0, false,
                         0);
    const ZkGeMatrix3d back = m.inverse();
    std::vector<ZkGePoint3d> out;
    for (const ZkGiPrimitive& p : rec.primitives()) {
        const bool curved =
            p.kind == ZkGiPrimitiveKind::kCircularArc || p.kind == ZkGiPrimitiveKind::kCircle;
        for (const ZkGePoint3d& q : curved ? p.worldSamples(4) : p.worldPoints())
            out.push_back(back * q);
    }
    return out;
}

} // namespace

// The inset lines of a pattern whose half width ties half a step (a run 10 long at spacing 4 has
// two steps of 5, its width 5; one 3 long at spacing 2 one step of 3, its width 3) are drawn
// where the run at the origin draws them, wherever the run is placed: the measured length comes
// out a few units of the last place off the step it ties. The corrugated pattern (4) and the
// patterns without a width rule of their own (0, 6) alike.
TEST(FlexStations, AHalfWidthTyingHalfAStepDrawsTheSameWhereverTheRunIsPlaced) {
    struct Case {
        double length, pitch, width;
        ZkGeMatrix3d m;
    } cases[] = {
        {10, 4, 5, placedAt({300, 200, 10}, 0.7, ZkGeVector3d::kZAxis)},
        {10, 4, 5, placedAt({1e6, -7e5, 30}, 0.62, ZkGeVector3d(1, 2, 3).normal())},
        {3, 2, 3, ZkGeMatrix3d::translation(ZkGeVector3d(1e6, 1e6, 0))},
        {3, 2, 3, ZkGeMatrix3d::translation(ZkGeVector3d(1e7, -1e7, 0))},
        {3, 2, 3, placedAt({1e7, 1e7, 0}, 0.3, ZkGeVector3d::kZAxis)},
    };
    for (const int kind : {4, 0, 6}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " length " << c.length);
            const std::vector<ZkGePoint3d> canonical =
                drawnBack(ZkGeMatrix3d(), kind, c.length, c.pitch, c.width);
            ASSERT_FALSE(canonical.empty());
            const std::vector<ZkGePoint3d> placed =
                drawnBack(c.m, kind, c.length, c.pitch, c.width);
            ASSERT_EQ(placed.size(), canonical.size());
            size_t differ = 0;
            for (size_t i = 0; i < placed.size(); ++i)
                if (placed[i].distanceTo(canonical[i]) > 1e-6) ++differ;
            EXPECT_EQ(differ, 0u);
        }
    }
}

} // namespace geometry_flexstations_test
