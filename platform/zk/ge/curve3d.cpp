/*
 * Supplies numeric defaults for 3d curves that have no closed formulas, built on the derived
 * class's interval, point and derivative methods. Nearest-point queries all run through paramOf,
 * so overriding it also changes closestPointTo and isOn. Arc length integrates the speed, and
 * paramAtLength inverts that length by repeated calls to it. The sampling methods return points
 * and parameters in step, either evenly spaced or refined until the chords fit a tolerance.
 */
#include "zk/ge/curve3d.h"

#include <algorithm>
#include <cmath>

namespace {

// Five-point Gauss-Legendre nodes and weights on [-1, 1].
const double kGaussNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                               0.9061798459386640};
// The weights sum to 2, the width of [-1, 1], and pair with the nodes by index, so both tables
// must keep the same order.
const double kGaussWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                 0.2369268850561891, 0.2369268850561891};

// Applies the five-point rule to each of the equal segments; segments must be positive. The common
// factor h / 2 is applied once at the end: speed 1 over [0, 1] in 8 segments sums to 16, and 16 *
// 0.125 * 0.5 gives 1.
double speedIntegral(const ZkGeCurve3d& curve, double a, double b, int segments) {
    double total = 0.0, h = (b - a) / segments;
    for (int i = 0; i < segments; ++i) {
        double mid = a + h * (i + 0.5), half = h * 0.5;
        for (int k = 0; k < 5; ++k)
            total += kGaussWeights[k] * curve.firstDeriv(mid + half * kGaussNodes[k]).length();
    }
    return total * h * 0.5;
}

} // namespace

bool ZkGeCurve3d::isKindOf(ZkGe::EntityId kind) const {
    return kind == type() || kind == ZkGe::kCurve3d || kind == ZkGe::kEntity3d;
}

ZkGeInterval ZkGeCurve3d::interval() const {
    ZkGeInterval range;
    getInterval(range);
    return range;
}

// Derivatives are stored in order, first then second. A numDeriv above 2 still gives two, and 0 or
// less gives an empty list.
ZkGePoint3d ZkGeCurve3d::evalPoint(double param, int numDeriv,
                                   std::vector<ZkGeVector3d>& derivs) const {
    derivs.clear();
    if (numDeriv >= 1) derivs.push_back(firstDeriv(param));
    if (numDeriv >= 2) derivs.push_back(secondDeriv(param));
    return evalPoint(param);
}

// pt stays untouched when the interval has no lower bound.
bool ZkGeCurve3d::hasStartPoint(ZkGePoint3d& pt) const {
    ZkGeInterval range = interval();
    if (!range.isBoundedBelow()) return false;
    pt = evalPoint(range.lowerBound());
    return true;
}

bool ZkGeCurve3d::hasEndPoint(ZkGePoint3d& pt) const {
    ZkGeInterval range = interval();
    if (!range.isBoundedAbove()) return false;
    pt = evalPoint(range.upperBound());
    return true;
}

// A curve unbounded on either side has no pair of ends to compare and counts as open.
bool ZkGeCurve3d::isClosed(const ZkGeTol& tol) const {
    ZkGePoint3d start, end;
    if (!hasStartPoint(start) || !hasEndPoint(end)) return false;
    return start.isEqualTo(end, tol);
}

