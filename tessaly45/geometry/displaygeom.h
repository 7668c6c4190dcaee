#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <memory>

class ZkGeCurve3d;

// Small geometry helpers the member displays share.

// The point at the middle of the curve's parameter interval; for lines and arcs the geometric
// midpoint. False (and the point untouched) for an unbounded curve.
bool tevbCurveMidPoint(ZkGePoint3d& point, const ZkGeCurve3d& curve);

// The projection of a line or an arc along direction onto the plane through the origin normal
// to it: a line, an arc, or a line when an arc is seen edge-on. Null when the projection is a
// point, for a zero direction, or for any other kind of curve.
std::unique_ptr<ZkGeCurve3d> tevbProjectCurveToPlane(const ZkGeCurve3d& curve,
                                                     const ZkGeVector3d& direction);
