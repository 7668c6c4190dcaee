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

// A NURBS curve, in one of two forms.
//
// From fit data: it keeps its fit points and end tangents and runs through them as the
// fit-point spline does.
//
// From control points: degree p (1 ... kMaxDegree), n control points (at least p + 1), n + p + 1
// knots that never decrease and one positive weight per control point (none given: every
// weight 1). Its interval is [knot p, knot n], which must not be empty; it evaluates by de
// Boor's rule on the weighted points. Data that break a rule (see `isValidNurbsData`) make no
// curve: its interval is empty and it evaluates to the origin.
class ZkGeNurbCurve3d : public ZkGeSplineEnt3d {
public:
    static constexpr int kMaxDegree = 25;

    ZkGeNurbCurve3d() = default;
    ZkGeNurbCurve3d(std::vector<ZkGePoint3d> fitPoints, const ZkGeVector3d& startTangent,
                    const ZkGeVector3d& endTangent)
        : ZkGeSplineEnt3d(std::move(fitPoints), startTangent, endTangent) {}
    ZkGeNurbCurve3d(int degree, std::vector<ZkGePoint3d> controlPoints, std::vector<double> knots,
                    std::vector<double> weights = {});
    // A polyline through the points: degree 1, point k at parameter k. Fewer than two points
    // make no curve.
    static std::unique_ptr<ZkGeNurbCurve3d> polyline(const std::vector<ZkGePoint3d>& points);
    ZkGe::EntityId type() const override { return ZkGe::kNurbCurve3d; }
    std::unique_ptr<ZkGeCurve3d> copy() const override;
    bool hasFitData() const { return numFitPoints() > 0; }

    // Whether control data keep the rules above (finite values throughout).
    static bool isValidNurbsData(int degree, const std::vector<ZkGePoint3d>& controlPoints,
                                 const std::vector<double>& knots,
                                 const std::vector<double>& weights);
    // The control form (0 control points for a curve made from fit data).
    int degree() const { return degree_; }
    int numControlPoints() const { return static_cast<int>(control_.size()); }
    const std::vector<ZkGePoint3d>& controlPoints() const { return control_; }
    const std::vector<double>& knots() const { return knots_; }
    // One weight per control point (all 1 when none were given).
    const std::vector<double>& weights() const { return weights_; }

    void getInterval(ZkGeInterval& interval) const override;
    ZkGePoint3d evalPoint(double param) const override;
    using ZkGeCurve3d::evalPoint;
    ZkGeVector3d firstDeriv(double param) const override;
    ZkGeVector3d secondDeriv(double param) const override;
    ZkGeBoundBlock3d orthoBoundBlock() const override;
    ZkGeCurve3d& reverseParam() override;
    // Control points move with the matrix, weights stay (exact for affine matrices).
    ZkGeCurve3d& transformBy(const ZkGeMatrix3d& mat) override;

private:
    bool isControlForm() const { return !control_.empty(); }
    // The point (order 0) or derivative (order 1, 2) of the control form at param.
    ZkGeVector3d evaluateControl(double param, int order) const;

    int degree_ = 0;
    std::vector<ZkGePoint3d> control_;
    std::vector<double> knots_;
    std::vector<double> weights_;
};
