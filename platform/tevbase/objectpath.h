#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <vector>

class ZkDbDatabase;
class ZkGeMatrix3d;
struct ZkDbExtents;

// The path of an object as the user sees it: the leaf object and the block references that
// contain it, outermost first (empty for an object of the drawing's own spaces). A full path
// also names the drawing it is seen in, which differs from the leaf's drawing for an object
// of an external reference. Paths compare equal when leaf and containers are equal; the
// drawing takes no part in comparisons.
struct TevObjectPath {
    ZkDbObjectId leaf;
    std::vector<ZkDbObjectId> containers;
    ZkDbDatabase* drawing = nullptr;

    TevObjectPath() = default;
    explicit TevObjectPath(const ZkDbObjectId& id, std::vector<ZkDbObjectId> path = {},
                           ZkDbDatabase* db = nullptr)
        : leaf(id), containers(std::move(path)), drawing(db) {}

    bool hasContainers() const { return !containers.empty(); }
    // The drawing the path is seen in: the one given, else the leaf's.
    ZkDbDatabase* database() const { return drawing ? drawing : leaf.database(); }
    // The leaf id; 16 (and a null id) for a path without leaf.
    Zkad::ErrorStatus getLeaf(ZkDbObjectId& id) const {
        id = leaf;
        return leaf.isNull() ? Zkad::eNullObjectId : Zkad::eOk;
    }
    // The outermost block reference; null without containers.
    ZkDbObjectId firstContainer() const {
        return containers.empty() ? ZkDbObjectId() : containers[0];
    }

    // The transform that carries the leaf's block coordinates to the drawing: the product of
    // the containers' block transforms, outermost first (the identity without containers). A
    // container that does not open as a block reference answers its status (46 for another
    // class).
    Zkad::ErrorStatus getTransform(ZkGeMatrix3d& xform) const;
    // The same transform, the identity where it cannot be had.
    ZkGeMatrix3d transformOrIdentity() const;
    // The leaf's extents as the path shows them: the leaf entity's extents carried by the
    // path's transform. A leaf under undo is measured through the object the undo holds open.
    // 46 for a leaf that is not an entity; otherwise the status of the open or measurement.
    Zkad::ErrorStatus getExtents(ZkDbExtents& extents) const;

    // Whether the drawing still shows the leaf through the path: the leaf and each container are
    // live, the outermost container (or the leaf, without containers) lies in a layout, and each
    // container shows the block that holds the next step (a loaded external reference shows a
    // layout of its drawing). Looked up without opening anything, so
    // that an object open for write or under undo is answered as it stands.
    bool isShown() const;

    friend bool operator==(const TevObjectPath& a, const TevObjectPath& b) {
        return a.leaf == b.leaf && a.containers == b.containers;
    }
    friend bool operator!=(const TevObjectPath& a, const TevObjectPath& b) { return !(a == b); }
    // Leaf first, then containers; for ordered containers of paths.
    friend bool operator<(const TevObjectPath& a, const TevObjectPath& b) {
        if (a.leaf != b.leaf) return a.leaf < b.leaf;
        return a.containers < b.containers;
    }
};

// The containers through which a drawing shows the entities of a block: for a layout (model or
// paper space) one empty list; for any other block one list per chain of live block references
// that leads from a layout to the block, outermost first, so none for a block that no reference
// shows. A chain that passes a reference twice (a block that shows itself) or that is nested
// deeper than the host draws is left out. The references are found through the drawing's index
// of who refers to whom, so the answer costs what it holds.
void tevShowingContainers(const ZkDbObjectId& block, std::vector<std::vector<ZkDbObjectId>>& out);
