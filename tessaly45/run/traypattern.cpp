#include "tessaly45/run/traypattern.h"

#include "tessaly45/base/strides.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/segmentdisp.h"
#include "tessaly45/run/segment.h"
#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/curve2d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"

#include <climits>
#include <cmath>
#include <memory>

namespace {

// p carried along d onto the plane through origin with normal n (p itself when d runs in the
// plane).
ZkGePoint3d alongOntoPlane(const ZkGePoint3d& p, const ZkGeVector3d& d, const ZkGePoint3d& origin,
                           const ZkGeVector3d& n) {
    const double across = d.dotProduct(n);
    if (std::fabs(across) <= kTevbTolerance) return p;
    return p + d * ((origin - p).dotProduct(n) / across);
}

// Where the lines through a-b and c-d meet in XY; false when they run parallel.
bool meetXY(const ZkGePoint3d& a, const ZkGePoint3d& b, const ZkGePoint3d& c, const ZkGePoint3d& d,
            double& x, double& y) {
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double denom = rx * sy - ry * sx;
    if (std::fabs(denom) <= 1e-12) return false;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denom;
    x = a.x + t * rx;
    y = a.y + t * ry;
    return true;
}

// Cuts an end of a pattern line back to the edge it sticks out of: the start edge when it lies
// before the rail's start, the end edge when past its end.
void clipToEdges(ZkGePoint3d& end, const ZkGePoint3d& other, double railStart, double railEnd,
                 const ZkGePoint3d* startEdge, const ZkGePoint3d* endEdge) {
    const ZkGePoint3d* edge = end.x < railStart ? startEdge : (end.x > railEnd ? endEdge : nullptr);
    double x = 0.0, y = 0.0;
    if (edge && meetXY(end, other, edge[0], edge[1], x, y)) {
        end.x = x;
        end.y = y;
    }
}

} // namespace

void tevbProfileSectionPoints(const TevbDispRepTDataSegment& data, Zkad::ErrorStatus& status,
                              std::vector<ZkGePoint3d>& points) {
    points.clear();
    const TevbImpSegment* run = data.segment ? data.segment->getImpForRead() : nullptr;
    const TevbGeCurveSweep* sweep = run ? run->getCurveSweep() : nullptr;
    if (!sweep) {
        status = Zkad::eInvalidInput;
        return;
    }
    std::unique_ptr<TevProfile> profile;
    status = sweep->buildStartProfile(profile);
    if (status != Zkad::eOk) return;
    std::unique_ptr<ZkGeCurve3d> path = sweep->makeGeCurve();
    if (!path || !profile || profile->isEmpty()) {
        status = Zkad::eInvalidInput;
        return;
    }
    const double startCut = sweep->getStartCutOffset(), endCut = sweep->getEndCutOffset();
    ZkGeVector3d ns = sweep->getStartCutNormal(), ne = sweep->getEndCutNormal();
    if (ns.isZeroLength()) ns = ZkGeVector3d(-1, 0, 0);
    if (ne.isZeroLength()) ne = ZkGeVector3d(1, 0, 0);
    const ZkGeVector3d d = sweep->getDirection().normal();
    const ZkGeVector3d n = sweep->getNormal().normal();
    const ZkGeVector3d x = n.crossProduct(d).normal();

    ZkGeInterval range;
    path->getInterval(range);
    const ZkGePoint3d start = path->evalPoint(range.lowerBound());
    const ZkGePoint3d end = path->evalPoint(range.upperBound());
    const ZkGePoint3d startOnCut =
        path->evalPoint(path->paramAtLength(range.lowerBound(), startCut, true));
    const ZkGePoint3d endOnCut =
        path->evalPoint(path->paramAtLength(range.upperBound(), endCut, false));

    // The vertices: the end point of each curve of the outer loop, in order.
    std::vector<ZkGePoint2d> vertices;
    const TevProfileLoop* loop = profile->getLoop(0);
    for (size_t i = 0; loop && i < loop->numCurves(); ++i) {
        ZkGePoint2d p;
        if (loop->curveAt(i)->hasEndPoint(p)) vertices.push_back(p);
    }
    for (const ZkGePoint2d& v : vertices)
        points.push_back(alongOntoPlane(start + x * v.x + n * v.y, d, startOnCut, ns));
    for (const ZkGePoint2d& v : vertices)
        points.push_back(alongOntoPlane(end + x * v.x + n * v.y, d, endOnCut, ne));
    status = Zkad::eOk;
}

long tevbTrayStepCount(double length, double spacing, double magnitude) {
    const double m =
        tevbNearestStrides(length, spacing, tevbLengthTolerance(length, magnitude));
    return m >= 0.0 && m <= static_cast<double>(LONG_MAX / 2) ? static_cast<long>(m) : 0;
}

