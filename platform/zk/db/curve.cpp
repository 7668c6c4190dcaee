#include "zk/db/curve.h"

#include "zk/ge/curve3d.h"

#include <algorithm>
#include <cmath>

ZK_RX_DEFINE_MEMBERS(ZkDbCurve, ZkDbEntity)

namespace {
double slack(double start, double end) {
    return 1e-10 * std::max({1.0, std::fabs(start), std::fabs(end)});
}
} // namespace

bool ZkDbCurve::takeParam(double& param) const {
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    if (!std::isfinite(param)) return false;
    double eps = slack(start, end);
    if (param < start - eps || param > end + eps) return false;
    param = std::min(std::max(param, start), end);
    return true;
}

Zkad::ErrorStatus ZkDbCurve::getStartParam(double& param) const {
    double end = 0.0;
    paramRange(param, end);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getEndParam(double& param) const {
    double start = 0.0;
    paramRange(start, param);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getStartPoint(ZkGePoint3d& point) const {
    double start = 0.0;
    getStartParam(start);
    return getPointAtParam(start, point);
}

Zkad::ErrorStatus ZkDbCurve::getEndPoint(ZkGePoint3d& point) const {
    double end = 0.0;
    getEndParam(end);
    return getPointAtParam(end, point);
}

Zkad::ErrorStatus ZkDbCurve::getPointAtParam(double param, ZkGePoint3d& point) const {
    if (!takeParam(param)) return Zkad::eInvalidInput;
    point = makeGeCurve()->evalPoint(param);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getParamAtPoint(const ZkGePoint3d& point, double& param) const {
    std::unique_ptr<ZkGeCurve3d> curve = makeGeCurve();
    double t = curve->paramOf(point);
    if (!takeParam(t)) {
        double start = 0.0, end = 0.0;
        paramRange(start, end);
        t = std::min(std::max(t, start), end);
    }
    if (!curve->evalPoint(t).isEqualTo(point)) return Zkad::eInvalidInput;
    param = t;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getDistAtParam(double param, double& dist) const {
    if (!takeParam(param)) return Zkad::eInvalidInput;
    double start = 0.0;
    getStartParam(start);
    dist = makeGeCurve()->length(start, param);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getParamAtDist(double dist, double& param) const {
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    std::unique_ptr<ZkGeCurve3d> curve = makeGeCurve();
    double total = curve->length(start, end);
    if (!std::isfinite(dist)) return Zkad::eInvalidInput;
    double eps = slack(0.0, total);
    if (dist < -eps || dist > total + eps) return Zkad::eInvalidInput;
    dist = std::min(std::max(dist, 0.0), total);
    double t = curve->paramAtLength(start, dist, true);
    param = std::min(std::max(t, start), end);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getFirstDeriv(double param, ZkGeVector3d& deriv) const {
    if (!takeParam(param)) return Zkad::eInvalidInput;
    deriv = makeGeCurve()->firstDeriv(param);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getClosestPointTo(const ZkGePoint3d& givenPoint,
                                               ZkGePoint3d& pointOnCurve) const {
    std::unique_ptr<ZkGeCurve3d> curve = makeGeCurve();
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    double t = std::min(std::max(curve->paramOf(givenPoint), start), end);
    pointOnCurve = curve->evalPoint(t);
    return Zkad::eOk;
}

namespace {
using Carrier = ZkDbCurve::Carrier;

// Where a line meets a circle: through the circle's plane, or within it.
void lineCircle(const Carrier& line, const Carrier& circle, std::vector<ZkGePoint3d>& out) {
    double tol = ZkGeContext::gTol.equalPoint();
    double along = line.axis.dotProduct(circle.axis);
    double height = (line.point - circle.point).dotProduct(circle.axis);
    if (std::fabs(along) > 1e-12) {
        out.push_back(line.point + line.axis * (-height / along));
        return;
    }
    if (std::fabs(height) > tol) return;
    double footParam = (circle.point - line.point).dotProduct(line.axis);
    ZkGePoint3d foot = line.point + line.axis * footParam;
    double h = (circle.point - foot).length();
    if (h > circle.radius + tol) return;
    double half = std::sqrt(std::max(0.0, circle.radius * circle.radius - h * h));
    out.push_back(foot + line.axis * half);
    out.push_back(foot - line.axis * half);
}

void lineLine(const Carrier& a, const Carrier& b, std::vector<ZkGePoint3d>& out) {
    ZkGeVector3d w = a.point - b.point;
    double d = a.axis.dotProduct(b.axis);
    double denom = 1.0 - d * d;
    if (denom <= 1e-12) return; // parallel: only an overlap, found through the ends
    double s = (d * w.dotProduct(b.axis) - w.dotProduct(a.axis)) / denom;
    double t = (w.dotProduct(b.axis) - d * w.dotProduct(a.axis)) / denom;
    ZkGePoint3d pa = a.point + a.axis * s, pb = b.point + b.axis * t;
    if (pa.isEqualTo(pb)) out.push_back(pa + (pb - pa) * 0.5);
}

void circleCircle(const Carrier& a, const Carrier& b, std::vector<ZkGePoint3d>& out) {
    double tol = ZkGeContext::gTol.equalPoint();
    ZkGeVector3d across = a.axis.crossProduct(b.axis);
    if (across.length() > 1e-12) {
        // The planes meet along a line; where it crosses the first circle is a candidate.
        ZkGeVector3d dir = across.normal();
        // A point on both planes: along the first plane, towards the second.
        ZkGeVector3d inA = a.axis.crossProduct(dir);
        double denom = inA.dotProduct(b.axis);
        double step = (b.point - a.point).dotProduct(b.axis) / denom;
        lineCircle(Carrier{false, a.point + inA * step, dir, 0.0}, a, out);
        return;
    }
    if (std::fabs((b.point - a.point).dotProduct(a.axis)) > tol) return; // parallel planes
    ZkGeVector3d between = b.point - a.point;
    double dist = between.length();
    if (dist <= tol) return; // concentric: only an overlap, found through the ends
    if (dist > a.radius + b.radius + tol || dist < std::fabs(a.radius - b.radius) - tol) return;
    double x = (dist * dist + a.radius * a.radius - b.radius * b.radius) / (2 * dist);
    double y = std::sqrt(std::max(0.0, a.radius * a.radius - x * x));
    ZkGeVector3d u = between / dist;
    ZkGeVector3d v = a.axis.crossProduct(u);
    out.push_back(a.point + u * x + v * y);
    out.push_back(a.point + u * x - v * y);
}
} // namespace

Zkad::ErrorStatus ZkDbCurve::intersectWith(const ZkDbCurve* other,
                                           std::vector<ZkGePoint3d>& points) const {
    if (!other) return Zkad::eInvalidInput;
    Carrier a = carrier(), b = other->carrier();
    std::vector<ZkGePoint3d> candidates;
    if (!a.circle && !b.circle)
        lineLine(a, b, candidates);
    else if (!a.circle)
        lineCircle(a, b, candidates);
    else if (!b.circle)
        lineCircle(b, a, candidates);
    else
        circleCircle(a, b, candidates);
    // Where the curves overlap, the ends of either that lie on the other bound the stretch.
    for (const ZkDbCurve* curve : {this, other}) {
        ZkGePoint3d end;
        if (curve->isClosed()) continue;
        if (curve->getStartPoint(end) == Zkad::eOk) candidates.push_back(end);
        if (curve->getEndPoint(end) == Zkad::eOk) candidates.push_back(end);
    }
    std::vector<ZkGePoint3d> found;
    for (const ZkGePoint3d& pt : candidates) {
        double param = 0.0;
        if (getParamAtPoint(pt, param) != Zkad::eOk) continue;
        if (other->getParamAtPoint(pt, param) != Zkad::eOk) continue;
        bool seen = false;
        for (const ZkGePoint3d& f : found)
            seen = seen || f.isEqualTo(pt);
        if (!seen) found.push_back(pt);
    }
    points.insert(points.end(), found.begin(), found.end());
    return Zkad::eOk;
}
