#include "runnel45/pipe/schematicpipe.h"

#include "runnel45/base/strings.h"
#include "runnel45/pipe/pipestyle.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/member/layerkey.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicPipe, TevbDbBuildingServiceMember,
                         &TevbDbSchematicPipe::create)

namespace {

constexpr double kParamTolerance = 1e-8;

const ZkGeTol& pointTol() {
    static const ZkGeTol tol(1e-8, 1e-8);
    return tol;
}

// A segment curve with its place in the pipe: its own parameter range and the pipe parameter
// and distance at which it starts.
struct Placed {
    const ZkGeCurve3d* curve;
    double lower, upper; // own parameters
    double offset;       // pipe parameter of the own parameter 0
    double before;       // distance along the pipe before the segment
    double length;
};

std::vector<Placed> place(const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    std::vector<Placed> out;
    double offset = 0.0;
    double before = 0.0;
    for (const auto& c : curves) {
        ZkGeInterval range = c->interval();
        Placed p{c.get(), range.lowerBound(), range.upperBound(), offset, before,
                 c->length(range.lowerBound(), range.upperBound())};
        out.push_back(p);
        offset += range.upperBound();
        before += p.length;
    }
    return out;
}

bool holdsParam(const Placed& p, double param) {
    double own = param - p.offset;
    return own >= p.lower - kParamTolerance && own <= p.upper + kParamTolerance;
}

} // namespace

std::vector<std::unique_ptr<ZkGeCurve3d>> TevbDbSchematicPipe::worldCurves() const {
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    const int32_t count = segmentCount();
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<ZkGeCurve3d> c = getSegmentCurve(i);
        if (!c) return {};
        curves.push_back(std::move(c));
    }
    return curves;
}

Zkad::ErrorStatus TevbDbSchematicPipe::appendSegment(std::unique_ptr<ZkGeCurve3d>& curve,
                                                     const ZkGeVector3d& normal) {
    return setSegment(curve, normal, segmentCount());
}

