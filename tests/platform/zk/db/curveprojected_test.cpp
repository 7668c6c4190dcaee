/*
 * Checks two views of curves along a direction: intersectWith with a projection plane, and
 * getClosestPointTo with a direction. The helpers build curves behind the common base pointer,
 * tables pair them with expected answers, and a loop in the test makes the call and compares. An
 * answer is expected on the calling curve at that curve's own depth, so swapping two skew lines
 * changes z. Other tables hold inputs that must be refused, and there the caller's output has to
 * stay as it was. Output variables are filled with marker values before most calls, so that a lost
 * or unwanted write shows.
 */
#include "zk/db/arc.h"
#include "zk/db/line.h"
#include "zk/db/point.h"
#include "zk/db/polyline3d.h"
#include "zk/db/ray.h"
#include "zk/db/spline.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace db_curveprojected_test {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The height of the radius 2 circles at x = 1: sqrt(2 * 2 - 1 * 1). It appears as z for an upright
// circle and as y for a facing one.
const double kRoot3 = std::sqrt(3.0);

// Returns the base pointer, so that lines can stand in the same tables as circles, polylines and
// splines.
std::shared_ptr<ZkDbCurve> line(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return std::make_shared<ZkDbLine>(a, b);
}
// A circle of radius 2 about the origin in the XZ plane; seen along Z it is the segment
// x in [-2, 2].
std::shared_ptr<ZkDbCurve> uprightCircle() {
    return std::make_shared<ZkDbCircle>(ZkGePoint3d(0, 0, 0), ZkGeVector3d(0, 1, 0), 2.0);
}
// Arcs of that circle: about +Y the angle t runs from -X (t = 0) over +Z (t = pi/2) to +X.
std::shared_ptr<ZkDbCurve> uprightArc(double from, double to) {
    // At angle t the point is x = -2 cos t, z = 2 sin t. So x = 1 is met at t = 2pi/3 (z = root 3)
    // and at t = 4pi/3 (z = -root 3), and x = -1 at pi/3 and 5pi/3; whether an arc gives none, one
    // or two hits depends on which of these angles lie between from and to.
    return std::make_shared<ZkDbArc>(ZkGePoint3d(0, 0, 0), ZkGeVector3d(0, 1, 0), 2.0, from, to);
}

// One call of self->intersectWith(other). The points in want lie on self, not on other, and their
// order does not matter.
struct Case {
    std::string name;
    std::shared_ptr<ZkDbCurve> self, other;
    ZkGeVector3d normal;
    ZkDb::Intersect type;
    std::vector<ZkGePoint3d> want;
};

// Compares without regard to order. Equal counts plus a match for each wanted point amount to
// equal sets only while the wanted points differ from one another, so a table row must not list a
// point twice. The ASSERT leaves just this helper; the calling test goes on.
void expectSamePoints(const std::vector<ZkGePoint3d>& got, const std::vector<ZkGePoint3d>& want,
                      const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (const ZkGePoint3d& w : want) {
        bool found = false;
        for (const ZkGePoint3d& g : got) found = found || g.isEqualTo(w);
        EXPECT_TRUE(found) << what << " misses " << w.x << "," << w.y << "," << w.z;
    }
}

} // namespace

