#pragma once

#include "tevbase/objectpath.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <vector>

class TevSpatialIndex;
class ZkGeBoundBlock3d;

// The box queries of a drawing's member indexes: the base library's index of the drawing's own
// members and, when given, its index of members seen through external references. Each query
// appends the paths (leaf and containing block references) whose extents meet the box, those of
// the first index first.
class TevbSpatialIndex {
public:
    explicit TevbSpatialIndex(TevSpatialIndex* index, TevSpatialIndex* foreign = nullptr)
        : index_(index), foreign_(foreign) {}

    bool isValid() const { return index_ != nullptr || foreign_ != nullptr; }
    // The box from minimum to maximum point, each index first brought up to date with the
    // block-reference changes queued for it. 3 without an index.
    Zkad::ErrorStatus queryBox(std::vector<TevObjectPath>& paths, const ZkGePoint3d& minimum,
                               const ZkGePoint3d& maximum) const;
    // Any bound block, slanted or not: the paths whose extents meet the block itself
    // (TevSpatialIndex::queryBlock: a view box reaching far along a slanted view finds what its
    // projection passes over, not what its world-axis hull covers). As queryBox otherwise.
    Zkad::ErrorStatus queryBoundBlock(std::vector<TevObjectPath>& paths,
                                      const ZkGeBoundBlock3d& box) const;
    // Notes, in the read recorders in force, what a query of the block read of each index
    // (TevSpatialIndex::noteBlockRead: its overall bounds and the regions of the block clipped
    // to them): what is made from the query stands while no member enters, moves in or leaves
    // there and the bounds do not grow.
    void noteBoundBlockRead(const ZkGeBoundBlock3d& box) const;

private:
    TevSpatialIndex* index_;
    TevSpatialIndex* foreign_;
};
