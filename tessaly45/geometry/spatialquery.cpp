#include "tessaly45/geometry/spatialquery.h"

#include "tessaly45/base/frameaccess.h"
#include "tevbase/spatialindex.h"
#include "zk/ge/boundblock.h"

#include <algorithm>

Zkad::ErrorStatus TevbSpatialIndex::queryBox(std::vector<TevObjectPath>& paths,
                                             const ZkGePoint3d& minimum,
                                             const ZkGePoint3d& maximum) const {
    if (!isValid()) return Zkad::eInvalidInput;
    for (TevSpatialIndex* index : {index_, foreign_}) {
        if (!index) continue;
        // Block-reference changes queued for the index are applied first, so that a moved or
        // erased reference is not answered from where it was.
        if (index->database()) tevbFrameAccess().updateMemberIndexes(index->database());
        std::vector<TevObjectPath> found;
        index->queryBox(minimum, maximum, found);
        for (TevObjectPath& p : found)
            if (std::find(paths.begin(), paths.end(), p) == paths.end())
                paths.push_back(std::move(p));
    }
    return Zkad::eOk;
}

namespace {

// Whether the block reaches straight up or down (a view box seen in plan): its world-axis hull
// covers no more regions than its projection does, so it is asked and noted by that hull, as
// it always was, and what plan keeps does not hang on the index's overall bounds.
bool reachesAlongZ(const ZkGeBoundBlock3d& box) {
    const ZkGeVector3d reach = box.getDirection3();
    return reach.x == 0.0 && reach.y == 0.0;
}

// The world-axis hull of a bound block, slanted or not.
void hullOf(const ZkGeBoundBlock3d& box, ZkGePoint3d& lo, ZkGePoint3d& hi) {
    const ZkGePoint3d p = box.getBasePoint();
    const ZkGeVector3d e1 = box.getDirection1(), e2 = box.getDirection2(), e3 = box.getDirection3();
    lo = p;
    hi = p;
    for (int i = 1; i < 8; ++i) {
        const ZkGePoint3d c = p + ((i & 1) ? e1 : ZkGeVector3d()) +
                              ((i & 2) ? e2 : ZkGeVector3d()) + ((i & 4) ? e3 : ZkGeVector3d());
        lo = ZkGePoint3d(std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z));
        hi = ZkGePoint3d(std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z));
    }
}

} // namespace

void TevbSpatialIndex::noteBoundBlockRead(const ZkGeBoundBlock3d& box) const {
    if (reachesAlongZ(box)) {
        ZkGePoint3d lo, hi;
        hullOf(box, lo, hi);
        for (TevSpatialIndex* index : {index_, foreign_})
            if (index) index->noteRegionsRead(lo, hi);
        return;
    }
    for (TevSpatialIndex* index : {index_, foreign_})
        if (index) index->noteBlockRead(box);
}

Zkad::ErrorStatus TevbSpatialIndex::queryBoundBlock(std::vector<TevObjectPath>& paths,
                                                    const ZkGeBoundBlock3d& box) const {
    if (reachesAlongZ(box)) {
        ZkGePoint3d lo, hi;
        hullOf(box, lo, hi);
        return queryBox(paths, lo, hi);
    }
    if (!isValid()) return Zkad::eInvalidInput;
    for (TevSpatialIndex* index : {index_, foreign_}) {
        if (!index) continue;
        // As queryBox: the queued block-reference changes first.
        if (index->database()) tevbFrameAccess().updateMemberIndexes(index->database());
        std::vector<TevObjectPath> found;
        index->queryBlock(box, found);
        for (TevObjectPath& p : found)
            if (std::find(paths.begin(), paths.end(), p) == paths.end())
                paths.push_back(std::move(p));
    }
    return Zkad::eOk;
}
