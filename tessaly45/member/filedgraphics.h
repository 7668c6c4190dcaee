#pragma once
// Filing shared by the drawn members (segments and fittings): the join to the objects at their
// ends, and the tail filed after their own fields: the bound block and, in a drawing file saved
// with cached graphics, the haloed-line cells and the ids of the objects the member depends on.

#include "zk/errorstatus.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class TevCacheCell;
class TevDwgReader;
class TevDwgWriter;
class TevbImpBuildingServiceMember;
class ZkDbObjectId;
class ZkGeBoundBlock3d;
struct TevCacheKeyValue;
struct TevObjectPath;

using TevDependentsMap = std::map<TevObjectPath, std::vector<TevObjectPath>>;

// The owner's cells that are filed, in filing order, and the last key value of each.
struct TevFiledHaloedCells {
    const int* cells = nullptr;
    size_t count = 0;
    TevCacheKeyValue (*keyCode)(size_t k) = nullptr;
};

// The owner's state the filed graphics restore.
struct TevFiledGraphicsState {
    ZkGeBoundBlock3d& boundBlock;
    TevCacheCell* cells;
    bool& extentsStale;
    bool& planStale;
    bool& graphicsStale;
    int32_t& planCacheCounter;
    TevDependentsMap& dependents;
};

// Reads the tail. Cached graphics of a drawing being read as the working one are kept, with the
// dependents, and the member is handed to the services' pending objects; those read into
// another drawing (an external reference) are dropped and marked stale.
Zkad::ErrorStatus tevDwgInFiledGraphics(TevDwgReader& io, const TevbImpBuildingServiceMember& owner,
                                        const TevFiledHaloedCells& filed,
                                        const TevFiledGraphicsState& state);

Zkad::ErrorStatus
tevDwgOutFiledGraphics(TevDwgWriter& io, const TevbImpBuildingServiceMember& owner,
                       const TevFiledHaloedCells& filed, const ZkGeBoundBlock3d& boundBlock,
                       const TevCacheCell* cells, const TevDependentsMap& dependents);

// The join of a member to the two objects at its ends: the flag, both ids and the connector
// index at each. A copy or clone is never joined to what the original is joined to, so those
// filers are given an unjoined member.
void tevDwgInJoin(TevDwgReader& io, bool& joined, ZkDbObjectId& first, ZkDbObjectId& second,
                  uint32_t& firstIndex, uint32_t& secondIndex);
void tevDwgOutJoin(TevDwgWriter& io, bool joined, const ZkDbObjectId& first,
                   const ZkDbObjectId& second, uint32_t firstIndex, uint32_t secondIndex);
