// Placement of the entity anchors on their curve: evaluate, re-anchoring from a new point,
// transformation and mirroring, and the member anchor's re-targeting to the nearest run.

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/readrecord.h"

#include "tessaly45/anchor/anchortools.h"
#include "tessaly45/base/strides.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/member/member.h"
#include "tessaly45/member/nearestconnector.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/geo.h"
#include "zk/ge/curve3d.h"
#include "zk/db/database.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

ZkGeVector3d unitOr(const ZkGeVector3d& v, const ZkGeVector3d& fallback) {
    return v.isZeroLength() ? fallback : v.normal();
}

// The Z rotation an entity turned by zRotation takes when m mirrors it: from its unturned X
// axis x0 (carried by m too when the reference moves with it) to its mirrored X axis x1, about
// its Z axis.
double mirroredZRotation(const TevDbEntity* entity, double zRotation, const ZkGeMatrix3d& m,
                         bool referenceMoves, ZkGeVector3d& x0, ZkGeVector3d& x1) {
    ZkGeMatrix3d ecs;
    entity->getEcs(ecs);
    x0 = ecs.getCsXAxis().normal();
    const ZkGeVector3d z0 = ecs.getCsZAxis().normal();
    x1 = m * x0;
    x0.rotateBy(-zRotation, z0);
    if (referenceMoves) x0 = m * x0;
    return x0.angleTo(x1, z0);
}

// Whether the reference's normal after m is the mirrored normal (rather than its reverse): a copy
// of a host curve is mirrored to see what its class makes of it; a base-library entity carries
// its coordinate system along, normal included. The answer is the same whether the reference
// has been mirrored already or not (each class treats its normal the same way both ways).
bool referenceNormalFollowsMirror(const TevbImpCurveAnchor& anchor, const ZkGeMatrix3d& m) {
    ZkDbCurve* curve = anchor.openReferenceCurve();
    if (!curve) return true;
    const ZkGeVector3d before = anchor.getReferenceNormal(curve);
    std::unique_ptr<ZkDbObject> copy;
    if (!TevDbEntity::cast(curve)) copy.reset(curve->clone());
    curve->close();
    auto* mirrored = ZkDbEntity::cast(copy.get());
    if (!mirrored || mirrored->transformBy(m) != Zkad::eOk) return true;
    const ZkGeVector3d after = anchor.getReferenceNormal(mirrored);
    if (before.isZeroLength() || after.isZeroLength()) return true;
    return after.dotProduct(m * before) > 0.0;
}

