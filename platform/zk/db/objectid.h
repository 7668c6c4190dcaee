#pragma once

#include <cstdint>
#include <string>

class ZkDbDatabase;

// A stable 64-bit handle plus the database it belongs to. Copied and compared by value; never
// dereferenced without opening the object.
class ZkDbObjectId {
public:
    ZkDbObjectId() = default;
    ZkDbObjectId(ZkDbDatabase* db, uint64_t handle) : db_(handle ? db : nullptr), handle_(handle) {}

    static const ZkDbObjectId kNull;

    bool isNull() const { return handle_ == 0; }
    uint64_t handle() const { return handle_; }
    ZkDbDatabase* database() const { return db_; }
    // True when the id names an object that exists in its database and is not erased.
    bool isValid() const;
    bool isErased() const;
    // The handle in upper-case hexadecimal, as the host prints it.
    std::string asString() const;

    friend bool operator==(const ZkDbObjectId& a, const ZkDbObjectId& b) {
        return a.db_ == b.db_ && a.handle_ == b.handle_;
    }
    friend bool operator!=(const ZkDbObjectId& a, const ZkDbObjectId& b) { return !(a == b); }
    // Ordered by handle first so that lists sorted by id read in creation order.
    friend bool operator<(const ZkDbObjectId& a, const ZkDbObjectId& b) {
        if (a.handle_ != b.handle_) return a.handle_ < b.handle_;
        // The same total order as std::less on the pointers, without its header.
        return reinterpret_cast<uintptr_t>(a.db_) < reinterpret_cast<uintptr_t>(b.db_);
    }

private:
    ZkDbDatabase* db_ = nullptr;
    uint64_t handle_ = 0;
};

// Hashing for unordered containers keyed by id: include "zk/db/objectidhash.h".
