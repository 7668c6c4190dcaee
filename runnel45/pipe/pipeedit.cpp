// The schematic pipe's edits as a curve: breaking and trimming into clones, extending an end to
// a point, moving vertices, the per-segment operations, derivatives, intersections, the true
// length with the neighbours below the pipe, and redrawing the pipes it crosses.

#include "runnel45/pipe/schematicpipe.h"
#include "zk/ge/finite.h"

#include "runnel45/base/strings.h"
#include "runnel45/pipe/pipechain.h"
#include "runnel45/pipe/pipestyle.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/writeupgrade.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/graph/graph.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/spatialindex.h"
#include "zk/db/database.h"
#include "zk/db/traits.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ui/output.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

using namespace runnelpipe;

namespace {

bool commandIs(const char* name) {
    return tevFrameworkManager()->commandName() == name;
}

void printHint(int stringId) {
    zkuiPrintf("%s", runnelText(stringId).c_str());
}

// The world curve of the pipe's segment index; null outside 0 to the count - 1, where
// getSegmentCurve would take the nearest segment.
std::unique_ptr<ZkGeCurve3d> segmentCurveAt(const TevbDbSchematicPipe& pipe, int32_t index) {
    if (index < 0 || index >= pipe.segmentCount()) return nullptr;
    return pipe.getSegmentCurve(index);
}

// The own parameter on curve nearest to point, within its range.
double clampedParamOf(const ZkGeCurve3d& curve, const ZkGePoint3d& point) {
    const ZkGeInterval range = curve.interval();
    return std::fmin(std::fmax(curve.paramOf(point), range.lowerBound()), range.upperBound());
}

// The arc through three points; null when they make none.
std::unique_ptr<ZkGeCurve3d> arcThrough(const ZkGePoint3d& a, const ZkGePoint3d& b,
                                        const ZkGePoint3d& c) {
    if (zkgeSamePoint(a, b) || zkgeSamePoint(b, c) || zkgeSamePoint(a, c)) return nullptr;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    auto arc = std::make_unique<ZkGeCircArc3d>();
    arc->set(a, b, c, error);
    if (error != ZkGe::kOk) return nullptr;
    return arc;
}

} // namespace

ZkGeVector3d TevbDbSchematicPipe::entityNormal() const {
    const TevbImpSchematicPipe* imp = getImpForRead();
    ZkGeVector3d normal = imp ? imp->pipeToWorld() * ZkGeVector3d(0.0, 0.0, 1.0)
                              : ZkGeVector3d(0.0, 0.0, 1.0);
    return normal.isZeroLength() ? ZkGeVector3d(0.0, 0.0, 1.0) : normal.normal();
}

std::unique_ptr<TevbDbSchematicPipe> TevbDbSchematicPipe::unjoinedClone() const {
    std::unique_ptr<ZkDbObject> made(clone());
    auto* pipe = TevbDbSchematicPipe::cast(made.get());
    if (!pipe || !pipe->getImpForWrite()) return nullptr;
    made.release();
    return std::unique_ptr<TevbDbSchematicPipe>(pipe);
}

Zkad::ErrorStatus TevbDbSchematicPipe::writeSegment(std::unique_ptr<ZkGeCurve3d>& curve,
                                                    int32_t index) {
    if (!curve) return Zkad::eInvalidInput;
    ZkGeVector3d normal = entityNormal();
    if (curve->type() == ZkGe::kCircArc3d) normal = static_cast<const ZkGeCircArc3d&>(*curve).normal();
    return setSegment(curve, normal, index);
}

// ---------------------------------------------------------------------------------------------
// Breaking and trimming

