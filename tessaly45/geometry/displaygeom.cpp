/*
 * Turns curves, points and symbol frames into what a display draws or tests against a view.
 * Projecting and drawing treat an arc alike: its start, middle and end are moved, then a new arc
 * is set through them, or a segment when they fall in line. Trimming takes the polylines in turn,
 * finds which end of the curve lies inside, and cuts at the crossings, so each polyline works on
 * the curve the previous one left. The frame functions build a matrix and have judgeFrame grade
 * it. Nothing is kept between calls, but the trimmed curve, the point list and the rotated profile
 * are changed in the caller's hands.
 */
#include "tessaly45/geometry/displaygeom.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/masselem.h"
#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/polyline3d.h"
#include "zk/db/ray.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

// unit must have length 1, because the dot product serves as the distance to take away along it:
// (1, 2, 5) with unit (0, 0, 1) loses 5 in z and becomes (1, 2, 0). A vector of length 2 would
// take away four times too much.
ZkGePoint3d projected(const ZkGePoint3d& p, const ZkGeVector3d& unit) {
    return p - unit * p.asVector().dotProduct(unit);
}

} // namespace

bool tevbCurveMidPoint(ZkGePoint3d& point, const ZkGeCurve3d& curve) {
    ZkGeInterval range;
    curve.getInterval(range);
    // An unbounded interval has no middle to average, so this comes before the bounds are read.
    if (!range.isBounded()) return false;
    point = curve.evalPoint((range.lowerBound() + range.upperBound()) / 2.0);
    return true;
}

std::unique_ptr<ZkGeCurve3d> tevbProjectCurveToPlane(const ZkGeCurve3d& curve,
                                                     const ZkGeVector3d& direction) {
    if (direction.isZeroLength()) return nullptr;
    const ZkGeVector3d v = direction.normal();
    if (curve.type() == ZkGe::kLineSeg3d) {
        const auto& seg = static_cast<const ZkGeLineSeg3d&>(curve);
        const ZkGePoint3d a = projected(seg.startPoint(), v), b = projected(seg.endPoint(), v);
        // A segment running along direction collapses to one point, which no segment can
        // represent.
        if (zkgeSamePoint(a, b)) return nullptr;
        return std::make_unique<ZkGeLineSeg3d>(a, b);
    }
    if (curve.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
        ZkGePoint3d mid;
        if (!tevbCurveMidPoint(mid, arc)) return nullptr;
        // A circle projected at a slant is an ellipse; the arc built from these three points
        // agrees with it at the start, middle and end only.
        const ZkGePoint3d a = projected(arc.startPoint(), v), b = projected(arc.endPoint(), v),
                          m = projected(mid, v);
        if (zkgeSamePoint(a, b)) return nullptr;
        // Seen edge-on: the midpoint lies on the ray from the start through the end.
        const ZkGeVector3d ab = b - a, am = m - a;
        // The cross product's length divided by that of ab is the distance of m from the chord's
        // line. The limit on it is 1e-9 while am is no longer than 1, and grows with am beyond
        // that. For a = (0, 0, 0), b = (10, 0, 0), m = (5, 0, 0) the cross product is 0 and the
        // dot product 50, so the segment is returned.
        if (ab.crossProduct(am).length() <= 1e-9 * ab.length() * std::max(1.0, am.length()) &&
            am.dotProduct(ab) >= 0.0)
            return std::make_unique<ZkGeLineSeg3d>(a, b);
        if (zkgeSamePoint(m, a) || zkgeSamePoint(m, b)) return nullptr;
        auto out = std::make_unique<ZkGeCircArc3d>();
        ZkGe::ErrorCondition error = ZkGe::kOk;
        out->set(a, m, b, error);
        if (error != ZkGe::kOk) return nullptr;
        return out;
    }
    return nullptr;
}

namespace {

// Whether m lies on the ray from a through b (the chord's line, on b's side of a).
bool onRayThrough(const ZkGePoint3d& a, const ZkGePoint3d& b, const ZkGePoint3d& m) {
    const ZkGeVector3d ab = b - a, am = m - a;
    // Needs a and b apart: with a zero ab both tests compare 0 with 0 and would pass for whatever
    // m is given.
    return ab.crossProduct(am).length() <= 1e-9 * ab.length() * std::max(1.0, am.length()) &&
           am.dotProduct(ab) >= 0.0;
}

ZkGePoint3d withZ(ZkGePoint3d p, double z) {
    p.z = z;
    return p;
}

} // namespace

