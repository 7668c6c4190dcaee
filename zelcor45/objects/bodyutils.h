#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/curve3d.h"

#include <memory>
#include <vector>

class ZkGePlane;

// The edges of a solid modifier's body seen along a plane's normal, in the plane's own
// coordinates (z about 0): straight edges, arc edges and whole-circle edges, each list without
// repeats. The curves belong to the holder.
struct TevbSilhouette {
    std::vector<std::unique_ptr<ZkGeCurve3d>> lines;
    std::vector<std::unique_ptr<ZkGeCurve3d>> arcs;
    std::vector<std::unique_ptr<ZkGeCurve3d>> circles;
};

// Builds the body of the modifier `modifierId` and fills `out` with its silhouette seen along
// the plane's normal. 16 for a null id, 15 when the id does not open as a modifier or yields
// no body, else 0.
Zkad::ErrorStatus tevbModifierSilhouette(const ZkDbObjectId& modifierId, const ZkGePlane& plane,
                                         TevbSilhouette& out);
