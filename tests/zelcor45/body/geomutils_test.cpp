/*
 * Checks the geometry helpers on small shapes whose answers can be worked out by hand: box corners
 * and face planes, polygon hulls around arcs, directions where segments join, arc end points,
 * curve midpoints and the sorting of profiles into known shapes. The corner list of a box is fed
 * straight into the plane builder, so the order of the corners is part of what the two helpers
 * agree on. Planes and hull segments come back as raw pointers that the test deletes, while
 * profile curves travel in unique pointers. Several outputs are filled with marker values before a
 * call, so a result that is left untouched or not replaced shows up.
 */
#include "zelcor45/body/geomutils.h"

#include "tevbase/profile.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace body_geomutils_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The plane vectors own what their raw pointers name, so a test has to free them by hand. Clearing
// afterwards leaves no dangling pointers when the same vector is passed to the next call.
void freePlanes(std::vector<ZkGePlane*>& planes) {
    for (ZkGePlane* p : planes)
        delete p;
    planes.clear();
}

} // namespace

TEST(GeometryUtilities, BoxCornersAndFacePlanesPointOutOfTheBox) {
    Zkad::ErrorStatus status = Zkad::eNotApplicable;
    std::vector<ZkGePoint3d> corners;
    tevbAppendBoxCorners(status, ZkGeBoundBlock3d({0, 0, 0}, {1, 2, 3}), corners);
    ASSERT_EQ(status, Zkad::eOk);
    // The first four corners go round the y = 0 face and the last four round the y = 2 face, which
    // starts at x = 1. Corner 4 therefore sits behind corner 1, and corner 5 behind corner 0. The
    // plane builder sees nothing but this order, so changing it would change which faces come out.
    const std::vector<ZkGePoint3d> expected = {{0, 0, 0}, {1, 0, 0}, {1, 0, 3}, {0, 0, 3},
                                               {1, 2, 0}, {0, 2, 0}, {0, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(corners, expected);

    std::vector<ZkGePlane*> planes;
    tevbPlanesFromPoints(status, corners, planes);
    ASSERT_EQ(status, Zkad::eOk);
    // An assertion that stops the test, because the loop below indexes six planes.
    ASSERT_EQ(planes.size(), 6u);
    // Top, bottom, front (y0), back (y1), left (x0), right (x1).
    const ZkGeVector3d normals[6] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0},
                                     {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    const ZkGePoint3d centre(0.5, 1, 1.5);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(planes[i]->normal().isEqualTo(normals[i])) << i;
        // The normal alone does not show where a plane stands. The top plane at z = 3 has the
        // centre 1.5 below it, giving -1.5; the same normal on the bottom face would give +1.5.
        EXPECT_LT(planes[i]->signedDistanceTo(centre), 0.0) << i;
    }
    freePlanes(planes);

    // A flat box: four corners and one plane.
    corners.clear();
    // Lowest and highest z are both 5, so the eight corners would coincide in pairs; four distinct
    // ones are expected.
    tevbAppendBoxCorners(status, ZkGeBoundBlock3d({0, 0, 5}, {2, 3, 5}), corners);
    EXPECT_EQ(corners.size(), 4u);
    tevbBoundBlockPlanes(status, ZkGeBoundBlock3d({0, 0, 5}, {2, 3, 5}), planes);
    EXPECT_EQ(status, Zkad::eOk);
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_NEAR(planes[0]->pointOnPlane().z, 5.0, 1e-12);
    freePlanes(planes);

    // Not a box, or a count that is no box: 3 and nothing.
    ZkGeBoundBlock3d turned({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1});
    // The four corners of the flat box are still in the vector and would spoil the check for an
    // empty result.
    corners.clear();
    // The third side (0, 1, 1) leans along the second (0, 1, 0): their dot product is 1, not 0, so
    // the block is skewed.
    tevbAppendBoxCorners(status, turned, corners);
    EXPECT_EQ(status, Zkad::eInvalidInput);
    EXPECT_TRUE(corners.empty());
    tevbPlanesFromPoints(status, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, planes);
    EXPECT_EQ(status, Zkad::eInvalidInput);
    EXPECT_TRUE(planes.empty());
}

// Each face plane keeps the two edges it is made from as its axes.
TEST(GeometryUtilities, FacePlanesKeepTheirEdgesAsAxes) {
    // One face to look at: the points handed in, the index of the plane among those built, and the
    // origin and axes expected of it.
    struct Case {
        std::vector<ZkGePoint3d> points;
        size_t plane;
        ZkGePoint3d origin;
        // Full edges, not unit vectors: their lengths must survive as well as their directions.
        ZkGeVector3d u, v;
    };
    const std::vector<ZkGePoint3d> box = {{0, 0, 0}, {1, 0, 0}, {1, 0, 3}, {0, 0, 3},
                                          {1, 2, 0}, {0, 2, 0}, {0, 2, 3}, {1, 2, 3}};
    // For four points the origin is the first, u runs to the second and v to the last: (0, 1, 0) -
    // (1, 1, 0) = (-1, 0, 0). For the box, plane 0 starts at corner 3, with u to corner 2 and v to
    // corner 6. In the box rows u x v points out of the box, for example (1, 0, 0) x (0, -2, 0) =
    // (0, 0, -2) for the bottom.
    const Case cases[] = {
        {{{1, 1, 0}, {1, 3, 0}, {0, 3, 0}, {0, 1, 0}}, 0, {1, 1, 0}, {0, 2, 0}, {-1, 0, 0}},
        {box, 0, {0, 0, 3}, {1, 0, 0}, {0, 2, 0}},
        {box, 1, {0, 2, 0}, {1, 0, 0}, {0, -2, 0}},
        {box, 5, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        Zkad::ErrorStatus status = Zkad::eNotApplicable;
        std::vector<ZkGePlane*> planes;
        tevbPlanesFromPoints(status, c.points, planes);
        ASSERT_EQ(status, Zkad::eOk);
        ASSERT_GT(planes.size(), c.plane);
        ZkGePoint3d origin;
        ZkGeVector3d u, v;
        planes[c.plane]->getCoordSystem(origin, u, v);
        EXPECT_TRUE(origin.isEqualTo(c.origin)) << c.points.size() << " " << c.plane;
        EXPECT_TRUE(u.isEqualTo(c.u)) << c.points.size() << " " << c.plane;
        EXPECT_TRUE(v.isEqualTo(c.v)) << c.points.size() << " " << c.plane;
        freePlanes(planes);
    }
}

TEST(GeometryUtilities, ArcHullsEncloseTheArc) {
    const ZkGeCircArc3d quarter({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 0.0, kPi / 2);
    // The marker point must be gone afterwards: despite its name, the call replaces what the
    // vector holds.
    std::vector<ZkGePoint3d> points = {{7, 7, 7}};
    // Two tangents, at the ends of the quarter, meet once at (1, 1, 0), which gives start, meeting
    // point and end: n + 1 points.
    tevbAppendArcHullPoints(quarter, 2, points, false);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points[0].isEqualTo({1, 0, 0}));
    EXPECT_TRUE(points[1].isEqualTo({1, 1, 0}));
    EXPECT_TRUE(points[2].isEqualTo({0, 1, 0}));

    // Three tangents at 0, 45 and 90 degrees meet at 22.5 and 67.5 degrees. The last argument
    // reverses the order, so the list begins at the arc's end.
    tevbAppendArcHullPoints(quarter, 3, points, true);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(points[0].isEqualTo({0, 1, 0}));
    EXPECT_TRUE(points[3].isEqualTo({1, 0, 0}));
    // Each tangent meeting lies outside the circle, at 1 / cos(pi / 8) from the centre.
    for (int i : {1, 2})
        EXPECT_NEAR(points[i].distanceTo(ZkGePoint3d::kOrigin), 1.0 / std::cos(kPi / 8), 1e-12);

    std::vector<ZkGeLineSeg3d*> segments;
    // Four hull points make three segments, and the caller has to delete them.
    tevbAppendArcHullSegments(quarter, 3, segments, false);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_TRUE(segments[0]->startPoint().isEqualTo({1, 0, 0}));
    EXPECT_TRUE(segments[2]->endPoint().isEqualTo({0, 1, 0}));
    for (ZkGeLineSeg3d* s : segments)
        delete s;
}

TEST(GeometryUtilities, SegmentJointDirections) {
    ZkGeVector3d direction(9, 9, 9);
    // A joined corner expects the unit vector of the second direction minus the first: (0, 1, 0) -
    // (1, 0, 0) gives (-1, 1, 0) before scaling. Straight on, that difference is zero, and the
    // common direction is expected instead.
    struct Case {
        const char* what;
        ZkGeLineSeg3d first, second;
        bool joined;
        ZkGeVector3d expected;
    } cases[] = {
        {"corner", ZkGeLineSeg3d({0, 0, 0}, {1, 0, 0}), ZkGeLineSeg3d({1, 0, 0}, {1, 1, 0}), true,
         ZkGeVector3d(-1, 1, 0).normal()},
        {"straight on",
         ZkGeLineSeg3d({0, 0, 0}, {1, 0, 0}),
         ZkGeLineSeg3d({1, 0, 0}, {2, 0, 0}),
         true,
         {1, 0, 0}},
        // The first starts where the second ends: the second is taken the other way.
        {"end to start", ZkGeLineSeg3d({0, 0, 0}, {1, 0, 0}), ZkGeLineSeg3d({0, 1, 0}, {0, 0, 0}),
         true, ZkGeVector3d(-1, 1, 0).normal()},
        {"apart",
         ZkGeLineSeg3d({0, 0, 0}, {1, 0, 0}),
         ZkGeLineSeg3d({5, 0, 0}, {6, 0, 0}),
         false,
         {9, 9, 9}},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that "apart" proves a failed call leaves the output alone
        // and no earlier answer leaks in.
        direction = ZkGeVector3d(9, 9, 9);
        EXPECT_EQ(tevbSegmentJointDirection(c.first, c.second, direction), c.joined) << c.what;
        EXPECT_TRUE(direction.isEqualTo(c.expected)) << c.what;
    }
}

TEST(GeometryUtilities, ArcEndPointsAndCurveMidPoints) {
    ZkGeCircArc2d arc({0, 0}, 2.0, 0.0, 2 * kPi);
    tevbSetArcEndPoints({0, 2}, {2, 0}, arc); // counter-clockwise: three quarters
    EXPECT_TRUE(arc.startPoint().isEqualTo({0, 2}));
    EXPECT_TRUE(arc.endPoint().isEqualTo({2, 0}));
    // The start is at 90 degrees and the end at 0, so the end angle has to be taken a full turn
    // further on: 360 - 90 = 270 degrees.
    EXPECT_NEAR(arc.endAng() - arc.startAng(), 1.5 * kPi, 1e-12);

    ZkGeCircArc2d clockwise({0, 0}, 2.0, 0.0, 1.0, ZkGeVector2d::kXAxis, true);
    tevbSetArcEndPoints({0, 2}, {2, 0}, clockwise); // clockwise: one quarter
    EXPECT_TRUE(clockwise.isClockWise());
    EXPECT_TRUE(clockwise.startPoint().isEqualTo({0, 2}));
    EXPECT_TRUE(clockwise.endPoint().isEqualTo({2, 0}));
    // Angles of a clockwise arc still grow from start to end, so the sweep is positive here too.
    EXPECT_NEAR(clockwise.endAng() - clockwise.startAng(), 0.5 * kPi, 1e-12);

    // Equal end points mean the whole circle, not an arc of no length.
    tevbSetArcEndPoints({2, 0}, {2, 0}, arc);
    EXPECT_TRUE(arc.isClosed());

    ZkGePoint2d mid;
    tevbCurve2dMidPoint(ZkGeLineSeg2d({0, 0}, {4, 2}), mid);
    EXPECT_TRUE(mid.isEqualTo({2, 1}));
    // The midpoint lies on the curve, at the top of the half circle, not at (0, 0) in the middle
    // of its chord.
    tevbCurve2dMidPoint(ZkGeCircArc2d({0, 0}, 1.0, 0.0, kPi), mid);
    EXPECT_TRUE(mid.isEqualTo({0, 1}));
}

namespace {

// Moves the curves, in the order given, into a profile of one loop. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<TevProfile> ringOf(std::vector<std::unique_ptr<ZkGeCurve2d>> curves) {
    TevProfileLoop loop;
    for (auto& c : curves)
        loop.appendCurve(std::move(c));
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(p->addLoop(std::move(loop)), Zkad::eOk);
    return p;
}

// Ends the recursion of the template below. It has to be declared first, since a call without
// arguments finds nothing by argument-dependent lookup.
std::vector<std::unique_ptr<ZkGeCurve2d>> curves() {
    return {};
}

// An initializer list cannot hold move-only unique pointers, so the list is built by recursion:
// the rest first, then the first curve put in front, which keeps the order of the arguments.
template <class... More>
std::vector<std::unique_ptr<ZkGeCurve2d>> curves(std::unique_ptr<ZkGeCurve2d> first, More... more) {
    std::vector<std::unique_ptr<ZkGeCurve2d>> list = curves(std::move(more)...);
    list.insert(list.begin(), std::move(first));
    return list;
}

std::unique_ptr<ZkGeCurve2d> line(double x0, double y0, double x1, double y1) {
    return std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(x0, y0), ZkGePoint2d(x1, y1));
}

// Angles count from the direction ref. With ref (0, 1), 0 to pi runs from the top through the left
// side to the bottom.
std::unique_ptr<ZkGeCurve2d> arc(ZkGePoint2d c, double r, double a0, double a1, ZkGeVector2d ref) {
    return std::make_unique<ZkGeCircArc2d>(c, r, a0, a1, ref);
}

} // namespace

