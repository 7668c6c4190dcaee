/*
 * Keeps a built object together with the record of what was read while it was built, and drops it
 * once that record no longer stands. A cell goes from reset, which starts recording, through the
 * caller's build to store, which ends the recording and takes the object. getState tests the
 * record each time a held value is asked about, and heldFor joins these steps for a caller that
 * has a key.
 */
#include "tevbase/cachecell.h"

#include "zk/db/database.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <algorithm>

TevKeptSources::TevKeptSources() = default;
TevKeptSources::~TevKeptSources() = default;

void TevKeptSources::begin() {
    reads_.clear();
    recorder_ = std::make_unique<ZkDbReadRecorder>();
}

void TevKeptSources::finish(const ZkDbObjectId& own) {
    // With no recording begun, the record already held stays as it is.
    if (!recorder_) return;
    reads_ = recorder_->reads();
    recorder_.reset();
    if (own.isNull()) return;
    reads_.erase(std::remove_if(reads_.begin(), reads_.end(),
                                [&](const auto& read) { return read.first == own; }),
                 reads_.end());
}

void TevKeptSources::filedIn(const ZkDbDatabase* db) {
    recorder_.reset();
    reads_.clear();
    // The drawing as a whole, as it stands now: unchanged since its file was read.
    const ZkDbObjectId whole = zkdbDrawingValueId(db, ZkDbDrawingValue::kAnyChange);
    if (!whole.isNull()) reads_.emplace_back(whole, zkdbChangeStamp(whole));
}

void TevKeptSources::clear() {
    recorder_.reset();
    reads_.clear();
}

bool TevKeptSources::stands() const {
    if (!ZkDbReadRecorder::unchanged(reads_)) return false;
    ZkDbReadRecorder::noteReads(reads_);
    return true;
}

void tevPlacementKeyValues(std::vector<TevCacheKeyValue>& values, const ZkGeMatrix3d& placement) {
    // Row by row, so entry[1][2] becomes value 1 * 4 + 2 = 6 of the twelve appended. Keys compare
    // by position, so this order must be the same for every key built.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            values.push_back(TevCacheKeyValue::of(placement.entry[r][c]));
}

void tevPlacementKeyValues(std::vector<TevCacheKeyValue>& values, const ZkGeMatrix3d& placement,
                           const ZkGeVector3d& view) {
    tevPlacementKeyValues(values, placement);
    for (double v : {view.x, view.y, view.z})
        values.push_back(TevCacheKeyValue::of(v));
}

TevCacheCell::~TevCacheCell() = default;

TevCacheCell::Held& TevCacheCell::held() {
    if (!held_) held_ = std::make_unique<Held>();
    return *held_;
}

const TevKeptSources& TevCacheCell::sources() const {
    // One shared empty record, so that a cell without a held part can return a reference without
    // allocating.
    static const TevKeptSources kNone;
    return held_ ? held_->sources : kNone;
}

void TevCacheCell::reset(const TevCacheKey& key, int flags) {
    Held& h = held();
    h.value.reset();
    h.key = key;
    h.keyed = true;
    caching_ = flags == 0;
    if (caching_)
        h.sources.begin();
    else
        h.sources.clear();
}

void TevCacheCell::invalidate() {
    if (!held_) return;
    held_->value.reset();
    held_->sources.clear();
    held_.reset();
}

void TevCacheCell::store(ZkRxObject* object) {
    std::unique_ptr<ZkRxObject> owned(object);
    if (!caching_) {
        if (held_) held_->sources.clear();
        return;
    }
    Held& h = held();
    // A null object ends the recording too; the cell then holds no value and answers kEmpty.
    h.sources.finish();
    h.value = std::move(owned);
}

void TevCacheCell::storeFiled(ZkRxObject* object, const ZkDbDatabase* db) {
    std::unique_ptr<ZkRxObject> owned(object);
    if (!caching_) return;
    Held& h = held();
    h.sources.filedIn(db);
    h.value = std::move(owned);
}

TevCacheCell::State TevCacheCell::getState() const {
    if (!caching_) return kNoCaching;
    if (!held_ || !held_->value) return kEmpty;
    // A cell still recording holds no value (the reset dropped it): its build goes on until the
    // store, or the next reset.
    if (!held_->sources.stands()) {
        // held_ is mutable so that this const question can drop the value. The key stays, so
        // hasKey can still be true for an empty cell.
        held_->value.reset();
        held_->sources.clear();
    }
    return held_->value ? kCurrent : kEmpty;
}

ZkRxObject* TevCacheCell::heldFor(const TevCacheKey& key) {
    const State state = getState();
    // Leaves the cell alone: a reset here would turn caching back on, since its flags default to
    // 0.
    if (state == kNoCaching) return nullptr;
    if (state == kCurrent && hasKey(key)) return get();
    reset(key);
    return nullptr;
}
