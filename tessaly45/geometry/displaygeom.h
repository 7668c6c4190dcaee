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
