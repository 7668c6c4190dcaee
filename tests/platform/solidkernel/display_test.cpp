#include "support.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace display_test {

namespace {

struct EdgeCounts {
    int visible = 0; // result edges with a visible segment
    int hidden = 0;  // result edges that are hidden throughout
    int visibleSegments = 0;
};

EdgeCounts hiddenLineCounts(BODY* body, const ZkGeVector3d& v) {
    AHL ahl;
    ahl.set_smooth_angle(0.1, 1);
    ahl.set_view({0, 0, 0}, {-v.x, -v.y, -v.z}, false);
    BODY* const bodies[] = {body};
    ahl.set_bodies(1, bodies);
    EdgeCounts counts;
    EXPECT_TRUE(ahl.compute_hidden_line().ok());
    std::vector<AHL_EDGE*> results;
    EXPECT_TRUE(ahl.get_hidden_line_results(results).ok());
    for (AHL_EDGE* edge : results) {
        bool anyVisible = false;
        for (const AHL_SEGMENT& s : edge->segment_list()) {
            EXPECT_LT(s.start_pt(), s.end_pt());
            if (s.visibility() == AHL_SEGMENT::visible) {
                anyVisible = true;
                ++counts.visibleSegments;
            }
        }
        ++(anyVisible ? counts.visible : counts.hidden);
        edge->release();
    }
    return counts;
}

TEST(SolidKernelHiddenLines, BoxSeenFromAboveShowsItsTopEdges) {
    BodyPtr block = makeBlock({0, 0, 0}, {2, 1, 1});
    EdgeCounts counts = hiddenLineCounts(block.get(), {0, 0, 1});
    // The four upright edges are seen end-on and give nothing; the bottom is hidden.
    EXPECT_EQ(counts.visible, 4);
    EXPECT_EQ(counts.visibleSegments, 4);
    EXPECT_EQ(counts.hidden, 4);
}

TEST(SolidKernelHiddenLines, CubeSeenAlongTheDiagonalShowsNineEdges) {
    BodyPtr cube = makeBlock({0, 0, 0}, {1, 1, 1});
    EdgeCounts counts = hiddenLineCounts(cube.get(), {1, 1, 1});
    EXPECT_EQ(counts.visible, 9);
    EXPECT_EQ(counts.hidden, 3);
}

TEST(SolidKernelHiddenLines, PartlyHiddenEdgeIsSplitAtTheOccluder) {
    // A tall block in front of a long low one, seen from +y: the low block's front top edge
    // (y = 1, z = 1) is hidden behind the tall block between x = 4 and x = 6.
    BodyPtr body = makeBlock({0, 0, 0}, {10, 1, 1});
    ASSERT_TRUE(api_combine_body(makeBlock({4, 2, 0}, {6, 3, 5}).release(), body.get()).ok());
    AHL ahl;
    ahl.set_view({0, 0, 0}, {0, -1, 0}, false);
    BODY* const bodies[] = {body.get()};
    ahl.set_bodies(1, bodies);
    ASSERT_TRUE(ahl.compute_hidden_line().ok());
    std::vector<AHL_EDGE*> results;
    ASSERT_TRUE(ahl.get_hidden_line_results(results).ok());
    int found = 0;
    for (AHL_EDGE* e : results) {
        const EDGE* edge = e->edge();
        ZkGePoint3d s = edge->start_pos(), t = edge->end_pos();
        if (!(s.y == 1 && t.y == 1 && s.z == 1 && t.z == 1)) continue;
        ++found;
        const auto& segs = e->segment_list();
        ASSERT_EQ(segs.size(), 3u);
        EXPECT_EQ(segs[0].visibility(), AHL_SEGMENT::visible);
        EXPECT_EQ(segs[1].visibility(), AHL_SEGMENT::hidden);
        EXPECT_EQ(segs[2].visibility(), AHL_SEGMENT::visible);
        double a = edge->geometry()->eval_position(segs[1].start_pt()).x;
        double b = edge->geometry()->eval_position(segs[1].end_pt()).x;
        EXPECT_NEAR(std::min(a, b), 4, 1e-6);
        EXPECT_NEAR(std::max(a, b), 6, 1e-6);
    }
    EXPECT_EQ(found, 1);
}

TEST(SolidKernelHiddenLines, CylinderSeenAlongItsAxisShowsOneCircle) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 3}, 1, 1, 1, nullptr, raw).ok());
    BodyPtr cylinder(raw);
    EdgeCounts counts = hiddenLineCounts(raw, {0, 0, 1});
    EXPECT_EQ(counts.visible, 1);
    EXPECT_EQ(counts.visibleSegments, 1);
}

