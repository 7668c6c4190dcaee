// Polylines and 3D polylines answer as curves through their segments.

#include "zk/db/arc.h"
#include "zk/db/line.h"
#include "zk/db/polyline.h"
#include "zk/db/polyline3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace db_polylinecurve_test {

namespace {

// Checks how polylines turn parameters, distances and points into one another, and how they answer
// for derivatives, closest points and intersections. Two shapes serve most tests: an open polyline
// with a half circle in the middle, and a closed 3D triangle with sides 3, 4 and 5. Their sizes
// keep the expected values simple enough to work out by hand. Intersection results are compared by
// count and by membership, so their order is left open.
constexpr double kPi = 3.14159265358979323846;

void expectNear(const ZkGePoint3d& got, const ZkGePoint3d& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// (0,0) -> (4,0) straight, (4,0) -> (4,4) a half circle bulging out to (6,2), then -> (0,4).
std::unique_ptr<ZkDbPolyline> bulged() {
    auto pl = std::make_unique<ZkDbPolyline>();
    pl->addVertexAt(0, {0, 0});
    // The bulge belongs to the vertex where its segment starts and is the tangent of a quarter of
    // the arc's angle: tan(180 / 4 degrees) = 1 gives a half circle. Being positive it turns left,
    // so the arc has centre (4,2) and radius 2.
    pl->addVertexAt(1, {4, 0}, 1.0);
    pl->addVertexAt(2, {4, 4});
    pl->addVertexAt(3, {0, 4});
    return pl;
}

// A closed 3D polyline: (0,0,0) -> (3,0,0) -> (3,4,0) -> back, lengths 3, 4, 5.
std::unique_ptr<ZkDb3dPolyline> triangle() {
    return std::make_unique<ZkDb3dPolyline>(
        std::vector<ZkGePoint3d>{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, true);
}

} // namespace

TEST(PolylineCurve, ParametersRunOneUnitPerSegment) {
    auto pl = bulged();
    // Outputs start at -1 so that a call which sets nothing cannot pass for a result of 0.
    double start = -1, end = -1;
    pl->getStartParam(start);
    pl->getEndParam(end);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 3.0);
    // The half circle is 2 * pi long. Its middle is therefore at distance 4 + pi, and the last
    // vertex, 4 further on than its end, at 4 + 2 * pi + 4.
    struct Case {
        double param;
        ZkGePoint3d point;
        double dist;
    } cases[] = {
        {0.0, {0, 0, 0}, 0.0},           {0.5, {2, 0, 0}, 2.0}, {1.0, {4, 0, 0}, 4.0},
        {1.5, {6, 2, 0}, 4.0 + kPi},     // halfway round the half circle
        {2.0, {4, 4, 0}, 4.0 + 2 * kPi}, // its end
        {3.0, {0, 4, 0}, 8.0 + 2 * kPi}, // the last vertex
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        ZkGePoint3d pt;
        ASSERT_EQ(pl->getPointAtParam(c.param, pt), Zkad::eOk);
        expectNear(pt, c.point, "point");
        double dist = -1;
        ASSERT_EQ(pl->getDistAtParam(c.param, dist), Zkad::eOk);
        EXPECT_NEAR(dist, c.dist, 1e-9);
        double back = -1;
        // The same row is read backwards, from distance and from point to parameter, which works
        // because no two parameters here share a point.
        ASSERT_EQ(pl->getParamAtDist(c.dist, back), Zkad::eOk);
        EXPECT_NEAR(back, c.param, 1e-9);
        ASSERT_EQ(pl->getParamAtPoint(c.point, back), Zkad::eOk);
        EXPECT_NEAR(back, c.param, 1e-9);
    }
    ZkGePoint3d pt;
    // Values past either end are refused, not clamped. The whole length is about 14.28, so 100 is
    // beyond it, and (2,2) is 2 away from the nearest segment.
    EXPECT_EQ(pl->getPointAtParam(3.5, pt), Zkad::eInvalidInput);
    EXPECT_EQ(pl->getPointAtParam(-0.5, pt), Zkad::eInvalidInput);
    double param = 0;
    EXPECT_EQ(pl->getParamAtDist(100.0, param), Zkad::eInvalidInput);
    EXPECT_EQ(pl->getParamAtPoint({2, 2, 0}, param), Zkad::eInvalidInput);
}

TEST(PolylineCurve, DerivativesAndClosestPoints) {
    auto pl = bulged();
    ZkGeVector3d d;
    // One unit of parameter covers the whole segment: the derivative is the segment's length
    // along it, or the half circle's pi radians times its radius.
    ASSERT_EQ(pl->getFirstDeriv(0.5, d), Zkad::eOk);
    // Adding the vector to the origin makes it a point, so that expectNear can compare it.
    expectNear(ZkGePoint3d::kOrigin + d, {4, 0, 0}, "along the first segment");
    ASSERT_EQ(pl->getFirstDeriv(1.5, d), Zkad::eOk);
    expectNear(ZkGePoint3d::kOrigin + d, {0, 2 * kPi, 0}, "top of the arc, turning left");
    ZkGePoint3d near;
    // The line from (9,2) to the arc's centre (4,2) crosses the arc at (6,2).
    ASSERT_EQ(pl->getClosestPointTo({9, 2, 0}, near), Zkad::eOk);
    expectNear(near, {6, 2, 0}, "closest on the arc");
    ASSERT_EQ(pl->getClosestPointTo({1, -3, 0}, near), Zkad::eOk);
    expectNear(near, {1, 0, 0}, "closest on the first segment");

    auto tri = triangle();
    double end = 0;
    tri->getEndParam(end);
    EXPECT_EQ(end, 3.0);
    double dist = 0;
    // Parameter 3 is the triangle's starting point again, but the distance there is the full 3 + 4
    // + 5, not 0.
    ASSERT_EQ(tri->getDistAtParam(3.0, dist), Zkad::eOk);
    EXPECT_NEAR(dist, 12.0, 1e-9);
    ASSERT_EQ(tri->getFirstDeriv(2.5, d), Zkad::eOk);
    expectNear(ZkGePoint3d::kOrigin + d, {-3, -4, 0}, "closing segment");
    double param = 0;
    // 9.5 is 3 + 4 + 2.5, so it lies halfway along the closing side of length 5.
    ASSERT_EQ(tri->getParamAtDist(9.5, param), Zkad::eOk);
    EXPECT_NEAR(param, 2.5, 1e-9);
}

TEST(PolylineCurve, IntersectionsGoSegmentBySegmentAndFindSharedVerticesOnce) {
    auto pl = bulged();
    auto tri = triangle();
    struct Case {
        const char* what;
        const ZkDbCurve* a;
        std::unique_ptr<ZkDbCurve> b;
        std::vector<ZkGePoint3d> expected;
    };
    // A Case owns its second curve through a unique_ptr and cannot be copied, so the cases are
    // moved in one by one and not listed in braces.
    std::vector<Case> cases;
    // A closed polyline would also be met at (0,2), on the side from (0,4) back to (0,0).
    cases.push_back({"horizontal line through the arc and the open end",
                     pl.get(),
                     std::make_unique<ZkDbLine>(ZkGePoint3d(-1, 2, 0), ZkGePoint3d(10, 2, 0)),
                     {{6, 2, 0}}});
    // The line runs along the whole side x = 3. Only the ends of that overlap are expected, each
    // once, though the neighbouring sides meet the line there too.
    cases.push_back({"line through a vertex of the triangle",
                     tri.get(),
                     std::make_unique<ZkDbLine>(ZkGePoint3d(3, -1, 0), ZkGePoint3d(3, 10, 0)),
                     {{3, 0, 0}, {3, 4, 0}}});
    // With radius 1 inside the arc's 2, the circle also stays clear of the straight segments at y
    // = 0 and y = 4.
    cases.push_back({"circle about the arc's centre",
                     pl.get(),
                     std::make_unique<ZkDbCircle>(ZkGePoint3d(4, 2, 0), ZkGeVector3d(0, 0, 1), 1.0),
                     {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZkGePoint3d> got;
        ASSERT_EQ(c.a->intersectWith(c.b.get(), got), Zkad::eOk);
        // The count matters as much as the search below: a vertex reported by both of its segments
        // would make the list too long.
        ASSERT_EQ(got.size(), c.expected.size());
        for (const ZkGePoint3d& want : c.expected) {
            bool found = false;
            for (const ZkGePoint3d& p : got)
                found = found || p.isEqualTo(want);
            EXPECT_TRUE(found) << want.x << "," << want.y;
        }
        // Either way round.
        std::vector<ZkGePoint3d> back;
        ASSERT_EQ(c.b->intersectWith(c.a, back), Zkad::eOk);
        EXPECT_EQ(back.size(), c.expected.size());
    }
    // Polyline with polyline: the first segments overlap from (0,0) to (3,0), the triangle's
    // corner (3,4) lies on the last segment, and the arc stays clear of the triangle.
    std::vector<ZkGePoint3d> both;
    // The triangle's closing side also touches (0,0) and (3,4), so these corners are found more
    // than once and must be merged.
    ASSERT_EQ(pl->intersectWith(tri.get(), both), Zkad::eOk);
    ASSERT_EQ(both.size(), 3u);
    for (const ZkGePoint3d& want :
         {ZkGePoint3d(0, 0, 0), ZkGePoint3d(3, 0, 0), ZkGePoint3d(3, 4, 0)}) {
        bool found = false;
        for (const ZkGePoint3d& p : both)
            found = found || p.isEqualTo(want);
        EXPECT_TRUE(found) << want.x << "," << want.y;
    }
}

TEST(PolylineCurve, EmptyAndSingleVertexPolylines) {
    ZkDbPolyline empty;
    ZkGePoint3d pt;
    EXPECT_EQ(empty.getPointAtParam(0.0, pt), Zkad::eInvalidInput);
    EXPECT_EQ(empty.getClosestPointTo({0, 0, 0}, pt), Zkad::eInvalidInput);
    std::vector<ZkGePoint3d> none;
    ZkDbLine line({0, 0, 0}, {1, 0, 0});
    // Having no segments is an error when a point is asked for, but here it just means no
    // intersections.
    EXPECT_EQ(empty.intersectWith(&line, none), Zkad::eOk);
    EXPECT_TRUE(none.empty());

    // With one vertex there is no segment, and parameter 0 is still a valid place at distance 0.
    ZkDb3dPolyline one({{2, 3, 4}});
    ASSERT_EQ(one.getPointAtParam(0.0, pt), Zkad::eOk);
    expectNear(pt, {2, 3, 4}, "single vertex");
    double dist = -1;
    ASSERT_EQ(one.getDistAtParam(0.0, dist), Zkad::eOk);
    EXPECT_EQ(dist, 0.0);
}

} // namespace db_polylinecurve_test
