#pragma once

#include "zk/db/objectid.h"

#include <cstdint>
#include <map>
#include <vector>

class ZkDbDatabase;
class ZkDbObject;

// What a computation read: while a recorder lives, every open of an object (zkdbOpenObject,
// whatever its answer) is noted in it, and in every recorder around it, with the object's change
// stamp (zkdbChangeStamp) as it was at its first open. A result kept from the computation still
// stands as long as `unchanged` says so for what it read: a change to any of those objects, or
// the object leaving its drawing, ends it.
//
// Recorders nest, the inner one inside the outer one's lifetime; the host runs on one thread.
class ZkDbReadRecorder {
public:
    using Reads = std::vector<std::pair<ZkDbObjectId, uint64_t>>;

    ZkDbReadRecorder();
    ~ZkDbReadRecorder();
    ZkDbReadRecorder(const ZkDbReadRecorder&) = delete;
    ZkDbReadRecorder& operator=(const ZkDbReadRecorder&) = delete;

    // Notes one object as read by every recorder in force, with its stamp as it stands now.
    static void noteOpen(const ZkDbObjectId& id);
    // Notes reads made earlier (a kept result used again) in every recorder in force.
    static void noteReads(const Reads& reads);

    // The objects read, each once, in id order, with their stamps at the first read.
    Reads reads() const;
    // Whether every object of reads still has the stamp noted.
    static bool unchanged(const Reads& reads);

private:
    std::map<ZkDbObjectId, uint64_t> reads_;
};

// The change stamp of the object behind id: a number that every change of the object replaces
// by one no object had before. A change counts when the write open that made it ends (its close
// or downgrade; erase, un-erase, undo and redo end that way too), and when its handle takes
// another object. An object open for write and changed in that open is changing:
// each answer is a new number, so that nothing computed from it meanwhile is taken to stand.
// A null id or a handle that names nothing answers kZkDbNoObjectStamp.
constexpr uint64_t kZkDbNoObjectStamp = ~uint64_t(0);
uint64_t zkdbChangeStamp(const ZkDbObjectId& id);

// Internal to the runtime: obj has changed (see zkdbChangeStamp); a drawing that goes forgets
// the stamps of its objects.
void zkdbNoteChanged(const ZkDbObject* obj);
void zkdbForgetChangeStamps(const ZkDbDatabase* db);