TEST(SolidKernelHiddenLines, OutlineMarksEdgesBetweenFrontAndBackFaces) {
    BodyPtr cube = makeBlock({0, 0, 0}, {1, 1, 1});
    AHL ahl;
    ahl.set_outline(1);
    ahl.set_view({0, 0, 0}, {-1, -1, -1}, false);
    BODY* const bodies[] = {cube.get()};
    ahl.set_bodies(1, bodies);
    ASSERT_TRUE(ahl.compute_hidden_line().ok());
    std::vector<AHL_EDGE*> results;
    ASSERT_TRUE(ahl.get_hidden_line_results(results).ok());
    int outline = 0, inner = 0;
    for (AHL_EDGE* e : results)
        for (const AHL_SEGMENT& s : e->segment_list())
            if (s.visibility() == AHL_SEGMENT::visible) ++(s.outline() ? outline : inner);
    // The hexagon around the cube, and the three edges meeting at the near corner.
    EXPECT_EQ(outline, 6);
    EXPECT_EQ(inner, 3);
}

TEST(SolidKernelHiddenLines, PerspectiveFromAboveTheTopShowsOnlyTheTop) {
    // The eye over the middle of the top face sees the four top edges; the upright edges run
    // towards the eye's foot behind the top face and the bottom is hidden.
    BodyPtr block = makeBlock({0, 0, 0}, {1, 1, 1});
    AHL ahl;
    ahl.set_view({0.5, 0.5, 5}, {0.5, 0.5, 0}, true);
    BODY* const bodies[] = {block.get()};
    ahl.set_bodies(1, bodies);
    ASSERT_TRUE(ahl.compute_hidden_line().ok());
    std::vector<AHL_EDGE*> results;
    ASSERT_TRUE(ahl.get_hidden_line_results(results).ok());
    int visible = 0, hidden = 0;
    for (AHL_EDGE* e : results) {
        ASSERT_EQ(e->segment_list().size(), 1u);
        const bool top = e->edge()->start_pos().z == 1 && e->edge()->end_pos().z == 1;
        EXPECT_EQ(e->segment_list()[0].visibility(),
                  top ? AHL_SEGMENT::visible : AHL_SEGMENT::hidden);
        ++(top ? visible : hidden);
    }
    EXPECT_EQ(visible, 4);
    EXPECT_EQ(hidden, 8);
}

TEST(SolidKernelHiddenLines, BodiesHideOneAnother) {
    // Seen from above, the lower block lies wholly behind the upper one.
    BodyPtr upper = makeBlock({0, 0, 0}, {2, 2, 1});
    BodyPtr lower = makeBlock({0.5, 0.5, -3}, {1.5, 1.5, -2});
    AHL ahl;
    ahl.set_view({0, 0, 0}, {0, 0, -1}, false);
    BODY* const bodies[] = {upper.get(), lower.get()};
    ahl.set_bodies(2, bodies);
    ASSERT_TRUE(ahl.compute_hidden_line().ok());
    std::vector<AHL_EDGE*> results;
    ASSERT_TRUE(ahl.get_hidden_line_results(results).ok());
    int lowerEdges = 0;
    bool upperSeen = false;
    for (AHL_EDGE* e : results) {
        if (e->edge()->owner() == upper.get()) {
            upperSeen = true;
            continue;
        }
        EXPECT_TRUE(upperSeen) << "results come in body order";
        ASSERT_EQ(e->edge()->owner(), lower.get());
        ++lowerEdges;
        for (const AHL_SEGMENT& s : e->segment_list())
            EXPECT_EQ(s.visibility(), AHL_SEGMENT::hidden);
    }
    EXPECT_EQ(lowerEdges, 8);
}

