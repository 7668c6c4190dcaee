/*
 * Gives exact answers for straight carriers, where the curve base would integrate or search.
 * Everything rests on p(t) = point_ + t * dir_ with dir_ not normalised, so lengths and parameters
 * are converted through the length of dir_. The infinite line and the segment share this
 * arithmetic and differ in their interval, box, reversal and, for the segment, a clamped paramOf.
 * Queries between two carriers go through closestParams, which respects both intervals.
 */
#include "zk/ge/line3d.h"

#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cmath>

// ---- ZkGeLinearEnt3d ----

bool ZkGeLinearEnt3d::isKindOf(ZkGe::EntityId kind) const {
    return kind == ZkGe::kLinearEnt3d || ZkGeCurve3d::isKindOf(kind);
}

bool ZkGeLinearEnt3d::isParallelTo(const ZkGeLinearEnt3d& line, const ZkGeTol& tol) const {
    return dir_.isParallelTo(line.dir_, tol);
}

bool ZkGeLinearEnt3d::isColinearTo(const ZkGeLinearEnt3d& line, const ZkGeTol& tol) const {
    if (!isParallelTo(line, tol)) return false;
    // Once the directions are parallel, testing one point of the other carrier is enough. The
    // unbounded parameter is used so that two segments with a gap between them can still be
    // colinear.
    ZkGePoint3d foot = point_ + dir_ * unboundedParamOf(line.point_);
    return foot.isEqualTo(line.point_, tol);
}

double ZkGeLinearEnt3d::unboundedParamOf(const ZkGePoint3d& pt) const {
    double len2 = dir_.lengthSqrd();
    if (len2 == 0.0) return 0.0;
    // Dividing by the squared length gives a parameter, not a distance: from the origin with dir_
    // (2, 0, 0), the point (3, 5, 0) gives 6 / 4 = 1.5, whose foot is (3, 0, 0).
    return (pt - point_).dotProduct(dir_) / len2;
}

double ZkGeLinearEnt3d::paramOf(const ZkGePoint3d& pt, const ZkGeTol&) const {
    return unboundedParamOf(pt);
}

double ZkGeLinearEnt3d::length(double fromParam, double toParam, double) const {
    return std::fabs(toParam - fromParam) * dir_.length();
}

double ZkGeLinearEnt3d::paramAtLength(double datumParam, double length, bool posParamDir,
                                      double) const {
    double len = dir_.length();
    if (len == 0.0) return datumParam;
    return datumParam + (posParamDir ? length : -length) / len;
}

ZkGeCurve3d& ZkGeLinearEnt3d::transformBy(const ZkGeMatrix3d& mat) {
    // Transform both carrier points so that a projective or scaling matrix keeps the
    // parameterisation of the segment's ends.
    ZkGePoint3d far = mat * (point_ + dir_);
    // The image of the far point must be taken before this line overwrites point_.
    point_ = mat * point_;
    dir_ = far - point_;
    return *this;
}

bool ZkGeLinearEnt3d::getTrimmedOffset(double distance, const ZkGeVector3d& planeNormal,
                                       std::vector<std::unique_ptr<ZkGeCurve3d>>& offsetCurves,
                                       const ZkGeTol& tol) const {
    if (dir_.isZeroLength(tol) || planeNormal.isZeroLength(tol)) return false;
    if (dir_.isParallelTo(planeNormal, tol)) return false;
    // Normalised so that distance is a true length whatever the length of dir_. Direction X with
    // normal Z gives the side (0, -1, 0), to the right of travel.
    ZkGeVector3d side = dir_.crossProduct(planeNormal).normal();
    std::unique_ptr<ZkGeCurve3d> moved = copy();
    moved->transformBy(ZkGeMatrix3d::translation(side * distance));
    offsetCurves.push_back(std::move(moved));
    return true;
}

// ---- ZkGeLine3d ----

ZkGeLine3d& ZkGeLine3d::set(const ZkGePoint3d& point, const ZkGeVector3d& dir) {
    point_ = point;
    dir_ = dir;
    return *this;
}

ZkGeLine3d& ZkGeLine3d::set(const ZkGePoint3d& p1, const ZkGePoint3d& p2) {
    return set(p1, p2 - p1);
}

bool ZkGeLine3d::isKindOf(ZkGe::EntityId kind) const {
    return kind == ZkGe::kLine3d || ZkGeLinearEnt3d::isKindOf(kind);
}

std::unique_ptr<ZkGeCurve3d> ZkGeLine3d::copy() const {
    return std::make_unique<ZkGeLine3d>(*this);
}

void ZkGeLine3d::getInterval(ZkGeInterval& interval) const {
    interval.setUnbounded();
}

ZkGeBoundBlock3d ZkGeLine3d::orthoBoundBlock() const {
    const double kFar = 1e100;
    auto range = [&](double p, double d, double& lo, double& hi) {
        // An axis the line does not move along keeps the point's own coordinate, so a line along X
        // at y = 3 has the y range 3 to 3.
        lo = d == 0.0 ? p : -kFar;
        hi = d == 0.0 ? p : kFar;
    };
    ZkGePoint3d lo, hi;
    range(point_.x, dir_.x, lo.x, hi.x);
    range(point_.y, dir_.y, lo.y, hi.y);
    range(point_.z, dir_.z, lo.z, hi.z);
    return ZkGeBoundBlock3d(lo, hi);
}

