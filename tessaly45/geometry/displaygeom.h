#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <memory>
#include <vector>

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

class TevDrawContext;
class ZkDb3dPolyline;
class ZkGeMatrix3d;

// Axis 0 (x), 1 (y) or 2 (z) of the frame's coordinate system made unit length; a zero axis as
// it is.
ZkGeVector3d tevbUnitAxis(const ZkGeMatrix3d& m, int axis);

// Draws a curve at the drawing's top elevation: the z of the drawing's extents maximum when the
// context draws flattened for proxy graphics (draw mode 1), else 0; a drawing with no extents
// counts as 0. Lines and arcs are drawn with that z (a line of no length, or an arc whose ends
// meet or whose midpoint is an end, is skipped; an arc seen edge-on becomes a line); any other
// curve is sampled and drawn at z = 0. 0; 3 for no context.
Zkad::ErrorStatus tevbDrawCurveAtElevation(const ZkGeCurve3d& curve, TevDrawContext* ctx);

// Trims a line or an arc (changed in place, keeping its sense) at the closed polylines given: an
// end that lies inside a polyline (rays from it both ways along the chord meet the polyline)
// moves to the polyline where the curve leaves it. 0; 3 for no curve, a curve whose ends meet,
// another kind of curve, or a curve with both ends inside one polyline (the others still trim).
Zkad::ErrorStatus tevbIntersectPolylinesWithCurve(ZkGeCurve3d* curve,
                                                  const std::vector<ZkDb3dPolyline*>& polylines);

// Carries each point by m, then projects it along n onto the plane through the origin normal
// to n (a zero n leaves the carried points as they are).
void tevbProjectPointsToPlane(std::vector<ZkGePoint3d>& points, ZkGeVector3d n,
                              const ZkGeMatrix3d& m);

// Deletes the polylines and empties the list.
void tevbDeletePolylines(std::vector<ZkDb3dPolyline*>& polylines);

class TevProfile;

// Draws the diagonal of a profile's extents, from its minimum to its maximum corner at z = 0,
// carried by m; a non-zero *angle (1e-8) first turns the profile itself about the origin. 0; 3
// for no context or no profile, and nothing drawn for an empty profile.
Zkad::ErrorStatus tevbDrawProfileExtentLine(TevDrawContext* ctx, TevProfile* profile,
                                            const double* angle, const ZkGeMatrix3d& m);

class TevbGeCurveSweep;

// How a symbol frame lies to a view. Builds out = m x (the frame at point whose Z axis runs
// along dir, its X and Y axes by the perpendicular-vector rule) and judges it by its X and Z
// axes: 3 when the X axis runs along the view (|view . x| = 1 within 1e-8); 4 when the view is
// across both X and Z (both dot products 0 within 1e-8). Otherwise 0; with refit, when dir
// carried by m runs along the view, out is rebuilt as the frame along the untransformed dir,
// keeping the transformed frame's origin, and the answer is 4.
Zkad::ErrorStatus tevbCheckViewAlignment(const ZkGeVector3d& view, const ZkGePoint3d& point,
                                         const ZkGeVector3d& dir, const ZkGeMatrix3d& m,
                                         ZkGeMatrix3d& out, bool refit);

// The frame of a symbol set across a sweep at point: Z along dir, X a perpendicular of dir,
// Y = X x dir, taken as -Y (or -X) of frame when it runs along frame's Y (or X) axis; unless it
// runs along the view, Y is turned to face away from the viewer on an arc path and towards it
// on a line path, and turned once more when *code is 301. out = frame x that frame at point.
// Answered as tevbCheckViewAlignment judges it (3, 4 or 0); 3 too for a null sweep or a zero
// dir. The second argument is not read.
Zkad::ErrorStatus tevbFrameAcrossSweep(const TevbGeCurveSweep* sweep, const void* unused,
                                       const ZkGeMatrix3d& frame, const ZkGeVector3d& view,
                                       const ZkGeVector3d& dir, const ZkGePoint3d& point,
                                       const int* code, ZkGeMatrix3d& out);
