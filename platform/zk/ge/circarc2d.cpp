/*
 * Keeps a 2d circular arc as centre, radius, unit reference vector, direction flag and two angles,
 * and borrows the harder geometry from the 3d arc. Points are lifted to the plane z = 0, the 3d
 * class solves for the arc or settles the angles, and the result is copied back. Direction travels
 * between the two as the sign of the normal's z.
 */
#include "zk/ge/circarc2d.h"

#include "zk/ge/circarc3d.h"

#include <cmath>

ZkGeCircArc2d::ZkGeCircArc2d(const ZkGePoint2d& center, double radius, double startAng,
                             double endAng, const ZkGeVector2d& refVec, bool isClockWise) {
    set(center, radius, startAng, endAng, refVec, isClockWise);
}

ZkGeCircArc2d& ZkGeCircArc2d::set(const ZkGePoint2d& center, double radius) {
    return set(center, radius, 0.0, 6.283185307179586);
}

ZkGeCircArc2d& ZkGeCircArc2d::set(const ZkGePoint2d& center, double radius, double startAng,
                                  double endAng, const ZkGeVector2d& refVec, bool isClockWise) {
    center_ = center;
    radius_ = radius;
    clockWise_ = isClockWise;
    setRefVec(refVec);
    return setAngles(startAng, endAng);
}

ZkGeCircArc2d& ZkGeCircArc2d::set(const ZkGePoint2d& p1, const ZkGePoint2d& p2,
                                  const ZkGePoint2d& p3, ZkGe::ErrorCondition& error,
                                  const ZkGeTol& tol) {
    ZkGeCircArc3d arc;
    arc.set(ZkGePoint3d(p1.x, p1.y, 0.0), ZkGePoint3d(p2.x, p2.y, 0.0),
            ZkGePoint3d(p3.x, p3.y, 0.0), error, tol);
    // On failure the arc keeps its previous shape and the reason is in `error`.
    if (error != ZkGe::kOk) return *this;
    take3d(arc);
    return *this;
}

ZkGeCircArc2d& ZkGeCircArc2d::set(const ZkGePoint2d& start, const ZkGePoint2d& end, double bulge,
                                  ZkGe::ErrorCondition& error, const ZkGeTol& tol) {
    // A bulge near zero means a straight segment, which no circle of finite radius fits.
    if (start.isEqualTo(end, tol) || std::fabs(bulge) <= tol.equalVector()) {
        error = ZkGe::kDegenerateGeometry;
        return *this;
    }
    // The arc's middle lies off the chord's middle by the sagitta, bulge * chord / 2, to the
    // right of the chord for a counter-clockwise arc.
    ZkGeVector2d chord = end - start;
    // This vector is as long as the chord, so scaling it by half the bulge gives the sagitta
    // directly. From (0,0) to (2,0) with bulge 1 it is (0,-2) and the middle is (1,-1), a half
    // circle below the chord; bulge -1 gives (1,1).
    ZkGeVector2d right(chord.y, -chord.x);
    ZkGePoint2d middle = start + chord * 0.5 + right * (bulge * 0.5);
    return set(start, middle, end, error, tol);
}

bool ZkGeCircArc2d::isKindOf(ZkGe::EntityId kind) const {
    return ZkGeCurve2d::isKindOf(kind);
}

std::unique_ptr<ZkGeCurve2d> ZkGeCircArc2d::copy() const {
    return std::make_unique<ZkGeCircArc2d>(*this);
}

ZkGeCircArc2d& ZkGeCircArc2d::setCenter(const ZkGePoint2d& center) {
    center_ = center;
    return *this;
}

ZkGeCircArc2d& ZkGeCircArc2d::setRadius(double radius) {
    radius_ = radius;
    return *this;
}

ZkGeCircArc2d& ZkGeCircArc2d::setAngles(double startAng, double endAng) {
    // The 3d arc keeps the same rule for the angles.
    ZkGeCircArc3d arc;
    // The temporary arc only carries the angles through that rule; its centre and radius are not
    // used.
    arc.setAngles(startAng, endAng);
    startAng_ = arc.startAng();
    endAng_ = arc.endAng();
    return *this;
}

ZkGeCircArc2d& ZkGeCircArc2d::setRefVec(const ZkGeVector2d& refVec) {
    // A zero vector has no direction to normalise, so the x axis stands in.
    refVec_ = refVec.isZeroLength() ? ZkGeVector2d::kXAxis : refVec.normal();
    return *this;
}

double ZkGeCircArc2d::length() const {
    return radius_ * (endAng_ - startAng_);
}

std::unique_ptr<ZkGeCurve3d> ZkGeCircArc2d::make3d() const {
    // A clockwise arc gets a normal along -z, so its angles pass over unchanged.
    return std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(center_.x, center_.y, 0.0), ZkGeVector3d(0.0, 0.0, clockWise_ ? -1.0 : 1.0),
        ZkGeVector3d(refVec_.x, refVec_.y, 0.0), radius_, startAng_, endAng_);
}

void ZkGeCircArc2d::take3d(const ZkGeCurve3d& curve) {
    // The cast is unchecked: the curve must be a ZkGeCircArc3d. All z coordinates are dropped, so
    // only an arc parallel to the xy plane keeps its shape.
    const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
    center_ = {arc.center().x, arc.center().y};
    radius_ = arc.radius();
    refVec_ = {arc.refVec().x, arc.refVec().y};
    clockWise_ = arc.normal().z < 0.0;
    startAng_ = arc.startAng();
    endAng_ = arc.endAng();
}

ZkGeCircArc2d& ZkGeCircArc2d::complement() {
    // A full turn leaves nothing over, so it stays as it is. Otherwise angles 1 to 2 become 2 to
    // about 7.283, the rest of the same circle.
    if (endAng_ - startAng_ >= 6.283185307179586) return *this;
    return setAngles(endAng_, startAng_ + 6.283185307179586);
}
