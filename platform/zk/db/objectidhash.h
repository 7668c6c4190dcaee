#pragma once

// Hashing of object ids for unordered containers. Kept apart from objectid.h so that the
// many files that only pass ids around do not pay for <functional>.

#include "zk/db/objectid.h"

#include <cstddef>
#include <cstdint>
#include <functional>

template <> struct std::hash<ZkDbObjectId> {
    size_t operator()(const ZkDbObjectId& id) const noexcept {
        return std::hash<uint64_t>()(id.handle()) ^ (std::hash<const void*>()(id.database()) << 1);
    }
};
