#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

class TevbAcisBody;
class TevbGeCurveSweep;
class TevbMemberKind;
class ZkDbDatabase;
class ZkDbObject;
class ZkGeCurve3d;
class ZkGeMatrix3d;
namespace Facetmodeler {
class Body;
}

// A straight run's bodies come in three kinds, for facet bodies and solids alike:
//   0  the run's swept body together with the fitting parts at both ends
//   1  the run's swept body alone, its path shortened at each end by that end's fitting length
//   2  the fitting parts at the two ends alone
// An offset grows the swept body by the insulation (> 0) or shrinks it by the lining (< 0).
enum : int { kTevbRunBodyWhole = 0, kTevbRunBodyOwn = 1, kTevbRunBodyEnds = 2 };

// The run's cache cells of its bodies (see TevbImpSegment::buildBody and buildSolid).
//   0-2    facet fitting part at the start: plain, insulation, lining
//   3-5    facet fitting part at the end: plain, insulation, lining
//   6-11   solid fitting parts of the main definitions (start 6-8, end 9-11)
//   12-17  solid fitting parts of the alternative definitions (start 12-14, end 15-17)
//   18     facet body of kind 1 without offset
//   19     solid of kind 1 without offset
//   37     the outline of the solid of kind 0 without offset seen along one view, as the hatch
//          draws it (its pieces, TevbImpSegment::getHatchOutline); emptied with cell 19
// (Cells 20 to 36 are the graphics caches of run/runcaches.h.)
enum : int {
    kTevbRunFacetStartCell = 0,
    kTevbRunFacetEndCell = 3,
    kTevbRunSolidStartCell = 6,
    kTevbRunSolidEndCell = 9,
    kTevbRunAltSolidStartCell = 12,
    kTevbRunAltSolidEndCell = 15,
    kTevbRunOwnFacetCell = 18,
    kTevbRunOwnSolidCell = 19,
    kTevbRunHatchOutlineCell = 37,
};

// What the run's body builders ask of member kinds (family/memberkind.h): how a sweep of the
// run is built and which dependents are cut out of its solid are the answers of the run's own
// kind (the runs' kind, which the fitting family registers); the part a fitting definition
// gives at a run's end is the answer of the definition's kind.

// The kind a run's body builders ask: its owner's, or the runs' class's for a run without an
// owning entity.
const TevbMemberKind& tevbRunKindOf(const ZkDbObject* owner);
// The part an open fitting definition gives at a run's end (TevbMemberKind::endPartBody and
// endPartSolid); a null definition gives none (3). The body or solid is emptied first.
Zkad::ErrorStatus tevbRunEndPartBody(const ZkDbObject* definition, double offset,
                                     Facetmodeler::Body& body);
Zkad::ErrorStatus tevbRunEndPartSolid(const ZkDbObject* definition, double offset,
                                      TevbAcisBody& solid);

// A sweep built without the working drawing's settings or the arc fallback of
// tevbAddSweepBody: nothing for a sweep without profile volume, the offset-profile solid for a
// sweep with explicit placement, otherwise the body of the profile along the path.
Zkad::ErrorStatus tevbRouteSweepBody(void* target, int kind, ZkDbDatabase* db,
                                     const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                     double offset);

// The frame of a fitting part at one end of a run, at origin: the placement's axes at the end,
// all three reversed at the start (a point reflection of the run's frame there). Given the
// path's direction there (along, in world coordinates) that turns away from the placement's X
// axis, the frame's X axis is that direction, its Z axis the placement's made square to it and
// its Y axis the one between; a zero direction keeps the placement's axes.
ZkGeMatrix3d tevbRunEndPartFrame(const ZkGePoint3d& origin, const ZkGeMatrix3d& placement,
                                 bool atEnd, const ZkGeVector3d& along = ZkGeVector3d());
// The direction of a path (or of a sweep's path) at its start or end (atEnd), carried by
// placement into world coordinates: the first derivative there, not made unit; zero when there
// is no bounded path.
ZkGeVector3d tevbRunPathDirectionAt(const ZkGeCurve3d& path, const ZkGeMatrix3d& placement,
                                    bool atEnd);
ZkGeVector3d tevbRunPathDirectionAt(const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& placement,
                                    bool atEnd);
// The frame of a fitting part at one end (atEnd) of a sweep's path carried by placement: at the
// path's end point, turned to the path's direction there (tevbRunEndPartFrame).
ZkGeMatrix3d tevbRunEndPartPlacement(const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& placement,
                                     bool atEnd);