Zkad::ErrorStatus tevbDrawCurveAtElevation(const ZkGeCurve3d& curve, TevDrawContext* ctx) {
    if (!ctx) return Zkad::eInvalidInput;
    double e = 0.0;
    const ZkDbDatabase* db = ctx->database();
    // Without the kNoExtents test, the marker value of an empty drawing would be taken for a
    // height.
    if (ctx->drawMode() == 1 && db && db->extmax().z > ZkDbDatabase::kNoExtents) e = db->extmax().z;
    if (curve.type() == ZkGe::kLineSeg3d) {
        const auto& seg = static_cast<const ZkGeLineSeg3d&>(curve);
        const ZkGePoint3d a = withZ(seg.startPoint(), e), b = withZ(seg.endPoint(), e);
        // A segment upright in z flattens to a point; that counts as success with nothing drawn.
        if (!zkgeSamePoint(a, b)) ctx->drawCurve(ZkGeLineSeg3d(a, b));
        return Zkad::eOk;
    }
    if (curve.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
        ZkGePoint3d mid;
        if (!tevbCurveMidPoint(mid, arc)) return Zkad::eOk;
        const ZkGePoint3d a = withZ(arc.startPoint(), e), b = withZ(arc.endPoint(), e),
                          m = withZ(mid, e);
        // Has to precede onRayThrough, which cannot tell anything from a chord of no length. A
        // full circle also ends here, since its start and end coincide.
        if (zkgeSamePoint(a, b)) return Zkad::eOk;
        if (onRayThrough(withZ(a, 0), withZ(b, 0), withZ(m, 0))) {
            ctx->drawCurve(ZkGeLineSeg3d(a, b));
            return Zkad::eOk;
        }
        if (zkgeSamePoint(m, a) || zkgeSamePoint(m, b)) return Zkad::eOk;
        ZkGeCircArc3d flat;
        ZkGe::ErrorCondition error = ZkGe::kOk;
        flat.set(a, m, b, error);
        if (error == ZkGe::kOk) ctx->drawCurve(flat);
        return Zkad::eOk;
    }
    ZkGeInterval range;
    curve.getInterval(range);
    if (!range.isBounded() || range.length() <= 0.0) return Zkad::eOk;
    const int n = ctx->isCoarse() ? 16 : 64;
    std::vector<ZkGePoint3d> points;
    // Runs to i = n inclusive, giving n + 1 points so that both ends of the curve are sampled. For
    // a range of 2 to 6 drawn coarsely, i = 4 evaluates at 2 + 4 * 4 / 16 = 3.
    for (int i = 0; i <= n; ++i)
        points.push_back(withZ(curve.evalPoint(range.lowerBound() + range.length() * i / n), 0.0));
    ctx->drawPolyline(points);
    return Zkad::eOk;
}

namespace {

// The arc's parameter at a point on its circle, taken into the arc's own range by whole turns;
// false when the point is not on the arc.
bool paramOnArc(const ZkGeCircArc3d& arc, const ZkGePoint3d& x, double& t) {
    const double turn = 2.0 * 3.14159265358979323846;
    t = arc.paramOf(x);
    if (!std::isfinite(t)) return false;
    // The inner fmod can be negative, so a turn is added and fmod taken again, which puts t within
    // one turn from the start angle. For an arc from 6.0 to 7.0 and a parameter of 0.2, the
    // difference -5.8 becomes about 0.483 and t about 6.483, inside the arc.
    t = arc.startAng() + std::fmod(std::fmod(t - arc.startAng(), turn) + turn, turn);
    // A point at the start whose parameter rounds to just below it has been wrapped to nearly a
    // full turn later; this takes it back so the start still counts as on the arc.
    if (t > arc.endAng() + 1e-12 && t - turn >= arc.startAng() - 1e-12) t -= turn;
    // The angle alone is not enough: evaluating the arc at t and comparing with x rejects points
    // that lie off the circle.
    return t <= arc.endAng() + 1e-12 && zkgeSamePoint(arc.evalPoint(t), x);
}

bool meets(const ZkDbCurve& probe, const ZkDb3dPolyline& polyline) {
    std::vector<ZkGePoint3d> pts;
    probe.intersectWith(&polyline, pts);
    return !pts.empty();
}

// Both directions must hit. For a square from (0, 0) to (10, 10) and u along x, (5, 5) meets it at
// x = 10 and at x = 0 and is inside; (-5, 5) meets it forwards only and is outside.
bool inside(const ZkGePoint3d& p, const ZkGeVector3d& u, const ZkDb3dPolyline& polyline) {
    return meets(ZkDbRay(p, u), polyline) && meets(ZkDbRay(p, -u), polyline);
}

// The points where the polyline meets the line or the arc (as entities of the host).
std::vector<ZkGePoint3d> crossings(const ZkGeCurve3d& curve, const ZkDb3dPolyline& polyline) {
    std::vector<ZkGePoint3d> pts;
    if (curve.type() == ZkGe::kLineSeg3d) {
        const auto& seg = static_cast<const ZkGeLineSeg3d&>(curve);
        ZkDbLine(seg.startPoint(), seg.endPoint()).intersectWith(&polyline, pts);
        return pts;
    }
    // The cast is unchecked: callers must pass only a segment or an arc.
    const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
    std::vector<ZkGePoint3d> onCircle;
    ZkDbCircle(arc.center(), arc.normal(), arc.radius()).intersectWith(&polyline, onCircle);
    // Only those on the arc itself.
    for (const ZkGePoint3d& x : onCircle) {
        double t = 0.0;
        if (paramOnArc(arc, x, t)) pts.push_back(x);
    }
    return pts;
}

} // namespace

