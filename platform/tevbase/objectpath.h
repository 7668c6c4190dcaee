#pragma once

#include "zk/db/objectid.h"

#include <vector>

// The path of an object as the user sees it: the leaf object and the block references that
// contain it, outermost first (empty for an object of the drawing's own spaces).
struct TevObjectPath {
    ZkDbObjectId leaf;
    std::vector<ZkDbObjectId> containers;

    TevObjectPath() = default;
    explicit TevObjectPath(const ZkDbObjectId& id, std::vector<ZkDbObjectId> path = {})
        : leaf(id), containers(std::move(path)) {}

    bool hasContainers() const { return !containers.empty(); }
    friend bool operator==(const TevObjectPath& a, const TevObjectPath& b) {
        return a.leaf == b.leaf && a.containers == b.containers;
    }
    friend bool operator!=(const TevObjectPath& a, const TevObjectPath& b) { return !(a == b); }
};
