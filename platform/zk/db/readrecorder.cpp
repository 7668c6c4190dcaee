#include "zk/db/readrecorder.h"

#include "zk/db/database.h"
#include "zk/db/object.h"

#include <unordered_map>

namespace {
// The recorders in force, the innermost last.
std::vector<ZkDbReadRecorder*>& recorders() {
    static std::vector<ZkDbReadRecorder*> all;
    return all;
}

uint64_t gLastStamp = 0;

// The drawing values take the handles at the top of the range, which no object reaches.
constexpr uint64_t kFirstValueHandle = ~uint64_t(0) - 16;
bool isValueHandle(uint64_t handle) {
    return handle >= kFirstValueHandle;
}
uint64_t valueHandle(ZkDbDrawingValue value) {
    return ~uint64_t(0) - static_cast<uint64_t>(value);
}

// The stamps of objects changed since they were entered, per drawing and handle. An object
// that has not changed since it was entered has stamp 0.
using DrawingStamps = std::unordered_map<uint64_t, uint64_t>;
std::unordered_map<const ZkDbDatabase*, DrawingStamps>& stamps() {
    static std::unordered_map<const ZkDbDatabase*, DrawingStamps> all;
    return all;
}
} // namespace

void zkdbNoteChanged(const ZkDbObject* obj) {
    ZkDbDatabase* db = obj ? obj->database() : nullptr;
    if (!db) return;
    DrawingStamps& drawing = stamps()[db];
    drawing[obj->objectId().handle()] = ++gLastStamp;
    drawing[valueHandle(ZkDbDrawingValue::kAnyChange)] = gLastStamp;
}

ZkDbObjectId zkdbDrawingValueId(const ZkDbDatabase* db, ZkDbDrawingValue value) {
    return ZkDbObjectId(const_cast<ZkDbDatabase*>(db), valueHandle(value));
}

void zkdbNoteDrawingValueChanged(const ZkDbDatabase* db, ZkDbDrawingValue value) {
    if (!db) return;
    DrawingStamps& drawing = stamps()[db];
    drawing[valueHandle(value)] = ++gLastStamp;
    // The member index follows the drawing's objects: its change is no change of the drawing
    // (an open builds it after the file is read).
    if (value != ZkDbDrawingValue::kMemberIndex)
        drawing[valueHandle(ZkDbDrawingValue::kAnyChange)] = gLastStamp;
}

void zkdbForgetChangeStamps(const ZkDbDatabase* db) {
    stamps().erase(db);
}

uint64_t zkdbChangeStamp(const ZkDbObjectId& id) {
    ZkDbDatabase* db = id.database();
    if (id.isNull() || !db) return kZkDbNoObjectStamp;
    if (isValueHandle(id.handle())) {
        auto drawing = stamps().find(db);
        if (drawing == stamps().end()) return 0;
        auto it = drawing->second.find(id.handle());
        return it == drawing->second.end() ? 0 : it->second;
    }
    if (!db->hasHandle(id.handle())) return kZkDbNoObjectStamp;
    const ZkDbObject* obj = db->objectAt(id.handle());
    if (obj->isWriteEnabled() && obj->isModifiedInOpen()) return ++gLastStamp;
    auto drawing = stamps().find(db);
    if (drawing == stamps().end()) return 0;
    auto it = drawing->second.find(id.handle());
    return it == drawing->second.end() ? 0 : it->second;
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

bool ZkDbReadRecorder::unchanged(const Reads& reads) {
    for (const auto& read : reads)
        if (zkdbChangeStamp(read.first) != read.second) return false;
    return true;
}