// The outlines of curved faces come after the body's edges as result edges of their own, on
// free edges the AHL owns.
TEST(SolidKernelHiddenLines, CylinderFromTheSideHasTwoOutlineRulings) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 4}, 1, 1, 1, nullptr, raw).ok());
    BodyPtr cylinder(raw);
    // Seen along -y the seam of the side face lies on the outline; along -x it faces the viewer.
    const ZkGeVector3d views[] = {{0, 1, 0}, {1, 0, 0}, {1, -1, 0}};
    for (const ZkGeVector3d& v : views) {
        SCOPED_TRACE(testing::Message() << v.x << " " << v.y << " " << v.z);
        AHL ahl;
        ahl.set_smooth_angle(0.1, 1);
        ahl.set_view({0, 0, 0}, {-v.x, -v.y, -v.z}, false);
        BODY* const bodies[] = {raw};
        ahl.set_bodies(1, bodies);
        ASSERT_TRUE(ahl.compute_hidden_line().ok());
        std::vector<AHL_EDGE*> results;
        ASSERT_TRUE(ahl.get_hidden_line_results(results).ok());
        int rulings = 0, circles = 0;
        bool outlinesStarted = false;
        for (AHL_EDGE* e : results) {
            const EDGE* edge = e->edge();
            if (edge->owner() == raw) {
                EXPECT_FALSE(outlinesStarted);
                ++circles;
                continue;
            }
            outlinesStarted = true;
            ++rulings;
            EXPECT_TRUE(is_linear_edge(edge));
            ASSERT_EQ(e->segment_list().size(), 1u);
            const AHL_SEGMENT& s = e->segment_list()[0];
            EXPECT_EQ(s.visibility(), AHL_SEGMENT::visible);
            EXPECT_EQ(s.outline(), AHL_SEGMENT::on_outline);
            const ZkGePoint3d a = edge->geometry()->eval_position(s.start_pt());
            const ZkGePoint3d b = edge->geometry()->eval_position(s.end_pt());
            EXPECT_NEAR(std::fabs(b.z - a.z), 4, 1e-6);
            EXPECT_NEAR(std::hypot(a.x, a.y), 1, 1e-6);
            EXPECT_NEAR((a.x * v.x + a.y * v.y) / std::hypot(v.x, v.y), 0, 1e-6)
                << "the ruling where the side turns away";
        }
        EXPECT_EQ(rulings, 2);
        EXPECT_EQ(circles, 2);
    }
}

