/*
 * Holds a plane as a point and a unit normal and answers distance, projection and intersection
 * queries from the signed distance along that normal. Axes are either kept as given or derived
 * from the normal on request. The origin-and-normal set drops kept axes, so code that wants them
 * calls it first and stores them afterwards.
 */
#include "zk/ge/plane.h"

#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <cmath>

const ZkGePlane ZkGePlane::kXYPlane;
// The bool only selects the constructor that skips normalising, so the normal must already have
// unit length.
const ZkGePlane ZkGePlane::kYZPlane(ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0), true);
const ZkGePlane ZkGePlane::kZXPlane(ZkGePoint3d(0, 0, 0), ZkGeVector3d(0, 1, 0), true);

ZkGePlane& ZkGePlane::set(const ZkGePoint3d& origin, const ZkGeVector3d& normal) {
    origin_ = origin;
    double len = normal.length();
    normal_ = len == 0.0 ? ZkGeVector3d::kZAxis : normal / len;
    keepsAxes_ = false;
    return *this;
}

ZkGePlane& ZkGePlane::set(const ZkGePoint3d& origin, const ZkGeVector3d& uAxis,
                          const ZkGeVector3d& vAxis) {
    const ZkGeVector3d normal = uAxis.crossProduct(vAxis);
    set(origin, normal);
    // The call above cleared keepsAxes_, so returning here leaves the axes derived from +Z.
    if (normal.length() == 0.0) return *this;
    keepsAxes_ = true;
    uAxis_ = uAxis;
    vAxis_ = vAxis;
    return *this;
}

void ZkGePlane::getCoordSystem(ZkGePoint3d& origin, ZkGeVector3d& axis1,
                               ZkGeVector3d& axis2) const {
    origin = origin_;
    if (keepsAxes_) {
        axis1 = uAxis_;
        axis2 = vAxis_;
        return;
    }
    axis1 = normal_.perpVector();
    axis2 = normal_.crossProduct(axis1);
}

double ZkGePlane::signedDistanceTo(const ZkGePoint3d& pt) const {
    return (pt - origin_).dotProduct(normal_);
}

double ZkGePlane::distanceTo(const ZkGePoint3d& pt) const {
    return std::fabs(signedDistanceTo(pt));
}

bool ZkGePlane::isOn(const ZkGePoint3d& pt, const ZkGeTol& tol) const {
    return distanceTo(pt) <= tol.equalPoint();
}

ZkGePoint3d ZkGePlane::closestPointTo(const ZkGePoint3d& pt) const {
    // Needs no division because normal_ has unit length.
    return pt - normal_ * signedDistanceTo(pt);
}

bool ZkGePlane::projectPoint(const ZkGePoint3d& pt, const ZkGeVector3d& dir, ZkGePoint3d& result,
                             const ZkGeTol& tol) const {
    if (dir.isZeroLength(tol) || dir.isPerpendicularTo(normal_, tol)) return false;
    // A step t along dir changes the signed distance by t times the dot product. From 6 above the
    // XY plane with dir (0, 0, -2), t is -6 / -2 = 3. A negative t is accepted.
    double t = -signedDistanceTo(pt) / dir.dotProduct(normal_);
    result = pt + dir * t;
    return true;
}

bool ZkGePlane::intersectWith(const ZkGeLinearEnt3d& line, ZkGePoint3d& result,
                              const ZkGeTol& tol) const {
    ZkGeVector3d dir = line.firstDeriv(0.0);
    if (dir.isZeroLength(tol) || dir.isPerpendicularTo(normal_, tol)) return false;
    double t = -signedDistanceTo(line.pointOnLine()) / dir.dotProduct(normal_);
    ZkGeInterval range;
    line.getInterval(range);
    ZkGePoint3d hit = line.evalPoint(t);
    // A segment must reach the plane; allow its ends to touch within the point tolerance.
    if (range.isBoundedBelow() && t < range.lowerBound() &&
        !hit.isEqualTo(line.evalPoint(range.lowerBound()), tol))
        return false;
    if (range.isBoundedAbove() && t > range.upperBound() &&
        !hit.isEqualTo(line.evalPoint(range.upperBound()), tol))
        return false;
    result = hit;
    return true;
}

ZkGePlane& ZkGePlane::transformBy(const ZkGeMatrix3d& mat) {
    ZkGePoint3d o;
    ZkGeVector3d a1, a2;
    getCoordSystem(o, a1, a2);
    // The cross product of mapped axes stays perpendicular to the mapped plane under uneven
    // scaling, where a directly mapped normal would tilt.
    ZkGeVector3d t1 = mat * a1, t2 = mat * a2;
    // The image of the normal as a direction of sides: points on the positive side stay on
    // it, also under a mirroring matrix (which turns the axis frame over).
    ZkGeVector3d n = t1.crossProduct(t2);
    if (mat.det() < 0.0) n = -n;
    // Read before set, which clears the flag.
    const bool keepsAxes = keepsAxes_;
    set(mat * o, n);
    if (keepsAxes && n.length() != 0.0) {
        keepsAxes_ = true;
        uAxis_ = t1;
        vAxis_ = t2;
    }
    return *this;
}
