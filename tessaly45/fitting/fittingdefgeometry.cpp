// A fitting definition's segments made from curves and edited, and the joints that the close
// of a changed definition rebuilds.
//
// Curves handed to the setter lie in drawing coordinates; the setter brings them into the
// definition's through the inverse frame. The edits that start from a segment's own curve
// (trim, extend to a point) take it in drawing coordinates first, so that the setter's mapping
// lands it where it was.
#include "tessaly45/fitting/fittingdef.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/mitre.h"
#include "tevbase/curvetools.h"
#include "tevbase/geo.h"
#include "tevbase/profile.h"
#include "zk/db/curve.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

bool isLine(const ZkGeCurve3d* c) {
    return c && c->isKindOf(ZkGe::kLineSeg3d);
}

bool isArc(const ZkGeCurve3d* c) {
    return c && c->type() == ZkGe::kCircArc3d;
}

ZkGeInterval intervalOf(const ZkGeCurve3d& c) {
    ZkGeInterval interval(kTevbIntervalTolerance);
    c.getInterval(interval);
    return interval;
}

// The running direction of a curve at its start, and the arc's tangent line there (which runs
// against the arc, so that the arc's normal crossed with it points from the centre to the
// start).
ZkGeVector3d startTangentLine(const ZkGeCurve3d& c) {
    return -c.firstDeriv(intervalOf(c).lowerBound()).normal();
}

// The curve restricted to [from, to]; null for other kinds than line segments and arcs.
std::unique_ptr<ZkGeCurve3d> restrictCurve(const ZkGeCurve3d& c, double from, double to) {
    if (isLine(&c)) return std::make_unique<ZkGeLineSeg3d>(c.evalPoint(from), c.evalPoint(to));
    if (!isArc(&c)) return nullptr;
    auto arc = std::make_unique<ZkGeCircArc3d>(static_cast<const ZkGeCircArc3d&>(c));
    arc->setAngles(from, to);
    return arc;
}

ZkGePoint3d curveStart(const ZkGeCurve3d& c) {
    return c.evalPoint(intervalOf(c).lowerBound());
}

ZkGePoint3d curveEnd(const ZkGeCurve3d& c) {
    return c.evalPoint(intervalOf(c).upperBound());
}

// The unit chord of a sweep's path, carried into drawing coordinates.
ZkGeVector3d drawingChord(const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& frame) {
    std::unique_ptr<ZkGeCurve3d> path = sweep.makeGeCurve();
    if (!path) return ZkGeVector3d::kXAxis;
    ZkGeVector3d chord = frame * (curveEnd(*path) - curveStart(*path));
    if (chord.length() > kTevbTolerance) chord = chord.normal();
    return chord;
}

// The unit direction of a line path; null direction for another kind.
bool lineDirection(const TevbGeCurveSweep& sweep, ZkGeVector3d& direction) {
    std::unique_ptr<ZkGeCurve3d> path = sweep.makeGeCurve();
    if (!isLine(path.get())) return false;
    direction = (curveEnd(*path) - curveStart(*path)).normal();
    return true;
}

// The normal of a mitre: v and w point away from the joint along their segments; v itself
// when they are parallel, else the normal of the halving plane, out of the first segment.
ZkGeVector3d mitreNormal(const ZkGeVector3d& v, const ZkGeVector3d& w) {
    return v.isParallelTo(w) ? v : w - v;
}

