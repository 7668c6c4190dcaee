#pragma once

#include "zk/ge/curve2d.h"

// A 2d elliptical arc: centre, unit major and minor axes, their radii, start and end angles;
// p(t) = centre + a cos t * major + b sin t * minor. The minor axis turned clockwise from
// the major one makes a clockwise ellipse.
class ZkGeEllipArc2d : public ZkGeCurve2d {
public:
    // The unit circle.
    ZkGeEllipArc2d() = default;
    ZkGeEllipArc2d(const ZkGePoint2d& center, const ZkGeVector2d& majorAxis,
                   const ZkGeVector2d& minorAxis, double majorRadius, double minorRadius,
                   double startAng = 0.0, double endAng = 6.283185307179586);

    // The axes are normalised and the minor one made perpendicular to the major one, keeping
    // its side.
    ZkGeEllipArc2d& set(const ZkGePoint2d& center, const ZkGeVector2d& majorAxis,
                        const ZkGeVector2d& minorAxis, double majorRadius, double minorRadius,
                        double startAng = 0.0, double endAng = 6.283185307179586);

    ZkGe::EntityId type() const override { return ZkGe::kEllipArc2d; }
    bool isKindOf(ZkGe::EntityId kind) const override;
    std::unique_ptr<ZkGeCurve2d> copy() const override;

    const ZkGePoint2d& center() const { return center_; }
    const ZkGeVector2d& majorAxis() const { return major_; }
    const ZkGeVector2d& minorAxis() const { return minor_; }
    double majorRadius() const { return majorRadius_; }
    double minorRadius() const { return minorRadius_; }
    double startAng() const { return startAng_; }
    double endAng() const { return endAng_; }
    bool isClockWise() const { return major_.crossProduct(minor_) < 0.0; }
    ZkGePoint2d startPoint() const { return evalPoint(startAng_); }
    ZkGePoint2d endPoint() const { return evalPoint(endAng_); }

protected:
    std::unique_ptr<ZkGeCurve3d> make3d() const override;
    void take3d(const ZkGeCurve3d& curve) override;

private:
    ZkGePoint2d center_;
    ZkGeVector2d major_{1, 0};
    ZkGeVector2d minor_{0, 1};
    double majorRadius_ = 1.0;
    double minorRadius_ = 1.0;
    double startAng_ = 0.0;
    double endAng_ = 6.283185307179586;
};