// A turn the other way round, in [0, 2pi); none stays none.
double reversedTurn(double angle) {
    if (tevbIsZero(angle)) return angle;
    const double turned = std::fmod(kTevFullTurn - angle, kTevFullTurn);
    return turned < 0.0 ? turned + kTevFullTurn : turned;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared tools

bool tevbHolds(const std::vector<ZkDbObjectId>* ids, const ZkDbObjectId& id) {
    return ids && std::find(ids->begin(), ids->end(), id) != ids->end();
}

bool tevbMayPlaceNow(const TevGeoPlacement& e, ZkDbDatabase* db, bool useTransformSetLists) {
    TevTransformSet* set = tevFrameworkManager()->getTransformSet();
    if (!set) return true;
    if (!set->isActive(db))
        return !set->hasMode(TevTransformSet::kDragging) &&
               !set->hasMode(TevTransformSet::kPreviewing);
    const ZkDbObjectId entityId = e.entity() ? e.entity()->objectId() : ZkDbObjectId();
    if (!tevbCountsAsTransformed(entityId, db)) return true;
    if (!useTransformSetLists) return true;
    std::vector<ZkDbObjectId>* requested = set->getRequestedIds(db);
    std::vector<ZkDbObjectId>* deferred = set->getDeferredIds(db);
    if (requested && !tevbHolds(requested, entityId)) return false;
    if (deferred && tevbHolds(deferred, entityId)) return false;
    return true;
}

bool tevbCountsAsTransformed(const ZkDbObjectId& id, ZkDbDatabase* db) {
    TevFrameworkManager* manager = tevFrameworkManager();
    if (TevTransformSet* set = manager->getTransformSet()) {
        std::vector<ZkDbObjectId> ids;
        set->collectIds(ids, db);
        const ZkDbObjectId mapped = manager->mapId(id);
        if (tevbHolds(&ids, mapped.isNull() ? id : mapped)) return true;
    }
    const TevTransformRecord* record = manager->getTransformRecord(db);
    return record && record->contains(id);
}

double tevbZScale(const ZkGeMatrix3d& m) {
    const double length = m.getCsZAxis().length();
    return m.det() < 0.0 ? -length : length;
}

Zkad::ErrorStatus tevbTurnExtents(const TevOrientedBox& box, const ZkGePoint3d& origin,
                                  double xRotation, double yRotation, double zRotation,
                                  TevbTurnedExtents& t, ZkGeVector3d* turnC) {
    box.extremes(t.lo, t.hi);
    // The box turns with its edges about the unturned axes through the entity's own origin.
    // Its extents are then read in the entity's coordinates: a box turned a quarter about Z
    // lies along X with what was its Y edge, so its width along the curve is that edge.
    const ZkGeVector3d ex = unitOr(box.edge[0], ZkGeVector3d(1, 0, 0));
    const ZkGeVector3d ey = unitOr(box.edge[1], ZkGeVector3d(0, 1, 0));
    const ZkGeVector3d ez = unitOr(box.edge[2], ZkGeVector3d(0, 0, 1));
    TevOrientedBox turned = box;
    ZkGeVector3d axis[3] = {ex, ey, ez};
    auto turn = [&](double angle, const ZkGeVector3d& about) {
        if (tevbIsZero(angle)) return;
        const ZkGeMatrix3d r = ZkGeMatrix3d::rotation(angle, about);
        turned.transformBy(r);
        for (ZkGeVector3d& a : axis)
            a = r * a;
        if (turnC) *turnC = r * *turnC;
    };
    turn(xRotation, ex);
    turn(yRotation, ey);
    turn(zRotation, ez);
    for (int i = 0; i < 3; ++i)
        t.axis[i] = axis[i];
    turned.extremes(t.turnedLo, t.turnedHi);
    // The origin carried by the turned frame, whose own origin is the turned offset when there
    // is one: the point on the curve then stands for the origin plus that offset.
    const ZkGeVector3d base = turnC ? *turnC : ZkGeVector3d();
    t.p = ZkGePoint3d() + base + axis[0] * origin.x + axis[1] * origin.y + axis[2] * origin.z;
    return Zkad::eOk;
}

ZkGePoint3d tevbReferenceOffset(const TevDbEntity* entity, bool& hasTakeoff) {
    const auto* fitting = TevbDbFitting::cast(entity);
    hasTakeoff = fitting != nullptr;
    ZkGePoint3d c;
    const TevbImpFitting* imp = fitting ? fitting->getImpForRead() : nullptr;
    if (!imp) return c;
    for (int32_t i = 0; i < imp->getTakeoffSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = imp->getTakeoffSegment(i);
        if (s && s->isEndConnection()) c = s->getCurveEndPoint();
    }
    return c;
}

void tevbTurnFrame(double xRotation, double yRotation, double zRotation, ZkGeVector3d& x,
                   ZkGeVector3d& y, ZkGeVector3d& z) {
    if (!tevbIsZero(xRotation)) {
        y.rotateBy(xRotation, x);
        z.rotateBy(xRotation, x);
    }
    if (!tevbIsZero(yRotation)) {
        x.rotateBy(yRotation, y);
        z.rotateBy(yRotation, y);
    }
    if (!tevbIsZero(zRotation)) {
        x.rotateBy(zRotation, z);
        y.rotateBy(zRotation, z);
    }
}

// ---------------------------------------------------------------------------------------------
// TevbImpCurveAnchor

void TevbImpCurveAnchor::noteRequested(const TevGeoPlacement& e, ZkDbDatabase* db) const {
    TevTransformSet* set = tevFrameworkManager()->getTransformSet();
    if (!set || !usesTransformSetLists()) return;
    if (auto* requested = set->getRequestedIds(db))
        requested->push_back(e.entity() ? e.entity()->objectId() : ZkDbObjectId());
}

bool TevbImpCurveAnchor::deferWhileReferenceStays(const ZkGePoint3d& point,
                                                  TevGeoPlacement& e) const {
    const ZkDbObjectId refId = getRefId();
    ZkDbDatabase* db = refId.database();
    TevTransformSet* set = tevFrameworkManager()->getTransformSet();
    if (!set || !set->isActive(db)) return false;
    noteRequested(e, db);
    if (!usesTransformSetLists()) return false;
    std::vector<ZkDbObjectId>* moving = set->getMovingReferenceIds(db);
    if (!moving || tevbHolds(moving, refId)) return false;
    e.origin = point;
    e.originChanged();
    if (auto* deferred = set->getDeferredIds(db))
        deferred->push_back(e.entity() ? e.entity()->objectId() : ZkDbObjectId());
    return true;
}

void TevbRelocation::finish() {
    if (curve) curve->close();
    curve = nullptr;
    if (measure && deleteMeasure) delete measure;
    measure = nullptr;
    if (upgrade) upgrade->release();
}

Zkad::ErrorStatus TevbImpCurveAnchor::openRelocation(const ZkGePoint3d& point, TevGeoPlacement& e,
                                                     bool ownerOk, TevbRelocation& r) {
    if (getRefId().isNull()) return Zkad::eInvalidInput;
    e.prepare();
    if (!ownerOk) return Zkad::eInvalidInput;
    r.deferred = deferWhileReferenceStays(point, e);
    if (r.deferred) return Zkad::eOk;
    r.upgrade.emplace(ownerObject());
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    r.curve = openReferenceCurve();
    return r.curve ? Zkad::eOk : Zkad::eInvalidInput;
}

ZkDbCurve* TevbImpCurveAnchor::openForEvaluation(TevGeoPlacement& e, bool ownerOk,
                                                 ZkDbDatabase*& db) {
    if (!e.evaluationPending) {
        setFlagBit(kTevbAnchorCurrent, false);
        return nullptr;
    }
    e.prepare();
    if (!ownerOk) return nullptr;
    e.evaluationPending = false;
    db = ownerObject()->database();
    if (!tevbMayPlaceNow(e, db, usesTransformSetLists())) return nullptr;
    return openReferenceCurve();
}

void TevbImpCurveAnchor::markCurrentWhenMovedTogether(const TevDbEntity* entity, ZkDbDatabase* db) {
    if (tevFrameworkManager()->getTransformSet() && tevbCountsAsTransformed(getRefId(), db) &&
        tevbCountsAsTransformed(entity->objectId(), db))
        setFlagBit(kTevbAnchorCurrent, true);
}

Zkad::ErrorStatus TevbImpCurveAnchor::measureRelocation(TevGeoPlacement& e, TevbRelocation& r) {
    r.measure = getMeasureCurve(r.curve, r.deleteMeasure);
    TevDbEntity* entity = e.entity();
    TevOrientedBox box;
    if (!r.measure || !entity || getEntityExtents(entity, box) != Zkad::eOk)
        return Zkad::eInvalidInput;
    r.localOrigin = e.getTransform() * e.origin;
    e.evaluationPending = true;
    r.c = tevbReferenceOffset(entity, r.hasTakeoff).asVector();
    tevbTurnExtents(box, r.localOrigin, xRotation_, yRotation_, zRotation_, r.t, &r.c);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpCurveAnchor::transformBy(const ZkGeMatrix3d& m, TevGeoPlacement& e) {
    const ZkDbObjectId refId = getRefId();
    if (refId.isNull()) return Zkad::eInvalidInput;
    ZkDbDatabase* db = refId.database();
    if (tevbToleranceEqual(tevbZScale(m), -1.0, kTevbTolerance)) {
        const bool referenceMoves = tevbCountsAsTransformed(refId, db);
        ZkGeVector3d mirroredX;
        if (TevDbEntity* entity = e.entity()) {
            ZkGeMatrix3d ecs;
            if (entity->getEcs(ecs) == Zkad::eOk) mirroredX = (m * ecs.getCsXAxis()).normal();
        }
        {
            TevWriteUpgrade upgrade(ownerObject());
            if (upgrade.ok()) {
                applyMirror(referenceMoves ? 1 : 0, e.entity(), m);
                e.evaluationPending = true;
            }
        }
        if (!referenceMoves) {
            const ZkGePoint3d point = m * e.origin;
            const Zkad::ErrorStatus es = updateFromLocation(point, e);
            if (es == Zkad::eOk && !mirroredX.isZeroLength())
                alignMirroredAlone(point, mirroredX, e);
            return es;
        }
    }
    TevTransformSet* set = tevFrameworkManager()->getTransformSet();
    if (set && set->isActive(db)) {
        if (tevbCountsAsTransformed(refId, db)) return moveWithReference(m, e);
        return updateFromLocation(m * e.origin, e);
    }
    return TevImpAnchorToRef::transformBy(m, e);
}

// The entity and its reference move in one group: the entity keeps its place on the reference,
// and is placed there by the anchor alone, the distance carried by the transform's scale. Before
// the reference has moved that is where it stood; the reference's own move places it again.
// Re-deriving the distance from the moved origin on a reference not moved yet (or moved already)
// would move it twice.
Zkad::ErrorStatus TevbImpCurveAnchor::moveWithReference(const ZkGeMatrix3d& m, TevGeoPlacement& e) {
    TevWriteUpgrade upgrade(ownerObject());
    if (!upgrade.ok()) return Zkad::eWasNotOpen;
    e.prepare();
    noteRequested(e, getRefId().database());
    const double scale = m.scale();
    if (!tevbToleranceEqual(scale, 1.0, kTevbTolerance))
        position_.setDistance(position_.getDistance() * scale);
    setFlagBit(kTevbAnchorCurrent, true);
    e.evaluationPending = true;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbImpAnchorEntToCurve

void TevbImpAnchorEntToCurve::rederiveDistance(const ZkDbCurve* curve, const ZkGePoint3d& point,
                                               double px, double w, double lo, double hi,
                                               bool hasTakeoff) {
    if (ignoresExtents()) lo = hi = w = 0.0;
    const NearerEnd n = nearerEnd(curve, point, lo, hi);
    double d = n.d;
    if (n.fromStart) {
        d = std::max(d + px, px + w);
    } else {
        d = d - px;
        if (!hasTakeoff && tevbIsZero(px))
            d = std::max(d, n.hi - w);
        else if (tevbIsZero(px))
            d = std::max(d, px + w);
        else
            d = std::max(d, n.hi - px);
    }
    setDistanceFrom(n, d);
}

bool TevbImpAnchorEntToCurve::anchoredFrame(const ZkDbCurve* measure, const ZkGeVector3d& normal,
                                            const TevbTurnedExtents& t,
                                            const ZkGePoint3d& localOrigin, ZkGePoint3d c,
                                            bool hasTakeoff, ZkGePoint3d& origin, ZkGeVector3d& x,
                                            ZkGeVector3d& y, ZkGeVector3d& z,
                                            ZkGeVector3d& cw) const {
    const double height = t.height();
    const double ox = t.lo.x - localOrigin.x;
    const double oz = t.lo.z - localOrigin.z;
    double width = t.turnedHi.x - t.turnedLo.x;
    double startOffset = t.turnedLo.x - t.p.x;
    if (ignoresExtents()) {
        width = 0.0;
        startOffset = t.p.x;
    }
    if (!hasTakeoff && !ignoresExtents() && tevbIsZero(startOffset) &&
        position_.getReferencePoint() == TevAnchorCurvePosition::kOrigin)
        c = ZkGePoint3d(width * 0.5, 0.0, 0.0);
    z = normal;
    if (!computeCurveFrame(measure, width, startOffset, origin, x, y, z)) return false;
    tevbTurnFrame(xRotation_, yRotation_, zRotation_, x, y, z);
    cw = x * c.x + y * c.y + z * c.z;
    origin = origin - cw;
    if (isFlippedX()) {
        x = -x;
        origin = origin + x * std::fabs(2.0 * ox);
    }
    if (isFlippedY()) y = -y;
    if (isFlippedZ()) {
        z = -z;
        origin = origin + z * (2.0 * oz + height);
    }
    return true;
}

void tevbSettleDistance(TevAnchorCurvePosition& position, const ZkDbCurve* measure,
                        const ZkGePoint3d& point, double width, double across, bool shifted,
                        const TevbPlacedAt& placedAt) {
    // The rules measure exactly along a straight curve unless the flips place the entity
    // otherwise than they take it; only an arc, or such a flip, needs settling. A point beyond
    // an end keeps the distance the rules bounded it to.
    double span = 0.0;
    if (!tevbCurveSpan(measure, 1.0, span) || (span == 1.0 && !shifted)) return;
    double startParam = 0.0, endParam = 0.0;
    if (measure->getStartParam(startParam) != Zkad::eOk ||
        measure->getEndParam(endParam) != Zkad::eOk)
        return;
    const double tolerance = tevbLengthTolerance(std::max(width, 1.0), point.asVector().length());
    // How far along the curve a point lies, and beyond an end along the end's tangent, so that
    // a placement past an end still says which way to move.
    ZkGePoint3d startPoint, endPoint;
    ZkGeVector3d startTangent, endTangent;
    double length = 0.0;
    if (measure->getStartPoint(startPoint) != Zkad::eOk ||
        measure->getEndPoint(endPoint) != Zkad::eOk ||
        measure->getFirstDeriv(startParam, startTangent) != Zkad::eOk ||
        measure->getFirstDeriv(endParam, endTangent) != Zkad::eOk ||
        measure->getDistAtParam(endParam, length) != Zkad::eOk || startTangent.isZeroLength() ||
        endTangent.isZeroLength())
        return;
    startTangent.normalize();
    endTangent.normalize();
    enum { kOn, kBefore, kBeyond };
    auto along = [&](const ZkGePoint3d& p, double& at) {
        ZkGePoint3d on;
        double param = 0.0;
        if (measure->getClosestPointTo(p, on) != Zkad::eOk ||
            measure->getParamAtPoint(on, param) != Zkad::eOk)
            return -1;
        if (param <= startParam + kTevbIntervalTolerance) {
            at = (p - startPoint).dotProduct(startTangent);
            return int(kBefore);
        }
        if (param >= endParam - kTevbIntervalTolerance) {
            at = length + (p - endPoint).dotProduct(endTangent);
            return int(kBeyond);
        }
        return measure->getDistAtParam(param, at) == Zkad::eOk ? int(kOn) : -1;
    };
    // Each step moves the distance by how far along the curve the placed origin lies from the
    // point: the first as if the placement followed the distance one for one, the next by the
    // slope the steps so far measured (the flipped origin's shift turns with the frame, so the
    // placement follows the distance only nearly one for one on an arc).
    double lastDistance = 0.0, lastOff = 0.0;
    for (int step = 0; step < 8; ++step) {
        ZkGePoint3d origin;
        ZkGeVector3d x;
        double at = 0.0, targetAt = 0.0;
        if (!placedAt(origin, x)) return;
        const ZkGeVector3d shift = x * across;
        // A point beyond an end keeps the distance the rules bounded it to.
        if (along(point - shift, targetAt) != kOn || along(origin - shift, at) < 0) return;
        const double off = targetAt - at;
        // Compared across the entity, the target turns with the frame: settled closer, by the
        // slope.
        if (std::fabs(off) <= (across > 0.0 ? 1e-4 * tolerance : tolerance)) return;
        const double distance = position.getDistance();
        double move = off;
        if (across > 0.0 && step > 0 && distance != lastDistance) {
            // off falls as the distance grows: the slope of the placement against the distance.
            const double slope = (lastOff - off) / (distance - lastDistance);
            if (slope > 0.1 && slope < 10.0) move = off / slope;
        }
        lastDistance = distance;
        lastOff = off;
        position.setDistance(distance + move);
    }
}

void TevbImpAnchorEntToCurve::settleDistance(const ZkDbCurve* measure, const ZkGeVector3d& normal,
                                             const TevbTurnedExtents& t,
                                             const ZkGePoint3d& localOrigin, const ZkGePoint3d& c,
                                             bool hasTakeoff, const ZkGePoint3d& point) {
    // A flip in X carries the origin across the entity, where it can lie beyond an end of the
    // curve while the entity lies on it: the unflipped origin, the one the distance places, is
    // compared, both where the entity stands and where it is placed.
    const double across = isFlippedX() ? std::fabs(2.0 * (t.lo.x - localOrigin.x)) : 0.0;
    // The flips in X and Z carry the origin off the place the distance gives it, which the rules
    // measure from the wrong side: on a line as well as on an arc.
    const bool shifted = isFlippedX() || isFlippedZ();
    tevbSettleDistance(position_, measure, point, t.turnedHi.x - t.turnedLo.x, across, shifted,
                       [&](ZkGePoint3d& origin, ZkGeVector3d& x) {
                           ZkGeVector3d y, z, cw;
                           return anchoredFrame(measure, normal, t, localOrigin, c, hasTakeoff,
                                                origin, x, y, z, cw);
                       });
}

Zkad::ErrorStatus TevbImpAnchorEntToCurve::evaluate(TevGeoPlacement& e) {
    ZkDbDatabase* db = nullptr;
    ZkDbCurve* curve =
        openForEvaluation(e, TevbDbAnchorEntToCurve::cast(ownerObject()) != nullptr, db);
    if (!curve) return Zkad::eOk;
    TevDbEntity* entity = e.entity();
    if (!entity) {
        curve->close();
        return Zkad::eOk;
    }
    markCurrentWhenMovedTogether(entity, db);
    TevOrientedBox box;
    if (getEntityExtents(entity, box) != Zkad::eOk) {
        curve->close();
        return Zkad::eOk;
    }
    const ZkGePoint3d localOrigin = e.getTransform() * e.origin;
    TevbTurnedExtents t;
    tevbTurnExtents(box, localOrigin, xRotation_, yRotation_, zRotation_, t);
    const double height = t.height();
    const ZkGePoint3d oldOrigin = e.origin;
    bool hasTakeoff = false;
    const ZkGePoint3d c = tevbReferenceOffset(entity, hasTakeoff);
    const bool keep = hasFlag(kTevbAnchorRotationChanged) || hasFlag(kTevbAnchorCurrent);
    const double width = ignoresExtents() ? 0.0 : t.turnedHi.x - t.turnedLo.x;
    bool deleteMeasure = false;
    ZkDbCurve* measure = getMeasureCurve(curve, deleteMeasure);
    if (!measure) {
        curve->close();
        setFlagBit(kTevbAnchorCurrent, false);
        return Zkad::eOk;
    }
    ZkGeVector3d tangent;
    ZkGePoint3d near;
    double nearParam = 0.0;
    ZkGeVector3d deriv;
    const bool hasNear = measure->getClosestPointTo(oldOrigin, near) == Zkad::eOk;
    if (hasNear && measure->getParamAtPoint(near, nearParam) == Zkad::eOk &&
        measure->getFirstDeriv(nearParam, deriv) == Zkad::eOk && !deriv.isZeroLength())
        tangent = deriv.normal();
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z, cw;
    // Where the frame cannot be had (an entity wider than its arc) the entity stays as it
    // stands, as every other failure leaves it: turning, offsetting and flipping its own frame
    // would move it further at every evaluation.
    const ZkGeVector3d normal = getReferenceNormal(curve);
    if (!anchoredFrame(measure, normal, t, localOrigin, c, hasTakeoff, origin, x, y, z, cw)) {
        curve->close();
        if (deleteMeasure) delete measure;
        setFlagBit(kTevbAnchorCurrent, false);
        return Zkad::eOk;
    }
    // An entity standing where its anchor places it is placed: its distance is the anchor's
    // already. Measuring it again from where it stands would go through the straight width
    // where the placement went round the arc, and move it at every evaluation.
    const bool standsPlaced =
        oldOrigin.distanceTo(origin) <=
        tevbLengthTolerance(std::max({width, height, 1.0}), oldOrigin.asVector().length());
    if (!keep && hasNear && !standsPlaced) {
        double tol = std::fabs(cw.x) + 1e-6;
        if (std::fabs(tangent.x) < std::fabs(tangent.y)) tol = std::fabs(cw.y) + 1e-6;
        const ZkGePoint3d standing = oldOrigin + cw;
        if ((near - standing).length() < tol) {
            origin = oldOrigin;
            double w = std::fabs(t.turnedLo.x);
            if (!hasTakeoff && !ignoresExtents() && tevbIsZero(t.p.x))
                w = (t.turnedHi.x - t.turnedLo.x) * 0.5;
            TevWriteUpgrade upgrade(ownerObject());
            if (upgrade.ok()) {
                rederiveDistance(measure, standing, t.p.x, w, t.turnedLo.x, t.turnedHi.x,
                                 hasTakeoff);
                settleDistance(measure, normal, t, localOrigin, c, hasTakeoff, oldOrigin);
            }
        }
    }
    curve->close();
    if (deleteMeasure) delete measure;
    e.setFrame(origin, x, y, z);
    setFlagBit(kTevbAnchorCurrent, false);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpAnchorEntToCurve::updateFromLocation(const ZkGePoint3d& point,
                                                              TevGeoPlacement& e) {
    TevbRelocation r;
    Zkad::ErrorStatus es =
        openRelocation(point, e, TevbDbAnchorEntToCurve::cast(ownerObject()) != nullptr, r);
    if (es != Zkad::eOk || r.deferred) return es;
    es = measureRelocation(e, r);
    if (es != Zkad::eOk) return es;
    const TevbTurnedExtents& t = r.t;
    // The flips carry the origin along the negated turned axes, as the placement does.
    double px = t.p.x;
    if (isFlippedX()) px -= t.axis[0].x * std::fabs(2.0 * (t.lo.x - r.localOrigin.x));
    if (isFlippedZ()) px -= t.axis[2].x * (2.0 * (t.lo.z - r.localOrigin.z) + t.height());
    double w = std::fabs(t.turnedLo.x);
    if (!r.hasTakeoff && !ignoresExtents() && tevbIsZero(px))
        w = (t.turnedHi.x - t.turnedLo.x) * 0.5;
    ZkGePoint3d near = point;
    r.measure->getClosestPointTo(point, near);
    rederiveDistance(r.measure, near, px, w, t.turnedLo.x, t.turnedHi.x, r.hasTakeoff);
    {
        bool hasTakeoff = false;
        const ZkGePoint3d c = tevbReferenceOffset(e.entity(), hasTakeoff);
        settleDistance(r.measure, getReferenceNormal(r.curve), t, r.localOrigin, c, hasTakeoff,
                       point);
    }
    r.finish();
    setFlagBit(kTevbAnchorCurrent, true);
    return Zkad::eOk;
}

void TevbImpAnchorEntToCurve::alignMirroredAlone(const ZkGePoint3d& point, const ZkGeVector3d& x,
                                                 TevGeoPlacement& e) {
    TevDbEntity* entity = e.entity();
    if (!entity) return;
    TevOrientedBox box;
    if (getEntityExtents(entity, box) != Zkad::eOk) return;
    bool hasTakeoff = false;
    const ZkGePoint3d c = tevbReferenceOffset(entity, hasTakeoff);
    // The turned width moves the start edge, and with it the place the curve's direction is
    // taken at: a few turns settle it.
    double lastTurn = 0.0;
    for (int step = 0; step < 32; ++step) {
        ZkDbCurve* curve = openReferenceCurve();
        if (!curve) return;
        bool deleteMeasure = false;
        ZkDbCurve* measure = getMeasureCurve(curve, deleteMeasure);
        ZkGePoint3d origin;
        ZkGeVector3d px, py, pz, cw;
        bool framed = false;
        if (measure) {
            const ZkGePoint3d localOrigin = e.getTransform() * e.origin;
            TevbTurnedExtents t;
            tevbTurnExtents(box, localOrigin, xRotation_, yRotation_, zRotation_, t);
            framed = anchoredFrame(measure, getReferenceNormal(curve), t, localOrigin, c,
                                   hasTakeoff, origin, px, py, pz, cw);
        }
        curve->close();
        if (deleteMeasure) delete measure;
        if (!framed) return;
        // The turn about Z is made before the flips: compared unflipped.
        const ZkGeVector3d about = isFlippedZ() ? -pz : pz;
        const ZkGeVector3d placed = isFlippedX() ? -px : px;
        const ZkGeVector3d wanted = isFlippedX() ? -x : x;
        if (!wanted.isPerpendicularTo(about)) return;
        const double turn = placed.angleTo(wanted, about);
        double move = turn > kTevHalfTurn ? turn - kTevFullTurn : turn;
        if (std::fabs(move) < 1e-13) return;
        // Each turn leaves a share of itself to turn again (the place moves with the width):
        // measured over two steps, the rest is taken at once.
        const double ratio = lastTurn != 0.0 ? move / lastTurn : 0.0;
        lastTurn = move;
        if (step > 0 && ratio > -0.9 && ratio < 0.9) move /= 1.0 - ratio;
        zRotation_ = std::fmod(zRotation_ + move, kTevFullTurn);
        if (zRotation_ < 0.0) zRotation_ += kTevFullTurn;
        if (updateFromLocation(point, e) != Zkad::eOk) return;
    }
}

Zkad::ErrorStatus TevbImpAnchorEntToCurve::applyMirror(int referenceTransformed,
                                                       TevDbEntity* entity, const ZkGeMatrix3d& m) {
    if (!entity) return Zkad::eOk;
    if (referenceTransformed) {
        // Mirrored together with its curve, the entity becomes its mirror image on the mirrored
        // curve, whose frame carries the old one's X along (the tangent is mirrored) and whose
        // normal either follows the mirror or is turned back over by the curve (an arc keeps
        // running counter-clockwise). Normal followed: the new frame is the mirrored one with
        // Y reversed, so Y is flipped and the turns about X and Z reverse; normal turned back:
        // Z is flipped and the turns about X and Y reverse. (The curve's own rule, which left
        // the entity unflipped, gave it turned half over instead: a side branch on the other
        // side.)
        const bool normalFollows = referenceNormalFollowsMirror(*this, m);
        xRotation_ = reversedTurn(xRotation_);
        if (normalFollows) {
            zRotation_ = reversedTurn(zRotation_);
            setFlagBit(kTevbAnchorFlipY, !isFlippedY());
        } else {
            yRotation_ = reversedTurn(yRotation_);
            setFlagBit(kTevbAnchorFlipZ, !isFlippedZ());
        }
        setFlagBit(kTevbAnchorRotationChanged, true);
        return Zkad::eOk;
    }
    // Mirrored on its own, the entity becomes its mirror image beside the curve that stays: its
    // mirrored X axis is a turn about the curve's normal from the curve's direction, and the
    // axis a turn cannot reverse is flipped: Y when the mirror keeps the side of the normal, Z
    // when it turns it over. (Flipping X alone, or turning alone, would give the entity turned
    // about its own axis, not mirrored.)
    ZkGeMatrix3d ecs;
    entity->getEcs(ecs);
    const ZkGeVector3d x = ecs.getCsXAxis().normal() * (isFlippedX() ? -1.0 : 1.0);
    const ZkGeVector3d n = ecs.getCsZAxis().normal() * (isFlippedZ() ? -1.0 : 1.0);
    ZkGeVector3d along = x;
    along.rotateBy(-zRotation_, n);
    zRotation_ = along.angleTo(m * x, n);
    if ((m * n).dotProduct(n) > 0.0)
        setFlagBit(kTevbAnchorFlipY, !isFlippedY());
    else
        setFlagBit(kTevbAnchorFlipZ, !isFlippedZ());
    setFlagBit(kTevbAnchorRotationChanged, true);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbImpAnchorEntToBSMember

namespace {

// The block the anchored entity stands in; the reference's for an entity in none.
ZkDbObjectId blockOf(const TevDbEntity* entity, const ZkDbObject& reference) {
    const ZkDbObjectId owner = entity ? entity->ownerId() : ZkDbObjectId();
    return owner.isNull() ? reference.ownerId() : owner;
}

} // namespace

ZkDbObjectId TevbImpAnchorEntToBSMember::findNearestMember(const ZkGePoint3d& point,
                                                           ZkDbDatabase* db,
                                                           const ZkDbObjectId& systemId,
                                                           const ZkDbObjectId& current,
                                                           const ZkDbObjectId& block) const {
    ZkDbObjectId result = current;
    TevDatabaseIndex* index = tevFrameworkManager()->getDatabaseIndex(db);
    if (!index) return result;
    // Only the members beside the entity: a member in another block stands elsewhere (or
    // nowhere) wherever the entity is seen.
    std::vector<ZkDbObjectId> ids;
    index->getObjectsOfClass(TevbDbBuildingServiceMember::desc(), block, ids);
    bool first = true;
    double best = 0.0;
    for (const ZkDbObjectId& id : ids) {
        TevbDbBuildingServiceMember* member = nullptr;
        if (TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead) != Zkad::eOk)
            continue;
        ZkGePoint3d near;
        const bool usable = !tevIsLayerUnusable(member, 1) && member->getSystemId() == systemId &&
                            member->getClosestPointTo(point, near) == Zkad::eOk;
        member->close();
        if (!usable) continue;
        const double d = (near - point).length();
        if (first || d < best) {
            best = d;
            result = id;
            first = false;
        } else if (std::fabs(d - best) <= ZkGeContext::gTol.equalPoint() && id == current) {
            result = id;
        }
    }
    return result;
}

void TevbImpAnchorEntToBSMember::moveToReference(const ZkDbObjectId& nearest) {
    if (TevDatabaseIndex* index = tevFrameworkManager()->getDatabaseIndex(nearest.database()))
        index->noteReferenceChange(getRefId());
    TevWriteUpgrade upgrade(ownerObject());
    if (upgrade.ok()) setRefId(nearest, 5);
}

Zkad::ErrorStatus TevbImpAnchorEntToBSMember::updateFromLocation(const ZkGePoint3d& point,
                                                                 TevGeoPlacement& e) {
    const double z = getZRotation();
    if (isFlippedX() && (tevbToleranceEqual(z, kTevHalfTurn, kTevbTolerance) || tevbIsZero(z))) {
        TevWriteUpgrade upgrade(ownerObject());
        if (upgrade.ok()) {
            setFlagBit(kTevbAnchorFlipX, false);
            setFlagBit(kTevbAnchorFlipY, !isFlippedY());
            setZRotation(tevbIsZero(z) ? kTevHalfTurn : 0.0);
        }
    }
    const ZkDbObjectId refId = getRefId();
    TevTransformSet* set = tevFrameworkManager()->getTransformSet();
    if (set && set->isActive(refId.database()))
        return TevbImpAnchorEntToCurve::updateFromLocation(point, e);
    ZkDbCurve* curve = openReferenceCurve();
    auto* member = TevbDbBuildingServiceMember::cast(curve);
    if (!member) {
        if (curve) curve->close();
        return Zkad::eInvalidInput;
    }
    ZkDbDatabase* db = member->database();
    const ZkDbObjectId systemId = member->getSystemId();
    const ZkDbObjectId block = blockOf(e.entity(), *member);
    member->close();
    const ZkDbObjectId nearest = findNearestMember(point, db, systemId, refId, block);
    if (nearest != refId) {
        moveToReference(nearest);
        if (e.entity()) e.entity()->recordGraphicsChange();
    }
    return TevbImpAnchorEntToCurve::updateFromLocation(point, e);
}

Zkad::ErrorStatus TevbImpAnchorEntToBSMember::applyMirror(int referenceTransformed,
                                                          TevDbEntity* entity,
                                                          const ZkGeMatrix3d& m) {
    const double z = getZRotation();
    const bool half = tevbToleranceEqual(z, kTevHalfTurn, kTevbTolerance) && isFlippedX();
    if (referenceTransformed == 1) {
        if (half) {
            setFlagBit(kTevbAnchorFlipX, false);
            setZRotation(0.0);
        } else if (tevbIsZero(z) && isFlippedX()) {
            setFlagBit(kTevbAnchorFlipX, false);
            setZRotation(kTevHalfTurn);
        } else {
            setFlagBit(kTevbAnchorFlipY, !isFlippedY());
        }
        return Zkad::eOk;
    }
    const ZkDbObjectId refId = getRefId();
    ZkDbCurve* curve = openReferenceCurve();
    auto* member = TevbDbBuildingServiceMember::cast(curve);
    if (!member || !entity) {
        if (curve) curve->close();
        return Zkad::eInvalidInput;
    }
    ZkDbDatabase* db = member->database();
    const ZkDbObjectId systemId = member->getSystemId();
    const ZkGePoint3d location = entity->getLocation();
    const ZkGePoint3d p = m * location;
    const ZkDbObjectId nearest =
        findNearestMember(p, db, systemId, refId, blockOf(entity, *member));
    if (nearest == refId) {
        member->close();
        ZkGeVector3d x0, x1;
        const double a =
            mirroredZRotation(entity, z, m, tevbCountsAsTransformed(refId, db), x0, x1);
        if (tevbToleranceEqual(z, a, kTevbTolerance)) {
            if (!x0.isCodirectionalTo(x1)) setFlagBit(kTevbAnchorFlipY, !isFlippedY());
        } else {
            setZRotation(a);
            setFlagBit(kTevbAnchorRotationChanged, true);
            setFlagBit(kTevbAnchorFlipY, !isFlippedY());
            if (half) setFlagBit(kTevbAnchorFlipX, !isFlippedX());
        }
        return Zkad::eOk;
    }
    std::unique_ptr<ZkGeCurve3d> currentPath = member->getPathCurve();
    member->close();
    std::unique_ptr<ZkGeCurve3d> nextPath;
    TevbDbBuildingServiceMember* next = nullptr;
    if (TevbDbBuildingServiceMember::openAndCast(next, nearest, ZkDb::kForRead) == Zkad::eOk) {
        nextPath = next->getPathCurve();
        next->close();
    }
    bool same = true;
    if (currentPath && nextPath) {
        const ZkGeVector3d t1 = currentPath->firstDeriv(currentPath->paramOf(location));
        const ZkGeVector3d t2 = nextPath->firstDeriv(nextPath->paramOf(p));
        same = t1.angleTo(t2) < kTevQuarterTurn;
    }
    if (same)
        setFlagBit(kTevbAnchorFlipY, !isFlippedY());
    else
        setFlagBit(kTevbAnchorFlipX, !isFlippedX());
    if (TevDatabaseIndex* index = tevFrameworkManager()->getDatabaseIndex(db))
        index->noteReferenceChange(refId);
    setRefId(nearest, 5);
    entity->recordGraphicsChange();
    return Zkad::eOk;
}

namespace {

// The height (or width) of the profile at a member's start connector; 0.0 for anything else.
double startProfileSize(const ZkDbObject* reference, bool height) {
    const auto* member = TevbDbBuildingServiceMember::cast(reference);
    ZkGePoint3d start;
    if (!member || member->getStartPoint(start) != Zkad::eOk) return 0.0;
    ZkDbObjectId profileId;
    if (tevbNearestConnectorProfile(*member, start, profileId) != Zkad::eOk) return 0.0;
    double size = 0.0;
    tevbReadRecordById<TevbDbProfileDef>(&profileId, [&](TevbDbProfileDef& def) {
        if (const TevProfile* profile = def.getProfile())
            size = height ? profile->height() : profile->width();
        return Zkad::eOk;
    });
    return size;
}

} // namespace

double TevbImpAnchorEntToBSMember::getReferenceThickness(const ZkDbObject* reference) const {
    return startProfileSize(reference, true);
}

double TevbImpAnchorEntToBSMember::getReferenceWidth(const ZkDbObject* reference) const {
    return startProfileSize(reference, false);
}
