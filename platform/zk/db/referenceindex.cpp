#include "zk/db/referenceindex.h"

#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/filer/dwgfiler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Enters h in a list kept in handle order; handles mostly come in rising order, at the end.
template <class List> void insertSorted(List& list, uint64_t h) {
    if (list.empty() || list.back() < h) {
        list.push_back(h);
        return;
    }
    auto it = std::lower_bound(list.begin(), list.end(), h);
    if (it == list.end() || *it != h) list.insert(it, h);
}

template <class List> void eraseSorted(List& list, uint64_t h) {
    auto it = std::lower_bound(list.begin(), list.end(), h);
    if (it != list.end() && *it == h) list.erase(it);
}

template <class Map> void eraseFrom(Map& map, uint64_t key, uint64_t h) {
    auto it = map.find(key);
    if (it == map.end()) return;
    eraseSorted(it->second, h);
    if (it->second.empty()) map.erase(it);
}

// A purge filer that keeps the ids written to it and nothing else: what the index needs of an
// object's filing walk, without its bytes to write and read back.
std::unique_ptr<ZkDbDwgFiler> idsFiler(ZkDbDatabase* db) {
    auto filer = std::make_unique<ZkDbDwgFiler>(ZkDb::kPurgeFiler, db);
    filer->setKeepsIdsOnly(true);
    return filer;
}

} // namespace

ZkDbReferenceIndex::ZkDbReferenceIndex(ZkDbDatabase* db)
    : db_(db), filer_(idsFiler(db)) {}

ZkDbReferenceIndex::~ZkDbReferenceIndex() = default;

void ZkDbReferenceIndex::build() {
    targets_.clear();
    referrers_.clear();
    owned_.clear();
    built_ = true;
    const std::vector<ZkDbObject*> objects = db_->objectsInHandleOrder();
    targets_.reserve(objects.size());
    referrers_.reserve(objects.size());
    owned_.reserve(objects.size() / 8 + 16);
    OwnerTable owners;
    owners.reserve(objects.size());
    for (const ZkDbObject* obj : objects)
        owners.emplace_back(obj->objectId().handle(), obj->ownerId());
    owners_ = &owners;
    Handles targets;
    // The read ids kept are in handle order, as the objects are: one walk pairs them.
    size_t read = 0;
    for (ZkDbObject* obj : objects) {
        const uint64_t h = obj->objectId().handle();
        while (read < readIds_.size() && readIds_[read].handle < h)
            ++read;
        // An object modified since the open (the save clears the mark, but not that of a write
        // open: that drops its ids) is collected.
        if (read < readIds_.size() && readIds_[read].handle == h && !readIds_[read].dropped &&
            !obj->isModified()) {
            const auto first = readHandles_.begin() +
                               static_cast<std::ptrdiff_t>(read ? readIds_[read - 1].end : 0);
            targets.assign(first,
                           readHandles_.begin() + static_cast<std::ptrdiff_t>(readIds_[read].end));
            leaveOutSelfAndOwned(obj, targets);
#ifndef NDEBUG
            // A class whose walks read other ids than they write would make the index answer
            // otherwise than the scan: the test build checks every object taken so.
            collect(obj, scratch_);
            if (scratch_ != targets) {
                std::fprintf(stderr,
                             "reference index: the ids read for object %llx (%s) differ from "
                             "its filing walk's\n",
                             static_cast<unsigned long long>(h),
                             obj->isA() ? obj->isA()->name().c_str() : "?");
                std::abort();
            }
#endif
        } else {
            collect(obj, targets);
        }
        // Handles rise: every list grows at its end.
        for (uint64_t t : targets)
            insertSorted(referrers_[t], h);
        if (!targets.empty()) targets_[h].assign(targets.begin(), targets.end());
        const ZkDbObjectId owner = obj->ownerId();
        if (!owner.isNull()) owned_[owner.handle()].push_back(h);
    }
    owners_ = nullptr;
    releaseReadIds();
}

