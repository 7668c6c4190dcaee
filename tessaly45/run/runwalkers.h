#pragma once

#include "zk/errorstatus.h"

class TevbAcisBody;
class TevbDbSegment;
class ZkDbDatabase;
class ZkDbObject;
class ZkDbObjectId;
class ZkGeMatrix3d;

// Unites the body of the run's own sweep (kernel solid, grown by the offset, carried by the
// transform) into the target. End filter 2 asks only for end pieces, which a run's own sweep
// never is: 3. Otherwise the sweep body's status (0 for a sweep without geometry).
Zkad::ErrorStatus tevbAddRunSweepBodies(TevbAcisBody& target, int endFilter,
                                        const TevbDbSegment& run, const ZkGeMatrix3d& transform,
                                        double offset, ZkDbDatabase* db);

// The run's coordinate system: its own coordinates to the drawing's.
ZkGeMatrix3d tevbRunCoordSystem(const ZkDbObject& run);
