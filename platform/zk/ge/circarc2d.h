#pragma once

#include "zk/ge/curve2d.h"

// A 2d circular arc: centre, radius, start and end angle measured from a unit reference
// vector, and a sense. The parameter is the angle: a counter-clockwise arc runs through
// centre + r * (ref turned by t), a clockwise one through centre + r * (ref turned by -t),
// t in [startAng, endAng]. Reversing the parameter flips the sense and maps the angles to
// [-endAng, -startAng] (start shifted into [0, 2pi)), keeping the reference vector.
class ZkGeCircArc2d : public ZkGeCurve2d {
public:
    // The counter-clockwise unit circle.
    ZkGeCircArc2d() = default;
    ZkGeCircArc2d(const ZkGePoint2d& center, double radius, double startAng, double endAng,
                  const ZkGeVector2d& refVec = ZkGeVector2d::kXAxis, bool isClockWise = false);

    ZkGeCircArc2d& set(const ZkGePoint2d& center, double radius);
    ZkGeCircArc2d& set(const ZkGePoint2d& center, double radius, double startAng, double endAng,
                       const ZkGeVector2d& refVec = ZkGeVector2d::kXAxis, bool isClockWise = false);
    // The arc from p1 through p2 to p3, counter-clockwise when the three points turn
    // counter-clockwise. Refused as the 3d three-point arc is (the arc is left as it was).
    ZkGeCircArc2d& set(const ZkGePoint2d& p1, const ZkGePoint2d& p2, const ZkGePoint2d& p3,
                       ZkGe::ErrorCondition& error, const ZkGeTol& tol = ZkGeContext::gTol);
    // The arc from start to end whose bulge is the tangent of a quarter of its included angle;
    // a positive bulge turns counter-clockwise. A bulge of zero (within equalVector) or equal
    // end points is refused (kDegenerateGeometry).
    ZkGeCircArc2d& set(const ZkGePoint2d& start, const ZkGePoint2d& end, double bulge,
                       ZkGe::ErrorCondition& error, const ZkGeTol& tol = ZkGeContext::gTol);

    ZkGe::EntityId type() const override { return ZkGe::kCircArc2d; }
    bool isKindOf(ZkGe::EntityId kind) const override;
    std::unique_ptr<ZkGeCurve2d> copy() const override;

    const ZkGePoint2d& center() const { return center_; }
    double radius() const { return radius_; }
    double startAng() const { return startAng_; }
    double endAng() const { return endAng_; }
    const ZkGeVector2d& refVec() const { return refVec_; }
    bool isClockWise() const { return clockWise_; }
    ZkGePoint2d startPoint() const { return evalPoint(startAng_); }
    ZkGePoint2d endPoint() const { return evalPoint(endAng_); }
    ZkGeCircArc2d& setCenter(const ZkGePoint2d& center);
    ZkGeCircArc2d& setRadius(double radius);
    ZkGeCircArc2d& setAngles(double startAng, double endAng);
    ZkGeCircArc2d& setRefVec(const ZkGeVector2d& refVec);
    double length() const;
    using ZkGeCurve2d::length;
    // The rest of the arc's circle: the same centre, radius, reference vector and sense, running
    // on from this arc's end round to its start. A full circle has no rest and stays as it is.
    ZkGeCircArc2d& complement();

protected:
    std::unique_ptr<ZkGeCurve3d> make3d() const override;
    void take3d(const ZkGeCurve3d& curve) override;

private:
    ZkGePoint2d center_;
    double radius_ = 1.0;
    double startAng_ = 0.0;
    double endAng_ = 6.283185307179586;
    ZkGeVector2d refVec_{1, 0};
    bool clockWise_ = false;
};