void ZkDbReferenceIndex::keepReadIds(uint64_t handle, const std::vector<uint64_t>& ids) {
    if (built_ || (!readIds_.empty() && readIds_.back().handle >= handle)) return;
    const size_t begin = readHandles_.size();
    readHandles_.insert(readHandles_.end(), ids.begin(), ids.end());
    const auto first = readHandles_.begin() + static_cast<std::ptrdiff_t>(begin);
    std::sort(first, readHandles_.end());
    readHandles_.erase(std::unique(first, readHandles_.end()), readHandles_.end());
    readIds_.push_back({handle, readHandles_.size(), false});
}

void ZkDbReferenceIndex::dropReadIds(uint64_t handle) {
    if (readIds_.empty()) return;
    auto it = std::lower_bound(readIds_.begin(), readIds_.end(), handle,
                               [](const ReadIds& r, uint64_t h) { return r.handle < h; });
    if (it != readIds_.end() && it->handle == handle) it->dropped = true;
}

void ZkDbReferenceIndex::releaseReadIds() {
    std::vector<ReadIds>().swap(readIds_);
    Handles().swap(readHandles_);
}

ZkDbObjectId ZkDbReferenceIndex::ownerOf(uint64_t h) const {
    if (owners_) {
        auto it = std::lower_bound(
            owners_->begin(), owners_->end(), h,
            [](const std::pair<uint64_t, ZkDbObjectId>& e, uint64_t x) { return e.first < x; });
        if (it != owners_->end() && it->first == h) return it->second;
    }
    const ZkDbObject* target = db_->objectAt(h);
    return target ? target->ownerId() : ZkDbObjectId();
}

void ZkDbReferenceIndex::ensureBuilt() {
    if (!built_) build();
}

void ZkDbReferenceIndex::collect(const ZkDbObject* obj, std::vector<uint64_t>& out) {
    out.clear();
    if (!obj) return;
    std::unique_ptr<ZkDbDwgFiler> own;
    ZkDbDwgFiler* filer = filer_.get();
    if (filerBusy_) {
        own = idsFiler(db_);
        filer = own.get();
    }
    const bool wasBusy = filerBusy_;
    filerBusy_ = true;
    filer->clear();
    const Zkad::ErrorStatus filed = obj->dwgOutFields(filer);
    filerBusy_ = wasBusy;
    if (filed != Zkad::eOk) return;
    out = filer->idHandles();
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    leaveOutSelfAndOwned(obj, out);
}

void ZkDbReferenceIndex::leaveOutSelfAndOwned(const ZkDbObject* obj, Handles& out) const {
    const ZkDbObjectId self = obj->objectId();
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](uint64_t h) { return h == self.handle() || ownerOf(h) == self; }),
              out.end());
}

void ZkDbReferenceIndex::store(uint64_t handle, const Handles& targets) {
    auto it = targets_.find(handle);
    static const List kNone;
    const List& old = it == targets_.end() ? kNone : it->second;
    if (std::equal(old.begin(), old.end(), targets.begin(), targets.end())) return;
    // Both lists are sorted: one walk finds what left and what came.
    size_t i = 0, j = 0;
    while (i < old.size() || j < targets.size()) {
        if (j == targets.size() || (i < old.size() && old[i] < targets[j])) {
            eraseFrom(referrers_, old[i++], handle);
        } else if (i == old.size() || targets[j] < old[i]) {
            insertSorted(referrers_[targets[j++]], handle);
        } else {
            ++i;
            ++j;
        }
    }
    if (targets.empty()) {
        if (it != targets_.end()) targets_.erase(it);
    } else if (it != targets_.end()) {
        it->second.assign(targets.begin(), targets.end());
    } else {
        targets_[handle].assign(targets.begin(), targets.end());
    }
}

void ZkDbReferenceIndex::openedForWrite(const ZkDbObject* obj) {
    dropReadIds(obj->objectId().handle());
    writeOpen_.insert(obj->objectId().handle());
}

void ZkDbReferenceIndex::closedForWrite(const ZkDbObject* obj) {
    writeOpen_.erase(obj->objectId().handle());
}

