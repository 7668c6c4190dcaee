#include "zk/db/readrecorder.h"
#include "zk/db/regionstamps.h"

#include "zk/db/changestamppause.h"
#include "zk/db/database.h"
#include "zk/db/memberindexsettler.h"
#include "zk/db/object.h"

#include <algorithm>
#include <unordered_map>

namespace {
// The recorders in force, the innermost last.
std::vector<ZkDbReadRecorder*>& recorders() {
    static std::vector<ZkDbReadRecorder*> all;
    return all;
}

uint64_t gLastStamp = 0;

// The drawing values take the handles at the top of the range, and the member index's regions
// those from 2^63 below them: no object reaches either (ZkDbDatabase::kMaxHandle).
constexpr uint64_t kFirstValueHandle = ~uint64_t(0) - 16;
constexpr uint64_t kFirstRegionHandle = uint64_t(1) << 63;
constexpr uint64_t kRegionKeyMask = (uint64_t(1) << 62) - 1;
bool isValueHandle(uint64_t handle) {
    return handle >= kFirstRegionHandle;
}
bool isRegionHandle(uint64_t handle) {
    return handle >= kFirstRegionHandle && handle < kFirstValueHandle;
}
uint64_t regionHandle(uint64_t region) {
    return kFirstRegionHandle | (region & kRegionKeyMask);
}
uint64_t valueHandle(ZkDbDrawingValue value) {
    return ~uint64_t(0) - static_cast<uint64_t>(value);
}

// A member-index region's stamp, and whether a read may hold it: a region is renewed only when
// some record may hold the stamp it answers (one was asked for it since its last renewal). A
// change nobody could have seen needs no new number: the next read takes the stamp as it stands,
// and the change after that read renews it.
struct RegionStamp {
    uint64_t stamp = 0;
    bool watched = false;
};

// Each live drawing, from its constructor to the start of its destructor: the stamp it was born
// with, the one its handles that name nothing answer (taken beside it), and the stamps of its
// objects and values changed since they were entered (or since the drawing was read from its file),
// by handle. An object or value that has not changed since answers the drawing's birth stamp, so
// that a drawing made later at a gone drawing's address answers every id otherwise than the gone
// one did, a handle that names nothing included. The member index's regions are kept apart, only
// those a read has asked for: an open places every member in them, and a region nobody has read
// answers the birth stamp however often members enter, move in or leave it.
struct DrawingStamps {
    uint64_t birth = 0;
    uint64_t nothing = 0;
    std::unordered_map<uint64_t, uint64_t> changed;
    std::unordered_map<uint64_t, RegionStamp> regions;
    size_t watchedRegions = 0; // regions whose stamp a read may hold
    int paused = 0;            // ZkDbChangeStampPause scopes alive
};
std::unordered_map<const ZkDbDatabase*, DrawingStamps>& stamps() {
    static std::unordered_map<const ZkDbDatabase*, DrawingStamps> all;
    return all;
}
// The stamps of a live drawing; null for a drawing that is gone (or going).
DrawingStamps* liveStamps(const ZkDbDatabase* db) {
    auto it = stamps().find(db);
    return it == stamps().end() ? nullptr : &it->second;
}
} // namespace

void zkdbNoteDrawingBorn(const ZkDbDatabase* db) {
    if (!db) return;
    DrawingStamps& drawing = stamps()[db];
    drawing.birth = ++gLastStamp;
    drawing.nothing = ++gLastStamp;
    drawing.changed.clear();
    drawing.regions.clear();
    drawing.watchedRegions = 0;
}

void zkdbNoteDrawingGone(const ZkDbDatabase* db) {
    stamps().erase(db);
}

bool zkdbDrawingIsLive(const ZkDbDatabase* db) {
    return db && liveStamps(db) != nullptr;
}

void zkdbNoteChanged(const ZkDbObject* obj) {
    DrawingStamps* drawing = liveStamps(obj ? obj->database() : nullptr);
    if (!drawing || drawing->paused > 0) return;
    drawing->changed[obj->objectId().handle()] = ++gLastStamp;
    drawing->changed[valueHandle(ZkDbDrawingValue::kAnyChange)] = gLastStamp;
}

ZkDbObjectId zkdbDrawingValueId(const ZkDbDatabase* db, ZkDbDrawingValue value) {
    return ZkDbObjectId(const_cast<ZkDbDatabase*>(db), valueHandle(value));
}

void zkdbNoteDrawingValueChanged(const ZkDbDatabase* db, ZkDbDrawingValue value) {
    DrawingStamps* drawing = liveStamps(db);
    if (!drawing) return;
    drawing->changed[valueHandle(value)] = ++gLastStamp;
    // The member index follows the drawing's objects: its change is no change of the drawing
    // (an open builds it after the file is read).
    if (value != ZkDbDrawingValue::kMemberIndex && value != ZkDbDrawingValue::kMemberRegions &&
        value != ZkDbDrawingValue::kMemberBounds)
        drawing->changed[valueHandle(ZkDbDrawingValue::kAnyChange)] = gLastStamp;
}

ZkDbObjectId zkdbDrawingRegionId(const ZkDbDatabase* db, uint64_t region) {
    if (!db) return ZkDbObjectId();
    return ZkDbObjectId(const_cast<ZkDbDatabase*>(db), regionHandle(region));
}

void zkdbNoteDrawingRegionChanged(const ZkDbDatabase* db, uint64_t region) {
    DrawingStamps* drawing = liveStamps(db);
    if (!drawing || drawing->watchedRegions == 0) return;
    auto it = drawing->regions.find(regionHandle(region));
    if (it == drawing->regions.end() || !it->second.watched) return;
    // Renewed once for every read that may hold the old stamp; the next change renews it again
    // only if a read has asked for the new one meanwhile.
    it->second.stamp = ++gLastStamp;
    it->second.watched = false;
    --drawing->watchedRegions;
}

