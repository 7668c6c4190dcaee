#pragma once

#include "zk/db/objectid.h"
#include "zk/db/objectpool.h"

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class ZkDbDatabase;
class ZkDbDwgFiler;
class ZkDbObject;

// Internal to the runtime: who refers to whom in one drawing, and who owns what.
//
// For each object it keeps the handles of the ids its filing walk writes through a purge filer
// (hard and soft, ownership and pointer), the object's own handle and the ids of the objects it
// owns left out: an owner never counts as its objects' referrer, and leaving its list of them
// out lets a block or dictionary grow by one object without being collected again. Beside that
// it keeps, per handle, the objects that refer to it and the objects it owns, both in handle
// order, so that either is answered in time proportional to its length.
//
// The runtime keeps it current: an object is collected again when a write open in which it
// was changed ends (and when an appended object's first open ends), when undo or redo read it
// back, when a clone is made of it; an object that takes another owner has its old owner
// collected again (that owner's list may name it). A container whose open changed only its
// list of what it owns is not collected. Objects open for write and changed are pending: a
// question collects them as they stand. An index not yet built (a drawing read from a file)
// follows nothing and is built in one pass when first asked, from the drawing as it stands
// then: edits made before that are in what it collects. The open hands it what the reads of
// the objects met (keepReadIds), so that the build need not file those objects again.
class ZkDbReferenceIndex {
public:
    explicit ZkDbReferenceIndex(ZkDbDatabase* db);
    ~ZkDbReferenceIndex();
    ZkDbReferenceIndex(const ZkDbReferenceIndex&) = delete;
    ZkDbReferenceIndex& operator=(const ZkDbReferenceIndex&) = delete;

    bool isBuilt() const { return built_; }
    // Collects every object of the drawing, dropping what the index held.
    void build();
    // A drawing with no objects yet: the index is built, and empty.
    void startEmpty() { built_ = true; }

    // The object was opened for write, or its write open ended (after `closing`).
    void openedForWrite(const ZkDbObject* obj);
    void closedForWrite(const ZkDbObject* obj);
    // A write open of obj is ending: collects it again when the open changed it, unless the
    // change was only to its list of what it owns.
    void closing(const ZkDbObject* obj, bool changed);
    // obj, a container, changed only its list of what it owns in this open (so far).
    void noteOwnedListChange(const ZkDbObject* obj);
    // obj changed its ids some other way: its close collects it again.
    void noteIdsChange(const ZkDbObject* obj);
    // Collects the object again.
    void collectAgain(const ZkDbObject* obj);
    // The object is appended under its owner.
    void appended(const ZkDbObject* obj);
    // The object now has another owner than oldOwner.
    void ownerChanged(const ZkDbObject* obj, uint64_t oldOwner);
    // The object under handle left the drawing.
    void forget(uint64_t handle, uint64_t owner);

    // The handles of the ids the read of the object under handle met, as a drawing is read
    // (objects in rising handle order), for an index not built yet: the build takes them for
    // what the object's filing walk names instead of filing it again, unless the object was
    // opened for write, collected again, modified, replaced or taken out since. The reader
    // keeps them only for an object whose filing walks read what they write (a proxy's bytes,
    // an object read from an older data format, or one whose walk asked the filer's kind are
    // not kept). The build drops them all.
    void keepReadIds(uint64_t handle, const std::vector<uint64_t>& ids);
    // Room for the read ids of about objects objects (a reader that knows how many rows it reads
    // sizes the lists once instead of growing them as it goes), for an index not built yet.
    void reserveReadIds(size_t objects);

    // The handles of the objects whose ids name target, in handle order: those open for write
    // and changed as they stand, the others as last collected. Owners are left out of their
    // objects' lists.
    void referrers(uint64_t target, std::vector<uint64_t>& out);
    // The handles of the objects whose owner is owner, in handle order.
    void owned(uint64_t owner, std::vector<uint64_t>& out);

