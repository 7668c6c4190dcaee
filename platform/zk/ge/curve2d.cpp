/*
 * Answers 2d curve operations by building a temporary 3d counterpart with make3d, asking it, and
 * dropping z from the result. Queries discard the counterpart afterwards, so nothing is cached and
 * each call sees the curve's current fields. Operations that change the curve alter the
 * counterpart and then read it back through take3d; without that last step the change would be
 * lost. A derived class therefore has to keep make3d and take3d consistent with each other.
 */
#include "zk/ge/curve2d.h"

#include "zk/ge/curve3d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"

namespace {

// Points enter the 3d code at z = 0, the plane in which make3d puts the counterpart.
ZkGePoint3d to3d(const ZkGePoint2d& p) {
    return {p.x, p.y, 0.0};
}
ZkGePoint2d to2d(const ZkGePoint3d& p) {
    return {p.x, p.y};
}
ZkGeVector2d to2d(const ZkGeVector3d& v) {
    return {v.x, v.y};
}

} // namespace

ZkGeMatrix3d zkgeMatrix3dOf(const ZkGeMatrix2d& mat) {
    ZkGeMatrix3d out;
    // Maps 2d row and column numbers to 3d ones, skipping index 2, which belongs to z. The 2d
    // translation in column 2 thus lands in column 3: entry[0][2] goes to entry[0][3]. The z row
    // and column keep the values of a default-constructed matrix.
    const int rows[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.entry[rows[r]][rows[c]] = mat.entry[r][c];
    return out;
}

bool ZkGeCurve2d::isKindOf(ZkGe::EntityId kind) const {
    return kind == type() || kind == ZkGe::kCurve2d || kind == ZkGe::kEntity2d;
}

void ZkGeCurve2d::getInterval(ZkGeInterval& interval) const {
    make3d()->getInterval(interval);
}

ZkGeInterval ZkGeCurve2d::interval() const {
    return make3d()->interval();
}

ZkGePoint2d ZkGeCurve2d::evalPoint(double param) const {
    return to2d(make3d()->evalPoint(param));
}

ZkGePoint2d ZkGeCurve2d::evalPoint(double param, int numDeriv,
                                   std::vector<ZkGeVector2d>& derivs) const {
    std::vector<ZkGeVector3d> derivs3d;
    ZkGePoint3d pt = make3d()->evalPoint(param, numDeriv, derivs3d);
    // Earlier contents of derivs are replaced, not appended to.
    derivs.clear();
    for (const ZkGeVector3d& d : derivs3d)
        derivs.push_back(to2d(d));
    return to2d(pt);
}

ZkGeVector2d ZkGeCurve2d::firstDeriv(double param) const {
    return to2d(make3d()->firstDeriv(param));
}

ZkGeVector2d ZkGeCurve2d::secondDeriv(double param) const {
    return to2d(make3d()->secondDeriv(param));
}

// pt is written only on success; for a curve with no lower bound it keeps the caller's value.
bool ZkGeCurve2d::hasStartPoint(ZkGePoint2d& pt) const {
    ZkGePoint3d p;
    if (!make3d()->hasStartPoint(p)) return false;
    pt = to2d(p);
    return true;
}

// Like hasStartPoint, this leaves pt alone when there is no end.
bool ZkGeCurve2d::hasEndPoint(ZkGePoint2d& pt) const {
    ZkGePoint3d p;
    if (!make3d()->hasEndPoint(p)) return false;
    pt = to2d(p);
    return true;
}

bool ZkGeCurve2d::isClosed(const ZkGeTol& tol) const {
    return make3d()->isClosed(tol);
}

double ZkGeCurve2d::paramOf(const ZkGePoint2d& pt, const ZkGeTol& tol) const {
    return make3d()->paramOf(to3d(pt), tol);
}

ZkGePoint2d ZkGeCurve2d::closestPointTo(const ZkGePoint2d& pt, const ZkGeTol& tol) const {
    return to2d(make3d()->closestPointTo(to3d(pt), tol));
}

bool ZkGeCurve2d::isOn(const ZkGePoint2d& pt, const ZkGeTol& tol) const {
    return make3d()->isOn(to3d(pt), tol);
}

// param is handed straight to the 3d test, which sets it only when the point is on the curve.
bool ZkGeCurve2d::isOn(const ZkGePoint2d& pt, double& param, const ZkGeTol& tol) const {
    return make3d()->isOn(to3d(pt), param, tol);
}

double ZkGeCurve2d::length(double fromParam, double toParam, double tol) const {
    return make3d()->length(fromParam, toParam, tol);
}

double ZkGeCurve2d::paramAtLength(double datumParam, double length, bool posParamDir,
                                  double tol) const {
    return make3d()->paramAtLength(datumParam, length, posParamDir, tol);
}

void ZkGeCurve2d::getSamplePoints(int numSample, std::vector<ZkGePoint2d>& points) const {
    std::vector<ZkGePoint3d> points3d;
    make3d()->getSamplePoints(numSample, points3d);
    points.clear();
    for (const ZkGePoint3d& p : points3d)
        points.push_back(to2d(p));
}

// Dropping z from the corners loses nothing, since the counterpart lies in the XY plane.
ZkGeBoundBlock2d ZkGeCurve2d::orthoBoundBlock() const {
    ZkGeBoundBlock3d box = make3d()->orthoBoundBlock();
    return ZkGeBoundBlock2d(to2d(box.getMinPoint()), to2d(box.getMaxPoint()));
}

ZkGeCurve2d& ZkGeCurve2d::reverseParam() {
    std::unique_ptr<ZkGeCurve3d> curve = make3d();
    curve->reverseParam();
    // The reversal happened on the temporary, so its new parameter range and sense must be copied
    // back here.
    take3d(*curve);
    return *this;
}

ZkGeCurve2d& ZkGeCurve2d::transformBy(const ZkGeMatrix2d& mat) {
    std::unique_ptr<ZkGeCurve3d> curve = make3d();
    // The 2d matrix is embedded first so that the 3d class applies its own rules, such as how an
    // arc picks its radius.
    curve->transformBy(zkgeMatrix3dOf(mat));
    take3d(*curve);
    return *this;
}

bool ZkGeCurve2d::getTrimmedOffset(double distance,
                                   std::vector<std::unique_ptr<ZkGeCurve2d>>& offsetCurves,
                                   const ZkGeTol& tol) const {
    std::vector<std::unique_ptr<ZkGeCurve3d>> result;
    // Z is always the plane normal, so a clockwise arc, whose own normal is -Z, gets the opposite
    // sign: radius 5 and distance 2 give 3 rather than 7.
    if (!make3d()->getTrimmedOffset(distance, ZkGeVector3d::kZAxis, result, tol)) return false;
    // Copying this curve supplies an object of the right concrete class, whose geometry take3d
    // then overwrites. Only the first result is used, so a 3d offset that answers true must have
    // appended at least one curve.
    std::unique_ptr<ZkGeCurve2d> offset = copy();
    offset->take3d(*result.front());
    offsetCurves.push_back(std::move(offset));
    return true;
}
