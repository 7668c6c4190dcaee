#pragma once

#include "zk/ge/vector.h"

#include <exception>
#include <memory>

class ZkGeCircArc3d;
class ZkGeCurve3d;

// Curve helpers of the base library that the members' edit operations share.

// A point inside the arc, away from the end that is about to move: for a new end point one
// past a quarter of the way from the start, for a new start point one a quarter of the way back
// from the end. Three points (the kept end, this point and the new end) then define the
// lengthened arc on the same circle.
ZkGePoint3d tevArcInteriorPoint(const ZkGeCircArc3d& arc, bool forNewEnd);

// The curve moved by distance within the plane of normal (to the right of its direction of
// travel looking down the normal; see ZkGeCurve3d). Null when the curve does not lie in such a
// plane or the offset would collapse it.
std::unique_ptr<ZkGeCurve3d> tevOffsetCurveInPlane(const ZkGeCurve3d& curve, double distance,
                                                   const ZkGeVector3d& normal);

// Reports an exception caught while building graphics on the command line, with the code of
// the place that caught it; the caller carries on. Unknown exceptions pass null.
void tevReportException(const std::exception* error, int code);
