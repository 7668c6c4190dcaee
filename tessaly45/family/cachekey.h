#pragma once

#include "tevbase/cachecell.h"
#include "zk/ge/matrix3d.h"
#include "zk/rx/object.h"

#include <utility>
#include <vector>

// The key of a cache cell of owner (a member, a definition): the values the cached graphics
// depend on, and owner's class, so that equal values of another class never match.
inline TevCacheKey tevbCacheKey(const ZkRxObject& owner, std::vector<TevCacheKeyValue> values) {
    TevCacheKey key;
    key.values = std::move(values);
    key.ownerClass = owner.isA();
    return key;
}

// The key of a cell of lines made in placement (the matrix of the block reference they are seen
// through): key itself for lines in the member's own coordinates (as a drawing file gives them
// back), with the placement's values after it otherwise, so that lines made for one reference
// never serve another, or the member seen directly.
inline TevCacheKey tevbPlacedCellKey(TevCacheKey key, const ZkGeMatrix3d& placement) {
    if (!placement.isEqualTo(ZkGeMatrix3d::kIdentity)) tevPlacementKeyValues(key.values, placement);
    return key;
}
