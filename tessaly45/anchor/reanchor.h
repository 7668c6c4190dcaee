#pragma once

#include "tessaly45/run/runedits.h"

#include <vector>

class TevbDbSegment;

// The re-anchoring of what hangs on a run that is broken in two.

// Records each entity anchored to the run (with the point by which the piece that carries it
// is chosen) and releases it from its anchor. Entities of which nothing is recorded keep their
// anchors.
void tevbCollectAnchoredObjects(TevbDbSegment* run, TevbAnchoredObjectRecordArray& records);
// Gives each recorded entity a new anchor of its old kind on the first run whose path carries
// its point; one on no run stays free.
void tevbReattachAnchoredObjects(const std::vector<TevbDbSegment*>& runs,
                                 const TevbAnchoredObjectRecordArray& records);
// The rotations a re-attached entity takes from its direction: the angle about the run's normal
// from the run's direction, the angle about the run's direction, and no roll.
double tevbRunPlanAngle(const TevbDbSegment* run, const ZkGeVector3d& direction);
double tevbRunElevationAngle(const TevbDbSegment* run, const ZkGeVector3d& direction);
double tevbRunRollAngle();

// Installs the two operations as the runs' break hooks; uninstalling puts back what was there.
void tevbInstallRunAnchorHooks();
void tevbUninstallRunAnchorHooks();