// Cuts the start (atStart) or end of a line segment where it meets its neighbour there: an
// intersection cut along the normal the two make, a mitre between the segment's direction away
// from the joint (away) and the neighbour's (turned when the neighbour meets it with its end).
// Nothing for an end that takes neither, or an intersection whose normal cannot be had.
void cutJoint(TevbGeCurveSweep& seg, const TevbGeCurveSweep& neighbour, bool neighbourAtEnd,
              bool atStart, const ZkGeVector3d& away) {
    ZkGeVector3d normal;
    if (atStart ? seg.isStartIntersectionCut() : seg.isEndIntersectionCut()) {
        if (tevbComputeMitreNormal(&seg, &neighbour, normal, 0.0) != Zkad::eOk) return;
    } else if (atStart ? seg.isStartMitre() : seg.isEndMitre()) {
        ZkGeVector3d w = away;
        if (lineDirection(neighbour, w) && neighbourAtEnd) w = -w;
        normal = mitreNormal(away, w);
    } else {
        return;
    }
    if (atStart) {
        seg.setStartCut(true);
        seg.setStartCutNormal(normal);
    } else {
        seg.setEndCut(true);
        seg.setEndCutNormal(normal);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Segment setter and adders

Zkad::ErrorStatus TevbDbFittingDef::setSegmentOnImp(TevbImpFittingDef* imp,
                                                    std::unique_ptr<ZkGeCurve3d>& curve,
                                                    const ZkGeVector3d& up, int32_t index) {
    if (index < 0) return Zkad::eInvalidInput;
    if (!isLine(curve.get()) && !isArc(curve.get())) return Zkad::eInvalidInput;
    // A curve the segment cannot take (a line without length, an arc without radius) is
    // refused before anything changes, so that an edit that would collapse a segment answers 3
    // and leaves it as it was.
    const double tol = ZkGeContext::gTol.equalPoint();
    if (isLine(curve.get()) && curveStart(*curve).distanceTo(curveEnd(*curve)) <= tol)
        return Zkad::eInvalidInput;
    if (isArc(curve.get()) && static_cast<const ZkGeCircArc3d&>(*curve).radius() <= tol)
        return Zkad::eInvalidInput;
    while (imp->getSegmentCount() <= index) {
        Zkad::ErrorStatus es = imp->appendSegment(new TevbGeCurveSweep);
        if (es != Zkad::eOk) return es;
    }
    TevbGeCurveSweep* sweep = imp->getSegment(index);
    const bool placesFrame = index == 0 && !imp->isFramePlaced();
    if (isLine(curve.get())) {
        const ZkGePoint3d start = curveStart(*curve);
        const ZkGeVector3d d = (curveEnd(*curve) - start).normal();
        if (placesFrame) {
            ZkGeVector3d y = up.crossProduct(d);
            ZkGeVector3d x = d, z = up;
            if (y.isZeroLength() || !tevbIsZero(d.dotProduct(up))) {
                y = d.perpVector();
                z = x.crossProduct(y);
            }
            ZkGeMatrix3d frame;
            frame.setCoordSystem(start, x.normal(), y.normal(), z.normal());
            imp->setFrame(frame);
            imp->setFramePlaced(true);
        }
        ZkGeMatrix3d inverse;
        imp->getInverseFrame(inverse);
        curve->transformBy(inverse);
        const ZkGePoint3d s = curveStart(*curve), e = curveEnd(*curve);
        sweep->setPathType(kTevbPathLine);
        sweep->setReversed(false);
        sweep->setLength(s.distanceTo(e));
        sweep->setDirection(e - s);
        sweep->setStartPoint(s);
        sweep->setNormal(up);
    } else if (isArc(curve.get())) {
        auto* arc = static_cast<ZkGeCircArc3d*>(curve.get());
        const bool reversed = arc->normal().isEqualTo(-up);
        sweep->setReversed(reversed);
        if (reversed) arc->reverseParam();
        if (placesFrame) {
            const ZkGeVector3d t = startTangentLine(*arc);
            ZkGeMatrix3d frame;
            frame.setCoordSystem(arc->center(), t, up.crossProduct(t).normal(), up.normal());
            imp->setFrame(frame);
            imp->setFramePlaced(true);
        }
        ZkGeMatrix3d inverse;
        imp->getInverseFrame(inverse);
        arc->transformBy(inverse);
        const ZkGeVector3d t = startTangentLine(*arc);
        const ZkGeVector3d n = arc->normal();
        sweep->setArcRadius(arc->radius());
        sweep->setArcAngle(arc->endAng() - arc->startAng());
        sweep->setPathType(kTevbPathArc);
        sweep->setNormal(n);
        sweep->setArcCenter(arc->center());
        sweep->setDirection(n.crossProduct(t).normal());
    }
    curve.reset();
    imp->invalidateCache();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbFittingDef::setSegmentFromCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                                        const ZkGeVector3d& up, int32_t index) {
    TevbImpFittingDef* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    return setSegmentOnImp(imp, curve, up, index);
}

Zkad::ErrorStatus TevbDbFittingDef::appendSegmentFromCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                                           const ZkGeVector3d& up) {
    TevbImpFittingDef* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    return setSegmentOnImp(imp, curve, up, imp->getSegmentCount());
}

Zkad::ErrorStatus TevbDbFittingDef::addSegment(TevbGeCurveSweep* sweep) {
    TevbImpFittingDef* imp = getImpForWrite();
    if (!imp) {
        delete sweep;
        return Zkad::eWasNotOpen;
    }
    if (!sweep) return Zkad::eInvalidInput;
    std::unique_ptr<ZkGeCurve3d> path = sweep->makeGeCurve();
    const ZkGeVector3d up = sweep->getNormal();
    if (imp->appendSegment(sweep) != Zkad::eOk) {
        delete sweep;
        return Zkad::eInvalidInput;
    }
    return setSegmentOnImp(imp, path, up, imp->getSegmentCount() - 1);
}

Zkad::ErrorStatus TevbDbFittingDef::addSegmentWithProfile(const ZkGeCurve3d& curve,
                                                          const ZkGeVector3d& up,
                                                          std::unique_ptr<TevProfile> profile,
                                                          double justificationSize) {
    TevbImpFittingDef* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (!profile) return Zkad::eNullObjectPointer;
    auto sweep = std::make_unique<TevbGeCurveSweep>();
    std::unique_ptr<ZkGeCurve3d> path = curve.copy();
    const ZkGeVector3d unitUp = up.normal();
    Zkad::ErrorStatus es = sweep->setPathFromCurve(path, unitUp);
    if (es != Zkad::eOk) return es;
    ZkGeVector3d reference = sweep->getDirection();
    if (imp->getSegmentCount() > 0) reference = imp->getXAxis();
    const double angle = reference.angleTo(ZkGeVector3d::kXAxis, unitUp);
    // Mirrored across X, then every loop turned to a positive orientation.
    ZkGeMatrix2d mirror;
    mirror.setCoordSystem(ZkGePoint2d::kOrigin, ZkGeVector2d::kXAxis, -ZkGeVector2d::kYAxis);
    profile->transformBy(mirror);
    TevProfile oriented;
    for (size_t i = 0; i < profile->numLoops(); ++i) {
        TevProfileLoop loop = *profile->getLoop(i);
        if (loop.signedArea() < 0.0) loop.reverse();
        oriented.addLoop(std::move(loop));
    }
    profile->clear();
    for (size_t i = 0; i < oriented.numLoops(); ++i)
        profile->addLoop(*oriented.getLoop(i));
    const ZkGePoint3d start = sweep->getCurveStartPoint();
    sweep->setStartProfile(std::move(profile));
    sweep->setExplicitPlacement(true);
    sweep->setStartJustificationSize(justificationSize);
    sweep->setStartRotation(angle + kTevHalfTurn);
    sweep->setStartOffset(ZkGeVector2d(-start.x, -start.y));
    return addSegment(sweep.release());
}

// ---------------------------------------------------------------------------------------------
// Edits

Zkad::ErrorStatus TevbDbFittingDef::trimSegmentByLength(bool fromStart, double length,
                                                        int32_t index) {
    TevbImpFittingDef* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    std::unique_ptr<ZkGeCurve3d> local = imp->getSegmentGeCurve(index);
    if (!local) return Zkad::eInvalidInput;
    const ZkGeInterval interval = intervalOf(*local);
    const double lo = interval.lowerBound(), hi = interval.upperBound();
    std::unique_ptr<ZkGeCurve3d> trimmed =
        fromStart ? restrictCurve(*local, local->paramAtLength(lo, length, true), hi)
                  : restrictCurve(*local, lo, local->paramAtLength(hi, length, false));
    if (!trimmed) return Zkad::eInvalidInput;
    ZkGeMatrix3d frame;
    imp->getFrame(frame);
    trimmed->transformBy(frame);
    return setSegmentOnImp(imp, trimmed, imp->getZAxis(), index);
}

Zkad::ErrorStatus TevbDbFittingDef::extendSegmentToPoint(bool atStart, const ZkGePoint3d& point,
                                                         int32_t index) {
    TevbImpFittingDef* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    std::unique_ptr<ZkGeCurve3d> curve = imp->getSegmentGeCurve(index);
    if (!curve) return Zkad::eInvalidInput;
    ZkGeMatrix3d frame;
    imp->getFrame(frame);
    curve->transformBy(frame);
    const ZkGePoint3d s = curveStart(*curve), e = curveEnd(*curve);
    std::unique_ptr<ZkGeCurve3d> extended;
    ZkGeVector3d up = imp->getZAxis();
    if (isLine(curve.get())) {
        // The moving end stays on the ray from the fixed end through it.
        const ZkGePoint3d fixed = atStart ? e : s;
        const ZkGePoint3d moving = atStart ? s : e;
        const ZkGeVector3d along = moving - fixed;
        const ZkGeVector3d to = point - fixed;
        if (zkgeSamePoint(point, fixed) || !ZkGeLine3d(fixed, along).isOn(point) ||
            to.dotProduct(along) <= 0.0)
            return Zkad::eInvalidInput;
        extended = atStart ? std::make_unique<ZkGeLineSeg3d>(point, e)
                           : std::make_unique<ZkGeLineSeg3d>(s, point);
    } else if (isArc(curve.get())) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(*curve);
        const ZkGePoint3d fixed = atStart ? e : s;
        const ZkGePoint3d inner = tevArcInteriorPoint(arc, !atStart);
        if (zkgeSamePoint(point, inner) || zkgeSamePoint(point, fixed) ||
            zkgeSamePoint(inner, fixed))
            return Zkad::eInvalidInput;
        auto made = std::make_unique<ZkGeCircArc3d>();
        ZkGe::ErrorCondition error = ZkGe::kOk;
        if (atStart)
            made->set(point, inner, fixed, error);
        else
            made->set(fixed, inner, point, error);
        if (error != ZkGe::kOk) return Zkad::eInvalidInput;
        up = arc.normal();
        extended = std::move(made);
    } else {
        return Zkad::eInvalidInput;
    }
    return setSegmentOnImp(imp, extended, up, index);
}