Zkad::ErrorStatus tevbIntersectPolylinesWithCurve(ZkGeCurve3d* curve,
                                                  const std::vector<ZkDb3dPolyline*>& polylines) {
    if (!curve) return Zkad::eInvalidInput;
    const bool isLine = curve->type() == ZkGe::kLineSeg3d;
    if (!isLine && curve->type() != ZkGe::kCircArc3d) return Zkad::eInvalidInput;
    ZkGeInterval range;
    curve->getInterval(range);
    ZkGePoint3d p = curve->evalPoint(range.lowerBound()), q = curve->evalPoint(range.upperBound());
    if (zkgeSamePoint(p, q)) return Zkad::eInvalidInput;
    // u stays the chord direction of the curve as it was given, while p and q follow the trimmed
    // ends.
    const ZkGeVector3d u = (q - p).normal();
    Zkad::ErrorStatus result = Zkad::eOk;
    for (const ZkDb3dPolyline* polyline : polylines) {
        if (!polyline) continue;
        const bool pInside = inside(p, u, *polyline), qInside = inside(q, u, *polyline);
        // The failure is remembered and not returned at once, so the remaining polylines are still
        // processed; nothing later resets it.
        if (pInside && qInside) result = Zkad::eInvalidInput;
        for (const ZkGePoint3d& x : crossings(*curve, *polyline)) {
            // A crossing at a current end has nothing to cut off, and cutting at the opposite end
            // would leave a curve of no length.
            if (zkgeSamePoint(x, p) || zkgeSamePoint(x, q)) continue;
            if (isLine) {
                auto& seg = static_cast<ZkGeLineSeg3d&>(*curve);
                if (pInside) {
                    seg = ZkGeLineSeg3d(x, q);
                    p = x;
                } else if (qInside && !zkgeSamePoint(x, p)) {
                    seg = ZkGeLineSeg3d(p, x);
                    q = x;
                }
                continue;
            }
            auto& arc = static_cast<ZkGeCircArc3d&>(*curve);
            double tx = 0.0;
            // Tested against the arc as it now stands, so a crossing on a part already cut away is
            // passed over.
            if (!paramOnArc(arc, x, tx)) continue;
            ZkGeCircArc3d next;
            ZkGe::ErrorCondition error = ZkGe::kOk;
            if (pInside) {
                // The middle point is taken on the part that is kept, which makes the new arc
                // follow the same side and sense. For an arc from 0 to 2.0 cut at tx = 0.5 it lies
                // at 1.25. If the fit fails, the arc and p stay as they were.
                next.set(x, arc.evalPoint((tx + arc.endAng()) / 2.0), q, error);
                if (error != ZkGe::kOk) continue;
                arc = next;
                p = x;
            } else if (qInside && !zkgeSamePoint(x, p)) {
                next.set(p, arc.evalPoint((arc.startAng() + tx) / 2.0), x, error);
                if (error != ZkGe::kOk) continue;
                arc = next;
                q = x;
            }
        }
    }
    return result;
}

void tevbProjectPointsToPlane(std::vector<ZkGePoint3d>& points, ZkGeVector3d n,
                              const ZkGeMatrix3d& m) {
    const bool project = !n.isZeroLength();
    // n is a copy, so the caller's vector keeps its length; projected needs the unit form.
    if (project) n.normalize();
    for (ZkGePoint3d& pt : points) {
        pt = m * pt;
        if (project) pt = projected(pt, n);
    }
}

// The list must own its polylines, as each is destroyed here; null entries are harmless to delete.
// Clearing keeps the caller from holding dangling pointers.
void tevbDeletePolylines(std::vector<ZkDb3dPolyline*>& polylines) {
    for (ZkDb3dPolyline* polyline : polylines)
        delete polyline;
    polylines.clear();
}

