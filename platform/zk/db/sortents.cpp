/*
 * Keeps and edits the draw order of one block's entities and files it as DWG and DXF. An order
 * comes from sorting the block's entities by key; the four public moves go through move(), which
 * takes that sorted list, rearranges it and rebuilds sortHandles_ from the result. Lookups fall
 * back to an entity's own handle, so an empty map means plain handle order. Both readers gather
 * into locals and replace blockId_ and sortHandles_ only once the whole input is accepted. The
 * block must open for reading before an order can be listed or changed.
 */
#include "zk/db/sortents.h"

#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {
ZkRxObject* createSortentsTable() {
    return new ZkDbSortentsTable;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbSortentsTable, ZkDbObject, createSortentsTable)

Zkad::ErrorStatus ZkDbSortentsTable::setBlockId(const ZkDbObjectId& id) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    blockId_ = id;
    recordModified();
    return Zkad::eOk;
}

bool ZkDbSortentsTable::getSortHandle(const ZkDbObjectId& id, ZkDbHandle& handle) const {
    auto it = sortHandles_.find(id);
    if (it == sortHandles_.end()) return false;
    handle = it->second;
    return true;
}

ZkDbHandle ZkDbSortentsTable::keyOf(const ZkDbObjectId& id) const {
    ZkDbHandle key = id.handle();
    // A miss leaves key untouched, so the entity's own handle set above stands and the result can
    // be ignored.
    getSortHandle(id, key);
    return key;
}

Zkad::ErrorStatus ZkDbSortentsTable::getFullDrawOrder(std::vector<ZkDbObjectId>& ids) const {
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId_, ZkDb::kForRead);
    if (!block) return block.openStatus();
    std::vector<ZkDbObjectId> order = block->entityIds();
    // The sort is stable because keys read from a file may repeat: entities with equal keys keep
    // the block's own order.
    std::stable_sort(
        order.begin(), order.end(),
        [this](const ZkDbObjectId& a, const ZkDbObjectId& b) { return keyOf(a) < keyOf(b); });
    ids = std::move(order);
    return Zkad::eOk;
}

// Takes the moving ids out of the full order, puts them back as one run, then derives the keys
// anew. The checks come before sortHandles_ is touched, so a refusal leaves the table as it was.
// With 10, 20, 30, 40 drawn in that order, moving 10 above 30 gives 20, 30, 10, 40.
Zkad::ErrorStatus ZkDbSortentsTable::move(const std::vector<ZkDbObjectId>& ids,
                                          const ZkDbObjectId& target, Where where) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    std::vector<ZkDbObjectId> order;
    Zkad::ErrorStatus es = getFullDrawOrder(order);
    if (es != Zkad::eOk) return es;
    const std::set<ZkDbObjectId> inBlock(order.begin(), order.end());
    const std::set<ZkDbObjectId> moving(ids.begin(), ids.end());
    // The set merges equal ids, so a smaller size means one was repeated.
    if (moving.size() != ids.size()) return Zkad::eInvalidInput;
    for (const ZkDbObjectId& id : ids)
        if (!inBlock.count(id)) return Zkad::eInvalidInput;
    const bool relative = where == Where::kAbove || where == Where::kBelow;
    // Top and bottom pass a null target, which is not looked at. A target among the moving ids
    // would be missing from rest, where the search below expects it.
    if (relative && (!inBlock.count(target) || moving.count(target))) return Zkad::eInvalidInput;

    std::vector<ZkDbObjectId> rest;
    for (const ZkDbObjectId& id : order)
        if (!moving.count(id)) rest.push_back(id);
    auto at = rest.end();
    if (where == Where::kBottom) at = rest.begin();
    if (relative) {
        at = std::find(rest.begin(), rest.end(), target);
        // Above means drawn later, so the run goes in after the target; below inserts at the
        // target itself and pushes it back.
        if (where == Where::kAbove) ++at;
    }
    rest.insert(at, ids.begin(), ids.end());

    // The keys stay a permutation of the entities' own handles.
    std::vector<ZkDbHandle> own;
    for (const ZkDbObjectId& id : rest)
        own.push_back(id.handle());
    // Sorting pairs position i with the i-th smallest handle. For a drawn order 20, 30, 10, entity
    // 20 gets key 10, 30 gets 20 and 10 gets 30.
    std::sort(own.begin(), own.end());
    // Starting from empty also drops entries for ids no longer among the block's entities.
    sortHandles_.clear();
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i].handle() != own[i]) sortHandles_[rest[i]] = own[i];
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSortentsTable::moveToTop(const std::vector<ZkDbObjectId>& ids) {
    return move(ids, ZkDbObjectId(), Where::kTop);
}