TEST(ZkDbCurveProjected, CurvesMeetWhereTheirProjectionsCross) {
    const ZkGeVector3d z(0, 0, 1), x(1, 0, 0);
    const auto diagonal = line({0, 0, 0}, {4, 4, 0});
    const auto raisedCross = line({0, 4, 5}, {4, 0, 5});
    // Both segments climb, so a hit shows its depth was interpolated: halfway along the first, x =
    // 1 gives z = 0.5, and halfway along the second, y = 1 gives z = 1.5.
    auto polyline = std::make_shared<ZkDb3dPolyline>(
        std::vector<ZkGePoint3d>{{0, 0, 0}, {2, 0, 1}, {2, 2, 2}});
    auto spline = std::make_shared<ZkDbSpline>();
    // With degree 1 and these knots the curve runs straight from one control point to the next,
    // which makes it two line pieces with a corner at (2, 0, 0).
    ASSERT_EQ(spline->setNurbsData(1, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {0, 0, 1, 2, 2}, {}),
              Zkad::eOk);
    // The facing arc row: x^2 + y^2 = 4 and (x - 2)^2 + y^2 = 4 meet at x = 1, y = +-root 3, and
    // the half arc from 0 to pi keeps the positive one. The folding arc runs from pi/2 to 2pi, so
    // x goes from 0 out to 2 and back to -2: x = 1 is passed twice, at 2pi/3 and 4pi/3, while x =
    // -1 is passed once, at 5pi/3, because pi/3 lies before the start.
    const std::vector<Case> cases{
        {"crossing in the plane", diagonal, line({0, 4, 0}, {4, 0, 0}), z, ZkDb::kOnBothOperands,
         {{2, 2, 0}}},
        {"skew lines: the hit lies on this curve", diagonal, raisedCross, z,
         ZkDb::kOnBothOperands, {{2, 2, 0}}},
        {"skew lines the other way round", raisedCross, diagonal, z, ZkDb::kOnBothOperands,
         {{2, 2, 5}}},
        {"skew lines seen along X are parallel", diagonal, raisedCross, x,
         ZkDb::kOnBothOperands, {}},
        {"projections overlap: the ends of the overlap", line({0, 0, 0}, {4, 0, 0}),
         line({2, 0, 5}, {6, 0, 5}), z, ZkDb::kOnBothOperands, {{2, 0, 0}, {4, 0, 0}}},
        {"a line along the normal gives its ends", line({1, 0, -1}, {1, 0, 1}),
         line({0, 0, 7}, {2, 0, 7}), z, ZkDb::kOnBothOperands, {{1, 0, -1}, {1, 0, 1}}},
        {"projections apart", diagonal, line({5, 0, 1}, {9, 0, 1}), z, ZkDb::kOnBothOperands,
         {}},
        {"facing circle against a lower line", std::make_shared<ZkDbCircle>(
             ZkGePoint3d(0, 0, 3), ZkGeVector3d(0, 0, -1), 2.0),
         line({-5, 0, 0}, {5, 0, 0}), z, ZkDb::kOnBothOperands, {{-2, 0, 3}, {2, 0, 3}}},
        {"facing arc against a circle in another plane height",
         std::make_shared<ZkDbArc>(ZkGePoint3d(0, 0, 0), z, 2.0, 0.0, kPi),
         std::make_shared<ZkDbCircle>(ZkGePoint3d(2, 0, 9), z, 2.0), z, ZkDb::kOnBothOperands,
         {{1, kRoot3, 0}}},
        {"upright circle seen edge-on: two points", uprightCircle(), line({1, -3, 0}, {1, 3, 0}),
         z, ZkDb::kOnBothOperands, {{1, 0, kRoot3}, {1, 0, -kRoot3}}},
        {"line against an edge-on circle", line({1, -3, 0}, {1, 3, 0}), uprightCircle(), z,
         ZkDb::kOnBothOperands, {{1, 0, 0}}},
        {"edge-on half arc: the upper point only", uprightArc(0, kPi),
         line({1, -3, 0}, {1, 3, 0}), z, ZkDb::kOnBothOperands, {{1, 0, kRoot3}}},
        {"edge-on arc folding back over its span", uprightArc(kPi / 2, 2 * kPi),
         line({1, -3, 0}, {1, 3, 0}), z, ZkDb::kOnBothOperands,
         {{1, 0, kRoot3}, {1, 0, -kRoot3}}},
        {"edge-on arc folding back, one side", uprightArc(kPi / 2, 2 * kPi),
         line({-1, -3, 0}, {-1, 3, 0}), z, ZkDb::kOnBothOperands, {{-1, 0, -kRoot3}}},
        {"a line beyond an edge-on arc's span", uprightArc(0, kPi / 3),
         line({1, -3, 0}, {1, 3, 0}), z, ZkDb::kOnBothOperands, {}},
        {"3D polyline segment by segment", polyline, line({1, -1, 9}, {1, 1, 9}), z,
         ZkDb::kOnBothOperands, {{1, 0, 0.5}}},
        {"3D polyline, second segment", polyline, line({3, 1, -4}, {1, 1, -4}), z,
         ZkDb::kOnBothOperands, {{2, 1, 1.5}}},
        {"degree-1 spline piece by piece", spline, line({1, -1, 3}, {1, 1, 3}), z,
         ZkDb::kOnBothOperands, {{1, 0, 0}}},
        {"a line against a degree-1 spline", line({1, -1, 3}, {1, 1, 3}), spline, z,
         ZkDb::kOnBothOperands, {{1, 0, 3}}},
    };
    for (const Case& c : cases) {
        // Starts with a marker point, so that a call which clears or overwrites the list is
        // caught.
        std::vector<ZkGePoint3d> got{{99, 99, 99}};
        // The plane passes through z = -3, a depth that no expected point has. A result dropped
        // onto the plane instead of kept on the curve would fail.
        ASSERT_EQ(c.self->intersectWith(c.other.get(), c.type, ZkGePlane({0, 0, -3}, c.normal),
                                        got),
                  Zkad::eOk)
            << c.name;
        // Appended after what the list held.
        ASSERT_FALSE(got.empty());
        EXPECT_TRUE(got.front().isEqualTo({99, 99, 99})) << c.name;
        // Takes the marker out, leaving just the hits for the count and the comparison.
        got.erase(got.begin());
        expectSamePoints(got, c.want, c.name);
        for (const ZkGePoint3d& p : got) {
            ZkGePoint3d on;
            // For a point on the curve, the closest point of the curve is that point itself. This
            // catches a hit that has the right position in the view but the depth of the other
            // curve.
            ASSERT_EQ(c.self->getClosestPointTo(p, on), Zkad::eOk);
            EXPECT_TRUE(on.isEqualTo(p)) << c.name << ": a hit off this curve";
        }
    }
}