Zkad::ErrorStatus TevbDbFittingDef::extendSegmentToParam(double param, int32_t index) {
    TevbImpFittingDef* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    std::unique_ptr<ZkDbCurve> host = imp->getSegmentDbCurve(index);
    if (!host) return Zkad::eInvalidInput;
    const Zkad::ErrorStatus es = host->extend(param);
    if (es != Zkad::eOk) return es;
    std::unique_ptr<ZkGeCurve3d> geometry = host->getGeCurve();
    if (isLine(geometry.get())) return setSegmentOnImp(imp, geometry, ZkGeVector3d::kZAxis, index);
    if (isArc(geometry.get())) {
        const ZkGeVector3d normal = static_cast<const ZkGeCircArc3d&>(*geometry).normal();
        return setSegmentOnImp(imp, geometry, normal, index);
    }
    return es;
}

Zkad::ErrorStatus TevbDbFittingDef::getSegmentOffsetCurves(
    double distance, std::vector<std::unique_ptr<ZkGeCurve3d>>& curves, int32_t index) const {
    const TevbImpFittingDef* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    std::unique_ptr<ZkGeCurve3d> local = imp->getSegmentGeCurve(index);
    if (!local) return Zkad::eInvalidInput;
    // The offset is taken in definition coordinates, where the frame's Z axis is Z.
    ZkGeVector3d up = ZkGeVector3d::kZAxis;
    if (isArc(local.get())) {
        up = static_cast<const ZkGeCircArc3d&>(*local).normal();
        if (!up.isEqualTo(ZkGeVector3d::kZAxis)) distance = -distance;
    } else if (!isLine(local.get())) {
        return Zkad::eOk;
    }
    if (std::unique_ptr<ZkGeCurve3d> offset = tevOffsetCurveInPlane(*local, distance, up))
        curves.push_back(std::move(offset));
    return Zkad::eOk;
}

