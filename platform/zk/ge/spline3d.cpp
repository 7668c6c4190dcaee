/*
 * Evaluates two kinds of spline: cubic Hermite pieces through fit points, and rational B-splines
 * from control points. The fit form keeps a table of summed chord lengths that must be rebuilt
 * whenever the fit points change; evaluation finds its piece in that table, then blends the end
 * points and tangents. The NURBS class tests whether it has control points: with them it runs de
 * Boor's rule on weighted points, without them it hands evaluation, interval, box, reversal and
 * transform to the fit form.
 */
#include "zk/ge/spline3d.h"

#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cmath>

namespace {

// The cubic Hermite basis (h00, h10, h01, h11) at s, or its first or second derivative.
void hermite(double s, int order, double h[4]) {
    const double s2 = s * s, s3 = s2 * s;
    // Derivatives here are by s, not by the curve's parameter; evaluate converts them. At s = 0
    // the order 0 values are (1, 0, 0, 0) and at s = 1 they are (0, 0, 1, 0), so each piece meets
    // its fit points.
    switch (order) {
    case 0:
        h[0] = 2 * s3 - 3 * s2 + 1;
        h[1] = s3 - 2 * s2 + s;
        h[2] = -2 * s3 + 3 * s2;
        h[3] = s3 - s2;
        break;
    case 1:
        h[0] = 6 * s2 - 6 * s;
        h[1] = 3 * s2 - 4 * s + 1;
        h[2] = -6 * s2 + 6 * s;
        h[3] = 3 * s2 - 2 * s;
        break;
    default:
        h[0] = 12 * s - 6;
        h[1] = 6 * s - 4;
        h[2] = -12 * s + 6;
        h[3] = 6 * s - 2;
        break;
    }
}

} // namespace

ZkGeSplineEnt3d::ZkGeSplineEnt3d(std::vector<ZkGePoint3d> fitPoints,
                                 const ZkGeVector3d& startTangent, const ZkGeVector3d& endTangent)
    : fit_(std::move(fitPoints)), startTangent_(startTangent), endTangent_(endTangent) {
    updateParams();
}

bool ZkGeSplineEnt3d::isKindOf(ZkGe::EntityId kind) const {
    return kind == ZkGe::kSplineEnt3d || ZkGeCurve3d::isKindOf(kind);
}

bool ZkGeSplineEnt3d::getFitPointAt(int index, ZkGePoint3d& point) const {
    if (index < 0 || index >= numFitPoints()) return false;
    point = fit_[static_cast<size_t>(index)];
    return true;
}

void ZkGeSplineEnt3d::getFitTangents(ZkGeVector3d& startTangent, ZkGeVector3d& endTangent) const {
    startTangent = startTangent_;
    endTangent = endTangent_;
}

void ZkGeSplineEnt3d::updateParams() {
    // Chords of 3 and 4 give 0, 3, 7. Repeated fit points give equal entries, hence pieces of zero
    // length that later divisions must guard against.
    params_.assign(fit_.size(), 0.0);
    for (size_t k = 1; k < fit_.size(); ++k)
        params_[k] = params_[k - 1] + fit_[k - 1].distanceTo(fit_[k]);
}

void ZkGeSplineEnt3d::getInterval(ZkGeInterval& interval) const {
    interval.set(0.0, params_.empty() ? 0.0 : params_.back());
}

void ZkGeSplineEnt3d::locate(double param, size_t& piece, double& s) const {
    piece = 0;
    s = 0.0;
    if (fit_.size() < 2) return;
    param = std::min(std::max(param, 0.0), params_.back());
    // The piece starts one entry before the first larger one. With entries 0, 3, 7, param 3 gives
    // piece 1 at s = 0; param 7 finds the end of the table, and the limit below brings piece 2
    // back to 1 at s = 1.
    piece = static_cast<size_t>(std::upper_bound(params_.begin(), params_.end(), param) -
                                params_.begin());
    piece = piece == 0 ? 0 : piece - 1;
    piece = std::min(piece, fit_.size() - 2);
    const double h = params_[piece + 1] - params_[piece];
    s = h > 0.0 ? (param - params_[piece]) / h : 0.0;
}

