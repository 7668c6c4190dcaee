/*
 * Checks lines, arcs and ellipses in 2d and 3d against points, lengths and boxes that can be
 * worked out by hand. Many tests run a table of cases through one loop, with a trace naming the
 * case that failed. Curves are mostly judged by their points rather than by their stored axes,
 * since one arc can be described in several ways. Refused operations are checked too, including
 * what they leave in the curve or in the output.
 */
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/elliparc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ge_curve_test {

namespace {

const double kPi = 3.141592653589793;
// For computed values. It is no tighter than the default tolerance, under which a point 1e-9 off a
// segment already counts as not on it.
const ZkGeTol kTight(1e-9, 1e-9);

// Compares coordinate by coordinate, so a failure shows which one is off. The reported line lies
// in this helper; the caller's SCOPED_TRACE tells the case.
void expectPoint(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectPoint(const ZkGePoint2d& a, const ZkGePoint2d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// Central differences of the curve's points, to check the analytic derivatives against.
void expectDerivativesMatchDifferences(const ZkGeCurve3d& curve, double t) {
    // The step is a compromise: a larger one adds truncation error, and a smaller one loses
    // digits, above all in the second difference, which is divided by h * h. That is why the
    // second derivative gets the wider tolerance of 1e-4.
    const double h = 1e-4;
    std::vector<ZkGeVector3d> d;
    curve.evalPoint(t, 2, d);
    // d holds the derivatives alone, the first at index 0 and the second at index 1. The assertion
    // leaves just this helper when it fails, and keeps the indexing below within range.
    ASSERT_EQ(d.size(), 2u);
    ZkGePoint3d before = curve.evalPoint(t - h), at = curve.evalPoint(t),
                after = curve.evalPoint(t + h);
    ZkGeVector3d first = (after - before) / (2 * h);
    // Written as a difference of two vectors, because points are subtracted from each other but
    // not added.
    ZkGeVector3d second = ((after - at) - (at - before)) / (h * h);
    EXPECT_TRUE(d[0].isEqualTo(first, ZkGeTol(1e-6, 1e-6)));
    EXPECT_TRUE(d[1].isEqualTo(second, ZkGeTol(1e-4, 1e-4)));
}

} // namespace

TEST(GeCurveKinds, TheModulesTestedNumbersAreFixed) {
    // The plain numbers are deliberate: compared with the enumerators, a renumbering of the
    // enumeration would go unnoticed.
    EXPECT_EQ(ZkGeLineSeg3d().type(), 23);
    EXPECT_EQ(ZkGeCircArc3d().type(), 11);
    EXPECT_TRUE(ZkGeLineSeg3d().isKindOf(ZkGe::kLinearEnt3d));
    EXPECT_TRUE(ZkGeLineSeg3d().isKindOf(ZkGe::kCurve3d));
    // A segment is a linear entity and a curve, but not a kind of the infinite line, and a
    // circular arc is not a kind of elliptical arc. Code that tests kinds must ask for each of
    // these siblings.
    EXPECT_FALSE(ZkGeLineSeg3d().isKindOf(ZkGe::kLine3d));
    EXPECT_FALSE(ZkGeCircArc3d().isKindOf(ZkGe::kEllipArc3d));
    EXPECT_TRUE(ZkGeCircArc2d().isKindOf(ZkGe::kCurve2d));
    // The copy is held through the base class, so its type shows that the whole arc was copied.
    std::unique_ptr<ZkGeCurve3d> copy = ZkGeCircArc3d({1, 2, 3}, {0, 0, 1}, 4).copy();
    EXPECT_EQ(copy->type(), ZkGe::kCircArc3d);
}

TEST(GeLineSeg3d, ClosestPointIsAnEndBeyondTheEndsAndTheFootInside) {
    ZkGeLineSeg3d seg({0, 0, 0}, {10, 0, 0});
    struct Case {
        const char* what;
        ZkGePoint3d query;
        ZkGePoint3d closest;
        double param;
    };
    // The parameter runs from 0 at the start to 1 at the end, so x = 4 on a length of 10 gives
    // 0.4. The feet of the first two queries would lie at -0.3 and 1.2 and are held to 0 and 1.
    const Case cases[] = {
        {"before the start", {-3, 4, 0}, {0, 0, 0}, 0.0},
        {"after the end", {12, -1, 5}, {10, 0, 0}, 1.0},
        {"interior", {4, 3, -2}, {4, 0, 0}, 0.4},
        {"on the start", {0, 0, 0}, {0, 0, 0}, 0.0},
        {"abreast of the end", {10, 7, 0}, {10, 0, 0}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(seg.closestPointTo(c.query), c.closest);
        EXPECT_DOUBLE_EQ(seg.paramOf(c.query), c.param);
    }
    EXPECT_TRUE(seg.isOn({10, 0, 0}));
    // Being on the segment is a matter of distance to it, so points just past the end or just
    // beside the middle both fail.
    EXPECT_FALSE(seg.isOn({10.001, 0, 0}));
    EXPECT_FALSE(seg.isOn({5, 1e-9, 0}));
    // The infinite line is not limited by the ends.
    ZkGeLine3d line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    EXPECT_EQ(line.closestPointTo({12, -1, 5}), ZkGePoint3d(12, 0, 0));
}

TEST(GeLineSeg3d, LengthParamAtLengthAndReverse) {
    // The direction is (3, 4, 0), so the length is 5. Parameters scale with it: from 0.2 to 0.6 is
    // 0.4 * 5 = 2, and a length of 2.5 is half the range.
    ZkGeLineSeg3d seg({1, 1, 1}, {4, 5, 1});
    EXPECT_DOUBLE_EQ(seg.length(), 5.0);
    EXPECT_DOUBLE_EQ(seg.length(0.2, 0.6), 2.0);
    EXPECT_DOUBLE_EQ(seg.paramAtLength(0.0, 2.5), 0.5);
    // The false asks for the way back: from 1.0, a length of 2.5 leads down to 0.5.
    EXPECT_DOUBLE_EQ(seg.paramAtLength(1.0, 2.5, false), 0.5);
    seg.reverseParam();
    EXPECT_EQ(seg.startPoint(), ZkGePoint3d(4, 5, 1));
    EXPECT_EQ(seg.endPoint(), ZkGePoint3d(1, 1, 1));
    // The segment now runs from the larger coordinates to the smaller ones, so the box has to sort
    // them and cannot take start and end as its corners.
    ZkGeBoundBlock3d box = seg.orthoBoundBlock();
    EXPECT_EQ(box.getMinPoint(), ZkGePoint3d(1, 1, 1));
    EXPECT_EQ(box.getMaxPoint(), ZkGePoint3d(4, 5, 1));
}

TEST(GeCurve3d, SamplePointsCoverTheIntervalWithBothEnds) {
    ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.0, kPi);
    struct Case {
        int asked;
        size_t got;
    };
    // Both ends belong to the result, so any request below two is raised to two.
    const Case cases[] = {{-1, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        std::vector<ZkGePoint3d> points;
        std::vector<double> params;
        arc.getSamplePoints(c.asked, points, params);
        ASSERT_EQ(points.size(), c.got);
        // The end parameters are compared exactly: the last one has to be the bound itself, not a
        // sum of steps that comes close to it.
        EXPECT_EQ(params.front(), 0.0);
        EXPECT_EQ(params.back(), kPi);
        expectPoint(points.front(), arc.startPoint());
        expectPoint(points.back(), arc.endPoint());
    }
    std::vector<ZkGePoint3d> points;
    arc.getSamplePoints(3, points);
    // Three samples over the half circle lie at 0, pi / 2 and pi, which puts the middle one at the
    // top.
    expectPoint(points[1], {0, 2, 0});
    ZkGeLine3d line;
    // An unbounded line has no interval to divide. The list still holds the three points of the
    // arc, so this also shows that it is emptied.
    line.getSamplePoints(5, points);
    EXPECT_TRUE(points.empty());
}

TEST(GeCircArc3d, ThreePointArcRunsFromTheFirstThroughTheSecondToTheThird) {
    struct Case {
        const char* what;
        ZkGePoint3d p1, p2, p3;
        ZkGePoint3d center;
        double radius;
        ZkGeVector3d normal;
        double sweep;
    };
    // The normal is the side from which the arc runs counter-clockwise, so the sweep is positive
    // in each case. Going through (0, -1, 0) instead of (0, 1, 0) turns the normal to -Z and
    // leaves the sweep at pi. In the three-quarter case the points lie at 0, 90 and 270 degrees
    // about (1, 1, 5).
    const Case cases[] = {
        {"counter-clockwise half", {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, 1, {0, 0, 1}, kPi},
        {"clockwise half", {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 0}, 1, {0, 0, -1}, kPi},
        {"three quarters", {2, 1, 5}, {1, 2, 5}, {1, 0, 5}, {1, 1, 5}, 1, {0, 0, 1}, 1.5 * kPi},
        {"vertical plane", {0, 0, 3}, {3, 0, 0}, {0, 0, -3}, {0, 0, 0}, 3, {0, 1, 0}, kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGeCircArc3d arc;
        // Preset to a failure, so a set() that forgot to report success would be caught.
        ZkGe::ErrorCondition error = ZkGe::kDegenerateGeometry;
        arc.set(c.p1, c.p2, c.p3, error);
        ASSERT_EQ(error, ZkGe::kOk);
        expectPoint(arc.center(), c.center);
        EXPECT_NEAR(arc.radius(), c.radius, 1e-12);
        EXPECT_TRUE(arc.normal().isEqualTo(c.normal, kTight));
        EXPECT_NEAR(arc.endAng() - arc.startAng(), c.sweep, 1e-12);
        expectPoint(arc.startPoint(), c.p1);
        expectPoint(arc.endPoint(), c.p3);
        double t;
        // The ends alone would also fit the other part of the circle; the middle point strictly
        // between the end parameters shows that the right part was taken.
        EXPECT_TRUE(arc.isOn(c.p2, t, kTight));
        EXPECT_GT(t, arc.startAng());
        EXPECT_LT(t, arc.endAng());
    }
}

TEST(GeCircArc3d, ThreePointArcRefusesCoincidentAndCollinearPointsAndStaysUnchanged) {
    struct Case {
        const char* what;
        ZkGePoint3d p1, p2, p3;
        ZkGe::ErrorCondition error;
    };
    // Coincident points are collinear as well, so coincidence has to be tested first for the two
    // errors to stay distinct. The offsets of 5e-11 are not zero but fall within the default
    // tolerance.
    const Case cases[] = {
        {"first two coincide", {1, 1, 0}, {1, 1, 0}, {3, 0, 0}, ZkGe::kDegenerateGeometry},
        {"ends coincide", {1, 1, 0}, {2, 0, 0}, {1, 1, 0}, ZkGe::kDegenerateGeometry},
        {"within the point tolerance",
         {0, 0, 0},
         {1, 0, 0},
         {1, 5e-11, 0},
         ZkGe::kDegenerateGeometry},
        {"middle on the chord", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, ZkGe::kCollinearGeometry},
        {"middle beyond the chord", {0, 0, 0}, {3, 0, 0}, {2, 0, 0}, ZkGe::kCollinearGeometry},
        {"middle off the chord by less than tol",
         {0, 0, 0},
         {1, 5e-11, 0},
         {2, 0, 0},
         ZkGe::kCollinearGeometry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // None of these values could come from the case's points, and they are compared exactly
        // below, so a partly stored result would show.
        ZkGeCircArc3d arc({5, 5, 5}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.5, 1.5);
        ZkGe::ErrorCondition error = ZkGe::kOk;
        arc.set(c.p1, c.p2, c.p3, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(arc.center(), ZkGePoint3d(5, 5, 5));
        EXPECT_EQ(arc.radius(), 2.0);
        EXPECT_EQ(arc.startAng(), 0.5);
        EXPECT_EQ(arc.endAng(), 1.5);
    }
}

TEST(GeCircArc3d, ReversedArcHasTheSamePointsRunTheOtherWay) {
    // The start at 30 degrees and the end at 180 are not symmetric about the reference direction,
    // so a reversal that merely swapped the angles would be noticed.
    ZkGeCircArc3d arc({1, 2, 0}, {0, 0, 1}, {1, 0, 0}, 2.0, kPi / 6, kPi);
    ZkGeCircArc3d reversed = arc;
    reversed.reverseParam();
    EXPECT_TRUE(reversed.normal().isEqualTo({0, 0, -1}));
    expectPoint(reversed.startPoint(), arc.endPoint());
    expectPoint(reversed.endPoint(), arc.startPoint());
    EXPECT_NEAR(reversed.length(), arc.length(), 1e-12);
    // Reversal turns the normal over and measures the angles the other way, which could make them
    // negative. The start is brought back into the range from 0 up to, but not including, 2 * pi.
    EXPECT_GE(reversed.startAng(), 0.0);
    EXPECT_LT(reversed.startAng(), 2 * kPi);
    // Reversing twice gives the arc back.
    ZkGeCircArc3d twice = reversed;
    twice.reverseParam();
    EXPECT_TRUE(twice.normal().isEqualTo(arc.normal()));
    EXPECT_NEAR(twice.startAng(), arc.startAng(), 1e-12);
    EXPECT_NEAR(twice.endAng(), arc.endAng(), 1e-12);
}

TEST(GeCircArc3d, ParamOfAndLengthAtParamOnForwardReversedAndClockwiseArcs) {
    // One geometric arc, a quarter circle of radius 2 from (2, 0) to (0, 2), seen three ways.
    ZkGeCircArc3d forward({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.0, kPi / 2);
    ZkGeCircArc3d reversed = forward;
    reversed.reverseParam();
    // With the normal at -Z and the reference at +Y, growing angles lead from (0, 2) towards (2,
    // 0). The points and direction are those of the reversed arc, reached through the constructor.
    ZkGeCircArc3d clockwise({0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 2.0, 0.0, kPi / 2);
    struct Case {
        const char* what;
        const ZkGeCircArc3d* arc;
        ZkGePoint3d start;
    };
    const Case cases[] = {
        {"forward", &forward, {2, 0, 0}},
        {"reversed", &reversed, {0, 2, 0}},
        {"clockwise", &clockwise, {0, 2, 0}},
    };
    // The point (r, r) is at distance 2 from the centre and at 45 degrees, which makes it the
    // middle of the quarter circle in all three descriptions.
    const double r = std::sqrt(2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkGeCircArc3d& arc = *c.arc;
        expectPoint(arc.startPoint(), c.start);
        // A point a sixth of a turn from the start along the arc.
        ZkGePoint3d sixth = arc.evalPoint(arc.startAng() + kPi / 6);
        double t = arc.paramOf(sixth);
        // Length is radius times angle, here 2 * pi / 6 or about 1.047, and paramAtLength has to
        // lead back to the same parameter.
        EXPECT_NEAR(arc.length(arc.startAng(), t), 2.0 * kPi / 6, 1e-12);
        EXPECT_NEAR(arc.paramAtLength(arc.startAng(), 2.0 * kPi / 6), t, 1e-12);
        // The middle of the arc lies half its length from either end.
        double mid = arc.paramOf({r, r, 0});
        EXPECT_NEAR(arc.length(arc.startAng(), mid), kPi / 2, 1e-12);
        EXPECT_NEAR(arc.length(mid, arc.endAng()), kPi / 2, 1e-12);
        // A point off the arc, nearer its start, is closest to the start.
        expectPoint(arc.closestPointTo(c.start + (c.start - ZkGePoint3d(r, r, 0))), c.start);
        // A point lifted off the plane projects into it.
        EXPECT_NEAR(arc.paramOf({r, r, 9}), mid, 1e-12);
        // paramOf answers for the projected point, so a parameter inside the range does not mean
        // that the point is on the arc; isOn also looks at the distance.
        EXPECT_FALSE(arc.isOn({r, r, 9}));
        EXPECT_TRUE(arc.isOn({r, r, 0}));
        // The opposite side of the circle is not on the arc.
        EXPECT_FALSE(arc.isOn({-r, -r, 0}));
    }
}

TEST(GeCircArc3d, ArcWithAnEndPastAFullTurnWrapsItsParameters) {
    // From 300 degrees to 420 degrees: crosses the reference direction.
    ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 5 * kPi / 3, 7 * kPi / 3);
    // The plain angle of this point is 0, which lies outside the range from 5 * pi / 3 to 7 * pi /
    // 3. A full turn is added, giving 2 * pi, which is pi / 3 past the start.
    double t = arc.paramOf({1, 0, 0});
    EXPECT_NEAR(t, 2 * kPi, 1e-12);
    EXPECT_NEAR(arc.length(arc.startAng(), t), kPi / 3, 1e-12);
    // An end below the start means the arc goes round through zero.
    ZkGeCircArc3d wrapped({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, kPi / 2, 0.0);
    // The end 0 lies below the start pi / 2, so it counts as 2 * pi and the sweep becomes 1.5 * pi
    // instead of a negative angle.
    EXPECT_NEAR(wrapped.endAng() - wrapped.startAng(), 1.5 * kPi, 1e-12);
}

TEST(GeCircArc3d, DerivativesMatchTheCurve) {
    ZkGeCircArc3d arc({1, 2, 3}, {1, 1, 1}, {1, -1, 0}, 2.5, 0.2, 2.0);
    // These parameters stay at least 0.1 inside the arc's ends, far more than the difference step,
    // so the neighbouring points are on the arc as well.
    for (double t : {0.3, 1.0, 1.9})
        expectDerivativesMatchDifferences(arc, t);
    // The axes are given at a length other than 1 and the radii separately. If the axes were not
    // brought to unit length, the points would be too far out.
    ZkGeEllipArc3d ellipse({0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, 3.0, 1.0);
    for (double t : {0.3, 2.0, 4.0})
        expectDerivativesMatchDifferences(ellipse, t);
}

TEST(GeCircArc3d, BoundBlockTakesTheQuadrantPointsTheArcCrosses) {
    struct Case {
        const char* what;
        double start, end;
        ZkGePoint3d min, max;
    };
    const double h = std::sqrt(0.5);
    // The boxes are those of a unit circle about the origin. The ends alone give the box unless
    // the arc crosses an axis direction: from 135 to 315 degrees it passes 180 and 270, so both
    // minimums are -1 while the maximums come from the ends.
    const Case cases[] = {
        {"inside one quadrant",
         kPi / 6,
         kPi / 3,
         {0.5, 0.5, 0},
         {std::sqrt(0.75), std::sqrt(0.75), 0}},
        {"across +Y", kPi / 4, 3 * kPi / 4, {-h, h, 0}, {h, 1, 0}},
        {"across -X and -Y", 3 * kPi / 4, 7 * kPi / 4, {-1, -1, 0}, {h, h, 0}},
        {"across +X through zero", 7 * kPi / 4, 9 * kPi / 4, {h, -h, 0}, {1, h, 0}},
        {"full circle", 0, 2 * kPi, {-1, -1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGeCircArc3d arc({10, 20, 5}, {0, 0, 1}, {1, 0, 0}, 2.0, c.start, c.end);
        ZkGeBoundBlock3d box = arc.orthoBoundBlock();
        ZkGeVector3d shift(10, 20, 5);
        // Brings the unit box to the arc's radius of 2 and its centre, so the angles in the table
        // stay independent of both.
        expectPoint(box.getMinPoint(), ZkGePoint3d(2 * c.min.x, 2 * c.min.y, 0) + shift);
        expectPoint(box.getMaxPoint(), ZkGePoint3d(2 * c.max.x, 2 * c.max.y, 0) + shift);
        // The reversed arc has the same box.
        ZkGeCircArc3d reversed = arc;
        reversed.reverseParam();
        ZkGeBoundBlock3d again = reversed.orthoBoundBlock();
        expectPoint(again.getMinPoint(), box.getMinPoint());
        expectPoint(again.getMaxPoint(), box.getMaxPoint());
    }
    // A tilted full circle reaches out along z by r * sin(tilt).
    ZkGeCircArc3d tilted({0, 0, 0}, {0, 1, 1}, 1.0);
    ZkGeBoundBlock3d box = tilted.orthoBoundBlock();
    // The normal (0, 1, 1) tilts the circle by 45 degrees. With radius 1 it reaches sqrt(0.5)
    // along y and z, and the full radius along x, the axis it is tilted about.
    expectPoint(box.getMaxPoint(), {1, h, h});
}

// An arc whose span is many turns (a span read from a file can be huge) has the box of its
// circle, found at once: each extreme is taken once, not once per turn.
TEST(GeCircArc3d, ABoxOfManyTurnsIsTheCirclesBox) {
    // The first end is one and a half turns. At 1e300, adding 2 * pi no longer changes the number,
    // so a loop that stepped turn by turn up to the end would not finish.
    for (double end : {3 * kPi, 1e6, 1e300}) {
        SCOPED_TRACE(end);
        ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.0, end);
        ZkGeBoundBlock3d box = arc.orthoBoundBlock();
        expectPoint(box.getMinPoint(), {-2, -2, 0});
        expectPoint(box.getMaxPoint(), {2, 2, 0});
    }
}

TEST(GeCircArc3d, OffsetChangesTheRadiusAndRefusesToCollapse) {
    struct Case {
        const char* what;
        ZkGeVector3d arcNormal;
        ZkGeVector3d planeNormal;
        double distance;
        bool accepted;
        double radius;
    };
    // A positive distance enlarges an arc that runs counter-clockwise about the plane normal and
    // shrinks one that runs clockwise. With radius 2, -1.5 leaves 0.5, while -2.0 gives 0 and is
    // refused like any negative radius. A plane normal that lies in the arc's own plane gives no
    // side to offset to.
    const Case cases[] = {
        {"outwards", {0, 0, 1}, {0, 0, 1}, 1.0, true, 3.0},
        {"inwards", {0, 0, 1}, {0, 0, 1}, -1.5, true, 0.5},
        {"inwards onto the centre", {0, 0, 1}, {0, 0, 1}, -2.0, false, 0},
        {"inwards past the centre", {0, 0, 1}, {0, 0, 1}, -3.0, false, 0},
        {"clockwise about the plane normal", {0, 0, -1}, {0, 0, 1}, 1.0, true, 1.0},
        {"clockwise, past the centre", {0, 0, -1}, {0, 0, 1}, 2.5, false, 0},
        {"plane normal across the arc", {0, 0, 1}, {1, 0, 0}, 1.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGeCircArc3d arc({1, 1, 0}, c.arcNormal, {1, 0, 0}, 2.0, 0.25, 2.0);
        std::vector<std::unique_ptr<ZkGeCurve3d>> out;
        EXPECT_EQ(arc.getTrimmedOffset(c.distance, c.planeNormal, out), c.accepted);
        // A refusal must leave the list empty, and there is then no curve for the checks below to
        // look at.
        if (!c.accepted) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        // static_cast does not check the type, so it has to be settled here first.
        ASSERT_EQ(out[0]->type(), ZkGe::kCircArc3d);
        const auto& offset = static_cast<const ZkGeCircArc3d&>(*out[0]);
        EXPECT_NEAR(offset.radius(), c.radius, 1e-12);
        EXPECT_EQ(offset.center(), arc.center());
        // The offset arc keeps the angles exactly, so a parameter on one curve names the matching
        // point on the other.
        EXPECT_EQ(offset.startAng(), arc.startAng());
        EXPECT_EQ(offset.endAng(), arc.endAng());
    }
}

TEST(GeLineSeg3d, OffsetMovesToTheRightOfTravelAndNeedsANormalAcrossIt) {
    ZkGeLineSeg3d seg({0, 0, 0}, {4, 0, 0});
    std::vector<std::unique_ptr<ZkGeCurve3d>> out;
    // Travel is along +X and the normal is +Z, so the right-hand side is -Y and a distance of 2
    // moves both ends to y = -2.
    ASSERT_TRUE(seg.getTrimmedOffset(2.0, {0, 0, 1}, out));
    const auto& moved = static_cast<const ZkGeLineSeg3d&>(*out[0]);
    expectPoint(moved.startPoint(), {0, -2, 0});
    expectPoint(moved.endPoint(), {4, -2, 0});
    // The normal runs along the segment and so defines no side. The size of 1 below is the curve
    // from the first call: a refusal neither adds to the list nor clears it.
    EXPECT_FALSE(seg.getTrimmedOffset(2.0, {1, 0, 0}, out));
    EXPECT_EQ(out.size(), 1u);
}

TEST(GeCircArc3d, TransformByAMirrorKeepsEveryPointsImage) {
    ZkGeCircArc3d arc({1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 0.0, kPi / 2);
    // The product applies the scaling first and then the mirror in the plane x = 0.
    ZkGeMatrix3d m =
        ZkGeMatrix3d::mirroring(ZkGePlane({0, 0, 0}, {1, 0, 0})) * ZkGeMatrix3d::scaling(2.0);
    ZkGeCircArc3d image = arc;
    image.transformBy(m);
    EXPECT_NEAR(image.radius(), 2.0, 1e-12);
    // A mirror turns a counter-clockwise arc into a clockwise one. The normal flips so that the
    // angles can keep growing along the arc.
    EXPECT_TRUE(image.normal().isEqualTo({0, 0, -1}));
    // Equal parameters have to give matching points, which is stricter than covering the same set
    // of points.
    for (double t : {0.0, 0.5, kPi / 2})
        expectPoint(image.evalPoint(t), m * arc.evalPoint(t));
}

TEST(GeEllipArc3d, LengthAndParamAtLengthAreInverse) {
    // With equal radii the ellipse is a circle, so the length has the plain answer 2 * pi * 3.
    ZkGeEllipArc3d circle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3.0, 3.0);
    EXPECT_NEAR(circle.length(0, 2 * kPi), 6 * kPi, 1e-9);
    // Perimeter of the ellipse with semi-axes 2 and 1.
    ZkGeEllipArc3d ellipse({1, 1, 1}, {0, 1, 0}, {0, 0, 1}, 2.0, 1.0);
    EXPECT_NEAR(ellipse.length(0, 2 * kPi), 9.688448220547675, 1e-9);
    double quarter = ellipse.length(0, kPi / 2);
    EXPECT_NEAR(ellipse.paramAtLength(0, quarter), kPi / 2, 1e-8);
    // Going back a length of 2 from 1.0 passes parameter 0, since the stretch from 0 to 1 is
    // shorter than 1.78. The answer is therefore negative and must not be held at 0.
    double t = ellipse.paramAtLength(1.0, 2.0, false);
    EXPECT_NEAR(ellipse.length(t, 1.0), 2.0, 1e-9);
    EXPECT_LT(t, 1.0);
}

TEST(GeEllipArc3d, ClosestPointAndBoundBlock) {
    ZkGeEllipArc3d ellipse({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4.0, 2.0, 0.0, kPi);
    expectPoint(ellipse.closestPointTo({0, 5, 0}), {0, 2, 0});
    // The nearest point of the whole ellipse would lie below the X axis, outside the range from 0
    // to pi, so the nearer end is the answer.
    expectPoint(ellipse.closestPointTo({9, -3, 0}), {4, 0, 0}); // beyond the start
    ZkGePoint3d on = ellipse.evalPoint(1.1);
    double param;
    ASSERT_TRUE(ellipse.isOn(on, param));
    EXPECT_NEAR(param, 1.1, 1e-8);
    // This point is on the full ellipse, at 1.5 * pi, but not on the half that is kept.
    EXPECT_FALSE(ellipse.isOn({0, -2, 0}));
    ZkGeBoundBlock3d box = ellipse.orthoBoundBlock();
    // Both ends lie on the X axis, so the minimum y is 0 and not -2; the maximum comes from the
    // top of the ellipse, which the half passes.
    expectPoint(box.getMinPoint(), {-4, 0, 0});
    expectPoint(box.getMaxPoint(), {4, 2, 0});
}

TEST(GeEllipArc3d, UnevenScaleOfACircleGivesAnEllipseOnThePrincipalAxes) {
    ZkGeEllipArc3d ellipse(ZkGeCircArc3d({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 0.0, kPi / 2));
    ZkGeMatrix3d m;
    // Stretching y by 3 makes +Y the major axis, although the circle's reference direction was +X.
    // The axes are exchanged, so parameters no longer match those of the source and the ends are
    // compared as points.
    ZkGeScale3d(1, 3, 1).getMatrix(m);
    ZkGeEllipArc3d image = ellipse;
    image.transformBy(m);
    EXPECT_NEAR(image.majorRadius(), 3.0, 1e-12);
    EXPECT_NEAR(image.minorRadius(), 1.0, 1e-12);
    EXPECT_TRUE(image.majorAxis().isParallelTo({0, 1, 0}));
    expectPoint(image.startPoint(), {1, 0, 0});
    expectPoint(image.endPoint(), {0, 3, 0});
    // A skewing matrix: the images of the points still lie on the result.
    ZkGeMatrix3d skew;
    // Adds 0.7 * y to x. The images of the two axes, (1, 0) and (0.7, 1), are no longer at right
    // angles, so new principal axes have to be found.
    skew.entry[0][1] = 0.7;
    ZkGeEllipArc3d skewed = ellipse;
    skewed.transformBy(skew);
    for (double t : {0.0, 0.4, 1.2, kPi / 2}) {
        ZkGePoint3d p = skew * ellipse.evalPoint(t);
        // Just the lying on the curve is tested here, because t does not name the same point after
        // the axes have changed.
        EXPECT_TRUE(skewed.isOn(p, ZkGeTol(1e-8, 1e-8)));
    }
    expectPoint(skewed.startPoint(), skew * ellipse.startPoint());
    expectPoint(skewed.endPoint(), skew * ellipse.endPoint());
}

TEST(GeCircArc2d, ClockwiseArcRunsClockwiseAndReversesToCounterClockwise) {
    // The last argument makes the arc clockwise. The parameters still grow from 0 to pi / 2, but
    // they are measured downwards from +X, so the end is (0, -2).
    ZkGeCircArc2d arc({0, 0}, 2.0, 0.0, kPi / 2, {1, 0}, true);
    expectPoint(arc.startPoint(), {2, 0});
    expectPoint(arc.endPoint(), {0, -2});
    expectPoint(arc.evalPoint(kPi / 4), {std::sqrt(2.0), -std::sqrt(2.0)});
    // The point is off the circle; its direction alone decides the parameter, and straight down is
    // a quarter turn clockwise.
    double t = arc.paramOf({0, -5});
    EXPECT_NEAR(t, kPi / 2, 1e-12);
    EXPECT_NEAR(arc.length(0, t), kPi, 1e-12);
    // This is where a counter-clockwise arc with the same angles would end, so it catches a lost
    // direction flag.
    EXPECT_FALSE(arc.isOn({0, 2}));
    ZkGeBoundBlock2d box = arc.orthoBoundBlock();
    expectPoint(box.getMinPoint(), {0, -2});
    expectPoint(box.getMaxPoint(), {2, 0});

    ZkGeCircArc2d reversed = arc;
    reversed.reverseParam();
    EXPECT_FALSE(reversed.isClockWise());
    expectPoint(reversed.startPoint(), {0, -2});
    expectPoint(reversed.endPoint(), {2, 0});
    // A quarter circle is symmetric about its middle, so pi / 4 from either end reaches the same
    // point.
    expectPoint(reversed.evalPoint(reversed.startAng() + kPi / 4),
                {std::sqrt(2.0), -std::sqrt(2.0)});
}

TEST(GeCircArc2d, ThreePointAndBulgeArcs) {
    ZkGeCircArc2d arc;
    ZkGe::ErrorCondition error;
    // From (1, 0) through the bottom to (-1, 0) is the clockwise way round. In 2d there is no
    // normal to turn over, so the direction is kept in the flag.
    arc.set({1, 0}, {0, -1}, {-1, 0}, error);
    ASSERT_EQ(error, ZkGe::kOk);
    EXPECT_TRUE(arc.isClockWise());
    expectPoint(arc.center(), {0, 0});
    arc.set({0, 0}, {1, 1}, {2, 2}, error);
    EXPECT_EQ(error, ZkGe::kCollinearGeometry);

    struct Case {
        double bulge;
        bool clockwise;
        ZkGePoint2d middle;
        double radius;
    };
    // The bulge is the tangent of a quarter of the sweep, positive for counter-clockwise. A bulge
    // of 1 gives a half circle on the chord of 2, with radius 1. tan(pi / 8) gives a quarter
    // circle with radius sqrt(2) about (1, 1), whose lowest point is (1, 1 - sqrt(2)).
    const Case cases[] = {
        {1.0, false, {1, -1}, 1.0}, // half circle, counter-clockwise from (0,0) to (2,0)
        {-1.0, true, {1, 1}, 1.0},  // half circle the other way
        {std::tan(kPi / 8), false, {1, 1 - std::sqrt(2.0)}, std::sqrt(2.0)}, // quarter circle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulge);
        ZkGeCircArc2d bulged;
        bulged.set({0, 0}, {2, 0}, c.bulge, error);
        ASSERT_EQ(error, ZkGe::kOk);
        EXPECT_EQ(bulged.isClockWise(), c.clockwise);
        EXPECT_NEAR(bulged.radius(), c.radius, 1e-12);
        expectPoint(bulged.startPoint(), {0, 0});
        expectPoint(bulged.endPoint(), {2, 0});
        // The mean of the end parameters is the middle of the arc, which shows on which side of
        // the chord it lies.
        expectPoint(bulged.evalPoint((bulged.startAng() + bulged.endAng()) / 2), c.middle);
    }
    ZkGeCircArc2d flat;
    // A bulge of 0 describes the straight chord, which has no finite radius, so it is refused
    // instead of stored.
    flat.set({0, 0}, {2, 0}, 0.0, error);
    EXPECT_EQ(error, ZkGe::kDegenerateGeometry);
}

TEST(GeCircArc2d, OffsetGrowsCounterClockwiseArcsAndRefusesCollapse) {
    struct Case {
        bool clockwise;
        double distance;
        bool accepted;
        double radius;
    };
    // The sign follows the arc's own direction, with no plane normal needed: a distance of 1 takes
    // radius 2 to 3 when counter-clockwise and to 1 when clockwise. A resulting radius of 0 or
    // less is refused.
    const Case cases[] = {
        {false, 1.0, true, 3.0}, {false, -1.0, true, 1.0}, {false, -2.0, false, 0},
        {true, 1.0, true, 1.0},  {true, -1.0, true, 3.0},  {true, 2.5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clockwise << " " << c.distance);
        ZkGeCircArc2d arc({1, 1}, 2.0, 0.0, kPi, {1, 0}, c.clockwise);
        std::vector<std::unique_ptr<ZkGeCurve2d>> out;
        ASSERT_EQ(arc.getTrimmedOffset(c.distance, out), c.accepted);
        if (!c.accepted) continue;
        // at() reports an empty list by throwing, where plain indexing would be undefined.
        const auto& offset = static_cast<const ZkGeCircArc2d&>(*out.at(0));
        EXPECT_NEAR(offset.radius(), c.radius, 1e-12);
        EXPECT_EQ(offset.isClockWise(), c.clockwise);
    }
}

TEST(GeCurve2d, LineAndEllipseAnswerLikeTheir3dCounterparts) {
    ZkGeLineSeg2d seg({0, 0}, {3, 4});
    EXPECT_DOUBLE_EQ(seg.length(), 5.0);
    expectPoint(seg.closestPointTo({-1, -1}), {0, 0});
    // The foot's parameter is (4 * 3 + 3 * 4) / 25 = 0.96, which lies inside the segment.
    expectPoint(seg.closestPointTo({4, 3}), {3 * 0.96, 4 * 0.96});
    seg.transformBy(ZkGeMatrix2d::rotation(kPi / 2));
    expectPoint(seg.endPoint(), {-4, 3});

    // The minor axis points to -Y, so growing parameters run clockwise; the direction follows from
    // the two axes.
    ZkGeEllipArc2d ellipse({0, 0}, {1, 0}, {0, -1}, 2.0, 1.0);
    EXPECT_TRUE(ellipse.isClockWise());
    expectPoint(ellipse.evalPoint(kPi / 2), {0, -1});
    EXPECT_NEAR(ellipse.length(0, 2 * kPi), 9.688448220547675, 1e-9);
    ellipse.transformBy(ZkGeMatrix2d::scaling(2.0));
    EXPECT_NEAR(ellipse.majorRadius(), 4.0, 1e-12);
    std::vector<ZkGePoint2d> points;
    ellipse.getSamplePoints(5, points);
    ASSERT_EQ(points.size(), 5u);
    // On a closed curve the first and last samples fall on the same point, so five samples give
    // four distinct ones.
    expectPoint(points.front(), points.back());
    EXPECT_TRUE(ellipse.isClosed());
}

TEST(ZkGeLinearEnt3d, CarriersMeetWithinTheirIntervalsOnly) {
    const ZkGeLineSeg3d a({0, 0, 0}, {2, 0, 0});
    // The value (9, 9, 9) is no valid answer for any case. It is set again before each call, so a
    // miss that wrote to the output would be seen.
    ZkGePoint3d hit(9, 9, 9);
    struct Case {
        const char* what;
        ZkGeLineSeg3d other;
        bool meets;
        ZkGePoint3d at;
    } cases[] = {
        {"crossing", ZkGeLineSeg3d({1, -1, 0}, {1, 1, 0}), true, {1, 0, 0}},
        {"touching an end", ZkGeLineSeg3d({2, 0, 0}, {2, 3, 0}), true, {2, 0, 0}},
        {"stopping short", ZkGeLineSeg3d({3, -1, 0}, {3, 1, 0}), false, {}},
        {"skew", ZkGeLineSeg3d({1, -1, 1}, {1, 1, 1}), false, {}},
        {"parallel", ZkGeLineSeg3d({0, 1, 0}, {2, 1, 0}), false, {}},
    };
    for (const Case& c : cases) {
        hit = ZkGePoint3d(9, 9, 9);
        EXPECT_EQ(a.intersectWith(c.other, hit), c.meets) << c.what;
        EXPECT_TRUE(hit.isEqualTo(c.meets ? c.at : ZkGePoint3d(9, 9, 9))) << c.what;
    }
    // Unbounded lines meet beyond any segment: the tangents of a quarter circle.
    ASSERT_TRUE(ZkGeLine3d({1, 0, 0}, ZkGeVector3d(0, 1, 0))
                    .intersectWith(ZkGeLine3d({0, 1, 0}, ZkGeVector3d(-1, 0, 0)), hit));
    // The tangents at (1, 0) and (0, 1) run up and to the left and meet at the corner (1, 1).
    EXPECT_TRUE(hit.isEqualTo({1, 1, 0}));
}

TEST(ZkGeLinearEnt3d, ClosestPointsOfTwoCarriers) {
    const ZkGeLineSeg3d a({0, 0, 0}, {2, 0, 0});
    ZkGePoint3d onOther;
    // Skew: the common perpendicular.
    ZkGePoint3d onThis = a.closestPointTo(ZkGeLineSeg3d({1, -1, 1}, {1, 1, 1}), onOther);
    EXPECT_TRUE(onThis.isEqualTo({1, 0, 0}));
    EXPECT_TRUE(onOther.isEqualTo({1, 0, 1}));
    // Beyond the segment's end: clamped to it.
    onThis = a.closestPointTo(ZkGeLine3d({5, -1, 1}, ZkGeVector3d(0, 1, 0)), onOther);
    // The unbounded perpendicular would stand at x = 5. The segment stops at 2, and (5, 0, 1) is
    // the point of the other line nearest to that end.
    EXPECT_TRUE(onThis.isEqualTo({2, 0, 0}));
    EXPECT_TRUE(onOther.isEqualTo({5, 0, 1}));
    // Parallel: this one's start and its foot on the other.
    onThis = a.closestPointTo(ZkGeLine3d({7, 3, 0}, ZkGeVector3d(1, 0, 0)), onOther);
    // Parallel carriers have endless closest pairs, so a fixed choice is tested. The point on the
    // other line is the foot (0, 3, 0) and not the point (7, 3, 0) that the line was built from.
    EXPECT_TRUE(onThis.isEqualTo({0, 0, 0}));
    EXPECT_TRUE(onOther.isEqualTo({0, 3, 0}));
}

TEST(ZkGeCircArc2d, TheComplementRunsRoundTheRestOfTheCircle) {
    const double pi = 3.14159265358979323846;
    for (bool clockwise : {false, true}) {
        ZkGeCircArc2d arc({1, 1}, 2.0, 0.25 * pi, 0.75 * pi, ZkGeVector2d::kXAxis, clockwise);
        // The complement changes the arc in place, so its ends and length have to be taken
        // beforehand.
        const ZkGePoint2d start = arc.startPoint(), end = arc.endPoint();
        const double length = arc.length();
        arc.complement();
        // The direction stays and the ends change places: the new arc goes on from the old end
        // round to the old start. The quarter has length pi and the rest 3 * pi, together the
        // circumference 4 * pi.
        EXPECT_EQ(arc.isClockWise(), clockwise);
        EXPECT_TRUE(arc.startPoint().isEqualTo(end));
        EXPECT_TRUE(arc.endPoint().isEqualTo(start));
        EXPECT_NEAR(arc.length() + length, 2 * pi * 2.0, 1e-9);
    }
    ZkGeCircArc2d circle;
    circle.complement();
    // A full circle leaves no rest, and it stays a full circle instead of shrinking to an arc of
    // no length.
    EXPECT_NEAR(circle.length(), 2 * pi, 1e-12);

    ZkGeCircArc3d arc3({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 0.0, 0.5 * pi);
    arc3.complement();
    EXPECT_TRUE(arc3.startPoint().isEqualTo({0, 1, 0}));
    EXPECT_TRUE(arc3.endPoint().isEqualTo({1, 0, 0}));
    EXPECT_NEAR(arc3.length(), 1.5 * pi, 1e-12);
}

TEST(ZkGeCurve3dSampling, SamplesAtAToleranceStayWithinItOfTheCurve) {
    const ZkGeCircArc3d arc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 10.0,
                            0.0, M_PI);
    const ZkGeLineSeg3d seg(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    struct Case {
        const char* name;
        const ZkGeCurve3d* curve;
        double eps;
        // The counts are ranges, so the way the span is divided may change. For radius 10 and a
        // tolerance of 0.01 a piece may span about 0.089 radians, so the half circle needs at
        // least 36 pieces or 37 points, well inside 17 to 129.
        size_t minCount, maxCount;
    } cases[] = {
        {"line: its ends", &seg, 0.01, 2, 2},
        {"arc, coarse", &arc, 1.0, 3, 9},
        {"arc, fine", &arc, 0.01, 17, 129},
        {"no tolerance: the ends", &arc, 0.0, 2, 2},
        {"far too fine: bounded", &arc, 1e-300, 2, size_t(ZkGeCurve3d::kMaxSamples)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGeInterval range;
        c.curve->getInterval(range);
        std::vector<ZkGePoint3d> points;
        std::vector<double> params;
        c.curve->getSamplePoints(range.lowerBound(), range.upperBound(), c.eps, points, params);
        ASSERT_EQ(points.size(), params.size());
        EXPECT_GE(points.size(), c.minCount);
        EXPECT_LE(points.size(), c.maxCount);
        EXPECT_EQ(params.front(), range.lowerBound());
        EXPECT_EQ(params.back(), range.upperBound());
        // Strictly growing parameters rule out repeated samples, also in the case that runs into
        // the limit on their number.
        for (size_t k = 1; k < params.size(); ++k)
            EXPECT_LT(params[k - 1], params[k]);
        // Leaves out the zero tolerance, which asks for the ends alone, and 1e-300, which no
        // bounded number of samples could meet.
        if (c.curve == &arc && c.eps > 0.001) {
            // The chord's middle lies within the tolerance of the arc: sagitta r(1 - cos(a/2)).
            for (size_t k = 1; k < params.size(); ++k) {
                const double sagitta = 10.0 * (1 - std::cos((params[k] - params[k - 1]) / 2));
                EXPECT_LE(sagitta, c.eps);
            }
        }
    }
}

} // namespace ge_curve_test
