/*
 * Keeps each path twice, in a vector for order and in a hash set for lookup; add, remove and clear
 * change both together, and merge goes through add.
 */
#include "tevbase/pathset.h"

#include "zk/db/objectidhash.h"

#include <algorithm>

size_t TevObjectPathSet::PathHash::operator()(const TevObjectPath& path) const noexcept {
    // The drawing is left out because equality ignores it, and equal paths must hash alike.
    const std::hash<ZkDbObjectId> hash;
    size_t h = hash(path.leaf);
    for (const ZkDbObjectId& container : path.containers)
        h = h * 31 + hash(container);
    return h;
}

Zkad::ErrorStatus TevObjectPathSet::add(const TevObjectPath& path) {
    if (!lookup_.insert(path).second) return Zkad::eDuplicateKey;
    paths_.push_back(path);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevObjectPathSet::remove(const TevObjectPath& path) {
    if (!lookup_.erase(path)) return Zkad::eKeyNotFound;
    // The erase above succeeded, so find is sure to hit.
    paths_.erase(std::find(paths_.begin(), paths_.end(), path));
    return Zkad::eOk;
}

size_t TevObjectPathSet::merge(const TevObjectPathSet& other) {
    if (&other == this) return 0;
    size_t added = 0;
    for (const TevObjectPath& p : other.paths_)
        if (add(p) == Zkad::eOk) ++added;
    return added;
}

void TevObjectPathSet::clear() {
    paths_.clear();
    lookup_.clear();
}
