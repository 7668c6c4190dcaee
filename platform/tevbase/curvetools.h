#pragma once

#include "zk/ge/vector.h"

#include "zk/errorstatus.h"
#include "zk/ge/tol.h"

#include <exception>
#include <memory>
#include <vector>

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

// Where two curves cross seen along a direction: the points of curve a whose projections onto
// the plane normal to `normal` meet the projection of curve b, neither curve extended (the
// points lie on a, at a's own depth). Lines and circular arcs whose plane faces the direction
// or holds it; curves that overlap along a stretch give the ends of the stretch that lie on the
// other; an arc whose plane holds the direction is seen edge-on, as the span its points cover;
// a line along the direction answers its start. Each point once, appended to points. 0; 3
// (nothing appended) for another kind of curve, an arc seen at a slant (its projection is an
// ellipse), or a zero normal. The host's projected intersection (zk/db/curve.h) does the work.
Zkad::ErrorStatus tevIntersectProjected(const ZkGeCurve3d& a, const ZkGeCurve3d& b,
                                        const ZkGeVector3d& normal,
                                        std::vector<ZkGePoint3d>& points);

// Sets the global geometry tolerances (ZkGeContext::gTol) for as long as it lives and puts the
// ones it found back when it goes, however the scope is left.
class TevGeTolScope {
public:
    TevGeTolScope(double equalPoint, double equalVector);
    ~TevGeTolScope();
    TevGeTolScope(const TevGeTolScope&) = delete;
    TevGeTolScope& operator=(const TevGeTolScope&) = delete;

private:
    ZkGeTol saved_;
};

// Reports an exception caught while building graphics on the command line, with the code of
// the place that caught it; the caller carries on. Unknown exceptions pass null.
void tevReportException(const std::exception* error, int code);
