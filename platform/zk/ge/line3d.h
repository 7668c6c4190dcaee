#pragma once

#include "zk/ge/curve3d.h"

// A straight carrier: a point and a direction vector, with p(t) = point + t * direction. The
// direction is kept as given, so the parameter is measured in lengths of that vector.
class ZkGeLinearEnt3d : public ZkGeCurve3d {
public:
    bool isKindOf(ZkGe::EntityId kind) const override;

    const ZkGePoint3d& pointOnLine() const { return point_; }
    // The unit direction.
    ZkGeVector3d direction() const { return dir_.normal(); }
    bool isParallelTo(const ZkGeLinearEnt3d& line, const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isColinearTo(const ZkGeLinearEnt3d& line, const ZkGeTol& tol = ZkGeContext::gTol) const;
    // The point where this carrier meets the other: false (result untouched) when they are
    // parallel, pass each other further apart than equalPoint, or meet outside a segment.
    bool intersectWith(const ZkGeLinearEnt3d& line, ZkGePoint3d& result,
                       const ZkGeTol& tol = ZkGeContext::gTol) const;
    // The closest points of the two carriers, each within its own interval: the point on this
    // one is answered, the one on the other is written to pointOnOther. Parallel carriers take
    // this one's start (or point) and its nearest point on the other.
    ZkGePoint3d closestPointTo(const ZkGeLinearEnt3d& line, ZkGePoint3d& pointOnOther,
                               const ZkGeTol& tol = ZkGeContext::gTol) const;
    using ZkGeCurve3d::closestPointTo;

    ZkGePoint3d evalPoint(double param) const override { return point_ + dir_ * param; }
    using ZkGeCurve3d::evalPoint;
    ZkGeVector3d firstDeriv(double) const override { return dir_; }
    ZkGeVector3d secondDeriv(double) const override { return {}; }
    double paramOf(const ZkGePoint3d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const override;
    double length(double fromParam, double toParam, double tol = 1e-10) const override;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = 1e-10) const override;
    ZkGeCurve3d& transformBy(const ZkGeMatrix3d& mat) override;
    // Offsets towards direction x planeNormal; refused when the normal is parallel to the
    // line.
    bool getTrimmedOffset(double distance, const ZkGeVector3d& planeNormal,
                          std::vector<std::unique_ptr<ZkGeCurve3d>>& offsetCurves,
                          const ZkGeTol& tol = ZkGeContext::gTol) const override;

protected:
    ZkGeLinearEnt3d() = default;
    ZkGeLinearEnt3d(const ZkGePoint3d& point, const ZkGeVector3d& dir) : point_(point), dir_(dir) {}
    // The parameter of the foot of the perpendicular, not limited to the interval.
    double unboundedParamOf(const ZkGePoint3d& pt) const;

    ZkGePoint3d point_;
    ZkGeVector3d dir_{1, 0, 0};
};

// An infinite line; its interval is unbounded at both ends.
class ZkGeLine3d : public ZkGeLinearEnt3d {
public:
    // The X axis.
    ZkGeLine3d() = default;
    ZkGeLine3d(const ZkGePoint3d& point, const ZkGeVector3d& dir) : ZkGeLinearEnt3d(point, dir) {}
    ZkGeLine3d(const ZkGePoint3d& p1, const ZkGePoint3d& p2) : ZkGeLinearEnt3d(p1, p2 - p1) {}

    ZkGeLine3d& set(const ZkGePoint3d& point, const ZkGeVector3d& dir);
    ZkGeLine3d& set(const ZkGePoint3d& p1, const ZkGePoint3d& p2);

    ZkGe::EntityId type() const override { return ZkGe::kLine3d; }
    bool isKindOf(ZkGe::EntityId kind) const override;
    std::unique_ptr<ZkGeCurve3d> copy() const override;
    void getInterval(ZkGeInterval& interval) const override;
    bool isClosed(const ZkGeTol& = ZkGeContext::gTol) const override { return false; }
    // The world-axis box: unbounded (+-1e100) along every axis the line moves along.
    ZkGeBoundBlock3d orthoBoundBlock() const override;
    ZkGeCurve3d& reverseParam() override;
};

// A line segment from its start point (parameter 0) to its end point (parameter 1).
class ZkGeLineSeg3d : public ZkGeLinearEnt3d {
public:
    // From the origin to (1, 0, 0).
    ZkGeLineSeg3d() = default;
    ZkGeLineSeg3d(const ZkGePoint3d& start, const ZkGePoint3d& end)
        : ZkGeLinearEnt3d(start, end - start) {}

    ZkGeLineSeg3d& set(const ZkGePoint3d& start, const ZkGePoint3d& end);

    ZkGe::EntityId type() const override { return ZkGe::kLineSeg3d; }
    bool isKindOf(ZkGe::EntityId kind) const override;
    std::unique_ptr<ZkGeCurve3d> copy() const override;
    void getInterval(ZkGeInterval& interval) const override;
    bool isClosed(const ZkGeTol& = ZkGeContext::gTol) const override { return false; }

    ZkGePoint3d startPoint() const { return point_; }
    ZkGePoint3d endPoint() const { return point_ + dir_; }
    ZkGePoint3d midPoint() const { return point_ + dir_ * 0.5; }
    // The whole segment's length.
    double length() const { return dir_.length(); }
    using ZkGeLinearEnt3d::length;

    // Limited to [0, 1]: a point beyond an end has that end as its closest point.
    double paramOf(const ZkGePoint3d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const override;
    ZkGeBoundBlock3d orthoBoundBlock() const override;
    ZkGeCurve3d& reverseParam() override;
};