ZkGeCurve3d& ZkGeLine3d::reverseParam() {
    dir_ = -dir_;
    return *this;
}

// ---- ZkGeLineSeg3d ----

ZkGeLineSeg3d& ZkGeLineSeg3d::set(const ZkGePoint3d& start, const ZkGePoint3d& end) {
    point_ = start;
    dir_ = end - start;
    return *this;
}

bool ZkGeLineSeg3d::isKindOf(ZkGe::EntityId kind) const {
    return kind == ZkGe::kLineSeg3d || ZkGeLinearEnt3d::isKindOf(kind);
}

std::unique_ptr<ZkGeCurve3d> ZkGeLineSeg3d::copy() const {
    return std::make_unique<ZkGeLineSeg3d>(*this);
}

void ZkGeLineSeg3d::getInterval(ZkGeInterval& interval) const {
    interval.set(0.0, 1.0);
}

double ZkGeLineSeg3d::paramOf(const ZkGePoint3d& pt, const ZkGeTol&) const {
    return std::max(0.0, std::min(1.0, unboundedParamOf(pt)));
}

ZkGeBoundBlock3d ZkGeLineSeg3d::orthoBoundBlock() const {
    return ZkGeBoundBlock3d(startPoint(), endPoint());
}

ZkGeCurve3d& ZkGeLineSeg3d::reverseParam() {
    // The start has to move to the old end while dir_ still points there; afterwards parameter t
    // names the point that was at 1 - t.
    point_ = point_ + dir_;
    dir_ = -dir_;
    return *this;
}

namespace {

// The parameters of the closest points of two carriers, each clamped to its own interval.
void closestParams(const ZkGeLinearEnt3d& a, const ZkGeLinearEnt3d& b, double& ta, double& tb) {
    // Differences of evaluated points give the unnormalised directions, which keeps ta and tb in
    // the carriers' own parameters. Both must be non-zero, as aa and bb are divisors below.
    const ZkGeVector3d da = a.evalPoint(1.0) - a.evalPoint(0.0);
    const ZkGeVector3d db = b.evalPoint(1.0) - b.evalPoint(0.0);
    const ZkGeVector3d w = a.pointOnLine() - b.pointOnLine();
    const double aa = da.dotProduct(da), bb = db.dotProduct(db), ab = da.dotProduct(db);
    const double denom = aa * bb - ab * ab;
    const ZkGeInterval ia = a.interval(), ib = b.interval();
    auto clampTo = [](const ZkGeInterval& i, double t) {
        if (i.isBoundedBelow()) t = std::max(t, i.lowerBound());
        if (i.isBoundedAbove()) t = std::min(t, i.upperBound());
        return t;
    };
    // denom / (aa * bb) is the squared sine of the angle between the carriers, so they count as
    // parallel below a sine of about 1e-12, whatever their lengths.
    ta = denom > 1e-24 * aa * bb
             ? clampTo(ia, (ab * db.dotProduct(w) - bb * da.dotProduct(w)) / denom)
             : (ia.isBoundedBelow() ? ia.lowerBound() : 0.0);
    // The other's point for this one, then this one's again for the other's clamped point.
    tb = clampTo(ib, (db.dotProduct(w) + ab * ta) / bb);
    // Needed because clamping tb moves the best ta. Take a from (0, 0, 0) to (10, 0, 0) and b from
    // (3, 1, 0) to (4, 2, 0): the carriers cross at ta = 0.2, tb = -1 is clamped to 0, and ta
    // becomes 30 / 100 = 0.3, the foot of b's start.
    ta = clampTo(ia, (ab * tb - da.dotProduct(w)) / aa);
}

} // namespace

bool ZkGeLinearEnt3d::intersectWith(const ZkGeLinearEnt3d& line, ZkGePoint3d& result,
                                    const ZkGeTol& tol) const {
    if (dir_.isZeroLength(tol) || line.dir_.isZeroLength(tol) || isParallelTo(line, tol))
        return false;
    double ta = 0.0, tb = 0.0;
    closestParams(*this, line, ta, tb);
    const ZkGePoint3d pa = evalPoint(ta), pb = line.evalPoint(tb);
    // The parameters are already clamped, so a crossing beyond a segment's end shows up here as a
    // gap between the two points.
    if (!pa.isEqualTo(pb, tol)) return false;
    result = pa;
    return true;
}

ZkGePoint3d ZkGeLinearEnt3d::closestPointTo(const ZkGeLinearEnt3d& line, ZkGePoint3d& pointOnOther,
                                            const ZkGeTol&) const {
    if (dir_.isZeroLength() || line.dir_.isZeroLength()) {
        // A zero direction would make closestParams divide by zero. Projecting point_ onto the
        // other and that point back again works whichever of the two is degenerate.
        pointOnOther = line.closestPointTo(point_);
        return closestPointTo(pointOnOther);
    }
    double ta = 0.0, tb = 0.0;
    closestParams(*this, line, ta, tb);
    pointOnOther = line.evalPoint(tb);
    return evalPoint(ta);
}
