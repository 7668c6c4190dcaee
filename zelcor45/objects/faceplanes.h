#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/plane.h"

#include <vector>

class ZkGeBoundBlock3d;

// The face planes of tevbPlanesFromPoints, held by value: each keeps the two box edges it is
// made from as its axes, with their lengths, so its normal points out of the box. None, and
// the status, when the points are no box.
std::vector<ZkGePlane> tevbFacePlanes(Zkad::ErrorStatus& status,
                                      const std::vector<ZkGePoint3d>& points);
// The same for a world-axis box (tevbBoundBlockPlanes).
std::vector<ZkGePlane> tevbFacePlanes(Zkad::ErrorStatus& status, const ZkGeBoundBlock3d& box);

// A plane's origin and its own axes.
struct TevbPlaneAxes {
    ZkGePoint3d origin;
    ZkGeVector3d u, v;
    explicit TevbPlaneAxes(const ZkGePlane& plane) { plane.getCoordSystem(origin, u, v); }
    // The corners origin, origin + u, origin + u + v, origin + v.
    std::vector<ZkGePoint3d> corners() const {
        return {origin, origin + u, origin + u + v, origin + v};
    }
};
