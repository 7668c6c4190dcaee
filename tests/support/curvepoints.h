#pragma once

// Points along a curve and a box's hold on a point, for tests of boxes and paths.

#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"

#include <gtest/gtest.h>

#include <vector>

namespace curvepoints {

// n + 1 points along the curve as it runs, its ends among them.
inline std::vector<ZkGePoint3d> pointsAlong(const ZkGeCurve3d& curve, int n = 32) {
    ZkGeInterval range;
    curve.getInterval(range);
    std::vector<ZkGePoint3d> points;
    for (int i = 0; i <= n; ++i)
        points.push_back(curve.evalPoint(range.lowerBound() + range.length() * i / n));
    return points;
}

// Whether the box holds p within tol.
inline bool boxHolds(const ZkGeBoundBlock3d& box, const ZkGePoint3d& p, double tol) {
    const ZkGePoint3d lo = box.getMinPoint(), hi = box.getMaxPoint();
    return p.x >= lo.x - tol && p.y >= lo.y - tol && p.z >= lo.z - tol && p.x <= hi.x + tol &&
           p.y <= hi.y + tol && p.z <= hi.z + tol;
}

// Whether the block lies within the box lo..hi, tol allowed on each side; which side it passes
// otherwise.
inline ::testing::AssertionResult blockWithin(const ZkGeBoundBlock3d& block, const ZkGePoint3d& lo,
                                              const ZkGePoint3d& hi, double tol) {
    const ZkGePoint3d a = block.getMinPoint(), b = block.getMaxPoint();
    const double out[] = {lo.x - a.x, lo.y - a.y, lo.z - a.z, b.x - hi.x, b.y - hi.y, b.z - hi.z};
    static const char* const sides[] = {"-x", "-y", "-z", "+x", "+y", "+z"};
    for (int i = 0; i < 6; ++i)
        if (out[i] > tol)
            return ::testing::AssertionFailure()
                   << "passes the box's " << sides[i] << " side by " << out[i];
    return ::testing::AssertionSuccess();
}

} // namespace curvepoints
