/*
 * Evaluates and reshapes an elliptical arc stored as a centre, two perpendicular unit axes, two
 * radii and an angle range. Points, derivatives and the box all come from the one formula p(t) =
 * centre + a cos t * major + b sin t * minor. Operations that change the arc rewrite axes, radii
 * and angles together so that this formula still traces the right points, and pass shifted angles
 * through normalizeAngles before storing them.
 */
#include "zk/ge/elliparc3d.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/trigcurve.h"

#include <cmath>

using zkge_detail::kTwoPi;

ZkGeEllipArc3d::ZkGeEllipArc3d(const ZkGePoint3d& center, const ZkGeVector3d& majorAxis,
                               const ZkGeVector3d& minorAxis, double majorRadius,
                               double minorRadius, double startAng, double endAng) {
    set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng);
}

// The minor axis is normal x refVec, so that major x minor gives the arc's normal back: refVec X
// and normal Z make minor Y.
ZkGeEllipArc3d::ZkGeEllipArc3d(const ZkGeCircArc3d& arc) {
    set(arc.center(), arc.refVec(), arc.normal().crossProduct(arc.refVec()), arc.radius(),
        arc.radius(), arc.startAng(), arc.endAng());
}

ZkGeEllipArc3d& ZkGeEllipArc3d::set(const ZkGePoint3d& center, const ZkGeVector3d& majorAxis,
                                    const ZkGeVector3d& minorAxis, double majorRadius,
                                    double minorRadius, double startAng, double endAng) {
    center_ = center;
    major_ = majorAxis.isZeroLength() ? ZkGeVector3d::kXAxis : majorAxis.normal();
    // Takes away the part of the minor axis that lies along the major one, keeping its side: major
    // (1, 0, 0) and minor (1, 1, 0) leave (0, 1, 0). Nothing remains when the two are parallel,
    // and a perpendicular is picked instead.
    ZkGeVector3d minor = minorAxis - major_ * major_.dotProduct(minorAxis);
    minor_ = minor.isZeroLength() ? major_.perpVector() : minor.normal();
    majorRadius_ = majorRadius;
    minorRadius_ = minorRadius;
    zkge_detail::normalizeAngles(startAng, endAng);
    startAng_ = startAng;
    endAng_ = endAng;
    return *this;
}

bool ZkGeEllipArc3d::isKindOf(ZkGe::EntityId kind) const {
    return ZkGeCurve3d::isKindOf(kind);
}

std::unique_ptr<ZkGeCurve3d> ZkGeEllipArc3d::copy() const {
    return std::make_unique<ZkGeEllipArc3d>(*this);
}

bool ZkGeEllipArc3d::isCircular(const ZkGeTol& tol) const {
    return std::fabs(majorRadius_ - minorRadius_) <= tol.equalPoint();
}

void ZkGeEllipArc3d::getInterval(ZkGeInterval& interval) const {
    interval.set(startAng_, endAng_);
}

ZkGePoint3d ZkGeEllipArc3d::evalPoint(double param) const {
    return center_ + major_ * (majorRadius_ * std::cos(param)) +
           minor_ * (minorRadius_ * std::sin(param));
}

ZkGeVector3d ZkGeEllipArc3d::firstDeriv(double param) const {
    return major_ * (-majorRadius_ * std::sin(param)) + minor_ * (minorRadius_ * std::cos(param));
}

ZkGeVector3d ZkGeEllipArc3d::secondDeriv(double param) const {
    return major_ * (-majorRadius_ * std::cos(param)) + minor_ * (-minorRadius_ * std::sin(param));
}

bool ZkGeEllipArc3d::isClosed(const ZkGeTol& tol) const {
    // The sweep must exceed half a turn because a very short arc also has its ends within
    // tolerance of each other, yet is open.
    return endAng_ - startAng_ > kTwoPi / 2 && startPoint().isEqualTo(endPoint(), tol);
}

ZkGeBoundBlock3d ZkGeEllipArc3d::orthoBoundBlock() const {
    return zkge_detail::trigCurveBox(center_, major_ * majorRadius_, minor_ * minorRadius_,
                                     startAng_, endAng_);
}

ZkGeCurve3d& ZkGeEllipArc3d::reverseParam() {
    // Turning the minor axis over mirrors the parameter: p(-t) runs the other way.
    minor_ = -minor_;
    // The old end becomes the new start: a range of 0 to 90 degrees turns into -90 to 0 before
    // normalising, and with the minor axis flipped -90 is the old 90 degree point.
    double start = -endAng_, end = -startAng_;
    zkge_detail::normalizeAngles(start, end);
    startAng_ = start;
    endAng_ = end;
    return *this;
}

ZkGeCurve3d& ZkGeEllipArc3d::transformBy(const ZkGeMatrix3d& mat) {
    ZkGeVector3d u = mat * (major_ * majorRadius_), v = mat * (minor_ * minorRadius_);
    center_ = mat * center_;
    // u and v are conjugate semi-diameters: p(t) = c + u cos t + v sin t. Turning the parameter
    // by t0 with tan 2t0 = 2 u.v / (u.u - v.v) makes them perpendicular.
    double t0 = 0.5 * std::atan2(2.0 * u.dotProduct(v), u.lengthSqrd() - v.lengthSqrd());
    double c = std::cos(t0), s = std::sin(t0);
    ZkGeVector3d u1 = u * c + v * s, v1 = v * c - u * s;
    // The angles move back by t0 so that the ends stay on the same points. Stretching the unit
    // circle 3 times along Y gives u = (1, 0, 0), v = (0, 3, 0) and t0 = 90 degrees, so u1 = (0,
    // 3, 0), v1 = (-1, 0, 0), and the start 0 becomes -90 degrees, which still evaluates to (1, 0,
    // 0).
    double start = startAng_ - t0, end = endAng_ - t0;
    if (v1.length() > u1.length()) {
        // The longer one is the major axis: a quarter turn of the parameter swaps them.
        ZkGeVector3d major = v1, minor = -u1;
        u1 = major;
        v1 = minor;
        start -= kTwoPi / 4;
        end -= kTwoPi / 4;
    }
    majorRadius_ = u1.length();
    minorRadius_ = v1.length();
    major_ = u1.normal();
    minor_ = v1.normal();
    zkge_detail::normalizeAngles(start, end);
    startAng_ = start;
    endAng_ = end;
    return *this;
}

bool ZkGeEllipArc3d::getTrimmedOffset(double distance, const ZkGeVector3d& planeNormal,
                                      std::vector<std::unique_ptr<ZkGeCurve3d>>& offsetCurves,
                                      const ZkGeTol& tol) const {
    if (!isCircular(tol)) return false;
    ZkGeCircArc3d circle(center_, normal(), major_, majorRadius_, startAng_, endAng_);
    // Collected locally so that a refused offset leaves the caller's list untouched.
    std::vector<std::unique_ptr<ZkGeCurve3d>> result;
    if (!circle.getTrimmedOffset(distance, planeNormal, result, tol)) return false;
    const auto& arc = static_cast<const ZkGeCircArc3d&>(*result.front());
    // Copying this arc keeps its centre, axes and angles, so a parameter means the same direction
    // on both curves; the circle supplies just the new radius.
    auto offset = std::make_unique<ZkGeEllipArc3d>(*this);
    offset->majorRadius_ = offset->minorRadius_ = arc.radius();
    offsetCurves.push_back(std::move(offset));
    return true;
}
