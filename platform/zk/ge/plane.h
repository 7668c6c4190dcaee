#pragma once

#include "zk/ge/vector.h"

class ZkGeLinearEnt3d;

// An unbounded plane: a point on it and its unit normal. A plane set from an origin and two axis
// vectors (u, v) keeps them as its own axes, with the normal u x v made unit. A plane set from a
// normal has axes by the perpendicular-vector rule: the first axis is `normal().perpVector()`,
// the second normal x first axis, so (axis1, axis2, normal) is a right-handed frame.
class ZkGePlane {
public:
    // The XY plane through the origin.
    constexpr ZkGePlane() : origin_(0, 0, 0), normal_(0, 0, 1) {}
    // A zero normal is replaced by +Z.
    ZkGePlane(const ZkGePoint3d& origin, const ZkGeVector3d& normal) { set(origin, normal); }
    ZkGePlane(const ZkGePoint3d& origin, const ZkGeVector3d& uAxis, const ZkGeVector3d& vAxis) {
        set(origin, uAxis, vAxis);
    }

    static const ZkGePlane kXYPlane;
    static const ZkGePlane kYZPlane;
    static const ZkGePlane kZXPlane;

    ZkGePlane& set(const ZkGePoint3d& origin, const ZkGeVector3d& normal);
    // Axes that are parallel (or zero) give no normal: the plane is then set from +Z, with the
    // axes of the rule.
    ZkGePlane& set(const ZkGePoint3d& origin, const ZkGeVector3d& uAxis, const ZkGeVector3d& vAxis);
    const ZkGePoint3d& pointOnPlane() const { return origin_; }
    const ZkGeVector3d& normal() const { return normal_; }
    // The kept axes as they were given, or those of the perpendicular-vector rule.
    void getCoordSystem(ZkGePoint3d& origin, ZkGeVector3d& axis1, ZkGeVector3d& axis2) const;

    // Distance along the normal: positive on the side the normal points to.
    double signedDistanceTo(const ZkGePoint3d& pt) const;
    double distanceTo(const ZkGePoint3d& pt) const;
    bool isOn(const ZkGePoint3d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const;
    // The orthogonal projection of pt onto the plane.
    ZkGePoint3d closestPointTo(const ZkGePoint3d& pt) const;
    // Projects pt onto the plane along dir; false (and result untouched) when dir is parallel
    // to the plane.
    bool projectPoint(const ZkGePoint3d& pt, const ZkGeVector3d& dir, ZkGePoint3d& result,
                      const ZkGeTol& tol = ZkGeContext::gTol) const;
    // Meets a line or segment with the plane; false when they are parallel or a segment stops
    // short of it.
    bool intersectWith(const ZkGeLinearEnt3d& line, ZkGePoint3d& result,
                       const ZkGeTol& tol = ZkGeContext::gTol) const;
    // Kept axes are kept as their images.
    ZkGePlane& transformBy(const ZkGeMatrix3d& mat);

private:
    // For the constant planes: the normal is taken as given (already of unit length).
    constexpr ZkGePlane(const ZkGePoint3d& origin, const ZkGeVector3d& unitNormal, bool)
        : origin_(origin), normal_(unitNormal) {}

    ZkGePoint3d origin_;
    ZkGeVector3d normal_;
    // The plane's own axes, when it keeps any.
    bool keepsAxes_ = false;
    ZkGeVector3d uAxis_;
    ZkGeVector3d vAxis_;
};
