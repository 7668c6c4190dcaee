#pragma once

#include "zk/rx/object.h"

#include <memory>
#include <string>
#include <vector>

class ZkRxClass;

// One value of a cache key: an integer, a real or a text. Values compare exactly.
struct TevCacheKeyValue {
    enum class Kind { kInt, kReal, kText };
    Kind kind = Kind::kInt;
    long long intValue = 0;
    double realValue = 0.0;
    std::string textValue;

    static TevCacheKeyValue of(long long v) {
        TevCacheKeyValue k;
        k.intValue = v;
        return k;
    }
    static TevCacheKeyValue of(double v) {
        TevCacheKeyValue k;
        k.kind = Kind::kReal;
        k.realValue = v;
        return k;
    }
    static TevCacheKeyValue of(std::string v) {
        TevCacheKeyValue k;
        k.kind = Kind::kText;
        k.textValue = std::move(v);
        return k;
    }
    friend bool operator==(const TevCacheKeyValue& a, const TevCacheKeyValue& b) {
        return a.kind == b.kind && a.intValue == b.intValue && a.realValue == b.realValue &&
               a.textValue == b.textValue;
    }
};

// What a cached value was built for: a list of values and the class of the object that owns
// the cell.
struct TevCacheKey {
    std::vector<TevCacheKeyValue> values;
    const ZkRxClass* ownerClass = nullptr;

    friend bool operator==(const TevCacheKey& a, const TevCacheKey& b) {
        return a.ownerClass == b.ownerClass && a.values == b.values;
    }
};

// A cell that keeps one built object (a body, a set of lines) for the object that owns it. The
// caller asks the state first: a current value is taken with `get`; an empty cell is filled by
// building the value, `reset` with the key it was built for, and `store`. A cell whose key
// cannot be had (or caching is off) answers "build without caching", and the caller builds a
// value for once. The cell owns what it stores; callers receive copies of it.
class TevCacheCell {
public:
    enum State {
        kCurrent = 0,  // holds a current value
        kEmpty = 1,    // build, reset with the key, store
        kNoCaching = 2 // build without caching
    };

    TevCacheCell() = default;
    ~TevCacheCell();
    TevCacheCell(const TevCacheCell&) = delete;
    TevCacheCell& operator=(const TevCacheCell&) = delete;

    // Forgets the value and remembers the key. flags: 0; any other value turns caching off for
    // the cell until the next reset with 0.
    void reset(const TevCacheKey& key, int flags = 0);
    // Forgets the value (a change of the owner's geometry); the key goes too.
    void invalidate();
    // Takes ownership of object (null empties the cell). Ignored, and the object deleted, when
    // the cell caches nothing.
    void store(ZkRxObject* object);
    State getState() const;
    // The held object or null; the caller checks its class.
    ZkRxObject* get() const { return value_.get(); }
    // Whether the cell was last reset with key.
    bool hasKey(const TevCacheKey& key) const { return keyed_ && key_ == key; }
    // The held object when it was built for key; otherwise null, and a cell that caches is
    // reset to key so that what is built next can be stored.
    ZkRxObject* heldFor(const TevCacheKey& key);

private:
    std::unique_ptr<ZkRxObject> value_;
    TevCacheKey key_;
    bool keyed_ = false;
    bool caching_ = true;
};
