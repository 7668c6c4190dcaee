#include "tessaly45/anchor/reanchor.h"

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/segment.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/geo.h"
#include "zk/db/database.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/pointtol.h"

namespace {

// Whether the point lies on the run's own path (its line or its arc), within the tolerance of
// its coordinates: far out the point found on the whole run lies a rounding of its coordinates
// off the path of the piece the break made.
bool runCarries(const TevbDbSegment* run, const ZkGePoint3d& point) {
    const TevbImpSegment* imp = run ? run->getImpForRead() : nullptr;
    std::unique_ptr<ZkGeCurve3d> path = imp ? imp->getPathCurve() : nullptr;
    return path && path->isOn(point, zkgeTolAt(point, point));
}

ZkGePoint3d closestOnRun(const TevbDbSegment* run, const ZkGePoint3d& point) {
    const TevbImpSegment* imp = run->getImpForRead();
    std::unique_ptr<ZkGeCurve3d> path = imp ? imp->getPathCurve() : nullptr;
    return path ? path->closestPointTo(point) : point;
}

// The length of the run's path; 0 without one.
double runLengthOf(const TevbDbSegment* run) {
    const TevbImpSegment* imp = run ? run->getImpForRead() : nullptr;
    std::unique_ptr<ZkGeCurve3d> path = imp ? imp->getPathCurve() : nullptr;
    if (!path) return 0.0;
    const ZkGeInterval range = path->interval();
    return path->length(range.lowerBound(), range.upperBound());
}

// What an entity anchor holds besides its measuring: its turns and flips as they are (on an arc
// the run's chord and its X axis differ, and angles derived again from the entity's direction
// turn it over), and its distance from the run's start.
void recordEntityAnchor(const TevbDbSegment* run, const TevbImpAnchorEntToCurve* imp,
                        TevbAnchoredObjectRecord& r) {
    const TevAnchorCurvePosition& position = imp->position();
    r.measureFrom = position.getMeasureFrom();
    r.referencePoint = position.getReferencePoint();
    r.xRotation = imp->getXRotation();
    r.yRotation = imp->getYRotation();
    r.zRotation = imp->getZRotation();
    r.flipX = imp->isFlippedX();
    r.flipY = imp->isFlippedY();
    r.runLength = runLengthOf(run);
    r.runStart = run->getImpForRead()->getStartPoint();
    r.alongRun = position.getDistance();
    if (r.measureFrom == TevAnchorCurvePosition::kFromEnd) r.alongRun += r.runLength;
    if (r.measureFrom == TevAnchorCurvePosition::kFromMiddle) r.alongRun += r.runLength * 0.5;
}

// The record's distance on the piece that carries it, measured as the record measured: the
// piece that starts where the run started keeps it; the piece after the break starts as far
// along as the run was longer than it.
double distanceOnPiece(const TevbDbSegment* piece, const TevbAnchoredObjectRecord& r) {
    const double length = runLengthOf(piece);
    const bool sameStart = zkgeSamePoint(piece->getImpForRead()->getStartPoint(), r.runStart);
    const double along = sameStart ? r.alongRun : r.alongRun - (r.runLength - length);
    if (r.measureFrom == TevAnchorCurvePosition::kFromEnd) return along - length;
    if (r.measureFrom == TevAnchorCurvePosition::kFromMiddle) return along - length * 0.5;
    return along;
}

// Gives an entity anchor on a piece of the run what the record holds of the old one.
void restoreEntityAnchor(TevbDbAnchorEntToCurve& anchor, const TevbDbSegment* piece,
                         const TevbAnchoredObjectRecord& r) {
    anchor.setZRotation(r.zRotation);
    anchor.setXRotation(r.xRotation);
    anchor.setYRotation(r.yRotation);
    anchor.setFlippedX(r.flipX);
    anchor.setFlippedY(r.flipY);
    // A flipped entity stands off the curve by its flip, straight along its X: its distance is
    // carried over, where one measured again from where it stands lands beside it on an arc.
    if (r.flipX) anchor.getPosition()->setDistance(distanceOnPiece(piece, r));
}

// The point by which an entity-to-curve anchored fitting with takeoff segments is found again:
// where its first takeoff segment meets the run.
ZkGePoint3d takeoffPoint(const TevbDbSegment* run, const TevDbEntity* entity,
                         const ZkGePoint3d& location) {
    const auto* fitting = TevbDbFitting::cast(entity);
    const TevbImpFitting* imp = fitting ? fitting->getImpForRead() : nullptr;
    if (!imp || imp->getTakeoffSegmentCount() == 0) return location;
    const TevbGeCurveSweep* first = imp->getTakeoffSegment(0);
    if (!first) return location;
    const ZkGeMatrix3d placement = imp->coordSystem();
    const ZkGePoint3d end = placement * first->getCurveEndPoint();
    if (runCarries(run, end)) return end;
    const ZkGePoint3d start = placement * first->getCurveStartPoint();
    if (runCarries(run, start)) return start;
    return location;
}

// Moves an anchored entity to a point through its anchor, which re-derives its distance there.
void placeAt(TevDbEntity* entity, const ZkGePoint3d& location) {
    ZkGeMatrix3d ecs;
    if (entity->getEcs(ecs) != Zkad::eOk) return;
    tevTransformAnchored(entity, ZkGeMatrix3d::translation(location - ecs.getCsOrigin()));
}

const TevbRunAnchorHooks kHooks{&tevbCollectAnchoredObjects, &tevbReattachAnchoredObjects};
const TevbRunAnchorHooks* gPrevious = nullptr;

// A new anchor of class Anchor with the run as its reference and the record's measuring, set
// up further by setUp and handed to the entity; false (and the anchor deleted) when the run is
// refused as the reference.
template <class Anchor, class SetUp>
bool anchorOnRun(TevbDbBuildingServiceMember* entity, const TevbDbSegment* run,
                 const TevbAnchoredObjectRecord& r, SetUp&& setUp) {
    auto* anchor = new Anchor;
    if (anchor->setReferenceId(run->objectId()) != Zkad::eOk) {
        delete anchor;
        return false;
    }
    anchor->getPosition()->setMeasureFrom(r.measureFrom);
    anchor->getPosition()->setReferencePoint(r.referencePoint);
    setUp(*anchor);
    return entity->setAnchor(anchor) == Zkad::eOk;
}

} // namespace

