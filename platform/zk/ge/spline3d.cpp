#include "zk/ge/spline3d.h"

#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cmath>

namespace {

// The cubic Hermite basis (h00, h10, h01, h11) at s, or its first or second derivative.
void hermite(double s, int order, double h[4]) {
    const double s2 = s * s, s3 = s2 * s;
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
    piece = static_cast<size_t>(std::upper_bound(params_.begin(), params_.end(), param) -
                                params_.begin());
    piece = piece == 0 ? 0 : piece - 1;
    piece = std::min(piece, fit_.size() - 2);
    const double h = params_[piece + 1] - params_[piece];
    s = h > 0.0 ? (param - params_[piece]) / h : 0.0;
}

ZkGeVector3d ZkGeSplineEnt3d::tangentAt(size_t k) const {
    const size_t n = fit_.size();
    if (k == 0 && !startTangent_.isZeroLength()) return startTangent_.normal();
    if (k == n - 1 && !endTangent_.isZeroLength()) return endTangent_.normal();
    const size_t a = k == 0 ? 0 : k - 1;
    const size_t b = k == n - 1 ? k : k + 1;
    const double span = params_[b] - params_[a];
    return span > 0.0 ? (fit_[b] - fit_[a]) / span : ZkGeVector3d();
}

ZkGeVector3d ZkGeSplineEnt3d::evaluate(double param, int order) const {
    if (fit_.empty()) return ZkGeVector3d();
    if (fit_.size() == 1) return order == 0 ? fit_[0].asVector() : ZkGeVector3d();
    size_t k = 0;
    double s = 0.0;
    locate(param, k, s);
    const double h = params_[k + 1] - params_[k];
    double b[4];
    hermite(s, order, b);
    const ZkGeVector3d v = fit_[k].asVector() * b[0] + tangentAt(k) * (h * b[1]) +
                           fit_[k + 1].asVector() * b[2] + tangentAt(k + 1) * (h * b[3]);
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
    updateParams();
    return *this;
}

std::unique_ptr<ZkGeCurve3d> ZkGeCubicSplineCurve3d::copy() const {
    return std::make_unique<ZkGeCubicSplineCurve3d>(*this);
}

std::unique_ptr<ZkGeCurve3d> ZkGeNurbCurve3d::copy() const {
    return std::make_unique<ZkGeNurbCurve3d>(*this);
}
