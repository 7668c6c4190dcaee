#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <vector>

class TevProfile;
class ZkGeBoundBlock3d;
class ZkGeCircArc2d;
class ZkGeCircArc3d;
class ZkGeCurve2d;
class ZkGeLineSeg3d;
class ZkGePlane;

// Zelcor45's geometry utilities over host geometry: box corners and face planes, arc hulls,
// arcs set by their end points, curve mid points, the joint direction of two segments, and the
// recognition of rectangular, round and oval profiles. Planes and segments they append are new
// objects the caller owns.

// The corners of a world-axis box: the minimum point, then (x1, y0, z0), (x1, y0, z1),
// (x0, y0, z1), (x1, y1, z0), (x0, y1, z0), (x0, y1, z1) and the maximum point, each of the last
// seven only when no equal point is in the array already (a flat box gives four). 3 when the
// block is no box.
void tevbAppendBoxCorners(Zkad::ErrorStatus& status, const ZkGeBoundBlock3d& block,
                          std::vector<ZkGePoint3d>& points);
// One plane for 4 points, the six face planes (top, bottom, front, back, left, right, normals
// outward for the corner order above) for 8; 3 and nothing for any other count.
void tevbPlanesFromPoints(Zkad::ErrorStatus& status, const std::vector<ZkGePoint3d>& points,
                          std::vector<ZkGePlane*>& planes);
// The face planes of a box (one for a flat box).
void tevbBoundBlockPlanes(Zkad::ErrorStatus& status, const ZkGeBoundBlock3d& block,
                          std::vector<ZkGePlane*>& planes);

// Recognises the first ring of a profile as a rectangle (kind 0), a circle (1), an oval (2) or
// none (-1), and for the first three adds a normalised ring to `out`: four quarter arcs, two
// lines and two half arcs, or the four lines. 3 without a ring, 15 when the normalised ring
// comes out short, 0 otherwise (also for kind -1, with nothing built).
Zkad::ErrorStatus tevbNormalizeProfile(const TevProfile* profile, TevProfile* out, int& kind);

// The point at the middle of the curve's parameter interval.
void tevbCurve2dMidPoint(const ZkGeCurve2d& curve, ZkGePoint2d& point);
// Keeps the arc's centre, radius, reference vector and sense and runs it from start to end (a
// full circle when they are equal).
void tevbSetArcEndPoints(const ZkGePoint2d& start, const ZkGePoint2d& end, ZkGeCircArc2d& arc);
// The polygon that encloses the arc: its start, the meeting points of the tangents at the ends
// of each of n - 1 equal pieces, and its end; reversed with `reverse`.
void tevbAppendArcHullPoints(const ZkGeCircArc3d& arc, int n, std::vector<ZkGePoint3d>& points,
                             bool reverse);
// The hull points joined into new line segments, appended.
void tevbAppendArcHullSegments(const ZkGeCircArc3d& arc, int n,
                               std::vector<ZkGeLineSeg3d*>& segments, bool reverse);
// The direction of the joint of two segments that share an end point: the second's unit
// direction (reversed when the first starts where the second ends) less the first's, or the
// first's alone when they are parallel. False, direction untouched, when they share no end.
bool tevbSegmentJointDirection(const ZkGeLineSeg3d& first, const ZkGeLineSeg3d& second,
                               ZkGeVector3d& direction);