ZkGeVector3d ZkGeSplineEnt3d::tangentAt(size_t k) const {
    const size_t n = fit_.size();
    // Unit length suits a parameter that measures chord length; the size of a given tangent has no
    // effect on the curve.
    if (k == 0 && !startTangent_.isZeroLength()) return startTangent_.normal();
    if (k == n - 1 && !endTangent_.isZeroLength()) return endTangent_.normal();
    // At an end one index stays on k, which leaves the first or last chord. For points (0, 0, 0),
    // (3, 0, 0), (3, 4, 0) the middle tangent is (3, 4, 0) / 7.
    const size_t a = k == 0 ? 0 : k - 1;
    const size_t b = k == n - 1 ? k : k + 1;
    const double span = params_[b] - params_[a];
    return span > 0.0 ? (fit_[b] - fit_[a]) / span : ZkGeVector3d();
}

ZkGeVector3d ZkGeSplineEnt3d::evaluate(double param, int order) const {
    if (fit_.empty()) return ZkGeVector3d();
    // A single point has no k + 1 to read below, so it is answered before locate.
    if (fit_.size() == 1) return order == 0 ? fit_[0].asVector() : ZkGeVector3d();
    size_t k = 0;
    double s = 0.0;
    locate(param, k, s);
    const double h = params_[k + 1] - params_[k];
    double b[4];
    hermite(s, order, b);
    // Tangents are per unit of parameter, and the factor h turns them into tangents per unit of s.
    const ZkGeVector3d v = fit_[k].asVector() * b[0] + tangentAt(k) * (h * b[1]) +
                           fit_[k + 1].asVector() * b[2] + tangentAt(k + 1) * (h * b[3]);
    // The chain rule asks for one division by h per order. A piece with h zero can be reached at
    // the end of the curve, as with entries 0, 3, 3 at param 3, and must not be divided.
    if (order == 0 || h <= 0.0) return v;
    return order == 1 ? v / h : v / (h * h);
}

ZkGePoint3d ZkGeSplineEnt3d::evalPoint(double param) const {
    return ZkGePoint3d::kOrigin + evaluate(param, 0);
}

ZkGeVector3d ZkGeSplineEnt3d::firstDeriv(double param) const {
    return evaluate(param, 1);
}

ZkGeVector3d ZkGeSplineEnt3d::secondDeriv(double param) const {
    return evaluate(param, 2);
}

