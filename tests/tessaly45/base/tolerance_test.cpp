#include "tessaly45/base/tolerance.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include "support/rigidmotions.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <vector>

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

namespace base_tolerance_far_test {

namespace {
constexpr double kPi = 3.14159265358979323846;

// The distance from p to the line through a and b.
double offLine(const ZkGePoint3d& p, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    const ZkGeVector3d d = (b - a).normal();
    const ZkGeVector3d w = p - a;
    return (w - d * w.dotProduct(d)).length();
}

bool sameArc(const ZkGeCircArc3d& a, const ZkGeCircArc3d& b) {
    return a.center() == b.center() && a.radius() == b.radius() && a.startAng() == b.startAng() &&
           a.endAng() == b.endAng() && a.normal() == b.normal() && a.refVec() == b.refVec();
}
} // namespace

// A point on the chord (or on its line) of an arc in a tilted plane a million out, turning
// either way, is refused as it is at the origin, and the arc stays as it was: the chord's
// points, its ends carried there, lie on the chord's line only to within the rounding of their
// coordinates.
TEST(TevbCurveEndsFar, APointOnTheChordOfATiltedFarArcIsRefused) {
    const ZkGeMatrix3d placements[] = {
        ZkGeMatrix3d::translation(ZkGeVector3d(1e6 + 0.3, -1e6 + 0.7, 3)) *
            ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3).normal()),
        ZkGeMatrix3d::translation(ZkGeVector3d(-4e6, 2e6, 1e6)) *
            ZkGeMatrix3d::rotation(-2.2, ZkGeVector3d(0.3, -1, 0.2).normal()),
    };
    int refusedAtTheOrigin = 0;
    for (const ZkGeMatrix3d& m : placements) {
        for (double sense : {1.0, -1.0}) {
            for (double span : {0.5 * kPi, kPi, 1.5 * kPi}) {
                const ZkGeCircArc3d canonical({0, 0, 0}, {0, 0, sense}, {1, 0, 0}, 10.0, 0.0, span);
                const ZkGePoint3d s0 = canonical.startPoint(), e0 = canonical.endPoint();
                for (double t : {-1.0, -0.3, 0.25, 0.5, 0.8, 2.0}) {
                    SCOPED_TRACE(::testing::Message() << sense << " " << span << " " << t);
                    const ZkGePoint3d onChord = s0 + (e0 - s0) * t;
                    ZkGeCircArc3d atOrigin = canonical;
                    refusedAtTheOrigin +=
                        tevbSetArcMidPoint(&atOrigin, onChord) == Zkad::eNotApplicable;
                    ZkGeCircArc3d arc = canonical;
                    arc.transformBy(m);
                    const ZkGeCircArc3d before = arc;
                    ASSERT_LT(offLine(m * onChord, arc.startPoint(), arc.endPoint()), 1e-8);
                    EXPECT_EQ(tevbSetArcMidPoint(&arc, m * onChord), Zkad::eNotApplicable);
                    EXPECT_TRUE(sameArc(arc, before)) << "radius now " << arc.radius();
                }
            }
        }
    }
    // At the origin every one of them is refused.
    EXPECT_EQ(refusedAtTheOrigin, 2 * 2 * 3 * 6);
}