TEST(SolidKernelHiddenLines, SphereOutlineIsAGreatCircleFromAnyView) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_sphere({0, 0, 0}, 2, raw).ok());
    BodyPtr sphere(raw);
    const ZkGeVector3d views[] = {{0, 1, 0}, {1, 1, 1}, {0, 0, 1}, {-1, 2, 0.5}};
    for (const ZkGeVector3d& v : views) {
        SCOPED_TRACE(testing::Message() << v.x << " " << v.y << " " << v.z);
        const double vl = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        AHL ahl;
        ahl.set_smooth_angle(0.1, 1);
        ahl.set_view({0, 0, 0}, {-v.x, -v.y, -v.z}, false);
        BODY* const bodies[] = {raw};
        ahl.set_bodies(1, bodies);
        ASSERT_TRUE(ahl.compute_hidden_line().ok());
        std::vector<AHL_EDGE*> results;
        ASSERT_TRUE(ahl.get_hidden_line_results(results).ok());
        double length = 0;
        for (AHL_EDGE* e : results) {
            ASSERT_EQ(e->edge()->owner(), nullptr) << "a sphere has no edge of its own to draw";
            const curve* c = e->edge()->geometry();
            ASSERT_NE(c, nullptr);
            for (const AHL_SEGMENT& s : e->segment_list()) {
                EXPECT_EQ(s.visibility(), AHL_SEGMENT::visible);
                const int n = 64;
                ZkGePoint3d prev = c->eval_position(s.start_pt());
                for (int k = 1; k <= n; ++k) {
                    const ZkGePoint3d p =
                        c->eval_position(s.start_pt() + (s.end_pt() - s.start_pt()) * k / n);
                    EXPECT_NEAR(p.distanceTo(ZkGePoint3d()), 2, 1e-4);
                    EXPECT_NEAR((p.x * v.x + p.y * v.y + p.z * v.z) / vl, 0, 1e-4);
                    length += p.distanceTo(prev);
                    prev = p;
                }
            }
        }
        EXPECT_NEAR(length, 4 * M_PI, 1e-2);
    }
}

TEST(SolidKernelHiddenLines, ResultsNeedAComputedView) {
    AHL ahl;
    std::vector<AHL_EDGE*> results;
    EXPECT_FALSE(ahl.compute_hidden_line().ok());
    EXPECT_FALSE(ahl.get_hidden_line_results(results).ok());
    EXPECT_TRUE(results.empty());
}

TEST(SolidKernelSilhouettes, CylinderFromTheSideHasTwoRulings) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 4}, 1, 1, 1, nullptr, raw).ok());
    BodyPtr cylinder(raw);
    struct Case {
        const char* name;
        ZkGePoint3d target;
        int rulings;
    };
    const Case cases[] = {{"from the side", {0, -1, 0}, 2}, {"along the axis", {0, 0, -1}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int total = 0;
        ENTITY_LIST faces;
        ASSERT_TRUE(api_get_faces(raw, faces).ok());
        for (int i = 0; i < faces.count(); ++i) {
            ENTITY_LIST edges;
            ASSERT_TRUE(api_silhouette_edges(static_cast<FACE*>(faces[i]), nullptr, {0, 0, 0},
                                             c.target, 0, edges)
                            .ok());
            for (int k = 0; k < edges.count(); ++k) {
                auto* e = static_cast<EDGE*>(edges[k]);
                EXPECT_TRUE(is_linear_edge(e));
                EXPECT_NEAR(std::fabs(e->end_pos().z - e->start_pos().z), 4, 1e-6);
                EXPECT_NEAR(std::fabs(e->start_pos().x), 1, 1e-6);
                ++total;
                api_del_entity(e);
            }
        }
        EXPECT_EQ(total, c.rulings);
    }
}

namespace {

// The silhouette edges of every face of a body seen towards target, each handed to check and
// deleted; answers how many there were.
template <class Check> int silhouettesOf(BODY* body, const ZkGePoint3d& target, Check&& check) {
    int total = 0;
    ENTITY_LIST faces;
    EXPECT_TRUE(api_get_faces(body, faces).ok());
    for (int i = 0; i < faces.count(); ++i) {
        ENTITY_LIST edges;
        EXPECT_TRUE(
            api_silhouette_edges(static_cast<FACE*>(faces[i]), nullptr, {0, 0, 0}, target, 0, edges)
                .ok());
        for (int k = 0; k < edges.count(); ++k) {
            auto* e = static_cast<EDGE*>(edges[k]);
            check(e);
            ++total;
            api_del_entity(e);
        }
    }
    return total;
}

} // namespace

