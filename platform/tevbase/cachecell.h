#pragma once

#include "zk/db/readrecorder.h"
#include "zk/rx/object.h"

#include <memory>
#include <string>
#include <vector>

class ZkDbDatabase;
class ZkGeMatrix3d;
struct ZkGeVector3d;
class ZkRxClass;

// What a kept value (plan lines, a body, a box, an outline) was made from, and whether it still
// stands. The one rule every kept value of the modules follows: while the value is made, every
// object opened and every drawing value read (its settings, its member index: zk/db/
// readrecorder.h) is recorded with its change stamp; the value stands only while none of them
// has changed since. A value read from a drawing file has no record: it stands for the drawing
// as opened, until the first change in that drawing. Whatever is made from a kept value that
// stands takes its record over (the reads pass up to the recorders in force), so that a value
// made from another follows what that one was made from.
//
// What a value was made for beyond what it read (the placement of a block reference it was
// built in, the view direction) is part of its key (tevPlacementKeyValues).
class TevKeptSources {
public:
    TevKeptSources();
    ~TevKeptSources();
    TevKeptSources(const TevKeptSources&) = delete;
    TevKeptSources& operator=(const TevKeptSources&) = delete;

    // Starts recording what is read from now on, forgetting the old record.
    void begin();
    // Ends recording: what was read is what the value stands on. own, when given, is left out:
    // the object that keeps the value, which is open while the value is made, ends its values by
    // its own setters.
    void finish(const ZkDbObjectId& own = ZkDbObjectId());
    // The value was read from db's file: it stands until db's first change after the open.
    void filedIn(const ZkDbDatabase* db);
    // Nothing is kept: the record and any recording go.
    void clear();
    bool isRecording() const { return recorder_ != nullptr; }
    // Whether the value still stands. When it does, its record passes up to every recorder in
    // force. A value never recorded (nothing begun, nothing filed) stands.
    bool stands() const;
    // The record, for a test or a caller that passes it on.
    const ZkDbReadRecorder::Reads& reads() const { return reads_; }

private:
    std::unique_ptr<ZkDbReadRecorder> recorder_;
    ZkDbReadRecorder::Reads reads_;
};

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

// The key values of a placement: the twelve numbers of a transform (a block reference's, with
// what the member pushed) and, where the value depends on it, the three of a view direction.
void tevPlacementKeyValues(std::vector<TevCacheKeyValue>& values, const ZkGeMatrix3d& placement);
void tevPlacementKeyValues(std::vector<TevCacheKeyValue>& values, const ZkGeMatrix3d& placement,
                           const ZkGeVector3d& view);

// A cell that keeps one built object (a body, a set of lines) for the object that owns it. The
// caller asks the state first: a current value is taken with `get`; an empty cell is filled by
// `reset` with the key the value is built for, building it, and `store`. A cell whose key cannot
// be had (or caching is off) answers "build without caching", and the caller builds a value for
// once. The cell owns what it stores; callers receive copies of it.
//
// The cell keeps its value by the rule of TevKeptSources: from `reset` to `store` it records what
// the build reads, and a value whose record no longer stands is dropped when the state is asked
// (the cell answers empty). A value stored from a drawing file (`storeFiled`) stands until the
// first change in that drawing.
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
    // Takes ownership of object (null empties the cell), which stands on what was read since the
    // reset. Ignored, and the object deleted, when the cell caches nothing.
    void store(ZkRxObject* object);
    // The same for an object read from db's file.
    void storeFiled(ZkRxObject* object, const ZkDbDatabase* db);
    // kCurrent only while the value's record stands; a value that no longer stands is dropped.
    State getState() const;
    // The held object or null; the caller checks its class.
    ZkRxObject* get() const { return held_ ? held_->value.get() : nullptr; }
    // Whether the cell was last reset with key.
    bool hasKey(const TevCacheKey& key) const { return held_ && held_->keyed && held_->key == key; }
    // The held object when it was built for key; otherwise null, and a cell that caches is
    // reset to key so that what is built next can be stored.
    ZkRxObject* heldFor(const TevCacheKey& key);

    // What the value stands on.
    const TevKeptSources& sources() const;

private:
    // What a cell keeps once it is reset or given a value: the key, the value and what the value
    // stands on. A member keeps dozens of cells and most of them are never filled (a run's cells
    // of views it is not drawn in), so a cell that was never reset, or has been invalidated,
    // keeps none of it: the cell itself is a pointer and its caching flag.
    struct Held {
        TevKeptSources sources;
        TevCacheKey key;
        // Declared after the record so that it goes first, as the record's clearing follows
        // the value's.
        std::unique_ptr<ZkRxObject> value;
        bool keyed = false;
    };
    // The cell's held part, made when first needed.
    Held& held();

    mutable std::unique_ptr<Held> held_;
    bool caching_ = true;
};
