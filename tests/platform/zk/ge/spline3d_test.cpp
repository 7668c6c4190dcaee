/*
 * Checks spline curves built from fit points, from control points with knots and optional weights,
 * and from polylines. Positions are compared with closed forms and derivatives with central
 * difference quotients, so evaluation and differentiation check each other. Other tests reverse,
 * copy and transform curves, and make sure that invalid control data give an empty curve instead
 * of a failure. Copies are taken before the original is reversed, which shows that the two do not
 * share their parameter direction.
 */
#include "zk/ge/spline3d.h"

#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ge_spline3d_test {

namespace {

// The chords measure 5, 5 and the square root of 21, so the fit points sit at parameters 0, 5, 10
// and about 14.583. The last point leaves the XY plane to bring z into play.
const std::vector<ZkGePoint3d> kFit = {{0, 0, 0}, {3, 4, 0}, {8, 4, 0}, {10, 0, 1}};

} // namespace

// The spline passes through every fit point at the summed chord lengths, keeps its fit data
// readable, and leaves each end along the given tangent.
TEST(ZkGeSpline, PassesThroughItsFitPointsAlongItsEndTangents) {
    // The tangents have lengths 2 and about 1.41, but the checks below normalise the derivatives,
    // so they test direction and not speed.
    const ZkGeNurbCurve3d nurbs(kFit, ZkGeVector3d(0, 2, 0), ZkGeVector3d(1, -1, 0));
    ASSERT_TRUE(nurbs.hasFitData());
    ASSERT_EQ(nurbs.numFitPoints(), 4);
    double t = 0.0;
    for (int k = 0; k < nurbs.numFitPoints(); ++k) {
        SCOPED_TRACE(k);
        ZkGePoint3d p;
        ASSERT_TRUE(nurbs.getFitPointAt(k, p));
        EXPECT_EQ(p, kFit[size_t(k)]);
        // Adds the chord before evaluating, so t is the parameter of point k; after the loop it is
        // the end of the interval, which later checks use.
        if (k > 0) t += kFit[size_t(k - 1)].distanceTo(kFit[size_t(k)]);
        EXPECT_NEAR(nurbs.evalPoint(t).distanceTo(p), 0.0, 1e-12);
    }
    ZkGePoint3d none;
    // Valid indices run from 0 to 3; one past the end is refused by the return value.
    EXPECT_FALSE(nurbs.getFitPointAt(4, none));
    EXPECT_NEAR(nurbs.interval().upperBound(), t, 1e-12);
    EXPECT_NEAR((nurbs.firstDeriv(0.0).normal() - ZkGeVector3d(0, 1, 0)).length(), 0.0, 1e-12);
    EXPECT_NEAR((nurbs.firstDeriv(t).normal() - ZkGeVector3d(1, -1, 0).normal()).length(), 0.0,
                1e-12);
    // The second derivative is that of the piece: a difference quotient of the first agrees.
    const double h = 1e-6, at = 2.0;
    // Both samples lie well inside the first span, 0 to 5, so the quotient does not reach across a
    // fit point.
    const ZkGeVector3d numeric = (nurbs.firstDeriv(at + h) - nurbs.firstDeriv(at - h)) / (2 * h);
    EXPECT_NEAR((nurbs.secondDeriv(at) - numeric).length(), 0.0, 1e-5);
}

TEST(ZkGeSpline, ReversesTransformsAndCopiesAsItsKind) {
    ZkGeCubicSplineCurve3d spline(kFit);
    EXPECT_TRUE(spline.isKindOf(ZkGe::kSplineEnt3d));
    EXPECT_FALSE(spline.isKindOf(ZkGe::kNurbCurve3d));
    // Taken before reverseParam(), so the copy must still start at the first fit point when it is
    // moved below.
    std::unique_ptr<ZkGeCurve3d> copy = spline.copy();
    EXPECT_EQ(copy->type(), ZkGe::kCubicSplineCurve3d);
    const double end = spline.interval().upperBound();
    const ZkGePoint3d mid = spline.evalPoint(0.3 * end);
    spline.reverseParam();
    EXPECT_NEAR(spline.evalPoint(0.0).distanceTo(kFit.back()), 0.0, 1e-12);
    // Reversal sends parameter t to end - t because the interval starts at 0, so the point from
    // 0.3 is found at 0.7.
    EXPECT_NEAR(spline.evalPoint(0.7 * end).distanceTo(mid), 0.0, 1e-9);
    ZkGeMatrix3d move;
    move.setToTranslation(ZkGeVector3d(1, 2, 3));
    copy->transformBy(move);
    EXPECT_NEAR(copy->evalPoint(0.0).distanceTo(ZkGePoint3d(1, 2, 3)), 0.0, 1e-12);
    // Fewer than two fit points make no curve.
    const ZkGeCubicSplineCurve3d lone({ZkGePoint3d(5, 5, 5)});
    // With a single fit point the interval shrinks to nothing, and evaluating outside it still
    // returns that point.
    EXPECT_EQ(lone.interval().upperBound(), 0.0);
    EXPECT_EQ(lone.evalPoint(3.0), ZkGePoint3d(5, 5, 5));
}