// A cone from radius 2 at z = 0 to radius 1 at z = 4: along the ruling at angle u the normal is
// (4 cos u, 4 sin u, 1), so a ruling is a silhouette where that is perpendicular to the view.
// Seen from the side or obliquely there are two, whole; seen down the axis or so steeply that the
// normal never turns through the view, none.
TEST(SolidKernelSilhouettes, ConeRulingsAreWhereTheNormalMeetsTheView) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 4}, 2, 2, 1, nullptr, raw).ok());
    BodyPtr cone(raw);
    struct Case {
        const char* name;
        ZkGeVector3d view;
        int rulings;
    };
    const Case cases[] = {{"from the side", {0, -1, 0}, 2},
                          {"obliquely", {1, 2, 0.3}, 2},
                          {"from below, oblique", {1, -1, -1.5}, 2},
                          {"down the axis", {0, 0, -1}, 0},
                          {"steeply from above", {0.1, 0, -1}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkGeVector3d view = c.view.normal();
        const int found = silhouettesOf(raw, ZkGePoint3d::kOrigin + view, [&](EDGE* e) {
            ASSERT_TRUE(is_linear_edge(e));
            ZkGePoint3d low = e->start_pos(), high = e->end_pos();
            if (low.z > high.z) std::swap(low, high);
            EXPECT_NEAR(low.z, 0, 1e-6);
            EXPECT_NEAR(high.z, 4, 1e-6);
            const double u = std::atan2(low.y, low.x);
            EXPECT_NEAR(std::hypot(low.x, low.y), 2, 1e-6);
            EXPECT_NEAR(high.x, std::cos(u), 1e-6);
            EXPECT_NEAR(high.y, std::sin(u), 1e-6);
            const ZkGeVector3d normal(4 * std::cos(u), 4 * std::sin(u), 1);
            EXPECT_NEAR(normal.normal().dotProduct(view), 0, 1e-9);
        });
        EXPECT_EQ(found, c.rulings);
    }
}

// A quarter of a cylinder (x, y >= 0): of the two rulings a view has, only those on the quarter
// are drawn, wherever the face's parameters start.
TEST(SolidKernelSilhouettes, PartCylinderDrawsOnlyItsOwnRulings) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 2}, 1, 1, 1, nullptr, raw).ok());
    BodyPtr cylinder(raw);
    ASSERT_TRUE(api_intersect(makeBlock({0, 0, -1}, {3, 3, 3}).release(), raw).ok());
    struct Case {
        ZkGeVector3d view;
        int rulings;
        double angle; // of the ruling found
    };
    const Case cases[] = {{{-1, 1, 0}, 1, M_PI / 4},
                          {{1, -1, 0}, 1, M_PI / 4},
                          {{-1, 3, 0.5}, 1, std::atan2(1.0, 3.0)},
                          {{1, 1, 0}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const int found = silhouettesOf(raw, ZkGePoint3d::kOrigin + c.view, [&](EDGE* e) {
            EXPECT_NEAR(std::atan2(e->start_pos().y, e->start_pos().x), c.angle, 1e-9);
            EXPECT_NEAR(std::fabs(e->end_pos().z - e->start_pos().z), 2, 1e-6);
        });
        EXPECT_EQ(found, c.rulings);
    }
}

// Seen across the axis at an angle where a ruling falls exactly on the edge between two of the
// search's steps (every 2 degrees round the face), where the normal's component along the view
// comes out exactly zero: both rulings are still drawn, each once.
TEST(SolidKernelSilhouettes, CylinderRulingOnAStepEdgeIsDrawnOnce) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 4}, 1, 1, 1, nullptr, raw).ok());
    BodyPtr cylinder(raw);
    for (const int step : {45, 30, 17, 62}) {
        const double u = 2 * M_PI * step / 180;
        SCOPED_TRACE(step);
        // The view (-sin u, cos u, 0) meets the normal (cos u, sin u, 0) at exactly zero.
        const ZkGeVector3d view(-std::sin(u), std::cos(u), 0);
        std::vector<double> angles;
        const int found = silhouettesOf(raw, ZkGePoint3d::kOrigin + view, [&](EDGE* e) {
            EXPECT_NEAR(std::fabs(e->end_pos().z - e->start_pos().z), 4, 1e-6);
            angles.push_back(std::atan2(e->start_pos().y, e->start_pos().x));
        });
        ASSERT_EQ(found, 2);
        std::sort(angles.begin(), angles.end());
        EXPECT_NEAR(angles[1] - angles[0], M_PI, 1e-9);
        EXPECT_NEAR(std::min(std::fabs(std::remainder(angles[0] - u, M_PI)),
                             std::fabs(std::remainder(angles[1] - u, M_PI))),
                    0, 1e-9);
    }
}

