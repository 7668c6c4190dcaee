/*
 * Answers a box query by having the index's queued member changes applied first, then reducing the
 * object paths it returns to distinct leaf ids.
 */
#include "tessaly45/geometry/indexquery.h"

#include "tessaly45/base/frameaccess.h"
#include "tevbase/spatialindex.h"

#include <algorithm>

void tevbQueryIdsInBox(const TevSpatialIndex* index, std::vector<ZkDbObjectId>& ids,
                       const ZkGePoint3d& a, const ZkGePoint3d& b) {
    if (!index) return;
    if (index->database()) tevbFrameAccess().updateMemberIndexes(index->database());
    const ZkGePoint3d low(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const ZkGePoint3d high(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    std::vector<TevObjectPath> paths;
    if (index->queryBox(low, high, paths) != Zkad::eOk) return;
    // Duplicates are looked for only among the ids this call adds: with 7 already in the list, a
    // hit on 7 through two references appends it once more.
    const std::size_t before = ids.size();
    for (const TevObjectPath& path : paths) {
        // An object shown through several references has a path for each: it is listed once.
        if (std::find(ids.begin() + before, ids.end(), path.leaf) == ids.end())
            ids.push_back(path.leaf);
    }
}
