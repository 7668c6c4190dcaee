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

ZkDbReferenceIndex::ZkDbReferenceIndex(ZkDbDatabase* db) : db_(db), filer_(idsFiler(db)) {}

ZkDbReferenceIndex::~ZkDbReferenceIndex() = default;

void ZkDbReferenceIndex::build() {
    builtTargets_.release();
    builtReferrers_.release();
    targets_.clear();
    referrers_.clear();
    owned_.clear();
    built_ = true;
    const std::vector<ZkDbObject*> objects = db_->objectsInHandleOrder();
    owned_.reserve(objects.size() / 8 + 16);
    // One pass reads what the build needs of each object (on a large drawing each object is a
    // cache miss): its handle and owner, and whether the ids its read met stand for its walk.
    // An object modified since the open (a save clears the mark, but a write open drops its
    // ids) is collected; the read ids kept are in handle order, as the objects are.
    OwnerTable owners;
    owners.reserve(objects.size());
    std::vector<uint8_t> takesReadIds(objects.size(), 0);
    for (size_t i = 0, read = 0; i < objects.size(); ++i) {
        const ZkDbObject* obj = objects[i];
        const uint64_t h = obj->objectId().handle();
        owners.emplace_back(h, obj->ownerId());
        read = readIds_.seek(read, h);
        takesReadIds[i] = readIds_.stands(read, h) && !obj->isModified();
    }
    owners_ = &owners;
    Handles targets;
    builtTargets_.reserve(objects.size(), objects.size());
    for (size_t i = 0, read = 0; i < objects.size(); ++i) {
        const uint64_t h = owners[i].first;
        const ZkDbObjectId self(db_, h);
        if (takesReadIds[i]) {
            read = readIds_.seek(read, h);
            const uint64_t *first = nullptr, *last = nullptr;
            readIds_.at(read, first, last);
            targets.assign(first, last);
            leaveOutSelfAndOwned(self, targets);
#ifndef NDEBUG
            // A class whose walks read other ids than they write would make the index answer
            // otherwise than the scan: the test build checks every object taken so.
            collect(objects[i], scratch_);
            if (scratch_ != targets) {
                const ZkRxClass* cls = objects[i]->isA();
                std::fprintf(stderr,
                             "reference index: the ids read for object %llx (%s) differ from "
                             "its filing walk's\n",
                             static_cast<unsigned long long>(h), cls ? cls->name().c_str() : "?");
                std::abort();
            }
#endif
        } else {
            collect(objects[i], targets);
        }
        builtTargets_.append(h, targets.data(), targets.data() + targets.size());
        const ZkDbObjectId& owner = owners[i].second;
        if (!owner.isNull()) owned_[owner.handle()].push_back(h);
    }
    groupReferrers();
    owners_ = nullptr;
    readIds_.release();
}

void ZkDbReferenceIndex::groupReferrers() {
    // builtTargets_ turned about: a counting sort by the targets' places in the owner table
    // (handle order), the few targets that are no object of the drawing sorted on their own
    // and merged in. The referrers come in rising order, and each names a target once: each
    // group is in order, each referrer once.
    const size_t n = owners_->size();
    std::vector<size_t> ends(n + 1, 0);
    std::vector<Named> outside;
    const uint64_t *first = nullptr, *last = nullptr;
    for (size_t e = 0; e < builtTargets_.size(); ++e) {
        builtTargets_.at(e, first, last);
        for (; first != last; ++first) {
            const size_t i = placeOf(*first);
            if (i < n)
                ++ends[i + 1];
            else
                outside.push_back({*first, builtTargets_.handleAt(e)});
        }
    }
    for (size_t i = 1; i <= n; ++i)
        ends[i] += ends[i - 1];
    // Each group is filled from its start on; its start is then where the next one begins.
    Handles grouped(ends[n]);
    for (size_t e = 0; e < builtTargets_.size(); ++e) {
        builtTargets_.at(e, first, last);
        for (; first != last; ++first) {
            const size_t i = placeOf(*first);
            if (i < n) grouped[ends[i]++] = builtTargets_.handleAt(e);
        }
    }
    std::sort(outside.begin(), outside.end(), [](const Named& a, const Named& b) {
        return a.target != b.target ? a.target < b.target : a.referrer < b.referrer;
    });
    builtReferrers_.reserve(n + outside.size(), grouped.size() + outside.size());
    Handles group;
    size_t o = 0;
    for (size_t i = 0; i <= n; ++i) {
        const uint64_t h = i < n ? (*owners_)[i].first : UINT64_MAX;
        while (o < outside.size() && outside[o].target < h) {
            const uint64_t target = outside[o].target;
            group.clear();
            for (; o < outside.size() && outside[o].target == target; ++o)
                group.push_back(outside[o].referrer);
            builtReferrers_.append(target, group.data(), group.data() + group.size());
        }
        const size_t begin = i ? ends[i - 1] : 0;
        if (i < n && ends[i] > begin)
            builtReferrers_.append(h, grouped.data() + begin, grouped.data() + ends[i]);
    }
}

