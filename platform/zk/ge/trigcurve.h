#pragma once

// Internal helpers of the circular and elliptical arcs, which are both
// p(t) = centre + u cos t + v sin t over [start, end].

#include "zk/ge/boundblock.h"

namespace zkge_detail {

constexpr double kTwoPi = 6.283185307179586;

// Shifts start by whole turns into [0, 2pi), and end by the same amount; an end below the
// start is first moved up by whole turns.
void normalizeAngles(double& start, double& end);

// The world-axis box of p(t): the end points and every axis extreme of the full ellipse that
// falls inside the interval.
ZkGeBoundBlock3d trigCurveBox(const ZkGePoint3d& center, const ZkGeVector3d& u,
                              const ZkGeVector3d& v, double start, double end);

} // namespace zkge_detail
