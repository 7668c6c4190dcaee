#pragma once

#include "tevbase/cachecell.h"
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