Zkad::ErrorStatus tevbDrawTrayPattern(const TevbDispRepTDataSegment& data, int kind,
                                      double spacing) {
    Zkad::ErrorStatus status = Zkad::eOk;
    std::vector<ZkGePoint3d> section;
    tevbProfileSectionPoints(data, status, section);
    if (status != Zkad::eOk) return status;
    // Four vertices at least: the two rails run from the first edge's ends at the start cut to
    // the same vertices at the end cut.
    const size_t n = section.size() / 2;
    if (n < 4 || !data.drawContext || std::fabs(spacing) <= kTevbTolerance) return Zkad::eOk;
    if (kind != 0 && kind != 6) return Zkad::eOk;
    const TevbGeCurveSweep* sweep = data.segment->getImpForRead()->getCurveSweep();
    const double startCut = sweep->getStartCutOffset(), endCut = sweep->getEndCutOffset();

    double a = 0.0, b = 0.0, length = 0.0;
    if (data.segment->getStartParam(a) != Zkad::eOk || data.segment->getEndParam(b) != Zkad::eOk)
        return Zkad::eOk;
    if (startCut > 0.0) a += startCut;
    if (endCut > 0.0) b -= endCut;
    a += spacing / 2.0;
    b -= spacing / 2.0;
    if (data.segment->getDistAtParam(b, length) != Zkad::eOk || std::fabs(length) <= kTevbTolerance)
        return Zkad::eOk;
    // The run's length is measured between its placed ends: whole and half steps are decided
    // within a tolerance that follows its length and where it stands.
    const double magnitude = data.segment->getImpForRead()->getStartPoint().asVector().length();
    const double r =
        tevbWholeStrides(length, spacing, tevbLengthTolerance(length, magnitude));
    if (!(r >= 1.0) || r > static_cast<double>(kTevbMaxTrayPatternLines)) return Zkad::eOk;
    const long m = tevbTrayStepCount(length, spacing, magnitude);
    const double h = length / static_cast<double>(m);

    // The pattern is laid out in the path's own frame: X along the path, Y across it (the
    // profile's x axis) and Z the path's normal. A run swept along its placement's X (as runs
    // are drawn in) has the placement's own axes as that frame; a run whose path was given
    // another direction in its placement gets the same rungs as one turned to it.
    const ZkGeVector3d along = sweep->getDirection().normal();
    const ZkGeVector3d up = sweep->getNormal().normal();
    const ZkGeVector3d across = up.crossProduct(along);
    if (along.isZeroLength() || across.isZeroLength()) return Zkad::eOk;
    ZkGeMatrix3d pathFrame;
    pathFrame.setCoordSystem(ZkGePoint3d::kOrigin, along, across.normal(),
                             along.crossProduct(across).normal());
    const ZkGeMatrix3d toPath = pathFrame.inverse();
    for (ZkGePoint3d& point : section)
        point = toPath * point;

    const ZkGePoint3d& p1 = section[1];
    const ZkGePoint3d& p2 = section[2];
    const ZkGePoint3d& p5 = section[n + 1];
    const ZkGePoint3d& p6 = section[n + 2];
    const ZkGePoint3d startEdge[2] = {p1, p2};
    const ZkGePoint3d endEdge[2] = {p5, p6};
    const double w = std::fabs(p1.y - p2.y);
    if (w <= kTevbTolerance) return Zkad::eOk;
    ZkGeMatrix3d m2w = data.placement * pathFrame;
    const ZkGeMatrix3d w2m = m2w.inverse();

    ZkGePoint3d at;
    if (data.segment->getPointAtParam(a, at) != Zkad::eOk) return Zkad::eOk;
    ZkGePoint3d u = w2m * at;
    // Back to the earliest position whose previous one lies behind the start of both rails.
    const ZkGeVector3d step = ZkGeVector3d::kXAxis * h;
    const double reach = kind == 6 ? w / 2.0 : 0.0;
    for (long i = 0; i <= kTevbMaxTrayPatternLines; ++i) {
        const ZkGePoint3d q = u - step;
        if (q.x + reach <= p1.x && q.x - reach <= p2.x) break;
        u = q;
    }

    const bool flat = data.drawMode == 2 && tevbViewAlongZ(*data.drawContext);
    if (flat) {
        ZkGePoint3d origin;
        ZkGeVector3d ax, ay, az;
        m2w.getCoordSystem(origin, ax, ay, az);
        origin.z = 0.0;
        m2w.setCoordSystem(origin, ax, ay, az);
    }
    const double half = std::sqrt(2.0) * w / 2.0;
    const ZkGeVector3d diagonal(std::cos(M_PI / 4.0), std::sin(M_PI / 4.0), 0.0);
    ZkGePoint3d p = u;
    // Bounded by the walk above: a tray of m steps is crossed in about m + 2 of them.
    for (long i = 0; i <= 2 * kTevbMaxTrayPatternLines + 4; ++i) {
        ZkGePoint3d e1, e2;
        if (kind == 0) {
            e1 = p + ZkGeVector3d::kYAxis * (w / 2.0);
            e2 = e1 - ZkGeVector3d::kYAxis * w;
        } else {
            e1 = p + diagonal * half;
            e2 = p - diagonal * half;
        }
        if (e1.x >= p5.x - kTevbTolerance && e2.x >= p6.x - kTevbTolerance) break;
        const ZkGePoint3d first = e1, second = e2;
        clipToEdges(e1, second, p1.x, p5.x, startEdge, endEdge);
        clipToEdges(e2, first, p2.x, p6.x, startEdge, endEdge);
        if (flat) e1.z = e2.z = 0.0;
        ZkGeLineSeg3d line(m2w * e1, m2w * e2);
        data.drawContext->drawCurve(line);
        p = p + step;
    }
    return Zkad::eOk;
}
