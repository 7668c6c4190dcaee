#include "tessaly45/geometry/displaygeom.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"

#include <algorithm>

namespace {

ZkGePoint3d projected(const ZkGePoint3d& p, const ZkGeVector3d& unit) {
    return p - unit * p.asVector().dotProduct(unit);
}

} // namespace

bool tevbCurveMidPoint(ZkGePoint3d& point, const ZkGeCurve3d& curve) {
    ZkGeInterval range;
    curve.getInterval(range);
    if (!range.isBounded()) return false;
    point = curve.evalPoint((range.lowerBound() + range.upperBound()) / 2.0);
    return true;
}

std::unique_ptr<ZkGeCurve3d> tevbProjectCurveToPlane(const ZkGeCurve3d& curve,
                                                     const ZkGeVector3d& direction) {
    if (direction.isZeroLength()) return nullptr;
    const ZkGeVector3d v = direction.normal();
    if (curve.type() == ZkGe::kLineSeg3d) {
        const auto& seg = static_cast<const ZkGeLineSeg3d&>(curve);
        const ZkGePoint3d a = projected(seg.startPoint(), v), b = projected(seg.endPoint(), v);
        if (a.isEqualTo(b)) return nullptr;
        return std::make_unique<ZkGeLineSeg3d>(a, b);
    }
    if (curve.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
        ZkGePoint3d mid;
        if (!tevbCurveMidPoint(mid, arc)) return nullptr;
        const ZkGePoint3d a = projected(arc.startPoint(), v), b = projected(arc.endPoint(), v),
                          m = projected(mid, v);
        if (a.isEqualTo(b)) return nullptr;
        // Seen edge-on: the midpoint lies on the ray from the start through the end.
        const ZkGeVector3d ab = b - a, am = m - a;
        if (ab.crossProduct(am).length() <= 1e-9 * ab.length() * std::max(1.0, am.length()) &&
            am.dotProduct(ab) >= 0.0)
            return std::make_unique<ZkGeLineSeg3d>(a, b);
        if (m.isEqualTo(a) || m.isEqualTo(b)) return nullptr;
        auto out = std::make_unique<ZkGeCircArc3d>();
        ZkGe::ErrorCondition error = ZkGe::kOk;
        out->set(a, m, b, error);
        if (error != ZkGe::kOk) return nullptr;
        return out;
    }
    return nullptr;
}