Zkad::ErrorStatus tevbDrawProfileExtentLine(TevDrawContext* ctx, TevProfile* profile,
                                            const double* angle, const ZkGeMatrix3d& m) {
    if (!ctx || !profile) return Zkad::eInvalidInput;
    // The turn stays in the profile, so a second call with the same angle adds to it: 0.5 twice
    // leaves it at 1.0. It comes before getExtents so that the box is that of the turned shape.
    if (angle && std::fabs(*angle) >= 1e-8) profile->rotate(*angle);
    ZkGePoint2d lo, hi;
    if (!profile->getExtents(lo, hi)) return Zkad::eOk;
    ctx->drawCurve(ZkGeLineSeg3d(m * ZkGePoint3d(lo.x, lo.y, 0), m * ZkGePoint3d(hi.x, hi.y, 0)));
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Symbol frames

namespace {

// 3 when the frame's X axis runs along the view, 4 when the view is across its X and Z axes,
// else 0.
Zkad::ErrorStatus judgeFrame(const ZkGeMatrix3d& frame, const ZkGeVector3d& view) {
    // view must be of unit length for the products to be cosines; the axes are made unit here, so
    // scale in the frame does not matter. With an identity frame, a view of (1, 0, 0) gives 3, (0,
    // 1, 0) gives 4 and (0, 0, 1) gives 0.
    const double vx = view.dotProduct(tevbUnitAxis(frame, 0));
    const double vz = view.dotProduct(tevbUnitAxis(frame, 2));
    if (std::fabs(std::fabs(vx) - 1.0) <= kTevbTolerance) return Zkad::eInvalidInput;
    if (std::fabs(vx) <= kTevbTolerance && std::fabs(vz) <= kTevbTolerance)
        return static_cast<Zkad::ErrorStatus>(4);
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus tevbCheckViewAlignment(const ZkGeVector3d& view, const ZkGePoint3d& point,
                                         const ZkGeVector3d& dir, const ZkGeMatrix3d& m,
                                         ZkGeMatrix3d& out, bool refit) {
    out = m * tevFrameAlong(dir, point);
    const Zkad::ErrorStatus judged = judgeFrame(out, view);
    // Only a frame judged 0 is refitted; out is already filled in whichever answer is returned.
    if (judged != Zkad::eOk || !refit) return judged;
    ZkGeVector3d carried = m * dir;
    if (carried.isZeroLength()) return Zkad::eOk;
    carried = carried.normal();
    if (std::fabs(std::fabs(view.dotProduct(carried)) - 1.0) > kTevbTolerance) return Zkad::eOk;
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    // The origin has to be read before out is overwritten, since it is the one thing kept from the
    // transformed frame.
    out.getCoordSystem(origin, x, y, z);
    out = tevFrameAlong(dir, origin);
    return static_cast<Zkad::ErrorStatus>(4);
}

Zkad::ErrorStatus tevbFrameAcrossSweep(const TevbGeCurveSweep* sweep, const void* /*unused*/,
                                       const ZkGeMatrix3d& frame, const ZkGeVector3d& view,
                                       const ZkGeVector3d& dir, const ZkGePoint3d& point,
                                       const int* code, ZkGeMatrix3d& out) {
    if (!sweep || dir.isZeroLength()) return Zkad::eInvalidInput;
    ZkGeVector3d a = dir.perpVector();
    if (a.isParallelTo(dir)) a = a.perpVector();
    a = a.normal();
    ZkGeVector3d w = a.crossProduct(dir);
    if (w.isZeroLength()) return Zkad::eInvalidInput;
    w = w.normal();
    const ZkGeVector3d fx = tevbUnitAxis(frame, 0), fy = tevbUnitAxis(frame, 1);
    // Taking the axis from frame fixes the sign of w, which otherwise depends on the perpendicular
    // that perpVector picked.
    if (!fy.isZeroLength() && w.isParallelTo(fy))
        w = -fy;
    else if (!fx.isZeroLength() && w.isParallelTo(fx))
        w = -fx;
    if (!w.isParallelTo(view)) {
        const double facing = w.dotProduct(view);
        const bool arc = sweep->getPathType() == kTevbPathArc;
        // With w = (0, 0.6, 0.8) and view = (0, 0, 1), facing is 0.8: w is reversed on an arc path
        // and kept on other paths. Values within the tolerance of 0 leave w alone.
        if ((facing > kTevbTolerance && arc) || (facing < -kTevbTolerance && !arc)) w = -w;
    }
    // Comes after the facing rule so that it reverses whatever sign was settled there; a null code
    // changes nothing.
    if (code && *code == 301) w = -w;
    ZkGeMatrix3d across;
    across.setCoordSystem(point, a, w, dir);
    out = frame * across;
    return judgeFrame(out, view);
}

ZkGeVector3d tevbUnitAxis(const ZkGeMatrix3d& m, int axis) {
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(origin, x, y, z);
    // An axis other than 0 or 1 selects z. A zero axis is returned unchanged because it has no
    // direction to normalise, and callers test for that.
    const ZkGeVector3d& v = axis == 0 ? x : (axis == 1 ? y : z);
    return v.isZeroLength() ? v : v.normal();
}