Zkad::ErrorStatus ZkDbSortentsTable::moveToBottom(const std::vector<ZkDbObjectId>& ids) {
    return move(ids, ZkDbObjectId(), Where::kBottom);
}

Zkad::ErrorStatus ZkDbSortentsTable::moveAbove(const std::vector<ZkDbObjectId>& ids,
                                               const ZkDbObjectId& target) {
    return move(ids, target, Where::kAbove);
}

Zkad::ErrorStatus ZkDbSortentsTable::moveBelow(const std::vector<ZkDbObjectId>& ids,
                                               const ZkDbObjectId& target) {
    return move(ids, target, Where::kBelow);
}

Zkad::ErrorStatus ZkDbSortentsTable::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeSoftPointerId(blockId_);
    filer->writeUInt32(static_cast<uint32_t>(sortHandles_.size()));
    for (const auto& e : sortHandles_) {
        filer->writeSoftPointerId(e.first);
        // The handle goes out in two halves: 0x10000002A is written as 1, then 0x2A.
        filer->writeUInt32(static_cast<uint32_t>(e.second >> 32));
        filer->writeUInt32(static_cast<uint32_t>(e.second & 0xFFFFFFFFu));
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbSortentsTable::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId block;
    uint32_t count = 0;
    filer->readSoftPointerId(&block);
    filer->readUInt32(&count);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (count > kMaxEntries) return Zkad::eFilerError;
    // Entries are read one by one; the count sizes nothing and a short stream ends the loop.
    std::map<ZkDbObjectId, ZkDbHandle> entries;
    for (uint32_t i = 0; i < count; ++i) {
        ZkDbObjectId id;
        uint32_t high = 0, low = 0;
        filer->readSoftPointerId(&id);
        filer->readUInt32(&high);
        filer->readUInt32(&low);
        if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
        if (id.isNull()) return Zkad::eFilerError;
        // An entity filed twice ends with the last handle read.
        entries[id] = (static_cast<ZkDbHandle>(high) << 32) | low;
    }
    blockId_ = block;
    sortHandles_ = std::move(entries);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSortentsTable::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbSortentsTable");
    filer->writeObjectId(330, blockId_);
    for (const auto& e : sortHandles_) {
        char text[24];
        std::snprintf(text, sizeof text, "%" PRIX64, e.second);
        filer->writeObjectId(331, e.first);
        filer->writeString(5, text);
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbSortentsTable::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbSortentsTable")) return Zkad::eWrongSubclassMarker;
    // pending holds the entity of a 331 group until its 5 group arrives. block starts from the
    // current one, so data without a 330 group keeps it.
    ZkDbObjectId block = blockId_, pending;
    std::map<ZkDbObjectId, ZkDbHandle> entries;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 330:
            block = item.id;
            return Zkad::eOk;
        case 331:
            if (item.id.isNull() || entries.size() >= kMaxEntries) return Zkad::eInvalidInput;
            pending = item.id;
            return Zkad::eOk;
        case 5: {
            // A 5 group needs a 331 before it. Sixteen hexadecimal digits fill 64 bits, so a text
            // within the limit cannot overflow strtoull.
            if (pending.isNull() || item.text.empty() || item.text.size() > 16)
                return Zkad::eInvalidInput;
            char* end = nullptr;
            const unsigned long long h = std::strtoull(item.text.c_str(), &end, 16);
            if (!end || *end != '\0') return Zkad::eInvalidInput;
            entries[pending] = static_cast<ZkDbHandle>(h);
            pending = ZkDbObjectId();
            return Zkad::eOk;
        }
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    // An entity still waiting for its handle means the data stopped in the middle of a pair.
    if (!pending.isNull()) return Zkad::eInvalidInput;
    blockId_ = block;
    sortHandles_ = std::move(entries);
    return Zkad::eOk;
}
