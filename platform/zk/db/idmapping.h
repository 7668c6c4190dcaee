#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/rx/object.h"

#include <map>
#include <vector>

class ZkDbDatabase;

namespace ZkDb {
// Why a deep clone runs; reactors see it through `ZkDbIdMapping::deepCloneContext`. The
// numbers are part of the modules' contract.
enum DeepCloneType {
    kDcCopy = 0,
    kDcExplode = 1,
    kDcBlock = 2,
    kDcXrefBind = 3,
    kDcSymTableMerge = 4,
    kDcInsert = 6,
    kDcWblock = 7,
    kDcObjects = 8,
    kDcXrefInsert = 9,
    kDcInsertCopy = 10,
    kDcWblkObjects = 11,
};
} // namespace ZkDb

// One entry of an id mapping: the source object (key) and what stands for it in the target
// (value). `isCloned`: the value is a clone made by this clone (or entered as one by a
// reactor); `isPrimary`: the key was one of the objects asked for, not something they own or
// refer to; `isOwnerXlated`: the value's owner is already the target's.
class ZkDbIdPair {
public:
    ZkDbIdPair() = default;
    ZkDbIdPair(const ZkDbObjectId& key, const ZkDbObjectId& value, bool isCloned,
               bool isPrimary = false, bool isOwnerXlated = true)
        : key_(key), value_(value), cloned_(isCloned), primary_(isPrimary),
          ownerXlated_(isOwnerXlated) {}

    ZkDbObjectId key() const { return key_; }
    ZkDbObjectId value() const { return value_; }
    bool isCloned() const { return cloned_; }
    bool isPrimary() const { return primary_; }
    bool isOwnerXlated() const { return ownerXlated_; }
    void setKey(const ZkDbObjectId& key) { key_ = key; }
    void setValue(const ZkDbObjectId& value) { value_ = value; }
    void setIsCloned(bool on) { cloned_ = on; }
    void setIsPrimary(bool on) { primary_ = on; }
    void setIsOwnerXlated(bool on) { ownerXlated_ = on; }

private:
    ZkDbObjectId key_;
    ZkDbObjectId value_;
    bool cloned_ = false;
    bool primary_ = false;
    bool ownerXlated_ = true;
};

// The record a deep clone keeps of what became of each source object: key id to value id,
// with the drawings it copies from and to and why it runs. Pairs are kept by key, so walking
// them reads in the source's handle order.
class ZkDbIdMapping : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbIdMapping);

public:
    ZkDbIdMapping() = default;

    // Enters a pair, replacing one with the same key. 16 for a null key.
    Zkad::ErrorStatus assoc(const ZkDbIdPair& pair);
    // Looks the pair's key up and fills in the value and flags; false (pair unchanged) when
    // the key is not mapped.
    bool compute(ZkDbIdPair& pair) const;
    // Removes the pair with this key; 22 when there is none.
    Zkad::ErrorStatus del(const ZkDbObjectId& key);

    bool isMapped(const ZkDbObjectId& key) const { return pairs_.count(key) != 0; }
    size_t numPairs() const { return pairs_.size(); }
    // Every pair in key order.
    std::vector<ZkDbIdPair> pairs() const;

    // The drawings; 124 (and null) before a clone has set them.
    Zkad::ErrorStatus origDb(ZkDbDatabase*& db) const;
    Zkad::ErrorStatus destDb(ZkDbDatabase*& db) const;
    ZkDb::DeepCloneType deepCloneContext() const { return context_; }

    // Used by the clone operations: empties the mapping and names its drawings and context.
    void reset(ZkDbDatabase* from, ZkDbDatabase* to, ZkDb::DeepCloneType context);

private:
    std::map<ZkDbObjectId, ZkDbIdPair> pairs_;
    ZkDbDatabase* from_ = nullptr;
    ZkDbDatabase* to_ = nullptr;
    ZkDb::DeepCloneType context_ = ZkDb::kDcCopy;
};
