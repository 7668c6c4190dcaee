#include "runnel45/pipe/schematicpipe.h"

#include "runnel45/base/strings.h"
#include "runnel45/pipe/pipechain.h"
#include "runnel45/pipe/pipestyle.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/family/jointnotice.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/family/samplechain.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/layouttool.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ui/output.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <utility>

TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicPipe, TevbDbBuildingServiceMember,
                         &TevbDbSchematicPipe::create)

using namespace runnelpipe;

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

int32_t PipeChain::pieceCount() const {
    return pipe_.segmentCount();
}

std::unique_ptr<ZkDbCurve> PipeChain::pieceCurve(int32_t i) const {
    std::unique_ptr<ZkGeCurve3d> curve = pipe_.getSegmentCurve(i);
    return curve ? tevbMakeDatabaseCurve(*curve) : nullptr;
}

std::unique_ptr<ZkGeCurve3d> PipeChain::pieceGeometry(int32_t i) const {
    return pipe_.getSegmentCurve(i);
}

std::vector<Placed> runnelpipe::place(const TevbDbSchematicPipe& pipe,
                                      const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    std::vector<TevbChainPlace> places;
    if (tevbChainPlaces(PipeChain(pipe), places) != Zkad::eOk || places.size() != curves.size())
        return {};
    std::vector<Placed> out;
    for (size_t i = 0; i < curves.size(); ++i) {
        const TevbChainPlace& p = places[i];
        out.push_back({curves[i].get(), p.start, p.end, p.offset, p.before, p.length});
    }
    return out;
}

// The pipe's parameters are its segments' geometry-curve parameters (a line runs 0 to 1), not
// the host curves' (a line runs 0 to its length): its chain says so, and the chain walk takes
// the queries that take or give a parameter through the geometry curves.
std::unique_ptr<TevbCurveChain> TevbDbSchematicPipe::curveChain() const {
    return std::make_unique<PipeChain>(*this);
}

// The walk's distance alone would take a parameter before the start as the start: one that no
// segment holds has none.
Zkad::ErrorStatus TevbDbSchematicPipe::getDistAtParam(double param, double& dist) const {
    const PipeChain chain(*this);
    int32_t index = 0;
    double local = 0.0;
    if (tevbChainPieceAtParam(chain, param, index, local) != Zkad::eOk) return Zkad::eInvalidInput;
    return tevbChainDistAtParam(chain, param, dist);
}

Zkad::ErrorStatus TevbDbSchematicPipe::getClosestPointTo(const ZkGePoint3d& point,
                                                         ZkGePoint3d& closest) const {
    double along = 0.0;
    return closestPoint(point, closest, along);
}

Zkad::ErrorStatus TevbDbSchematicPipe::getVertices(std::vector<ZkGePoint3d>& points) const {
    std::vector<ZkGePoint3d> ends;
    Zkad::ErrorStatus es = getEndPoints(ends);
    if (es != Zkad::eOk) return es;
    for (const ZkGePoint3d& p : ends)
        if (points.empty() || !zkgeSamePoint(p, points.back())) points.push_back(p);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getVertexAt(int32_t index, ZkGePoint3d& point) const {
    std::vector<ZkGePoint3d> points;
    getVertices(points);
    if (index < 0 || index >= static_cast<int32_t>(points.size())) return Zkad::eNotApplicable;
    point = points[static_cast<size_t>(index)];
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
            if (touchStart < 0 && (zkgeSamePoint(s, js) || zkgeSamePoint(s, je)))
                touchStart = static_cast<int>(j);
            if (touchEnd < 0 && (zkgeSamePoint(e, js) || zkgeSamePoint(e, je)))
                touchEnd = static_cast<int>(j);
        }
        TevbGeCurve* record = imp->getSegment(static_cast<int32_t>(i));
        if (!record) continue;
        // An arc runs the way the chain's indices run: when a later segment meets its start or
        // an earlier one its end, it is turned round. Its flags then name its ends as it runs
        // now, so the open end keeps its mark.
        const bool againstChain =
            touchStart > static_cast<int>(i) || (touchEnd >= 0 && touchEnd < static_cast<int>(i));
        if (againstChain && record->getPathType() == kTevbPathArc && !record->isReversed()) {
            Zkad::ErrorStatus es = record->setReversed(true);
            if (es != Zkad::eOk) return es;
            std::swap(touchStart, touchEnd);
        }
        record->setStartFlag(touchStart < 0);
        record->setEndFlag(touchEnd < 0);
    }
    return Zkad::eOk;
}