bool zkdbDrawingRegionsWatched(const ZkDbDatabase* db) {
    const DrawingStamps* drawing = liveStamps(db);
    return drawing && drawing->watchedRegions > 0;
}

size_t zkdbKeptStampCount(const ZkDbDatabase* db) {
    const DrawingStamps* drawing = liveStamps(db);
    return drawing ? drawing->changed.size() + drawing->regions.size() : 0;
}

void zkdbForgetChangeStamps(const ZkDbDatabase* db) {
    if (DrawingStamps* drawing = liveStamps(db)) {
        drawing->changed.clear();
        drawing->regions.clear();
        drawing->watchedRegions = 0;
    }
}

ZkDbChangeStampPause::ZkDbChangeStampPause(const ZkDbDatabase* db) : db_(db) {
    if (DrawingStamps* drawing = liveStamps(db_)) ++drawing->paused;
}

ZkDbChangeStampPause::~ZkDbChangeStampPause() {
    // The drawing may have gone meanwhile; a drawing born since at its address is not ours.
    if (DrawingStamps* drawing = liveStamps(db_); drawing && drawing->paused > 0) --drawing->paused;
}

uint64_t zkdbChangeStamp(const ZkDbObjectId& id) {
    const ZkDbDatabase* db = id.database();
    if (id.isNull() || !db) return kZkDbNoObjectStamp;
    // A drawing that is gone is never touched: its address may hold anything now.
    DrawingStamps* drawing = liveStamps(db);
    if (!drawing) return kZkDbNoObjectStamp;
    if (isRegionHandle(id.handle())) {
        // Whoever asks may keep the answer: the region's next change renews it.
        RegionStamp& region =
            drawing->regions.try_emplace(id.handle(), RegionStamp{drawing->birth, false})
                .first->second;
        if (!region.watched) {
            region.watched = true;
            ++drawing->watchedRegions;
        }
        return region.stamp;
    }
    if (!isValueHandle(id.handle())) {
        if (!db->hasHandle(id.handle())) return drawing->nothing;
        const ZkDbObject* obj = db->objectAt(id.handle());
        if (obj->isWriteEnabled() && obj->isModifiedInOpen()) return ++gLastStamp;
    }
    auto it = drawing->changed.find(id.handle());
    return it == drawing->changed.end() ? drawing->birth : it->second;
}

ZkDbReadRecorder::ZkDbReadRecorder() {
    recorders().push_back(this);
}

ZkDbReadRecorder::~ZkDbReadRecorder() {
    std::vector<ZkDbReadRecorder*>& all = recorders();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it == this) {
            all.erase(std::next(it).base());
            break;
        }
}

void ZkDbReadRecorder::noteOpen(const ZkDbObjectId& id) {
    std::vector<ZkDbReadRecorder*>& all = recorders();
    if (all.empty() || id.isNull()) return;
    const uint64_t stamp = zkdbChangeStamp(id);
    for (ZkDbReadRecorder* r : all)
        r->reads_.emplace(id, stamp);
}

void ZkDbReadRecorder::noteDrawingValue(const ZkDbDatabase* db, ZkDbDrawingValue value) {
    if (recorders().empty() || !db) return;
    noteOpen(zkdbDrawingValueId(db, value));
}

bool ZkDbReadRecorder::anyRecording() {
    return !recorders().empty();
}

void ZkDbReadRecorder::noteReads(const Reads& reads) {
    for (ZkDbReadRecorder* r : recorders())
        for (const auto& read : reads)
            r->reads_.emplace(read.first, read.second);
}

ZkDbReadRecorder::Reads ZkDbReadRecorder::reads() const {
    return Reads(reads_.begin(), reads_.end());
}

namespace {
ZkDbMemberIndexSettler gMemberIndexSettler = nullptr;

// Whether the handle is the member index's value, the value of its regions as a whole or of its
// bounds, or one of its regions.
bool readsMemberIndex(uint64_t handle) {
    return isRegionHandle(handle) || handle == valueHandle(ZkDbDrawingValue::kMemberIndex) ||
           handle == valueHandle(ZkDbDrawingValue::kMemberRegions) ||
           handle == valueHandle(ZkDbDrawingValue::kMemberBounds);
}
} // namespace

void zkdbSetMemberIndexSettler(ZkDbMemberIndexSettler settler) {
    gMemberIndexSettler = settler;
}

bool ZkDbReadRecorder::unchanged(const Reads& reads) {
    // What the member index holds back is applied before any read is compared (applying it may
    // renew the stamps of what else was read).
    if (gMemberIndexSettler) {
        std::vector<const ZkDbDatabase*> settled;
        for (const auto& read : reads) {
            const ZkDbDatabase* db = read.first.database();
            if (!db || !readsMemberIndex(read.first.handle()) || !zkdbDrawingIsLive(db) ||
                std::find(settled.begin(), settled.end(), db) != settled.end())
                continue;
            settled.push_back(db);
            gMemberIndexSettler(const_cast<ZkDbDatabase*>(db));
        }
    }
    for (const auto& read : reads) {
        // A read of a drawing that has gone since ends what was read, whatever it found. A read
        // made with no drawing at all (a value filed from a stream no drawing reads) stands on its
        // stamp alone.
        const ZkDbDatabase* db = read.first.database();
        if (db && !zkdbDrawingIsLive(db)) return false;
        if (zkdbChangeStamp(read.first) != read.second) return false;
    }
    return true;
}