TEST(GeometryUtilities, ProfilesAreRecognisedAndNormalised) {
    // None of the answers expected below, so the call must have written the kind itself.
    int kind = 9;
    TevProfile out;
    // A circle of two half arcs becomes four quarter arcs about the same centre.
    auto circle =
        ringOf(curves(arc({1, 1}, 2, 0, kPi, {1, 0}), arc({1, 1}, 2, kPi, 2 * kPi, {1, 0})));
    ASSERT_EQ(tevbNormalizeProfile(circle.get(), &out, kind), Zkad::eOk);
    EXPECT_EQ(kind, 1);
    ASSERT_EQ(out.numLoops(), 1u);
    ASSERT_EQ(out.getLoop(0)->numCurves(), 4u);
    EXPECT_NEAR(out.getLoop(0)->signedArea(), kPi * 4, 1e-2);
    // The first quarter starts at 225 degrees, about (-0.414, -0.414), although the input circle
    // started at 0. The cast is unchecked and relies on the loop holding arcs.
    const auto* first = static_cast<const ZkGeCircArc2d*>(out.getLoop(0)->curveAt(0));
    EXPECT_TRUE(
        first->startPoint().isEqualTo(ZkGePoint2d(1, 1) + ZkGeVector2d(-1, -1).normal() * 2.0));

    // A rectangle: its four lines, in order.
    TevProfile rect;
    ASSERT_EQ(rect.makeRectangle(4, 2), Zkad::eOk);
    TevProfile rectOut;
    ASSERT_EQ(tevbNormalizeProfile(&rect, &rectOut, kind), Zkad::eOk);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(rectOut.getLoop(0)->numCurves(), 4u);

    // An oval starting with its left half arc (reference along +y).
    auto oval = ringOf(curves(arc({0, 0}, 1, 0, kPi, {0, 1}), line(0, -1, 2, -1),
                              arc({2, 0}, 1, 0, kPi, {0, -1}), line(2, 1, 0, 1)));
    TevProfile ovalOut;
    ASSERT_EQ(tevbNormalizeProfile(oval.get(), &ovalOut, kind), Zkad::eOk);
    EXPECT_EQ(kind, 2);
    ASSERT_EQ(ovalOut.numLoops(), 1u);
    EXPECT_EQ(ovalOut.getLoop(0)->numCurves(), 4u);
    // The 2 by 2 middle plus two half discs of radius 1. A positive area also shows that the loop
    // still runs counter-clockwise.
    EXPECT_NEAR(ovalOut.getLoop(0)->signedArea(), 4 + kPi, 1e-2);

    // A rectangle with a degenerate fifth side is none of them: nothing built.
    auto five = ringOf(curves(line(0, 0, 2, 0), line(2, 0, 2, 1), line(2, 1, 0, 1),
                              line(0, 1, 0, 0), line(0, 0, 0, 0)));
    TevProfile fiveOut;
    // An unknown shape is an answer, not an error: the status is eOk and the kind is -1. An error
    // status is kept for a profile that is null or has no loops.
    ASSERT_EQ(tevbNormalizeProfile(five.get(), &fiveOut, kind), Zkad::eOk);
    EXPECT_EQ(kind, -1);
    EXPECT_TRUE(fiveOut.isEmpty());

    TevProfile empty;
    EXPECT_EQ(tevbNormalizeProfile(&empty, &fiveOut, kind), Zkad::eInvalidInput);
    EXPECT_EQ(tevbNormalizeProfile(nullptr, &fiveOut, kind), Zkad::eInvalidInput);
}

