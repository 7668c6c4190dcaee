#include "tessaly45/base/tolerance.h"

#include "tevbase/drawingsetup.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"

#include <cmath>

namespace {

// How far inside the arc the kept point lies.
constexpr double kArcKeepStep = 0.0001;

ZkGeInterval intervalOf(const ZkGeCurve3d& curve) {
    ZkGeInterval interval(kTevbIntervalTolerance);
    curve.getInterval(interval);
    interval.setTolerance(kTevbIntervalTolerance);
    return interval;
}

// The arc from p1 through p2 to p3; the host leaves the arc as it was when it refuses.
Zkad::ErrorStatus rebuildArc(ZkGeCircArc3d& arc, const ZkGePoint3d& p1, const ZkGePoint3d& p2,
                             const ZkGePoint3d& p3) {
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc.set(p1, p2, p3, error);
    return error == ZkGe::kOk ? Zkad::eOk : Zkad::eNotApplicable;
}

} // namespace

bool tevbToleranceEqual(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

bool tevbIsCloserThan(const ZkGePoint3d& p, const ZkGePoint3d& q, double r) {
    return (p - q).lengthSqrd() < r * r;
}

Zkad::ErrorStatus tevbSetCurveStartPoint(ZkGeCurve3d* curve, const ZkGePoint3d& point) {
    if (!curve) return Zkad::eNotApplicable;
    if (curve->type() == ZkGe::kLineSeg3d) {
        auto* seg = static_cast<ZkGeLineSeg3d*>(curve);
        ZkGePoint3d end = seg->endPoint();
        if (point.isEqualTo(end)) return Zkad::eNotApplicable;
        seg->set(point, end);
        return Zkad::eOk;
    }
    if (curve->type() != ZkGe::kCircArc3d) return Zkad::eNotApplicable;
    auto* arc = static_cast<ZkGeCircArc3d*>(curve);
    ZkGePoint3d end = arc->endPoint();
    if (point.isEqualTo(end)) return Zkad::eNotApplicable;
    ZkGeInterval interval = intervalOf(*arc);
    double t = interval.upperBound() - kArcKeepStep;
    if (t < interval.lowerBound()) return Zkad::eNotApplicable;
    return rebuildArc(*arc, point, arc->evalPoint(t), end);
}

Zkad::ErrorStatus tevbSetCurveEndPoint(ZkGeCurve3d* curve, const ZkGePoint3d& point) {
    if (!curve) return Zkad::eNotApplicable;
    if (curve->type() == ZkGe::kLineSeg3d) {
        auto* seg = static_cast<ZkGeLineSeg3d*>(curve);
        ZkGePoint3d start = seg->startPoint();
        if (point.isEqualTo(start)) return Zkad::eNotApplicable;
        seg->set(start, point);
        return Zkad::eOk;
    }
    if (curve->type() != ZkGe::kCircArc3d) return Zkad::eNotApplicable;
    auto* arc = static_cast<ZkGeCircArc3d*>(curve);
    ZkGePoint3d start = arc->startPoint();
    if (point.isEqualTo(start)) return Zkad::eNotApplicable;
    ZkGeInterval interval = intervalOf(*arc);
    double t = interval.lowerBound() + kArcKeepStep;
    if (t > interval.upperBound()) return Zkad::eNotApplicable;
    return rebuildArc(*arc, start, arc->evalPoint(t), point);
}

Zkad::ErrorStatus tevbSetArcMidPoint(ZkGeCurve3d* curve, const ZkGePoint3d& point) {
    if (!curve || curve->type() != ZkGe::kCircArc3d) return Zkad::eNotApplicable;
    auto* arc = static_cast<ZkGeCircArc3d*>(curve);
    ZkGePoint3d start = arc->startPoint(), end = arc->endPoint();
    if (start.isEqualTo(end)) return Zkad::eNotApplicable;
    if (ZkGeLine3d(start, end).isOn(point)) return Zkad::eNotApplicable;
    return rebuildArc(*arc, start, point, end);
}

double tevbUnitToleranceFactor(ZkDbDatabase* db) {
    if (!db) return 1.0;
    int code = 31;
    tevDrawingUnitCode(db, code);
    switch (code) {
    case 24:
        return 0.1;
    case 23:
        return 0.01;
    case 2:
        return 0.001;
    case 30:
        return 1.0 / 12.0;
    default:
        return 1.0;
    }
}
