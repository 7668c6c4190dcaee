#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

class TevbGeCurveSweep;

// The normal of the plane that cuts two swept segments meeting end to end so that they close
// without gap or overlap. Where the joint changes size (a reducer), the plane runs through the
// joint point and the nearer corner where the two segments' sides meet; where it does not, or no
// corner is found, it is the plane between the two directions (q - p of the directions leaving
// the joint; p itself when they are parallel, as for two collinear segments). The offset is
// added on every side of both profiles (an insulation, say).
// 0 when a normal was written; 3 when a has no start profile or either sweep is null; 0 and
// nothing written when b has no start profile.
Zkad::ErrorStatus tevbComputeMitreNormal(const TevbGeCurveSweep* a, const TevbGeCurveSweep* b,
                                         ZkGeVector3d& normal, double offset);