double ZkGeCurve3d::paramOf(const ZkGePoint3d& pt, const ZkGeTol&) const {
    ZkGeInterval range = interval();
    // Sampling needs two finite ends, so a class with an unbounded interval must override this
    // method to get a real nearest point.
    if (!range.isBounded()) return 0.0;
    double lo = range.lowerBound(), hi = range.upperBound();
    if (hi <= lo) return lo;
    auto dist2 = [&](double t) { return (evalPoint(t) - pt).lengthSqrd(); };
    // Coarse sampling finds the basin of the nearest point; a golden-section search inside the
    // neighbouring samples then narrows it down.
    const int kSamples = 128;
    double step = (hi - lo) / kSamples;
    int best = 0;
    double bestDist = dist2(lo);
    for (int i = 1; i <= kSamples; ++i) {
        double d = dist2(lo + step * i);
        // The strict comparison keeps the earliest of equally near samples, so on a closed curve a
        // tie between start and end goes to the start.
        if (d < bestDist) bestDist = d, best = i;
    }
    // The bracket spans one step on each side of the best sample, cut off at the ends: over [0, 1]
    // it is at most 2/128 wide, and only 1/128 when the best sample is an end.
    double a = lo + step * std::max(0, best - 1), b = lo + step * std::min(kSamples, best + 1);
    const double kInvPhi = 0.6180339887498949;
    // The golden ratio lets one inner point serve again in the next round, so each round needs
    // just one new evaluation.
    double c = b - (b - a) * kInvPhi, d = a + (b - a) * kInvPhi;
    double fc = dist2(c), fd = dist2(d);
    for (int i = 0; i < 100 && b - a > 1e-15 * (1.0 + std::fabs(a)); ++i) {
        if (fc < fd) {
            // The order matters: d and fd take over the old c and fc before c is recomputed.
            b = d, d = c, fd = fc;
            c = b - (b - a) * kInvPhi, fc = dist2(c);
        } else {
            a = c, c = d, fc = fd;
            d = a + (b - a) * kInvPhi, fd = dist2(d);
        }
    }
    double t = std::max(lo, std::min(hi, (a + b) * 0.5));
    // The distance is flat at its minimum, so the search leaves t only to about the square
    // root of the rounding error; Newton's method on C'(t).(C(t) - pt) = 0 finishes the job.
    for (int i = 0; i < 8; ++i) {
        ZkGeVector3d off = evalPoint(t) - pt, d1 = firstDeriv(t);
        double g = d1.dotProduct(off), dg = secondDeriv(t).dotProduct(off) + d1.lengthSqrd();
        // dg is half the second derivative of the squared distance. If it is not positive, the
        // Newton step need not lead to a minimum, so the current t stands.
        if (dg <= 0.0) break;
        double next = std::max(lo, std::min(hi, t - g / dg));
        // A step that would move farther from pt is rejected, so this stage cannot worsen the
        // golden-section result.
        if (dist2(next) > dist2(t) || next == t) break;
        t = next;
    }
    return t;
}

ZkGePoint3d ZkGeCurve3d::closestPointTo(const ZkGePoint3d& pt, const ZkGeTol& tol) const {
    return evalPoint(paramOf(pt, tol));
}

bool ZkGeCurve3d::isOn(const ZkGePoint3d& pt, const ZkGeTol& tol) const {
    double param;
    return isOn(pt, param, tol);
}

// param is written only when the nearest point matches pt within the tolerance.
bool ZkGeCurve3d::isOn(const ZkGePoint3d& pt, double& param, const ZkGeTol& tol) const {
    double t = paramOf(pt, tol);
    if (!evalPoint(t).isEqualTo(pt, tol)) return false;
    param = t;
    return true;
}

double ZkGeCurve3d::length(double fromParam, double toParam, double tol) const {
    // Ordering the ends makes the length independent of direction and never negative.
    double a = std::min(fromParam, toParam), b = std::max(fromParam, toParam);
    if (b == a) return 0.0;
    // Double the number of segments until two estimates agree.
    int segments = 8;
    double previous = speedIntegral(*this, a, b, segments);
    while (segments < 8192) {
        segments *= 2;
        double current = speedIntegral(*this, a, b, segments);
        // The tolerance is absolute for lengths up to 1 and relative above that: with tol 1e-10, a
        // length of 1000 may differ by 1e-7.
        if (std::fabs(current - previous) <= tol * std::max(1.0, current)) return current;
        previous = current;
    }
    // After ten doublings, from 8 to 8192 segments, the finest estimate is returned even though
    // the last two did not agree.
    return previous;
}

double ZkGeCurve3d::paramAtLength(double datumParam, double length, bool posParamDir,
                                  double tol) const {
    // A negative length walks the other way.
    double sign = (posParamDir == (length >= 0.0)) ? 1.0 : -1.0;
    length = std::fabs(length);
    if (length == 0.0) return datumParam;
    // Newton's method on the walked length, kept inside a bracket that bisection shrinks.
    double speed = firstDeriv(datumParam).length();
    // lo and hi are distances in parameter from the datum, not parameters. The first hi is twice
    // the constant-speed guess, or 1 where the speed at the datum is zero.
    double lo = 0.0, hi = speed > 0.0 ? 2.0 * length / speed : 1.0;
    // The bracket must reach past the wanted length before the search starts; the cap ends the
    // growth on a curve whose length never gets there. The parameter named length hides the
    // method, hence this->length.
    while (this->length(datumParam, datumParam + sign * hi, tol) < length && hi < 1e12)
        hi *= 2.0;
    // For constant speed this guess is already right: length 3 at speed 2 gives 1.5, and the first
    // pass accepts it.
    double s = std::min(hi, speed > 0.0 ? length / speed : hi * 0.5);
    for (int i = 0; i < 100; ++i) {
        double walked = this->length(datumParam, datumParam + sign * s, tol);
        double diff = walked - length;
        if (std::fabs(diff) <= tol) break;
        if (diff < 0.0)
            lo = s;
        else
            hi = s;
        double v = firstDeriv(datumParam + sign * s).length();
        double next = v > 0.0 ? s - diff / v : (lo + hi) * 0.5;
        // A Newton step that leaves the bracket is replaced by the midpoint, so uneven speed
        // cannot throw the search out of range.
        s = (next > lo && next < hi) ? next : (lo + hi) * 0.5;
    }
    return datumParam + sign * s;
}

