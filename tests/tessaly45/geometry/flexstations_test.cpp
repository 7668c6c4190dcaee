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

} // namespace geometry_flexstations_test
