/*
 * Holds a 2d elliptical arc in its own fields but borrows its geometry from the 3d class. The arc
 * is lifted into the z = 0 plane as a ZkGeEllipArc3d, and take3d copies the result back with z
 * dropped. Setting goes the same way, so axis clean-up and angle normalisation are written once,
 * in the 3d set.
 */
#include "zk/ge/elliparc2d.h"

#include "zk/ge/elliparc3d.h"

ZkGeEllipArc2d::ZkGeEllipArc2d(const ZkGePoint2d& center, const ZkGeVector2d& majorAxis,
                               const ZkGeVector2d& minorAxis, double majorRadius,
                               double minorRadius, double startAng, double endAng) {
    set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng);
}

ZkGeEllipArc2d& ZkGeEllipArc2d::set(const ZkGePoint2d& center, const ZkGeVector2d& majorAxis,
                                    const ZkGeVector2d& minorAxis, double majorRadius,
                                    double minorRadius, double startAng, double endAng) {
    ZkGeEllipArc3d ellipse(
        ZkGePoint3d(center.x, center.y, 0.0), ZkGeVector3d(majorAxis.x, majorAxis.y, 0.0),
        ZkGeVector3d(minorAxis.x, minorAxis.y, 0.0), majorRadius, minorRadius, startAng, endAng);
    take3d(ellipse);
    return *this;
}

bool ZkGeEllipArc2d::isKindOf(ZkGe::EntityId kind) const {
    return ZkGeCurve2d::isKindOf(kind);
}

std::unique_ptr<ZkGeCurve2d> ZkGeEllipArc2d::copy() const {
    return std::make_unique<ZkGeEllipArc2d>(*this);
}

std::unique_ptr<ZkGeCurve3d> ZkGeEllipArc2d::make3d() const {
    return std::make_unique<ZkGeEllipArc3d>(
        ZkGePoint3d(center_.x, center_.y, 0.0), ZkGeVector3d(major_.x, major_.y, 0.0),
        ZkGeVector3d(minor_.x, minor_.y, 0.0), majorRadius_, minorRadius_, startAng_, endAng_);
}

void ZkGeEllipArc2d::take3d(const ZkGeCurve3d& curve) {
    // The cast is unchecked: the curve passed in has to be a ZkGeEllipArc3d, the type make3d
    // builds. It should also still lie parallel to the XY plane, since the z parts of centre and
    // axes are discarded here.
    const auto& ellipse = static_cast<const ZkGeEllipArc3d&>(curve);
    center_ = {ellipse.center().x, ellipse.center().y};
    major_ = {ellipse.majorAxis().x, ellipse.majorAxis().y};
    minor_ = {ellipse.minorAxis().x, ellipse.minorAxis().y};
    majorRadius_ = ellipse.majorRadius();
    minorRadius_ = ellipse.minorRadius();
    startAng_ = ellipse.startAng();
    endAng_ = ellipse.endAng();
}