    // The handles obj's filing walk names, sorted, each once, its own and those of the objects
    // it owns left out. Empty when the object does not file.
    void collect(const ZkDbObject* obj, std::vector<uint64_t>& out);

private:
    using Handles = std::vector<uint64_t>;
    // The lists the index keeps, and its maps of them, live where database objects do: a
    // drawing holds a list or two per object, a build makes them all at once, and memory a
    // closed drawing gave back is taken again instead of fresh pages.
    using List = std::vector<uint64_t, ZkDbPoolAllocator<uint64_t>>;
    using ListMap = std::unordered_map<uint64_t, List, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                       ZkDbPoolAllocator<std::pair<const uint64_t, List>>>;
    // Each object's handle and owner, in handle order: while the index is built, a collect
    // finds the owners of the ids it meets here, not in the drawing's table of objects (a
    // search of which costs a cache miss per level on a large drawing).
    using OwnerTable = std::vector<std::pair<uint64_t, ZkDbObjectId>>;
    // Lists of handles for many objects in one flat array, the objects in rising handle order,
    // each list ending where the next begins; a list can be dropped (it no longer stands).
    // A drawing of many objects keeps one array, not a list and a map entry per object.
    class FlatLists {
    public:
        // Appends the list of the object under handle, above every handle in already.
        void append(uint64_t handle, const uint64_t* first, const uint64_t* last);
        bool empty() const { return entries_.empty(); }
        // The list of the object under handle when it has one and it stands: [first, last).
        bool find(uint64_t handle, const uint64_t*& first, const uint64_t*& last) const;
        void drop(uint64_t handle);
        void release();
        // For walks in handle order: the entry at i, and the first entry at or above handle
        // from i on.
        size_t size() const { return entries_.size(); }
        size_t seek(size_t i, uint64_t handle) const;
        bool stands(size_t i, uint64_t handle) const;
        void at(size_t i, const uint64_t*& first, const uint64_t*& last) const;
        uint64_t handleAt(size_t i) const { return entries_[i].handle; }
        void reserve(size_t lists, size_t handles);
        uint64_t lastHandle() const { return entries_.empty() ? 0 : entries_.back().handle; }
        // The same for a list in any order, naming a handle any number of times: the list kept
        // is in order, each handle once.
        void appendDistinct(uint64_t handle, const uint64_t* first, const uint64_t* last);

    private:
        struct Entry {
            uint64_t handle;
            size_t end;
            bool dropped;
        };
        size_t indexOf(uint64_t handle) const;
        std::vector<Entry> entries_;
        std::vector<uint64_t> handles_;
    };
    // The owner of the object under handle h, or null when the drawing has none.
    ZkDbObjectId ownerOf(uint64_t h) const;
    // While the index is built: the place of the object under handle h in the owner table, or
    // the table's size when there is none.
    size_t placeOf(uint64_t h) const;
    // A (target, referrer) pair found by the build.
    struct Named {
        uint64_t target;
        uint64_t referrer;
    };
    // Fills builtReferrers_ from builtTargets_.
    void groupReferrers();
    // The list of the objects that name target, to change: taken out of what the build found
    // when it is there.
    List& referrersToChange(uint64_t target);
    void eraseReferrer(uint64_t target, uint64_t referrer);
    void store(uint64_t handle, const Handles& targets);
    void ensureBuilt();
    // Leaves out of a collected list (sorted, each once) the object's own handle and those of
    // the objects it owns.
    void leaveOutSelfAndOwned(const ZkDbObjectId& self, Handles& out) const;

    ZkDbDatabase* db_;
    bool built_ = false;
    // referrer -> what it names: as the build found it (builtTargets_), or as last collected
    // since (targets_, which stands instead; no entry there and a dropped one here: nothing).
    FlatLists builtTargets_;
    ListMap targets_;
    // target -> who names it, in the same two parts: as the build found it, or as changed since.
    FlatLists builtReferrers_;
    ListMap referrers_;
    ListMap owned_;                    // owner -> what it owns
    std::set<uint64_t> writeOpen_;     // objects open for write
    std::set<uint64_t> ownedListOnly_; // open containers changed only in what they own
    // The filer objects are collected through, kept for its buffer; a collection that starts
    // while it is in use (a filing walk that opens and closes another object) takes its own.
    std::unique_ptr<ZkDbDwgFiler> filer_;
    bool filerBusy_ = false;
    Handles scratch_;
    const OwnerTable* owners_ = nullptr; // while building

    // The ids the open's reads met, until the build.
    FlatLists readIds_;
};

// The reference index of db, made with it and gone with it; null for a null db.
ZkDbReferenceIndex* zkdbReferenceIndex(const ZkDbDatabase* db);

// Marks obj, a container, modified by a change to its list of what it owns alone, so that the
// close of its open does not collect it again (recordModified, and a note to the index).
void zkdbRecordOwnedListChange(ZkDbObject* obj);
