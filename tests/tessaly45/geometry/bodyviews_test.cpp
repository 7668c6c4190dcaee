#include "tessaly45/geometry/acisbody.h"

#include "support/turnedviews.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace geometry_bodyviews_test {

namespace {

struct PointLists {
    std::vector<std::vector<ZkGePoint3d>*> lists;
    ~PointLists() {
        for (auto* l : lists)
            delete l;
    }
};

struct Curves {
    std::vector<ZkGeCurve3d*> lines, arcs, circles;
    ~Curves() {
        for (auto* list : {&lines, &arcs, &circles})
            for (ZkGeCurve3d* c : *list)
                delete c;
    }
};

void uprightCylinder(TevbAcisBody& body) {
    ASSERT_EQ(body.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 4}), 1.0), Zkad::eOk);
}

// The half of an upright cylinder with y >= 0: its flat side's straight edges share their ends
// with the half circles.
void halfCylinder(TevbAcisBody& body) {
    uprightCylinder(body);
    TevbAcisBody cutter;
    ASSERT_EQ(cutter.createBlock({-2, -2, -1}, {4, 2, 6}), Zkad::eOk);
    ASSERT_EQ(body.subtract(&cutter), Zkad::eOk);
}

TEST(TevbAcisBodyViews, SilhouettesFromAboveAreFlatAndCoarseDropsRepeats) {
    struct Case {
        const char* name;
        bool cylinder;
        bool coarse;
        size_t strokes; // polylines whose ends differ in x and y
    } cases[] = {
        {"cylinder", true, false, 2},
        {"cylinder, coarse: the top circle repeats the bottom", true, true, 1},
        {"box: every edge, the upright ones as points", false, false, 8},
        {"box, coarse: the outline once", false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody body;
        if (c.cylinder)
            uprightCylinder(body);
        else
            ASSERT_EQ(body.createBlock({0, 0, 1}, {2, 3, 4}), Zkad::eOk);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, nullptr, ZkGeVector3d(0, 0, 1));
        context.setCoarse(c.coarse);
        body.getSilhouetteCurves(&context, true);
        size_t strokes = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.kind != ZkGiPrimitiveKind::kPolyline) continue;
            ASSERT_GE(p.points.size(), 2u);
            if (!p.points.front().isEqualTo(p.points.back()) || p.points.size() > 2) ++strokes;
            for (const ZkGePoint3d& q : p.points)
                EXPECT_EQ(q.z, 0.0);
        }
        EXPECT_EQ(strokes, c.strokes);
    }
}

TEST(TevbAcisBodyViews, ACoarseContextFacetsAtHalfAUnit) {
    TevbAcisBody body;
    ASSERT_EQ(body.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 4}), 10.0), Zkad::eOk);
    size_t points[2] = {0, 0};
    for (bool coarse : {false, true}) {
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, nullptr, ZkGeVector3d(0, 0, 1));
        context.setCoarse(coarse);
        body.getSilhouetteCurves(&context, false);
        ASSERT_FALSE(recorder.primitives().empty());
        const std::vector<ZkGePoint3d>& circle = recorder.primitives().front().points;
        points[coarse] = circle.size();
        // Every chord stays within the tolerance of the circle of radius 10.
        const double tol = coarse ? 0.5 : 0.01;
        for (size_t i = 1; i < circle.size(); ++i) {
            const ZkGePoint3d mid = circle[i - 1] + (circle[i] - circle[i - 1]) * 0.5;
            EXPECT_LE(10 - mid.distanceTo(ZkGePoint3d::kOrigin), tol * 1.0001);
        }
    }
    EXPECT_GT(points[0], 4 * points[1]);
}

