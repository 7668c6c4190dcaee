/*
 * Builds the solids of fittings and runs from their swept segments and collects them in a caller's
 * body. Walking a definition's segments is the shared step: the fitting, end-definition and run
 * walkers first work out a placement, then hand the definition to it, while takeoff segments and a
 * run's own sweep go straight to the sweep builder. The fitting walker gathers its pieces in a
 * body of its own and touches the target last; the others add as they go, so a failure can leave
 * earlier pieces in the target. The view-dependent walker stands apart and sorts pieces into
 * solids and facets.
 */
#include "tessaly45/fitting/memberwalkers.h"

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/run/runbody.h"
#include "tessaly45/run/runwalkers.h"
#include "tessaly45/run/segment.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"

#include <memory>

namespace {

// Filters 1 and 2 split a definition's segments into two sets without overlap, which together are
// what filter 0 gives.
bool passes(const TevbGeCurveSweep& sweep, int endFilter) {
    if (endFilter == 1) return !sweep.isFlagBit3();
    if (endFilter == 2) return sweep.isFlagBit3();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fitting definitions and fittings

int tevbAddFittingDefSegmentBodies(const TevbDbFittingDef& definition, TevbAcisBody* solidTarget,
                                   int& solidCount, Facetmodeler::Body& facetBody, int& facetCount,
                                   void* drawTarget, const ZkGeMatrix3d& transform,
                                   const ZkGeVector3d& a, const ZkGeVector3d& v, int endFilter,
                                   ZkDbDatabase* db, double offset) {
    // Stays -1 when no segment passes the filter, the same code a failed segment gives; the counts
    // then keep the values the caller passed in.
    int code = -1;
    const int32_t count = definition.getSegmentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbGeCurveSweep* segment = definition.getSegment(i);
        if (!segment || !passes(*segment, endFilter)) continue;
        Facetmodeler::Body piece;
        code = tevbClassifyCurveToView(solidTarget, &piece, drawTarget, transform, a, v, endFilter,
                                       db, *segment, offset, false, false);
        // For code 3 only the count moves here, since the call was given solidTarget itself; for
        // code 1 the facets are in the local piece and still have to be united. Segments giving 3,
        // 1, 3 add 2 to solidCount and 1 to facetCount, and the answer is 3.
        if (code == 3) ++solidCount;
        if (code == 1) {
            ++facetCount;
            facetBody.unite(piece);
        }
        // The counts go to 0 whatever they held on entry, but facet pieces united earlier remain
        // in facetBody, so the counts and the code tell whether the bodies are to be used.
        if (code == -1) {
            solidCount = facetCount = 0;
            break;
        }
    }
    return code;
}

Zkad::ErrorStatus tevbAddFittingDefSweepBodies(TevbAcisBody& target, int endFilter,
                                               const TevbDbFittingDef& definition,
                                               const ZkGeMatrix3d& transform, double offset,
                                               ZkDbDatabase* db) {
    const int32_t count = definition.getSegmentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbGeCurveSweep* segment = definition.getSegment(i);
        if (!segment || !passes(*segment, endFilter)) continue;
        const Zkad::ErrorStatus es =
            tevbAddSweepBody(&target, kTevbSolidBodyKind, db, *segment, transform, offset);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbAddTakeoffSweepBodies(TevbAcisBody& target, const TevbDbFitting& fitting,
                                            const ZkGeMatrix3d& transform, double offset,
                                            ZkDbDatabase* db) {
    const TevbImpFitting* imp = fitting.getImpForRead();
    // The takeoff segments are reached through the implementation object, so without one there is
    // nothing to walk and the fitting counts as not open.
    if (!imp) return Zkad::eWasNotOpen;
    const int32_t count = imp->getTakeoffSegmentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbGeCurveSweep* segment = imp->getTakeoffSegment(i);
        if (!segment) continue;
        const Zkad::ErrorStatus es =
            tevbAddSweepBody(&target, kTevbSolidBodyKind, db, *segment, transform, offset);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbAddFittingBodies(TevbAcisBody& target, int endFilter,
                                       const TevbDbFitting& fitting, const ZkGeMatrix3d& transform,
                                       double offset, ZkDbDatabase* db) {
    // A fitting that uses its takeoff definition is shaped by that definition, placed by the
    // takeoff frame inside the fitting's own coordinates (as the fitting builds its own body).
    const bool takeoff =
        fitting.usesTakeoffDefinition() && !fitting.getTakeoffDefinitionId().isNull();
    const ZkDbObjectId defId =
        takeoff ? fitting.getTakeoffDefinitionId() : fitting.getFittingDefId();
    // The pieces are built and united in the fitting's own coordinates and placed as one body,
    // as the fitting's own solid is: placed one by one far from the origin, they would meet
    // with the rounding of the world coordinates, and their union would split and join faces
    // otherwise than the same fitting's at the origin.
    const ZkGeMatrix3d inOwn = takeoff ? fitting.getTakeoffFrame() : ZkGeMatrix3d::kIdentity;
    TevbAcisBody own;
    // Remains the answer only under filter 2 with a definition that did not open; under the other
    // filters the takeoff walk below replaces it.
    Zkad::ErrorStatus es = Zkad::eInvalidInput;
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(defId, ZkDb::kForRead);
        if (def) {
            es = tevbAddFittingDefSweepBodies(own, endFilter, *def.object(), inOwn, offset, db);
            if (es != Zkad::eOk) return es;
        }
    }
    // Takeoff segments are not tested against the filter, so filter 2, which asks for end pieces
    // alone, has to skip them as a whole. They take the identity, not the takeoff frame, because
    // they already lie in the fitting's own coordinates.
    if (endFilter != 2) {
        es = tevbAddTakeoffSweepBodies(own, fitting, ZkGeMatrix3d::kIdentity, offset, db);
        if (es != Zkad::eOk) return es;
    }
    // With no piece built there is nothing to place, and the target stays as it was.
    if (own.isNull()) return es;
    const Zkad::ErrorStatus placed = own.transformBy(transform);
    if (placed != Zkad::eOk) return placed;
    const Zkad::ErrorStatus united = target.unite(&own);
    return united != Zkad::eOk ? united : es;
}

Zkad::ErrorStatus tevbAddEndFittingDefBodies(TevbAcisBody& target, int endFilter,
                                             const TevbDbFittingDef& definition, bool atEnd,
                                             double runLength, const ZkGeMatrix3d& transform,
                                             double offset, ZkDbDatabase* db) {
    if (endFilter == 1) return Zkad::eInvalidInput;
    ZkGeBoundBlock3d box;
    const Zkad::ErrorStatus es = definition.getBoundBlock(box);
    if (es != Zkad::eOk) return es;
    // Only the extent along x is used, not where the box begins, so the placement below counts on
    // a definition that starts at x = 0.
    const double length = box.getMaxPoint().x - box.getMinPoint().x;
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    transform.getCoordSystem(o, x, y, z);
    ZkGeMatrix3d frame;
    // With length 2 and a run of 10, the end frame has its origin at 8 and the definition covers 8
    // to 10. At the start the origin is at 2 and x runs backwards, so definition x = 0 falls on 2
    // and x = 2 on the run's start.
    if (atEnd)
        frame.setCoordSystem(o + x * (runLength - length), x, y, z);
    else
        frame.setCoordSystem(o + x * length, -x, -y, -z);
    return tevbAddFittingDefSweepBodies(target, endFilter, definition, frame, offset, db);
}

Zkad::ErrorStatus tevbAddRunBodies(TevbAcisBody& target, int endFilter, const TevbDbSegment& run,
                                   const ZkGeMatrix3d& transform, double offset, ZkDbDatabase* db) {
    // The run's pieces stand where its solid has them: the sweep along the solid's path (which
    // stops at a takeoff fitting's gap), the end parts of the definitions in use at that path's
    // ends, along the path there.
    TevbImpSegment* imp = const_cast<TevbImpSegment*>(run.getImpForRead());
    if (!imp) return Zkad::eWasNotOpen;
    TevbGeCurveSweep sweep;
    Zkad::ErrorStatus es = imp->solidSweep(sweep);
    if (es != Zkad::eOk) return es;
    // Set back after the sweep succeeded, so that under filter 2 a run where neither end adds a
    // definition does not answer eOk. One end that succeeds is enough: a skipped second end leaves
    // its eOk in place.
    es = Zkad::eInvalidInput;
    if (endFilter != 1) {
        for (const bool atEnd : {false, true}) {
            const bool alternative =
                atEnd ? run.usesEndAltFittingDef() : run.usesStartAltFittingDef();
            const ZkDbObjectId id =
                atEnd ? (alternative ? run.getEndAltFittingDefId() : run.getEndFittingDefId())
                      : (alternative ? run.getStartAltFittingDefId() : run.getStartFittingDefId());
            ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForRead);
            // The test comes before es is assigned, so an end that is left out counts like one
            // without a definition.
            if (!def || imp->endPartLeftOut(atEnd)) continue;
            es = tevbAddFittingDefSweepBodies(target, endFilter, *def.object(),
                                              tevbRunEndPartPlacement(sweep, transform, atEnd),
                                              offset, db);
            if (es != Zkad::eOk) return es;
        }
    }
    if (endFilter == 2) return es;
    // An offset body of the whole run (insulation) runs the whole path, as the solid's does.
    if (endFilter == 0 && !tevbIsZero(offset)) {
        const TevbGeCurveSweep* own = imp->getCurveSweep();
        std::unique_ptr<ZkGeCurve3d> whole = own ? own->makeGeCurve() : nullptr;
        if (!whole) return Zkad::eInvalidInput;
        const Zkad::ErrorStatus path = sweep.setPathFromCurve(whole, own->getNormal());
        if (path != Zkad::eOk) return path;
    }
    // The sweep's status alone is answered, so a run without end definitions still gives eOk under
    // filter 0.
    return tevbAddSweepBody(&target, kTevbSolidBodyKind, db, sweep, transform, offset);
}