namespace {

// A quarter of the unit circle about the origin in the XY plane, as a rational quadratic.
ZkGeNurbCurve3d quarterCircle() {
    // The middle weight is the cosine of half the arc's angle, 45 degrees. With it the point at t
    // = 0.5 is (0.7071, 0.7071), on the circle; with weight 1 it would be (0.75, 0.75), outside.
    const double w = std::sqrt(0.5);
    return ZkGeNurbCurve3d(2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 0, 1, 1, 1}, {1, w, 1});
}

} // namespace

// Control points: a cubic Bezier evaluates as its Bernstein form, a rational quadratic lies on
// its circle, and the derivatives agree with difference quotients.
TEST(ZkGeSpline, ControlPointCurvesEvaluateByTheirClosedForms) {
    const std::vector<ZkGePoint3d> p = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. Repeating each end knot four times
    // makes the curve start and end on its outer control points.
    const ZkGeNurbCurve3d bezier(3, p, {0, 0, 0, 0, 2, 2, 2, 2});
    ASSERT_EQ(bezier.numControlPoints(), 4);
    EXPECT_FALSE(bezier.hasFitData());
    EXPECT_EQ(bezier.interval().upperBound(), 2.0);
    // Parameter 1 is the middle of the knot range 0 to 2, where the Bernstein weights are 1/8,
    // 3/8, 3/8 and 1/8; the point is (2, 1.5, 0.375).
    const ZkGePoint3d half = ZkGePoint3d::kOrigin + (p[0].asVector() + p[1].asVector() * 3 +
                                                     p[2].asVector() * 3 + p[3].asVector()) / 8;
    EXPECT_NEAR(bezier.evalPoint(1.0).distanceTo(half), 0.0, 1e-12);
    EXPECT_NEAR(bezier.evalPoint(2.0).distanceTo(p[3]), 0.0, 1e-12);
    // d/dt at the start: 3 (P1 - P0) over the knot span of 2.
    EXPECT_NEAR((bezier.firstDeriv(0.0) - (p[1] - p[0]) * 1.5).length(), 0.0, 1e-12);

    const ZkGeNurbCurve3d arc = quarterCircle();
    const double h = 1e-6;
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(arc.evalPoint(t).distanceTo(ZkGePoint3d::kOrigin), 1.0, 1e-12);
        // Keeps a - h and a + h inside the interval 0 to 1; t = 0 is moved to 1e-6 and t = 1 to
        // 0.999999. The circle check above still uses the exact ends.
        const double a = std::min(std::max(t, h), 1.0 - h);
        const ZkGeVector3d d1 = (arc.evalPoint(a + h) - arc.evalPoint(a - h)) / (2 * h);
        EXPECT_NEAR((arc.firstDeriv(a) - d1).length(), 0.0, 1e-6);
        // Differences the first derivative, which was just checked, because a second difference of
        // points would divide rounding by h squared and exceed the tolerance.
        const ZkGeVector3d d2 = (arc.firstDeriv(a + h) - arc.firstDeriv(a - h)) / (2 * h);
        EXPECT_NEAR((arc.secondDeriv(a) - d2).length(), 0.0, 1e-5);
    }
    EXPECT_NEAR(arc.evalPoint(1.0).distanceTo(ZkGePoint3d(0, 1, 0)), 0.0, 1e-12);
    // A degree-1 curve has no second derivative.
    const ZkGeNurbCurve3d line(1, {{0, 0, 0}, {4, 0, 0}}, {0, 0, 4, 4});
    EXPECT_EQ(line.secondDeriv(1.0), ZkGeVector3d());
    // The knots run from 0 to 4 over a length of 4, so parameter 1 is one unit along.
    EXPECT_NEAR(line.evalPoint(1.0).distanceTo(ZkGePoint3d(1, 0, 0)), 0.0, 1e-12);
}

