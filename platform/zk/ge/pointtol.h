#pragma once

// Point tolerances that follow the magnitude of the coordinates compared. A point computed far
// from the origin carries the rounding of its coordinates (at a million, a split point comes
// back a few 1e-10 off its path), so a fixed point tolerance of 1e-10 rejects points that stand
// for the same place. These tolerances grow with the largest absolute coordinate of the points
// compared, or with the size of the work when that is larger; near the origin (below 1e4) the
// tolerance they start from holds unchanged.

#include "zk/ge/tol.h"
#include "zk/ge/vector.h"

#include <algorithm>
#include <cmath>

// The share of a coordinate's size that a computed point may stray by: some fifty units in the
// last place; 1e-8 at a million, 1e-7 at ten million.
constexpr double kZkGeRelativePointTol = 1e-14;

// tol for points whose coordinates reach `magnitude` in size: its point tolerance grown to
// |magnitude| x kZkGeRelativePointTol once that passes it. The vector tolerance (about unit
// vectors) stays. A magnitude that is not finite leaves tol as it is.
inline ZkGeTol zkgeTolAtMagnitude(double magnitude, const ZkGeTol& tol = ZkGeContext::gTol) {
    const double scaled = std::fabs(magnitude) * kZkGeRelativePointTol;
    if (!(scaled > tol.equalPoint()) || !std::isfinite(scaled)) return tol;
    return ZkGeTol(scaled, tol.equalVector());
}

// The largest absolute coordinate of a point.
inline double zkgeMagnitude(const ZkGePoint3d& p) {
    return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

// The tolerance for comparing points a and b: tol grown with their coordinates.
inline ZkGeTol zkgeTolAt(const ZkGePoint3d& a, const ZkGePoint3d& b,
                         const ZkGeTol& tol = ZkGeContext::gTol) {
    return zkgeTolAtMagnitude(std::max(zkgeMagnitude(a), zkgeMagnitude(b)), tol);
}

// The point tolerance (a distance) for comparing points a and b.
inline double zkgePointTolAt(const ZkGePoint3d& a, const ZkGePoint3d& b,
                             const ZkGeTol& tol = ZkGeContext::gTol) {
    return zkgeTolAt(a, b, tol).equalPoint();
}

// Whether two computed points stand for the same place: a.isEqualTo(b) within tol grown with
// their coordinates.
inline bool zkgeSamePoint(const ZkGePoint3d& a, const ZkGePoint3d& b,
                          const ZkGeTol& tol = ZkGeContext::gTol) {
    return a.isEqualTo(b, zkgeTolAt(a, b, tol));
}

// The same for points of the plane.
inline bool zkgeSamePoint(const ZkGePoint2d& a, const ZkGePoint2d& b,
                          const ZkGeTol& tol = ZkGeContext::gTol) {
    const double m = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    return a.isEqualTo(b, zkgeTolAtMagnitude(m, tol));
}