ZkDbReferenceIndex::List& ZkDbReferenceIndex::referrersToChange(uint64_t target) {
    auto it = referrers_.find(target);
    if (it != referrers_.end()) return it->second;
    List& list = referrers_[target];
    const uint64_t *first = nullptr, *last = nullptr;
    if (builtReferrers_.find(target, first, last)) {
        list.assign(first, last);
        builtReferrers_.drop(target);
    }
    return list;
}

void ZkDbReferenceIndex::eraseReferrer(uint64_t target, uint64_t referrer) {
    List& list = referrersToChange(target);
    eraseSorted(list, referrer);
    if (list.empty()) referrers_.erase(target);
}

void ZkDbReferenceIndex::keepReadIds(uint64_t handle, const std::vector<uint64_t>& ids) {
    if (built_ || handle <= readIds_.lastHandle()) return;
    readIds_.appendDistinct(handle, ids.data(), ids.data() + ids.size());
}

void ZkDbReferenceIndex::reserveReadIds(size_t objects) {
    // An object names a few ids: its owner's are not kept, its own references are.
    if (!built_) readIds_.reserve(objects, 2 * objects);
}

void ZkDbReferenceIndex::FlatLists::reserve(size_t lists, size_t handles) {
    entries_.reserve(lists);
    handles_.reserve(handles);
}

void ZkDbReferenceIndex::FlatLists::append(uint64_t handle, const uint64_t* first,
                                           const uint64_t* last) {
    // A list is short: pushing each handle costs less than a ranged insert.
    for (; first != last; ++first)
        handles_.push_back(*first);
    entries_.push_back({handle, handles_.size(), false});
}

void ZkDbReferenceIndex::FlatLists::appendDistinct(uint64_t handle, const uint64_t* first,
                                                   const uint64_t* last) {
    const size_t begin = handles_.size();
    // A list mostly names one object or a few, each once or a few times over in a row: those
    // repeats go as the list is taken, and a list found in order is not sorted.
    for (; first != last; ++first)
        if (handles_.size() == begin || handles_.back() != *first) handles_.push_back(*first);
    const auto from = handles_.begin() + static_cast<std::ptrdiff_t>(begin);
    if (!std::is_sorted(from, handles_.end())) {
        std::sort(from, handles_.end());
        handles_.erase(std::unique(from, handles_.end()), handles_.end());
    }
    entries_.push_back({handle, handles_.size(), false});
}

size_t ZkDbReferenceIndex::FlatLists::indexOf(uint64_t handle) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), handle,
                               [](const Entry& e, uint64_t h) { return e.handle < h; });
    return it != entries_.end() && it->handle == handle ? size_t(it - entries_.begin())
                                                        : entries_.size();
}

size_t ZkDbReferenceIndex::FlatLists::seek(size_t i, uint64_t handle) const {
    while (i < entries_.size() && entries_[i].handle < handle)
        ++i;
    return i;
}

bool ZkDbReferenceIndex::FlatLists::stands(size_t i, uint64_t handle) const {
    return i < entries_.size() && entries_[i].handle == handle && !entries_[i].dropped;
}

void ZkDbReferenceIndex::FlatLists::at(size_t i, const uint64_t*& first,
                                       const uint64_t*& last) const {
    first = handles_.data() + (i ? entries_[i - 1].end : 0);
    last = handles_.data() + entries_[i].end;
}

bool ZkDbReferenceIndex::FlatLists::find(uint64_t handle, const uint64_t*& first,
                                         const uint64_t*& last) const {
    const size_t i = entries_.empty() ? 0 : indexOf(handle);
    if (!stands(i, handle)) return false;
    at(i, first, last);
    return true;
}

