#include "tevdisplay/drawcontext.h"

#include "tevmodeler/body.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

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
