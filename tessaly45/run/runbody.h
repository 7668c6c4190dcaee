#pragma once

#include "zk/errorstatus.h"

class TevbAcisBody;
class TevbGeCurveSweep;
class ZkDbDatabase;
class ZkDbObject;
class ZkGeMatrix3d;
struct ZkGePoint3d;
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
enum : int {
    kTevbRunFacetStartCell = 0,
    kTevbRunFacetEndCell = 3,
    kTevbRunSolidStartCell = 6,
    kTevbRunSolidEndCell = 9,
    kTevbRunAltSolidStartCell = 12,
    kTevbRunAltSolidEndCell = 15,
    kTevbRunOwnFacetCell = 18,
    kTevbRunOwnSolidCell = 19,
};

// What the run's body builders take from other folders: the body of a sweep, the cutting of
// dependent members out of a solid, and the bodies of the fitting definitions at the run's
// ends. The run folder cannot reach the fitting definitions itself; the fitting folder installs
// its answers over the defaults, which are:
//   addSweepBody         the swept-segment builder the sweep asks for: nothing for a sweep
//                        without profile volume, the offset-profile solid for a sweep with
//                        explicit placement, otherwise the body of the profile along the path
//   cutDependentEndBodies, cutSecondDependentEndBodies
//                        the member walks' cuts of the drawing's dependents
//                        (tevbCutDependentEndBodies, tevbCutSecondDependentEndBodies)
//   endPartBody, endPartSolid
//                        no definition gives a body: 3
struct TevbRunBodyRoutines {
    // Adds the body of the sweep, placed by the transform and grown by the offset, to the
    // target by body kind (the swept-segment builder's kinds: 0 a facet body, 2 a solid).
    Zkad::ErrorStatus (*addSweepBody)(void* target, int kind, ZkDbDatabase* db,
                                      const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                      double offset);
    // Cut the sweep bodies of the members that depend on owner (the first and the second
    // dependents query) out of the solid. requireAny: no dependents is a failure (3).
    Zkad::ErrorStatus (*cutDependentEndBodies)(TevbAcisBody& solid, const ZkDbObject* owner,
                                               bool requireAny);
    Zkad::ErrorStatus (*cutSecondDependentEndBodies)(TevbAcisBody& solid, const ZkDbObject* owner,
                                                     bool requireAny);
    // The body of an open fitting definition in its own coordinates: plain for offset 0, its
    // insulation shell for an offset above 0, its lining for one below. The body is filled; a
    // failure leaves it empty.
    Zkad::ErrorStatus (*endPartBody)(const ZkDbObject* definition, double offset,
                                     Facetmodeler::Body& body);
    Zkad::ErrorStatus (*endPartSolid)(const ZkDbObject* definition, double offset,
                                      TevbAcisBody& solid);
};

// The routines in force: the installed ones, or the defaults.
const TevbRunBodyRoutines& tevbRunBodyRoutines();
// Installs routines (not owned; a null member keeps that default). Null restores the defaults.
void tevbSetRunBodyRoutines(const TevbRunBodyRoutines* routines);

// The default sweep routine (see above), for routines that replace only part of it.
Zkad::ErrorStatus tevbRouteSweepBody(void* target, int kind, ZkDbDatabase* db,
                                     const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                     double offset);

// The frame of a fitting part at one end of a run, at origin: the placement's axes at the end,
// all three reversed at the start (a point reflection of the run's frame there).
ZkGeMatrix3d tevbRunEndPartFrame(const ZkGePoint3d& origin, const ZkGeMatrix3d& placement,
                                 bool atEnd);