namespace {
// The line and arc pieces of a segment's host curve split at the points or parameters, as
// geometric curves appended to curves; the split's status.
template <class At>
Zkad::ErrorStatus splitSegmentCurves(const TevbImpFittingDef* imp, const std::vector<At>& at,
                                     std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                     int32_t index) {
    if (!imp) return Zkad::eWasNotOpen;
    std::unique_ptr<ZkDbCurve> host = imp->getSegmentDbCurve(index);
    if (!host) return Zkad::eInvalidInput;
    std::vector<std::unique_ptr<ZkDbCurve>> pieces;
    const Zkad::ErrorStatus es = host->getSplitCurves(at, pieces);
    for (auto& piece : pieces) {
        std::unique_ptr<ZkGeCurve3d> geometry = piece->getGeCurve();
        if (isLine(geometry.get()) || isArc(geometry.get())) curves.push_back(std::move(geometry));
    }
    return es;
}
} // namespace

Zkad::ErrorStatus
TevbDbFittingDef::getSegmentSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& points,
                                                std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                                int32_t index) const {
    return splitSegmentCurves(getImpForRead(), points, curves, index);
}

Zkad::ErrorStatus
TevbDbFittingDef::getSegmentSplitCurvesAtParams(const std::vector<double>& params,
                                                std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                                int32_t index) const {
    return splitSegmentCurves(getImpForRead(), params, curves, index);
}