void ZkDbReferenceIndex::closing(const ZkDbObject* obj, bool changed) {
    const uint64_t h = obj->objectId().handle();
    const bool ownedListOnly = ownedListOnly_.erase(h) != 0;
    if (built_ && changed && !ownedListOnly) collectAgain(obj);
}

void ZkDbReferenceIndex::noteOwnedListChange(const ZkDbObject* obj) {
    // Only a first change of an object that was there before: an earlier change in the open
    // may have been to its ids, and a new object is collected whole.
    if (!obj->isModifiedInOpen() && !db_->isInFirstOpen(obj))
        ownedListOnly_.insert(obj->objectId().handle());
}

void ZkDbReferenceIndex::noteIdsChange(const ZkDbObject* obj) {
    dropReadIds(obj->objectId().handle());
    ownedListOnly_.erase(obj->objectId().handle());
}

void ZkDbReferenceIndex::collectAgain(const ZkDbObject* obj) {
    if (obj) dropReadIds(obj->objectId().handle());
    if (!built_ || !obj) return;
    collect(obj, scratch_);
    store(obj->objectId().handle(), scratch_);
}

void ZkDbReferenceIndex::appended(const ZkDbObject* obj) {
    if (!built_ || !obj) return;
    const ZkDbObjectId owner = obj->ownerId();
    if (!owner.isNull()) insertSorted(owned_[owner.handle()], obj->objectId().handle());
}

void ZkDbReferenceIndex::ownerChanged(const ZkDbObject* obj, uint64_t oldOwner) {
    if (!built_ || !obj) return;
    const uint64_t h = obj->objectId().handle();
    const ZkDbObjectId owner = obj->ownerId();
    if (oldOwner == owner.handle()) return;
    if (oldOwner != 0) eraseFrom(owned_, oldOwner, h);
    if (!owner.isNull()) insertSorted(owned_[owner.handle()], h);
    // The old owner's list of what it owns was left out; it may still name the object.
    if (const ZkDbObject* old = oldOwner ? db_->objectAt(oldOwner) : nullptr) {
        collect(old, scratch_);
        store(oldOwner, scratch_);
    }
}

void ZkDbReferenceIndex::forget(uint64_t handle, uint64_t owner) {
    dropReadIds(handle);
    writeOpen_.erase(handle);
    ownedListOnly_.erase(handle);
    if (!built_) return;
    store(handle, Handles());
    if (owner != 0) eraseFrom(owned_, owner, handle);
}

void ZkDbReferenceIndex::referrers(uint64_t target, std::vector<uint64_t>& out) {
    ensureBuilt();
    out.clear();
    auto it = referrers_.find(target);
    if (it != referrers_.end()) out.assign(it->second.begin(), it->second.end());
    // Objects open for write and changed answer as they stand. The set is copied: collecting
    // an object may open and close another.
    if (writeOpen_.empty()) return;
    const std::vector<uint64_t> open(writeOpen_.begin(), writeOpen_.end());
    Handles targets;
    for (uint64_t h : open) {
        const ZkDbObject* obj = db_->objectAt(h);
        if (!obj || !(obj->isModifiedInOpen() || db_->isInFirstOpen(obj))) continue;
        if (ownedListOnly_.count(h)) continue;
        collect(obj, targets);
        if (std::binary_search(targets.begin(), targets.end(), target))
            insertSorted(out, h);
        else
            eraseSorted(out, h);
    }
}

void ZkDbReferenceIndex::owned(uint64_t owner, std::vector<uint64_t>& out) {
    ensureBuilt();
    out.clear();
    auto it = owned_.find(owner);
    if (it != owned_.end()) out.assign(it->second.begin(), it->second.end());
}

void zkdbRecordOwnedListChange(ZkDbObject* obj) {
    if (ZkDbReferenceIndex* index = zkdbReferenceIndex(obj->database()))
        index->noteOwnedListChange(obj);
    obj->recordModified();
}
