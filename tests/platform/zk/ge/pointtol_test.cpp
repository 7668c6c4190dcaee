// Point tolerances that follow the magnitude of the coordinates compared.

#include "zk/ge/pointtol.h"

#include "zk/db/line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ge_pointtol_test {

TEST(ZkGePointTol, GrowsWithTheCoordinatesBeyondTheBaseTolerance) {
    const ZkGeTol base = ZkGeContext::gTol;
    struct Case {
        double magnitude, want;
    } cases[] = {
        {0.0, base.equalPoint()},
        {1e4, base.equalPoint()},
        {-1e6, 1e-8},
        {1e7, 1e-7},
        {std::numeric_limits<double>::infinity(), base.equalPoint()},
        {std::numeric_limits<double>::quiet_NaN(), base.equalPoint()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magnitude);
        const ZkGeTol tol = zkgeTolAtMagnitude(c.magnitude);
        EXPECT_NEAR(tol.equalPoint(), c.want, 1e-22);
        EXPECT_EQ(tol.equalVector(), base.equalVector());
    }
    // A tolerance of the work larger than the rounding stays as it is.
    EXPECT_EQ(zkgeTolAtMagnitude(1e6, ZkGeTol(0.01, 0.01)).equalPoint(), 0.01);
}

// Two points 4e-10 apart are the same place at a million, two distinct places at the origin.
TEST(ZkGePointTol, SamePointFollowsTheLargestCoordinateOfEither) {
    const ZkGeVector3d off(0, 4e-10, 0);
    EXPECT_FALSE(zkgeSamePoint(ZkGePoint3d(1, 2, 0), ZkGePoint3d(1, 2, 0) + off));
    EXPECT_TRUE(zkgeSamePoint(ZkGePoint3d(1e6, -7e5, 0), ZkGePoint3d(1e6, -7e5, 0) + off));
    EXPECT_TRUE(zkgeSamePoint(ZkGePoint2d(1e6, 3), ZkGePoint2d(1e6, 3 + 4e-10)));
    EXPECT_FALSE(zkgeSamePoint(ZkGePoint2d(1, 3), ZkGePoint2d(1, 3 + 4e-10)));
    EXPECT_FALSE(zkgeSamePoint(ZkGePoint3d(1e6, 0, 0), ZkGePoint3d(1e6, 1e-6, 0)));
}

// A host line far from the origin takes a point that carries the rounding of its coordinates
// as lying on it; near the origin the host's tolerance holds.
TEST(ZkGePointTol, AHostCurveFindsTheParameterOfARoundedPointFarOut) {
    for (double at : {0.0, 1e6}) {
        SCOPED_TRACE(at);
        const ZkGePoint3d start(at, -0.7 * at, 0);
        ZkDbLine line(start, start + ZkGeVector3d(60 * std::cos(0.62), 60 * std::sin(0.62), 0));
        const ZkGePoint3d mid = start + ZkGeVector3d(30 * std::cos(0.62), 30 * std::sin(0.62), 0);
        double param = 0.0;
        const ZkGePoint3d rounded = mid + ZkGeVector3d(-4e-10, 3e-10, 0);
        EXPECT_EQ(line.getParamAtPoint(rounded, param) == Zkad::eOk, at != 0.0);
        EXPECT_NE(line.getParamAtPoint(mid + ZkGeVector3d(0, 1e-6, 0), param), Zkad::eOk);
    }
}

} // namespace ge_pointtol_test
