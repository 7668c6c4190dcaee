#include "tessaly45/base/tolerance.h"

#include "tevbase/drawingsetup.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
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

// The global tolerance grown with the coordinates of the three points: a triple a million out
// that stands for three points on one line carries the rounding of its coordinates.
ZkGeTol tolAtPoints(const ZkGePoint3d& p1, const ZkGePoint3d& p2, const ZkGePoint3d& p3) {
    return zkgeTolAtMagnitude(std::max({zkgeMagnitude(p1), zkgeMagnitude(p2), zkgeMagnitude(p3)}));
}

// The arc from p1 through p2 to p3; the host leaves the arc as it was when it refuses (points
// that coincide or lie on one line, within tol).
Zkad::ErrorStatus rebuildArc(ZkGeCircArc3d& arc, const ZkGePoint3d& p1, const ZkGePoint3d& p2,
                             const ZkGePoint3d& p3, const ZkGeTol& tol) {
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc.set(p1, p2, p3, error, tol);
    return error == ZkGe::kOk ? Zkad::eOk : Zkad::eNotApplicable;
}

// The arc's point at parameter t less its centre, in world directions.
ZkGeVector3d aroundCentre(const ZkGeCircArc3d& arc, double t) {
    const ZkGeVector3d y = arc.normal().crossProduct(arc.refVec());
    return (arc.refVec() * std::cos(t) + y * std::sin(t)) * arc.radius();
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
    // The circle is found in the arc's own frame, about its centre: the kept end and the point
    // inside it lie 1e-4 of a turn apart, and the rounding of their world coordinates far out
    // would turn the circle through them by as much as it lets their direction stray.
    const ZkGePoint3d centre = arc->center();
    const ZkGeTol tol = tolAtPoints(point, arc->evalPoint(t), kept);
    const double kt = atStart ? interval.upperBound() : interval.lowerBound();
    const ZkGePoint3d ownKept = ZkGePoint3d::kOrigin + aroundCentre(*arc, kt);
    const ZkGePoint3d ownInside = ZkGePoint3d::kOrigin + aroundCentre(*arc, t);
    const ZkGePoint3d ownPoint = ZkGePoint3d::kOrigin + (point - centre);
    ZkGeCircArc3d own = *arc;
    const Zkad::ErrorStatus es = atStart ? rebuildArc(own, ownPoint, ownInside, ownKept, tol)
                                         : rebuildArc(own, ownKept, ownInside, ownPoint, tol);
    if (es != Zkad::eOk) return es;
    own.setCenter(centre + own.center().asVector());
    *arc = own;
    return Zkad::eOk;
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
    if (ZkGeLine3d(start, end).isOn(point, tolAtPoints(start, point, end)))
        return Zkad::eNotApplicable;
    return rebuildArc(*arc, start, point, end, tolAtPoints(start, point, end));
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
