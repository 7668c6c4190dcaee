#include "zk/ge/boundblock.h"

#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

ZkGePoint3d componentMin(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

ZkGePoint3d componentMax(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// A vector with at most one component that is not negligible beside its length lies along a
// world axis (a quarter turn leaves rounding noise in the others).
bool isAlongAxis(const ZkGeVector3d& v) {
    double noise = 1e-12 * v.length();
    int nonZero = (std::fabs(v.x) > noise) + (std::fabs(v.y) > noise) + (std::fabs(v.z) > noise);
    return nonZero <= 1;
}

} // namespace

ZkGeBoundBlock3d& ZkGeBoundBlock3d::set(const ZkGePoint3d& p1, const ZkGePoint3d& p2) {
    ZkGePoint3d lo = componentMin(p1, p2), hi = componentMax(p1, p2);
    base_ = lo;
    dir_[0] = {hi.x - lo.x, 0, 0};
    dir_[1] = {0, hi.y - lo.y, 0};
    dir_[2] = {0, 0, hi.z - lo.z};
    isBox_ = true;
    return *this;
}

ZkGeBoundBlock3d& ZkGeBoundBlock3d::set(const ZkGePoint3d& base, const ZkGeVector3d& dir1,
                                        const ZkGeVector3d& dir2, const ZkGeVector3d& dir3) {
    base_ = base;
    dir_[0] = dir1;
    dir_[1] = dir2;
    dir_[2] = dir3;
    isBox_ = false;
    return *this;
}

ZkGeBoundBlock3d& ZkGeBoundBlock3d::setToBox(bool toBox) {
    if (!toBox || isBox_) return *this;
    ZkGePoint3d lo, hi;
    getMinMaxPoints(lo, hi);
    return set(lo, hi);
}

void ZkGeBoundBlock3d::getMinMaxPoints(ZkGePoint3d& minPt, ZkGePoint3d& maxPt) const {
    minPt = maxPt = base_;
    for (int corner = 1; corner < 8; ++corner) {
        ZkGePoint3d p = base_;
        for (int k = 0; k < 3; ++k)
            if (corner & (1 << k)) p += dir_[k];
        minPt = componentMin(minPt, p);
        maxPt = componentMax(maxPt, p);
    }
}

ZkGePoint3d ZkGeBoundBlock3d::getMinPoint() const {
    ZkGePoint3d lo, hi;
    getMinMaxPoints(lo, hi);
    return lo;
}

ZkGePoint3d ZkGeBoundBlock3d::getMaxPoint() const {
    ZkGePoint3d lo, hi;
    getMinMaxPoints(lo, hi);
    return hi;
}

ZkGeBoundBlock3d& ZkGeBoundBlock3d::extend(const ZkGePoint3d& pt) {
    ZkGePoint3d lo, hi;
    getMinMaxPoints(lo, hi);
    return set(componentMin(lo, pt), componentMax(hi, pt));
}

ZkGeBoundBlock3d& ZkGeBoundBlock3d::swell(double distance) {
    ZkGePoint3d lo, hi;
    getMinMaxPoints(lo, hi);
    ZkGeVector3d d(distance, distance, distance);
    lo += -d;
    hi += d;
    // A negative swell shrinks no axis past its middle.
    ZkGePoint3d mid = lo + (hi - lo) * 0.5;
    if (lo.x > hi.x) lo.x = hi.x = mid.x;
    if (lo.y > hi.y) lo.y = hi.y = mid.y;
    if (lo.z > hi.z) lo.z = hi.z = mid.z;
    return set(lo, hi);
}

bool ZkGeBoundBlock3d::contains(const ZkGePoint3d& pt, const ZkGeTol& tol) const {
    double e = tol.equalPoint();
    if (isBox_) {
        ZkGePoint3d lo, hi;
        getMinMaxPoints(lo, hi);
        return pt.x >= lo.x - e && pt.x <= hi.x + e && pt.y >= lo.y - e && pt.y <= hi.y + e &&
               pt.z >= lo.z - e && pt.z <= hi.z + e;
    }
    // Coordinates of pt in the frame of the three edges; each must lie in [0, 1], widened by
    // the point tolerance measured along that edge.
    ZkGeMatrix3d frame;
    frame.setCoordSystem(base_, dir_[0], dir_[1], dir_[2]);
    ZkGeMatrix3d inv;
    if (!frame.inverse(inv, 0.0)) return false;
    ZkGePoint3d local = inv * pt;
    const double c[3] = {local.x, local.y, local.z};
    for (int k = 0; k < 3; ++k) {
        double len = dir_[k].length();
        double slack = len > 0.0 ? e / len : 0.0;
        if (c[k] < -slack || c[k] > 1.0 + slack) return false;
    }
    return true;
}

bool ZkGeBoundBlock3d::isDisjoint(const ZkGeBoundBlock3d& other, const ZkGeTol& tol) const {
    const double e = tol.equalPoint();
    ZkGePoint3d lo1, hi1, lo2, hi2;
    getMinMaxPoints(lo1, hi1);
    other.getMinMaxPoints(lo2, hi2);
    // The world axes first: two boxes are told apart by them alone, and a slanted pair often.
    if (lo2.x - e > hi1.x || hi2.x + e < lo1.x || lo2.y - e > hi1.y || hi2.y + e < lo1.y ||
        lo2.z - e > hi1.z || hi2.z + e < lo1.z)
        return true;
    if (isBox_ && other.isBox_) return false;
    // Two parallelepipeds are disjoint when some axis separates their projections, and one of
    // these 15 does if any does: the normals of each block's faces (the cross products of its
    // edges) and the cross products of an edge of one with an edge of the other. An axis is
    // taken as it comes (not normalised): a block's projection on it is its centre's, give or
    // take half the sum of its edges' projections, whatever the axis's length.
    const ZkGeVector3d* a = dir_;
    const ZkGeVector3d* b = other.dir_;
    const ZkGeVector3d half1 = (a[0] + a[1] + a[2]) * 0.5, half2 = (b[0] + b[1] + b[2]) * 0.5;
    // From one centre to the other, taken first so that the blocks' distance from the origin
    // (a view box starts a million units out) does not enter each projection.
    const ZkGeVector3d between = (other.base_ - base_) + (half2 - half1);
    auto separates = [&](const ZkGeVector3d& n, double edges) {
        const double length = n.length();
        // An axis from two edges (nearly) along each other says nothing the others do not.
        if (!(length > 1e-12 * edges)) return false;
        double r1 = 0.0, r2 = 0.0, size = 0.0;
        for (int k = 0; k < 3; ++k) {
            r1 += std::fabs(a[k].dotProduct(n));
            r2 += std::fabs(b[k].dotProduct(n));
        }
        const ZkGeVector3d terms[] = {between, a[0], a[1], a[2], b[0], b[1], b[2]};
        for (const ZkGeVector3d& t : terms)
            size += std::fabs(t.x * n.x) + std::fabs(t.y * n.y) + std::fabs(t.z * n.z);
        // The tolerance follows the size of what is projected: the rounding of a product of a
        // coordinate and the axis grows with both, and a view box reaches 1e9 along the view.
        const double slack = e * length + 16.0 * std::numeric_limits<double>::epsilon() * size;
        return std::fabs(between.dotProduct(n)) > 0.5 * (r1 + r2) + slack;
    };
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (separates(a[i].crossProduct(a[j]), a[i].length() * a[j].length())) return true;
        if (separates(b[i].crossProduct(b[j]), b[i].length() * b[j].length())) return true;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separates(a[i].crossProduct(b[j]), a[i].length() * b[j].length())) return true;
    return false;
}