namespace {

// The new curve of a segment one of whose ends moves: a line between its end points, an arc
// re-fitted through its ends at its old sagitta on its old side (an arc over half a circle
// keeps its bulge too). Null when the points are refused.
std::unique_ptr<ZkGeCurve3d> movedSegment(const ZkGeCurve3d& old, const ZkGePoint3d& start,
                                          const ZkGePoint3d& end) {
    if (zkgeSamePoint(start, end)) return nullptr;
    if (old.type() != ZkGe::kCircArc3d) return std::make_unique<ZkGeLineSeg3d>(start, end);
    const auto& arc = static_cast<const ZkGeCircArc3d&>(old);
    return tevbArcKeepingSagitta(tevbCurveStartPoint(arc), tevbCurveEndPoint(arc),
                                 tevbCurveMidPoint(arc), arc.normal(), start, end);
}

} // namespace

Zkad::ErrorStatus TevbDbSchematicPipe::updateFromJoints() {
    TevbImpSchematicPipe* imp = getImpForWrite();
    if (!imp) return Zkad::eOk;
    uint32_t startIndex = 0, endIndex = 0;
    const ZkDbObjectId startMember = imp->getStartJoint(startIndex);
    const ZkDbObjectId endMember = imp->getEndJoint(endIndex);
    if (startMember.isNull() && endMember.isNull()) return Zkad::eOk;
    // A copy that involves this drawing lays its objects down as they are.
    if (const TevbServiceState* state = tevbServiceState())
        if (state->copyOperationActive && tevIsDatabaseBeingCopied(database())) return Zkad::eOk;

    // The position of each joint's node; an end whose member does not open stays. While an
    // undo holds the member (84), the layout tool in the undo's hands answers for it; when that
    // is this pipe or not open for read, or an opened member gives no position, the update stops.
    auto nodePosition = [this](const ZkDbObjectId& id, uint32_t index, ZkGePoint3d& at,
                               bool& stop) -> bool {
        if (id.isNull()) return false;
        const auto node = static_cast<int32_t>(index);
        TevDbLayoutTool* member = nullptr;
        const Zkad::ErrorStatus es = tevOpenLayoutTool(member, id, ZkDb::kForRead);
        bool got = false;
        if (es == Zkad::eOk) {
            got = tevGetLayoutPoint(member, node, at) == Zkad::eOk;
            member->close();
        } else if (es == Zkad::eWasOpenedForUndo) {
            ZkDbEntity* held = tevObjectManagerEntity(id.database());
            const auto* heldTool = held ? TevDbLayoutTool::cast(held) : nullptr;
            if (!heldTool) return false;
            got = held != this && held->assertReadEnabled() &&
                  tevGetLayoutPoint(heldTool, node, at) == Zkad::eOk;
        } else {
            return false;
        }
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
    bool rewritten = false;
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
        if (zkgeSamePoint(startMoves ? s : e, goal, pointTol())) return;
        std::unique_ptr<ZkGeCurve3d> moved =
            startMoves ? movedSegment(*local, goal, e) : movedSegment(*local, s, goal);
        if (!moved) return;
        ZkGeVector3d normal = toWorld * ZkGeVector3d(0.0, 0.0, 1.0);
        if (const auto* arc = dynamic_cast<const ZkGeCircArc3d*>(moved.get()))
            normal = toWorld * arc->normal();
        moved->transformBy(toWorld);
        if (setSegment(moved, normal, segment) == Zkad::eOk) rewritten = true;
    };
    const int32_t count = segmentCount();
    if (count > 0 && moveStart && !nodes.empty()) moveEndOf(0, startAt, nodes.front());
    if (count > 0 && moveEnd && nodes.size() >= 2) moveEndOf(count - 1, endAt, nodes[1]);
    // A rewritten segment is a new piece without the chain's open-end marks: mark them again, so
    // that the pipe's nodes name its moved ends to whoever asks before its next change (the
    // members joined to it, and a follow asked for while an undo holds its member).
    if (rewritten) markChainEnds();
    imp->clearNeedsUpdate();
    return Zkad::eOk;
}

void TevbDbSchematicPipe::subClose() {
    const bool modified = isWriteEnabled() && isModifiedInOpen();
    if (modified) {
        markChainEnds();
        // Every change goes back to the joints, not only one that marked the pipe to follow
        // them: a joined pipe moved by itself returns to its joints, and one moved together with
        // the member it is joined to (which moved it along already) ends where that member's
        // node is, not moved a second time.
        ZkDbDatabase* db = database();
        if (!(db && db->isUndoing())) updateFromJoints();
    }
    // Every close keeps the box, the crossing neighbours query the drawing with it.
    if (const TevbImpSchematicPipe* imp = getImpForRead()) imp->refreshExtentsCache();
    if (modified && crossingUpdate_) updateCrossingNeighbours();
    crossingUpdate_ = true;
    TevbDbBuildingServiceMember::subClose();
}

// ---------------------------------------------------------------------------------------------
// The style's sample

