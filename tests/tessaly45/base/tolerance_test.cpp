#include "tessaly45/base/tolerance.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace base_tolerance_test {

namespace {
constexpr double kPi = 3.14159265358979323846;
const ZkGeTol kLoose(1e-9, 1e-9);
} // namespace

TEST(TevbTolerance, ScalarCompareIncludesTheTolerance) {
    struct Case {
        double a, b, tol;
        bool want;
    } cases[] = {
        {0.0, 1e-8, 1e-8, true}, {0.0, 1.1e-8, 1e-8, false}, {-5.0, -5.0, 0.0, true},
        {1e-8, 0.0, 1e-8, true}, {3.0, 2.0, 1.0, true},      {3.0, 2.0, 0.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tevbToleranceEqual(c.a, c.b, c.tol), c.want) << c.a << " " << c.b;
}

TEST(TevbTolerance, CloserThanIsStrict) {
    struct Case {
        ZkGePoint3d p, q;
        double r;
        bool want;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, 0.0, false},   {{1, 2, 3}, {1, 2, 3}, 1e-12, true},
        {{0, 0, 0}, {3, 4, 0}, 5.0, false}, // exactly r away
        {{0, 0, 0}, {3, 4, 0}, 5.0001, true}, {{0, 0, 0}, {0, 0, 2}, 1.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tevbIsCloserThan(c.p, c.q, c.r), c.want) << c.r;
}

TEST(TevbCurveEnds, LineSegmentsMoveAnEndUnlessItWouldMeetTheOther) {
    ZkGeLineSeg3d seg({0, 0, 0}, {10, 0, 0});
    EXPECT_EQ(tevbSetCurveStartPoint(&seg, {10, 0, 0}), Zkad::eNotApplicable);
    EXPECT_EQ(tevbSetCurveEndPoint(&seg, {0, 0, 0}), Zkad::eNotApplicable);
    EXPECT_EQ(seg.startPoint(), ZkGePoint3d(0, 0, 0));
    EXPECT_EQ(seg.endPoint(), ZkGePoint3d(10, 0, 0));
    ASSERT_EQ(tevbSetCurveStartPoint(&seg, {-1, 2, 0}), Zkad::eOk);
    EXPECT_EQ(seg.startPoint(), ZkGePoint3d(-1, 2, 0));
    EXPECT_TRUE(seg.endPoint().isEqualTo({10, 0, 0}));
    ASSERT_EQ(tevbSetCurveEndPoint(&seg, {5, 5, 5}), Zkad::eOk);
    EXPECT_TRUE(seg.startPoint().isEqualTo({-1, 2, 0}));
    EXPECT_TRUE(seg.endPoint().isEqualTo({5, 5, 5}));
}

TEST(TevbCurveEnds, OnlyLineSegmentsAndCircularArcsAreEdited) {
    ZkGeLine3d line(ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(tevbSetCurveStartPoint(nullptr, {1, 1, 1}), Zkad::eNotApplicable);
    EXPECT_EQ(tevbSetCurveStartPoint(&line, {1, 1, 1}), Zkad::eNotApplicable);
    EXPECT_EQ(tevbSetCurveEndPoint(&line, {1, 1, 1}), Zkad::eNotApplicable);
    ZkGeLineSeg3d seg;
    EXPECT_EQ(tevbSetArcMidPoint(&seg, {1, 1, 1}), Zkad::eNotApplicable);
    EXPECT_EQ(tevbSetArcMidPoint(nullptr, {1, 1, 1}), Zkad::eNotApplicable);
}

TEST(TevbCurveEnds, ArcsKeepTheOtherEndAndItsDirection) {
    // A quarter circle of radius 10 from (10, 0) to (0, 10).
    ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10.0, 0.0, 0.5 * kPi);
    ZkGeVector3d endTangent = arc.firstDeriv(0.5 * kPi).normal();
    ASSERT_EQ(tevbSetCurveStartPoint(&arc, {12, 0, 0}), Zkad::eOk);
    EXPECT_TRUE(arc.startPoint().isEqualTo({12, 0, 0}, kLoose));
    EXPECT_TRUE(arc.endPoint().isEqualTo({0, 10, 0}, kLoose));
    ZkGeVector3d tangentNow = arc.firstDeriv(arc.endAng()).normal();
    EXPECT_LT(tangentNow.angleTo(endTangent), 1e-3);

    ZkGeCircArc3d other({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10.0, 0.0, 0.5 * kPi);
    ZkGeVector3d startTangent = other.firstDeriv(0.0).normal();
    ASSERT_EQ(tevbSetCurveEndPoint(&other, {-1, 11, 0}), Zkad::eOk);
    EXPECT_TRUE(other.startPoint().isEqualTo({10, 0, 0}, kLoose));
    EXPECT_TRUE(other.endPoint().isEqualTo({-1, 11, 0}, kLoose));
    EXPECT_LT(other.firstDeriv(other.startAng()).normal().angleTo(startTangent), 1e-3);
}

TEST(TevbCurveEnds, ArcRefusalsLeaveTheArcAsItWas) {
    struct Case {
        const char* name;
        double span;
        ZkGePoint3d point;
        bool start;
    } cases[] = {
        {"start onto the end", 0.5 * kPi, {0, 10, 0}, true},
        {"end onto the start", 0.5 * kPi, {10, 0, 0}, false},
        {"span below the kept step, start", 0.00005, {11, 0, 0}, true},
        {"span below the kept step, end", 0.00005, {11, 0, 0}, false},
    };
    for (const Case& c : cases) {
        ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10.0, 0.0, c.span);
        ZkGeCircArc3d before = arc;
        Zkad::ErrorStatus es =
            c.start ? tevbSetCurveStartPoint(&arc, c.point) : tevbSetCurveEndPoint(&arc, c.point);
        EXPECT_EQ(es, Zkad::eNotApplicable) << c.name;
        EXPECT_EQ(arc.center(), before.center()) << c.name;
        EXPECT_EQ(arc.startAng(), before.startAng()) << c.name;
        EXPECT_EQ(arc.endAng(), before.endAng()) << c.name;
        EXPECT_EQ(arc.radius(), before.radius()) << c.name;
    }
    // A start on the line through the kept point and the end: no arc passes through the three.
    ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10.0, 0.0, 0.5 * kPi);
    ZkGePoint3d kept = arc.evalPoint(0.5 * kPi - 0.0001), end = arc.endPoint();
    EXPECT_EQ(tevbSetCurveStartPoint(&arc, end + (kept - end) * 1000.0), Zkad::eNotApplicable);
    EXPECT_EQ(arc.radius(), 10.0);
    EXPECT_EQ(arc.endAng(), 0.5 * kPi);
}

TEST(TevbCurveEnds, TheMiddleOfAnArcGoesThroughTheGivenPoint) {
    // A half circle from (10, 0) to (-10, 0) through (0, 10).
    ZkGeCircArc3d half({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10.0, 0.0, kPi);
    EXPECT_EQ(tevbSetArcMidPoint(&half, {3, 0, 0}), Zkad::eNotApplicable);  // on the chord
    EXPECT_EQ(tevbSetArcMidPoint(&half, {30, 0, 0}), Zkad::eNotApplicable); // on its line
    EXPECT_EQ(half.radius(), 10.0);
    ASSERT_EQ(tevbSetArcMidPoint(&half, {0, 5, 0}), Zkad::eOk);
    EXPECT_TRUE(half.startPoint().isEqualTo({10, 0, 0}, kLoose));
    EXPECT_TRUE(half.endPoint().isEqualTo({-10, 0, 0}, kLoose));
    EXPECT_TRUE(half.isOn({0, 5, 0}, kLoose));

    ZkGeCircArc3d full({0, 0, 0}, {0, 0, 1}, 10.0);
    EXPECT_EQ(tevbSetArcMidPoint(&full, {0, 5, 0}), Zkad::eNotApplicable);
}

} // namespace base_tolerance_test
