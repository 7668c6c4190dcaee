/*
 * Describes a circular arc by its centre, two axes, radius and angles, and answers curve questions
 * by closed formulas where the base class would sample or iterate. The in-plane y axis is not
 * stored: it is derived from normal_ and refVec_, so those two must stay unit length and
 * perpendicular or points, derivatives and lengths stop agreeing. General setting goes through
 * setAxes and setAngles, which restore these rules, while the three-point form computes fields
 * that already meet them. Reversing and transforming change the axes so that the travel direction
 * still follows from the normal.
 */
#include "zk/ge/circarc3d.h"

#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/trigcurve.h"

#include <cmath>

using zkge_detail::kTwoPi;

ZkGeCircArc3d::ZkGeCircArc3d(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius) {
    set(center, normal, radius);
}

ZkGeCircArc3d::ZkGeCircArc3d(const ZkGePoint3d& center, const ZkGeVector3d& normal,
                             const ZkGeVector3d& refVec, double radius, double startAng,
                             double endAng) {
    set(center, normal, refVec, radius, startAng, endAng);
}

ZkGeCircArc3d& ZkGeCircArc3d::set(const ZkGePoint3d& center, const ZkGeVector3d& normal,
                                  double radius) {
    // A zero normal falls back to Z before perpVector is called, matching the fallback in setAxes,
    // so the reference vector is always derived from a unit normal.
    ZkGeVector3d n = normal.isZeroLength() ? ZkGeVector3d::kZAxis : normal.normal();
    return set(center, n, n.perpVector(), radius, 0.0, kTwoPi);
}

ZkGeCircArc3d& ZkGeCircArc3d::set(const ZkGePoint3d& center, const ZkGeVector3d& normal,
                                  const ZkGeVector3d& refVec, double radius, double startAng,
                                  double endAng) {
    center_ = center;
    radius_ = radius;
    setAxes(normal, refVec);
    return setAngles(startAng, endAng);
}

ZkGeCircArc3d& ZkGeCircArc3d::set(const ZkGePoint3d& p1, const ZkGePoint3d& p2,
                                  const ZkGePoint3d& p3, ZkGe::ErrorCondition& error,
                                  const ZkGeTol& tol) {
    // p1 and p3 must differ as well, because the collinearity test below builds a line through
    // them.
    if (p1.isEqualTo(p2, tol) || p2.isEqualTo(p3, tol) || p1.isEqualTo(p3, tol)) {
        error = ZkGe::kDegenerateGeometry;
        return *this;
    }
    ZkGeLine3d chord(p1, p3);
    if (chord.isOn(p2, tol)) {
        error = ZkGe::kCollinearGeometry;
        return *this;
    }
    ZkGeVector3d u = p2 - p1, v = p3 - p1, w = u.crossProduct(v);
    double w2 = w.lengthSqrd();
    // The tolerance test above does not rule out an exactly zero cross product, for instance
    // through underflow, and the circumcentre formula divides by w2.
    if (w2 == 0.0) {
        error = ZkGe::kCollinearGeometry;
        return *this;
    }
    // Circumcentre of the triangle (p1, p2, p3), relative to p1.
    ZkGeVector3d toCenter = (v * u.lengthSqrd() - u * v.lengthSqrd()).crossProduct(w) / (2.0 * w2);
    ZkGePoint3d center = p1 + toCenter;
    ZkGeVector3d normal = w.normal();
    // With p1 = (1,0,0), p2 = (0,1,0), p3 = (-1,0,0), w is (0,0,2) and toCenter is (-1,0,0), so
    // the centre is the origin, ref is (1,0,0) and the end angle is pi.
    ZkGeVector3d ref = (p1 - center).normal();
    // The triangle turns counter-clockwise about its own normal, so running the circle that
    // way from p1 meets p2 before p3.
    double endAng = ref.angleTo(p3 - center, normal);
    // Fields are written only after every check has passed, which is what leaves the arc unchanged
    // on an error.
    center_ = center;
    normal_ = normal;
    refVec_ = ref;
    radius_ = toCenter.length();
    startAng_ = 0.0;
    endAng_ = endAng;
    error = ZkGe::kOk;
    return *this;
}

bool ZkGeCircArc3d::isKindOf(ZkGe::EntityId kind) const {
    return ZkGeCurve3d::isKindOf(kind);
}

std::unique_ptr<ZkGeCurve3d> ZkGeCircArc3d::copy() const {
    return std::make_unique<ZkGeCircArc3d>(*this);
}

ZkGeCircArc3d& ZkGeCircArc3d::setCenter(const ZkGePoint3d& center) {
    center_ = center;
    return *this;
}

ZkGeCircArc3d& ZkGeCircArc3d::setRadius(double radius) {
    radius_ = radius;
    return *this;
}

ZkGeCircArc3d& ZkGeCircArc3d::setAngles(double startAng, double endAng) {
    zkge_detail::normalizeAngles(startAng, endAng);
    startAng_ = startAng;
    endAng_ = endAng;
    return *this;
}

// normal_ has to be set first because the projection of refVec uses it. For a Z normal, refVec
// (3,0,4) loses its normal part to become (3,0,0) and is stored as (1,0,0).
ZkGeCircArc3d& ZkGeCircArc3d::setAxes(const ZkGeVector3d& normal, const ZkGeVector3d& refVec) {
    normal_ = normal.isZeroLength() ? ZkGeVector3d::kZAxis : normal.normal();
    ZkGeVector3d inPlane = refVec - normal_ * normal_.dotProduct(refVec);
    refVec_ = inPlane.isZeroLength() ? normal_.perpVector() : inPlane.normal();
    return *this;
}

