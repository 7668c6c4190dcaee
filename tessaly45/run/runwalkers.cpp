/*
 * Adds a run's swept solid to a body the caller owns and reports the run's frame, reading both
 * through the database object.
 */
#include "tessaly45/run/runwalkers.h"

#include "tessaly45/family/memberkind.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/run/segment.h"
#include "zk/db/database.h"
#include "zk/ge/matrix3d.h"

Zkad::ErrorStatus tevbAddRunSweepBodies(TevbAcisBody& target, int endFilter,
                                        const TevbDbSegment& run, const ZkGeMatrix3d& transform,
                                        double offset, ZkDbDatabase* db) {
    // Refused before the run is read, so the target stays untouched.
    if (endFilter == 2) return Zkad::eInvalidInput;
    const TevbImpSegment* imp = run.getImpForRead();
    // A null implementation becomes a null sweep, so the one check below covers both before the
    // dereference.
    const TevbGeCurveSweep* sweep = imp ? imp->getCurveSweep() : nullptr;
    if (!sweep) return Zkad::eInvalidInput;
    return tevbAddSweepBody(&target, kTevbSolidBodyKind, db, *sweep, transform, offset);
}

ZkGeMatrix3d tevbRunCoordSystem(const ZkDbObject& run) {
    return tevbCoordSystemOf<TevbDbSegment>(run);
}
