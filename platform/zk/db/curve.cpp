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