// An arc turning right, from a quarter turn to nearly closed, in a tilted plane a million out:
// its start moved to a carried point gives the arc moved at the origin, carried, to within the
// rounding of the given point (its kept end and the point inside it are taken in the arc's own
// frame).
TEST(TevbCurveEndsFar, AStartMovedOnATiltedFarArcGivesTheCarriedArc) {
    const ZkGeMatrix3d m = ZkGeMatrix3d::translation(ZkGeVector3d(1e6 + 0.3, -1e6 + 0.7, 3)) *
                           ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3).normal());
    for (double span : {0.5 * kPi, kPi, 1.5 * kPi, 5.73}) {
        for (double radius : {0.5, 1.0, 250.0}) {
            SCOPED_TRACE(::testing::Message() << span << " " << radius);
            ZkGeCircArc3d moved({0, 0, 0}, {0, 0, -1}, {1, 0, 0}, radius, 0.0, span);
            ZkGeCircArc3d carried = moved;
            carried.transformBy(m);
            const ZkGePoint3d newStart(1.1 * radius, -0.05 * radius, 0);
            ASSERT_EQ(tevbSetCurveStartPoint(&moved, newStart), Zkad::eOk);
            ASSERT_EQ(tevbSetCurveStartPoint(&carried, m * newStart), Zkad::eOk);
            // The moved arc at the origin is nearly the old one.
            ASSERT_NEAR(moved.endAng() - moved.startAng(), span, 0.5);
            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                const ZkGePoint3d here = carried.evalPoint(
                    carried.startAng() + f * (carried.endAng() - carried.startAng()));
                const ZkGePoint3d there =
                    m * moved.evalPoint(moved.startAng() + f * (moved.endAng() - moved.startAng()));
                EXPECT_LT(here.distanceTo(there), 1e-7) << f;
            }
        }
    }
}

// Any arc, turning either way, carried anywhere out to a million: a point on its chord is
// refused and leaves it as it was, and its start moved to a carried point gives the arc moved at
// the origin, carried.
RC_GTEST_PROP(TevbCurveEndsFar, AnArcCarriedAnywhereEditsAsAtTheOrigin, ()) {
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    const double sense = *rc::gen::elementOf(std::vector<double>{1.0, -1.0});
    const double radius = *roundOrBetween({1.0, 10.0, 250.0}, 0.5, 500.0);
    const double span = *roundOrBetween({0.5 * kPi, kPi, 1.5 * kPi}, 0.1, 1.9 * kPi);
    const double t = *roundOrBetween({0.5, 0.25, 2.0, -1.0}, -2.0, 3.0);
    RC_TAG(sense, radius, span, t);
    const ZkGeCircArc3d canonical({0, 0, 0}, {0, 0, sense}, {1, 0, 0}, radius, 0.0, span);
    ZkGeCircArc3d carried({0, 0, 0}, {0, 0, sense}, {1, 0, 0}, radius, 0.0, span);
    carried.transformBy(m);
    const ZkGeCircArc3d before = carried;

    // The chord's point, carried: on the chord of the carried arc within its coordinates'
    // rounding.
    const ZkGePoint3d s0 = canonical.startPoint(), e0 = canonical.endPoint();
    const ZkGePoint3d onChord = m * (s0 + (e0 - s0) * t);
    RC_ASSERT(offLine(onChord, carried.startPoint(), carried.endPoint()) < 1e-7);
    RC_ASSERT(tevbSetArcMidPoint(&carried, onChord) == Zkad::eNotApplicable);
    RC_ASSERT(sameArc(carried, before));

    // The start moved off the arc, outwards by a tenth of the radius.
    ZkGeCircArc3d moved = canonical;
    const ZkGePoint3d newStart(1.1 * radius, 0.05 * radius, 0);
    RC_ASSERT(tevbSetCurveStartPoint(&moved, newStart) == Zkad::eOk);
    RC_ASSERT(tevbSetCurveStartPoint(&carried, m * newStart) == Zkad::eOk);
    const double tol = 1e-7 + 1e-9 * radius;
    RC_ASSERT(carried.startPoint().distanceTo(m * moved.startPoint()) < tol);
    RC_ASSERT(carried.endPoint().distanceTo(m * moved.endPoint()) < tol);
    // The rebuild's circle passes through two points 1e-4 of a turn apart, taken in the arc's
    // own frame: its middle too is the middle moved at the origin, carried (to within the
    // rounding of the given point a million out, seen across the new arc, which may be nearly
    // closed and larger than the old one; the world frame's rounding strayed by up to 1e-4).
    RC_ASSERT(carried.evalPoint(0.5 * (carried.startAng() + carried.endAng()))
                  .distanceTo(m * moved.evalPoint(0.5 * (moved.startAng() + moved.endAng()))) <
              1e-5 + 1e-6 * moved.radius());
}

} // namespace base_tolerance_far_test
