/*
 * Reduces host geometry to simpler pieces: boxes to corners and face planes, arcs to enclosing
 * polygons, profile rings to a fixed pattern of curves. In the box functions a corner's position
 * in the array decides which plane is built from it, so corner order and plane indices must change
 * together. The hull functions also chain, points first and then segments between neighbours.
 * Profile recognition copies the ring, classes it by counting lines and arcs, and builds a new
 * ring for the output.
 */
#include "zelcor45/body/geomutils.h"

#include "tevbase/geo.h"
#include "tevbase/profile.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <memory>

// --- boxes and planes --------------------------------------------------------------------------

void tevbAppendBoxCorners(Zkad::ErrorStatus& status, const ZkGeBoundBlock3d& block,
                          std::vector<ZkGePoint3d>& points) {
    if (!block.isBox()) {
        status = Zkad::eInvalidInput;
        return;
    }
    const ZkGePoint3d lo = block.getMinPoint(), hi = block.getMaxPoint();
    points.push_back(lo);
    const ZkGePoint3d rest[7] = {{hi.x, lo.y, lo.z},
                                 {hi.x, lo.y, hi.z},
                                 {lo.x, lo.y, hi.z},
                                 {hi.x, hi.y, lo.z},
                                 {lo.x, hi.y, lo.z},
                                 {lo.x, hi.y, hi.z},
                                 hi};
    // The comparison covers the whole array, including points present before the call, so a caller
    // that counts corners must pass an empty one. A box from (0, 0, 0) to (2, 1, 0) leaves (0, 0,
    // 0), (2, 0, 0), (2, 1, 0) and (0, 1, 0).
    for (const ZkGePoint3d& p : rest)
        if (std::none_of(points.begin(), points.end(),
                         [&](const ZkGePoint3d& q) { return zkgeSamePoint(q, p); }))
            points.push_back(p);
    status = Zkad::eOk;
}

namespace {

// The plane keeps a - origin and b - origin as its axes.
ZkGePlane* planeThrough(const ZkGePoint3d& origin, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return new ZkGePlane(origin, a - origin, b - origin);
}

} // namespace

void tevbPlanesFromPoints(Zkad::ErrorStatus& status, const std::vector<ZkGePoint3d>& p,
                          std::vector<ZkGePlane*>& planes) {
    if (p.size() == 4) {
        planes.push_back(planeThrough(p[0], p[1], p[3]));
    } else if (p.size() == 8) {
        // Corner 3 with +x and +y as axes gives the normal +z, the top; corner 5 with +x and -y
        // gives -z, the bottom. Swapping the last two arguments of a call would turn its normal
        // inward.
        planes.push_back(planeThrough(p[3], p[2], p[6]));
        planes.push_back(planeThrough(p[5], p[4], p[0]));
        planes.push_back(planeThrough(p[0], p[1], p[3]));
        planes.push_back(planeThrough(p[4], p[5], p[7]));
        planes.push_back(planeThrough(p[5], p[0], p[6]));
        planes.push_back(planeThrough(p[1], p[4], p[2]));
    } else {
        status = Zkad::eInvalidInput;
        return;
    }
    status = Zkad::eOk;
}

void tevbBoundBlockPlanes(Zkad::ErrorStatus& status, const ZkGeBoundBlock3d& block,
                          std::vector<ZkGePlane*>& planes) {
    // A fresh array keeps the count exact. A box without extent in two directions leaves 2
    // corners, which the plane step refuses with eInvalidInput.
    std::vector<ZkGePoint3d> corners;
    tevbAppendBoxCorners(status, block, corners);
    if (status != Zkad::eOk) return;
    tevbPlanesFromPoints(status, corners, planes);
}

// --- curves and arcs ---------------------------------------------------------------------------

void tevbCurve2dMidPoint(const ZkGeCurve2d& curve, ZkGePoint2d& point) {
    static const ZkGeInterval kEmpty(1e-12);
    ZkGeInterval interval = kEmpty;
    curve.getInterval(interval);
    point = curve.evalPoint(0.5 * (interval.lowerBound() + interval.upperBound()));
}

