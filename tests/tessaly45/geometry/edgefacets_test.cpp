/*
 * Builds straight and circular edges with the solid kernel and checks how they become index lists,
 * points, outline curves and reduced edge lists. The edges stay owned by the tests, while curves
 * made from them are new objects the caller must delete. The index and point tests start from a
 * list that already holds a marker, so they also prove that results are appended. One outline test
 * repeats the edge-on circle far from the origin, where coordinates round more coarsely.
 */
#include "tessaly45/geometry/edgefacets.h"

#include "solidkernel/api.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace geometry_edgefacets_test {

namespace {

struct EdgeDeleter {
    // Kernel entities are released through the kernel, not with delete. unique_ptr skips this call
    // for a null pointer, so an edge that was never made does not reach it.
    void operator()(EDGE* e) const { api_del_entity(e); }
};
using EdgePtr = std::unique_ptr<EDGE, EdgeDeleter>;

// Takes ownership of the raw curve pointers the outline call puts in the three lists, so a block
// left early by a failed ASSERT still frees them. Pass it by reference, since a copy would delete
// the same curves again.
struct Curves {
    std::vector<ZkGeCurve3d*> lines, arcs, circles;
    ~Curves() {
        for (auto* list : {&lines, &arcs, &circles})
            for (ZkGeCurve3d* c : *list)
                delete c;
    }
};

EdgePtr lineEdge(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    EDGE* e = nullptr;
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one. After a failure the test carries on with whatever e holds.
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    return EdgePtr(e);
}

// A circle (span 2 pi) or arc of radius r about the origin in the plane z = 0.
EdgePtr arcEdge(double r, double start, double end) {
    EDGE* e = nullptr;
    // The vector {r, 0, 0} sets both the radius and where angle 0 lies, and the ratio 1.0 makes
    // the ellipse a circle. An arc from 0 to pi / 2 with r = 5 therefore runs from (5,0,0) to
    // (0,5,0).
    EXPECT_TRUE(api_mk_ed_ellipse({0, 0, 0}, {0, 0, 1}, {r, 0, 0}, 1.0, start, end, e).ok());
    return EdgePtr(e);
}

// Fewer than two samples give no index, and otherwise the first and last samples are kept. For 100
// samples and 8 gaps the step is 12.5, cut down to whole numbers: 0, 12, 25, 37 and so on to 87,
// then 99, the last valid index, instead of 100.
TEST(TevbThinIndices, GivesTheDocumentedIndices) {
    struct Case {
        int n;
        std::vector<int> expected;
    } cases[] = {
        {0, {}},
        {1, {}},
        {2, {0, 1}},
        {3, {0, 1, 2}},
        {16, {0, 2, 5, 7, 10, 12, 15}},
        {20, {0, 2, 5, 7, 10, 12, 15, 17, 19}},
        {100, {0, 12, 25, 37, 50, 62, 75, 87, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<int> indices{-7};
        tevbThinIndices(c.n, 8, indices);
        std::vector<int> expected{-7};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(indices, expected);
    }
}

// A zero direction means no projection, so keepZ alone decides whether z survives. With a
// direction given, z is kept even though keepZ is false: along x, (1,2,3) becomes (0,2,3).
TEST(TevbFacetEdge, AStraightEdgeGivesItsEndsPlacedAsAsked) {
    EdgePtr edge = lineEdge({1, 2, 3}, {4, 6, 8});
    struct Case {
        const char* name;
        bool keepZ;
        ZkGeVector3d direction;
        ZkGePoint3d a, b;
    } cases[] = {
        {"kept", true, {0, 0, 0}, {1, 2, 3}, {4, 6, 8}},
        {"flattened", false, {0, 0, 0}, {1, 2, 0}, {4, 6, 0}},
        {"projected along x", false, {1, 0, 0}, {0, 2, 3}, {0, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZkGePoint3d> points{{9, 9, 9}};
        tevbFacetEdge(edge.get(), points, 0.01, c.keepZ, c.direction);
        ASSERT_EQ(points.size(), 3u);
        EXPECT_TRUE(points[1].isEqualTo(c.a));
        EXPECT_TRUE(points[2].isEqualTo(c.b));
    }
}

TEST(TevbFacetEdge, ACurvedEdgeStaysWithinTheToleranceAndTheSampleBound) {
    EdgePtr circle = arcEdge(10.0, 0, 2 * M_PI);
    // A chord spanning angle s on radius 10 leaves the circle by 10 * (1 - cos(s / 2)). At 0.1
    // that takes at least 23 chords, at 0.001 at least 223, so the sample bound has to allow 224
    // points.
    for (double tol : {0.1, 0.01, 0.001}) {
        SCOPED_TRACE(tol);
        std::vector<ZkGePoint3d> points;
        tevbFacetEdge(circle.get(), points, tol, true, ZkGeVector3d());
        ASSERT_GE(points.size(), 3u);
        EXPECT_LE(points.size(), static_cast<size_t>(kTevbEdgeSampleCap));
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].distanceTo(ZkGePoint3d::kOrigin), 10.0, 1e-9);
            if (i == 0) continue;
            // The chord's middle stays within the tolerance of the circle.
            const ZkGePoint3d mid = points[i - 1] + (points[i] - points[i - 1]) * 0.5;
            EXPECT_LE(10.0 - mid.distanceTo(ZkGePoint3d::kOrigin), tol * 1.0001);
        }
        EXPECT_TRUE(points.front().isEqualTo(points.back(), ZkGeTol(1e-6, 1e-6)));
    }
    // A tolerance the faceter refuses gives the sample bound exactly, evenly spread.
    std::vector<ZkGePoint3d> points;
    tevbFacetEdge(circle.get(), points, 0.0, true, ZkGeVector3d());
    EXPECT_EQ(points.size(), static_cast<size_t>(kTevbEdgeSampleCap));
}

TEST(TevbEdgeToOutlineCurves, ClassifiesWhatTheViewSees) {
    EdgePtr circle = arcEdge(5.0, 0, 2 * M_PI);
    EdgePtr arc = arcEdge(5.0, 0, M_PI / 2);
    EdgePtr line = lineEdge({0, 0, 0}, {3, 4, 0});
    // The circle lies in z = 0: seen along z it keeps its shape, seen along y it collapses onto
    // the x axis from -5 to 5.
    const ZkGeVector3d along(0, 0, 1), edgeOn(0, 1, 0);
    {
        SCOPED_TRACE("a straight edge: one segment");
        Curves c;
        tevbEdgeToOutlineCurves(line.get(), c.lines, c.arcs, c.circles, 0.01, true,
                                ZkGePoint3d::kOrigin, along, true);
        ASSERT_EQ(c.lines.size(), 1u);
        EXPECT_TRUE(c.arcs.empty() && c.circles.empty());
    }
    {
        SCOPED_TRACE("a circle along its axis, with chains: three chains joined at the far pair");
        Curves c;
        tevbEdgeToOutlineCurves(circle.get(), c.lines, c.arcs, c.circles, 0.01, true,
                                ZkGePoint3d::kOrigin, along, true);
        EXPECT_TRUE(c.arcs.empty() && c.circles.empty());
        ASSERT_GE(c.lines.size(), 8u);
        EXPECT_LE(c.lines.size(), 30u);
        double longest = 0.0;
        for (ZkGeCurve3d* l : c.lines) {
            // The cast is unchecked, so it relies on the lines list holding nothing but segments.
            auto* seg = static_cast<ZkGeLineSeg3d*>(l);
            EXPECT_NEAR(seg->startPoint().distanceTo(ZkGePoint3d::kOrigin), 5.0, 1e-6);
            longest = std::max(longest, seg->length());
        }
        // On radius 5 a chord shorter than 5 spans less than 60 degrees, while a stroke across the
        // circle would measure 10.
        EXPECT_LT(longest, 5.0); // chains, not a chord across
    }
    {
        SCOPED_TRACE("a circle along its axis, without chains: a full circle");
        Curves c;
        tevbEdgeToOutlineCurves(circle.get(), c.lines, c.arcs, c.circles, 0.01, true,
                                ZkGePoint3d::kOrigin, along, false);
        ASSERT_EQ(c.circles.size(), 1u);
        auto* full = static_cast<ZkGeCircArc3d*>(c.circles[0]);
        EXPECT_NEAR(full->radius(), 5.0, 1e-6);
        EXPECT_TRUE(full->center().isEqualTo(ZkGePoint3d::kOrigin, ZkGeTol(1e-6, 1e-6)));
    }
    {
        SCOPED_TRACE("a circle edge-on: one stroke across it");
        Curves c;
        tevbEdgeToOutlineCurves(circle.get(), c.lines, c.arcs, c.circles, 0.01, true,
                                ZkGePoint3d::kOrigin, edgeOn, true);
        ASSERT_EQ(c.lines.size(), 1u);
        EXPECT_NEAR(static_cast<ZkGeLineSeg3d*>(c.lines[0])->length(), 10.0, 1e-3);
    }
    {
        SCOPED_TRACE("an open arc without chains: a three-point arc");
        Curves c;
        tevbEdgeToOutlineCurves(arc.get(), c.lines, c.arcs, c.circles, 0.01, false,
                                ZkGePoint3d::kOrigin, ZkGeVector3d(), false);
        ASSERT_EQ(c.arcs.size(), 1u);
        EXPECT_NEAR(static_cast<ZkGeCircArc3d*>(c.arcs[0])->radius(), 5.0, 1e-6);
    }
    {
        SCOPED_TRACE("an open arc with chains: thinned segments from end to end");
        Curves c;
        tevbEdgeToOutlineCurves(arc.get(), c.lines, c.arcs, c.circles, 0.01, false,
                                ZkGePoint3d::kOrigin, ZkGeVector3d(), true);
        // Guards front() and back() below, which pin the order and direction of the chain: it
        // starts where the arc starts and ends where it ends.
        ASSERT_GE(c.lines.size(), 2u);
        EXPECT_TRUE(static_cast<ZkGeLineSeg3d*>(c.lines.front())
                        ->startPoint()
                        .isEqualTo({5, 0, 0}, ZkGeTol(1e-6, 1e-6)));
        EXPECT_TRUE(static_cast<ZkGeLineSeg3d*>(c.lines.back())
                        ->endPoint()
                        .isEqualTo({0, 5, 0}, ZkGeTol(1e-6, 1e-6)));
    }
    {
        SCOPED_TRACE("no edge: nothing");
        Curves c;
        tevbEdgeToOutlineCurves(nullptr, c.lines, c.arcs, c.circles, 0.01, false,
                                ZkGePoint3d::kOrigin, ZkGeVector3d(), true);
        EXPECT_TRUE(c.lines.empty() && c.arcs.empty() && c.circles.empty());
    }
}

// Ends match in either order. Without z, bottom and top both join (0,0) and (1,0), so top is
// dropped; with z, 0 and 5 keep them apart. The edge other shares just one end and stays. The
// results are the input pointers, still owned here.
TEST(TevbRemoveCoincidentEdges, KeepsTheFirstOfEdgesWithTheSameEnds) {
    EdgePtr bottom = lineEdge({0, 0, 0}, {1, 0, 0});
    EdgePtr top = lineEdge({1, 0, 5}, {0, 0, 5}); // same ends in x and y, turned round
    EdgePtr other = lineEdge({0, 0, 0}, {0, 1, 0});
    const std::vector<EDGE*> in{bottom.get(), top.get(), other.get()};
    std::vector<EDGE*> flat, full;
    tevbRemoveCoincidentEdges(in, flat, false);
    tevbRemoveCoincidentEdges(in, full, true);
    EXPECT_EQ(flat, (std::vector<EDGE*>{bottom.get(), other.get()}));
    EXPECT_EQ(full, in);
}

} // namespace

// A circle of radius 7 on a tilted plane seen edge-on is one stroke across it wherever it
// stands: far out the rounding of the coordinates put its samples a hair off the line through
// its first two, and it came out as 21 overlapping strokes at a million units (nothing without
// chains).
TEST(TevbEdgeToOutlineCurves, ACircleSeenEdgeOnFarFromTheOriginIsOneStroke) {
    const ZkGeVector3d normal = ZkGeVector3d(1, 2, 3).normal();
    // Perpendicular to the normal, so it lies in the circle's plane and serves both as the radius
    // vector and, normalised, as the edge-on view direction.
    const ZkGeVector3d major = normal.perpVector().normal() * 7.0;
    for (const double far : {0.0, 3e5, 1e6, -7e6})
        for (const bool chains : {true, false}) {
            SCOPED_TRACE(std::to_string(far) + (chains ? " with chains" : " without"));
            const ZkGePoint3d centre(far, far * 0.6, -far * 0.3);
            EDGE* e = nullptr;
            ASSERT_TRUE(api_mk_ed_ellipse(centre, normal, major, 1.0, 0, 2 * M_PI, e).ok());
            EdgePtr circle(e);
            Curves c;
            tevbEdgeToOutlineCurves(circle.get(), c.lines, c.arcs, c.circles, 0.01, true, centre,
                                    major.normal(), chains);
            ASSERT_EQ(c.lines.size(), 1u);
            EXPECT_TRUE(c.arcs.empty() && c.circles.empty());
            // Across the sampled circle: within the chord tolerance of its diameter.
            EXPECT_NEAR(static_cast<ZkGeLineSeg3d*>(c.lines[0])->length(), 14.0, 0.02);
        }
}

} // namespace geometry_edgefacets_test
