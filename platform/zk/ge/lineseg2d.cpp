/*
 * Gives a 2d segment its kind test, its cloning and its round trip through 3d: make3d lifts the
 * two end points to z = 0, and take3d copies x and y back and drops z.
 */
#include "zk/ge/lineseg2d.h"

#include "zk/ge/line3d.h"

ZkGeLineSeg2d& ZkGeLineSeg2d::set(const ZkGePoint2d& start, const ZkGePoint2d& end) {
    start_ = start;
    end_ = end;
    return *this;
}

bool ZkGeLineSeg2d::isKindOf(ZkGe::EntityId kind) const {
    return kind == ZkGe::kLinearEnt2d || ZkGeCurve2d::isKindOf(kind);
}

std::unique_ptr<ZkGeCurve2d> ZkGeLineSeg2d::copy() const {
    return std::make_unique<ZkGeLineSeg2d>(*this);
}

std::unique_ptr<ZkGeCurve3d> ZkGeLineSeg2d::make3d() const {
    return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(start_.x, start_.y, 0.0),
                                           ZkGePoint3d(end_.x, end_.y, 0.0));
}

// The cast is unchecked, so the curve must really be a ZkGeLineSeg3d, the type make3d creates.
void ZkGeLineSeg2d::take3d(const ZkGeCurve3d& curve) {
    const auto& seg = static_cast<const ZkGeLineSeg3d&>(curve);
    ZkGePoint3d s = seg.startPoint(), e = seg.endPoint();
    start_ = {s.x, s.y};
    end_ = {e.x, e.y};
}