void ZkGeCurve3d::getSamplePoints(int numSample, std::vector<ZkGePoint3d>& points) const {
    std::vector<double> params;
    getSamplePoints(numSample, points, params);
}

void ZkGeCurve3d::getSamplePoints(int numSample, std::vector<ZkGePoint3d>& points,
                                  std::vector<double>& params) const {
    points.clear();
    params.clear();
    ZkGeInterval range = interval();
    // An unbounded curve yields empty lists, because both were cleared first.
    if (!range.isBounded()) return;
    // At least two samples are taken, which also keeps n - 1 from being zero below. Five samples
    // over [0, 1] fall at 0, 0.25, 0.5, 0.75 and 1.
    int n = std::max(2, numSample);
    double lo = range.lowerBound(), hi = range.upperBound();
    for (int i = 0; i < n; ++i) {
        // The last sample is the end parameter itself, free of rounding.
        double t = i == n - 1 ? hi : lo + (hi - lo) * i / (n - 1);
        params.push_back(t);
        points.push_back(evalPoint(t));
    }
}

void ZkGeCurve3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                  std::vector<ZkGePoint3d>& points,
                                  std::vector<double>& params) const {
    points.clear();
    params.clear();
    if (!std::isfinite(fromParam) || !std::isfinite(toParam)) return;
    params.push_back(fromParam);
    points.push_back(evalPoint(fromParam));
    if (toParam == fromParam) return;
    // Without a usable tolerance the result is just the two end points.
    const bool refine = std::isfinite(approxEps) && approxEps > 0.0;
    // Pieces are halved breadth-first until each one's chord lies within the tolerance; the
    // halving stops when the next round could pass the sample limit.
    std::vector<double> cuts{fromParam, toParam};
    while (refine) {
        std::vector<double> next;
        next.reserve(cuts.size() * 2);
        bool split = false;
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            const double a = cuts[k], b = cuts[k + 1];
            next.push_back(a);
            const ZkGePoint3d pa = evalPoint(a), pb = evalPoint(b);
            const ZkGeVector3d chord = pb - pa;
            const double len2 = chord.lengthSqrd();
            double worst = 0.0;
            // Three inner points are tested because the midpoint of an S-shaped piece can lie on
            // the chord while the quarter points do not.
            for (double f : {0.25, 0.5, 0.75}) {
                const ZkGePoint3d p = evalPoint(a + (b - a) * f);
                const ZkGeVector3d d = p - pa;
                // If both ends fall on the same point, the chord gives no direction and worst
                // becomes the distance from that point, so a closed loop is still split.
                const double along = len2 > 0.0 ? d.dotProduct(chord) / len2 : 0.0;
                worst = std::max(worst, (d - chord * along).length());
            }
            if (worst > approxEps) {
                next.push_back(0.5 * (a + b));
                split = true;
            }
        }
        next.push_back(cuts.back());
        // Breaking before the swap drops next, so an oversized round is discarded whole and cuts
        // keeps the last accepted set.
        if (!split || static_cast<int>(next.size()) > kMaxSamples) break;
        cuts.swap(next);
    }
    // Starts at 1 because fromParam was stored before the refinement.
    for (size_t k = 1; k < cuts.size(); ++k) {
        params.push_back(cuts[k]);
        points.push_back(evalPoint(cuts[k]));
    }
}

// By default a curve refuses to be offset and appends nothing; classes that can be offset override
// this.
bool ZkGeCurve3d::getTrimmedOffset(double, const ZkGeVector3d&,
                                   std::vector<std::unique_ptr<ZkGeCurve3d>>&,
                                   const ZkGeTol&) const {
    return false;
}