// Seen along Z, self runs along y = x and stops at (1, 1), while both others stand at x = 4. The
// carrier lines cross at (4, 4), so self has to be extended in order to reach it.
TEST(ZkDbCurveProjected, ExtendsWhatTheTypeSays) {
    const ZkDbLine self({0, 0, 0}, {1, 1, 0});
    const ZkDbLine other({4, 0, 7}, {4, 5, 7});
    // Ends at y = 1, short of the crossing at y = 4, so this one must be extended as well. The
    // longer line reaches y = 5 and is hit without that.
    const ZkDbLine shortOther({4, 0, 7}, {4, 1, 7});
    const ZkGePlane xy;
    struct Row {
        const ZkDbCurve* other;
        ZkDb::Intersect type;
        std::vector<ZkGePoint3d> want;
    };
    const Row rows[] = {
        {&other, ZkDb::kOnBothOperands, {}},
        {&other, ZkDb::kExtendThis, {{4, 4, 0}}},
        {&other, ZkDb::kExtendArg, {}},
        {&other, ZkDb::kExtendBoth, {{4, 4, 0}}},
        {&shortOther, ZkDb::kExtendThis, {}},
        {&shortOther, ZkDb::kExtendBoth, {{4, 4, 0}}},
    };
    for (const Row& r : rows) {
        std::vector<ZkGePoint3d> got;
        ASSERT_EQ(self.intersectWith(r.other, r.type, xy, got), Zkad::eOk);
        // The type is printed as its number, which tells the rows apart in a failure message.
        expectSamePoints(got, r.want, "type " + std::to_string(r.type));
    }
    // An arc extended to its circle, seen edge-on.
    const auto arc = uprightArc(0, kPi / 3);
    // Shared by the two calls below. Since hits are appended, the second comparison relies on the
    // first call having added nothing.
    std::vector<ZkGePoint3d> got;
    ASSERT_EQ(arc->intersectWith(&other, ZkDb::kExtendThis, xy, got), Zkad::eOk);
    EXPECT_TRUE(got.empty()); // the circle reaches x = 2 only
    // The arc from 0 to pi/3 covers x from -2 to -1 and misses x = 1. Its full circle passes there
    // twice, so both heights are expected.
    const ZkDbLine near({1, -3, 0}, {1, 3, 0});
    ASSERT_EQ(arc->intersectWith(&near, ZkDb::kExtendThis, xy, got), Zkad::eOk);
    expectSamePoints(got, {{1, 0, kRoot3}, {1, 0, -kRoot3}}, "extended arc");
}

