#pragma once

#include "zk/ge/curve3d.h"

class ZkGeCircArc3d;

// An elliptical arc: centre, unit major and minor axes (perpendicular), their radii, and start
// and end angles. p(t) = centre + a cos t * major + b sin t * minor over [startAng, endAng];
// the normal is major x minor. Length and closest point are computed numerically.
// Reversing the parameter turns the minor axis over and maps the angles as for a circular
// arc.
class ZkGeEllipArc3d : public ZkGeCurve3d {
public:
    // The unit circle in the XY plane.
    ZkGeEllipArc3d() = default;
    ZkGeEllipArc3d(const ZkGePoint3d& center, const ZkGeVector3d& majorAxis,
                   const ZkGeVector3d& minorAxis, double majorRadius, double minorRadius,
                   double startAng = 0.0, double endAng = 6.283185307179586);
    explicit ZkGeEllipArc3d(const ZkGeCircArc3d& arc);

    // The axes are normalised and the minor axis made perpendicular to the major one. The
    // radii are kept as given, so a minor radius larger than the major one is allowed.
    ZkGeEllipArc3d& set(const ZkGePoint3d& center, const ZkGeVector3d& majorAxis,
                        const ZkGeVector3d& minorAxis, double majorRadius, double minorRadius,
                        double startAng = 0.0, double endAng = 6.283185307179586);

    ZkGe::EntityId type() const override { return ZkGe::kEllipArc3d; }
    bool isKindOf(ZkGe::EntityId kind) const override;
    std::unique_ptr<ZkGeCurve3d> copy() const override;

    const ZkGePoint3d& center() const { return center_; }
    const ZkGeVector3d& majorAxis() const { return major_; }
    const ZkGeVector3d& minorAxis() const { return minor_; }
    double majorRadius() const { return majorRadius_; }
    double minorRadius() const { return minorRadius_; }
    double startAng() const { return startAng_; }
    double endAng() const { return endAng_; }
    ZkGeVector3d normal() const { return major_.crossProduct(minor_); }
    ZkGePoint3d startPoint() const { return evalPoint(startAng_); }
    ZkGePoint3d endPoint() const { return evalPoint(endAng_); }
    bool isCircular(const ZkGeTol& tol = ZkGeContext::gTol) const;

    void getInterval(ZkGeInterval& interval) const override;
    ZkGePoint3d evalPoint(double param) const override;
    using ZkGeCurve3d::evalPoint;
    ZkGeVector3d firstDeriv(double param) const override;
    ZkGeVector3d secondDeriv(double param) const override;
    bool isClosed(const ZkGeTol& tol = ZkGeContext::gTol) const override;
    ZkGeBoundBlock3d orthoBoundBlock() const override;
    ZkGeCurve3d& reverseParam() override;
    // Any affine matrix: the images of the axes are conjugate diameters, from which the new
    // principal axes and the shifted angles are found.
    ZkGeCurve3d& transformBy(const ZkGeMatrix3d& mat) override;
    // The offset of an ellipse is no ellipse: refused unless the ellipse is circular, which is
    // then offset as a circular arc would be (the result is an elliptical arc).
    bool getTrimmedOffset(double distance, const ZkGeVector3d& planeNormal,
                          std::vector<std::unique_ptr<ZkGeCurve3d>>& offsetCurves,
                          const ZkGeTol& tol = ZkGeContext::gTol) const override;

private:
    ZkGePoint3d center_;
    ZkGeVector3d major_{1, 0, 0};
    ZkGeVector3d minor_{0, 1, 0};
    double majorRadius_ = 1.0;
    double minorRadius_ = 1.0;
    double startAng_ = 0.0;
    double endAng_ = 6.283185307179586;
};
