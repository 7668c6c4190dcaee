// The multi-segment entity: writing curves into the chain, the host's curve protocol over the
// chain where a smooth path changes it (the rest is family/chaincurve.h), the joint cuts and
// the close hook.

#include "tessaly45/flex/multisegment.h"

#include "tessaly45/family/chainframe.h"
#include "tessaly45/family/sweepchain.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/writeupgrade.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/geometry/chaincurve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/mitre.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/notices.h"
#include "tevdisplay/display.h"
#include "tevresmgr/strings.h"
#include "zk/db/curve.h"
#include "zk/db/curveprojected.h"
#include "zk/db/database.h"
#include "zk/db/spline.h"
#include "zk/db/traits.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"
#include "zk/ge/pointtol.h"

#include <cmath>

namespace {

// The string the entity's automation identifier is parsed from.
constexpr int kMultiSegmentClassIdString = 36;
TevClassId gMultiSegmentClassId{};

// Segment i alone as a chain of one piece (none when there is no segment i).
class OneSegment : public TevbCurveChain {
public:
    OneSegment(const TevbDbMultiSegment* member, int32_t i) : member_(member), i_(i) {}
    int32_t pieceCount() const override {
        const TevbImpMultiSegment* imp = member_->getImpForRead();
        return imp && i_ >= 0 && i_ < imp->getSegmentCount() ? 1 : 0;
    }
    std::unique_ptr<ZkDbCurve> pieceCurve(int32_t k) const override {
        return k == 0 ? member_->getSegmentCurve(i_) : nullptr;
    }

private:
    const TevbDbMultiSegment* member_;
    int32_t i_;
};

// The up vector a segment's curve is written with: +Z stands in for a zero one, which would
// leave the member without a frame.
ZkGeVector3d segmentUp(const ZkGeVector3d& givenUp) {
    return givenUp.isZeroLength() ? ZkGeVector3d::kZAxis : givenUp.normal();
}

// Places an unplaced chain by the line or arc written into its segment 0, the chain's Z axis
// the up vector (segmentUp) normalised once more (family/chainframe.h): the placement's refusal
// (3), the chain left unplaced.
Zkad::ErrorStatus placeBySegment0(TevbImpMultiSegment& imp, const ZkGeCurve3d& curve,
                                  const ZkGeVector3d& up) {
    return tevbPlaceByFirstCurve(imp, curve, up, up.normal());
}

// Adds sweep at index i of member's chain through add (the implementation's append or insert; 3
// when it refuses), then writes the sweep's own path back there with its normal as up vector:
// the write-back's status. A sweep added at 0 places an unplaced chain before the chain grows,
// so that an up vector the placement refuses (3) leaves the chain as it was.
template <class Add>
Zkad::ErrorStatus addSweepAt(TevbDbMultiSegment& member, TevbImpMultiSegment& imp, int32_t i,
                             std::unique_ptr<TevbGeCurveSweep> sweep, Add add) {
    // A sweep's path is a line or an arc.
    std::unique_ptr<ZkGeCurve3d> path = sweep->makeGeCurve();
    const ZkGeVector3d up = sweep->getNormal();
    if (i == 0) {
        Zkad::ErrorStatus es = placeBySegment0(imp, *path, segmentUp(up));
        if (es != Zkad::eOk) return es;
    }
    if (add(std::move(sweep)) != Zkad::eOk) return Zkad::eInvalidInput;
    return member.setSegmentCurve(path, up, i);
}

} // namespace

Zkad::ErrorStatus TevbDbMultiSegment::getClassID(TevClassId& id) const {
    return tevbCachedClassId(gMultiSegmentClassId, kMultiSegmentClassIdString, id);
}

Zkad::ErrorStatus TevbDbMultiSegment::getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const {
    return tevbMemberPlane(getImpForRead(), plane, type);
}

// ---------------------------------------------------------------------------------------------
// Writing the chain