void ZkDbReferenceIndex::FlatLists::drop(uint64_t handle) {
    // An open reading rows collects each object as it is read, above every list kept so far.
    if (entries_.empty() || handle > entries_.back().handle) return;
    const size_t i = indexOf(handle);
    if (i < entries_.size()) entries_[i].dropped = true;
}

void ZkDbReferenceIndex::FlatLists::release() {
    std::vector<Entry>().swap(entries_);
    std::vector<uint64_t>().swap(handles_);
}

size_t ZkDbReferenceIndex::placeOf(uint64_t h) const {
    const OwnerTable& owners = *owners_;
    if (owners.empty()) return 0;
    // The handles of a drawing are mostly dense: the entry at h's distance from the first is
    // tried before a search.
    const uint64_t offset = h - owners.front().first;
    if (h >= owners.front().first && offset < owners.size() && owners[offset].first == h)
        return static_cast<size_t>(offset);
    auto it = std::lower_bound(
        owners.begin(), owners.end(), h,
        [](const std::pair<uint64_t, ZkDbObjectId>& e, uint64_t x) { return e.first < x; });
    return it != owners.end() && it->first == h ? size_t(it - owners.begin()) : owners.size();
}

ZkDbObjectId ZkDbReferenceIndex::ownerOf(uint64_t h) const {
    if (owners_) {
        const size_t i = placeOf(h);
        if (i < owners_->size()) return (*owners_)[i].second;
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
    leaveOutSelfAndOwned(obj->objectId(), out);
}

void ZkDbReferenceIndex::leaveOutSelfAndOwned(const ZkDbObjectId& self, Handles& out) const {
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](uint64_t h) { return h == self.handle() || ownerOf(h) == self; }),
              out.end());
}

void ZkDbReferenceIndex::store(uint64_t handle, const Handles& targets) {
    auto it = targets_.find(handle);
    const uint64_t *old = nullptr, *oldLast = nullptr;
    bool built = false;
    if (it != targets_.end()) {
        old = it->second.data();
        oldLast = old + it->second.size();
    } else {
        built = builtTargets_.find(handle, old, oldLast);
    }
    if (std::equal(old, oldLast, targets.begin(), targets.end())) return;
    // What the build found no longer stands: targets_ holds the object from now on.
    if (built) builtTargets_.drop(handle);
    // Both lists are sorted: one walk finds what left and what came.
    const size_t oldSize = static_cast<size_t>(oldLast - old);
    size_t i = 0, j = 0;
    while (i < oldSize || j < targets.size()) {
        if (j == targets.size() || (i < oldSize && old[i] < targets[j])) {
            eraseReferrer(old[i++], handle);
        } else if (i == oldSize || targets[j] < old[i]) {
            insertSorted(referrersToChange(targets[j++]), handle);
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
    readIds_.drop(obj->objectId().handle());
    writeOpen_.insert(obj->objectId().handle());
}

// An open reads every object of a drawing in a write open of its own, which ends here: the sets
// are mostly empty, and asked so first.
void ZkDbReferenceIndex::closedForWrite(const ZkDbObject* obj) {
    if (!writeOpen_.empty()) writeOpen_.erase(obj->objectId().handle());
}

void ZkDbReferenceIndex::closing(const ZkDbObject* obj, bool changed) {
    const uint64_t h = obj->objectId().handle();
    const bool ownedListOnly = !ownedListOnly_.empty() && ownedListOnly_.erase(h) != 0;
    if (built_ && changed && !ownedListOnly) collectAgain(obj);
}

void ZkDbReferenceIndex::noteOwnedListChange(const ZkDbObject* obj) {
    // Only a first change of an object that was there before: an earlier change in the open
    // may have been to its ids, and a new object is collected whole.
    if (!obj->isModifiedInOpen() && !db_->isInFirstOpen(obj))
        ownedListOnly_.insert(obj->objectId().handle());
}

void ZkDbReferenceIndex::noteIdsChange(const ZkDbObject* obj) {
    readIds_.drop(obj->objectId().handle());
    ownedListOnly_.erase(obj->objectId().handle());
}

void ZkDbReferenceIndex::collectAgain(const ZkDbObject* obj) {
    if (obj) readIds_.drop(obj->objectId().handle());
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
    readIds_.drop(handle);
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
    const uint64_t *first = nullptr, *last = nullptr;
    if (it != referrers_.end())
        out.assign(it->second.begin(), it->second.end());
    else if (builtReferrers_.find(target, first, last))
        out.assign(first, last);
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
