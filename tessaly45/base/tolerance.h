#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cmath>

class ZkDbDatabase;
class ZkGeCurve3d;

// The module's tolerance: sizes, angles, scales and curve parameters are equal when they
// differ by at most this much. No compare in the module is relative.
constexpr double kTevbTolerance = 1e-8;
// The tolerance of the parameter intervals the module builds.
constexpr double kTevbIntervalTolerance = 1e-12;
// Spaces and zones take points, lengths and values closer than this for the same.
constexpr double kTevbSpaceTolerance = 1e-10;

// True when |a - b| <= tolerance.
bool tevbToleranceEqual(double a, double b, double tolerance);
// True when |v| <= kTevbTolerance.
inline bool tevbIsZero(double v) {
    return std::fabs(v) <= kTevbTolerance;
}
// True when p is strictly closer to q than r: the squared distance is compared with r * r, so
// a distance equal to r is not closer.
bool tevbIsCloserThan(const ZkGePoint3d& p, const ZkGePoint3d& q, double r);

// The services' tolerance by the drawing's unit code: 24 gives 0.1, 23 gives 0.01, 2 gives
// 0.001, 30 gives 1/12, any other code (31 when the drawing has no setup) 1.0; 1.0 for no
// drawing.
double tevbUnitToleranceFactor(ZkDbDatabase* db);

// Curve end editors for line segments and circular arcs, changed in place. Each refusal comes
// before the curve is touched: 2 (not applicable) for a null curve or another kind of curve,
// and for the cases each one names; 0 when done. Points are compared with the host's global
// tolerance.
//
// The new start must differ from the end. A line then runs from it to the old end; an arc is
// rebuilt through it, its point 0.0001 before its end parameter (so the end and its direction
// barely move) and its end. An arc spanning less than 0.0001 is refused, as is a triple the
// host cannot make an arc of.
Zkad::ErrorStatus tevbSetCurveStartPoint(ZkGeCurve3d* curve, const ZkGePoint3d& point);
// The mirror image: the new end must differ from the start; the arc keeps its point 0.0001
// after its start parameter.
Zkad::ErrorStatus tevbSetCurveEndPoint(ZkGeCurve3d* curve, const ZkGePoint3d& point);
// Rebuilds a circular arc through its start, point and its end. Refused for anything but an
// arc, for a closed arc, and for a point on the line through the arc's ends.
Zkad::ErrorStatus tevbSetArcMidPoint(ZkGeCurve3d* curve, const ZkGePoint3d& point);