TEST(ZkDbCurveProjected, RefusesWhatItCannotSeeAlongTheNormal) {
    const ZkDbLine probe({0, 0, 0}, {1, 0, 0});
    // The normal (0, 1, 1) is neither parallel nor square to the Z view, so the circle would be
    // seen as an ellipse, neither a circle nor a segment.
    const ZkDbCircle slanted({0, 0, 0}, {0, 1, 1}, 1.0);
    const ZkDbPoint point({0, 0, 0});
    ZkDbSpline fitted;
    ASSERT_EQ(fitted.setFitData({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 3, 0.0, {}, {}), Zkad::eOk);
    const ZkDb3dPolyline polyline({{0, 0, 0}, {1, 0, 0}});
    const ZkGePlane xy;
    struct Row {
        const char* name;
        const ZkDbCurve* self;
        // Typed as an entity rather than a curve, so that the point can be passed too.
        const ZkDbEntity* other;
        ZkDb::Intersect type;
        Zkad::ErrorStatus want;
    };
    const Row rows[] = {
        {"no other entity", &probe, nullptr, ZkDb::kOnBothOperands, Zkad::eInvalidInput},
        {"an entity that is no curve", &probe, &point, ZkDb::kOnBothOperands,
         Zkad::eNotApplicable},
        {"an arc at a slant", &probe, &slanted, ZkDb::kOnBothOperands, Zkad::eNotApplicable},
        {"a slanted arc calling", &slanted, &probe, ZkDb::kOnBothOperands, Zkad::eNotApplicable},
        {"a smooth spline", &probe, &fitted, ZkDb::kOnBothOperands, Zkad::eNotApplicable},
        {"an extended polyline", &polyline, &probe, ZkDb::kExtendThis, Zkad::eNotApplicable},
        {"an extended other polyline", &probe, &polyline, ZkDb::kExtendArg,
         Zkad::eNotApplicable},
    };
    for (const Row& r : rows) {
        // One point is in the list beforehand; a refusal must neither clear the list nor add to
        // it.
        std::vector<ZkGePoint3d> kept{{1, 1, 1}};
        EXPECT_EQ(r.self->intersectWith(r.other, r.type, xy, kept), r.want) << r.name;
        EXPECT_EQ(kept.size(), 1u) << r.name;
    }
}

namespace {

// One call of getClosestPointTo(given, direction, got, extend), with want as the point on the
// curve at the curve's own depth.
struct Closest {
    std::string name;
    std::shared_ptr<ZkDbCurve> curve;
    ZkGePoint3d given;
    ZkGeVector3d direction;
    bool extend;
    ZkGePoint3d want;
};

} // namespace

// The closest point seen along a direction lies on the curve at its own depth; where two
// points of the curve are seen at one spot the one nearer in space wins, and of pieces seen
// equally near the earlier one.
TEST(ZkDbCurveProjected, TheClosestPointIsTheOneSeenNearestAlongTheDirection) {
    const ZkGeVector3d z(0, 0, 1);
    // Here z equals x, so the depth of an answer follows from its x: a point seen at x = 1 must
    // give z = 1, and x = 7 on the extension gives z = 7.
    const auto rising = line({0, 0, 0}, {4, 0, 4});
    const auto facing = std::make_shared<ZkDbCircle>(ZkGePoint3d(0, 0, 3), ZkGeVector3d(0, 0, -1),
                                                     2.0);
    // From (2, 0, 3) a quarter turn to (0, 2, 3).
    const auto quarter = std::make_shared<ZkDbArc>(ZkGePoint3d(0, 0, 3), ZkGeVector3d(0, 0, 1),
                                                   2.0, 0.0, kPi / 2);
    auto polyline = std::make_shared<ZkDb3dPolyline>(
        std::vector<ZkGePoint3d>{{0, 0, 0}, {2, 0, 1}, {2, 2, 2}});
    // Its second segment runs along Z: seen as one spot as near as the first one's end.
    auto upturned = std::make_shared<ZkDb3dPolyline>(
        std::vector<ZkGePoint3d>{{0, 0, 0}, {2, 0, 0}, {2, 0, 5}});
    auto spline = std::make_shared<ZkDbSpline>();
    ASSERT_EQ(spline->setNurbsData(1, {{0, 0, 1}, {2, 0, 1}, {2, 2, 3}}, {0, 0, 1, 2, 2}, {}),
              Zkad::eOk);
    // The point (-1, -3) is sqrt(10) from the centre in the view. Scaling it to radius 2 gives
    // (-r, -3r), the nearest point of the full circle.
    const double r = 2 / std::sqrt(10.0);
    // In the slanted row the view runs along (1, 1, 0), and (3, -1, 5) is seen in line with x = 4;
    // the point nearest in space would be x = 3. For the quarter arc, (-1, -3) is sqrt(18) from
    // the start and sqrt(26) from the end, so the start wins. For the upturned polyline both
    // segments are seen at distance 1, and the first keeps its (2, 0, 0) although (2, 0, 5) is
    // nearer in space.
    const std::vector<Closest> cases{
        {"a rising line seen from above", rising, {1, 3, 0}, z, false, {1, 0, 1}},
        {"past its end: the end", rising, {7, 1, 0}, z, false, {4, 0, 4}},
        {"past its end, extended", rising, {7, 1, 0}, z, true, {7, 0, 7}},
        {"a slanted direction of any length", line({0, 0, 0}, {4, 0, 0}), {3, -1, 5},
         {2, 2, 0}, false, {4, 0, 0}},
        {"a line along the direction: its point nearest in space",
         line({1, 0, -1}, {1, 0, 5}), {3, 0, 2}, z, false, {1, 0, 2}},
        {"a line along the direction, beyond its end", line({1, 0, -1}, {1, 0, 5}), {3, 0, 9}, z,
         false, {1, 0, 5}},
        {"a facing circle below", facing, {5, 0, 0}, z, false, {2, 0, 3}},
        {"a facing circle above", facing, {0, 5, -7}, z, false, {0, 2, 3}},
        {"a facing arc over its span", quarter, {1, 1, 0}, z, false, {std::sqrt(2.0), std::sqrt(2.0), 3}},
        {"off the arc nearer its start", quarter, {-1, -3, 0}, z, false, {2, 0, 3}},
        {"off the arc nearer its end", quarter, {-3, 1, 0}, z, false, {0, 2, 3}},
        {"off the arc, extended to its circle", quarter, {-1, -3, 0}, z, true, {-r, -3 * r, 3}},
        {"an edge-on circle: the upper point for a point above", uprightCircle(), {1, 5, 10}, z,
         false, {1, 0, kRoot3}},
        {"an edge-on circle: the lower point for a point below", uprightCircle(), {1, 5, -10}, z,
         false, {1, 0, -kRoot3}},
        {"an edge-on circle beyond its span", uprightCircle(), {5, 0, 0}, z, false, {2, 0, 0}},
        {"an edge-on upper half seen from below", uprightArc(0, kPi), {1, 0, -10}, z, false,
         {1, 0, kRoot3}},
        {"a polyline: a later segment strictly nearer", polyline, {3, 1, -4}, z, false,
         {2, 1, 1.5}},
        {"a polyline: an equal distance keeps the earlier segment", upturned, {3, 0, 9}, z, false,
         {2, 0, 0}},
        {"a degree-1 spline piece by piece", spline, {1, -2, 0}, z, false, {1, 0, 1}},
    };
    for (const Closest& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGePoint3d got(99, 99, 99);
        ASSERT_EQ(c.curve->getClosestPointTo(c.given, c.direction, got, c.extend), Zkad::eOk);
        EXPECT_NEAR(got.x, c.want.x, 1e-9);
        EXPECT_NEAR(got.y, c.want.y, 1e-9);
        EXPECT_NEAR(got.z, c.want.z, 1e-9);
    }
}

// A facing arc about the other normal runs the other way round: the point seen at its middle
// is its middle.
TEST(ZkDbCurveProjected, AnArcTurnedAwayAnswersAlongItsOwnSense) {
    // About -Z the angle grows clockwise when seen from +Z. Code that measured the angle about the
    // view direction instead of the arc's own normal would land on a mirrored point.
    const ZkDbArc arc(ZkGePoint3d(1, 1, 2), ZkGeVector3d(0, 0, -1), 3.0, 0.5, 2.0);
    double start = 0.0, end = 0.0;
    ASSERT_EQ(arc.getStartParam(start), Zkad::eOk);
    ASSERT_EQ(arc.getEndParam(end), Zkad::eOk);
    ZkGePoint3d mid, first, got;
    // The middle parameter is 1.25, well inside the span, so neither end can be mistaken for the
    // answer.
    ASSERT_EQ(arc.getPointAtParam((start + end) / 2, mid), Zkad::eOk);
    ASSERT_EQ(arc.getStartPoint(first), Zkad::eOk);
    // Far below the middle, and farther out along the middle's radius.
    const ZkGePoint3d below = mid + (mid - ZkGePoint3d(1, 1, 2)) + ZkGeVector3d(0, 0, -40);
    ASSERT_EQ(arc.getClosestPointTo(below, ZkGeVector3d(0, 0, 1), got), Zkad::eOk);
    EXPECT_TRUE(got.isEqualTo(mid, ZkGeTol(1e-9, 1e-9)));
    // Beyond the start's side of the circle: the start.
    const ZkGePoint3d pastStart = ZkGePoint3d(1, 1, 2) + (first - mid) * 2.0;
    // The chord direction from middle to start, laid off from the centre, points about 1.2 radians
    // past the start and 2.7 from the end, so the start is the nearer end. The direction has
    // length 5 here to show that its length does not count.
    ASSERT_EQ(arc.getClosestPointTo(pastStart, ZkGeVector3d(0, 0, 5), got), Zkad::eOk);
    EXPECT_TRUE(got.isEqualTo(first, ZkGeTol(1e-9, 1e-9)));
}

TEST(ZkDbCurveProjected, TheClosestPointRefusesWhatItCannotSee) {
    const double nan = std::nan("");
    auto fitted = std::make_shared<ZkDbSpline>();
    ASSERT_EQ(fitted->setFitData({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 3, 0.0, {}, {}), Zkad::eOk);
    auto quadratic = std::make_shared<ZkDbSpline>();
    // Three control points that are not in line, at degree 2, make one bent piece. It is given by
    // control points like the accepted degree 1 spline, so the degree alone must cause the
    // refusal.
    ASSERT_EQ(quadratic->setNurbsData(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1}, {}),
              Zkad::eOk);
    auto polyline = std::make_shared<ZkDb3dPolyline>(
        std::vector<ZkGePoint3d>{{0, 0, 0}, {2, 0, 1}, {2, 2, 2}});
    const auto plain = line({0, 0, 0}, {4, 0, 0});
    struct Refusal {
        std::string name;
        std::shared_ptr<ZkDbCurve> curve;
        ZkGePoint3d given;
        ZkGeVector3d direction;
        bool extend;
        Zkad::ErrorStatus want;
    };
    // A zero or non-finite direction defines no view, and a non-finite point has no place in one:
    // these are eInvalidInput. The other rows have sound numbers but a curve, or a request to
    // extend it, that this call does not serve: eNotApplicable.
    const std::vector<Refusal> cases{
        {"a direction of zero length", plain, {1, 1, 1}, {0, 0, 0}, false, Zkad::eInvalidInput},
        {"a direction that is not finite", plain, {1, 1, 1}, {0, nan, 1}, false,
         Zkad::eInvalidInput},
        {"a point that is not finite", plain, {nan, 1, 1}, {0, 0, 1}, false, Zkad::eInvalidInput},
        {"an arc at a slant", std::make_shared<ZkDbCircle>(ZkGePoint3d(0, 0, 0),
                                                          ZkGeVector3d(0, 1, 1), 2.0),
         {1, 1, 1}, {0, 0, 1}, false, Zkad::eNotApplicable},
        {"a spline of fit data", fitted, {1, 1, 1}, {0, 0, 1}, false, Zkad::eNotApplicable},
        {"a quadratic spline", quadratic, {1, 1, 1}, {0, 0, 1}, false, Zkad::eNotApplicable},
        {"an extended polyline", polyline, {1, 1, 1}, {0, 0, 1}, true, Zkad::eNotApplicable},
        {"a ray", std::make_shared<ZkDbRay>(ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0)),
         {1, 1, 1}, {0, 0, 1}, false, Zkad::eNotApplicable},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker must survive the call: a refusal writes nothing to the output point.
        ZkGePoint3d got(99, 99, 99);
        EXPECT_EQ(c.curve->getClosestPointTo(c.given, c.direction, got, c.extend), c.want);
        EXPECT_TRUE(got.isEqualTo(ZkGePoint3d(99, 99, 99)));
    }
}

} // namespace db_curveprojected_test