void tevbCollectAnchoredObjects(TevbDbSegment* run, TevbAnchoredObjectRecordArray& records) {
    if (!run || !run->database()) return;
    TevWriteUpgrade upgrade(run);
    std::vector<ZkDbObjectId> dependents;
    tevFrameworkManager()
        ->getDatabaseIndex(run->database())
        ->getDependents(run->objectId(), dependents);
    // What the anchors name, marked modified once the entities are free, so that the host
    // looks at them again.
    std::vector<ZkDbObjectId> touched;
    for (const ZkDbObjectId& id : dependents) {
        TevDbEntity* entity = nullptr;
        const Zkad::ErrorStatus es = zkdbOpenObject(entity, id, ZkDb::kForWrite);
        if (es != Zkad::eOk) {
            tevReportOpenError(es, id);
            continue;
        }
        TevbAnchoredObjectRecord r;
        r.entity = id;
        r.direction = entity->getDirection();
        r.location = entity->getLocation();
        bool recorded = false;
        TevDbAnchor* anchor = nullptr;
        if (entity->openAnchor(anchor, ZkDb::kForRead) == Zkad::eOk) {
            if (auto* fitting = TevbDbAnchorFittingToCurve::cast(anchor)) {
                const TevbImpAnchorFittingToCurve* imp = fitting->getImpForRead();
                r.point = closestOnRun(run, r.location);
                r.anchorClass = TevbDbAnchorFittingToCurve::desc();
                r.measureFrom = imp->position().getMeasureFrom();
                r.referencePoint = imp->position().getReferencePoint();
                r.alignmentCode = imp->getAlignmentCode();
                r.offset = imp->getOffset();
                r.sideCode = imp->getSideCode();
                r.xRotation = imp->getXRotation();
                r.yRotation = imp->getYRotation();
                r.zRotation = imp->getZRotation();
                r.flipX = imp->isFlippedX();
                r.flipY = imp->isFlippedY();
                recorded = true;
            } else if (auto* member = TevbDbAnchorEntToBSMember::cast(anchor)) {
                // The point on the run nearest the entity: a flipped entity stands off an arc,
                // where no piece would carry it.
                r.point = closestOnRun(run, r.location);
                r.anchorClass = TevbDbAnchorEntToBSMember::desc();
                recordEntityAnchor(run, member->getImpForRead(), r);
                recorded = true;
            } else if (auto* curve = TevbDbAnchorEntToCurve::cast(anchor)) {
                r.point = closestOnRun(run, takeoffPoint(run, entity, r.location));
                r.anchorClass = TevbDbAnchorEntToCurve::desc();
                recordEntityAnchor(run, curve->getImpForRead(), r);
                recorded = true;
            }
            for (int32_t k = 0; k < anchor->getRelatedIdCount(); ++k)
                touched.push_back(anchor->getRelatedId(k));
            entity->closeAnchor(anchor);
        }
        // Only what was recorded comes back later: anything else keeps its anchor.
        if (recorded) {
            records.push_back(r);
            entity->releaseAnchor();
        }
        entity->close();
    }
    for (const ZkDbObjectId& id : touched) {
        if (id == run->objectId()) {
            if (run->isWriteEnabled()) run->recordModified();
            continue;
        }
        ZkDbObject* object = nullptr;
        if (zkdbOpenObject(object, id, ZkDb::kForWrite) != Zkad::eOk) continue;
        object->recordModified();
        object->close();
    }
}

