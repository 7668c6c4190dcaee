/*
 * Stores a segment as its two end points alone. Midpoint, direction and length are worked out from
 * them on demand, so nothing cached can go stale after set or take3d.
 */
#pragma once

#include "zk/ge/curve2d.h"

// A 2d line segment from its start point (parameter 0) to its end point (parameter 1).
class ZkGeLineSeg2d : public ZkGeCurve2d {
public:
    // From the origin to (1, 0).
    ZkGeLineSeg2d() = default;
    ZkGeLineSeg2d(const ZkGePoint2d& start, const ZkGePoint2d& end) : start_(start), end_(end) {}

    ZkGeLineSeg2d& set(const ZkGePoint2d& start, const ZkGePoint2d& end);

    ZkGe::EntityId type() const override { return ZkGe::kLineSeg2d; }
    bool isKindOf(ZkGe::EntityId kind) const override;
    std::unique_ptr<ZkGeCurve2d> copy() const override;

    const ZkGePoint2d& startPoint() const { return start_; }
    const ZkGePoint2d& endPoint() const { return end_; }
    ZkGePoint2d midPoint() const { return start_ + (end_ - start_) * 0.5; }
    // Line mirroring in ZkGeMatrix2d needs this vector to have unit length, because it builds the
    // reflection from products of its components.
    ZkGeVector2d direction() const { return (end_ - start_).normal(); }
    double length() const { return start_.distanceTo(end_); }
    using ZkGeCurve2d::length;

protected:
    std::unique_ptr<ZkGeCurve3d> make3d() const override;
    void take3d(const ZkGeCurve3d& curve) override;

private:
    ZkGePoint2d start_;
    ZkGePoint2d end_{1, 0};
};
