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

void TevbSpatialIndex::noteBoundBlockRead(const ZkGeBoundBlock3d& box) const {
    for (TevSpatialIndex* index : {index_, foreign_})
        if (index) index->noteBlockRead(box);
}

Zkad::ErrorStatus TevbSpatialIndex::queryBoundBlock(std::vector<TevObjectPath>& paths,
                                                    const ZkGeBoundBlock3d& box) const {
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
