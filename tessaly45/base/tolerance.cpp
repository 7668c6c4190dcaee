#include "tessaly45/base/tolerance.h"

#include "tevbase/drawingsetup.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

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

// Moves the start (atStart) or the end of a line or an arc to point, keeping its other end; an
// arc also keeps its point kArcKeepStep inside the kept end.
Zkad::ErrorStatus moveCurveEnd(ZkGeCurve3d* curve, const ZkGePoint3d& point, bool atStart) {
    if (!curve) return Zkad::eNotApplicable;
    if (curve->type() == ZkGe::kLineSeg3d) {
        auto* seg = static_cast<ZkGeLineSeg3d*>(curve);
        const ZkGePoint3d kept = atStart ? seg->endPoint() : seg->startPoint();
        if (zkgeSamePoint(point, kept)) return Zkad::eNotApplicable;
        if (atStart)
            seg->set(point, kept);
        else
            seg->set(kept, point);
        return Zkad::eOk;
    }
    if (curve->type() != ZkGe::kCircArc3d) return Zkad::eNotApplicable;
    auto* arc = static_cast<ZkGeCircArc3d*>(curve);
    const ZkGePoint3d kept = atStart ? arc->endPoint() : arc->startPoint();
    if (zkgeSamePoint(point, kept)) return Zkad::eNotApplicable;
    const ZkGeInterval interval = intervalOf(*arc);
    const double t =
        atStart ? interval.upperBound() - kArcKeepStep : interval.lowerBound() + kArcKeepStep;
    if (t < interval.lowerBound() || t > interval.upperBound()) return Zkad::eNotApplicable;
    const ZkGePoint3d inside = arc->evalPoint(t);
    return atStart ? rebuildArc(*arc, point, inside, kept) : rebuildArc(*arc, kept, inside, point);
}

} // namespace

bool tevbToleranceEqual(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

bool tevbIsCloserThan(const ZkGePoint3d& p, const ZkGePoint3d& q, double r) {
    return (p - q).lengthSqrd() < r * r;
}

Zkad::ErrorStatus tevbSetCurveStartPoint(ZkGeCurve3d* curve, const ZkGePoint3d& point) {
    return moveCurveEnd(curve, point, true);
}

Zkad::ErrorStatus tevbSetCurveEndPoint(ZkGeCurve3d* curve, const ZkGePoint3d& point) {
    return moveCurveEnd(curve, point, false);
}

Zkad::ErrorStatus tevbSetArcMidPoint(ZkGeCurve3d* curve, const ZkGePoint3d& point) {
    if (!curve || curve->type() != ZkGe::kCircArc3d) return Zkad::eNotApplicable;
    auto* arc = static_cast<ZkGeCircArc3d*>(curve);
    ZkGePoint3d start = arc->startPoint(), end = arc->endPoint();
    if (zkgeSamePoint(start, end)) return Zkad::eNotApplicable;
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