double ZkGeCircArc3d::length() const {
    return radius_ * (endAng_ - startAng_);
}

void ZkGeCircArc3d::getInterval(ZkGeInterval& interval) const {
    interval.set(startAng_, endAng_);
}

ZkGePoint3d ZkGeCircArc3d::evalPoint(double param) const {
    return center_ + (refVec_ * std::cos(param) + yAxis() * std::sin(param)) * radius_;
}

// The derivative has length radius_ at every angle, which is why the length methods can multiply
// by the angle instead of integrating.
ZkGeVector3d ZkGeCircArc3d::firstDeriv(double param) const {
    return (yAxis() * std::cos(param) - refVec_ * std::sin(param)) * radius_;
}

ZkGeVector3d ZkGeCircArc3d::secondDeriv(double param) const {
    return (refVec_ * std::cos(param) + yAxis() * std::sin(param)) * -radius_;
}

bool ZkGeCircArc3d::isClosed(const ZkGeTol& tol) const {
    // A short arc has its ends close together too; only one that sweeps most of a turn counts.
    return endAng_ - startAng_ > kTwoPi / 2 && startPoint().isEqualTo(endPoint(), tol);
}

double ZkGeCircArc3d::paramOf(const ZkGePoint3d& pt, const ZkGeTol& tol) const {
    ZkGeVector3d v = pt - center_;
    v -= normal_ * normal_.dotProduct(v);
    // So close to the centre, the in-plane direction carries no usable angle.
    if (v.length() <= tol.equalPoint()) return startAng_;
    double theta = std::atan2(v.dotProduct(yAxis()), v.dotProduct(refVec_));
    // The first angle at or after the start that points the same way.
    double t = startAng_ + std::fmod(std::fmod(theta - startAng_, kTwoPi) + kTwoPi, kTwoPi);
    // For an arc over [0, pi/2], a point at angle 3pi/4 is pi/4 past the end and gets the end,
    // while one at 7pi/4 is pi/4 short of the next start and gets the start.
    if (t <= endAng_) return t;
    // Within the gap between the end and the start of the next turn: the nearer end wins.
    if (t - endAng_ <= startAng_ + kTwoPi - t) return endAng_;
    return startAng_;
}

// The parameters are not clipped to the arc's interval, and their order does not matter.
double ZkGeCircArc3d::length(double fromParam, double toParam, double) const {
    return std::fabs(radius_ * (toParam - fromParam));
}

double ZkGeCircArc3d::paramAtLength(double datumParam, double length, bool posParamDir,
                                    double) const {
    // With no radius each angle gives the same point, so no angle can walk a length; returning the
    // datum also avoids dividing by zero.
    if (radius_ == 0.0) return datumParam;
    // Radius 2 and length 3 give a step of 1.5 radians. A negative length gives a negative step
    // and so walks the other way.
    double delta = length / radius_;
    return posParamDir ? datumParam + delta : datumParam - delta;
}

// The radius is folded into both axis vectors, giving the same centre + u cos t + v sin t form
// that evalPoint uses.
ZkGeBoundBlock3d ZkGeCircArc3d::orthoBoundBlock() const {
    return zkge_detail::trigCurveBox(center_, refVec_ * radius_, yAxis() * radius_, startAng_,
                                     endAng_);
}

ZkGeCurve3d& ZkGeCircArc3d::reverseParam() {
    // Turning the normal over negates the derived y axis, so the new arc at -t is the old arc at
    // t. An arc over [0, pi/2] becomes [-pi/2, 0], which is then shifted to [3pi/2, 2pi].
    normal_ = -normal_;
    return setAngles(-endAng_, -startAng_);
}

ZkGeCurve3d& ZkGeCircArc3d::transformBy(const ZkGeMatrix3d& mat) {
    // Both axes are mapped before any field changes, since yAxis() reads normal_ and refVec_.
    // Mirroring x on the default circle gives u = (-1,0,0) and v = (0,1,0), so the normal becomes
    // -Z and each point keeps its parameter.
    ZkGeVector3d u = mat * refVec_, v = mat * yAxis();
    center_ = mat * center_;
    radius_ *= u.length();
    refVec_ = u.normal();
    // u x v keeps the sense of travel, also through a mirror.
    normal_ = u.crossProduct(v).normal();
    return *this;
}

bool ZkGeCircArc3d::getTrimmedOffset(double distance, const ZkGeVector3d& planeNormal,
                                     std::vector<std::unique_ptr<ZkGeCurve3d>>& offsetCurves,
                                     const ZkGeTol& tol) const {
    if (!planeNormal.isParallelTo(normal_, tol)) return false;
    // To the right of travel is outwards for an arc counter-clockwise about the plane normal.
    double sign = planeNormal.dotProduct(normal_) > 0.0 ? 1.0 : -1.0;
    // Radius 5 and distance 2 give 7 when the normals agree and 3 when they oppose.
    double newRadius = radius_ + sign * distance;
    if (newRadius <= tol.equalPoint()) return false;
    // The copy keeps axes and angles, so equal parameters on both arcs lie on the same ray from
    // the centre.
    auto offset = std::make_unique<ZkGeCircArc3d>(*this);
    offset->radius_ = newRadius;
    offsetCurves.push_back(std::move(offset));
    return true;
}

ZkGeCircArc3d& ZkGeCircArc3d::complement() {
    if (endAng_ - startAng_ >= 6.283185307179586) return *this;
    // An arc over [0, pi/2] becomes [pi/2, 2pi]. The angles are passed by value, so overwriting
    // the fields cannot disturb them.
    return setAngles(endAng_, startAng_ + 6.283185307179586);
}