// Far from the origin the tangents' meeting points carry the rounding of the coordinates: a hull
// keeps every corner wherever the arc stands, each at r / cos(step / 2) from the centre.
TEST(GeometryUtilities, ArcHullsKeepEveryCornerFarFromTheOrigin) {
    struct Case {
        ZkGePoint3d centre;
        ZkGeVector3d normal;
        double radius, sweep;
        int n;
    };
    const Case cases[] = {
        {{1e6, 6e5, 0}, {0, 0, 1}, 10, kPi / 2, 9},  {{1e6, 1e6, 0}, {0, 0, 1}, 10, kPi / 2, 9},
        {{1e6, 1e6, 0}, {0, 0, 1}, 10, kPi, 17},      {{1e6, 6e5, 0}, {0, 0, -1}, 10, 2.5, 2},
        {{0, 0, 0}, {0, 0, 1}, 10, kPi / 2, 9},       {{5e5, -3e5, 2e5}, {0, 0.6, 0.8}, 3, 1.2, 5},
    };
    for (const Case& c : cases) {
        const ZkGeCircArc3d arc(c.centre, c.normal, c.normal.perpVector(), c.radius, 0.0, c.sweep);
        std::vector<ZkGePoint3d> points;
        tevbAppendArcHullPoints(arc, c.n, points, false);
        ASSERT_EQ(points.size(), static_cast<size_t>(c.n + 1)) << c.centre.x << " n " << c.n;
        // The n tangents include those at both ends, so there are n - 1 steps. Nine over a quarter
        // turn give 11.25 degrees each and corners at about 10.048 for radius 10; two over 2.5
        // radians give one corner at about 31.7.
        const double corner = c.radius / std::cos(c.sweep / (c.n - 1) / 2);
        // Points 0 and n are the arc's own ends, at the plain radius, so they are left out.
        for (int i = 1; i < c.n; ++i)
            EXPECT_NEAR(points[i].distanceTo(c.centre), corner, 1e-6 * c.radius)
                << c.centre.x << " n " << c.n << " corner " << i;
    }
}

} // namespace body_geomutils_test
