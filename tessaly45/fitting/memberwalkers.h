#pragma once

#include "zk/errorstatus.h"

class TevbAcisBody;
class TevbDbFitting;
class TevbDbFittingDef;
class TevbDbSegment;
class ZkDbDatabase;
class ZkGeMatrix3d;
struct ZkGeVector3d;
namespace Facetmodeler {
class Body;
}

// The member walkers: each adds the bodies of a member's swept segments to a target solid,
// segment by segment, by the swept-segment builders' body kinds (kind 2 here: a kernel solid
// united into the target). Each body is carried by the transform and grown by the offset.
//
// End filter: 1 takes only segments without flag bit 3, 2 only those with it (a fitting
// definition's end pieces), anything else every segment. A walker stops at the first segment
// whose body fails and answers that status; otherwise 0, also when nothing passed the filter.
// The fitting definitions and fittings given are open; what a walker opens it closes.

// Every segment of the definition that passes the filter, chosen by how it is seen along v (see
// tevbClassifyCurveToView): a solid goes into solidTarget (solidCount grows), a facet body is
// built afresh and added to facetBody (facetCount grows); a failure sets both counts to 0 and
// ends the walk. Answers the code of the last segment handled, -1 when there was none.
int tevbAddFittingDefSegmentBodies(const TevbDbFittingDef& definition, TevbAcisBody* solidTarget,
                                   int& solidCount, Facetmodeler::Body& facetBody, int& facetCount,
                                   void* drawTarget, const ZkGeMatrix3d& transform,
                                   const ZkGeVector3d& a, const ZkGeVector3d& v, int endFilter,
                                   ZkDbDatabase* db, double offset);
// Every segment of the definition that passes the filter.
Zkad::ErrorStatus tevbAddFittingDefSweepBodies(TevbAcisBody& target, int endFilter,
                                               const TevbDbFittingDef& definition,
                                               const ZkGeMatrix3d& transform, double offset,
                                               ZkDbDatabase* db);
// Every takeoff segment of the fitting, unfiltered.
Zkad::ErrorStatus tevbAddTakeoffSweepBodies(TevbAcisBody& target, const TevbDbFitting& fitting,
                                            const ZkGeMatrix3d& transform, double offset,
                                            ZkDbDatabase* db);
// The fitting's definition (its takeoff definition, placed by the takeoff frame, when it uses
// one), then, unless the filter is 2, its takeoff segments. A definition that does not open
// gives 3 and the walk goes on.
Zkad::ErrorStatus tevbAddFittingBodies(TevbAcisBody& target, int endFilter,
                                       const TevbDbFitting& fitting, const ZkGeMatrix3d& transform,
                                       double offset, ZkDbDatabase* db);
// The definition at one end of a run of the given length: its x extent L is laid inside the
// run's end (at the end from runLength - L on; at the start up to L, the frame turned about).
// Filter 1 answers 3 (a definition at a run's end gives only end pieces).
Zkad::ErrorStatus tevbAddEndFittingDefBodies(TevbAcisBody& target, int endFilter,
                                             const TevbDbFittingDef& definition, bool atEnd,
                                             double runLength, const ZkGeMatrix3d& transform,
                                             double offset, ZkDbDatabase* db);
// The run with the fitting definitions of its ends (the alternative ones where the run uses
// them): unless the filter is 1 the definitions' segments, then, unless it is 2, the run's own
// sweep. Every piece stands where the run's solid has it: the sweep runs the solid's path
// (short of a takeoff fitting's gap; the whole path for an offset with filter 0), and each end's
// segments stand at that path's ends, turned to the path there; an end the solid leaves its part
// out of adds none. Filter 2 answers 3 when neither definition opens.
Zkad::ErrorStatus tevbAddRunBodies(TevbAcisBody& target, int endFilter, const TevbDbSegment& run,
                                   const ZkGeMatrix3d& transform, double offset, ZkDbDatabase* db);
