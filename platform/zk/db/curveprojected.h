#pragma once

#include "zk/ge/vector.h"

#include <vector>

class ZkGeCurve3d;

// Two pieces of geometry (a line segment or a circular arc each) seen along normal, as the host
// curves' projected intersection (ZkDbCurve::intersectWith) sees them, each extended to its
// whole carrier when asked: the points of a over the places where the two projections meet are
// appended (a hit may stand for two points of an arc seen edge-on, and for both ends of a line
// running along the normal; not deduplicated). False (nothing appended) for another kind of
// geometry, an arc seen at a slant or a zero normal.
bool zkdbIntersectPiecesProjected(const ZkGeCurve3d& a, bool wholeA, const ZkGeCurve3d& b,
                                  bool wholeB, const ZkGeVector3d& normal,
                                  std::vector<ZkGePoint3d>& points);

// Appends to points each of hits not already among the ones appended by this call (equal
// within the global tolerance), in their order.
void zkdbAppendDistinctPoints(const std::vector<ZkGePoint3d>& hits,
                              std::vector<ZkGePoint3d>& points);

// The point of a bounded piece of geometry (any kind: a spline too) whose view along direction
// lies nearest to the view of given, found by sampling the curve's interval and narrowing the
// nearest sample's neighbourhood. False (on untouched) for a direction of zero length or one
// that is not finite, a point that is not finite, or an unbounded curve.
bool zkdbClosestPointSeenAlong(const ZkGeCurve3d& curve, const ZkGePoint3d& given,
                               const ZkGeVector3d& direction, ZkGePoint3d& on);