ZkGeBoundBlock3d& ZkGeBoundBlock3d::transformBy(const ZkGeMatrix3d& mat) {
    ZkGePoint3d base = mat * base_;
    ZkGeVector3d d0 = mat * dir_[0], d1 = mat * dir_[1], d2 = mat * dir_[2];
    if (!isBox_) return set(base, d0, d1, d2);
    if (isAlongAxis(mat.getCsXAxis()) && isAlongAxis(mat.getCsYAxis()) &&
        isAlongAxis(mat.getCsZAxis())) {
        set(base, d0, d1, d2);
        return setToBox(true);
    }
    return set(base, d0, d1, d2);
}

// ---- ZkGeBoundBlock2d ----

ZkGeBoundBlock2d& ZkGeBoundBlock2d::set(const ZkGePoint2d& p1, const ZkGePoint2d& p2) {
    min_ = {std::min(p1.x, p2.x), std::min(p1.y, p2.y)};
    max_ = {std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
    return *this;
}

ZkGeBoundBlock2d& ZkGeBoundBlock2d::extend(const ZkGePoint2d& pt) {
    min_ = {std::min(min_.x, pt.x), std::min(min_.y, pt.y)};
    max_ = {std::max(max_.x, pt.x), std::max(max_.y, pt.y)};
    return *this;
}

ZkGeBoundBlock2d& ZkGeBoundBlock2d::extend(const ZkGeBoundBlock2d& other) {
    return extend(other.min_).extend(other.max_);
}

bool ZkGeBoundBlock2d::contains(const ZkGePoint2d& pt, const ZkGeTol& tol) const {
    double e = tol.equalPoint();
    return pt.x >= min_.x - e && pt.x <= max_.x + e && pt.y >= min_.y - e && pt.y <= max_.y + e;
}

bool ZkGeBoundBlock2d::isDisjoint(const ZkGeBoundBlock2d& other, const ZkGeTol& tol) const {
    double e = tol.equalPoint();
    return other.min_.x - e > max_.x || other.max_.x + e < min_.x || other.min_.y - e > max_.y ||
           other.max_.y + e < min_.y;
}