void tevbSetArcEndPoints(const ZkGePoint2d& start, const ZkGePoint2d& end, ZkGeCircArc2d& arc) {
    const ZkGePoint2d centre = arc.center();
    const double radius = arc.radius();
    const ZkGeVector2d ref = arc.refVec();
    const bool clockwise = arc.isClockWise();
    // Points equal within tolerance could otherwise produce a sliver of an arc. The full circle
    // starts at the reference vector, not at the shared point.
    if (zkgeSamePoint(start, end)) {
        arc.set(centre, radius, 0.0, kTevFullTurn, ref, clockwise);
        return;
    }
    // Angles from the reference vector, measured the way the arc turns.
    auto angleOf = [&](const ZkGePoint2d& p) {
        const ZkGeVector2d dir = (p - centre).normal();
        // angleTo is unsigned, so the cross product decides the side. For a point 90 degrees
        // clockwise of the reference the product is negative: a counter-clockwise arc gets 270, a
        // clockwise one keeps 90. Zero is left alone, since a clockwise arc would otherwise make
        // it a full turn.
        double a = ref.angleTo(dir);
        const bool counterSide = ref.crossProduct(dir) < 0.0;
        if (a != 0.0 && counterSide != clockwise) a = kTevFullTurn - a;
        return a;
    };
    double a0 = angleOf(start), a1 = angleOf(end);
    // The end angle must lie past the start angle: 270 to 90 degrees becomes 270 to 450.
    if (a1 <= a0) a1 += kTevFullTurn;
    arc.set(centre, radius, a0, a1, ref, clockwise);
}

void tevbAppendArcHullPoints(const ZkGeCircArc3d& arc, int n, std::vector<ZkGePoint3d>& points,
                             bool reverse) {
    // Earlier contents are dropped, so the array is replaced and not extended.
    points.clear();
    const double step = n >= 2 ? (arc.endAng() - arc.startAng()) / (n - 1) : 0.0;
    ZkGePoint3d last;
    // Each pass adds the tangent corner of one piece; the touching points between pieces are left
    // out. A half turn from (r, 0) about the origin with n = 3 has steps of 90 degrees and gives
    // (r, 0), (r, r), (-r, r), (-r, 0).
    for (int i = 0; i + 1 < n; ++i) {
        const double t0 = arc.startAng() + i * step, t1 = t0 + step;
        const ZkGePoint3d s = arc.evalPoint(t0), e = arc.evalPoint(t1);
        if (i == 0) points.push_back(s);
        ZkGePoint3d x;
        // The tangents of one piece meet unless the piece is a half turn or more; far from the
        // origin their closest points carry the rounding of the coordinates, so the meeting is
        // tested to a tolerance that grows with them.
        if (ZkGeLine3d(s, arc.firstDeriv(t0))
                .intersectWith(ZkGeLine3d(e, arc.firstDeriv(t1)), x, zkgeTolAt(s, e)))
            points.push_back(x);
        last = e;
    }
    points.push_back(last);
    if (reverse) std::reverse(points.begin(), points.end());
}

void tevbAppendArcHullSegments(const ZkGeCircArc3d& arc, int n,
                               std::vector<ZkGeLineSeg3d*>& segments, bool reverse) {
    // The hull function clears the array it is given, so it gets a local one, while the segments
    // extend the caller's list.
    std::vector<ZkGePoint3d> points;
    tevbAppendArcHullPoints(arc, n, points, reverse);
    for (size_t i = 1; i < points.size(); ++i)
        segments.push_back(new ZkGeLineSeg3d(points[i - 1], points[i]));
}

bool tevbSegmentJointDirection(const ZkGeLineSeg3d& first, const ZkGeLineSeg3d& second,
                               ZkGeVector3d& direction) {
    const ZkGePoint3d s1 = first.startPoint(), e1 = first.endPoint();
    const ZkGePoint3d s2 = second.startPoint(), e2 = second.endPoint();
    if (!zkgeSamePoint(s1, s2) && !zkgeSamePoint(s1, e2) && !zkgeSamePoint(e1, s2) &&
        !zkgeSamePoint(e1, e2))
        return false;
    const ZkGeVector3d dirA = (e1 - s1).normal();
    ZkGeVector3d dirB = (e2 - s2).normal();
    if (zkgeSamePoint(s1, e2)) dirB = -dirB;
    // Equal unit vectors would cancel to zero, so the first stands alone when they are parallel. A
    // segment along +x followed at its end by one along +y gives (-1, 1, 0) before normalising.
    direction = dirA.isParallelTo(dirB) ? dirA : dirB - dirA;
    if (!direction.isZeroLength()) direction.normalize();
    return true;
}

// --- profile recognition -----------------------------------------------------------------------

namespace {

// A copy of the arc that runs counter-clockwise.
ZkGeCircArc2d counterClockwise(const ZkGeCurve2d& curve) {
    // The cast is unchecked, so callers must have tested for kCircArc2d. Working on a copy leaves
    // the source curve's direction as it was.
    ZkGeCircArc2d arc = static_cast<const ZkGeCircArc2d&>(curve);
    if (arc.isClockWise()) arc.reverseParam();
    return arc;
}

std::unique_ptr<ZkGeCurve2d> halfArc(const ZkGeCircArc2d& arc, const ZkGeVector2d& from) {
    return std::make_unique<ZkGeCircArc2d>(arc.center(), arc.radius(), 0.0, kTevHalfTurn, from);
}

} // namespace

