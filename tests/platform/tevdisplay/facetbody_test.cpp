#include "tevdisplay/drawcontext.h"

#include "solidkernel/api.h"
#include "tevmodeler/body.h"
#include "zk/db/solid3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace facetbody_test {

TEST(TevDrawContext, FacetBodiesDrawTheirEdgesUnderTheModelTransform) {
    const Facetmodeler::Body box = Facetmodeler::Body::box({0, 0, 0}, {1, 2, 3});
    ZkGiRecorder recorder;
    TevDrawContext context(&recorder, nullptr);
    context.pushModelTransform(ZkGeMatrix3d::translation({10, 0, 0}));
    EXPECT_TRUE(context.drawFacetBody(box));
    ASSERT_EQ(recorder.primitives().size(), 12u);
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        ASSERT_EQ(p.kind, ZkGiPrimitiveKind::kPolyline);
        for (const ZkGePoint3d& q : p.worldPoints())
            EXPECT_GE(q.x, 10.0 - 1e-9);
    }
    // A hidden component and an empty body draw nothing.
    recorder.clear();
    context.beginComponent(false, ZkGiTraits());
    EXPECT_FALSE(context.drawFacetBody(box));
    EXPECT_TRUE(context.endComponent());
    EXPECT_FALSE(context.drawFacetBody(Facetmodeler::Body()));
    EXPECT_TRUE(recorder.primitives().empty());
}

// A round body drawn for a view shows its sides: a cylinder of radius 1 along Z from 0 to 4,
// turned by the model transform to lie along X, seen from above (+Z) draws, beside its end circles
// and its seam, the two lines along its length where its surface turns away from the viewer, at y =
// +-1 and whole; seen along its axis it has no such line.
TEST(TevDrawContext, FacetBodiesDrawTheSilhouettesOfTheirCurvedFacesInTheView) {
    BODY* cylinder = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 4}, 1, 1, 1, nullptr, cylinder).ok());
    Facetmodeler::Body body;
    body.adopt(cylinder);
    const ZkGeMatrix3d alongX = ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kYAxis);
    struct Case {
        const char* what;
        ZkGeVector3d view;
        size_t sides;
    };
    const Case cases[] = {{"from above", ZkGeVector3d::kZAxis, 2},
                          {"along its axis", ZkGeVector3d::kXAxis, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, nullptr, c.view, TevDrawContextClass::kViewportDraw);
        context.pushModelTransform(alongX);
        EXPECT_TRUE(context.drawFacetBody(body));
        size_t sides = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            const ZkGeVector3d run = points.back() - points.front();
            if (std::fabs(run.x) < 4.0 - 1e-6 ||
                std::fabs(std::fabs(points.front().y) - 1.0) > 1e-6)
                continue;
            ++sides;
            for (const ZkGePoint3d& q : points) {
                EXPECT_NEAR(std::fabs(q.y), 1.0, 1e-6);
                EXPECT_NEAR(q.z, 0.0, 1e-6);
            }
        }
        EXPECT_EQ(sides, c.sides);
    }
}

// A host 3d solid drawn for a view shows the sides of its curved faces beside its edges, in
// its own traits: a cylinder of radius 1 along X seen from above has two lines along it at
// y = +-1. Drawn once for every view, or streamed, it is the solid alone.
TEST(TevDrawContext, SolidsDrawnForAViewShowTheirSilhouettes) {
    ASSERT_TRUE(ZkDb3dSolid::hasKernelHooks());
    BODY* cylinder = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {4, 0, 0}, 1, 1, 1, nullptr, cylinder).ok());
    ZkDb3dSolid solid;
    ASSERT_EQ(solid.setBody(cylinder), Zkad::eOk);
    solid.setColorIndex(3);
    struct Case {
        const char* what;
        TevDrawContextClass cls;
        size_t sides;
    };
    const Case cases[] = {{"in a view", TevDrawContextClass::kViewportDraw, 2},
                          {"for every view", TevDrawContextClass::kWorldDraw, 0},
                          {"streamed", TevDrawContextClass::kStream, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, nullptr, ZkGeVector3d::kZAxis, c.cls);
        EXPECT_TRUE(context.drawEntity(&solid));
        size_t sides = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            if (std::fabs((points.back() - points.front()).x) < 4.0 - 1e-6 ||
                std::fabs(std::fabs(points.front().y) - 1.0) > 1e-6)
                continue;
            ++sides;
            EXPECT_EQ(p.traits.color, 3);
        }
        EXPECT_EQ(sides, c.sides);
    }
}

} // namespace facetbody_test
