#pragma once

#include "zk/db/objectid.h"

#include <cstdint>
#include <map>
#include <vector>

class ZkDbDatabase;
class ZkDbObject;

// What of a drawing, besides its objects, a computation can read. Each has a change stamp of its
// own under an id no object takes (zkdbDrawingValueId), so that a recorder notes it, and
// `unchanged` checks it, as it does an object.
enum class ZkDbDrawingValue : uint64_t {
    kSettings = 1,      // the drawing's settings: its annotation scale, MIRRTEXT, UCS, ...
    kAnyChange = 2,     // the drawing as a whole: any change of an object or a setting renews it
    kMemberIndex = 3,   // the drawing's index of members: one entered, moved or left it
    kDependents = 4,    // the drawing's dependency relations: an object began or ceased to
                        // depend on another (a label curve laid on a member, or taken off it)
    kMemberRegions = 5, // the member index's regions as a whole (see zkdbDrawingRegionId): they
                        // were laid out anew, or a member too large for them entered, moved or
                        // left
    kMemberBounds = 6,  // the member index's overall bounds: a member entered or moved beyond
                        // them and they grew (a query clipped to them may reach further now)
};

// What a computation read: while a recorder lives, every open of an object (zkdbOpenObject,
// whatever its answer) is noted in it, and in every recorder around it, with the object's change
// stamp (zkdbChangeStamp) as it was at its first open. A result kept from the computation still
// stands as long as `unchanged` says so for what it read: a change to any of those objects, the
// object leaving its drawing, or its drawing going (an external reference reloaded or unloaded,
// a drawing closed) ends it. A record of a drawing that has gone never touches that drawing.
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
    // Notes one value of db (ZkDbDrawingValue) as read by every recorder in force.
    static void noteDrawingValue(const ZkDbDatabase* db, ZkDbDrawingValue value);
    // Whether any recorder is in force: a reader with work to do before it notes a read asks
    // first.
    static bool anyRecording();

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
// An object unchanged since it was entered (or since its drawing was read from its file) answers
// its drawing's birth stamp, a number no other drawing answers, so that a drawing made later at
// the address of one that went never answers as the gone one did. A handle that names nothing
// answers, for the same reason, a number of its drawing's own, taken at its birth: no object and
// no other drawing answers it, and it stands until an object takes the handle. A null id or an id
// of a drawing that has gone (see zkdbDrawingIsLive) answers kZkDbNoObjectStamp; the gone drawing
// is not touched.
constexpr uint64_t kZkDbNoObjectStamp = ~uint64_t(0);
uint64_t zkdbChangeStamp(const ZkDbObjectId& id);
// Whether db is a drawing that lives: from its constructor to the start of its destructor. A
// reader holding ids read earlier asks before it opens or looks at one of them.
bool zkdbDrawingIsLive(const ZkDbDatabase* db);

// The id under which a recorder notes value of db; a null id for a null db. Its change stamp is
// the drawing's birth stamp until the value first changes in the drawing (or since the drawing
// was read from its file).
ZkDbObjectId zkdbDrawingValueId(const ZkDbDatabase* db, ZkDbDrawingValue value);
// value of db has changed: its stamp, and the stamp of the drawing as a whole, are renewed (the
// member index's, its regions' and its bounds' alone: they change with the objects, or as an
// open builds them).
void zkdbNoteDrawingValueChanged(const ZkDbDatabase* db, ZkDbDrawingValue value);

// A region of a drawing's member index, under an id no object takes: a value made from what a
// query of the index found in a box notes the regions the box covers (and kMemberRegions), and
// stands while no member enters, moves in or leaves one of them. region is the index's own key
// of the region; keys that share an id only end values more often. A null id for a null db.
ZkDbObjectId zkdbDrawingRegionId(const ZkDbDatabase* db, uint64_t region);
// A member entered, moved in or left the region of db: its stamp is renewed (not the drawing's
// as a whole).
void zkdbNoteDrawingRegionChanged(const ZkDbDatabase* db, uint64_t region);

// Internal to the runtime: obj has changed (see zkdbChangeStamp), and so has its drawing as a
// whole; a drawing is born (its constructor), goes (its destructor: every id of it answers
// kZkDbNoObjectStamp from then on), or has just been read from its file (it forgets the stamps
// of its objects and values, which answer its birth stamp again).
void zkdbNoteChanged(const ZkDbObject* obj);
void zkdbNoteDrawingBorn(const ZkDbDatabase* db);
void zkdbNoteDrawingGone(const ZkDbDatabase* db);
void zkdbForgetChangeStamps(const ZkDbDatabase* db);