void tevbReattachAnchoredObjects(const std::vector<TevbDbSegment*>& runs,
                                 const TevbAnchoredObjectRecordArray& records) {
    for (const TevbAnchoredObjectRecord& r : records) {
        for (TevbDbSegment* run : runs) {
            if (!run || !run->isReadEnabled() || !runCarries(run, r.point)) continue;
            // The new anchor's reference check opens the run for read.
            const bool lowered = run->isWriteEnabled() && run->downgradeOpen() == Zkad::eOk;
            bool placed = false;
            TevbDbBuildingServiceMember* entity = nullptr;
            const bool opened = TevbDbBuildingServiceMember::openAndCast(
                                    entity, r.entity, ZkDb::kForWrite) == Zkad::eOk;
            if (opened && r.anchorClass == TevbDbAnchorFittingToCurve::desc()) {
                placed = anchorOnRun<TevbDbAnchorFittingToCurve>(
                    entity, run, r, [&](TevbDbAnchorFittingToCurve& anchor) {
                        anchor.setAlignmentCode(r.alignmentCode);
                        anchor.setOffset(r.offset);
                        anchor.setSideCode(r.sideCode);
                        anchor.setXRotation(r.xRotation);
                        anchor.setYRotation(r.yRotation);
                        anchor.setZRotation(r.zRotation);
                        // Its flips as they were: a fitting's flips turn its axes about its
                        // origin, and a flip in X folded into one in Y turned it to face the
                        // other way.
                        anchor.setFlippedX(r.flipX);
                        anchor.setFlippedY(r.flipY);
                    });
            } else if (opened && r.anchorClass == TevbDbAnchorEntToCurve::desc()) {
                placed = anchorOnRun<TevbDbAnchorEntToCurve>(
                    entity, run, r,
                    [&](TevbDbAnchorEntToCurve& anchor) { restoreEntityAnchor(anchor, run, r); });
            } else if (opened && r.anchorClass == TevbDbAnchorEntToBSMember::desc()) {
                placed = anchorOnRun<TevbDbAnchorEntToBSMember>(
                    entity, run, r, [&](TevbDbAnchorEntToBSMember& anchor) {
                        restoreEntityAnchor(anchor, run, r);
                    });
            }
            // The distance is not copied (but for a flipped entity anchor, above): the entity
            // put back where it stood re-derives it.
            const bool carried = r.flipX && r.anchorClass != TevbDbAnchorFittingToCurve::desc();
            if (placed && !carried) placeAt(entity, r.location);
            if (opened) entity->close();
            if (lowered) run->upgradeOpen();
            if (placed) break;
        }
    }
}

double tevbRunPlanAngle(const TevbDbSegment* run, const ZkGeVector3d& direction) {
    const TevbImpSegment* imp = run ? run->getImpForRead() : nullptr;
    if (!imp) return 0.0;
    const ZkGeVector3d d = imp->getEndPoint() - imp->getStartPoint();
    const ZkGeVector3d z = imp->normal();
    if (direction.isParallelTo(z)) return kTevQuarterTurn;
    const ZkGeVector3d projected = direction - z * direction.dotProduct(z);
    return d.angleTo(projected, z);
}

double tevbRunElevationAngle(const TevbDbSegment* run, const ZkGeVector3d& direction) {
    const TevbImpSegment* imp = run ? run->getImpForRead() : nullptr;
    if (!imp) return 0.0;
    const ZkGeMatrix3d ecs = imp->coordSystem();
    const ZkGeVector3d x = ecs.getCsXAxis().normal(), z = ecs.getCsZAxis().normal();
    ZkGeVector3d turned = x;
    turned.rotateBy(tevbRunPlanAngle(run, direction), z);
    return turned.angleTo(direction, x);
}

double tevbRunRollAngle() {
    return 0.0;
}

void tevbInstallRunAnchorHooks() {
    gPrevious = tevbSetRunAnchorHooks(&kHooks);
}

void tevbUninstallRunAnchorHooks() {
    tevbSetRunAnchorHooks(gPrevious);
    gPrevious = nullptr;
}
