#pragma once

#include "zk/ge/curve3d.h"

#include <vector>

// Splines given by fit points: a curve that passes through each fit point in order, with an
// optional tangent direction at its start and at its end. Between fit points it runs as a
// cubic Hermite piece; the parameter is the summed chord length between fit points (fit point
// k sits at the sum of the chords before it). The tangent at an inner fit point is the chord
// across its two neighbours; at an end it is the given tangent (as a unit vector) or, without
// one, the first or last chord. Fewer than two fit points make no curve: its interval is empty
// and it evaluates to its only point (or the origin).
class ZkGeSplineEnt3d : public ZkGeCurve3d {
public:
    bool isKindOf(ZkGe::EntityId kind) const override;

    int numFitPoints() const { return static_cast<int>(fit_.size()); }
    // False (point untouched) for an index outside 0 ... numFitPoints - 1.
    bool getFitPointAt(int index, ZkGePoint3d& point) const;
    const std::vector<ZkGePoint3d>& fitPoints() const { return fit_; }
    // The end tangents as given (zero vectors when not set).
    void getFitTangents(ZkGeVector3d& startTangent, ZkGeVector3d& endTangent) const;

    void getInterval(ZkGeInterval& interval) const override;
    ZkGePoint3d evalPoint(double param) const override;
    using ZkGeCurve3d::evalPoint;
    ZkGeVector3d firstDeriv(double param) const override;
    ZkGeVector3d secondDeriv(double param) const override;
    ZkGeBoundBlock3d orthoBoundBlock() const override;
    // The fit points in the other order, the end tangents exchanged and turned round.
    ZkGeCurve3d& reverseParam() override;
    ZkGeCurve3d& transformBy(const ZkGeMatrix3d& mat) override;

protected:
    ZkGeSplineEnt3d() = default;
    ZkGeSplineEnt3d(std::vector<ZkGePoint3d> fitPoints, const ZkGeVector3d& startTangent,
                    const ZkGeVector3d& endTangent);

private:
    // The piece holding param (clamped to the interval) and the local coordinate s in [0, 1].
    void locate(double param, size_t& piece, double& s) const;
    ZkGeVector3d tangentAt(size_t k) const;
    // The point (order 0) or derivative (order 1, 2) of the Hermite piece at param.
    ZkGeVector3d evaluate(double param, int order) const;
    void updateParams();

    std::vector<ZkGePoint3d> fit_;
    std::vector<double> params_;
    ZkGeVector3d startTangent_;
    ZkGeVector3d endTangent_;
};

// A cubic spline curve through fit points.
class ZkGeCubicSplineCurve3d : public ZkGeSplineEnt3d {
public:
    ZkGeCubicSplineCurve3d() = default;
    explicit ZkGeCubicSplineCurve3d(std::vector<ZkGePoint3d> fitPoints,
                                    const ZkGeVector3d& startTangent = ZkGeVector3d(),
                                    const ZkGeVector3d& endTangent = ZkGeVector3d())
        : ZkGeSplineEnt3d(std::move(fitPoints), startTangent, endTangent) {}
    ZkGe::EntityId type() const override { return ZkGe::kCubicSplineCurve3d; }
    std::unique_ptr<ZkGeCurve3d> copy() const override;
};

// A NURBS curve made from fit data: it keeps its fit points and end tangents and runs through
// them as the fit-point spline does. Curves from control points are not made here.
class ZkGeNurbCurve3d : public ZkGeSplineEnt3d {
public:
    ZkGeNurbCurve3d() = default;
    ZkGeNurbCurve3d(std::vector<ZkGePoint3d> fitPoints, const ZkGeVector3d& startTangent,
                    const ZkGeVector3d& endTangent)
        : ZkGeSplineEnt3d(std::move(fitPoints), startTangent, endTangent) {}
    ZkGe::EntityId type() const override { return ZkGe::kNurbCurve3d; }
    std::unique_ptr<ZkGeCurve3d> copy() const override;
    bool hasFitData() const { return numFitPoints() > 0; }
};
