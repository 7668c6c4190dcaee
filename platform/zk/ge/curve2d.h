#pragma once

#include "zk/ge/boundblock.h"
#include "zk/ge/interval.h"
#include "zk/ge/vector.h"
#include "zk/ge/zkge.h"

#include <memory>
#include <vector>

class ZkGeCurve3d;

// The common base of the 2d curves. A 2d curve is its 3d counterpart lying in the XY plane
// (a clockwise arc is one whose normal is -Z), and every operation is answered by that
// counterpart, so the 2d and 3d curves agree on parameters, lengths and closest points.
//
// Offsets move the curve to the right of its direction of travel for a positive distance:
// a counter-clockwise arc grows, a clockwise one shrinks.
class ZkGeCurve2d {
public:
    virtual ~ZkGeCurve2d() = default;

    virtual ZkGe::EntityId type() const = 0;
    virtual bool isKindOf(ZkGe::EntityId kind) const;
    virtual std::unique_ptr<ZkGeCurve2d> copy() const = 0;

    void getInterval(ZkGeInterval& interval) const;
    ZkGeInterval interval() const;
    ZkGePoint2d evalPoint(double param) const;
    // The point and its first numDeriv derivatives (numDeriv 0 to 2).
    ZkGePoint2d evalPoint(double param, int numDeriv, std::vector<ZkGeVector2d>& derivs) const;
    ZkGeVector2d firstDeriv(double param) const;
    ZkGeVector2d secondDeriv(double param) const;
    bool hasStartPoint(ZkGePoint2d& pt) const;
    bool hasEndPoint(ZkGePoint2d& pt) const;
    bool isClosed(const ZkGeTol& tol = ZkGeContext::gTol) const;

    double paramOf(const ZkGePoint2d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const;
    ZkGePoint2d closestPointTo(const ZkGePoint2d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isOn(const ZkGePoint2d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isOn(const ZkGePoint2d& pt, double& param, const ZkGeTol& tol = ZkGeContext::gTol) const;
    double length(double fromParam, double toParam, double tol = 1e-10) const;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = 1e-10) const;
    void getSamplePoints(int numSample, std::vector<ZkGePoint2d>& points) const;
    ZkGeBoundBlock2d orthoBoundBlock() const;

    ZkGeCurve2d& reverseParam();
    ZkGeCurve2d& transformBy(const ZkGeMatrix2d& mat);
    // Appends the offset curve and answers true; false when refused (see the 3d classes).
    bool getTrimmedOffset(double distance, std::vector<std::unique_ptr<ZkGeCurve2d>>& offsetCurves,
                          const ZkGeTol& tol = ZkGeContext::gTol) const;

protected:
    ZkGeCurve2d() = default;
    ZkGeCurve2d(const ZkGeCurve2d&) = default;
    ZkGeCurve2d& operator=(const ZkGeCurve2d&) = default;

    // The 3d counterpart in the XY plane, and the way back from a (transformed) counterpart.
    virtual std::unique_ptr<ZkGeCurve3d> make3d() const = 0;
    virtual void take3d(const ZkGeCurve3d& curve) = 0;
};

// The embedding of a 2d transform as a 3d one acting on the XY plane.
ZkGeMatrix3d zkgeMatrix3dOf(const ZkGeMatrix2d& mat);