Zkad::ErrorStatus TevbDbMultiSegment::setSegmentCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                                      const ZkGeVector3d& givenUp, int32_t i) {
    const ZkGeVector3d up = segmentUp(givenUp);
    TevbImpMultiSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (i < 0) return Zkad::eInvalidInput;
    // The curve is tested before the chain grows: a refused curve leaves no path-less
    // segments behind.
    if (!curve) {
        imp->invalidateCache();
        return Zkad::eInvalidInput;
    }
    const bool isLine = curve->type() == ZkGe::kLineSeg3d;
    const bool isArc = curve->type() == ZkGe::kCircArc3d;
    // Only a spline given by its fit points is a smooth path: a NURBS curve of control points
    // alone is a curve of another kind, refused and left with the caller.
    const bool fitSpline = curve->type() == ZkGe::kCubicSplineCurve3d ||
                           (curve->type() == ZkGe::kNurbCurve3d &&
                            static_cast<const ZkGeNurbCurve3d&>(*curve).hasFitData());
    if (fitSpline) return setSmoothPath(curve, up);
    if (!isLine && !isArc) return Zkad::eInvalidInput;
    if (i == 0) {
        // Placed before the chain grows: an up vector the placement refuses leaves no segment
        // behind.
        Zkad::ErrorStatus es = placeBySegment0(*imp, *curve, up);
        if (es != Zkad::eOk) return es;
    }
    for (int32_t n = imp->getSegmentCount(); n <= i; ++n) {
        Zkad::ErrorStatus es = imp->appendSegment(std::make_unique<TevbGeCurveSweep>());
        if (es != Zkad::eOk) return es;
    }
    curve->transformBy(imp->placement().inverse());
    ZkGeVector3d localUp = up;
    localUp.transformBy(imp->placement().inverse());
    TevbGeCurveSweep* sweep = imp->getSegment(i);
    Zkad::ErrorStatus es =
        sweep->setPathFromCurve(curve, localUp.isZeroLength() ? ZkGeVector3d::kZAxis : localUp);
    imp->invalidateCache();
    return es;
}