Zkad::ErrorStatus TevbDbFittingDef::getParamAtPoint(const ZkGePoint3d& point, double& param) const {
    const TevbImpFittingDef* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    param = 0.0;
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
        std::unique_ptr<ZkGeCurve3d> local = imp->getSegmentGeCurve(i);
        if (!local) continue;
        const ZkGeInterval interval = intervalOf(*local);
        const double lo = interval.lowerBound(), hi = interval.upperBound();
        if (local->isOn(point) || zkgeSamePoint(point, curveStart(*local)) ||
            zkgeSamePoint(point, curveEnd(*local))) {
            const double t = local->paramOf(point);
            if (std::fabs(t - lo) <= kTevbTolerance) {
                param += lo;
                return Zkad::eOk;
            }
            if (std::fabs(t - hi) <= kTevbTolerance) {
                param += hi;
                return Zkad::eOk;
            }
            param += t;
            return Zkad::eInvalidInput;
        }
        param += hi;
    }
    param = 0.0;
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus
TevbDbFittingDef::splitSegmentsAtPoints(const std::vector<ZkGePoint3d>& points,
                                        std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) const {
    const TevbImpFittingDef* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    if (points.empty()) return Zkad::eInvalidInput;
    // The points in the order of their summed parameters, a later equal one after the earlier.
    std::vector<std::pair<double, ZkGePoint3d>> sorted;
    for (const ZkGePoint3d& p : points) {
        double t = 0.0;
        getParamAtPoint(p, t);
        auto at = sorted.begin();
        while (at != sorted.end() && at->first <= t)
            ++at;
        sorted.insert(at, {t, p});
    }
    const size_t last = sorted.size() - 1;
    for (int32_t s = 0; s < imp->getSegmentCount(); ++s) {
        double a = 0.0, b = 0.0;
        for (size_t k = 0; k < sorted.size(); ++k) {
            std::unique_ptr<ZkGeCurve3d> piece = imp->getSegmentGeCurve(s);
            if (!piece) continue;
            if (k == 0) {
                const ZkGeInterval interval = intervalOf(*piece);
                a = interval.lowerBound();
                b = interval.upperBound();
            } else {
                piece = restrictCurve(*piece, a, b);
                if (!piece) continue;
            }
            const ZkGePoint3d& p = sorted[k].second;
            double t = 0.0;
            if (piece->isOn(p, t)) {
                std::unique_ptr<ZkGeCurve3d> before = restrictCurve(*piece, a, t);
                if (before) curves.push_back(std::move(before));
                if (k == last) {
                    std::unique_ptr<ZkGeCurve3d> whole = imp->getSegmentGeCurve(s);
                    if (whole) {
                        std::unique_ptr<ZkGeCurve3d> after = restrictCurve(*whole, t, b);
                        if (after) curves.push_back(std::move(after));
                    }
                }
                a = t;
            } else if (k == last) {
                curves.push_back(std::move(piece));
            }
        }
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Joints

void TevbDbFittingDef::rebuildJoints() {
    TevbImpFittingDef* imp = getImpForWrite();
    if (!imp) return;
    ZkGeMatrix3d frame;
    imp->getFrame(frame);
    // The segments were brought from drawing coordinates through the inverse frame: their ends
    // carry the rounding of coordinates as far out as the frame stands, and are compared so.
    ZkGePoint3d frameOrigin;
    ZkGeVector3d frameX, frameY, frameZ;
    frame.getCoordSystem(frameOrigin, frameX, frameY, frameZ);
    const double reach = zkgeMagnitude(frameOrigin);
    auto same = [reach](const ZkGePoint3d& a, const ZkGePoint3d& b) {
        return a.isEqualTo(
            b, zkgeTolAtMagnitude(std::max({reach, zkgeMagnitude(a), zkgeMagnitude(b)})));
    };
    const int32_t count = imp->getSegmentCount();
    for (int32_t i = 0; i < count; ++i) {
        TevbGeCurveSweep* seg = imp->getSegment(i);
        if (!seg) continue;
        // 1. The neighbours at each end: the first segment that touches it.
        const ZkGePoint3d si = seg->getCurveStartPoint(), ei = seg->getCurveEndPoint();
        int32_t prev = -1, next = -1;
        bool prevAtEnd = false, nextAtEnd = false;
        for (int32_t j = 0; j < count && (prev < 0 || next < 0); ++j) {
            const TevbGeCurveSweep* other = imp->getSegment(j);
            if (j == i || !other) continue;
            const ZkGePoint3d sj = other->getCurveStartPoint(), ej = other->getCurveEndPoint();
            // The end at p meets segment j (its start first), unless it met one already.
            auto meet = [&](const ZkGePoint3d& p, int32_t& found, bool& atEnd) {
                if (found >= 0) return;
                if (same(p, sj)) {
                    found = j;
                    atEnd = false;
                } else if (same(p, ej)) {
                    found = j;
                    atEnd = true;
                }
            };
            meet(si, prev, prevAtEnd);
            meet(ei, next, nextAtEnd);
        }
        // 2. An arc with one free end is turned (by its flag) so that it runs away from the
        // segment it meets.
        if (seg->getPathType() == kTevbPathArc && !seg->isReversed()) {
            if (prev > i && next < 0) {
                seg->setReversed(true);
                if (seg->isFlagBit15()) seg->swapEndFlags();
            } else if (next >= 0 && next < i && prev < 0) {
                seg->setReversed(true);
                if (seg->isFlagBit16()) seg->swapEndFlags();
            }
        }
        // 3. Connections follow the ends as they are now: a free end that is not suppressed is
        // one, a joined end is not (a flag left from an earlier shape would renumber them).
        seg->setStartConnection(prev < 0 && !seg->isFlagBit15());
        seg->setEndConnection(next < 0 && !seg->isFlagBit16());
        // 4. Marked segments.
        if (seg->isFlagBit3()) imp->setHasMarkedSegments(true);
        // 5. Free on both ends, or not a line: no cuts.
        if (prev < 0 && next < 0) continue;
        ZkGeVector3d v;
        if (!lineDirection(*seg, v)) continue;
        const TevbGeCurveSweep* prevSeg = prev >= 0 ? imp->getSegment(prev) : nullptr;
        const TevbGeCurveSweep* nextSeg = next >= 0 ? imp->getSegment(next) : nullptr;
        // 6. Bit 22 for part-local paths whose neighbours run more along Y than along X.
        if (seg->isFlagBit9()) {
            const ZkGeVector3d w = imp->getXAxis();
            const ZkGeVector3d vp = prevSeg ? drawingChord(*prevSeg, frame) : ZkGeVector3d::kXAxis;
            const ZkGeVector3d vn = nextSeg ? drawingChord(*nextSeg, frame) : ZkGeVector3d::kXAxis;
            const double tol = ZkGeContext::gTol.equalPoint();
            const bool alongFrame = (vp - w).length() < tol && (vn - w).length() < tol;
            if (!alongFrame && (std::max(prev, next) > 2 || i > 2) &&
                std::fabs(vp.x) < std::fabs(vp.y) && std::fabs(vn.x) < std::fabs(vn.y))
                seg->setFlagBit22(true);
        }
        // 7. The start joint; 8. the end joint, the mirror of the start.
        if (prevSeg) cutJoint(*seg, *prevSeg, prevAtEnd, true, v);
        if (nextSeg) cutJoint(*seg, *nextSeg, nextAtEnd, false, -v);
    }
}

const TevbGeCurveSweep* TevbDbFittingDef::getNearestSegment(const ZkGePoint3d& point) const {
    const TevbImpFittingDef* imp = getImpForRead();
    if (!imp) return nullptr;
    const TevbGeCurveSweep* best = nullptr;
    double bestDistance = 0.0;
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
        std::unique_ptr<ZkDbCurve> host = imp->getSegmentDbCurve(i);
        ZkGePoint3d onCurve;
        if (!host || host->getClosestPointTo(point, onCurve) != Zkad::eOk) continue;
        const double d = onCurve.distanceTo(point);
        if (best && d >= bestDistance) continue;
        best = imp->getSegment(i);
        bestDistance = d;
    }
    return best;
}
