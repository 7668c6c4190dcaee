#include "zk/db/curve.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

ZK_RX_DEFINE_MEMBERS(ZkDbCurve, ZkDbEntity)

namespace {
// The slack a parameter may stray outside the range. An unbounded end (a ray) does not count,
// or every parameter would pass.
double slack(double start, double end) {
    const double far = std::isfinite(end) ? std::fabs(end) : 0.0;
    return 1e-10 * std::max({1.0, std::fabs(start), far});
}
} // namespace

bool ZkDbCurve::segmentAt(double param, SegmentAt& at) const {
    if (!takeParam(param)) return false;
    std::vector<std::unique_ptr<ZkDbCurve>> all = segments();
    if (all.empty()) return false;
    double start = 0.0;
    getStartParam(start);
    const double offset = param - start;
    size_t k = offset <= 0.0 ? 0 : static_cast<size_t>(std::floor(offset));
    k = std::min(k, all.size() - 1);
    double s0 = 0.0, s1 = 0.0;
    all[k]->paramRange(s0, s1);
    const double f = std::min(std::max(offset - static_cast<double>(k), 0.0), 1.0);
    at.scale = s1 - s0;
    at.param = s0 + f * at.scale;
    at.index = k;
    at.segment = std::move(all[k]);
    return true;
}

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
    if (isComposite()) {
        SegmentAt at;
        if (!segmentAt(param, at)) return Zkad::eInvalidInput;
        return at.segment->getPointAtParam(at.param, point);
    }
    if (!takeParam(param)) return Zkad::eInvalidInput;
    point = makeGeCurve()->evalPoint(param);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getParamAtPoint(const ZkGePoint3d& point, double& param) const {
    if (isComposite()) {
        std::vector<std::unique_ptr<ZkDbCurve>> all = segments();
        double start = 0.0;
        getStartParam(start);
        for (size_t k = 0; k < all.size(); ++k) {
            double t = 0.0, s0 = 0.0, s1 = 0.0;
            if (all[k]->getParamAtPoint(point, t) != Zkad::eOk) continue;
            all[k]->paramRange(s0, s1);
            param = start + static_cast<double>(k) + (s1 > s0 ? (t - s0) / (s1 - s0) : 0.0);
            return Zkad::eOk;
        }
        return Zkad::eInvalidInput;
    }
    std::unique_ptr<ZkGeCurve3d> curve = makeGeCurve();
    double t = curve->paramOf(point);
    if (!takeParam(t)) {
        double start = 0.0, end = 0.0;
        paramRange(start, end);
        t = std::min(std::max(t, start), end);
    }
    // The point computed there carries the rounding of its coordinates: far from the origin
    // the tolerance grows with them.
    const ZkGePoint3d at = curve->evalPoint(t);
    if (!at.isEqualTo(point, zkgeTolAt(at, point))) return Zkad::eInvalidInput;
    param = t;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getDistAtParam(double param, double& dist) const {
    if (isComposite()) {
        SegmentAt at;
        if (!segmentAt(param, at)) return Zkad::eInvalidInput;
        std::vector<std::unique_ptr<ZkDbCurve>> all = segments();
        double total = 0.0, len = 0.0, end = 0.0;
        for (size_t k = 0; k < at.index; ++k) {
            all[k]->getEndParam(end);
            all[k]->getDistAtParam(end, len);
            total += len;
        }
        at.segment->getDistAtParam(at.param, len);
        dist = total + len;
        return Zkad::eOk;
    }
    if (!takeParam(param)) return Zkad::eInvalidInput;
    double start = 0.0;
    getStartParam(start);
    dist = makeGeCurve()->length(start, param);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getParamAtDist(double dist, double& param) const {
    if (isComposite()) {
        if (!std::isfinite(dist)) return Zkad::eInvalidInput;
        std::vector<std::unique_ptr<ZkDbCurve>> all = segments();
        if (all.empty()) return Zkad::eInvalidInput;
        std::vector<double> lengths;
        double total = 0.0;
        for (const auto& segment : all) {
            double end = 0.0, len = 0.0;
            segment->getEndParam(end);
            segment->getDistAtParam(end, len);
            lengths.push_back(len);
            total += len;
        }
        const double eps = slack(0.0, total);
        if (dist < -eps || dist > total + eps) return Zkad::eInvalidInput;
        dist = std::min(std::max(dist, 0.0), total);
        double start = 0.0;
        getStartParam(start);
        for (size_t k = 0; k < all.size(); ++k) {
            if (dist > lengths[k] && k + 1 < all.size()) {
                dist -= lengths[k];
                continue;
            }
            double t = 0.0, s0 = 0.0, s1 = 0.0;
            all[k]->paramRange(s0, s1);
            if (all[k]->getParamAtDist(std::min(dist, lengths[k]), t) != Zkad::eOk) t = s1;
            param = start + static_cast<double>(k) + (s1 > s0 ? (t - s0) / (s1 - s0) : 0.0);
            return Zkad::eOk;
        }
        return Zkad::eInvalidInput;
    }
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
    if (isComposite()) {
        SegmentAt at;
        if (!segmentAt(param, at)) return Zkad::eInvalidInput;
        ZkGeVector3d d;
        Zkad::ErrorStatus es = at.segment->getFirstDeriv(at.param, d);
        if (es == Zkad::eOk) deriv = d * at.scale;
        return es;
    }
    if (!takeParam(param)) return Zkad::eInvalidInput;
    deriv = makeGeCurve()->firstDeriv(param);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::getClosestPointTo(const ZkGePoint3d& givenPoint,
                                               ZkGePoint3d& pointOnCurve) const {
    if (isComposite()) {
        std::vector<std::unique_ptr<ZkDbCurve>> all = segments();
        if (all.empty()) return Zkad::eInvalidInput;
        double best = -1.0;
        for (const auto& segment : all) {
            ZkGePoint3d pt;
            if (segment->getClosestPointTo(givenPoint, pt) != Zkad::eOk) continue;
            const double d = (pt - givenPoint).length();
            if (best < 0.0 || d < best) {
                best = d;
                pointOnCurve = pt;
            }
        }
        return best < 0.0 ? Zkad::eInvalidInput : Zkad::eOk;
    }
    std::unique_ptr<ZkGeCurve3d> curve = makeGeCurve();
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    double t = std::min(std::max(curve->paramOf(givenPoint), start), end);
    pointOnCurve = curve->evalPoint(t);
    return Zkad::eOk;
}

namespace {
using Carrier = ZkDbCurve::Carrier;

// The point tolerance about a carrier: grown with the size of its coordinates (its point, and
// its radius for a circle), and of the point when one is tested against it.
double carrierTol(const Carrier& c, const ZkGePoint3d& p = ZkGePoint3d::kOrigin) {
    const double size = zkgeMagnitude(c.point) + (c.circle ? std::fabs(c.radius) : 0.0);
    return zkgeTolAtMagnitude(std::max(size, zkgeMagnitude(p))).equalPoint();
}

// The tolerance for telling found points apart: grown with their coordinates.
bool samePoint(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return a.isEqualTo(b, zkgeTolAt(a, b));
}

// Where a line meets a circle: through the circle's plane, or within it.
void lineCircle(const Carrier& line, const Carrier& circle, std::vector<ZkGePoint3d>& out) {
    const double tol = std::max(carrierTol(line), carrierTol(circle));
    double along = line.axis.dotProduct(circle.axis);
    double height = (line.point - circle.point).dotProduct(circle.axis);
    // A line that stays within the tolerance of the circle's plane as far as the circle reaches
    // lies in it: a line laid in the plane and carried far from the origin and back comes out
    // tilted by far more than 1e-12.
    const double reach = (line.point - circle.point).length() + circle.radius;
    const bool inPlane = std::fabs(height) <= tol && std::fabs(along) * reach <= tol;
    if (std::fabs(along) > 1e-12 && !inPlane) {
        out.push_back(line.point + line.axis * (-height / along));
        return;
    }
    if (std::fabs(height) > tol) return;
    double footParam = (circle.point - line.point).dotProduct(line.axis);
    ZkGePoint3d foot = line.point + line.axis * footParam;
    double h = (circle.point - foot).length();
    if (h > circle.radius + tol) return;
    // A line that passes within the tolerance of touching the circle touches it at the foot.
    // Near that the crossings lie sqrt(2 r e) either side of the foot for a gap e, so the
    // rounding the coordinates carry (a few 1e-10 at a million) would part them by some 1e-5.
    if (std::fabs(h - circle.radius) <= tol) {
        out.push_back(foot);
        return;
    }
    double half = std::sqrt(std::max(0.0, circle.radius * circle.radius - h * h));
    out.push_back(foot + line.axis * half);
    out.push_back(foot - line.axis * half);
}

// Where two lines meet: the point of the first line nearest the second, when the lines pass
// within the tolerance of each other. The lines' distance is measured across both (along their
// common normal), which stays exact however shallow the crossing; the feet themselves drift
// apart along the lines at a shallow crossing, so they are not compared with each other. The
// foot is found from the cross products rather than from 1 - cos^2, which loses the angle's
// digits when the lines are nearly parallel.
void lineLine(const Carrier& a, const Carrier& b, std::vector<ZkGePoint3d>& out) {
    const ZkGeVector3d across = a.axis.crossProduct(b.axis);
    const double sin2 = across.lengthSqrd();
    if (sin2 <= 1e-12) return; // parallel: only an overlap, found through the ends
    const ZkGeVector3d w = b.point - a.point;
    const double gap = std::fabs(w.dotProduct(across)) / std::sqrt(sin2);
    if (gap > std::max(carrierTol(a), carrierTol(b))) return; // skew lines
    const double s = w.crossProduct(b.axis).dotProduct(across) / sin2;
    out.push_back(a.point + a.axis * s);
}

void circleCircle(const Carrier& a, const Carrier& b, std::vector<ZkGePoint3d>& out) {
    const double tol = std::max(carrierTol(a), carrierTol(b));
    ZkGeVector3d across = a.axis.crossProduct(b.axis);
    // Circles whose planes stay within the tolerance of each other as far as they reach lie in
    // one plane (see lineCircle).
    const double reach = (b.point - a.point).length() + a.radius + b.radius;
    const bool onePlane =
        std::fabs((b.point - a.point).dotProduct(a.axis)) <= tol && across.length() * reach <= tol;
    if (across.length() > 1e-12 && !onePlane) {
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
    ZkGeVector3d u = between / dist;
    // Circles within the tolerance of touching (outside or inside) touch at one point on the
    // line of their centres, for the reason given for a line and a circle.
    if (std::fabs(dist - (a.radius + b.radius)) <= tol ||
        std::fabs(dist - std::fabs(a.radius - b.radius)) <= tol) {
        out.push_back(a.point + u * (x < 0.0 ? -a.radius : a.radius));
        return;
    }
    double y = std::sqrt(std::max(0.0, a.radius * a.radius - x * x));
    ZkGeVector3d v = a.axis.crossProduct(u);
    out.push_back(a.point + u * x + v * y);
    out.push_back(a.point + u * x - v * y);
}
} // namespace

namespace {
// Whether a point lies on a carrier (a whole line or a whole circle).
bool onCarrier(const Carrier& c, const ZkGePoint3d& p) {
    const double tol = carrierTol(c, p);
    const ZkGeVector3d w = p - c.point;
    if (!c.circle) return (w - c.axis * w.dotProduct(c.axis)).length() <= tol;
    const double height = w.dotProduct(c.axis);
    const ZkGeVector3d inPlane = w - c.axis * height;
    return std::fabs(height) <= tol && std::fabs(inPlane.length() - c.radius) <= tol;
}
} // namespace

Zkad::ErrorStatus ZkDbCurve::intersectExtended(const ZkDbCurve* other,
                                               std::vector<ZkGePoint3d>& points) const {
    if (!other || isComposite() || other->isComposite()) return Zkad::eInvalidInput;
    if (!hasCarrier() || !other->hasCarrier()) return Zkad::eNotApplicable;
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
    std::vector<ZkGePoint3d> found;
    for (const ZkGePoint3d& pt : candidates) {
        if (!onCarrier(a, pt) || !onCarrier(b, pt)) continue;
        bool seen = false;
        for (const ZkGePoint3d& f : found)
            seen = seen || samePoint(f, pt);
        if (!seen) found.push_back(pt);
    }
    points.insert(points.end(), found.begin(), found.end());
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::intersectExtendingThis(const ZkDbCurve* other,
                                                    std::vector<ZkGePoint3d>& points) const {
    std::vector<ZkGePoint3d> extended;
    const Zkad::ErrorStatus es = intersectExtended(other, extended);
    if (es != Zkad::eOk) return es;
    for (const ZkGePoint3d& pt : extended) {
        // Kept where other, not extended, passes through the point.
        ZkGePoint3d on;
        if (other->getClosestPointTo(pt, on) == Zkad::eOk && samePoint(on, pt))
            points.push_back(pt);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCurve::intersectWith(const ZkDbCurve* other,
                                           std::vector<ZkGePoint3d>& points) const {
    if (!other) return Zkad::eInvalidInput;
    if (isComposite() || other->isComposite()) {
        // Segment by segment; a point where segments meet is found once.
        std::vector<std::unique_ptr<ZkDbCurve>> mine = segments(), theirs = other->segments();
        std::vector<const ZkDbCurve*> a, b;
        if (isComposite())
            for (const auto& segment : mine)
                a.push_back(segment.get());
        else
            a.push_back(this);
        if (other->isComposite())
            for (const auto& segment : theirs)
                b.push_back(segment.get());
        else
            b.push_back(other);
        std::vector<ZkGePoint3d> found;
        for (const ZkDbCurve* x : a)
            for (const ZkDbCurve* y : b) {
                std::vector<ZkGePoint3d> some;
                x->intersectWith(y, some);
                for (const ZkGePoint3d& pt : some) {
                    bool seen = false;
                    for (const ZkGePoint3d& f : found)
                        seen = seen || samePoint(f, pt);
                    if (!seen) found.push_back(pt);
                }
            }
        points.insert(points.end(), found.begin(), found.end());
        return Zkad::eOk;
    }
    if (!hasCarrier() || !other->hasCarrier()) return Zkad::eNotApplicable;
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
            seen = seen || samePoint(f, pt);
        if (!seen) found.push_back(pt);
    }
    points.insert(points.end(), found.begin(), found.end());
    return Zkad::eOk;
}

std::unique_ptr<ZkGeCurve3d> ZkDbCurve::getGeCurve() const {
    if (isComposite()) return nullptr;
    std::unique_ptr<ZkGeCurve3d> geometry = makeGeCurve();
    if (!geometry) return nullptr;
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    // A line's carrier is unbounded; its range bounds it.
    if (geometry->isKindOf(ZkGe::kLinearEnt3d) && !geometry->isKindOf(ZkGe::kLineSeg3d))
        return std::make_unique<ZkGeLineSeg3d>(geometry->evalPoint(start),
                                               geometry->evalPoint(end));
    return geometry;
}

bool ZkDbCurve::innerSplitParams(const std::vector<double>& params,
                                 std::vector<double>& inner) const {
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    const double eps = slack(start, end);
    std::vector<double> sorted;
    for (double p : params) {
        if (!std::isfinite(p) || p < start - eps || p > end + eps) return false;
        sorted.push_back(p);
    }
    std::sort(sorted.begin(), sorted.end());
    double last = start;
    for (double p : sorted) {
        if (p <= last + eps || p >= end - eps) continue;
        inner.push_back(p);
        last = p;
    }
    return true;
}

Zkad::ErrorStatus
ZkDbCurve::getSplitCurves(const std::vector<double>& /*params*/,
                          std::vector<std::unique_ptr<ZkDbCurve>>& /*pieces*/) const {
    return Zkad::eNotApplicable;
}

Zkad::ErrorStatus ZkDbCurve::getSplitCurves(const std::vector<ZkGePoint3d>& points,
                                            std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    std::vector<double> params;
    for (const ZkGePoint3d& point : points) {
        double param = 0.0;
        Zkad::ErrorStatus es = getParamAtPoint(point, param);
        if (es != Zkad::eOk) return es;
        params.push_back(param);
    }
    return getSplitCurves(params, pieces);
}

Zkad::ErrorStatus ZkDbCurve::extend(double /*param*/) {
    return Zkad::eNotApplicable;
}
