#pragma once

#include "zk/ge/curve3d.h"

// A circular arc: centre, unit normal, unit reference vector in the arc's plane, radius, and a
// start and end angle measured from the reference vector counter-clockwise about the normal.
// The parameter is the angle: p(t) = centre + r (cos t * ref + sin t * (normal x ref)), over
// [startAng, endAng]. An end angle at least a full turn past the start makes a full circle.
//
// Reversing the parameter keeps the points and the reference vector, turns the normal over
// and maps the angles to [-endAng, -startAng] (shifted by whole turns so that the start angle
// lies in [0, 2pi)): the reversed arc is the same point set run from the old end to the old
// start, counter-clockwise about the new normal.
class ZkGeCircArc3d : public ZkGeCurve3d {
public:
    // The unit circle in the XY plane.
    ZkGeCircArc3d() = default;
    // A full circle; the reference vector follows the perpendicular-vector rule.
    ZkGeCircArc3d(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius);
    ZkGeCircArc3d(const ZkGePoint3d& center, const ZkGeVector3d& normal, const ZkGeVector3d& refVec,
                  double radius, double startAng, double endAng);

    ZkGeCircArc3d& set(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius);
    // The reference vector is projected into the plane normal to `normal` and normalised; when
    // it has no such component the perpendicular-vector rule picks one.
    ZkGeCircArc3d& set(const ZkGePoint3d& center, const ZkGeVector3d& normal,
                       const ZkGeVector3d& refVec, double radius, double startAng, double endAng);
    // The arc that starts at p1, passes through p2 and ends at p3. Its normal is
    // (p2 - p1) x (p3 - p1), its reference vector points from the centre to p1 and its start
    // angle is 0. When two points coincide (kDegenerateGeometry) or p2 lies on the line
    // through p1 and p3 (kCollinearGeometry) the arc is left as it was.
    ZkGeCircArc3d& set(const ZkGePoint3d& p1, const ZkGePoint3d& p2, const ZkGePoint3d& p3,
                       ZkGe::ErrorCondition& error, const ZkGeTol& tol = ZkGeContext::gTol);

    ZkGe::EntityId type() const override { return ZkGe::kCircArc3d; }
    bool isKindOf(ZkGe::EntityId kind) const override;
    std::unique_ptr<ZkGeCurve3d> copy() const override;

    const ZkGePoint3d& center() const { return center_; }
    const ZkGeVector3d& normal() const { return normal_; }
    const ZkGeVector3d& refVec() const { return refVec_; }
    double radius() const { return radius_; }
    double startAng() const { return startAng_; }
    double endAng() const { return endAng_; }
    ZkGePoint3d startPoint() const { return evalPoint(startAng_); }
    ZkGePoint3d endPoint() const { return evalPoint(endAng_); }
    ZkGeCircArc3d& setCenter(const ZkGePoint3d& center);
    ZkGeCircArc3d& setRadius(double radius);
    ZkGeCircArc3d& setAngles(double startAng, double endAng);
    ZkGeCircArc3d& setAxes(const ZkGeVector3d& normal, const ZkGeVector3d& refVec);
    // The total length of the arc.
    double length() const;
    using ZkGeCurve3d::length;
    // The rest of the arc's circle about the same normal, from this arc's end round to its
    // start. A full circle has no rest and stays as it is.
    ZkGeCircArc3d& complement();

    void getInterval(ZkGeInterval& interval) const override;
    ZkGePoint3d evalPoint(double param) const override;
    using ZkGeCurve3d::evalPoint;
    ZkGeVector3d firstDeriv(double param) const override;
    ZkGeVector3d secondDeriv(double param) const override;
    bool isClosed(const ZkGeTol& tol = ZkGeContext::gTol) const override;
    // The angle of pt's projection into the arc's plane, taken within the interval; a point
    // whose angle lies outside the arc gets the nearer end. The centre itself gets the start.
    double paramOf(const ZkGePoint3d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const override;
    double length(double fromParam, double toParam, double tol = 1e-10) const override;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = 1e-10) const override;
    ZkGeBoundBlock3d orthoBoundBlock() const override;
    ZkGeCurve3d& reverseParam() override;
    // A matrix that scales unevenly would make an ellipse: the arc then takes its radius from
    // the image of the reference vector.
    ZkGeCurve3d& transformBy(const ZkGeMatrix3d& mat) override;
    // Refused unless planeNormal is parallel to the arc's normal, or when the new radius would
    // not exceed the point tolerance (an inward offset to or past the centre).
    bool getTrimmedOffset(double distance, const ZkGeVector3d& planeNormal,
                          std::vector<std::unique_ptr<ZkGeCurve3d>>& offsetCurves,
                          const ZkGeTol& tol = ZkGeContext::gTol) const override;

private:
    ZkGeVector3d yAxis() const { return normal_.crossProduct(refVec_); }

    ZkGePoint3d center_;
    ZkGeVector3d normal_{0, 0, 1};
    ZkGeVector3d refVec_{1, 0, 0};
    double radius_ = 1.0;
    double startAng_ = 0.0;
    double endAng_ = 6.283185307179586;
};