TEST(SolidKernelSilhouettes, HemisphereShowsHalfItsGreatCircle) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_sphere({0, 0, 0}, 2, raw).ok());
    BodyPtr sphere(raw);
    ASSERT_TRUE(api_intersect(makeBlock({-3, -3, 0}, {3, 3, 3}).release(), raw).ok());
    ENTITY_LIST faces;
    ASSERT_TRUE(api_get_faces(raw, faces).ok());
    double length = 0;
    for (int i = 0; i < faces.count(); ++i) {
        ENTITY_LIST edges;
        ASSERT_TRUE(api_silhouette_edges(static_cast<FACE*>(faces[i]), nullptr, {0, 0, 0},
                                         {0, -1, 0}, 0, edges)
                        .ok());
        for (int k = 0; k < edges.count(); ++k) {
            auto* e = static_cast<EDGE*>(edges[k]);
            length += 2 * std::fabs(e->end_param() - e->start_param());
            api_del_entity(e);
        }
    }
    EXPECT_NEAR(length, 2 * M_PI, 1e-6);
}

TEST(SolidKernelFacets, CircleFacetsStayWithinTheTolerance) {
    EDGE* raw = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse({0, 0, 0}, {0, 0, 1}, {10, 0, 0}, 1, 0, M_PI, raw).ok());
    std::unique_ptr<EDGE, void (*)(EDGE*)> edge(raw, [](EDGE* e) { api_del_entity(e); });
    ZkGePoint3d points[2000];
    double params[2000];
    int count = 0;
    const double tolerance = 0.01;
    ASSERT_TRUE(
        api_facet_curve(*raw->geometry(), 0, M_PI, tolerance, 2000, count, points, params).ok());
    ASSERT_GE(count, 3);
    EXPECT_DOUBLE_EQ(params[0], 0);
    EXPECT_DOUBLE_EQ(params[count - 1], M_PI);
    for (int i = 0; i + 1 < count; ++i) {
        EXPECT_LT(params[i], params[i + 1]);
        double half = (params[i + 1] - params[i]) / 2;
        EXPECT_LE(10 * (1 - std::cos(half)), tolerance * 1.01);
        EXPECT_NEAR(std::hypot(points[i].x, points[i].y), 10, 1e-9);
    }
    // Too few places for the points asked for.
    EXPECT_FALSE(api_facet_curve(*raw->geometry(), 0, M_PI, 1e-6, 10, count, points, params).ok());
    // A straight edge needs its two ends only.
    EDGE* line = nullptr;
    ASSERT_TRUE(api_mk_ed_line({0, 0, 0}, {5, 0, 0}, line).ok());
    ASSERT_TRUE(api_facet_curve(*line->geometry(), line->start_param(), line->end_param(), 1e-6,
                                2000, count, points, params)
                    .ok());
    EXPECT_EQ(count, 2);
    api_del_entity(line);
}