// A whole spline: the chain becomes the lines between its fit points, each end marked as a
// vertex of the smooth path; a fit-data NURBS curve gives its end tangents to the end faces.
Zkad::ErrorStatus TevbDbMultiSegment::setSmoothPath(std::unique_ptr<ZkGeCurve3d>& curve,
                                                    const ZkGeVector3d& up) {
    TevbImpMultiSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    const auto* spline = static_cast<const ZkGeSplineEnt3d*>(curve.get());
    const std::vector<ZkGePoint3d> fit = spline->fitPoints();
    // Fit points that give no line would leave the member with no segment at all: such a
    // spline is refused (and deleted) before the chain is touched.
    bool givesALine = false;
    for (size_t k = 0; k + 1 < fit.size() && !givesALine; ++k)
        givesALine = !zkgeSamePoint(fit[k], fit[k + 1]);
    if (!givesALine) {
        curve.reset();
        return Zkad::eInvalidInput;
    }
    imp->removeAllSegments();
    if (imp->getSegmentCount() != 0) {
        curve.reset();
        return Zkad::eInvalidInput;
    }
    ZkGeVector3d startTangent, endTangent;
    spline->getFitTangents(startTangent, endTangent);
    const bool nurbs = curve->type() == ZkGe::kNurbCurve3d;
    curve.reset();
    const ZkGeVector3d normal = up.isZeroLength() ? ZkGeVector3d::kZAxis : up.normal();
    for (size_t k = 0; k + 1 < fit.size(); ++k) {
        if (zkgeSamePoint(fit[k], fit[k + 1])) continue;
        auto sweep = std::make_unique<TevbGeCurveSweep>();
        std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(fit[k], fit[k + 1]);
        if (sweep->setPathFromCurve(line, normal) != Zkad::eOk) continue;
        sweep->setFlagBit17(true);
        sweep->setFlagBit18(true);
        if (nurbs && k == 0) sweep->setStartFaceNormal(startTangent);
        if (nurbs && k + 2 == fit.size()) sweep->setEndFaceNormal(endTangent);
        Zkad::ErrorStatus es = appendSegment(std::move(sweep));
        if (es != Zkad::eOk) return es;
    }
    imp->setSmoothPath(true);
    imp->invalidateCache();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbMultiSegment::appendSegment(std::unique_ptr<TevbGeCurveSweep> sweep) {
    TevbImpMultiSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (!sweep) return Zkad::eNullObjectPointer;
    // The sweep's path is seated again in the member's coordinates (the first one places the
    // member).
    return addSweepAt(*this, *imp, imp->getSegmentCount(), std::move(sweep),
                      [imp](std::unique_ptr<TevbGeCurveSweep> added) {
                          return imp->appendSegment(std::move(added));
                      });
}

std::unique_ptr<ZkDbCurve> TevbDbMultiSegment::getSegmentCurve(int32_t i) const {
    const TevbImpMultiSegment* imp = getImpForRead();
    if (!imp || i < 0 || i >= imp->getSegmentCount()) return nullptr;
    return imp->getSegmentAsDbCurve(i);
}

// ---------------------------------------------------------------------------------------------
// Joint cuts

Zkad::ErrorStatus TevbDbMultiSegment::updateJointCuts() {
    TevbImpMultiSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    const int32_t n = imp->getSegmentCount();
    // The segments' ends are kept in the member's frame, near its origin, but they carry the
    // rounding of the drawing's coordinates they were written at: far out, an arc's end taken
    // from its centre strays a few 1e-10 from the point the next segment starts at. Ends are
    // compared with the point tolerance of the largest coordinate any of them has in the drawing.
    const ZkGeTol jointTol = zkgeTolAtMagnitude(imp->segmentEndMagnitude());
    auto same = [&jointTol](const ZkGePoint3d& a, const ZkGePoint3d& b) {
        return a.isEqualTo(b, jointTol);
    };
    for (int32_t i = 0; i < n; ++i) {
        TevbGeCurveSweep* s = imp->getSegment(i);
        if (!s) continue;
        const ZkGePoint3d p = s->getCurveStartPoint(), q = s->getCurveEndPoint();
        int32_t prev = -1, next = -1;
        bool prevAtEnd = false, nextAtEnd = false;
        for (int32_t j = 0; j < n && (prev < 0 || next < 0); ++j) {
            const TevbGeCurveSweep* o = imp->getSegment(j);
            if (j == i || !o) continue;
            const ZkGePoint3d a = o->getCurveStartPoint(), b = o->getCurveEndPoint();
            if (prev < 0 && (same(a, p) || same(b, p))) {
                prev = j;
                prevAtEnd = same(b, p);
            }
            if (next < 0 && (same(a, q) || same(b, q))) {
                next = j;
                nextAtEnd = same(b, q);
            }
        }
        if (s->getPathType() == TevbImpMultiSegment::kArcPath &&
            ((prev >= 0 && prev > i) || (next >= 0 && next < i)))
            s->setReversed(true);
        s->setStartConnection(prev < 0);
        s->setEndConnection(next < 0);
        if (s->isFlagBit3()) imp->setHasFlaggedSegments(true);
        // Directions leaving the joint: into this segment (u) and into the neighbour (w). The
        // plain mitre halves the angle between them: its normal is w - u, pointing out of this
        // segment towards the neighbour, as every cut normal of a sweep points out of its end
        // (u itself where they are parallel, as for two segments in line, which need no cut).
        // Pointing into the segment, the cut would keep the part beyond the plane and the
        // segment would be drawn square-ended, notched at the joint.
        auto leaving = [](const TevbGeCurveSweep& sweep, bool atEnd) {
            return -tevbSweepOutward(sweep, atEnd);
        };
        auto mitre = [&](const ZkGeVector3d& u, const ZkGeVector3d& w) {
            return u.isParallelTo(w) ? u : w - u;
        };
        // The cut at one end mitred against the neighbour joined there (other, at its end or
        // start): a solid union takes the mitre normal of the two sweeps, and leaves the end
        // uncut when there is none.
        auto cutAt = [&](bool atEnd, int32_t other, bool otherAtEnd) {
            if (other < 0 || !(atEnd ? s->isEndMitre() : s->isStartMitre())) return;
            ZkGeVector3d normal;
            bool ok = true;
            if (imp->isSolidUnion())
                ok = tevbComputeMitreNormal(s, imp->getSegment(other), normal, 0.0) == Zkad::eOk;
            else
                normal = mitre(leaving(*s, atEnd), leaving(*imp->getSegment(other), otherAtEnd));
            if (atEnd) {
                s->setEndCut(ok);
                if (ok) s->setEndCutNormal(normal);
            } else {
                s->setStartCut(ok);
                if (ok) s->setStartCutNormal(normal);
            }
        };
        cutAt(false, prev, prevAtEnd);
        cutAt(true, next, nextAtEnd);
    }
    return Zkad::eOk;
}

void TevbDbMultiSegment::subClose() {
    ZkDbDatabase* db = database();
    const bool undoing = db && db->isUndoing();
    auto* imp = TevbImpMultiSegment::cast(this->imp());
    if (imp) {
        if (isWriteEnabled() && isModifiedInOpen() && !isErased() && !undoing) {
            if (imp->isConnected()) imp->updateFromConnections();
            // A smooth path is rebuilt from the spline through its (possibly moved) vertices.
            if (imp->isSmoothPath()) imp->resampleFromSpline();
            updateJointCuts();
        }
        // The displays that show the member are told: those of an erased member go stale,
        // and an undo brings back graphics they have to be told about again.
        if (isErased() && !undoing)
            imp->updateNestedDisplays(ZkGeVector3d::kZAxis, TevObjectPath());
        else if (undoing)
            imp->refreshNestedDisplays();
        imp->updateExtents();
    }
    TevbDbBuildingServiceMember::subClose();
}

Zkad::ErrorStatus TevbDbMultiSegment::onReferenceNotification(const ZkDbObjectId& notifier) {
    TevbImpMultiSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (imp->isJoinedAtEnd(notifier)) imp->markConnectionsChanged();
    return Zkad::eOk;
}

void TevbDbMultiSegment::notifyRelated(ZkDbObject* object, int kind, int flag) {
    TevbDbBuildingServiceMember::notifyRelated(object, kind, flag);
    if (kind != kTevNoticeChanged || !object) return;
    TevbImpMultiSegment* imp = getImpForWrite();
    if (!imp) return;
    imp->resetHaloView19();
    if (onReferenceNotification(object->objectId()) != Zkad::eOk) return;
    // Marked: the member is changed, so the close that ends the notice follows.
    if (imp->connectionsChanged()) imp->assertWriteEnabled();
}

// ---------------------------------------------------------------------------------------------
// The host's curve protocol over the chain: the chain curve's, but on a smooth path

Zkad::ErrorStatus TevbDbMultiSegment::getDistAtParam(double param, double& dist) const {
    return tevbChainDistAtHeldParam(*editableChain(), param, dist);
}

Zkad::ErrorStatus TevbDbMultiSegment::getClosestPointTo(const ZkGePoint3d& givenPoint,
                                                        ZkGePoint3d& pointOnCurve) const {
    // A smooth path is shown as the spline through its vertices, so a pick snaps to that
    // curve, not to the straight pieces that carry it.
    const TevbImpMultiSegment* imp = getImpForRead();
    if (imp && imp->isSmoothPath()) {
        const std::unique_ptr<ZkGeNurbCurve3d> through = imp->getSplineThroughVertices(0, true);
        if (!through) return Zkad::eInvalidInput;
        pointOnCurve = through->closestPointTo(givenPoint);
        return Zkad::eOk;
    }
    return tevbChainClosestPointTo(*editableChain(), givenPoint, pointOnCurve);
}

Zkad::ErrorStatus TevbDbMultiSegment::getClosestPointTo(const ZkGePoint3d& givenPoint,
                                                        ZkGePoint3d& pointOnCurve,
                                                        bool extend) const {
    const TevbImpMultiSegment* imp = getImpForRead();
    if (!extend || !imp || imp->isSmoothPath()) return getClosestPointTo(givenPoint, pointOnCurve);
    const int32_t n = imp->getSegmentCount();
    if (n == 0) return Zkad::eInvalidInput;
    // Each segment extended: a line as its whole line, an arc as its whole circle; the nearest
    // wins, an equal distance keeping the earlier segment.
    bool found = false;
    double best = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const std::unique_ptr<ZkGeCurve3d> c = imp->getSegmentGeCurve(i);
        if (!c) return Zkad::eInvalidInput;
        ZkGePoint3d near;
        if (c->type() == ZkGe::kLineSeg3d) {
            const auto& seg = static_cast<const ZkGeLineSeg3d&>(*c);
            near = ZkGeLine3d(seg.startPoint(), seg.endPoint()).closestPointTo(givenPoint);
        } else if (c->type() == ZkGe::kCircArc3d) {
            const auto& arc = static_cast<const ZkGeCircArc3d&>(*c);
            near =
                ZkGeCircArc3d(arc.center(), arc.normal(), arc.radius()).closestPointTo(givenPoint);
        } else {
            near = c->closestPointTo(givenPoint);
        }
        const double d = near.distanceTo(givenPoint);
        if (!found || d < best) {
            best = d;
            pointOnCurve = near;
            found = true;
        }
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbMultiSegment::refreshViewCache() {
    if (isErased()) return Zkad::eNotImplementedYet;
    return tevbChangeInWriteOpen(*this, [&] {
        ZkGeVector3d view = tevCurrentView().direction;
        if (view.isZeroLength()) view = ZkGeVector3d::kZAxis;
        // Records the graphics modified and empties the plan cache.
        resetPlanCache(view);
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbDbMultiSegment::getClosestPointTo(const ZkGePoint3d& givenPoint,
                                                        const ZkGeVector3d& direction,
                                                        ZkGePoint3d& pointOnCurve,
                                                        bool extend) const {
    const TevbImpMultiSegment* imp = getImpForRead();
    if (imp && imp->isSmoothPath()) {
        const std::unique_ptr<ZkGeNurbCurve3d> through = imp->getSplineThroughVertices(0, true);
        if (!through) return Zkad::eInvalidInput;
        return zkdbClosestPointSeenAlong(*through, givenPoint, direction, pointOnCurve)
                   ? Zkad::eOk
                   : Zkad::eInvalidInput;
    }
    return tevbChainClosestPointAlong(*editableChain(), givenPoint, direction, pointOnCurve,
                                      extend);
}

Zkad::ErrorStatus TevbDbMultiSegment::appendCurveSegment(std::unique_ptr<ZkGeCurve3d>& curve,
                                                         const ZkGeVector3d& up) {
    const TevbImpMultiSegment* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    return setSegmentCurve(curve, up, imp->getSegmentCount());
}

Zkad::ErrorStatus TevbDbMultiSegment::insertSegment(int32_t i,
                                                    std::unique_ptr<TevbGeCurveSweep> sweep) {
    TevbImpMultiSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (!sweep) return Zkad::eNullObjectPointer;
    return addSweepAt(*this, *imp, i, std::move(sweep),
                      [imp, i](std::unique_ptr<TevbGeCurveSweep> added) {
                          return imp->insertSegment(i, std::move(added));
                      });
}

Zkad::ErrorStatus TevbDbMultiSegment::getBody(Facetmodeler::Body& body) {
    TevbImpMultiSegment* imp = getImpForWrite();
    return imp ? imp->getFacet(body) : Zkad::eWasNotOpen;
}

TevbGeCurveSweep* TevbDbMultiSegment::getNearestSegment(const ZkGePoint3d& point) {
    const std::unique_ptr<TevbEditableChain> chain = editableChain();
    int32_t best = -1;
    double bestDistance = 0.0;
    for (int32_t i = 0; i < chain->pieceCount(); ++i) {
        const std::unique_ptr<ZkDbCurve> c = chain->pieceCurve(i);
        ZkGePoint3d on;
        if (!c || c->getClosestPointTo(point, on) != Zkad::eOk) return nullptr;
        const double d = on.distanceTo(point);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    TevbImpMultiSegment* imp = best < 0 ? nullptr : getImpForWrite();
    return imp ? imp->getSegment(best) : nullptr;
}

std::unique_ptr<ZkDbCurve> TevbDbMultiSegment::getLayoutToolGeometry() const {
    return getSegmentCurve(0);
}

bool TevbDbMultiSegment::hasLayoutToolGeometry() const {
    return true;
}

bool TevbDbMultiSegment::isPlanar() const {
    // Every line and arc lies in a plane of its own; the chain is planar only when they all lie
    // in one, which their ends and middles (three points of an arc fix its plane) decide.
    std::vector<ZkGePoint3d> points;
    const std::unique_ptr<TevbEditableChain> chain = editableChain();
    for (int32_t i = 0; i < chain->pieceCount(); ++i) {
        const std::unique_ptr<ZkDbCurve> c = chain->pieceCurve(i);
        double s = 0.0, e = 0.0;
        ZkGePoint3d a, m, b;
        if (!c || c->getStartParam(s) != Zkad::eOk || c->getEndParam(e) != Zkad::eOk ||
            c->getStartPoint(a) != Zkad::eOk || c->getEndPoint(b) != Zkad::eOk ||
            c->getPointAtParam(0.5 * (s + e), m) != Zkad::eOk)
            return false;
        points.insert(points.end(), {a, m, b});
    }
    if (points.empty()) return true;
    // The plane through the first point, the farthest from it, and the point farthest from
    // the line through those two.
    const ZkGePoint3d origin = points.front();
    ZkGeVector3d along;
    for (const ZkGePoint3d& p : points)
        if ((p - origin).length() > along.length()) along = p - origin;
    const double tol = ZkGeContext::gTol.equalPoint();
    if (along.length() <= tol) return true;
    along.normalize();
    ZkGeVector3d normal;
    for (const ZkGePoint3d& p : points) {
        const ZkGeVector3d n = along.crossProduct(p - origin);
        if (n.length() > normal.length()) normal = n;
    }
    if (normal.length() <= tol) return true; // along one line
    normal.normalize();
    for (const ZkGePoint3d& p : points)
        if (std::fabs((p - origin).dotProduct(normal)) > tol) return false;
    return true;
}

Zkad::ErrorStatus TevbDbMultiSegment::getArea(double& /*area*/) const {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus
TevbDbMultiSegment::getSegmentOrthoProjectedCurve(const ZkGePlane& plane,
                                                  std::unique_ptr<ZkDbCurve>& projected,
                                                  int32_t i) const {
    return projectWithTraits(OneSegment(this, i), plane, plane.normal(), projected);
}

Zkad::ErrorStatus
TevbDbMultiSegment::getSegmentProjectedCurve(const ZkGePlane& plane, const ZkGeVector3d& direction,
                                             std::unique_ptr<ZkDbCurve>& projected,
                                             int32_t i) const {
    return projectWithTraits(OneSegment(this, i), plane, direction, projected);
}

Zkad::ErrorStatus TevbDbMultiSegment::getSpline(ZkDbSpline& spline) const {
    const TevbImpMultiSegment* imp = getImpForRead();
    if (imp && imp->isSmoothPath()) {
        std::unique_ptr<ZkGeNurbCurve3d> through = imp->getSplineThroughVertices(0, true);
        if (!through) return Zkad::eInvalidInput;
        ZkGeVector3d startTangent, endTangent;
        through->getFitTangents(startTangent, endTangent);
        return spline.setFitData(through->fitPoints(), 4, 0.0, startTangent, endTangent);
    }
    const Zkad::ErrorStatus es = tevbChainFirstPieceSpline(*editableChain(), spline);
    if (es == Zkad::eOk) zkdbCopyTraits(*this, spline);
    return es;
}