TEST(ZkGeSpline, ControlPointCurvesReverseAndTransform) {
    ZkGeNurbCurve3d arc = quarterCircle();
    const ZkGePoint3d at = arc.evalPoint(0.3);
    std::unique_ptr<ZkGeCurve3d> copy = arc.copy();
    arc.reverseParam();
    EXPECT_NEAR(arc.evalPoint(0.7).distanceTo(at), 0.0, 1e-12);
    EXPECT_NEAR(arc.evalPoint(0.0).distanceTo(ZkGePoint3d(0, 1, 0)), 0.0, 1e-12);
    ZkGeMatrix3d move;
    move.setToTranslation(ZkGeVector3d(0, 0, 5));
    copy->transformBy(move);
    EXPECT_NEAR(copy->evalPoint(0.3).distanceTo(at + ZkGeVector3d(0, 0, 5)), 0.0, 1e-12);
    // The arc and its control points have the same extents, 0 to 1 in x and y, so the expected box
    // is exact whichever of them it is computed from.
    const ZkGeBoundBlock3d box = copy->orthoBoundBlock();
    EXPECT_EQ(box.getMinPoint(), ZkGePoint3d(0, 0, 5));
    EXPECT_EQ(box.getMaxPoint(), ZkGePoint3d(1, 1, 5));
}

// Data that break a rule make no curve.
TEST(ZkGeSpline, ControlDataThatBreakARuleMakeNoCurve) {
    const std::vector<ZkGePoint3d> two = {{0, 0, 0}, {1, 0, 0}};
    struct Case {
        const char* what;
        int degree;
        std::vector<ZkGePoint3d> points;
        std::vector<double> knots;
        std::vector<double> weights;
    };
    // Valid data have points + degree + 1 knots, and the curve runs from knots[degree] to
    // knots[number of points]. In the empty interval case these are knots[1] and knots[2], both 1.
    // An empty weight list is allowed and means no weights.
    const Case cases[] = {
        {"degree 0", 0, two, {0, 0, 1}, {}},
        {"degree past the bound", 26, two, {0, 0, 1, 1}, {}},
        {"too few control points", 2, two, {0, 0, 0, 1, 1}, {}},
        {"a knot short", 1, two, {0, 0, 1}, {}},
        {"decreasing knots", 1, two, {0, 1, 0, 1}, {}},
        {"an empty interval", 1, two, {0, 1, 1, 2}, {}},
        {"a weight of 0", 1, two, {0, 0, 1, 1}, {1, 0}},
        {"a weight short", 1, two, {0, 0, 1, 1}, {1}},
        {"a knot not a number", 1, two, {0, 0, NAN, 1}, {}},
        {"an infinite point", 1, {{0, 0, 0}, {HUGE_VAL, 0, 0}}, {0, 0, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ZkGeNurbCurve3d::isValidNurbsData(c.degree, c.points, c.knots, c.weights));
        // The constructor accepts bad data without throwing and leaves an empty curve: no control
        // points, an interval of zero length and the origin as its value. Callers detect it by the
        // count or by isValidNurbsData().
        const ZkGeNurbCurve3d curve(c.degree, c.points, c.knots, c.weights);
        EXPECT_EQ(curve.numControlPoints(), 0);
        EXPECT_EQ(curve.interval().upperBound(), curve.interval().lowerBound());
        EXPECT_EQ(curve.evalPoint(0.5), ZkGePoint3d::kOrigin);
    }
    // The same two points with proper knots pass, so the rejections above are not caused by the
    // points.
    EXPECT_TRUE(ZkGeNurbCurve3d::isValidNurbsData(1, two, {0, 0, 1, 1}, {}));
}

TEST(ZkGeSpline, APolylineRunsStraightThroughItsPoints) {
    const std::unique_ptr<ZkGeNurbCurve3d> poly =
        ZkGeNurbCurve3d::polyline({{0, 0, 0}, {2, 0, 0}, {2, 4, 0}});
    // Each segment takes one unit of parameter whatever its length, unlike the fit spline with its
    // chord lengths. So 1.5 is halfway along the second segment, at (2, 2, 0), and the length is 2
    // + 4 = 6.
    EXPECT_EQ(poly->interval().upperBound(), 2.0);
    EXPECT_NEAR(poly->evalPoint(1.0).distanceTo(ZkGePoint3d(2, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(poly->evalPoint(1.5).distanceTo(ZkGePoint3d(2, 2, 0)), 0.0, 1e-12);
    EXPECT_NEAR(poly->length(0.0, 2.0), 6.0, 1e-5);
    // One point makes no segment, so the result is a curve object without control points, not a
    // null pointer.
    EXPECT_EQ(ZkGeNurbCurve3d::polyline({{1, 1, 1}})->numControlPoints(), 0);
}

} // namespace ge_spline3d_test
