#pragma once

#include "zk/ge/boundblock.h"
#include "zk/ge/interval.h"
#include "zk/ge/vector.h"
#include "zk/ge/zkge.h"

#include <memory>
#include <vector>

// The common base of the 3d curves. A curve is a map from a parameter interval into space;
// every operation is expressed through the parameter. The base gives numeric answers
// (integrated length, searched closest point) that the line and circle classes replace with
// exact ones.
//
// Offsets (`getTrimmedOffset`) move a planar curve within its plane: a positive distance moves
// it to the right of its direction of travel when looking down the plane normal (towards
// tangent x normal). A counter-clockwise arc about the normal therefore grows with a positive
// distance and shrinks with a negative one.
class ZkGeCurve3d {
public:
    virtual ~ZkGeCurve3d() = default;

    virtual ZkGe::EntityId type() const = 0;
    virtual bool isKindOf(ZkGe::EntityId kind) const;
    virtual std::unique_ptr<ZkGeCurve3d> copy() const = 0;

    virtual void getInterval(ZkGeInterval& interval) const = 0;
    ZkGeInterval interval() const;
    virtual ZkGePoint3d evalPoint(double param) const = 0;
    // The point and its first numDeriv derivatives (numDeriv 0 to 2); derivs is replaced by
    // the derivatives in order.
    ZkGePoint3d evalPoint(double param, int numDeriv, std::vector<ZkGeVector3d>& derivs) const;
    virtual ZkGeVector3d firstDeriv(double param) const = 0;
    virtual ZkGeVector3d secondDeriv(double param) const = 0;
    // False (point untouched) for a curve unbounded at that end.
    bool hasStartPoint(ZkGePoint3d& pt) const;
    bool hasEndPoint(ZkGePoint3d& pt) const;
    virtual bool isClosed(const ZkGeTol& tol = ZkGeContext::gTol) const;

    // The parameter of the curve point closest to pt (a point on the curve gives its own
    // parameter).
    virtual double paramOf(const ZkGePoint3d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const;
    ZkGePoint3d closestPointTo(const ZkGePoint3d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isOn(const ZkGePoint3d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isOn(const ZkGePoint3d& pt, double& param, const ZkGeTol& tol = ZkGeContext::gTol) const;

    // Arc length between two parameters (always non-negative).
    virtual double length(double fromParam, double toParam, double tol = 1e-10) const;
    // The parameter reached by walking `length` along the curve from datumParam, towards
    // larger parameters when posParamDir is true. The walk is not stopped at the interval's
    // ends.
    virtual double paramAtLength(double datumParam, double length, bool posParamDir = true,
                                 double tol = 1e-10) const;

    // numSample points at equal parameter steps from the start to the end, both included
    // (fewer than 2 are taken as 2). An unbounded curve gives none.
    void getSamplePoints(int numSample, std::vector<ZkGePoint3d>& points) const;
    void getSamplePoints(int numSample, std::vector<ZkGePoint3d>& points,
                         std::vector<double>& params) const;
    // Points from fromParam to toParam (both included, in that order) close enough that the
    // curve strays at most approxEps from each chord, checked at the chord's middle and
    // quarters. A non-positive or non-finite tolerance, or an empty range, gives the two ends.
    // At most kMaxSamples points: a tolerance too fine for that is coarsened.
    static constexpr int kMaxSamples = 4097;
    void getSamplePoints(double fromParam, double toParam, double approxEps,
                         std::vector<ZkGePoint3d>& points, std::vector<double>& params) const;
    // The world-axis box of the curve.
    virtual ZkGeBoundBlock3d orthoBoundBlock() const = 0;

    // Runs the curve the other way over the same points.
    virtual ZkGeCurve3d& reverseParam() = 0;
    virtual ZkGeCurve3d& transformBy(const ZkGeMatrix3d& mat) = 0;
    // Appends the offset curve, over the same parameter range, to offsetCurves and answers
    // true; false and nothing appended when the curve cannot be offset in that plane (see the
    // classes) or the offset would collapse it.
    virtual bool getTrimmedOffset(double distance, const ZkGeVector3d& planeNormal,
                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& offsetCurves,
                                  const ZkGeTol& tol = ZkGeContext::gTol) const;

protected:
    ZkGeCurve3d() = default;
    ZkGeCurve3d(const ZkGeCurve3d&) = default;
    ZkGeCurve3d& operator=(const ZkGeCurve3d&) = default;
};