TevbDbSchematicPipe* TevbDbSchematicPipeStyle::createSampleEntity() const {
    return tevbSampleChainMember<TevbDbSchematicPipe>(
        *this, [](TevbDbSchematicPipe& pipe, std::unique_ptr<ZkGeCurve3d>& path,
                  const ZkGeVector3d& up) { pipe.appendSegment(path, up); });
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
        if (zkgeSamePoint(chain[i].start(), point, pointTol())) {
            atStart = true;
            return static_cast<int>(i);
        }
        if (zkgeSamePoint(chain[i].end(), point, pointTol())) {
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

// The whole line or circle a segment lies on.
struct Carrier {
    bool circle = false;
    ZkGePoint3d point; // a point of the line, or the centre
    ZkGeVector3d axis; // the line's unit direction, or the circle's unit normal
    double radius = 0.0;
};

Carrier carrierOf(const ZkGeCurve3d& curve) {
    Carrier c;
    if (curve.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
        c.circle = true;
        c.point = arc.center();
        c.axis = arc.normal().normal();
        c.radius = arc.radius();
    } else {
        c.point = tevbCurveStartPoint(curve);
        c.axis = (tevbCurveEndPoint(curve) - c.point).normal();
    }
    return c;
}

// The half chord, as a share of the radius, below which a line is taken to touch a circle.
constexpr double kTangentShare = 1e-6;

// Where a line meets a circle of the same plane.
void lineCircle(const Carrier& line, const Carrier& circle, std::vector<ZkGePoint3d>& out) {
    const ZkGePoint3d foot =
        line.point + line.axis * (circle.point - line.point).dotProduct(line.axis);
    const double gap = foot.distanceTo(circle.point);
    const double r2 = circle.radius * circle.radius;
    const double h2 = r2 - gap * gap;
    // A line touching the circle within the tolerance meets it once.
    if (h2 < -kParamTolerance * r2) return;
    // So does a line whose half chord is only the rounding of the square root at a tangent (a
    // millionth of the radius): at the foot, whichever side asks and wherever the pipe stands.
    if (h2 <= kTangentShare * kTangentShare * r2) {
        out.push_back(foot);
        return;
    }
    const double h = std::sqrt(h2);
    out.push_back(foot + line.axis * h);
    if (h > kParamTolerance) out.push_back(foot - line.axis * h);
}

// Where the whole lines or circles of two segments of one plane meet.
std::vector<ZkGePoint3d> carrierCrossings(const Carrier& a, const Carrier& b) {
    std::vector<ZkGePoint3d> out;
    if (!a.circle && !b.circle) {
        const ZkGeVector3d cross = a.axis.crossProduct(b.axis);
        const double denominator = cross.dotProduct(cross);
        if (denominator <= 1e-20) return out;
        const double t = (b.point - a.point).crossProduct(b.axis).dotProduct(cross) / denominator;
        out.push_back(a.point + a.axis * t);
    } else if (!a.circle) {
        lineCircle(a, b, out);
    } else if (!b.circle) {
        lineCircle(b, a, out);
    } else {
        const ZkGeVector3d between = b.point - a.point;
        const double d = between.length();
        if (d <= kParamTolerance || d > a.radius + b.radius + kParamTolerance ||
            d < std::fabs(a.radius - b.radius) - kParamTolerance)
            return out;
        const ZkGeVector3d u = between / d;
        const double along = (a.radius * a.radius - b.radius * b.radius + d * d) / (2.0 * d);
        const double h = std::sqrt(std::fmax(a.radius * a.radius - along * along, 0.0));
        const ZkGePoint3d middle = a.point + u * along;
        const ZkGeVector3d across = a.axis.crossProduct(u).normal();
        out.push_back(middle + across * h);
        if (h > kParamTolerance) out.push_back(middle - across * h);
    }
    return out;
}

// Of the crossings of two segments' carriers, the one nearest to point; point itself when they
// do not meet.
ZkGePoint3d nearestCrossing(const ZkGeCurve3d& a, const ZkGeCurve3d& b, const ZkGePoint3d& point) {
    ZkGePoint3d best = point;
    double gap = -1.0;
    for (const ZkGePoint3d& p : carrierCrossings(carrierOf(a), carrierOf(b))) {
        const double d = p.distanceTo(point);
        if (gap < 0.0 || d < gap) {
            gap = d;
            best = p;
        }
    }
    return best;
}

} // namespace

Zkad::ErrorStatus TevbDbSchematicPipe::getOffsetCurves(
    double distance, std::vector<std::unique_ptr<TevbDbSchematicPipe>>& clones) const {
    const TevbImpSchematicPipe* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    if (tevFrameworkManager()->commandName() == "OFFSET")
        zkuiPrintf("%s", runnelText(kRunnelOffsetHint).c_str());
    auto curves = worldCurves();
    if (curves.empty()) return Zkad::eInvalidInput;
    const ZkGeVector3d entityNormal = this->entityNormal();
    const size_t n = curves.size();

    // Each segment offset on its own; an arc offset through its centre vanishes and is left
    // out of the clone, its neighbours meeting on the line from its centre to its middle.
    std::vector<std::unique_ptr<ZkGeCurve3d>> offset(n);
    std::vector<std::unique_ptr<ZkGeCurve3d>> stand(n);
    for (size_t i = 0; i < n; ++i) {
        offset[i] = offsetOf(*curves[i], distance, entityNormal);
        if (!offset[i] && curves[i]->type() == ZkGe::kCircArc3d) {
            const auto& arc = static_cast<const ZkGeCircArc3d&>(*curves[i]);
            stand[i] = std::make_unique<ZkGeLineSeg3d>(arc.center(), tevbCurveMidPoint(arc));
        }
    }
    auto neighbour = [&](size_t i) -> const ZkGeCurve3d* {
        return offset[i] ? offset[i].get() : stand[i].get();
    };
    // Neighbours meet again: a segment starts where the carrier of the one before it crosses
    // its own nearest to its start, and ends where the next one's crosses it nearest to its end.
    std::vector<std::unique_ptr<ZkGeCurve3d>> rewritten(n);
    for (size_t i = 0; i < n; ++i) {
        if (!offset[i]) continue;
        const ZkGeCurve3d& own = *offset[i];
        ZkGePoint3d s = tevbCurveStartPoint(own);
        ZkGePoint3d e = tevbCurveEndPoint(own);
        if (i > 0) {
            const ZkGeCurve3d* before =
                rewritten[i - 1] ? rewritten[i - 1].get() : neighbour(i - 1);
            if (before) s = nearestCrossing(*before, own, s);
        }
        if (i + 1 < n)
            if (const ZkGeCurve3d* after = neighbour(i + 1)) e = nearestCrossing(*after, own, e);
        if (own.type() == ZkGe::kLineSeg3d) {
            if (!zkgeSamePoint(s, e)) rewritten[i] = std::make_unique<ZkGeLineSeg3d>(s, e);
        } else {
            ZkGe::ErrorCondition error = ZkGe::kOk;
            auto arc = std::make_unique<ZkGeCircArc3d>();
            arc->set(s, tevbCurveMidPoint(own), e, error);
            if (error == ZkGe::kOk) rewritten[i] = std::move(arc);
        }
        // Ends that cannot be joined keep the segment's own offset.
        if (!rewritten[i]) rewritten[i] = own.copy();
    }

    // The clone is a copy as the host makes one: unjoined.
    std::unique_ptr<TevbDbSchematicPipe> clone = unjoinedClone();
    TevbImpSchematicPipe* cloneImp = clone ? clone->getImpForWrite() : nullptr;
    if (!cloneImp) return Zkad::eInvalidInput;
    cloneImp->removeAllSegments();
    for (auto& curve : rewritten) {
        if (!curve) continue;
        Zkad::ErrorStatus es = clone->writeSegment(curve, clone->segmentCount());
        if (es != Zkad::eOk) return es;
    }
    clones.push_back(std::move(clone));
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Split at points

Zkad::ErrorStatus
TevbDbSchematicPipe::splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                                        std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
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
        if (range.upperBound() - from > 1e-12)
            curves.push_back(spanOf(*curve, from, range.upperBound()));
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematicPipe::getClassID(TevClassId& id) const {
    return runnelClassId(kRunnelSchematicPipeClassIdString, id);
}

void TevbDbSchematicPipe::notifyRelated(ZkDbObject* object, int kind, int flag) {
    TevbDbBuildingServiceMember::notifyRelated(object, kind, flag);
    if (!tevbFollowJoinedMember(*this, object, kind)) return;
    if (TevbImpSchematicPipe* imp = getImpForWrite()) imp->markNeedsUpdate();
}

namespace {

// The pipe's joints are the members at its ends while it is joined.
class PipeKind : public TevbMemberKind {
public:
    bool endConnections(const ZkDbObject& member, ZkDbObjectId& first,
                        ZkDbObjectId& second) const override {
        const auto* pipe = TevbDbSchematicPipe::cast(&member);
        if (!pipe || !pipe->isJoined()) return false;
        uint32_t index = 0;
        first = pipe->getStartJoint(index);
        second = pipe->getEndJoint(index);
        return true;
    }
};

const PipeKind kPipeKind;

} // namespace

void runnelRegisterPipeKind() {
    tevbRegisterMemberKind(TevbDbSchematicPipe::desc(), &kPipeKind);
}

void runnelUnregisterPipeKind() {
    tevbUnregisterMemberKind(TevbDbSchematicPipe::desc(), &kPipeKind);
}
