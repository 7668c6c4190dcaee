#pragma once

#include "zk/db/objectid.h"

#include <vector>

class TevSpatialIndex;
struct ZkGePoint3d;

// Appends to ids the objects of the spatial index whose extents meet the box with corners a and
// b (in any order), each object once, in the order the index first held them. The drawing's
// member indexes are first brought up to date with the block-reference changes queued for them,
// so that a moved or erased reference is not answered from where it was. A null index answers
// nothing.
void tevbQueryIdsInBox(const TevSpatialIndex* index, std::vector<ZkDbObjectId>& ids,
                       const ZkGePoint3d& a, const ZkGePoint3d& b);
