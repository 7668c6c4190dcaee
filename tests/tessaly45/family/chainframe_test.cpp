#include "tessaly45/family/chainframe.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The frame of a chain's first curve: a line across the normal lies in the normal's plane, a
// line slanting to the normal turns Z along itself, and an arc starts its X along its start
// tangent about its centre.
TEST(TevbFirstCurveFrame, LinesAndArcsPlaceTheChain) {
    const ZkGeVector3d normal = ZkGeVector3d::kZAxis;
    const ZkGeVector3d slant = ZkGeVector3d(1, 0, 1).normal();
    struct Case {
        const char* name;
        std::shared_ptr<ZkGeCurve3d> curve;
        ZkGePoint3d origin;
        ZkGeVector3d x, z;
    };
    const Case cases[] = {
        {"line across the normal",
         std::make_shared<ZkGeLineSeg3d>(ZkGePoint3d(1, 2, 3), ZkGePoint3d(1, 7, 3)),
         ZkGePoint3d(1, 2, 3), ZkGeVector3d(0, 1, 0), normal},
        {"line slanting to the normal",
         std::make_shared<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 1)),
         ZkGePoint3d(0, 0, 0), slant.perpVector().normal(), slant},
        {"arc",
         std::make_shared<ZkGeCircArc3d>(ZkGePoint3d(5, 5, 0), normal, ZkGeVector3d(1, 0, 0), 2.0,
                                         0.0, 1.5),
         ZkGePoint3d(5, 5, 0), ZkGeVector3d(0, 1, 0), normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkGeMatrix3d frame = tevbFirstCurveFrame(*c.curve, normal);
        EXPECT_TRUE(frame.getCsOrigin().isEqualTo(c.origin));
        EXPECT_TRUE(frame.getCsXAxis().isEqualTo(c.x));
        EXPECT_TRUE(frame.getCsZAxis().isEqualTo(c.z));
    }
}

} // namespace