Zkad::ErrorStatus
TevbDbSchematicPipe::getSplitCurves(const std::vector<double>& params,
                                    std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    const TevbImpSchematicPipe* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eInvalidInput;
    const bool cutChain = commandIs("BREAK") || commandIs("TRIM");
    if (commandIs("BREAK")) printHint(kRunnelBreakHint);
    if (commandIs("TRIM")) printHint(kRunnelTrimHint);

    const std::vector<Placed> placed = place(*this, curves);
    if (placed.empty()) return Zkad::eInvalidInput;
    const double startParam = placed.front().lower + placed.front().offset;
    const double endParam = placed.back().upper + placed.back().offset;
    std::vector<double> cuts;
    for (double t : params) {
        if (t < startParam - kParamTolerance || t > endParam + kParamTolerance)
            return Zkad::eInvalidInput;
        // A parameter at an end of the pipe cuts nothing.
        if (t > startParam + kParamTolerance && t < endParam - kParamTolerance) cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());

    // The pieces between the cuts, each a list of spans in chain order. Without a break or
    // trim command every span goes into the one piece, in the place of its segment.
    std::vector<std::vector<std::unique_ptr<ZkGeCurve3d>>> groups(1);
    for (const Placed& p : placed) {
        double from = p.lower;
        bool cutAtEnd = false;
        for (double cut : cuts) {
            const double own = cut - p.offset;
            if (own <= from + kIntervalTolerance) continue;
            if (own >= p.upper - kIntervalTolerance) {
                cutAtEnd = own <= p.upper + kParamTolerance;
                break;
            }
            groups.back().push_back(spanOf(*p.curve, from, own));
            if (cutChain) groups.emplace_back();
            from = own;
        }
        if (p.upper - from > kIntervalTolerance) groups.back().push_back(spanOf(*p.curve, from, p.upper));
        if (cutAtEnd && cutChain) groups.emplace_back();
    }

    uint32_t startIndex = 0, endIndex = 0;
    const ZkDbObjectId startMember = imp->getStartJoint(startIndex);
    const ZkDbObjectId endMember = imp->getEndJoint(endIndex);
    const bool joined = imp->isJoined();
    const ZkGePoint3d first = tevbCurveStartPoint(*curves.front());
    const ZkGePoint3d last = tevbCurveEndPoint(*curves.back());
    std::vector<std::unique_ptr<ZkDbCurve>> made;
    for (auto& group : groups) {
        if (group.empty()) continue;
        std::unique_ptr<TevbDbSchematicPipe> piece = unjoinedClone();
        if (!piece) return Zkad::eInvalidInput;
        piece->getImpForWrite()->removeAllSegments();
        for (auto& span : group) {
            Zkad::ErrorStatus es = piece->writeSegment(span, piece->segmentCount());
            if (es != Zkad::eOk) return es;
        }
        if (joined && cutChain) {
            ZkGePoint3d a, b;
            piece->getStartPoint(a);
            piece->getEndPoint(b);
            // The piece that carries an end of the split pipe keeps that end's joint.
            if (!startMember.isNull() && (zkgeSamePoint(a, first) || zkgeSamePoint(b, first))) {
                piece->setStartJoint(startMember, startIndex);
                piece->setJoined(true);
            }
            if (!endMember.isNull() && (zkgeSamePoint(a, last) || zkgeSamePoint(b, last))) {
                piece->setEndJoint(endMember, endIndex);
                piece->setJoined(true);
            }
        }
        made.push_back(std::move(piece));
    }
    for (auto& piece : made)
        pieces.push_back(std::move(piece));
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Extending

Zkad::ErrorStatus TevbDbSchematicPipe::extendToPoint(bool atStart, const ZkGePoint3d& point) {
    if (commandIs("EXTEND")) printHint(kRunnelExtendHint);
    const int32_t count = segmentCount();
    if (count <= 0) return Zkad::eInvalidInput;
    // Only an end of the chain grows: the first segment at the start, the last at the end.
    return extendSegmentToPoint(atStart, point, atStart ? 0 : count - 1);
}

Zkad::ErrorStatus TevbDbSchematicPipe::extendSegmentToPoint(bool atStart, const ZkGePoint3d& point,
                                                            int32_t index) {
    if (!zkgeUsable(point)) return Zkad::eInvalidInput;
    std::unique_ptr<ZkGeCurve3d> curve = segmentCurveAt(*this, index);
    if (!curve) return Zkad::eInvalidInput;
    const ZkGePoint3d s = tevbCurveStartPoint(*curve);
    const ZkGePoint3d e = tevbCurveEndPoint(*curve);
    std::unique_ptr<ZkGeCurve3d> made;
    if (curve->type() == ZkGe::kLineSeg3d) {
        // The new end lies on the ray from the other end through the old one.
        const ZkGePoint3d fixed = atStart ? e : s;
        const ZkGeVector3d ray = (atStart ? s : e) - fixed;
        const ZkGeVector3d to = point - fixed;
        if (zkgeSamePoint(point, fixed) || ray.isZeroLength()) return Zkad::eInvalidInput;
        if (to.crossProduct(ray).length() > kParamTolerance * to.length() * ray.length() ||
            to.dotProduct(ray) <= 0.0)
            return Zkad::eInvalidInput;
        made = atStart ? std::make_unique<ZkGeLineSeg3d>(point, e)
                       : std::make_unique<ZkGeLineSeg3d>(s, point);
    } else if (curve->type() == ZkGe::kCircArc3d) {
        const ZkGePoint3d middle = tevbCurveMidPoint(*curve);
        made = atStart ? arcThrough(point, middle, e) : arcThrough(s, middle, point);
        if (!made) return Zkad::eInvalidInput;
    } else {
        return Zkad::eInvalidInput;
    }
    return writeSegment(made, index);
}

Zkad::ErrorStatus TevbDbSchematicPipe::extendSegmentToParam(double param, int32_t index) {
    if (!zkgeUsable(param)) return Zkad::eInvalidInput;
    auto curves = worldCurves();
    const std::vector<Placed> placed = place(*this, curves);
    if (index < 0 || index >= static_cast<int32_t>(placed.size())) return Zkad::eInvalidInput;
    const Placed p = placed[static_cast<size_t>(index)];
    const double own = param - p.offset;
    double from = p.lower, to = p.upper;
    if (own < p.lower - kParamTolerance)
        from = own;
    else if (own > p.upper + kParamTolerance)
        to = own;
    else
        return Zkad::eOk;
    std::unique_ptr<ZkGeCurve3d> made;
    if (p.curve->type() == ZkGe::kLineSeg3d) {
        made = std::make_unique<ZkGeLineSeg3d>(p.curve->evalPoint(from), p.curve->evalPoint(to));
    } else if (p.curve->type() == ZkGe::kCircArc3d) {
        // An arc grows along its circle, short of closing.
        if (to - from >= 2.0 * M_PI - kParamTolerance) return Zkad::eInvalidInput;
        made = arcThrough(p.curve->evalPoint(from), p.curve->evalPoint((from + to) / 2.0),
                          p.curve->evalPoint(to));
    }
    if (!made) return Zkad::eInvalidInput;
    return writeSegment(made, index);
}

Zkad::ErrorStatus TevbDbSchematicPipe::extendToParam(double param) {
    if (!zkgeUsable(param)) return Zkad::eInvalidInput;
    const runnelpipe::PipeChain chain(*this);
    double start = 0.0, end = 0.0;
    if (tevbChainStartParam(chain, start) != Zkad::eOk ||
        tevbChainEndParam(chain, end) != Zkad::eOk)
        return Zkad::eInvalidInput;
    // Only an end of the chain grows: the first segment backwards, the last forwards, each in
    // its own parameters. Extending every segment would make the chain overlap itself.
    if (param < start - kParamTolerance) return extendSegmentToParam(param, 0);
    if (param > end + kParamTolerance) return extendSegmentToParam(param, chain.pieceCount() - 1);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Vertices

namespace {

// An editable vertex: a segment's start (only the first's), middle (arcs) or end.
struct VertexRef {
    int32_t segment;
    enum Where { kStart, kMiddle, kEnd } where;
};

std::vector<VertexRef> vertexRefs(const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    std::vector<VertexRef> refs;
    if (curves.empty()) return refs;
    refs.push_back({0, VertexRef::kStart});
    for (size_t i = 0; i < curves.size(); ++i) {
        const auto segment = static_cast<int32_t>(i);
        if (curves[i]->type() == ZkGe::kCircArc3d) refs.push_back({segment, VertexRef::kMiddle});
        refs.push_back({segment, VertexRef::kEnd});
    }
    return refs;
}

ZkGePoint3d vertexPoint(const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves, const VertexRef& ref) {
    const ZkGeCurve3d& c = *curves[static_cast<size_t>(ref.segment)];
    switch (ref.where) {
    case VertexRef::kStart:
        return tevbCurveStartPoint(c);
    case VertexRef::kMiddle:
        return tevbCurveMidPoint(c);
    case VertexRef::kEnd:
        break;
    }
    return tevbCurveEndPoint(c);
}

} // namespace

Zkad::ErrorStatus TevbDbSchematicPipe::getEditVertices(std::vector<ZkGePoint3d>& points) const {
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eNotApplicable;
    for (const VertexRef& ref : vertexRefs(curves))
        points.push_back(vertexPoint(curves, ref));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::setVertices(const std::vector<ZkGePoint3d>& points) {
    std::vector<ZkGePoint3d> current;
    if (points.empty() || getEditVertices(current) != Zkad::eOk || current.size() != points.size())
        return Zkad::eNotApplicable;
    for (size_t i = 1; i < points.size(); ++i)
        if (zkgeSamePoint(points[i], points[i - 1])) return Zkad::eNotApplicable;
    for (size_t i = 0; i < points.size(); ++i) {
        Zkad::ErrorStatus es = setVertexAt(static_cast<int32_t>(i), points[i]);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::setVertexAt(int32_t index, const ZkGePoint3d& point) {
    auto curves = worldCurves();
    const std::vector<VertexRef> refs = vertexRefs(curves);
    if (index < 0 || index >= static_cast<int32_t>(refs.size())) return Zkad::eNotApplicable;
    const VertexRef ref = refs[static_cast<size_t>(index)];
    // Every edit is made before any segment is written, so that a refused one changes nothing.
    std::vector<std::pair<int32_t, std::unique_ptr<ZkGeCurve3d>>> changed;
    auto edit = [&](int32_t segment, Zkad::ErrorStatus (*how)(ZkGeCurve3d*, const ZkGePoint3d&)) {
        std::unique_ptr<ZkGeCurve3d> c = curves[static_cast<size_t>(segment)]->copy();
        Zkad::ErrorStatus es = how(c.get(), point);
        if (es == Zkad::eOk) changed.emplace_back(segment, std::move(c));
        return es;
    };
    Zkad::ErrorStatus es = Zkad::eOk;
    switch (ref.where) {
    case VertexRef::kStart:
        es = edit(ref.segment, &tevbSetCurveStartPoint);
        break;
    case VertexRef::kMiddle:
        es = edit(ref.segment, &tevbSetArcMidPoint);
        break;
    case VertexRef::kEnd:
        es = edit(ref.segment, &tevbSetCurveEndPoint);
        if (es == Zkad::eOk && ref.segment + 1 < static_cast<int32_t>(curves.size()))
            es = edit(ref.segment + 1, &tevbSetCurveStartPoint);
        break;
    }
    if (es != Zkad::eOk) return es;
    for (auto& entry : changed) {
        es = writeSegment(entry.second, entry.first);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Per segment

namespace {

// The spans of curve cut at its own parameters (sorted; those at its ends cut nothing).
void cutAt(const ZkGeCurve3d& curve, std::vector<double> params,
           std::vector<std::unique_ptr<ZkGeCurve3d>>& list) {
    const ZkGeInterval range = curve.interval();
    std::sort(params.begin(), params.end());
    double from = range.lowerBound();
    for (double t : params) {
        if (t <= from + kIntervalTolerance || t >= range.upperBound() - kIntervalTolerance) continue;
        list.push_back(spanOf(curve, from, t));
        from = t;
    }
    list.push_back(spanOf(curve, from, range.upperBound()));
}

} // namespace

Zkad::ErrorStatus TevbDbSchematicPipe::getOffsetSegment(
    double distance, int32_t index, std::vector<std::unique_ptr<ZkGeCurve3d>>& list) const {
    std::unique_ptr<ZkGeCurve3d> curve = segmentCurveAt(*this, index);
    if (!curve) return Zkad::eInvalidInput;
    if (std::unique_ptr<ZkGeCurve3d> made = offsetOf(*curve, distance, entityNormal()))
        list.push_back(std::move(made));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getSplitSegments(
    const std::vector<ZkGePoint3d>& points, int32_t index,
    std::vector<std::unique_ptr<ZkGeCurve3d>>& list) const {
    std::unique_ptr<ZkGeCurve3d> curve = segmentCurveAt(*this, index);
    if (!curve) return Zkad::eInvalidInput;
    std::vector<double> params;
    for (const ZkGePoint3d& p : points) {
        double t = 0.0;
        if (curve->isOn(p, t)) params.push_back(t);
    }
    cutAt(*curve, params, list);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getSplitSegmentsAtParams(
    const std::vector<double>& params, int32_t index,
    std::vector<std::unique_ptr<ZkGeCurve3d>>& list) const {
    std::unique_ptr<ZkGeCurve3d> curve = segmentCurveAt(*this, index);
    if (!curve) return Zkad::eInvalidInput;
    cutAt(*curve, params, list);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::trimSegmentByLength(bool atStart, double length, int32_t index) {
    std::unique_ptr<ZkGeCurve3d> curve = segmentCurveAt(*this, index);
    if (!curve) return Zkad::eInvalidInput;
    const ZkGeInterval range = curve->interval();
    const double lo = range.lowerBound(), hi = range.upperBound();
    // A cut at or beyond an end would leave nothing of the segment.
    if (!(length > kIntervalTolerance) || !(length < curve->length(lo, hi) - kIntervalTolerance))
        return Zkad::eInvalidInput;
    std::unique_ptr<ZkGeCurve3d> made =
        atStart ? spanOf(*curve, curve->paramAtLength(lo, length, true), hi)
                : spanOf(*curve, lo, curve->paramAtLength(hi, length, false));
    return writeSegment(made, index);
}

// ---------------------------------------------------------------------------------------------
// Derivatives, nearest segment, intersections, plane

namespace {

// The index of the curve whose closest point to point is strictly nearest (the first wins ties);
// -1 for none.
int32_t nearestCurve(const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                     const ZkGePoint3d& point) {
    int32_t best = -1;
    double gap = -1.0;
    for (size_t i = 0; i < curves.size(); ++i) {
        const double d = curves[i]->evalPoint(clampedParamOf(*curves[i], point)).distanceTo(point);
        if (gap < 0.0 || d < gap) {
            gap = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

// The derivative of the given order (1 or 2) of the curve nearest point, at the parameter closest
// to point on it; 3 without curves.
Zkad::ErrorStatus derivOfNearest(const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                 const ZkGePoint3d& point, int order, ZkGeVector3d& deriv) {
    const int32_t i = nearestCurve(curves, point);
    if (i < 0) return Zkad::eInvalidInput;
    const ZkGeCurve3d& c = *curves[static_cast<size_t>(i)];
    const double t = clampedParamOf(c, point);
    deriv = order == 1 ? c.firstDeriv(t) : c.secondDeriv(t);
    return Zkad::eOk;
}

} // namespace

const TevbGeCurve* TevbDbSchematicPipe::nearestSegment(const ZkGePoint3d& point) const {
    return getSegment(std::max(nearestCurve(worldCurves(), point), 0));
}

// The holding segment's own second derivative: a line's is its zero vector.
Zkad::ErrorStatus TevbDbSchematicPipe::getSecondDeriv(double param, ZkGeVector3d& deriv) const {
    int32_t index = 0;
    double local = 0.0;
    if (tevbChainPieceAtParam(runnelpipe::PipeChain(*this), param, index, local) != Zkad::eOk)
        return Zkad::eInvalidInput;
    const std::unique_ptr<ZkGeCurve3d> curve = getSegmentCurve(index);
    if (!curve) return Zkad::eInvalidInput;
    const ZkGeInterval range = curve->interval();
    deriv = curve->secondDeriv(std::fmin(std::fmax(local, range.lowerBound()), range.upperBound()));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getFirstDerivAt(const ZkGePoint3d& point,
                                                       ZkGeVector3d& deriv) const {
    return derivOfNearest(worldCurves(), point, 1, deriv);
}

Zkad::ErrorStatus TevbDbSchematicPipe::getSecondDerivAt(const ZkGePoint3d& point,
                                                        ZkGeVector3d& deriv) const {
    return derivOfNearest(worldCurves(), point, 2, deriv);
}

Zkad::ErrorStatus TevbDbSchematicPipe::intersectWith(const ZkDbCurve* other,
                                                     std::vector<ZkGePoint3d>& points) const {
    if (!other) return Zkad::eInvalidInput;
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = Zkad::eOk;
    for (const auto& c : curves) {
        std::unique_ptr<ZkDbCurve> segment = tevbMakeDatabaseCurve(*c);
        if (!segment) return Zkad::eInvalidInput;
        std::vector<ZkGePoint3d> found;
        es = segment->intersectWith(other, found);
        // A point where two segments meet is listed once.
        for (const ZkGePoint3d& p : found)
            if (std::none_of(points.begin(), points.end(),
                             [&](const ZkGePoint3d& q) { return zkgeSamePoint(q, p); }))
                points.push_back(p);
    }
    return es;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const {
    const TevbImpSchematicPipe* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    plane = ZkGePlane(imp->pipeToWorld() * ZkGePoint3d(0.0, 0.0, 0.0), entityNormal());
    type = ZkDb::kPlanar;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Projections

namespace {

// point moved along direction onto plane; false for a direction parallel to the plane.
bool projectAlong(const ZkGePoint3d& point, const ZkGePlane& plane, const ZkGeVector3d& direction,
                  ZkGePoint3d& out) {
    const ZkGeVector3d n = plane.normal();
    const double across = direction.dotProduct(n);
    if (std::fabs(across) <= kParamTolerance * direction.length()) return false;
    out = point + direction * ((plane.pointOnPlane() - point).dotProduct(n) / across);
    return true;
}

} // namespace

Zkad::ErrorStatus TevbDbSchematicPipe::getOrthoProjectedCurve(const ZkGePlane& plane,
                                                              std::unique_ptr<ZkDbCurve>& out) const {
    return getProjectedSegment(plane, plane.normal(), 0, out);
}

Zkad::ErrorStatus TevbDbSchematicPipe::getProjectedCurve(const ZkGePlane& plane,
                                                         const ZkGeVector3d& direction,
                                                         std::unique_ptr<ZkDbCurve>& out) const {
    return getProjectedSegment(plane, direction, 0, out);
}

Zkad::ErrorStatus TevbDbSchematicPipe::getOrthoProjectedSegment(const ZkGePlane& plane, int32_t index,
                                                                std::unique_ptr<ZkDbCurve>& out) const {
    return getProjectedSegment(plane, plane.normal(), index, out);
}

Zkad::ErrorStatus TevbDbSchematicPipe::getProjectedSegment(const ZkGePlane& plane,
                                                           const ZkGeVector3d& direction,
                                                           int32_t index,
                                                           std::unique_ptr<ZkDbCurve>& out) const {
    std::unique_ptr<ZkGeCurve3d> curve = segmentCurveAt(*this, index);
    if (!curve) return Zkad::eInvalidInput;
    std::unique_ptr<ZkGeCurve3d> made;
    if (curve->type() == ZkGe::kLineSeg3d) {
        ZkGePoint3d s, e;
        if (!projectAlong(tevbCurveStartPoint(*curve), plane, direction, s) ||
            !projectAlong(tevbCurveEndPoint(*curve), plane, direction, e) || zkgeSamePoint(s, e))
            return Zkad::eInvalidInput;
        made = std::make_unique<ZkGeLineSeg3d>(s, e);
    } else if (curve->type() == ZkGe::kCircArc3d) {
        auto arc = std::unique_ptr<ZkGeCircArc3d>(static_cast<ZkGeCircArc3d*>(curve->copy().release()));
        if (!arc->normal().isParallelTo(plane.normal())) return Zkad::eNotApplicable;
        ZkGePoint3d centre;
        if (!projectAlong(arc->center(), plane, direction, centre)) return Zkad::eInvalidInput;
        // Along any direction an arc parallel to the plane only moves.
        ZkGeMatrix3d move;
        move.setToTranslation(centre - arc->center());
        arc->transformBy(move);
        made = std::move(arc);
    } else {
        return Zkad::eInvalidInput;
    }
    out = tevbMakeDatabaseCurve(*made);
    if (!out) return Zkad::eInvalidInput;
    // The projection takes the pipe's entity properties.
    zkdbCopyTraits(*this, *out);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// True length

namespace {

// The elevation at point (in self's frame) of each schematic pipe other than self with an end
// there, taken into self's frame, handed to visit. The drawing's member index holds the pipes as
// model space shows them (a pipe of a block through each reference that shows it): self's frame
// is model space for a pipe of model space, else the first reference that shows it (none: no
// pipe ends there); a pipe seen through a reference is taken into that frame by the reference's
// transform, so that its ends and its elevation compare with self's as drawn.
template <class Visit>
void forPipesEndingAt(const TevbDbSchematicPipe& self, const ZkGePoint3d& point, Visit visit) {
    ZkDbDatabase* db = self.database();
    TessalyServices* tessaly = TessalyServices::instance();
    TevbDatabaseDataTessaly* data = db && tessaly ? tessaly->getDatabaseData(db) : nullptr;
    TevSpatialIndex* index = data ? data->getMemberIndex() : nullptr;
    if (!index) return;
    ZkGeMatrix3d selfShown;
    if (self.blockId() != db->modelSpaceId()) {
        std::vector<TevObjectPath> own;
        index->getPaths(self.objectId(), own);
        const auto shown = std::find_if(own.begin(), own.end(),
                                        [](const TevObjectPath& p) { return p.hasContainers(); });
        if (shown == own.end()) return;
        selfShown = shown->transformOrIdentity();
    }
    const ZkGeMatrix3d toSelf = selfShown.inverse();
    ZkGePoint3d at = point;
    at.transformBy(selfShown);
    // The boxes stand at the pipes' elevations: the query takes the whole column over the
    // point in the plan.
    const double pad = 1e-6, column = 1e12;
    std::vector<TevObjectPath> paths;
    index->queryBox(at - ZkGeVector3d(pad, pad, column), at + ZkGeVector3d(pad, pad, column),
                    paths);
    std::vector<TevObjectPath> seen;
    for (const TevObjectPath& path : paths) {
        if (path.leaf == self.objectId() || std::find(seen.begin(), seen.end(), path) != seen.end())
            continue;
        seen.push_back(path);
        TevbDbSchematicPipe* other = nullptr;
        if (zkdbOpenObject(other, path.leaf, ZkDb::kForRead) != Zkad::eOk) continue;
        // The other pipe's plan points and elevations, in self's frame.
        const ZkGeMatrix3d otherToSelf = toSelf * path.transformOrIdentity();
        auto inSelf = [&](ZkGePoint3d p) {
            p.transformBy(otherToSelf);
            return p;
        };
        auto onPoint = [&](const ZkGePoint3d& p) {
            const ZkGePoint3d q = inSelf(p);
            return zkgeSamePoint(ZkGePoint3d(q.x, q.y, point.z), point);
        };
        ZkGePoint3d s, e, local = point;
        local.transformBy(otherToSelf.inverse());
        double theirs = 0.0;
        if (other->getStartPoint(s) == Zkad::eOk && other->getEndPoint(e) == Zkad::eOk &&
            (onPoint(s) || onPoint(e)) &&
            other->elevationAtPoint(ZkGePoint3d(local.x, local.y, s.z), theirs, true) == Zkad::eOk)
            visit(inSelf(ZkGePoint3d(local.x, local.y, theirs)).z);
        other->close();
    }
}

} // namespace

// What the pipe's ends add to its length: a rise's height, or else the drops to the connected
// pipes lying lower there. withEnd adds the end's share.
static double endAdditions(const TevbDbSchematicPipe& pipe, const ZkGePoint3d& start,
                           const ZkGePoint3d& end, bool withEnd) {
    double add = 0.0;
    if (pipe.hasRiseAt(true)) {
        add += std::fabs(pipe.getRiseElevation(true) - pipe.elevation());
    } else {
        forPipesEndingAt(pipe, start, [&](double theirs) {
            const double drop = pipe.elevation() - theirs;
            if (drop > 0.0) add += drop;
        });
    }
    if (!withEnd) return add;
    if (pipe.hasRiseAt(false)) {
        double atEnd = pipe.elevation();
        pipe.elevationAtPoint(end, atEnd, false);
        add += std::fabs(pipe.getRiseElevation(false) - atEnd);
    } else {
        double mine = pipe.elevation();
        pipe.elevationAtPoint(end, mine, true);
        forPipesEndingAt(pipe, end, [&](double theirs) {
            if (mine - theirs > 0.0) add += mine - theirs;
        });
    }
    return add;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getTrueLength(double& length) const {
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eNotApplicable;
    double run = 0.0;
    for (const Placed& p : place(*this, curves))
        run += p.length;
    const double s = slope();
    length = std::sqrt((s * run) * (s * run) + run * run) +
             endAdditions(*this, tevbCurveStartPoint(*curves.front()),
                          tevbCurveEndPoint(*curves.back()), true);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getTrueLengthToPoint(const ZkGePoint3d& point,
                                                            double& length) const {
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eNotApplicable;
    ZkGePoint3d closest;
    double along = 0.0;
    Zkad::ErrorStatus es = closestPoint(point, closest, along);
    if (es != Zkad::eOk) return es;
    const double s = slope();
    const ZkGePoint3d end = tevbCurveEndPoint(*curves.back());
    length = std::sqrt((s * along) * (s * along) + along * along) +
             endAdditions(*this, tevbCurveStartPoint(*curves.front()), end,
                          zkgeSamePoint(closest, end, pointTol()));
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Crossing neighbours

void TevbDbSchematicPipe::updateCrossingNeighbours() {
    ZkDbDatabase* db = database();
    const TevbImpSchematicPipe* imp = getImpForRead();
    TessalyServices* tessaly = TessalyServices::instance();
    TevbDatabaseDataTessaly* data = db && tessaly ? tessaly->getDatabaseData(db) : nullptr;
    TevSpatialIndex* index = data ? data->getMemberIndex() : nullptr;
    if (!imp || !index) return;
    ZkGeBoundBlock3d box;
    if (imp->getBoundBlock(box) != Zkad::eOk) return;
    ZkGePoint3d lo, hi;
    box.getMinMaxPoints(lo, hi);
    // Pipes cross in the plan, mostly at different elevations (one passes over the other):
    // the query takes the whole column over the pipe's box.
    const double column = 1e12;
    lo.z = -column;
    hi.z = column;
    std::vector<TevObjectPath> paths;
    index->queryBox(lo, hi, paths);

    auto crossingModeOf = [](const ZkDbObjectId& styleId) {
        TevbDbSchematicPipeStyle* style = nullptr;
        if (styleId.isNull() || zkdbOpenObject(style, styleId, ZkDb::kForRead) != Zkad::eOk) return 0;
        const int mode = style->crossingMode();
        style->close();
        return mode;
    };
    const int mine = crossingModeOf(getStyleId());
    TevbRgBusyScope busy(tevbGraphManagerOf(db, false));
    std::vector<ZkDbObjectId> seen;
    for (const TevObjectPath& path : paths) {
        if (path.leaf == objectId() || std::find(seen.begin(), seen.end(), path.leaf) != seen.end())
            continue;
        seen.push_back(path.leaf);
        TevbDbSchematicPipe* other = nullptr;
        if (zkdbOpenObject(other, path.leaf, ZkDb::kForRead) != Zkad::eOk) continue;
        // This pipe breaks the pipes it crosses, or the other breaks where pipes cross it.
        if (mine == 2 || (mine != 2 && crossingModeOf(other->getStyleId()) == 1))
            other->refreshGraphics();
        other->close();
    }
}

void TevbDbSchematicPipe::refreshGraphics() {
    if (isErased()) return;
    crossingUpdate_ = false;
    bool wasRaised = false;
    if (!tevbUpgradeForChange(this, wasRaised)) return;
    recordGraphicsModified();
    if (wasRaised) {
        TevbRgBusyScope busy(tevbGraphManagerOf(database(), false));
        downgradeOpen();
    }
}