TEST(TevbAcisBodyViews, SideViewOfACylinderAddsItsSilhouetteLines) {
    TevbAcisBody body;
    uprightCylinder(body);
    ZkGiRecorder recorder;
    TevDrawContext context(&recorder, nullptr, ZkGeVector3d(1, 0, 0));
    body.getSilhouetteCurves(&context, true);
    size_t straight = 0;
    for (const ZkGiPrimitive& p : recorder.primitives())
        if (p.points.size() == 2 && p.points[0].distanceTo(p.points[1]) > 3.9) ++straight;
    EXPECT_EQ(straight, 2u);
    // Every silhouette edge the kernel made is deleted again (the leak check would see it).
    PointLists out;
    body.getProjectedEdgeCurves(out.lists, ZkGeVector3d(1, 0, 0), nullptr, true);
    EXPECT_EQ(out.lists.size(), 4u);
    for (auto* l : out.lists)
        for (const ZkGePoint3d& q : *l)
            EXPECT_NEAR(q.x, 0.0, 1e-9); // projected onto the plane through the origin
}

TEST(TevbAcisBodyViews, OnlyTheExactPlanVectorSwitchesProjectionOn) {
    TevbAcisBody body;
    halfCylinder(body);
    // The straight sides across the top and bottom end where the half circles end: in plan
    // they are dropped as repeats; a view vector of another length is no plan view.
    PointLists plan, longer;
    body.getProjectedEdgeCurves(plan.lists, ZkGeVector3d(0, 0, 1), nullptr, false);
    body.getProjectedEdgeCurves(longer.lists, ZkGeVector3d(0, 0, 2), nullptr, false);
    EXPECT_GE(longer.lists.size(), 5u);
    EXPECT_EQ(plan.lists.size() + 2, longer.lists.size());
    for (const PointLists* out : {&plan, &longer}) {
        for (auto* l : out->lists) {
            EXPECT_GE(l->size(), 2u);
            for (const ZkGePoint3d& q : *l)
                EXPECT_NEAR(q.z, 0.0, 1e-9);
        }
    }
    TevbAcisBody empty;
    PointLists out;
    out.lists.push_back(new std::vector<ZkGePoint3d>);
    empty.getProjectedEdgeCurves(out.lists, ZkGeVector3d(0, 0, 1), nullptr, true);
    EXPECT_EQ(out.lists.size(), 1u);
}

TEST(TevbAcisBodyViews, OutlineCurvesSortLinesArcsAndCircles) {
    TevbAcisBody body;
    halfCylinder(body);
    {
        SCOPED_TRACE("chains: line segments only");
        Curves c;
        body.getProjectedOutlineCurves(c.lines, c.arcs, c.circles, ZkGePoint3d::kOrigin,
                                       ZkGeVector3d(0, 0, 1), nullptr, true, true);
        EXPECT_TRUE(c.arcs.empty());
        EXPECT_TRUE(c.circles.empty());
        EXPECT_GT(c.lines.size(), 4u);
    }
    {
        SCOPED_TRACE("a side view without projection: arcs and lines, flattened");
        Curves c;
        body.getProjectedOutlineCurves(c.lines, c.arcs, c.circles, ZkGePoint3d::kOrigin,
                                       ZkGeVector3d(0, -1, 0), nullptr, false, true);
        // Flattened to z = 0: the half circles keep their shape and become arcs.
        EXPECT_EQ(c.arcs.size(), 2u);
        EXPECT_TRUE(c.circles.empty());
        EXPECT_GE(c.lines.size(), 2u);
    }
}

} // namespace

// Seen through references moved, turned, tilted and mirrored, from five directions, a body's
// silhouettes are those of the body placed with the reference's transform, as a viewer sees
// them: the view and the plan test are taken in the body's own frame. (Through the tilted
// reference seen from above, the lines were flattened in the block and drawn off the body.) A
// plan draw lays its lines flat at the body's own level, so the depth along the view is not
// compared.
TEST(TevbAcisBodyViews, SilhouettesThroughTurnedReferencesAreThoseOfThePlacedBody) {
    TevbAcisBody cylinder;
    ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({10, 0, 0}, {10, 0, 30}), 5.0), Zkad::eOk);
    expectBodyDrawsThroughTurnedReferences(
        cylinder, [](TevbAcisBody& b, TevDrawContext* ctx) { b.getSilhouetteCurves(ctx, true); },
        true);
}

} // namespace geometry_bodyviews_test
