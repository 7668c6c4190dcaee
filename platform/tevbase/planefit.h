#pragma once

#include "zk/errorstatus.h"

class ZkGePlane;
struct ZkGePoint3d;

// The plane of a point list: through the points' centre, its normal the polygon's Newell
// normal, so that the points run counter-clockwise about it. 3 (plane untouched) for fewer
// than three points, a null list, a non-finite point, or points that span no area (all on one
// line).
Zkad::ErrorStatus tevPlaneOfPoints(const ZkGePoint3d* points, int count, ZkGePlane& plane);