Zkad::ErrorStatus TevbDbSchematicPipe::getStartParam(double& param) const {
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eInvalidInput;
    param = curves.front()->interval().lowerBound();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getEndParam(double& param) const {
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eInvalidInput;
    param = 0.0;
    for (const auto& c : curves)
        param += c->interval().upperBound();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getStartPoint(ZkGePoint3d& point) const {
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eInvalidInput;
    point = tevbCurveStartPoint(*curves.front());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getEndPoint(ZkGePoint3d& point) const {
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eInvalidInput;
    point = tevbCurveEndPoint(*curves.back());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getPointAtParam(double param, ZkGePoint3d& point) const {
    auto curves = worldCurves();
    for (const Placed& p : place(curves)) {
        if (!holdsParam(p, param)) continue;
        double own = param - p.offset;
        if (std::fabs(own - p.upper) <= kParamTolerance)
            point = p.curve->evalPoint(p.upper);
        else if (std::fabs(own - p.lower) <= kParamTolerance)
            point = p.curve->evalPoint(p.lower);
        else
            point = p.curve->evalPoint(own);
        return Zkad::eOk;
    }
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getParamAtPoint(const ZkGePoint3d& point,
                                                       double& param) const {
    auto curves = worldCurves();
    for (const Placed& p : place(curves)) {
        double own = 0.0;
        if (p.curve->isOn(point, own)) {
            param = own + p.offset;
            return Zkad::eOk;
        }
        if (point.isEqualTo(p.curve->evalPoint(p.lower), pointTol())) {
            param = p.lower + p.offset;
            return Zkad::eOk;
        }
        if (point.isEqualTo(p.curve->evalPoint(p.upper), pointTol())) {
            param = p.upper + p.offset;
            return Zkad::eOk;
        }
    }
    param = 0.0;
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getDistAtParam(double param, double& dist) const {
    auto curves = worldCurves();
    for (const Placed& p : place(curves)) {
        if (!holdsParam(p, param)) continue;
        double own = std::fmin(std::fmax(param - p.offset, p.lower), p.upper);
        dist = p.before + p.curve->length(p.lower, own);
        return Zkad::eOk;
    }
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getParamAtDist(double dist, double& param) const {
    auto curves = worldCurves();
    for (const Placed& p : place(curves)) {
        if (dist < p.before - kParamTolerance || dist > p.before + p.length + kParamTolerance)
            continue;
        param = p.curve->paramAtLength(p.lower, dist - p.before) + p.offset;
        return Zkad::eOk;
    }
    param = 0.0;
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getDistAtPoint(const ZkGePoint3d& point,
                                                      double& dist) const {
    auto curves = worldCurves();
    for (const Placed& p : place(curves)) {
        double own = 0.0;
        if (!p.curve->isOn(point, own)) continue;
        dist = p.before + p.curve->length(p.lower, own);
        return Zkad::eOk;
    }
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getPointAtDist(double dist, ZkGePoint3d& point) const {
    double param = 0.0;
    Zkad::ErrorStatus es = getParamAtDist(dist, param);
    if (es != Zkad::eOk) return es;
    return getPointAtParam(param, point);
}

Zkad::ErrorStatus TevbDbSchematicPipe::getClosestPointTo(const ZkGePoint3d& point,
                                                         ZkGePoint3d& closest) const {
    double along = 0.0;
    return closestPoint(point, closest, along);
}

Zkad::ErrorStatus TevbDbSchematicPipe::extendToParam(double param) {
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eInvalidInput;
    std::vector<Placed> placed = place(curves);
    const Placed& first = placed.front();
    const Placed& last = placed.back();
    int32_t index = -1;
    std::unique_ptr<ZkGeCurve3d> extended;
    // Only an end of the chain grows: the first segment backwards, the last forwards, each in
    // its own parameters. Extending every segment would make the chain overlap itself.
    if (param < first.lower + first.offset - kParamTolerance) {
        index = 0;
        double own = param - first.offset;
        ZkGePoint3d from = first.curve->evalPoint(own);
        ZkGePoint3d to = first.curve->evalPoint(first.upper);
        if (first.curve->type() == ZkGe::kLineSeg3d) {
            extended = std::make_unique<ZkGeLineSeg3d>(from, to);
        } else {
            ZkGe::ErrorCondition error = ZkGe::kOk;
            auto arc = std::make_unique<ZkGeCircArc3d>();
            arc->set(from, first.curve->evalPoint((own + first.upper) / 2.0), to, error);
            if (error != ZkGe::kOk) return Zkad::eInvalidInput;
            extended = std::move(arc);
        }
    } else if (param > last.upper + last.offset + kParamTolerance) {
        index = static_cast<int32_t>(placed.size()) - 1;
        double own = param - last.offset;
        ZkGePoint3d from = last.curve->evalPoint(last.lower);
        ZkGePoint3d to = last.curve->evalPoint(own);
        if (last.curve->type() == ZkGe::kLineSeg3d) {
            extended = std::make_unique<ZkGeLineSeg3d>(from, to);
        } else {
            ZkGe::ErrorCondition error = ZkGe::kOk;
            auto arc = std::make_unique<ZkGeCircArc3d>();
            arc->set(from, last.curve->evalPoint((last.lower + own) / 2.0), to, error);
            if (error != ZkGe::kOk) return Zkad::eInvalidInput;
            extended = std::move(arc);
        }
    } else {
        return Zkad::eOk;
    }
    const TevbGeCurve* record = getSegment(index);
    if (!record) return Zkad::eInvalidInput;
    ZkGeVector3d normal;
    if (const auto* arc = dynamic_cast<const ZkGeCircArc3d*>(extended.get()))
        normal = arc->normal();
    else
        normal = getImpForRead() ? getImpForRead()->pipeToWorld() * ZkGeVector3d(0, 0, 1)
                                 : ZkGeVector3d(0, 0, 1);
    return setSegment(extended, normal, index);
}

Zkad::ErrorStatus TevbDbSchematicPipe::getVertices(std::vector<ZkGePoint3d>& points) const {
    std::vector<ZkGePoint3d> ends;
    Zkad::ErrorStatus es = getEndPoints(ends);
    if (es != Zkad::eOk) return es;
    for (const ZkGePoint3d& p : ends)
        if (points.empty() || !p.isEqualTo(points.back())) points.push_back(p);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getVertexAt(int32_t index, ZkGePoint3d& point) const {
    std::vector<ZkGePoint3d> points;
    getVertices(points);
    if (index < 0 || index >= static_cast<int32_t>(points.size())) return Zkad::eNotApplicable;
    point = points[static_cast<size_t>(index)];
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getTrueLength(double& length) const {
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eNotApplicable;
    double run = 0.0;
    for (const Placed& p : place(curves))
        run += p.length;
    const double s = slope();
    length = std::sqrt((s * run) * (s * run) + run * run);
    if (hasRiseAt(true)) length += std::fabs(getRiseElevation(true) - elevation());
    if (hasRiseAt(false)) {
        double atEnd = elevation();
        elevationAtPoint(tevbCurveEndPoint(*curves.back()), atEnd, false);
        length += std::fabs(getRiseElevation(false) - atEnd);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::markChainEnds() {
    TevbImpSchematicPipe* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    auto curves = worldCurves();
    const size_t n = curves.size();
    for (size_t i = 0; i < n; ++i) {
        ZkGePoint3d s = tevbCurveStartPoint(*curves[i]);
        ZkGePoint3d e = tevbCurveEndPoint(*curves[i]);
        int touchStart = -1, touchEnd = -1;
        for (size_t j = 0; j < n && (touchStart < 0 || touchEnd < 0); ++j) {
            if (j == i) continue;
            ZkGePoint3d js = tevbCurveStartPoint(*curves[j]);
            ZkGePoint3d je = tevbCurveEndPoint(*curves[j]);
            if (touchStart < 0 && (s.isEqualTo(js) || s.isEqualTo(je)))
                touchStart = static_cast<int>(j);
            if (touchEnd < 0 && (e.isEqualTo(js) || e.isEqualTo(je))) touchEnd = static_cast<int>(j);
        }
        TevbGeCurve* record = imp->getSegment(static_cast<int32_t>(i));
        if (!record) continue;
        record->setStartFlag(touchStart < 0);
        record->setEndFlag(touchEnd < 0);
    }
    return Zkad::eOk;
}

namespace {

// The new curve of a segment one of whose ends moves: a line between its end points, an arc
// through a middle point that keeps the old bulge height on the old bulge's side. Null when the
// points are refused (coincident, or an arc's three on one line).
std::unique_ptr<ZkGeCurve3d> movedSegment(const ZkGeCurve3d& old, const ZkGePoint3d& start,
                                          const ZkGePoint3d& end) {
    if (start.isEqualTo(end)) return nullptr;
    if (old.type() != ZkGe::kCircArc3d) return std::make_unique<ZkGeLineSeg3d>(start, end);
    const auto& arc = static_cast<const ZkGeCircArc3d&>(old);
    ZkGePoint3d oldStart = tevbCurveStartPoint(arc);
    ZkGePoint3d oldEnd = tevbCurveEndPoint(arc);
    ZkGePoint3d oldMiddle = tevbCurveMidPoint(arc);
    ZkGePoint3d oldChordMid = oldStart + (oldEnd - oldStart) / 2.0;
    double h = oldChordMid.distanceTo(oldMiddle);
    if (arc.radius() < h) h -= arc.radius();
    ZkGePoint3d chordMid = start + (end - start) / 2.0;
    ZkGeVector3d half = (end - start) / 2.0;
    ZkGeVector3d side = arc.normal().crossProduct(half);
    if (side.isZeroLength()) return nullptr;
    side.normalize();
    // Turned to the side the old middle point lay on.
    ZkGeVector3d oldSide = oldMiddle - oldChordMid;
    if (oldSide.dotProduct(side) < 0.0) side = -side;
    ZkGePoint3d middle = chordMid + side * h;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    auto made = std::make_unique<ZkGeCircArc3d>();
    made->set(start, middle, end, error);
    if (error != ZkGe::kOk) return nullptr;
    return made;
}

} // namespace

Zkad::ErrorStatus TevbDbSchematicPipe::updateFromJoints() {
    TevbImpSchematicPipe* imp = getImpForWrite();
    if (!imp) return Zkad::eOk;
    uint32_t startIndex = 0, endIndex = 0;
    const ZkDbObjectId startMember = imp->getStartJoint(startIndex);
    const ZkDbObjectId endMember = imp->getEndJoint(endIndex);
    if (startMember.isNull() && endMember.isNull()) return Zkad::eOk;
    if (TevbServiceState* state = tevbServiceState())
        if (state->copyOperationActive) return Zkad::eOk;

    // The position of each joint's node; an end whose member does not open stays.
    auto nodePosition = [](const ZkDbObjectId& id, uint32_t index, ZkGePoint3d& at,
                           bool& stop) -> bool {
        if (id.isNull()) return false;
        TevDbLayoutTool* member = nullptr;
        if (zkdbOpenObject(member, id, ZkDb::kForRead) != Zkad::eOk) return false;
        const TevImpLayoutTool* tool = member->impForRead<TevImpLayoutTool>();
        bool got = tool && tool->getConnectorPoint(static_cast<int32_t>(index), at) == Zkad::eOk;
        member->close();
        if (!got) stop = true;
        return got;
    };
    bool stop = false;
    ZkGePoint3d startAt, endAt;
    const bool moveStart = nodePosition(startMember, startIndex, startAt, stop);
    if (stop) return Zkad::eOk;
    const bool moveEnd = nodePosition(endMember, endIndex, endAt, stop);
    if (stop || (!moveStart && !moveEnd)) return Zkad::eOk;

    const ZkGeMatrix3d toWorld = imp->pipeToWorld();
    const ZkGeMatrix3d toPipe = toWorld.inverse();
    auto flat = [&](const ZkGePoint3d& world) {
        ZkGePoint3d p = toPipe * world;
        return ZkGePoint3d(p.x, p.y, 0.0);
    };
    std::vector<ZkGePoint3d> nodes;
    {
        std::vector<int32_t> indices;
        imp->getConnectorIndices(indices);
        for (int32_t n : indices) {
            ZkGePoint3d p;
            imp->getConnectorPoint(n, p);
            nodes.push_back(p);
        }
    }
    auto moveEndOf = [&](int32_t segment, const ZkGePoint3d& target, const ZkGePoint3d& node) {
        std::unique_ptr<ZkGeCurve3d> curve = getSegmentCurve(segment);
        if (!curve) return;
        std::unique_ptr<ZkGeCurve3d> local = curve->copy();
        local->transformBy(toPipe);
        ZkGePoint3d s = tevbCurveStartPoint(*local);
        ZkGePoint3d e = tevbCurveEndPoint(*local);
        ZkGePoint3d nodeLocal = flat(node);
        const bool startMoves = s.distanceTo(nodeLocal) < e.distanceTo(nodeLocal);
        ZkGePoint3d goal = flat(target);
        if ((startMoves ? s : e).isEqualTo(goal, pointTol())) return;
        std::unique_ptr<ZkGeCurve3d> moved =
            startMoves ? movedSegment(*local, goal, e) : movedSegment(*local, s, goal);
        if (!moved) return;
        ZkGeVector3d normal = toWorld * ZkGeVector3d(0.0, 0.0, 1.0);
        if (const auto* arc = dynamic_cast<const ZkGeCircArc3d*>(moved.get()))
            normal = toWorld * arc->normal();
        moved->transformBy(toWorld);
        setSegment(moved, normal, segment);
    };
    const int32_t count = segmentCount();
    if (count > 0 && moveStart && !nodes.empty()) moveEndOf(0, startAt, nodes.front());
    if (count > 0 && moveEnd && nodes.size() >= 2) moveEndOf(count - 1, endAt, nodes[1]);
    imp->clearNeedsUpdate();
    return Zkad::eOk;
}

void TevbDbSchematicPipe::subClose() {
    if (isWriteEnabled() && isModifiedInOpen()) {
        markChainEnds();
        ZkDbDatabase* db = database();
        TevbImpSchematicPipe* imp = getImpForWrite();
        if (imp && imp->needsUpdate() && !(db && db->isUndoing())) updateFromJoints();
    }
    TevbDbBuildingServiceMember::subClose();
}

// ---------------------------------------------------------------------------------------------
// The style's sample

TevbDbSchematicPipe* TevbDbSchematicPipeStyle::createSampleEntity() const {
    auto* pipe = new TevbDbSchematicPipe;
    if (ZkDbDatabase* db = database()) pipe->setDatabaseDefaults(db);
    pipe->setStyleId(objectId());
    tevbApplyLayerKey(pipe, nullptr);
    const ZkGeVector3d up(0.0, 0.0, 1.0);
    std::unique_ptr<ZkGeCurve3d> first =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(30, 0, 0));
    std::unique_ptr<ZkGeCurve3d> second =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(30, 0, 0), ZkGePoint3d(60, 30, 0));
    pipe->appendSegment(first, up);
    pipe->appendSegment(second, up);
    return pipe;
}

// ---------------------------------------------------------------------------------------------
// Chain order

namespace {

struct ChainEntry {
    std::unique_ptr<TevbGeCurve> record;
    ZkGePoint3d start() const { return record->getCurveStartPoint(); }
    ZkGePoint3d end() const { return record->getCurveEndPoint(); }
};

std::unique_ptr<TevbGeCurve> copyOf(const TevbGeCurve& record) {
    auto copy = std::make_unique<TevbGeCurve>();
    copy->copyFrom(&record);
    return copy;
}

// Turns a segment round: a line starts at its old end and runs back, an arc toggles its
// reversed flag.
void flip(TevbGeCurve& record) {
    if (record.getPathType() == kTevbPathLine) {
        ZkGePoint3d end = record.getCurveEndPoint();
        record.setStartPoint(end);
        record.setDirection(-record.getDirection());
    } else {
        record.setReversed(!record.isReversed());
    }
}

// The first entry with an end at point: its index and whether it is its start (start tested
// first); -1 when none.
int touching(const std::vector<ChainEntry>& chain, const ZkGePoint3d& point, bool& atStart) {
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].start().isEqualTo(point, pointTol())) {
            atStart = true;
            return static_cast<int>(i);
        }
        if (chain[i].end().isEqualTo(point, pointTol())) {
            atStart = false;
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

Zkad::ErrorStatus TevbDbSchematicPipe::rebuildChain() {
    TevbImpSchematicPipe* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    const int32_t count = imp->segmentCount();
    std::vector<std::unique_ptr<TevbGeCurve>> current;
    for (int32_t i = 0; i < count; ++i)
        if (const TevbGeCurve* record = imp->getSegment(i)) current.push_back(copyOf(*record));
    for (int pass = 0; pass < 5 * count; ++pass) {
        std::vector<ChainEntry> chain;
        std::vector<ChainEntry> deferred;
        bool repeat = false;
        for (size_t k = 0; k < current.size(); ++k) {
            ChainEntry entry{copyOf(*current[k])};
            const ZkGePoint3d s = entry.start();
            const ZkGePoint3d e = entry.end();
            bool sAtStart = false, eAtStart = false;
            const int w = touching(chain, s, sAtStart);
            const int a = touching(chain, e, eAtStart);
            auto bySRule = [&] {
                if (sAtStart) {
                    flip(*entry.record);
                    chain.insert(chain.begin() + w, std::move(entry));
                } else {
                    chain.insert(chain.begin() + w + 1, std::move(entry));
                }
            };
            auto byERule = [&] {
                if (eAtStart) {
                    chain.insert(chain.begin() + a, std::move(entry));
                } else {
                    flip(*entry.record);
                    chain.insert(chain.begin() + a + 1, std::move(entry));
                }
            };
            if (w >= 0 && a >= 0 && std::abs(w - a) == 1) {
                if (a == w + 1 && !sAtStart && eAtStart) {
                    chain.insert(chain.begin() + w + 1, std::move(entry));
                } else {
                    repeat = true;
                    if (a < w)
                        byERule();
                    else
                        bySRule();
                }
            } else if (w >= 0) {
                bySRule();
            } else if (a >= 0) {
                byERule();
            } else if (k == 0) {
                chain.push_back(std::move(entry));
            } else {
                deferred.push_back(std::move(entry));
                repeat = true;
            }
        }
        current.clear();
        for (auto* list : {&chain, &deferred})
            for (ChainEntry& entry : *list)
                current.push_back(std::move(entry.record));
        if (!repeat) break;
    }
    imp->removeAllSegments();
    for (const auto& record : current)
        imp->appendSegmentRecord(*record);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Offset

namespace {

// The intersection of the unbounded lines through two segments; false for parallel lines.
bool lineIntersection(const ZkGeLineSeg3d& a, const ZkGeLineSeg3d& b, ZkGePoint3d& at) {
    const ZkGePoint3d p1 = a.startPoint();
    const ZkGeVector3d d1 = a.endPoint() - p1;
    const ZkGePoint3d p2 = b.startPoint();
    const ZkGeVector3d d2 = b.endPoint() - p2;
    const ZkGeVector3d cross = d1.crossProduct(d2);
    const double denominator = cross.dotProduct(cross);
    if (denominator <= 1e-20) return false;
    const double t = (p2 - p1).crossProduct(d2).dotProduct(cross) / denominator;
    at = p1 + d1 * t;
    return true;
}

} // namespace

Zkad::ErrorStatus TevbDbSchematicPipe::getOffsetCurves(
    double distance, std::vector<std::unique_ptr<TevbDbSchematicPipe>>& clones) const {
    const TevbImpSchematicPipe* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eInvalidInput;
    const ZkGeVector3d entityNormal = imp->pipeToWorld() * ZkGeVector3d(0.0, 0.0, 1.0);

    std::vector<std::unique_ptr<ZkGeCurve3d>> offset(curves.size());
    std::vector<int32_t> dropped;
    for (size_t i = 0; i < curves.size(); ++i) {
        const ZkGeCurve3d& c = *curves[i];
        if (c.type() == ZkGe::kLineSeg3d) {
            std::vector<std::unique_ptr<ZkGeCurve3d>> out;
            if (c.getTrimmedOffset(distance, entityNormal, out) && !out.empty())
                offset[i] = std::move(out.front());
        } else if (c.type() == ZkGe::kCircArc3d) {
            const auto& arc = static_cast<const ZkGeCircArc3d&>(c);
            const double d = arc.normal().isEqualTo(entityNormal) ? distance : -distance;
            const double radius = arc.radius() + d;
            // An arc offset through its centre vanishes: it is left out of the clone.
            if (radius <= 0.0) {
                dropped.push_back(static_cast<int32_t>(i));
                continue;
            }
            offset[i] = std::make_unique<ZkGeCircArc3d>(arc.center(), arc.normal(), arc.refVec(),
                                                        radius, arc.startAng(), arc.endAng());
        }
    }
    // Neighbouring lines meet at their intersection again.
    for (size_t i = 1; i < offset.size(); ++i) {
        if (!offset[i - 1] || !offset[i]) continue;
        if (offset[i - 1]->type() != ZkGe::kLineSeg3d || offset[i]->type() != ZkGe::kLineSeg3d)
            continue;
        auto& before = static_cast<ZkGeLineSeg3d&>(*offset[i - 1]);
        auto& after = static_cast<ZkGeLineSeg3d&>(*offset[i]);
        ZkGePoint3d corner;
        if (!lineIntersection(before, after, corner)) continue;
        before.set(before.startPoint(), corner);
        after.set(corner, after.endPoint());
    }

    auto clone = std::make_unique<TevbDbSchematicPipe>();
    TevbImpSchematicPipe* cloneImp = clone->getImpForWrite();
    if (!cloneImp || cloneImp->copyFrom(imp) != Zkad::eOk) return Zkad::eInvalidInput;
    for (size_t i = 0; i < offset.size(); ++i) {
        if (!offset[i]) continue;
        ZkGeVector3d normal = entityNormal;
        if (const auto* arc = dynamic_cast<const ZkGeCircArc3d*>(offset[i].get()))
            normal = arc->normal();
        clone->setSegment(offset[i], normal, static_cast<int32_t>(i));
    }
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
        cloneImp->removeSegment(*it);
    clones.push_back(std::move(clone));
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Split at points

namespace {

// The span of a line segment or circular arc between two of its own parameters.
std::unique_ptr<ZkGeCurve3d> spanOf(const ZkGeCurve3d& curve, double from, double to) {
    if (curve.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
        return std::make_unique<ZkGeCircArc3d>(arc.center(), arc.normal(), arc.refVec(),
                                               arc.radius(), from, to);
    }
    return std::make_unique<ZkGeLineSeg3d>(curve.evalPoint(from), curve.evalPoint(to));
}

} // namespace

Zkad::ErrorStatus TevbDbSchematicPipe::splitCurveAtPoints(
    const std::vector<ZkGePoint3d>& points, std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    if (points.empty()) return Zkad::eInvalidInput;
    std::vector<std::pair<double, ZkGePoint3d>> sorted;
    for (const ZkGePoint3d& p : points) {
        double param = 0.0;
        getParamAtPoint(p, param);
        sorted.emplace_back(param, p);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& curve : worldCurves()) {
        const ZkGeInterval range = curve->interval();
        double from = range.lowerBound();
        for (const auto& entry : sorted) {
            double own = 0.0;
            if (!curve->isOn(entry.second, own)) continue;
            if (own - from > 1e-12) {
                curves.push_back(spanOf(*curve, from, own));
                from = own;
            }
        }
        if (range.upperBound() - from > 1e-12) curves.push_back(spanOf(*curve, from, range.upperBound()));
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getClassID(TevClassId& id) const {
    return runnelClassId(kRunnelSchematicPipeClassIdString, id);
}