Zkad::ErrorStatus tevbNormalizeProfile(const TevProfile* profile, TevProfile* out, int& kind) {
    kind = -1;
    const TevProfileLoop* ring = profile ? profile->getLoop(0) : nullptr;
    if (!ring || !out) return Zkad::eInvalidInput;
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    for (size_t i = 0; i < ring->numCurves(); ++i)
        curves.push_back(ring->curveAt(i)->copy());
    if (curves.empty()) return Zkad::eInvalidInput;

    int lines = 0, arcs = 0;
    bool seam = false;
    double seamLength = 0.0;
    for (const auto& c : curves) {
        if (c->type() == ZkGe::kLineSeg2d) {
            ++lines;
            const auto* line = static_cast<const ZkGeLineSeg2d*>(c.get());
            const double length = line->startPoint().distanceTo(line->endPoint());
            // Such a short line marks a seam: two arcs joined by two lines, one of them this
            // short, count as a circle and not as an oval.
            if (length < 0.0001) {
                seam = true;
                seamLength = length;
            }
        } else if (c->type() == ZkGe::kCircArc2d) {
            ++arcs;
        }
    }
    const bool firstIsArc = curves.front()->type() == ZkGe::kCircArc2d;
    const ZkGeVector3d ref =
        firstIsArc
            ? tevVector3dFrom2d(static_cast<const ZkGeCircArc2d*>(curves.front().get())->refVec())
            : ZkGeVector3d::kXAxis;

    if ((arcs == 1 || arcs == 2) && lines == 0) {
        kind = 1;
    } else if (firstIsArc && arcs == 2 && lines == 2) {
        // With any other reference direction of the first arc, kind stays -1 and the call returns
        // eOk with nothing built.
        if (ref.isCodirectionalTo(ZkGeVector3d::kYAxis) ||
            ref.isCodirectionalTo(-ZkGeVector3d::kXAxis))
            kind = seam ? 1 : 2;
    } else if (lines == 4 && curves.size() == 4) {
        kind = 0;
    }
    if (kind == -1) return Zkad::eOk;

    TevProfileLoop built;
    if (kind == 1) {
        // Only a ring that starts with its arc is rebuilt; the four quarters run round its
        // centre from the lower left.
        if (firstIsArc) {
            const ZkGeCircArc2d arc = counterClockwise(*curves.front());
            ZkGePoint2d centre = arc.center();
            if (seam) centre.x += seamLength;
            // These directions lie at 225, 315, 45 and 135 degrees, so each quarter ends where the
            // next one starts and the ring closes.
            const ZkGeVector2d starts[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const ZkGeVector2d& from : starts)
                built.appendCurve(std::make_unique<ZkGeCircArc2d>(centre, arc.radius(), 0.0,
                                                                  kTevQuarterTurn, from.normal()));
        }
    } else if (kind == 2) {
        const bool alongY = ref.isCodirectionalTo(ZkGeVector3d::kYAxis);
        auto rebuilt = [&](const ZkGeCurve2d& c, const ZkGeVector2d* from) {
            if (c.type() != ZkGe::kCircArc2d) return c.copy();
            const ZkGeCircArc2d arc = counterClockwise(c);
            return halfArc(arc, from ? *from : arc.refVec());
        };
        // The first arc moves to the end, giving the order 1, 2, 3, 0. It is rebuilt from 90
        // degrees and the other arc from 270, so the two cover opposite halves. Two arcs and two
        // lines were counted, so index 3 exists.
        if (alongY) {
            const ZkGeVector2d down(0, -1), up(0, 1);
            for (size_t i = 1; i < 4; ++i)
                built.appendCurve(rebuilt(*curves[i], &down));
            built.appendCurve(rebuilt(*curves[0], &up));
        } else {
            for (size_t i = 0; i < 4; ++i)
                built.appendCurve(rebuilt(*curves[i], nullptr));
        }
    } else {
        for (const auto& c : curves)
            built.appendCurve(c->copy());
    }
    // A kind 1 ring that starts with neither a line nor an arc has built nothing and fails here;
    // kind stays 1 and out is untouched.
    const bool enough = kind == 2 ? built.numCurves() >= 4 : built.numCurves() == 4;
    if (!enough) return Zkad::eNullObjectPointer;
    return out->addLoop(std::move(built)) == Zkad::eOk ? Zkad::eOk : Zkad::eNullObjectPointer;
}
