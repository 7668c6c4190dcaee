// The flow arrow a member draws along a path: sized by the scale its caller names, or by the
// drawing's display scale when none is named.

#include "tessaly45/member/memberdraw.h"

#include "support/drawing.h"
#include "tevbase/objectcheck.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

namespace member_memberdraw_test {

// The triangle's base is a quarter of the scale; a path shorter than three bases gets none.
// The annotation scale (40) and the display scale (8) are set apart, so the size tells which
// one the arrow read.
TEST(FlowArrow, SizedByTheScaleGivenElseByTheDisplayScale) {
    TestDrawing d;
    ASSERT_EQ(d.db().setAnnotationScale(40.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(d.get(), 8.0), Zkad::eOk);
    struct Case {
        const char* name;
        double length;
        bool named; // the annotation scale handed in
        double base;
    } cases[] = {
        {"display scale", 60.0, false, 2.0},
        {"display scale, a path just three bases long", 6.0, false, 2.0},
        {"annotation scale handed in", 60.0, true, 10.0},
        {"annotation scale, a path under three bases", 29.0, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGiRecorder recorder;
        TevDrawContext ctx(&recorder, d.get());
        const ZkGeLineSeg3d path(ZkGePoint3d(0, 0, 0), ZkGePoint3d(c.length, 0, 0));
        if (c.named)
            tevbDrawFlowArrow(&ctx, path, 1, d.db().annotationScale());
        else
            tevbDrawFlowArrow(&ctx, path, 1);
        if (c.base == 0.0) {
            EXPECT_TRUE(recorder.primitives().empty());
            continue;
        }
        ASSERT_EQ(recorder.primitives().size(), 1u);
        const std::vector<ZkGePoint3d> p = recorder.primitives()[0].worldPoints();
        ASSERT_EQ(p.size(), 3u);
        EXPECT_NEAR(p[0].distanceTo(p[1]), c.base, 1e-9);
        // The tip half a base ahead of the middle.
        EXPECT_NEAR(p[2].x, c.length / 2 + c.base / 2, 1e-9);
    }
}

} // namespace member_memberdraw_test