ZkGeBoundBlock3d ZkGeSplineEnt3d::orthoBoundBlock() const {
    std::vector<ZkGePoint3d> points;
    // The box is taken from sample points, so it approximates the extent of the curve.
    getSamplePoints(std::max<int>(2, 16 * numFitPoints()), points);
    if (points.empty()) points.push_back(evalPoint(0.0));
    ZkGePoint3d lo = points[0], hi = points[0];
    for (const ZkGePoint3d& p : points) {
        lo = ZkGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = ZkGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return ZkGeBoundBlock3d(lo, hi);
}

ZkGeCurve3d& ZkGeSplineEnt3d::reverseParam() {
    std::reverse(fit_.begin(), fit_.end());
    // Saved because the next line overwrites it. Both tangents change sign since the curve now
    // runs the other way.
    const ZkGeVector3d start = startTangent_;
    startTangent_ = -endTangent_;
    endTangent_ = -start;
    updateParams();
    return *this;
}

ZkGeCurve3d& ZkGeSplineEnt3d::transformBy(const ZkGeMatrix3d& mat) {
    for (ZkGePoint3d& p : fit_)
        p.transformBy(mat);
    startTangent_.transformBy(mat);
    endTangent_.transformBy(mat);
    // Scaling changes the chords and so the interval: a matrix that doubles lengths doubles the
    // end parameter.
    updateParams();
    return *this;
}

std::unique_ptr<ZkGeCurve3d> ZkGeCubicSplineCurve3d::copy() const {
    return std::make_unique<ZkGeCubicSplineCurve3d>(*this);
}

std::unique_ptr<ZkGeCurve3d> ZkGeNurbCurve3d::copy() const {
    return std::make_unique<ZkGeNurbCurve3d>(*this);
}

namespace {

// A control point in weighted (homogeneous) form: the point times its weight, and the weight.
struct Weighted {
    // In this form a rational curve is a plain linear blend of four coordinates; the division by w
    // comes last, in evaluateControl.
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    Weighted operator*(double f) const { return {x * f, y * f, z * f, w * f}; }
    Weighted operator+(const Weighted& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Weighted operator-(const Weighted& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
};

// The B-spline of degree p over the knots through the weighted points at t, t clamped into
// [knots[p], knots[n]] (a non-empty interval).
Weighted deBoor(int p, const std::vector<double>& knots, const std::vector<Weighted>& points,
                double t) {
    const size_t n = points.size();
    const size_t deg = static_cast<size_t>(p);
    t = std::min(std::max(t, knots[deg]), knots[n]);
    // The last span [knots[k], knots[k + 1]) with knots[k] <= t that is not empty.
    size_t k = static_cast<size_t>(std::upper_bound(knots.begin() + static_cast<long>(deg),
                                                    knots.begin() + static_cast<long>(n), t) -
                                   knots.begin()) -
               1;
    // When t is the upper end and the last knots repeat, the search lands on an empty span. Degree
    // 1 with knots 0, 0, 1, 1, 1 at t = 1 starts at k = 2 and steps back to the span from 0 to 1.
    while (k > deg && knots[k] == knots[k + 1])
        --k;
    // Only these deg + 1 points influence the span, and the copy lets the rounds below work in
    // place.
    std::vector<Weighted> d(points.begin() + static_cast<long>(k - deg),
                            points.begin() + static_cast<long>(k + 1));
    // j runs downwards because d[j] needs d[j - 1] from the previous round, before it is
    // overwritten.
    for (size_t r = 1; r <= deg; ++r)
        for (size_t j = deg; j >= r; --j) {
            const double lo = knots[j + k - deg], hi = knots[j + 1 + k - r];
            const double a = hi > lo ? (t - lo) / (hi - lo) : 0.0;
            d[j] = d[j - 1] * (1.0 - a) + d[j] * a;
        }
    return d[deg];
}

// The derivative of a B-spline of degree p >= 1: degree p - 1 over the inner knots.
void derivative(int& p, std::vector<double>& knots, std::vector<Weighted>& points) {
    const size_t deg = static_cast<size_t>(p);
    std::vector<Weighted> q;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // Each new point is the difference of two neighbours times p over their knot span. An
        // empty span carries no part of the curve, so a zero point stands there.
        const double span = knots[i + deg + 1] - knots[i + 1];
        q.push_back(span > 0.0 ? (points[i + 1] - points[i]) * (static_cast<double>(p) / span)
                               : Weighted{});
    }
    // Dropping one knot at each end keeps the count rule for one point and one degree less, and
    // leaves the evaluation interval unchanged.
    knots = std::vector<double>(knots.begin() + 1, knots.end() - 1);
    points = std::move(q);
    --p;
}

bool finitePoint(const ZkGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

ZkGeNurbCurve3d::ZkGeNurbCurve3d(int degree, std::vector<ZkGePoint3d> controlPoints,
                                 std::vector<double> knots, std::vector<double> weights) {
    // Returning before any member is set leaves control_ empty, so the object acts as a fit form
    // without points.
    if (!isValidNurbsData(degree, controlPoints, knots, weights)) return;
    // Must come before controlPoints is moved from, since its size is read here; evaluateControl
    // relies on one weight per point.
    if (weights.empty()) weights.assign(controlPoints.size(), 1.0);
    degree_ = degree;
    control_ = std::move(controlPoints);
    knots_ = std::move(knots);
    weights_ = std::move(weights);
}

std::unique_ptr<ZkGeNurbCurve3d>
ZkGeNurbCurve3d::polyline(const std::vector<ZkGePoint3d>& points) {
    if (points.size() < 2) return std::make_unique<ZkGeNurbCurve3d>();
    std::vector<double> knots{0.0};
    // The end values are doubled to meet the knot count: three points give 0, 0, 1, 2, 2.
    for (size_t k = 0; k < points.size(); ++k)
        knots.push_back(static_cast<double>(k));
    knots.push_back(static_cast<double>(points.size() - 1));
    return std::make_unique<ZkGeNurbCurve3d>(1, points, std::move(knots));
}

bool ZkGeNurbCurve3d::isValidNurbsData(int degree, const std::vector<ZkGePoint3d>& controlPoints,
                                       const std::vector<double>& knots,
                                       const std::vector<double>& weights) {
    if (degree < 1 || degree > kMaxDegree) return false;
    const size_t n = controlPoints.size(), p = static_cast<size_t>(degree);
    // These size checks also make the reads of knots[p] and knots[n] at the end valid.
    if (n < p + 1 || knots.size() != n + p + 1) return false;
    if (!weights.empty() && weights.size() != n) return false;
    for (const ZkGePoint3d& c : controlPoints)
        if (!finitePoint(c)) return false;
    // Positive weights keep the divisor in evaluateControl above zero and the curve inside the
    // hull used for its box.
    for (double w : weights)
        if (!std::isfinite(w) || w <= 0.0) return false;
    for (size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
    // deBoor counts on this to find a span that is not empty.
    return knots[p] < knots[n];
}

ZkGeVector3d ZkGeNurbCurve3d::evaluateControl(double param, int order) const {
    std::vector<Weighted> points;
    for (size_t i = 0; i < control_.size(); ++i) {
        const double w = weights_[i];
        points.push_back({control_[i].x * w, control_[i].y * w, control_[i].z * w, w});
    }
    // The weighted curve A (x, y, z) over W (w) and their first two derivatives.
    Weighted at[3];
    int p = degree_;
    std::vector<double> knots = knots_;
    for (int k = 0; k <= order; ++k) {
        // Each pass differentiates the result of the one before, on local copies, so the curve's
        // own data stay as they are.
        if (k > 0) {
            if (p == 0) break; // every later derivative is zero
            derivative(p, knots, points);
        }
        at[k] = deBoor(p, knots, points, param);
    }
    auto vec = [](const Weighted& h) { return ZkGeVector3d(h.x, h.y, h.z); };
    const double w = at[0].w;
    if (w <= 0.0) return ZkGeVector3d();
    const ZkGeVector3d c = vec(at[0]) / w;
    if (order == 0) return c;
    // From A = C W follows A' = C' W + C W', solved for C'. With all weights equal to 1, W' is
    // zero and this is just A'.
    const ZkGeVector3d d1 = (vec(at[1]) - c * at[1].w) / w;
    if (order == 1) return d1;
    // The same product rule once more: A'' = C'' W + 2 C' W' + C W'', solved for C''.
    return (vec(at[2]) - d1 * (2.0 * at[1].w) - c * at[2].w) / w;
}

void ZkGeNurbCurve3d::getInterval(ZkGeInterval& interval) const {
    if (!isControlForm()) return ZkGeSplineEnt3d::getInterval(interval);
    interval.set(knots_[static_cast<size_t>(degree_)], knots_[control_.size()]);
}

ZkGePoint3d ZkGeNurbCurve3d::evalPoint(double param) const {
    if (!isControlForm()) return ZkGeSplineEnt3d::evalPoint(param);
    return ZkGePoint3d::kOrigin + evaluateControl(param, 0);
}

ZkGeVector3d ZkGeNurbCurve3d::firstDeriv(double param) const {
    return isControlForm() ? evaluateControl(param, 1) : ZkGeSplineEnt3d::firstDeriv(param);
}

ZkGeVector3d ZkGeNurbCurve3d::secondDeriv(double param) const {
    return isControlForm() ? evaluateControl(param, 2) : ZkGeSplineEnt3d::secondDeriv(param);
}

ZkGeBoundBlock3d ZkGeNurbCurve3d::orthoBoundBlock() const {
    if (!isControlForm()) return ZkGeSplineEnt3d::orthoBoundBlock();
    // The curve lies in the hull of its control points (positive weights).
    ZkGePoint3d lo = control_[0], hi = control_[0];
    // The box can be larger than the curve: a single degree 2 piece with equal weights over (0, 0,
    // 0), (1, 2, 0), (2, 0, 0) rises only to y = 1, while the box reaches 2.
    for (const ZkGePoint3d& p : control_) {
        lo = ZkGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = ZkGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return ZkGeBoundBlock3d(lo, hi);
}

ZkGeCurve3d& ZkGeNurbCurve3d::reverseParam() {
    if (!isControlForm()) return ZkGeSplineEnt3d::reverseParam();
    // Points and weights are paired by index, so both must be reversed together.
    std::reverse(control_.begin(), control_.end());
    std::reverse(weights_.begin(), weights_.end());
    // Mirroring the knots about their middle keeps them in rising order: 0, 0, 1, 3, 3 becomes 0,
    // 0, 2, 3, 3. The point formerly at t is now at sum - t.
    const double sum = knots_.front() + knots_.back();
    std::vector<double> knots(knots_.size());
    for (size_t i = 0; i < knots_.size(); ++i)
        knots[i] = sum - knots_[knots_.size() - 1 - i];
    knots_ = std::move(knots);
    return *this;
}

ZkGeCurve3d& ZkGeNurbCurve3d::transformBy(const ZkGeMatrix3d& mat) {
    if (!isControlForm()) return ZkGeSplineEnt3d::transformBy(mat);
    // Knots are left alone, so unlike the fit form the interval does not change under scaling.
    for (ZkGePoint3d& p : control_)
        p.transformBy(mat);
    return *this;
}