// A tolerance far below the floor is raised to it: a circle of radius 10 faceted at 1e-300
// gives the points of the floor, within bounds, instead of sampling without end.
TEST(SolidKernelFacets, ATinyToleranceIsRaisedToTheFloor) {
    EDGE* raw = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse({0, 0, 0}, {0, 0, 1}, {10, 0, 0}, 1, 0, M_PI, raw).ok());
    std::unique_ptr<EDGE, void (*)(EDGE*)> edge(raw, [](EDGE* e) { api_del_entity(e); });
    std::vector<ZkGePoint3d> points(200000);
    std::vector<double> params(200000);
    int floorCount = 0, tinyCount = 0;
    ASSERT_TRUE(api_facet_curve(*raw->geometry(), 0, M_PI, kFacetToleranceFloor * 20, 200000,
                                floorCount, points.data(), params.data())
                    .ok());
    ASSERT_TRUE(api_facet_curve(*raw->geometry(), 0, M_PI, 1e-300, 200000, tinyCount, points.data(),
                                params.data())
                    .ok());
    EXPECT_EQ(tinyCount, floorCount);
    EXPECT_DOUBLE_EQ(params[0], 0);
    EXPECT_DOUBLE_EQ(params[tinyCount - 1], M_PI);
}

} // namespace

// A surface of no closed form shows its silhouettes too: a ring (a circle of radius 0.5 about
// (5, 0, 0) turned a full turn about the Y axis) seen along its axis turns away from the viewer
// along its outer and inner rims, circles of radius 5.5 and 4.5 in the plane y = 0 (traced as
// polylines whose corners lie on them, their chords within the sag of a 48th of a turn).
TEST(SolidKernelSilhouettes, RingSeenAlongItsAxisShowsBothRims) {
    BodyPtr ring = circleWire({5, 0, 0}, 0.5);
    sweep_options options;
    options.set_sweep_angle(2 * M_PI);
    BODY* none = nullptr;
    ASSERT_TRUE(
        api_sweep_with_options(ring.get(), ZkGePoint3d(), ZkGeVector3d(0, 1, 0), &options, none)
            .ok());
    double length = 0.0;
    const int found = silhouettesOf(ring.get(), {0, -1, 0}, [&](EDGE* e) {
        ZkGePoint3d points[2000];
        double params[2000];
        int count = 0;
        ASSERT_TRUE(api_facet_curve(*e->geometry(), e->start_param(), e->end_param(), 0.001, 2000,
                                    count, points, params)
                        .ok());
        for (int i = 0; i < count; ++i) {
            const double r = std::hypot(points[i].x, points[i].z);
            EXPECT_NEAR(points[i].y, 0.0, 1e-6);
            EXPECT_NEAR(std::min(std::fabs(r - 5.5), std::fabs(r - 4.5)), 0.0, 0.02);
            if (i > 0) length += points[i].distanceTo(points[i - 1]);
        }
    });
    EXPECT_GT(found, 0);
    EXPECT_NEAR(length, 2 * M_PI * (5.5 + 4.5), 0.01 * 2 * M_PI * (5.5 + 4.5));
}

// A cylinder lying in the plan has its seam along a plan silhouette, so that seen along Z (or a
// round-off off it, as a turned member's view comes back into its frame) the surface's sign
// test at the seam rounds either way at u0 and at u1: both rulings are found all the same, each
// once.
TEST(KernelSilhouettes, ARulingOnTheSeamIsFoundOnceWhateverTheRoundOff) {
    const ZkGeVector3d views[] = {{0, 0, 1},       {6.1e-17, 0, 1},  {-5.6e-17, 0, 1},
                                  {0, 6.1e-17, 1}, {0, -1.2e-16, 1}, {3e-16, -2e-16, 1}};
    int cases = 0;
    for (double angle = 0.1; angle < 6.2; angle += 0.37) {
        const ZkGePoint3d top(10 * std::cos(angle), 10 * std::sin(angle), 0);
        BODY* raw = nullptr;
        ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, top, 1.5, 1.5, 1.5, nullptr, raw).ok());
        BodyPtr body(raw);
        for (const ZkGeVector3d& v : views) {
            SCOPED_TRACE(::testing::Message() << "axis angle " << angle << ", view (" << v.x << ","
                                              << v.y << "," << v.z << ")");
            const int found = silhouettesOf(raw, ZkGePoint3d::kOrigin - v, [](EDGE*) {});
            EXPECT_EQ(found, 2);
            ++cases;
        }
    }
    EXPECT_GT(cases, 50);
}

} // namespace display_test
